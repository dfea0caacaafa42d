/*
 * Checks the PixelOps functions that alter a picture in place, and the polygon mask, against
 * expected pixels that can be worked out by hand. A table slot feeds rows of input and expected
 * output to the test slot of the same name, which fills a small picture, calls the operation and
 * compares the pixels. Where a rule must hold for many colours, the tests start from a noise
 * picture and derive the expected value from each original pixel. The test class has no fields, so
 * every test builds its own pictures and none depends on another having run.
 */
#include "PixelOps.h"
#include "PixelTestPictures.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace PixelOps;
using namespace PixelTestPictures;

namespace {

// A reference HSL conversion, written the textbook way, to judge addLightness by.
struct Hsl
{
    // Hue is in degrees from 0 up to 360; saturation and lightness run from 0 to 1.
    double h, s, l;
};

// Hue comes from which channel is largest and where the other two lie. For (200, 100, 50) the
// maximum is red, l is 125/255 = 0.49, the chroma is 150/255, s is 0.6 and the hue is 60 * 50/150
// = 20 degrees.
Hsl toHsl(QRgb p)
{
    const double r = qRed(p) / 255.0, g = qGreen(p) / 255.0, b = qBlue(p) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    const double c = mx - mn;
    // Greys have no hue. Leaving here also avoids dividing by zero: the hue divides by c, and for
    // black and white the divisor of the saturation is zero as well.
    if (c == 0)
        return {0, 0, l};
    // The divisor is the largest chroma possible at this lightness. It cannot be zero here,
    // because c > 0 puts l strictly between 0 and 1.
    const double s = c / (1 - std::abs(2 * l - 1));
    double h;
    // When blue exceeds green the quotient is negative; adding 6 and taking the remainder brings
    // it into 0 to 6. For (255, 0, 51) that is -0.2 + 6 = 5.8, or 348 degrees.
    if (mx == r)
        h = std::fmod((g - b) / c + 6, 6);
    else if (mx == g)
        h = (b - r) / c + 2;
    else
        h = (r - g) / c + 4;
    return {h * 60, s, l};
}

} // namespace

// The operations that change colours in place: threshold, tints, polygons, lightness, contrast,
// the airbrush and transparent drawing.
class TestPixelOps : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as test functions in the order declared here. A slot ending
    // in _data is not a test itself: it runs before its namesake, which is then called once for
    // each row.
    void threshold_data();
    void threshold();
    void addRgb_data();
    void addRgb();
    void tintPolygon_data();
    void tintPolygon();
    void tintPolygonTouchesOnlyInside();
    void polygonMaskUsesEvenOddRule();
    void framePolygonDrawsInnerBorder();
    void framePolygonOffPicture();
    void polygonsWithAnyPoints_data();
    void polygonsWithAnyPoints();
    void addLightness_data();
    void addLightness();
    void addLightnessKeepsHueAndSaturation();
    void addLightnessSameForEveryColumn();
    void contrast_data();
    void contrast();
    void contrastIdentityAndSmallPictures();
    void airbrushDab_data();
    void airbrushDab();
    void airbrushDabShape_data();
    void airbrushDabShape();
    void airbrushDabAtCornerPaintsInsideOnly();
    void airbrushWhiteBrushPaintsNothing();
    void drawTransparent();
    void drawTransparentClipsAndSkipsClearPixels();
    void otherFormatsAreConverted();
    void emptyPictureIsLeftAlone();
};

void TestPixelOps::threshold_data()
{
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    // The rows expect each channel to be judged on its own, and only values strictly above the
    // level of 180 to become 255: 181 does, while 150 and 180 itself stay.
    QTest::newRow("mixed channels") << qRgb(200, 150, 181) << qRgb(255, 150, 255);
    QTest::newRow("at the level stays") << qRgb(180, 180, 180) << qRgb(180, 180, 180);
    QTest::newRow("one above") << qRgb(181, 0, 255) << qRgb(255, 0, 255);
    QTest::newRow("dark") << qRgb(0, 10, 179) << qRgb(0, 10, 179);
    QTest::newRow("extremes") << qRgb(0, 255, 254) << qRgb(0, 255, 255);
}

