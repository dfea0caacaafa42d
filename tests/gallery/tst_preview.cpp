// The preview dialog: what it shows, and exporting and printing a gallery picture.
#include "GalleryStore.h"
#include "ImageIO.h"
#include "PictureView.h"
#include "TFormPreview.h"
#include "TestContext.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <climits>

namespace {

// Compared word for word with what the dialogs record; both the preview and the print path have to
// give this same message for an empty path.
const QString kNoSelection = QStringLiteral("There is not a selected gallery picture");
const QString kReplace = QStringLiteral("Do you replace existing file?");

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller
// comparing two results should first make sure one of them is not empty, as
// exportCopiesBytesAndAdvances does.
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
    // A failed write comes back as an empty path, which a test can check before it goes on.
    return ImageIO::writeJpeg(picture, path, GalleryStore::kJpegQuality) ? path : QString();
}

// Makes the parent folders but not the file itself: "out/old.jpg" creates "out" and returns the
// full path, leaving the file for the test or the form to create.
QString scratch(TestContext& t, const QString& relative)
{
    const QString path = QDir(t.scratchDir()).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

// The preview as the user works it: shown, and a click on one of its buttons.
ScriptedModalRunner::Script clickIn(QPushButton* TFormPreview::*button,
                                    std::function<void()> first = {})
{
    // The script runs later, when the form opens its dialog, so both arguments are captured by
    // value. The button is a pointer to member because no dialog instance exists yet when the
    // script is queued.
    return [button, first](QDialog* dialog) {
        auto* preview = qobject_cast<TFormPreview*>(dialog);
        preview->show();
        if (!QTest::qWaitForWindowExposed(preview))
            return -1;
        // Runs once the window is on screen and before the click, so a test can change the file
        // between the preview loading it and the button acting on it.
        if (first)
            first();
        // The click is handled before mouseClick returns, so result() already holds what the
        // button set.
        QTest::mouseClick(preview->*button, Qt::LeftButton);
        return preview->result();
    };
}

// A paint and print engine that takes a whole job and then fails to end it, as a spooler
// that refuses the job does.
class RefusingEngine : public QPaintEngine, public QPrintEngine
{
public:
    // Accepts the job, so the painter starts normally and the failure comes at the end of the job,
    // not at its start.
    bool begin(QPaintDevice*) override
    {
        m_state = QPrinter::Active;
        return true;
    }
    bool end() override
    {
        // The refusal shows in two ways: the false returned here, and the Error state that
        // printerState() reports from now on.
        m_state = QPrinter::Error;
        return false;
    }
    // Drawing is accepted and dropped; this engine has no output to check, just the outcome of the
    // job.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
    }
    Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override
    {
        m_properties[key] = value;
    }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        // The name is fixed whatever was set, because the "print job refused at its end" row looks
        // for it in the error message.
        if (key == PPK_PrinterName)
            return QStringLiteral("Front desk");
        if (key == PPK_Resolution)
            return 300;
        // A key that was not set before yields an invalid QVariant.
        return m_properties.value(key);
    }
    bool newPage() override { return true; }
    bool abort() override { return true; }
    // The figures have to agree with each other and with the resolution of 300: 210 mm / 25.4 *
    // 300 is about 2480 pixels, and 297 mm / 25.4 * 300 is about 3508. Change one and the page
    // layout computed from them no longer adds up.
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return 2480;
        case QPaintDevice::PdmHeight:
            return 3508;
        case QPaintDevice::PdmWidthMM:
            return 210;
        case QPaintDevice::PdmHeightMM:
            return 297;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmNumColors:
            // A depth of 32 bits allows 2^32 colours, more than an int can hold, so the largest
            // int stands in for the count.
            return INT_MAX;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            // This metric is the device pixel ratio multiplied by a fixed scale, so a ratio of 1
            // is the scale itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 300; // resolutions
        }
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

private:
    QHash<int, QVariant> m_properties;
    // Goes from Idle to Active in begin() and to Error in end().
    QPrinter::PrinterState m_state = QPrinter::Idle;
};

