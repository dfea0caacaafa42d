/*
 * Checks the arithmetic behind zoomed, scrolled and gridded views with tables of worked numbers.
 * Most tests come in pairs: the _data slot fills the rows, and the slot of the same name runs once
 * for each row, fetching the columns by name and comparing a single result. The grid tests share
 * the two geometries below, so their expected numbers all follow from the same cell sizes and
 * gaps. No widget is involved; the functions take and return plain values.
 */
#include "ViewMath.h"

#include <QTest>

using namespace ViewMath;

namespace {

GridGeometry catalogue()
{
    // Three columns of 48 x 66 cells with gaps of 3, so columns repeat every 51 pixels and rows
    // every 69, both starting at 3. The expected values for the catalogue are built from these
    // steps.
    return GridGeometry{3, 48, 66, 3, 3, 0};
}

GridGeometry strip()
{
    // One column of 53 x 73 cells with gaps of 2, which makes a row step of 75.
    return GridGeometry{1, 53, 73, 2, 2, 3};
}

} // namespace

class TestViewMath : public QObject
{
    Q_OBJECT

private slots:
    // The offset is added before the zoom is divided out: (10 + 150) / 3 gives 53 and (20 + 250) /
    // 3 gives 90. Exact halves go to the even neighbour, so at 200 a 1 becomes 0 (from 0.5) and a
    // 3 becomes 2 (from 1.5). The same holds below zero, where -3 becomes -2 and -1 becomes 0.
    void convertsViewToPicture_data()
    {
        QTest::addColumn<QPoint>("view");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("factor 3 with offsets")
            << QPoint(10, 20) << QPoint(150, 250) << 300 << QPoint(53, 90);
        QTest::newRow("unzoomed") << QPoint(7, 9) << QPoint(0, 0) << 100 << QPoint(7, 9);
        QTest::newRow("unzoomed scrolled") << QPoint(7, 9) << QPoint(3, 4) << 100 << QPoint(10, 13);
        QTest::newRow("halves to even at 200")
            << QPoint(1, 3) << QPoint(0, 0) << 200 << QPoint(0, 2);
        QTest::newRow("halves to even at 400")
            << QPoint(2, 6) << QPoint(0, 0) << 400 << QPoint(0, 2);
        QTest::newRow("reduced view") << QPoint(10, 11) << QPoint(0, 0) << 50 << QPoint(20, 22);
        QTest::newRow("left of the picture")
            << QPoint(-3, -1) << QPoint(0, 0) << 200 << QPoint(-2, 0);
    }
    void convertsViewToPicture()
    {
        QFETCH(QPoint, view);
        QFETCH(QPoint, offset);
        QFETCH(int, zoom);
        QFETCH(QPoint, expected);
        QCOMPARE(viewToPicture(view, offset, zoom), expected);
    }

