#pragma once

#include <QImage>
#include <QRgb>

#include <cmath>
#include <cstdint>

namespace PixelOps::detail {

// Brings a picture into the 32-bit form every operation works on: Format_RGB32, or
// Format_ARGB32 when it carries transparency. Returns false for an empty picture.
inline bool toWorkingFormat(QImage& image)
{
    if (image.isNull())
        return false;
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
        return true;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return !image.isNull();
}

// Num / Den rounded to the nearest integer, halves to even; Den > 0.
inline long long divRoundHalfEven(long long num, long long den)
{
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    const long long twice = 2 * r;
    if (twice > den || (twice == den && (q & 1)))
        ++q;
    return q;
}

inline int clamp255(long long v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

// Nearest integer, halves to even, for |v| < 2^22: adding 1.5 * 2^23 leaves no fraction bits,
// so the addition itself rounds (to even, the default mode); cheaper than a call to lrintf.
// Value-changing reassociation is off without -ffast-math, so the steps stay as written.
inline int roundHalfEven(float v)
{
    const float shifted = v + 12582912.0f;
    return static_cast<int>(shifted - 12582912.0f);
}

inline int clamp255f(float v)
{
    const int r = roundHalfEven(v);
    return r < 0 ? 0 : (r > 255 ? 255 : r);
}

inline constexpr QRgb kOpaqueWhite = 0xffffffffu;

} // namespace PixelOps::detail
