#pragma once

// The uninstaller's tests share one fake installation, laid out afresh for each test, and the
// checks of what must survive a run.

#include "Uninstaller.h"
#include "UtilsSys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace UninstallFixtures {

inline const QString kQuestion = QStringLiteral("Are you sure you want to uninstall Lumisage?");
inline const QString kSuccess = QStringLiteral("The uninstallation is successful");

// Answers the question as scripted and records every box shown, as "kind|caption|text".
class ScriptedUi : public UninstallUi
{
public:
    bool answer = true;
    QStringList shown;

    bool askYesNo(const QString& caption, const QString& text) override
    {
        shown << QStringLiteral("question|%1|%2").arg(caption, text);
        return answer;
    }
    void showMessage(const QString& caption, const QString& text) override
    {
        shown << QStringLiteral("message|%1|%2").arg(caption, text);
    }
    void showError(const QString& caption, const QString& text) override
    {
        shown << QStringLiteral("error|%1|%2").arg(caption, text);
    }
};

inline bool touch(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The two menu entries of a program group, starting the programs of the installation in
// InstallDir as an installation writes them (the path quoted).
inline bool writeGroup(const QString& group, const QString& installDir)
{
    for (const char* program : {"Lumisage", "UninstallLumisage"}) {
        const QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + QByteArray(program) +
                                 "\nExec=\"" + QDir(installDir).filePath(program).toUtf8() + "\"\n";
        if (!touch(group + QLatin1Char('/') + QLatin1String(program) + QStringLiteral(".desktop"),
                   entry))
            return false;
    }
    return true;
}

// Every file and folder below Root, as paths relative to it (symbolic links not followed).
inline QStringList listTree(const QString& root)
{
    QStringList out;
    const QDir dir(root);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        out << entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            const QStringList below = listTree(entry.filePath());
            for (const QString& name : below) {
                out << entry.fileName() + QLatin1Char('/') + name;
            }
        }
    }
    return out;
}

inline bool setMode(const QString& path, QFile::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

inline constexpr QFile::Permissions kReadOnlyFile =
    QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
inline constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup |
                                                      QFile::ReadOther | QFile::ExeOther;

// The mode bits of a file, without the flags that depend on who asks.
inline constexpr QFile::Permissions kModeBits =
    kReadOnlyFolder | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

// The list of installed files an installation keeps beside them: "SIZE PATH" lines.
inline bool writeManifest(const QString& installDir, const QStringList& files)
{
    QByteArray text = "# The files of this Lumisage installation\n";
    for (const QString& file : files) {
        const QFileInfo info(installDir + file);
        if (!info.isFile())
            return false;
        text += QByteArray::number(info.size()) + ' ' + file.toUtf8() + '\n';
    }
    return touch(installDir + QStringLiteral("Lumisage.manifest"), text);
}

// An installation's layout, with the files installed and the user's gallery picture, face and
// hairstyle, below InstallDir (ending with "/").
inline bool layOutInstallation(const QString& installDir)
{
    const QStringList installed{"Lumisage",        "UninstallLumisage",   "Banner.png",
                                "Faces/Vessa.eff", "Faces/Grace.eff",     "Short/000.jpg",
                                "Help/index.html", "Help/pictures/a.png", "Shapes/ShapeOval.bmp"};
    for (const QString& file : installed) {
        if (!touch(installDir + file, "installed " + file.toUtf8()))
            return false;
    }
    for (const char* file : {"Faces/Mine.mff", "Preview/0001.jpg", "Short/001.jpg"}) {
        if (!touch(installDir + QString::fromLatin1(file), "the user's"))
            return false;
    }
    for (const char* folder : {"Medium", "Long", "Char", "Male"}) {
        if (!QDir().mkpath(installDir + QString::fromLatin1(folder)))
            return false;
    }
    return writeManifest(installDir, installed);
}

} // namespace UninstallFixtures

using namespace UninstallFixtures;

// A fake installation below a temporary folder:
//   home/                          the user's home
//   home/.config/Korvane/          Lumisage.conf (our settings) and Other.conf (another program)
//   home/.local/share/applications/Lumisage/   the program group with two menu entries
//   system/applications/           the system-wide menu folder
//   home/prefix/lib/lumisage/      the installation, where the uninstaller runs from
//   home/Pictures/MyFace1.jpg      an exported picture outside the installation
//   outside/                       a folder of the user's with files, for links to point at
class UninstallTestCase : public QObject
{
protected:
    QTemporaryDir* m_temp = nullptr;
    QString m_home, m_install, m_settings, m_otherSettings, m_userApps, m_systemApps, m_group,
        m_export, m_outside;
    UninstallEnvironment m_env;