void TestPixelOps::threshold()
{
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    // Seven pixels a row: four at a time and the rest one by one.
    QImage image = filled(7, 2, in);
    // The namespace must be written out although it is imported above: inside the class the plain
    // name finds the test slot of the same name first.
    PixelOps::threshold(image, 180);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            COMPARE_RGB(image.pixel(x, y), out);
}

void TestPixelOps::addRgb_data()
{
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<int>("dr");
    QTest::addColumn<int>("dg");
    QTest::addColumn<int>("db");
    QTest::addColumn<QRgb>("out");
    QTest::newRow("default hair tint")
        << qRgb(100, 100, 100) << 60 << 40 << 20 << qRgb(160, 140, 120);
    QTest::newRow("white stays white")
        << qRgb(255, 255, 255) << 60 << 40 << 20 << qRgb(255, 255, 255);
    // 250 + 60 and 240 + 20 both pass 255 and must stop there rather than wrap round, while green
    // becomes 10 + 40 = 50.
    QTest::newRow("clamped at 255") << qRgb(250, 10, 240) << 60 << 40 << 20 << qRgb(255, 50, 255);
    QTest::newRow("clamped at 0") << qRgb(10, 10, 10) << -50 << -5 << 0 << qRgb(0, 5, 10);
}

void TestPixelOps::addRgb()
{
    QFETCH(QRgb, in);
    QFETCH(int, dr);
    QFETCH(int, dg);
    QFETCH(int, db);
    QFETCH(QRgb, out);
    QImage image = filled(7, 2, in);
    PixelOps::addRgb(image, dr, dg, db);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x) {
            COMPARE_RGB(image.pixel(x, y), out);
            // The addition must not carry into the top byte, so alpha is checked apart from the
            // colour.
            QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        }
}

void TestPixelOps::tintPolygon_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<QRgb>("out");
    // A tint adds the colour minus 50 to each channel, which makes 50 the neutral value. Black
    // therefore takes 50 off each channel, and a channel of 255 adds 205.
    QTest::newRow("(50, 50, 50) changes nothing")
        << qRgb(50, 50, 50) << qRgb(90, 120, 150) << qRgb(90, 120, 150);
    QTest::newRow("black darkens by 50") << qRgb(0, 0, 0) << qRgb(90, 30, 150) << qRgb(40, 0, 100);
    QTest::newRow("red adds 205 to red")
        << qRgb(255, 50, 50) << qRgb(30, 60, 90) << qRgb(235, 60, 90);
    QTest::newRow("clamped") << qRgb(255, 255, 0) << qRgb(100, 10, 20) << qRgb(255, 215, 0);
}

void TestPixelOps::tintPolygon()
{
    QFETCH(QRgb, colour);
    QFETCH(QRgb, in);
    QFETCH(QRgb, out);
    QImage image = filled(10, 10, in);
    // The corners at 10 lie on the far edges of the picture, so the polygon covers columns and
    // rows 0 to 9 and pixel (9, 9) is still inside.
    PixelOps::tintPolygon(image, QPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), colour);
    COMPARE_RGB(image.pixel(0, 0), out);
    COMPARE_RGB(image.pixel(9, 9), out);
}

void TestPixelOps::tintPolygonTouchesOnlyInside()
{
    const QImage before = noise(12, 12, 7);
    QImage image = before;
    // Right and bottom edges are exclusive: the corners from (2, 3) to (7, 9) cover columns 2 to 6
    // and rows 3 to 8.
    const QPolygon square({{2, 3}, {7, 3}, {7, 9}, {2, 9}});
    PixelOps::tintPolygon(image, square, qRgb(80, 40, 60));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const QRgb b = before.pixel(x, y);
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 9;
            // The colour (80, 40, 60) less 50 gives +30, -10 and +10. Red and blue can then only
            // overflow and green can only fall below zero, so one clamp for each channel is
            // enough.
            const QRgb expected =
                inside ? qRgb(std::min(255, qRed(b) + 30), std::max(0, qGreen(b) - 10),
                              std::min(255, qBlue(b) + 10))
                       : b;
            COMPARE_RGB(image.pixel(x, y), expected);
        }
}