// Holds the engine in a base class, not a member. Members are destroyed before base classes, so an
// engine that was a member of RefusingPrinter would be gone while ~QPrinter still ran. As the
// first base it is built before QPrinter and destroyed after it.
struct RefusingEngineHolder
{
    RefusingEngine engine;
};

// A printer on that engine; the engine goes after the printer.
class RefusingPrinter : private RefusingEngineHolder, public QPrinter
{
public:
    RefusingPrinter() : QPrinter(QPrinter::PrinterResolution)
    {
        // Choosing an output format makes QPrinter install engines of its own, so this has to come
        // before setEngines or the refusing engine would be replaced.
        setOutputFormat(QPrinter::PdfFormat);
        // One object plays both the print and the paint role. QPrinter does not take ownership of
        // it, which is why the holder keeps it.
        setEngines(&engine, &engine);
    }
};

// Each call makes a new printer with its own engine, so no Error state carries over from one job
// to the next. failuresSayOnceWhatWhereWhy puts this factory into the context in place of the
// usual one.
class RefusingPrinterFactory : public PrinterFactory
{
public:
    std::unique_ptr<QPrinter> create() override { return std::make_unique<RefusingPrinter>(); }
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. Every test builds its own TestContext and form, so no test depends on another. The
// usual pattern is to queue answers in t.dialogs and scripts or results in t.modal, call the form,
// and then compare the recorded calls, the files on disk, and ExportNumber and ExportDir.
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

    void failuresSayOnceWhatWhereWhy_data();
    void failuresSayOnceWhatWhereWhy();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
};

void TestPreview::layout()
{
    TestContext t;
    TFormPreview form(t);
    QCOMPARE(form.windowTitle(), QStringLiteral("Preview"));
    // The numbers fit together: the picture ends at 7 + 227 = 234, the buttons start 7 further on
    // at 241, and 241 + 88 + 7 gives the width of 336.
    QCOMPARE(form.size(), QSize(336, 332));
    QCOMPARE(form.ImageEn1->geometry(), QRect(7, 7, 227, 314));
    QVERIFY(form.ImageEn1->bsplineDisplay());
    QVERIFY(form.ImageEn1->autoFit());
    QCOMPARE(form.bExport->text(), QStringLiteral("Export"));
    QCOMPARE(form.bExport->geometry(), QRect(241, 9, 88, 29));
    QVERIFY(form.bExport->isDefault());
    QCOMPARE(form.BitBtn1->text(), QStringLiteral("Print"));
    QCOMPARE(form.BitBtn1->geometry(), QRect(241, 39, 88, 29));
    // The leading space is part of the expected caption.
    QCOMPARE(form.bClose->text(), QStringLiteral(" Close"));
    QCOMPARE(form.bClose->geometry(), QRect(241, 74, 88, 29));
    QCOMPARE(form.ExportNumber, 1);

    // The buttons end the dialog with their results.
    const QList<QPair<QPushButton*, int>> buttons{{form.bExport, TFormPreview::mrExport},
                                                  {form.BitBtn1, TFormPreview::mrPrint},
                                                  {form.bClose, mrCancel}};
    // open() returns at once and clears the earlier result, so one form can serve all three rounds
    // and a result left from the previous button cannot pass for the next.
    for (const auto& [button, result] : buttons) {
        form.open();
        button->click();
        QCOMPARE(form.result(), result);
        QVERIFY(!form.isVisible());
    }
}

