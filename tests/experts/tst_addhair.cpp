#include "AddHairFixture.h"
#include "ExpertFixtures.h"
#include "ExpertPictures.h"
#include "FaceLandmarks.h"
#include "HairCompositor.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormAddHair.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TFrameBox.h"
#include "TestSkips.h"

#include "QtDialogService.h"
#include "UpDown.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace ExpertFixtures;
using namespace AddHairFixture;

// The hairstyle expert's work: its template, opening a photograph, saving and numbering the
// hairstyle in its category, cutting the hair out and mending the cut with the brush.
class TestAddHair : public QObject
{
    Q_OBJECT

private slots:
    void showingLoadsTheOvalTemplate();
    void missingTemplateIsReported();
    void nothingHappensBeforeAPhotograph();
    void openPlacesThePhotograph();
    void savesThePartUnderTheTemplate();
    void numbering_data();
    void numbering();
    void categoryDialogRemembersItsChoice();
    void usesTheDialogsBesideIt();
    void cancelledCategoryChangesNothing();
    void noClosesAndUndoReloads();
    void yesOpensAndBlankCanBeSavedAgain();
    void missingCategoryFolder();
    void categoryDialog();
    void pictureTooLargeToResampleSavesNothing();
    void missingTemplateIsNamedOnSave();
    void cutOutTheHairThenSave();
    void cutOutWithoutLandmarksSaysWhy();
    void brushMendsTheCut();
};

void TestAddHair::showingLoadsTheOvalTemplate()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QCOMPARE(f.windowTitle(), QStringLiteral("Add hairstyles expert"));
    QCOMPARE(f.size(), QSize(605, 490));
    QVERIFY(!f.isModal());
    QCOMPARE(f.ImageShape->pos(), QPoint(95, 41));
    QCOMPARE(f.ImageShape->size(), QSize(228, 314));
    // Shape number n carries the marker 40 * n in its red channel, so 40 means shape 1; the next
    // shape would give 80.
    QCOMPARE(f.ImageShape->picture().pixel(1, 1), qRgb(40, 0, 0)); // the oval
    // Qt paints sibling widgets in the order of their parent's child list, later ones on top. The
    // photograph therefore lies below the template, and the frame box above both.
    const QObjectList order = f.PanePaint->children();
    QVERIFY(order.indexOf(f.ImageFace) < order.indexOf(f.ImageShape));
    QVERIFY(order.indexOf(f.ImageShape) < order.indexOf(f.FrameBoxFormat));
}

void TestAddHair::missingTemplateIsReported()
{
    // No shapes are written into this context, so loading the template fails as soon as the form
    // is shown.
    TestContext t;
    TFormAddHair f(t);
    f.show();
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(t.dialogs.texts().constFirst().contains("ShapeOval.bmp"));
    QVERIFY(f.ImageShape->picture().isNull());
}

void TestAddHair::nothingHappensBeforeAPhotograph()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    const EdgeRect frame = f.FrameBoxFormat->Frame.FrameRect;
    // With no photograph each of these buttons has to do nothing at all: no dialog, no message, no
    // change of the frame and no file.
    f.bSave->click();
    f.bZoomIn->click();
    f.bRotate->click();
    f.bUndo->click();
    QVERIFY(e->t.modal.shown.isEmpty());
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, frame);
    QVERIFY(f.ImageFace->picture().isNull());
    QVERIFY(QDir(e->t.path("Short")).entryList(QDir::Files).isEmpty());
}

void TestAddHair::openPlacesThePhotograph()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    openPhoto(*e, quarters(QSize(300, 400)));
    QCOMPARE(f.ImageFace->geometry(), QRect(95, 41, 300, 400));
    // The frame's right and bottom edges are the last pixels covered: 95 + 300 - 1 = 394 and 41 +
    // 400 - 1 = 440.
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, (EdgeRect{95, 41, 394, 440}));
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));
    const DialogCall open = e->t.dialogs.calls.constFirst();
    QCOMPARE(open.filter, PhotoOpenFilter());

    // An unknown extension leaves everything as it was, with the reason shown.
    QVERIFY(e->t.writeFile("photo.emf", "not read"));
    // The file exists, so the error comes from its type and not from a missing file. Picture and
    // file name must both stay those of the first photograph.
    e->t.dialogs.fileNames << e->t.path("photo.emf");
    f.bOpen->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QCOMPARE(f.ImageFace->picture(), quarters(QSize(300, 400)));
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));
}

