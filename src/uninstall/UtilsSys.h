#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// File operations of the uninstaller. They work on the file system alone and never show
// anything: failures are raised as ESysError carrying the system's reason.

// A failed file-system call: the text names the path and gives the system's reason.
class ESysError : public std::exception
{
public:
    explicit ESysError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The roots of the file systems: "/" and every mount point. Raises ESysError when the system
// does not list them.
QStringList DriveRoots();

// True when Path (absolute, without symbolic links) is one of DriveRoots.
bool IsDriveRoot(const QString& path, const QStringList& driveRoots);

// Deletes the folder Path with everything below it. Symbolic links inside the tree are removed
// themselves; what they point to is never touched. A drive root is never entered: Path itself
// must not be one, and a mount point inside the tree is left alone (so the folder holding it
// cannot be removed, which is reported). Read-only folders are made writable first; on this
// platform a read-only file needs no change to be deleted. Raises ESysError on the first
// failure; what was deleted before it stays deleted.
void DeleteDirectoryTree(const QString& path);
void DeleteDirectoryTree(const QString& path, const QStringList& driveRoots);

// Deletes the files directly inside Folder whose names match Mask ("*.*" matches every name, as
// it always has for masks); folders below are left alone and failures are skipped silently. A
// symbolic link is removed itself.
void DeleteFilesByMask(const QString& folder, const QString& mask);

// Path with the native separator appended unless it already ends with one.
QString AddTrailingBackslash(const QString& path);
