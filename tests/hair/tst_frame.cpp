/*
 * Tests the frame drawn over a picture and used to move, stretch and zoom it. Some tests drive a
 * TFrame directly on an InvertingCanvas, which records the pixels that are inverted at the moment;
 * others go through a TFrameBox widget with synthetic mouse events, key codes or direct calls, and
 * then read the frame, the picture's geometry or a grabbed image. Edges are inclusive, so 0 to 99
 * is 100 pixels wide, and the picture lies one pixel inside the frame. Drag steps change only the
 * outline until a final step lays the picture. Drawing inverts pixels, so a second draw at the
 * same place removes the first.
 */
#include "FrameGeometry.h"
#include "InvertingCanvas.h"
#include "TFrame.h"
#include "TFrameBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

// Lets EdgeRect be the type of a test data column, since Qt Test stores the columns through the
// meta-type system. The macro has to stand at global scope, which is why it comes before the
// unnamed namespace.
Q_DECLARE_METATYPE(EdgeRect)

namespace {

// Gives the four edges in the order left, top, right, bottom for the QVERIFY2 messages, so that a
// failing data row shows the frame it really got.
QString describe(const EdgeRect& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Delivers one mouse event straight to the widget. The callers keep Qt's convention for the two
// button arguments: a press lists its button among those held, a move names no button but lists
// the held ones, and a release no longer lists the released one.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    // sendEvent runs the handlers before it returns, so the event can live on the stack and a test
    // can check the result on its next line without an event loop.
    QCoreApplication::sendEvent(w, &e);
}

void press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
}
void moveTo(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
void release(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// The pixels of an inclusive box's one-pixel outline.
QRegion outlineOf(int l, int t, int r, int b)
{
    // A QRect built from two points includes both corners. Shrinking it by one on each side leaves
    // the inside, which is then cut out: a 7 x 7 box gives 49 - 25 = 24 pixels. For a box one or
    // two pixels wide or high the inner rectangle is empty and the whole box remains.
    const QRect outer(QPoint(l, t), QPoint(r, b));
    return QRegion(outer).subtracted(QRegion(outer.adjusted(1, 1, -1, -1)));
}

// Records the mouse presses that reach it, to see whether a child passed them on.
class PressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    // A plain QWidget ignores a press, and Qt then offers it to the parent. A child that lets
    // presses through would therefore raise this count, while one that accepts them leaves it at
    // 0.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A face-sized picture area with a frame box over it and a picture control attached.
struct BoxFixture
{
    // Owns the two widgets below as their Qt parent, so the raw pointers need no delete and are
    // valid as long as the fixture lives. The area is never shown, so isVisible() is false for all
    // three widgets.
    QWidget area;
    QWidget* picture;
    TFrameBox* box;

    // The order matters: the picture gets its bounds before Attach reads them, and the box is
    // created after the picture because later siblings lie on top and get the mouse first. The
    // default bounds give the frame (0, 0)-(99, 49) with the proportion 2.0, from which the box
    // tests calculate.
    explicit BoxFixture(QRect pictureBounds = QRect(0, 0, 100, 50))
    {
        area.resize(300, 300);
        picture = new QWidget(&area);
        picture->setGeometry(pictureBounds);
        box = new TFrameBox(&area);
        box->setGeometry(0, 0, 300, 300);
        box->Attach(picture);
        // Handles can be hit only once the frame has been drawn, and several tests look at the
        // box's canvas directly, so the outline has to be there before the first event.
        box->RepaintBox();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row. Each test builds its own frame or box, so
// none depends on the order of the slots.
class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void newTracker();
    void attachTakesBoundsAndApplyLaysPictureInside();

    void dragHandle_data();
    void dragHandle();
    void cornerDragsKeepProportionOfSideDrag();
    void dragOutsideActiveHandleDoesNothing();

    void zoom_data();
    void zoom();
    void expertsZoomOut_data();
    void expertsZoomOut();

    void stretchAndNudgeKeepProportion();

    void handleAt_data();
    void handleAt();
    void lastHandleWinsOnTinyFrame();
    void cursorAt_data();
    void cursorAt();

    void drawInvertsEachOutlinePixelOnce();
    void drawTwiceRestores();
    void hiddenFrameDrawsAndHitsNothing();
    void dragRedrawsOutlineOnly();

    void leftPressInsideMovesPictureOnRelease();
    void pressOnHandle_data();
    void pressOnHandle();
    void rightPressInsideDoesNotMove();
    void inactiveBoxSwallowsMouse();
    void hiddenFrameKeepsCursor();
    void moveSetsCursor();

    void keyMove_data();
    void keyMove();
    void keyMoveIgnoredWhileHidden();
    void hideAllAndShowAll();
    void paintInvertsPixelsUnderOutline();
};

// A new frame box shows its square frame at 30,30 - 100,100 (sides inverted over a white area)
// and holds no picture yet.
void TestFrame::newTracker()
{
    QWidget area;
    area.resize(140, 140);
    area.setAutoFillBackground(true);
    QPalette pal = area.palette();
    pal.setColor(QPalette::Window, Qt::white);
    area.setPalette(pal);
    auto* box = new TFrameBox(&area);
    box->setGeometry(0, 0, 140, 140);

    // grab() renders the area with its children even though it was never shown, so the test needs
    // no visible window.
    const QImage shot = area.grab().toImage();
    // One point on each side, kept clear of the handles: the middle ones span 62 to 68 here. On a
    // handle's edge the side would be inverted twice and look white again.
    for (const QPoint side : {QPoint(45, 30), QPoint(30, 45), QPoint(100, 45), QPoint(45, 100)})
        QCOMPARE(QColor(shot.pixel(side)), QColor(Qt::black));
    // Two points inside the frame and two beyond it, to show that only the outline is inverted and
    // not the area it encloses.
    for (const QPoint off : {QPoint(45, 45), QPoint(85, 85), QPoint(45, 110), QPoint(110, 45)})
        QCOMPARE(QColor(shot.pixel(off)), QColor(Qt::white));
    QCOMPARE(RectWidth(box->Frame.FrameRect), RectHeight(box->Frame.FrameRect));
    QVERIFY(box->Frame.Picture.isNull());
}

void TestFrame::attachTakesBoundsAndApplyLaysPictureInside()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    QWidget picture;
    picture.setGeometry(0, 0, 100, 50);
    f.Attach(&picture);
    QCOMPARE(f.FrameRect, (EdgeRect{0, 0, 99, 49}));
    QCOMPARE(f.SavedRect, f.FrameRect);
    QCOMPARE(f.AspectRatio, 2.0);
    f.ApplyToPicture();
    // The frame keeps its 100 x 50 pixels and the picture goes inside its outline: one pixel in
    // from the left and top, and 100 - 2 = 98 by 50 - 2 = 48 in size.
    QCOMPARE(picture.geometry(), QRect(1, 1, 98, 48));
    // A second attach takes the new bounds: each round trip loses a pixel on every side.
    f.Attach(&picture);
    f.ApplyToPicture();
    QCOMPARE(picture.geometry(), QRect(2, 2, 96, 46));
}

// A corner handle follows only the pointer's x and derives the height from the stored proportion,
// keeping the opposite corner fixed: at x 199 the width is 200, so the bottom is 0 + 200 / 2 =
// 100. A side handle moves its one edge, ignores the other coordinate and sets a new proportion:
// dragging handle 5 to 149 gives 150 / 50 = 3.0.
void TestFrame::dragHandle_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<EdgeRect>("expected");
    QTest::addColumn<double>("aspect");

    // All rows start from a 100 x 50 picture attached at (0, 0): frame (0, 0)-(99, 49), 2.0.
    QTest::newRow("8 to x 199") << 8 << QPoint(199, 7) << EdgeRect{0, 0, 199, 100} << 2.0;
    // These two rows pin down how halves are rounded, namely to the even number. At x 24 the width
    // is 25 and 12.5 becomes 12; at x 26 the width is 27 and 13.5 becomes 14. Always rounding half
    // up would give 13 in the first row.
    QTest::newRow("8 half down") << 8 << QPoint(24, 0) << EdgeRect{0, 0, 24, 12} << 2.0;
    QTest::newRow("8 half up") << 8 << QPoint(26, 0) << EdgeRect{0, 0, 26, 14} << 2.0;
    // The dragged edge has to stay more than 20 away from the opposite one. A distance of exactly
    // 20 leaves both frame and proportion as they were, while 21 is taken, as the row with x 21
    // shows: 22 pixels wide, 22 / 50.
    QTest::newRow("8 at L+20 refused") << 8 << QPoint(20, 0) << EdgeRect{0, 0, 99, 49} << 2.0;
    QTest::newRow("5 at L+20 refused") << 5 << QPoint(20, 30) << EdgeRect{0, 0, 99, 49} << 2.0;
    QTest::newRow("5 at L+21") << 5 << QPoint(21, 30) << EdgeRect{0, 0, 21, 49} << 22.0 / 50.0;
    QTest::newRow("5 to 149") << 5 << QPoint(149, -40) << EdgeRect{0, 0, 149, 49} << 3.0;
    QTest::newRow("4 to -100") << 4 << QPoint(-100, 0) << EdgeRect{-100, 0, 99, 49} << 4.0;
    QTest::newRow("4 at R-20 refused") << 4 << QPoint(79, 0) << EdgeRect{0, 0, 99, 49} << 2.0;
    // Handles on the left or top change those edges and keep the right and bottom. The width here
    // is 99 + 101 + 1 = 201, half of it is 100.5, rounded to the even 100, and the top becomes 49
    // - 100 = -51. Negative edges are allowed.
    QTest::newRow("1 to -101") << 1 << QPoint(-101, 99) << EdgeRect{-101, -51, 99, 49} << 2.0;
    QTest::newRow("1 at R-20 refused") << 1 << QPoint(79, 0) << EdgeRect{0, 0, 99, 49} << 2.0;
    QTest::newRow("3 to 199") << 3 << QPoint(199, 0) << EdgeRect{0, -51, 199, 49} << 2.0;
    QTest::newRow("6 to 49") << 6 << QPoint(49, 0) << EdgeRect{49, 0, 99, 26} << 2.0;
    QTest::newRow("2 to -50") << 2 << QPoint(500, -50) << EdgeRect{0, -50, 99, 49} << 1.0;
    QTest::newRow("2 at B-20 refused") << 2 << QPoint(0, 29) << EdgeRect{0, 0, 99, 49} << 2.0;
    QTest::newRow("2 at B-21") << 2 << QPoint(0, 28) << EdgeRect{0, 28, 99, 49} << 100.0 / 22.0;
    QTest::newRow("7 to 99") << 7 << QPoint(-30, 99) << EdgeRect{0, 0, 99, 99} << 1.0;
    QTest::newRow("7 at T+20 refused") << 7 << QPoint(0, 20) << EdgeRect{0, 0, 99, 49} << 2.0;
}

void TestFrame::dragHandle()
{
    QFETCH(int, handle);
    QFETCH(QPoint, to);
    QFETCH(EdgeRect, expected);
    QFETCH(double, aspect);

    InvertingCanvas canvas;
    TFrame f(&canvas);
    QWidget picture;
    picture.setGeometry(0, 0, 100, 50);
    f.Attach(&picture);
    const QRect before = picture.geometry();
    f.ActiveHandle = handle;
    // With false as the last argument only the outline changes, so the picture still has the
    // geometry it was attached with.
    f.DragHandleTo(to.x(), to.y(), false);
    QVERIFY2(f.FrameRect == expected, qPrintable(describe(f.FrameRect)));
    QCOMPARE(f.AspectRatio, aspect);
    QCOMPARE(picture.geometry(), before);

    // The same position again, now with true, lays the picture into the frame. The frame does not
    // change a second time. This also holds for the refused rows: the frame stays as it was, but
    // the picture is still laid inside it and becomes (1, 1, 98 x 48).
    f.DragHandleTo(to.x(), to.y(), true);
    const EdgeRect& r = f.FrameRect;
    QCOMPARE(picture.geometry(), QRect(r.Left + 1, r.Top + 1, RectWidth(r) - 2, RectHeight(r) - 2));
}

// The proportion is a stored value and is not measured again after a corner drag. At 300 wide the
// frame runs from 0 to 100, which is 101 rows, yet the ratio stays exactly 3.0. Were it
// recalculated from the frame, each corner drag would shift it a little. The drag of handle 1 then
// gives 150 / 3 = 50 and a top of 100 - 50 = 50.
void TestFrame::cornerDragsKeepProportionOfSideDrag()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    f.SetFrameRect({0, 0, 99, 49});
    f.ActiveHandle = 5;
    f.DragHandleTo(149, 0, false); // 150 x 50
    QCOMPARE(f.AspectRatio, 3.0);
    f.ActiveHandle = 8;
    f.DragHandleTo(299, 0, false);
    QCOMPARE(f.FrameRect, (EdgeRect{0, 0, 299, 100}));
    f.ActiveHandle = 1;
    f.DragHandleTo(150, 0, false);
    QCOMPARE(f.FrameRect, (EdgeRect{150, 50, 299, 100}));
    QCOMPARE(f.AspectRatio, 3.0);
}