void TestAddHair::savesThePartUnderTheTemplate()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    // 456 x 628 quarters placed at the template's corner: the template (228 x 314) covers
    // exactly the top-left quarter.
    openPhoto(*e, quarters(QSize(456, 628)));
    // The script picks the category and the queued answer meets the question asked after the save,
    // so both are needed before the one click on bSave.
    e->t.modal.enqueue(saveAs(0));
    e->t.dialogs.answers << DialogService::No;
    f.bSave->click();

    QCOMPARE(e->t.modal.shownClasses, QStringList{"TFormSaveHair"});
    const QString file = e->t.path("Short/000.jpg");
    QVERIFY(QFile::exists(file));
    QCOMPARE(f.lastSavedFile(), file);
    const ImageIO::DecodeResult saved = ImageIO::readFile(file);
    QCOMPARE(saved.image.size(), QSize(228, 314));
    // Two points near opposite corners and one in the middle, all clear of the template's black
    // lines in rows 0 and 312. JPEG changes colours slightly, so each channel may be off by 6 from
    // (200, 0, 0).
    for (const QPoint p : {QPoint(5, 5), QPoint(220, 300), QPoint(114, 157)}) {
        const QRgb c = saved.image.pixel(p);
        QVERIFY2(qAbs(qRed(c) - 200) <= 6 && qGreen(c) <= 6 && qBlue(c) <= 6,
                 qPrintable(QString::number(c, 16)));
    }
    QCOMPARE(e->t.dialogs.texts(), QStringList{QStringLiteral("Do you add a new hairstyle?")});
    QCOMPARE(e->t.dialogs.calls.constLast().kind, DialogCall::WarningYesNo);
}

void TestAddHair::numbering_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QStringList twelve;
    // Gives 000.jpg to 011.jpg: the number is padded with zeros to three digits.
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("000 to 011") << twelve << "012.jpg";
    QStringList gap = twelve;
    // Eleven files are left and 011 is among them. The expected name is 012, so the gap at 004 is
    // not filled.
    gap.removeAll("004.jpg");
    QTest::newRow("a taken number is skipped") << gap << "012.jpg";
    QTest::newRow("empty") << QStringList() << "000.jpg";
}

void TestAddHair::numbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    // Each file contains its own name, so one that gets overwritten can be recognised by its
    // contents below.
    for (const QString& name : existing)
        QVERIFY(e->t.writeFile("Long/" + name, name.toLatin1()));
    openPhoto(*e, quarters(QSize(100, 100)));
    e->t.modal.enqueue(saveAs(2));
    f.bSave->click();
    QCOMPARE(f.lastSavedFile(), e->t.path("Long/" + expected));
    // Nothing that was there has been replaced.
    for (const QString& name : existing) {
        QFile file(e->t.path("Long/" + name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), name.toLatin1());
    }
    // Exactly one file more than before: nothing was lost and nothing was written twice.
    QCOMPARE(QDir(e->t.path("Long")).entryList(QDir::Files).size(), existing.size() + 1);
}

void TestAddHair::categoryDialogRemembersItsChoice()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    TFormSaveHair shared(e->t);
    // The same dialog object serves both saves, which is how the choice can outlast the first one.
    f.setSaveHairDialog(&shared);
    QCOMPARE(shared.itemIndex(), 0);

    openPhoto(*e, quarters(QSize(100, 100)));
    e->t.modal.enqueue(saveAs(3)); // "Special": the folder Char
    f.bSave->click();
    QVERIFY(QFile::exists(e->t.path("Char/000.jpg")));

    // No answer was queued for the question after the first save, so the expert is shown again
    // whether or not it has closed.
    f.show();
    openPhoto(*e, quarters(QSize(100, 100)), "second.png");
    int offered = -1;
    // Unlike saveAs(), this script picks no button. It notes what the dialog offers and presses
    // Save, so a forgotten choice would show as a value other than 3. Capturing by reference is
    // fine, as the script runs within the click below.
    e->t.modal.enqueue([&offered](QDialog* dialog) {
        auto* category = qobject_cast<TFormSaveHair*>(dialog);
        offered = category->itemIndex();
        category->BitBtn1->click();
        return dialog->result();
    });
    f.bSave->click();
    QCOMPARE(offered, 3);
    // The second save lands in Char again, next to 000.jpg from the first.
    QVERIFY(QFile::exists(e->t.path("Char/001.jpg")));
    QCOMPARE(e->t.modal.shown.constLast().data(), static_cast<QDialog*>(&shared));
}

