/*
 * Stateless integer arithmetic for a zoomed, scrolled picture and a grid of thumbnails. Picture
 * sizes go through zoomedLength, whose results suit maxOffset and clampOffset, while viewToPicture
 * maps a scrolled view point back to the picture. The grid functions share one layout read from
 * GridGeometry: a border, then cells repeating at a pitch of thumbnail plus border. cellRect
 * places items by that layout, and indexAt and visibleRange invert it, so a change to the spacing
 * has to be made in all of them together.
 */
#include "ViewMath.h"

#include "Rounding.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ViewMath {

namespace {

// Keeps zoomed sizes far enough below the int limit that sums of sizes and offsets stay safe.
constexpr int64_t kMaxLength = std::numeric_limits<int>::max() / 4;

// Division rounding towards minus infinity, where C++ truncates towards zero: floorDiv(-1, 110) is
// -1, not 0. visibleRange needs this for offsets that fall before the first row.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

int zoomedLength(int length, int zoomPercent)
{
    if (length <= 0 || zoomPercent <= 0)
        return 0;
    // The product is formed in 64 bits and capped before the narrowing cast, so a large length
    // times a large zoom cannot wrap.
    return static_cast<int>(std::min<int64_t>(int64_t(length) * zoomPercent / 100, kMaxLength));
}

int maxOffset(int contentLength, int viewportLength)
{
    return std::max(0, contentLength - std::max(0, viewportLength));
}

int clampOffset(int offset, int contentLength, int viewportLength)
{
    // maxOffset never goes below 0, which keeps the bounds in the order std::clamp requires.
    return std::clamp(offset, 0, maxOffset(contentLength, viewportLength));
}

int fitZoom(QSize picture, QSize view)
{
    if (picture.isEmpty() || view.isEmpty())
        return 0;
    // Truncating keeps the zoomed picture within the view: 400x300 in 200x200 gives 50 and 66, so
    // 50. Only the floor of 1 percent can make it larger than the view.
    const int64_t byWidth = int64_t(view.width()) * 100 / picture.width();
    const int64_t byHeight = int64_t(view.height()) * 100 / picture.height();
    return static_cast<int>(std::clamp<int64_t>(std::min(byWidth, byHeight), 1, 1'000'000));
}

QPoint viewToPicture(QPoint view, QPoint offset, int zoomPercent)
{
    // Keeps the divisor positive when the zoom is 0, which fitZoom returns for empty sizes.
    const int zoom = std::max(1, zoomPercent);
    const auto convert = [zoom](int v, int off) {
        return static_cast<int>(divRoundHalfEven((int64_t(v) + off) * 100, zoom));
    };
    return {convert(view.x(), offset.x()), convert(view.y(), offset.y())};
}

// Bresenham's line with one signed error term for all directions; dy is kept negative for that.
// From (0,0) to (2,1) it yields (0,0) and (1,1).
QList<QPoint> linePixels(QPoint from, QPoint to)
{
    QList<QPoint> pixels;
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    // Each pass steps the longer axis by one, so this is the exact number of pixels.
    pixels.reserve(std::max(dx, -dy));
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        pixels.append(QPoint(x, y));
        // Both tests below must use the error from before either step, hence the copy.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return pixels;
}

QList<QLine> maskOutline(const QImage& mask)
{
    QList<QLine> lines;
    if (mask.isNull())
        return lines;
    const bool mono =
        mask.format() == QImage::Format_Mono || mask.format() == QImage::Format_MonoLSB;
    // One-bit masks are read by pixel index, so their colour table plays no part; other formats
    // are converted once here instead of per pixel.
    const QImage grey = mono ? QImage() : mask.convertToFormat(QImage::Format_Grayscale8);
    const int w = mask.width();
    const int h = mask.height();
    const auto selected = [&](int x, int y) {
        // Everything outside counts as unselected, so a selection touching the image border still
        // gets a closed outline.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        return mono ? mask.pixelIndex(x, y) != 0 : grey.constScanLine(y)[x] != 0;
    };
    // Horizontal edges lie between row y - 1 and row y.
    for (int y = 0; y <= h; ++y) {
        int start = -1;
        for (int x = 0; x <= w; ++x) {
            // The extra pass at x == w is never an edge, which closes a run reaching the right
            // border.
            const bool edge = x < w && selected(x, y - 1) != selected(x, y);
            if (edge && start < 0)
                start = x;
            else if (!edge && start >= 0) {
                lines.append(QLine(start, y, x, y));
                start = -1;
            }
        }
    }
    // Vertical edges lie between column x - 1 and column x.
    for (int x = 0; x <= w; ++x) {
        int start = -1;
        for (int y = 0; y <= h; ++y) {
            const bool edge = y < h && selected(x - 1, y) != selected(x, y);
            if (edge && start < 0)
                start = y;
            else if (!edge && start >= 0) {
                lines.append(QLine(x, start, x, y));
                start = -1;
            }
        }
    }
    return lines;
}

QRect cellRect(const GridGeometry& grid, int index)
{
    const int columns = std::max(1, grid.columns);
    const int column = index % columns;
    const int row = index / columns;
    return QRect(grid.horizBorder + column * (grid.thumbWidth + grid.horizBorder),
                 grid.vertBorder + row * (grid.thumbHeight + grid.vertBorder), grid.thumbWidth,
                 grid.thumbHeight);
}

int rowCount(const GridGeometry& grid, int count)
{
    const int columns = std::max(1, grid.columns);
    // Rounds up, so a partly filled row counts: 7 items in 3 columns take 3 rows.
    return count <= 0 ? 0 : (count + columns - 1) / columns;
}

int contentHeight(const GridGeometry& grid, int count)
{
    const int64_t rows = rowCount(grid, count);
    const int64_t h = grid.vertBorder + rows * (int64_t(grid.thumbHeight) + grid.vertBorder);
    return static_cast<int>(std::min(h, kMaxLength));
}

int indexAt(const GridGeometry& grid, int count, QPoint content)
{
    const int pitchX = grid.thumbWidth + grid.horizBorder;
    const int pitchY = grid.thumbHeight + grid.vertBorder;
    if (count <= 0 || pitchX <= 0 || pitchY <= 0)
        return -1;
    const int64_t x = int64_t(content.x()) - grid.horizBorder;
    const int64_t y = int64_t(content.y()) - grid.vertBorder;
    // Must precede the divisions, which truncate and would put a point in the leading border into
    // column or row 0.
    if (x < 0 || y < 0)
        return -1;
    const int64_t column = x / pitchX;
    const int64_t row = y / pitchY;
    // After the border is subtracted, each pitch starts with the thumbnail and ends with the gap.
    // With width 100 and border 10, content x 115 leaves remainder 105, which is in the gap.
    if (column >= std::max(1, grid.columns) || x % pitchX >= grid.thumbWidth ||
        y % pitchY >= grid.thumbHeight)
        return -1;
    const int64_t index = row * std::max(1, grid.columns) + column;
    return index < count ? static_cast<int>(index) : -1;
}

QPair<int, int> visibleRange(const GridGeometry& grid, int count, int offsetY, int viewHeight)
{
    const int rows = rowCount(grid, count);
    const int pitch = grid.thumbHeight + grid.vertBorder;
    if (rows == 0 || pitch <= 0 || viewHeight <= 0)
        return {0, -1};
    // Row r covers vertBorder + r * pitch up to, not including, that plus thumbHeight.
    const int64_t firstRow = std::max<int64_t>(
        0, floorDiv(int64_t(offsetY) - grid.vertBorder - grid.thumbHeight, pitch) + 1);
    // The last visible pixel row is offsetY + viewHeight - 1. With border 10 and height 100, a
    // view of 120 from offset 0 shows row 0 only, and one of 121 also reaches row 1.
    const int64_t lastRow = std::min<int64_t>(
        rows - 1, floorDiv(int64_t(offsetY) + viewHeight - 1 - grid.vertBorder, pitch));
    if (lastRow < firstRow)
        return {0, -1};
    const int columns = std::max(1, grid.columns);
    const int first = static_cast<int>(firstRow * columns);
    // The last row may be partly filled, so its end is limited to the last item.
    const int last = static_cast<int>(std::min<int64_t>(count - 1, (lastRow + 1) * columns - 1));
    return {first, last};
}

int rowsPerPage(const GridGeometry& grid, int viewHeight)
{
    const int pitch = grid.thumbHeight + grid.vertBorder;
    return pitch <= 0 ? 1 : std::max(1, viewHeight / pitch);
}

int offsetToShow(const GridGeometry& grid, int index, int offsetY, int viewHeight)
{
    const QRect cell = cellRect(grid, index);
    const int top = cell.top() - grid.vertBorder;
    const int bottom = cell.top() + cell.height() + grid.vertBorder;
    // A cell that with its borders is taller than the view is aligned by its top, since both ends
    // cannot show.
    if (top < offsetY || bottom - top > viewHeight)
        return std::max(0, top);
    if (bottom > offsetY + viewHeight)
        return bottom - viewHeight;
    return offsetY;
}

QRect fitInto(QSize picture, const QRect& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    int w = box.width();
    int h = static_cast<int>(divRoundHalfEven(int64_t(picture.height()) * w, picture.width()));
    // Width is tried first, then height: 400x300 into 100x50 gives 100x75, too tall, so it becomes
    // 67x50.
    if (h > box.height()) {
        h = box.height();
        w = static_cast<int>(divRoundHalfEven(int64_t(picture.width()) * h, picture.height()));
    }
    // A very narrow or flat picture can round to 0 on one side; it keeps at least one pixel.
    w = std::max(1, w);
    h = std::max(1, h);
    return QRect(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
}

int navigate(NavKey key, int current, int count, int columns, int pageItems)
{
    if (count <= 0)
        return -1;
    const int last = count - 1;
    columns = std::max(1, columns);
    pageItems = std::max(1, pageItems);
    // An index outside the list is treated as no selection.
    if (current < 0 || current > last)
        return key == NavKey::End ? last : 0;
    switch (key) {
    case NavKey::Left:
        return std::max(0, current - 1);
    case NavKey::Right:
        return std::min(last, current + 1);
    case NavKey::Up:
        // Clamping can change the column: with 3 columns, Up from item 1 lands on item 0.
        return std::max(0, current - columns);
    case NavKey::Down:
        return std::min(last, current + columns);
    case NavKey::Home:
        return 0;
    case NavKey::End:
        return last;
    case NavKey::PageUp:
        return current - pageItems >= 0 ? current - pageItems : current;
    case NavKey::PageDown:
        return current + pageItems <= last ? current + pageItems : current;
    }
    return current;
}

} // namespace ViewMath
