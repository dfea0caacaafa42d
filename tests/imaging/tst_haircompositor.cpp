// The hair compositor: natural hair from a hairstyle picture (its alpha, its colour, its shadow
// and its match to the face), and the classic keyed look it keeps.
#include "HairCompositor.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>

using namespace HairCompositor;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// A hairstyle picture as the catalogue has them: on white, a cap of hair over the top of the
// head and down both sides, drawn antialiased, with strands of darker and lighter shades. The
// face opening (an ellipse) is white.
QImage capPicture(QRgb background = kWhite)
{
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addEllipse(QRectF(40.3, 30.4, 148.2, 190.6));
    QPainterPath opening;
    opening.addEllipse(QRectF(64.5, 92.5, 99.0, 150.0));
    painter.setClipPath(cap.subtracted(opening));
    for (int x = 30; x < 200; ++x) {
        // Strands: a shade from 50 to 150 that changes every few columns.
        const int shade = 50 + (x * 37 % 101);
        painter.fillRect(QRectF(x, 0, 1, 314), QColor(shade, shade * 4 / 5, shade * 3 / 5));
    }
    painter.end();
    return image;
}

// Whether the cap picture is hair through and through there (not its antialiased edge).
bool isBody(const QImage& cap, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb c = cap.pixel(std::clamp(x + dx, 0, cap.width() - 1),
                                     std::clamp(y + dy, 0, cap.height() - 1));
            if (std::min({qRed(c), qGreen(c), qBlue(c)}) > 180)
                return false;
        }
    return true;
}

// A face picture: skin of one tone with a little noise, on white.
QImage facePicture(int skin, int noise, double blur = 0)
{
    QImage image(228, 314, QImage::Format_RGB32);
    image.fill(kWhite);
    uint32_t seed = 7;
    for (int y = 60; y < 300; ++y)
        for (int x = 40; x < 188; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n = noise ? int((seed >> 16) % uint32_t(2 * noise + 1)) - noise : 0;
            // Features of a face: a few dark bars (eyes, nostrils, lips) on plain skin.
            const bool feature = (y % 40 < 3) && (x % 30 < 14);
            const int detail = feature ? -70 : 0;
            const int v = std::clamp(skin + n + detail, 0, 255);
            image.setPixel(x, y, qRgb(v, v * 4 / 5, v * 7 / 10));
        }
    if (blur > 0) {
        // Softened the way a camera out of focus does: each pixel the mean of its square.
        const QImage sharp = image;
        const int r = int(blur);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                int red = 0, green = 0, blue = 0, n = 0;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const QRgb c = sharp.pixel(std::clamp(x + dx, 0, image.width() - 1),
                                                   std::clamp(y + dy, 0, image.height() - 1));
                        red += qRed(c);
                        green += qGreen(c);
                        blue += qBlue(c);
                        ++n;
                    }
                image.setPixel(x, y, qRgb(red / n, green / n, blue / n));
            }
    }
    return image;
}

double luma(QRgb c)
{
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

Look naturalLook(int red, int green, int blue, const FaceLook& face = {})
{
    Look look;
    look.mode = Mode::Natural;
    look.red = red;
    look.green = green;
    look.blue = blue;
    look.face = face;
    return look;
}

// The colour of a premultiplied pixel, with its alpha taken out.
QRgb unpremultiplied(QRgb c)
{
    return qUnpremultiply(c);
}

} // namespace

class TestHairCompositor : public QObject
{
    Q_OBJECT

private slots:
    void naturalColours_data();
    void naturalColours();
    void softEdgesFromTheRamp();
    void backgroundOfAnotherColour();
    void shadowFallsOnTheFaceOnly();
    void matchesTheFace();
    void keyedLookAsBefore();
};

void TestHairCompositor::naturalColours_data()
{
    QTest::addColumn<QColor>("pick");
    QTest::newRow("black") << QColor(18, 15, 14);
    QTest::newRow("dark brown") << QColor(70, 45, 30);
    QTest::newRow("auburn") << QColor(120, 45, 25);
    QTest::newRow("copper") << QColor(180, 90, 45);
    QTest::newRow("golden blond") << QColor(215, 175, 105);
    QTest::newRow("platinum blond") << QColor(235, 228, 205);
    QTest::newRow("grey") << QColor(150, 150, 150);
    QTest::newRow("white") << QColor(255, 255, 255);
}

