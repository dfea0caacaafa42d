// Separable resampling with Lanczos3 and the cubic B-spline. Each axis is filtered on its own;
// when reducing, the kernel is widened by the reduction factor so that every source pixel
// contributes (no aliasing), and the weights of each output pixel are normalised so that a
// constant picture stays constant, also at the picture's edges.
#include "PixelOps.h"

#include "OpsCommon.h"
#include "Parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define LUMISAGE_RESAMPLE_AVX2 1
#endif

namespace PixelOps {

using namespace detail;

namespace {

// Weights are fixed point with 14 fraction bits; each output pixel's weights add up to exactly
// 1 << 14, so a constant picture stays constant.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kRoundingBias = 1 << (kWeightBits - 1);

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
    std::vector<qint16> weights; // each run padded with a zero weight to an even length
    int taps = 0;                // largest count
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
    std::vector<int> fixed;
    for (int i = 0; i < dstSize; ++i) {
        // Pixel centres: output i sits at (i + 0.5) * scale in source coordinates.
        const double centre = (i + 0.5) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
        const int last = std::min(srcSize - 1, static_cast<int>(std::ceil(centre + radius)));
        w.clear();
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double d = (j + 0.5 - centre) / widen;
            const double v = lanczos ? lanczos3(d) : cubicBSpline(d);
            w.push_back(v);
            sum += v;
        }
        fixed.clear();
        int total = 0;
        for (const double v : w) {
            fixed.push_back(static_cast<int>(std::lround(v / sum * kWeightOne)));
            total += fixed.back();
        }
        // Rounding may leave the sum a little off; the largest weight takes up the difference.
        const auto largest = std::max_element(fixed.begin(), fixed.end());
        *largest += kWeightOne - total;
        // Drop the zero weights at both ends so the inner loops stay short.
        size_t lo = 0;
        size_t hi = fixed.size();
        while (lo + 1 < hi && fixed[lo] == 0)
            ++lo;
        while (hi > lo + 1 && fixed[hi - 1] == 0)
            --hi;
        Contribution& c = plan.out[i];
        c.first = first + static_cast<int>(lo);
        c.count = static_cast<int>(hi - lo);
        c.offset = static_cast<int>(plan.weights.size());
        for (size_t k = lo; k < hi; ++k)
            plan.weights.push_back(static_cast<qint16>(fixed[k]));
        if (c.count & 1)
            plan.weights.push_back(0);
        plan.taps = std::max(plan.taps, c.count);
    }
    return plan;
}

#if defined(__SSE2__)

inline __m128i weightPair(const qint16* w)
{
    return _mm_set1_epi32(static_cast<int>(quint16(w[0]) | quint32(quint16(w[1])) << 16));
}

// One pixel's four channels as 32-bit lanes, rounded back to bytes.
inline QRgb packOne(__m128i acc)
{
    acc = _mm_srai_epi32(acc, kWeightBits);
    acc = _mm_packs_epi32(acc, acc);
    return static_cast<QRgb>(_mm_cvtsi128_si32(_mm_packus_epi16(acc, acc)));
}

// Adds source pixels k .. count - 1 times their weights to the sums, two pixels a step.
inline __m128i addPixelsFrom(__m128i acc, const QRgb* p, const qint16* w, int k, int count)
{
    const __m128i zero = _mm_setzero_si128();
    for (; k + 1 < count; k += 2) {
        // Two neighbouring pixels, their channels interleaved: b0 b1 g0 g1 r0 r1 a0 a1.
        __m128i px =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), zero);
        px = _mm_unpacklo_epi16(px, _mm_srli_si128(px, 8));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, weightPair(w + k)));
    }
    if (k < count) {
        __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[k])), zero);
        px = _mm_unpacklo_epi16(px, zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, weightPair(w + k)));
    }
    return acc;
}

