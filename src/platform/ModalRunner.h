#pragma once

class QDialog;

// Shows a window modally and returns its modal result. Tests script what happens inside.
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    virtual int exec(QDialog* dialog) = 0;
};
