#pragma once

#include <QImage>
#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// The arithmetic of the picture and thumbnail views, kept apart from the widgets so it can be
// checked with plain tables.
namespace ViewMath {

// ---- picture view -------------------------------------------------------------------------

// A picture length shown at Zoom percent (truncated), never more than the largest widget
// coordinate, so a huge zoom cannot overflow the scroll arithmetic.
int zoomedLength(int length, int zoomPercent);

// The largest scroll offset for content of the given length in a viewport of the given length.
int maxOffset(int contentLength, int viewportLength);
// Offset clamped to 0 .. maxOffset().
int clampOffset(int offset, int contentLength, int viewportLength);

// Zoom in percent that shows the whole picture: the smaller of the two truncated percentages,
// at least 1. Returns 0 for an empty picture or view.
int fitZoom(QSize picture, QSize view);

// A view point as a picture point: Round((v + offset) * 100 / zoom), halves to even.
QPoint viewToPicture(QPoint view, QPoint offset, int zoomPercent);

// The pixels an inverting line from From to To covers. As on the classic window systems the
// end point itself is left out, so a polyline drawn segment by segment inverts each joint
// once; a line of zero length covers nothing.
QList<QPoint> linePixels(QPoint from, QPoint to);

// The boundary of a selection mask (non-zero pixels selected) as horizontal and vertical
// segments along pixel edges, in picture coordinates (pixel (x, y) spans x..x+1, y..y+1).
// Neighbouring edges on one line are merged into one segment.
QList<QLine> maskOutline(const QImage& mask);

// ---- thumbnail view -----------------------------------------------------------------------

struct GridGeometry
{
    int columns = 1;     // GridWidth, at least 1
    int thumbWidth = 0;  // ThumbWidth
    int thumbHeight = 0; // ThumbHeight
    int horizBorder = 0; // HorizBorder: gap left of and between columns
    int vertBorder = 0;  // VertBorder: gap above and between rows
    int bottomGap = 0;   // kept free at the bottom of each cell, below the picture
};

// Cell of item Index in content coordinates (before scrolling).
QRect cellRect(const GridGeometry& grid, int index);
// Number of rows Count items take.
int rowCount(const GridGeometry& grid, int count);
// Height of the whole content for Count items, with the gap below the last row.
int contentHeight(const GridGeometry& grid, int count);
// Item under a content point, or -1 for a gap or a point past the last item.
int indexAt(const GridGeometry& grid, int count, QPoint content);
// The items a viewport of the given height shows at the given scroll offset, as a first and
// last index (last < first when nothing shows).
QPair<int, int> visibleRange(const GridGeometry& grid, int count, int offsetY, int viewHeight);
// Whole rows that fit into the viewport height, at least 1.
int rowsPerPage(const GridGeometry& grid, int viewHeight);
// Scroll offset that brings item Index fully into view with the least movement.
int offsetToShow(const GridGeometry& grid, int index, int offsetY, int viewHeight);
// Rectangle of a picture of size Picture fitted into Box keeping its proportions, centred.
QRect fitInto(QSize picture, const QRect& box);

enum class NavKey
{
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown
};

// The selection after a navigation key. Arrows move by one cell or one row and stop at the
// first and last item; Home and End go to the ends; a page move that would pass an end does
// nothing. With nothing selected the first key selects the first item (End: the last).
// Returns -1 for an empty view.
int navigate(NavKey key, int current, int count, int columns, int pageItems);

} // namespace ViewMath
