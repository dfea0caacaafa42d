#pragma once

#include "DialogService.h"
#include "HelpService.h"
#include "ModalRunner.h"
#include "PrinterFactory.h"
#include "WebOpener.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <QDialog>

// One call of the dialog service, with everything the caller passed.
struct DialogCall
{
    enum Kind
    {
        Information,
        WarningYesNo,
        WarningYesNoCancel,
        Error,
        OpenFile,
        SaveFile,
        Print
    };
    Kind kind = Information;
    QString text; // message text (empty for file and print dialogs)
    QString caption;
    QString initialDir;
    QString filter;
    QString initialName;
    QString defaultSuffix;
    // The answer Enter gives (warningYesNo).
    DialogService::Answer defaultAnswer = DialogService::Yes;
};

// Records every message and dialog and answers from scripts. Each queue is used from the
// front; once it is empty the defaults answer: No to Yes/No, Cancel to Yes/No/Cancel, a
// cancelled file dialog, a cancelled print dialog.
class ScriptedDialogService : public DialogService
{
public:
    QList<DialogCall> calls;
    QList<Answer> answers;    // for warningYesNo and warningYesNoCancel
    QStringList fileNames;    // for openFile and saveFile; "" is a cancel
    QList<bool> printAnswers; // for print
    // Runs on every call after it was recorded, before the answer is given.
    std::function<void(const DialogCall&)> onCall;

    void information(QWidget* parent, const QString& text) override;
    Answer warningYesNo(QWidget* parent, const QString& text, const QString& caption,
                        Answer defaultAnswer) override;
    Answer warningYesNoCancel(QWidget* parent, const QString& text,
                              const QString& caption) override;
    void error(QWidget* parent, const QString& text, const QString& caption) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& initialDir,
                     const QString& filter, const QString& initialName) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& initialDir,
                     const QString& filter, const QString& initialName,
                     const QString& defaultSuffix) override;
    bool print(QWidget* parent, QPrinter* printer) override;

    // Message texts (information, warnings, errors) in the order they were shown.
    QStringList texts() const;
    int count(DialogCall::Kind kind) const;
    void clear();

private:
    void record(const DialogCall& call);
    Answer nextAnswer(Answer fallback);
};

// Records every dialog shown modally and runs a script in its place. A script gets the
// dialog and returns its modal result; without a script the default result is returned.
// The result is also set on the dialog, as exec() would leave it.
class ScriptedModalRunner : public ModalRunner
{
public:
    using Script = std::function<int(QDialog*)>;

    QList<Script> scripts;
    int defaultResult = 0; // QDialog::Rejected
    QList<QPointer<QDialog>> shown;
    QStringList shownClasses; // class names of the dialogs, in order

    void enqueue(Script script) { scripts.append(std::move(script)); }
    void enqueueResult(int result);
    int exec(QDialog* dialog) override;
};

class RecordingWebOpener : public WebOpener
{
public:
    QList<QUrl> opened;
    bool result = true; // what open() reports
    bool open(const QUrl& url) override;
};

// PDF printers writing into one folder ("print-1.pdf", "print-2.pdf", ...) at a fixed
// resolution, so page arithmetic is known in tests.
class PdfPrinterFactory : public PrinterFactory
{
public:
    explicit PdfPrinterFactory(const QString& folder = QString());
    void setFolder(const QString& folder) { m_folder = folder; }
    int resolution = 300;
    QStringList files; // output files of the printers made so far
    std::unique_ptr<QPrinter> create() override;

private:
    QString m_folder;
};

// Records help requests as "contents", "topic:<id>" and "context:<number>".
class RecordingHelpService : public HelpService
{
public:
    QStringList requests;
    void showContents() override { requests.append(QStringLiteral("contents")); }
    void showTopic(const QString& topicId) override
    {
        requests.append(QStringLiteral("topic:") + topicId);
    }
    void showContext(int contextNumber) override
    {
        requests.append(QStringLiteral("context:") + QString::number(contextNumber));
    }
};