void TestAddHair::usesTheDialogsBesideIt()
{
    TestContext t;
    QVERIFY(writeAllShapes(t));
    QVERIFY(t.makeDir("Short"));
    QWidget owner;
    // The expert is created before the two dialogs and is never told about them. It has to find
    // them later among the children of the owner they share.
    auto* f = new TFormAddHair(t, &owner);
    auto* category = new TFormSaveHair(t, &owner);
    auto* rotate = new TFormRotate(t, &owner);
    QCOMPARE(f->saveHairDialog(), category);
    f->show();
    QVERIFY(quarters(QSize(50, 50)).save(t.path("p.png")));
    t.dialogs.fileNames << t.path("p.png");
    f->bOpen->click();
    // Answers the modal run with a fixed result and no script, since only the identity of the
    // dialog shown matters here.
    t.modal.enqueueResult(2);
    f->bRotate->click();
    QCOMPARE(t.modal.shown.constLast().data(), static_cast<QDialog*>(rotate));
}

void TestAddHair::cancelledCategoryChangesNothing()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    openPhoto(*e, quarters(QSize(100, 100)));
    const QImage before = f.ImageFace->picture();
    e->t.modal.enqueue([](QDialog* dialog) {
        // BitBtn2 is the Cancel button of the category dialog.
        qobject_cast<TFormSaveHair*>(dialog)->BitBtn2->click();
        return dialog->result();
    });
    f.bSave->click();
    QCOMPARE(f.ImageFace->picture(), before);
    // No text was recorded, so the question about a new hairstyle is not asked when nothing was
    // saved.
    QVERIFY(e->t.dialogs.texts().isEmpty());
    QVERIFY(f.lastSavedFile().isEmpty());
    QVERIFY(f.isVisible());
}

void TestAddHair::noClosesAndUndoReloads()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    const QImage photo = quarters(QSize(120, 90));
    openPhoto(*e, photo);
    // Halves the photograph on screen, so that the size shown differs from the picture's own 120 x
    // 90 and the two can be told apart below.
    f.bZoomIn->click();
    const QRect bounds = f.ImageFace->geometry();
    e->t.modal.enqueue(saveAs(0));
    e->t.dialogs.answers << DialogService::No;
    f.bSave->click();
    QVERIFY(!f.isVisible());

    // Shown again: the working picture is white, at the size it had on screen.
    f.show();
    // The blank picture takes the size on screen, not that of the photograph that was opened.
    QCOMPARE(f.ImageFace->picture(), filled(bounds.size(), Qt::white));
    QCOMPARE(f.ImageFace->geometry(), bounds);
    f.bUndo->click();
    // Undo brings back the original pixels at full size, while the control keeps the halved
    // bounds.
    QCOMPARE(f.ImageFace->picture(), photo);
    QCOMPARE(f.ImageFace->geometry(), bounds);
}

void TestAddHair::yesOpensAndBlankCanBeSavedAgain()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    // No further file name is queued after this, so the open dialog that follows Yes comes back
    // without one.
    openPhoto(*e, quarters(QSize(300, 350)));
    e->t.modal.enqueue(saveAs(4));
    e->t.dialogs.answers << DialogService::Yes; // the open dialog then is cancelled
    f.bSave->click();
    QVERIFY(f.isVisible());
    // The first call comes from openPhoto(), the second from the answer Yes.
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 2);
    QVERIFY(!f.ImageFace->picture().isNull());
    // Cancelling that dialog does not bring the saved photograph back: the working picture is
    // blank but not null, so it can still be saved.
    QCOMPARE(f.ImageFace->picture().pixel(0, 0), qRgb(255, 255, 255));

    e->t.modal.enqueue(saveAs(4));
    f.bSave->click();
    QCOMPARE(f.lastSavedFile(), e->t.path("Male/001.jpg"));
    const ImageIO::DecodeResult blank = ImageIO::readFile(f.lastSavedFile());
    // The saved size is that of the template, even for a blank picture.
    QCOMPARE(blank.image.size(), QSize(228, 314));
    QVERIFY(qRed(blank.image.pixel(100, 100)) >= 250);
}

