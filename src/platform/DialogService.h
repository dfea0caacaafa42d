#pragma once

#include <QString>

class QWidget;
class QPrinter;

// Every message box, question, file dialog and print dialog goes through this service.
// Production shows the real Qt dialogs; tests substitute a double that records the texts and
// returns scripted answers.
class DialogService
{
public:
    enum Answer
    {
        Yes,
        No,
        Cancel,
        Ok
    };

    virtual ~DialogService() = default;

    // A plain message box with a fixed sentence and an OK button; the caption is the
    // application's title.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // A warning box with Yes and No; Cancel when it is dismissed with Esc or its close box.
    // Enter answers defaultAnswer (Yes or No): a question whose Yes destroys something the user
    // cannot get back passes No, so that a key pressed without reading keeps it.
    virtual Answer warningYesNo(QWidget* parent, const QString& text,
                                const QString& caption = QString(), Answer defaultAnswer = Yes) = 0;
    // A warning box with Yes, No and Cancel.
    virtual Answer warningYesNoCancel(QWidget* parent, const QString& text,
                                      const QString& caption = QString()) = 0;
    // The standard error box: a file-system or platform failure with its reason.
    virtual void error(QWidget* parent, const QString& text,
                       const QString& caption = QString()) = 0;

    // File dialogs take filters in the "Description|*.a;*.b|Other|*.c" form and return the
    // chosen path, or an empty string when the user cancelled.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& initialDir,
                             const QString& filter, const QString& initialName = QString()) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& initialDir,
                             const QString& filter, const QString& initialName = QString(),
                             const QString& defaultSuffix = QString()) = 0;
    // The print dialog for the given printer; true when the user chose to print.
    virtual bool print(QWidget* parent, QPrinter* printer) = 0;
};
