#pragma once

// The list of an installation's files (Lumisage.manifest): a line "SIZE PATH" for each file, the
// path relative to the install directory, and empty lines or lines starting with "#" that say
// nothing. The build writes it; Lumisage reads it to tell whether its folder is an installation,
// the uninstaller to know what it may remove. A library of its own with nothing but Qt Core, the
// one piece of Lumisage the uninstaller links.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ManifestFile {

// The files a list names with their sizes, or nothing when any line is not a size of 0 or more,
// one blank, and a clean relative path that stays inside the folder.
std::optional<QList<QPair<QString, qint64>>> parse(const QByteArray& text);

} // namespace ManifestFile
