// F1 in the program's dialogs opens the help topic of the dialog, as it does in the main window
// and the experts.
#include "TFormAbout.h"
#include "TFormOpenFace.h"
#include "TFormPreview.h"
#include "TestContext.h"
#include "UserInput.h"

#include <QDialog>
#include <QTest>

#include <memory>

class TestDialogHelp : public QObject
{
    Q_OBJECT

private slots:
    void f1ShowsTheDialogsTopic_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("topic");
        QTest::newRow("gallery preview") << "preview"
                                         << "context:14";
        QTest::newRow("open face") << "openface"
                                   << "context:9";
        QTest::newRow("about") << "about"
                               << "context:4";
    }
    void f1ShowsTheDialogsTopic()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, topic);
        TestContext t;
        QVERIFY(t.makeDir("Faces"));
        std::unique_ptr<QDialog> form;
        if (dialog == QLatin1String("preview"))
            form = std::make_unique<TFormPreview>(t.context());
        else if (dialog == QLatin1String("openface"))
            form = std::make_unique<TFormOpenFace>(t.context());
        else
            form = std::make_unique<TFormAbout>(t.context());
        showActive(*form);
        keyClick(Qt::Key_F1);
        QCOMPARE(t.help.requests, QStringList{topic});
        // The dialog stays as it was: F1 neither closes it nor ends it with a result.
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(TestDialogHelp)
#include "tst_dialoghelp.moc"
