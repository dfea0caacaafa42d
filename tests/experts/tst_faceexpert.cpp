/*
 * Drives the face expert through its own buttons, menu items, keys and mouse, then compares the
 * picture, the frame, the shape state and the dialog result with exact expected values. Each test
 * builds a fresh expert and context, so tests share nothing. Replies of file dialogs are queued in
 * the context's dialogs and those of modal dialogs in its modal runner, and both must be queued
 * before the click or key that uses them. Within a test the order of steps matters, because later
 * checks build on the state left by earlier ones.
 */
#include "ExpertFixtures.h"
#include "ExpertIcons.h"
#include "ExpertPictures.h"
#include "FaceExpertFixture.h"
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
using namespace FaceExpertFixture;

// The face expert around its picture: the face and shapes it starts with, opening, turning and
// undoing the photograph, its keys, closing, and a whole journey with the user's hands.
class TestFaceExpert : public QObject
{
    Q_OBJECT

private slots:
    void prepareFacePlacesTheCurrentFace();
    void findsTheOwnersFaceViewAndRotationDialog();
    void shapeButtonCyclesEverythingTogether();
    void menuItemChoosesShapeAndShowingKeepsIt();
    void missingTemplateChangesNoShape();
    // QTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // for each row, so the two names must change together.
    void halving_data();
    void halving();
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
    void journeyWithTheUsersHands();
};

// A new expert shows its picture at full size at (133, 33), with frame, template and picture
// starting from the same corner.
void TestFaceExpert::prepareFacePlacesTheCurrentFace()
{
    auto e = makeExpert(QSize(120, 80), QColor(1, 2, 3));
    TFormFaceExpert& f = *e->form;
    QVERIFY(e->t.dialogs.calls.isEmpty());
    QCOMPARE(f.ImageFace->picture(), filled(QSize(120, 80), QColor(1, 2, 3)));
    QCOMPARE(f.ImageFace->geometry(), QRect(133, 33, 120, 80));
    QCOMPARE(f.ImageShape->pos(), QPoint(133, 33));
    // The edges are inclusive: 120 columns from 133 end at 133 + 120 - 1 = 252, and 80 rows from
    // 33 end at 112.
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
    // Qt keeps child widgets in stacking order, the bottom one first, so a lower index here means
    // lying underneath.
    QVERIFY(order.indexOf(f.ImageFace) < order.indexOf(f.ImageShape));
    QVERIFY(order.indexOf(f.ImageShape) < order.indexOf(f.FrameBoxFormat));
    // Later frame changes stretch the picture instead of following its size.
    f.FrameBoxFormat->Stretch(5, 0);
    // The picture keeps one pixel inside the frame on each side, so 128 means a frame of 130, that
    // is 120 plus 5 on both sides.
    QCOMPARE(f.ImageFace->width(), 128);
    // Only the control is stretched; the pixels of the picture stay as they were loaded.
    QCOMPARE(f.ImageFace->picture().width(), 120);
}

