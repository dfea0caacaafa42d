#include "UtilsSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UtilsSys", text);
}

fs::path toPath(const QString& path)
{
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromPath(const fs::path& path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

QString reason(const std::error_code& ec)
{
    return QString::fromLocal8Bit(ec.message());
}

[[noreturn]] void raise(const char* text, const fs::path& path, const std::error_code& ec)
{
    throw ESysError(tr(text).arg(QDir::toNativeSeparators(fromPath(path)), reason(ec)));
}

#ifdef Q_OS_LINUX
// Mount points in /proc/self/mountinfo escape blanks, tabs, new lines and backslashes as
// three octal digits.
QString unescapeMountPoint(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7') {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}
#endif

void deleteLevel(const fs::path& folder, const QStringList& driveRoots)
{
    std::error_code ec;

    // A folder we may not list or change would stop us half way; make it ours to empty, as a
    // read-only folder is made writable before it is removed.
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec)
        raise("Could not read the attributes of \"%1\": %2.", folder, ec);
    constexpr fs::perms needed = fs::perms::owner_all;
    if ((status.permissions() & needed) != needed) {
        fs::permissions(folder, needed, fs::perm_options::add, ec);
        if (ec)
            raise("Could not change the attributes of \"%1\": %2.", folder, ec);
    }

    // Take the whole listing first, so removing entries cannot disturb it.
    std::vector<fs::path> entries;
    {
        fs::directory_iterator it(folder, ec);
        if (ec)
            raise("Could not read the folder \"%1\": %2.", folder, ec);
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            entries.push_back(it->path());
        }
        if (ec)
            raise("Could not read the folder \"%1\": %2.", folder, ec);
    }

    for (const fs::path& entry : entries) {
        const fs::file_status entryStatus = fs::symlink_status(entry, ec);
        if (ec)
            raise("Could not read the attributes of \"%1\": %2.", entry, ec);
        if (fs::is_directory(entryStatus)) {
            // Another file system mounted inside the tree is not part of it: we do not enter it,
            // and the folder holding it then cannot be removed.
            if (IsDriveRoot(fromPath(entry), driveRoots))
                continue;
            deleteLevel(entry, driveRoots);
        } else {
            // Files, symbolic links (the link itself, never its target) and special files.
            if (!fs::remove(entry, ec) || ec) {
                if (!ec)
                    ec = std::make_error_code(std::errc::no_such_file_or_directory);
                raise("Could not delete \"%1\": %2.", entry, ec);
            }
        }
    }

    if (!fs::remove(folder, ec) || ec) {
        if (!ec)
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        raise("Could not remove the folder \"%1\": %2.", folder, ec);
    }
}

} // namespace

ESysError::ESysError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

QStringList DriveRoots()
{
    QStringList roots;
#ifdef Q_OS_LINUX
    roots << QStringLiteral("/");
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountInfo.open(QIODevice::ReadOnly))
        throw ESysError(
            tr("Could not list the mounted file systems: %1.").arg(mountInfo.errorString()));
    const QList<QByteArray> lines = mountInfo.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4) {
            const QString mountPoint = unescapeMountPoint(fields[4]);
            if (!roots.contains(mountPoint))
                roots << mountPoint;
        }
    }
#else
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& volume : volumes) {
        roots << QDir::cleanPath(volume.rootPath());
    }
    if (roots.isEmpty())
        throw ESysError(tr("Could not list the mounted file systems."));
#endif
    return roots;
}

bool IsDriveRoot(const QString& path, const QStringList& driveRoots)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (const QString& root : driveRoots) {
#ifdef Q_OS_WIN
        if (QDir::cleanPath(QDir::fromNativeSeparators(root)).compare(clean, Qt::CaseInsensitive) ==
            0)
            return true;
#else
        if (QDir::cleanPath(root) == clean)
            return true;
#endif
    }
    return false;
}

void DeleteDirectoryTree(const QString& path)
{
    DeleteDirectoryTree(path, DriveRoots());
}

void DeleteDirectoryTree(const QString& path, const QStringList& driveRoots)
{
    std::error_code ec;
    if (path.isEmpty())
        raise("Could not find the folder \"%1\": %2.", fs::path(),
              std::make_error_code(std::errc::no_such_file_or_directory));

    // The folder as the system knows it, without "..", "." or symbolic links on the way.
    const fs::path folder = fs::canonical(toPath(path), ec);
    if (ec)
        raise("Could not find the folder \"%1\": %2.", toPath(path), ec);
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        raise("Could not find the folder \"%1\": %2.", folder,
              ec ? ec : std::make_error_code(std::errc::not_a_directory));

    if (IsDriveRoot(fromPath(folder), driveRoots))
        throw ESysError(tr("\"%1\" is the root of a file system and is never deleted.")
                            .arg(QDir::toNativeSeparators(fromPath(folder))));

    deleteLevel(folder, driveRoots);
}

void DeleteFilesByMask(const QString& folder, const QString& mask)
{
    const QString dirPath = AddTrailingBackslash(folder);
    // "*.*" has always meant every name, with or without a dot.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    const QDir dir(dirPath);
    const QStringList names = dir.entryList(
        QStringList{filter}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const fs::path entry = toPath(dirPath + name);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec || fs::is_directory(status))
            continue;
        fs::remove(entry, ec); // a failure is skipped: the file simply stays
    }
}

QString AddTrailingBackslash(const QString& path)
{
    const QChar separator = QDir::separator();
    if (path.endsWith(separator))
        return path;
    return path + separator;
}
