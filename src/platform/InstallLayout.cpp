/*
 * Works out where the running program lives, whether a folder is a complete installation, and
 * which paths lead to its faces and hairstyle pictures. Nothing is kept between calls, so the
 * checks look at the disk afresh each time. HairCategoryName supplies the category folders both to
 * IsInstallation and to the picture paths, so changing a name there changes what counts as an
 * installation too.
 */
#include "InstallLayout.h"

#include "ManifestFile.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace InstallLayout {

QString programInstallDir()
{
    // The canonical path is empty when the program file can no longer be found on disk; the
    // directory Qt reports is used then.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString dir =
        exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).absolutePath();
    dir = QDir::toNativeSeparators(dir);
    Utils::AddTrailingBackslash(dir);
    return dir;
}

QString StartFaceFile(const QString& installDir, const QString& storedFaceFile)
{
    // The stored face must still be a file, while the default below is returned without such a
    // check.
    if (!storedFaceFile.isEmpty() && QFileInfo(storedFaceFile).isFile())
        return storedFaceFile;
    return installDir + QStringLiteral("Faces") + QDir::separator() + QStringLiteral("Vessa.eff");
}

bool IsInstallation(const QString& installDir)
{
    const QDir dir(installDir);
    const QFileInfo manifestInfo(dir.filePath(QString::fromLatin1(kManifestName)));
    // QDir takes an empty path as the current directory, so without the test for emptiness a list
    // lying there would count.
    if (installDir.isEmpty() || !manifestInfo.isFile() || manifestInfo.isSymLink())
        return false;
    QFile manifest(manifestInfo.filePath());
    // The list of a real installation is a few hundred lines.
    if (!manifest.open(QIODevice::ReadOnly) || manifest.size() > 4 * 1024 * 1024)
        return false;

    const auto entries = ManifestFile::parse(manifest.readAll());
    if (!entries)
        return false;
    QHash<QString, qint64> sizes;
    for (const auto& [path, size] : *entries)
        sizes.insert(path, size);

    // The lookup in sizes gives 0 for an unknown path, so without the test with contains an empty
    // file that is not listed would pass.
    const auto isListedFile = [&](const QString& path) {
        const QFileInfo file(dir.filePath(path));
        return sizes.contains(path) && file.isFile() && !file.isSymLink() &&
               file.size() == sizes.value(path);
    };
    if (!isListedFile(QStringLiteral("Lumisage")) ||
        !isListedFile(QStringLiteral("UninstallLumisage")))
        return false;
    QStringList folders{QStringLiteral("Faces"), QStringLiteral("Shapes"), QStringLiteral("Help")};
    for (int category = 1; category <= 5; ++category)
        folders << HairCategoryName(category);
    for (const QString& name : std::as_const(folders)) {
        const QFileInfo folder(dir.filePath(name));
        if (!folder.isDir() || folder.isSymLink())
            return false;
    }
    // One listed face that is missing or of another size fails the whole check, and so does a list
    // without faces. Faces on disk that are not listed are ignored.
    int modelFaces = 0;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("Faces/")) &&
            it.key().endsWith(QLatin1String(".eff"), Qt::CaseInsensitive)) {
            if (!isListedFile(it.key()))
                return false;
            ++modelFaces;
        }
    }
    return modelFaces > 0;
}

QString HairCategoryName(int category)
{
    switch (category) {
    case 1:
        return QStringLiteral("Short");
    case 2:
        return QStringLiteral("Medium");
    case 3:
        return QStringLiteral("Long");
    case 4:
        return QStringLiteral("Char");
    case 5:
        return QStringLiteral("Male");
    default:
        return QString();
    }
}

// Nothing is inserted between the parts: "/a/" and 1 give "/a/Short", but "/a" would give
// "/aShort".
QString HairCategoryFolder(const QString& root, int category)
{
    return root + HairCategoryName(category);
}

QString ProgramSubfolder(const QString& installDir, const QString& name)
{
    return Utils::WithTrailingBackslash(installDir) + name + QDir::separator();
}

// Category 2 and number 7 below "/a" give "/a/Medium/007.jpg".
QString HairstyleFileName(const QString& installDir, int category, int number)
{
    return ProgramSubfolder(installDir, HairCategoryName(category)) +
           Utils::ZeroPad(QString::number(number), 3) + QStringLiteral(".jpg");
}

QString DesktopFileId(const QString& installDir)
{
    // Only the existence of the list counts here, not the fuller checks of IsInstallation.
    const bool ownInstallation =
        !installDir.isEmpty() &&
        QFileInfo::exists(QDir(installDir).filePath(QString::fromLatin1(kManifestName)));
    return QString::fromLatin1(ownInstallation ? kGroupDesktopId : kPackageDesktopId);
}

} // namespace InstallLayout
