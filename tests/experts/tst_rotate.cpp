#include "PictureControl.h"
#include "PictureView.h"
#include "TFormRotate.h"
#include "TestContext.h"
#include "UpDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestRotate : public QObject
{
    Q_OBJECT

private slots:
    void quarterTurnsAreExact_data();
    void quarterTurnsAreExact();
    void angleZeroWithOkChangesNothing();
    void thirtyDegreesGrowsWithWhiteCorners();
    void endingWithoutOkDoesNotRotate_data();
    void endingWithoutOkDoesNotRotate();
    void enterInTheAngleBoxTurns_data();
    void enterInTheAngleBoxTurns();
    void emptyPictureShowsNoDialog();
    void previewIsResampledAndTurned();
    void angleFollowsTheBoxWithinRange_data();
    void angleFollowsTheBoxWithinRange();
    void angleStartsAtZeroForEachUse();
    void rotatedSize_data();
    void rotatedSize();
    void tooLargeTurnIsRefused();
};

namespace {

// Every pixel differs from every other.
QImage distinct(QSize size)
{
    // qRgb keeps the low 8 bits of each channel, and 5 and 7 are odd, so colours repeat only after
    // 256 columns or rows. At 40 x 30 the largest values are 39 * 5 = 195 and 29 * 7 = 203, so
    // nothing wraps.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 7, 100));
    return image;
}

// A modal run that types the angle, sets the switch and presses OK.
ScriptedModalRunner::Script pressOk(int angle, bool antialias = true)
{
    // Captures by value, because the script runs after pressOk has returned. The angle and the
    // switch are set before the click, since the click ends the dialog and fixes the result read
    // on the last line.
    return [angle, antialias](QDialog* dialog) {
        auto* rotate = qobject_cast<TFormRotate*>(dialog);
        rotate->Edit1->setText(QString::number(angle));
        rotate->CheckBox1->setChecked(antialias);
        rotate->BitBtn3->click();
        return dialog->result();
    };
}

} // namespace

void TestRotate::quarterTurnsAreExact_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("antialias");
    QTest::newRow("90") << 90 << true;
    QTest::newRow("-90") << -90 << true;
    QTest::newRow("90 without antialiasing") << 90 << false;
    // -270 + 360 = 90, so this row must give the same pixels as the first one.
    QTest::newRow("-270 is 90") << -270 << true;
}