void TestPixelOps::polygonMaskUsesEvenOddRule()
{
    // A five-pointed star drawn as one outline: its middle is crossed twice, so it is outside
    // under the alternate rule.
    const QPolygon star({{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}});
    const QImage mask = polygonMask(QSize(20, 20), star);
    QCOMPARE(mask.format(), QImage::Format_Grayscale8);
    QCOMPARE(mask.size(), QSize(20, 20));
    QCOMPARE(qGray(mask.pixel(10, 11)), 0);  // the pentagon in the middle is crossed twice
    QCOMPARE(qGray(mask.pixel(10, 3)), 255); // the top point
    QCOMPARE(qGray(mask.pixel(2, 7)), 255);  // the left arm
    QCOMPARE(qGray(mask.pixel(10, 19)), 0);  // between the two lower points

    const QImage rect = polygonMask(QSize(12, 12), QPolygon({{2, 3}, {7, 3}, {7, 9}, {2, 9}}));
    int inside = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            inside += qGray(rect.pixel(x, y)) == 255;
    // 7 - 2 = 5 columns by 9 - 3 = 6 rows. A mask that also took the right or bottom edge would
    // count more.
    QCOMPARE(inside, 5 * 6);
    // A size with a zero side yields a null mask, not an empty allocated one.
    QVERIFY(polygonMask(QSize(0, 5), star).isNull());
    // Two points enclose no area, so even the pixel on the line between them stays 0.
    QCOMPARE(qGray(polygonMask(QSize(5, 5), QPolygon({{0, 0}, {4, 4}})).pixel(2, 2)), 0);
}

void TestPixelOps::framePolygonDrawsInnerBorder()
{
    const QRgb bg = qRgb(10, 20, 30);
    QImage image = filled(12, 12, bg);
    PixelOps::framePolygon(image, QPolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}), qRgb(255, 255, 0));
    int framed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The frame lies within the filled area: the corner coordinate 8 is exclusive, so the
            // last framed column and row are 7.
            const bool inSquare = x >= 2 && x <= 7 && y >= 2 && y <= 7;
            const bool border = inSquare && (x == 2 || x == 7 || y == 2 || y == 7);
            COMPARE_RGB(image.pixel(x, y), border ? qRgb(255, 255, 0) : bg);
            framed += border;
        }
    // The square is 6 by 6 with a 4 by 4 middle left alone: 36 - 16 = 20 pixels.
    QCOMPARE(framed, 20);
}

