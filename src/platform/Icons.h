#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's icons and button glyphs, drawn as SVG in one style and compiled into the
// program. Names say the role: "open-face", "lipstick", "move-left", "shape-oval", ...
namespace Icons {

// Every icon name, sorted.
QStringList names();
bool contains(const QString& name);
// The icon at the sizes tool bars and buttons use; a null icon for an unknown name.
QIcon icon(const QString& name);
// One rendering, transparent around the drawing; null for an unknown name.
QImage render(const QString& name, QSize size);

} // namespace Icons
