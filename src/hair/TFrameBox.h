#pragma once

#include "InvertingCanvas.h"
#include "TFrame.h"

#include <QWidget>

// A transparent control laid over a picture area that owns one frame tracker, shows its
// outline and turns the mouse and the arrow keys into moves and resizes of the frame and of
// the picture attached to it. While the mouse drags, only the outline follows the pointer; the
// picture jumps to the frame when the button is released.
class TFrameBox : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameBox(QWidget* parent = nullptr);

    // Binds a picture control to the frame, which takes the picture's bounds.
    TFrame* Attach(QWidget* picture);
    // Shifts the frame by whole pixels and lays the picture inside it.
    void Nudge(int dx, int dy);
    // Grows the frame by DX on the left and right and DY at the top and bottom (negative
    // values shrink it) and lays the picture inside it. The proportions are not changed.
    void Stretch(int dx, int dy);
    // Arrow keys: Ctrl alone zooms, Shift alone stretches, anything else nudges by one pixel.
    // Does nothing while the box is hidden.
    void KeyMove(int key, Qt::KeyboardModifiers modifiers);
    // Hide or show the box together with the attached picture.
    void HideAll();
    void ShowAll();
    void HideFrame() { Frame.HideFrame(); }

    // Forgets the inverted pixels and draws the outline once, as a repaint does, then shows it.
    void RepaintBox();

    // The frame's drawing surface: the pixels the outline inverts right now.
    const InvertingCanvas& canvas() const { return m_canvas; }

private:
    InvertingCanvas m_canvas;

public:
    TFrame Frame{&m_canvas};
    // Whether the box reacts to the mouse. An inactive box swallows mouse presses, moves and
    // releases without acting on them or reporting them.
    bool Active = true;

signals:
    // The mouse events of an active box, in box coordinates, raised before the box acts on
    // them (the experts move the keyboard focus on a press).
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_painting = false;
};
