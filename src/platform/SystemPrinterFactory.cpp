/*
 * Each call makes a new high-resolution printer, owned by the caller.
 */
#include "SystemPrinterFactory.h"

#include <QPrinter>

std::unique_ptr<QPrinter> SystemPrinterFactory::create()
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}
