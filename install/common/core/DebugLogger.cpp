/*
 * Turns one registry number into category switches and writes printf-style messages to the debug
 * log according to them. The constructor fixes the switches, and each message then passes the
 * overall switch, its category's switch, formatting and the choice of prefix. A lazily filled
 * holder keeps the one shared object and takes no lock.
 */
#include "core/DebugLogger.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "core/DebugLog.h"
#include "core/Registry.h"
#include "platform/TestReset.h"

namespace {

constexpr uint32_t kNegative = 0x80000000u;

// Holds the shared object, null until GetDebugLogger fills it. The static flag registers the test
// reset once, on the first call.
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
    // Bit 7 has the value 128: a value of 0x81 switches on categories 1 and 128.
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

bool DebugLogger::IsLoggingOn() const {
    return (value_ & kNegative) == 0 && (category1_ || category2_ || category4_ || category128_);
}

void DebugLogger::SetSource(int line, const CStdStr& file, const CStdStr& function) {
    line_ = line;
    file_ = file;
    function_ = function;
}

void DebugLogger::LogMessage(int category, const char* format, ...) {
    if (!IsLoggingOn()) {
        return;
    }
    bool plain = false;  // the message alone
    switch (category) {
        case 1:
            if (!category1_) {
                return;
            }
            break;
        case 2:
            if (!category2_) {
                return;
            }
            break;
        case 4:
        case 128:
            if (!IsCategoryOn(static_cast<uint32_t>(category))) {
                return;
            }
            plain = true;
            break;
        default:
            break;
    }

    std::string message;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // A measuring pass that writes nothing. It runs on a copy because it uses up its argument
    // list, and the real pass needs one not yet read.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // An empty result or a formatting error leaves the message empty, yet the line is still
    // written.
    if (length > 0) {
        // The extra byte is for the terminating null that vsnprintf writes; it is cut off again
        // afterwards.
        message.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(message.data(), message.size(), format, args);
        message.resize(static_cast<size_t>(length));
    }
    va_end(args);

    std::string line;
    if (plain) {
        line = std::move(message);
    } else if (category == 2) {
        line = "<cgf>" + GetTimeString("%x %X") + ": " + message;
    } else {
        const size_t slash = file_.find_last_of("/\\");
        const std::string fileName = slash == std::string::npos ? file_ : file_.substr(slash + 1);
        line = GetTimeString("%x %X") + ": " + fileName + ":" + function_ + "(" +
               std::to_string(line_) + "): " + message;
    }
    GetDebugLog() << line << std::endl;
}

void DebugLogger::ResetForTests() {
    Instance().reset();
}

DebugLogger& GetDebugLogger() {
    std::unique_ptr<DebugLogger>& instance = Instance();
    // Checked on every call, because ResetForTests empties the holder.
    if (!instance) {
        instance = std::make_unique<DebugLogger>();
    }
    return *instance;
}
