#pragma once

#include "ColorValue.h"
#include "MakeupKit.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <array>

// How the make-up kit lays colour on skin: the blend of each step, its table of target colours by
// lightness, and the colour measures the areas made from the picture use. Used only inside the
// kit.
namespace KitColour {

// The lightness a pixel's colour is judged by (0..255), the same weights as SetLum below.
inline int lightnessOf(int r, int g, int b)
{
    return (r * 77 + g * 151 + b * 28) >> 8;
}

struct Rgb
{
    double r, g, b;
};

// The colour's hue and saturation at lightness `l` (0..1), as a painter's "colour" blend does.
Rgb withLightness(Rgb c, double l);

// How each step lays its colour on the skin. The result's lightness always follows the pixel's
// own (`soft` of soft light against hard light), so pores, hairs and shading show through.
struct Blend
{
    double strength; // the weight at intensity 100 in the middle of the area
    double hard;     // 0 = soft light, 1 = hard light
};

Blend blendOf(KitStep step);

// What each lightness of skin becomes at full weight: looked up per pixel, so a step costs a
// table of 256 colours and one mix per pixel of its area.
std::array<QRgb, 256> targetTable(KitStep step, TColor colour);

// CIELAB lightness, a and b of a colour.
struct Lab
{
    double L, a, b;
};

Lab labOf(QRgb rgb);

// The middle value of a histogram of `count` entries.
int median(const std::array<int, 256>& histogram, int count);

// A hash of the picture's pixels inside `box`: an area made from the picture is kept while it
// stays the same.
quint64 hashOf(const QImage& picture, QRect box);

} // namespace KitColour
