#include "InvertingCanvas.h"

void InvertingCanvas::invert(const QRegion& region)
{
    if (region.isEmpty())
        return;
    m_inverted = m_inverted.xored(region);
    if (changed)
        changed(region.boundingRect());
}

void InvertingCanvas::invertOutline(int left, int top, int right, int bottom)
{
    if (right < left || bottom < top)
        return;
    const QRect outer(QPoint(left, top), QPoint(right, bottom));
    // The outline is the box less its inside; as a set it holds every pixel once, also for
    // boxes only one or two pixels wide or high.
    invert(QRegion(outer).subtracted(QRegion(outer.adjusted(1, 1, -1, -1))));
}
