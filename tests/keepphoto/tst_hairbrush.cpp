// The brush that mends a cut-out hairstyle, on small drawn pictures.
#include "HairBrush.h"
#include "HairCompositor.h"
#include "HairCutOut.h"

#include <QTest>

namespace {

constexpr QRgb kWhite = 0xffffffff;

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestHairBrush : public QObject
{
    Q_OBJECT

private slots:
    void toneIsUnderTheThreshold_data()
    {
        QTest::addColumn<QRgb>("photo");
        QTest::addColumn<int>("tone");
        QTest::newRow("black") << qRgb(0, 0, 0) << 0;
        QTest::newRow("white") << qRgb(255, 255, 255) << kCutHairLightest;
        QTest::newRow("blonde") << qRgb(230, 200, 140) << 127;
        QTest::newRow("copper") << qRgb(170, 80, 40) << 65;
    }
    void toneIsUnderTheThreshold()
    {
        QFETCH(QRgb, photo);
        QFETCH(int, tone);
        QCOMPARE(CutHairTone(photo), tone);
        QVERIFY(CutHairTone(photo) < HairCompositor::kThreshold);
    }

    // A dab adds the photograph's hair in its middle and fades to white at its edge; a second
    // dab in the same place adds nothing; taking away brings white back.
    void addThenTakeAway()
    {
        const QImage placed = filled(QSize(40, 40), qRgb(200, 200, 200));
        const int tone = CutHairTone(placed.pixel(0, 0));
        QImage cut = filled(placed.size(), kWhite);

        const QRect added = PaintHairBrush(cut, placed, QPointF(20, 20), 8, HairBrushMode::Add);
        QVERIFY(added.contains(QPoint(20, 20)));
        QVERIFY(QRect(12, 12, 16, 16).contains(added));
        QCOMPARE(qRed(cut.pixel(20, 20)), tone);
        // The soft rim: lighter than the middle, darker than white.
        const int rim = qRed(cut.pixel(26, 20));
        QVERIFY2(rim > tone && rim < 255, qPrintable(QString::number(rim)));
        QCOMPARE(cut.pixel(29, 20), kWhite);
        QCOMPARE(cut.pixel(20, 20), qRgb(tone, tone, tone));

        const QImage once = cut;
        QVERIFY(PaintHairBrush(cut, placed, QPointF(20, 20), 8, HairBrushMode::Add).isEmpty());
        QCOMPARE(cut, once);

        // Taking away with the same dab leaves white in its middle and a soft rim; a brush
        // twice as wide takes it all.
        PaintHairBrush(cut, placed, QPointF(20, 20), 8, HairBrushMode::TakeAway);
        QCOMPARE(cut.pixel(20, 20), kWhite);
        QVERIFY(qRed(cut.pixel(26, 20)) < 255);
        PaintHairBrush(cut, placed, QPointF(20, 20), 16, HairBrushMode::TakeAway);
        QCOMPARE(cut, filled(placed.size(), kWhite));
    }

    // The transparent colour's pixel stays white, and a photograph of another size paints
    // nothing.
    void keepsTheFileRules()
    {
        const QImage placed = filled(QSize(30, 30), qRgb(0, 0, 0));
        QImage cut = filled(placed.size(), kWhite);
        PaintHairBrush(cut, placed, QPointF(5.5, 5.5), 6, HairBrushMode::Add);
        QCOMPARE(cut.pixel(5, 5), kWhite);
        QCOMPARE(cut.pixel(6, 5), qRgb(0, 0, 0));

        QImage other = filled(QSize(20, 20), kWhite);
        QVERIFY(PaintHairBrush(other, placed, QPointF(10, 10), 6, HairBrushMode::Add).isEmpty());
        QCOMPARE(other, filled(QSize(20, 20), kWhite));
    }
};

QTEST_GUILESS_MAIN(TestHairBrush)
#include "tst_hairbrush.moc"
