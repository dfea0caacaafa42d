// Separable resampling with Lanczos3 and the cubic B-spline. Each axis is filtered on its own;
// when reducing, the kernel is widened by the reduction factor so that every source pixel
// contributes (no aliasing), and the weights of each output pixel are normalised so that a
// constant picture stays constant, also at the picture's edges.
#include "PixelOps.h"

#include "OpsCommon.h"
#include "Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PixelOps {

using namespace detail;

namespace {

typedef float v4sf __attribute__((vector_size(16)));
typedef unsigned char v4u8 __attribute__((vector_size(4)));

inline v4sf load(const QRgb* p)
{
    v4u8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, v4sf);
}

// Rounds each lane to the nearest integer (halves to even) and saturates it to 0..255.
inline QRgb pack(v4sf v)
{
#if defined(__SSE2__)
    __m128i i = _mm_cvtps_epi32(reinterpret_cast<__m128>(v));
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return static_cast<QRgb>(_mm_cvtsi128_si32(i));
#else
    v4u8 out;
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<unsigned char>(clamp255f(v[c]));
    QRgb p;
    std::memcpy(&p, &out, sizeof p);
    return p;
#endif
}

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-8)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

double cubicBSpline(double x)
{
    x = std::abs(x);
    if (x < 1.0)
        return (4.0 - 6.0 * x * x + 3.0 * x * x * x) / 6.0;
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

struct Contribution
{
    int first = 0;  // first source index
    int count = 0;  // number of source pixels
    int offset = 0; // index of the first weight
};

struct Plan
{
    std::vector<Contribution> out;
    std::vector<float> weights;
    int taps = 0; // largest count
};

Plan makePlan(int srcSize, int dstSize, ResampleFilter filter)
{
    const bool lanczos = filter == ResampleFilter::Lanczos3;
    const double support = lanczos ? 3.0 : 2.0;
    const double scale = double(srcSize) / dstSize;
    const double widen = std::max(1.0, scale);
    const double radius = support * widen;
    Plan plan;
    plan.out.resize(dstSize);
    std::vector<double> w;
    for (int i = 0; i < dstSize; ++i) {
        // Pixel centres: output i sits at (i + 0.5) * scale in source coordinates.
        const double centre = (i + 0.5) * scale;
        int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
        int last = std::min(srcSize - 1, static_cast<int>(std::ceil(centre + radius)));
        w.clear();
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double d = (j + 0.5 - centre) / widen;
            const double v = lanczos ? lanczos3(d) : cubicBSpline(d);
            w.push_back(v);
            sum += v;
        }
        // Drop the zero weights at both ends so the inner loops stay short.
        size_t lo = 0;
        size_t hi = w.size();
        while (lo + 1 < hi && std::abs(w[lo]) < 1e-9)
            ++lo;
        while (hi > lo + 1 && std::abs(w[hi - 1]) < 1e-9)
            --hi;
        Contribution& c = plan.out[i];
        c.offset = static_cast<int>(plan.weights.size());
        if (std::abs(sum) < 1e-12) {
            // Cannot happen with these kernels, but never divide by zero: take the nearest pixel.
            c.first = std::clamp(static_cast<int>(centre), 0, srcSize - 1);
            c.count = 1;
            plan.weights.push_back(1.0f);
        } else {
            c.first = first + static_cast<int>(lo);
            c.count = static_cast<int>(hi - lo);
            for (size_t k = lo; k < hi; ++k)
                plan.weights.push_back(static_cast<float>(w[k] / sum));
        }
        plan.taps = std::max(plan.taps, c.count);
    }
    return plan;
}

QImage resampleRows(const QImage& src, int dstWidth, ResampleFilter filter)
{
    const Plan plan = makePlan(src.width(), dstWidth, filter);
    QImage dst(dstWidth, src.height(), src.format());
    if (dst.isNull())
        return {};
    const int srcWidth = src.width();
    const long long work = static_cast<long long>(src.height()) * (srcWidth + dstWidth * plan.taps);
    forRows(src.height(), work, [&](int first, int last) {
        std::vector<v4sf> row(srcWidth);
        for (int y = first; y < last; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < srcWidth; ++x)
                row[x] = load(in + x);
            QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
            for (int x = 0; x < dstWidth; ++x) {
                const Contribution& c = plan.out[x];
                const v4sf* p = row.data() + c.first;
                const float* w = plan.weights.data() + c.offset;
                v4sf acc = {0, 0, 0, 0};
                for (int k = 0; k < c.count; ++k)
                    acc += p[k] * w[k];
                out[x] = pack(acc);
            }
        }
    });
    return dst;
}

QImage resampleColumns(const QImage& src, int dstHeight, ResampleFilter filter)
{
    const Plan plan = makePlan(src.height(), dstHeight, filter);
    const int width = src.width();
    QImage dst(width, dstHeight, src.format());
    if (dst.isNull())
        return {};
    const long long work = static_cast<long long>(dstHeight) * width * plan.taps;
    forRows(dstHeight, work, [&](int first, int last) {
        std::vector<v4sf> acc(width);
        for (int y = first; y < last; ++y) {
            const Contribution& c = plan.out[y];
            std::fill(acc.begin(), acc.end(), v4sf{0, 0, 0, 0});
            for (int k = 0; k < c.count; ++k) {
                const float w = plan.weights[c.offset + k];
                const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(c.first + k));
                for (int x = 0; x < width; ++x)
                    acc[x] += load(in + x) * w;
            }
            QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = pack(acc[x]);
        }
    });
    return dst;
}

} // namespace

QImage resample(const QImage& image, QSize size, ResampleFilter filter)
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return {};
    QImage src = image;
    if (!toWorkingFormat(src))
        return {};
    if (size == src.size())
        return src;
    // Colour is filtered premultiplied by its alpha, so transparent pixels do not bleed.
    const bool alpha = src.format() == QImage::Format_ARGB32;
    if (alpha)
        src.convertTo(QImage::Format_ARGB32_Premultiplied);

    // An axis whose size does not change is left alone. Otherwise the axis order that keeps the
    // intermediate picture smaller goes first.
    const bool rowsChange = size.width() != src.width();
    const bool columnsChange = size.height() != src.height();
    QImage out;
    if (!rowsChange) {
        out = resampleColumns(src, size.height(), filter);
    } else if (!columnsChange) {
        out = resampleRows(src, size.width(), filter);
    } else if (static_cast<long long>(size.width()) * src.height() <=
               static_cast<long long>(src.width()) * size.height()) {
        const QImage mid = resampleRows(src, size.width(), filter);
        out = mid.isNull() ? QImage() : resampleColumns(mid, size.height(), filter);
    } else {
        const QImage mid = resampleColumns(src, size.height(), filter);
        out = mid.isNull() ? QImage() : resampleRows(mid, size.width(), filter);
    }
    if (out.isNull())
        return {};
    if (alpha) {
        // The negative lobes of Lanczos can leave a colour above its alpha; keep it valid.
        for (int y = 0; y < out.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                line[x] =
                    qRgba(std::min(qRed(p), a), std::min(qGreen(p), a), std::min(qBlue(p), a), a);
            }
        }
        out.convertTo(QImage::Format_ARGB32);
    } else {
        // Opaque pictures keep an opaque alpha byte whatever the filter did to it.
        if (out.format() != QImage::Format_RGB32)
            out.convertTo(QImage::Format_RGB32);
    }
    return out;
}

} // namespace PixelOps
