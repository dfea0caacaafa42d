/*
 * Rasterises paths into picture-sized 8-bit masks, white inside and black outside, which
 * Canvas::clear reads as how far to whiten each pixel.
 */
#include "Canvas.h"

#include <QPainter>
#include <QPen>

namespace Hair {

QImage maskOf(const QPainterPath& path)
{
    QImage mask(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    // A new QImage starts with uninitialised pixels, so the outside has to be zeroed.
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    return mask;
}

QImage softMaskOf(const QPainterPath& path, double feather)
{
    QImage mask(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Rings of growing width and falling strength, then the path itself solid.
    const int rings = 4;
    for (int i = rings; i >= 1; --i) {
        const double f = double(i) / rings;
        // The pen straddles the path, so a ring reaches feather * f outwards: for feather 2.5,
        // from alpha 20 at 2.5 pixels to alpha 153 at 0.625.
        painter.setPen(QPen(QColor(255, 255, 255, int(255 * (1 - f) * 0.7 + 20)), 2 * feather * f,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Hides the inner half of the rings, leaving only the outward fade.
    painter.drawPath(path);
    return mask;
}

} // namespace Hair