void TestPixelOps::framePolygonOffPicture()
{
    // The part of the polygon beyond the picture has no frame along the picture's edge.
    const QRgb bg = qRgb(0, 0, 0);
    QImage image = filled(10, 10, bg);
    // The polygon covers -5 to 4 on both axes. Its left and top sides are off the picture, so only
    // column 4 and row 4 show a frame, and pixels such as (0, 0) keep the background.
    PixelOps::framePolygon(image, QPolygon({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}), qRgb(0, 255, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool border = (x == 4 && y <= 4) || (y == 4 && x <= 4);
            COMPARE_RGB(image.pixel(x, y), border ? qRgb(0, 255, 0) : bg);
        }
}

// Region records come from files: any 32-bit points must give a sound result inside the
// picture and touch nothing outside it.
void TestPixelOps::polygonsWithAnyPoints_data()
{
    QTest::addColumn<QPolygon>("polygon");
    QTest::addColumn<QRect>("inside"); // the pixels the polygon covers in a 10 x 10 picture
    // The distance between these two is 2^32 - 1, which does not fit in an int, so widths and
    // slopes of such polygons cannot be computed in 32 bits.
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    QTest::newRow("band across the whole range")
        << QPolygon({{lo, 2}, {hi, 2}, {hi, 5}, {lo, 5}}) << QRect(0, 2, 10, 3);
    QTest::newRow("column from far above to far below")
        << QPolygon({{3, lo}, {6, lo}, {6, hi}, {3, hi}}) << QRect(3, 0, 3, 10);
    QTest::newRow("everything beyond the picture")
        << QPolygon({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}) << QRect(0, 0, 10, 10);
    // A default QRect has width 0 and contains no pixel, so this row goes through the ordinary
    // comparison and expects the picture untouched. Only a negative width selects the diagonal
    // case.
    QTest::newRow("far away only") << QPolygon({{hi, hi}, {hi - 5, hi}, {hi, hi - 5}}) << QRect();
    // A null rectangle with a width of -1 stands for "the pixels left of the diagonal y = x".
    QTest::newRow("diagonal from corner to corner of the range")
        << QPolygon({{lo, lo}, {hi, hi}, {lo, hi}}) << QRect(0, 0, -1, 0);
}

void TestPixelOps::polygonsWithAnyPoints()
{
    QFETCH(QPolygon, polygon);
    QFETCH(QRect, inside);
    const QRgb bg = qRgb(100, 100, 100);
    QImage tinted = filled(10, 10, bg);
    // This colour adds 100 to red and nothing to green and blue, so a covered pixel turns from
    // (100, 100, 100) to (200, 100, 100). It always differs from the background, which lets the
    // diagonal case below read coverage from the tint.
    PixelOps::tintPolygon(tinted, polygon, qRgb(150, 50, 50));
    QImage framed = filled(10, 10, bg);
    PixelOps::framePolygon(framed, polygon, qRgb(0, 255, 0));
    const QImage mask = PixelOps::polygonMask(QSize(10, 10), polygon);
    QCOMPARE(tinted.size(), QSize(10, 10));
    QCOMPARE(framed.size(), QSize(10, 10));
    if (inside.width() < 0) {
        // The diagonal y = x runs through the picture: the pixels left of it (x < y) are in.
        int covered = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = mask.constScanLine(y)[x] != 0;
                covered += in;
                // Pixels with x equal to y have their centres exactly on the edge and count as
                // outside.
                QCOMPARE(in, x < y);
                QCOMPARE(tinted.pixel(x, y) == bg, !in);
            }
        // Row y has y pixels left of the diagonal, so the ten rows give 0 + 1 + ... + 9 = 45.
        QCOMPARE(covered, 45);
        return;
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = inside.contains(x, y);
            COMPARE_RGB(tinted.pixel(x, y), in ? qRgb(200, 100, 100) : bg);
            QCOMPARE(mask.constScanLine(y)[x] != 0, in);
            // The frame is only checked for staying inside the polygon; which of the inner pixels
            // it colours is left open here.
            if (!in)
                COMPARE_RGB(framed.pixel(x, y), bg);
        }
}

void TestPixelOps::addLightness_data()
{
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QRgb>("out");
    // The amount is a share of the full range: 0.20 * 255 = 51, so grey 100 becomes 151.
    QTest::newRow("grey +0.20") << qRgb(100, 100, 100) << 0.20 << qRgb(151, 151, 151);
    QTest::newRow("black +0.20") << qRgb(0, 0, 0) << 0.20 << qRgb(51, 51, 51);
    QTest::newRow("clamped to white") << qRgb(240, 230, 250) << 0.20 << qRgb(255, 255, 255);
    // Lightness goes from 0.490 to 0.690 while saturation stays 0.6, so the chroma shrinks from
    // 0.588 to 0.372. The maximum is then 0.690 + 0.186 = 0.876, or 223, and the minimum 0.504, or
    // 129. Adding 51 to each channel would give another colour.
    QTest::newRow("colour +0.20") << qRgb(200, 100, 50) << 0.20 << qRgb(223, 160, 129);
    QTest::newRow("nothing added") << qRgb(200, 100, 50) << 0.0 << qRgb(200, 100, 50);
}

void TestPixelOps::addLightness()
{
    QFETCH(QRgb, in);
    QFETCH(double, amount);
    QFETCH(QRgb, out);
    QImage image = filled(7, 3, in);
    PixelOps::addLightness(image, amount);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            COMPARE_RGB(image.pixel(x, y), out);
}

