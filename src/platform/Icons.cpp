#include "Icons.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace Icons {

namespace {

QString resourcePath(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

QStringList names()
{
    QStringList result;
    const QStringList files =
        QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files)
        result.append(file.chopped(4));
    result.sort();
    return result;
}

bool contains(const QString& name)
{
    // Plain role names only; a name is never a path.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    return plain.match(name).hasMatch() && QFile::exists(resourcePath(name));
}

QImage render(const QString& name, QSize size)
{
    if (!contains(name) || size.isEmpty())
        return QImage();
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QIcon icon(const QString& name)
{
    if (!contains(name))
        return QIcon();
    // Rendered ahead at the sizes in use, so no image plugin is needed to show them.
    QIcon result;
    for (int side : {16, 20, 24, 32, 36, 38, 48, 64}) {
        const QImage image = render(name, QSize(side, side));
        if (!image.isNull())
            result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

} // namespace Icons
