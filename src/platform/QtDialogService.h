#pragma once

#include "DialogService.h"

#include <QString>

// The real message boxes, file dialogs and print dialog.
class QtDialogService : public DialogService
{
public:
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
};

namespace DialogFilters {

// Turns a "Description|*.a;*.b|Other|*.c" filter into Qt's "Description (*.a *.b);;Other (*.c)".
// A description that already ends in its own pattern list keeps only its words, and empty
// patterns are dropped. Qt's file dialog matches the patterns in any letter case.
QString toQtFilter(const QString& filter);

} // namespace DialogFilters
