#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QAction;
class QListWidget;
class QListWidgetItem;
class QTextBrowser;

// The program's help viewer: one non-modal window showing the HTML pages of a help folder,
// with back and forward, a contents button and a contents list taken from the links of the
// contents page. Each time it opens it is placed on the screen beside the window that asked for
// help, so that both can be seen and its title bar is within reach; once open it stays where
// the user puts it.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const QString& helpFolder, QWidget* parent = nullptr);

    QString helpFolder() const { return m_folder; }
    // Shows a page of the help folder by its file name and brings the window to the front.
    // A page that does not exist is reported in the window.
    void showPage(const QString& fileName);
    void showContents();
    // Shows a message in place of a page (a topic the help does not hold).
    void showMessage(const QString& text);

    // The page on view, empty while a message is shown.
    QUrl currentPage() const;
    QTextBrowser* browser() const { return m_browser; }
    QListWidget* contentsList() const { return m_contents; }

    static QString contentsPageName() { return QStringLiteral("index.html"); }

private:
    void fillContents();
    void contentsClicked(QListWidgetItem* item);
    void markPageInContents(const QUrl& source);
    void present();
    // Places the window on the screen of Asking, beside it where there is room, and beside the
    // window Asking belongs to as well where there is room for that.
    void placeBeside(const QWidget* asking);
    // Gives the page most of a narrowed window's width.
    void balanceContents();

protected:
    void hideEvent(QHideEvent* event) override;

    QString m_folder;
    QPointer<QWidget> m_owner;
    // The size the window opens at: its first size, or the user's once resized; and the size
    // it was last given to fit beside a window.
    QSize m_size;
    QSize m_fitted;
    QTextBrowser* m_browser = nullptr;
    QListWidget* m_contents = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
};
