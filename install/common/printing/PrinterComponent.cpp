#include "printing/PrinterComponent.h"

// Interface only so far.
PrinterComponent::PrinterComponent(const CStdStr& printerName) : printerName_(printerName) {}

PrinterComponent::PrinterComponent(std::unique_ptr<platform::PrinterInfo2> record,
                                   const PrinterOptions& options)
    : record_(std::move(record)), options_(options) {
    if (record_)
        printerName_ = record_->printerName;
}

PrinterComponent::~PrinterComponent() = default;

bool PrinterComponent::Install() {
    return false;
}
bool PrinterComponent::Uninstall() {
    return false;
}
void PrinterComponent::SetPrintProcessor(const CStdStr&) {}
bool PrinterComponent::IsQueueEmpty(const CStdStr&) {
    return true;
}
CStdStr PrinterComponent::GetDefaultPrinter() {
    return CStdStr();
}
bool PrinterComponent::SetDefaultPrinter(platform::PrinterHandle, const CStdStr&) {
    return false;
}
void PrinterComponent::ResetDefaultPrinter() {}
