/*
 * Feeds photographs into an expert window from a menu of recent files and from files dropped on
 * the window, and passes each path to the callback given by the expert. The list itself lives in
 * the settings and is read again through RecentFiles whenever it is needed, so no copy here can go
 * stale. Opening a path does not record it in this class: the list grows only when remember() is
 * called. Both routes check that the file still exists before the callback runs.
 */
#include "ExpertOpening.h"

#include "AppContext.h"
#include "DialogService.h"
#include "RecentFiles.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// The one local file a drag carries, if it carries exactly one.
QString droppedFile(const QMimeData* data)
{
    // Gives an empty string for no data, for two or more files and for a web address, so callers
    // need only test for empty. Whether the file exists is not checked here.
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return QString();
    return data->urls().first().toLocalFile();
}

} // namespace

// The object is a child of the window it watches and goes away with it. A null button is allowed:
// the menu is then made but hangs on no button, and dropping still works.
PhotoOpening::PhotoOpening(AppContext& context, QWidget* window, QToolButton* open,
                           const char* settingsValue, OpenPhotograph openPhotograph)
    : QObject(window), m_context(context), m_window(window),
      m_value(QString::fromLatin1(settingsValue)), m_open(std::move(openPhotograph))
{
    m_menu = new QMenu(window);
    m_menu->setObjectName(QStringLiteral("MenuRecentPhotos"));
    m_menu->setTitle(tr("Recent photographs"));
    m_menu->setToolTipsVisible(true);
    connect(m_menu, &QMenu::aboutToShow, this, &PhotoOpening::fillMenu);
    fillMenu();
    if (open) {
        // The button opens the dialog; its arrow, the recent photographs.
        open->setMenu(m_menu);
        open->setPopupMode(QToolButton::MenuButtonPopup);
        // Makes room for the arrow, so that the button's picture keeps its width.
        open->setFixedWidth(open->width() + 13);
    }
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList PhotoOpening::recentPhotographs() const
{
    return RecentFiles(m_context.settings, m_value).files();
}

void PhotoOpening::remember(const QString& path)
{
    RecentFiles(m_context.settings, m_value).add(path);
}

// Looks only at the newest photograph: if its folder is gone the result is empty, even when older
// entries have folders that still exist.
QString PhotoOpening::lastFolder() const
{
    const QStringList files = recentPhotographs();
    if (files.isEmpty())
        return {};
    const QString folder = QFileInfo(files.first()).absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

void PhotoOpening::fillMenu()
{
    m_menu->clear();
    const QStringList files = recentPhotographs();
    if (files.isEmpty()) {
        // A disabled line stands in for an empty list, so that the arrow still has something to
        // show.
        m_menu->addAction(tr("No recent photographs"))->setEnabled(false);
        return;
    }
    int number = 0;
    for (const QString& file : files) {
        ++number;
        // The first nine items get their digit as the access key; from 10 on the number is plain,
        // since a key is a single character. An ampersand in a file name is doubled to be shown as
        // itself: "R&D.jpg" in third place becomes "&3 R&&D.jpg".
        const QString caption =
            (number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) +
            QFileInfo(file).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = m_menu->addAction(caption);
        item->setData(file);
        item->setToolTip(QDir::toNativeSeparators(file));
        item->setStatusTip(QDir::toNativeSeparators(file));
        connect(item, &QAction::triggered, this, [this, file] { openRecent(file); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("&Clear the list")), &QAction::triggered, this, [this] {
        RecentFiles(m_context.settings, m_value).clear();
        fillMenu();
    });
}

void PhotoOpening::openRecent(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        // The menu is made anew when it next opens: this item is still being clicked.
        RecentFiles(m_context.settings, m_value).remove(path);
        if (m_context.dialogs)
            m_context.dialogs->error(
                m_window, tr("The photograph \"%1\" no longer exists. It is taken off the recent "
                             "photographs.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_open(path);
}

bool PhotoOpening::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            // Accepting them is what lets the drop follow.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!droppedFile(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty())
                break;
            drop->acceptProposedAction();
            // Opened once the drop is over, so that the drag's source is not kept waiting on a
            // message about the file.
            QTimer::singleShot(0, this, [this, path] {
                if (!QFileInfo(path).isFile()) {
                    if (m_context.dialogs)
                        m_context.dialogs->error(
                            m_window, tr("Cannot open file \"%1\". The file does not exist.")
                                          .arg(QDir::toNativeSeparators(path)));
                    return;
                }
                m_open(path);
            });
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
