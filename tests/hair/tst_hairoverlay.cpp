#include "FrameControls.h"
#include "HairOverlay.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "TFrameBox.h"

#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

// The value a pixel takes once all three channels pass the threshold, and so the colour key for
// the usual light background.
const QRgb kWhite = qRgb(255, 255, 255);

// An 8 x 8 hairstyle on a near-white background with one test pixel at (1, 1).
QImage hairstyle(QRgb testPixel, QRgb background = qRgb(230, 240, 250))
{
    // All channels of the default background exceed 180, so it thresholds to white and pixel (5,
    // 5) yields a white key. The grey pixel at (2, 2) stays below the threshold and gives the tint
    // tests a fixed point to measure from.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(background);
    image.setPixel(1, 1, testPixel);
    image.setPixel(2, 2, qRgb(100, 100, 100));
    return image;
}

// Delivers the event synchronously, so its effects can be checked on the next line without running
// the event loop. The position is in widget coordinates; the global one is derived from it because
// the event carries both.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void pressButton(QWidget* b)
{
    sendMouse(b, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
}
// By Qt's convention the button set describes the state after the event, so a release names the
// left button as its cause but reports no buttons held. Passing a point outside the widget gives a
// release that is not a click.
void releaseButton(QWidget* b, QPoint at = QPoint(3, 3))
{
    sendMouse(b, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A face view with the overlay attached and a folder for hairstyle files.
struct Fixture
{
    // Members are destroyed in reverse order, so the overlay goes first, while the face view and
    // panel it was attached to still exist. Keep it declared last.
    QTemporaryDir dir;
    PictureView face;
    FrameControlsPanel panel;
    HairOverlay overlay;

    Fixture()
    {
        // The reset at the end gives the hair the bounds (0, 0, 228, 314), the starting point for
        // the rectangles in the frame tests. The view is made larger than the picture, and the
        // dark face colour stays distinct from hair and white in the screen tests.
        QImage picture(228, 314, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        face.setPicture(picture);
        face.resize(260, 340);
        overlay.AttachFaceView(&face);
        overlay.ConnectFrameButtons(&panel);
        overlay.ResetHairRect();
    }

    // The format is passed explicitly instead of being derived from the name, so a real bitmap can
    // be stored under a name such as "002.png". A failed write gives a warning and the path is
    // still returned.
    QString save(const QString& name, const QImage& image, const char* format = "BMP")
    {
        const QString path = dir.filePath(name);
        if (!image.save(path, format))
            qWarning("could not write %s", qPrintable(path));
        return path;
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // Reads the picture held by the control, after threshold and tint but before the colour key or
    // soft edges come into play. What reaches the screen has to be checked with a grab.
    QRgb shown(int x, int y) const { return overlay.ImageHair->picture().pixel(x, y); }
    QRect hair() const { return overlay.ImageHair->geometry(); }
};

} // namespace

class TestHairOverlay : public QObject
{
    Q_OBJECT

private slots:
    void fileTypes_data();
    void fileTypes();
    void overlayLivesOnTheFaceView();

    void hairPixels_data();
    void hairPixels();
    void transparentColourIsThresholdedPixel55();
    void tinyPictureGetsWhiteKey();
    void pictureWithAlphaIsLaidOnWhite();
    void tintsNeverAccumulate();
    void whiteHairShowsTheFace();
    void softEdgeAlpha();
    void softEdgesOnScreen();
    void readAheadShowsWhatALoadShows_data();
    void readAheadShowsWhatALoadShows();

    void refusedFilesKeepPreviousHairstyle_data();
    void refusedFilesKeepPreviousHairstyle();
    void newHairstyleKeepsPlace();
    void readAheadIsTakenOnceForItsFile();
    void acceptedExtensions_data();
    void acceptedExtensions();

    void buttonsAtTheirPlaces();
    void frameButtonSteps_data();
    void frameButtonSteps();
    void heldButtonStepsPerTickPlusOne();
    void releaseOffTheButtonEndsHoldWithoutStep();
    void resetThenStep();
    void hideAllHidesHair();
};

// The extension is compared without regard to case and is taken from the last dot of the file name
// itself. A dot in a folder name does not count, and "x.jpg.png" is judged as png. The longer
// spelling "jpeg" is refused although "jpg" is accepted.
void TestHairOverlay::fileTypes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("jpg") << "a/001.jpg" << true;
    QTest::newRow("JPG") << "a/001.JPG" << true;
    QTest::newRow("bmp") << "x.bmp" << true;
    QTest::newRow("tif") << "x.tif" << true;
    QTest::newRow("tiff") << "x.tiff" << true;
    QTest::newRow("Tiff") << "x.TiFf" << true;
    QTest::newRow("jpeg") << "x.jpeg" << false;
    QTest::newRow("jpe") << "x.jpe" << false;
    QTest::newRow("png") << "x.png" << false;
    QTest::newRow("none") << "x" << false;
    QTest::newRow("dot in folder") << "a.jpg/x" << false;
    QTest::newRow("only last extension") << "x.jpg.png" << false;
}

void TestHairOverlay::fileTypes()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(IsHairstyleFileType(path), accepted);
}

void TestHairOverlay::overlayLivesOnTheFaceView()
{
    Fixture fx;
    QCOMPARE(fx.overlay.ImageHair->parentWidget(), fx.face.overlayParent());
    QCOMPARE(fx.overlay.FrameBoxHair->parentWidget(), fx.face.overlayParent());
    // The frame box lies above the picture and fills the view, also after a resize.
    const QObjectList children = fx.face.overlayParent()->children();
    // Siblings created or raised later lie above earlier ones, and the order of children()
    // reflects this, so a higher index means nearer to the viewer.
    QVERIFY(children.indexOf(fx.overlay.FrameBoxHair) > children.indexOf(fx.overlay.ImageHair));
    QCOMPARE(fx.overlay.FrameBoxHair->geometry(), fx.face.overlayParent()->rect());
    fx.face.resize(300, 400);
    QCOMPARE(fx.overlay.FrameBoxHair->geometry(), fx.face.overlayParent()->rect());
    QVERIFY(fx.overlay.ImageHair->stretch());
    QVERIFY(fx.overlay.ImageHair->transparent());
    // The timer sets the pace of a held button, ten steps a second, and must be idle until a
    // button is pressed.
    QCOMPARE(fx.overlay.TimerFrame->interval(), 100);
    QVERIFY(!fx.overlay.TimerFrame->isActive());
}

// The threshold works per channel and comes before the tint, with 181 the lowest value turned into
// 255. For (200, 150, 181) it gives (255, 150, 255); adding (60, 40, 20) and clamping at 255 gives
// (255, 190, 255). A pixel is left out only if all three channels end at 255, which is why that
// one still shows.
void TestHairOverlay::hairPixels_data()
{
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<bool>("transparent");
    // With the default tint red 60, green 40, blue 20.
    QTest::newRow("one channel at 181") << qRgb(200, 150, 181) << qRgb(255, 190, 255) << false;
    QTest::newRow("180 unchanged") << qRgb(180, 180, 180) << qRgb(240, 220, 200) << false;
    QTest::newRow("dark hair") << qRgb(100, 100, 100) << qRgb(160, 140, 120) << false;
    QTest::newRow("white") << kWhite << kWhite << true;
    QTest::newRow("near white") << qRgb(181, 181, 181) << kWhite << true;
    QTest::newRow("tint clamps") << qRgb(0, 250, 0) << qRgb(60, 255, 20) << false;
}

void TestHairOverlay::hairPixels()
{
    QFETCH(QRgb, pixel);
    QFETCH(QRgb, expected);
    QFETCH(bool, transparent);
    Fixture fx;
    fx.overlay.LoadHairstyle(fx.save("000.bmp", hairstyle(pixel)));
    QCOMPARE(fx.shown(1, 1), expected);
    QCOMPARE(fx.overlay.hairTransparentColor(), kWhite);
    QCOMPARE(*fx.overlay.ImageHair->transparentColor(), kWhite);
    // The key is white here, so whether the pixel is left out comes down to whether its final
    // colour equals white exactly.
    QCOMPARE(fx.shown(1, 1) == fx.overlay.hairTransparentColor(), transparent);
    // The undo state is the thresholded, untinted picture.
    const QRgb untinted = fx.overlay.undoState().pixel(1, 1);
    QCOMPARE(qRed(untinted), qRed(pixel) > 180 ? 255 : qRed(pixel));
    QCOMPARE(qGreen(untinted), qGreen(pixel) > 180 ? 255 : qGreen(pixel));
    QCOMPARE(qBlue(untinted), qBlue(pixel) > 180 ? 255 : qBlue(pixel));
}

void TestHairOverlay::transparentColourIsThresholdedPixel55()
{
    Fixture fx;
    // A tinted background: the colour left out is the thresholded one, before the tint.
    fx.overlay.LoadHairstyle(fx.save("000.bmp", hairstyle(kWhite, qRgb(190, 170, 250))));
    // From (190, 170, 250) red and blue pass the threshold and green does not, giving (255, 170,
    // 255). The default tint then lifts the green of the displayed pixel to 210, while the key
    // keeps 170.
    QCOMPARE(fx.overlay.hairTransparentColor(), qRgb(255, 170, 255));
    QCOMPARE(fx.shown(5, 5), qRgb(255, 210, 255));
    // Pure white hair stays white after any tint and is left out only if the key is white.
    QVERIFY(fx.shown(1, 1) != fx.overlay.hairTransparentColor());
}

// A hairstyle from another program may carry an alpha channel: its clear parts are the white
// background, so the colour left out is white and black hair keeps showing, tinted.
void TestHairOverlay::pictureWithAlphaIsLaidOnWhite()
{
    Fixture fx;
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 255));
    picture.setPixel(15, 2, qRgba(100, 100, 100, 255));
    fx.overlay.LoadHairstyle(fx.save("000.tif", picture, "TIFF"));
    QCOMPARE(fx.overlay.ImageHair->picture().format(), QImage::Format_RGB32);
    QCOMPARE(fx.overlay.hairTransparentColor(), kWhite);
    QCOMPARE(fx.shown(5, 5), kWhite);
    QCOMPARE(fx.shown(3, 15), qRgb(60, 40, 20));    // black hair, tinted
    QCOMPARE(fx.shown(15, 2), qRgb(160, 140, 120)); // grey hair, tinted
}

