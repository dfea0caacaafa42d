/*
 * Works out what a make-up colour turns skin into, and supplies the measures used to judge pixels.
 * For each of 256 lightness levels, targetTable mixes softLight and hardLight in the proportion
 * set by blendOf, then has withLightness bring the colour to the resulting lightness. The
 * remaining functions stand alone, and nothing here keeps state that a call can change.
 */
#include "KitColour.h"

#include <algorithm>
#include <cmath>

namespace KitColour {

// Adds the same amount to each channel, which moves the lightness by exactly that amount because
// the weights sum to 256. Expects l in 0..1. Pure red at l = 0.5 first becomes (1.20, 0.20, 0.20),
// then is squeezed to (1.00, 0.28, 0.28), still at lightness 0.5.
Rgb withLightness(Rgb c, double l)
{
    auto lum = [](Rgb x) { return (77 * x.r + 151 * x.g + 28 * x.b) / 256; };
    const double d = l - lum(c);
    Rgb o{c.r + d, c.g + d, c.b + d};
    const double lo = lum(o);
    const double mn = std::min({o.r, o.g, o.b}), mx = std::max({o.r, o.g, o.b});
    auto squeeze = [&](double v) {
        if (mn < 0)
            v = lo + (v - lo) * lo / (lo - mn);
        if (mx > 1)
            v = lo + (v - lo) * (1 - lo) / (mx - lo);
        return v;
    };
    if (mn < 0 || mx > 1)
        o = {squeeze(o.r), squeeze(o.g), squeeze(o.b)};
    return o;
}

static double softLight(double b, double s)
{
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    // Both curves give 0.5 at b = 0.25, so the tone does not jump where they meet.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

// At s = 0.5 both branches return b unchanged; at s = 0 the result is 0 whatever b is.
static double hardLight(double b, double s)
{
    return s <= 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
}

Blend blendOf(KitStep step)
{
    switch (step) {
    case KitStep::Blush:
        return {0.7, 0.0};
    case KitStep::Eyeshadow:
        return {0.75, 0.55};
    case KitStep::Eyeliner:
        return {0.95, 1.0};
    case KitStep::Brows:
        return {0.65, 0.6};
    case KitStep::Teeth:
        return {0.85, 0.0};
    case KitStep::Lipstick:
        return {0.9, 0.35};
    case KitStep::LipLiner:
        return {0.9, 0.7};
    case KitStep::EyeColour:
        return {0.85, 0.0};
    case KitStep::Foundation:
        return {0.8, 0.0};
    case KitStep::Mascara:
        return {0.95, 1.0};
    case KitStep::Contour:
        return {0.85, 0.5};
    case KitStep::Highlight:
        return {0.6, 0.0};
    }
    return {0.5, 0};
}

std::array<QRgb, 256> targetTable(KitStep step, TColor colour)
{
    const Blend blend = blendOf(step);
    const Rgb c{RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0};
    const double lc = (77 * c.r + 151 * c.g + 28 * c.b) / 256;
    std::array<QRgb, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double l = i / 255.0;
        double target = softLight(l, lc) * (1 - blend.hard) + hardLight(l, lc) * blend.hard;
        if (step == KitStep::Teeth) // whiter, never darker than the tooth was
            target = std::max(target, l + 0.25 * (1 - l) * lc);
        // Coloured lenses: the iris takes the colour's hue and some of its lightness, and keeps
        // its own pattern of light and dark.
        if (step == KitStep::EyeColour)
            target = 0.55 * l + 0.45 * lc + 0.35 * (l - 0.35);
        // Highlight only ever lightens.
        if (step == KitStep::Highlight)
            target = std::max(l, target);
        // Contour only ever shades.
        if (step == KitStep::Contour)
            target = std::min(l, target);
        // The eye colour formula can leave the range: l and lc both 0 give -0.12, both 1 give
        // 1.23. withLightness needs 0..1.
        const Rgb o = withLightness(c, std::clamp(target, 0.0, 1.0));
        auto byte = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
        table[i] = qRgb(byte(o.r), byte(o.g), byte(o.b));
    }
    return table;
}

// Returns the lower middle: two entries at 10 and two at 20 give 10. A count of 0 gives 0.
int median(const std::array<int, 256>& histogram, int count)
{
    int seen = 0;
    for (int i = 0; i < 256; ++i) {
        seen += histogram[i];
        if (2 * seen >= count)
            return i;
    }
    return 255;
}

// Multiplying after each xor makes pixel order matter, and the mask leaves alpha out. The box must
// lie inside the picture, whose rows are read as 32-bit pixels.
quint64 hashOf(const QImage& picture, QRect box)
{
    quint64 h = 1469598103934665603ull;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            h ^= row[x] & 0xffffffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

Lab labOf(QRgb rgb)
{
    // Undoes the sRGB gamma; filled once, on the first call.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int c = 0; c < 256; ++c) {
            const double v = c / 255.0;
            table[size_t(c)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const double r = linear[size_t(qRed(rgb))], g = linear[size_t(qGreen(rgb))],
                 b = linear[size_t(qBlue(rgb))];
    // Dividing by the row sums sends white to x = y = z = 1, hence L = 100 and a = b = 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

} // namespace KitColour
