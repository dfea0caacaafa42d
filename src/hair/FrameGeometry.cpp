/*
 * Calculates the frame around the hair picture: where its eight handles lie, which one a point
 * hits, and the rectangle that follows from a drag, zoom, stretch or nudge. Handle numbers run
 * from 1 to 8 in the order of FrameHandleRects, and the hit test, cursor choice and dragging all
 * rely on that order. Side handles change the proportion, and corner handles then keep it.
 * Operations that can fail work on a copy, so a false result leaves the caller's values as they
 * were.
 */
#include "FrameGeometry.h"

#include "Rounding.h"

#include <cmath>
#include <limits>

HandleRectArray FrameHandleRects(const EdgeRect& f)
{
    // Middle handles are centred on the side: with Left 10 and a width of 100, m is 60 and the
    // handle spans 57 to 63.
    const int m = f.Left + RectWidth(f) / 2;
    const int c = f.Top + RectHeight(f) / 2;
    return {{
        {f.Left - 6, f.Top - 6, f.Left, f.Top},         // 1 top-left
        {m - 3, f.Top - 6, m + 3, f.Top},               // 2 top middle
        {f.Right, f.Top - 6, f.Right + 6, f.Top},       // 3 top-right
        {f.Left - 6, c - 3, f.Left, c + 3},             // 4 middle left
        {f.Right, c - 3, f.Right + 6, c + 3},           // 5 middle right
        {f.Left - 6, f.Bottom, f.Left, f.Bottom + 6},   // 6 bottom-left
        {m - 3, f.Bottom, m + 3, f.Bottom + 6},         // 7 bottom middle
        {f.Right, f.Bottom, f.Right + 6, f.Bottom + 6}, // 8 bottom-right
    }};
}

int HandleAtPoint(const HandleRectArray& handles, QPoint p)
{
    // The search does not stop at the first match, so where handles overlap the highest number
    // wins; 0 means none was hit.
    int hit = 0;
    for (int i = 0; i < 8; ++i)
        if (PtInRect(handles[i], p))
            hit = i + 1;
    return hit;
}

Qt::CursorShape HandleCursorShape(int handle)
{
    switch (handle) {
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    case 3:
    case 6:
        return Qt::SizeBDiagCursor;
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

namespace {

// The height of a corner drag, in rows beyond the fixed side: round(width / aspect).
bool DerivedHeight(const EdgeRect& r, double aspectRatio, int* rows)
{
    return roundHalfEvenToInt(static_cast<double>(RectWidth(r)) / aspectRatio, rows);
}

double Proportion(const EdgeRect& r)
{
    return static_cast<double>(RectWidth(r)) / static_cast<double>(RectHeight(r));
}

} // namespace

// The dragged side must stay more than 20 from the opposite one, otherwise the drag is refused.
// Corners use only the pointer's x: with a frame from (0, 0) to (100, 125), aspect 0.8 and handle
// 1 dragged to x = 20, the width is 80, the height 80 / 0.8 = 100 and Top becomes 25.
bool DragFrameHandle(EdgeRect& frame, double* aspectRatio, int handle, QPoint p)
{
    const int x = p.x();
    const int y = p.y();
    EdgeRect r = frame;
    double aspect = *aspectRatio;
    int rows = 0;
    switch (handle) {
    case 1:
        if (!(r.Right - x > 20))
            return false;
        r.Left = x;
        if (!DerivedHeight(r, aspect, &rows))
            return false;
        r.Top = r.Bottom - rows;
        break;
    case 2:
        if (!(r.Bottom - y > 20))
            return false;
        r.Top = y;
        // A side handle moves one edge freely, so the new width / height is stored for the corner
        // drags that follow.
        aspect = Proportion(r);
        break;
    case 3:
        if (!(x - r.Left > 20))
            return false;
        r.Right = x;
        if (!DerivedHeight(r, aspect, &rows))
            return false;
        r.Top = r.Bottom - rows;
        break;
    case 4:
        if (!(r.Right - x > 20))
            return false;
        r.Left = x;
        aspect = Proportion(r);
        break;
    case 5:
        if (!(x - r.Left > 20))
            return false;
        r.Right = x;
        aspect = Proportion(r);
        break;
    case 6:
        if (!(r.Right - x > 20))
            return false;
        r.Left = x;
        if (!DerivedHeight(r, aspect, &rows))
            return false;
        r.Bottom = r.Top + rows;
        break;
    case 7:
        if (!(y - r.Top > 20))
            return false;
        r.Bottom = y;
        aspect = Proportion(r);
        break;
    case 8:
        if (!(x - r.Left > 20))
            return false;
        r.Right = x;
        if (!DerivedHeight(r, aspect, &rows))
            return false;
        r.Bottom = r.Top + rows;
        break;
    default:
        return false;
    }
    frame = r;
    *aspectRatio = aspect;
    return true;
}

bool ZoomFrameRect(EdgeRect& frame, const EdgeRect& saved, int dx, int dy)
{
    // This is height / width, the inverse of the drag's aspect. It comes from the saved frame, so
    // rounding does not build up over repeated zooms.
    const double ratio = static_cast<double>(RectHeight(saved)) / RectWidth(saved);
    EdgeRect r = frame;
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    int rows = 0;
    // The bottom follows from the new width: for a saved 100 by 150 and a frame 100 wide, dx = 1
    // gives 102 and 153 rows below the moved top.
    if (!roundHalfEvenToInt(RectWidth(r) * ratio, &rows))
        return false;
    r.Bottom = r.Top + rows;
    frame = r;
    return true;
}

EdgeRect StretchFrameRect(const EdgeRect& f, int dx, int dy)
{
    // Both sides move, so dx = 1 widens the frame by 2 and dx = -1 narrows it by 2 around the same
    // centre.
    return {f.Left - dx, f.Top - dy, f.Right + dx, f.Bottom + dy};
}

EdgeRect NudgeFrameRect(const EdgeRect& f, int dx, int dy)
{
    return {f.Left + dx, f.Top + dy, f.Right + dx, f.Bottom + dy};
}
