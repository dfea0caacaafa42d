/*
 * Drives the face expert window from start to end: a face or photograph is placed on the
 * formatting tab, framed, halved or turned, carved through a shape template and mask into the
 * make-up view, erased in places and saved as a face file. Each test builds a fresh expert over a
 * test context with generated shape files and scripted dialogs, whose answers have to be queued
 * before the click that uses them. The tests then read the form's public members and the recorded
 * dialog calls. Shape pictures have known colours, so a carved pixel's value tells where it came
 * from.
 */
#include "ExpertFixtures.h"
#include "ExpertIcons.h"
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "TFormFaceExpert.h"
#include "TFormRotate.h"
#include "TFrameBox.h"
#include "TMakeup.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace ExpertFixtures;

// Two ways of operating the window are mixed on purpose of reach: click() on a button runs its
// handler directly, while the static helpers taking a QToolButton or a drag send real mouse events
// through Qt's delivery. The tests that depend on keyboard focus also activate the window first.
class TestFaceExpert : public QObject
{
    Q_OBJECT

private slots:
    void prepareFacePlacesTheCurrentFace();
    void findsTheOwnersFaceViewAndRotationDialog();
    void shapeButtonCyclesEverythingTogether();
    void menuItemChoosesShapeAndShowingKeepsIt();
    void missingTemplateChangesNoShape();
    void halving_data();
    void halving();
    void tabChangesNeedACarve();
    void automaticCarve();
    void photographSmallerThanTemplateLeavesWhite();
    void smallTemplateLeavesTheRestOfTheFace();
    void carveBakesInTheStretchedLook();
    void missingMaskKeepsTheCutOut();
    void nothingToCarveWithoutAWorkingPicture();
    void manualCarve();
    void manualCarveWithoutWorkingPicture();
    void erasersAndOneLevelUndo();
    void erasersKeepColourAndIntensity();
    void save_data();
    void save();
    void saveFailureKeepsTheWindowOpen();
    void openPhotograph();
    void openRefusesBadFiles_data();
    void openRefusesBadFiles();
    void undoReloadsThePhotograph();
    void rotateTurnsTheWorkingPicture();
    void keysAndHelp();
    void closingGivesCancel();
    void escapeDoesNotClose_data();
    void escapeDoesNotClose();
    void losingThePressEndsTheDrag();
    void carveRefusesAPictureTooLargeToResample_data();
    void carveRefusesAPictureTooLargeToResample();
    void journeyWithTheUsersHands();

private:
    // The form is declared after the context, so it is destroyed first, while the context it was
    // built from still exists. The pair lives on the heap, which keeps the context at one address
    // when makeExpert hands it over.
    struct Expert
    {
        TestContext t;
        std::unique_ptr<TFormFaceExpert> form;
    };
    // An expert over an install directory with all five shapes, prepared with a face of the
    // given size and colour, and shown.
    static std::unique_ptr<Expert> makeExpert(QSize faceSize = QSize(228, 314),
                                              QColor faceColour = QColor(30, 60, 90),
                                              QSize shapeSize = QSize(228, 314));
    static void clickTab(TFormFaceExpert& form, int index);
    static void stroke(TMakeup& view, QPoint from, QPoint to);
    // Clicks a tool button as the user does.
    static void click(QToolButton* button);
    // A stroke with the left button held on the make-up view.
    static void drag(TMakeup& view, QPoint from, QPoint to);
};

std::unique_ptr<TestFaceExpert::Expert>
TestFaceExpert::makeExpert(QSize faceSize, QColor faceColour, QSize shapeSize)
{
    auto e = std::make_unique<Expert>();
    // QVERIFY returns from a void function and cannot be used in one that returns a value, so a
    // failed fixture ends the program instead.
    if (!writeAllShapes(e->t, shapeSize))
        qFatal("cannot write the shapes");
    e->form = std::make_unique<TFormFaceExpert>(e->t.context());
    // The face is prepared before the window is shown. Tests that need another picture call
    // PrepareFace again on the visible form.
    e->form->PrepareFace(filled(faceSize, faceColour));
    e->form->show();
    return e;
}

void TestFaceExpert::clickTab(TFormFaceExpert& form, int index)
{
    // The tab rectangle is in the tab bar's own coordinates, so the click has to go to the bar and
    // not to the tab widget. The click only asks for the page: the form may refuse it, which the
    // callers check.
    QTabBar* bar = form.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Calls the view's mouse methods directly instead of sending events, so the stroke needs no focus,
// exposure or event delivery. One call is one complete stroke from press to release, which matters
// to the undo tests.
void TestFaceExpert::stroke(TMakeup& view, QPoint from, QPoint to)
{
    view.MouseDown(Qt::LeftButton, {}, from.x(), from.y());
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) {
        // Multiplying before dividing keeps the fraction: i / steps alone would be 0 in whole
        // numbers until the last step. From (20, 40) to (60, 40) the points are 4 pixels apart:
        // 20, 24, 28 and so on to 60.
        const QPoint p = from + (to - from) * i / steps;
        view.MouseMove({}, p.x(), p.y());
    }
    view.MouseUp(Qt::LeftButton, {}, to.x(), to.y());
}

