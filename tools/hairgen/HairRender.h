#pragma once

#include "HairStyle.h"

#include <QImage>

#include <cstdint>

namespace Hair {

// Draws a hairstyle picture of 228 x 314 pixels: thousands of thin, partly transparent strands
// on white, the face area of the Oval head left pure white. The same style and seed always give
// the same picture.
QImage render(const Style& style, uint32_t seed);

} // namespace Hair