// ActiveHandle is still 0 here, so no edge is being held. The call must change neither the frame
// nor the drawn outline, even though it asks for a final step, and it must cope with a frame that
// has no picture.
void TestFrame::dragOutsideActiveHandleDoesNothing()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    f.Draw();
    const QRegion shown = canvas.inverted();
    f.DragHandleTo(500, 500, true);
    QCOMPARE(f.FrameRect, (EdgeRect{30, 30, 100, 100}));
    QCOMPARE(canvas.inverted(), shown);
}

// Left, right and top move by the given amount, while the bottom is calculated from the new width
// and the proportion. For growing by 5 the width is 104 + 5 + 1 = 110 and the bottom is -5 + 110 /
// 2 = 50. That is why the bottom is 50 in all three rows.
void TestFrame::zoom_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<EdgeRect>("expected");
    QTest::newRow("grow") << 1 << EdgeRect{-1, -1, 100, 50};
    QTest::newRow("shrink") << -1 << EdgeRect{1, 1, 98, 50};
    QTest::newRow("grow 5") << 5 << EdgeRect{-5, -5, 104, 50};
}

void TestFrame::zoom()
{
    QFETCH(int, delta);
    QFETCH(EdgeRect, expected);
    InvertingCanvas canvas;
    TFrame f(&canvas);
    QWidget picture;
    picture.setGeometry(0, 0, 100, 50);
    f.Attach(&picture);
    // Zoom lays the picture at once; unlike a drag it needs no final step.
    f.Zoom(delta, delta);
    QVERIFY2(f.FrameRect == expected, qPrintable(describe(f.FrameRect)));
    QCOMPARE(picture.geometry(), QRect(expected.Left + 1, expected.Top + 1, RectWidth(expected) - 2,
                                       RectHeight(expected) - 2));
}

