#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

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

// What a walk meets below a folder, never following a symbolic link.
struct TTreeEntry
{
    enum Kind
    {
        Folder,
        File,
        Link,
        Other
    };
    Kind kind = Other;
    qint64 size = 0;
};

// Decides for each entry met below the top folder whether it goes. RelativePath names the entry
// from the top folder, with "/". A folder that goes is entered, emptied of what goes and removed
// once nothing in it stays; a folder that stays is never entered.
using TTreeFilter = std::function<bool(const QString& relativePath, const TTreeEntry& entry)>;

// Called with an entry's relative path once it has been judged and just before it is removed
// or entered, and with an empty path just before a walk starts. Only the tests need it: they
// change the tree at that moment.
using TTreeHook = std::function<void(const QString& relativePath)>;

// A folder held open by its handle. What is checked through it and what is removed through it
// is the same folder, whatever is done to its path meanwhile: every entry below it is reached
// from the handle of the folder holding it, a symbolic link is never followed, and a folder
// swapped for a link is not entered.
class TFolder
{
public:
    // Opens the folder Path (absolute, without symbolic links). Raises ESysError when Path is not
    // a folder now, or is a symbolic link.
    explicit TFolder(const QString& path);
    ~TFolder();
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    const QString& path() const { return m_path; }

    // What lies at RelativePath (with "/") below the folder, no link followed on the way or at
    // the end; nothing when there is nothing there.
    std::optional<TTreeEntry> entry(const QString& relativePath) const;
    // The content of the regular file at RelativePath, when it is one of at most MaxSize bytes.
    std::optional<QByteArray> readFile(const QString& relativePath, qint64 maxSize) const;

    // Deletes what Filter lets go below the folder (everything without a filter), then the
    // folder itself once it is empty and still lies at its path. A mount point below is never
    // entered and stays. Without FoldersToo only files go: every folder stays, emptied of what
    // goes. Returns what stays below the folder (the entries the walk kept, not what lies
    // inside them), sorted. Raises ESysError on the first failure; what was deleted before it
    // stays deleted.
    QStringList deleteTree(const QStringList& driveRoots, const TTreeFilter& filter = {},
                           const TTreeHook& hook = {}, bool foldersToo = true);

    struct Handle;

private:
    QString m_path;
    std::unique_ptr<Handle> m_handle;
};

// Deletes the folder Path with everything below it through TFolder, after resolving Path.
// A drive root is never deleted: Path itself must not be one, and a mount point inside the tree
// is never entered (so the folders holding it stay, which is reported). Read-only folders are
// made writable first; on this platform a read-only file needs no change to be deleted.
// Raises ESysError on the first failure; what was deleted before it stays deleted.
void DeleteDirectoryTree(const QString& path);
void DeleteDirectoryTree(const QString& path, const QStringList& driveRoots);

// Deletes the files directly inside Folder whose names match Mask ("*.*" matches every name, as
// it always has for masks); folders below are left alone and failures are skipped silently. A
// symbolic link is removed itself; a Folder that is itself a symbolic link is not listed.
void DeleteFilesByMask(const QString& folder, const QString& mask);

// Path with the native separator appended unless it already ends with one.
QString AddTrailingBackslash(const QString& path);
