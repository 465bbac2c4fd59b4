#include "printing/DeviceComponent.h"

// Interface only so far.
DeviceComponent::DeviceComponent(const CStdStr&, bool switched)
    : installed_(true), existingDriver_(true), switched_(switched) {}

DeviceComponent::DeviceComponent(const CStdStr& modelName, ActionSet&, const CStdStr& infPath,
                                 const CStdStr& hardwareId, bool switched,
                                 const CStdStr& printProcessor)
    : device_(std::make_unique<Device>(infPath, hardwareId)),
      infPath_(infPath),
      name_(modelName),
      printProcessor_(printProcessor),
      hardwareId_(hardwareId),
      switched_(switched) {}

DeviceComponent::~DeviceComponent() = default;

void DeviceComponent::SetTransfer(GuiEngineTransfer* transfer) {
    transfer_ = transfer;
}
unsigned int DeviceComponent::GetInstallWeight() {
    return 10;
}
unsigned int DeviceComponent::GetUninstallWeight() {
    return 10;
}
bool DeviceComponent::Install() {
    return false;
}
bool DeviceComponent::Uninstall() {
    return false;
}
void DeviceComponent::Add(std::unique_ptr<InstallComponent> child) {
    printers_.push_back(std::move(child));
}
bool DeviceComponent::SetShareName(const CStdStr& shareName) {
    shareName_ = shareName;
    return true;
}
bool DeviceComponent::IsPrinterDevice() const {
    return false;
}
bool DeviceComponent::addPrinter(const CStdStr&) {
    return true;
}
