#pragma once

#include <QString>

namespace Hair {

// Draws the About banner "Banner.png" (310 x 50) and the program icon "Lumisage.png"
// (256 x 256) into the folder, from a hairstyle of the catalogue over the Oval head.
bool drawArtwork(const QString& folder);

} // namespace Hair
