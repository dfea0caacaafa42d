#pragma once

#include "HelpService.h"

#include <QHash>
#include <QPointer>
#include <QString>

class HelpWindow;
class QWidget;

// Help from the HTML pages of the install directory's Help/ folder: "index.html" is the
// contents page, each topic identifier has its page "<identifier>.html", and "contexts.txt"
// maps context numbers to pages, one "number page.html" per line ('#' starts a comment).
// One help window is made on the first request and reused.
class HtmlHelpService : public HelpService
{
public:
    explicit HtmlHelpService(const QString& installDir, QWidget* windowParent = nullptr);
    ~HtmlHelpService() override;

    void showContents() override;
    void showTopic(const QString& topicId) override;
    void showContext(int contextNumber) override;

    QString helpFolder() const { return m_folder; }
    // The page a context number leads to, empty when the map does not hold it.
    QString pageForContext(int contextNumber);
    // The window, once a request has made it.
    HelpWindow* window() const { return m_window; }

private:
    HelpWindow* ensureWindow();
    void loadContexts();

    QString m_folder;
    QWidget* m_windowParent = nullptr;
    QPointer<HelpWindow> m_window;
    QHash<int, QString> m_contexts;
    bool m_contextsLoaded = false;
};