void TestHairOverlay::tinyPictureGetsWhiteKey()
{
    Fixture fx;
    // With five columns, numbered 0 to 4, there is no pixel (5, 5) to take the key from, even
    // though the nine rows would be enough. White is used instead, and the picture is still
    // tinted: 50 becomes 110, 90 and 70.
    QImage tiny(5, 9, QImage::Format_RGB32);
    tiny.fill(qRgb(50, 50, 50));
    fx.overlay.LoadHairstyle(fx.save("tiny.bmp", tiny));
    QCOMPARE(fx.overlay.ImageHair->picture().size(), QSize(5, 9));
    QCOMPARE(fx.overlay.hairTransparentColor(), kWhite);
    QCOMPARE(fx.shown(0, 0), qRgb(110, 90, 70));
}

// Each tint is applied to the untinted undo picture, not to the one on display. The grey 100 pixel
// with red 30, green 10, blue 5 must give (130, 110, 105); starting from the displayed (160, 140,
// 120) would give (190, 150, 125). Applying the same tint twice and then a zero tint shows that
// the original values are still available.
void TestHairOverlay::tintsNeverAccumulate()
{
    Fixture fx;
    fx.overlay.LoadHairstyle(fx.save("000.bmp", hairstyle(qRgb(170, 170, 170))));
    QCOMPARE(fx.shown(2, 2), qRgb(160, 140, 120));

    fx.overlay.ApplyTint({/*Blue*/ 5, /*Green*/ 10, /*Red*/ 30});
    QCOMPARE(fx.shown(2, 2), qRgb(130, 110, 105));
    fx.overlay.ApplyTint({5, 10, 30});
    QCOMPARE(fx.shown(2, 2), qRgb(130, 110, 105));
    fx.overlay.ApplyTint({0, 0, 0});
    QCOMPARE(fx.shown(2, 2), qRgb(100, 100, 100));
    QCOMPARE((fx.overlay.Hair.Tint), (HairTint{0, 0, 0}));

    // A tint that turns light hair pure white makes it transparent too.
    fx.overlay.ApplyTint({100, 100, 100});
    QCOMPARE(fx.shown(1, 1), kWhite);
    QCOMPARE(fx.shown(1, 1), fx.overlay.hairTransparentColor());

    // The next hairstyle is loaded with the tint now in force.
    fx.overlay.LoadHairstyle(fx.save("001.bmp", hairstyle(qRgb(10, 20, 30))));
    QCOMPARE(fx.shown(1, 1), qRgb(110, 120, 130));
}

