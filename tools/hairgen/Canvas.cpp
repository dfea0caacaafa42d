#include "Canvas.h"

#include <QPainter>

namespace Hair {

QImage maskOf(const QPainterPath& path)
{
    QImage mask(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    return mask;
}

} // namespace Hair
