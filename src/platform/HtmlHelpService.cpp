/*
 * Turns help requests into page file names and shows them in one reused window, created on the
 * first request. A topic identifier gets .html appended, while a context number is looked up in a
 * table read from contexts.txt in the help folder. Requests that yield no file name show a message
 * in the same window.
 */
#include "HtmlHelpService.h"

#include "HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

HtmlHelpService::HtmlHelpService(const QString& installDir, QWidget* windowParent)
    : m_folder(QDir(installDir).filePath(QStringLiteral("Help"))), m_windowParent(windowParent)
{
}

HtmlHelpService::~HtmlHelpService()
{
    // A window without a parent belongs to the service.
    if (m_window && !m_window->parent())
        delete m_window.data();
}

HelpWindow* HtmlHelpService::ensureWindow()
{
    if (!m_window)
        m_window = new HelpWindow(m_folder, m_windowParent);
    return m_window;
}

void HtmlHelpService::showContents()
{
    ensureWindow()->showContents();
}

void HtmlHelpService::showTopic(const QString& topicId)
{
    // Identifiers name files directly, so only plain names are let through.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // The leading dot test also stops "..", which the pattern alone would accept.
    if (!plain.match(topicId).hasMatch() || topicId.startsWith(QLatin1Char('.'))) {
        ensureWindow()->showMessage(
            QCoreApplication::translate("HelpWindow", "The help topic \"%1\" does not exist.")
                .arg(topicId));
        return;
    }
    ensureWindow()->showPage(topicId + QStringLiteral(".html"));
}

void HtmlHelpService::showContext(int contextNumber)
{
    const QString page = pageForContext(contextNumber);
    if (page.isEmpty()) {
        ensureWindow()->showMessage(
            QCoreApplication::translate("HelpWindow", "There is no help topic for context %1.")
                .arg(contextNumber));
        return;
    }
    ensureWindow()->showPage(page);
}

QString HtmlHelpService::pageForContext(int contextNumber)
{
    loadContexts();
    // An unlisted number gives an empty string, which showContext reports as a missing topic.
    return m_contexts.value(contextNumber);
}

void HtmlHelpService::loadContexts()
{
    if (m_contextsLoaded)
        return;
    // Set before the file is opened, so a failed open leaves the table empty and is not retried.
    m_contextsLoaded = true;
    QFile file(QDir(m_folder).filePath(QStringLiteral("contexts.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    static const QRegularExpression line(
        QStringLiteral("^\\s*(-?\\d+)\\s+([A-Za-z0-9_.-]+\\.html?)\\s*$"));
    while (!file.atEnd()) {
        // The line "9 intro.html # start" is cut at the hash and maps 9 to intro.html; blank or
        // malformed lines are skipped.
        QString text = QString::fromUtf8(file.readLine());
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            text.truncate(hash);
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && !match.captured(2).startsWith(QLatin1Char('.')))
            m_contexts.insert(match.captured(1).toInt(), match.captured(2));
    }
}
