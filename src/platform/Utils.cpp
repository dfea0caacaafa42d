/*
 * Helpers for paths, file names, masks and copying, and for lowering a thread's priority. Listings
 * come in two kinds: normalFiles serves ListFiles, CountFiles and LastFileName and leaves out
 * folders and dot files, while ListAllEntries keeps both and feeds DeleteFilesByMask. Both kinds
 * test names with MaskMatcher and order them with sortNames, so a mask and an order mean the same
 * in each.
 */
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace Utils {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The expression is not anchored and may match just part of a name; MaskMatcher::matches checks
// that the whole name was covered.
QRegularExpression maskExpression(const QString& mask)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                  mask, QRegularExpression::UnanchoredWildcardConversion),
                              QRegularExpression::CaseInsensitiveOption);
}

// A mask made once and matched against many names: its expression is compiled once, not per
// name, and "*" and "*.*" match everything without one.
class MaskMatcher
{
public:
    // "*.*" has to match names without a dot too, which its expression would refuse.
    explicit MaskMatcher(const QString& mask)
        : m_all(mask == QLatin1String("*") || mask == QLatin1String("*.*"))
    {
        if (!m_all)
            m_expression = maskExpression(mask);
    }
    bool matches(const QString& name) const
    {
        if (m_all)
            return true;
        // In "a.jpg.bak" the mask "*.jpg" finds "a.jpg", but that covers 5 of 9 characters, so the
        // name is refused.
        const auto match = m_expression.match(name);
        return match.hasMatch() && match.capturedStart() == 0 &&
               match.capturedLength() == name.size();
    }

private:
    bool m_all;
    QRegularExpression m_expression;
};

// Names that differ only in case are ordered by a plain comparison. Without it std::sort, which is
// not stable, could leave them in either order, and LastFileName could vary with the order the
// folder is read in.
void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

// Normal files: no folders, no hidden (dot) files. The listing is case-insensitive name order.
QStringList normalFiles(const QString& folder, const QString& mask)
{
    QDir dir(folder);
    // An empty folder is refused because QDir would take it as the current directory.
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QStringList entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    const MaskMatcher matcher(mask);
    QStringList result;
    for (const QString& name : entries) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (matcher.matches(name))
            result << name;
    }
    sortNames(result);
    return result;
}

} // namespace

bool MatchesMask(const QString& name, const QString& mask)
{
    return MaskMatcher(mask).matches(name);
}

// QSaveFile writes to a temporary file and puts it in the place of dest only at commit, so a
// failed copy leaves an existing dest as it was. A source that is not a file gives false with an
// empty error; the later failures fill it in.
bool CopyFileData(const QString& source, const QString& dest, QString* error)
{
    if (error)
        error->clear();
    const QString name = QFileInfo(source).fileName();
    if (name == QLatin1String(".") || name == QLatin1String("..") || !QFileInfo(source).isFile())
        return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            if (error)
                *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            if (error)
                *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

// An empty folder stays empty and lists nothing, so nothing is deleted. A failed removal is
// recorded when failures is given, and the loop goes on.
void DeleteFilesByMask(const QString& folder, const QString& mask, QList<DeleteFailure>* failures)
{
    QString dirPath = folder;
    AddTrailingBackslash(dirPath);
    for (const QString& entry : ListAllEntries(dirPath, mask)) {
        const QString path = dirPath + entry;
        // For a link, isDir tells about the target, so isSymLink is needed as well: a link to a
        // folder is removed itself and its target stays.
        const QFileInfo info(path);
        // Folders, "." and "..", and files we may not delete are skipped without a word.
        if (info.isDir() && !info.isSymLink())
            continue;
        if (IsReadOnlyFile(path))
            continue;
        QFile file(path);
        if (!file.remove() && failures)
            failures->append({path, file.errorString()});
    }
}

bool IsReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    // Permissions are those of a link's target, so a link does not count as read-only. Of the
    // permissions only the owner's write bit is looked at.
    return !info.isSymLink() && info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

void AddTrailingBackslash(QString& path)
{
    if (!path.isEmpty() && !isSeparator(path.back()))
        path += QDir::separator();
}

QString WithTrailingBackslash(QString path)
{
    AddTrailingBackslash(path);
    return path;
}

// A "My Documents" folder in the current directory comes first. It is returned as a relative path,
// which holds only while the current directory stays the same.
QString DefaultDocumentsFolder()
{
    const QString local = QStringLiteral("My Documents");
    if (QFileInfo(QDir::current().filePath(local)).isDir())
        return local + QDir::separator();
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QFileInfo(docs).isDir())
        docs = QDir::homePath();
    return WithTrailingBackslash(QDir::toNativeSeparators(docs));
}

// Drops the folders and the last extension: "C:\a\b.tar.gz" gives "b.tar". A name without a dot
// gives an empty string, not the name itself.
QString FileBaseName(const QString& path)
{
    qsizetype start = 0;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (isSeparator(c) || c == QLatin1Char(':')) {
            start = i + 1;
            break;
        }
    }
    const QString name = path.mid(start);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return name.left(dot);
}

// With width 3, "7" becomes 35 zeros and the 7, of which the last three characters remain: "007".
// A width beyond that padded length returns it whole, so at most 35 zeros are added.
QString ZeroPad(const QString& text, int width)
{
    width = std::clamp(width, 0, 255);
    const QString padded = QString(35, QLatin1Char('0')) + text;
    if (width >= padded.size())
        return padded;
    return padded.right(width);
}

// A missing folder leaves list as it was, while an existing folder without matches empties it.
void ListFiles(const QString& folder, const QString& mask, bool sorted, QStringList& list)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    list.clear();
    // Listings always come in case-insensitive name order, so sorted and unsorted agree.
    Q_UNUSED(sorted);
    list = normalFiles(folder, mask);
}

int CountFiles(const QString& folder, const QString& mask)
{
    return static_cast<int>(normalFiles(folder, mask).size());
}

QString LastFileName(const QString& folder, const QString& mask)
{
    const QStringList names = normalFiles(folder, mask);
    return names.isEmpty() ? QString() : names.last();
}

QStringList ListAllEntries(const QString& folder, const QString& mask)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::NoSort);
    const MaskMatcher matcher(mask);
    QStringList result;
    for (const QString& name : entries)
        if (matcher.matches(name))
            result << name;
    sortNames(result);
    return result;
}

void LowerCurrentThreadPriority()
{
#ifdef __linux__
    // On Linux a thread's id names the thread alone to getpriority() and setpriority().
    const auto thread = static_cast<id_t>(gettid());
    // A return of -1 can be a genuine priority, so only errno, cleared beforehand, tells a
    // failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    // A higher number means a lower priority: 0 becomes 10, and 15 is held at the maximum of 19.
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + 10, 19));
#endif
}

} // namespace Utils
