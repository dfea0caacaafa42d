/*
 * Shows a frame on a transparent widget and turns buttons, keys and the mouse into changes of it.
 * Nudge, Stretch and zooming change the frame, apply it to the picture at once and rebuild the
 * outline. A mouse drag moves only the outline, and the picture follows on release. The canvas
 * reports changed areas for repainting, except while m_painting is set.
 */
#include "TFrameBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TFrameBox::TFrameBox(QWidget* parent) : QWidget(parent)
{
    // Windowless in spirit: nothing of its own is painted, the picture below shows through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Moves then arrive with no button down too, so the cursor can follow the frame and its
    // handles.
    setMouseTracking(true);
    m_canvas.changed = [this](const QRect& area) {
        // Inversions made while painting are shown by that very paint.
        if (!m_painting)
            update(area);
    };
}

TFrame* TFrameBox::Attach(QWidget* picture)
{
    Frame.Attach(picture);
    return &Frame;
}

// Clearing first leaves exactly one outline on the canvas, whatever was inverted before. Drawing
// at once also refreshes the handle squares used for hit tests, ahead of the actual paint.
void TFrameBox::RepaintBox()
{
    m_painting = true;
    m_canvas.clear();
    Frame.Draw();
    m_painting = false;
    update();
}

void TFrameBox::Nudge(int dx, int dy)
{
    Frame.FrameRect = NudgeFrameRect(Frame.FrameRect, dx, dy);
    Frame.Draw();
    Frame.ApplyToPicture();
    RepaintBox();
}

// SavedRect is not updated here, so a later zoom still uses the proportions saved by the last
// Attach.
void TFrameBox::Stretch(int dx, int dy)
{
    Frame.FrameRect = StretchFrameRect(Frame.FrameRect, dx, dy);
    Frame.Draw();
    Frame.ApplyToPicture();
    RepaintBox();
}

void TFrameBox::KeyMove(int key, Qt::KeyboardModifiers modifiers)
{
    // True after HideAll, so the keys cannot move a picture that is out of sight.
    if (isHidden())
        return;
    // Arrow keys carry the keypad flag on some keyboards; it is not a modifier the user holds.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The match is exact: Ctrl alone zooms and Shift alone stretches, while a combination such as
    // Ctrl+Shift moves the frame.
    if (held == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            Frame.Zoom(1, 1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            Frame.Zoom(-1, -1);
            break;
        default:
            break;
        }
        RepaintBox();
        return;
    }
    const bool stretch = held == Qt::ShiftModifier;
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return;
    }
    if (stretch)
        Stretch(dx, dy);
    else
        Nudge(dx, dy);
}

void TFrameBox::HideAll()
{
    hide();
    // Picture is a guarded pointer that becomes null when the control is deleted.
    if (Frame.Picture)
        Frame.Picture->hide();
}

void TFrameBox::ShowAll()
{
    show();
    if (Frame.Picture)
        Frame.Picture->show();
}

void TFrameBox::paintEvent(QPaintEvent* event)
{
    // A repaint restores what lies under the box; the outline is then drawn once again.
    m_painting = true;
    m_canvas.clear();
    Frame.Draw();
    m_painting = false;

    // Only the part being repainted is inverted, since pixels outside it were not restored.
    const QRegion shown = m_canvas.inverted().intersected(event->region());
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // This mode inverts what is already there, so the fill colour has no effect.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : shown)
        painter.fillRect(r, Frame.PenColor);
}

void TFrameBox::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when inactive, so the press does not travel on to the parent widget.
    event->accept();
    if (!Active)
        return;
    const QPoint pos = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), pos);
    if (PtInRect(Frame.FrameRect, pos) && event->button() == Qt::LeftButton) {
        Frame.StartDrag(pos.x(), pos.y());
        Frame.Moving = true;
    }
    Frame.ActiveHandle = Frame.HandleAt(pos.x(), pos.y());
    if (Frame.ActiveHandle != 0)
        Frame.Resizing = true;
}

void TFrameBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!Active)
        return;
    const QPoint pos = event->position().toPoint();
    emit mouseMove(event->buttons(), event->modifiers(), pos);
    if (!Frame.Hidden)
        setCursor(Frame.CursorAt(pos.x(), pos.y()));
    // Passing false leaves the picture where it is during the drag; the release applies the final
    // frame.
    if (Frame.Moving)
        Frame.DragTo(pos.x(), pos.y(), false);
    if (Frame.Resizing)
        Frame.DragHandleTo(pos.x(), pos.y(), false);
}

void TFrameBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!Active)
        return;
    const QPoint pos = event->position().toPoint();
    emit mouseUp(event->button(), event->modifiers(), pos);
    // A release without a drag leaves the picture's geometry alone.
    if (Frame.Resizing || Frame.Moving) {
        Frame.Resizing = false;
        Frame.Moving = false;
        Frame.ApplyToPicture();
    }
}

void TFrameBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click acts as a press.
    mousePressEvent(event);
}