void TestPixelOps::addLightnessKeepsHueAndSaturation()
{
    const QImage before = noise(40, 30, 11);
    QImage image = before;
    PixelOps::addLightness(image, 0.20);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Hsl a = toHsl(before.pixel(x, y));
            const Hsl b = toHsl(image.pixel(x, y));
            const double expectedL = std::min(1.0, a.l + 0.20);
            // One channel level is allowed, since the result has been rounded to whole channel
            // values.
            QVERIFY2(std::abs(b.l - expectedL) <= 1.0 / 255,
                     qPrintable(rgbText(before.pixel(x, y))));
            // Rounding to whole channel values moves hue and saturation a little, more so for
            // pale colours with little chroma left.
            const double chroma = (1 - std::abs(2 * b.l - 1)) * b.s * 255;
            // This is the chroma of the result in channel levels, the saturation formula of toHsl
            // turned round. Results below 20 levels are skipped; among them are pixels clamped to
            // white, which have lost their hue altogether.
            if (chroma >= 20) {
                const double dh = std::abs(a.h - b.h);
                // Hue is a circle: 359 and 1 degrees differ by 2, not 358. The allowance shrinks
                // as chroma grows, from 9.5 degrees at 20 levels to 1.4 degrees at 200.
                QVERIFY2(std::min(dh, 360 - dh) <= 180.0 / chroma + 0.5,
                         qPrintable(rgbText(before.pixel(x, y))));
                QVERIFY2(std::abs(a.s - b.s) <= 2.0 / chroma + 0.01,
                         qPrintable(rgbText(before.pixel(x, y))));
            }
        }
}

void TestPixelOps::addLightnessSameForEveryColumn()
{
    // Rows of five pixels: the first four go through the vector path, the fifth through the
    // scalar one; the same colour in columns 0 and 4 must come out the same.
    QImage image = noise(5, 4000, 17);
    // Gives both paths the same input in each row, so any difference afterwards comes from the
    // path and not from the colour.
    for (int y = 0; y < image.height(); ++y)
        image.setPixel(4, y, image.pixel(0, y));
    for (const double amount : {0.2, 0.05, -0.3}) {
        // Each amount starts from the untouched picture; otherwise the second and third would act
        // on colours already shifted or clamped.
        QImage out = image;
        PixelOps::addLightness(out, amount);
        for (int y = 0; y < out.height(); ++y)
            QCOMPARE(out.pixel(4, y), out.pixel(0, y));
    }
}

void TestPixelOps::contrast_data()
{
    QTest::addColumn<QList<int>>("reds"); // four pixels of a 2 x 2 picture
    QTest::addColumn<double>("factor");
    QTest::addColumn<QList<int>>("expected");
    // Each value moves away from the channel's mean by the factor. The mean is 120, so 100 becomes
    // 120 - 2 * 20 = 80 and 140 becomes 160.
    QTest::newRow("factor 2 doubles distances")
        << QList<int>{100, 100, 140, 140} << 2.0 << QList<int>{80, 80, 160, 160};
    QTest::newRow("clamped") << QList<int>{10, 10, 250, 250} << 2.0 << QList<int>{0, 0, 255, 255};
    // The mean is 100, so the exact results are 98.5, 101.5, 95.5 and 104.5. Each half goes to the
    // even neighbour: 98, 102, 96 and 104.
    QTest::newRow("halves to even")
        << QList<int>{99, 101, 97, 103} << 1.5 << QList<int>{98, 102, 96, 104};
    QTest::newRow("mean rounded") << QList<int>{0, 0, 0, 1} << 2.0 << QList<int>{0, 0, 0, 2};
}

void TestPixelOps::contrast()
{
    QFETCH(QList<int>, reds);
    QFETCH(double, factor);
    QFETCH(QList<int>, expected);
    QImage image(2, 2, QImage::Format_RGB32);
    // Green and blue are the same in all four pixels, so they equal their own means and must not
    // move. A mean shared between the channels would shift them.
    for (int i = 0; i < 4; ++i)
        image.setPixel(i % 2, i / 2, qRgb(reds[i], 77, 200));
    PixelOps::contrast(image, factor);
    for (int i = 0; i < 4; ++i)
        COMPARE_RGB(image.pixel(i % 2, i / 2), qRgb(expected[i], 77, 200));
}

