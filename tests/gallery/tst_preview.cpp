// The preview dialog: what it shows, and exporting and printing a gallery picture.
#include "GalleryStore.h"
#include "ImageIO.h"
#include "PictureView.h"
#include "TFormPreview.h"
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {

const QString kNoSelection = QStringLiteral("There is not a selected gallery picture");
const QString kReplace = QStringLiteral("Do you replace existing file?");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A gallery picture as the program writes it.
QString writeGalleryPicture(TestContext& t, int number, QSize size = QSize(228, 314))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    const QString folder = GalleryStore::GalleryFolder(t.installDir());
    QDir().mkpath(folder);
    const QString path = GalleryStore::GalleryFileName(folder, number);
    return ImageIO::writeJpeg(picture, path, GalleryStore::kJpegQuality) ? path : QString();
}

QString scratch(TestContext& t, const QString& relative)
{
    const QString path = QDir(t.scratchDir()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void noSelection();
    void showsTheFittedPicture();
    void resultDecides_data();
    void resultDecides();
    void unreadablePicture_data();
    void unreadablePicture();

    void exportCopiesBytesAndAdvances();
    void exportCancelled();
    void exportReplaceQuestion_data();
    void exportReplaceQuestion();
    void exportOfVanishedPicture();
    void exportTargetCannotBeCreated();

    void printNothingSelected();
    void printCancelled();
    void printsOnePageToPdf();
    void printUnreadablePicture();
};

void TestPreview::layout()
{
    TestContext t;
    TFormPreview form(t);
    QCOMPARE(form.windowTitle(), QStringLiteral("Preview"));
    QCOMPARE(form.size(), QSize(336, 332));
    QCOMPARE(form.ImageEn1->geometry(), QRect(7, 7, 227, 314));
    QVERIFY(form.ImageEn1->bsplineDisplay());
    QVERIFY(form.ImageEn1->autoFit());
    QCOMPARE(form.bExport->text(), QStringLiteral("Export"));
    QCOMPARE(form.bExport->geometry(), QRect(241, 9, 88, 29));
    QVERIFY(form.bExport->isDefault());
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("Print"));
    QCOMPARE(form.BitBtn1->geometry(), QRect(241, 39, 88, 29));
    QCOMPARE(form.bClose->text(), QStringLiteral(" Close"));
    QCOMPARE(form.bClose->geometry(), QRect(241, 74, 88, 29));
    QCOMPARE(form.ExportNumber, 1);

    // The buttons end the dialog with their results.
    const QList<QPair<QPushButton*, int>> buttons{{form.bExport, TFormPreview::mrExport},
                                                  {form.BitBtn1, TFormPreview::mrPrint},
                                                  {form.bClose, TFormPreview::mrCancel}};
    for (const auto& [button, result] : buttons) {
        form.open();
        button->click();
        QCOMPARE(form.result(), result);
        QVERIFY(!form.isVisible());
    }
}

void TestPreview::noSelection()
{
    TestContext t;
    TFormPreview form(t);
    form.ShowGalleryPreview(QString());
    QCOMPARE(t.dialogs.texts(), QStringList{kNoSelection});
    QCOMPARE(t.dialogs.count(DialogCall::Information), 1);
    QVERIFY(t.modal.shown.isEmpty());
}

void TestPreview::showsTheFittedPicture()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    QVERIFY(!file.isEmpty());
    int zoom = 0;
    QSize shown;
    t.modal.enqueue([&](QDialog* dialog) {
        auto* preview = qobject_cast<TFormPreview*>(dialog);
        zoom = preview->ImageEn1->zoom();
        shown = preview->ImageEn1->picture().size();
        return int(TFormPreview::mrCancel);
    });
    form.ShowGalleryPreview(file);
    QCOMPARE(t.modal.shown.size(), 1);
    QCOMPARE(shown, QSize(228, 314));
    QCOMPARE(zoom, 99);
    QVERIFY(t.dialogs.calls.isEmpty());
}

void TestPreview::resultDecides_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("saveDialogs");
    QTest::addColumn<int>("printDialogs");
    QTest::newRow("Export") << int(TFormPreview::mrExport) << 1 << 0;
    QTest::newRow("Print") << int(TFormPreview::mrPrint) << 0 << 1;
    QTest::newRow("Close") << int(TFormPreview::mrCancel) << 0 << 0;
    QTest::newRow("title-bar close") << int(QDialog::Rejected) << 0 << 0;
}

