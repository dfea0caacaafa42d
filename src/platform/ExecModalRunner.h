#pragma once

#include "ModalRunner.h"

// Shows the dialog with its own modal event loop.
class ExecModalRunner : public ModalRunner
{
public:
    int exec(QDialog* dialog) override;
};