// The hairstyle has the same size as the reset hair rectangle, so picture and control coordinates
// match one to one and no scaling blurs the sampled pixels. The block at (100, 150) shows (60, 40,
// 20) plus the default tint, and the light area at (10, 10) lets the face colour through.
void TestHairOverlay::whiteHairShowsTheFace()
{
    Fixture fx;
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240)); // thresholded to white, left out
    for (int y = 100; y < 200; ++y)
        for (int x = 50; x < 150; ++x)
            image.setPixel(x, y, qRgb(60, 40, 20));
    fx.overlay.LoadHairstyle(fx.save("000.bmp", image));
    fx.face.show();
    const QImage shot = fx.face.overlayParent()->grab().toImage();
    const QPoint hairAt = fx.overlay.ImageHair->mapTo(fx.face.overlayParent(), QPoint(100, 150));
    QCOMPARE(shot.pixel(hairAt), qRgb(120, 80, 40));
    const QPoint faceAt = fx.overlay.ImageHair->mapTo(fx.face.overlayParent(), QPoint(10, 10));
    QCOMPARE(shot.pixel(faceAt), qRgb(10, 20, 30));
}

// A block of hair on white running off the top, right and bottom of the picture. In the lower
// rows the photograph has a half-covered pixel two to the left of the block, which the
// threshold whitens.
void TestHairOverlay::softEdgeAlpha()
{
    QImage original(24, 16, QImage::Format_RGB32);
    original.fill(kWhite);
    for (int y = 0; y < 16; ++y) {
        for (int x = 6; x < 24; ++x)
            original.setPixel(x, y, qRgb(60, 60, 60));
        // The value 200 is above the threshold, so this pixel turns white in the thresholded copy
        // and survives only in the original. That is why the alpha is computed from both pictures.
        if (y >= 8)
            original.setPixel(4, y, qRgb(200, 200, 200));
    }
    QImage thresholded = original;
    PixelOps::threshold(thresholded, kHairThreshold);
    QCOMPARE(thresholded.pixel(4, 12), kWhite);
    const QImage alpha = SoftHairEdgeAlpha(original, thresholded, kWhite);
    QCOMPARE(alpha.size(), original.size());
    // The alpha picture holds one byte per pixel, read straight from the scan line: 0 shows the
    // face alone and 255 the hair alone.
    auto at = [&](int x, int y) { return int(alpha.constScanLine(y)[x]); };
    // Row 3 lies in the upper part without the half-covered pixel and row 12 in the lower part
    // with it, both well away from the change at row 8. The row's values are gathered as text so
    // that a failure prints the whole fade.
    for (int y : {3, 12}) {
        QString row;
        for (int x = 0; x < 24; ++x)
            row += QString::number(at(x, y)) + ' ';
        // Far from the hair nothing; across the edge the alpha rises over two pixels; the hair
        // itself is whole.
        for (int x = 0; x < 4; ++x)
            QVERIFY2(at(x, y) == 0, qPrintable(row));
        // Columns 4 and 5 are the two just outside the block, which starts at column 6, so the
        // alpha must grow towards the hair without reaching full cover.
        QVERIFY2(0 < at(4, y) && at(4, y) < at(5, y) && at(5, y) < 255, qPrintable(row));
        for (int x = 6; x < 24; ++x)
            QVERIFY2(at(x, y) == 255, qPrintable(row));
    }
    // The half-covered pixel of the photograph lets less of the face through.
    QVERIFY(at(4, 12) > at(4, 3));
    // Only pictures the overlay thresholds get a fade.
    QVERIFY(SoftHairEdgeAlpha(original, thresholded.convertToFormat(QImage::Format_ARGB32), kWhite)
                .isNull());
}

