#include "DrawnHead.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "KeepPhoto.h"
#include "Segmenter.h"
#include "TestSkips.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

using drawnhead::drawnHair;
using drawnhead::drawnPoints;

namespace {

constexpr QRgb kSkin = 0xffe1b496;       // (225, 180, 150)
constexpr QRgb kBackground = 0xff3c5aa0; // (60, 90, 160)
constexpr QRgb kClothes = 0xffaa2828;    // (170, 40, 40)

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// What a drawn photograph shows: the hair's colour and how far down the forehead it comes,
// the background and its stripes.
struct Scene
{
    QRgb hair = qRgb(60, 40, 25);
    double hairBottom = 128;
    QRgb background = kBackground;
    QRgb stripes = qRgb(80, 110, 180);
};

// A face picture drawn as a photograph would show it: a striped background, clothes, a neck,
// the face and the person's own hair, with strands, over it.
QImage drawnPhotograph(const Scene& scene)
{
    const QRgb hairColour = scene.hair;
    const QPainterPath hairArea = drawnHair(scene.hairBottom);
    QImage picture(228, 314, QImage::Format_RGB32);
    picture.fill(scene.background);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background's own texture: diagonal stripes.
    painter.setPen(QPen(QColor(scene.stripes), 2));
    for (int k = -400; k < 400; k += 9)
        painter.drawLine(k, 0, k + 314, 314);
    painter.setPen(Qt::NoPen);
    QPainterPath clothes;
    clothes.moveTo(70, 262);
    clothes.lineTo(158, 262);
    clothes.lineTo(228, 300);
    clothes.lineTo(228, 314);
    clothes.lineTo(0, 314);
    clothes.lineTo(0, 300);
    clothes.closeSubpath();
    painter.setBrush(QColor(kClothes));
    painter.drawPath(clothes);
    painter.setBrush(QColor(kSkin));
    painter.drawRect(QRectF(92, 220, 44, 50));
    painter.drawEllipse(QPointF(114, 150), 54, 90);
    painter.setBrush(QColor(hairColour));
    painter.drawPath(hairArea);
    // Strands: darker and lighter lines along the hair.
    painter.setClipPath(hairArea);
    QRandomGenerator random(5);
    for (int i = 0; i < 160; ++i) {
        const int x = random.bounded(30, 200);
        const QColor c = QColor(hairColour).lighter(random.bounded(80, 130));
        painter.setPen(QPen(c, 1));
        painter.drawLine(QPointF(x, 30), QPointF(x + random.bounded(-8, 8), 300));
    }
    painter.end();
    return picture;
}

bool modelPresent()
{
    return QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class TestKeepPhoto : public QObject
{
    Q_OBJECT

private slots:
    void ownHairGoesTheRestStays_data();
    void ownHairGoesTheRestStays();
    void keepsAPhotographWithoutAnEgg();
    void carriesOnWhereThePhotographEnds();
};

void TestKeepPhoto::ownHairGoesTheRestStays_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::newRow("dark brown") << Scene{};
    QTest::newRow("black") << Scene{qRgb(20, 18, 18)};
    QTest::newRow("auburn") << Scene{qRgb(130, 55, 25)};
    // Nearly as the skin, only lighter and less red.
    QTest::newRow("platinum on pale skin") << Scene{qRgb(240, 220, 185)};
    // A fringe down to the brows leaves no forehead skin to take the rebuilt skin's grain from.
    QTest::newRow("fringe down to the brows") << Scene{qRgb(60, 40, 25), 137};
}

void TestKeepPhoto::ownHairGoesTheRestStays()
{
    QFETCH(Scene, scene);
    const QRgb hair = scene.hair;
    const QImage photo = drawnPhotograph(scene);
    const KeepPhotoResult result = KeepPhoto(photo, drawnPoints());
    QVERIFY2(result.ok(), qPrintable(result.Error));
    QCOMPARE(result.Face.size(), photo.size());
    QCOMPARE(result.Restore, photo);
    const QImage& face = result.Face;

    // Where the hair was, nothing is hair-coloured any more: the crown became skin, the locks
    // beside the face background, the locks over the shoulders clothes.
    const QPainterPath hairArea = drawnHair(scene.hairBottom);
    int hairPixels = 0, stillHair = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x) {
            if (!hairArea.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            ++hairPixels;
            stillHair += distance(face.pixel(x, y), hair) < 60;
        }
    QVERIFY(hairPixels > 10000);
    QVERIFY2(stillHair * 100 < hairPixels * 2,
             qPrintable(QStringLiteral("%1 of %2 hair pixels").arg(stillHair).arg(hairPixels)));
    QVERIFY(distance(face.pixel(114, 100), kSkin) < 60);           // the forehead under the crown
    QVERIFY(distance(face.pixel(50, 200), scene.background) < 80); // a lock beside the face
    QVERIFY(distance(face.pixel(50, 300), kClothes) < 80);         // a lock over the shoulder

    // What was background stays as photographed, with its stripes, and there is no white egg:
    // not one white pixel.
    for (const QPoint at : {QPoint(5, 5), QPoint(220, 40), QPoint(12, 200), QPoint(214, 250)})
        QCOMPARE(face.pixel(at), photo.pixel(at));
    int white = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x)
            white += qRed(face.pixel(x, y)) > 235 && qGreen(face.pixel(x, y)) > 235 &&
                     qBlue(face.pixel(x, y)) > 235;
    QCOMPARE(white, 0);
    // The face itself is the photograph's.
    for (const QPoint at : {QPoint(90, 180), QPoint(114, 230), QPoint(140, 180)})
        QCOMPARE(face.pixel(at), photo.pixel(at));

