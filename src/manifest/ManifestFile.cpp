/*
 * Turns the manifest text into path and size pairs in line order; one bad line discards
 * everything, while empty text gives an empty list.
 */
#include "ManifestFile.h"

#include <QDir>

namespace ManifestFile {

std::optional<QList<QPair<QString, qint64>>> parse(const QByteArray& text)
{
    QList<QPair<QString, qint64>> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const qint64 size = line.left(blank).toLongLong(&ok);
        const QString path = QString::fromUtf8(line.mid(blank + 1));
        // A path such as "a/../b" fails because it cleans to "b", so any ".." component left
        // stands in front.
        if (blank <= 0 || !ok || size < 0 || path.isEmpty() || QDir::isAbsolutePath(path) ||
            QDir::cleanPath(path) != path || path.startsWith(QLatin1String("..")))
            return std::nullopt;
        entries.append({path, size});
    }
    return entries;
}

} // namespace ManifestFile
