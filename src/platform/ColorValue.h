/*
 * Converts between the 0x00BBGGRR layout and Qt's colour types one channel at a time, because QRgb
 * holds red and blue in the opposite places. Alpha is dropped on the way in and comes back opaque.
 */
#pragma once

#include <QColor>
#include <QRgb>

#include <cstdint>

// Colours cross the program's interfaces (face files, settings of tools) as 0x00BBGGRR:
// red in the low byte, then green, then blue.
using TColor = uint32_t;

constexpr TColor MakeColorValue(int red, int green, int blue)
{
    // Masking wraps instead of clamping: 256 becomes 0. For (255, 255, 0) the result is
    // 0x0000FFFF.
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int RedOf(TColor c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(TColor c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

inline QRgb ToQRgb(TColor c)
{
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}
inline QColor ToQColor(TColor c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline TColor FromQColor(const QColor& c)
{
    return MakeColorValue(c.red(), c.green(), c.blue());
}
inline TColor FromQRgb(QRgb c)
{
    return MakeColorValue(qRed(c), qGreen(c), qBlue(c));
}

inline constexpr TColor clWhite = MakeColorValue(255, 255, 255);
inline constexpr TColor clRed = MakeColorValue(255, 0, 0);
inline constexpr TColor clLime = MakeColorValue(0, 255, 0);
inline constexpr TColor clYellow = MakeColorValue(255, 255, 0);