#if defined(LUMISAGE_RESAMPLE_AVX2)
// filterRow with four source pixels a step where the processor has AVX2: the same integer
// sums in another order, so the same result to the bit.
__attribute__((target("avx2"))) void filterRowAvx2(const QRgb* in, QRgb* out, const Plan& plan)
{
    // Within each 128-bit half: two pixels' 16-bit channels b0 g0 r0 a0 b1 g1 r1 a1 become
    // b0 b1 g0 g1 r0 r1 a0 a1, the layout _mm256_madd_epi16 pairs with two weights.
    const __m256i interleave =
        _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                         11, 4, 5, 12, 13, 6, 7, 14, 15);
    for (size_t x = 0; x < plan.out.size(); ++x) {
        const Contribution& c = plan.out[x];
        const QRgb* p = in + c.first;
        const qint16* w = plan.weights.data() + c.offset;
        __m256i wide = _mm256_setzero_si256();
        int k = 0;
        for (; k + 3 < c.count; k += 4) {
            const __m256i px = _mm256_shuffle_epi8(
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k))),
                interleave);
            const __m256i ww = _mm256_set_m128i(weightPair(w + k + 2), weightPair(w + k));
            wide = _mm256_add_epi32(wide, _mm256_madd_epi16(px, ww));
        }
        __m128i acc = _mm_add_epi32(
            _mm_set1_epi32(kRoundingBias),
            _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1)));
        out[x] = packOne(addPixelsFrom(acc, p, w, k, c.count));
    }
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void filterRow(const QRgb* in, int inWidth, QRgb* out, const Plan& plan)
{
#if defined(LUMISAGE_RESAMPLE_AVX2)
    if (hasAvx2()) {
        filterRowAvx2(in, out, plan);
        return;
    }
#endif
    for (size_t x = 0; x < plan.out.size(); ++x) {
        const Contribution& c = plan.out[x];
        const QRgb* p = in + c.first;
        const qint16* w = plan.weights.data() + c.offset;
        out[x] = packOne(addPixelsFrom(_mm_set1_epi32(kRoundingBias), p, w, 0, c.count));
    }
    Q_UNUSED(inWidth);
}

void filterColumns(const QRgb* const* rows, const qint16* w, int count, int width, QRgb* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi32(kRoundingBias);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i acc0 = bias, acc1 = bias, acc2 = bias, acc3 = bias;
        for (int k = 0; k < count; k += 2) {
            const QRgb* r0 = rows[k];
            const QRgb* r1 = k + 1 < count ? rows[k + 1] : rows[k]; // its weight is zero
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + x));
            const __m128i ww = weightPair(w + k);
            // Bytes of the two rows interleaved, then widened: pixel by pixel b0 b1 g0 g1 ...
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), ww));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), ww));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), ww));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), ww));
        }
        const __m128i p01 =
            _mm_packs_epi32(_mm_srai_epi32(acc0, kWeightBits), _mm_srai_epi32(acc1, kWeightBits));
        const __m128i p23 =
            _mm_packs_epi32(_mm_srai_epi32(acc2, kWeightBits), _mm_srai_epi32(acc3, kWeightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p01, p23));
    }
    for (; x < width; ++x) {
        __m128i acc = bias;
        for (int k = 0; k < count; k += 2) {
            const QRgb p0 = rows[k][x];
            const QRgb p1 = k + 1 < count ? rows[k + 1][x] : 0;
            const __m128i ab = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p0)),
                                                 _mm_cvtsi32_si128(static_cast<int>(p1)));
            acc =
                _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), weightPair(w + k)));
        }
        out[x] = packOne(acc);
    }
}

#else

inline QRgb packChannels(const int* sum)
{
    QRgb p = 0;
    for (int c = 0; c < 4; ++c) {
        const int v = std::clamp(sum[c] >> kWeightBits, 0, 255);
        p |= QRgb(v) << (8 * c);
    }
    return p;
}

void filterRow(const QRgb* in, int, QRgb* out, const Plan& plan)
{
    for (size_t x = 0; x < plan.out.size(); ++x) {
        const Contribution& c = plan.out[x];
        int sum[4] = {kRoundingBias, kRoundingBias, kRoundingBias, kRoundingBias};
        for (int k = 0; k < c.count; ++k) {
            const QRgb p = in[c.first + k];
            const int w = plan.weights[c.offset + k];
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += int((p >> (8 * ch)) & 0xff) * w;
        }
        out[x] = packChannels(sum);
    }
}

void filterColumns(const QRgb* const* rows, const qint16* w, int count, int width, QRgb* out)
{
    for (int x = 0; x < width; ++x) {
        int sum[4] = {kRoundingBias, kRoundingBias, kRoundingBias, kRoundingBias};
        for (int k = 0; k < count; ++k)
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += int((rows[k][x] >> (8 * ch)) & 0xff) * w[k];
        out[x] = packChannels(sum);
    }
}

#endif

QImage resampleRows(const QImage& src, int dstWidth, ResampleFilter filter)
{
    const Plan plan = makePlan(src.width(), dstWidth, filter);
    QImage dst(dstWidth, src.height(), src.format());
    if (dst.isNull())
        return {};
    const long long work = static_cast<long long>(src.height()) * dstWidth * plan.taps;
    forRows(src.height(), work, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            filterRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)), src.width(),
                      reinterpret_cast<QRgb*>(dst.scanLine(y)), plan);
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
        std::vector<const QRgb*> rows(plan.taps + 1);
        for (int y = first; y < last; ++y) {
            const Contribution& c = plan.out[y];
            for (int k = 0; k < c.count; ++k)
                rows[k] = reinterpret_cast<const QRgb*>(src.constScanLine(c.first + k));
            filterColumns(rows.data(), plan.weights.data() + c.offset, c.count, width,
                          reinterpret_cast<QRgb*>(dst.scanLine(y)));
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
