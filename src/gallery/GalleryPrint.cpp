/*
 * Sizes, frames and paints one gallery picture for a printer. The width comes from the resolution
 * alone, the height follows from it, and DrawGalleryPage stretches the picture into that
 * rectangle. FrameGalleryPicture writes into the picture's own pixels, so frame lines added before
 * drawing are enlarged with it.
 */
#include "GalleryPrint.h"

#include "Rounding.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace GalleryPrint {

int PrintedWidth(int dpiX)
{
    // At 300 dpi this is 21000 x 0.04 = 840 device pixels.
    return roundHalfEvenToInt(static_cast<double>(dpiX * 70) * 0.04);
}

QSize PrintedSize(int dpiX, QSize picture)
{
    // Also keeps the division below away from a zero width.
    if (picture.isEmpty())
        return {};
    const int width = PrintedWidth(dpiX);
    const double aspect = static_cast<double>(picture.height()) / picture.width();
    return {width, roundHalfEvenToInt(width * aspect)};
}

void FrameGalleryPicture(QImage& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < 2 || h < 2)
        return;
    // The loops below write whole 32-bit QRgb values, so any other pixel layout has to be
    // converted first.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture.convertTo(QImage::Format_RGB32);
    // The rectangle (0, 0)-(w - 1, h - 1) framed as a canvas frames it: its right and bottom
    // edges lie outside, so the lines fall on column w - 2 and row h - 2.
    const QRgb white = qRgb(255, 255, 255);
    for (const int y : {0, h - 2}) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Fills columns 0 to w - 2 and so spares the last one.
        std::fill(line, line + (w - 1), white);
    }
    for (int y = 0; y < h - 1; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        line[0] = white;
        line[w - 2] = white;
    }
}

QRect DrawGalleryPage(QPainter& painter, const QImage& picture, int dpiX)
{
    const QRect target(QPoint(0, 0), PrintedSize(dpiX, picture.size()));
    if (target.isEmpty())
        return target;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture);
    painter.restore();
    return target;
}

} // namespace GalleryPrint