void TestHairOverlay::softEdgesOnScreen()
{
    Fixture fx;
    const QRgb face = qRgb(10, 20, 30);
    // The hair covers columns 50 to 149, so at height 150 column 50 is its left edge and 49, 48
    // and 47 lie one, two and three pixels outside. The tinted hair is (160, 120, 80), above the
    // face's (10, 20, 30) in every channel, which the strict comparison below depends on.
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    for (int y = 100; y < 200; ++y)
        for (int x = 50; x < 150; ++x)
            image.setPixel(x, y, qRgb(100, 80, 60));
    fx.overlay.LoadHairstyle(fx.save("000.bmp", image));
    fx.face.show();
    auto shot = [&] { return fx.face.overlayParent()->grab().toImage(); };
    auto place = [&](int x, int y) {
        return fx.overlay.ImageHair->mapTo(fx.face.overlayParent(), QPoint(x, y));
    };
    // The grab taken before soft edges are turned on is kept as the reference for the exact colour
    // key and compared again at the end.
    const QImage hard = shot();
    const QRgb hair = hard.pixel(place(100, 150));
    QCOMPARE(hair, qRgb(160, 120, 80));
    QCOMPARE(hard.pixel(place(50, 150)), hair);
    QCOMPARE(hard.pixel(place(49, 150)), face);

    fx.overlay.SetSoftEdges(true);
    const QImage soft = shot();
    // Outside the hair the face takes on some of the hair's colour, less farther out; the
    // hair and the face beyond are as they were.
    auto between = [&](QRgb c, QRgb from, QRgb to) {
        return qRed(c) > qRed(from) && qRed(c) < qRed(to) && qGreen(c) > qGreen(from) &&
               qGreen(c) < qGreen(to) && qBlue(c) > qBlue(from) && qBlue(c) < qBlue(to);
    };
    const QRgb outer = soft.pixel(place(49, 150));
    QVERIFY(between(outer, face, hair));
    QVERIFY(between(soft.pixel(place(48, 150)), face, outer));
    QCOMPARE(soft.pixel(place(47, 150)), face);
    QCOMPARE(soft.pixel(place(50, 150)), hair);
    QCOMPARE(soft.pixel(place(100, 150)), hair);
    QCOMPARE(soft.pixel(place(10, 10)), face);

    // A tint changes the colour, not the fade.
    const QImage alpha = fx.overlay.ImageHair->edgeAlpha();
    fx.overlay.ApplyTint({0, 0, 0});
    QCOMPARE(fx.overlay.ImageHair->edgeAlpha(), alpha);
    QVERIFY(between(shot().pixel(place(49, 150)), face, qRgb(100, 80, 60)));

    // Off again: the exact colour key.
    fx.overlay.ApplyTint({20, 40, 60});
    fx.overlay.SetSoftEdges(false);
    QCOMPARE(shot(), hard);
}