// Every colour reads as hair: none erases the hair, flattens it or turns it black, and the
// pick is the hair's colour.
void TestHairCompositor::naturalColours()
{
    QFETCH(QColor, pick);
    const QImage cap = capPicture();
    const QImage drawn = DrawnHair(cap, naturalLook(pick.red(), pick.green(), pick.blue()));
    QCOMPARE(drawn.size(), cap.size());
    QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);

    int body = 0, opaque = 0, black = 0;
    double sum[3] = {0, 0, 0}, lumaSum = 0, lumaSquares = 0;
    for (int y = 0; y < cap.height(); ++y)
        for (int x = 0; x < cap.width(); ++x) {
            if (!isBody(cap, x, y))
                continue;
            ++body;
            const QRgb c = drawn.pixel(x, y);
            opaque += qAlpha(c) == 255 ? 1 : 0;
            const QRgb u = unpremultiplied(c);
            sum[0] += qRed(u);
            sum[1] += qGreen(u);
            sum[2] += qBlue(u);
            const double l = luma(u);
            lumaSum += l;
            lumaSquares += l * l;
            black += l < 30 ? 1 : 0;
        }
    QVERIFY(body > 5000);
    QCOMPARE(opaque, body);
    const double mean = lumaSum / body;
    const double spread = std::sqrt(std::max(0.0, lumaSquares / body - mean * mean));
    QVERIFY2(spread > 10, qPrintable(QString::number(spread)));
    if (luma(pick.rgb()) > 100)
        QVERIFY2(black * 100 < body, qPrintable(QString("%1 of %2").arg(black).arg(body)));
    // The middle tone is the pick: each channel's mean within a fair margin of it.
    const int picked[3] = {pick.red(), pick.green(), pick.blue()};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(
            std::abs(sum[i] / body - picked[i]) < 40,
            qPrintable(QString("channel %1: %2 for %3").arg(i).arg(sum[i] / body).arg(picked[i])));
    // The hair's own shading shows through the colour: a lighter strand stays lighter.
    const QPoint dark(60, 60), light(61, 60);
    const bool storedLighter = luma(cap.pixel(light)) > luma(cap.pixel(dark)) + 10;
    QVERIFY(storedLighter || luma(cap.pixel(dark)) > luma(cap.pixel(light)) + 10);
    if (pick != QColor(255, 255, 255))
        QCOMPARE(luma(unpremultiplied(drawn.pixel(light))) >
                     luma(unpremultiplied(drawn.pixel(dark))),
                 storedLighter);
}

