#include "core/DebugLogger.h"

#include <memory>

#include "core/Registry.h"
#include "platform/TestReset.h"

namespace {

std::unique_ptr<DebugLogger>& Instance() {
    static std::unique_ptr<DebugLogger> instance;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&DebugLogger::ResetForTests);
    return instance;
}

}  // namespace

DebugLogger::DebugLogger() {
    Registry registry;
    RegistryValue value;
    if (registry.ReadValue("HKLM", "Software\\Quill", "Log", value) &&
        value.type == RegistryValue::kDword) {
        value_ = value.number;
    }
    category1_ = (value_ & 0x01) != 0;
    category2_ = (value_ & 0x02) != 0;
    category4_ = (value_ & 0x04) != 0;
    category128_ = (value_ & 0x80) != 0;
}

bool DebugLogger::IsCategoryOn(uint32_t category) const {
    switch (category) {
        case 1:
            return category1_;
        case 2:
            return category2_;
        case 4:
            return category4_;
        case 128:
            return category128_;
        default:
            return false;
    }
}

void DebugLogger::SetSourcePosition(int line, const CStdStr& file, const CStdStr& function) {
    line_ = line;
    file_ = file;
    function_ = function;
}

void DebugLogger::ResetForTests() {
    Instance().reset();
}

DebugLogger& GetDebugLogger() {
    std::unique_ptr<DebugLogger>& instance = Instance();
    if (!instance) {
        instance = std::make_unique<DebugLogger>();
    }
    return *instance;
}
