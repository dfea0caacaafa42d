#pragma once

#include <memory>

class QPrinter;

// Makes the printer a print command works with; tests make PDF printers.
class PrinterFactory
{
public:
    virtual ~PrinterFactory() = default;
    virtual std::unique_ptr<QPrinter> create() = 0;
};
