#pragma once

#include "PrinterFactory.h"

// The system's default printer at its full resolution; the print dialog may choose another.
class SystemPrinterFactory : public PrinterFactory
{
public:
    std::unique_ptr<QPrinter> create() override;
};