void TestHairOverlay::readAheadShowsWhatALoadShows_data()
{
    QTest::addColumn<bool>("newTint");
    QTest::addColumn<bool>("softEdges");
    QTest::newRow("as read ahead") << false << false;
    QTest::newRow("tint changed since") << true << false;
    QTest::newRow("soft edges turned on since") << false << true;
}

// What is made ahead (thresholded, tinted, drawn) is what the load makes itself, also when the
// tint or the soft edges changed between the read ahead and the load.
void TestHairOverlay::readAheadShowsWhatALoadShows()
{
    QFETCH(bool, newTint);
    QFETCH(bool, softEdges);
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    for (int y = 60; y < 250; ++y)
        for (int x = 40 + y % 7; x < 180 - y % 5; ++x)
            image.setPixel(x, y, qRgb(90 + x % 60, 70 + y % 50, 40 + (x + y) % 30));
    auto screen = [&](bool ahead) {
        Fixture fx;
        const QString path = fx.save("000.bmp", image);
        fx.face.show();
        if (ahead) {
            fx.overlay.ReadAhead(path);
            QThreadPool::globalInstance()->waitForDone();
        }
        if (newTint)
            fx.overlay.Hair.Tint = {5, 90, 30};
        fx.overlay.SetSoftEdges(softEdges);
        fx.overlay.LoadHairstyle(path);
        return fx.face.overlayParent()->grab().toImage();
    };
    const QImage loaded = screen(false);
    QCOMPARE(screen(true), loaded);
    // The tint is seen: the hair is not the colour of the file.
    QVERIFY(loaded.pixel(110, 150) != image.pixel(110, 150));
}

// The content column tells the test what to create: "bmp" a valid bitmap under the given name,
// "dir" a folder, null nothing, and other bytes a file with exactly those bytes. An empty array is
// not null, so "empty jpg" yields a file of zero length while "missing" yields none. The bitmap
// rows could be decoded, so it is their extension that gets them refused.
void TestHairOverlay::refusedFilesKeepPreviousHairstyle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << "missing.jpg" << QByteArray();
    QTest::newRow("jpeg") << "002.jpeg" << QByteArray("bmp");
    QTest::newRow("png") << "002.png" << QByteArray("bmp");
    QTest::newRow("undecodable jpg") << "002.jpg" << QByteArray("not a picture at all");
    QTest::newRow("empty jpg") << "003.jpg" << QByteArray("");
    QTest::newRow("folder") << "folder.jpg" << QByteArray("dir");
    QTest::newRow("empty name") << "" << QByteArray();
}

