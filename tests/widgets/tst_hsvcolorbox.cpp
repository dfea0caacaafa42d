#include "HsvColorBox.h"

#include <QSignalSpy>
#include <QTest>

class TestHsvColorBox : public QObject
{
    Q_OBJECT

private slots:
    void setsColoursSilently_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("default hair tint") << QColor(60, 40, 20);
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("black") << QColor(0, 0, 0);
        QTest::newRow("white") << QColor(255, 255, 255);
        QTest::newRow("odd") << QColor(1, 254, 77);
    }
    void setsColoursSilently()
    {
        QFETCH(QColor, colour);
        HsvColorBox box;
        box.resize(182, 91);
        QSignalSpy spy(&box, &HsvColorBox::colorChanged);
        box.setColor(colour.red(), colour.green(), colour.blue());
        QCOMPARE(spy.count(), 0);
        // Exactly that colour, not a neighbour that the hue/saturation/value grid gives.
        QCOMPARE(box.red(), colour.red());
        QCOMPARE(box.green(), colour.green());
        QCOMPARE(box.blue(), colour.blue());
        QCOMPARE(box.color(), colour);
    }

    void keepsTheHueForGreys()
    {
        HsvColorBox box;
        box.setColor(QColor(0, 0, 255));
        const int hue = box.hue();
        QCOMPARE(hue, 240);
        box.setColor(QColor(90, 90, 90));
        QCOMPARE(box.hue(), hue);
        QCOMPARE(box.saturation(), 0);
    }

    void reportsEveryPickAndDrag()
    {
        HsvColorBox box;
        box.resize(182, 91);
        box.show();
        QVERIFY(box.squareRect().width() >= 100);
        QVERIFY(box.hueStripRect().width() >= 10);
        QVERIFY(!box.squareRect().intersects(box.hueStripRect()));
        QSignalSpy spy(&box, &HsvColorBox::colorChanged);

        // Hue strip at the top: red; square's top-right corner: full saturation and value.
        QTest::mouseClick(&box, Qt::LeftButton, {},

                          QPoint(box.hueStripRect().center().x(), 1));
        QCOMPARE(spy.count(), 1);
        const QRect square = box.squareRect();
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(square.right() - 1, square.top() + 1));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last(), (QList<QVariant>{255, 0, 0}));

        // Dragging reports every step, even outside the square (clamped to its edge).
        QTest::mouseMove(&box, QPoint(square.left() + 1, square.top() + 1));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last(), (QList<QVariant>{255, 255, 255}));
        QTest::mouseMove(&box, QPoint(square.left() - 20, square.bottom() + 30));
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.last(), (QList<QVariant>{0, 0, 0}));
        QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(square.left(), square.bottom()));
        QTest::mouseMove(&box, square.center());
        QCOMPARE(spy.count(), 4);

        // Each report is the box's colour at that moment.
        QTest::mouseClick(&box, Qt::LeftButton, {}, square.center());
        QCOMPARE(spy.count(), 5);
        QCOMPARE(spy.last(), (QList<QVariant>{box.red(), box.green(), box.blue()}));
    }

    void picksHuesAlongTheStrip()
    {
        HsvColorBox box;
        box.resize(182, 91);
        box.show();
        box.setColor(QColor(255, 0, 0));
        QSignalSpy spy(&box, &HsvColorBox::colorChanged);
        const QRect strip = box.hueStripRect();
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(strip.center().x(), strip.center().y()));
        QCOMPARE(spy.count(), 1);
        QVERIFY(qAbs(box.hue() - 180) <= 4);
        // Saturation and value stay, so the colour is a full cyan.
        QCOMPARE(box.saturation(), 255);
        QCOMPARE(box.value(), 255);
        QVERIFY(box.red() < 30 && box.green() > 230 && box.blue() > 230);
    }

    // The square drawn ahead on a worker for a colour set once the box has its size is the
    // square drawn at paint time, also when another colour follows before the paint.
    void squareDrawnAheadIsTheSquareDrawnAtPaint()
    {
        const QRect place(0, 0, 182, 91);
        HsvColorBox direct;
        direct.setColor(QColor(200, 120, 40));
        direct.setGeometry(place);
        HsvColorBox ahead;
        ahead.setGeometry(place);
        ahead.setColor(QColor(200, 120, 40));
        HsvColorBox replaced;
        replaced.setGeometry(place);
        replaced.setColor(QColor(20, 200, 90));
        replaced.setColor(QColor(200, 120, 40));
        const QImage expected = direct.grab().toImage();
        QCOMPARE(ahead.grab().toImage(), expected);
        QCOMPARE(replaced.grab().toImage(), expected);
        // A different hue does paint differently: the comparison sees the square.
        HsvColorBox other;
        other.setGeometry(place);
        other.setColor(QColor(20, 200, 90));
        QVERIFY(other.grab().toImage() != expected);
    }

    void takesACursor()
    {
        HsvColorBox box;
        box.setCursor(QCursor(Qt::CrossCursor));
        QCOMPARE(box.cursor().shape(), Qt::CrossCursor);
    }
};

QTEST_MAIN(TestHsvColorBox)
#include "tst_hsvcolorbox.moc"
