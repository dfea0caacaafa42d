#pragma once

#include "AppContext.h"
#include "CursorTable.h"
#include "RandomSource.h"
#include "TestDoubles.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A context object for tests: a fresh temporary install directory, an INI settings file of
// its own, scripted dialogs and modal runs, recording help and web opener, PDF printers and a
// random source with a fixed seed. Everything goes away with the object.
class TestContext
{
public:
    explicit TestContext(uint32_t randomSeed = 1);
    ~TestContext();
    TestContext(const TestContext&) = delete;
    TestContext& operator=(const TestContext&) = delete;

    AppContext& context() { return m_context; }
    operator AppContext&() { return m_context; }

    bool isValid() const { return m_root.isValid(); }
    // The install directory, with a trailing separator.
    QString installDir() const { return m_context.installDir; }
    // A path below the install directory.
    QString path(const QString& relative) const;
    // A folder outside the install directory for files a test makes (exports, prints).
    QString scratchDir() const;

    // Helpers for preparing the install directory; they create missing parent folders.
    bool makeDir(const QString& relative) const;
    bool writeFile(const QString& relative, const QByteArray& bytes) const;
    bool copyFile(const QString& source, const QString& relative) const;

    // Makes the install directory and everything below it read-only, as a package's
    // installation is to its users, and gives the context a data folder of its own for the
    // user's files, as the program decides at start (FilePlaces). Fill the install directory
    // first. Root writes into read-only folders all the same, so the decision looks at the
    // permission bits here, and a test checks what lands in the install directory rather than
    // waiting for a write to fail.
    bool makeInstallReadOnly();
    // The user's data folder of that read-only installation, with a trailing separator.
    QString dataDir() const;
    // A path below the data folder.
    QString dataPath(const QString& relative) const;

    QSettings& settings() { return *m_settings; }
    QString settingsFile() const;

    ScriptedDialogService dialogs;
    ScriptedModalRunner modal;
    RecordingHelpService help;
    RecordingWebOpener web;
    PdfPrinterFactory printers;
    FixedRandomSource random;
    CursorTable cursors;

private:
    QTemporaryDir m_root;
    bool m_readOnly = false;
    std::unique_ptr<QSettings> m_settings;
    AppContext m_context;
};
