/*
 * Resolves folders and files from two roots, the installation and the user's own. Both roots are
 * normalised once in the constructor, and the other methods build on them without changing them.
 * UserFilesFolder picks the user root beforehand, and its result is meant for the constructor.
 * When the roots are equal, apart() is false and the lookups use a single place.
 */
#include "FilePlaces.h"

#include "AppContext.h"
#include "InstallLayout.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Both roots pass through here because apart() compares them as plain strings; a differing
// separator would make one folder look like two.
QString cleanFolder(const QString& folder)
{
    return Utils::WithTrailingBackslash(QDir::toNativeSeparators(folder));
}

} // namespace

bool FilePlaces::CanWriteFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
#ifdef Q_OS_UNIX
    // The system's own check for the effective user: it knows the user's groups, access lists,
    // root and read-only mounts.
    return ::faccessat(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), W_OK,
                       AT_EACCESS) == 0;
#else
    return info.isWritable();
#endif
}

QString FilePlaces::UserDataFolder()
{
    // GenericDataLocation is $XDG_DATA_HOME, else ~/.local/share.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return cleanFolder(QDir(data).filePath(QStringLiteral("Lumisage")));
}

QString FilePlaces::UserFilesFolder(const QString& installDir, const QString& dataFolder,
                                    const FolderCheck& canWrite)
{
    const QString install = cleanFolder(installDir);
    // An empty argument short-circuits to the install folder, so canWrite isn't called then.
    if (installDir.isEmpty() || dataFolder.isEmpty() || canWrite(install))
        return install;
    return cleanFolder(dataFolder);
}

bool FilePlaces::MakeFolder(const QString& folder)
{
    // The second test confirms that a directory really stands at the path.
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

// The fallback reads m_installDir, so that member must stay declared before m_userDir.
FilePlaces::FilePlaces(const QString& installDir, const QString& userDir)
    : m_installDir(cleanFolder(installDir)),
      m_userDir(userDir.isEmpty() ? m_installDir : cleanFolder(userDir))
{
}

FilePlaces::FilePlaces(const AppContext& context) : FilePlaces(context.installDir, context.userDir)
{
}

QString FilePlaces::galleryFolder() const
{
    return InstallLayout::ProgramSubfolder(m_userDir, QStringLiteral("Preview"));
}

QStringList FilePlaces::galleryNumberFolders() const
{
    // The second folder is added only when apart; otherwise the same folder would be listed twice.
    QStringList folders{galleryFolder()};
    if (apart())
        folders << InstallLayout::ProgramSubfolder(m_installDir, QStringLiteral("Preview"));
    return folders;
}

QString FilePlaces::modelFacesFolder() const
{
    return InstallLayout::ProgramSubfolder(m_installDir, QStringLiteral("Faces"));
}

QString FilePlaces::userFacesFolder() const
{
    return InstallLayout::ProgramSubfolder(m_userDir, QStringLiteral("Faces"));
}

QString FilePlaces::hairFolder(int category) const
{
    return InstallLayout::HairCategoryFolder(m_installDir, category);
}

QString FilePlaces::userHairFolder(int category) const
{
    return InstallLayout::HairCategoryFolder(m_userDir, category);
}

QStringList FilePlaces::hairFolders(int category) const
{
    QStringList folders{hairFolder(category)};
    // A folder typed into the category box is only that folder.
    if (apart() && !InstallLayout::HairCategoryName(category).isEmpty())
        folders << userHairFolder(category);
    return folders;
}

QString FilePlaces::hairstyleFile(int category, int number) const
{
    const QString installed = InstallLayout::HairstyleFileName(m_installDir, category, number);
    // The installed file wins when both exist. When neither does, the returned path names a
    // missing file.
    if (apart() && !QFileInfo::exists(installed)) {
        const QString own = InstallLayout::HairstyleFileName(m_userDir, category, number);
        if (QFileInfo::exists(own))
            return own;
    }
    return installed;
}

bool FilePlaces::isShipped(const QString& path) const
{
    if (!apart() || path.isEmpty())
        return false;
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // The trailing separator keeps /opt/app2/x from matching /opt/app/. The second test covers a
    // user folder nested in the installation: with /opt/app/ and /opt/app/me/, /opt/app/me/a.jpg
    // is not shipped.
    return file.startsWith(m_installDir) && !file.startsWith(m_userDir);
}
