#pragma once

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRegion>
#include <QRgb>
#include <QSize>

// Pixel work on 24-bit pictures (QImage::Format_RGB32). Every operation leaves an empty
// picture alone. Rounding is to the nearest integer with halves to even wherever a rule says so.
// Pictures in another format are converted to Format_RGB32 first (Format_ARGB32 when they carry
// transparency; the alpha byte is then kept by the colour operations).
//
// Masks (polygonMask, floodSelect, maskToRegion) are QImage::Format_Grayscale8 pictures the
// size of the picture: 255 = inside / selected, 0 = outside.
//
// Polygons are in picture pixels with their vertices on pixel corners: a pixel belongs to a
// polygon when its centre (x + 0.5, y + 0.5) does, under the alternate (even-odd) rule. So the
// rectangle (0, 0) (10, 0) (10, 10) (0, 10) covers pixels 0..9 in both directions, leaving out
// the right and lower edges as the window system's polygon regions do.
namespace PixelOps {

// Every channel value above Level becomes 255 (the hair overlay uses 180).
void threshold(QImage& image, int level);

// Adds dR, dG, dB to every pixel, each channel clamped to 0..255.
void addRgb(QImage& image, int dR, int dG, int dB);

// Inside the polygon (alternate / even-odd rule) every pixel gets red + (R - 50),
// green + (G - 50), blue + (B - 50), clamped. Colour is a QRgb (red, green, blue).
void tintPolygon(QImage& image, const QPolygon& polygon, QRgb colour);

// A one-pixel frame along the closed polygon, in Colour: the polygon's own pixels that have a
// neighbour (left, right, above or below) outside it.
void framePolygon(QImage& image, const QPolygon& polygon, QRgb colour);

// Pixels covered by the polygon under the alternate rule, as a mask the size of the picture
// (255 = inside); shared by the tint and by tests. Null for an empty size.
QImage polygonMask(QSize size, const QPolygon& polygon);

// HSL lightness: adds Amount (0..1) to every pixel's lightness, clamped to 1.
void addLightness(QImage& image, double amount);

// Contrast around each channel's mean: v -> M + Round((v - M) * factor), clamped. M is the
// channel's mean over the picture rounded to an integer. Needs at least 2 x 2 pixels.
void contrast(QImage& image, double factor);

// One airbrush dab: the Size x Size square whose top-left pixel is (X - Size div 2,
// Y - Size div 2); inside its inscribed circle each pixel becomes
// Round((1 - k) * old + k * colour) per channel, k = intensity / 100, halves to even. A result
// of pure white keeps the old pixel; a pure white colour paints nothing; clipped to the picture.
void airbrushDab(QImage& image, int x, int y, int size, QRgb colour, int intensityPercent);

enum class ResampleFilter
{
    Lanczos3,
    BSpline
};

// Resamples to exactly Size with the given filter, for enlarging and for reducing. An axis whose
// size does not change is copied unfiltered. Null for an empty picture or size.
QImage resample(const QImage& image, QSize size, ResampleFilter filter);

// Rotates by whole degrees; positive turns counter-clockwise on screen. Quarter turns are
// exact; otherwise the picture grows to the turned bounding box and the uncovered area is white.
// Without antialiasing every pixel is moved whole; with it each pixel blends the four source
// pixels around its position (and the edges blend into the white). Null for an empty picture.
QImage rotate(const QImage& image, int degrees, bool antialias);

// Flood-fill selection from Seed: the 4-connected pixels whose every channel differs from the
// seed pixel's by at most Tolerance. Returns a mask the size of the picture (255 = selected),
// empty when Seed lies outside the picture; null for an empty picture.
QImage floodSelect(const QImage& image, QPoint seed, int tolerance);
// The selection mask as a region, for outlining it on screen.
QRegion maskToRegion(const QImage& mask);

// Draws Source over Target with its top-left corner at At, unscaled, leaving out every pixel
// of Source whose colour equals Key (red, green and blue compared; alpha ignored). A Source with
// an alpha channel also leaves out its fully transparent pixels. Nothing is blended.
void drawTransparent(QImage& target, const QImage& source, QPoint at, QRgb key);

} // namespace PixelOps
