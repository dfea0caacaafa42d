/*
 * Draws two pictures for checking a face by eye. previewSheet sets the enlarged face with a grid
 * and outlines beside a copy with tinted eyes and lips; both halves take their polygons from the
 * record through roundedPolygon, so they show the same points. areasPicture gives the kept pixels
 * a grey that tells where each came from. The face and masks passed in stay unchanged.
 */
#include "Previews.h"

#include "OvalHead.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace {

QPolygon roundedPolygon(const TRegionPolygon& region)
{
    QPolygon polygon;
    for (int i = 0; i < region.usableCount(); ++i)
        polygon << QPoint(region.Points[i].X, region.Points[i].Y);
    return polygon;
}

// Adds a colour to every pixel inside the polygon, as the make-up view colours a region.
void tintRegion(QImage& image, const QPolygon& polygon, int dr, int dg, int db)
{
    // Drawn without antialiasing or a pen, the mask holds only 0 or 255, so a pixel is tinted
    // fully or left alone.
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(polygon);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (mask.constScanLine(y)[x] == 0)
                continue;
            const QRgb c = image.pixel(x, y);
            // Sums are held at the top only, so the added amounts must not be negative: red 200
            // plus 90 gives 255.
            image.setPixel(x, y,
                           qRgb(std::min(255, qRed(c) + dr), std::min(255, qGreen(c) + dg),
                                std::min(255, qBlue(c) + db)));
        }
    }
}

} // namespace

QImage previewSheet(const QImage& face, const TRegionRecord& record)
{
    const int zoom = 3;
    QImage big = face.scaled(face.size() * zoom);
    QImage tinted = face;
    tintRegion(tinted, roundedPolygon(record.Regions[0]), 0, 40, 90);
    tintRegion(tinted, roundedPolygon(record.Regions[1]), 0, 40, 90);
    tintRegion(tinted, roundedPolygon(record.Regions[2]), 90, 0, 30);
    QImage sheet(face.width() * zoom * 2 + 8, face.height() * zoom, QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, big);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 255, 255, 70), 1));
    for (int x = 0; x < face.width(); x += 10)
        painter.drawLine(x * zoom, 0, x * zoom, sheet.height());
    for (int y = 0; y < face.height(); y += 10)
        painter.drawLine(0, y * zoom, face.width() * zoom, y * zoom);
    painter.setPen(QPen(QColor(255, 40, 40), 1));
    for (int r = 0; r < 3; ++r) {
        QPolygonF p;
        // The added half puts a point in the middle of its enlarged pixel: column 50 covers 150 to
        // 153 and is drawn at 151.5.
        for (const QPoint& q : roundedPolygon(record.Regions[r]))
            p << QPointF((q.x() + 0.5) * zoom, (q.y() + 0.5) * zoom);
        painter.drawPolygon(p);
    }
    painter.drawImage(face.width() * zoom + 8, 0, tinted.scaled(face.size() * zoom));
    return sheet;
}

// The areas picture: rebuilt forehead, photographed cheeks and forehead, other photographed face,
// carved away. The kept face loses its outermost pixel ring, where the carve blends with white.
QImage areasPicture(const PixelMask& kept, const PixelMask& rebuilt, const FaceParams& params)
{
    const QSize size(OvalHead::kWidth, OvalHead::kHeight);
    const PixelMask foreheadSkin = RasterizeMask(QList<QPolygonF>{params.foreheadSkin}, size);
    const PixelMask cheeks = RasterizeMask(params.cheeks, size);
    QImage areas(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    areas.fill(0);
    for (int y = 0; y < areas.height(); ++y) {
        uchar* line = areas.scanLine(y);
        for (int x = 0; x < areas.width(); ++x) {
            // A pixel counts only when its whole 3 x 3 block is kept. At the picture's edge this
            // asks the mask for positions outside it, such as -1.
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && kept(x + dx, y + dy);
            if (!inside)
                continue;
            // The order decides where areas overlap: rebuilt comes before cheek and cheek before
            // forehead, so a pixel in both skin polygons gets 128.
            line[x] = rebuilt(x, y) ? 255 : cheeks(x, y) ? 128 : foreheadSkin(x, y) ? 192 : 64;
        }
    }
    return areas;
}
