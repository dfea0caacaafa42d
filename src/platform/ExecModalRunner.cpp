/*
 * Runs a dialog modally; a null one counts as rejected.
 */
#include "ExecModalRunner.h"

#include <QDialog>

int ExecModalRunner::exec(QDialog* dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}