// Nothing is handed to the expert here: it must find both the face view and the rotation dialog
// through its parent.
void TestFaceExpert::findsTheOwnersFaceViewAndRotationDialog()
{
    // The program makes the main window first, with its face view "Makeup1", and the
    // rotation dialog beside the experts, all owned by the main window.
    TestContext t;
    QVERIFY(writeAllShapes(t));
    // Declared after the context, so it is destroyed first and takes its child windows with it
    // while the context they were given still exists.
    QWidget owner;
    auto* panel = new QWidget(&owner);
    auto* mainFace = new PictureView(panel);
    // The view is a grandchild of the owner, inside a panel, so a search among direct children
    // would miss it.
    mainFace->setObjectName(QStringLiteral("Makeup1"));
    mainFace->setPicture(filled(QSize(228, 314), QColor(9, 99, 199)));
    auto* f = new TFormFaceExpert(t, &owner);
    auto* rotate = new TFormRotate(t, &owner);

    // Without an argument the picture comes from the owner's view.
    QVERIFY(f->PrepareFace());
    QCOMPARE(f->ImageFace->picture(), mainFace->picture());
    // setRotateDialog was not called, so the comparison below shows that the expert picked up its
    // sibling by itself.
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
    // The expert starts with shape 1, so the first click gives 2. Six clicks pass the end and go
    // on from 1 to 2, which shows that the cycle wraps and continues.
    const int expected[] = {2, 3, 4, 5, 1, 2};
    for (int n : expected) {
        f.bShape->click();
        QCOMPARE(f.ShapeIndex, n);
        // The template on screen is that of shape n (its marker pixel tells).
        QCOMPARE(f.ImageShape->picture().pixel(1, 1), qRgb(40 * n, 0, 0));
        QCOMPARE(f.ShapeItems->checkedAction()->data().toInt(), n);
        // Icons follow the shapes at a fixed distance: shape 1 has index 8 and shape 5 has index
        // 12.
        QCOMPARE(f.shapeIconIndex(), n + 7);
        // QIcon has no comparison of its own, so both icons are rendered at the same size and
        // their pixels compared.
        QCOMPARE(f.bShape->icon().pixmap(38, 36).toImage(), ShapeIcon(n).pixmap(38, 36).toImage());
        QCOMPARE(f.bShape->toolTip(), QString::fromLatin1(names[n - 1]) + " face shape");
    }
    QVERIFY(e->t.dialogs.calls.isEmpty());
}

void TestFaceExpert::menuItemChoosesShapeAndShowingKeepsIt()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Triggering the action takes the same path as a click in the menu, without opening it.
    f.Rectangle1->trigger();
    QCOMPARE(f.ShapeIndex, 4);
    QCOMPARE(f.bShape->toolTip(), QStringLiteral("Rect face shape"));
    QVERIFY(f.Rectangle1->isChecked());
    QVERIFY(!f.Oval1->isChecked());

    // Preparing a new face on the hidden expert must replace the picture only and leave the chosen
    // shape alone.
    f.hide();
    f.PrepareFace(filled(QSize(228, 314), Qt::gray));
    f.show();
    QCOMPARE(f.ShapeIndex, 4);
    QVERIFY(f.Rectangle1->isChecked());
    // Shape 4 gives icon 4 + 7 = 11 and, below, marker red 40 * 4 = 160.
    QCOMPARE(f.shapeIconIndex(), 11);
    QCOMPARE(f.ImageShape->picture().pixel(1, 1), qRgb(160, 0, 0));
}

// The template has to load before anything else changes. If it fails, index, check mark, icon,
// tooltip and template all keep their former values.
void TestFaceExpert::missingTemplateChangesNoShape()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Wide is shape 2, the next one after the starting shape. The expert already exists, so the
    // click must read the file from disk to notice the loss.
    QVERIFY(QFile::remove(e->t.path("Shapes/ShapeWide.bmp")));
    const QImage before = f.ImageShape->picture();
    f.bShape->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(e->t.dialogs.calls.constFirst().text.contains("ShapeWide.bmp"));
    QCOMPARE(f.ShapeIndex, 1);
    QVERIFY(f.Oval1->isChecked());
    QCOMPARE(f.shapeIconIndex(), 8);
    // This is the starting text, trailing space included; only a successful change replaces it
    // with the name of a shape.
    QCOMPARE(f.bShape->toolTip(), QStringLiteral("Select proper face shape "));
    QCOMPARE(f.ImageShape->picture(), before);

    // From the menu as well: the clicked item does not stay checked.
    f.Wide1->trigger();
    // Qt checks a checkable action before it emits triggered, so the failed load has to move the
    // mark back to Oval.
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 2);
    QVERIFY(f.Oval1->isChecked());
    QCOMPARE(f.ShapeIndex, 1);
}