void TestFrame::expertsZoomOut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedWidth");
    QTest::newRow("100") << 100 << 50;
    QTest::newRow("43") << 43 << 22;
    QTest::newRow("42 refused") << 42 << 42;
}

// Halves the width by dragging handle 8 in a single final step. From 43 the right edge goes back
// by 43 / 2 = 21, which leaves it 21 from the left: accepted, 22 wide. From 42 it also goes back
// by 21, but only 20 remain, so the limit for drags refuses it and the size stays.
void TestFrame::expertsZoomOut()
{
    QFETCH(int, width);
    QFETCH(int, expectedWidth);
    InvertingCanvas canvas;
    TFrame f(&canvas);
    QWidget picture;
    picture.setGeometry(10, 20, width, width * 2);
    f.Attach(&picture);
    const EdgeRect before = f.FrameRect;

    f.ActiveHandle = 8;
    f.DragHandleTo(f.FrameRect.Right - RectWidth(f.FrameRect) / 2, 0, true);

    QCOMPARE(RectWidth(f.FrameRect), expectedWidth);
    QCOMPARE(f.FrameRect.Left, before.Left);
    QCOMPARE(f.FrameRect.Top, before.Top);
    QCOMPARE(f.AspectRatio, 0.5);
    // The height follows the proportions, one row more because the frame is inclusive.
    QCOMPARE(RectHeight(f.FrameRect), expectedWidth == width ? 2 * width : 2 * expectedWidth + 1);
    const EdgeRect& r = f.FrameRect;
    QCOMPARE(picture.geometry(), QRect(r.Left + 1, r.Top + 1, RectWidth(r) - 2, RectHeight(r) - 2));
}