void TestFaceExpert::click(QToolButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void TestFaceExpert::drag(TMakeup& view, QPoint from, QPoint to)
{
    // The view's viewport receives the mouse events of a scrolling widget, so the points are
    // viewport coordinates.
    QWidget* surface = view.viewport();
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    const int steps = 10;
    // Starts at 1 because the press has already happened at the starting point; the last move
    // reaches the end point before the release.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(surface, from + (to - from) * i / steps);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
}

void TestFaceExpert::prepareFacePlacesTheCurrentFace()
{
    auto e = makeExpert(QSize(120, 80), QColor(1, 2, 3));
    TFormFaceExpert& f = *e->form;
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QCOMPARE(f.ImageFace->picture(), filled(QSize(120, 80), QColor(1, 2, 3)));
    // A newly placed picture fills the frame exactly and keeps its own size, with its corner on
    // the corner of the template at (133, 33).
    QCOMPARE(f.ImageFace->geometry(), QRect(133, 33, 120, 80));
    QCOMPARE(f.ImageShape->pos(), QPoint(133, 33));
    // The frame's right and bottom edges belong to it: 133 + 120 - 1 = 252 and 33 + 80 - 1 = 112.
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, (EdgeRect{133, 33, 252, 112}));
    QCOMPARE(f.FrameBoxFormat->Frame.Picture.data(), static_cast<QWidget*>(f.ImageFace));
    QVERIFY(f.windowTitle().isEmpty());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    for (QToolButton* b :
         {f.bOpen, f.bZoomIn, f.bRotate, f.bUndo, f.bShape, f.tbCarveAuto, f.bCutByHand, f.bHelp,
          f.bClose, f.bBrush1, f.bBrush2, f.bBrush3, f.ToolButton13, f.bSave, f.ToolButton15})
        QVERIFY2(!b->icon().isNull(), qPrintable(b->toolTip()));
    // Stacking: photograph, template, frame box.
    const QObjectList order = f.PanePaint->children();
    QVERIFY(order.indexOf(f.ImageFace) < order.indexOf(f.ImageShape));
    QVERIFY(order.indexOf(f.ImageShape) < order.indexOf(f.FrameBoxFormat));
    // Later frame changes stretch the picture instead of following its size.
    f.FrameBoxFormat->Stretch(5, 0);
    // Five pixels on each side make the frame 130 wide, and the picture lies one pixel inside it,
    // hence 128. The picture's own pixels are still 120 wide, as stretching changes only the
    // control.
    QCOMPARE(f.ImageFace->width(), 128);
    QCOMPARE(f.ImageFace->picture().width(), 120);
}

void TestFaceExpert::findsTheOwnersFaceViewAndRotationDialog()
{
    // The program makes the main window first, with its face view "Makeup1", and the
    // rotation dialog beside the experts, all owned by the main window.
    TestContext t;
    QVERIFY(writeAllShapes(t));
    QWidget owner;
    auto* panel = new QWidget(&owner);
    // The view sits in a panel and not directly under the owner, so the search by object name has
    // to look through all descendants.
    auto* mainFace = new PictureView(panel);
    mainFace->setObjectName(QStringLiteral("Makeup1"));
    mainFace->setPicture(filled(QSize(228, 314), QColor(9, 99, 199)));
    // Both windows belong to the owner, which deletes them. The rotation dialog is made after the
    // expert, so the expert cannot have found it in its constructor and has to look for it later.
    auto* f = new TFormFaceExpert(t, &owner);
    auto* rotate = new TFormRotate(t, &owner);

    // Without an argument the face comes from the owner's view, and the return value tells whether
    // one was found.
    QVERIFY(f->PrepareFace());
    QCOMPARE(f->ImageFace->picture(), mainFace->picture());
    // The result has to be queued before the click, because the click returns only after the modal
    // dialog has been dealt with.
    t.modal.enqueueResult(2);
    f->bRotate->click();
    QCOMPARE(t.modal.shown.size(), 1);
    QCOMPARE(t.modal.shown.constFirst().data(), static_cast<QDialog*>(rotate));
}

void TestFaceExpert::shapeButtonCyclesEverythingTogether()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const char* names[] = {"Oval", "Wide", "Long", "Rect", "Try"};
    // The window starts with shape 1, so the first click gives 2. The sixth click checks that the
    // cycle goes on normally after wrapping from 5 to 1.
    const int expected[] = {2, 3, 4, 5, 1, 2};
    for (int n : expected) {
        f.bShape->click();
        QCOMPARE(f.ShapeIndex, n);
        // The template on screen is that of shape n (its marker pixel tells).
        QCOMPARE(f.ImageShape->picture().pixel(1, 1), qRgb(40 * n, 0, 0));
        QCOMPARE(f.ShapeItems->checkedAction()->data().toInt(), n);
        // Icon indexes follow the shape number plus 7, from 8 for shape 1 to 12 for shape 5.
        QCOMPARE(f.shapeIconIndex(), n + 7);
        // QIcon has no comparison, so both icons are drawn at the same size and their pixels
        // compared.
        QCOMPARE(f.bShape->icon().pixmap(38, 36).toImage(), ShapeIcon(n).pixmap(38, 36).toImage());
        QCOMPARE(f.bShape->toolTip(), QString::fromLatin1(names[n - 1]) + " face shape");
    }
    QVERIFY(e->t.dialogs.calls.isEmpty());
}

void TestFaceExpert::menuItemChoosesShapeAndShowingKeepsIt()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.Rectangle1->trigger();
    QCOMPARE(f.ShapeIndex, 4);
    QCOMPARE(f.bShape->toolTip(), QStringLiteral("Rect face shape"));
    QVERIFY(f.Rectangle1->isChecked());
    QVERIFY(!f.Oval1->isChecked());

    // Hiding, preparing a new face and showing again is what a second use of the expert does. The
    // chosen shape, its menu mark, its icon and its template have to survive all three steps.
    f.hide();
    f.PrepareFace(filled(QSize(228, 314), Qt::gray));
    f.show();
    QCOMPARE(f.ShapeIndex, 4);
    QVERIFY(f.Rectangle1->isChecked());
    QCOMPARE(f.shapeIconIndex(), 11);
    QCOMPARE(f.ImageShape->picture().pixel(1, 1), qRgb(160, 0, 0));
}

void TestFaceExpert::missingTemplateChangesNoShape()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Removing the file after the window was built means that the failure can only come from the
    // click, since the first template is already loaded.
    QVERIFY(QFile::remove(e->t.path("Shapes/ShapeWide.bmp")));
    const QImage before = f.ImageShape->picture();
    f.bShape->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.calls.constFirst().text.contains("ShapeWide.bmp"));
    QCOMPARE(f.ShapeIndex, 1);
    QVERIFY(f.Oval1->isChecked());
    QCOMPARE(f.shapeIconIndex(), 8);
    // The button still has the hint it started with. A shape name replaces it only after a
    // template was loaded, so a failed change must not touch it.
    QCOMPARE(f.bShape->toolTip(), QStringLiteral("Select proper face shape "));
    QCOMPARE(f.ImageShape->picture(), before);

    // From the menu as well: the clicked item does not stay checked.
    f.Wide1->trigger();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 2);
    QVERIFY(f.Oval1->isChecked());
    QCOMPARE(f.ShapeIndex, 1);
}