void TestFaceExpert::halving_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    QTest::newRow("100") << 100 << 50;
    // An odd width rounds up: 43 / 2 = 21.5 becomes 22.
    QTest::newRow("43") << 43 << 22;
    // Half would be 21, one less than the 22 accepted in the row above, so these two rows pin the
    // smallest width on both sides.
    QTest::newRow("42 is refused") << 42 << 42;
    QTest::newRow("228") << 228 << 114;
}

void TestFaceExpert::halving()
{
    QFETCH(int, width);
    QFETCH(int, expected);
    auto e = makeExpert(QSize(width, 2 * width));
    TFormFaceExpert& f = *e->form;
    f.bZoomIn->click();
    // Picture and frame coincide before the click. Even a refused halving sets the picture inside
    // the frame: with width 42 it becomes 40 wide and starts at (134, 34).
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

void TestFaceExpert::openPhotograph()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    const QImage photo = quarters(QSize(300, 200));
    QVERIFY(photo.save(e->t.path("photo.png")));
    // The frame is disturbed first, so that the checks below prove that opening resets both its
    // place and its size.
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
    // Inclusive edges again: 133 + 300 - 1 = 432 and 33 + 200 - 1 = 232.
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect, (EdgeRect{133, 33, 432, 232}));
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));

    // A cancelled dialog changes nothing.
    f.bOpen->click();
    // The only queued name was used by the first click, so the second one gets the answer of a
    // cancelled dialog.
    QCOMPARE(f.PhotoFileName, e->t.path("photo.png"));
    QCOMPARE(f.ImageFace->picture(), photo);
}

void TestFaceExpert::openRefusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown extension") << "photo.xyz" << QByteArray("whatever");
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end.
    QTest::newRow("metafile") << "photo.wmf" << QByteArray("\xD7\xCD\xC6\x9A\0\0", 6);
    // The last hex escape ends at the g, which is no hex digit, so the length is 4 + 7 = 11 bytes.
    QTest::newRow("corrupt JPEG") << "photo.jpg" << QByteArray("\xFF\xD8\xFF\xE0garbage", 11);
    QTest::newRow("empty PNG") << "photo.png" << QByteArray();
    // The single dash is a marker for the test itself: no file is written, whereas the empty array
    // above does create an empty one.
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
    QVERIFY(quarters(QSize(30, 20)).save(e->t.path("good.png")));
    // The names are used in order: the good file first, so that there is a photograph and a file
    // name for the failed opening to preserve.
    e->t.dialogs.fileNames << e->t.path("good.png") << e->t.path(name);
    f.bOpen->click();
    const QImage before = f.ImageFace->picture();
    const QRect bounds = f.ImageFace->geometry();

    f.bOpen->click();
    QCOMPARE(e->t.dialogs.count(DialogCall::Error), 1);
    QVERIFY(!e->t.dialogs.texts().constFirst().isEmpty());
    QCOMPARE(f.ImageFace->picture(), before);
    QCOMPARE(f.ImageFace->geometry(), bounds);
    // The name must stay with the picture on show, because undo reloads from this file.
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
    // Halving changes only the size of the control; the carve after it is what changes the
    // picture's own pixels.
    f.bZoomIn->click();
    f.tbCarveAuto->click(); // resamples the working picture to the control's size
    QVERIFY(f.ImageFace->picture().size() != photo.size());
    const QRect bounds = f.ImageFace->geometry();

    f.bUndo->click();
    QCOMPARE(f.ImageFace->picture(), photo);
    // Undo brings back the pixels but not the layout: the full photograph is shown in the halved
    // control.
    QCOMPARE(f.ImageFace->geometry(), bounds);

    // A photograph removed meanwhile: the reason is shown and the picture stays.
    QVERIFY(QFile::remove(e->t.path("photo.bmp")));
    // Earlier steps may have left messages, so the record is emptied to count only those of the
    // next undo.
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
    f.setRotateDialog(&shared);
    const QRect bounds = f.ImageFace->geometry();
    // Plays the user: it types the angle and returns 1, the result of an accepted dialog.
    e->t.modal.enqueue([](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        rotate->Edit1->setText(QStringLiteral("-90"));
        return 1;
    });
    f.bRotate->click();
    QCOMPARE(e->t.modal.shown.size(), 1);
    QCOMPARE(e->t.modal.shown.constFirst().data(), static_cast<QDialog*>(&shared));
    QCOMPARE(f.ImageFace->picture().size(), QSize(80, 120));
    // The picture is now 80 by 120 but still fills the old 120 by 80 area, since turning does not
    // touch the frame.
    QCOMPARE(f.ImageFace->geometry(), bounds);
}

