#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Small path and file helpers shared by every window. Folder listings are never recursive
// and match wildcard masks without regard to letter case. Entries come in case-insensitive
// name order, so the last one delivered is the highest name.
namespace Utils {

// Copies all bytes of Source into Dest, replacing Dest. Does nothing (returns false with an
// empty error) when Source is missing or names "." or "..". A failure returns false with the
// system's reason in *error; a half-written Dest is never left behind.
bool CopyFileData(const QString& source, const QString& dest, QString* error = nullptr);

// A file that cannot be deleted, and the system's reason.
struct DeleteFailure
{
    QString fileName;
    QString reason;
};

// Deletes the files of one folder that match Mask; what cannot be deleted is skipped. Read-only
// files (see IsReadOnlyFile) stay without being tried. Files that the system refuses to
// delete are listed in *Failures when it is given.
void DeleteFilesByMask(const QString& folder, const QString& mask,
                       QList<DeleteFailure>* failures = nullptr);

// True for a file whose owner may not write it, what the other platform calls read-only:
// deleting it is not even tried. A link is never read-only; it is its own file.
bool IsReadOnlyFile(const QString& path);

// Appends the separator unless Path is empty or already ends with one.
void AddTrailingBackslash(QString& path);
QString WithTrailingBackslash(QString path);

// "My Documents/" when such a folder exists in the current directory, otherwise the user's
// documents folder, with a trailing separator.
QString DefaultDocumentsFolder();

// The file name without folder and without its last extension; empty when it has no dot.
QString FileBaseName(const QString& path);

// Pads Text on the left with zeros and keeps its last Width characters (Width 0..255).
QString ZeroPad(const QString& text, int width);

// Fills List with the names of the normal files (no folders, no hidden files) of Folder
// that match Mask. A missing folder leaves List as it was.
void ListFiles(const QString& folder, const QString& mask, bool sorted, QStringList& list);

// Number of normal files of Folder matching Mask; 0 for a missing folder.
int CountFiles(const QString& folder, const QString& mask);

// Name of the last normal file the listing delivers, or an empty string.
QString LastFileName(const QString& folder, const QString& mask);

// Every entry of Folder matching Mask, sub-folders and "." and ".." included.
QStringList ListAllEntries(const QString& folder, const QString& mask);

// True when Name matches a wildcard Mask ("*", "?", "*.*" for everything), ignoring case.
bool MatchesMask(const QString& name, const QString& mask);

// Lowers the calling thread's scheduling priority below the program's other threads (its nice
// value 10 higher on Linux; nothing elsewhere), for work the window's own thread should not
// wait behind when processors are few. It cannot be raised again, so only for threads that end
// with their work.
void LowerCurrentThreadPriority();

} // namespace Utils