void TestPixelOps::contrastIdentityAndSmallPictures()
{
    const QImage before = noise(37, 23, 3);
    QImage image = before;
    PixelOps::contrast(image, 1.0);
    QCOMPARE(countDifferent(image, before), 0);

    // Red has a mean of 58 here, so a factor of 2 would push 250 to 255 and 10 to 0. The picture
    // is expected back unchanged, because one with a single row is left alone.
    QImage line(5, 1, QImage::Format_RGB32);
    line.fill(qRgb(10, 20, 30));
    line.setPixel(0, 0, qRgb(250, 250, 250));
    const QImage lineBefore = line;
    PixelOps::contrast(line, 2.0);
    QCOMPARE(countDifferent(line, lineBefore), 0);
}

void TestPixelOps::airbrushDab_data()
{
    QTest::addColumn<QRgb>("old");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("intensity");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("full intensity")
        << qRgb(10, 20, 30) << qRgb(200, 100, 0) << 100 << qRgb(200, 100, 0);
    // The result is old + (colour - old) * intensity / 100, with halves rounded to even: blue is
    // 200 + 50 * 0.01 = 200.5, which gives 200.
    QTest::newRow("one percent") << qRgb(0, 100, 200) << qRgb(100, 0, 250) << 1 << qRgb(1, 99, 200);
    QTest::newRow("eraser on black, halves to even")
        << qRgb(0, 0, 0) << qRgb(254, 255, 255) << 50 << qRgb(127, 128, 128);
    // The eraser rows use 254 for red because a pure white brush paints nothing. Here red is 254.5
    // and goes to the even 254.
    QTest::newRow("eraser on white")
        << qRgb(255, 255, 255) << qRgb(254, 255, 255) << 50 << qRgb(254, 255, 255);
    QTest::newRow("half up and down") << qRgb(1, 3, 5) << qRgb(2, 4, 6) << 50 << qRgb(2, 4, 6);
    QTest::newRow("halves down to even") << qRgb(2, 4, 6) << qRgb(3, 5, 7) << 50 << qRgb(2, 4, 6);
}

void TestPixelOps::airbrushDab()
{
    QFETCH(QRgb, old);
    QFETCH(QRgb, colour);
    QFETCH(int, intensity);
    QFETCH(QRgb, expected);
    QImage image = filled(9, 9, old);
    PixelOps::airbrushDab(image, 4, 4, 3, colour, intensity);
    COMPARE_RGB(image.pixel(4, 4), expected);
    COMPARE_RGB(image.pixel(0, 0), old);
}

void TestPixelOps::airbrushDabShape_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QPoint>>("painted");
    // The square of the dab starts at the centre minus size / 2 in whole numbers, so odd sizes are
    // centred on the pixel and even ones reach one pixel further up and left: size 2 at 5 covers 4
    // and 5.
    QTest::newRow("size 1") << 1 << QList<QPoint>{{5, 5}};
    QTest::newRow("size 2") << 2 << QList<QPoint>{{4, 4}, {5, 4}, {4, 5}, {5, 5}};
    // Size 4 spans 3 to 6 with its circle of radius 2 around (5, 5). The corner pixel's centre
    // (3.5, 3.5) is 2.12 away and stays out; its neighbour (4.5, 3.5) is 1.58 away and is painted.
    QList<QPoint> four;
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x)
            if (!((x == 3 || x == 6) && (y == 3 || y == 6)))
                four.append(QPoint(x, y));
    QTest::newRow("size 4 leaves the corners") << 4 << four;
}