void TestFaceExpert::halving_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("100") << 100 << 50;
    // Half of 43 is 21.5, which rounds up to 22 and is accepted. Half of 42 is 21 and is refused,
    // so these two rows sit on either side of the smallest width allowed.
    QTest::newRow("43") << 43 << 22;
    QTest::newRow("42 is refused") << 42 << 42;
    QTest::newRow("228") << 228 << 114;
}

void TestFaceExpert::halving()
{
    QFETCH(int, width);
    QFETCH(int, expected);
    // The face is twice as high as it is wide, which gives the frame the ratio 0.5 used in the
    // height check below.
    auto e = makeExpert(QSize(width, 2 * width));
    TFormFaceExpert& f = *e->form;
    f.bZoomIn->click();
    const EdgeRect r = f.FrameBoxFormat->Frame.FrameRect;
    QCOMPARE(RectWidth(r), expected);
    QCOMPARE(r.Left, 133);
    QCOMPARE(r.Top, 33);
    // Proportions kept: height = round(width / 0.5) + 1 rows for a corner drag.
    if (expected != width)
        QCOMPARE(RectHeight(r), 2 * expected + 1);
    // Either way the picture lies one pixel inside the frame.
    QCOMPARE(f.ImageFace->geometry(),
             QRect(r.Left + 1, r.Top + 1, RectWidth(r) - 2, RectHeight(r) - 2));
}

void TestFaceExpert::tabChangesNeedACarve()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // The second tab has no text but still has an area that can be clicked, so the refusal below
    // is the form's decision and not a click that missed.
    QVERIFY(f.PageControl1->tabBar()->tabRect(1).isValid());
    QVERIFY(f.PageControl1->tabText(1).isEmpty());

    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);

    f.tbCarveAuto->click();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);

    // Going back to formatting clears Carved, because the face can change there. The next click on
    // the second tab is refused until a new carve, which either carve button can give.
    clickTab(f, 0);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);

    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);

    f.bCutByHand->click();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);

    // A new showing starts on the formatting tab, closed to the user until the next carve.
    f.hide();
    f.show();
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);
    // The earlier carve by hand must not leave the tab open to the user after hiding and showing.
    clickTab(f, 1);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
}

void TestFaceExpert::automaticCarve()
{
    // The photograph is as large as the template and placed on the same corner, so face pixel (x,
    // y) comes from photograph pixel (x, y).
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();

    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(228, 314));
    // The working picture was laid exactly on the template: left half photograph, right half
    // the mask's grey.
    QCOMPARE(face.pixel(10, 10), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(113, 300), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(114, 0), qRgb(128, 128, 128));
    QCOMPARE(face.pixel(227, 313), qRgb(128, 128, 128));
    // The carve also sets the undo copy, so an undo without any stroke cannot bring back an older
    // face.
    QCOMPARE(f.Makeup1->undoCopy(), face);
    QCOMPARE(e->t.dialogs.texts(),
             QStringList{QStringLiteral("Use eraser tools to carve the ears preciseley")});
    QCOMPARE(e->t.dialogs.calls.constFirst().kind, DialogCall::Information);
}

void TestFaceExpert::photographSmallerThanTemplateLeavesWhite()
{
    auto e = makeExpert(QSize(50, 40), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    // Something other than white in the face picture before the carve.
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(0, 0, 99)));
    f.tbCarveAuto->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.pixel(0, 0), qRgb(200, 10, 10));
    // (49, 39) is the last photograph pixel of 50 by 40. Its right and lower neighbours lie inside
    // the template but outside the photograph, so they turn white, while the grey half of the mask
    // is laid over that white.
    QCOMPARE(face.pixel(49, 39), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(50, 39), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(49, 40), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(100, 300), qRgb(255, 255, 255));
    QCOMPARE(face.pixel(200, 300), qRgb(128, 128, 128));
}

void TestFaceExpert::smallTemplateLeavesTheRestOfTheFace()
{
    // Template and mask are 100 by 120 here, smaller than the face picture. The carve may change
    // only that area: columns 0 to 49 show the photograph and 50 to 99 the grey.
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10), QSize(100, 120));
    TFormFaceExpert& f = *e->form;
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(0, 0, 99)));
    f.tbCarveAuto->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(228, 314));
    QCOMPARE(face.pixel(10, 10), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(60, 10), qRgb(128, 128, 128));
    // Column 100 and row 120 are the first ones outside the template. They keep the earlier colour
    // and are not made white, unlike uncovered pixels inside the template.
    QCOMPARE(face.pixel(100, 10), qRgb(0, 0, 99));
    QCOMPARE(face.pixel(10, 120), qRgb(0, 0, 99));
    QCOMPARE(face.pixel(227, 313), qRgb(0, 0, 99));
}

void TestFaceExpert::carveBakesInTheStretchedLook()
{
    // A photograph with a left red and a right blue half, stretched to twice its width.
    QImage photo = filled(QSize(60, 100), QColor(200, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 30; x < 60; ++x)
            photo.setPixel(x, y, qRgb(0, 0, 200));
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.PrepareFace(photo);
    // The frame grows from 60 to 120 pixels and its left edge moves from 133 to 103. The picture
    // lies one pixel further in, at 104, and is two pixels narrower.
    f.FrameBoxFormat->Stretch(30, 0); // frame 120 wide, picture 118 wide at x = 104
    QCOMPARE(f.ImageFace->geometry(), QRect(104, 34, 118, 98));
    f.tbCarveAuto->click();
    // The stretched look replaces the working picture's own pixels, so picture and control have
    // the same size from now on. The cut-out can then copy pixels one to one.
    QCOMPARE(f.ImageFace->picture().size(), QSize(118, 98));
    const QImage face = f.Makeup1->picture();
    // The template starts at x = 133: 29 columns into the picture, still in the red half
    // (which now spans 59 columns), up to x = 59 + 104 - 133 = 30 in face pixels.
    QVERIFY(qRed(face.pixel(5, 20)) >= 198 && qBlue(face.pixel(5, 20)) <= 2);
    QVERIFY(qBlue(face.pixel(40, 20)) > 190);
    // The picture's last column, 117, falls on face column 88, so column 100 has no photograph
    // under it. It is still in the see-through half of the mask.
    QCOMPARE(face.pixel(100, 20), qRgb(255, 255, 255));
}

void TestFaceExpert::missingMaskKeepsTheCutOut()
{
    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    QVERIFY(QFile::remove(e->t.path("Shapes/MaskGrayOval.bmp")));
    f.tbCarveAuto->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.texts().constFirst().contains("MaskGrayOval.bmp"));
    // The cut-out is made before the mask is applied, so the failure leaves the photograph in the
    // view without any grey. The user still stays on the formatting tab, because the carve did not
    // finish.
    QCOMPARE(f.Makeup1->picture(), filled(QSize(228, 314), QColor(200, 10, 10)));
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    QVERIFY(!f.Carved);
}

