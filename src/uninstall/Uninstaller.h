#pragma once

#include "UtilsSys.h"

#include <QString>
#include <QStringList>

#include <functional>

// The uninstaller's run, apart from main() so that it can be driven with a temporary settings
// file, a temporary home, a fake installation and scripted answers.

// The message boxes of the uninstaller; none has an owner window.
class UninstallUi
{
public:
    virtual ~UninstallUi() = default;
    // A question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    // A message with an OK button.
    virtual void showMessage(const QString& caption, const QString& text) = 0;
    // The error box that ends the run.
    virtual void showError(const QString& caption, const QString& text) = 0;
};

// Where the uninstaller looks.
struct UninstallEnvironment
{
    // The settings file of "Korvane"/"Lumisage"; empty for the system's own settings store.
    QString settingsFile;
    // The user's home folder; it is never deleted.
    QString homeDir;
    // The folders that may hold the program group "Lumisage", in the order they are tried: the
    // user's applications folder (a system-wide group is never ours to remove).
    QStringList programsFolders;
    // The roots of the file systems; empty to ask the system.
    QStringList driveRoots;
    // The folder of the uninstaller's own program file: the installation it removes.
    QString programDir;
    // The program files every installation holds, beside the list of its files.
    QString programFileName;
    QString uninstallerFileName;
    // Whether the running user may change a folder; empty to ask the system. An installation in
    // a folder the user cannot change belongs to a package (or to whoever installed it for
    // everyone): only the package manager removes it.
    std::function<bool(const QString& folder)> canWrite;
    // The package manager's lists of the files of the package "lumisage" (dpkg's, one path a
    // line); an installation folder that one of them names is the package's.
    QStringList packageFileLists;
    // Called while the installation is removed (see TFolder::deleteTree); the tests change the
    // tree through it.
    TTreeHook whileRemoving;

    // The environment of the running user and program.
    static UninstallEnvironment fromSystem();
};

// Asks, removes the installation, the settings and the program group, and reports. Returns the
// exit code: 0 after a normal run (also when the user answers No), 1 after an error.
int RunUninstall(const UninstallEnvironment& environment, UninstallUi& ui);
