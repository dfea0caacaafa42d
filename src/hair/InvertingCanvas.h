#pragma once

#include <QRect>
#include <QRegion>

#include <functional>

// A surface on which pixels are drawn by inversion: inverting a pixel twice restores it, so
// an outline can be drawn over a picture and taken away again without repainting what lies
// under it. The canvas records which pixels are currently inverted; its owner shows them.
class InvertingCanvas
{
public:
    // Inverts every pixel of Region once.
    void invert(const QRegion& region);
    // Inverts the one-pixel outline of the inclusive box Left..Right x Top..Bottom, touching
    // each of its pixels exactly once. An empty box draws nothing.
    void invertOutline(int left, int top, int right, int bottom);

    // The pixels inverted now.
    const QRegion& inverted() const { return m_inverted; }
    bool isInverted(QPoint p) const { return m_inverted.contains(p); }
    // Forgets every inversion, as a repaint of the surface does; does not notify.
    void clear() { m_inverted = QRegion(); }

    // Told about the area of every change, so the owner can show it.
    std::function<void(const QRect&)> changed;

private:
    QRegion m_inverted;
};
