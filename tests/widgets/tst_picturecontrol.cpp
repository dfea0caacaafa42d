/*
 * Grabs a coloured parent widget and compares single pixels to check what a PictureControl paints.
 * The painting tests put the control on a blue Backdrop, give it the 2 x 2 picture from
 * quadrants() and read points inside the enlarged pixels; blue at such a point means that the
 * control painted nothing there. Each read takes a new grab, so a setter called after show() must
 * already have taken effect by the next comparison. The size test works on a control without a
 * parent and never shows it.
 */
#include "PictureControl.h"

#include <QTest>

namespace {

// A parent with a known colour, so what the control leaves out can be seen.
struct Backdrop : QWidget
{
    // The palette's Window colour is painted only where the widget fills its own background, so
    // both the flag and the colour are set. At 60 x 60 the parent is larger than the controls
    // placed on it, which leaves blue around them.
    Backdrop()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::blue);
        setPalette(p);
        resize(60, 60);
    }
    // grab() renders the widget with its visible children. The point is used directly as an image
    // pixel, so widget and image coordinates must agree, as they do at a device pixel ratio of 1.
    QRgb at(QPoint p) { return grab().toImage().pixel(p); }
};

QImage quadrants()
{
    // Four different colours reveal a flipped or swapped axis, and none of them is the backdrop's
    // blue. The format has no alpha, so a gap in the drawing can only come from the control.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(255, 255, 255));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestPictureControl : public QObject
{
    Q_OBJECT

private slots:
    void stretchesThePictureToItsBounds()
    {
        Backdrop backdrop;
        // The parent deletes the control when the backdrop goes out of scope, so the tests never
        // delete it themselves.
        auto* control = new PictureControl(&backdrop);
        // Each picture pixel grows to a 10 x 10 block, with the borders between blocks at 20.
        // Points at 12 and 28 lie on either side of them, and (5, 5) lies outside the control.
        control->setGeometry(10, 10, 20, 20);
        control->setPicture(quadrants());
        backdrop.show();
        QCOMPARE(backdrop.at({12, 12}), qRgb(255, 0, 0));
        QCOMPARE(backdrop.at({28, 12}), qRgb(0, 255, 0));
        QCOMPARE(backdrop.at({12, 28}), qRgb(255, 255, 255));
        QCOMPARE(backdrop.at({28, 28}), qRgb(0, 0, 0));
        QCOMPARE(backdrop.at({5, 5}), qRgb(0, 0, 255));
    }

    void drawsUnscaledWithoutStretch()
    {
        Backdrop backdrop;
        auto* control = new PictureControl(&backdrop);
        control->setGeometry(10, 10, 20, 20);
        control->setStretch(false);
        control->setPicture(quadrants());
        backdrop.show();
        // The picture keeps its size at the control's top-left corner, so (11, 10) is picture
        // pixel (1, 0). (15, 15) is still inside the control but beyond the 2 x 2 picture, so the
        // parent shows.
        QCOMPARE(backdrop.at({11, 10}), qRgb(0, 255, 0));
        QCOMPARE(backdrop.at({11, 11}), qRgb(0, 0, 0));
        QCOMPARE(backdrop.at({15, 15}), qRgb(0, 0, 255));
    }

    void leavesOutTheTransparentColour_data()
    {
        QTest::addColumn<bool>("setColour");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QPoint>("leftOut");
        QTest::addColumn<QRgb>("ownColour");
        // Without a set colour the bottom-left pixel's colour (white here) is left out.
        QTest::newRow("bottom-left pixel")
            << false << QRgb(0) << QPoint(12, 28) << qRgb(255, 255, 255);
        QTest::newRow("set colour") << true << qRgb(0, 255, 0) << QPoint(28, 12) << qRgb(0, 255, 0);
    }
    void leavesOutTheTransparentColour()
    {
        QFETCH(bool, setColour);
        QFETCH(QRgb, colour);
        QFETCH(QPoint, leftOut);
        QFETCH(QRgb, ownColour);
        Backdrop backdrop;
        auto* control = new PictureControl(&backdrop);
        control->setGeometry(10, 10, 20, 20);
        control->setPicture(quadrants());
        // The colour is set while transparency is still off; the first comparison below proves
        // that it changes nothing by itself.
        if (setColour)
            control->setTransparentColor(colour);
        backdrop.show();
        QCOMPARE(backdrop.at(leftOut), ownColour); // shown until transparency is on
        control->setTransparent(true);
        QCOMPARE(backdrop.at(leftOut), qRgb(0, 0, 255));
        // Red and black are left out by neither row, so these two points must stay painted.
        QCOMPARE(backdrop.at({12, 12}), qRgb(255, 0, 0));
        QCOMPARE(backdrop.at({28, 28}), qRgb(0, 0, 0));
    }

    void followsThePictureChange()
    {
        Backdrop backdrop;
        auto* control = new PictureControl(&backdrop);
        control->setGeometry(0, 0, 10, 10);
        // Transparency and its colour are set before there is a picture and must still apply to
        // the one that arrives later.
        control->setTransparent(true);
        control->setTransparentColor(qRgb(255, 0, 0));
        control->setPicture(quadrants());
        backdrop.show();
        QCOMPARE(backdrop.at({2, 2}), qRgb(0, 0, 255));
        // The pixel is changed in the control's own image, past its setters, so pictureChanged()
        // has to announce it. The new colour no longer equals the transparent red and is therefore
        // painted.
        control->picture().setPixel(0, 0, qRgb(9, 9, 9));
        control->pictureChanged();
        QCOMPARE(backdrop.at({2, 2}), qRgb(9, 9, 9));
    }

    // A picture as drawn made ahead is drawn while the transparent colour stays and no edge
    // alpha is set; otherwise the control draws its picture itself again.
    void drawsThePictureMadeAheadWhileItHolds()
    {
        Backdrop backdrop;
        auto* control = new PictureControl(&backdrop);
        control->setGeometry(0, 0, 20, 20);
        control->setTransparent(true);
        control->setTransparentColor(qRgb(255, 0, 0));
        QImage marked = quadrants();
        // This one pixel differs from the real picture and tells which image was drawn: (15, 2)
        // shows grey 7 for the one made ahead and green for the control's own drawing.
        marked.setPixel(1, 0, qRgb(7, 7, 7));
        const QImage ahead = PictureControl::maskPicture(marked, qRgb(255, 0, 0), QImage());
        control->setPicture(quadrants(), ahead);
        backdrop.show();
        QCOMPARE(backdrop.at({15, 2}), qRgb(7, 7, 7));
        QCOMPARE(backdrop.at({2, 2}), qRgb(0, 0, 255));

        control->setTransparentColor(qRgb(0, 0, 0));
        QCOMPARE(backdrop.at({15, 2}), qRgb(0, 255, 0));
        QCOMPARE(backdrop.at({15, 15}), qRgb(0, 0, 255));

        // Both the colour and the picture are set again so that the picture made ahead is valid
        // before the edge alpha comes in. The alpha is 255 throughout, so only the way of drawing
        // changes.
        control->setTransparentColor(qRgb(255, 0, 0));
        control->setPicture(quadrants(), ahead);
        QImage alpha(2, 2, QImage::Format_Alpha8);
        alpha.fill(255);
        control->setEdgeAlpha(alpha);
        QCOMPARE(backdrop.at({15, 2}), qRgb(0, 255, 0));

        // One of another size than the picture is not taken.
        control->setEdgeAlpha(QImage());
        control->setPicture(quadrants(), ahead.scaled(4, 4));
        QCOMPARE(backdrop.at({15, 2}), qRgb(0, 255, 0));
    }

    void followsOrKeepsItsSize()
    {
        PictureControl control;
        control.resize(228, 314);
        control.setPicture(quadrants());
        QCOMPARE(control.size(), QSize(228, 314));
        control.setAutoSize(true);
        QCOMPARE(control.size(), QSize(2, 2));
        // The pixels are left unset, since only the size of this picture matters.
        control.setPicture(QImage(30, 40, QImage::Format_RGB32));
        QCOMPARE(control.size(), QSize(30, 40));
        control.setAutoSize(false);
        control.resize(60, 80);
        control.setPicture(quadrants());
        QCOMPARE(control.size(), QSize(60, 80));
    }

    void showsAndHides()
    {
        Backdrop backdrop;
        auto* control = new PictureControl(&backdrop);
        control->setGeometry(0, 0, 20, 20);
        control->setPicture(quadrants());
        backdrop.show();
        QCOMPARE(backdrop.at({2, 2}), qRgb(255, 0, 0));
        // A hidden child is left out of the parent's grab; showing it again must bring back the
        // same picture without another setPicture().
        control->hide();
        QCOMPARE(backdrop.at({2, 2}), qRgb(0, 0, 255));
        control->show();
        QCOMPARE(backdrop.at({2, 2}), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(TestPictureControl)
#include "tst_picturecontrol.moc"
