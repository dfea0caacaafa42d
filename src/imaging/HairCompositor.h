#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>

class QPainter;

// How a hairstyle picture is laid over a face: the one place that turns a hairstyle file's
// picture into the picture drawn over the face, and lays it there. The face view, the gallery
// and random-show pictures and the contact sheets all go through it.
//
// Two looks:
// - Keyed (the program's own): every channel above 180 becomes 255, the colour of pixel (5, 5)
//   is left out, the tint is added to each channel; optionally with soft edges, where the
//   left-out pixels next to the hair fade in.
// - Natural: the picture's own ramp towards the transparent colour is its alpha, the picked
//   colour shaded by the stored lightness is its colour, a soft shadow falls on the forehead
//   and temples under it, and its sharpness, grain and brightness follow the face's.
namespace HairCompositor {

// Channel values above this become 255 in the keyed look.
inline constexpr int kThreshold = 180;

// A picture with an alpha channel of its own laid on white, as it would look on paper; other
// pictures as they are.
QImage FlattenOnWhite(const QImage& picture);

// The colour left out: the pixel in column 5, row 5 of the thresholded picture; pure white for
// a picture too small to have it.
QRgb TransparentColor(const QImage& thresholded);

// How opaque each pixel of a keyed hairstyle is drawn when its edges are soft (Format_Alpha8,
// the thresholded picture's size). The hair itself stays whole; the left-out pixels within two
// pixels of it fade from the hair into the face and the background: by their distance to the
// hair (about half at one pixel, nothing beyond two), or more where the picture as read was
// darker there than white, against the hair beside it (the photograph's own half-covered edge
// pixels, which the threshold whitened). Null for a picture that is not Format_RGB32.
QImage SoftEdgeAlpha(const QImage& original, const QImage& thresholded, QRgb transparent);

// A keyed picture as drawn (Format_ARGB32): the pixels of the transparent colour (alpha
// ignored) left out, and an edge alpha applied when it has the picture's size. A left-out
// pixel the edge alpha fades in takes the colour of the hair beside it, and stays left out
// where there is none. Safe on any thread.
QImage MaskKeyed(const QImage& picture, QRgb transparent, const QImage& edgeAlpha);

// What a face picture looks like where it is skin, for natural hair to match it.
struct FaceLook
{
    // Multiplies the hair's colour: below 1 for a dim photograph, above for a bright one.
    double brightness = 1.0;
    // Gaussian blur radius (sigma, pixels) that makes the hair as soft as the face.
    double softness = 0.0;
    // Standard deviation of the grain added to the hair's lightness, in levels.
    double grain = 0.0;

    friend bool operator==(const FaceLook&, const FaceLook&) = default;
};
// Measured over the middle of the face picture (cheeks, nose, mouth). A null picture gives the
// neutral look.
FaceLook MeasureFace(const QImage& face);

// A hairstyle prepared for the natural look: everything but the colour, which TintNatural adds.
struct NaturalLayers
{
    QImage alpha;     // Format_Alpha8: how much of each pixel is hair
    QImage lightness; // Format_Grayscale8: the hair's own lightness, free of the background
    QImage shadow;    // Format_Alpha8: the shadow the hair casts on the face under it
    double meanLightness = 128.0;
    double brightness = 1.0;

    bool isNull() const { return alpha.isNull(); }
};
// From the hairstyle picture as read; its background is the colour of its pixel (5, 5).
NaturalLayers PrepareNatural(const QImage& asRead, const FaceLook& face);
// The natural hair as drawn (Format_ARGB32_Premultiplied) in the picked colour: the pick is the
// colour of the hair's middle tone, its shadows darker and its highlights lighter and paler.
QImage TintNatural(const NaturalLayers& layers, int red, int green, int blue);

enum class Mode
{
    Keyed,
    SoftEdges,
    Natural,
};

struct Look
{
    Mode mode = Mode::Keyed;
    int red = 60;
    int green = 40;
    int blue = 20;
    FaceLook face;
};

// A hairstyle picture as read, made into the picture drawn over the face (before it is scaled
// to its place): Format_ARGB32 for the keyed looks, Format_ARGB32_Premultiplied for the natural
// one. A picture that is not 24-bit colour is shown as read in the keyed looks.
QImage DrawnHair(const QImage& asRead, const Look& look);

// Whether a look scales its picture smoothly: the natural hair does, so its soft edges stay
// soft; the keyed hair repeats or drops whole pixels, so the transparent colour keeps clean
// edges.
inline bool ScalesSmoothly(Mode mode)
{
    return mode == Mode::Natural;
}

// Draws a drawn hair picture scaled to Target.
void LayHair(QPainter& painter, const QRectF& target, const QImage& drawn, bool smooth);

// A copy of the face (Format_RGB32) with the drawn hair laid on it at Placement (face picture
// pixels). A null hair or an empty placement draws nothing.
QImage ComposeHair(const QImage& face, const QImage& drawn, const QRectF& placement, bool smooth);

} // namespace HairCompositor
