/*
 * Runs RunUninstall with a scripted user interface and checks its exit code, the messages it shows
 * and the files left on disk. A test first alters the fixture's installation, its recorded folder
 * or the fields of m_env, and only then calls RunUninstall. The refusal tests that compare
 * listings take them between those two steps, so the test's own changes are not counted as the
 * uninstaller's. A refusal ends with 1. The last test swaps a folder in the middle of a run
 * through the whileRemoving hook, and there the run ends with 0 while the user's folder stays
 * intact.
 */
#include "UninstallFixture.h"

#include <QTest>

using namespace UninstallFixtures;

// What the uninstaller refuses and removes nothing for: a package's installation, a folder that
// is not the recorded installation or not a whole one, and a folder swapped for a link.
class TestUninstallRefusal : public UninstallTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row, not just each function, so a row may
    // spoil its installation or m_env without affecting the next one.
    void init() { setUpInstallation(); }
    void cleanup() { removeInstallation(); }

    // A package's installation is the package manager's to remove: refused before anything is
    // asked, and nothing is touched, the user's settings and menu entries included.
    void packageInstallationIsRefused_data()
    {
        // "kind" picks the branch that sets up the case; "text" is the whole message, with %1 for
        // the folder.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QString package = QStringLiteral(
            "Lumisage in \"%1\" was installed by a package. Remove it with your package manager "
            "(sudo apt remove lumisage). Nothing was removed.");
        // A folder that cannot be written to does not prove that a package put it there, so this
        // text also allows for an installation made for everyone.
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
        // m_install ends with a slash. The package's list, the writability hook and the message
        // all use the folder without it.
        const QString folder = QDir::cleanPath(m_install);
        if (kind == QLatin1String("listed")) {
            // dpkg's list of the package's files: every folder and file on its own line.
            const QString list = m_temp->filePath(QStringLiteral("dpkg/lumisage.list"));
            QVERIFY(touch(list,
                          "/.\n/usr\n" + folder.toUtf8() + "\n" + folder.toUtf8() + "/Lumisage\n"));
            // The first path names a file this test never creates: a missing list must be passed
            // over and the next one still read.
            m_env.packageFileLists = {m_temp->filePath(QStringLiteral("missing.list")), list};
        } else if (kind == QLatin1String("not writable")) {
            // Says no for exactly this spelling of the folder and yes for any other path. The
            // folder is captured by value because m_env outlives this function's locals.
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
        // Comparing the whole list, not just its last entry, proves that the error is the only
        // thing shown and that no question came before it.
        QCOMPARE(ui.shown, QStringList{QStringLiteral("error|Uninstall|") + text.arg(folder)});
        verifyNothingRemoved(before);
    }

    // Nothing removed: a recorded folder that is not the installation this uninstaller lies in,
    // or a folder that is no whole installation. The user is told why and the run ends with 1.
    // In "%own" the reason names the uninstaller's own folder.
    void refusal_data()
    {
        // "case_" picks the branch in refusal(); "reason" is only a fragment that the error must
        // contain, not the full message.
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("reason");
        // Two reasons cover most of the later rows: "elsewhere" when the recorded folder is not
        // the one the uninstaller lies in, "incomplete" when the uninstaller's own folder fails
        // the check of its contents.
        const QString elsewhere = QStringLiteral("must be removed with its own uninstaller");
        // Qt Test calls a _data function before init, so the row's folder is not known yet;
        // refusal() puts it in place of %own.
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
        // A mount point gets the same reason as "/": both count as the root of a file system.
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

    // Sets up one case, records its folder if it has one, and then expects the same outcome for
    // all: exit code 1, an error holding the reason, and unchanged listings.
    void refusal()
    {
        QFETCH(QString, case_);
        QFETCH(QString, reason);

        QString value;
        const QString userFolder = m_home + QStringLiteral("/bin/");
        if (case_ == QLatin1String("missing")) {
            // Written here directly, since value stays null and the shared write after the
            // branches is then skipped.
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
            // The path exists but is a file; it gets the same reason as a folder that is gone.
            value = m_install + QStringLiteral("Lumisage");
        } else if (case_ == QLatin1String("root")) {
            value = QStringLiteral("/");
        } else if (case_ == QLatin1String("mountPoint")) {
            value = m_install;
            // Nothing is really mounted: listing the install folder among the drive roots is
            // enough to make it count as a mount point.
            m_env.driveRoots = QStringList{QStringLiteral("/"), QDir::cleanPath(m_install)};
        } else if (case_ == QLatin1String("home")) {
            // A whole installation is laid out in the home folder and the uninstaller is placed
            // there too, so neither a missing file nor a foreign folder can be the cause of the
            // refusal.
            QVERIFY(layOutInstallation(m_home + QLatin1Char('/')));
            value = m_env.programDir = m_home;
        } else if (case_ == QLatin1String("homeDots")) {
            QVERIFY(layOutInstallation(m_home + QLatin1Char('/')));
            // Three steps up from prefix/lib/lumisage/ lead to the home folder: lib, prefix, home.
            // The recorded text differs from m_home, so comparing the plain strings would miss it.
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
            // The link lies inside the installation, as the folder of the "inside" case does, but
            // the reason expected here is the link itself.
            QVERIFY(QFile::link(m_outside, m_install + QStringLiteral("Preview/link")));
            value = m_install + QStringLiteral("Preview/link");
        } else if (case_ == QLatin1String("inside")) {
            value = m_install + QStringLiteral("Faces");
        } else if (case_ == QLatin1String("copiedProgram")) {
            // Started once from there, the program file records the user's folder.
            QVERIFY(QDir().mkpath(userFolder));
            // programDir still names the real installation, so the recorded folder and the
            // uninstaller's own folder disagree.
            QVERIFY(QFile::copy(m_install + QStringLiteral("Lumisage"),
                                userFolder + QStringLiteral("Lumisage")));
            QVERIFY(touch(userFolder + QStringLiteral("backup.sh")));
            QVERIFY(touch(userFolder + QStringLiteral("Faces/Vessa.eff")));
            value = userFolder;
        } else if (case_ == QLatin1String("stagedTree")) {
            const QString stage = m_home + QStringLiteral("/src/lumisage/build/stage/Lumisage/");
            // The staged tree is a complete installation as well. Being complete is not enough: it
            // must also be the one this uninstaller lies in.
            QVERIFY(layOutInstallation(stage));
            value = stage;
        } else if (case_ == QLatin1String("copiedUninstaller")) {
            // The folder gets the expected program and folder names and the uninstaller is run
            // from it, but there is no Lumisage.manifest. Matching names alone must not let a
            // user's folder be removed.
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
            // The second entry climbs out of the installation through "..". The run has to refuse
            // as a whole, not carry on with the remaining entries.
            QVERIFY(touch(m_install + QStringLiteral("Lumisage.manifest"),
                          "12 Lumisage\n3 ../../../../Pictures/MyFace1.jpg\n"));
        } else if (case_ == QLatin1String("programFolder")) {
            // The file has to go first, since mkpath cannot create a folder under a name that a
            // file holds. Afterwards the name still exists, so a check for mere existence would
            // pass.
            QVERIFY(QFile::remove(m_install + QStringLiteral("UninstallLumisage")));
            QVERIFY(QDir().mkpath(m_install + QStringLiteral("UninstallLumisage")));
        } else if (case_ == QLatin1String("programLink")) {
            const QString moved = m_temp->path() + QStringLiteral("/Lumisage");
            // The program's content is unchanged behind the link, so a check that follows links
            // would find the right size. The link itself has to be noticed.
            QVERIFY(QFile::rename(m_install + QStringLiteral("Lumisage"), moved));
            QVERIFY(QFile::link(moved, m_install + QStringLiteral("Lumisage")));
        } else if (case_ == QLatin1String("programChanged")) {
            // The manifest is left as it was, so the size it gives for Lumisage no longer fits the
            // file.
            QVERIFY(touch(m_install + QStringLiteral("Lumisage"), "another program"));
        } else if (case_ == QLatin1String("noShapes")) {
            QVERIFY(QDir(m_install + QStringLiteral("Shapes")).removeRecursively());
        } else if (case_ == QLatin1String("shapesLink")) {
            QVERIFY(QDir(m_install + QStringLiteral("Shapes")).removeRecursively());
            // The link leads to an existing folder, so a check that follows it would take Shapes
            // as present.
            QVERIFY(QFile::link(m_outside, m_install + QStringLiteral("Shapes")));
        } else if (case_ == QLatin1String("noModelFace")) {
            QVERIFY(QFile::remove(m_install + QStringLiteral("Faces/Grace.eff")));
        }
        // A null value means that the branch spoiled the installation or dealt with the settings
        // itself. Writing it here would overwrite what the "missing" and "empty" cases have set.
        if (!value.isNull())
            writeInstallDir(value);
        // Must come after the branches, as some of them move programDir. The canonical path has
        // links resolved, and it would be empty if the folder did not exist.
        reason.replace(QStringLiteral("%own"), QFileInfo(m_env.programDir).canonicalFilePath());

        // The wider listings of the home and of the whole temporary folder catch a removal outside
        // the installation, such as backup.sh in the user's bin folder.
        const QStringList before = listTree(m_install);
        const QStringList homeBefore = listTree(m_home);
        const QStringList rootBefore = listTree(m_temp->path());
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 1);
        // One entry comes before the error here, unlike the package refusal, where the error
        // stands alone.
        QCOMPARE(ui.shown.size(), 2);
        QVERIFY2(ui.shown.last().startsWith(QStringLiteral("error|Application Error|")),
                 qPrintable(ui.shown.last()));
        QVERIFY2(ui.shown.last().contains(reason), qPrintable(ui.shown.last()));
        QVERIFY2(
            ui.shown.last().contains(QStringLiteral("nothing was removed"), Qt::CaseInsensitive),
            qPrintable(ui.shown.last()));
        QCOMPARE(listTree(m_home), homeBefore);
        QCOMPARE(listTree(m_temp->path()), rootBefore);
        // The "noSettings" case has pointed m_env.settingsFile at a file that does not exist, so
        // it skips this check; the two listings above still cover it.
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
        // Both folders are passed to one arg call, which fills every %1 and %2 in a single pass,
        // so a percent sign in a path is not taken for a placeholder.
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
        // "when" is the path the hook must be called with for the swap to happen, relative to the
        // install folder; empty means the install folder itself.
        QTest::addColumn<QString>("when");
        QTest::newRow("a folder inside, as the walk reaches it") << "Faces";
        QTest::newRow("the install folder, as the walk starts") << "";
    }

    void swappedForALink()
    {
        QFETCH(QString, when);
        const QString swapped = QDir::cleanPath(m_install + when);
        // Outside the installation but still in the temporary folder, so the swap is a plain
        // rename and the folder keeps its contents.
        const QString aside = m_temp->path() + QStringLiteral("/aside");
        // Limits the swap to one time, and shows after the run that the hook was reached at all;
        // without that check the test could pass with nothing swapped.
        bool done = false;
        m_env.whileRemoving = [&](const QString& path) {
            if (path != when || done)
                return;
            done = true;
            // The folder is moved away first because the link needs its name. A failing QVERIFY in
            // here only leaves the lambda: the failure is recorded, but the removal goes on.
            QVERIFY(QFile::rename(swapped, aside));
            QVERIFY(QFile::link(QDir::cleanPath(m_outside + QStringLiteral("Faces")), swapped));
        };
        ScriptedUi ui;
        // Unlike the refusals, a swap during the removal does not fail the run.
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QVERIFY(done);
        // The link stays where it was put, and leads to what it led to.
        QVERIFY(QFileInfo(swapped).isSymLink());
        verifyOutsideIntact();
        if (when.isEmpty()) {
            // The folder that was checked has been emptied where it went.
            QCOMPARE(listTree(aside), QStringList());
        } else {
            // The link now found under Faces is not what was installed, so it is reported as left
            // behind, by its path relative to the install folder.
            QCOMPARE(ui.shown.last(), QStringLiteral("message|Uninstall|") + kSuccess +
                                          QStringLiteral("\n\nLumisage did not install these or "
                                                         "they were changed since, so they stay "
                                                         "in \"%1\":\nFaces")
                                              .arg(QDir::cleanPath(m_install)));
            // Everything else is gone; the install folder itself remains because it still holds
            // the link.
            QCOMPARE(listTree(m_install), QStringList{"Faces"});
        }
    }
};

// No display is needed: ScriptedUi takes the place of windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestUninstallRefusal)
#include "tst_uninstallrefusal.moc"
