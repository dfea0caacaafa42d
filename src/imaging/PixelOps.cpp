#include "PixelOps.h"

#include "OpsCommon.h"
#include "Parallel.h"

#include <QList>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PixelOps {

using namespace detail;

namespace {

using Lut = std::array<uchar, 256>;

// Applies one table per channel to every pixel, keeping the alpha byte.
void applyLuts(QImage& image, const Lut& red, const Lut& green, const Lut& blue)
{
    const int w = image.width();
    const long long work = static_cast<long long>(w) * image.height();
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    forRows(image.height(), work, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * bpl);
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = (p & 0xff000000u) | (uint(red[qRed(p)]) << 16) |
                          (uint(green[qGreen(p)]) << 8) | uint(blue[qBlue(p)]);
            }
        }
    });
}

Lut offsetLut(int delta)
{
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = static_cast<uchar>(clamp255(v + delta));
    return lut;
}

// Pixels of Area whose centres lie inside Polygon under the alternate (even-odd) rule; one
// byte per pixel, 255 inside. Vertices sit on pixel corners, so a rectangle from (0, 0) to
// (10, 10) covers pixels 0..9 in both directions.
std::vector<uchar> rasterise(const QPolygon& polygon, const QRect& area)
{
    std::vector<uchar> out(static_cast<size_t>(area.width()) * area.height(), 0);
    const int n = static_cast<int>(polygon.size());
    if (n < 3 || area.isEmpty())
        return out;
    // Region records come from files and may hold any 32-bit numbers: every edge is worked
    // out in double, and spans are clipped to the area before they become indices.
    double minY = polygon[0].y();
    double maxY = minY;
    for (const QPoint& p : polygon) {
        minY = std::min<double>(minY, p.y());
        maxY = std::max<double>(maxY, p.y());
    }
    const double left = area.left();
    const double right = double(area.left()) + area.width();
    std::vector<double> xs;
    xs.reserve(n);
    for (int row = 0; row < area.height(); ++row) {
        const int y = area.top() + row;
        if (y < minY || y >= maxY)
            continue;
        const double yc = y + 0.5; // never equal to a vertex row, so no edge is counted twice
        xs.clear();
        for (int i = 0; i < n; ++i) {
            const double ax = polygon[i].x();
            const double ay = polygon[i].y();
            const double bx = polygon[(i + 1) % n].x();
            const double by = polygon[(i + 1) % n].y();
            if ((yc > ay) != (yc > by))
                xs.push_back(ax + (yc - ay) * (bx - ax) / (by - ay));
        }
        std::sort(xs.begin(), xs.end());
        uchar* line = out.data() + static_cast<size_t>(row) * area.width();
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixel x is inside when its centre x + 0.5 lies in [xa, xb).
            const double first = std::clamp(std::ceil(xs[k] - 0.5), left, right);
            const double last = std::clamp(std::ceil(xs[k + 1] - 0.5), left, right);
            const int from = static_cast<int>(first - left);
            const int to = static_cast<int>(last - left);
            for (int x = from; x < to; ++x)
                line[x] = 255;
        }
    }
    return out;
}

// Runs Body(line, width) over every scan line, in bands on every core for large pictures.
template <typename Body> void forEachLine(QImage& image, const Body& body)
{
    const int w = image.width();
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    forRows(image.height(), static_cast<long long>(w) * image.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            body(reinterpret_cast<QRgb*>(bits + y * bpl), w);
    });
}

} // namespace

void threshold(QImage& image, int level)
{
    if (level >= 255 || !toWorkingFormat(image))
        return;
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = static_cast<uchar>(v > level ? 255 : v);
    const int clamped = std::max(level, 0);
    forEachLine(image, [&](QRgb* line, int w) {
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time: a saturating subtraction of the level is non-zero exactly
        // where a channel lies above it.
        const __m128i lvl = _mm_set1_epi8(static_cast<char>(level < 0 ? 0 : clamped));
        const __m128i colour = _mm_set1_epi32(0x00ffffff);
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(line + x);
            const __m128i v = _mm_loadu_si128(at);
            __m128i above = _mm_cmpeq_epi8(_mm_subs_epu8(v, lvl), zero);
            if (level < 0) // every value, zero included, lies above a negative level
                above = zero;
            above = _mm_andnot_si128(above, colour);
            _mm_storeu_si128(at, _mm_or_si128(v, above));
        }
#endif
        for (; x < w; ++x) {
            const QRgb p = line[x];
            line[x] = (p & 0xff000000u) | (uint(lut[qRed(p)]) << 16) | (uint(lut[qGreen(p)]) << 8) |
                      uint(lut[qBlue(p)]);
        }
    });
}