// Stretch moves opposite edges apart by the first amount in x and the second in y, with negative
// amounts bringing them together: (3, -2) turns (0, 0)-(149, 49) into (-3, 2)-(152, 47). Nudge
// shifts all four edges. Both lay the picture at once, and neither touches the stored proportion,
// although 156 x 46 no longer matches 3.0.
void TestFrame::stretchAndNudgeKeepProportion()
{
    BoxFixture fx;
    TFrame& f = fx.box->Frame;
    f.ActiveHandle = 5;
    f.DragHandleTo(149, 0, false);
    QCOMPARE(f.AspectRatio, 3.0);

    fx.box->Stretch(3, -2);
    QCOMPARE(f.FrameRect, (EdgeRect{-3, 2, 152, 47}));
    fx.box->Nudge(-4, 7);
    QCOMPARE(f.FrameRect, (EdgeRect{-7, 9, 148, 54}));
    QCOMPARE(f.AspectRatio, 3.0);
    QCOMPARE(fx.picture->geometry(), QRect(-6, 10, 154, 44));

    // The next corner drag still uses the proportion of the side drag.
    f.ActiveHandle = 8;
    // The pointer is placed 299 right of the left edge, for a width of 300. At the kept 3.0 that
    // gives a bottom of 9 + 100 = 109; with the stretched frame's own ratio it would be lower in
    // the picture's shape and fail.
    f.DragHandleTo(-7 + 299, 0, false);
    QCOMPARE(f.FrameRect, (EdgeRect{-7, 9, 292, 109}));
}

void TestFrame::handleAt_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("handle");
    // Frame (30, 30)-(100, 100): M = 65, C = 65.
    QTest::newRow("1 inside") << QPoint(24, 24) << 1;
    QTest::newRow("1 last column") << QPoint(29, 29) << 1;
    QTest::newRow("1 right column is outside") << QPoint(30, 29) << 0;
    QTest::newRow("2") << QPoint(62, 24) << 2;
    QTest::newRow("2 right edge outside") << QPoint(68, 27) << 0;
    QTest::newRow("3") << QPoint(100, 24) << 3;
    QTest::newRow("3 last") << QPoint(105, 29) << 3;
    QTest::newRow("4") << QPoint(24, 62) << 4;
    QTest::newRow("5") << QPoint(103, 67) << 5;
    QTest::newRow("6") << QPoint(27, 100) << 6;
    QTest::newRow("7") << QPoint(67, 105) << 7;
    QTest::newRow("8") << QPoint(100, 100) << 8;
    QTest::newRow("8 bottom row outside") << QPoint(100, 106) << 0;
    QTest::newRow("frame inside") << QPoint(50, 50) << 0;
    QTest::newRow("far away") << QPoint(200, 0) << 0;
}