void TestFaceExpert::keysAndHelp()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    QTest::keyClick(f.Edit1, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    // Shift added to the shortcut makes it a different key, so the count stays at 1.
    QTest::keyClick(f.Edit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    QTest::keyClick(f.Makeup1, Qt::Key_F1);
    f.bHelp->click();
    QCOMPARE(e->t.help.requests,
             (QStringList{QStringLiteral("context:9"), QStringLiteral("topic:SHM_contents0006")}));

    // The hidden edit box hands the arrow keys to the frame box.
    const EdgeRect before = f.FrameBoxFormat->Frame.FrameRect;
    QTest::keyClick(f.Edit1, Qt::Key_Right);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Left, before.Left + 1);
    // With Shift the frame grows by one pixel at both top and bottom instead of moving.
    QTest::keyClick(f.Edit1, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Top, before.Top - 1);
    QCOMPARE(f.FrameBoxFormat->Frame.FrameRect.Bottom, before.Bottom + 1);
    QVERIFY(f.Edit1->text().isEmpty());

    // A press in the picture area gives the keyboard to the edit box.
    f.PageControl1->tabBar()->setFocus();
    // The window's own focusWidget is asked because, unlike the one of QApplication, it does not
    // depend on the window being active.
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.PageControl1->tabBar()));
    // The point (5, 5) lies outside the frame, so the press changes the focus without starting a
    // drag.
    QTest::mousePress(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.focusWidget(), static_cast<QWidget*>(f.Edit1));
}