void TestAddHair::missingCategoryFolder()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    // Removed after makeExpert() has created it, so writing the file is the step that fails.
    QVERIFY(QDir(e->t.path("Medium")).removeRecursively());
    openPhoto(*e, quarters(QSize(200, 100)));
    // Widens the frame so that the size on screen no longer equals 200 x 100. Only then does the
    // size check below show that the picture was resampled.
    f.FrameBoxFormat->Stretch(10, 0);
    e->t.modal.enqueue(saveAs(1));
    f.bSave->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.texts().constFirst().contains("000.jpg"));
    // The question belongs to a successful save and must not follow a failed one.
    QCOMPARE(e->t.dialogs.count(DialogCall::WarningYesNo), 0);
    // The working picture stays, resampled to what the screen showed.
    QCOMPARE(f.ImageFace->picture().size(), f.ImageFace->size());
    // A white corner would mean that the picture had been blanked as after a successful save, and
    // the user's work lost.
    QVERIFY(f.ImageFace->picture().pixel(0, 0) != qRgb(255, 255, 255));
    QVERIFY(f.isVisible());
}

void TestAddHair::categoryDialog()
{
    TestContext t;
    TFormSaveHair dialog(t);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save the hairstyle as:"));
    const QStringList expected{"Short", "Meddian", "Long", "Special", "Male"};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(dialog.RadioGroup1Items->button(i)->text(), expected.at(i));
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("&Save"));
    QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("&Cancel"));
    dialog.setItemIndex(1);
    // itemIndex() counts from 0 and category() from 1, so index 1 is category 2.
    QCOMPARE(dialog.category(), 2);
    dialog.show();
    // Closing the window counts as a cancel, with result 2, but the chosen item is kept for the
    // next time.
    dialog.close();
    QCOMPARE(dialog.result(), 2);
    QCOMPARE(dialog.itemIndex(), 1);
}

void TestAddHair::pictureTooLargeToResampleSavesNothing()
{
    // A strip as wide as the reader takes, stretched past the largest picture the program
    // handles: the save resamples it to what the screen shows, which cannot be done. Nothing
    // is written, the photograph stays and the user is told.
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Only 20 pixels high, which keeps the memory needed small despite the great width.
    const QImage strip = filled(QSize(32760, 20), QColor(0, 120, 0));
    openPhoto(*e, strip);
    focusFrame(f);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    // Confirms that the six key presses have taken the width past the limit. Otherwise the save
    // would succeed and the test would prove nothing.
    QVERIFY(f.ImageFace->width() > ImageIO::kMaxSide);
    e->t.modal.enqueue(saveAs(0));
    click(f.bSave);
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    // The message has to name the width that was too large, not just say that saving failed.
    QVERIFY(e->t.dialogs.texts().constFirst().contains(QString::number(f.ImageFace->width())));
    QCOMPARE(e->t.dialogs.count(DialogCall::WarningYesNo), 0);
    QVERIFY(QDir(e->t.path("Short")).entryList(QDir::Files).isEmpty());
    // The picture keeps its original size and pixels: a failed resampling must not replace it with
    // an empty or partial one.
    QCOMPARE(f.ImageFace->picture(), strip);
    QVERIFY(f.isVisible());
}

void TestAddHair::missingTemplateIsNamedOnSave()
{
    TestContext t;
    // Only the category folder is made. It leaves the missing template as the obstacle to the
    // save.
    QVERIFY(t.makeDir("Short"));
    TFormAddHair f(t);
    f.show();
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(quarters(QSize(100, 100)).save(t.path("photo.png")));
    t.dialogs.fileNames << t.path("photo.png");
    click(f.bOpen);
    QCOMPARE(f.ImageFace->picture(), quarters(QSize(100, 100)));
    // Queued so that a category dialog opened by mistake would be answered and recorded instead of
    // stopping the test. It is expected to stay unused.
    t.modal.enqueue(saveAs(0));
    // Drops the error recorded when the form was shown, so that the count below concerns the save
    // alone.
    t.dialogs.clear();
    click(f.bSave);
    // Said before the category is asked: nothing can be cut out without the template.
    QCOMPARE(t.dialogs.count(DialogCall::Error), 1);
    const QString text = t.dialogs.texts().constFirst();
    QVERIFY2(text.contains("ShapeOval.bmp"), qPrintable(text));
    QVERIFY(t.modal.shown.isEmpty());
    QVERIFY(QDir(t.path("Short")).entryList(QDir::Files).isEmpty());
    // The photograph is left untouched, so the user does not have to open it again.
    QCOMPARE(f.ImageFace->picture(), quarters(QSize(100, 100)));
}