// Handles are drawn 7 pixels wide, but their last column and row do not count as a hit. Handle 1
// is drawn from 24 to 30 and answers from 24 to 29, so the frame's own corner at (30, 30) is not
// part of it.
void TestFrame::handleAt()
{
    QFETCH(QPoint, point);
    QFETCH(int, handle);
    InvertingCanvas canvas;
    TFrame f(&canvas);
    QCOMPARE(f.HandleAt(24, 24), 0); // nothing drawn yet: no handles
    f.Draw();
    QCOMPARE(f.HandleAt(point.x(), point.y()), handle);
}

void TestFrame::lastHandleWinsOnTinyFrame()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    // A 3 x 3 frame: handles 1, 2 and 3 overlap above it.
    f.SetFrameRect({10, 10, 12, 12});
    f.Draw();
    // (8, 5) lies in handle 1 (4..9), handle 2 (8..13 since M = 11) and not in 3 (12..17).
    QCOMPARE(f.HandleAt(8, 5), 2);
    // (12, 5) lies in handles 2 and 3.
    QCOMPARE(f.HandleAt(12, 5), 3);
}

// The inside follows the same rule as the handles: left and top edges belong to it, right and
// bottom do not, so x 99 shows the hand and x 100 the arrow. Opposite handles share a shape,
// because they stretch along the same line.
void TestFrame::cursorAt_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("shape");
    QTest::newRow("inside") << QPoint(30, 30) << int(Qt::PointingHandCursor);
    QTest::newRow("last inside") << QPoint(99, 99) << int(Qt::PointingHandCursor);
    QTest::newRow("right column") << QPoint(100, 50) << int(Qt::ArrowCursor);
    QTest::newRow("1") << QPoint(25, 25) << int(Qt::SizeFDiagCursor);
    QTest::newRow("8") << QPoint(102, 102) << int(Qt::SizeFDiagCursor);
    QTest::newRow("3") << QPoint(102, 25) << int(Qt::SizeBDiagCursor);
    QTest::newRow("6") << QPoint(25, 102) << int(Qt::SizeBDiagCursor);
    QTest::newRow("2") << QPoint(65, 25) << int(Qt::SizeVerCursor);
    QTest::newRow("7") << QPoint(65, 102) << int(Qt::SizeVerCursor);
    QTest::newRow("4") << QPoint(25, 65) << int(Qt::SizeHorCursor);
    QTest::newRow("5") << QPoint(102, 65) << int(Qt::SizeHorCursor);
    QTest::newRow("outside") << QPoint(5, 5) << int(Qt::ArrowCursor);
}

void TestFrame::cursorAt()
{
    QFETCH(QPoint, point);
    QFETCH(int, shape);
    InvertingCanvas canvas;
    TFrame f(&canvas);
    f.Draw();
    QCOMPARE(int(f.CursorAt(point.x(), point.y())), shape);
}

void TestFrame::drawInvertsEachOutlinePixelOnce()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    f.SetFrameRect({10, 20, 60, 50});
    f.Draw();
    // The frame outline and each 7 x 7 handle outline, combined by inversion: where a handle
    // touches the frame, the pixel is inverted twice and shows unchanged.
    QRegion expected = outlineOf(10, 20, 60, 50);
    // xored() does for regions what inverting does for pixels: a pixel covered by two outlines
    // drops out again. A union would wrongly expect the shared pixels to be inverted.
    for (const EdgeRect& h : FrameHandleRects(f.FrameRect))
        expected = expected.xored(outlineOf(h.Left, h.Top, h.Right, h.Bottom));
    QCOMPARE(canvas.inverted(), expected);
    // Spot checks: a plain side pixel is inverted, the inside is not, a handle corner is.
    QVERIFY(canvas.isInverted(QPoint(20, 20)));
    QVERIFY(canvas.isInverted(QPoint(60, 30)));
    QVERIFY(!canvas.isInverted(QPoint(30, 30)));
    QVERIFY(canvas.isInverted(QPoint(4, 14)));
    QVERIFY(!canvas.isInverted(QPoint(5, 15)));
    QCOMPARE(f.HandleRects, FrameHandleRects(f.FrameRect));
}

void TestFrame::drawTwiceRestores()
{
    // Outlines of one or two pixels still touch each pixel once.
    InvertingCanvas outline;
    outline.invertOutline(0, 0, 1, 0);
    QCOMPARE(outline.inverted(), QRegion(0, 0, 2, 1));
    outline.invertOutline(5, 5, 5, 7);
    QCOMPARE(outline.inverted(), QRegion(0, 0, 2, 1).united(QRegion(5, 5, 1, 3)));

    // Besides an ordinary frame this takes a two-pixel one, one with a negative edge and one whose
    // right and bottom lie before its left and top. Whatever is drawn for such a frame, the second
    // draw has to hit exactly the same pixels.
    for (const EdgeRect& r : {EdgeRect{30, 30, 100, 100}, EdgeRect{0, 0, 1, 0},
                              EdgeRect{-3, 4, 2, 40}, EdgeRect{10, 10, 5, 5}}) {
        InvertingCanvas canvas;
        TFrame f(&canvas);
        f.SetFrameRect(r);
        f.Draw();
        // Without this check a Draw that did nothing at all would pass the test for an empty
        // canvas below.
        QVERIFY(!canvas.inverted().isEmpty());
        f.Draw();
        QVERIFY2(canvas.inverted().isEmpty(), qPrintable(describe(r)));
    }
}