void addRgb(QImage& image, int dR, int dG, int dB)
{
    if (!toWorkingFormat(image))
        return;
    const Lut red = offsetLut(dR);
    const Lut green = offsetLut(dG);
    const Lut blue = offsetLut(dB);
    auto bytes = [](int r, int g, int b) {
        auto c = [](int v) { return uint(std::clamp(v, 0, 255)); };
        return static_cast<int>(c(r) << 16 | c(g) << 8 | c(b));
    };
    const int up = bytes(dR, dG, dB);
    const int down = bytes(-dR, -dG, -dB);
    forEachLine(image, [&](QRgb* line, int w) {
        int x = 0;
#if defined(__SSE2__)
        // Saturating byte arithmetic clamps to 0..255 exactly as the rule asks; only one of
        // the two steps is non-zero for any channel, and the alpha byte takes part in neither.
        const __m128i add = _mm_set1_epi32(up);
        const __m128i sub = _mm_set1_epi32(down);
        for (; x + 4 <= w; x += 4) {
            __m128i* at = reinterpret_cast<__m128i*>(line + x);
            _mm_storeu_si128(at, _mm_subs_epu8(_mm_adds_epu8(_mm_loadu_si128(at), add), sub));
        }
#endif
        for (; x < w; ++x) {
            const QRgb p = line[x];
            line[x] = (p & 0xff000000u) | (uint(red[qRed(p)]) << 16) |
                      (uint(green[qGreen(p)]) << 8) | uint(blue[qBlue(p)]);
        }
    });
}

QImage polygonMask(QSize size, const QPolygon& polygon)
{
    if (size.isEmpty())
        return {};
    QImage mask(size, QImage::Format_Grayscale8);
    const std::vector<uchar> cover = rasterise(polygon, QRect(QPoint(0, 0), size));
    for (int y = 0; y < size.height(); ++y)
        std::copy_n(cover.data() + static_cast<size_t>(y) * size.width(), size.width(),
                    mask.scanLine(y));
    return mask;
}

void tintPolygon(QImage& image, const QPolygon& polygon, QRgb colour)
{
    if (image.isNull() || polygon.size() < 3 || !toWorkingFormat(image))
        return;
    const Lut red = offsetLut(qRed(colour) - 50);
    const Lut green = offsetLut(qGreen(colour) - 50);
    const Lut blue = offsetLut(qBlue(colour) - 50);
    const int w = image.width();
    const std::vector<uchar> cover = rasterise(polygon, image.rect());
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = cover.data() + static_cast<size_t>(y) * w;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!in[x])
                continue;
            const QRgb p = line[x];
            line[x] = (p & 0xff000000u) | (uint(red[qRed(p)]) << 16) |
                      (uint(green[qGreen(p)]) << 8) | uint(blue[qBlue(p)]);
        }
    }
}

void framePolygon(QImage& image, const QPolygon& polygon, QRgb colour)
{
    if (image.isNull() || polygon.size() < 3 || !toWorkingFormat(image))
        return;
    // The frame is the inner border of the polygon's pixels: those inside with a neighbour
    // (left, right, above or below) outside. The coverage reaches one pixel beyond the picture
    // so that a polygon running off the picture is not framed along the picture's edge.
    const int w = image.width();
    const int h = image.height();
    const QRect area(-1, -1, w + 2, h + 2);
    const std::vector<uchar> cover = rasterise(polygon, area);
    const int stride = area.width();
    const QRgb paint = 0xff000000u | (colour & 0x00ffffffu);
    for (int y = 0; y < h; ++y) {
        const uchar* mid = cover.data() + static_cast<size_t>(y + 1) * stride + 1;
        const uchar* up = mid - stride;
        const uchar* down = mid + stride;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (mid[x] && !(mid[x - 1] && mid[x + 1] && up[x] && down[x]))
                line[x] = paint;
        }
    }
}