void TestRotate::quarterTurnsAreExact()
{
    QFETCH(int, angle);
    QFETCH(bool, antialias);

    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    const QImage source = distinct(QSize(40, 30));
    picture.setPicture(source);
    t.modal.enqueue(pressOk(angle, antialias));

    QVERIFY(RotateWorkingPicture(dialog, &t.modal, picture));
    const QImage turned = picture.picture();
    QCOMPARE(turned.size(), QSize(30, 40));
    // Positive angles turn counter-clockwise. In the 40 x 30 source, pixel (0, 0) goes to (0, 39)
    // when turned by 90 and to (29, 0) when turned by -90.
    const bool counterClockwise = angle == 90 || angle == -270;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Counter-clockwise on screen: the top row becomes the left column, read upwards.
            const QPoint to = counterClockwise ? QPoint(y, source.width() - 1 - x)
                                               : QPoint(source.height() - 1 - y, x);
            // The test stops at the first wrong pixel and names its place in the source, which
            // tells more than a failed comparison of whole images.
            if (turned.pixel(to) != source.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestRotate::angleZeroWithOkChangesNothing()
{
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    const QImage source = distinct(QSize(33, 21));
    picture.setPicture(source);
    t.modal.enqueue(pressOk(0));
    // The returned bool is not checked here; what counts is that OK at angle 0 leaves size and
    // pixels as they were.
    RotateWorkingPicture(dialog, &t.modal, picture);
    QCOMPARE(picture.picture(), source);
}

void TestRotate::thirtyDegreesGrowsWithWhiteCorners()
{
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    // One flat colour, so blending neighbouring pixels while turning cannot change it and the
    // middle pixel can be compared exactly.
    QImage source(200, 300, QImage::Format_RGB32);
    source.fill(qRgb(20, 40, 60));
    picture.setPicture(source);
    t.modal.enqueue(pressOk(30));

    QVERIFY(RotateWorkingPicture(dialog, &t.modal, picture));
    const QImage turned = picture.picture();
    // Width is 200 * cos 30 + 300 * sin 30 = 173.2 + 150, height is 200 * sin 30 + 300 * cos 30 =
    // 100 + 259.8. The tolerance of 2 leaves room for rounding.
    QVERIFY2(turned.width() > 200 && turned.height() > 300,
             qPrintable(QStringLiteral("%1 x %2").arg(turned.width()).arg(turned.height())));
    // The bounding box of a 200 x 300 picture turned by 30 degrees is about 323 x 360.
    QVERIFY(qAbs(turned.width() - 323) <= 2);
    QVERIFY(qAbs(turned.height() - 360) <= 2);
    const QRgb white = qRgb(255, 255, 255);
    // The turned rectangle touches the sides of its bounding box but not the corners, so these
    // four pixels show the fill colour.
    QCOMPARE(turned.pixel(0, 0), white);
    QCOMPARE(turned.pixel(turned.width() - 1, 0), white);
    QCOMPARE(turned.pixel(0, turned.height() - 1), white);
    QCOMPARE(turned.pixel(turned.width() - 1, turned.height() - 1), white);
    QCOMPARE(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(20, 40, 60));
}

void TestRotate::endingWithoutOkDoesNotRotate_data()
{
    QTest::addColumn<int>("key"); // a key pressed in the angle box; 0 Cancel; -1 the close box
    QTest::addColumn<QString>("typed");
    QTest::newRow("Enter with no number in the box") << int(Qt::Key_Return) << "";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << "90";
    QTest::newRow("Cancel button") << 0 << "90";
    QTest::newRow("close box") << -1 << "90";
}

void TestRotate::endingWithoutOkDoesNotRotate()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    const QImage source = distinct(QSize(40, 30));
    picture.setPicture(source);
    int result = -100;
    t.modal.enqueue([key, typed, &result](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        rotate->show();
        rotate->Edit1->setFocus();
        rotate->Edit1->setText(typed);
        if (key > 0)
            QTest::keyClick(rotate->Edit1, Qt::Key(key));
        else if (key == 0)
            rotate->BitBtn2->click();
        else
            rotate->close();
        result = rotate->result();
        return result;
    });
    QVERIFY(!RotateWorkingPicture(dialog, &t.modal, picture));
    QCOMPARE(result, 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(picture.picture(), source);
}

// Enter in the angle box, after a number typed there, turns by it as OK does.
void TestRotate::enterInTheAngleBoxTurns_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestRotate::enterInTheAngleBoxTurns()
{
    QFETCH(int, key);
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    const QImage source = distinct(QSize(40, 30));
    picture.setPicture(source);
    int result = -100;
    t.modal.enqueue([key, &result](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        rotate->show();
        rotate->Edit1->setFocus();
        QTest::keyClick(rotate->Edit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rotate->Edit1, QStringLiteral("90"));
        QTest::keyClick(rotate->Edit1, Qt::Key(key));
        result = rotate->result();
        return result;
    });
    QVERIFY(RotateWorkingPicture(dialog, &t.modal, picture));
    QCOMPARE(result, 1);
    QCOMPARE(picture.picture().size(), QSize(30, 40));
}

void TestRotate::emptyPictureShowsNoDialog()
{
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    // The script is queued but must stay unused: the empty list of shown dialogs proves that the
    // call returned before running one.
    t.modal.enqueue(pressOk(90));
    QVERIFY(!RotateWorkingPicture(dialog, &t.modal, picture));
    QVERIFY(t.modal.shown.isEmpty());
    QVERIFY(picture.picture().isNull());
}

void TestRotate::previewIsResampledAndTurned()
{
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    picture.setPicture(distinct(QSize(400, 300)));
    QImage shownAtStart;
    QImage shownAt90;
    // The script reads the preview before and after typing, so the second image shows that
    // changing the text alone redraws it. Capturing by reference works because the script runs
    // inside the call below, while these locals exist.
    t.modal.enqueue([&](QDialog*) {
        shownAtStart = dialog.ImageEn1->picture();
        dialog.Edit1->setText(QStringLiteral("90"));
        shownAt90 = dialog.ImageEn1->picture();
        return 2;
    });
    RotateWorkingPicture(dialog, &t.modal, picture);

    // The preview copy has the preview's width, its height in proportion (width * 3 / 4).
    const int width = dialog.ImageEn1->width();
    QCOMPARE(dialog.previewSource().size(), QSize(width, width * 300 / 400));
    QCOMPARE(shownAtStart, dialog.previewSource());
    QCOMPARE(shownAt90.size(), QSize(width * 300 / 400, width));
    // The whole preview fits the view.
    QVERIFY(dialog.ImageEn1->zoom() * shownAt90.height() / 100 <= dialog.ImageEn1->height());
}

void TestRotate::angleFollowsTheBoxWithinRange_data()
{
    QTest::addColumn<QString>("typed"); // typed over the selected "0"
    QTest::addColumn<QString>("shown"); // what the box then shows; "" for nothing
    QTest::newRow("typed") << "45"
                           << "45";
    QTest::newRow("negative") << "-120"
                              << "-120";
    // 7 and 72 are in range; the third digit makes 720, which is brought down to 359 instead of
    // being refused, which would leave 72.
    QTest::newRow("above the range") << "720"
                                     << "359";
    QTest::newRow("above the range, last digit") << "400"
                                                 << "359";
    QTest::newRow("below the range") << "-1000"
                                     << "-359";
    QTest::newRow("letters are not taken") << "abc"
                                           << "0";
    // The point is dropped and the 5 still arrives, so 3 becomes 35.
    QTest::newRow("no fractions") << "3.5"
                                  << "35";
    QTest::newRow("lone minus") << "-"
                                << "-";
    // The test sends this row as a press of Backspace, which deletes the selected "0".
    QTest::newRow("emptied") << "\b"
                             << "";
}

void TestRotate::angleFollowsTheBoxWithinRange()
{
    // The angle box always shows the angle OK applies; while it shows none, OK cannot be
    // pressed.
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    const QImage source = distinct(QSize(40, 30));
    picture.setPicture(source);
    QString boxText;
    // These start at the values that fail the checks for a blank box and for focus, so a script
    // that stops early cannot pass unnoticed.
    bool okEnabled = true;
    bool focusInBox = false;
    int applied = 0;
    t.modal.enqueue([&](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        rotate->show();
        // QVERIFY returns without a value and so cannot be used in this lambda. Leaving early
        // keeps focusInBox false, and the check after the run reports it.
        if (!QTest::qWaitForWindowActive(rotate))
            return 0;
        focusInBox = QApplication::focusWidget() == rotate->Edit1;
        // Keys go to whichever widget has the focus, not to Edit1 by name, so the test also shows
        // that a user can type at once.
        if (typed == "\b")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        else
            QTest::keyClicks(QApplication::focusWidget(), typed);
        boxText = rotate->Edit1->text();
        okEnabled = rotate->BitBtn3->isEnabled();
        applied = rotate->angle();
        QTest::mouseClick(rotate->BitBtn3, Qt::LeftButton);
        // A click on a disabled OK does nothing and leaves the dialog open; Esc then ends the run.
        if (rotate->isVisible())
            QTest::keyClick(rotate->Edit1, Qt::Key_Escape);
        return rotate->result();
    });
    const bool turned = RotateWorkingPicture(dialog, &t.modal, picture);
    QVERIFY(focusInBox);
    QCOMPARE(boxText, shown);
    // Neither text is a number and toInt() would give 0 for both, so these rows must leave before
    // the comparisons below.
    if (shown.isEmpty() || shown == "-") {
        QVERIFY(!okEnabled);
        QVERIFY(!turned);
        QCOMPARE(picture.picture(), source);
        return;
    }
    QVERIFY(okEnabled);
    QCOMPARE(applied, shown.toInt());
    // OK turned the picture by the angle shown.
    QCOMPARE(picture.picture().size(), RotatedSize(source.size(), shown.toInt()));
    if (shown.toInt() == 0)
        QCOMPARE(picture.picture(), source);
}

void TestRotate::angleStartsAtZeroForEachUse()
{
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    picture.setPicture(distinct(QSize(10, 10)));
    int angleShown = -1;
    QString textShown;
    // The first run moves the angle to 1 and cancels. The dialog still holds 1 afterwards, so the
    // 0 seen by the second script can come only from a reset at the start of that run.
    t.modal.enqueue([](QDialog* d) {
        qobject_cast<TFormRotate*>(d)->UpDown1->step(1);
        return 2;
    });
    t.modal.enqueue([&](QDialog* d) {
        auto* rotate = qobject_cast<TFormRotate*>(d);
        angleShown = rotate->angle();
        textShown = rotate->Edit1->text();
        return 2;
    });
    RotateWorkingPicture(dialog, &t.modal, picture);
    QCOMPARE(dialog.angle(), 1);
    RotateWorkingPicture(dialog, &t.modal, picture);
    QCOMPARE(angleShown, 0);
    QCOMPARE(textShown, QStringLiteral("0"));
}

void TestRotate::rotatedSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("0") << QSize(200, 300) << 0 << QSize(200, 300);
    QTest::newRow("90") << QSize(200, 300) << 90 << QSize(300, 200);
    QTest::newRow("-270") << QSize(200, 300) << -270 << QSize(300, 200);
    QTest::newRow("180") << QSize(200, 300) << 180 << QSize(200, 300);
    // The exact size is 323.2 x 359.8 and both sides are rounded up, so that no part of the
    // picture is cut off. Quarter turns must give the plain sides: rounding up a tiny remainder of
    // the cosine could turn 300 into 301.
    QTest::newRow("30") << QSize(200, 300) << 30 << QSize(324, 360);
    QTest::newRow("-30") << QSize(200, 300) << -30 << QSize(324, 360);
    QTest::newRow("45") << QSize(100, 100) << 45 << QSize(142, 142);
}

void TestRotate::rotatedSize()
{
    QFETCH(QSize, size);
    QFETCH(int, angle);
    QFETCH(QSize, expected);
    QCOMPARE(RotatedSize(size, angle), expected);
}

void TestRotate::tooLargeTurnIsRefused()
{
    // A 2 x 32000 strip turned by 45 degrees would need about 22600 x 22600 pixels.
    TestContext t;
    TFormRotate dialog(t);
    PictureControl picture;
    // At 45 degrees each side becomes (2 + 32000) * 0.7071, about 22629, or some 512 million
    // pixels. Scaled to the preview's width alone, the strip would be 16000 times as tall as wide,
    // hence the last check on the preview's height.
    QImage strip(2, 32000, QImage::Format_RGB32);
    strip.fill(qRgb(1, 2, 3));
    picture.setPicture(strip);
    t.modal.enqueue(pressOk(45));
    QString error;
    QVERIFY(!RotateWorkingPicture(dialog, &t.modal, picture, &error));
    QVERIFY(error.contains("too large"));
    QCOMPARE(picture.picture(), strip);
    // The preview copy of so tall a picture is limited by height.
    QVERIFY(dialog.previewSource().height() <= 4 * dialog.ImageEn1->height());
}

// Creates the QApplication that the widgets need. The moc file is included because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestRotate)
#include "tst_rotate.moc"
