#include "Uninstaller.h"
#include "UtilsSys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kQuestion = QStringLiteral("Are you sure you want to uninstall Lumisage?");
const QString kSuccess = QStringLiteral("The uninstallation is successful");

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

bool touch(const QString& path, const QByteArray& content = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Every file and folder below Root, as paths relative to it (symbolic links not followed).
QStringList listTree(const QString& root)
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

bool setMode(const QString& path, QFile::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

constexpr QFile::Permissions kReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther;

// The mode bits of a file, without the flags that depend on who asks.
constexpr QFile::Permissions kModeBits =
    kReadOnlyFolder | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

} // namespace

// A fake installation below a temporary folder:
//   home/                          the user's home
//   home/.config/Korvane/          Lumisage.conf (our settings) and Other.conf (another program)
//   home/.local/share/applications/Lumisage/   the program group with two menu entries
//   system/applications/           the system-wide menu folder
//   home/prefix/lib/lumisage/      the installation
//   home/Pictures/MyFace1.jpg      an exported picture outside the installation
class TestUninstall : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_temp = nullptr;
    QString m_home, m_install, m_settings, m_otherSettings, m_userApps, m_systemApps, m_group,
        m_export;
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
    }

    void verifyNothingRemoved(const QStringList& treeBefore)
    {
        QCOMPARE(listTree(m_install), treeBefore);
        QVERIFY(QFile::exists(m_settings));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/Lumisage.desktop")));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/UninstallLumisage.desktop")));
        verifyOutsideIntact();
    }

