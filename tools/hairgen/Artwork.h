#pragma once

#include <QString>

namespace Hair {

// Draws the About banner "Banner.png" (310 x 50) and the program icon "Lumisage.png"
// (256 x 256) into the folder, from a hairstyle of the catalogue over the Oval head.
bool drawArtwork(const QString& folder);

// Draws the program icon for an icon theme: ROOT/NxN/apps/NAME.png for each size a desktop
// asks for (16 to 256) and ROOT/scalable/apps/NAME.svg.
bool drawThemeIcons(const QString& root, const QString& name);

} // namespace Hair
