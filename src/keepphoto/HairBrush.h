#pragma once

#include <QImage>
#include <QPointF>

// The brush that mends a cut-out hairstyle where the cut is wrong. Adding paints the placed
// photograph's hair back as the cut draws hair (its lightness squeezed under the tint's
// threshold); taking away paints white. The dab is soft, full in its middle and fading to its
// edge, and a stroke never goes past what one dab gives: going over a place again adds nothing,
// so a stroke ends as even as it began.

enum class HairBrushMode
{
    Add,
    TakeAway
};

// The grey the cut draws a photograph pixel of hair in.
int CutHairTone(QRgb photo);

// One dab of radius `radius` (picture pixels) at `centre` on `cut` (RGB32, the cut's picture),
// reading the hair's tone from `placed` (the placed photograph, the same size). Pixel (5, 5),
// the hairstyle's transparent colour, stays white. Returns the rectangle changed, empty when
// nothing was.
QRect PaintHairBrush(QImage& cut, const QImage& placed, QPointF centre, double radius,
                     HairBrushMode mode);
