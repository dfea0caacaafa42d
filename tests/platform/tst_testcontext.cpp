/*
 * Tests the TestContext that stands in for the program's real services: a temporary install folder
 * and settings file, a seeded random source, scripted dialogs and printers that write PDF. The
 * tests fill the scripts through the test object, then call the services through the context as
 * the program would, and finally read back what was recorded.
 */
#include "TestContext.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTest>

// The shared test context must keep every test away from the user's real files and settings.
class TestTestContext : public QObject
{
    Q_OBJECT

private slots:
    void isolatesInstallDirectoryAndSettings()
    {
        // Both paths are kept outside the inner block so that they can be checked after the
        // context is destroyed, when the folder and the settings file must be gone.
        QString install;
        QString settingsFile;
        {
            TestContext test;
            QVERIFY(test.isValid());
            AppContext& context = test;
            install = context.installDir;
            settingsFile = test.settingsFile();
            QVERIFY(install.endsWith(QDir::separator()));
            QVERIFY(QDir(install).exists());
            QVERIFY(test.writeFile(QStringLiteral("Faces/a.eff"), "x"));
            QVERIFY(QFile::exists(install + QStringLiteral("Faces/a.eff")));

            context.settings->setValue(QStringLiteral("FaceFile"), QStringLiteral("f"));
            // QSettings delays its writes, so without sync the file could still be empty at the
            // next line.
            context.settings->sync();
            QVERIFY(QFile(settingsFile).size() > 0);
            QCOMPARE(context.dialogs, &test.dialogs);
            // The random source keeps its fixed seed through randomize().
            context.random->randomize();
            QCOMPARE(context.random->seed(), 1u);
        }
        QVERIFY(!QDir(install).exists());
        QVERIFY(!QFile::exists(settingsFile));
    }

    void answersDialogsFromScripts()
    {
        TestContext test;
        DialogService& dialogs = *test.context().dialogs;
        // One answer is scripted for three questions. Once it is used up, a yes/no question gets
        // No and a question with Cancel gets Cancel, so a forgotten script never confirms
        // anything.
        test.dialogs.answers = {DialogService::Yes};
        test.dialogs.fileNames = {QStringLiteral("/x/MyFace1.jpg")};
        QCOMPARE(dialogs.warningYesNo(nullptr, QStringLiteral("Delete?")), DialogService::Yes);
        QCOMPARE(dialogs.warningYesNo(nullptr, QStringLiteral("Again?")), DialogService::No);
        QCOMPARE(dialogs.warningYesNoCancel(nullptr, QStringLiteral("Replace?")),
                 DialogService::Cancel);
        QCOMPARE(dialogs.saveFile(nullptr, {}, QStringLiteral("/docs"), QStringLiteral("J|*.jpg"),
                                  QStringLiteral("MyFace1.jpg")),
                 QStringLiteral("/x/MyFace1.jpg"));
        // saveFile took the only scripted name, so this call returns an empty string, as if the
        // user had cancelled.
        QCOMPARE(dialogs.openFile(nullptr, {}, {}, {}), QString());
        dialogs.information(nullptr, QStringLiteral("There is not a saved face!"));
        // Only the message texts are listed, in the order asked; the two file dialogs leave no
        // entry here.
        QCOMPARE(test.dialogs.texts(),
                 (QStringList{QStringLiteral("Delete?"), QStringLiteral("Again?"),
                              QStringLiteral("Replace?"),
                              QStringLiteral("There is not a saved face!")}));
        // Calls are counted from 0 across all kinds of dialog: three questions come first, so the
        // save dialog is number 3.
        QCOMPARE(test.dialogs.calls.at(3).initialName, QStringLiteral("MyFace1.jpg"));
        QCOMPARE(test.dialogs.count(DialogCall::OpenFile), 1);
    }

    void runsModalScriptsAndMakesPdfPrinters()
    {
        TestContext test;
        QDialog dialog;
        // A script gets the dialog in place of the user, and its return value becomes the dialog's
        // result. Scripts are used once, so the second exec below finds none and gives Rejected,
        // yet still counts as shown.
        test.modal.enqueue([](QDialog* d) {
            d->setWindowTitle(QStringLiteral("seen"));
            return 5000;
        });
        QCOMPARE(test.context().modal->exec(&dialog), 5000);
        QCOMPARE(dialog.result(), 5000);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("seen"));
        QCOMPARE(test.context().modal->exec(&dialog), int(QDialog::Rejected));
        QCOMPARE(test.modal.shown.size(), 2);

        std::unique_ptr<QPrinter> printer = test.context().printers->create();
        QCOMPARE(printer->outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer->resolution(), 300);
        QVERIFY(printer->outputFileName().startsWith(test.scratchDir()));
    }
};

QTEST_MAIN(TestTestContext)
#include "tst_testcontext.moc"
