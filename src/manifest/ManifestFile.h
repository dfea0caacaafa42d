#pragma once

// The list of an installation's files (Lumisage.manifest): a line "SIZE PATH" for each file, the
// path relative to the install directory, and empty lines or lines starting with "#" that say
// nothing. The build writes it; Lumisage reads it to tell whether its folder is an installation,
// the uninstaller to know what it may remove. Header only, since the uninstaller links nothing
// of Lumisage.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ManifestFile {

// The files a list names with their sizes, or nothing when any line is not a size of 0 or more,
// one blank, and a clean relative path that stays inside the folder.
inline std::optional<QList<QPair<QString, qint64>>> parse(const QByteArray& text)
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
        if (blank <= 0 || !ok || size < 0 || path.isEmpty() || QDir::isAbsolutePath(path) ||
            QDir::cleanPath(path) != path || path.startsWith(QLatin1String("..")))
            return std::nullopt;
        entries.append({path, size});
    }
    return entries;
}

} // namespace ManifestFile
