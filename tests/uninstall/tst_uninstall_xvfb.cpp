// The installed programs in a real X session: install into a temporary prefix and home, start
// Lumisage from there and from a copy of its program file, start UninstallLumisage, answer its
// boxes with the keyboard and check what went and what stayed.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kProcessTimeoutMs = 120000;
constexpr int kWindowTimeoutMs = 60000;

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (process.waitForFinished(kProcessTimeoutMs) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = process.readAll();
    return result;
}

// The ids of the visible windows titled exactly Title.
QStringList visibleWindows(const QString& title)
{
    const Run found = run(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
    return QString::fromLatin1(found.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool pressKey(const QString& window, const QString& key)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})
                   .exitCode == 0 &&
           run(QStringLiteral("xdotool"), {QStringLiteral("key"), key}).exitCode == 0;
}

// Every file and folder below Root, as paths relative to it (symbolic links not followed).
QStringList listTree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(root.size());
    out.sort();
    return out;
}

// The installation's list of files: path and size of each.
QMap<QString, qint64> readManifest(const QString& installDir)
{
    QMap<QString, qint64> listed;
    QFile file(installDir + QStringLiteral("Lumisage.manifest"));
    if (!file.open(QIODevice::ReadOnly))
        return listed;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype blank = line.indexOf(' ');
        listed.insert(QString::fromUtf8(line.mid(blank + 1)), line.left(blank).toLongLong());
    }
    return listed;
}

// Starts Program, waits until it shows a window and ends it as the desktop's log-out does
// (SIGTERM), at once: the program must end normally and keep what it writes on the way out.
bool startAndEnd(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.start(program, QStringList());
    if (!process.waitForStarted())
        return false;
    const QString pid = QString::number(process.processId());
    bool shown = false;
    QElapsedTimer timer;
    timer.start();
    while (!shown && timer.elapsed() < kWindowTimeoutMs && process.state() == QProcess::Running) {
        shown = !run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), pid})
                     .output.trimmed()
                     .isEmpty();
        if (!shown)
            QTest::qWait(200);
    }
    process.terminate();
    if (!process.waitForFinished(kProcessTimeoutMs))
        process.kill();
    process.waitForFinished();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("%s did not end normally on SIGTERM", qPrintable(program));
    return shown && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString recordedInstallDir(const QString& settingsFile)
{
    return QSettings(settingsFile, QSettings::IniFormat)
        .value(QStringLiteral("InstallDir"))
        .toString();
}

} // namespace

