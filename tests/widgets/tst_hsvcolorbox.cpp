#include "HsvColorBox.h"

#include <QApplication>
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
        // QColor reports no hue (-1) for a grey, so the box has to hold on to the 240 of the blue
        // set before.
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
        // A click is a press and a release, so a count of one means that the release adds no
        // report.
        QCOMPARE(spy.count(), 1);
        const QRect square = box.squareRect();
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(square.right() - 1, square.top() + 1));
        QCOMPARE(spy.count(), 2);
        // Pure red needs both picks: hue 0 from the strip, and a saturation and value that still
        // reach 255 one pixel inside the corner.
        QCOMPARE(spy.last(), (QList<QVariant>{255, 0, 0}));

        // Dragging reports every step, even outside the square (clamped to its edge).
        QTest::mouseMove(&box, QPoint(square.left() + 1, square.top() + 1));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.last(), (QList<QVariant>{255, 255, 255}));
        // Clamping gives the bottom-left corner, where value 0 makes black whatever the hue is.
        QTest::mouseMove(&box, QPoint(square.left() - 20, square.bottom() + 30));
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.last(), (QList<QVariant>{0, 0, 0}));
        QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(square.left(), square.bottom()));
        // The button is up again, so this move is no drag and the count stays at 4.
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
        // Half way down the strip is 180 degrees. In a box 91 pixels high one pixel is worth about
        // 360 / 91 = 4 degrees, hence the tolerance.
        QVERIFY(qAbs(box.hue() - 180) <= 4);
        // Saturation and value stay, so the colour is a full cyan.
        QCOMPARE(box.saturation(), 255);
        QCOMPARE(box.value(), 255);
        // Being 4 degrees off costs green or blue at most 255 * 4 / 60 = 17, which leaves 238, and
        // red stays 0.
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

    // The keyboard: arrows move the pick in the square, Shift+Up / Shift+Down and Page Up /
    // Page Down the hue; every step is a pick, raised as a click is.
    void keysMoveThePick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("hue"); // -1, 0, 1: down, same, up
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("value");
        QTest::newRow("Right") << int(Qt::Key_Right) << false << 0 << 1 << 0;
        QTest::newRow("Left") << int(Qt::Key_Left) << false << 0 << -1 << 0;
        QTest::newRow("Up") << int(Qt::Key_Up) << false << 0 << 0 << 1;
        QTest::newRow("Down") << int(Qt::Key_Down) << false << 0 << 0 << -1;
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << true << 1 << 0 << 0;
        QTest::newRow("Shift+Up") << int(Qt::Key_Up) << true << -1 << 0 << 0;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << false << 1 << 0 << 0;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << false << -1 << 0 << 0;
    }
    void keysMoveThePick()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, value);
        QWidget window;
        auto* box = new HsvColorBox(&window);
        box->resize(182, 91);
        // A colour in the middle of everything, so that every key has room to move.
        box->setColor(QColor::fromHsv(180, 128, 128));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Tab brings the keyboard to the box, as it does in a window.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        QSignalSpy spy(box, &HsvColorBox::colorChanged);
        const int h = box->hue();
        const int s = box->saturation();
        const int v = box->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(spy.count(), 1);
        const auto sign = [](int d) { return (d > 0) - (d < 0); };
        QCOMPARE(sign(box->hue() - h), hue);
        QCOMPARE(sign(box->saturation() - s), saturation);
        QCOMPARE(sign(box->value() - v), value);
        const QList<QVariant> picked = spy.takeFirst();
        QCOMPARE(qRgb(picked[0].toInt(), picked[1].toInt(), picked[2].toInt()), box->color().rgb());
    }

    // The box shows when it has the keyboard.
    void showsTheFocus()
    {
        QWidget window;
        auto* box = new HsvColorBox(&window);
        box->resize(182, 91);
        box->setColor(QColor(200, 100, 50));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->clearFocus();
        const QImage without = box->grab().toImage();
        QTest::keyClick(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(box->grab().toImage() != without);
    }
};

QTEST_MAIN(TestHsvColorBox)
#include "tst_hsvcolorbox.moc"