// An empty path means nothing is selected: the form gives one information message and does not
// open the preview.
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
    // The script runs inside ShowGalleryPreview, so the captured locals are still alive. It just
    // copies values out; QCOMPARE leaves a function with a plain return, which a lambda returning
    // int cannot contain, so the checks follow the call.
    t.modal.enqueue([&](QDialog* dialog) {
        auto* preview = qobject_cast<TFormPreview*>(dialog);
        zoom = preview->ImageEn1->zoom();
        shown = preview->ImageEn1->picture().size();
        return mrCancel;
    });
    form.ShowGalleryPreview(file);
    QCOMPARE(t.modal.shown.size(), 1);
    QCOMPARE(shown, QSize(228, 314));
    // The picture is 228 wide and the view 227, and 227 / 228 is 99.56 percent, cut to 99. The
    // height fits exactly at 314, so the width decides.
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
    QTest::newRow("Close") << mrCancel << 0 << 0;
    // Closing from the title bar has to end as quietly as the Close button, with neither a save
    // nor a print dialog.
    QTest::newRow("title-bar close") << int(QDialog::Rejected) << 0 << 0;
}

// The result is handed straight to the form without pressing a button, so this tests just what
// ShowGalleryPreview does after the dialog ends. layout() covers which button gives which result.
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
    // The bytes begin as a JPEG does but cannot be decoded, so looking at the start of the file is
    // not enough to pass. In the other row nothing is written and the path leads nowhere.
    if (exists)
        QVERIFY(t.writeFile(QStringLiteral("Preview/0004.jpg"), "\xFF\xD8\xFF\xE0 not a picture"));
    form.ShowGalleryPreview(file);
    // The picture has to be loaded before the dialog runs, so a bad file gives one error and no
    // empty preview.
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
    // Taken before the first export, because a successful export moves ExportDir to the folder
    // that was chosen.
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
    // Compared as QDir so that a trailing separator makes no difference; the next check then
    // requires that separator.
    QCOMPARE(QDir(calls[1].initialDir), QDir(QFileInfo(first).absolutePath()));
    QVERIFY(calls[1].initialDir.endsWith(QDir::separator()));

    const QByteArray original = readAll(file);
    QVERIFY(!original.isEmpty());
    // Equal bytes mean the file was copied as it stands; decoding and saving it again as JPEG
    // would normally change them.
    QCOMPARE(readAll(first), original);
    QCOMPARE(readAll(second), original);
    // Starts at 1 and goes up by one per successful export, so two exports leave 3.
    QCOMPARE(form.ExportNumber, 3);
}

void TestPreview::exportCancelled()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    const QString dir = form.ExportDir;
    // An empty file name is how the save dialog reports a cancel. The number and the folder must
    // then stay as they were.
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
    // The same name is offered three times, so each round meets the existing file and asks again.
    // The third answer lets the copy replace it, hence index 2 and three save dialogs.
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
    // This file has to exist before the export, since the question depends on the chosen name
    // being taken already.
    const QString old = scratch(t, QStringLiteral("out/old.jpg"));
    QFile keep(old);
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("older picture") > 0);
    // Closing flushes the text to disk; otherwise later reads could miss it.
    keep.close();
    for (QString& name : names) {
        // Empty names stay empty because they stand for a cancelled save dialog; turning them into
        // a path would make them a real choice.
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
    // Every call that is not a save dialog must be the replace question, so an unexpected error
    // message fails here too. The proposed name stays MyFace1.jpg in each round, because answering
    // No does not use up a number.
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
    // The older picture must survive unless the copy went over it. With "No, then another name"
    // the copy goes to new.jpg, so old.jpg is checked; with "No, No, Yes" names[2] is old.jpg
    // itself, so it is not.
    if (copiedTo < 0 || names[copiedTo] != old)
        QCOMPARE(readAll(old), QByteArray("older picture"));
}

void TestPreview::exportOfVanishedPicture()
{
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 5);
    // Written and then removed, so the path is a proper gallery path whose file is gone by the
    // time of the export.
    QVERIFY(QFile::remove(file));
    const QString target = scratch(t, QStringLiteral("MyFace1.jpg"));
    const QString dir = form.ExportDir;
    t.dialogs.fileNames = {target};
    QVERIFY(!form.ExportGalleryPicture(file));
    // A failed copy must not leave an empty or partial target behind.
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
    // Opening for writing is enough to create the file, which stays empty.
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
    // The check for a selection comes first, so the user is not asked to choose a printer for
    // nothing.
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
    // The printer, and with it an output path, is made before the user answers the print dialog.
    // The path is therefore recorded, but a cancel must leave no file there.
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
    // The print dialog is accepted, so a missing output file can only be due to the unreadable
    // picture and not to a cancel.
    t.dialogs.printAnswers = {true};
    QVERIFY(!form.PrintGalleryPicture(t.path(QStringLiteral("Preview/0001.jpg"))));
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().startsWith(QStringLiteral("Cannot open file")));
    // No job was started.
    QCOMPARE(t.printers.files.size(), 1);
    QVERIFY(!QFileInfo::exists(t.printers.files.first()));
}