void TestFaceExpert::nothingToCarveWithoutAWorkingPicture()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // A null picture empties the working picture. The four commands after it have to return
    // silently, without an error message, a rotation dialog or a change to the face.
    f.PrepareFace(QImage());
    const QImage before = f.Makeup1->picture();
    f.tbCarveAuto->click();
    f.bZoomIn->click();
    f.bRotate->click();
    f.bUndo->click();
    QCOMPARE(f.Makeup1->picture(), before);
    QVERIFY(!f.Carved);
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QVERIFY(e->t.modal.shown.isEmpty());
    QVERIFY(f.ImageFace->picture().isNull());
}

void TestFaceExpert::manualCarve()
{
    TestContext t;
    QVERIFY(writeAllShapes(t));
    // The oval mask is 200 x 320: the face picture takes its size.
    QVERIFY(maskPicture(QSize(200, 320)).save(t.path("Shapes/MaskGrayOval.bmp"), "BMP"));
    TFormFaceExpert f(t);
    f.PrepareFace(filled(QSize(228, 314), QColor(200, 10, 10)));
    f.show();
    // The largest eraser is chosen before the carve, so that the size of 10 expected at the end
    // can only come from the carve setting the brush again.
    f.bBrush3->click();
    QCOMPARE(f.Makeup1->AirBrush.Size, 20);

    f.bCutByHand->click();
    const QImage face = f.Makeup1->picture();
    QCOMPARE(face.size(), QSize(200, 320));
    // The region around (0, 310) of the mask is outlined: its left half.
    QVERIFY(f.Makeup1->hasSelection());
    const QImage selection = f.Makeup1->selection();
    // Only the colour bits tell whether a pixel is selected; the mask 0xFFFFFF removes the alpha
    // byte, which may be set in unselected pixels too.
    QVERIFY((selection.pixel(0, 310) & 0xFFFFFF) != 0);
    int selected = 0;
    for (int y = 0; y < selection.height(); ++y)
        for (int x = 0; x < selection.width(); ++x)
            if ((selection.pixel(x, y) & 0xFFFFFF) != 0) {
                // Counting as well as checking the limit finds both errors: pixels selected beyond
                // column 99 and holes within the region. The left half has 100 columns and 320
                // rows, so 32000 pixels.
                ++selected;
                if (x >= 100)
                    QFAIL("selected beyond the mask's region");
            }
    QCOMPARE(selected, 100 * 320);
    // The photograph covers the mask where the template lies; below it the mask stays.
    QCOMPARE(face.pixel(150, 100), qRgb(200, 10, 10));
    QCOMPARE(face.pixel(150, 316), qRgb(128, 128, 128));
    QCOMPARE(f.Makeup1->undoCopy(), face);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    QVERIFY(f.Carved);
    QVERIFY(t.dialogs.calls.isEmpty());
    // The eraser is set again.
    QCOMPARE(f.Makeup1->AirBrush.Size, 10);
    QCOMPARE(f.Makeup1->AirBrush.Intensity, 50);
    QCOMPARE(f.Makeup1->AirBrush.Color, MakeColorValue(254, 255, 255));
    QCOMPARE(f.Makeup1->Tool, uint8_t(mtAirbrush));
}

void TestFaceExpert::manualCarveWithoutWorkingPicture()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.PrepareFace(QImage());
    // Here the mask is loaded before the form looks for a working picture, so the view changes
    // even though the carve does not go through. The automatic carve leaves the view alone in the
    // same situation.
    f.bCutByHand->click();
    // The mask is in the view, outlined, but nothing was carved.
    QCOMPARE(f.Makeup1->picture(), maskPicture(QSize(228, 314)));
    QVERIFY(f.Makeup1->hasSelection());
    QVERIFY(!f.Carved);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
}

void TestFaceExpert::erasersAndOneLevelUndo()
{
    // A dark photograph is needed because the eraser's colour is nearly white; on a light face a
    // stroke could hardly be measured.
    auto e = makeExpert(QSize(228, 314), QColor(20, 20, 20));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    const QImage carved = f.Makeup1->picture();

    f.bBrush2->click();
    stroke(*f.Makeup1, QPoint(20, 40), QPoint(60, 40));
    const QImage afterFirst = f.Makeup1->picture();
    QVERIFY(afterFirst != carved);
    // Erasing lightens the dark photograph.
    QVERIFY(qRed(afterFirst.pixel(40, 40)) > 100);

    // The second stroke is 160 rows below the first, so the two cannot touch and undoing one must
    // leave the other complete.
    stroke(*f.Makeup1, QPoint(20, 200), QPoint(60, 200));
    QVERIFY(f.Makeup1->picture() != afterFirst);

    // The undo copy is the face as it was before the latest stroke. The first undo removes the
    // second stroke, and the next one restores the same copy again instead of going further back.
    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), afterFirst);
    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), afterFirst);

    // Undo right after a carve gives the carved picture.
    f.tbCarveAuto->click();
    e->t.dialogs.clear();
    f.ToolButton13->click();
    QCOMPARE(f.Makeup1->picture(), carved);
}