    // The result is length * zoom / 100 with the fraction dropped: 3 at 150 is 4.5 and gives 4,
    // and 314 at 99 is 310.86 and gives 310. The huge row would come to 3,276,800,000, more than
    // an int holds, and must stop at INT_MAX / 4.
    void zoomsLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("expected");
        QTest::newRow("100") << 228 << 100 << 228;
        QTest::newRow("300") << 228 << 300 << 684;
        QTest::newRow("truncated") << 3 << 150 << 4;
        QTest::newRow("99") << 314 << 99 << 310;
        QTest::newRow("empty") << 0 << 300 << 0;
        QTest::newRow("huge stays bounded") << 32768 << 10000000 << (INT_MAX / 4);
    }
    void zoomsLengths()
    {
        QFETCH(int, length);
        QFETCH(int, zoom);
        QFETCH(int, expected);
        QCOMPARE(zoomedLength(length, zoom), expected);
    }

    // Offsets run from 0 to content minus viewport, here 684 - 224 = 460. When the content is
    // smaller than the view that difference is negative, and the offset has to be 0.
    void clampsOffsets_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("viewport");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 100 << 684 << 224 << 100;
        QTest::newRow("negative") << -5 << 684 << 224 << 0;
        QTest::newRow("past the end") << 1000 << 684 << 224 << 460;
        QTest::newRow("exactly the end") << 460 << 684 << 224 << 460;
        QTest::newRow("content smaller than view") << 10 << 100 << 224 << 0;
    }
    void clampsOffsets()
    {
        QFETCH(int, offset);
        QFETCH(int, content);
        QFETCH(int, viewport);
        QFETCH(int, expected);
        QCOMPARE(clampOffset(offset, content, viewport), expected);
    }

    // The smaller of the two side ratios decides, with its fraction dropped. For 228 x 314 in 108
    // x 131 the width allows 47 and the height 41, so 41 is expected. A very large picture still
    // gets 1, while an empty picture or view gives 0, which no real fit returns.
    void fitsZoom_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("expected");
        QTest::newRow("preview 99 %") << QSize(228, 314) << QSize(227, 314) << 99;
        QTest::newRow("same size") << QSize(228, 314) << QSize(228, 314) << 100;
        QTest::newRow("enlarged by the height") << QSize(100, 100) << QSize(300, 200) << 200;
        QTest::newRow("truncated") << QSize(300, 300) << QSize(200, 1000) << 66;
        QTest::newRow("open face preview") << QSize(228, 314) << QSize(108, 131) << 41;
        QTest::newRow("never below 1 %") << QSize(30000, 30000) << QSize(100, 100) << 1;
        QTest::newRow("empty picture") << QSize(0, 0) << QSize(100, 100) << 0;
        QTest::newRow("empty view") << QSize(10, 10) << QSize(0, 100) << 0;
    }
    void fitsZoom()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(int, expected);
        QCOMPARE(fitZoom(picture, view), expected);
    }

    // The start pixel is included and the end pixel is not, so lines joined end to end do not
    // cover their common point twice, and a line of no length covers nothing. The steep row takes
    // one step per y: x is 0.33 at y = 1 and rounds to 0, then 0.67 at y = 2 and rounds to 1.
    void coversLinePixels_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("expected");
        QTest::newRow("horizontal, end left out")
            << QPoint(0, 0) << QPoint(3, 0) << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("backwards") << QPoint(3, 1) << QPoint(1, 1) << QList<QPoint>{{3, 1}, {2, 1}};
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(2, 2) << QList<QPoint>{{0, 0}, {1, 1}};
        QTest::newRow("steep") << QPoint(0, 0) << QPoint(1, 3)
                               << QList<QPoint>{{0, 0}, {0, 1}, {1, 2}};
        QTest::newRow("zero length") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{};
    }
    void coversLinePixels()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, expected);
        QCOMPARE(linePixels(from, to), expected);
    }

    // Outline coordinates name pixel borders, not pixels: the top edge of (1,1) and (2,1) runs
    // from x = 1 to x = 3. Neighbouring edges in one direction must come back joined into one
    // line, which leaves six lines for the L.
    void outlinesMask()
    {
        QImage mask(5, 4, QImage::Format_Grayscale8);
        mask.fill(0);
        // An L of three pixels: (1,1), (2,1), (1,2).
        mask.setPixel(1, 1, qRgb(255, 255, 255));
        mask.setPixel(2, 1, qRgb(255, 255, 255));
        mask.setPixel(1, 2, qRgb(255, 255, 255));
        QList<QLine> lines = maskOutline(mask);
        // Sorting both lists by their coordinates makes the comparison independent of the order in
        // which lines are found. The direction of each line still counts, from the smaller to the
        // larger coordinate.
        const auto less = [](const QLine& a, const QLine& b) {
            return std::tuple(a.x1(), a.y1(), a.x2(), a.y2()) <
                   std::tuple(b.x1(), b.y1(), b.x2(), b.y2());
        };
        std::sort(lines.begin(), lines.end(), less);
        QList<QLine> expected{QLine(1, 1, 3, 1), QLine(2, 2, 3, 2), QLine(1, 3, 2, 3),
                              QLine(1, 1, 1, 3), QLine(2, 2, 2, 3), QLine(3, 1, 3, 2)};
        std::sort(expected.begin(), expected.end(), less);
        QCOMPARE(lines, expected);

        QImage mono(3, 3, QImage::Format_Mono);
        mono.fill(0);
        // In a one-bit image the value is a colour index, not a colour. The pixel lies in the last
        // row and column, so its right and bottom sides coincide with the image border and must
        // still be outlined.
        mono.setPixel(2, 2, 1);
        QCOMPARE(maskOutline(mono).size(), 4);
        QVERIFY(maskOutline(QImage()).isEmpty());
    }

    // Cells are numbered along the rows: index 7 is column 7 % 3 = 1 and row 7 / 3 = 2, which puts
    // it at x = 3 + 51 = 54 and y = 3 + 2 * 69 = 141.
    void placesCatalogueCells_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first") << 0 << QRect(3, 3, 48, 66);
        QTest::newRow("second column") << 1 << QRect(54, 3, 48, 66);
        QTest::newRow("third column") << 2 << QRect(105, 3, 48, 66);
        QTest::newRow("second row") << 3 << QRect(3, 72, 48, 66);
        QTest::newRow("row 3, column 2") << 7 << QRect(54, 141, 48, 66);
    }
    void placesCatalogueCells()
    {
        QFETCH(int, index);
        QFETCH(QRect, expected);
        QCOMPARE(cellRect(catalogue(), index), expected);
    }

    void measuresContent()
    {
        // Rows are rounded up, so a fourth item opens a second row. The height is one gap plus a
        // full step for each row, and an empty grid keeps just that first gap.
        QCOMPARE(rowCount(catalogue(), 0), 0);
        QCOMPARE(rowCount(catalogue(), 3), 1);
        QCOMPARE(rowCount(catalogue(), 4), 2);
        QCOMPARE(contentHeight(catalogue(), 4), 3 + 2 * 69);
        QCOMPARE(contentHeight(strip(), 5), 2 + 5 * 75);
        QCOMPARE(cellRect(strip(), 2), QRect(2, 152, 53, 73));
        QCOMPARE(contentHeight(catalogue(), 0), 3);
    }

    // A point counts only when it lies on a cell that holds an item. The first cell covers x 3 to
    // 50 and y 3 to 68, and the gap after it gives -1. At x = 160 the column step alone would lead
    // to a fourth column, which does not exist; at (60, 80) the cell would be index 4, one too
    // many for four items.
    void findsCellsUnderPoints_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("expected");
        QTest::newRow("first cell corner") << 9 << QPoint(3, 3) << 0;
        QTest::newRow("first cell last pixel") << 9 << QPoint(50, 68) << 0;
        QTest::newRow("gap between columns") << 9 << QPoint(52, 10) << -1;
        QTest::newRow("left gap") << 9 << QPoint(1, 10) << -1;
        QTest::newRow("gap between rows") << 9 << QPoint(10, 70) << -1;
        QTest::newRow("second row third column") << 9 << QPoint(110, 80) << 5;
        QTest::newRow("right of the grid") << 9 << QPoint(160, 10) << -1;
        QTest::newRow("after the last item") << 4 << QPoint(60, 80) << -1;
        QTest::newRow("empty view") << 0 << QPoint(3, 3) << -1;
    }
    void findsCellsUnderPoints()
    {
        QFETCH(int, count);
        QFETCH(QPoint, point);
        QFETCH(int, expected);
        QCOMPARE(indexAt(catalogue(), count, point), expected);
    }

    // The range holds whole rows, including those seen only in part. With offset 70 and height 100
    // the view covers y 70 to 169: row 0 ended at 68, row 1 is inside and row 2 starts at 141, so
    // items 3 to 8 are expected. The last index is held to the item count, and an empty view gives
    // 0 and -1, so a loop from first to last does not run.
    void findsVisibleCells_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("top") << 30 << 0 << 279 << 0 << 11;
        QTest::newRow("scrolled into row 1") << 30 << 70 << 100 << 3 << 8;
        QTest::newRow("first row just gone") << 30 << 69 << 69 << 3 << 5;
        QTest::newRow("bottom") << 30 << 500 << 279 << 21 << 29;
        QTest::newRow("short last row") << 10 << 0 << 1000 << 0 << 9;
        QTest::newRow("empty") << 0 << 0 << 279 << 0 << -1;
    }
    void findsVisibleCells()
    {
        QFETCH(int, count);
        QFETCH(int, offset);
        QFETCH(int, height);
        QFETCH(int, first);
        QFETCH(int, last);
        const QPair<int, int> range = visibleRange(catalogue(), count, offset, height);
        QCOMPARE(range.first, first);
        QCOMPARE(range.second, last);
    }

    // The view is 200 high and moves no further than needed. Item 9 lies in row 3 with its bottom
    // at 276; with the gap below it that is 279, so the offset becomes 79. An item above the view
    // is brought in with the gap over it, which gives 0 for the first row.
    void scrollsToShowCells_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("already visible") << 0 << 0 << 0;
        QTest::newRow("above") << 0 << 100 << 0;
        QTest::newRow("below") << 9 << 0 << 3 * 69 + 3 + 66 + 3 - 200;
        QTest::newRow("visible in the middle") << 3 << 50 << 50;
    }
    void scrollsToShowCells()
    {
        QFETCH(int, index);
        QFETCH(int, offset);
        QFETCH(int, expected);
        QCOMPARE(offsetToShow(catalogue(), index, offset, 200), expected);
    }

    // The proportions are kept and the result is centred in the box: 100 x 50 becomes 48 x 24, and
    // the remaining 42 rows put it at y = 21. The tall picture would be 16.5 wide and gets 16, at
    // x = 10 + 32 / 2 = 26. A default QSize is invalid and yields a null rectangle.
    void fitsPictures_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("face proportions")
            << QSize(228, 314) << QRect(3, 3, 48, 66) << QRect(3, 3, 48, 66);
        QTest::newRow("wide") << QSize(100, 50) << QRect(0, 0, 48, 66) << QRect(0, 21, 48, 24);
        QTest::newRow("tall") << QSize(50, 200) << QRect(10, 10, 48, 66) << QRect(26, 10, 16, 66);
        QTest::newRow("small pictures grow")
            << QSize(4, 4) << QRect(0, 0, 20, 10) << QRect(5, 0, 10, 10);
        QTest::newRow("empty") << QSize() << QRect(0, 0, 20, 10) << QRect();
    }
    void fitsPictures()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, box);
        QFETCH(QRect, expected);
        QCOMPARE(fitInto(picture, box), expected);
    }

    // Arrow keys stop at the ends, so Down from 17 gives 19 and not 20. Page keys move by twelve
    // only if the target exists: from 7 they reach 19, but from 8 the selection stays at 8. A
    // current index of -1 means nothing is selected, and with no items it stays -1.
    void navigatesByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Three columns, a page of twelve items (four rows).
        const auto k = [](NavKey key) { return int(key); };
        QTest::newRow("right") << k(NavKey::Right) << 4 << 20 << 5;
        QTest::newRow("right at the last stays") << k(NavKey::Right) << 19 << 20 << 19;
        QTest::newRow("left") << k(NavKey::Left) << 4 << 20 << 3;
        QTest::newRow("left at the first stays") << k(NavKey::Left) << 0 << 20 << 0;
        QTest::newRow("left wraps to the row above") << k(NavKey::Left) << 3 << 20 << 2;
        QTest::newRow("down") << k(NavKey::Down) << 4 << 20 << 7;
        QTest::newRow("down stops at the last") << k(NavKey::Down) << 17 << 20 << 19;
        QTest::newRow("up") << k(NavKey::Up) << 4 << 20 << 1;
        QTest::newRow("up stops at the first") << k(NavKey::Up) << 2 << 20 << 0;
        QTest::newRow("home") << k(NavKey::Home) << 13 << 20 << 0;
        QTest::newRow("end") << k(NavKey::End) << 3 << 20 << 19;
        QTest::newRow("page down") << k(NavKey::PageDown) << 2 << 20 << 14;
        QTest::newRow("page down to the last") << k(NavKey::PageDown) << 7 << 20 << 19;
        QTest::newRow("page down past the end stays") << k(NavKey::PageDown) << 8 << 20 << 8;
        QTest::newRow("page up") << k(NavKey::PageUp) << 15 << 20 << 3;
        QTest::newRow("page up to the first") << k(NavKey::PageUp) << 12 << 20 << 0;
        QTest::newRow("page up past the start stays") << k(NavKey::PageUp) << 11 << 20 << 11;
        QTest::newRow("nothing selected, right") << k(NavKey::Right) << -1 << 20 << 0;
        QTest::newRow("nothing selected, end") << k(NavKey::End) << -1 << 20 << 19;
        QTest::newRow("empty view") << k(NavKey::Down) << -1 << 0 << -1;
        QTest::newRow("one item") << k(NavKey::PageDown) << 0 << 1 << 0;
    }
    void navigatesByKeys()
    {
        QFETCH(int, key);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(navigate(NavKey(key), current, count, 3, 12), expected);
    }

    void countsPageRows()
    {
        // Only whole rows count: 279 is exactly 3 + 4 * 69 and holds four. A view lower than one
        // row still reports 1, so a page step built from it cannot be zero.
        QCOMPARE(rowsPerPage(catalogue(), 279), 4);
        QCOMPARE(rowsPerPage(catalogue(), 10), 1);
        QCOMPARE(rowsPerPage(strip(), 400), 5);
    }
};

// A core application is enough, because QImage and the geometry types work without a window
// system.
QTEST_GUILESS_MAIN(TestViewMath)
#include "tst_viewmath.moc"
