/*
 * Keeps a frame rectangle with handles, draws it by inversion and lays a picture just inside it.
 * Since drawing twice restores the pixels, a drag calls Draw before and after changing FrameRect;
 * this relies on the outline being shown when the drag begins. Attach takes the frame from the
 * picture, and ApplyToPicture passes it back.
 */
#include "TFrame.h"

#include "InvertingCanvas.h"

#include <algorithm>

TFrame::TFrame(InvertingCanvas* canvas) : Canvas(canvas) {}

void TFrame::SetFrameRect(const EdgeRect& rect)
{
    FrameRect = rect;
    AspectRatio = static_cast<double>(RectWidth(rect)) / static_cast<double>(RectHeight(rect));
}

// Where a handle's outline crosses the frame's, the two inversions cancel and the pixel looks
// untouched.
void TFrame::Draw()
{
    if (Hidden || !Canvas)
        return;
    const EdgeRect& f = FrameRect;
    Canvas->invertOutline(f.Left, f.Top, f.Right, f.Bottom);
    HandleRects = FrameHandleRects(FrameRect);
    // A handle square is drawn with its right column and bottom row, 7 x 7 pixels.
    for (const EdgeRect& h : HandleRects)
        Canvas->invertOutline(h.Left, h.Top, h.Right, h.Bottom);
}

void TFrame::StartDrag(int x, int y)
{
    GrabX = x - FrameRect.Left;
    GrabY = y - FrameRect.Top;
}

// The edges are inclusive, hence the - 1. A frame from 30 to 100 grabbed at x = 40 has GrabX 10;
// dragged to 55 it runs from 45 to 115.
void TFrame::DragTo(int x, int y, bool apply)
{
    Draw();
    const int w = RectWidth(FrameRect);
    const int h = RectHeight(FrameRect);
    FrameRect.Left = x - GrabX;
    FrameRect.Top = y - GrabY;
    FrameRect.Right = FrameRect.Left + w - 1;
    FrameRect.Bottom = FrameRect.Top + h - 1;
    if (apply)
        ApplyToPicture();
    Draw();
}

void TFrame::DragHandleTo(int x, int y, bool apply)
{
    if (ActiveHandle == 0)
        return;
    Draw();
    DragFrameHandle(FrameRect, &AspectRatio, ActiveHandle, QPoint(x, y));
    if (apply)
        ApplyToPicture();
    Draw();
}

int TFrame::HandleAt(int x, int y) const
{
    if (Hidden)
        return 0;
    return HandleAtPoint(HandleRects, QPoint(x, y));
}

Qt::CursorShape TFrame::CursorAt(int x, int y) const
{
    // Inside the frame the move cursor wins, even over a handle.
    if (PtInRect(FrameRect, QPoint(x, y)))
        return Qt::PointingHandCursor;
    return HandleCursorShape(HandleAt(x, y));
}

void TFrame::Attach(QWidget* picture)
{
    Draw();
    Picture = picture;
    if (picture) {
        const QRect g = picture->geometry();
        SetFrameRect({g.left(), g.top(), g.left() + g.width() - 1, g.top() + g.height() - 1});
    }
    // Zoom takes its proportions from this saved frame.
    SaveRect();
}

void TFrame::ApplyToPicture()
{
    if (!Picture)
        return;
    // A frame 2 pixels wide or less leaves no room inside; the picture then shrinks to nothing.
    Picture->setGeometry(FrameRect.Left + 1, FrameRect.Top + 1,
                         std::max(0, RectWidth(FrameRect) - 2),
                         std::max(0, RectHeight(FrameRect) - 2));
}

void TFrame::Zoom(int dx, int dy)
{
    ZoomFrameRect(FrameRect, SavedRect, dx, dy);
    Draw();
    ApplyToPicture();
}