void TestFaceExpert::erasersKeepColourAndIntensity()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const struct
    {
        QToolButton* button;
        int size;
        int cursor;
    } erasers[] = {{f.bBrush1, 5, 101}, {f.bBrush2, 10, 102}, {f.bBrush3, 20, 103}};
    // An intensity other than the starting value of 50 shows that the eraser buttons change only
    // the size and the cursor.
    f.Makeup1->SetBrushIntensity(70);
    for (const auto& eraser : erasers) {
        eraser.button->click();
        QCOMPARE(f.Makeup1->AirBrush.Size, eraser.size);
        QCOMPARE(f.Makeup1->AirBrush.Intensity, 70);
        QCOMPARE(f.Makeup1->AirBrush.Color, MakeColorValue(254, 255, 255));
        QVERIFY(e->t.cursors.contains(eraser.cursor));
        // Cursors are compared by the pixels of their pictures, on the viewport, where the pointer
        // is while drawing.
        QCOMPARE(f.Makeup1->viewport()->cursor().pixmap().toImage(),
                 e->t.cursors.cursor(eraser.cursor).pixmap().toImage());
    }
    // A new showing sets size 10 again but keeps the cursor of the last eraser.
    f.hide();
    f.show();
    QCOMPARE(f.Makeup1->AirBrush.Size, 10);
    // Showing the window also puts the intensity back to 50, so the 70 set above lasts only until
    // then.
    QCOMPARE(f.Makeup1->AirBrush.Intensity, 50);
    QCOMPARE(f.Makeup1->viewport()->cursor().pixmap().toImage(),
             e->t.cursors.cursor(103).pixmap().toImage());
}

void TestFaceExpert::save_data()
{
    QTest::addColumn<QStringList>("existing"); // files in Faces before the save
    QTest::addColumn<QStringList>("typed");    // names given to the save dialog, "" cancels
    QTest::addColumn<QList<int>>("answers");   // to the replace question
    QTest::addColumn<QString>("written");      // the face file written, "" for none
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("saveDialogs");

    using A = DialogService;
    // The typed name always has its extension changed to .mff. The existing anna.jpg is therefore
    // not the target, no question is asked and its contents stay.
    QTest::newRow("jpg replaced") << QStringList{"anna.jpg"} << QStringList{"anna.jpg"}
                                  << QList<int>{} << "anna.mff" << 0 << 1;
    QTest::newRow("none added") << QStringList{} << QStringList{"anna"} << QList<int>{}
                                << "anna.mff" << 0 << 1;
    QTest::newRow("replace yes") << QStringList{"anna.mff"} << QStringList{"anna.mff"}
                                 << QList<int>{A::Yes} << "anna.mff" << 1 << 1;
    // The question is about the final name: anna.png becomes anna.mff, which exists. Answering No
    // leads back to the save dialog, hence two dialogs and one question.
    QTest::newRow("replace no, then another name")
        << QStringList{"anna.mff"} << QStringList{"anna.png", "bert"} << QList<int>{A::No}
        << "bert.mff" << 1 << 2;
    QTest::newRow("replace no, then cancel")
        << QStringList{"anna.mff"} << QStringList{"anna", ""} << QList<int>{A::No} << "" << 1 << 2;
    // Cancel ends the whole save, unlike No, so the dialog is shown only once.
    QTest::newRow("replace cancel")
        << QStringList{"anna.mff"} << QStringList{"anna"} << QList<int>{A::Cancel} << "" << 1 << 1;
    QTest::newRow("dialog cancelled")
        << QStringList{} << QStringList{""} << QList<int>{} << "" << 0 << 1;
    // Names the user could not see or tell apart again are refused, and asked for again.
    QTest::newRow("blank name refused")
        << QStringList{} << QStringList{"   ", "anna"} << QList<int>{} << "anna.mff" << 0 << 2;
    // The spaces hide the leading dot from a check of the first character alone; without them the
    // name is just an extension.
    QTest::newRow("blank name with extension refused")
        << QStringList{} << QStringList{"   .mff", ""} << QList<int>{} << "" << 0 << 2;
    QTest::newRow("dot name refused")
        << QStringList{} << QStringList{".jpg", ""} << QList<int>{} << "" << 0 << 2;
    QTest::newRow("hidden name refused") << QStringList{} << QStringList{".anna.mff", "anna"}
                                         << QList<int>{} << "anna.mff" << 0 << 2;
}

void TestFaceExpert::save()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, answers);
    QFETCH(QString, written);
    QFETCH(int, questions);
    QFETCH(int, saveDialogs);

    auto e = makeExpert(QSize(228, 314), QColor(200, 10, 10));
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    // The carve leaves its own information message in the record. Without clearing, it would be
    // counted as a refused name below.
    e->t.dialogs.clear();
    QVERIFY(e->t.makeDir("Faces"));
    for (const QString& name : existing)
        QVERIFY(e->t.writeFile("Faces/" + name, "old"));
    const QString faces = e->t.path("Faces") + QDir::separator();
    for (const QString& name : typed)
        e->t.dialogs.fileNames << (name.isEmpty() ? QString() : faces + name);
    for (int a : answers)
        e->t.dialogs.answers << DialogService::Answer(a);

    f.bSave->click();

    QCOMPARE(e->t.dialogs.count(DialogCall::SaveFile), saveDialogs);
    QCOMPARE(e->t.dialogs.count(DialogCall::WarningYesNoCancel), questions);
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 0);
    // A refused name is said, once for each.
    int refused = 0;
    for (const QString& name : typed)
        refused += !name.isEmpty() && (name.trimmed().startsWith('.') || name.trimmed().isEmpty());
    QCOMPARE(e->t.dialogs.count(DialogCall::Information), refused);
    // Nothing hidden or blank was written.
    const QStringList inFaces = QDir(faces).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : inFaces)
        QVERIFY2(!name.startsWith('.') && !name.trimmed().startsWith('.'), qPrintable(name));
    for (const DialogCall& call : e->t.dialogs.calls) {
        if (call.kind == DialogCall::SaveFile)
            QCOMPARE(QDir(call.initialDir).absolutePath(), QDir(faces).absolutePath());
        if (call.kind == DialogCall::WarningYesNoCancel)
            QCOMPARE(call.text, QStringLiteral("Do you want to replace existing file?"));
    }
    // Files the user typed but did not choose to replace are untouched.
    for (const QString& name : existing) {
        QFile file(faces + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The written file is left out, as in the row where replacing is confirmed. With nothing
        // written the right side is only the folder, so all existing files are checked.
        if (faces + name != faces + written)
            QCOMPARE(file.readAll(), QByteArray("old"));
    }
    if (written.isEmpty()) {
        QVERIFY(f.isVisible());
        QVERIFY(f.result() != 1);
        // The number of files must not have grown, which also catches a file left behind by a save
        // that was given up.
        QCOMPARE(QDir(faces).entryList(QDir::Files | QDir::Hidden).size(), existing.size());
        return;
    }
    QCOMPARE(f.result(), 1);
    QVERIFY(!f.isVisible());
    // The form reports the name with its final extension, not the one typed.
    QCOMPARE(f.FaceFileName, faces + written);
    TRegionRecord record{};
    QByteArray stream;
    QVERIFY(ReadFaceFile(f.FaceFileName, record, stream));
    // The picture inside the face file is a JPEG stream, which starts with the bytes FF D8. JPEG
    // loses some precision, so the colour is compared with a tolerance of 2 per channel.
    QVERIFY(stream.startsWith("\xFF\xD8"));
    const ImageIO::DecodeResult picture = ImageIO::decode(stream);
    QCOMPARE(picture.image.size(), QSize(228, 314));
    const QRgb p = picture.image.pixel(10, 10);
    QVERIFY(qAbs(qRed(p) - 200) <= 2 && qAbs(qGreen(p) - 10) <= 2 && qAbs(qBlue(p) - 10) <= 2);
}