void TestFrame::hiddenFrameDrawsAndHitsNothing()
{
    InvertingCanvas canvas;
    TFrame f(&canvas);
    f.Draw();
    QCOMPARE(f.HandleAt(25, 25), 1);
    const QRegion shown = canvas.inverted();
    // Hiding only sets the state here. As Draw then does nothing, it can no longer remove the
    // outline that is already on the canvas, so a caller who wants it gone has to draw once more
    // before hiding or clear the canvas.
    f.HideFrame();
    QVERIFY(f.Hidden);
    QCOMPARE(f.HandleAt(25, 25), 0);
    f.Draw();
    QCOMPARE(canvas.inverted(), shown); // the outline on screen is not taken away
    // The inside of the frame still shows the hand.
    QCOMPARE(f.CursorAt(50, 50), Qt::PointingHandCursor);
    QCOMPARE(f.CursorAt(25, 25), Qt::ArrowCursor);
}

void TestFrame::dragRedrawsOutlineOnly()
{
    BoxFixture fx;
    TFrame& f = fx.box->Frame;
    // The drag goes by the distance from the starting point: from (10, 10) to (60, 40) is 50 right
    // and 30 down, so the frame lands at (50, 30)-(149, 79) with its size unchanged.
    f.StartDrag(10, 10);
    f.DragTo(60, 40, false);
    QCOMPARE(f.FrameRect, (EdgeRect{50, 30, 149, 79}));
    QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50));
    // Only the new outline shows: the old one was taken away first.
    QVERIFY(!fx.box->canvas().isInverted(QPoint(20, 0)));
    QVERIFY(fx.box->canvas().isInverted(QPoint(70, 30)));
    // No further distance is covered; the repeated position only serves to lay the picture at the
    // end of the drag.
    f.DragTo(60, 40, true);
    QCOMPARE(fx.picture->geometry(), QRect(51, 31, 98, 48));
}

void TestFrame::leftPressInsideMovesPictureOnRelease()
{
    BoxFixture fx;
    QSignalSpy downs(fx.box, &TFrameBox::mouseDown);
    press(fx.box, QPoint(10, 10));
    QCOMPARE(downs.count(), 1);
    QVERIFY(fx.box->Frame.Moving);
    QVERIFY(!fx.box->Frame.Resizing);
    moveTo(fx.box, QPoint(30, 15));
    // The second move is measured from the press at (10, 10) and not added to the first: 40 - 10 =
    // 30 and 25 - 10 = 15. Adding up both steps would put the frame at (50, 20).
    moveTo(fx.box, QPoint(40, 25));
    QCOMPARE(fx.box->Frame.FrameRect, (EdgeRect{30, 15, 129, 64}));
    QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50)); // not yet
    release(fx.box, QPoint(40, 25));
    QVERIFY(!fx.box->Frame.Moving);
    QCOMPARE(fx.picture->geometry(), QRect(31, 16, 98, 48));
    // Moves after the release do not drag any more.
    moveTo(fx.box, QPoint(200, 200), Qt::NoButton);
    QCOMPARE(fx.box->Frame.FrameRect, (EdgeRect{30, 15, 129, 64}));
}

void TestFrame::pressOnHandle_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Any of the three buttons can take hold of a handle, unlike the inside of the frame, which moves
// with the left button only. The held edge jumps to the pointer: the press is 2 pixels beyond the
// right edge, yet the move to 199 sets the edge to 199 and not to 197.
void TestFrame::pressOnHandle()
{
    QFETCH(int, button);
    const auto b = static_cast<Qt::MouseButton>(button);
    BoxFixture fx;
    // Handle 8 of frame (0, 0)-(99, 49) is (99, 49)-(105, 55).
    press(fx.box, QPoint(101, 51), b);
    QVERIFY(fx.box->Frame.Resizing);
    QVERIFY(!fx.box->Frame.Moving);
    QCOMPARE(fx.box->Frame.ActiveHandle, 8);
    moveTo(fx.box, QPoint(199, 80), b);
    QCOMPARE(fx.box->Frame.FrameRect, (EdgeRect{0, 0, 199, 100}));
    QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50));
    release(fx.box, QPoint(199, 80), b);
    QVERIFY(!fx.box->Frame.Resizing);
    QCOMPARE(fx.picture->geometry(), QRect(1, 1, 198, 99));
}

void TestFrame::rightPressInsideDoesNotMove()
{
    BoxFixture fx;
    press(fx.box, QPoint(10, 10), Qt::RightButton);
    QVERIFY(!fx.box->Frame.Moving);
    QVERIFY(!fx.box->Frame.Resizing);
    QCOMPARE(fx.box->Frame.ActiveHandle, 0);
    moveTo(fx.box, QPoint(50, 50), Qt::RightButton);
    release(fx.box, QPoint(50, 50), Qt::RightButton);
    QCOMPARE(fx.box->Frame.FrameRect, (EdgeRect{0, 0, 99, 49}));
    QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50));
}

