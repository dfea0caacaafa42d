#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QProxyStyle>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The program's icons and button glyphs, drawn as SVG in one style and compiled into the
// program. Names say the role: "open-face", "lipstick", "move-left", "shape-oval", ...
namespace Icons {

// Every icon name, sorted.
QStringList names();
bool contains(const QString& name);
// The icon at the sizes tool bars and buttons use; a null icon for an unknown name.
QIcon icon(const QString& name);
// One rendering, transparent around the drawing; null for an unknown name. With an outline
// colour, the drawing's outlines are drawn in it.
QImage render(const QString& name, QSize size);
QImage render(const QString& name, QSize size, const QColor& outline);

// Whether a palette is dark: light glyphs on dark buttons.
bool isDark(const QPalette& palette);
// The colour of the lines of a glyph drawn on the palette's buttons: LightInk on a light
// palette, the button text (a little softened) on a dark one. The icons' outlines follow it,
// and so do the glyphs the program draws itself.
QColor lineInk(const QPalette& palette, const QColor& lightInk);
// Starts drawing the program's icons on a window's buttons and tab bars that are not hidden,
// at the sizes they are shown at, on worker threads: the window's first paint then finds them
// drawn (the same pictures as drawn at paint time).
void prepare(const QWidget* window);
// Whether an icon has been prepared for that size.
bool isPrepared(const QString& name, QSize size);

// An 8-bit PNG file read with libpng alone, as Qt's own reader would give it (ARGB32, not
// premultiplied); null when the file cannot be read or has 16 bits a channel. Safe on any thread,
// before the application object exists: no image plugin is looked for, so the program's icon is
// read while the application still connects to the display.
QImage readPng(const QString& path);

// The application's style, unchanged but for its own icons (Save, Cancel, a menu bar's overflow
// arrow, ...): each is looked up in the icon theme when first painted rather than when asked
// for, so the windows made at start-up do not wait for the theme and Qt's plugins.
class LazyIconStyle : public QProxyStyle
{
public:
    explicit LazyIconStyle(QStyle* base = nullptr);
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace Icons
