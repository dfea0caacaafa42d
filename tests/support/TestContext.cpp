/*
 * Builds a throwaway application context on disk. One temporary root holds the install directory,
 * a scratch folder and an INI settings file side by side, and the constructor points the context
 * at them and at the public doubles. The file helpers then resolve relative names against the
 * install directory. The context holds bare addresses of this object's members, so it must not be
 * used after the object is gone.
 */
#include "TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestContext::TestContext(uint32_t randomSeed) : random(randomSeed)
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("Lumisage"));
    root.mkpath(QStringLiteral("scratch"));
    printers.setFolder(scratchDir());
    m_settings = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);

    m_context.installDir = root.filePath(QStringLiteral("Lumisage")) + QDir::separator();
    m_context.settings = m_settings.get();
    m_context.dialogs = &dialogs;
    m_context.modal = &modal;
    m_context.help = &help;
    m_context.web = &web;
    m_context.printers = &printers;
    m_context.random = &random;
    m_context.cursors = &cursors;
}

TestContext::~TestContext() = default;

QString TestContext::path(const QString& relative) const
{
    return QDir(m_context.installDir).filePath(relative);
}

QString TestContext::scratchDir() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("scratch"));
}

QString TestContext::settingsFile() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("Lumisage.conf"));
}

bool TestContext::makeDir(const QString& relative) const
{
    return QDir(m_context.installDir).mkpath(relative);
}

bool TestContext::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString target = path(relative);
    // Opening a file for writing does not create missing folders, so the parents come first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool TestContext::copyFile(const QString& source, const QString& relative) const
{
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy refuses to overwrite, so an older target has to go first.
    QFile::remove(target);
    return QFile::copy(source, target);
}
