#include "UtilsSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UtilsSys", text);
}

// Goes through the system's own file name encoding, so the bytes or wide characters handed to
// system calls are those Qt would use. fromPath is the way back; use the pair rather than plain
// string conversions, or names outside ASCII may no longer match what is on disk.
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
    // Text must hold %1 for the path and %2 for the reason. Both are filled by one arg call, so a
    // folder whose name itself contains "%2" is not expanded a second time.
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
        // Three more bytes must follow the backslash. In "/mnt/my\040disk" the digits 040 are
        // octal for 32, a blank, which gives "/mnt/my disk".
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '7') {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                // Skips the three digits; the loop's own increment then steps past the backslash.
                // Anything that is no valid escape falls through and is copied as it stands.
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}
#endif

// A name inside a folder, as the system spells it.
using Name = fs::path::string_type;

QString nameText(const Name& name)
{
    return fromPath(fs::path(name));
}

// An entry as met, with what tells it from whatever may be put at its name later.
struct Node
{
    // Device and inode together identify a file on Unix, where nodeOf fills them. In the
    // path-based branch both stay 0, so comparing them there tells nothing apart.
    TTreeEntry entry;
    quint64 device = 0;
    quint64 inode = 0;
};

#ifdef Q_OS_UNIX

// Takes the errno value as a parameter, so building the message cannot disturb it. Callers must
// pass errno before any other call has a chance to overwrite it.
[[noreturn]] void raiseErrno(const char* text, const fs::path& path, int error)
{
    raise(text, path, std::error_code(error, std::generic_category()));
}

// Folders are reached without reading them first where the system allows it, so a folder
// without permissions can still be made ours to empty.
#ifdef O_PATH
constexpr int kReachFlags = O_PATH;
#else
// Without O_PATH, reaching a folder needs read permission, and openFolderAt returns this same
// handle instead of opening a second one.
constexpr int kReachFlags = O_RDONLY;
#endif

// Sole owner of a file descriptor: closed on destruction, movable but not copyable, with -1
// standing for none. A failed open can be wrapped directly and tested with valid().
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Swapping leaves the old descriptor in the temporary, which closes it at the end of the
    // statement. The path loops below rely on this: in "step = Fd(openat(dir, ...))" dir may be
    // the descriptor step still owns, and it has to stay open until openat has returned.
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Expects data read without following links where the entry could be one; otherwise a link would
// be reported as the kind of its target.
Node nodeOf(const struct stat& st)
{
    Node node;
    node.device = quint64(st.st_dev);
    node.inode = quint64(st.st_ino);
    node.entry.size = qint64(st.st_size);
    if (S_ISDIR(st.st_mode))
        node.entry.kind = TTreeEntry::Folder;
    else if (S_ISREG(st.st_mode))
        node.entry.kind = TTreeEntry::File;
    else if (S_ISLNK(st.st_mode))
        node.entry.kind = TTreeEntry::Link;
    else
        node.entry.kind = TTreeEntry::Other;
    return node;
}

std::optional<Node> statAt(int dir, const Name& name, const fs::path& shown)
{
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only a missing entry is an ordinary answer. Everything else, such as a refused
        // permission, is raised, so callers may read an empty result as "gone".
        if (errno == ENOENT)
            return std::nullopt;
        raiseErrno("Could not read the attributes of \"%1\": %2.", shown, errno);
    }
    return nodeOf(st);
}