// With Active off the box still takes the events but does nothing with them: no signals, no drag,
// no new cursor, and nothing passed on to the area below. Both an inside point and a point on
// handle 8 are tried, since they would start different actions.
void TestFrame::inactiveBoxSwallowsMouse()
{
    PressRecorder area;
    area.resize(300, 300);
    auto* picture = new QWidget(&area);
    picture->setGeometry(0, 0, 100, 50);
    auto* box = new TFrameBox(&area);
    box->setGeometry(0, 0, 300, 300);
    box->Attach(picture);
    box->Active = false;
    box->setCursor(Qt::WaitCursor);
    QSignalSpy downs(box, &TFrameBox::mouseDown);
    QSignalSpy moves(box, &TFrameBox::mouseMove);
    QSignalSpy ups(box, &TFrameBox::mouseUp);

    press(box, QPoint(10, 10));
    moveTo(box, QPoint(50, 50));
    release(box, QPoint(50, 50));
    press(box, QPoint(101, 51));
    moveTo(box, QPoint(199, 80));
    release(box, QPoint(199, 80));

    QCOMPARE(downs.count() + moves.count() + ups.count(), 0);
    QVERIFY(!box->Frame.Moving && !box->Frame.Resizing);
    QCOMPARE(box->Frame.ActiveHandle, 0);
    QCOMPARE(box->Frame.FrameRect, (EdgeRect{0, 0, 99, 49}));
    QCOMPARE(picture->geometry(), QRect(0, 0, 100, 50));
    QCOMPARE(box->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(area.presses, 0);

    // Switched on again it reacts.
    box->Active = true;
    press(box, QPoint(10, 10));
    QCOMPARE(downs.count(), 1);
    QVERIFY(box->Frame.Moving);
}

// CursorAt still answers with the hand inside a hidden frame, so it is the box that must leave its
// cursor alone while the frame is hidden. The wait cursor set beforehand would otherwise be
// replaced by either of the two moves.
void TestFrame::hiddenFrameKeepsCursor()
{
    BoxFixture fx;
    fx.box->HideFrame();
    fx.box->setCursor(Qt::WaitCursor);
    moveTo(fx.box, QPoint(10, 10), Qt::NoButton);
    moveTo(fx.box, QPoint(101, 51), Qt::NoButton);
    QCOMPARE(fx.box->cursor().shape(), Qt::WaitCursor);
    // A hidden frame has no handles to grab, but can still be moved from inside.
    press(fx.box, QPoint(101, 51));
    QVERIFY(!fx.box->Frame.Resizing);
}

void TestFrame::moveSetsCursor()
{
    BoxFixture fx;
    moveTo(fx.box, QPoint(10, 10), Qt::NoButton);
    QCOMPARE(fx.box->cursor().shape(), Qt::PointingHandCursor);
    moveTo(fx.box, QPoint(101, 51), Qt::NoButton);
    QCOMPARE(fx.box->cursor().shape(), Qt::SizeFDiagCursor);
    moveTo(fx.box, QPoint(200, 200), Qt::NoButton);
    QCOMPARE(fx.box->cursor().shape(), Qt::ArrowCursor);
}

// Plain arrows move the frame. Shift with left or up makes it one pixel smaller on two opposite
// sides, with right or down larger. Ctrl with left or up zooms in by one, with right or down out
// by one. Ctrl together with Shift or Alt counts as a plain arrow, as does Alt alone, and the
// keypad flag changes nothing in the rows that carry it.
void TestFrame::keyMove_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<EdgeRect>("expected");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    const int keypad = Qt::KeypadModifier;
    // From the frame (0, 0)-(99, 49) of a 100 x 50 picture.
    QTest::newRow("left") << int(Qt::Key_Left) << none << EdgeRect{-1, 0, 98, 49};
    QTest::newRow("up") << int(Qt::Key_Up) << none << EdgeRect{0, -1, 99, 48};
    QTest::newRow("right") << int(Qt::Key_Right) << none << EdgeRect{1, 0, 100, 49};
    QTest::newRow("down") << int(Qt::Key_Down) << none << EdgeRect{0, 1, 99, 50};
    QTest::newRow("keypad right") << int(Qt::Key_Right) << keypad << EdgeRect{1, 0, 100, 49};
    QTest::newRow("alt left") << int(Qt::Key_Left) << alt << EdgeRect{-1, 0, 98, 49};
    QTest::newRow("ctrl shift right")
        << int(Qt::Key_Right) << (ctrl | shift) << EdgeRect{1, 0, 100, 49};
    QTest::newRow("ctrl alt up") << int(Qt::Key_Up) << (ctrl | alt) << EdgeRect{0, -1, 99, 48};
    QTest::newRow("shift left") << int(Qt::Key_Left) << shift << EdgeRect{1, 0, 98, 49};
    QTest::newRow("shift up") << int(Qt::Key_Up) << shift << EdgeRect{0, 1, 99, 48};
    QTest::newRow("shift right") << int(Qt::Key_Right) << shift << EdgeRect{-1, 0, 100, 49};
    QTest::newRow("shift down") << int(Qt::Key_Down) << shift << EdgeRect{0, -1, 99, 50};
    QTest::newRow("shift keypad down")
        << int(Qt::Key_Down) << (shift | keypad) << EdgeRect{0, -1, 99, 50};
    QTest::newRow("ctrl left") << int(Qt::Key_Left) << ctrl << EdgeRect{-1, -1, 100, 50};
    QTest::newRow("ctrl up") << int(Qt::Key_Up) << ctrl << EdgeRect{-1, -1, 100, 50};
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << ctrl << EdgeRect{1, 1, 98, 50};
    QTest::newRow("ctrl down") << int(Qt::Key_Down) << ctrl << EdgeRect{1, 1, 98, 50};
    QTest::newRow("ctrl A") << int(Qt::Key_A) << ctrl << EdgeRect{0, 0, 99, 49};
    QTest::newRow("home") << int(Qt::Key_Home) << none << EdgeRect{0, 0, 99, 49};
    QTest::newRow("shift home") << int(Qt::Key_Home) << shift << EdgeRect{0, 0, 99, 49};
}

