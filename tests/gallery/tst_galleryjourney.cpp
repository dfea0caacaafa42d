// The gallery as the user works it in the main window: the look added with Ctrl+A is the look
// on screen, also after the random show; a double click on its thumbnail opens the preview,
// from which it is exported twice and printed into a PDF file; Delete on the strip.
#include "FaceFile.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "GalleryStore.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "ImageIO.h"
#include "JpegCompare.h"
#include "PictureControl.h"
#include "RandomShow.h"
#include "TFormMain.h"
#include "TFormPreview.h"
#include "TMakeup.h"
#include "TestContext.h"
#include "ThumbnailView.h"
#include "Unprivileged.h"
#include "UserInput.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// A face that shows where each of its pixels lies.
QImage facePicture()
{
    QImage face(228, 314, QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            face.setPixel(x, y, qRgb(60 + x / 2, 80 + y / 3, ((x / 19 + y / 19) % 2) ? 170 : 110));
    return face;
}

// A hairstyle photograph: dark hair on a white background.
QImage hairstyle(int variant)
{
    QImage hair(228, 314, QImage::Format_RGB32);
    hair.fill(Qt::white);
    QPainter painter(&hair);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70 + 20 * variant, 40, 20));
    painter.drawEllipse(QRect(30 - variant * 5, 8, 168 + variant * 10, 120));
    painter.drawRect(22, 60, 36, 180 + 10 * variant);
    painter.drawRect(170, 60, 36, 180 - 10 * variant);
    return hair;
}

// The default model face and a few hairstyles in each category the random show draws from.
void install(TestContext& t)
{
    QVERIFY(t.makeDir("Faces"));
    QVERIFY(WriteEnciphered(pngBytes(facePicture()), nullptr, t.path("Faces/Vessa.eff")));
    for (const char* category : {"Short", "Medium", "Long", "Char", "Male"}) {
        QVERIFY(t.makeDir(category));
        for (int number = 0; number < 3; ++number)
            QVERIFY(ImageIO::writeJpeg(
                hairstyle(number),
                t.path(QStringLiteral("%1/00%2.jpg").arg(QLatin1String(category)).arg(number)),
                90));
    }
}

// Clicks a frame button the given number of times: each click is one step.
void clickTimes(QAbstractButton* button, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
}

