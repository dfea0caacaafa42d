#include "HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHideEvent>
#include <QList>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

HelpWindow::HelpWindow(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_folder(helpFolder), m_owner(parent)
{
    setWindowTitle(tr("Lumisage Help"));
    resize(760, 560);
    m_size = size();

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    QAction* contents = toolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           tr("Contents"));

    m_contents = new QListWidget(this);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
    m_browser->setSearchPaths({m_folder});

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 560});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(contents, &QAction::triggered, this, &HelpWindow::showContents);
    connect(m_contents, &QListWidget::itemClicked, this, &HelpWindow::contentsClicked);
    connect(m_contents, &QListWidget::itemActivated, this, &HelpWindow::contentsClicked);
    // The list marks the page on view, however it was reached (a link, Back, a topic).
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::markPageInContents);

    fillContents();
    // Wide enough for every entry, as far as the window allows; longer ones wrap.
    m_contents->setWordWrap(true);
    m_contents->setTextElideMode(Qt::ElideNone);
    int widest = 0;
    for (int i = 0; i < m_contents->count(); ++i)
        widest = std::max(widest,
                          m_contents->fontMetrics().horizontalAdvance(m_contents->item(i)->text()));
    const int listWidth = std::clamp(widest + 2 * m_contents->frameWidth() + 16 +
                                         m_contents->verticalScrollBar()->sizeHint().width(),
                                     160, 320);
    splitter->setSizes({listWidth, width() - listWidth});
}

void HelpWindow::markPageInContents(const QUrl& source)
{
    const QString page = QFileInfo(source.toLocalFile()).fileName();
    const QSignalBlocker blocker(m_contents);
    m_contents->clearSelection();
    m_contents->setCurrentItem(nullptr);
    for (int i = 0; i < m_contents->count(); ++i) {
        QListWidgetItem* item = m_contents->item(i);
        if (!page.isEmpty() &&
            item->data(Qt::UserRole).toString().compare(page, Qt::CaseInsensitive) == 0) {
            m_contents->setCurrentItem(item);
            m_contents->scrollToItem(item);
            break;
        }
    }
}

void HelpWindow::showPage(const QString& fileName)
{
    const QString path = QDir(m_folder).filePath(fileName);
    if (!QFileInfo(path).isFile()) {
        showMessage(tr("The help topic \"%1\" could not be found in %2.")
                        .arg(fileName, QDir::toNativeSeparators(m_folder)));
        return;
    }
    if (m_contents->count() == 0)
        fillContents();
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    present();
}

void HelpWindow::showContents()
{
    showPage(contentsPageName());
}