// Returns the names in one go, not while the stream is open, so the caller can remove entries
// without disturbing a listing in progress.
std::vector<Name> listNames(int dir, const fs::path& shown)
{
    // A listing of its own, so that listing a folder twice starts at its beginning each time.
    Fd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* stream = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (!stream)
        raiseErrno("Could not read the folder \"%1\": %2.", shown, errno);
    listing.release(); // the stream owns it now
    std::vector<Name> names;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because the work in between may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        const Name name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    ::closedir(stream);
    if (error != 0)
        raiseErrno("Could not read the folder \"%1\": %2.", shown, error);
    // Listing order would make every run differ; the order of removal does not matter.
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the folder Name inside Dir for listing and removing, when it still is the folder met
// as Expected; an invalid handle when anything else lies at that name now (a symbolic link put
// in its place, another folder, nothing). With MakeOurs, a folder without full permissions for
// its owner gets them first, as a read-only folder is made writable before it is removed.
Fd openFolderAt(int dir, const Name& name, const Node& expected, const fs::path& shown,
                bool makeOurs = true)
{
    // O_NOFOLLOW and O_DIRECTORY make the open fail when a link or a file now lies at the name.
    // Which error a link gives depends on the flags, so ELOOP and ENOTDIR are both taken below as
    // "not the folder any more".
    Fd reached(::openat(dir, name.c_str(), kReachFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!reached.valid()) {
        if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)
            return Fd();
        raiseErrno("Could not open the folder \"%1\": %2.", shown, errno);
    }
    struct stat st;
    if (::fstat(reached.get(), &st) != 0)
        raiseErrno("Could not read the attributes of \"%1\": %2.", shown, errno);
    // The name may lead to a different folder than the one statAt saw. This comparison must stay
    // ahead of the chmod below, or the permissions of a stranger's folder would be changed.
    if (!S_ISDIR(st.st_mode) || quint64(st.st_dev) != expected.device ||
        quint64(st.st_ino) != expected.inode)
        return Fd();
    if (makeOurs && (st.st_mode & S_IRWXU) != S_IRWXU) {
        // The mask drops the file type bits and keeps the permission bits: a folder with mode
        // 040555 becomes 0755.
        const mode_t mode = (st.st_mode | S_IRWXU) & 07777;
#ifdef O_PATH
        // A handle that only reaches the folder cannot change it; its entry in /proc can, and
        // names exactly the folder held.
        const std::string self = "/proc/self/fd/" + std::to_string(reached.get());
        const int changed = ::chmod(self.c_str(), mode);
#else
        const int changed = ::fchmod(reached.get(), mode);
#endif
        if (changed != 0)
            raiseErrno("Could not change the attributes of \"%1\": %2.", shown, errno);
    }
#ifdef O_PATH
    // An O_PATH handle cannot be listed. Opening "." relative to it yields a readable handle to
    // the same folder, whatever has happened to its name meanwhile, and it comes after the chmod
    // because it needs read permission.
    Fd opened(::openat(reached.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid())
        raiseErrno("Could not open the folder \"%1\": %2.", shown, errno);
    return opened;
#else
    return reached;
#endif
}

// Removes the entry Name of Dir: a folder (which must be empty) or anything else, a symbolic
// link itself. False when the entry is not what it was judged to be any more (it stays);
// anything else that fails is raised.
bool removeAt(int dir, const Name& name, bool folder, const fs::path& shown)
{
    if (::unlinkat(dir, name.c_str(), folder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT)
        return true;
    if (folder && (errno == ENOTDIR || errno == ENOTEMPTY || errno == EEXIST))
        return false;
    if (folder)
        raiseErrno("Could not remove the folder \"%1\": %2.", shown, errno);
    raiseErrno("Could not delete \"%1\": %2.", shown, errno);
}

#else
// The walk holds each folder open while it works inside it, so a folder swapped for a link
// meanwhile is never followed; a walk by paths cannot promise that. Another system needs its
// own folder handles here.
#error "The tree walk needs folder handles (openat, unlinkat) on this system."
#endif

// One walk below a folder held open.
struct Walk
{
    // The first three members are references to the arguments of deleteTree, so a Walk must not
    // outlive that call. Device is the file system of the folder held, against which each folder
    // met is compared.
    const QStringList& driveRoots;
    const TTreeFilter& filter;
    const TTreeHook& hook;
    quint64 device;
    bool foldersToo;
    QStringList kept;

    // Deletes what goes below Dir; true when anything stays.
    template <typename DirRef>
    bool below(const DirRef& dir, const QString& relative, const fs::path& shown)
    {
        // Tells the caller whether this folder can be removed. It is kept apart from the list,
        // because a folder may have to stay without anything being listed, as when foldersToo is
        // false.
        bool anyKept = false;
        const auto keep = [&](const QString& path) {
            kept << path;
            anyKept = true;
        };
        for (const Name& name : listNames(dir, shown)) {
            const fs::path entryShown = shown / name;
            // Paths given to the filter, the hook and the result are relative to the folder held
            // and joined with "/" on each platform, for example "Faces/own.mff". Filters compare
            // against that form.
            const QString entryPath =
                relative.isEmpty() ? nameText(name) : relative + QLatin1Char('/') + nameText(name);
            const std::optional<Node> node = statAt(dir, name, entryShown);
            if (!node)
                continue; // gone meanwhile
            const bool folder = node->entry.kind == TTreeEntry::Folder;
            // Another file system mounted inside the tree is not part of it: never entered.
            if (folder &&
                (node->device != device || IsDriveRoot(fromPath(entryShown), driveRoots))) {
                // Comes before the filter, so no filter can let a mounted file system go. The
                // IsDriveRoot test also finds mounts that share the device number, and is the only
                // one with effect where device numbers stay 0.
                keep(entryPath);
                continue;
            }
            if (filter && !filter(entryPath, node->entry)) {
                // A folder the filter refuses is listed as one entry and not entered, so nothing
                // below it is judged or listed.
                keep(entryPath);
                continue;
            }
            // Called after the entry was judged and before it is touched. A folder exchanged at
            // this point is caught by the identity check in openFolderAt on Unix.
            if (hook)
                hook(entryPath);
            if (!folder) {
                removeAt(dir, name, false, entryShown);
                continue;
            }
            const Fd inner = openFolderAt(dir, name, *node, entryShown);
            if (!inner.valid()) {
                keep(entryPath); // no longer the folder judged: whatever lies there now stays
                continue;
            }
            // The contents go first, since only an empty folder can be removed. With foldersToo
            // false, the result is true for each folder entered, so the parents stay as well, but
            // none of them is added to the list.
            if (below(inner.get(), entryPath, entryShown) || !foldersToo) {
                anyKept = true; // what stays inside is listed already
                continue;
            }
            if (!removeAt(dir, name, true, entryShown))
                keep(entryPath);
        }
        return anyKept;
    }
};

} // namespace

// The UTF-8 copy is made from the member, as the parameter has been moved from by then. This needs
// m_message to be declared before m_what in the class.
ESysError::ESysError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

// The folder held, and the folder holding it, through which the folder itself is removed.
struct TFolder::Handle
{
    // Name is empty when the folder held is a file system's root: it has no entry in a parent, and
    // deleteTree then never removes the folder itself. Self is used for all work below the folder,
    // parent and name only to remove it at the end.
    Fd parent;
    Name name;
    Fd self;
    Node node;
};

TFolder::TFolder(const QString& path)
    : m_path(QDir::cleanPath(path)), m_handle(std::make_unique<Handle>())
{
    // For "/opt/lumisage" the parent is "/opt" and the name "lumisage". A bare root has no
    // relative part, so it serves as its own parent and is looked up as "." below.
    const fs::path folder = toPath(m_path);
    const fs::path parent = folder.has_relative_path() ? folder.parent_path() : folder;
    m_handle->name = folder.has_relative_path() ? folder.filename().native() : Name();
#ifdef Q_OS_UNIX
    // Links on the way to the parent are followed, but the last name is examined without following
    // it, so a link in the folder's place is refused. It is reported as ELOOP to give a fitting
    // reason.
    m_handle->parent = Fd(::open(parent.c_str(), kReachFlags | O_DIRECTORY | O_CLOEXEC));
    if (!m_handle->parent.valid())
        raiseErrno("Could not find the folder \"%1\": %2.", folder, errno);
    const Name name = m_handle->name.empty() ? Name(".") : m_handle->name;
    const std::optional<Node> node = statAt(m_handle->parent.get(), name, folder);
    if (!node || node->entry.kind != TTreeEntry::Folder)
        raiseErrno("Could not find the folder \"%1\": %2.", folder,
                   node && node->entry.kind == TTreeEntry::Link ? ELOOP : ENOENT);
    m_handle->node = *node;
    // Nothing is changed before the folder is known to be the one to remove.
    m_handle->self = openFolderAt(m_handle->parent.get(), name, *node, folder, false);
    if (!m_handle->self.valid())
        raiseErrno("Could not find the folder \"%1\": %2.", folder, ENOENT);
#else
    m_handle->parent = Fd(parent);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::is_directory(status))
        raise("Could not find the folder \"%1\": %2.", folder,
              ec ? ec : std::make_error_code(std::errc::not_a_directory));
    m_handle->self = Fd(folder);
#endif
}

// Defined here because destroying the unique_ptr needs the complete Handle, which only this source
// file knows.
TFolder::~TFolder() = default;

namespace {

// The parts of a relative path, when it is one that stays below its folder.
std::optional<std::vector<Name>> pathParts(const QString& relativePath)
{
    std::vector<Name> parts;
    const QStringList texts = relativePath.split(QLatin1Char('/'));
    for (const QString& text : texts) {
        // An empty text splits into one empty part, so it is refused here, as are "/etc" and
        // "a//b" for their empty parts. An accepted path therefore has at least one part, and
        // callers may use back() unchecked.
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
            return std::nullopt;
        parts.push_back(toPath(text).native());
    }
    return parts;
}

} // namespace

// Looks up one entry below the folder held, without following a link at any step. Empty when the
// path is not acceptable, a folder on the way cannot be opened or the entry is missing; other
// failures to read its attributes are raised on Unix and elsewhere alike.
std::optional<TTreeEntry> TFolder::entry(const QString& relativePath) const
{
    const std::optional<std::vector<Name>> parts = pathParts(relativePath);
    if (!parts)
        return std::nullopt;
    fs::path shown = toPath(m_path);
#ifdef Q_OS_UNIX
    Fd step;
    int dir = m_handle->self.get();
    // Stops before the last part, which is examined and not opened. For "Faces/a.eff" only "Faces"
    // is opened, and "a.eff" is then looked up in it.
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        shown /= (*parts)[i];
        step = Fd(
            ::openat(dir, (*parts)[i].c_str(), kReachFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!step.valid())
            return std::nullopt;
        dir = step.get();
    }
    const std::optional<Node> node = statAt(dir, parts->back(), shown / parts->back());
#else
    fs::path dir = m_handle->self.get();
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        dir /= (*parts)[i];
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(dir, ec)))
            return std::nullopt;
    }
    const std::optional<Node> node = statAt(dir, parts->back(), dir / parts->back());
