#pragma once

#include <QPoint>
#include <Qt>

#include <array>

// The arithmetic of the frame tracker, kept apart from any widget.
//
// A frame is an inclusive rectangle: it covers the columns Left..Right and the rows
// Top..Bottom, so its width is Right - Left + 1. Hit tests follow the usual window rule
// instead, where Right and Bottom lie outside (Left <= x < Right, Top <= y < Bottom).

struct EdgeRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

// Width and height of an inclusive frame rectangle.
inline int RectWidth(const EdgeRect& r)
{
    return r.Right - r.Left + 1;
}
inline int RectHeight(const EdgeRect& r)
{
    return r.Bottom - r.Top + 1;
}

// The window hit rule: the right column and the bottom row are outside.
inline bool PtInRect(const EdgeRect& r, QPoint p)
{
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}

// The eight handle squares around a frame, numbered 1..8 (index 0..7): corners 1, 3, 6, 8,
// sides 2, 4, 5, 7. Each is drawn as a 7 x 7 outline and hit on its 6 x 6 inside.
using HandleRectArray = std::array<EdgeRect, 8>;
HandleRectArray FrameHandleRects(const EdgeRect& frame);

// The handle (1..8) under a point, 0 for none. The handles are tested in order and the last
// one that contains the point wins.
int HandleAtPoint(const HandleRectArray& handles, QPoint p);

// The cursor over a handle: a double arrow along the direction the handle moves (1 and 8
// top-left to bottom-right, 3 and 6 top-right to bottom-left, 2 and 7 vertical, 4 and 5
// horizontal); the arrow for 0.
Qt::CursorShape HandleCursorShape(int handle);

// Moves the side or sides of Handle toward P. Corner handles use only the x coordinate and
// derive the height from the width and AspectRatio, so the opposite corner stays put; side
// handles store the new proportions in *aspectRatio. A move that would make the frame 21
// pixels wide (or, for the top and bottom handles, high) or less changes nothing and returns
// false.
bool DragFrameHandle(EdgeRect& frame, double* aspectRatio, int handle, QPoint p);

// Grows the frame by DX on the left and right and DY at the top, then derives the bottom from
// the new width and the proportions of Saved (height / width).
bool ZoomFrameRect(EdgeRect& frame, const EdgeRect& saved, int dx, int dy);

// Grows the frame by DX on the left and right and by DY at the top and bottom; negative values
// shrink it. There is no lower limit.
EdgeRect StretchFrameRect(const EdgeRect& frame, int dx, int dy);

// Shifts the frame by DX to the right and DY down.
EdgeRect NudgeFrameRect(const EdgeRect& frame, int dx, int dy);