// "Cut out the hair" on the repository's portrait: the face is found and fitted, the preview
// lies under the template, and Save writes the hair alone through the category dialog.
void TestAddHair::cutOutTheHairThenSave()
{
    if (!QFile::exists(FaceLandmarks::modelPath()))
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    FaceLandmarks landmarks;
    landmarks.load();
    landmarks.waitForLoaded();
    QVERIFY2(landmarks.ready(), qPrintable(landmarks.reason()));
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    f.setLandmarks(&landmarks);
    const QImage photo(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
    QVERIFY(!photo.isNull());
    openPhoto(*e, photo.convertToFormat(QImage::Format_RGB32));
    // Nothing is cut out before the button is clicked, and Save would keep the rectangle.
    QVERIFY(f.cutOutHair().isNull());

    click(f.bCutOutHair);
    QVERIFY2(e->t.dialogs.calls.size() == 1, qPrintable(e->t.dialogs.texts().join('|')));
    const QImage hair = f.cutOutHair();
    QVERIFY(!hair.isNull());
    QCOMPARE(hair.size(), QSize(228, 314));
    QCOMPARE(hair.pixel(5, 5), qRgb(255, 255, 255));
    // The face itself is white, and there is hair darker than the threshold above it.
    QCOMPARE(hair.pixel(114, 190), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 228; ++x)
            dark += qRed(hair.pixel(x, y)) < HairCompositor::kThreshold;
    QVERIFY2(dark > 1000, qPrintable(QString::number(dark)));
    // The preview lies exactly under the template.
    QCOMPARE(f.ImageFace->geometry(), QRect(f.ImageShape->pos(), QSize(228, 314)));
    QVERIFY(f.HasUnsavedPhotograph());

    e->t.modal.enqueue(saveAs(0));
    e->t.dialogs.answers << DialogService::No;
    click(f.bSave);
    QCOMPARE(e->t.modal.shownClasses, QStringList{"TFormSaveHair"});
    const QString file = e->t.path("Short/000.jpg");
    QCOMPARE(f.lastSavedFile(), file);
    const ImageIO::DecodeResult saved = ImageIO::readFile(file);
    QCOMPARE(saved.image.size(), QSize(228, 314));
    int off = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x)
            off += std::abs(qRed(saved.image.pixel(x, y)) - qRed(hair.pixel(x, y))) > 24;
    QVERIFY2(off < 228 * 314 / 100, qPrintable(QString::number(off)));
    QVERIFY(qRed(saved.image.pixel(5, 5)) > 250);
    QVERIFY(!f.HasUnsavedPhotograph());
    QVERIFY(f.cutOutHair().isNull());
}

// Without landmarks the button says why nothing was cut out, and the photograph stays.
void TestAddHair::cutOutWithoutLandmarksSaysWhy()
{
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    const QImage photo = quarters(QSize(300, 400));
    openPhoto(*e, photo);
    click(f.bCutOutHair);
    QCOMPARE(e->t.dialogs.count(DialogCall::Information), 1);
    QVERIFY(e->t.dialogs.texts().constLast().contains("landmarks"));
    QCOMPARE(f.ImageFace->picture(), photo);
    QVERIFY(f.cutOutHair().isNull());
}

