#pragma once

#include "FrameGeometry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class InvertingCanvas;

// The frame tracker: a rectangle with eight handles that places a picture control one pixel
// inside itself. It draws itself by inversion on a canvas, so it can move without the picture
// under it being repainted, and it answers hit tests and cursor questions. A plain object: its
// owner (the frame box, or a window working on it directly) decides when to draw and apply.
class TFrame
{
public:
    explicit TFrame(InvertingCanvas* canvas);

    // The frame becomes Rect; the proportions follow it. Nothing is drawn.
    void SetFrameRect(const EdgeRect& rect);
    // Inverts the frame outline and the eight handles; a second call restores the pixels.
    // Nothing happens while the frame is hidden.
    void Draw();
    // Remembers where in the frame a move drag grabbed it.
    void StartDrag(int x, int y);
    // Moves the frame so the grabbed point lies under (X, Y).
    void DragTo(int x, int y, bool apply);
    // Moves the side or sides of ActiveHandle toward (X, Y).
    void DragHandleTo(int x, int y, bool apply);
    // The handle 1..8 under the point (as last drawn), 0 for none or when hidden.
    int HandleAt(int x, int y) const;
    Qt::CursorShape CursorAt(int x, int y) const;
    // Binds a picture control and takes its bounds as the frame.
    void Attach(QWidget* picture);
    // Lays the attached picture one pixel inside the frame.
    void ApplyToPicture();
    // Stops drawing and hit-testing the frame; an outline already shown stays until the next
    // repaint.
    void HideFrame() { Hidden = true; }
    // Grows (positive) or shrinks (negative) the frame keeping the proportions of SavedRect,
    // and applies it. The old outline is not removed: the caller repaints.
    void Zoom(int dx, int dy);
    void SaveRect() { SavedRect = FrameRect; }

    InvertingCanvas* Canvas;
    EdgeRect FrameRect{30, 30, 100, 100};
    EdgeRect SavedRect{};
    HandleRectArray HandleRects{};
    int ActiveHandle = 0;
    double AspectRatio = 1.0;
    int GrabX = 0;
    int GrabY = 0;
    QPointer<QWidget> Picture;
    bool Moving = false;
    bool Resizing = false;
    bool Hidden = false;
    QColor PenColor = Qt::black;
};
