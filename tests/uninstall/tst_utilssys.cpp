/*
 * Calls the path and deletion helpers directly on real files in the temporary folder, without an
 * uninstall run around them. DeleteFilesByMask does nothing for a missing folder, whereas
 * DeleteDirectoryTree reports trouble by throwing ESysError with the reason in its message. Mount
 * points reach the tree walk as a list of paths, so a plain folder can stand for a mounted one.
 * Links lead to files or folders outside the one being cleared, which shows whether a deletion
 * went through them.
 */
#include "UninstallFixture.h"

#include <QTest>

using namespace UninstallFixtures;

// The file helpers the uninstaller removes with: trailing separators, deleting by mask, the
// tree walk that never follows a link nor enters a mount point, and the drive roots.
class TestUtilsSys : public UninstallTestCase
{
    Q_OBJECT

private slots:
    void init() { setUpInstallation(); }
    void cleanup() { removeInstallation(); }

    // The separator is "/" whatever the name says, and it is added only where the path does not
    // already end with one.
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
        // An empty path turns into the root folder, so a caller that may hold an empty path has to
        // test for that before adding the separator.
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
        // Even the widest mask leaves the subfolder and its file: the deletion works on one level
        // and takes no folders.
        const QStringList folders{"sub", "sub/inner.desktop"};
        // "*.*" also matches names without a dot, such as "noextension", and hidden files.
        QTest::newRow("every name") << "*.*" << folders;
        // Only notes.txt matches, so everything else stays, the link included.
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
        // On Linux, removing a file depends on the rights to its folder, not on its own mode, so
        // "*.*" is expected to take this one too.
        QVERIFY(setMode(folder + QStringLiteral("/readonly.desktop"), kReadOnlyFile));
        QVERIFY(touch(outside));
        // With "*.*" the link goes but the file it leads to must stay, which the last check
        // confirms.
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

    // When the folder given is itself a link, nothing is deleted: neither the link nor the files
    // behind it.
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
        // The tree is resolved before it is walked, so the path listed as mounted must be
        // canonical too; otherwise a link above the temporary folder would keep the two from
        // matching.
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
        // An error does not mean that nothing was deleted: file.jpg is gone, while the mounted
        // folder and its photo remain.
        QCOMPARE(listTree(tree), (QStringList{"mounted", "mounted/photo.jpg"}));
    }

    void deleteDirectoryTreeRaises_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        // An empty path is an error, not another name for the current folder.
        QTest::newRow("empty") << ""
                               << "No such file or directory";
        QTest::newRow("missing") << "/nonexistent-lumisage-folder"
                                 << "No such file or directory";
        // This row passes the machine's real root, so the refusal has to come before the first
        // deletion.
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
            // what() carries the same text as message(), encoded as UTF-8.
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
        // The walk keeps to the link's target; the installation beside it is untouched.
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
        // "/tmp/.." is resolved to "/" before it is looked up.
        QVERIFY(IsDriveRoot(QStringLiteral("/tmp/.."), roots));
        // The same path is no root when the list holds only "/tmp": the resolved path must itself
        // be listed, and sharing its beginning with an entry is not enough.
        QVERIFY(!IsDriveRoot(QStringLiteral("/tmp/.."), QStringList{QStringLiteral("/tmp")}));
    }
};

QTEST_GUILESS_MAIN(TestUtilsSys)
#include "tst_utilssys.moc"
