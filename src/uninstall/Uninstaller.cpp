#include "Uninstaller.h"

#include "ManifestFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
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
const char* const kGroupEntries[] = {"Lumisage.desktop", "UninstallLumisage.desktop"};

// The list of the installed files with their sizes that the installation writes beside them.
const char* const kManifestName = "Lumisage.manifest";
// The list of a real installation is a few hundred lines.
constexpr qint64 kManifestLimit = 4 * 1024 * 1024;

// The folders every installation holds. The program fills "Preview" (the gallery) itself.
const char* const kPreviewFolder = "Preview";
const char* const kFacesFolder = "Faces";
const char* const kCategoryFolders[] = {"Short", "Medium", "Long", "Char", "Male"};
const char* const kDataFolders[] = {"Faces",  "Shapes", "Help", "Short",
                                    "Medium", "Long",   "Char", "Male"};

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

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

// True when Group (a folder, or a link to one) holds both menu entries of Lumisage.
// The program an entry's Exec line starts: its first word, or the quoted path with the
// desktop-entry escapes undone; empty when the entry has none.
QString execProgram(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return QString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("Exec=")))
            continue;
        const QString command = line.mid(5).trimmed();
        if (!command.startsWith(QLatin1Char('"')))
            return command.section(QLatin1Char(' '), 0, 0);
        QString path;
        for (qsizetype i = 1; i < command.size(); ++i) {
            const QChar c = command.at(i);
            if (c == QLatin1Char('\\') && i + 1 < command.size()) {
                path += command.at(++i);
                continue;
            }
            if (c == QLatin1Char('"'))
                return path;
            path += c;
        }
        return QString();
    }
    return QString();
}

// Whether Group holds our two menu entries, each starting the program of its name in this
// installation: a group of the same name that belongs to another installation stays.
bool holdsOurEntries(const QString& group, const UninstallEnvironment& environment)
{
    const QString installDir = QFileInfo(environment.programDir).canonicalFilePath();
    const QString programs[] = {environment.programFileName, environment.uninstallerFileName};
    for (int i = 0; i < 2; ++i) {
        const QFileInfo info(group + QLatin1Char('/') + QString::fromLatin1(kGroupEntries[i]));
        if (!(info.exists() || info.isSymLink()) || info.isDir())
            return false;
        const QString started = QFileInfo(execProgram(info.filePath())).canonicalFilePath();
        if (installDir.isEmpty() || started.isEmpty() ||
            started != QFileInfo(installDir + QLatin1Char('/') + programs[i]).canonicalFilePath())
            return false;
    }
    return true;
}