void TestFrame::keyMove()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(EdgeRect, expected);
    BoxFixture fx;
    fx.box->KeyMove(key, Qt::KeyboardModifiers(modifiers));
    const EdgeRect& r = fx.box->Frame.FrameRect;
    QVERIFY2(r == expected, qPrintable(describe(r)));
    // An unchanged frame means that the key was ignored, and then the picture must not be laid
    // either: that would shrink it from 100 x 50 to 98 x 48 at a keystroke without meaning.
    if (!(r == EdgeRect{0, 0, 99, 49}))
        QCOMPARE(fx.picture->geometry(),
                 QRect(r.Left + 1, r.Top + 1, RectWidth(r) - 2, RectHeight(r) - 2));
    else
        QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50));
    // Whatever happened, the outline on the box is drawn once, for the current frame.
    QVERIFY(fx.box->canvas().isInverted(QPoint(r.Left + 10, r.Top)));
    QVERIFY(fx.box->canvas().isInverted(QPoint(r.Left, r.Top + 10)));
}

// The box itself is hidden here, not just its frame. KeyMove has to go by this explicit hiding:
// the fixture is never shown, so a test of isVisible() would also refuse the keys that keyMove
// expects to work.
void TestFrame::keyMoveIgnoredWhileHidden()
{
    BoxFixture fx;
    fx.box->hide();
    fx.box->KeyMove(Qt::Key_Left, Qt::NoModifier);
    fx.box->KeyMove(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(fx.box->Frame.FrameRect, (EdgeRect{0, 0, 99, 49}));
    QCOMPARE(fx.picture->geometry(), QRect(0, 0, 100, 50));
}

void TestFrame::hideAllAndShowAll()
{
    BoxFixture fx;
    fx.box->HideAll();
    // isHidden() tells whether a widget was hidden itself, whatever its parent's state.
    // isVisible() would be false before and after, as the area is not on screen.
    QVERIFY(fx.box->isHidden());
    QVERIFY(fx.picture->isHidden());
    fx.box->ShowAll();
    QVERIFY(!fx.box->isHidden());
    QVERIFY(!fx.picture->isHidden());
}

void TestFrame::paintInvertsPixelsUnderOutline()
{
    // A white area under the box: the outline shows black, the inside stays white.
    QWidget area;
    area.resize(120, 120);
    area.setAutoFillBackground(true);
    QPalette pal = area.palette();
    pal.setColor(QPalette::Window, Qt::white);
    area.setPalette(pal);
    auto* box = new TFrameBox(&area);
    box->setGeometry(0, 0, 120, 120);
    box->Frame.SetFrameRect({20, 20, 80, 70});

    const QImage shot = area.grab().toImage();
    QCOMPARE(QColor(shot.pixel(30, 20)), QColor(Qt::black));
    // Where the top-middle handle touches the top side, the pixels are inverted twice.
    QCOMPARE(QColor(shot.pixel(50, 20)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(80, 40)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(50, 50)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(10, 10)), QColor(Qt::white));
    // A handle corner (handle 1 spans 14..20).
    QCOMPARE(QColor(shot.pixel(14, 14)), QColor(Qt::black));

    // After HideFrame the next rendering of the box leaves the outline out, so the white of the
    // area comes back where the top side was black.
    box->HideFrame();
    const QImage hidden = area.grab().toImage();
    QCOMPARE(QColor(hidden.pixel(30, 20)), QColor(Qt::white));
}

// Supplies main() with the application object that widgets need. The .moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
