/*
 * Shows messages, questions, file choices and print settings as Qt dialogs and turns what the user
 * did into answers, paths and flags. Each call builds its dialog, blocks until it closes and keeps
 * nothing afterwards. The message boxes take their title from captionOr, and those that ask
 * something pass the button through toAnswer. Both file dialogs start from startPath and are set
 * up by prepare, which translates the filter with toQtFilter; an empty path from them means that
 * no file was chosen.
 */
#include "QtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Falls back first to the application's display name and then to a fixed word, so a box has a
// title even when neither is given.
QString captionOr(const QString& caption)
{
    if (!caption.isEmpty())
        return caption;
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Lumisage") : name;
}

DialogService::Answer toAnswer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return DialogService::Yes;
    case QMessageBox::No:
        return DialogService::No;
    case QMessageBox::Ok:
        return DialogService::Ok;
    // NoButton, which Qt reports when no standard button was clicked, ends here too, so an
    // unanswered question counts as Cancel.
    default:
        return DialogService::Cancel;
    }
}

QString startPath(const QString& initialDir, const QString& initialName)
{
    if (initialName.isEmpty())
        return initialDir;
    if (initialDir.isEmpty())
        return initialName;
    // An absolute initialName comes back from filePath unchanged and so overrides the folder.
    return QDir(initialDir).filePath(initialName);
}

void prepare(QFileDialog& dialog, const QString& filter)
{
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The joined text is cut again at ";;" because setNameFilters wants one entry per filter.
    // Without a usable filter the dialog keeps its own default.
    const QString qtFilter = DialogFilters::toQtFilter(filter);
    if (!qtFilter.isEmpty())
        dialog.setNameFilters(qtFilter.split(QStringLiteral(";;")));
}

} // namespace

void QtDialogService::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, captionOr(QString()), text, QMessageBox::Ok);
}

DialogService::Answer QtDialogService::warningYesNo(QWidget* parent, const QString& text,
                                                    const QString& caption, Answer defaultAnswer)
{
    QMessageBox box(QMessageBox::Warning, captionOr(caption), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // A default other than No, Cancel included, selects Yes.
    box.setDefaultButton(defaultAnswer == No ? QMessageBox::No : QMessageBox::Yes);
    // Esc and the close box leave the question unanswered (Cancel) rather than answer No.
    QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
    // Hidden before exec, so the user sees only Yes and No, while Esc can still trigger the
    // button.
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.exec();
    return toAnswer(box.standardButton(box.clickedButton()));
}

// Cancel is a visible button here, so Esc and the close box give Cancel without the hidden button
// warningYesNo needs.
DialogService::Answer QtDialogService::warningYesNoCancel(QWidget* parent, const QString& text,
                                                          const QString& caption)
{
    return toAnswer(QMessageBox::warning(parent, captionOr(caption), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Yes));
}

void QtDialogService::error(QWidget* parent, const QString& text, const QString& caption)
{
    QMessageBox::critical(parent, captionOr(caption), text, QMessageBox::Ok);
}

QString QtDialogService::openFile(QWidget* parent, const QString& caption,
                                  const QString& initialDir, const QString& filter,
                                  const QString& initialName)
{
    QFileDialog dialog(parent, caption, startPath(initialDir, initialName));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepare(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::saveFile(QWidget* parent, const QString& caption,
                                  const QString& initialDir, const QString& filter,
                                  const QString& initialName, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption, startPath(initialDir, initialName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The callers ask their own question before they replace a file.
    prepare(dialog, filter);
    // The suffix completes a name typed without one: with "eff", "face" becomes "face.eff".
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!initialName.isEmpty())
        dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// The dialog puts the user's choices into the caller's printer. True means only that the user
// accepted; the printing itself is left to the caller.
bool QtDialogService::print(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dialog(printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    return dialog.exec() == QDialog::Accepted;
}

namespace DialogFilters {

// For example, "Faces (*.eff)|*.eff; *.EFF;|Other|" splits into four parts. The first pair becomes
// "Faces (*.eff *.EFF)", since patterns are compared with regard to case, and the second pair is
// dropped because it has no pattern.
QString toQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Matches a bracketed ending only when it holds a "*", so "Photos (colour)" keeps its words.
    static const QRegularExpression ownPatterns(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)\\s*$"));
    // Parts are taken in pairs, so a last description without a pattern part is ignored, and an
    // empty filter gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        description.remove(ownPatterns);
        // ";;" separates Qt's filters, so it may not survive in a description.
        description.replace(QStringLiteral(";;"), QStringLiteral(";"));
        QStringList patterns;
        for (const QString& raw : parts.at(i + 1).split(QLatin1Char(';'))) {
            const QString pattern = raw.trimmed();
            if (pattern.isEmpty())
                continue;
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
        if (patterns.isEmpty())
            continue;
        // An entry needs some text before its patterns: "|*.eff" becomes "*.eff (*.eff)".
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        entries.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace DialogFilters