void TestFaceExpert::saveFailureKeepsTheWindowOpen()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    f.tbCarveAuto->click();
    e->t.dialogs.clear();
    // The folders in this path do not exist, so writing fails although the name itself is
    // accepted. The message names anna.mff, as the extension is changed before the file is
    // written.
    e->t.dialogs.fileNames << e->t.path("Faces/missing/folder/anna.jpg");
    f.bSave->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.texts().constFirst().contains("anna.mff"));
    QVERIFY(f.isVisible());
    QVERIFY(f.result() != 1);
    // The carved face stays on screen, so the user can try to save again elsewhere.
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
}

void TestFaceExpert::openPhotograph()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const QImage photo = quarters(QSize(300, 200));
    QVERIFY(photo.save(e->t.path("photo.png")));
    // The frame is moved off its starting place first; otherwise the checks could not tell whether
    // opening a photograph sets it again.
    f.FrameBoxFormat->Stretch(3, 3);
    e->t.dialogs.fileNames << e->t.path("photo.png");
    f.bOpen->click();

    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    const DialogCall open = e->t.dialogs.calls.constFirst();
    QCOMPARE(open.filter, PhotoOpenFilter());
    QVERIFY(open.filter.startsWith("All graphics (*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;"));
    QVERIFY(open.initialName.isEmpty());
    QCOMPARE(f.ImageFace->picture(), photo);
    QCOMPARE(f.ImageFace->geometry(), QRect(133, 33, 300, 200));
    // The frame is placed afresh around the new picture: 133 + 300 - 1 = 432 and 33 + 200 - 1 =
    // 232.
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, (EdgeRect{133, 33, 432, 232}));
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));

    // A cancelled dialog changes nothing.
    f.bOpen->click();
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));
    QCOMPARE(f.ImageFace->picture(), photo);
}

void TestFaceExpert::openRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown extension") << "photo.xyz" << QByteArray("whatever");
    // The length is given because the data contains zero bytes, where a plain C string would end.
    QTest::newRow("metafile") << "photo.wmf" << QByteArray("\xD7\xCD\xC6\x9A\0\0", 6);
    QTest::newRow("corrupt JPEG") << "photo.jpg" << QByteArray("\xFF\xD8\xFF\xE0garbage", 11);
    QTest::newRow("empty PNG") << "photo.png" << QByteArray();
    // The single dash is a marker for the test below, which then writes no file at all.
    QTest::newRow("missing file") << "gone.png" << QByteArray("-");
}

void TestFaceExpert::openRefusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    auto e = makeExpert(QSize(100, 100), QColor(5, 6, 7));
    TFormFaceExpert& f = *e->form;
    if (bytes != "-")
        QVERIFY(e->t.writeFile(name, bytes));
    // A good photograph is opened first, so that there is a picture, a place and a file name that
    // the failed attempt could wrongly overwrite.
    QVERIFY(quarters(QSize(30, 20)).save(e->t.path("good.png")));
    e->t.dialogs.fileNames << e->t.path("good.png") << e->t.path(name);
    f.bOpen->click();
    const QImage before = f.ImageFace->picture();
    const QRect bounds = f.ImageFace->geometry();

    f.bOpen->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(!e->t.dialogs.texts().constFirst().isEmpty());
    QCOMPARE(f.ImageFace->picture(), before);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    // The name must still be that of the good file, because undo reads the photograph again from
    // this path.
    QCOMPARE(f.PhotoFileName, e->t.path("good.png"));
}

void TestFaceExpert::undoReloadsThePhotograph()
{
    auto e = makeExpert(QSize(100, 100), QColor(5, 6, 7));
    TFormFaceExpert& f = *e->form;
    // Nothing to reload before a photograph was opened.
    f.bUndo->click();
    QCOMPARE(f.ImageFace->picture(), filled(QSize(100, 100), QColor(5, 6, 7)));

    const QImage photo = quarters(QSize(80, 60));
    QVERIFY(photo.save(e->t.path("photo.bmp")));
    e->t.dialogs.fileNames << e->t.path("photo.bmp");
    f.bOpen->click();
    // Halving changes the frame, and the carve then replaces the pixels. Undo has to bring back
    // the pixels of the file but leave the frame as it is now.
    f.bZoomIn->click();
    f.tbCarveAuto->click(); // resamples the working picture to the control's size
    QVERIFY(f.ImageFace->picture().size() != photo.size());
    const QRect bounds = f.ImageFace->geometry();

    f.bUndo->click();
    QCOMPARE(f.ImageFace->picture(), photo);
    // The original 80 by 60 pixels are shown in the current bounds, so undo does not go back to
    // the size at opening.
    QCOMPARE(f.ImageFace->geometry(), bounds);

    // A photograph removed meanwhile: the reason is shown and the picture stays.
    QVERIFY(QFile::remove(e->t.path("photo.bmp")));
    e->t.dialogs.clear();
    f.bUndo->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QCOMPARE(f.ImageFace->picture(), photo);
}