// The ramp from the hair to the background is the alpha: the antialiased edge is partly
// transparent, the background wholly, and pale edge pixels that the classic threshold would
// whiten stay as a faint part of the hair.
void TestHairCompositor::softEdgesFromTheRamp()
{
    const QImage cap = capPicture();
    const QImage drawn = DrawnHair(cap, naturalLook(120, 80, 50));
    QCOMPARE(qAlpha(drawn.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(drawn.pixel(114, 10)), 0);
    int partial = 0, paleKept = 0;
    for (int y = 0; y < cap.height(); ++y)
        for (int x = 0; x < cap.width(); ++x) {
            const int a = qAlpha(drawn.pixel(x, y));
            const QRgb c = cap.pixel(x, y);
            const int lightest = std::min({qRed(c), qGreen(c), qBlue(c)});
            if (a > 0 && a < 255 && lightest < 250)
                ++partial;
            if (lightest > 180 && lightest < 235 && a > 20 && a < 200)
                ++paleKept;
        }
    QVERIFY2(partial > 300, qPrintable(QString::number(partial)));
    QVERIFY2(paleKept > 50, qPrintable(QString::number(paleKept)));
    // Along a row across the cap's left edge the alpha only grows, from nothing to whole.
    int last = 0;
    for (int x = 30; x < 50; ++x) {
        const int a = qAlpha(drawn.pixel(x, 125));
        QVERIFY2(a >= last, qPrintable(QString("x %1: %2 after %3").arg(x).arg(a).arg(last)));
        last = a;
    }
    QCOMPARE(last, 255);
}

// A style a user made on a coloured background: that colour, taken at pixel (5, 5), is the
// background.
void TestHairCompositor::backgroundOfAnotherColour()
{
    const QImage cap = capPicture(qRgb(205, 225, 250));
    const QImage drawn = DrawnHair(cap, naturalLook(90, 60, 40));
    QCOMPARE(qAlpha(drawn.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(drawn.pixel(114, 170)), 0);
    QCOMPARE(qAlpha(drawn.pixel(50, 125)), 255);
}

// The hair casts a soft shadow on the forehead and temples under it, never on the background
// beside the head nor far down the face.
void TestHairCompositor::shadowFallsOnTheFaceOnly()
{
    QImage face(228, 314, QImage::Format_RGB32);
    face.fill(qRgb(200, 160, 140));
    const QImage drawn = DrawnHair(capPicture(), naturalLook(90, 60, 40));
    const QImage composed = ComposeHair(face, drawn, QRectF(0, 0, 228, 314), true);
    // Just under the hair at the top of the face opening, and just inside its side.
    const QPoint forehead(114, 96), temple(68, 150), chin(114, 300), beside(20, 125);
    QVERIFY(qAlpha(drawn.pixel(forehead)) < 255);
    QVERIFY2(luma(composed.pixel(forehead)) < luma(face.pixel(forehead)) - 8,
             qPrintable(QString::number(luma(composed.pixel(forehead)))));
    QVERIFY(luma(composed.pixel(temple)) < luma(face.pixel(temple)) - 3);
    QCOMPARE(composed.pixel(chin), face.pixel(chin));
    QCOMPARE(composed.pixel(beside), face.pixel(beside));
}

// The face's sharpness, grain and lighting are measured, and the hair follows them.
void TestHairCompositor::matchesTheFace()
{
    const FaceLook sharp = MeasureFace(facePicture(190, 0));
    const FaceLook soft = MeasureFace(facePicture(190, 0, 2));
    const FaceLook grainy = MeasureFace(facePicture(190, 10));
    const FaceLook dim = MeasureFace(facePicture(110, 0));
    QVERIFY2(soft.softness > sharp.softness + 0.3,
             qPrintable(QString("%1 %2").arg(soft.softness).arg(sharp.softness)));
    QVERIFY2(grainy.grain > sharp.grain + 1,
             qPrintable(QString("%1 %2").arg(grainy.grain).arg(sharp.grain)));
    QVERIFY(dim.brightness < 0.95);
    QVERIFY(sharp.brightness >= 0.95);
    QCOMPARE(MeasureFace(QImage()), FaceLook());

    // A soft photograph gets a wider, softer edge; a dim one darker hair.
    const QImage cap = capPicture();
    auto partialCount = [&](const FaceLook& look) {
        const QImage drawn = DrawnHair(cap, naturalLook(120, 80, 50, look));
        int n = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                n += qAlpha(drawn.pixel(x, y)) > 8 && qAlpha(drawn.pixel(x, y)) < 247 ? 1 : 0;
        return n;
    };
    QVERIFY(partialCount(soft) > partialCount(sharp) * 5 / 4);
    const QPoint p(50, 125);
    QVERIFY(luma(DrawnHair(cap, naturalLook(120, 80, 50, dim)).pixel(p)) <
            luma(DrawnHair(cap, naturalLook(120, 80, 50, sharp)).pixel(p)) - 5);
}

// The classic look: threshold above 180, the colour of pixel (5, 5) left out, the tint added
// (a hair pixel the tint makes white is left out too); laid on with whole pixels.
void TestHairCompositor::keyedLookAsBefore()
{
    QImage hair(10, 10, QImage::Format_RGB32);
    hair.fill(kWhite);
    hair.setPixel(1, 1, qRgb(100, 100, 100));
    hair.setPixel(2, 1, qRgb(200, 150, 181));
    hair.setPixel(3, 1, qRgb(200, 220, 240));
    hair.setPixel(4, 1, qRgb(180, 180, 180));
    Look look;
    look.red = 60;
    look.green = 40;
    look.blue = 20;
    const QImage drawn = DrawnHair(hair, look);
    QCOMPARE(drawn.pixel(1, 1), qRgb(160, 140, 120));
    QCOMPARE(drawn.pixel(2, 1), qRgb(255, 190, 255));
    QCOMPARE(qAlpha(drawn.pixel(3, 1)), 0);
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    look.red = look.green = look.blue = 75;
    QCOMPARE(qAlpha(DrawnHair(hair, look).pixel(4, 1)), 0);

    QImage face(10, 10, QImage::Format_RGB32);
    face.fill(qRgb(10, 20, 30));
    const QImage composed = ComposeHair(face, drawn, QRectF(0, 0, 20, 20), false);
    QCOMPARE(composed.pixel(0, 0), qRgb(10, 20, 30));
    // Scaled by two without blending: the hair pixel covers its 2 x 2 square whole.
    QCOMPARE(composed.pixel(2, 2), qRgb(160, 140, 120));
    QCOMPARE(composed.pixel(3, 3), qRgb(160, 140, 120));
}

QTEST_GUILESS_MAIN(TestHairCompositor)
#include "tst_haircompositor.moc"
