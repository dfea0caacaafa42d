/*
 * Builds a throwaway installation in a temporary folder and wires an AppContext to test doubles.
 * The install directory, the scratch folder, the settings file and the data folder lie side by
 * side under one root, so closing the installation to writing leaves the others usable. Tests fill
 * the installation through the file helpers first and may then call makeInstallReadOnly(), which
 * the destructor undoes before the root is deleted.
 */
#include "TestContext.h"

#include "FilePlaces.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestContext::TestContext(uint32_t randomSeed) : random(randomSeed)
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("Lumisage"));
    root.mkpath(QStringLiteral("scratch"));
    // Printed files go to the scratch folder and disappear with the root.
    printers.setFolder(scratchDir());
    m_settings = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);

    m_context.installDir = root.filePath(QStringLiteral("Lumisage")) + QDir::separator();
    // The context holds plain pointers to members of this object, so it must not outlive it; this
    // is also why copying is disabled.
    m_context.settings = m_settings.get();
    m_context.dialogs = &dialogs;
    m_context.modal = &modal;
    m_context.help = &help;
    m_context.web = &web;
    m_context.printers = &printers;
    m_context.random = &random;
    m_context.cursors = &cursors;
}

namespace {

// Sets or clears the write bits of Folder and of everything below it.
void setWritable(const QString& folder, bool writable)
{
    const auto apply = [writable](const QString& path) {
        QFile::Permissions permissions = QFile::permissions(path);
        const QFile::Permissions write =
            QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        // Opening gives back the owner's write bits only; group and others stay closed, which is
        // enough for the clean-up.
        permissions = writable ? (permissions | QFile::WriteOwner | QFile::WriteUser)
                               : (permissions & ~write);
        QFile::setPermissions(path, permissions);
    };
    // Folders are opened before they are closed to writing, and files after.
    if (writable)
        apply(folder);
    // Hidden and system entries need their own flags, or they would keep their old permissions.
    // The paths are gathered first, so the walk is over before the entries below the folder
    // change.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    if (writable) {
        for (const QString& path : std::as_const(paths))
            apply(path);
    } else {
        // Going backwards reaches the contents before the folders that hold them, and the top
        // folder comes last.
        for (auto p = paths.crbegin(); p != paths.crend(); ++p)
            apply(*p);
        apply(folder);
    }
}

} // namespace

// This body runs while the members still exist. Afterwards they go in reverse order of
// declaration, so m_settings writes its file before m_root removes the folder.
TestContext::~TestContext()
{
    // The temporary folder can only go once its install directory may be written again.
    if (m_readOnly)
        setWritable(m_context.installDir, true);
}

bool TestContext::makeInstallReadOnly()
{
    setWritable(m_context.installDir, false);
    m_readOnly = true;
    // The folder is chosen by FilePlaces, not set here; the result is true only if that choice is
    // the data folder, trailing separator included.
    m_context.userDir =
        FilePlaces::UserFilesFolder(m_context.installDir, dataDir(), [](const QString& folder) {
            return QFile::permissions(folder) & QFile::WriteOwner;
        });
    return m_context.userDir == dataDir();
}

QString TestContext::dataDir() const
{
    // The constructor does not create this folder.
    return QDir(m_root.path()).filePath(QStringLiteral("data/Lumisage")) + QDir::separator();
}

QString TestContext::dataPath(const QString& relative) const
{
    return QDir(dataDir()).filePath(relative);
}

QString TestContext::path(const QString& relative) const
{
    // filePath() returns an absolute argument unchanged, so only relative names end up below the
    // install directory.
    return QDir(m_context.installDir).filePath(relative);
}

QString TestContext::scratchDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("scratch"));
}

QString TestContext::settingsFile() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("Lumisage.conf"));
}

bool TestContext::makeDir(const QString& relative) const
{
    return QDir(m_context.installDir).mkpath(relative);
}

bool TestContext::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString target = path(relative);
    // The result of mkpath is not checked, because a missing parent makes the open below fail and
    // the helper return false.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool TestContext::copyFile(const QString& source, const QString& relative) const
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    QFile::remove(target);
    return QFile::copy(source, target);
}
