// Where the user's own files live: in the install directory of a per-user installation, in the
// user's data folder beside a read-only one.
#include "FilePlaces.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The first tests settle which folder takes the user's files, the later ones which paths follow
// from that choice. Most work on path strings alone; those that touch the disk do so in temporary
// folders.
class TestFilePlaces : public QObject
{
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void folderCheckAsTheUser_data();
    void folderCheckAsTheUser();
    void dataFolderFollowsXdg();
    void folders_data();
    void folders();
    void hairstyleFileFromEitherPlace();
};

void TestFilePlaces::decision_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("per-user installation") << true << "/home/u/.local/share/Lumisage"
                                           << "/opt/lumisage/";
    QTest::newRow("read-only installation") << false << "/home/u/.local/share/Lumisage"
                                            << "/home/u/.local/share/Lumisage/";
    // Without a data folder there is nowhere else to go.
    QTest::newRow("no data folder") << false << ""
                                    << "/opt/lumisage/";
}

void TestFilePlaces::decision()
{
    QFETCH(bool, writable);
    QFETCH(QString, dataFolder);
    QFETCH(QString, expected);
    QStringList asked;
    // The check for write access is passed in as a function, so the row gives the answer and the
    // paths need not exist.
    const QString decided =
        FilePlaces::UserFilesFolder("/opt/lumisage", dataFolder, [&](const QString& folder) {
            asked << folder;
            return writable;
        });
    // Where there is a data folder, the check must be asked exactly once, and with the closing
    // slash already added to the path. Without one the outcome is the same either way, so the test
    // leaves open whether it is asked.
    QCOMPARE(decided, expected);
    if (!dataFolder.isEmpty())
        QCOMPARE(asked, QStringList{"/opt/lumisage/"});
    // The installation is given here without its closing slash and the decided folder with one;
    // apart() must not take that difference for two folders.
    const FilePlaces places("/opt/lumisage", decided);
    QCOMPARE(places.apart(), decided != "/opt/lumisage/");
}

void TestFilePlaces::folderCheckAsTheUser_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writable");
    QTest::newRow("open to everyone") << 0777 << true;
    QTest::newRow("read-only") << 0555 << false;
}

