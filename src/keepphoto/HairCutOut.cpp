#include "HairCutOut.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The segmenter's hair cover is soft over a band a few pixels wide on each side of the true
// edge; below this share a pixel is taken for none and above 1 - this for whole hair, so the
// body of the hair is solid and the ramp spans the edge only.
constexpr float kCoverSlack = 0.12f;

// Where the face itself lies: inside the jaw line, up to just over the brows. Eyebrows, dark
// eyes, a beard's shadow or nostrils the segmenter took for hair would darken the face of
// everyone who tries the style on, so none of it is hair. The forehead above the brows is left
// to the segmenter: a fringe lies there. Grayscale8, 255 inside, soft at its edge.
QImage faceArea(const FacePoints& p, QSize size)
{
    const auto pt = [&](int i) { return p[size_t(i)] + QPointF(0.5, 0.5); };
    double browY = 0;
    for (int i = 17; i <= 26; ++i)
        browY += pt(i).y() / 10;
    const double faceH = std::max(8.0, pt(8).y() - browY);
    QPolygonF polygon;
    // The jaw's ends are left out: hair falling in front of the ears and the cheeks' edges
    // belongs to the style.
    for (int i = 1; i <= 15; ++i)
        polygon << pt(i);
    for (int i = 26; i >= 17; --i)
        polygon << QPointF(pt(i).x(), pt(i).y() - 0.04 * faceH);
    QImage area(size, QImage::Format_RGB32);
    area.fill(Qt::black);
    QPainter painter(&area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(polygon);
    painter.end();
    return area.convertToFormat(QImage::Format_Grayscale8);
}

int luma(QRgb c)
{
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29 + 128) >> 8;
}

} // namespace

HairCutOutResult CutOutHair(const QImage& placedInput, const FacePoints& points,
                            const QImage& outside)
{
    HairCutOutResult result;
    if (placedInput.isNull()) {
        result.Error = QStringLiteral("There is no photograph to cut the hair out of.");
        return result;
    }
    const QImage placed = placedInput.format() == QImage::Format_RGB32
                              ? placedInput
                              : placedInput.convertToFormat(QImage::Format_RGB32);
    std::optional<FaceSegments> segments =
        Segmenter::segment(placed, points, outside, &result.Error);
    if (!segments)
        return result;
    result.Segments = *segments;

    const int w = placed.width();
    const int h = placed.height();
    const QImage away = outside.isNull() || outside.size() != placed.size()
                            ? QImage()
                            : outside.convertToFormat(QImage::Format_Grayscale8);
    const QImage face = faceArea(points, placed.size());

    QImage picture(placed.size(), QImage::Format_RGB32);
    int hairPixels = 0;
    for (int y = 0; y < h; ++y) {
        const auto* photo = reinterpret_cast<const QRgb*>(placed.constScanLine(y));
        const uchar* hair = result.Segments.Hair.constScanLine(y);
        const uchar* faceLine = face.constScanLine(y);
        const uchar* awayLine = away.isNull() ? nullptr : away.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float a =
                std::clamp((hair[x] / 255.0f - kCoverSlack) / (1.0f - 2 * kCoverSlack), 0.0f, 1.0f);
            a *= 1.0f - faceLine[x] / 255.0f;
            if (awayLine && awayLine[x])
                a = 0.0f;
            // The photograph's lightness, squeezed under the threshold: strands and shading
            // keep their order and most of their contrast, and black hair stays near black.
            const float lightness = luma(photo[x]) * (kCutHairLightest / 255.0f);
            const int value =
                std::clamp(int(std::lround(a * lightness + (1.0f - a) * 255.0f)), 0, 255);
            out[x] = qRgb(value, value, value);
            hairPixels += a >= 0.5f;
        }
    }
    // The transparent colour of the keyed look and the background of the natural one.
    if (w > 5 && h > 5)
        picture.setPixel(5, 5, qRgb(255, 255, 255));
    result.Picture = picture;
    result.HairPixels = hairPixels;
    return result;
}