void TestFaceExpert::rotateTurnsTheWorkingPicture()
{
    auto e = makeExpert(QSize(120, 80));
    TFormFaceExpert& f = *e->form;
    TFormRotate shared(e->t);
    // The dialog is handed over directly because this form has no owner in which it could be
    // searched for.
    f.setRotateDialog(&shared);
    const QRect bounds = f.ImageFace->geometry();
    // The queued function takes the place of the user while the dialog is open. Its return value
    // is the dialog's result; 1 accepts the angle.
    e->t.modal.enqueue([](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        rotate->Edit1->setText(QStringLiteral("-90"));
        return 1;
    });
    f.bRotate->click();
    QCOMPARE(e->t.modal.shown.size(), 1);
    QCOMPARE(e->t.modal.shown.constFirst().data(), static_cast<QDialog*>(&shared));
    QCOMPARE(f.ImageFace->picture().size(), QSize(80, 120));
    // A quarter turn swaps the picture's sides from 120 by 80 to 80 by 120, but the control keeps
    // its bounds, so the turned picture is fitted into the old frame.
    QCOMPARE(f.ImageFace->geometry(), bounds);
}

void TestFaceExpert::keysAndHelp()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    QTest::keyClick(f.Edit1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    QTest::keyClick(f.Edit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The count is still 1: the shortcut needs Ctrl alone, and adding Shift must not open a second
    // dialog.
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    QTest::keyClick(f.Makeup1, Qt::Key_F1);
    f.bHelp->click();
    QCOMPARE(e->t.help.requests,
             (QStringList{QStringLiteral("context:9"), QStringLiteral("topic:SHM_contents0006")}));

    // The hidden edit box hands the arrow keys to the frame box.
    const EdgeRect before = f.FrameBoxFormat->Frame.FrameRect;
    QTest::keyClick(f.Edit1, Qt::Key_Right);
    // A plain arrow key moves the frame by one pixel. With Shift it stretches the frame by one
    // pixel on both sides, so Down moves the top edge up and the bottom edge down.
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Left, before.Left + 1);
    QTest::keyClick(f.Edit1, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Top, before.Top - 1);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Bottom, before.Bottom + 1);
    QVERIFY(f.Edit1->text().isEmpty());

    // A press in the picture area gives the keyboard to the edit box.
    f.PageControl1->tabBar()->setFocus();
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.PageControl1->tabBar()));
    QTest::mousePress(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.Edit1));
}

void TestFaceExpert::closingGivesCancel()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // The carve leads to the make-up tab, so ToolButton15 is tried from there; the later closings
    // start from the formatting tab.
    f.tbCarveAuto->click();
    f.ToolButton15->click();
    // The program's cancel result is 2, which differs from QDialog::Rejected, whose value is 0.
    QCOMPARE(f.result(), 2);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);

    f.show();
    f.bClose->click();
    QCOMPARE(f.result(), 2);
    f.show();
    f.close();
    QCOMPARE(f.result(), 2);
}

void TestFaceExpert::escapeDoesNotClose_data()
{
    QTest::addColumn<QString>("focus"); // where the keyboard is when Esc is pressed
    QTest::newRow("picture area") << "frame";
    QTest::newRow("tab bar") << "tabs";
    QTest::newRow("carved face") << "carved";
    QTest::newRow("erased face") << "erased";
}

void TestFaceExpert::escapeDoesNotClose()
{
    QFETCH(QString, focus);
    auto e = makeExpert(QSize(228, 314), QColor(20, 20, 20));
    TFormFaceExpert& f = *e->form;
    f.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the key
    // press below is sent to whatever it returns.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (focus == "frame") {
        QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (focus == "tabs") {
        f.PageControl1->tabBar()->setFocus();
    } else {
        // Both remaining rows carve and choose an eraser; only the row "erased" also draws a
        // stroke, which leaves the view in the state after a drag.
        click(f.tbCarveAuto);
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
        click(f.bBrush2);
        if (focus == "erased")
            drag(*f.Makeup1, QPoint(20, 40), QPoint(80, 40));
        f.Makeup1->setFocus();
    }
    const QWidget* page = f.PageControl1->currentWidget();
    const QImage face = f.Makeup1->picture();
    const QImage work = f.ImageFace->picture();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    // 0 is the result of a dialog that has not been closed; the form's own closing would give 2.
    QCOMPARE(f.result(), 0);
    QCOMPARE(f.PageControl1->currentWidget(), page);
    QCOMPARE(f.Makeup1->picture(), face);
    QCOMPARE(f.ImageFace->picture(), work);
    QVERIFY(e->t.dialogs.calls.size() <= 1); // the carve's message only
}

void TestFaceExpert::losingThePressEndsTheDrag()
{
    // A frame move in the middle of which Ctrl+O opens a dialog that is cancelled: the move
    // ends there, and the frame does not follow the pointer afterwards.
    auto e = makeExpert(QSize(100, 80), QColor(200, 0, 0));
    TFormFaceExpert& f = *e->form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    TFrameBox* box = f.FrameBoxFormat;
    const EdgeRect start = box->Frame.FrameRect;
    // The point lies 30 pixels inside the 100 by 80 frame, away from its edges, so the drag moves
    // the frame instead of resizing it.
    const QPoint grab(start.Left + 30, start.Top + 30);
    QTest::mousePress(box, Qt::LeftButton, {}, grab);
    QTest::mouseMove(box, grab + QPoint(20, 10));
    // While the file dialog is open, a modal window takes the mouse release. The frame box thus
    // loses its press without seeing the button go up, and has to end the move by itself.
    e->t.dialogs.onCall = [&](const DialogCall&) {
        QDialog blocker(&f);
        blocker.setModal(true);
        blocker.show();
        QTest::mouseRelease(&blocker, Qt::LeftButton);
        blocker.hide();
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    const EdgeRect after = box->Frame.FrameRect;
    const QRect placed = f.ImageFace->geometry();
    // Ending the move early must still lay the picture inside the frame, as a normal release does.
    QCOMPARE(placed,
             QRect(after.Left + 1, after.Top + 1, RectWidth(after) - 2, RectHeight(after) - 2));
    // The pointer moves on with no button held. A drag that was still alive would carry the frame
    // along here.
    QTest::mouseMove(box, grab + QPoint(70, 50));
    QCOMPARE(box->Frame.FrameRect, after);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() - 5));
    QCOMPARE(f.ImageFace->geometry(), placed);
}