class TestUninstallXvfb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X server (run under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
    }

    // The real programs as a user meets them: Lumisage installed, started once, then a copy of
    // its program file started from a folder of the user's, then the installed uninstaller
    // answered Yes from the keyboard. The installation goes, with the user's gallery, faces and
    // hairstyles in it; the user's folder, the user's other files and the exported picture stay.
    void installedUninstallerRemovesOnlyItsInstallation()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString root = QFileInfo(temp.path()).canonicalFilePath();
        const QString home = root + QStringLiteral("/home");
        const QString prefix = root + QStringLiteral("/prefix");
        const QString installDir = prefix + QStringLiteral("/lib/lumisage/");
        const QString configDir = home + QStringLiteral("/.config");
        const QString dataDir = home + QStringLiteral("/.local/share");
        const QString group = dataDir + QStringLiteral("/applications/Lumisage");
        const QString userFolder = home + QStringLiteral("/bin/");
        QVERIFY(QDir().mkpath(configDir));
        QVERIFY(QDir().mkpath(dataDir + QStringLiteral("/applications")));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataDir);
        // The sanitizer options of the suite stay, the leak check with them: the installed
        // program and its uninstaller must end without a leak too.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

        const Run install = run(QStringLiteral(LUMISAGE_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(LUMISAGE_BINARY_DIR),
                                 QStringLiteral("--prefix"), prefix},
                                environment);
        QVERIFY2(install.exitCode == 0, install.output.constData());
        QVERIFY(QFileInfo(installDir + QStringLiteral("UninstallLumisage")).isExecutable());
        QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/lumisage")).isExecutable());
        QVERIFY(QFileInfo::exists(group + QStringLiteral("/UninstallLumisage.desktop")));
        // The program's entry has the id its window gives the desktop ("Lumisage-Lumisage").
        QVERIFY(QFileInfo::exists(group + QStringLiteral("/Lumisage.desktop")));

        // The list of installed files names every file installed, with its size.
        const QMap<QString, qint64> listed = readManifest(installDir);
        QStringList installed;
        for (const QString& path : listTree(installDir)) {
            if (QFileInfo(installDir + path).isFile() && path != QLatin1String("Lumisage.manifest"))
                installed << path;
        }
        QCOMPARE(listed.keys(), installed);
        for (auto it = listed.cbegin(); it != listed.cend(); ++it)
            QCOMPARE(QFileInfo(installDir + it.key()).size(), it.value());

        // Started from its installation, Lumisage records it ...
        const QString settingsFile = configDir + QStringLiteral("/Korvane/Lumisage.conf");
        QVERIFY(startAndEnd(installDir + QStringLiteral("Lumisage"), environment));
        QCOMPARE(recordedInstallDir(settingsFile), installDir);
        // ... and a copy of its program file in a folder of the user's records nothing.
        QVERIFY(QDir().mkpath(userFolder));
        QVERIFY(QFile::copy(installDir + QStringLiteral("Lumisage"),
                            userFolder + QStringLiteral("Lumisage")));
        for (const char* file : {"backup.sh", "notes.txt"}) {
            QFile note(userFolder + QString::fromLatin1(file));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write("the user's own\n");
        }
        QVERIFY(startAndEnd(userFolder + QStringLiteral("Lumisage"), environment));
        QCOMPARE(recordedInstallDir(settingsFile), installDir);
        const QStringList userFiles = listTree(userFolder);

        // What the user made in the installation goes with it; a file of the user's stays.
        for (const char* file : {"Preview/0001.jpg", "Faces/Mine.mff", "Short/999.jpg"})
            QVERIFY(QFile::copy(QStringLiteral(LUMISAGE_FIXTURES "/gradient.jpg"),
                                installDir + QString::fromLatin1(file)));
        QVERIFY(QFile::copy(QStringLiteral(LUMISAGE_FIXTURES "/gradient.jpg"),
                            installDir + QStringLiteral("kept.jpg")));
        const QString otherSettings = configDir + QStringLiteral("/Korvane/Other.conf");
        {
            QFile other(otherSettings);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("[General]\nkept=true\n");
        }
        const QString exported = home + QStringLiteral("/MyFace1.jpg");
        QVERIFY(QFile::copy(QStringLiteral(LUMISAGE_FIXTURES "/gradient.jpg"), exported));

        QProcess uninstaller;
        uninstaller.setProcessEnvironment(environment);
        uninstaller.setProcessChannelMode(QProcess::ForwardedChannels);
        uninstaller.start(installDir + QStringLiteral("UninstallLumisage"), QStringList());
        QVERIFY(uninstaller.waitForStarted());

        // The question; Yes is its default button and answers to its mnemonic.
        QStringList question;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(question = visibleWindows(QStringLiteral("Uninstall"))).isEmpty(), kWindowTimeoutMs);
        QCOMPARE(question.size(), 1);
        QVERIFY(pressKey(question.first(), QStringLiteral("y")));

        // The success message comes in a new box once the installation is removed.
        QStringList message;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                message = visibleWindows(QStringLiteral("Uninstall"));
                message.removeAll(question.first());
                return !message.isEmpty();
            }(),
            kWindowTimeoutMs);
        QVERIFY(pressKey(message.first(), QStringLiteral("Return")));

        QVERIFY(uninstaller.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(uninstaller.exitStatus(), QProcess::NormalExit);
        QCOMPARE(uninstaller.exitCode(), 0);

        QCOMPARE(listTree(installDir), QStringList{"kept.jpg"});
        QCOMPARE(listTree(userFolder), userFiles);
        QVERIFY(QFileInfo(prefix + QStringLiteral("/lib")).isDir());
        QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/bin/lumisage")));
        QVERIFY(!QFileInfo::exists(settingsFile));
        QVERIFY(QFileInfo::exists(otherSettings));
        QVERIFY(!QFileInfo::exists(group));
        QVERIFY(QFileInfo(dataDir + QStringLiteral("/applications")).isDir());
        QVERIFY(QFileInfo::exists(exported));
    }
};

QTEST_GUILESS_MAIN(TestUninstallXvfb)
#include "tst_uninstall_xvfb.moc"