// The system's own check, as an ordinary user (root passes every check, so a test run as root
// does this part as "nobody").
void TestFilePlaces::folderCheckAsTheUser()
{
    QFETCH(int, mode);
    QFETCH(bool, writable);
    QTemporaryDir root;
    // QTemporaryDir makes a folder that only its owner may enter. Each level above the install
    // folder is opened, or another user could not get that far and the mode under test would not
    // decide the result.
    QVERIFY(Unprivileged::openToEveryone(root.path()));
    const QString install = QDir(root.path()).filePath("lib/lumisage");
    QVERIFY(QDir().mkpath(install));
    QVERIFY(Unprivileged::openToEveryone(QDir(root.path()).filePath("lib")));
    // Qt's permission flags hold one hexadecimal digit for each octal one, the owner's twice.
    const int owner = (mode >> 6) & 7, group = (mode >> 3) & 7, other = mode & 7;
    // For example 0555 splits into 5, 5 and 5 and becomes 0x5555, and 0777 becomes 0x7777.
    QVERIFY(QFile::setPermissions(
        install, QFile::Permissions::fromInt(owner << 12 | owner << 8 | group << 4 | other)));
    // Both results are kept outside the block, so that they can be compared after the unprivileged
    // part has ended.
    bool canWrite = false;
    QString decided;
    {
        Unprivileged user;
        if (!user.active())
            QSKIP("running as root without a way to drop the rights");
        canWrite = FilePlaces::CanWriteFolder(install);
        // Called without a check of its own, the decision rests on the real folder. The data
        // folder is only a name here and need not exist.
        decided = FilePlaces::UserFilesFolder(install, "/data/Lumisage");
    }
    // A failing QCOMPARE returns at once, so the owner's rights are put back before the
    // comparisons.
    QFile::setPermissions(install, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(canWrite, writable);
    QCOMPARE(decided, writable ? install + '/' : QString("/data/Lumisage/"));
}

void TestFilePlaces::dataFolderFollowsXdg()
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString folder = FilePlaces::UserDataFolder();
    // The variable is restored before anything is compared, since a failing comparison would
    // return and leave later tests with the temporary path.
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(folder, data.path() + "/Lumisage/");
    // It is made when the first file goes there, not when it is asked for.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestFilePlaces::folders_data()
{
    QTest::addColumn<QString>("userDir");
    QTest::addColumn<QString>("gallery");
    QTest::addColumn<QStringList>("numberedPast");
    QTest::addColumn<QString>("ownFaces");
    QTest::addColumn<QString>("ownHair");
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<bool>("shipped");
    const QString i = "/usr/lib/lumisage/";
    // An empty user folder and one equal to the installation must give the same paths, and each
    // list then holds one folder, not the same one twice.
    QTest::newRow("per-user") << "" << i + "Preview/" << QStringList{i + "Preview/"} << i + "Faces/"
                              << i + "Long" << QStringList{i + "Long"} << false;
    QTest::newRow("per-user, named")
        << i << i + "Preview/" << QStringList{i + "Preview/"} << i + "Faces/" << i + "Long"
        << QStringList{i + "Long"} << false;
    const QString d = "/home/u/.local/share/Lumisage/";
    // The order in the lists counts: gallery numbers look at the user's folder first, the
    // hairstyle catalogue at the installation's first.
    QTest::newRow("read-only") << d << d + "Preview/" << QStringList{d + "Preview/", i + "Preview/"}
                               << d + "Faces/" << d + "Long" << QStringList{i + "Long", d + "Long"}
                               << true;
}

void TestFilePlaces::folders()
{
    QFETCH(QString, userDir);
    QFETCH(QString, gallery);
    QFETCH(QStringList, numberedPast);
    QFETCH(QString, ownFaces);
    QFETCH(QString, ownHair);
    QFETCH(QStringList, catalogue);
    QFETCH(bool, shipped);
    const FilePlaces places("/usr/lib/lumisage", userDir);
    QCOMPARE(places.galleryFolder(), gallery);
    QCOMPARE(places.galleryNumberFolders(), numberedPast);
    QCOMPARE(places.modelFacesFolder(), QString("/usr/lib/lumisage/Faces/"));
    QCOMPARE(places.userFacesFolder(), ownFaces);
    QCOMPARE(places.hairFolder(3), QString("/usr/lib/lumisage/Long"));
    QCOMPARE(places.userHairFolder(3), ownHair);
    QCOMPARE(places.hairFolders(3), catalogue);
    // A folder typed in instead of a category is only the installation's.
    QCOMPARE(places.hairFolders(0), QStringList{"/usr/lib/lumisage/"});
    // A file counts as shipped only when the user's folder is apart. In the per-user rows the very
    // same path is not shipped.
    QCOMPARE(places.isShipped("/usr/lib/lumisage/Long/001.jpg"), shipped);
    QVERIFY(!places.isShipped(ownHair + "/003.jpg"));
    QVERIFY(!places.isShipped("/home/u/Pictures/001.jpg"));
}

void TestFilePlaces::hairstyleFileFromEitherPlace()
{
    QTemporaryDir root;
    const QString install = root.filePath("install/");
    const QString data = root.filePath("data/");
    // The files stay empty because only their presence matters: number 0 exists in the
    // installation alone, number 1 in the data folder alone.
    for (const QString& file : {install + "Short/000.jpg", data + "Short/001.jpg"}) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const FilePlaces apart(install, data);
    // Category 1 is the Short folder, and the file number is padded to three digits, so 0 becomes
    // 000.jpg.
    QCOMPARE(apart.hairstyleFile(1, 0), install + "Short/000.jpg");
    QCOMPARE(apart.hairstyleFile(1, 1), data + "Short/001.jpg");
    // Where neither holds it, the installation's place, which the caller then cannot read.
    QCOMPARE(apart.hairstyleFile(1, 2), install + "Short/002.jpg");
    // With a single folder there is no second place to look, so number 1 resolves to the
    // installation although the file exists only under data.
    const FilePlaces together(install);
    QCOMPARE(together.hairstyleFile(1, 1), install + "Short/001.jpg");
}

// Nothing here draws or opens a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestFilePlaces)
#include "tst_fileplaces.moc"
