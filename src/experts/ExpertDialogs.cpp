#include "ExpertDialogs.h"

#include "ModalRunner.h"

#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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
    if (ownerWindow->isVisible()) {
        dialog.winId();
        ownerWindow->winId();
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(ownerWindow->windowHandle());
    }
    CentreOver(dialog, *ownerWindow);

    const int result = modal ? modal->exec(&dialog) : dialog.exec();

    if (ownerWindow->isVisible()) {
        ownerWindow->raise();
        ownerWindow->activateWindow();
        if (focus && focus->window() == ownerWindow && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}
