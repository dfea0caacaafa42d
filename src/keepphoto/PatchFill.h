#pragma once

#include "ForeheadRebuild.h"

#include <QImage>

#include <cstdint>

// Exemplar filling: the pixels of `hole` in `picture` (RGB32) become copies of pixels of
// `source`, taken patch by patch so that the picture's own texture carries on into the hole
// rather than being smeared across it. The hole is filled from its edge inwards, the most
// surely known places first; each patch is the best fitting, over the pixels known round it, of
// the patches its filled neighbours came from (so a stripe or a grain continues) and of a few
// drawn at random within `searchRadius`. Source pixels inside the hole are never used. Pixels
// that no source patch can reach (no source at all) are left as they were. The random draws
// are seeded: the same picture always gets the same filling.
void FillFromPatches(QImage& picture, const PixelMask& hole, const PixelMask& source,
                     int searchRadius, uint32_t seed = 7u);

// Evens out the shading of a filling: the pixels of `hole` keep the fine grain the patches gave
// them (what a blur of `grainRadius` takes away), and take their light and colour from a smooth
// interpolation of the `source` pixels round them (coarse to fine, each pixel from the nearest
// scale that has sources), so patches copied from a brighter or darker place do not show as
// blotches. Nothing happens without sources.
void EvenOutFill(QImage& picture, const PixelMask& hole, const PixelMask& source,
                 int grainRadius = 5);
