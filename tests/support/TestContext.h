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
    std::unique_ptr<QSettings> m_settings;
    AppContext m_context;
};
