/*
 * Stands in for the dialogs, modal runs, web opener and printers of the program, so tests run
 * without a user. Each double notes the call and then replies from a queue or a preset value.
 * Tests fill the queues before they start an action and read the records afterwards.
 */
#include "TestDoubles.h"

#include <QDialog>
#include <QDir>
#include <QPrinter>

void ScriptedDialogService::record(const DialogCall& call)
{
    // The call is stored before the callback runs, and the answer is taken only after it. A
    // callback can therefore still queue the answer for the very call it is told about.
    calls.append(call);
    if (onCall)
        onCall(calls.constLast());
}

DialogService::Answer ScriptedDialogService::nextAnswer(Answer fallback)
{
    // Both kinds of warning draw from this one queue, so answers must be queued in the order the
    // warnings appear, whichever kind comes first.
    return answers.isEmpty() ? fallback : answers.takeFirst();
}

void ScriptedDialogService::information(QWidget*, const QString& text)
{
    // The fields are filled by position, in the order DialogCall declares them; a field inserted
    // in the middle would shift the values here and in the calls below.
    record({DialogCall::Information, text, {}, {}, {}, {}, {}});
}

DialogService::Answer ScriptedDialogService::warningYesNo(QWidget*, const QString& text,
                                                          const QString& caption,
                                                          Answer defaultAnswer)
{
    DialogCall call{DialogCall::WarningYesNo, text, caption, {}, {}, {}, {}};
    // The default button is only recorded. With an empty queue the reply is No, even when the
    // caller asked for Yes as default.
    call.defaultAnswer = defaultAnswer;
    record(call);
    return nextAnswer(No);
}

DialogService::Answer ScriptedDialogService::warningYesNoCancel(QWidget*, const QString& text,
                                                                const QString& caption)
{
    record({DialogCall::WarningYesNoCancel, text, caption, {}, {}, {}, {}});
    return nextAnswer(Cancel);
}

void ScriptedDialogService::error(QWidget*, const QString& text, const QString& caption)
{
    record({DialogCall::Error, text, caption, {}, {}, {}, {}});
}

QString ScriptedDialogService::openFile(QWidget*, const QString& caption, const QString& initialDir,
                                        const QString& filter, const QString& initialName)
{
    record({DialogCall::OpenFile, {}, caption, initialDir, filter, initialName, {}});
    // Open and save dialogs share this queue, so names are used up in the order the dialogs come.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogService::saveFile(QWidget*, const QString& caption, const QString& initialDir,
                                        const QString& filter, const QString& initialName,
                                        const QString& defaultSuffix)
{
    record({DialogCall::SaveFile, {}, caption, initialDir, filter, initialName, defaultSuffix});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool ScriptedDialogService::print(QWidget*, QPrinter*)
{
    record({DialogCall::Print, {}, {}, {}, {}, {}, {}});
    return printAnswers.isEmpty() ? false : printAnswers.takeFirst();
}

QStringList ScriptedDialogService::texts() const
{
    QStringList result;
    for (const DialogCall& call : calls) {
        // Relies on the order of the enum: the message kinds stand up to Error, the file and print
        // dialogs after it. A new message kind must go before Error.
        if (call.kind <= DialogCall::Error)
            result.append(call.text);
    }
    return result;
}

int ScriptedDialogService::count(DialogCall::Kind kind) const
{
    int n = 0;
    for (const DialogCall& call : calls)
        n += call.kind == kind ? 1 : 0;
    return n;
}

// Empties the record and the queues but keeps onCall installed.
void ScriptedDialogService::clear()
{
    calls.clear();
    answers.clear();
    fileNames.clear();
    printAnswers.clear();
}

void ScriptedModalRunner::enqueueResult(int result)
{
    scripts.append([result](QDialog*) { return result; });
}

int ScriptedModalRunner::exec(QDialog* dialog)
{
    shown.append(dialog);
    // The class name is kept as text because the QPointer in shown becomes null once the dialog is
    // deleted.
    shownClasses.append(dialog ? QString::fromLatin1(dialog->metaObject()->className())
                               : QString());
    // The script leaves the queue before it runs, so a dialog opened from within it gets the next
    // script. It must not delete its dialog, which is still used below.
    const int result = scripts.isEmpty() ? defaultResult : scripts.takeFirst()(dialog);
    // setResult only stores the code; unlike done(), it neither hides the dialog nor emits
    // signals.
    if (dialog)
        dialog->setResult(result);
    return result;
}

bool RecordingWebOpener::open(const QUrl& url)
{
    // Nothing is launched; the caller gets the preset result.
    opened.append(url);
    return result;
}

PdfPrinterFactory::PdfPrinterFactory(const QString& folder) : m_folder(folder) {}

std::unique_ptr<QPrinter> PdfPrinterFactory::create()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(resolution);
    // Without a folder the files go to the system's temporary folder.
    const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
    // The number follows from the length of files, so emptying that list starts again at
    // "print-1.pdf".
    const QString file =
        QDir(folder).filePath(QStringLiteral("print-%1.pdf").arg(files.size() + 1));
    printer->setOutputFileName(file);
    files.append(file);
    return printer;
}
