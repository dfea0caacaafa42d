#include "ExpertDialogs.h"

#include "ModalRunner.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Makes the dialog's window a transient child of the owner's as the dialog is shown, when its
// native window exists and is not mapped yet. (Making it earlier with winId() would make every
// child of the main window, the dialog's parent, a native window too.)
class ShownOver : public QObject
{
public:
    explicit ShownOver(QWidget* owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_owner) {
            QWindow* window = static_cast<QWidget*>(watched)->windowHandle();
            if (window && m_owner->windowHandle())
                window->setTransientParent(m_owner->windowHandle());
        }
        return false;
    }

private:
    QPointer<QWidget> m_owner;
};

} // namespace

void CentreOver(QWidget& window, const QWidget& owner)
{
    const QWidget* ownerWindow = owner.window();
    const QRect ownerFrame = ownerWindow->frameGeometry();
    // A window not shown yet has no frame; it will get one like its owner's.
    QMargins margins(0, 0, 0, 0);
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        margins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    } else {
        const QRect inner = ownerWindow->geometry();
        margins =
            QMargins(inner.left() - ownerFrame.left(), inner.top() - ownerFrame.top(),
                     ownerFrame.right() - inner.right(), ownerFrame.bottom() - inner.bottom());
    }
    QRect frame(QPoint(0, 0), window.size().grownBy(margins));
    frame.moveCenter(ownerFrame.center());
    if (const QScreen* screen = ownerWindow->screen()) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(
            std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(
            std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    // A window's position is that of its frame.
    window.move(frame.topLeft());
}

int ExecOver(QDialog& dialog, QWidget& owner, ModalRunner* modal)
{
    QWidget* ownerWindow = owner.window();
    const QPointer<QWidget> focus = ownerWindow->focusWidget();

    // The dialog keeps its parent (the main window, which made it); only the window it is
    // shown over changes.
    ShownOver over(ownerWindow);
    if (ownerWindow->isVisible())
        dialog.installEventFilter(&over);
    CentreOver(dialog, *ownerWindow);

    const int result = modal ? modal->exec(&dialog) : dialog.exec();
    dialog.removeEventFilter(&over);

    if (ownerWindow->isVisible()) {
        ownerWindow->raise();
        ownerWindow->activateWindow();
        if (focus && focus->window() == ownerWindow && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}