void TestPreview::resultDecides()
{
    QFETCH(int, result);
    QFETCH(int, saveDialogs);
    QFETCH(int, printDialogs);
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 3);
    t.modal.enqueueResult(result);
    form.ShowGalleryPreview(file);
    QCOMPARE(t.dialogs.count(DialogCall::SaveFile), saveDialogs);
    QCOMPARE(t.dialogs.count(DialogCall::Print), printDialogs);
    QCOMPARE(t.dialogs.texts(), QStringList{});
}

void TestPreview::unreadablePicture_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("corrupt JPEG") << true;
    QTest::newRow("deleted behind our back") << false;
}

void TestPreview::unreadablePicture()
{
    QFETCH(bool, exists);
    TestContext t;
    TFormPreview form(t);
    const QString file =
        GalleryStore::GalleryFileName(GalleryStore::GalleryFolder(t.installDir()), 4);
    if (exists)
        QVERIFY(t.writeFile(QStringLiteral("Preview/0004.jpg"), "\xFF\xD8\xFF\xE0 not a picture"));
    form.ShowGalleryPreview(file);
    QVERIFY(t.modal.shown.isEmpty());
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.calls.first().text.startsWith(QStringLiteral("Cannot open file")));
    QVERIFY(t.dialogs.calls.first().text.contains(QStringLiteral("0004.jpg")));
}

void TestPreview::exportCopiesBytesAndAdvances()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 7);
    const QString first = scratch(t, QStringLiteral("first/Mine.jpg"));
    const QString second = scratch(t, QStringLiteral("first/Again.jpg"));
    const QString startDir = form.ExportDir;

    t.dialogs.fileNames = {first, second};
    QVERIFY(form.ExportGalleryPicture(file));
    QVERIFY(form.ExportGalleryPicture(file));

    const QList<DialogCall>& calls = t.dialogs.calls;
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].kind, DialogCall::SaveFile);
    QCOMPARE(calls[0].filter, QStringLiteral("JPG - JPEG Bitmap|*.JPG"));
    QCOMPARE(calls[0].initialName, QStringLiteral("MyFace1.jpg"));
    QCOMPARE(calls[0].initialDir, startDir);
    QCOMPARE(calls[1].initialName, QStringLiteral("MyFace2.jpg"));
    QCOMPARE(QDir(calls[1].initialDir), QDir(QFileInfo(first).absolutePath()));
    QVERIFY(calls[1].initialDir.endsWith(QDir::separator()));

    const QByteArray original = readAll(file);
    QVERIFY(!original.isEmpty());
    QCOMPARE(readAll(first), original);
    QCOMPARE(readAll(second), original);
    QCOMPARE(form.ExportNumber, 3);
}

void TestPreview::exportCancelled()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    const QString dir = form.ExportDir;
    t.dialogs.fileNames = {QString()};
    QVERIFY(!form.ExportGalleryPicture(file));
    QCOMPARE(form.ExportNumber, 1);
    QCOMPARE(form.ExportDir, dir);
    QCOMPARE(t.dialogs.calls.size(), 1);
}

void TestPreview::exportReplaceQuestion_data()
{
    QTest::addColumn<QList<int>>("answers"); // to "Do you replace existing file?"
    QTest::addColumn<QStringList>("names");  // from the save dialog ("" cancels)
    QTest::addColumn<int>("copiedTo");       // index into names of the written file, or -1
    QTest::addColumn<int>("saveDialogs");

    QTest::newRow("Yes replaces") << QList<int>{DialogService::Yes} << QStringList{"old.jpg"} << 0
                                  << 1;
    QTest::newRow("Cancel stops") << QList<int>{DialogService::Cancel} << QStringList{"old.jpg"}
                                  << -1 << 1;
    QTest::newRow("No, then another name")
        << QList<int>{DialogService::No} << QStringList{"old.jpg", "new.jpg"} << 1 << 2;
    QTest::newRow("No, then cancel")
        << QList<int>{DialogService::No} << QStringList{"old.jpg", ""} << -1 << 2;
    QTest::newRow("No, No, Yes") << QList<int>{DialogService::No, DialogService::No,
                                               DialogService::Yes}
                                 << QStringList{"old.jpg", "old.jpg", "old.jpg"} << 2 << 3;
}

