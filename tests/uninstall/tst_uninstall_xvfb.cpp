// The installed uninstaller in a real X session: install into a temporary prefix and home,
// record the install directory as the program does, start UninstallLumisage, answer its boxes
// with the keyboard and check that the installation, the settings and the menu group are gone.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kProcessTimeoutMs = 120000;
constexpr int kWindowTimeoutMs = 30000;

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

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info(source);
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFileInfo::exists(target) && !QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

bool writeDesktopEntry(const QString& path, const QString& name, const QString& exec)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
                   .arg(name, exec)
                   .toUtf8());
    return true;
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

    void installedUninstallerRemovesEverything()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString home = temp.filePath(QStringLiteral("home"));
        const QString prefix = temp.filePath(QStringLiteral("prefix"));
        const QString installDir = prefix + QStringLiteral("/lib/lumisage/");
        const QString configDir = home + QStringLiteral("/.config");
        const QString dataDir = home + QStringLiteral("/.local/share");
        const QString group = dataDir + QStringLiteral("/applications/Lumisage");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(configDir));
        QVERIFY(QDir().mkpath(dataDir + QStringLiteral("/applications")));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataDir);
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

        const Run install = run(QStringLiteral(LUMISAGE_CMAKE_COMMAND),
                                {QStringLiteral("--install"), QStringLiteral(LUMISAGE_BINARY_DIR),
                                 QStringLiteral("--prefix"), prefix},
                                environment);
        QVERIFY2(install.exitCode == 0, install.output.constData());
        QVERIFY(QFileInfo(installDir + QStringLiteral("UninstallLumisage")).isExecutable());
        QVERIFY(QFileInfo(prefix + QStringLiteral("/bin/lumisage")).isExecutable());

        // Whatever the installation rules do not lay out yet comes from the staged tree and a
        // menu group made here, as the desktop installation makes it.
        QVERIFY(copyTree(QStringLiteral(LUMISAGE_STAGE_DIR), installDir));
        if (!QFileInfo::exists(group)) {
            QVERIFY(QDir().mkpath(group));
            QVERIFY(writeDesktopEntry(group + QStringLiteral("/Lumisage.desktop"),
                                      QStringLiteral("Lumisage"),
                                      installDir + QStringLiteral("Lumisage")));
            QVERIFY(writeDesktopEntry(group + QStringLiteral("/UninstallLumisage.desktop"),
                                      QStringLiteral("Uninstall Lumisage"),
                                      installDir + QStringLiteral("UninstallLumisage")));
        }
        QVERIFY(QFileInfo(installDir + QStringLiteral("Lumisage")).isFile());

        // The program records its install directory when it starts.
        const QString settingsFile = configDir + QStringLiteral("/Korvane/Lumisage.conf");
        {
            QSettings settings(settingsFile, QSettings::IniFormat);
            settings.setValue(QStringLiteral("InstallDir"), installDir);
            settings.setValue(QStringLiteral("FaceFile"),
                              installDir + QStringLiteral("Faces/Vessa.eff"));
        }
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

        // The success message comes in a new box once everything is removed.
        QStringList message;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                message = visibleWindows(QStringLiteral("Uninstall"));
                message.removeAll(question.first());
                return !message.isEmpty();
            }(),
            kWindowTimeoutMs);
        QVERIFY(!QFileInfo::exists(installDir));
        QVERIFY(pressKey(message.first(), QStringLiteral("Return")));

        QVERIFY(uninstaller.waitForFinished(kProcessTimeoutMs));
        QCOMPARE(uninstaller.exitStatus(), QProcess::NormalExit);
        QCOMPARE(uninstaller.exitCode(), 0);

        QVERIFY(!QFileInfo::exists(installDir));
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
