#include "printing/DriverFactory.h"

#include "printing/DriverComponent.h"

// Interface only so far.
DriverFactory::DriverFactory() = default;
DriverFactory::~DriverFactory() = default;

std::unique_ptr<DriverComponent> DriverFactory::MakeEmpty(const CStdStr& driverName) {
    return std::make_unique<DriverComponent>(driverName);
}

std::unique_ptr<DriverComponent> DriverFactory::Make(const CStdStr&, IniFile*, const OSInfo&, int) {
    return nullptr;
}

std::unique_ptr<DriverComponent> DriverFactory::MakeExisting(const CStdStr& driverName, int) {
    auto record = std::make_unique<platform::DriverInfo6>();
    record->name = driverName;
    ActionSet none;
    return std::make_unique<DriverComponent>(std::move(record), 6, none);
}

void DriverFactory::RemoveTempFiles() {}

CStdStr GetLangIdText() {
    return CStdStr();
}
