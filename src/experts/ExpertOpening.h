#pragma once

#include "RecentFiles.h"

#include <QObject>
#include <QString>

#include <functional>

struct AppContext;
class QMenu;
class QToolButton;
class QWidget;

// How a photograph comes into an expert besides its Open dialog: from the recent photographs
// under the arrow of its Open button, or dropped on the window. Both open it as Open does,
// through the expert's own opening; a photograph the expert opened joins the recent ones
// (newest first, eight of them, kept in the settings under the expert's own value).
class PhotoOpening : public QObject
{
    Q_OBJECT
public:
    using OpenPhotograph = std::function<bool(const QString& path)>;

    PhotoOpening(AppContext& context, QWidget* window, QToolButton* open, const char* settingsValue,
                 OpenPhotograph openPhotograph);

    // The recent photographs, newest first.
    QStringList recentPhotographs() const;
    // The photograph was opened: it becomes the newest.
    void remember(const QString& path);
    // The folder to start Open's dialog in when the expert has opened nothing yet: the newest
    // photograph's, if it is still there; empty otherwise.
    QString lastFolder() const;
    // Open's drop-down list.
    QMenu* recentMenu() const { return m_menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMenu();
    void openRecent(const QString& path);

    AppContext& m_context;
    QWidget* m_window;
    QString m_value;
    OpenPhotograph m_open;
    QMenu* m_menu;
};