// Each row names one thing to spoil, the button to press, and the pieces the single error message
// must contain. The body turns the spoil word into a damaged file, changed permissions, a blocked
// target or another printer factory.
void TestPreview::failuresSayOnceWhatWhereWhy_data()
{
    QTest::addColumn<QString>("spoil");  // what goes wrong
    QTest::addColumn<bool>("print");     // Print pressed in the preview, else Export
    QTest::addColumn<QString>("failed"); // what the message says failed ...
    QTest::addColumn<QString>("file");   // ... on which file ...
    QTest::addColumn<QString>("reason"); // ... and why

    QTest::newRow("preview of a cut picture") << "cut" << false << "Cannot open file"
                                              << "0001.jpg"
                                              << "truncated";
    QTest::newRow("preview of a text file") << "text" << false << "Cannot open file"
                                            << "0001.jpg"
                                            << "not a picture";
    QTest::newRow("print of a picture that has become unreadable")
        << "unreadable" << true << "Cannot open file"
        << "0001.jpg"
        << "Permission denied";
    QTest::newRow("export of a picture that has become unreadable")
        << "unreadable" << false << "Cannot open file"
        << "0001.jpg"
        << "Permission denied";
    QTest::newRow("export into a folder that is a file")
        << "target" << false << "Cannot create file"
        << "MyFace1.jpg"
        << "";
    QTest::newRow("print to a file in a read-only folder")
        << "print folder" << true << "Cannot create file"
        << "print-1.pdf"
        << "Permission denied";
    QTest::newRow("print job refused at its end") << "job" << true << "Cannot print file"
                                                  << "0001.jpg"
                                                  << "Front desk";
}