private slots:
    void init()
    {
        m_temp = new QTemporaryDir;
        QVERIFY(m_temp->isValid());
        const QString root = m_temp->path();
        m_home = root + QStringLiteral("/home");
        m_install = m_home + QStringLiteral("/prefix/lib/lumisage/");
        m_settings = m_home + QStringLiteral("/.config/Korvane/Lumisage.conf");
        m_otherSettings = m_home + QStringLiteral("/.config/Korvane/Other.conf");
        m_userApps = m_home + QStringLiteral("/.local/share/applications");
        m_systemApps = root + QStringLiteral("/system/applications");
        m_group = m_userApps + QStringLiteral("/Lumisage");
        m_export = m_home + QStringLiteral("/Pictures/MyFace1.jpg");

        for (const char* file :
             {"Lumisage", "UninstallLumisage", "Faces/Model1.eff", "Faces/Mine.mff",
              "Preview/0001.jpg", "Short/001.jpg", "Help/index.html", "Shapes/ShapeOval.bmp"}) {
            QVERIFY(touch(m_install + QString::fromLatin1(file)));
        }
        QVERIFY(QDir().mkpath(m_install + QStringLiteral("Male")));
        QVERIFY(touch(m_group + QStringLiteral("/Lumisage.desktop")));
        QVERIFY(touch(m_group + QStringLiteral("/UninstallLumisage.desktop")));
        QVERIFY(touch(m_userApps + QStringLiteral("/other-program.desktop")));
        QVERIFY(QDir().mkpath(m_systemApps));
        QVERIFY(touch(m_systemApps + QStringLiteral("/editor.desktop")));
        QVERIFY(touch(m_export));
        QVERIFY(touch(m_otherSettings, "[General]\nkept=1\n"));
        writeInstallDir(m_install);

        m_env = UninstallEnvironment();
        m_env.settingsFile = m_settings;
        m_env.homeDir = m_home;
        m_env.programsFolders = QStringList{m_systemApps, m_userApps};
        m_env.programFileName = QStringLiteral("Lumisage");
    }

    void cleanup()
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

    void fullRunRemovesInstallationSettingsAndGroup()
    {
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown, (QStringList{QStringLiteral("question|Uninstall|") + kQuestion,
                                        QStringLiteral("message|Uninstall|") + kSuccess}));
        QVERIFY(!QFileInfo::exists(m_install));
        // The folders that held the installation are not ours.
        QVERIFY(QFileInfo(m_home + QStringLiteral("/prefix/lib")).isDir());
        QVERIFY(!QFileInfo::exists(m_settings));
        QVERIFY(QFileInfo(m_home + QStringLiteral("/.config/Korvane")).isDir());
        QVERIFY(!QFileInfo::exists(m_group));
        QVERIFY(QFile::exists(m_userApps + QStringLiteral("/other-program.desktop")));
        QVERIFY(QFile::exists(m_systemApps + QStringLiteral("/editor.desktop")));
        verifyOutsideIntact();
    }

    // The launcher of a desktop installation goes with it; a file of that name that is not our
    // launcher stays.
    void launcherGoesWithTheInstallation_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removed");
        QFile script(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/desktop/lumisage.sh"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QTest::newRow("our launcher") << script.readAll() << true;
        QTest::newRow("another program")
            << QByteArray("#!/bin/sh\nexec /opt/other/lumisage\n") << false;
    }
    void launcherGoesWithTheInstallation()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, removed);
        const QString launcher = m_home + QStringLiteral("/prefix/bin/lumisage");
        QVERIFY(touch(launcher, content));
        const QString otherTool = m_home + QStringLiteral("/prefix/bin/other-tool");
        QVERIFY(touch(otherTool));
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QVERIFY(!QFileInfo::exists(m_install));
        QCOMPARE(QFileInfo::exists(launcher), !removed);
        QVERIFY(QFileInfo::exists(otherTool));
    }

    void answeringNoChangesNothing()
    {
        const QStringList before = listTree(m_install);
        ScriptedUi ui;
        ui.answer = false;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("question|Uninstall|") + kQuestion});
        verifyNothingRemoved(before);
    }

    // Odd things inside the installation: all of them go, nothing outside is touched.
    void treeContents_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only file") << "readOnlyFile";
        QTest::newRow("read-only folder with a read-only file") << "readOnlyFolder";
        QTest::newRow("folder without any permission") << "closedFolder";
        QTest::newRow("hidden file and folder") << "hidden";
        QTest::newRow("symbolic link to an outside folder") << "linkToFolder";
        QTest::newRow("symbolic link to an outside file") << "linkToFile";
        QTest::newRow("dangling symbolic link") << "danglingLink";
        QTest::newRow("deep folders") << "deep";
    }
    void treeContents()
    {
        QFETCH(QString, kind);
        const QString outside = m_temp->path() + QStringLiteral("/outside");
        QVERIFY(touch(outside + QStringLiteral("/keep.jpg")));
        QVERIFY(touch(outside + QStringLiteral("/sub/keep2.jpg")));
        // A read-only outside folder must stay read-only: nothing may change it through a link.
        QVERIFY(setMode(outside + QStringLiteral("/sub"), kReadOnlyFolder));

        if (kind == QLatin1String("readOnlyFile")) {
            QVERIFY(setMode(m_install + QStringLiteral("Faces/Model1.eff"), kReadOnlyFile));
        } else if (kind == QLatin1String("readOnlyFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Long/001.jpg")));
            QVERIFY(setMode(m_install + QStringLiteral("Long/001.jpg"), kReadOnlyFile));
            QVERIFY(setMode(m_install + QStringLiteral("Long"), kReadOnlyFolder));
        } else if (kind == QLatin1String("closedFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Char/001.jpg")));
            QVERIFY(setMode(m_install + QStringLiteral("Char"), {}));
        } else if (kind == QLatin1String("hidden")) {
            QVERIFY(touch(m_install + QStringLiteral(".hidden/.file")));
        } else if (kind == QLatin1String("linkToFolder")) {
            QVERIFY(QFile::link(outside, m_install + QStringLiteral("Preview/link")));
            QVERIFY(
                QFile::link(outside + QStringLiteral("/sub"), m_install + QStringLiteral("sub")));
        } else if (kind == QLatin1String("linkToFile")) {
            QVERIFY(QFile::link(outside + QStringLiteral("/keep.jpg"),
                                m_install + QStringLiteral("Preview/0002.jpg")));
        } else if (kind == QLatin1String("danglingLink")) {
            QVERIFY(QFile::link(m_temp->path() + QStringLiteral("/nowhere"),
                                m_install + QStringLiteral("dangling")));
        } else if (kind == QLatin1String("deep")) {
            QString path = m_install;
            for (int i = 0; i < 40; ++i) {
                path += QStringLiteral("level%1/").arg(i);
            }
            QVERIFY(touch(path + QStringLiteral("bottom.jpg")));
        }

        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown.size(), 2);
        QCOMPARE(ui.shown.last(), QStringLiteral("message|Uninstall|") + kSuccess);
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo(m_install).isSymLink());
        QCOMPARE(listTree(outside), (QStringList{"keep.jpg", "sub", "sub/keep2.jpg"}));
        QCOMPARE(QFile::permissions(outside + QStringLiteral("/sub")) & kModeBits, kReadOnlyFolder);
        verifyOutsideIntact();
    }

    // A recorded folder that is not an installation of Lumisage: the user is told why, the run
    // ends with 1 and nothing at all is removed.
    void refusal_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("reason");
        QTest::newRow("value missing") << "missing"
                                       << "No installation folder";
        QTest::newRow("value empty") << "empty"
                                     << "No installation folder";
        QTest::newRow("settings file missing") << "noSettings"
                                               << "No installation folder";
        QTest::newRow("relative path") << "relative"
                                       << "is not a full path";
        QTest::newRow("folder does not exist") << "nonexistent"
                                               << "was not found";
        QTest::newRow("a file, not a folder") << "file"
                                              << "was not found";
        QTest::newRow("root folder") << "root"
                                     << "root of a file system";
        QTest::newRow("mount point") << "mountPoint"
                                     << "root of a file system";
        QTest::newRow("home folder") << "home"
                                     << "is your home folder";
        QTest::newRow("home folder through ..") << "homeDots"
                                                << "is your home folder";
        QTest::newRow("folder holding the home") << "aboveHome"
                                                 << "holds your home folder";
        QTest::newRow("folder without the program") << "noProgram"
                                                    << "does not hold";
        QTest::newRow("program is a folder") << "programFolder"
                                             << "does not hold";
        QTest::newRow("program is a symbolic link") << "programLink"
                                                    << "does not hold";
        QTest::newRow("symbolic link to an outside folder") << "linkOutside"
                                                            << "does not hold";
    }
    void refusal()
    {
        QFETCH(QString, case_);
        QFETCH(QString, reason);

        const QString outside = m_temp->path() + QStringLiteral("/outside/");
        QVERIFY(touch(outside + QStringLiteral("keep.jpg")));
        QString value;
        if (case_ == QLatin1String("missing")) {
            writeInstallDir(QVariant());
        } else if (case_ == QLatin1String("empty")) {
            writeInstallDir(QString());
        } else if (case_ == QLatin1String("noSettings")) {
            m_env.settingsFile = m_temp->path() + QStringLiteral("/none/Lumisage.conf");
        } else if (case_ == QLatin1String("relative")) {
            // Relative to the current folder it would name the installation.
            QVERIFY(QDir::setCurrent(m_home + QStringLiteral("/prefix/lib")));
            value = QStringLiteral("lumisage");
        } else if (case_ == QLatin1String("nonexistent")) {
            value = m_home + QStringLiteral("/prefix/lib/lumisage-old/");
        } else if (case_ == QLatin1String("file")) {
            value = m_install + QStringLiteral("Lumisage");
        } else if (case_ == QLatin1String("root")) {
            value = QStringLiteral("/");
        } else if (case_ == QLatin1String("mountPoint")) {
            value = m_install;
            m_env.driveRoots = QStringList{QStringLiteral("/"), QDir::cleanPath(m_install)};
        } else if (case_ == QLatin1String("home")) {
            QVERIFY(touch(m_home + QStringLiteral("/Lumisage")));
            value = m_home;
        } else if (case_ == QLatin1String("homeDots")) {
            QVERIFY(touch(m_home + QStringLiteral("/Lumisage")));
            value = m_install + QStringLiteral("../../..");
        } else if (case_ == QLatin1String("aboveHome")) {
            QVERIFY(touch(m_temp->path() + QStringLiteral("/Lumisage")));
            value = m_temp->path();
        } else if (case_ == QLatin1String("noProgram")) {
            value = m_install + QStringLiteral("Faces");
        } else if (case_ == QLatin1String("programFolder")) {
            QVERIFY(QDir().mkpath(outside + QStringLiteral("Lumisage")));
            value = outside;
        } else if (case_ == QLatin1String("programLink")) {
            QVERIFY(QFile::link(m_install + QStringLiteral("Lumisage"),
                                outside + QStringLiteral("Lumisage")));
            value = outside;
        } else if (case_ == QLatin1String("linkOutside")) {
            QVERIFY(QFile::link(outside, m_install + QStringLiteral("Preview/link")));
            value = m_install + QStringLiteral("Preview/link");
        }
        if (!value.isNull())
            writeInstallDir(value);

        const QStringList before = listTree(m_install);
        const QStringList outsideBefore = listTree(outside);
        const QStringList homeBefore = listTree(m_home);
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown.size(), 2);
        QVERIFY2(ui.shown.last().startsWith(QStringLiteral("error|Application Error|")),
                 qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(reason), qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(QStringLiteral("nothing was removed")),
                 qPrintable(ui.shown.last()));
        QCOMPARE(listTree(m_home), homeBefore);
        QCOMPARE(listTree(outside), outsideBefore);
        if (case_ != QLatin1String("noSettings"))
            verifyNothingRemoved(before);
    }

    // A failure half way (here a file system mounted inside the installation, which is never
    // entered) is reported with the system's reason; the settings and the group stay so the
    // uninstaller can be run again.
    void failureKeepsSettingsAndGroup()
    {
        QVERIFY(touch(m_install + QStringLiteral("Preview/mounted/photo.jpg")));
        m_env.driveRoots = QStringList{
            QStringLiteral("/"), QDir::cleanPath(m_install + QStringLiteral("Preview/mounted"))};
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown.size(), 2);
        QVERIFY2(ui.shown.last().startsWith(QStringLiteral("error|Application Error|")),
                 qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(QStringLiteral("Preview")), qPrintable(ui.shown.last()));
        QVERIFY(QFile::exists(m_install + QStringLiteral("Preview/mounted/photo.jpg")));
        QVERIFY(QFile::exists(m_settings));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/Lumisage.desktop")));
        verifyOutsideIntact();
    }

    void groupHoldingAFolderStaysWithSuccess()
    {
        QVERIFY(touch(m_group + QStringLiteral("/Extras/Readme.desktop")));
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown.last(), QStringLiteral("message|Uninstall|") + kSuccess);
        QCOMPARE(listTree(m_group), (QStringList{"Extras", "Extras/Readme.desktop"}));
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo::exists(m_settings));
    }

    void noGroupEndsQuietly()
    {
        QVERIFY(QDir(m_group).removeRecursively());
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("question|Uninstall|") + kQuestion});
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo::exists(m_settings));
        verifyOutsideIntact();
    }

    // The system-wide menu folder is tried first; one without our group does not hide the
    // user's group.
    void groupFolderChoice_data()
    {
        QTest::addColumn<bool>("systemGroup");
        QTest::addColumn<bool>("userGroup");
        QTest::newRow("user's group only") << false << true;
        QTest::newRow("system-wide group only") << true << false;
        QTest::newRow("both: the system-wide one goes") << true << true;
    }
    void groupFolderChoice()
    {
        QFETCH(bool, systemGroup);
        QFETCH(bool, userGroup);
        const QString system = m_systemApps + QStringLiteral("/Lumisage");
        if (systemGroup)
            QVERIFY(touch(system + QStringLiteral("/Lumisage.desktop")));
        if (!userGroup)
            QVERIFY(QDir(m_group).removeRecursively());
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown.last(), QStringLiteral("message|Uninstall|") + kSuccess);
        QVERIFY(!QFileInfo::exists(system));
        QCOMPARE(QFileInfo::exists(m_group), systemGroup && userGroup);
    }

    void addTrailingBackslash_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("without") << "/opt/lumisage"
                                 << "/opt/lumisage/";
        QTest::newRow("with") << "/opt/lumisage/"
                              << "/opt/lumisage/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "/";
    }
    void addTrailingBackslash()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(AddTrailingBackslash(path), expected);
    }

    void deleteFilesByMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("left");
        const QStringList folders{"sub", "sub/inner.desktop"};
        QTest::newRow("every name") << "*.*" << folders;
        QTest::newRow("one extension")
            << "*.txt"
            << QStringList{".hidden.desktop", "a.desktop",        "b.DESKTOP", "link.desktop",
                           "noextension",     "readonly.desktop", "sub",       "sub/inner.desktop"};
    }
    void deleteFilesByMask()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, left);
        const QString folder = m_temp->path() + QStringLiteral("/group");
        const QString outside = m_temp->path() + QStringLiteral("/target.desktop");
        for (const char* name : {"a.desktop", "b.DESKTOP", "noextension", ".hidden.desktop",
                                 "notes.txt", "readonly.desktop", "sub/inner.desktop"}) {
            QVERIFY(touch(folder + QLatin1Char('/') + QString::fromLatin1(name)));
        }
        QVERIFY(setMode(folder + QStringLiteral("/readonly.desktop"), kReadOnlyFile));
        QVERIFY(touch(outside));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.desktop")));

        ::DeleteFilesByMask(folder, mask);
        QCOMPARE(listTree(folder), left);
        QVERIFY(QFile::exists(outside));
    }

    void deleteFilesByMaskInMissingFolderDoesNothing()
    {
        ::DeleteFilesByMask(m_temp->path() + QStringLiteral("/none"), QStringLiteral("*.*"));
        QVERIFY(!QFileInfo::exists(m_temp->path() + QStringLiteral("/none")));
    }

    void deleteFilesByMaskDoesNotListThroughALink()
    {
        const QString target = m_temp->path() + QStringLiteral("/target");
        QVERIFY(touch(target + QStringLiteral("/Lumisage.desktop")));
        const QString link = m_temp->path() + QStringLiteral("/link");
        QVERIFY(QFile::link(target, link));
        ::DeleteFilesByMask(link, QStringLiteral("*.*"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(listTree(target), QStringList{"Lumisage.desktop"});
    }

    void deleteDirectoryTreeNeverEntersAMountPoint()
    {
        const QString tree =
            QFileInfo(m_temp->path()).canonicalFilePath() + QStringLiteral("/tree");
        QVERIFY(touch(tree + QStringLiteral("/mounted/photo.jpg")));
        QVERIFY(touch(tree + QStringLiteral("/file.jpg")));
        try {
            ::DeleteDirectoryTree(
                tree, QStringList{QStringLiteral("/"), tree + QStringLiteral("/mounted")});
            QFAIL("no error raised");
        } catch (const ESysError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("another file system")),
                     qPrintable(error.message()));
        }
        QCOMPARE(listTree(tree), (QStringList{"mounted", "mounted/photo.jpg"}));
    }

    void deleteDirectoryTreeRaises_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "No such file or directory";
        QTest::newRow("missing") << "/nonexistent-lumisage-folder"
                                 << "No such file or directory";
        QTest::newRow("root") << "/"
                              << "root of a file system";
    }
    void deleteDirectoryTreeRaises()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        try {
            ::DeleteDirectoryTree(path);
            QFAIL("no error raised");
        } catch (const ESysError& error) {
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
            QCOMPARE(QString::fromUtf8(error.what()), error.message());
        }
    }

    void deleteDirectoryTreeResolvesTheGivenPath()
    {
        // A link given as the folder names its target: the target goes, the outside does not.
        const QString target = m_temp->path() + QStringLiteral("/target");
        QVERIFY(touch(target + QStringLiteral("/file")));
        QVERIFY(QFile::link(target, m_temp->path() + QStringLiteral("/link")));
        ::DeleteDirectoryTree(m_temp->path() + QStringLiteral("/link"),
                              QStringList{QStringLiteral("/")});
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(m_install).isDir());
    }

    void driveRootsHoldTheRoot()
    {
        const QStringList roots = DriveRoots();
        QVERIFY(roots.contains(QStringLiteral("/")));
        for (const QString& root : roots) {
            QVERIFY2(root.startsWith(QLatin1Char('/')), qPrintable(root));
        }
        QVERIFY(IsDriveRoot(QStringLiteral("/"), roots));
        QVERIFY(IsDriveRoot(QStringLiteral("/tmp/.."), roots));
        QVERIFY(!IsDriveRoot(QStringLiteral("/tmp/.."), QStringList{QStringLiteral("/tmp")}));
    }
};

QTEST_GUILESS_MAIN(TestUninstall)
#include "tst_uninstall.moc"
