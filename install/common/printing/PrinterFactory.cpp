#include "printing/PrinterFactory.h"

#include "printing/PrinterComponent.h"

// Interface only so far.
std::unique_ptr<PrinterComponent> PrinterFactory::Make(const CStdStr&, int, int) {
    return nullptr;
}

std::unique_ptr<PrinterComponent> PrinterFactory::MakeNamed(const CStdStr& printerName) {
    return std::make_unique<PrinterComponent>(printerName);
}
