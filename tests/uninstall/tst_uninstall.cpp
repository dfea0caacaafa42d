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

// The two menu entries of a program group, starting the programs of the installation in
// InstallDir as an installation writes them (the path quoted).
bool writeGroup(const QString& group, const QString& installDir)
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

// The list of installed files an installation keeps beside them: "SIZE PATH" lines.
bool writeManifest(const QString& installDir, const QStringList& files)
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
bool layOutInstallation(const QString& installDir)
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

} // namespace

// A fake installation below a temporary folder:
//   home/                          the user's home
//   home/.config/Korvane/          Lumisage.conf (our settings) and Other.conf (another program)
//   home/.local/share/applications/Lumisage/   the program group with two menu entries
//   system/applications/           the system-wide menu folder
//   home/prefix/lib/lumisage/      the installation, where the uninstaller runs from
//   home/Pictures/MyFace1.jpg      an exported picture outside the installation
//   outside/                       a folder of the user's with files, for links to point at
class TestUninstall : public QObject
{
    Q_OBJECT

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

private slots:
    void init()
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
        QCOMPARE(ui.shown,
                 (QStringList{question(), QStringLiteral("message|Uninstall|") + kSuccess}));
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
        QCOMPARE(ui.shown, QStringList{question()});
        verifyNothingRemoved(before);
    }

    // A package's installation is the package manager's to remove: refused before anything is
    // asked, and nothing is touched, the user's settings and menu entries included.
    void packageInstallationIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QString package = QStringLiteral(
            "Lumisage in \"%1\" was installed by a package. Remove it with your package manager "
            "(sudo apt remove lumisage). Nothing was removed.");
        const QString readOnly = QStringLiteral(
            "Lumisage in \"%1\" was installed by a package or for everyone on this computer: "
            "you cannot change that folder. Remove it with your package manager (sudo apt remove "
            "lumisage), or ask whoever installed it. Nothing was removed.");
        QTest::newRow("listed by the package manager") << "listed" << package;
        QTest::newRow("a folder the user cannot change") << "not writable" << readOnly;
        QTest::newRow("a read-only folder, as the system tells") << "read-only" << readOnly;
    }
    void packageInstallationIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QString folder = QDir::cleanPath(m_install);
        if (kind == QLatin1String("listed")) {
            // dpkg's list of the package's files: every folder and file on its own line.
            const QString list = m_temp->filePath(QStringLiteral("dpkg/lumisage.list"));
            QVERIFY(touch(list,
                          "/.\n/usr\n" + folder.toUtf8() + "\n" + folder.toUtf8() + "/Lumisage\n"));
            m_env.packageFileLists = {m_temp->filePath(QStringLiteral("missing.list")), list};
        } else if (kind == QLatin1String("not writable")) {
            m_env.canWrite = [folder](const QString& asked) { return asked != folder; };
        } else {
            // Root may write anywhere; the check above stands in for the system's then.
            if (::geteuid() == 0)
                QSKIP("root may write into a read-only folder");
            QVERIFY(setMode(m_install, kReadOnlyFolder));
        }
        const QStringList before = listTree(m_install);
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error|Uninstall|") + text.arg(folder)});
        verifyNothingRemoved(before);
    }

    // Odd things inside the installation. What the installation brought and what the program
    // keeps there of the user's goes; whatever else the user put there stays and is named in
    // the message; nothing outside is touched.
    void treeContents_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("read-only installed file") << "readOnlyFile" << QStringList();
        QTest::newRow("read-only folder with a read-only own hairstyle")
            << "readOnlyFolder" << QStringList();
        QTest::newRow("folder without any permission") << "closedFolder" << QStringList();
        QTest::newRow("gallery pictures linked from outside") << "galleryLinks" << QStringList();
        QTest::newRow("files of the user's beside the installation")
            << "userFiles" << QStringList{".hidden", "Faces/notes.txt", "notes.txt"};
        QTest::newRow("a folder of the user's in the gallery")
            << "galleryFolder" << QStringList{"Preview/album"};
        QTest::newRow("files of the user's in the gallery and the catalogue")
            << "galleryFiles"
            << QStringList{"Long/my photo.jpg", "Preview/1.jpg", "Preview/notes.txt",
                           "Preview/photo.png"};
        QTest::newRow("an installed file changed since")
            << "changed" << QStringList{"Help/index.html"};
        QTest::newRow("links of the user's") << "userLinks" << QStringList{"dangling", "sub"};
        QTest::newRow("deep folders of the user's") << "deep" << QStringList{"level0"};
        QTest::newRow("a file system mounted in the gallery")
            << "mountPoint" << QStringList{"Preview/mounted"};
    }
    void treeContents()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, kept);

        if (kind == QLatin1String("readOnlyFile")) {
            QVERIFY(setMode(m_install + QStringLiteral("Faces/Vessa.eff"), kReadOnlyFile));
        } else if (kind == QLatin1String("readOnlyFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Long/001.jpg")));
            QVERIFY(setMode(m_install + QStringLiteral("Long/001.jpg"), kReadOnlyFile));
            QVERIFY(setMode(m_install + QStringLiteral("Long"), kReadOnlyFolder));
        } else if (kind == QLatin1String("closedFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Char/001.jpg")));
            QVERIFY(setMode(m_install + QStringLiteral("Char"), {}));
        } else if (kind == QLatin1String("galleryFiles")) {
            for (const char* file :
                 {"Preview/notes.txt", "Preview/photo.png", "Preview/1.jpg", "Long/my photo.jpg",
                  "Preview/0007.jpg", "Preview/12345.jpg", "Long/004.jpg"})
                QVERIFY(touch(m_install + QString::fromLatin1(file)));
        } else if (kind == QLatin1String("galleryLinks")) {
            QVERIFY(QFile::link(m_outside, m_install + QStringLiteral("Preview/0002.jpg")));
            QVERIFY(QFile::link(m_outside + QStringLiteral("keep.jpg"),
                                m_install + QStringLiteral("Preview/0003.jpg")));
        } else if (kind == QLatin1String("userFiles")) {
            QVERIFY(touch(m_install + QStringLiteral("notes.txt")));
            QVERIFY(touch(m_install + QStringLiteral(".hidden/.file")));
            QVERIFY(touch(m_install + QStringLiteral("Faces/notes.txt")));
        } else if (kind == QLatin1String("galleryFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Preview/album/0001.jpg")));
        } else if (kind == QLatin1String("changed")) {
            QVERIFY(touch(m_install + QStringLiteral("Help/index.html"), "my own notes"));
        } else if (kind == QLatin1String("userLinks")) {
            QVERIFY(QFile::link(m_temp->path() + QStringLiteral("/nowhere"),
                                m_install + QStringLiteral("dangling")));
            QVERIFY(
                QFile::link(m_outside + QStringLiteral("sub"), m_install + QStringLiteral("sub")));
        } else if (kind == QLatin1String("deep")) {
            QString path = m_install;
            for (int i = 0; i < 40; ++i) {
                path += QStringLiteral("level%1/").arg(i);
            }
            QVERIFY(touch(path + QStringLiteral("bottom.jpg")));
        } else if (kind == QLatin1String("mountPoint")) {
            // Never entered: another file system is not part of the installation.
            QVERIFY(touch(m_install + QStringLiteral("Preview/mounted/photo.jpg")));
            m_env.driveRoots =
                QStringList{QStringLiteral("/"),
                            QDir::cleanPath(m_install + QStringLiteral("Preview/mounted"))};
        }
        QStringList keptTree;
        for (const QString& path : std::as_const(kept)) {
            keptTree << path;
            if (!QFileInfo(m_install + path).isSymLink())
                keptTree << listTree(m_install + path)
                                .replaceInStrings(QRegularExpression("^"), path + QLatin1Char('/'));
        }

        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown.size(), 2);
        QString message = QStringLiteral("message|Uninstall|") + kSuccess;
        if (!kept.isEmpty())
            message += QStringLiteral("\n\nLumisage did not install these or they were changed "
                                      "since, so they stay in \"%1\":\n%2")
                           .arg(QDir::cleanPath(m_install), kept.join(QLatin1Char('\n')));
        QCOMPARE(ui.shown.last(), message);
        if (kept.isEmpty()) {
            QVERIFY(!QFileInfo::exists(m_install));
            QVERIFY(!QFileInfo(QDir::cleanPath(m_install)).isSymLink());
        } else {
            // Only what is the user's stays, with the folders that hold it.
            QStringList expected;
            for (const QString& path : std::as_const(keptTree)) {
                for (QString folder = path.section(QLatin1Char('/'), 0, -2); !folder.isEmpty();
                     folder = folder.section(QLatin1Char('/'), 0, -2))
                    expected << folder;
                expected << path;
            }
            expected.removeDuplicates();
            std::sort(expected.begin(), expected.end());
            QStringList left = listTree(m_install);
            std::sort(left.begin(), left.end());
            QCOMPARE(left, expected);
        }
        QVERIFY(!QFileInfo::exists(m_settings));
        QVERIFY(!QFileInfo::exists(m_group));
        verifyOutsideIntact();
    }

    // Nothing removed: a recorded folder that is not the installation this uninstaller lies in,
    // or a folder that is no whole installation. The user is told why and the run ends with 1.
    // In "%own" the reason names the uninstaller's own folder.
    void refusal_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("reason");
        const QString elsewhere = QStringLiteral("must be removed with its own uninstaller");
        const QString incomplete = QStringLiteral("\"%own\" does not hold a complete installation");
        QTest::newRow("value missing") << "missing"
                                       << "No installation folder";
        QTest::newRow("value empty") << "empty"
                                     << "No installation folder";
        QTest::newRow("settings file missing") << "noSettings"
                                               << "No installation folder";
        QTest::newRow("relative path") << "relative"
                                       << "is not a full path";
        QTest::newRow("folder vanished") << "nonexistent"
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
        QTest::newRow("link in place of the install folder") << "installLink"
                                                             << "symbolic link";
        QTest::newRow("link to an outside folder") << "linkOutside"
                                                   << "symbolic link";
        QTest::newRow("a folder inside the installation")
            << "inside" << QStringLiteral("belongs to the installation in \"%own\"");
        QTest::newRow("a copied program file in a user folder with other files")
            << "copiedProgram" << elsewhere;
        QTest::newRow("the staged tree recorded, the uninstaller installed elsewhere")
            << "stagedTree" << elsewhere;
        QTest::newRow("uninstaller copied into a user folder with other files")
            << "copiedUninstaller" << incomplete;
        QTest::newRow("no list of installed files") << "noManifest" << incomplete;
        QTest::newRow("list of installed files unreadable") << "badManifest" << incomplete;
        QTest::newRow("program is a folder") << "programFolder" << incomplete;
        QTest::newRow("program is a symbolic link") << "programLink" << incomplete;
        QTest::newRow("program of another size") << "programChanged" << incomplete;
        QTest::newRow("a data folder missing") << "noShapes" << incomplete;
        QTest::newRow("a data folder is a link") << "shapesLink" << incomplete;
        QTest::newRow("a model face missing") << "noModelFace" << incomplete;
    }
    void refusal()
    {
        QFETCH(QString, case_);
        QFETCH(QString, reason);

        QString value;
        const QString userFolder = m_home + QStringLiteral("/bin/");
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
            QVERIFY(layOutInstallation(m_home + QLatin1Char('/')));
            value = m_env.programDir = m_home;
        } else if (case_ == QLatin1String("homeDots")) {
            QVERIFY(layOutInstallation(m_home + QLatin1Char('/')));
            value = m_install + QStringLiteral("../../..");
            m_env.programDir = m_home;
        } else if (case_ == QLatin1String("aboveHome")) {
            QVERIFY(layOutInstallation(m_temp->path() + QLatin1Char('/')));
            value = m_env.programDir = m_temp->path();
        } else if (case_ == QLatin1String("installLink")) {
            // The link leads to this very installation, yet it is not what was recorded.
            value = m_home + QStringLiteral("/lumisage-link");
            QVERIFY(QFile::link(QDir::cleanPath(m_install), value));
        } else if (case_ == QLatin1String("linkOutside")) {
            QVERIFY(QFile::link(m_outside, m_install + QStringLiteral("Preview/link")));
            value = m_install + QStringLiteral("Preview/link");
        } else if (case_ == QLatin1String("inside")) {
            value = m_install + QStringLiteral("Faces");
        } else if (case_ == QLatin1String("copiedProgram")) {
            // Started once from there, the program file records the user's folder.
            QVERIFY(QDir().mkpath(userFolder));
            QVERIFY(QFile::copy(m_install + QStringLiteral("Lumisage"),
                                userFolder + QStringLiteral("Lumisage")));
            QVERIFY(touch(userFolder + QStringLiteral("backup.sh")));
            QVERIFY(touch(userFolder + QStringLiteral("Faces/Vessa.eff")));
            value = userFolder;
        } else if (case_ == QLatin1String("stagedTree")) {
            const QString stage = m_home + QStringLiteral("/src/lumisage/build/stage/Lumisage/");
            QVERIFY(layOutInstallation(stage));
            value = stage;
        } else if (case_ == QLatin1String("copiedUninstaller")) {
            for (const char* file : {"Lumisage", "UninstallLumisage"}) {
                QVERIFY(touch(userFolder + QString::fromLatin1(file)));
            }
            QVERIFY(touch(userFolder + QStringLiteral("backup.sh")));
            for (const char* folder : {"Faces", "Shapes", "Help", "Short", "Medium", "Long", "Char",
                                       "Male", "Preview"}) {
                QVERIFY(QDir().mkpath(userFolder + QString::fromLatin1(folder)));
            }
            value = m_env.programDir = userFolder;
        } else if (case_ == QLatin1String("noManifest")) {
            QVERIFY(QFile::remove(m_install + QStringLiteral("Lumisage.manifest")));
        } else if (case_ == QLatin1String("badManifest")) {
            QVERIFY(touch(m_install + QStringLiteral("Lumisage.manifest"),
                          "12 Lumisage\n3 ../../../../Pictures/MyFace1.jpg\n"));
        } else if (case_ == QLatin1String("programFolder")) {
            QVERIFY(QFile::remove(m_install + QStringLiteral("UninstallLumisage")));
            QVERIFY(QDir().mkpath(m_install + QStringLiteral("UninstallLumisage")));
        } else if (case_ == QLatin1String("programLink")) {
            const QString moved = m_temp->path() + QStringLiteral("/Lumisage");
            QVERIFY(QFile::rename(m_install + QStringLiteral("Lumisage"), moved));
            QVERIFY(QFile::link(moved, m_install + QStringLiteral("Lumisage")));
        } else if (case_ == QLatin1String("programChanged")) {
            QVERIFY(touch(m_install + QStringLiteral("Lumisage"), "another program"));
        } else if (case_ == QLatin1String("noShapes")) {
            QVERIFY(QDir(m_install + QStringLiteral("Shapes")).removeRecursively());
        } else if (case_ == QLatin1String("shapesLink")) {
            QVERIFY(QDir(m_install + QStringLiteral("Shapes")).removeRecursively());
            QVERIFY(QFile::link(m_outside, m_install + QStringLiteral("Shapes")));
        } else if (case_ == QLatin1String("noModelFace")) {
            QVERIFY(QFile::remove(m_install + QStringLiteral("Faces/Grace.eff")));
        }
        if (!value.isNull())
            writeInstallDir(value);
        reason.replace(QStringLiteral("%own"), QFileInfo(m_env.programDir).canonicalFilePath());

        const QStringList before = listTree(m_install);
        const QStringList homeBefore = listTree(m_home);
        const QStringList rootBefore = listTree(m_temp->path());
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown.size(), 2);
        QVERIFY2(ui.shown.last().startsWith(QStringLiteral("error|Application Error|")),
                 qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(reason), qPrintable(ui.shown.last()));
        QVERIFY2(
            ui.shown.last().contains(QStringLiteral("nothing was removed"), Qt::CaseInsensitive),
            qPrintable(ui.shown.last()));
        QCOMPARE(listTree(m_home), homeBefore);
        QCOMPARE(listTree(m_temp->path()), rootBefore);
        if (case_ != QLatin1String("noSettings"))
            verifyNothingRemoved(before);
    }

    // The message of a settings that name another installation names both folders.
    void anotherInstallationIsNamed()
    {
        const QString stage = m_home + QStringLiteral("/build/stage/Lumisage/");
        QVERIFY(layOutInstallation(stage));
        writeInstallDir(stage);
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown.last(),
                 QStringLiteral("error|Application Error|The settings name the installation of "
                                "Lumisage in \"%1\", but this uninstaller belongs to the "
                                "installation in \"%2\". The installation in \"%1\" must be "
                                "removed with its own uninstaller. To remove the one in \"%2\", "
                                "start its Lumisage once and run this uninstaller again. Nothing "
                                "was removed.")
                     .arg(QDir::cleanPath(stage), QDir::cleanPath(m_install)));
    }

    // A folder of the installation swapped for a link to a folder of the user's after it was
    // checked: the link is never followed, and the folder checked is the folder removed.
    void swappedForALink_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("a folder inside, as the walk reaches it") << "Faces";
        QTest::newRow("the install folder, as the walk starts") << "";
    }
    void swappedForALink()
    {
        QFETCH(QString, when);
        const QString swapped = QDir::cleanPath(m_install + when);
        const QString aside = m_temp->path() + QStringLiteral("/aside");
        bool done = false;
        m_env.whileRemoving = [&](const QString& path) {
            if (path != when || done)
                return;
            done = true;
            QVERIFY(QFile::rename(swapped, aside));
            QVERIFY(QFile::link(QDir::cleanPath(m_outside + QStringLiteral("Faces")), swapped));
        };
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QVERIFY(done);
        // The link stays where it was put, and leads to what it led to.
        QVERIFY(QFileInfo(swapped).isSymLink());
        verifyOutsideIntact();
        if (when.isEmpty()) {
            // The folder that was checked has been emptied where it went.
            QCOMPARE(listTree(aside), QStringList());
        } else {
            QCOMPARE(ui.shown.last(), QStringLiteral("message|Uninstall|") + kSuccess +
                                          QStringLiteral("\n\nLumisage did not install these or "
                                                         "they were changed since, so they stay "
                                                         "in \"%1\":\nFaces")
                                              .arg(QDir::cleanPath(m_install)));
            QCOMPARE(listTree(m_install), QStringList{"Faces"});
        }
    }

    // A failure half way (here a gallery picture that became a folder as it was to be deleted)
    // is reported with the system's reason; the settings, the group and the uninstaller itself
    // stay so that it can be run again.
    void failureKeepsSettingsGroupAndUninstaller()
    {
        m_env.whileRemoving = [&](const QString& path) {
            if (path != QLatin1String("Preview/0001.jpg"))
                return;
            QVERIFY(QFile::remove(m_install + path));
            QVERIFY(touch(m_install + path + QStringLiteral("/inside.jpg")));
        };
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        QCOMPARE(ui.shown.size(), 2);
        QVERIFY2(ui.shown.last().startsWith(QStringLiteral("error|Application Error|")),
                 qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(QStringLiteral("0001.jpg")), qPrintable(ui.shown.last()));
        QVERIFY(QFile::exists(m_install + QStringLiteral("UninstallLumisage")));
        QVERIFY(QFile::exists(m_install + QStringLiteral("Lumisage.manifest")));
        QVERIFY(QFile::exists(m_settings));
        QVERIFY(QFile::exists(m_group + QStringLiteral("/Lumisage.desktop")));
        verifyOutsideIntact();

        // Run again, it finishes the work.
        m_env.whileRemoving = {};
        QVERIFY(QDir(m_install + QStringLiteral("Preview/0001.jpg")).removeRecursively());
        ScriptedUi again;
        QCOMPARE(RunUninstall(m_env, again), 0);
        QVERIFY(!QFileInfo::exists(m_install));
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

    // The group is the folder named exactly "Lumisage" that holds both our menu entries, in the
    // system-wide menu folder first. Nothing else of the menu folders is touched, nor anything
    // a linked group leads to; without a group the run ends quietly.
    void programGroup_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("userGroupGoes");
        QTest::addColumn<bool>("success");
        QTest::newRow("the user's group") << "user" << true << true;
        QTest::newRow("no group") << "none" << false << false;
        QTest::newRow("system-wide group only") << "system" << false << true;
        QTest::newRow("both: the system-wide one goes") << "both" << false << true;
        QTest::newRow("stray entries in the system-wide folder") << "stray" << true << true;
        QTest::newRow("a group linked from elsewhere") << "linked" << true << true;
        QTest::newRow("a folder Lumisage of another program") << "foreign" << false << false;
        QTest::newRow("another installation's group") << "another" << false << false;
    }
    // The running uninstaller looks for its group in the user's own menu folder only: a
    // system-wide group is the system's packages' to remove.
    void systemWideMenuIsNeverLookedIn()
    {
        const UninstallEnvironment environment = UninstallEnvironment::fromSystem();
        QVERIFY(!environment.programsFolders.isEmpty());
        for (const QString& folder : environment.programsFolders)
            QVERIFY2(folder.startsWith(QDir::homePath()) ||
                         !qEnvironmentVariableIsEmpty("XDG_DATA_HOME"),
                     qPrintable(folder));
        QVERIFY(!environment.programsFolders.contains(QStringLiteral("/usr/share/applications")));
    }

    void programGroup()
    {
        QFETCH(QString, case_);
        QFETCH(bool, userGroupGoes);
        QFETCH(bool, success);
        const QString system = m_systemApps + QStringLiteral("/Lumisage");
        const QString elsewhere = m_home + QStringLiteral("/menus/Lumisage");
        QVERIFY(writeGroup(elsewhere, m_install));
        QVERIFY(touch(elsewhere + QStringLiteral("/notes.txt")));
        const QStringList elsewhereBefore = listTree(elsewhere);
        QStringList systemBefore;
        if (case_ == QLatin1String("none")) {
            QVERIFY(QDir(m_group).removeRecursively());
        } else if (case_ == QLatin1String("system") || case_ == QLatin1String("both")) {
            QVERIFY(writeGroup(system, m_install));
            if (case_ == QLatin1String("system"))
                QVERIFY(QDir(m_group).removeRecursively());
        } else if (case_ == QLatin1String("stray")) {
            QVERIFY(touch(m_systemApps + QStringLiteral("/Lumisage.desktop")));
            QVERIFY(touch(m_systemApps + QStringLiteral("/LumisageViewer/viewer.desktop")));
            systemBefore = listTree(m_systemApps);
        } else if (case_ == QLatin1String("linked")) {
            QVERIFY(QDir(m_group).removeRecursively());
            QVERIFY(QFile::link(elsewhere, m_group));
        } else if (case_ == QLatin1String("foreign")) {
            QVERIFY(QFile::remove(m_group + QStringLiteral("/UninstallLumisage.desktop")));
        } else if (case_ == QLatin1String("another")) {
            // The same two names, starting the programs of an installation elsewhere.
            QVERIFY(layOutInstallation(m_outside + QStringLiteral("other/")));
            QVERIFY(writeGroup(m_group, m_outside + QStringLiteral("other/")));
        }
        const QStringList groupBefore = listTree(m_group);

        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown.last() == QStringLiteral("message|Uninstall|") + kSuccess, success);
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo::exists(m_settings));
        QVERIFY(!QFileInfo::exists(system));
        if (userGroupGoes) {
            QVERIFY(!QFileInfo::exists(m_group) && !QFileInfo(m_group).isSymLink());
        } else if (case_ != QLatin1String("none") && case_ != QLatin1String("system")) {
            QCOMPARE(listTree(m_group), groupBefore);
        }
        if (!systemBefore.isEmpty())
            QCOMPARE(listTree(m_systemApps), systemBefore);
        QCOMPARE(listTree(elsewhere), elsewhereBefore);
        QVERIFY(QFile::exists(m_userApps + QStringLiteral("/other-program.desktop")));
        QVERIFY(QFile::exists(m_systemApps + QStringLiteral("/editor.desktop")));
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
        const QString link = m_temp->path() + QStringLiteral("/link");
        QVERIFY(QFile::link(m_outside, link));
        ::DeleteFilesByMask(link, QStringLiteral("*.*"));
        QVERIFY(QFileInfo(link).isSymLink());
        verifyOutsideIntact();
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