void TestHairOverlay::refusedFilesKeepPreviousHairstyle()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    Fixture fx;
    fx.overlay.LoadHairstyle(fx.save("000.bmp", hairstyle(qRgb(0, 0, 0))));
    // The first step makes the frame take the picture's bounds and lays the picture one pixel
    // inside, giving (2, 1, 226, 312). Doing it before the refused load lets the last check tell
    // whether the frame was disturbed.
    fx.overlay.b1Click(3);
    const QImage before = fx.overlay.ImageHair->picture();
    const QImage undo = fx.overlay.undoState();
    const QRect bounds = fx.hair();

    QString path;
    if (content == "bmp")
        path = fx.save(name, hairstyle(qRgb(90, 90, 90)), "BMP");
    else if (content == "dir")
        path = (QDir(fx.dir.path()).mkdir(name), fx.dir.filePath(name));
    else if (!content.isNull())
        path = fx.write(name, content);
    else if (!name.isEmpty())
        path = fx.dir.filePath(name);
    fx.overlay.LoadHairstyle(path);

    QCOMPARE(fx.overlay.ImageHair->picture(), before);
    QCOMPARE(fx.overlay.undoState(), undo);
    QCOMPARE(fx.hair(), bounds);
    // The name is recorded even when the file is refused, so it does not prove that this file is
    // the one on display.
    QCOMPARE(fx.overlay.Hair.FileName, path);
    // The frame still follows the picture as it was.
    fx.overlay.b1Click(3);
    // A further step moves the picture by one pixel and keeps its size. Had the refused load made
    // the frame take the bounds anew, the picture would have lost two pixels in width and height.
    QCOMPARE(fx.hair(), bounds.translated(1, 0));
}

// Loading replaces the pixels but not the rectangle, though it does make the frame take the
// picture's bounds anew. From (0, 2, 228, 312) the frame is (0, 2)-(227, 313); one step down gives
// (0, 3)-(227, 314), and the picture one pixel inside it is (1, 4, 226, 310).
void TestHairOverlay::newHairstyleKeepsPlace()
{
    Fixture fx;
    fx.overlay.LoadHairstyle(fx.save("000.bmp", hairstyle(qRgb(0, 0, 0))));
    fx.overlay.b5Click(7);
    fx.overlay.b1Click(4);
    const QRect placed = fx.hair();
    QCOMPARE(placed, QRect(0, 2, 228, 312)); // wider by two, then one down
    fx.overlay.LoadHairstyle(fx.save("001.bmp", hairstyle(qRgb(50, 0, 0))));
    QCOMPARE(fx.hair(), placed);
    // The frame took the new picture's bounds: the next step loses two pixels again.
    fx.overlay.b1Click(4);
    QCOMPARE(fx.hair(), QRect(1, 4, 226, 310));
}

void TestHairOverlay::readAheadIsTakenOnceForItsFile()
{
    Fixture fx;
    const QRgb first = qRgb(10, 20, 30);
    const QRgb changed = qRgb(100, 50, 25);
    const QRgb other = qRgb(40, 40, 40);
    const QString a = fx.save("000.bmp", hairstyle(first));
    const QString b = fx.save("001.bmp", hairstyle(other));
    auto untinted = [&fx] { return fx.overlay.undoState().pixel(1, 1); };

    // Read ahead for the file asked for: its picture is the one read ahead, even when the
    // file has changed since, and only the first time.
    fx.overlay.ReadAhead(a);
    QThreadPool::globalInstance()->waitForDone();
    fx.save("000.bmp", hairstyle(changed));
    fx.overlay.LoadHairstyle(a);
    QCOMPARE(untinted(), first);
    QCOMPARE(fx.overlay.Hair.FileName, a);
    fx.overlay.LoadHairstyle(a);
    QCOMPARE(untinted(), changed);

    // Read ahead for another file: the file asked for is read, and the read ahead is gone.
    fx.overlay.ReadAhead(a);
    QThreadPool::globalInstance()->waitForDone();
    fx.save("000.bmp", hairstyle(first));
    fx.overlay.LoadHairstyle(b);
    QCOMPARE(untinted(), other);
    fx.overlay.LoadHairstyle(a);
    QCOMPARE(untinted(), first);

    // A read ahead of a file that is missing when asked for leaves the hairstyle shown.
    const QString gone = fx.save("002.bmp", hairstyle(changed));
    fx.overlay.ReadAhead(gone);
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(QFile::remove(gone));
    fx.overlay.LoadHairstyle(gone);
    QCOMPARE(untinted(), first);
}

