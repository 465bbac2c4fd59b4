#include "printing/DeviceFactory.h"

#include "printing/DeviceComponent.h"

// Interface only so far.
DeviceFactory::DeviceFactory() = default;
DeviceFactory::~DeviceFactory() = default;

std::unique_ptr<DeviceComponent> DeviceFactory::MakeExisting(const CStdStr& driverName,
                                                             bool switched) {
    return std::make_unique<DeviceComponent>(driverName, switched);
}

std::unique_ptr<DeviceComponent> DeviceFactory::Make(const CStdStr& modelName, InfFile* inf,
                                                     const CStdStr& hardwareId, bool switched) {
    ActionSet none;
    return std::make_unique<DeviceComponent>(modelName, none,
                                             inf ? CStdStr(inf->GetFileName()) : CStdStr(),
                                             hardwareId, switched, CStdStr());
}

void DeviceFactory::SetDriverDir(const CStdStr&) {}