// The brush mends the cut where it is wrong: taking away turns hair white, adding paints the
// photograph's hair back; the frame stays where it is while the brush is chosen; Ctrl+Z takes
// back one stroke at a time; Save keeps the mended cut.
void TestAddHair::brushMendsTheCut()
{
    if (!QFile::exists(FaceLandmarks::modelPath()))
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    FaceLandmarks landmarks;
    landmarks.load();
    landmarks.waitForLoaded();
    QVERIFY2(landmarks.ready(), qPrintable(landmarks.reason()));
    auto e = makeExpert();
    TFormAddHair& f = *e->form;
    f.setLandmarks(&landmarks);
    // The current face in the main window: plain skin, so the preview shows where hair is.
    PictureView mainFace;
    const QRgb skin = qRgb(230, 190, 170);
    QImage plain(228, 314, QImage::Format_RGB32);
    plain.fill(skin);
    mainFace.setPicture(plain);
    f.setMainFaceView(&mainFace);
    const QImage photo(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
    openPhoto(*e, photo.convertToFormat(QImage::Format_RGB32));
    QVERIFY(!f.bHairBrushAdd->isEnabled());
    QVERIFY(!f.bHairBrushTake->isEnabled());
    click(f.bCutOutHair);
    const QImage cut = f.cutOutHair();
    QVERIFY(!cut.isNull());
    QVERIFY(f.bHairBrushAdd->isEnabled() && f.bHairBrushTake->isEnabled());
    const QRect frame = f.ImageFace->geometry();

    // The darkest row of hair above the eyes, to take away; the cheek, white in the cut, to add.
    QPoint hair;
    int darkest = 256;
    for (int x = 40; x < 188; ++x)
        for (int y = 20; y < 110; ++y)
            if (qRed(cut.pixel(x, y)) < darkest && qRed(cut.pixel(x + 12, y)) < 150)
                darkest = qRed(cut.pixel(x, y)), hair = QPoint(x, y);
    QVERIFY2(darkest < 150, qPrintable(QString::number(darkest)));
    // Hair well away from the stroke, which stays as it is.
    QPoint away;
    for (int y = 20; y < 140 && away.isNull(); ++y)
        for (int x = 10; x < 218 && away.isNull(); ++x)
            if (qRed(cut.pixel(x, y)) < 150 && (QPoint(x, y) - hair).manhattanLength() > 40)
                away = QPoint(x, y);
    QVERIFY(!away.isNull());
    const QPoint cheek(80, 200);
    QCOMPARE(cut.pixel(cheek), qRgb(255, 255, 255));

    click(f.bHairBrushTake);
    QVERIFY(f.bHairBrushTake->isChecked());
    stroke(f, hair, hair + QPoint(12, 0));
    const QImage taken = f.cutOutHair();
    QVERIFY(!taken.isNull());
    for (const QPoint p : {hair, hair + QPoint(6, 0), hair + QPoint(12, 0)})
        QCOMPARE(taken.pixel(p), qRgb(255, 255, 255));
    QCOMPARE(taken.pixel(away), cut.pixel(away));
    QCOMPARE(f.ImageFace->geometry(), frame);
    // What is shown is the mended cut over the face: where the hair went, the face shows.
    QCOMPARE(f.ImageFace->picture().pixel(hair + QPoint(6, 0)), skin);
    QVERIFY(f.ImageFace->picture().pixel(away) != skin);

    // The other brush: one at a time.
    click(f.bHairBrushAdd);
    QVERIFY(f.bHairBrushAdd->isChecked() && !f.bHairBrushTake->isChecked());
    stroke(f, cheek, cheek + QPoint(0, 10));
    const QImage added = f.cutOutHair();
    QVERIFY2(qRed(added.pixel(cheek)) < HairCompositor::kThreshold,
             qPrintable(QString::number(qRed(added.pixel(cheek)))));
    QCOMPARE(qRed(added.pixel(cheek)), qGreen(added.pixel(cheek)));
    QCOMPARE(f.ImageFace->geometry(), frame);

    // Ctrl+Z, sent to the control with the keyboard, takes the strokes back one by one.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const auto focus = [&f] {
        return QApplication::focusWidget() ? QApplication::focusWidget()
                                           : static_cast<QWidget*>(&f);
    };
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.cutOutHair(), taken);
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.cutOutHair(), cut);

    // The brush chosen again is put down: the frame moves with the mouse once more.
    click(f.bHairBrushAdd);
    QVERIFY(!f.bHairBrushAdd->isChecked());
    stroke(f, QPoint(114, 150), QPoint(124, 150));
    QVERIFY2(f.ImageFace->geometry() != frame, "the frame did not move");
    click(f.bHairBrushTake);
    stroke(f, hair, hair + QPoint(12, 0));
    e->t.modal.enqueue(saveAs(2));
    e->t.dialogs.answers << DialogService::No;
    click(f.bSave);
    const ImageIO::DecodeResult saved = ImageIO::readFile(e->t.path("Long/000.jpg"));
    QCOMPARE(saved.image.size(), QSize(228, 314));
    QVERIFY(qRed(saved.image.pixel(hair + QPoint(6, 0))) > 245);
    QVERIFY(qRed(saved.image.pixel(away)) < 200);
    // Saved, the cut is gone and the brushes with it.
    QVERIFY(!f.bHairBrushAdd->isEnabled() && !f.bHairBrushTake->isChecked());
}

// Supplies main() with a QApplication for the widgets. The generated .moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAddHair)
#include "tst_addhair.moc"
