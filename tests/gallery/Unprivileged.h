#pragma once

#include <QFile>
#include <QString>

#include <unistd.h>

// Root passes every permission check, so a test of a folder or file the user may not write or
// read runs that step as the unprivileged user "nobody" when the test runs as root, and
// becomes root again afterwards. The folders on the way must then be open to everyone:
// openToEveryone() gives a folder read, write and search rights for all, and a file the step
// itself must lock up is given away to that user first.
class Unprivileged
{
public:
    Unprivileged()
    {
        if (::geteuid() == 0)
            m_dropped = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~Unprivileged()
    {
        if (m_dropped) {
            [[maybe_unused]] const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // False when permissions cannot be made to count (root that could not drop its rights).
    bool active() const { return ::geteuid() != 0; }

    static bool openToEveryone(const QString& folder)
    {
        return QFile::setPermissions(folder,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    }

    // Makes the unprivileged user the owner of a file, so that it may change the file's
    // permissions; nothing to do when the test does not run as root.
    static bool giveAway(const QString& path)
    {
        if (::geteuid() != 0)
            return true;
        return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
    }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_dropped = false;
};
