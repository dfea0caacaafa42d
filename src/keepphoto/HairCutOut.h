#pragma once

#include "FaceLandmarks.h"
#include "Segmenter.h"

#include <QImage>
#include <QString>

// "Cut out the hair": a hairstyle picture for the catalogue made from a photograph of a person,
// instead of the whole rectangle under the Oval template. Only the person's own hair stays, in
// grey: its strands and shading as lightness, every channel darker than the keyed look's
// threshold so the tint shows on all of it, and its soft edge a ramp towards white that the
// natural look reads as the hair's alpha. The face, the skin, the clothes and the background
// turn white, as do the pixels the photograph does not reach. Hair hidden behind the face is
// not made up: where the photograph shows no hair, the picture shows none.

struct HairCutOutResult
{
    QImage Picture;        // RGB32, the size of the placed photograph; pixel (5, 5) white
    FaceSegments Segments; // what the photograph was found to be made of
    int HairPixels = 0;    // pixels more hair than not in the picture
    QString Error;         // why there is no picture, when there is none

    bool ok() const { return !Picture.isNull(); }
};

// The lightest the hair is drawn: below HairCompositor::kThreshold with room for the JPEG
// the picture is saved as, whose ringing would otherwise punch white holes in light hair.
inline constexpr int kCutHairLightest = 160;

// The lightness of a photograph's pixel the cut draws hair by, 0..255.
inline int CutHairLuma(QRgb c)
{
    return (qRed(c) * 77 + qGreen(c) * 150 + qBlue(c) * 29 + 128) >> 8;
}

// Makes the hairstyle from `placed` (the photograph placed on the Oval head, eyes level and
// where the model faces have them: the 228 x 314 face picture) and the landmarks of its face in
// the same coordinates. `outside` (Grayscale8 of the same size, or null) marks with non-zero the
// pixels the photograph does not reach. Opens the segmenter module the first time.
HairCutOutResult CutOutHair(const QImage& placed, const FacePoints& points,
                            const QImage& outside = QImage());
