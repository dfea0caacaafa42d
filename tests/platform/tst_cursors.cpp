/*
 * Checks the drawn mouse cursors from two sides: by name, as a picture, a hot spot and a finished
 * QCursor, and by number through a CursorTable. Qt Test runs a function ending in _data first and
 * then calls its partner once per row. The pictures are the reference: their own pixels are
 * checked first, then the bitmap and mask of the cursor are compared with them. The numbered
 * cursors are compared in turn with the named ones, in a table that receives the main window set
 * before the face expert set.
 */
#include "CursorTable.h"
#include "Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QTest>

class TestCursors : public QObject
{
    Q_OBJECT

private slots:
    void drawsTwelveMonochromeCursors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("OUTLINE") << QStringLiteral("OUTLINE") << QPoint(0, 0);
        QTest::newRow("PENCIL") << QStringLiteral("PENCIL") << QPoint(0, 0);
        QTest::newRow("BRUSH_MID") << QStringLiteral("BRUSH_MID") << QPoint(3, 3);
        QTest::newRow("BRUSH_BIG") << QStringLiteral("BRUSH_BIG") << QPoint(7, 7);
        QTest::newRow("BRUSH_HAIR") << QStringLiteral("BRUSH_HAIR") << QPoint(0, 0);
        QTest::newRow("LIP_STICK") << QStringLiteral("LIP_STICK") << QPoint(0, 0);
        QTest::newRow("LIP_LINE") << QStringLiteral("LIP_LINE") << QPoint(0, 0);
        QTest::newRow("EYES") << QStringLiteral("EYES") << QPoint(0, 0);
        QTest::newRow("SIZE") << QStringLiteral("SIZE") << QPoint(15, 15);
        // An eraser's hot spot is the centre pixel of its disc, (diameter - 1) / 2, so 5, 11 and
        // 21 pixels across give 2, 5 and 10. A new size has to change both here and in the
        // diameter rows below.
        QTest::newRow("BRUSH1") << QStringLiteral("BRUSH1") << QPoint(2, 2);
        QTest::newRow("BRUSH2") << QStringLiteral("BRUSH2") << QPoint(5, 5);
        QTest::newRow("BRUSH3") << QStringLiteral("BRUSH3") << QPoint(10, 10);
    }
    void drawsTwelveMonochromeCursors()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, hotSpot);
        // The rows are checked against names(), not the other way round, so a new cursor is tested
        // only once it has a row above.
        QVERIFY(Cursors::names().contains(name));
        QCOMPARE(Cursors::hotSpot(name), hotSpot);
        const QImage picture = Cursors::picture(name);
        QCOMPARE(picture.size(), QSize(32, 32));
        int black = 0;
        int white = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb c = picture.pixel(x, y);
                if (qAlpha(c) == 0)
                    continue;
                // A bitmap cursor has one mask bit for each pixel, so a half-transparent pixel
                // could not be carried over.
                QCOMPARE(qAlpha(c), 255);
                QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
                (c == qRgb(0, 0, 0) ? black : white) += 1;
            }
        }
        // Both colours show, so the cursor reads on light and dark pictures.
        QVERIFY(black > 8);
        QVERIFY(white > 4);
        // The hot spot lies on the drawing.
        QVERIFY(qAlpha(picture.pixel(hotSpot)) == 255);

        const QCursor cursor = Cursors::cursor(name);
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), hotSpot);
        QCOMPARE(cursor.bitmap().size(), QSize(32, 32));
        // Its bitmap is the drawing's black, its mask the whole drawing.
        const QImage bits = cursor.bitmap().toImage();
        const QImage mask = cursor.mask().toImage();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = picture.pixel(x, y);
                // Set bits of a QBitmap read back as black. A black pixel of the drawing therefore
                // needs mask 1 and bitmap 1, a white one 1 and 0, a transparent one 0 and 0.
                QCOMPARE(mask.pixel(x, y) == qRgb(0, 0, 0), qAlpha(c) != 0);
                // qRgb() gives alpha 255, so a fully transparent pixel does not count as black
                // here even if its colour part is zero.
                QCOMPARE(bits.pixel(x, y) == qRgb(0, 0, 0), c == qRgb(0, 0, 0));
            }
    }

    void drawsEraserDiscsOfTheirSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("diameter");
        QTest::newRow("BRUSH1") << QStringLiteral("BRUSH1") << 5;
        QTest::newRow("BRUSH2") << QStringLiteral("BRUSH2") << 11;
        QTest::newRow("BRUSH3") << QStringLiteral("BRUSH3") << 21;
    }
    void drawsEraserDiscsOfTheirSize()
    {
        QFETCH(QString, name);
        QFETCH(int, diameter);
        const QImage picture = Cursors::picture(name);
        const QPoint centre = Cursors::hotSpot(name);
        int across = 0;
        int down = 0;
        for (int i = 0; i < 32; ++i) {
            across += qAlpha(picture.pixel(i, centre.y())) ? 1 : 0;
            down += qAlpha(picture.pixel(centre.x(), i)) ? 1 : 0;
        }
        QCOMPARE(across, diameter);
        QCOMPARE(down, diameter);
        // A white disc with a black rim.
        QCOMPARE(picture.pixel(centre), qRgb(255, 255, 255));
        // The disc touches the left edge of the picture, so its rim lies at column 0 and at
        // diameter - 1, which is 4, 10 or 20.
        QCOMPARE(picture.pixel(0, centre.y()), qRgb(0, 0, 0));
        QCOMPARE(picture.pixel(diameter - 1, centre.y()), qRgb(0, 0, 0));
    }

    void registersByNumber()
    {
        CursorTable table;
        Cursors::registerMainWindowCursors(table);
        for (int number : {50, 51, 53, 55, 56, 58, 59, 60, 61})
            QVERIFY2(table.contains(number), qPrintable(QString::number(number)));
        // The main window's numbers have gaps, and 101 must stay free until the face expert's set
        // is registered further down.
        for (int number : {0, 52, 54, 57, 101})
            QVERIFY(!table.contains(number));
        QCOMPARE(table.cursor(61).hotSpot(), QPoint(15, 15));
        QCOMPARE(table.cursor(55).hotSpot(), QPoint(7, 7));
        // A number nobody registered yields the plain arrow instead of an error.
        QCOMPARE(table.cursor(0).shape(), Qt::ArrowCursor);
        // Drawn when first asked for, each is the cursor its name gives, every time asked.
        const QList<QPair<int, QString>> named{
            {50, "OUTLINE"},   {51, "PENCIL"},     {53, "BRUSH_MID"},
            {55, "BRUSH_BIG"}, {56, "LIP_STICK"},  {58, "LIP_LINE"},
            {59, "EYES"},      {60, "BRUSH_HAIR"}, {61, "SIZE"}};
        for (const auto& [number, name] : named) {
            const QCursor expected = Cursors::cursor(name);
            for (int time = 0; time < 2; ++time) {
                const QCursor got = table.cursor(number);
                QCOMPARE(got.hotSpot(), expected.hotSpot());
                QCOMPARE(got.pixmap().toImage(), expected.pixmap().toImage());
            }
        }

        Cursors::registerFaceExpertCursors(table);
        // The number less 100 is the eraser's name, so 101 must match BRUSH1.
        for (int number : {101, 102, 103})
            QCOMPARE(
                table.cursor(number).pixmap().toImage(),
                Cursors::cursor(QStringLiteral("BRUSH%1").arg(number - 100)).pixmap().toImage());
        QCOMPARE(table.cursor(101).hotSpot(), QPoint(2, 2));
        QCOMPARE(table.cursor(102).hotSpot(), QPoint(5, 5));
        QCOMPARE(table.cursor(103).hotSpot(), QPoint(10, 10));
        QCOMPARE(Cursors::cursor(QStringLiteral("NONE")).shape(), Qt::ArrowCursor);
        QVERIFY(Cursors::picture(QStringLiteral("NONE")).isNull());
    }
};

// Pixmaps and cursors need a GUI application object, which this main function creates before the
// tests run.
QTEST_MAIN(TestCursors)
#include "tst_cursors.moc"