void HelpWindow::showMessage(const QString& text)
{
    // A message is not a page: the history keeps the pages only.
    m_browser->setSource(QUrl());
    m_browser->setHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    present();
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

void HelpWindow::present()
{
    // Help asked for inside a modal dialog (F1 in an expert) must take input while that dialog
    // runs, so the window belongs to the dialog for the time being.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = nullptr;
    QWidget* owner = modal ? modal : m_owner.data();
    // The window that asked: that dialog, else the active window, else the owner.
    const QWidget* asking = modal;
    if (!asking) {
        const QWidget* active = QApplication::activeWindow();
        asking = active && active != this ? active : owner;
    }
    const bool wasVisible = isVisible();
    if (parentWidget() != owner) {
        const QRect geometry = this->geometry();
        setParent(owner, windowFlags() | Qt::Window);
        setGeometry(geometry);
    }
    if (!wasVisible && asking)
        placeBeside(asking->window());
    show();
    if (!wasVisible)
        balanceContents();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void HelpWindow::placeBeside(const QWidget* asking)
{
    const QScreen* screen = asking->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect askingFrame = asking->frameGeometry();
    // Until it has been shown the window has no frame: it will get one like the asking window's.
    const QRect inner = asking->geometry();
    const QMargins frame(inner.left() - askingFrame.left(), inner.top() - askingFrame.top(),
                         askingFrame.right() - inner.right(),
                         askingFrame.bottom() - inner.bottom());

    // The size the window opens at, within the screen.
    const QSize full = m_size.grownBy(frame).boundedTo(area.size());
    // Narrower rather than over the asking window, down to a width a page can still be read in.
    const int narrowest = std::min(full.width(), 360);
    // Beside the asking window and the one it belongs to, narrower still: a page is better read
    // in a narrow window than beside one window and over the other.
    const int besideBoth = std::min(full.width(), 280);

    // A window that belongs to another (the make-up kit, a dialog) is read beside that one:
    // the help goes clear of them all where the screen has room, else clear of the asking
    // window and over as little of the others as it can.
    QRect group = askingFrame;
    QList<QRect> owners;
    for (const QWidget* owner = asking->parentWidget(); owner;
         owner = owner->window()->parentWidget())
        if (owner->window()->isVisible()) {
            owners.append(owner->window()->frameGeometry());
            group |= owners.last();
        }
    const auto roomBeside = [&](const QRect& beside, bool right) {
        return right ? area.right() - beside.right() : beside.left() - area.left();
    };
    const bool groupFits =
        std::max(roomBeside(group, true), roomBeside(group, false)) >= besideBoth;
    const QRect beside = groupFits ? group : askingFrame;

    // On the screen, the title bar first of all.
    const auto onScreen = [&](QRect r) {
        r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
        r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
        return r;
    };
    const auto at = [&](bool right, int width, bool farEdge) {
        QRect r(QPoint(0, askingFrame.top()), QSize(width, full.height()));
        if (farEdge)
            r.moveLeft(right ? area.right() - width + 1 : area.left());
        else
            r.moveLeft(right ? std::min(beside.right() + 1, area.right() - width + 1)
                             : std::max(beside.left() - width, area.left()));
        return onScreen(r);
    };

    const int rightRoom = roomBeside(beside, true);
    const int leftRoom = roomBeside(beside, false);
    const bool right = rightRoom >= full.width() || rightRoom >= leftRoom;
    const int room = right ? rightRoom : leftRoom;
    // With less room than the narrowest width it lies at the edge of the screen, as little over
    // the asking window as it can.
    QRect placed =
        at(right,
           room < full.width() ? std::max(room, groupFits ? besideBoth : narrowest) : full.width(),
           false);

    if (!groupFits && !owners.isEmpty()) {
        const auto covered = [&](const QRect& r) {
            qint64 area = 0;
            for (const QRect& owner : owners) {
                const QRect common = r & owner;
                area += qint64(common.width()) * common.height();
            }
            return area;
        };
        for (const bool side : {true, false}) {
            const int sideRoom = roomBeside(askingFrame, side);
            if (sideRoom < narrowest)
                continue;
            for (const int width : {std::min(full.width(), sideRoom), narrowest})
                for (const bool farEdge : {false, true}) {
                    const QRect candidate = at(side, width, farEdge);
                    if (candidate.intersects(askingFrame))
                        continue;
                    const qint64 now = covered(placed);
                    const qint64 other = covered(candidate);
                    if (other < now || (other == now && candidate.width() > placed.width()))
                        placed = candidate;
                }
        }
    }

    m_fitted = placed.size().shrunkBy(frame);
    resize(m_fitted);
    // A window's position is that of its frame.
    move(placed.topLeft());
}

void HelpWindow::balanceContents()
{
    // A window narrowed to fit beside another keeps most of its width for the page.
    auto* splitter = findChild<QSplitter*>();
    if (!splitter || width() >= m_size.width())
        return;
    const QList<int> sizes = splitter->sizes();
    const int total = splitter->width() - splitter->handleWidth();
    if (sizes.size() == 2 && sizes.at(0) > total * 2 / 5)
        splitter->setSizes({total * 2 / 5, total - total * 2 / 5});
}

void HelpWindow::hideEvent(QHideEvent* event)
{
    // A size the user gave the window is the one it opens at next time.
    if (!event->spontaneous() && size() != m_fitted)
        m_size = size();
    QWidget::hideEvent(event);
}

void HelpWindow::fillContents()
{
    m_contents->clear();
    QFile file(QDir(m_folder).filePath(contentsPageName()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString html = QString::fromUtf8(file.readAll());
    // The contents list is the contents page's own links to other pages of the folder.
    static const QRegularExpression link(
        QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"#:]+\\.html?)\"[^>]*>(.*?)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    auto it = link.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString title = match.captured(2);
        title.remove(tags);
        QTextDocument decoder;
        decoder.setHtml(title);
        title = decoder.toPlainText().simplified();
        if (title.isEmpty())
            continue;
        auto* item = new QListWidgetItem(title, m_contents);
        item->setData(Qt::UserRole, match.captured(1));
        item->setToolTip(title);
    }
}

void HelpWindow::contentsClicked(QListWidgetItem* item)
{
    if (item)
        showPage(item->data(Qt::UserRole).toString());
}
