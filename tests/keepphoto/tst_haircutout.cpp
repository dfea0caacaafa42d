#include "DrawnHead.h"
#include "HairCompositor.h"
#include "HairCutOut.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstdlib>
#include <numbers>

using drawnhead::drawnHair;
using drawnhead::drawnPoints;

namespace {

constexpr QRgb kSkin = 0xffe1b496;       // (225, 180, 150)
constexpr QRgb kBackground = 0xffdcdcd2; // (220, 220, 210): a pale wall
constexpr QRgb kClothes = 0xff3050a0;    // (48, 80, 160)
constexpr QRgb kHair = 0xff3c2819;       // (60, 40, 25): dark brown

// A head of dark hair with lighter and darker strands, a face with dark eyes and brows, a neck
// and clothes, on a pale background.
QImage drawnPhotograph()
{
    QImage picture(228, 314, QImage::Format_RGB32);
    picture.fill(kBackground);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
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
    // Dark eyes and brows, which are not hair.
    painter.setBrush(QColor(40, 30, 25));
    painter.drawEllipse(QPointF(90, 156), 6, 3);
    painter.drawEllipse(QPointF(138, 156), 6, 3);
    painter.drawRect(QRectF(72, 140, 32, 3));
    painter.drawRect(QRectF(124, 140, 32, 3));
    painter.setBrush(QColor(kHair));
    painter.drawPath(drawnHair());
    painter.setClipPath(drawnHair());
    QRandomGenerator random(7);
    for (int i = 0; i < 160; ++i) {
        const int x = random.bounded(30, 200);
        const QColor c = QColor(kHair).lighter(random.bounded(70, 150));
        painter.setPen(QPen(c, 1));
        painter.drawLine(QPointF(x, 30), QPointF(x + random.bounded(-8, 8), 300));
    }
    painter.end();
    return picture;
}

bool isWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

} // namespace

class TestHairCutOut : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheHairStaysDarkTheRestWhite();
    void hairAwayFromTheHeadIsLeftOut();
    void hairOnlyHangsBelowTheFace();
    void nothingToCut();
};