void addLightness(QImage& image, double amount)
{
    if (amount == 0.0 || !toWorkingFormat(image))
        return;
    // Keeping hue and saturation while lightness moves from L to L' scales every channel's
    // distance from L by the ratio of the chromas, (1 - |2L' - 1|) / (1 - |2L - 1|). Both
    // depend only on max + min, so they are tabulated once.
    std::array<float, 511> newL{};
    std::array<float, 511> scale{};
    for (int s = 0; s <= 510; ++s) {
        const double l = s / 2.0;
        const double lp = std::clamp(l + amount * 255.0, 0.0, 255.0);
        const double denom = 255.0 - std::abs(s - 255.0);
        newL[s] = static_cast<float>(lp);
        scale[s] = denom > 0 ? static_cast<float>((255.0 - std::abs(2.0 * lp - 255.0)) / denom) : 0;
    }
    auto pixel = [&](QRgb p) {
        const int r = qRed(p);
        const int g = qGreen(p);
        const int b = qBlue(p);
        const int s = std::max({r, g, b}) + std::min({r, g, b});
        const float l = s * 0.5f;
        const float lp = newL[s];
        const float k = scale[s];
        return (p & 0xff000000u) | (uint(clamp255f(lp + (r - l) * k)) << 16) |
               (uint(clamp255f(lp + (g - l) * k)) << 8) | uint(clamp255f(lp + (b - l) * k));
    };
    const int w = image.width();
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    // Several times the work of a plain pass per pixel, hence the weight for the split.
    forRows(image.height(), 4LL * w * image.height(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * bpl);
            int x = 0;
#if defined(__SSE2__)
            // Four pixels at a time with the same arithmetic, in the same order, as one by one.
            const __m128i byte = _mm_set1_epi32(0xff);
            const __m128 half = _mm_set1_ps(0.5f);
            const __m128 lowest = _mm_setzero_ps();
            const __m128 highest = _mm_set1_ps(255.0f);
            for (; x + 4 <= w; x += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
                const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
                const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
                const __m128i b = _mm_and_si128(v, byte);
                // Values below 256 leave the upper half of each lane zero, so 16-bit max and
                // min serve for 32-bit lanes.
                const __m128i mx = _mm_max_epi16(_mm_max_epi16(r, g), b);
                const __m128i mn = _mm_min_epi16(_mm_min_epi16(r, g), b);
                const __m128i sum = _mm_add_epi32(mx, mn);
                alignas(16) int s[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
                const __m128 lp = _mm_setr_ps(newL[s[0]], newL[s[1]], newL[s[2]], newL[s[3]]);
                const __m128 k = _mm_setr_ps(scale[s[0]], scale[s[1]], scale[s[2]], scale[s[3]]);
                const __m128 l = _mm_mul_ps(_mm_cvtepi32_ps(sum), half);
                auto channel = [&](__m128i c) {
                    const __m128 moved =
                        _mm_add_ps(lp, _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(c), l), k));
                    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(moved, lowest), highest));
                };
                const __m128i out =
                    _mm_or_si128(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi32(int(0xff000000u))),
                                              _mm_slli_epi32(channel(r), 16)),
                                 _mm_or_si128(_mm_slli_epi32(channel(g), 8), channel(b)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), out);
            }
#endif
            for (; x < w; ++x)
                line[x] = pixel(line[x]);
        }
    });
}

void contrast(QImage& image, double factor)
{
    if (image.width() < 2 || image.height() < 2 || !toWorkingFormat(image))
        return;
    const int w = image.width();
    const int h = image.height();
    unsigned long long sum[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned rowSum[3] = {0, 0, 0}; // a row of at most 2^23 pixels cannot overflow
        for (int x = 0; x < w; ++x) {
            rowSum[0] += qRed(line[x]);
            rowSum[1] += qGreen(line[x]);
            rowSum[2] += qBlue(line[x]);
        }
        for (int c = 0; c < 3; ++c)
            sum[c] += rowSum[c];
    }
    const long long count = static_cast<long long>(w) * h;
    // Factors in tenths (1 + p / 10) are applied exactly, so halves round to even as they should.
    const double tenths = factor * 10.0;
    const long long n10 = std::llround(tenths);
    const bool exactTenths = std::abs(tenths - n10) < 1e-9;
    Lut luts[3];
    for (int c = 0; c < 3; ++c) {
        const long long mean = divRoundHalfEven(static_cast<long long>(sum[c]), count);
        for (int v = 0; v < 256; ++v) {
            const long long d = v - mean;
            const long long moved = exactTenths ? divRoundHalfEven(d * n10, 10)
                                                : static_cast<long long>(roundHalfEven(d * factor));
            luts[c][v] = static_cast<uchar>(clamp255(mean + moved));
        }
    }
    applyLuts(image, luts[0], luts[1], luts[2]);
}

