/*
 * Runs the uninstaller, through RunUninstall, on a fake installation below a temporary folder and
 * checks the disk and the boxes it left behind. Before each test the fixture lays out the files
 * and fills m_env with their places; a test then bends the tree or m_env, lets a ScriptedUi answer
 * the question, and compares exit code, recorded boxes and folder listings. Data functions supply
 * rows of situations to the test of the same name, and a row's columns say what the outcome must
 * be. Listings to compare with have to be taken after the situation is set up and before the run.
 */
#include "UninstallFixture.h"

#include <QTest>

using namespace UninstallFixtures;

// A run of the uninstaller on a whole installation: what goes, what stays, the launcher and the
// program group, and a failure half way.
class TestUninstall : public UninstallTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row too, so each row starts from an untouched tree and
    // a new m_env. Changes a test makes to either do not reach the next one.
    void init() { setUpInstallation(); }
    // Restores folder permissions before deleting, which the rows with read-only and closed
    // folders depend on when a run leaves them behind.
    void cleanup() { removeInstallation(); }

    void fullRunRemovesInstallationSettingsAndGroup()
    {
        ScriptedUi ui;
        // Exit code 0 alone proves little, since answering No returns 0 as well. The boxes and the
        // disk show whether the work was done.
        QCOMPARE(RunUninstall(m_env, ui), 0);
        // The whole list is compared, so a box too many or a different order fails as well.
        QCOMPARE(ui.shown,
                 (QStringList{question(), QStringLiteral("message|Uninstall|") + kSuccess}));
        QVERIFY(!QFileInfo::exists(m_install));
        // The folders that held the installation are not ours.
        QVERIFY(QFileInfo(m_home + QStringLiteral("/prefix/lib")).isDir());
        QVERIFY(!QFileInfo::exists(m_settings));
        // Other.conf of another program lies in this folder, so only our own settings file may go.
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
        // The launcher's text is read from the source tree, so this row follows the script as it
        // is there rather than a copy of it.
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
        // The launcher lies outside the installation: from prefix/lib/lumisage/ it is two folders
        // up and then in bin.
        const QString launcher = m_home + QStringLiteral("/prefix/bin/lumisage");
        QVERIFY(touch(launcher, content));
        const QString otherTool = m_home + QStringLiteral("/prefix/bin/other-tool");
        QVERIFY(touch(otherTool));
        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QVERIFY(!QFileInfo::exists(m_install));
        // The installation goes in both rows; only the launcher's fate differs. With removed true
        // the file must not exist, with false it must.
        QCOMPARE(QFileInfo::exists(launcher), !removed);
        QVERIFY(QFileInfo::exists(otherTool));
    }

    void answeringNoChangesNothing()
    {
        const QStringList before = listTree(m_install);
        ScriptedUi ui;
        ui.answer = false;
        // Declining is not an error: the code is 0, and the question is the only box.
        QCOMPARE(RunUninstall(m_env, ui), 0);
        QCOMPARE(ui.shown, QStringList{question()});
        verifyNothingRemoved(before);
    }

    // Odd things inside the installation. What the installation brought and what the program
    // keeps there of the user's goes; whatever else the user put there stays and is named in
    // the message; nothing outside is touched.
    void treeContents_data()
    {
        QTest::addColumn<QString>("kind");
        // The topmost paths that stay, relative to the installation and in the order the message
        // names them. A kept folder is named once, without its contents.
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("read-only installed file") << "readOnlyFile" << QStringList();
        QTest::newRow("read-only folder with a read-only own hairstyle")
            << "readOnlyFolder" << QStringList();
        QTest::newRow("folder without any permission") << "closedFolder" << QStringList();
        QTest::newRow("gallery pictures linked from outside") << "galleryLinks" << QStringList();
        QTest::newRow("files of the user's beside the installation")
            << "userFiles" << QStringList{".hidden", "Faces/notes.txt", "notes.txt"};
        // The file inside is called 0001.jpg, a name that goes when it lies directly in Preview;
        // within a folder of the user's it stays.
        QTest::newRow("a folder of the user's in the gallery")
            << "galleryFolder" << QStringList{"Preview/album"};
        // The name decides here: of the files this row creates, 0007.jpg, 12345.jpg and
        // Long/004.jpg go, while 1.jpg and names that are not plain numbers stay.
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
            // The folder is closed last, as no file could be created in it afterwards. Deleting a
            // file needs write permission on its folder, so the run has to deal with the folder's
            // mode too.
            QVERIFY(setMode(m_install + QStringLiteral("Long"), kReadOnlyFolder));
        } else if (kind == QLatin1String("closedFolder")) {
            QVERIFY(touch(m_install + QStringLiteral("Char/001.jpg")));
            // No permission bits at all: the folder cannot even be listed until its mode is
            // changed.
            QVERIFY(setMode(m_install + QStringLiteral("Char"), {}));
        } else if (kind == QLatin1String("galleryFiles")) {
            for (const char* file :
                 {"Preview/notes.txt", "Preview/photo.png", "Preview/1.jpg", "Long/my photo.jpg",
                  "Preview/0007.jpg", "Preview/12345.jpg", "Long/004.jpg"})
                QVERIFY(touch(m_install + QString::fromLatin1(file)));
        } else if (kind == QLatin1String("galleryLinks")) {
            // A link to a folder under a picture's name. The link must go while the folder it
            // leads to keeps its files, which verifyOutsideIntact() checks at the end.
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
            // The manifest was written at setup with the size of "installed Help/index.html", 25
            // bytes; the new text has 12, so the size no longer matches.
            QVERIFY(touch(m_install + QStringLiteral("Help/index.html"), "my own notes"));
        } else if (kind == QLatin1String("userLinks")) {
            QVERIFY(QFile::link(m_temp->path() + QStringLiteral("/nowhere"),
                                m_install + QStringLiteral("dangling")));
            QVERIFY(
                QFile::link(m_outside + QStringLiteral("sub"), m_install + QStringLiteral("sub")));
        } else if (kind == QLatin1String("deep")) {
            QString path = m_install;
            // Builds level0/level1/ and so on to level39/, with one file at the bottom. The
            // message names level0 alone, but all 40 folders and the file must still be there.
            for (int i = 0; i < 40; ++i) {
                path += QStringLiteral("level%1/").arg(i);
            }
            QVERIFY(touch(path + QStringLiteral("bottom.jpg")));
        } else if (kind == QLatin1String("mountPoint")) {
            // Never entered: another file system is not part of the installation.
            QVERIFY(touch(m_install + QStringLiteral("Preview/mounted/photo.jpg")));
            // An ordinary folder plays the mounted file system: only its entry in driveRoots makes
            // it one.
            m_env.driveRoots =
                QStringList{QStringLiteral("/"),
                            QDir::cleanPath(m_install + QStringLiteral("Preview/mounted"))};
        }
        // Collected before the run, so that it describes what was there and not what the run left.
        QStringList keptTree;
        for (const QString& path : std::as_const(kept)) {
            keptTree << path;
            // Listing a link to a folder would list the folder it leads to, so a link counts as a
            // single entry. For the others, replacing "^" puts the kept path in front: photo.jpg
            // below Preview/mounted becomes Preview/mounted/photo.jpg. A plain file has nothing
            // below it and adds only itself.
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
            // exists() follows links and is false for a dangling one, so a leftover link needs its
            // own check. The path is cleaned of its final slash to ask about the entry itself.
            QVERIFY(!QFileInfo(QDir::cleanPath(m_install)).isSymLink());
        } else {
            // Only what is the user's stays, with the folders that hold it.
            QStringList expected;
            for (const QString& path : std::as_const(keptTree)) {
                // Cuts off the last part until nothing is left: Preview/mounted/photo.jpg gives
                // Preview/mounted, then Preview. These parent folders have to stay because they
                // are not empty.
                for (QString folder = path.section(QLatin1Char('/'), 0, -2); !folder.isEmpty();
                     folder = folder.section(QLatin1Char('/'), 0, -2))
                    expected << folder;
                expected << path;
            }
            // Several kept files share a parent: Preview comes up three times in the galleryFiles
            // row, but a listing has it once.
            expected.removeDuplicates();
            // listTree() sorts folder by folder, the expected list grows in another order; sorting
            // both the same way leaves only the contents to compare.
            std::sort(expected.begin(), expected.end());
            QStringList left = listTree(m_install);
            std::sort(left.begin(), left.end());
            QCOMPARE(left, expected);
        }
        // Files that stay do not count as a failure, so the settings and the group go in every
        // row.
        QVERIFY(!QFileInfo::exists(m_settings));
        QVERIFY(!QFileInfo::exists(m_group));
        verifyOutsideIntact();
    }

    // A failure half way (here a gallery picture that became a folder as it was to be deleted)
    // is reported with the system's reason; the settings, the group and the uninstaller itself
    // stay so that it can be run again.
    void failureKeepsSettingsGroupAndUninstaller()
    {
        // The hook receives paths relative to the installation and acts on one picture only.
        m_env.whileRemoving = [&](const QString& path) {
            if (path != QLatin1String("Preview/0001.jpg"))
                return;
            // A folder with a file in it can be deleted neither as a file nor as an empty folder,
            // so the removal fails whatever the permissions are.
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
        // The obstacle has to be cleared first: a folder in the gallery counts as the user's and
        // would keep the installation folder in place.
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
        // Both menu entries are gone, but the group folder remains for the sake of the folder in
        // it.
        QCOMPARE(listTree(m_group), (QStringList{"Extras", "Extras/Readme.desktop"}));
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo::exists(m_settings));
    }

    // The group is the folder named exactly "Lumisage" that holds both our menu entries, in the
    // system-wide menu folder first. Nothing else of the menu folders is touched, nor anything
    // a linked group leads to; without a group the run ends quietly.
    void programGroup_data()
    {
        // QFETCH takes the column name as the variable name, hence the underscore: case is a
        // keyword.
        QTest::addColumn<QString>("case_");
        // False also covers the rows where the test itself deletes the user's group; the check
        // after the run leaves those out.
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
        // Asks for the real environment of this process, not the fixture's m_env. With
        // XDG_DATA_HOME set the menu folder may lie outside the home, so the check on the home
        // path is then waived.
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
        // A complete group with the right programs, but outside both menu folders. It exists in
        // every row and must come through unchanged, also when the user's group is a link to it.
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
            // Near misses: an entry lying loose in the menu folder, and a folder whose name merely
            // begins with Lumisage.
            QVERIFY(touch(m_systemApps + QStringLiteral("/Lumisage.desktop")));
            QVERIFY(touch(m_systemApps + QStringLiteral("/LumisageViewer/viewer.desktop")));
            // Filled in this row only; an empty list later skips the comparison of the system-wide
            // folder.
            systemBefore = listTree(m_systemApps);
        } else if (case_ == QLatin1String("linked")) {
            // The real folder has to make room, since QFile::link does not replace an existing
            // file or folder.
            QVERIFY(QDir(m_group).removeRecursively());
            QVERIFY(QFile::link(elsewhere, m_group));
        } else if (case_ == QLatin1String("foreign")) {
            // With one of the two entries missing, the folder no longer passes for our group.
            QVERIFY(QFile::remove(m_group + QStringLiteral("/UninstallLumisage.desktop")));
        } else if (case_ == QLatin1String("another")) {
            // The same two names, starting the programs of an installation elsewhere.
            QVERIFY(layOutInstallation(m_outside + QStringLiteral("other/")));
            // Names and layout match our group, only the Exec paths lead elsewhere. The second
            // installation adds files to the outside folder, so the exact listing in
            // verifyOutsideIntact() would not hold in this test.
            QVERIFY(writeGroup(m_group, m_outside + QStringLiteral("other/")));
        }
        const QStringList groupBefore = listTree(m_group);

        ScriptedUi ui;
        QCOMPARE(RunUninstall(m_env, ui), 0);
        // Compared as a truth value, so rows without success require that the last box is anything
        // but the plain success message. The exit code is 0 either way.
        QCOMPARE(ui.shown.last() == QStringLiteral("message|Uninstall|") + kSuccess, success);
        QVERIFY(!QFileInfo::exists(m_install));
        QVERIFY(!QFileInfo::exists(m_settings));
        QVERIFY(!QFileInfo::exists(system));
        if (userGroupGoes) {
            QVERIFY(!QFileInfo::exists(m_group) && !QFileInfo(m_group).isSymLink());
        } else if (case_ != QLatin1String("none") && case_ != QLatin1String("system")) {
            // Reached by the both, foreign and another rows: the user's group must keep every
            // entry, even when a system-wide one was removed in its stead.
            QCOMPARE(listTree(m_group), groupBefore);
        }
        if (!systemBefore.isEmpty())
            QCOMPARE(listTree(m_systemApps), systemBefore);
        QCOMPARE(listTree(elsewhere), elsewhereBefore);
        QVERIFY(QFile::exists(m_userApps + QStringLiteral("/other-program.desktop")));
        QVERIFY(QFile::exists(m_systemApps + QStringLiteral("/editor.desktop")));
    }
};

// No GUI application is created: the boxes go to ScriptedUi, so the test runs without a display.
QTEST_GUILESS_MAIN(TestUninstall)
#include "tst_uninstall.moc"