    // The hair's cover is soft along its edge: values between none and all.
    int between = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x) {
            const int cover = result.Segments.Hair.constScanLine(y)[x];
            between += cover > 25 && cover < 230;
        }
    QVERIFY2(between > 100, qPrintable(QString::number(between)));
}

// A photograph cut close above the head and at one side leaves the shape's picture white there
// (the placement marks it as not reached): the background is carried on into it, not left as a
// white margin that cuts the person out again.
void TestKeepPhoto::carriesOnWhereThePhotographEnds()
{
    const Scene scene;
    QImage photo = drawnPhotograph(scene);
    QImage outside(photo.size(), QImage::Format_Grayscale8);
    outside.fill(0);
    const auto beyond = [](int x, int y) { return x < 20 || y < 22; };
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            if (beyond(x, y)) {
                outside.scanLine(y)[x] = 255;
                photo.setPixel(x, y, qRgb(255, 255, 255));
            }
    const KeepPhotoResult result = KeepPhoto(photo, drawnPoints(), outside);
    QVERIFY2(result.ok(), qPrintable(result.Error));
    int margin = 0, white = 0, unlike = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x) {
            if (!beyond(x, y))
                continue;
            ++margin;
            const QRgb c = result.Face.pixel(x, y);
            white += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
            // Above the shoulders the margin is backdrop.
            if (y < 220)
                unlike += distance(c, scene.background) > 80;
        }
    QCOMPARE(white, 0);
    QVERIFY2(unlike * 20 < margin, qPrintable(QStringLiteral("%1 of %2").arg(unlike).arg(margin)));
    // The photograph itself is kept where it reaches.
    for (const QPoint at : {QPoint(220, 40), QPoint(214, 250), QPoint(114, 230)})
        QCOMPARE(result.Face.pixel(at), photo.pixel(at));
}

void TestKeepPhoto::keepsAPhotographWithoutAnEgg()
{
    if (!modelPresent())
        LUMISAGE_SKIP_OR_FAIL("The face landmark model is not installed.");
    FaceLandmarks landmarks;
    landmarks.load();
    landmarks.waitForLoaded();
    QVERIFY(landmarks.ready());
    const QImage photo(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg"));
    QVERIFY(!photo.isNull());
    const std::optional<FaceDetection> found = landmarks.detect(photo);
    QVERIFY(found);
    const std::optional<PlacedFace> placed = PlaceFace(photo.convertToFormat(QImage::Format_RGB32),
                                                       found->Points, DefaultShapeFeatures());
    QVERIFY(placed);
    const KeepPhotoResult result = KeepPhoto(placed->Picture, placed->Points, placed->Outside);
    QVERIFY2(result.ok(), qPrintable(result.Error));
    QVERIFY(Segmenter::loaded());
    // The corners above the shoulders, white after a carve, are the photograph's background.
    for (const QPoint at : {QPoint(8, 60), QPoint(219, 60)}) {
        if (placed->Outside.pixel(at) != qRgb(0, 0, 0))
            continue;
        QCOMPARE(result.Face.pixel(at), placed->Picture.pixel(at));
    }
    // The hair found above the forehead is gone: where the cover said all hair, the colour
    // changed.
    int hair = 0, changed = 0;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 228; ++x) {
            if (result.Segments.Hair.constScanLine(y)[x] < 250)
                continue;
            ++hair;
            changed += distance(result.Face.pixel(x, y), placed->Picture.pixel(x, y)) > 30;
        }
    QVERIFY(hair > 200);
    QVERIFY2(changed * 10 > hair * 8,
             qPrintable(QStringLiteral("%1 of %2").arg(changed).arg(hair)));
}

QTEST_MAIN(TestKeepPhoto)
#include "tst_keepphoto.moc"