void airbrushDab(QImage& image, int x, int y, int size, QRgb colour, int intensityPercent)
{
    if (size <= 0 || intensityPercent <= 0 || (colour & 0x00ffffffu) == 0x00ffffffu)
        return;
    if (!toWorkingFormat(image))
        return;
    const int k = std::min(intensityPercent, 100);
    const long long left = static_cast<long long>(x) - size / 2;
    const long long top = static_cast<long long>(y) - size / 2;
    const long long x0 = std::max<long long>(left, 0);
    const long long y0 = std::max<long long>(top, 0);
    const long long x1 = std::min<long long>(left + size, image.width());
    const long long y1 = std::min<long long>(top + size, image.height());
    const int cr = qRed(colour);
    const int cg = qGreen(colour);
    const int cb = qBlue(colour);
    const long long radius2 = static_cast<long long>(size) * size;
    for (long long py = y0; py < y1; ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(py)));
        // In doubled coordinates the pixel centre is 2p + 1 and the circle's centre 2 left + S.
        const long long dy = 2 * (py - top) + 1 - size;
        for (long long px = x0; px < x1; ++px) {
            const long long dx = 2 * (px - left) + 1 - size;
            if (dx * dx + dy * dy > radius2)
                continue;
            const QRgb p = line[px];
            const int r = clamp255(divRoundHalfEven((100 - k) * qRed(p) + k * cr, 100));
            const int g = clamp255(divRoundHalfEven((100 - k) * qGreen(p) + k * cg, 100));
            const int b = clamp255(divRoundHalfEven((100 - k) * qBlue(p) + k * cb, 100));
            if (r == 255 && g == 255 && b == 255)
                continue;
            line[px] = (p & 0xff000000u) | (uint(r) << 16) | (uint(g) << 8) | uint(b);
        }
    }
}

QImage floodSelect(const QImage& picture, QPoint seed, int tolerance)
{
    if (picture.isNull())
        return {};
    QImage image = picture;
    if (!toWorkingFormat(image))
        return {};
    const int w = image.width();
    const int h = image.height();
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    if (!image.rect().contains(seed))
        return mask;
    const int tol = std::max(tolerance, 0);
    const QRgb s = image.pixel(seed);
    const int sr = qRed(s);
    const int sg = qGreen(s);
    const int sb = qBlue(s);
    auto matches = [&](QRgb p) {
        return std::abs(qRed(p) - sr) <= tol && std::abs(qGreen(p) - sg) <= tol &&
               std::abs(qBlue(p) - sb) <= tol;
    };
    auto pixels = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };

    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        uchar* m = mask.scanLine(p.y());
        const QRgb* line = pixels(p.y());
        if (m[p.x()] || !matches(line[p.x()]))
            continue;
        int xl = p.x();
        while (xl > 0 && !m[xl - 1] && matches(line[xl - 1]))
            --xl;
        int xr = p.x();
        while (xr < w - 1 && !m[xr + 1] && matches(line[xr + 1]))
            ++xr;
        std::fill(m + xl, m + xr + 1, uchar(255));
        for (const int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const uchar* nm = mask.constScanLine(ny);
            const QRgb* nl = pixels(ny);
            bool inRun = false;
            for (int x = xl; x <= xr; ++x) {
                const bool open = !nm[x] && matches(nl[x]);
                if (open && !inRun)
                    stack.emplace_back(x, ny);
                inRun = open;
            }
        }
    }
    return mask;
}

QRegion maskToRegion(const QImage& mask)
{
    if (mask.isNull())
        return {};
    const QImage gray = mask.format() == QImage::Format_Grayscale8
                            ? mask
                            : mask.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    // Rows with the same runs are merged into one band, which keeps the region small for the
    // usual blob-shaped selection.
    QList<QRect> rects;
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> bandRuns;
    qsizetype bandStart = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* line = gray.constScanLine(y);
        runs.clear();
        for (int x = 0; x < w;) {
            if (!line[x]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < w && line[x])
                ++x;
            runs.emplace_back(from, x - from);
        }
        if (!runs.empty() && runs == bandRuns && rects.size() > bandStart &&
            rects.back().bottom() == y - 1) {
            for (qsizetype i = bandStart; i < rects.size(); ++i)
                rects[i].setBottom(y);
            continue;
        }
        bandStart = rects.size();
        bandRuns = runs;
        for (const auto& [from, length] : runs)
            rects.append(QRect(from, y, length, 1));
    }
    QRegion region;
    if (!rects.isEmpty())
        region.setRects(rects.constData(), static_cast<int>(rects.size()));
    return region;
}

void drawTransparent(QImage& target, const QImage& source, QPoint at, QRgb key)
{
    if (source.isNull() || !toWorkingFormat(target))
        return;
    QImage src = source;
    if (!toWorkingFormat(src))
        return;
    const QRect area = target.rect().intersected(QRect(at, src.size()));
    if (area.isEmpty())
        return;
    const bool sourceAlpha = src.format() == QImage::Format_ARGB32;
    const bool targetOpaque = target.format() == QImage::Format_RGB32;
    const QRgb keyRgb = key & 0x00ffffffu;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y - at.y()));
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = in[x - at.x()];
            // A fully transparent pixel of a picture with an alpha channel is left out as well.
            if ((p & 0x00ffffffu) == keyRgb || (sourceAlpha && qAlpha(p) == 0))
                continue;
            out[x] = targetOpaque ? (p | 0xff000000u) : p;
        }
    }
}

} // namespace PixelOps
