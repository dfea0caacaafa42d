/*
 * Checks resample, rotate, floodSelect and maskToRegion against answers known by other means:
 * arithmetic on flat colours and ramps, QImage's own transform, stored digests, or the same
 * operation run on part of the picture. The slots build their pictures in memory, call the
 * operation and compare sizes, formats and pixels. A slot with a matching _data function runs once
 * for each row added there and reads the columns back by name with QFETCH. Slots share no state,
 * and the QRandomGenerator objects here have fixed seeds, so a failure can be repeated.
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

// The operations that make a new picture or select in one: resampling, rotation, flood
// selection and its region.
class TestResample : public QObject
{
    Q_OBJECT

private slots:
    void resampleConstantStaysConstant_data();
    void resampleConstantStaysConstant();
    void resampleBSplineKeepsLinearRamp();
    void resampleLanczosFollowsRamp();
    void resampleReductionAveragesFineDetail_data();
    void resampleReductionAveragesFineDetail();
    void resampleKeepsItsPixels_data();
    void resampleKeepsItsPixels();
    void resampleKeepsUnchangedAxis();
    void resampleLargePictureMatchesBands();
    void resampleKeepsTransparentColourOut();
    void rotateQuarterTurns_data();
    void rotateQuarterTurns();
    void rotateZeroAndFullTurns_data();
    void rotateZeroAndFullTurns();
    void rotateGrowsWithWhiteCorners_data();
    void rotateGrowsWithWhiteCorners();
    void rotateTurnsCounterClockwise();
    void floodSelectTolerance_data();
    void floodSelectTolerance();
    void floodSelectStopsAtBarrier();
    void floodSelectSeedOutside();
    void maskToRegionMatchesMask();
};

// The source in the test is 228 x 314, so the rows shrink both axes, enlarge both, mix the two
// (228 to 300 but 314 to 40) and finally collapse the whole picture into one pixel, where the
// kernel has to span everything.
void TestResample::resampleConstantStaysConstant_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QSize>("size");
    for (const int f : {int(ResampleFilter::Lanczos3), int(ResampleFilter::BSpline)}) {
        const char* name = f == int(ResampleFilter::Lanczos3) ? "lanczos3" : "bspline";
        QTest::addRow("%s reduce", name) << f << QSize(100, 137);
        QTest::addRow("%s enlarge", name) << f << QSize(501, 700);
        QTest::addRow("%s mixed", name) << f << QSize(300, 40);
        QTest::addRow("%s to one pixel", name) << f << QSize(1, 1);
    }
}

// A flat colour survives only if the weights of every output pixel sum to one after rounding, at
// the edges too; a sum slightly off would turn 254 into 253 or 255. The comparison is therefore
// exact. The three channel values differ, so channels put in the wrong order would show as well.
void TestResample::resampleConstantStaysConstant()
{
    QFETCH(int, filter);
    QFETCH(QSize, size);
    const QRgb colour = qRgb(201, 37, 254);
    const QImage out = resample(filled(228, 314, colour), size, ResampleFilter(filter));
    QCOMPARE(out.size(), size);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) != (colour | 0xff000000u))
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(rgbText(out.pixel(x, y)))));
}

void TestResample::resampleBSplineKeepsLinearRamp()
{
    // The cubic B-spline reproduces straight lines, so away from the edges a ramp enlarged four
    // times lies exactly on the ramp: output x samples the source at (x + 0.5) / 4 - 0.5.
    QImage ramp(100, 3, QImage::Format_RGB32);
    // Red climbs by 2 and green falls by 1 for each column, giving 10 to 208 and 200 to 101, so no
    // channel is clipped and both slopes are tested.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 3; ++y)
            ramp.setPixel(x, y, qRgb(10 + 2 * x, 200 - x, 7));
    const QImage out = resample(ramp, QSize(400, 3), ResampleFilter::BSpline);
    // The kernel reaches two source pixels each way, and twelve output pixels are three source
    // pixels, so edge handling has no part in the range compared. At x = 12, s is 2.625: red is
    // 15.25 and becomes 15, green is 197.375 and becomes 197. The fractions are always odd eighths
    // or odd quarters, so no expected value is a tie and the rounding rule for halves does not
    // matter.
    for (int x = 12; x < 388; ++x) {
        const double s = (x + 0.5) / 4 - 0.5;
        COMPARE_RGB(out.pixel(x, 1),
                    qRgb(int(std::lrint(10 + 2 * s)), int(std::lrint(200 - s)), 7));
    }
}

// Lanczos weights, unlike those of the B-spline, follow a straight line only approximately, so the
// result may differ by one level from the unrounded expected value.
void TestResample::resampleLanczosFollowsRamp()
{
    QImage ramp(100, 3, QImage::Format_RGB32);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 3; ++y)
            ramp.setPixel(x, y, qRgb(10 + 2 * x, 50, 50));
    const QImage out = resample(ramp, QSize(400, 3), ResampleFilter::Lanczos3);
    // At x = 16 the sample point is 3.625, more than the kernel's three source pixels from the
    // left edge; the upper limit mirrors this on the right.
    for (int x = 16; x < 384; ++x) {
        const double expected = 10 + 2 * ((x + 0.5) / 4 - 0.5);
        QVERIFY2(std::abs(qRed(out.pixel(x, 1)) - expected) <= 1.0, qPrintable(QString::number(x)));
    }
    // Reducing by two puts each output pixel between two source pixels.
    const QImage half = resample(ramp, QSize(50, 3), ResampleFilter::Lanczos3);
    // Output x is centred at 2 * (x + 0.5) - 0.5 = 2x + 0.5. A three-lobe kernel widened by the
    // factor of two reaches six source pixels each way, so x = 3 (centre 6.5) and x = 46 (centre
    // 92.5) are the outermost pixels whose samples all lie within columns 0 to 99. At x = 3 the
    // expected red is 23.
    for (int x = 3; x < 47; ++x)
        QVERIFY(std::abs(qRed(half.pixel(x, 1)) - (10 + 2 * (2 * x + 0.5))) <= 1.0);
}

void TestResample::resampleReductionAveragesFineDetail_data()
{
    QTest::addColumn<int>("filter");
    QTest::newRow("lanczos3") << int(ResampleFilter::Lanczos3);
    QTest::newRow("bspline") << int(ResampleFilter::BSpline);
}

// Taking only the centre pixels would read source (5x + 2, 5y + 2), whose colour depends on the
// parity of x + y, and so return a full-contrast checkerboard. The kernel must widen with the
// reduction to reach the mean of 127.5; the tolerance admits 125 to 130.
void TestResample::resampleReductionAveragesFineDetail()
{
    // A one-pixel checkerboard reduced five times must become even grey, not a sampled pattern.
    QFETCH(int, filter);
    QImage board(500, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 500; ++x)
            board.setPixel(x, y, ((x + y) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage out = resample(board, QSize(100, 60), ResampleFilter(filter));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            QVERIFY2(std::abs(qGreen(out.pixel(x, y)) - 127.5) <= 3,
                     qPrintable(
                         QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(qGreen(out.pixel(x, y)))));
}

// The source is 1031 x 517, so "300 x 517" changes only the width and "1031 x 131" only the
// height, which holds each direction to its digest separately. "1500 x 700" enlarges both axes,
// and the other two reduce both strongly.
void TestResample::resampleKeepsItsPixels_data()
{
    // Digests of Lanczos3 results as the plain SSE2 filter gives them, so that every faster
    // path (AVX2, ...) is held to the very same pixels, on wide kernels whose tap counts
    // leave every remainder.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("97 x 51") << QSize(97, 51)
                             << QByteArray("c3df0b2bbc814642fffb8bd4e3ccdba46d6d84e3");
    QTest::newRow("300 x 517") << QSize(300, 517)
                               << QByteArray("34a72fb758164cf1bcc661d0cfca7058b7bfa027");
    QTest::newRow("1031 x 131") << QSize(1031, 131)
                                << QByteArray("142149d3da638885a707cf7da45b7a9c23463697");
    QTest::newRow("41 x 23") << QSize(41, 23)
                             << QByteArray("85d99224e12c247633e0dc84d2e6496632776ac7");
    QTest::newRow("1500 x 700") << QSize(1500, 700)
                                << QByteArray("422c30faff81c07697b97a6fec08f9b501422ff7");
}

void TestResample::resampleKeepsItsPixels()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, digest);
    QImage picture(1031, 517, QImage::Format_RGB32);
    // The digests depend on this seed and on drawing one number per pixel in row order; changing
    // either invalidates all of them.
    QRandomGenerator random(11);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    const QImage out = PixelOps::resample(picture, size, PixelOps::ResampleFilter::Lanczos3);
    QCOMPARE(out.size(), size);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashing width * 4 bytes of each row leaves out whatever might follow the pixels in a row's
    // storage. The fourth byte of each pixel is hashed too, so it has to be as reproducible as the
    // colours.
    for (int y = 0; y < out.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(out.constScanLine(y)),
                                    qsizetype(out.width()) * 4));
    QCOMPARE(hash.result().toHex(), digest);
}

void TestResample::resampleKeepsUnchangedAxis()
{
    const QImage before = noise(30, 20, 9);
    // A B-spline blurs even at scale one, where its weights are 1/6, 2/3 and 1/6. Zero differences
    // on noise therefore require that an axis of unchanged length is not filtered at all.
    QCOMPARE(countDifferent(resample(before, QSize(30, 20), ResampleFilter::BSpline), before), 0);
    const QImage taller = resample(before, QSize(30, 40), ResampleFilter::Lanczos3);
    QCOMPARE(taller.size(), QSize(30, 40));
    // Only rows were filtered: a column that is constant in the source stays constant.
    QImage stripes(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            stripes.setPixel(x, y, (x & 1) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    // Only the height changes, from 20 to 47. Any horizontal filtering would mix the neighbouring
    // red and blue columns into purple.
    const QImage out = resample(stripes, QSize(30, 47), ResampleFilter::BSpline);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 30; ++x)
            COMPARE_RGB(out.pixel(x, y), stripes.pixel(x, 0));
}

// The smaller call covers source rows 0 to 399, which correspond to output rows 0 to 199 of the
// large one. Both reduce by exactly two, so their sample points coincide and the pixels must be
// identical, not merely close.
void TestResample::resampleLargePictureMatchesBands()
{
    // A large picture is cut into bands for the processor's cores; the seams must not show.
    // Each half of the result must equal the same operation on a picture made of that half's
    // rows only, away from the cut.
    QImage big(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1200; ++x)
            big.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255));
    const QImage out = resample(big, QSize(600, 400), ResampleFilter::Lanczos3);
    const QImage top =
        resample(big.copy(0, 0, 1200, 400), QSize(600, 200), ResampleFilter::Lanczos3);
    // Stopping at 190 keeps the copy's lower edge out of play: row 189 is centred at source row
    // 378.5, and a reach of six rows ends at 384.5, well before the copy stops at 400.
    for (int y = 0; y < 190; ++y)
        for (int x = 0; x < 600; ++x)
            QCOMPARE(out.pixel(x, y), top.pixel(x, y));
}

// The left half is opaque red and the right half is green with alpha 0. Averaging the channels
// without weighting them by alpha would leave green in the half-transparent pixels along the seam.
void TestResample::resampleKeepsTransparentColourOut()
{
    // The colour of invisible pixels must not bleed into the visible ones.
    QImage image(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, x < 10 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    for (const auto filter : {ResampleFilter::Lanczos3, ResampleFilter::BSpline}) {
        const QImage out = resample(image, QSize(47, 13), filter);
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                // With alpha 0 the stored colour has no visible meaning, so only pixels that show
                // at all are held to the rule.
                if (qAlpha(p) > 0)
                    QCOMPARE(qGreen(p), 0);
            }
        // These two lie at opposite ends of the middle row, too far from the seam for the kernel
        // to reach it, so they must stay fully opaque and fully transparent.
        QCOMPARE(out.pixel(0, 6), qRgba(255, 0, 0, 255));
        QCOMPARE(qAlpha(out.pixel(46, 6)), 0);
    }
}

// rotate() counts degrees counter-clockwise, while QTransform::rotate() turns clockwise on a
// picture whose y axis points down. Each reference angle is thus the negated one modulo 360: 90
// gives 270, and 450 is first 90 and then also 270.
void TestResample::rotateQuarterTurns_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("qtClockwise");
    QTest::newRow("90") << 90 << 270;
    QTest::newRow("-90") << -90 << 90;
    QTest::newRow("180") << 180 << 180;
    QTest::newRow("-270") << -270 << 270;
    QTest::newRow("450") << 450 << 270;
}

// Antialiasing is requested, yet no pixel may change: quarter turns must move pixels, not
// interpolate them. The source is noise and not square, so a wrong direction or a mistaken width
// and height cannot pass unnoticed.
void TestResample::rotateQuarterTurns()
{
    QFETCH(int, degrees);
    QFETCH(int, qtClockwise);
    const QImage before = noise(200, 300, 21);
    const QImage out = rotate(before, degrees, true);
    const QImage expected =
        before.transformed(QTransform().rotate(qtClockwise)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(out.size(), expected.size());
    QCOMPARE(countDifferent(out, expected), 0);
    if (degrees == 90) {
        QCOMPARE(out.size(), QSize(300, 200));
        // Counter-clockwise: the top-right corner comes to the top-left.
        QCOMPARE(out.pixel(0, 0), before.pixel(199, 0));
    }
}

void TestResample::rotateZeroAndFullTurns_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<bool>("antialias");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("360") << 360 << true;
    QTest::newRow("-720 without antialiasing") << -720 << false;
}

// Full turns must return the picture unchanged, with no added border and no smoothing, whichever
// way antialias is set.
void TestResample::rotateZeroAndFullTurns()
{
    QFETCH(int, degrees);
    QFETCH(bool, antialias);
    const QImage before = noise(31, 17, 2);
    const QImage out = rotate(before, degrees, antialias);
    QCOMPARE(out.size(), before.size());
    QCOMPARE(countDifferent(out, before), 0);
}

void TestResample::rotateGrowsWithWhiteCorners_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<bool>("antialias");
    QTest::newRow("30 antialiased") << 30 << true;
    QTest::newRow("30 whole pixels") << 30 << false;
    QTest::newRow("-30 antialiased") << -30 << true;
    QTest::newRow("135 whole pixels") << 135 << false;
}

void TestResample::rotateGrowsWithWhiteCorners()
{
    QFETCH(int, degrees);
    QFETCH(bool, antialias);
    const QRgb red = qRgb(200, 0, 0);
    const QImage out = rotate(filled(200, 300, red), degrees, antialias);
    // The bounding box of a turned w x h rectangle is w|cos| + h|sin| wide and w|sin| + h|cos|
    // high. For 30 degrees that is 173.2 + 150 = 323.2 by 100 + 259.8 = 359.8. One pixel of
    // tolerance leaves the choice of rounding open.
    const double t = degrees * M_PI / 180;
    const double w = 200 * std::abs(std::cos(t)) + 300 * std::abs(std::sin(t));
    const double h = 200 * std::abs(std::sin(t)) + 300 * std::abs(std::cos(t));
    QVERIFY(out.width() > 200 && out.height() > 300);
    QVERIFY(std::abs(out.width() - w) <= 1.0 && std::abs(out.height() - h) <= 1.0);
    const QRgb white = qRgb(255, 255, 255);
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(out.width() - 1, 0), QPoint(0, out.height() - 1),
          QPoint(out.width() - 1, out.height() - 1)})
        COMPARE_RGB(out.pixel(corner), white);
    COMPARE_RGB(out.pixel(out.width() / 2, out.height() / 2), red);
    int blended = 0;
    int covered = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y) & 0xffffffu;
            covered += p == (red & 0xffffffu);
            blended += p != (red & 0xffffffu) && p != (white & 0xffffffu);
        }
    // The turned picture covers its own area; antialiasing blends its edges, whole-pixel
    // rotation never mixes colours.
    QVERIFY(std::abs(covered - 200 * 300) < 200 + 300);
    if (antialias)
        QVERIFY(blended > 300);
    else
        QCOMPARE(blended, 0);
}

void TestResample::rotateTurnsCounterClockwise()
{
    // A dark dot right of the centre goes up and right under +45 degrees, down and right under
    // -45 degrees.
    QImage image = filled(101, 101, qRgb(255, 255, 255));
    for (int y = 48; y <= 52; ++y)
        for (int x = 86; x <= 90; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    for (const int degrees : {45, -45}) {
        const QImage out = rotate(image, degrees, true);
        const double cx = out.width() / 2.0;
        const double cy = out.height() / 2.0;
        // The dot's pixels 86 to 90 span 86 to 91, so its centre is 88.5, and the picture's centre
        // is 50.5; the radius is 38. At 45 degrees it moves 26.87 along each axis. In a result 143
        // pixels wide and high, +45 puts it in pixel (98, 44) and -45 in (98, 98).
        const double r = 88.5 - 50.5;
        const int x = int(cx + r * std::cos(M_PI / 4));
        const int y = int(cy - (degrees > 0 ? 1 : -1) * r * std::sin(M_PI / 4));
        QVERIFY2(qGray(out.pixel(x, y)) < 40, qPrintable(QString::number(degrees)));
        // The mirrored position is where a turn in the wrong direction would put the dot, so it
        // must still be pure white.
        const int ym = int(cy + (degrees > 0 ? 1 : -1) * r * std::sin(M_PI / 4));
        QCOMPARE(qGray(out.pixel(x, ym)), 255);
    }
}

// The tolerance of 15 is inclusive and applies to each channel by itself: a difference of 16 in
// one channel is refused, while 15 in all three, 45 in sum, is accepted.
void TestResample::floodSelectTolerance_data()
{
    QTest::addColumn<QRgb>("neighbour");
    QTest::addColumn<bool>("selected");
    const int r = 100, g = 120, b = 140;
    QTest::newRow("+15 red") << qRgb(r + 15, g, b) << true;
    QTest::newRow("+16 red") << qRgb(r + 16, g, b) << false;
    QTest::newRow("-15 green") << qRgb(r, g - 15, b) << true;
    QTest::newRow("-16 blue") << qRgb(r, g, b - 16) << false;
    QTest::newRow("15 in every channel") << qRgb(r - 15, g + 15, b - 15) << true;
}

void TestResample::floodSelectTolerance()
{
    QFETCH(QRgb, neighbour);
    QFETCH(bool, selected);
    // Seed column 0 of the seed colour, column 1 the neighbour, column 2 the seed colour again.
    QImage image(3, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        image.setPixel(0, y, qRgb(100, 120, 140));
        image.setPixel(1, y, neighbour);
        image.setPixel(2, y, qRgb(100, 120, 140));
    }
    // The seed sits at row 2 of 4, so filling column 0 means spreading both upwards and downwards.
    const QImage mask = floodSelect(image, QPoint(0, 2), 15);
    QCOMPARE(mask.format(), QImage::Format_Grayscale8);
    QCOMPARE(mask.size(), image.size());
    for (int y = 0; y < 4; ++y) {
        QCOMPARE(qGray(mask.pixel(0, y)), 255);
        QCOMPARE(qGray(mask.pixel(1, y)), selected ? 255 : 0);
        QCOMPARE(qGray(mask.pixel(2, y)), selected ? 255 : 0); // reached only through column 1
    }
}

void TestResample::floodSelectStopsAtBarrier()
{
    // A ring of dark pixels with a diagonal gap: four-connected filling does not leak through.
    QImage image = filled(9, 9, qRgb(200, 200, 200));
    for (int i = 2; i <= 6; ++i) {
        image.setPixel(i, 2, qRgb(0, 0, 0));
        image.setPixel(i, 6, qRgb(0, 0, 0));
        image.setPixel(2, i, qRgb(0, 0, 0));
        image.setPixel(6, i, qRgb(0, 0, 0));
    }
    image.setPixel(6, 6, qRgb(200, 200, 200)); // touches the inside only diagonally
    const QImage mask = floodSelect(image, QPoint(4, 4), 15);
    int selected = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            selected += qGray(mask.pixel(x, y)) == 255;
    QCOMPARE(selected, 9);
    QCOMPARE(qGray(mask.pixel(6, 6)), 0);
    QCOMPARE(qGray(mask.pixel(0, 0)), 0);
    // The outside is one region wrapping the ring.
    const QImage outside = floodSelect(image, QPoint(0, 0), 15);
    QCOMPARE(qGray(outside.pixel(8, 8)), 255);
    // The reopened corner shares sides with (7, 6) and (6, 7), so it belongs to the outside
    // region.
    QCOMPARE(qGray(outside.pixel(6, 6)), 255);
    QCOMPARE(qGray(outside.pixel(4, 4)), 0);
}

// Column 5 is the first one beyond a picture 5 wide. Such a seed yields a mask of the full size
// with nothing selected, not a null image.
void TestResample::floodSelectSeedOutside()
{
    const QImage mask = floodSelect(filled(5, 4, qRgb(1, 2, 3)), QPoint(5, 0), 15);
    QCOMPARE(mask.size(), QSize(5, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(qGray(mask.pixel(x, y)), 0);
}

void TestResample::maskToRegionMatchesMask()
{
    QImage mask(40, 30, QImage::Format_Grayscale8);
    mask.fill(0);
    QRandomGenerator random(4);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x > 5 && x < 30 && y > 3 && y < 20) || random.bounded(10) == 0)
                mask.scanLine(y)[x] = 255;
    const QRegion region = maskToRegion(mask);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            QCOMPARE(region.contains(QPoint(x, y)), qGray(mask.pixel(x, y)) == 255);
    // A mask with nothing selected and a null image both have to give an empty region.
    mask.fill(0);
    QVERIFY(maskToRegion(mask).isEmpty());
    QVERIFY(maskToRegion(QImage()).isEmpty());
}

QTEST_GUILESS_MAIN(TestResample)
#include "tst_resample.moc"