// Names in mixed case are loaded from real files here, so the decoder is exercised as well as the
// check on the extension.
void TestHairOverlay::acceptedExtensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("JPG") << "001.JPG"
                         << "JPG";
    QTest::newRow("jpg") << "001.jpg"
                         << "JPG";
    QTest::newRow("tiff") << "001.tiff"
                          << "TIFF";
    QTest::newRow("Bmp") << "001.Bmp"
                         << "BMP";
}

void TestHairOverlay::acceptedExtensions()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    Fixture fx;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(30, 30, 30));
    const QString path = fx.save(name, image, qPrintable(format));
    QVERIFY(QFileInfo::exists(path));
    fx.overlay.LoadHairstyle(path);
    QCOMPARE(fx.overlay.ImageHair->picture().size(), QSize(16, 16));
    const QRgb p = fx.shown(8, 8);
    // Grey 30 plus the default tint is (90, 70, 50). The tolerance of three per channel allows for
    // the loss in JPEG compression.
    QVERIFY2(qAbs(qRed(p) - 90) <= 3 && qAbs(qGreen(p) - 70) <= 3 && qAbs(qBlue(p) - 50) <= 3,
             qPrintable(QColor(p).name()));
}

// The list order matters beyond the layout: button i carries tag i + 1, and the step tests look a
// button up at index tag - 1.
void TestHairOverlay::buttonsAtTheirPlaces()
{
    FrameControlsPanel panel;
    const QList<QRect> places = {{5, 143, 26, 81},   {116, 9, 65, 27}, {264, 143, 25, 78},
                                 {113, 353, 73, 22}, {4, 50, 26, 36},  {4, 90, 26, 40},
                                 {44, 10, 30, 26},   {75, 9, 34, 27},  {8, 7, 30, 31},
                                 {252, 8, 32, 33}};
    const QList<FrameButton*> buttons = panel.frameButtons();
    QCOMPARE(buttons.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(buttons[i]->Tag, i + 1);
        QCOMPARE(buttons[i]->objectName(), QStringLiteral("b%1").arg(i + 1));
        QCOMPARE(buttons[i]->geometry(), places[i]);
    }
    QCOMPARE(panel.SpeedButton9->geometry(), QRect(5, 234, 25, 85));
}

// Tags 1 to 4 move the frame by a pixel, while 5 to 10 shift opposite edges in opposite directions
// and so change a size by two. For b7 the frame becomes (-1, 0)-(228, 313), and one pixel inside
// that is (0, 1, 228, 312). For b8 it becomes (1, 0)-(226, 313), which leaves (2, 1, 224, 312).
void TestHairOverlay::frameButtonSteps_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QRect>("expected");
    // From the whole face picture: frame (0, 0)-(227, 313), picture laid one pixel inside.
    QTest::newRow("b1 left") << 1 << QRect(0, 1, 226, 312);
    QTest::newRow("b2 up") << 2 << QRect(1, 0, 226, 312);
    QTest::newRow("b3 right") << 3 << QRect(2, 1, 226, 312);
    QTest::newRow("b4 down") << 4 << QRect(1, 2, 226, 312);
    QTest::newRow("b5 taller") << 5 << QRect(1, 0, 226, 314);
    QTest::newRow("b6 lower") << 6 << QRect(1, 2, 226, 310);
    QTest::newRow("b7 wider") << 7 << QRect(0, 1, 228, 312);
    QTest::newRow("b8 narrower") << 8 << QRect(2, 1, 224, 312);
    QTest::newRow("b9 larger") << 9 << QRect(0, 0, 228, 314);
    QTest::newRow("b10 smaller") << 10 << QRect(2, 2, 224, 310);
}