// Each way out must give 2, whereas a plain QDialog closed by its close box would give Rejected,
// which is 0.
void TestFaceExpert::closingGivesCancel()
{
    auto e = makeExpert();
    TFormFaceExpert& f = *e->form;
    // Carving leaves the expert on the makeup page, so the page check after closing proves a
    // return to the first one.
    f.tbCarveAuto->click();
    f.ToolButton15->click();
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

// QDialog rejects itself on Esc by default, so the expert has to stop the key wherever the focus
// is, and without losing any work.
void TestFaceExpert::escapeDoesNotClose()
{
    QFETCH(QString, focus);
    auto e = makeExpert(QSize(228, 314), QColor(20, 20, 20));
    TFormFaceExpert& f = *e->form;
    // QApplication has a focus widget only while one of its windows is active, and the key below
    // is sent to that widget.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (focus == "frame") {
        QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (focus == "tabs") {
        f.PageControl1->tabBar()->setFocus();
    } else {
        // The carve comes first because it switches to the page with the face that is focused, and
        // in one row erased.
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
    // Thirty pixels in from the corner of a 100 by 80 frame is clear of its edges, so the drag
    // moves the frame rather than resizing it.
    const QPoint grab(start.Left + 30, start.Top + 30);
    QTest::mousePress(box, Qt::LeftButton, {}, grab);
    QTest::mouseMove(box, grab + QPoint(20, 10));
    // Runs while the file dialog is being asked for. The release goes to the blocking window, so
    // the frame box never sees the button come up.
    e->t.dialogs.onCall = [&](const DialogCall&) {
        QDialog blocker(&f);
        blocker.setModal(true);
        blocker.show();
        QTest::mouseRelease(&blocker, Qt::LeftButton);
        blocker.hide();
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(e->t.dialogs.count(DialogCall::OpenFile), 1);
    // The frame may have moved before the press was lost, so later positions are compared with
    // this one and not with the start.
    const EdgeRect after = box->Frame.FrameRect;
    const QRect placed = f.ImageFace->geometry();
    QCOMPARE(placed,
             QRect(after.Left + 1, after.Top + 1, RectWidth(after) - 2, RectHeight(after) - 2));
    QTest::mouseMove(box, grab + QPoint(70, 50));
    QCOMPARE(box->Frame.FrameRect, after);
    // A drag still believed to be running would show here, as this click outside the frame would
    // shift the photograph.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() - 5));
    QCOMPARE(f.ImageFace->geometry(), placed);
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
    // Clicking below the frame hands the keyboard to the hidden edit box, which the shortcut on
    // the next line relies on.
    QTest::mouseClick(f.FrameBoxFormat, Qt::LeftButton, {},
                      QPoint(5, f.FrameBoxFormat->height() - 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.ImageFace->picture(), photo);

    // Turned a quarter to the right in the rotation dialog, which opens over the expert.
    QRect shownAt;
    QWindow* shownOver = nullptr;
    // Called in place of the dialog's own event loop. The value it returns is taken as the
    // dialog's result, so it must show the dialog and press the button itself.
    e->t.modal.enqueue([&](QDialog* d) {
        auto* r = qobject_cast<TFormRotate*>(d);
        r->show();
        // If the window never appears, the result 0 leaves the photograph unturned and the size
        // check below fails.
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
    // Two pixels are allowed for the rounding of the two centres.
    QVERIFY((shownAt.center() - f.frameGeometry().center()).manhattanLength() <= 2);
    QCOMPARE(shownOver, f.windowHandle());
    // The keyboard came back to the frame.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.Edit1));
    const EdgeRect frame = f.FrameBoxFormat->Frame.FrameRect;
    // Ctrl with an arrow key stretches the frame, which proves that the keys reach it again after
    // the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier);
    QVERIFY(RectWidth(f.FrameBoxFormat->Frame.FrameRect) > RectWidth(frame));

    click(f.tbCarveAuto);
    QCOMPARE(f.PageControl1->currentWidget(), f.TabSheetMakeup);
    const QImage carved = f.Makeup1->picture();
    click(f.bBrush3);
    // The stroke runs along row 100 from column 20 to 100, so the pixel (60, 100) sampled below
    // lies in its middle.
    drag(*f.Makeup1, QPoint(20, 100), QPoint(100, 100));
    const QImage erased = f.Makeup1->picture();
    QVERIFY(erased != carved);
    // What the user sees in the view is the erased face.
    const QImage seen = f.Makeup1->viewport()->grab().toImage();
    // Comparing the same coordinates works because the view shows the face unscaled from its top
    // left corner.
    QCOMPARE(seen.pixelColor(60, 100).rgb(), erased.pixel(60, 100));

    f.Makeup1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(f.isVisible());
    QCOMPARE(f.Makeup1->picture(), erased);

    QVERIFY(e->t.makeDir("Faces"));
    // The name is given without an extension; the expert adds .mff, as the check of FaceFileName
    // shows.
    e->t.dialogs.fileNames << e->t.path("Faces/mine");
    click(f.bSave);
    QCOMPARE(f.result(), 1);
    QVERIFY(!f.isVisible());
    QCOMPARE(f.FaceFileName, e->t.path("Faces/mine.mff"));
    // ReadFaceFile fills both: the record with the region and the stream with the encoded picture,
    // which is decoded separately.
    TRegionRecord record{};
    QByteArray stream;
    QVERIFY(ReadFaceFile(f.FaceFileName, record, stream));
    const QImage saved = ImageIO::decode(stream).image;
    QCOMPARE(saved.size(), QSize(228, 314));
    const QRgb p = saved.pixel(60, 100);
    // A difference of up to 3 levels is accepted, so the stored picture need not match the screen
    // exactly, but the erased stroke must be in it.
    QVERIFY(qAbs(qRed(p) - qRed(erased.pixel(60, 100))) <= 3);
}

// Supplies main with a QApplication and runs the slots. The moc file has to be included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFaceExpert)
#include "tst_faceexpert.moc"
