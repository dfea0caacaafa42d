#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QProxyStyle>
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