void TestPixelOps::airbrushDabShape()
{
    QFETCH(int, size);
    QFETCH(QList<QPoint>, painted);
    QImage image = filled(11, 11, qRgb(0, 0, 0));
    PixelOps::airbrushDab(image, 5, 5, size, qRgb(255, 0, 0), 100);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            COMPARE_RGB(image.pixel(x, y),
                        painted.contains(QPoint(x, y)) ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
}

void TestPixelOps::airbrushDabAtCornerPaintsInsideOnly()
{
    // Size 10 at (0, 0): the square starts at (-5, -5) and its circle has radius 5 around the
    // corner, so one quarter of the disc lands on the picture.
    QImage image = filled(20, 20, qRgb(0, 0, 0));
    PixelOps::airbrushDab(image, 0, 0, 10, qRgb(0, 0, 255), 100);
    int painted = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // A pixel counts by its centre, hence the halves: (4, 1) gives 20.25 + 2.25 = 22.5 and
            // is in, (4, 2) gives 26.5 and is out. The columns hold 5, 5, 4, 4 and 2 pixels.
            const bool inCircle = (x + 0.5) * (x + 0.5) + (y + 0.5) * (y + 0.5) <= 25;
            COMPARE_RGB(image.pixel(x, y), inCircle ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
            painted += inCircle;
        }
    QCOMPARE(painted, 20);
    // Beyond the far corner and off the picture altogether: nothing, and no crash.
    PixelOps::airbrushDab(image, 25, 25, 10, qRgb(255, 0, 0), 100);
    PixelOps::airbrushDab(image, -100, 5, 10, qRgb(255, 0, 0), 100);
    // The dab at (25, 25) starts at 25 - 5 = 20, one past the last column and row, so the nearest
    // pixel (19, 19) must still be black.
    COMPARE_RGB(image.pixel(19, 19), qRgb(0, 0, 0));
    COMPARE_RGB(image.pixel(0, 5), qRgb(0, 0, 0));
}

void TestPixelOps::airbrushWhiteBrushPaintsNothing()
{
    const QImage before = noise(16, 16, 5);
    QImage image = before;
    // White as brush colour means no painting at all, whatever the intensity; blending it would
    // lighten the noise.
    PixelOps::airbrushDab(image, 8, 8, 12, qRgb(255, 255, 255), 100);
    PixelOps::airbrushDab(image, 8, 8, 12, qRgb(255, 255, 255), 1);
    QCOMPARE(countDifferent(image, before), 0);
    // A size of zero and an intensity of zero must each leave the picture as it is, even with a
    // visible colour.
    PixelOps::airbrushDab(image, 8, 8, 0, qRgb(255, 0, 0), 100);
    PixelOps::airbrushDab(image, 8, 8, 12, qRgb(255, 0, 0), 0);
    QCOMPARE(countDifferent(image, before), 0);
}

void TestPixelOps::drawTransparent()
{
    QImage target = filled(6, 6, qRgb(1, 2, 3));
    QImage source = filled(3, 3, qRgb(255, 255, 255));
    source.setPixel(1, 1, qRgb(10, 200, 30));
    source.setPixel(2, 0, qRgb(254, 255, 255));
    // Source pixel (x, y) lands on (x + 2, y + 1): the coloured one at (1, 1) goes to (3, 2) and
    // the near-white one at (2, 0) to (4, 1). The others equal the key and leave the target
    // showing.
    PixelOps::drawTransparent(target, source, QPoint(2, 1), qRgb(255, 255, 255));
    COMPARE_RGB(target.pixel(3, 2), qRgb(10, 200, 30));
    COMPARE_RGB(target.pixel(4, 1), qRgb(254, 255, 255)); // near the key is not the key
    COMPARE_RGB(target.pixel(2, 1), qRgb(1, 2, 3));
    COMPARE_RGB(target.pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(target.format(), QImage::Format_RGB32);
}

void TestPixelOps::drawTransparentClipsAndSkipsClearPixels()
{
    QImage target = filled(4, 4, qRgb(9, 9, 9));
    QImage source(4, 4, QImage::Format_ARGB32);
    source.fill(qRgba(50, 60, 70, 255));
    // This pixel is black, not the key colour, so only its zero alpha can make it be skipped.
    source.setPixel(3, 3, qRgba(0, 0, 0, 0));
    // The offset cuts off the first two rows and columns of the source. Its pixel (2, 2) lands on
    // (0, 0) and the clear one at (3, 3) on (1, 1); target pixels from 2 on are not reached.
    PixelOps::drawTransparent(target, source, QPoint(-2, -2), qRgb(255, 255, 255));
    COMPARE_RGB(target.pixel(0, 0), qRgb(50, 60, 70));
    COMPARE_RGB(target.pixel(1, 1), qRgb(9, 9, 9)); // the clear pixel
    COMPARE_RGB(target.pixel(2, 2), qRgb(9, 9, 9));
    QCOMPARE(qAlpha(target.pixel(0, 0)), 255);
    // A source wholly beyond the target and a null source must both draw nothing.
    PixelOps::drawTransparent(target, source, QPoint(10, 10), qRgb(255, 255, 255));
    PixelOps::drawTransparent(target, QImage(), QPoint(0, 0), qRgb(255, 255, 255));
    COMPARE_RGB(target.pixel(3, 3), qRgb(9, 9, 9));
}

void TestPixelOps::otherFormatsAreConverted()
{
    QImage image(2, 1, QImage::Format_RGB888);
    image.setPixel(0, 0, qRgb(200, 150, 181));
    image.setPixel(1, 0, qRgb(180, 180, 180));
    // The caller's own image is replaced by an RGB32 one, so its format and row layout are
    // different after the call.
    PixelOps::threshold(image, 180);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    COMPARE_RGB(image.pixel(0, 0), qRgb(255, 150, 255));
    COMPARE_RGB(image.pixel(1, 0), qRgb(180, 180, 180));

    QImage indexed(2, 2, QImage::Format_Indexed8);
    // The palette holds only the starting grey, so the tinted colour can appear only once the
    // picture has left the indexed format.
    indexed.setColorTable({qRgb(100, 100, 100)});
    indexed.fill(0);
    PixelOps::addRgb(indexed, 60, 40, 20);
    COMPARE_RGB(indexed.pixel(1, 1), qRgb(160, 140, 120));

    // Alpha of 128 must survive both calls. Red goes 100 + 60 = 160, above 150, and becomes 255,
    // while 140 and 120 stay below the level. Five columns reach both the four-pixel step and the
    // remainder.
    QImage argb(5, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(100, 100, 100, 128));
    PixelOps::addRgb(argb, 60, 40, 20);
    PixelOps::threshold(argb, 150);
    for (int x = 0; x < 5; ++x)
        QCOMPARE(argb.pixel(x, 1), qRgba(255, 140, 120, 128));
}

void TestPixelOps::emptyPictureIsLeftAlone()
{
    const QPolygon square({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    QImage image;
    PixelOps::threshold(image, 180);
    PixelOps::addRgb(image, 1, 2, 3);
    PixelOps::tintPolygon(image, square, qRgb(0, 0, 0));
    PixelOps::framePolygon(image, square, qRgb(0, 0, 0));
    PixelOps::addLightness(image, 0.2);
    PixelOps::contrast(image, 2.0);
    PixelOps::airbrushDab(image, 1, 1, 5, qRgb(0, 0, 0), 100);
    // Here the source is a real picture and the target is null, the reverse of the null source
    // drawn in the clipping test.
    PixelOps::drawTransparent(image, filled(2, 2, 0), QPoint(0, 0), qRgb(255, 255, 255));
    QVERIFY(image.isNull());
    QVERIFY(resample(image, QSize(10, 10), ResampleFilter::Lanczos3).isNull());
    QVERIFY(resample(image, QSize(10, 10), ResampleFilter::BSpline).isNull());
    QVERIFY(resample(filled(3, 3, 0), QSize(0, 10), ResampleFilter::BSpline).isNull());
    QVERIFY(rotate(image, 30, true).isNull());
    QVERIFY(rotate(image, 90, false).isNull());
    QVERIFY(floodSelect(image, QPoint(0, 0), 15).isNull());
    // A null selection passes straight on to maskToRegion and must give an empty region, so
    // callers can chain the two without checking in between.
    QVERIFY(maskToRegion(floodSelect(image, QPoint(0, 0), 15)).isEmpty());
}

// The test needs no window system, so the main function without a GUI application is enough. The
// moc output is included after it because a class with Q_OBJECT defined in a .cpp file has its
// meta-object code compiled as part of that file.
QTEST_GUILESS_MAIN(TestPixelOps)
#include "tst_pixelops.moc"