void TestHairOverlay::frameButtonSteps()
{
    QFETCH(int, tag);
    QFETCH(QRect, expected);
    Fixture fx;
    FrameButton* button = fx.panel.frameButtons().at(tag - 1);

    // A short click: press, release over the button, click: exactly one step.
    pressButton(button);
    // The press starts the timer and selects moving or stretching, but leaves the hair where it
    // is. The single step comes from the click that the release produces.
    QVERIFY(fx.overlay.TimerFrame->isActive());
    QCOMPARE(fx.overlay.FrameStretchMode, tag >= 5);
    QCOMPARE(fx.hair(), QRect(0, 0, 228, 314));
    releaseButton(button);
    QVERIFY(!fx.overlay.TimerFrame->isActive());
    QCOMPARE(fx.hair(), expected);
    QCOMPARE(QPoint(fx.overlay.FrameStepX, fx.overlay.FrameStepY), FrameStepForTag(tag));
}

void TestHairOverlay::heldButtonStepsPerTickPlusOne()
{
    Fixture fx;
    // Holding b1 for a second: ten ticks, and one more step at the release.
    pressButton(fx.panel.b1);
    // The tick handler is called directly, so the count is exact and does not depend on real time.
    // The first tick goes from the reset bounds to x = 0, and nine more reach -9; the click at the
    // release makes it -10.
    for (int i = 0; i < 10; ++i)
        fx.overlay.TimerFrameTimer();
    QCOMPARE(fx.hair(), QRect(-9, 1, 226, 312));
    releaseButton(fx.panel.b1);
    QCOMPARE(fx.hair(), QRect(-10, 1, 226, 312));

    // Holding b7: each tick two pixels wider.
    pressButton(fx.panel.b7);
    QVERIFY(fx.overlay.FrameStretchMode);
    fx.overlay.TimerFrameTimer();
    fx.overlay.TimerFrameTimer();
    // The frame is kept from the previous hold, so no two pixels are lost at the start. Each tick
    // moves the left edge out by one and adds two to the width: x goes from -10 to -12 and the
    // width from 226 to 230.
    QCOMPARE(fx.hair(), QRect(-12, 1, 230, 312));
    releaseButton(fx.panel.b7);
    QCOMPARE(fx.hair(), QRect(-13, 1, 232, 312));
    // The frame outline is never drawn in the main window.
    fx.overlay.FrameBoxHair->HideFrame();
    fx.overlay.FrameBoxHair->RepaintBox();
    QVERIFY(fx.overlay.FrameBoxHair->canvas().inverted().isEmpty());
}

// A release outside the button is not a click, so the extra step is missing and the rectangle
// stays where the one tick put it. The timer must stop all the same, or the hair would go on
// moving with no button held.
void TestHairOverlay::releaseOffTheButtonEndsHoldWithoutStep()
{
    Fixture fx;
    pressButton(fx.panel.b4);
    fx.overlay.TimerFrameTimer();
    releaseButton(fx.panel.b4, QPoint(500, 500));
    QVERIFY(!fx.overlay.TimerFrame->isActive());
    QCOMPARE(fx.hair(), QRect(1, 2, 226, 312));
}

void TestHairOverlay::resetThenStep()
{
    Fixture fx;
    // One move and one shrink take both position and size away from the start, so the reset has to
    // restore both.
    fx.overlay.b1Click(1);
    fx.overlay.b5Click(10);
    QVERIFY(fx.hair() != QRect(0, 0, 228, 314));
    fx.panel.SpeedButton9->click();
    QCOMPARE(fx.hair(), QRect(0, 0, 228, 314));
    // The frame stores inclusive edges, so a width of 228 ends at 227 and a height of 314 at 313.
    // The step that follows gives the same result as a first step on a new fixture, which shows
    // that nothing of the earlier steps remains.
    QCOMPARE(fx.overlay.FrameBoxHair->Frame.FrameRect, (EdgeRect{0, 0, 227, 313}));
    pressButton(fx.panel.b3);
    releaseButton(fx.panel.b3);
    QCOMPARE(fx.hair(), QRect(2, 1, 226, 312));
}

void TestHairOverlay::hideAllHidesHair()
{
    Fixture fx;
    fx.overlay.HideAll();
    // The face view is not shown in this test, so isVisible() would be false for its children in
    // either state. isHidden() reports the explicit hide and show of the widget itself.
    QVERIFY(fx.overlay.ImageHair->isHidden());
    QVERIFY(fx.overlay.FrameBoxHair->isHidden());
    fx.overlay.ShowAll();
    QVERIFY(!fx.overlay.ImageHair->isHidden());
    QVERIFY(!fx.overlay.FrameBoxHair->isHidden());
}

// The macro supplies main() with the application object that widgets need. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestHairOverlay)
#include "tst_hairoverlay.moc"