    void writeInstallDir(const QVariant& value)
    {
        QSettings settings(m_settings, QSettings::IniFormat);
        if (value.isValid())
            settings.setValue(QStringLiteral("InstallDir"), value);
        else
            settings.remove(QStringLiteral("InstallDir"));
        settings.setValue(QStringLiteral("FaceFile"), m_install + QStringLiteral("Faces/a.eff"));
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    // What must survive any run: outside the installation.
    void verifyOutsideIntact()
    {
        QVERIFY(QFile::exists(m_export));
        QVERIFY(QFile::exists(m_otherSettings));
        QVERIFY(QFileInfo(m_userApps).isDir());
        QVERIFY(QFileInfo(m_systemApps).isDir());
        QVERIFY(QFileInfo(m_home).isDir());
        QCOMPARE(listTree(m_outside), (QStringList{"Faces", "Faces/Mine.mff", "Faces/Vessa.eff",
                                                   "keep.jpg", "sub", "sub/keep2.jpg"}));
        QCOMPARE(QFile::permissions(m_outside + QStringLiteral("sub")) & kModeBits,
                 kReadOnlyFolder);
    }

    void verifyNothingRemoved(const QStringList& treeBefore)
    {
        QCOMPARE(listTree(m_install), treeBefore);
        QVERIFY(QFile::exists(m_settings));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/Lumisage.desktop")));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/UninstallLumisage.desktop")));
        verifyOutsideIntact();
    }

    QString question() const
    {
        return QStringLiteral("question|Uninstall|") + kQuestion + QStringLiteral("\n\n") +
               QDir::cleanPath(m_install) +
               QStringLiteral("\n\nThe gallery pictures and your own faces and hairstyles in this "
                              "folder go with it; files you put there yourself stay.");
    }

    // Lays out the installation, the settings, the menu folders and the user's files.
    void setUpInstallation()
    {
        m_temp = new QTemporaryDir;
        QVERIFY(m_temp->isValid());
        const QString root = QFileInfo(m_temp->path()).canonicalFilePath();
        m_home = root + QStringLiteral("/home");
        m_install = m_home + QStringLiteral("/prefix/lib/lumisage/");
        m_settings = m_home + QStringLiteral("/.config/Korvane/Lumisage.conf");
        m_otherSettings = m_home + QStringLiteral("/.config/Korvane/Other.conf");
        m_userApps = m_home + QStringLiteral("/.local/share/applications");
        m_systemApps = root + QStringLiteral("/system/applications");
        m_group = m_userApps + QStringLiteral("/Lumisage");
        m_export = m_home + QStringLiteral("/Pictures/MyFace1.jpg");
        m_outside = root + QStringLiteral("/outside/");

        QVERIFY(layOutInstallation(m_install));
        QVERIFY(writeGroup(m_group, m_install));
        QVERIFY(touch(m_userApps + QStringLiteral("/other-program.desktop")));
        QVERIFY(QDir().mkpath(m_systemApps));
        QVERIFY(touch(m_systemApps + QStringLiteral("/editor.desktop")));
        QVERIFY(touch(m_export));
        QVERIFY(touch(m_otherSettings, "[General]\nkept=1\n"));
        // Names the installation would remove, where links may lead.
        for (const char* file : {"keep.jpg", "sub/keep2.jpg", "Faces/Vessa.eff", "Faces/Mine.mff"})
            QVERIFY(touch(m_outside + QString::fromLatin1(file)));
        // A read-only outside folder must stay read-only: nothing may change it through a link.
        QVERIFY(setMode(m_outside + QStringLiteral("sub"), kReadOnlyFolder));
        writeInstallDir(m_install);

        m_env = UninstallEnvironment();
        m_env.settingsFile = m_settings;
        m_env.homeDir = m_home;
        m_env.programsFolders = QStringList{m_systemApps, m_userApps};
        m_env.programDir = m_install;
        m_env.programFileName = QStringLiteral("Lumisage");
        m_env.uninstallerFileName = QStringLiteral("UninstallLumisage");
    }

    void removeInstallation()
    {
        // Give back write access everywhere so the temporary folder can go.
        if (m_temp) {
            QDirIterator::IteratorFlags flags = QDirIterator::Subdirectories;
            QDirIterator it(m_temp->path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                            flags);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!QFileInfo(path).isSymLink())
                    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner |
                                                    QFile::ReadOwner | QFile::ExeOwner);
            }
        }
        QDir::setCurrent(QDir::tempPath());
        delete m_temp;
        m_temp = nullptr;
    }
};
