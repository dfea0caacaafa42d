/*
 * Keeps a list of recent files in the settings alone: each change reads the list through files(),
 * alters the copy and writes it back whole through store(). No list is held in the object, and the
 * settings object is only borrowed, so it must outlive this one.
 */
#include "RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <utility>

namespace {

QString absolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(QSettings* settings, QString value, int limit)
    : m_settings(settings), m_value(std::move(value)), m_limit(limit)
{
}

QStringList RecentFiles::files() const
{
    if (!m_settings)
        return {};
    QStringList files;
    // A list edited by hand may hold empty lines, repeats and more than the limit.
    for (const QString& file : m_settings->value(m_value).toStringList())
        if (!file.isEmpty() && !files.contains(file) && files.size() < m_limit)
            files.append(file);
    return files;
}

void RecentFiles::add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString file = absolute(path);
    QStringList files = this->files();
    files.removeAll(file);
    files.prepend(file);
    store(files.mid(0, m_limit));
}

void RecentFiles::remove(const QString& path)
{
    QStringList files = this->files();
    // Both spellings are removed, so an entry that was not stored as a clean absolute path can go
    // too. Without a match nothing is written.
    if (files.removeAll(path) + files.removeAll(absolute(path)) > 0)
        store(files);
}

void RecentFiles::clear()
{
    store({});
}

void RecentFiles::store(const QStringList& files)
{
    if (!m_settings)
        return;
    if (files.isEmpty())
        m_settings->remove(m_value);
    else
        m_settings->setValue(m_value, files);
    // Writes the change out now rather than at some later time.
    m_settings->sync();
}
