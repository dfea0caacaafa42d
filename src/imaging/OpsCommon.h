#pragma once

#include "Rounding.h"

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

inline int clamp255(long long v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}

inline int clamp255f(float v)
{
    const int r = roundHalfEvenSmall(v);
    return r < 0 ? 0 : (r > 255 ? 255 : r);
}

inline constexpr QRgb kOpaqueWhite = 0xffffffffu;

} // namespace PixelOps::detail
