/*
 * Carries out what the experts share by handing each action to the FormattingArea or a dialog and
 * reducing the outcome to a bool. Failure texts are shown here through showError, so a caller need
 * not report them again. The object owns none of the pointers it holds, and they must outlive it.
 */
#include "FormattingTab.h"

#include "AppContext.h"
#include "DialogService.h"
#include "ExpertOpening.h"
#include "ExpertPictures.h"
#include "FormattingArea.h"
#include "PictureControl.h"
#include "TFormRotate.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

FormattingTab::FormattingTab(AppContext& context, QDialog* expert, FormattingArea* area,
                             QLineEdit* edit)
    : m_context(context), m_expert(expert), m_area(area), m_edit(edit)
{
}

bool FormattingTab::takesEscape(QKeyEvent* event) const
{
    if (!event->matches(QKeySequence::Cancel))
        return false;
    // Accepting stops the key from travelling on to a parent; the caller must also skip
    // QDialog::keyPressEvent, which would reject the dialog.
    event->accept();
    return true;
}

bool FormattingTab::routeKeys(
    QObject* watched, QEvent* event,
    const std::function<void(int, Qt::KeyboardModifiers, bool*)>& formKeyDown,
    const std::function<void(int, Qt::KeyboardModifiers)>& edit1KeyDown) const
{
    return ExpertKeyPress(
        watched, event, m_edit,
        [&formKeyDown](int key, Qt::KeyboardModifiers modifiers) {
            // Starts false, so a handler that leaves the flag alone counts as not having used the
            // key.
            bool handled = false;
            formKeyDown(key, modifiers, &handled);
            return handled;
        },
        edit1KeyDown);
}

void FormattingTab::showError(const QString& text) const
{
    if (m_context.dialogs)
        m_context.dialogs->error(m_expert, text);
}

QString FormattingTab::askForPhotograph(const QString& current) const
{
    if (!m_context.dialogs)
        return {};
    // With no current path and no recent list, the folder is worked out from an empty path.
    const QString last =
        current.isEmpty() && m_opening ? m_opening->recentPhotographs().value(0) : current;
    return m_context.dialogs->openFile(m_expert,
                                       QCoreApplication::translate("FormattingTab", "Open"),
                                       PhotoOpenFolder(last), PhotoOpenFilter(), QString());
}

bool FormattingTab::openPhotograph(const QString& path) const
{
    QString error;
    if (!m_area->openPhoto(path, &error)) {
        showError(error);
        return false;
    }
    // Reached only after a successful read, so a failed file is not remembered.
    if (m_opening)
        m_opening->remember(path);
    return true;
}

bool FormattingTab::halve() const
{
    if (!m_area->hasPicture())
        return false;
    m_area->halve();
    return true;
}

bool FormattingTab::rotate(TFormRotate*& dialog) const
{
    if (!m_area->hasPicture())
        return false;
    // The pointer is the caller's own, passed by reference, so later calls reuse the dialog.
    if (!dialog)
        dialog = SharedRotateDialog(m_context, m_expert);
    QString error;
    if (RotateWorkingPicture(*dialog, m_context.modal, *m_area->ImageFace, &error))
        return true;
    // An empty text means the picture was not turned but there is nothing to report.
    if (!error.isEmpty())
        showError(error);
    return false;
}

bool FormattingTab::reload(const QString& path) const
{
    QString error;
    if (m_area->reloadPhoto(path, &error))
        return true;
    showError(error);
    return false;
}