// The program group of Lumisage: the entry named exactly "Lumisage" in the first programs folder
// where it is a folder (or a link to one) holding both our menu entries, pointing at this
// installation; an empty text when no programs folder has one. Other entries of the programs
// folders do not count.
QString findProgramGroup(const UninstallEnvironment& environment)
{
    for (const QString& folder : environment.programsFolders) {
        if (folder.isEmpty())
            continue;
        const QString group = AddTrailingBackslash(folder) + QString::fromLatin1(kGroupName);
        if (QFileInfo(group).isDir() && holdsOurEntries(group, environment))
            return group;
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

// Why the recorded install directory InstallDir may not be removed by the uninstaller whose own
// folder is OwnDir (resolved), or an empty text when it may. Nothing is touched.
QString pathRefusal(const QString& installDir, const QString& ownDir,
                    const UninstallEnvironment& environment, const QStringList& driveRoots)
{
    if (installDir.isEmpty())
        return tr("No installation folder of Lumisage is recorded in the settings, so nothing "
                  "was removed.");

    const QString recorded = shown(installDir);
    // The program records a full path; anything else would depend on where we were started.
    if (QDir::isRelativePath(installDir))
        return tr("The installation folder \"%1\" is not a full path, so nothing was removed.")
            .arg(recorded);
    // The program records its folder with every link resolved: a link in its place now leads
    // somewhere else than what was installed.
    if (QFileInfo(QDir::cleanPath(installDir)).isSymLink())
        return tr("The installation folder \"%1\" is a symbolic link, not the folder of an "
                  "installation, so nothing was removed.")
            .arg(recorded);
    const QString folder = QFileInfo(installDir).canonicalFilePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return tr("The installation folder \"%1\" was not found, so nothing was removed.")
            .arg(recorded);
    if (IsDriveRoot(folder, driveRoots))
        return tr("\"%1\" is the root of a file system, not an installation folder of Lumisage, "
                  "so nothing was removed.")
            .arg(recorded);

    const QString home = QFileInfo(environment.homeDir).canonicalFilePath();
    if (!home.isEmpty() && folder == home)
        return tr("\"%1\" is your home folder, not an installation folder of Lumisage, so "
                  "nothing was removed.")
            .arg(recorded);
    if (!home.isEmpty() && isSameOrInside(home, folder))
        return tr("\"%1\" holds your home folder, so it is not an installation folder of "
                  "Lumisage and nothing was removed.")
            .arg(recorded);

    // Each installation is removed by the uninstaller that lies in it, and only then.
    if (folder != ownDir)
        return tr("The settings name the installation of Lumisage in \"%1\", but this "
                  "uninstaller belongs to the installation in \"%2\". The installation in "
                  "\"%1\" must be removed with its own uninstaller. To remove the one in \"%2\", "
                  "start its Lumisage once and run this uninstaller again. Nothing was removed.")
            .arg(shown(folder), shown(ownDir));
    return QString();
}

// What an installation holds, read from its list of files, and what of it goes.
class TInstallation
{
public:
    // Reads the list of files in Folder. Why Folder is no whole installation, or an empty text.
    QString read(const TFolder& folder, const UninstallEnvironment& environment)
    {
        const QString manifestName = QString::fromLatin1(kManifestName);
        const std::optional<QByteArray> manifest = folder.readFile(manifestName, kManifestLimit);
        if (!manifest)
            return tr("there is no list of its files, %1").arg(manifestName);
        m_sizes.insert(manifestName, manifest->size());
        const auto entries = ManifestFile::parse(*manifest);
        if (!entries)
            return tr("its list of files, %1, cannot be read").arg(manifestName);
        for (const auto& [path, size] : *entries) {
            m_sizes.insert(path, size);
            for (QString parent = parentOf(path); !parent.isEmpty(); parent = parentOf(parent))
                m_folders.insert(parent);
        }
        m_last = {manifestName, environment.programFileName, environment.uninstallerFileName};

        for (const QString& program :
             {environment.programFileName, environment.uninstallerFileName}) {
            if (!isListedFile(folder, program))
                return tr("the program file %1 is missing or not the one installed").arg(program);
        }
        for (const char* name : kDataFolders) {
            const std::optional<TTreeEntry> found = folder.entry(QString::fromLatin1(name));
            if (!found || found->kind != TTreeEntry::Folder)
                return tr("the folder %1 is missing").arg(QString::fromLatin1(name));
            m_folders.insert(QString::fromLatin1(name));
        }
        m_folders.insert(QString::fromLatin1(kPreviewFolder));
        int modelFaces = 0;
        for (auto it = m_sizes.cbegin(); it != m_sizes.cend(); ++it) {
            if (parentOf(it.key()) == QLatin1String(kFacesFolder) &&
                it.key().endsWith(QLatin1String(".eff"), Qt::CaseInsensitive)) {
                if (!isListedFile(folder, it.key()))
                    return tr("the model face %1 is missing").arg(it.key());
                m_last.insert(it.key());
                ++modelFaces;
            }
        }
        if (modelFaces == 0)
            return tr("it has no model faces");
        return QString();
    }

    // True when the entry at Path goes: the files listed (as listed), what the program itself
    // keeps there of the user's (gallery pictures, own faces, own hairstyles), and the folders
    // that hold them. Everything else is the user's and stays; its folders are never entered.
    bool goes(const QString& path, const TTreeEntry& entry) const
    {
        if (entry.kind == TTreeEntry::Folder)
            return m_folders.contains(path);
        if (entry.kind == TTreeEntry::File && m_sizes.value(path, -1) == entry.size)
            return true;
        if (entry.kind != TTreeEntry::File && entry.kind != TTreeEntry::Link)
            return false;
        const QString parent = parentOf(path);
        // Of the gallery only its numbered pictures ("0001.jpg", ...): anything else there is
        // the user's.
        if (parent == QLatin1String(kPreviewFolder))
            return isNumberedPicture(path.mid(parent.size() + 1), 4);
        if (parent == QLatin1String(kFacesFolder))
            return path.endsWith(QLatin1String(".mff"), Qt::CaseInsensitive);
        for (const char* category : kCategoryFolders) {
            if (parent == QLatin1String(category))
                return isNumberedPicture(path.mid(parent.size() + 1), 3);
        }
        return false;
    }

    // The files that make the folder recognisable as an installation (with its folders); they go
    // last, so that after a failure the uninstaller can still be run again.
    bool isLast(const QString& path) const { return m_last.contains(path); }

private:
    // A picture the program numbers: Digits digits or more, then ".jpg".
    static bool isNumberedPicture(const QString& name, int digits)
    {
        if (!name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            return false;
        const QString number = name.left(name.size() - 4);
        if (number.size() < digits)
            return false;
        for (const QChar c : number)
            if (!c.isDigit() || c.unicode() > '9')
                return false;
        return true;
    }

    static QString parentOf(const QString& path)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : path.left(slash);
    }

    bool isListedFile(const TFolder& folder, const QString& path) const
    {
        const std::optional<TTreeEntry> found = folder.entry(path);
        return m_sizes.contains(path) && found && found->kind == TTreeEntry::File &&
               found->size == m_sizes.value(path);
    }

    QHash<QString, qint64> m_sizes;
    QSet<QString> m_folders;
    QSet<QString> m_last;
};

// True when one of the package manager's file lists names Folder (resolved): the installation
// is the package's.
bool listedByPackage(const QString& folder, const UninstallEnvironment& environment)
{
    for (const QString& list : environment.packageFileLists) {
        QFile file(list);
        // A package's list is some hundreds of lines.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.isEmpty() && QFileInfo(line).canonicalFilePath() == folder)
                return true;
        }
    }
    return false;
}

// Why the installation in Folder (resolved) is not this uninstaller's to remove because a package
// (or whoever installed it for everyone) owns it, or an empty text. Such an installation goes
// with the package manager, which also knows every file it put there; removing it behind the
// manager's back would leave the system's list of packages wrong.
QString packageRefusal(const QString& folder, const UninstallEnvironment& environment)
{
    if (listedByPackage(folder, environment))
        return tr("Lumisage in \"%1\" was installed by a package. Remove it with your package "
                  "manager (sudo apt remove lumisage). Nothing was removed.")
            .arg(shown(folder));
    const bool writable =
        environment.canWrite ? environment.canWrite(folder) : QFileInfo(folder).isWritable();
    if (!writable)
        return tr("Lumisage in \"%1\" was installed by a package or for everyone on this "
                  "computer: you cannot change that folder. Remove it with your package manager "
                  "(sudo apt remove lumisage), or ask whoever installed it. Nothing was removed.")
            .arg(shown(folder));
    return QString();
}

// The success message, and what stayed in the install directory when anything did.
QString successText(const QString& installDir, const QStringList& kept)
{
    QString text = tr("The uninstallation is successful");
    if (kept.isEmpty())
        return text;
    text += QStringLiteral("\n\n") +
            tr("Lumisage did not install these or they were changed since, so they stay in "
               "\"%1\":")
                .arg(shown(installDir));
    constexpr qsizetype kShown = 10;
    for (qsizetype i = 0; i < kept.size() && i < kShown; ++i)
        text += QLatin1Char('\n') + shown(kept[i]);
    if (kept.size() > kShown)
        text += QLatin1Char('\n') + tr("and %1 more").arg(kept.size() - kShown);
    return text;
}

} // namespace