void TestPreview::exportReplaceQuestion()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, names);
    QFETCH(int, copiedTo);
    QFETCH(int, saveDialogs);

    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 2);
    const QString old = scratch(t, QStringLiteral("out/old.jpg"));
    QFile keep(old);
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("older picture") > 0);
    keep.close();
    for (QString& name : names) {
        if (!name.isEmpty())
            name = scratch(t, QStringLiteral("out/") + name);
    }
    for (int answer : answers)
        t.dialogs.answers.append(DialogService::Answer(answer));
    t.dialogs.fileNames = names;

    const bool exported = form.ExportGalleryPicture(file);
    QCOMPARE(exported, copiedTo >= 0);
    QCOMPARE(t.dialogs.count(DialogCall::SaveFile), saveDialogs);
    QVERIFY(t.dialogs.count(DialogCall::WarningYesNoCancel) >= 1);
    for (const DialogCall& call : t.dialogs.calls) {
        if (call.kind == DialogCall::SaveFile)
            QCOMPARE(call.initialName, QStringLiteral("MyFace1.jpg"));
        else
            QCOMPARE(call.text, kReplace);
    }
    if (copiedTo >= 0) {
        QCOMPARE(readAll(names[copiedTo]), readAll(file));
        QCOMPARE(form.ExportNumber, 2);
    } else {
        QCOMPARE(form.ExportNumber, 1);
    }
    if (copiedTo < 0 || names[copiedTo] != old)
        QCOMPARE(readAll(old), QByteArray("older picture"));
}

void TestPreview::exportOfVanishedPicture()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 5);
    QVERIFY(QFile::remove(file));
    const QString target = scratch(t, QStringLiteral("MyFace1.jpg"));
    const QString dir = form.ExportDir;
    t.dialogs.fileNames = {target};
    QVERIFY(!form.ExportGalleryPicture(file));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(form.ExportNumber, 1);
    QCOMPARE(form.ExportDir, dir);
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().contains(QStringLiteral("0005.jpg")));
}

void TestPreview::exportTargetCannotBeCreated()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 5);
    // A folder that is a plain file cannot hold the target, whoever we run as.
    const QString blocker = scratch(t, QStringLiteral("blocker"));
    QFile plain(blocker);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString target = blocker + QStringLiteral("/MyFace1.jpg");
    const QString dir = form.ExportDir;
    t.dialogs.fileNames = {target};
    QVERIFY(!form.ExportGalleryPicture(file));
    QCOMPARE(form.ExportNumber, 1);
    QCOMPARE(form.ExportDir, dir);
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().startsWith(QStringLiteral("Cannot create file")));
}

void TestPreview::printNothingSelected()
{
    TestContext t;
    TFormPreview form(t);
    QVERIFY(!form.PrintGalleryPicture(QString()));
    QCOMPARE(t.dialogs.texts(), QStringList{kNoSelection});
    QCOMPARE(t.dialogs.count(DialogCall::Print), 0);
}

void TestPreview::printCancelled()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    t.dialogs.printAnswers = {false};
    QVERIFY(!form.PrintGalleryPicture(file));
    QCOMPARE(t.dialogs.count(DialogCall::Print), 1);
    QCOMPARE(t.printers.files.size(), 1);
    QVERIFY(!QFileInfo::exists(t.printers.files.first()));
}

void TestPreview::printsOnePageToPdf()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    t.dialogs.printAnswers = {true};
    t.modal.enqueueResult(TFormPreview::mrPrint);
    form.ShowGalleryPreview(file);
    QCOMPARE(t.dialogs.count(DialogCall::Print), 1);
    QCOMPARE(t.dialogs.texts(), QStringList{});
    QCOMPARE(t.printers.files.size(), 1);
    const QByteArray pdf = readAll(t.printers.files.first());
    QVERIFY(pdf.startsWith("%PDF"));
    // One page, with the picture on it.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
                 pdf.count("/Type /Page "),
             1);
    QVERIFY(pdf.contains("/Subtype /Image"));
}

void TestPreview::printUnreadablePicture()
{
    TestContext t;
    TFormPreview form(t);
    QVERIFY(t.writeFile(QStringLiteral("Preview/0001.jpg"), "broken"));
    t.dialogs.printAnswers = {true};
    QVERIFY(!form.PrintGalleryPicture(t.path(QStringLiteral("Preview/0001.jpg"))));
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().startsWith(QStringLiteral("Cannot open file")));
    // No job was started.
    QCOMPARE(t.printers.files.size(), 1);
    QVERIFY(!QFileInfo::exists(t.printers.files.first()));
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
