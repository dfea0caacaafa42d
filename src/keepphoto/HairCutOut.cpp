#include "HairCutOut.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Hair the segmenter found away from the head (people in the background, a dark print on a
// top) is not this person's: only the hair joined to the head stays. A pixel at least this much
// hair joins its neighbours; the soft edge around what stays is kept within kEdgeReach pixels.
constexpr float kJoinCover = 0.3f;
constexpr int kEdgeReach = 3;

// Marks the hair joined to the head: grown from the hair over the crown and at the temples,
// through pixels of at least kJoinCover, then widened by kEdgeReach for the soft edge.
std::vector<uchar> hairOnTheHead(const std::vector<float>& cover, int w, int h, const FacePoints& p)
{
    const auto pt = [&](int i) { return p[size_t(i)]; };
    double browY = 0;
    for (int i = 17; i <= 26; ++i)
        browY += pt(i).y() / 10;
    const double faceW = std::max(8.0, pt(16).x() - pt(0).x());
    const double faceH = std::max(8.0, pt(8).y() - browY);
    // The head above the brows, a little wider than the face: hair of the head grows there.
    const int x0 = std::max(0, int(pt(0).x() - 0.25 * faceW));
    const int x1 = std::min(w - 1, int(pt(16).x() + 0.25 * faceW));
    const int y0 = std::max(0, int(browY - 1.1 * faceH));
    const int y1 = std::min(h - 1, int(browY + 0.15 * faceH));

    std::vector<uchar> joined(size_t(w) * size_t(h), 0);
    std::vector<int> queue;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (cover[i] >= kJoinCover) {
                joined[i] = 1;
                queue.push_back(int(i));
            }
        }
    for (size_t next = 0; next < queue.size(); ++next) {
        const int i = queue[next];
        const int x = i % w;
        const int y = i / w;
        const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : around) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                continue;
            const size_t j = size_t(n[1]) * size_t(w) + size_t(n[0]);
            if (!joined[j] && cover[j] >= kJoinCover) {
                joined[j] = 1;
                queue.push_back(int(j));
            }
        }
    }
    // Below the nose hair only hangs: a pixel there stays when hair lies right above it, or
    // (every other row, so locks spread out at most one pixel in two) a pixel to either side,
    // so a patch of backdrop or clothes that touches the hair at one corner is not taken whole
    // with it.
    const int hangsFrom = std::clamp(int(pt(33).y()), 1, h);
    for (int y = hangsFrom; y < h; ++y) {
        const int spread = (y - hangsFrom) % 2 == 0 ? 1 : 0;
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (!joined[i])
                continue;
            bool held = false;
            for (int dx = std::max(0, x - spread); dx <= std::min(w - 1, x + spread) && !held; ++dx)
                held = joined[size_t(y - 1) * size_t(w) + size_t(dx)] != 0;
            joined[i] = held ? 1 : 0;
        }
    }
    // Widened along rows, then along columns: a square of 2 * kEdgeReach + 1.
    std::vector<uchar> wide(joined.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (joined[size_t(y) * size_t(w) + size_t(x)])
                for (int dx = std::max(0, x - kEdgeReach); dx <= std::min(w - 1, x + kEdgeReach);
                     ++dx)
                    wide[size_t(y) * size_t(w) + size_t(dx)] = 1;
    std::fill(joined.begin(), joined.end(), uchar(0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (wide[size_t(y) * size_t(w) + size_t(x)])
                for (int dy = std::max(0, y - kEdgeReach); dy <= std::min(h - 1, y + kEdgeReach);
                     ++dy)
                    joined[size_t(dy) * size_t(w) + size_t(x)] = 1;
    return joined;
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
        Segmenter::segment(placed, points, outside, &result.Error, Segmenter::HairUse::CutOut);
    if (!segments)
        return result;
    result.Segments = *segments;

    const int w = placed.width();
    const int h = placed.height();
    const QImage away = outside.isNull() || outside.size() != placed.size()
                            ? QImage()
                            : outside.convertToFormat(QImage::Format_Grayscale8);
    const QImage face = faceArea(points, placed.size());

    std::vector<float> cover(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* hair = result.Segments.Hair.constScanLine(y);
        const uchar* faceLine = face.constScanLine(y);
        const uchar* awayLine = away.isNull() ? nullptr : away.constScanLine(y);
        float* line = cover.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            float a =
                std::clamp((hair[x] / 255.0f - kCoverSlack) / (1.0f - 2 * kCoverSlack), 0.0f, 1.0f);
            a *= 1.0f - faceLine[x] / 255.0f;
            if (awayLine && awayLine[x])
                a = 0.0f;
            line[x] = a;
        }
    }
    const std::vector<uchar> onHead = hairOnTheHead(cover, w, h, points);

    QImage picture(placed.size(), QImage::Format_RGB32);
    int hairPixels = 0;
    for (int y = 0; y < h; ++y) {
        const auto* photo = reinterpret_cast<const QRgb*>(placed.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const float a = onHead[i] ? cover[i] : 0.0f;
            // The photograph's lightness, squeezed under the threshold: strands and shading
            // keep their order and most of their contrast, and black hair stays near black.
            const float lightness = CutHairLuma(photo[x]) * (kCutHairLightest / 255.0f);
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
