#include "printing/DriverComponent.h"

// Interface only so far.
DriverComponent::DriverComponent(const CStdStr& driverName) : name_(driverName) {}

DriverComponent::DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level,
                                 ActionSet&)
    : record_(std::move(record)), level_(level) {
    if (record_)
        name_ = record_->name;
}

DriverComponent::DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level,
                                 ActionSet&, const CStdStr& infPath, int monitorGroup,
                                 const CStdStr& printProcessor)
    : record_(std::move(record)),
      level_(level),
      inf_(infPath),
      installState_(kReady),
      staged_(false),
      monitorGroup_(monitorGroup),
      printProcessor_(printProcessor) {
    if (record_)
        name_ = record_->name;
}

DriverComponent::~DriverComponent() = default;

void DriverComponent::SetTransfer(GuiEngineTransfer* transfer) {
    transfer_ = transfer;
}
unsigned int DriverComponent::GetInstallWeight() {
    return 10;
}
unsigned int DriverComponent::GetUninstallWeight() {
    return 10;
}
bool DriverComponent::Install() {
    return false;
}
bool DriverComponent::Uninstall() {
    return false;
}
void DriverComponent::Add(std::unique_ptr<InstallComponent> child) {
    printObjects_.push_back(std::move(child));
}
bool DriverComponent::IsAlternateDriver() const {
    return false;
}
void DriverComponent::SetMonitorName(const CStdStr&) {}
bool DriverComponent::UpdatePrinterDriver(const platform::DriverInfo6&, int) {
    return false;
}