void TestHairCutOut::onlyTheHairStaysDarkTheRestWhite()
{
    const QImage photo = drawnPhotograph();
    const HairCutOutResult result = CutOutHair(photo, drawnPoints());
    QVERIFY2(result.ok(), qPrintable(result.Error));
    const QImage& hair = result.Picture;
    QCOMPARE(hair.size(), photo.size());
    QCOMPARE(hair.format(), QImage::Format_RGB32);
    // The transparent colour of every look.
    QVERIFY(isWhite(hair.pixel(5, 5)));

    // The hair, away from its edge, is all there and darker than the threshold in every
    // channel, grey, and keeps its strands: it is not one flat shade.
    const QPainterPath area = drawnHair();
    int inside = 0, dark = 0, lightest = 0, darkest = 255;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x) {
            const QPointF at(x + 0.5, y + 0.5);
            if (!area.contains(at))
                continue;
            bool deep = true;
            for (const QPointF d : {QPointF(-3, 0), QPointF(3, 0), QPointF(0, -3), QPointF(0, 3)})
                deep = deep && area.contains(at + d);
            if (!deep)
                continue;
            ++inside;
            const QRgb c = hair.pixel(x, y);
            QCOMPARE(qRed(c), qGreen(c));
            QCOMPARE(qGreen(c), qBlue(c));
            if (qRed(c) < HairCompositor::kThreshold) {
                ++dark;
                lightest = std::max(lightest, qRed(c));
                darkest = std::min(darkest, qRed(c));
            }
        }
    QVERIFY(inside > 8000);
    QVERIFY2(dark * 100 > inside * 95,
             qPrintable(QStringLiteral("%1 of %2").arg(dark).arg(inside)));
    QVERIFY2(lightest - darkest > 15,
             qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
    QVERIFY(result.HairPixels > inside);
    QVERIFY(result.HairPixels < inside * 2);

    // Everything that is not hair is white: the face with its eyes and brows, the neck, the
    // clothes and the background.
    for (const QPoint at : {QPoint(90, 156), QPoint(138, 156), QPoint(88, 141), QPoint(114, 180),
                            QPoint(114, 206), QPoint(114, 245), QPoint(114, 300), QPoint(12, 200),
                            QPoint(214, 250), QPoint(220, 20), QPoint(5, 305)})
        QVERIFY2(isWhite(hair.pixel(at)), qPrintable(QStringLiteral("(%1, %2) is %3")
                                                         .arg(at.x())
                                                         .arg(at.y())
                                                         .arg(qRed(hair.pixel(at)))));

    // The edge is a ramp from the hair to white, not a step: some pixels lie between.
    int ramp = 0;
    for (int y = 0; y < 314; ++y)
        for (int x = 0; x < 228; ++x) {
            const int v = qRed(hair.pixel(x, y));
            ramp += v > 190 && v < 250;
        }
    QVERIFY2(ramp > 100, qPrintable(QString::number(ramp)));

    // Laid over a face in the keyed look, it is the hair that shows: tinted where the hair
    // was, the face itself untouched.
    HairCompositor::Look look;
    const QImage drawn = HairCompositor::DrawnHair(hair, look);
    QCOMPARE(qAlpha(drawn.pixel(114, 180)), 0);
    QCOMPARE(qAlpha(drawn.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(drawn.pixel(114, 60)), 255);
    QCOMPARE(qAlpha(drawn.pixel(51, 250)), 255);
}

// Hair of someone behind, or a dark print on the clothes, that does not join the head is not
// this person's hair: it stays white, and the head's own hair is still there (the segmenter
// draws its line a little differently with more dark in the picture).
void TestHairCutOut::hairAwayFromTheHeadIsLeftOut()
{
    QImage photo = drawnPhotograph();
    const HairCutOutResult alone = CutOutHair(photo, drawnPoints());
    QVERIFY2(alone.ok(), qPrintable(alone.Error));
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kHair));
        painter.drawEllipse(QPointF(22, 80), 13, 18);
        painter.drawEllipse(QPointF(206, 80), 13, 18);
    }
    const HairCutOutResult result = CutOutHair(photo, drawnPoints());
    QVERIFY2(result.ok(), qPrintable(result.Error));
    for (const QPoint at : {QPoint(22, 80), QPoint(206, 80), QPoint(22, 66), QPoint(206, 94)})
        QVERIFY2(isWhite(result.Picture.pixel(at)),
                 qPrintable(QStringLiteral("(%1, %2) is %3")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(qRed(result.Picture.pixel(at)))));
    QVERIFY(qRed(result.Picture.pixel(114, 60)) < 180);
    QVERIFY(qRed(result.Picture.pixel(51, 250)) < 180);
    QVERIFY2(std::abs(result.HairPixels - alone.HairPixels) * 10 < alone.HairPixels,
             qPrintable(QStringLiteral("%1 vs %2").arg(result.HairPixels).arg(alone.HairPixels)));
}

// Below the face hair only hangs: a patch of the hair's colour beside the neck (a dark jacket,
// a backdrop) that touches a lock at its side is not taken with the lock.
void TestHairCutOut::hairOnlyHangsBelowTheFace()
{
    QImage photo = drawnPhotograph();
    {
        QPainter painter(&photo);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kHair));
        painter.drawRect(QRectF(12, 215, 32, 50));
        painter.drawRect(QRectF(184, 215, 32, 50));
    }
    const HairCutOutResult result = CutOutHair(photo, drawnPoints());
    QVERIFY2(result.ok(), qPrintable(result.Error));
    for (const QPoint at : {QPoint(20, 222), QPoint(208, 222), QPoint(22, 232), QPoint(206, 232)})
        QVERIFY2(isWhite(result.Picture.pixel(at)),
                 qPrintable(QStringLiteral("(%1, %2) is %3")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(qRed(result.Picture.pixel(at)))));
    // The locks themselves still hang there.
    QVERIFY(qRed(result.Picture.pixel(51, 250)) < 180);
    QVERIFY(qRed(result.Picture.pixel(177, 250)) < 180);
}

void TestHairCutOut::nothingToCut()
{
    const HairCutOutResult result = CutOutHair(QImage(), drawnPoints());
    QVERIFY(!result.ok());
    QVERIFY(!result.Error.isEmpty());
}

QTEST_MAIN(TestHairCutOut)
#include "tst_haircutout.moc"
