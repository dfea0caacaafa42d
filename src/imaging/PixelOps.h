#pragma once

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRegion>
#include <QRgb>
#include <QSize>

// Pixel work on 24-bit pictures (QImage::Format_RGB32). Every operation leaves an empty
// picture alone. Rounding is to the nearest integer with halves to even wherever a rule says so.
namespace PixelOps {

// Every channel value above Level becomes 255 (the hair overlay uses 180).
void threshold(QImage& image, int level);

// Adds dR, dG, dB to every pixel, each channel clamped to 0..255.
void addRgb(QImage& image, int dR, int dG, int dB);

// Inside the polygon (alternate / even-odd rule) every pixel gets red + (R - 50),
// green + (G - 50), blue + (B - 50), clamped. Colour is a QRgb (red, green, blue).
void tintPolygon(QImage& image, const QPolygon& polygon, QRgb colour);

// A one-pixel frame along the closed polygon, in Colour.
void framePolygon(QImage& image, const QPolygon& polygon, QRgb colour);

// Pixels covered by the polygon under the alternate rule, as a mask the size of the picture
// (true = inside); shared by the tint and by tests.
QImage polygonMask(QSize size, const QPolygon& polygon);

// HSL lightness: adds Amount (0..1) to every pixel's lightness, clamped to 1.
void addLightness(QImage& image, double amount);

// Contrast around each channel's mean: v -> M + Round((v - M) * factor), clamped. Needs at
// least 2 x 2 pixels.
void contrast(QImage& image, double factor);

// One airbrush dab: the Size x Size square whose top-left pixel is (X - Size div 2,
// Y - Size div 2); inside its inscribed circle each pixel becomes
// Round((1 - k) * old + k * colour) per channel, k = intensity / 100, halves to even. A result
// of pure white keeps the old pixel; a pure white colour paints nothing; clipped to the picture.
void airbrushDab(QImage& image, int x, int y, int size, QRgb colour, int intensityPercent);

enum class ResampleFilter { Lanczos3, BSpline };

// Resamples to exactly Size with the given filter, for enlarging and for reducing.
QImage resample(const QImage& image, QSize size, ResampleFilter filter);

// Rotates by whole degrees; positive turns counter-clockwise on screen. Quarter turns are
// exact; otherwise the picture grows to the turned bounding box and the uncovered area is white.
QImage rotate(const QImage& image, int degrees, bool antialias);

// Flood-fill selection from Seed: the 4-connected pixels whose every channel differs from the
// seed pixel's by at most Tolerance. Returns a mask the size of the picture (true = selected).
QImage floodSelect(const QImage& image, QPoint seed, int tolerance);
// The selection mask as a region, for outlining it on screen.
QRegion maskToRegion(const QImage& mask);

// Draws Source over Target with its top-left corner at At, unscaled, leaving out every pixel
// of Source whose colour equals Key.
void drawTransparent(QImage& target, const QImage& source, QPoint at, QRgb key);

} // namespace PixelOps