UninstallEnvironment UninstallEnvironment::fromSystem()
{
    UninstallEnvironment environment;
    environment.homeDir = QDir::homePath();
    // The folder of the program file as the system started it, every link resolved.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    environment.programDir = program.isEmpty() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(program).absolutePath();
#ifdef Q_OS_WIN
    environment.programFileName = QStringLiteral("Lumisage.exe");
    environment.uninstallerFileName = QStringLiteral("UninstallLumisage.exe");
    environment.programsFolders << QStandardPaths::writableLocation(
        QStandardPaths::ApplicationsLocation);
#else
    environment.programFileName = QStringLiteral("Lumisage");
    environment.uninstallerFileName = QStringLiteral("UninstallLumisage");
    // Only the user's own menu folder: a system-wide group belongs to the system's packages,
    // which remove their own.
    environment.programsFolders << QStandardPaths::writableLocation(
        QStandardPaths::ApplicationsLocation);
    environment.packageFileLists << QStringLiteral("/var/lib/dpkg/info/lumisage.list");
#endif
    return environment;
}

int RunUninstall(const UninstallEnvironment& environment, UninstallUi& ui)
{
    const QString caption = tr("Uninstall");
    // The installation removed is the one this uninstaller lies in.
    const QString ownDir = QFileInfo(environment.programDir).canonicalFilePath();
    // Its program group is told by its entries naming this installation's programs: found
    // while they are still there.
    const QString ownGroup = findProgramGroup(environment);
    // A package's installation is refused before anything is asked: there is nothing to decide.
    if (!ownDir.isEmpty()) {
        const QString refusal = packageRefusal(ownDir, environment);
        if (!refusal.isEmpty()) {
            ui.showError(caption, refusal);
            return 1;
        }
    }
    QString question = tr("Are you sure you want to uninstall Lumisage?");
    if (!ownDir.isEmpty())
        question += QStringLiteral("\n\n") + shown(ownDir) + QStringLiteral("\n\n") +
                    tr("The gallery pictures and your own faces and hairstyles in this folder go "
                       "with it; files you put there yourself stay.");
    if (!ui.askYesNo(caption, question))
        return 0;

    const QString installDir = readInstallDir(environment);

    // The installation goes first; when anything about it fails, the settings and the program
    // group stay, so the uninstaller can be run again.
    const QString errorCaption = tr("Application Error");
    QStringList kept;
    try {
        const QStringList driveRoots =
            environment.driveRoots.isEmpty() ? DriveRoots() : environment.driveRoots;
        if (ownDir.isEmpty()) {
            ui.showError(errorCaption, tr("The folder of this uninstaller, \"%1\", was not "
                                          "found, so nothing was removed.")
                                           .arg(shown(environment.programDir)));
            return 1;
        }
        QString refusal = pathRefusal(installDir, ownDir, environment, driveRoots);
        if (!refusal.isEmpty()) {
            ui.showError(errorCaption, refusal);
            return 1;
        }
        // From here on the folder is held: what is checked is what is removed.
        TFolder folder(ownDir);
        TInstallation installation;
        refusal = installation.read(folder, environment);
        if (!refusal.isEmpty()) {
            ui.showError(errorCaption, tr("\"%1\" does not hold a complete installation of "
                                          "Lumisage: %2. Nothing was removed.")
                                           .arg(shown(ownDir), refusal));
            return 1;
        }
        const QString launcher = launcherOf(ownDir);
        // First the files, but those that make the folder an installation; then the rest.
        folder.deleteTree(
            driveRoots,
            [&](const QString& path, const TTreeEntry& entry) {
                return installation.goes(path, entry) && !installation.isLast(path);
            },
            environment.whileRemoving, false);
        kept = folder.deleteTree(
            driveRoots,
            [&](const QString& path, const TTreeEntry& entry) {
                return installation.goes(path, entry);
            },
            environment.whileRemoving);
        // The launcher would only start a program that is gone.
        if (!launcher.isEmpty())
            QFile::remove(launcher);
    } catch (const ESysError& error) {
        ui.showError(errorCaption, error.message());
        return 1;
    }

    removeSettings(environment);

    const QString& group = ownGroup;
    if (group.isEmpty())
        return 0;
    if (QFileInfo(group).isSymLink()) {
        // A group linked in from elsewhere: the link goes, what it leads to is not touched.
        QFile::remove(group);
    } else {
        DeleteFilesByMask(group, QStringLiteral("*.*"));
        // A group that still holds folders stays; that is not worth a message.
        QDir().rmdir(group);
    }

    ui.showMessage(caption, successText(ownDir, kept));
    return 0;
}
