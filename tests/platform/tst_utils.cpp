/*
 * Checks the file, name and mask helpers, the naming rules of the install directory, a settings
 * file and the random generator. Three of the tests run from tables that a matching _data function
 * fills. The others call the code directly, and those that need a disk put small files into a
 * local QTemporaryDir and look at what is there afterwards. Each such folder goes away with its
 * test, so no test depends on files left by another.
 */
#include "InstallLayout.h"
#include "RandomSource.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates or overwrites a file; the default content makes it one byte long. QVERIFY2 returns only
// from this helper when the open fails, so the calling test is marked as failed but still runs on.
// The data is flushed when f goes out of scope.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content);
}

} // namespace

// Qt Test runs the private slots one after the other. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name without the suffix, which then runs once per
// row. The names given to addColumn must equal the variable names in QFETCH, and the types must
// agree too.
class TestUtils : public QObject
{
    Q_OBJECT
private slots:
    void zeroPad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7 in 3") << "7" << 3 << "007";
        QTest::newRow("1234 in 3 keeps the tail") << "1234" << 3 << "234";
        QTest::newRow("12 in 4") << "12" << 4 << "0012";
        QTest::newRow("empty in 3") << "" << 3 << "000";
        QTest::newRow("width 0") << "5" << 0 << "";
        // Padding stops at 35 zeros, so a width of 40 gives 35 zeros and "5", 36 characters rather
        // than 40.
        QTest::newRow("wider than the padding") << "5" << 40 << QString(35, '0') + "5";
    }
    void zeroPad()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(Utils::ZeroPad(text, width), expected);
    }

    // The base name runs from behind the last folder separator to the last dot, so "a.b.jpg" gives
    // "a.b". A name without a dot gives an empty string, not the whole name.
    void fileBaseName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gallery file") << "/x/Preview/0012.jpg"
                                      << "0012";
        QTest::newRow("two dots") << "a.b.jpg"
                                  << "a.b";
        QTest::newRow("no dot") << "/x/README"
                                << "";
        // Backslash and drive colon end the folder part on every platform, so these rows expect
        // the same result on Linux as on Windows.
        QTest::newRow("backslash folder") << "c:\\Lumisage\\Preview\\0003.jpg"
                                          << "0003";
        QTest::newRow("drive colon") << "c:0004.jpg"
                                     << "0004";
        // The dot belongs to the folder "x.y", not to the file, so the name counts as having none.
        QTest::newRow("dot only in folder") << "/x.y/name"
                                            << "";
    }
    void fileBaseName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Utils::FileBaseName(path), expected);
    }

    void addTrailingBackslash()
    {
        // The string is changed in place. An empty one stays empty, since a lone separator would
        // turn "no folder" into the root folder.
        QString empty;
        Utils::AddTrailingBackslash(empty);
        QCOMPARE(empty, QString());
        QString once = "/tmp/x";
        Utils::AddTrailingBackslash(once);
        QCOMPARE(once, QString("/tmp/x") + QDir::separator());
        // A second call must leave the path alone, so callers need not know whether the separator
        // is already there.
        Utils::AddTrailingBackslash(once);
        QCOMPARE(once, QString("/tmp/x") + QDir::separator());
    }

    void listingAndCounting()
    {
        QTemporaryDir dir;
        const QString d = dir.path() + '/';
        for (const char* name :
             {"010.jpg", "002.jpg", "001.jpg", "B.JPG", "a.jpg", "note.txt", ".hidden.jpg"})
            touch(d + name);
        QVERIFY(QDir(d).mkdir("folder.jpg"));

        // The old entry shows that a successful listing replaces the content of the list instead
        // of adding to it.
        QStringList list{"stale"};
        Utils::ListFiles(d, "*.jpg", true, list);
        // The order ignores case, which puts "a.jpg" before "B.JPG"; a plain byte order would put
        // the capital first. The mask ignores case as well, while the hidden file and the folder
        // named like a picture are left out.
        QCOMPARE(list, QStringList({"001.jpg", "002.jpg", "010.jpg", "a.jpg", "B.JPG"}));
        QCOMPARE(Utils::CountFiles(d, "*.jpg"), 5);
        // The five pictures and note.txt; the hidden file and the folder do not count here either.
        QCOMPARE(Utils::CountFiles(d, "*.*"), 6);
        QCOMPARE(Utils::LastFileName(d, "*.jpg"), QString("B.JPG"));
        // The last name is taken among the matches only: "0*.jpg" leaves 001, 002 and 010.
        QCOMPARE(Utils::LastFileName(d, "0*.jpg"), QString("010.jpg"));
        QCOMPARE(Utils::LastFileName(d, "*.png"), QString());

        // A missing folder: the list keeps its content, counts are 0.
        QStringList kept{"kept"};
        Utils::ListFiles(d + "missing", "*.jpg", true, kept);
        QCOMPARE(kept, QStringList{"kept"});
        QCOMPARE(Utils::CountFiles(d + "missing", "*.jpg"), 0);
        QCOMPARE(Utils::LastFileName(d + "missing", "*.jpg"), QString());

        // Every entry, sub-folders, "." and ".." included.
        const QStringList all = Utils::ListAllEntries(d, "*");
        QVERIFY(all.contains("."));
        QVERIFY(all.contains(".."));
        QVERIFY(all.contains("folder.jpg"));
        QVERIFY(all.contains(".hidden.jpg"));
    }

    void deleteFilesByMask()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        touch(d + "/1.jpg");
        touch(d + "/2.txt");
        touch(d + "/readonly.jpg");
        // On Unix a read-only file can still be removed from a writable folder, so its survival
        // below has to come from DeleteFilesByMask, not from the file system.
        QFile::setPermissions(d + "/readonly.jpg", QFile::ReadOwner);
        QVERIFY(QDir(d).mkpath("sub"));
        touch(d + "/sub/inner.jpg");

        Utils::DeleteFilesByMask(d, "*.jpg");
        QVERIFY(!QFile::exists(d + "/1.jpg"));
        QVERIFY(QFile::exists(d + "/2.txt"));
        QVERIFY(QFile::exists(d + "/readonly.jpg"));

        // The folder is accepted with or without a trailing slash. Even the widest mask stays in
        // the folder itself and leaves sub-folders alone.
        Utils::DeleteFilesByMask(d + "/", "*.*");
        QVERIFY(!QFile::exists(d + "/2.txt"));
        QVERIFY(QFile::exists(d + "/sub/inner.jpg"));
        // Windows refuses to delete a read-only file, so the write permission must be back before
        // the temporary folder is removed.
        QFile::setPermissions(d + "/readonly.jpg", QFile::ReadOwner | QFile::WriteOwner);
    }

    void copyFileData()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, zero and line
        // ends included. A copy that treats the data as text or stops at a zero byte would differ.
        QByteArray content(200000, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        touch(d + "/src.jpg", content);
        // The target exists beforehand, so the copy has to replace its content.
        touch(d + "/dst.jpg", "old and longer than nothing");

        QString error;
        QVERIFY(Utils::CopyFileData(d + "/src.jpg", d + "/dst.jpg", &error));
        QFile dst(d + "/dst.jpg");
        QVERIFY(dst.open(QIODevice::ReadOnly));
        QCOMPARE(dst.readAll(), content);

        // A missing source does nothing and is no error.
        QVERIFY(!Utils::CopyFileData(d + "/none.jpg", d + "/other.jpg", &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(d + "/other.jpg"));

        // An unwritable target reports the reason.
        QVERIFY(!Utils::CopyFileData(d + "/src.jpg", d + "/no/such/folder/x.jpg", &error));
        QVERIFY(!error.isEmpty());
    }

    // A mask has to cover the whole name, ignoring case: "*.jpg" takes "001.JPG" but not
    // "001.jpeg", and each question mark stands for one character.
    void maskMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("matches");
        QTest::newRow("lower") << "001.jpg"
                               << "*.jpg" << true;
        QTest::newRow("upper name") << "001.JPG"
                                    << "*.jpg" << true;
        QTest::newRow("eff any case") << "Vessa.EFF"
                                      << "*.eff" << true;
        QTest::newRow("longer ext") << "001.jpeg"
                                    << "*.jpg" << false;
        // As in DOS and Windows, "*.*" means every name, even one without a dot.
        QTest::newRow("star dot star, no dot") << "README"
                                               << "*.*" << true;
        QTest::newRow("question mark") << "0001.jpg"
                                       << "????.jpg" << true;
    }
    void maskMatching()
    {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, matches);
        QCOMPARE(Utils::MatchesMask(name, mask), matches);
    }

    // The window's desktop id names the menu entry of the installation it runs from: the
    // package's, or the program group an installation of one's own writes (it keeps a list of
    // its files); the tree a build stages is one of those.
    void desktopFileId()
    {
        QTemporaryDir package;
        QVERIFY(package.isValid());
        QCOMPARE(InstallLayout::DesktopFileId(package.path()), QString("com.korvane.Lumisage"));
        QCOMPARE(InstallLayout::DesktopFileId(QString()), QString("com.korvane.Lumisage"));
        // The manifest is created empty: its presence alone switches the id, not its content.
        QFile manifest(package.filePath(InstallLayout::kManifestName));
        QVERIFY(manifest.open(QIODevice::WriteOnly));
        manifest.close();
        QCOMPARE(InstallLayout::DesktopFileId(package.path()), QString("Lumisage-Lumisage"));
        QCOMPARE(InstallLayout::DesktopFileId(package.path() + "/"), QString("Lumisage-Lumisage"));
    }

    // Numbers outside the categories, here 0 and 6, have an empty name, and the folder for 6 falls
    // back to the root as given. A category folder comes without a trailing slash, a program
    // subfolder with one.
    void layout()
    {
        const QString root = "/opt/L/";
        QCOMPARE(InstallLayout::HairCategoryName(4), QString("Char"));
        QCOMPARE(InstallLayout::HairCategoryName(0), QString());
        QCOMPARE(InstallLayout::HairCategoryName(6), QString());
        QCOMPARE(InstallLayout::HairCategoryFolder(root, 1), QString("/opt/L/Short"));
        QCOMPARE(InstallLayout::HairCategoryFolder(root, 6), root);
        QCOMPARE(InstallLayout::ProgramSubfolder(root, "Faces"), QString("/opt/L/Faces/"));
        // The style number is padded to three digits, so 7 becomes "007" and 12 becomes "012".
        QCOMPARE(InstallLayout::HairstyleFileName(root, 3, 7), QString("/opt/L/Long/007.jpg"));
        QCOMPARE(InstallLayout::HairstyleFileName(root, 5, 12), QString("/opt/L/Male/012.jpg"));
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Lumisage.conf");
        {
            // The block ends the life of this object, which writes its values to the file, before
            // the second object opens the same path.
            QSettings s(file, QSettings::IniFormat);
            s.setValue(InstallLayout::kInstallDirValue, "/opt/L/");
            s.setValue(InstallLayout::kFaceFileValue, "/opt/L/Faces/Mine.mff");
        }
        QSettings s(file, QSettings::IniFormat);
        QCOMPARE(s.value(InstallLayout::kInstallDirValue).toString(), QString("/opt/L/"));
        QCOMPARE(s.value(InstallLayout::kFaceFileValue).toString(),
                 QString("/opt/L/Faces/Mine.mff"));
        QCOMPARE(s.value("Absent").toString(), QString());
    }

    void randomSourceIsTheClassicGenerator()
    {
        // x := x * 134775813 + 1; Random(N) = (x * N) >> 32.
        RandomSource r(0);
        QCOMPARE(r.next(100), 0); // x = 1
        // Reading the seed shows the state after the first step, 0 * 134775813 + 1, and must not
        // advance it, or the next value would differ.
        QCOMPARE(r.seed(), 1u);
        // The product needs 64 bits: 134775814 * 65536 is about 8.8e12. Its upper half is
        // 134775814 / 65536 = 2056.5, cut to 2056.
        QCOMPARE(r.next(1u << 16), 2056); // x = 134775814 -> 134775814 * 65536 >> 32
        RandomSource a(12345), b(12345);
        for (int i = 0; i < 100; ++i) {
            const int v = a.next(150);
            QCOMPARE(v, b.next(150));
            // x stays below 2^32, so (x * 150) >> 32 can reach 149 but not 150.
            QVERIFY(v >= 0 && v < 150);
        }
        QCOMPARE(a.next(0), 0);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display and must not
// create widgets. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
