#include "Uninstaller.h"

#include "UtilsSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UninstallLumisage", text);
}

const char* const kOrganisation = "Korvane";
const char* const kApplication = "Lumisage";
const char* const kInstallDirValue = "InstallDir";
const char* const kGroupName = "Lumisage";

std::unique_ptr<QSettings> openSettings(const UninstallEnvironment& environment)
{
    if (environment.settingsFile.isEmpty())
        return std::make_unique<QSettings>(QString::fromLatin1(kOrganisation),
                                           QString::fromLatin1(kApplication));
    return std::make_unique<QSettings>(environment.settingsFile, QSettings::IniFormat);
}

QString readInstallDir(const UninstallEnvironment& environment)
{
    const auto settings = openSettings(environment);
    return settings->value(QString::fromLatin1(kInstallDirValue)).toString();
}

// Removes the settings of Lumisage; the organisation's folder stays. The outcome is not reported.
void removeSettings(const UninstallEnvironment& environment)
{
    QString fileName;
    {
        const auto settings = openSettings(environment);
        fileName = settings->fileName();
#ifdef Q_OS_WIN
        if (environment.settingsFile.isEmpty()) {
            settings->clear();
            return;
        }
#endif
    }
    const QFileInfo info(fileName);
    if (info.isFile() || info.isSymLink())
        QFile::remove(fileName);
}

// The first programs folder that holds an entry named like the program group, or an empty text.
QString findProgramsFolder(const UninstallEnvironment& environment)
{
    const QString pattern = QString::fromLatin1(kGroupName) + QLatin1Char('*');
    for (const QString& folder : environment.programsFolders) {
        if (folder.isEmpty())
            continue;
        const QStringList found =
            QDir(folder).entryList(QStringList{pattern}, QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
        if (!found.isEmpty())
            return folder;
    }
    return QString();
}

// The launcher a desktop installation puts beside PREFIX/lib/lumisage: PREFIX/bin/lumisage, when
// it is our launcher script (a file of the same name that is anything else is not ours).
QString launcherOf(const QString& installDir)
{
    const QString folder = QFileInfo(installDir).canonicalFilePath();
    QDir dir(folder);
    if (dir.dirName() != QLatin1String("lumisage") || !dir.cdUp() ||
        dir.dirName() != QLatin1String("lib") || !dir.cdUp())
        return QString();
    const QString launcher = dir.filePath(QStringLiteral("bin/lumisage"));
    const QFileInfo info(launcher);
    if (!info.isFile() || info.isSymLink() || info.size() > 4096)
        return QString();
    QFile file(launcher);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = file.readAll();
    return text.startsWith("#!/bin/sh\n# Starts Lumisage from its install directory") &&
                   text.contains("/../lib/lumisage/Lumisage")
               ? launcher
               : QString();
}

bool isSameOrInside(const QString& inner, const QString& outer)
{
    return inner == outer || inner.startsWith(AddTrailingBackslash(outer));
}

} // namespace

UninstallEnvironment UninstallEnvironment::fromSystem()
{
    UninstallEnvironment environment;
    environment.homeDir = QDir::homePath();
#ifdef Q_OS_WIN
    environment.programFileName = QStringLiteral("Lumisage.exe");
    environment.programsFolders << QStandardPaths::writableLocation(
        QStandardPaths::ApplicationsLocation);
#else
    environment.programFileName = QStringLiteral("Lumisage");
    // The system-wide menu folder comes first, as the common program groups always have.
    environment.programsFolders << QStringLiteral("/usr/share/applications")
                                << QStandardPaths::writableLocation(
                                       QStandardPaths::ApplicationsLocation);
#endif
    return environment;
}

QString InstallationRefusal(const QString& path, const UninstallEnvironment& environment,
                            const QStringList& driveRoots)
{
    if (path.isEmpty())
        return tr("No installation folder of Lumisage is recorded in the settings, so nothing "
                  "was removed.");

    const QString shown = QDir::toNativeSeparators(path);
    // The program records a full path; anything else would depend on where we were started.
    if (QDir::isRelativePath(path))
        return tr("The installation folder \"%1\" is not a full path, so nothing was removed.")
            .arg(shown);
    const QString folder = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return tr("The installation folder \"%1\" was not found, so nothing was removed.")
            .arg(shown);
    if (IsDriveRoot(folder, driveRoots))
        return tr("\"%1\" is the root of a file system, not an installation folder of Lumisage, "
                  "so nothing was removed.")
            .arg(shown);

    const QString home = QFileInfo(environment.homeDir).canonicalFilePath();
    if (!home.isEmpty() && folder == home)
        return tr("\"%1\" is your home folder, not an installation folder of Lumisage, so "
                  "nothing was removed.")
            .arg(shown);
    if (!home.isEmpty() && isSameOrInside(home, folder))
        return tr("\"%1\" holds your home folder, so it is not an installation folder of "
                  "Lumisage and nothing was removed.")
            .arg(shown);

    const QFileInfo program(AddTrailingBackslash(folder) + environment.programFileName);
    if (!program.isFile() || program.isSymLink())
        return tr("\"%1\" does not hold the Lumisage program, so it is not an installation "
                  "folder of Lumisage and nothing was removed.")
            .arg(shown);
    return QString();
}

int RunUninstall(const UninstallEnvironment& environment, UninstallUi& ui)
{
    const QString caption = tr("Uninstall");
    if (!ui.askYesNo(caption, tr("Are you sure you want to uninstall Lumisage?")))
        return 0;

    const QString installDir = readInstallDir(environment);

    // The tree goes first; when anything about it fails, the settings and the program group
    // stay, so the uninstaller can be run again.
    const QString errorCaption = tr("Application Error");
    try {
        const QStringList driveRoots =
            environment.driveRoots.isEmpty() ? DriveRoots() : environment.driveRoots;
        const QString refusal = InstallationRefusal(installDir, environment, driveRoots);
        if (!refusal.isEmpty()) {
            ui.showError(errorCaption, refusal);
            return 1;
        }
        const QString launcher = launcherOf(installDir);
        DeleteDirectoryTree(installDir, driveRoots);
        // The launcher would only start a program that is gone.
        if (!launcher.isEmpty())
            QFile::remove(launcher);
    } catch (const ESysError& error) {
        ui.showError(errorCaption, error.message());
        return 1;
    }

    removeSettings(environment);

    const QString programs = findProgramsFolder(environment);
    if (programs.isEmpty())
        return 0;
    const QString group = AddTrailingBackslash(programs) + QString::fromLatin1(kGroupName);
    DeleteFilesByMask(group, QStringLiteral("*.*"));
    // A group that still holds folders stays; that is not worth a message.
    QDir().rmdir(group);

    ui.showMessage(caption, tr("The uninstallation is successful"));
    return 0;
}