#endif
    if (!node)
        return std::nullopt;
    return node->entry;
}

std::optional<QByteArray> TFolder::readFile(const QString& relativePath, qint64 maxSize) const
{
    // Settles the kind and size before anything is opened. A result also proves that pathParts
    // accepted the path, which is why parts is used below without a test. A file of exactly
    // maxSize bytes is still read.
    const std::optional<TTreeEntry> found = entry(relativePath);
    if (!found || found->kind != TTreeEntry::File || found->size > maxSize)
        return std::nullopt;
#ifdef Q_OS_UNIX
    const std::optional<std::vector<Name>> parts = pathParts(relativePath);
    Fd step;
    int dir = m_handle->self.get();
    for (size_t i = 0; i + 1 < parts->size(); ++i) {
        step = Fd(
            ::openat(dir, (*parts)[i].c_str(), kReachFlags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!step.valid())
            return std::nullopt;
        dir = step.get();
    }
    // O_NONBLOCK keeps the open from waiting forever if a named pipe has taken the file's place;
    // the S_ISREG test on the opened handle then turns it away.
    const Fd file(
        ::openat(dir, parts->back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > maxSize)
        return std::nullopt;
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(file.get(), buffer, sizeof buffer);
        // A signal can interrupt a read before any data arrives; that is no failure, so the read
        // is repeated.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        content.append(buffer, read);
        // The file may grow while it is read, so the limit is checked on what has arrived and not
        // just on the size seen before.
        if (content.size() > maxSize)
            return std::nullopt;
    }
    return content;
#else
    QFile file(fromPath(m_handle->self.get() / toPath(relativePath)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than allowed, so a file that is too long shows itself: with a limit
    // of 100, getting 101 bytes means refusal, without reading the rest.
    const QByteArray content = file.read(maxSize + 1);
    if (content.size() > maxSize)
        return std::nullopt;
    return content;
#endif
}

QStringList TFolder::deleteTree(const QStringList& driveRoots, const TTreeFilter& filter,
                                const TTreeHook& hook, bool foldersToo)
{
    // The empty path stands for the folder held itself; this call comes before anything is changed
    // or listed.
    if (hook)
        hook(QString());
#ifdef Q_OS_UNIX
    struct stat st;
    // Entries can only be removed from a folder its owner may write and enter. The constructor
    // leaves the permissions alone, so this first happens when deletion is really asked for, and
    // through the handle, so it reaches the folder held and no other.
    if (::fstat(m_handle->self.get(), &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU &&
        ::fchmod(m_handle->self.get(), (st.st_mode | S_IRWXU) & 07777) != 0)
        raiseErrno("Could not change the attributes of \"%1\": %2.", toPath(m_path), errno);
#endif
    Walk walk{driveRoots, filter, hook, m_handle->node.device, foldersToo, {}};
    const fs::path shown = toPath(m_path);
    const bool anyKept = walk.below(m_handle->self.get(), QString(), shown);
    walk.kept.sort();
    // The folder itself goes only when nothing inside stays, folders are to go too, and it has a
    // name in a parent. A caller that passes foldersToo as false can thus empty a tree in one pass
    // and take the folders in a later one.
    if (anyKept || !foldersToo || m_handle->name.empty())
        return walk.kept;
#ifdef Q_OS_UNIX
    // Only while the folder emptied still lies at its path: whatever was put there instead is
    // not ours.
    const std::optional<Node> now = statAt(m_handle->parent.get(), m_handle->name, shown);
    if (!now || now->entry.kind != TTreeEntry::Folder || now->device != m_handle->node.device ||
        now->inode != m_handle->node.inode)
        return walk.kept;
#endif
    removeAt(m_handle->parent.get(), m_handle->name, true, shown);
    return walk.kept;
}

QStringList DriveRoots()
{
    QStringList roots;
#ifdef Q_OS_LINUX
    // Added up front, so the root is in the list whatever the system reports.
    roots << QStringLiteral("/");
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    // Throws instead of returning a short list: without the mount points, callers could not tell a
    // mounted file system from an ordinary folder.
    if (!mountInfo.open(QIODevice::ReadOnly))
        throw ESysError(
            tr("Could not list the mounted file systems: %1.").arg(mountInfo.errorString()));
    const QList<QByteArray> lines = mountInfo.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        // The mount point is the fifth field, so "25 1 8:2 / /home rw" gives "/home". The empty
        // piece after the last line break has a single field and is passed over.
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
    // Both sides are cleaned, so "/home/" and "/home" are equal. Only the texts are compared and
    // links are not resolved, so a caller should pass a resolved path, as DeleteDirectoryTree
    // does.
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
    // The roots are listed before anything is opened, so a failure to list them leaves the folder
    // untouched.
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
    const QString shown = QDir::toNativeSeparators(fromPath(folder));
    // Tested on the resolved path, so a link or ".." that leads to a root is recognised too, and
    // before TFolder is built, so nothing has been touched yet.
    if (IsDriveRoot(fromPath(folder), driveRoots))
        throw ESysError(tr("\"%1\" is the root of a file system and is never deleted.").arg(shown));

    TFolder held(fromPath(folder));
    const QStringList kept = held.deleteTree(driveRoots);
    // The walk goes on past what it keeps, so by now the other entries inside may already be gone.
    // The list is sorted, and the message names its first path only.
    if (!kept.isEmpty())
        throw ESysError(tr("Could not remove the folder \"%1\": \"%2\" inside it is another file "
                           "system, which is never entered.")
                            .arg(shown, QDir::toNativeSeparators(kept.first())));
}

void DeleteFilesByMask(const QString& folder, const QString& mask)
{
    // "*.*" has always meant every name, with or without a dot.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    // QDir::match ignores letter case, so "*.TXT" also matches "a.txt".
    const auto matches = [&](const Name& name) { return QDir::match(filter, nameText(name)); };
    const fs::path shown = toPath(folder);
    try {
#ifdef Q_OS_UNIX
        // Given a link to a folder, O_NOFOLLOW makes this fail and nothing is deleted.
        // RunUninstall treats a linked program group on its own for that reason, removing just the
        // link.
        const Fd dir(::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!dir.valid())
            return;
        for (const Name& name : listNames(dir.get(), shown)) {
            const std::optional<Node> node = statAt(dir.get(), name, shown / name);
            // Sub-folders are left alone whatever their names; a link is deleted as a link, even
            // when it leads to a folder.
            if (node && node->entry.kind != TTreeEntry::Folder && matches(name))
                ::unlinkat(dir.get(), name.c_str(), 0); // a failure is skipped: the file stays
        }
#else
        std::error_code ec;
        if (!fs::is_directory(fs::symlink_status(shown, ec)))
            return;
        for (const Name& name : listNames(shown, shown)) {
            const std::optional<Node> node = statAt(shown, name, shown / name);
            if (node && node->entry.kind != TTreeEntry::Folder && matches(name))
                fs::remove(shown / name, ec); // a failure is skipped: the file stays
        }
#endif
    } catch (const ESysError&) {
        // Failures are skipped silently here.
    }
}

// Adds the system's separator unless the path ends with it: "/opt/a" becomes "/opt/a/", while "/"
// stays as it is. An empty path becomes the separator alone, which on Unix means the root, so
// callers must rule out empty paths first, as findProgramGroup does.
QString AddTrailingBackslash(const QString& path)
{
    const QChar separator = QDir::separator();
    if (path.endsWith(separator))
        return path;
    return path + separator;
}