void TestPreview::failuresSayOnceWhatWhereWhy()
{
    QFETCH(QString, spoil);
    QFETCH(bool, print);
    QFETCH(QString, failed);
    QFETCH(QString, file);
    QFETCH(QString, reason);

    TestContext t;
    TFormPreview form(t);
    const QString picture = writeGalleryPicture(t, 1);
    QVERIFY(!picture.isEmpty());
    if (spoil == QLatin1String("cut")) {
        QByteArray bytes = readAll(picture);
        // Drops the last third of the file: of 9000 bytes the first 6000 stay. The start remains a
        // valid JPEG, so the fault to report is the cut and not an unknown format.
        QVERIFY(t.writeFile(QStringLiteral("Preview/0001.jpg"), bytes.chopped(bytes.size() / 3)));
    } else if (spoil == QLatin1String("text")) {
        QVERIFY(t.writeFile(QStringLiteral("Preview/0001.jpg"), "Shopping list\n"));
    }
    const QString blocker = scratch(t, QStringLiteral("blocker"));
    // The blocker is made for every row, but only the "target" row sends the export to a path
    // beneath it.
    QVERIFY(t.writeFile(QStringLiteral("../scratch/blocker"), "a file"));
    t.dialogs.fileNames = {spoil == QLatin1String("target")
                               ? blocker + QStringLiteral("/MyFace1.jpg")
                               : scratch(t, QStringLiteral("out/MyFace1.jpg"))};
    t.dialogs.printAnswers = {true};
    RefusingPrinterFactory refusing;
    if (spoil == QLatin1String("job"))
        t.context().printers = &refusing;

    // What the unprivileged user may and may not do: read and write all but the spoilt file or
    // folder.
    const QString root = QFileInfo(t.scratchDir()).absolutePath();
    // Reaching a file needs access to every folder above it, so the common parent is opened as
    // well. "out/x" is there just to name its folder: scratch() creates "out", and since x is not
    // a folder its parent is the one opened.
    for (const QString& folder : {root, t.installDir(), t.path(QStringLiteral("Preview")),
                                  t.scratchDir(), scratch(t, QStringLiteral("out/x"))})
        QVERIFY(Unprivileged::openToEveryone(
            QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath()));
    // Only the owner of a file may change its permissions, and the script below does so while the
    // unprivileged user is active, so the picture has to belong to that user.
    QVERIFY(Unprivileged::giveAway(picture));
    // Reading and entering the folder stay allowed, but creating a file in it does not. This
    // follows the loop above, which would otherwise open the folder again.
    if (spoil == QLatin1String("print folder"))
        QFile::setPermissions(t.scratchDir(), QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther);
    {
        // The superuser is not stopped by file permissions, so without this the unreadable picture
        // and the read-only folder would cause no failure in a test run as root. The block ends
        // its effect before the clean-up below.
        Unprivileged user;
        QVERIFY(user.active());
        // The picture is shown; then, while the preview is open, it may become unreadable.
        t.modal.enqueue(clickIn(print ? &TFormPreview::BitBtn1 : &TFormPreview::bExport, [&] {
            if (spoil == QLatin1String("unreadable"))
                QFile::setPermissions(picture, QFile::WriteOwner);
        }));
        // With a cut or text file the error comes before the preview opens, so the queued click is
        // not used in those rows.
        form.ShowGalleryPreview(picture);
    }
    // Gives back the write permission that removing files from the folder needs.
    Unprivileged::openToEveryone(t.scratchDir());

    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QString text;
    for (const DialogCall& call : std::as_const(t.dialogs.calls))
        if (call.kind == DialogCall::Error)
            text = call.text;
    QVERIFY2(text.startsWith(failed), qPrintable(text));
    // Exactly once: a message wrapped again by an outer layer would repeat the phrase or the file
    // name.
    QVERIFY2(text.count(failed) == 1, qPrintable(text));
    QVERIFY2(text.count(file) == 1, qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // The printer exists and fails later or elsewhere, so the message must not blame a missing
    // one.
    QVERIFY2(!text.contains(QStringLiteral("no printer")), qPrintable(text));
    // Nothing half done is left behind.
    QCOMPARE(form.ExportNumber, 1);
}

void TestPreview::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("saveDialogs");
    QTest::addColumn<int>("printDialogs");
    QTest::newRow("Export") << "bExport" << 1 << 0;
    QTest::newRow("Print") << "BitBtn1" << 0 << 1;
    QTest::newRow("Close") << "bClose" << 0 << 0;
}

// Goes through real keyboard focus, where resultDecides injects a result: the focused button has
// to win over the default one, which is Export.
void TestPreview::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, saveDialogs);
    QFETCH(int, printDialogs);
    TestContext t;
    TFormPreview form(t);
    const QString file = writeGalleryPicture(t, 1);
    QString focused;
    t.modal.enqueue([&](QDialog* dialog) {
        dialog->show();
        dialog->activateWindow();
        // Key focus belongs to the active window, so until then focusWidget() may be null or lie
        // elsewhere.
        if (!QTest::qWaitForWindowActive(dialog))
            return -1;
        // Tab walks to the button, Enter presses it.
        for (int i = 0; i < 8 && QApplication::focusWidget() &&
                        QApplication::focusWidget()->objectName() != button;
             ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Noted before Return is sent, because closing the dialog takes the focus away.
        if (QApplication::focusWidget())
            focused = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return dialog->result();
    });
    form.ShowGalleryPreview(file);
    QCOMPARE(focused, button);
    QCOMPARE(t.dialogs.count(DialogCall::SaveFile), saveDialogs);
    QCOMPARE(t.dialogs.count(DialogCall::Print), printDialogs);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