// The face view as it shows now: the face picture's box of the view.
QImage shownLook(TFormMain& form)
{
    return form.Makeup1->viewport()
        ->grab(QRect(0, 0, 228, 314))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The gallery picture equals the look on screen but for the JPEG's error, which stays along
// the sharp edges of the hair.
void verifyAddedAsShown(TestContext& t, const QString& name, const QImage& shown)
{
    const ImageIO::DecodeResult saved =
        ImageIO::readFile(GalleryStore::GalleryFolder(t.installDir()) + name);
    QVERIFY2(saved.ok(), qPrintable(saved.error));
    QCOMPARE(saved.image.size(), shown.size());
    const int differing = differingPixels(saved.image, shown);
    QVERIFY2(differing * 100 <= 3 * shown.width() * shown.height(),
             qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

ThumbnailView* strip(TFormMain& form)
{
    return form.Gallery->ImageEnMViewPreview;
}

// The first click selects the thumbnail, the double click opens the preview.
void doubleClickThumbnail(TFormMain& form, int index)
{
    const QPoint at = strip(form)->cellRect(index).center();
    QTest::mouseClick(strip(form)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(strip(form)->viewport(), Qt::LeftButton, {}, at);
}

// In the preview: check what it shows, then click one of its buttons.
ScriptedModalRunner::Script clickInPreview(QPushButton* TFormPreview::*button,
                                           const QImage& expected, bool* showsIt)
{
    return [button, expected, showsIt](QDialog* dialog) {
        auto* preview = qobject_cast<TFormPreview*>(dialog);
        preview->show();
        if (!QTest::qWaitForWindowExposed(preview))
            return -1;
        *showsIt = preview->ImageEn1->picture() == expected;
        QTest::mouseClick(preview->*button, Qt::LeftButton);
        return preview->result();
    };
}

QStringList galleryNames(TestContext& t)
{
    return QDir(GalleryStore::GalleryFolder(t.installDir())).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestGalleryJourney : public QObject
{
    Q_OBJECT

private slots:
    void addPreviewExportPrint();
    void randomLookIsAddedAsShown();
    void deleteKey_data();
    void deleteKey();
    void deleteKeyWalksTheStrip();
    void pressingRandomShowStopsTheTimedShow();
};

void TestGalleryJourney::addPreviewExportPrint()
{
    TestContext t;
    install(t);
    TFormMain form(t);
    showActive(form);

    // The hair moved right and down and made wider with the frame buttons.
    FrameControlsPanel* frame = form.PanelFrameControls;
    clickTimes(frame->b3, 14);
    clickTimes(frame->b4, 9);
    clickTimes(frame->b7, 6);
    QVERIFY(form.HairFit->overlay()->ImageHair->geometry() != QRect(0, 0, 228, 314));
    const QImage shown = shownLook(form);

    keyClick(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(galleryNames(t), QStringList{"0001.jpg"});
    verifyAddedAsShown(t, "0001.jpg", shown);
    const QString picture = GalleryStore::GalleryFolder(t.installDir()) + "0001.jpg";
    const QImage decoded = ImageIO::readFile(picture).image;

    // Double click on the thumbnail: the preview shows the picture; Export copies it.
    const QString target = QDir(t.scratchDir()).filePath("MyFace1.jpg");
    t.dialogs.fileNames = {target};
    bool showsIt = false;
    t.modal.enqueue(clickInPreview(&TFormPreview::bExport, decoded, &showsIt));
    doubleClickThumbnail(form, 0);
    QCOMPARE(t.modal.shown.size(), 1);
    QVERIFY(showsIt);
    QCOMPARE(bytesOf(target), bytesOf(picture));

    // Again into the same file: asked whether to replace it, Yes.
    QFile older(target);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") == 5);
    older.close();
    t.dialogs.fileNames = {target};
    t.dialogs.answers = {DialogService::Yes};
    t.modal.enqueue(clickInPreview(&TFormPreview::bExport, decoded, &showsIt));
    doubleClickThumbnail(form, 0);
    QCOMPARE(t.modal.shown.size(), 2);
    QCOMPARE(bytesOf(target), bytesOf(picture));
    QList<DialogCall> saves;
    for (const DialogCall& call : std::as_const(t.dialogs.calls))
        if (call.kind == DialogCall::SaveFile)
            saves << call;
    QCOMPARE(saves.size(), 2);
    QCOMPARE(saves[0].initialName, QStringLiteral("MyFace1.jpg"));
    QCOMPARE(saves[1].initialName, QStringLiteral("MyFace2.jpg"));
    QCOMPARE(QDir(saves[1].initialDir), QDir(t.scratchDir()));
    QCOMPARE(t.dialogs.texts(), QStringList{"Do you replace existing file?"});

    // Print: the preview first, then its Print button; the page goes into a PDF file.
    t.dialogs.printAnswers = {true};
    t.modal.enqueue(clickInPreview(&TFormPreview::BitBtn1, decoded, &showsIt));
    doubleClickThumbnail(form, 0);
    QCOMPARE(t.modal.shown.size(), 3);
    QCOMPARE(t.dialogs.count(DialogCall::Print), 1);
    QCOMPARE(t.printers.files.size(), 1);
    const QByteArray pdf = bytesOf(t.printers.files.first());
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.contains("/Subtype /Image"));
    QCOMPARE(t.dialogs.count(DialogCall::Error), 0);
}

void TestGalleryJourney::randomLookIsAddedAsShown()
{
    TestContext t(11);
    install(t);
    TFormMain form(t);
    showActive(form);
    FrameControlsPanel* frame = form.PanelFrameControls;
    clickTimes(frame->b1, 7);
    clickTimes(frame->b2, 5);
    clickTimes(frame->b9, 4);

    auto* random =
        qobject_cast<QAbstractButton*>(form.ToolBar1->widgetForAction(form.tbRandomShow));
    QVERIFY(random);
    QTest::mouseClick(random, Qt::LeftButton);
    QVERIFY(form.RandomShow1->RandomMakeupApplied);
    const QImage shown = shownLook(form);
    keyClick(Qt::Key_A, Qt::ControlModifier);
    verifyAddedAsShown(t, "0001.jpg", shown);
}

void TestGalleryJourney::deleteKey_data()
{
    QTest::addColumn<bool>("readOnlyPicture");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("errors");
    QTest::newRow("picture") << false << false << QStringList{"0001.jpg", "0003.jpg"} << 0;
    // The user's own protection: the picture stays.
    QTest::newRow("read-only picture")
        << true << false << QStringList{"0001.jpg", "0002.jpg", "0003.jpg"} << 0;
    // The folder will not let it go: the user is told which picture and why.
    QTest::newRow("read-only folder")
        << false << true << QStringList{"0001.jpg", "0002.jpg", "0003.jpg"} << 1;
}

void TestGalleryJourney::deleteKey()
{
    QFETCH(bool, readOnlyPicture);
    QFETCH(bool, readOnlyFolder);
    QFETCH(QStringList, left);
    QFETCH(int, errors);
    TestContext t;
    install(t);
    const QString folder = GalleryStore::GalleryFolder(t.installDir());
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"0001.jpg", "0002.jpg", "0003.jpg"})
        QVERIFY(ImageIO::writeJpeg(facePicture(), folder + name, 90));
    if (readOnlyPicture)
        QVERIFY(QFile::setPermissions(folder + "0002.jpg", QFile::ReadOwner | QFile::ReadOther));
    for (const QString& open : {QFileInfo(t.scratchDir()).absolutePath(), t.installDir(), folder})
        QVERIFY(Unprivileged::openToEveryone(open));
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));

    TFormMain form(t);
    showActive(form);
    // The second thumbnail clicked, and Delete.
    QTest::mouseClick(strip(form)->viewport(), Qt::LeftButton, {},
                      strip(form)->cellRect(1).center());
    QCOMPARE(strip(form)->selectedIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), strip(form));
    {
        Unprivileged user;
        QVERIFY(user.active());
        keyClick(Qt::Key_Delete);
    }
    Unprivileged::openToEveryone(folder);

    QCOMPARE(galleryNames(t), left);
    QCOMPARE(t.dialogs.count(DialogCall::Error), errors);
    if (errors) {
        const QString text = t.dialogs.texts().constLast();
        QVERIFY2(text.startsWith(QStringLiteral("Cannot delete file")), qPrintable(text));
        QVERIFY2(text.count(QStringLiteral("0002.jpg")) == 1, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Permission denied")), qPrintable(text));
    }
}

// Delete, with or without Shift, takes the selected thumbnail's picture away and selects the
// one that took its place (the new last one at the end); other keys, and Delete with nothing
// left or with the keyboard elsewhere, take nothing.
void TestGalleryJourney::deleteKeyWalksTheStrip()
{
    TestContext t;
    install(t);
    const QString folder = GalleryStore::GalleryFolder(t.installDir());
    QVERIFY(QDir().mkpath(folder));
    for (const char* name : {"0001.jpg", "0002.jpg", "0003.jpg"})
        QVERIFY(ImageIO::writeJpeg(facePicture(), folder + name, 90));
    TFormMain form(t);
    showActive(form);
    ThumbnailView* view = strip(form);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1).center());
    QCOMPARE(QApplication::focusWidget(), view);

    keyClick(Qt::Key_Backspace);
    QCOMPARE(galleryNames(t), (QStringList{"0001.jpg", "0002.jpg", "0003.jpg"}));
    keyClick(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(galleryNames(t), (QStringList{"0001.jpg", "0003.jpg"}));
    QCOMPARE(view->count(), 2);
    QCOMPARE(view->selectedIndex(), 1);
    keyClick(Qt::Key_Delete);
    QCOMPARE(galleryNames(t), QStringList{"0001.jpg"});
    QCOMPARE(view->selectedIndex(), 0);

    // The keyboard moved on to another control: Delete leaves the gallery alone.
    for (int tabs = 0; tabs < 20 && QApplication::focusWidget() == view; ++tabs)
        keyClick(Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != view);
    QVERIFY(QApplication::focusWidget() != form.HairstylePage1->ImageEnMView1);
    keyClick(Qt::Key_Delete);
    QCOMPARE(galleryNames(t), QStringList{"0001.jpg"});

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0).center());
    keyClick(Qt::Key_Delete);
    QVERIFY(galleryNames(t).isEmpty());
    QCOMPARE(view->count(), 0);
    keyClick(Qt::Key_Delete);
    QVERIFY(t.dialogs.calls.isEmpty());
}

// The timed show (started by nothing on the window; its ticks called here as the timer would)
// stops when the user presses the window's Random show button, whose click still gives a look.
void TestGalleryJourney::pressingRandomShowStopsTheTimedShow()
{
    TestContext t(9);
    install(t);
    TFormMain form(t);
    showActive(form);
    auto* random =
        qobject_cast<QAbstractButton*>(form.ToolBar1->widgetForAction(form.tbRandomShow));
    QVERIFY(random);
    RandomShow* show = form.RandomShow1;
    show->SlideShowClick();
    show->Timer1Timer(); // the show's own look does not count as a press
    QVERIFY(show->Timer1->isActive());
    QVERIFY(random->isDown());
    const QImage timedLook = shownLook(form);

    QTest::mouseClick(random, Qt::LeftButton);
    QVERIFY(!show->Timer1->isActive());
    QVERIFY(!random->isDown());
    QVERIFY(show->RandomMakeupApplied);
    QVERIFY(shownLook(form) != timedLook);
}

QTEST_MAIN(TestGalleryJourney)
#include "tst_galleryjourney.moc"