void TestFaceExpert::carveRefusesAPictureTooLargeToResample_data()
{
    QTest::addColumn<bool>("byHand");
    QTest::newRow("automatic") << false;
    QTest::newRow("by hand") << true;
}

void TestFaceExpert::carveRefusesAPictureTooLargeToResample()
{
    // A strip as wide as the reader takes, stretched past the largest picture the program
    // handles: the carve cannot resample it. The user is told; the photograph and the face
    // picture stay as they were.
    QFETCH(bool, byHand);
    auto e = makeExpert(QSize(228, 314), QColor(0, 0, 99));
    TFormFaceExpert& f = *e->form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QImage strip = filled(QSize(32760, 20), QColor(0, 120, 0));
    QVERIFY(strip.save(e->t.path("strip.bmp")));
    e->t.dialogs.fileNames << e->t.path("strip.bmp");
    // The click far from the frame gives the keyboard to the hidden edit box, which the following
    // keys depend on.
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {},
                      QPoint(5, f.FrameBoxFormat->height() - 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.ImageFace->picture(), strip);
    // Each Shift+Right widens the frame. The picture is two pixels narrower than the frame, so the
    // frame has to pass the limit by more than two before the picture does; the check below makes
    // sure of it.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(f.ImageFace->width() > ImageIO::kMaxSide);
    // The view gets a colour of its own, so that even a partly finished carve would be noticed.
    f.Makeup1->setPicture(filled(QSize(228, 314), QColor(1, 2, 3)));
    const QImage face = f.Makeup1->picture();

    click(byHand ? f.bCutByHand : f.tbCarveAuto);
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    // The message has to contain the width on screen, which is what was too large, and not the
    // 32760 pixels of the file.
    QVERIFY(e->t.dialogs.texts().constLast().contains(QString::number(f.ImageFace->width())));
    QCOMPARE(f.ImageFace->picture(), strip);
    QVERIFY(!f.Carved);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetFormat);
    // Carving by hand can already have put the mask into the view when it stops, as in
    // manualCarveWithoutWorkingPicture, so the face is compared only for the automatic carve.
    if (!byHand)
        QCOMPARE(f.Makeup1->picture(), face);
    QVERIFY(!e->t.dialogs.texts().contains("Use eraser tools to carve the ears preciseley"));
}

void TestFaceExpert::journeyWithTheUsersHands()
{
    // Open, turn, carve, erase, a stray Esc, save: every step with the keys and the mouse.
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    TFormRotate rotate(e->t);
    f.setRotateDialog(&rotate);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QImage photo = quarters(QSize(300, 200));
    QVERIFY(photo.save(e->t.path("photo.png")));
    e->t.dialogs.fileNames << e->t.path("photo.png");
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {},
                      QPoint(5, f.FrameBoxFormat->height() - 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.ImageFace->picture(), photo);

    // Turned a quarter to the right in the rotation dialog, which opens over the expert.
    QRect shownAt;
    QWindow* shownOver = nullptr;
    // The function runs during the click on the rotate button, and the two variables it fills are
    // read only after that click has returned.
    e->t.modal.enqueue([&](QDialog* d) {
        auto* r = qobject_cast<TFormRotate*>(d);
        r->show();
        // Returning 0 gives the turn up, and the size check after the click then fails with a
        // clear reason.
        if (!QTest::qWaitForWindowExposed(r))
            return 0;
        shownAt = r->frameGeometry();
        shownOver = r->windowHandle()->transientParent();
        QTest::keyClicks(r->Edit1, "-90");
        QTest::mouseClick(r->BitBtn3, Qt::LeftButton);
        return r->result();
    });
    click(f.bRotate);
    QCOMPARE(f.ImageFace->picture().size(), QSize(200, 300));
    // The dialog has to open centred over the expert; two pixels are allowed for the rounding of
    // odd sizes.
    QVERIFY((shownAt.center() - f.frameGeometry().center()).manhattanLength() <= 2);
    QCOMPARE(shownOver, f.windowHandle());
    // The keyboard came back to the frame.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Edit1));
    const EdgeRect frame = f.FrameBoxFormat->Frame.FrameRect;
    // Ctrl with an arrow key changes the frame's width. It works without a new click only if the
    // focus really came back from the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(RectWidth(f.FrameBoxFormat->Frame.FrameRect) > RectWidth(frame));

    click(f.tbCarveAuto);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    const QImage carved = f.Makeup1->picture();
    click(f.bBrush3);
    drag(*f.Makeup1, QPoint(20, 100), QPoint(100, 100));
    const QImage erased = f.Makeup1->picture();
    QVERIFY(erased != carved);
    // What the user sees in the view is the erased face.
    const QImage seen = f.Makeup1->viewport()->grab().toImage();
    // The grabbed viewport matches the picture at the same coordinates only if the view shows it
    // unscaled and not scrolled.
    QCOMPARE(seen.pixelColor(60, 100).rgb(), erased.pixel(60, 100));

    f.Makeup1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.Makeup1->picture(), erased);

    QVERIFY(e->t.makeDir("Faces"));
    // The name is typed without an extension, so the save has to add .mff.
    e->t.dialogs.fileNames << e->t.path("Faces/mine");
    click(f.bSave);
    QCOMPARE(f.result(), 1);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.FaceFileName, e->t.path("Faces/mine.mff"));
    TRegionRecord record{};
    QByteArray stream;
    QVERIFY(ReadFaceFile(f.FaceFileName, record, stream));
    const QImage saved = ImageIO::decode(stream).image;
    QCOMPARE(saved.size(), QSize(228, 314));
    const QRgb p = saved.pixel(60, 100);
    // The saved JPEG is compared with the erased face and not with the carved one, which shows
    // that the stroke reached the file. The tolerance covers the loss in compression.
    QVERIFY(qAbs(qRed(p) - qRed(erased.pixel(60, 100))) <= 3);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestFaceExpert)
#include "tst_faceexpert.moc"
