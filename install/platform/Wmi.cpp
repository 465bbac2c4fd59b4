/*
 * Answers a property query by running a chain of checks, from the service down to the property,
 * and returning at the first that fails. The object path is split into views of the caller's text,
 * which are then compared with the one known object. *value is written only after the last check.
 */
#include "platform/Wmi.h"

#include <string>

#include "platform/AsciiText.h"
#include "platform/Machine.h"

namespace platform {

namespace {

struct ObjectPath {
    std::string_view className;
    std::string_view keyName;  // empty when the key is unnamed
    std::string_view keyValue;
};

// Class="value" or Class.Key="value"; false for anything else.
bool ParseObjectPath(std::string_view path, ObjectPath* parsed) {
    const std::size_t equals = path.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return false;
    }
    std::string_view head = path.substr(0, equals);
    std::string_view value = path.substr(equals + 1);
    // At least two characters are needed, or a lone quote would pass as both the opening and the
    // closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return false;
    }
    parsed->keyValue = value.substr(1, value.size() - 2);
    const std::size_t dot = head.find('.');
    if (dot != std::string_view::npos) {
        parsed->keyName = head.substr(dot + 1);
        head = head.substr(0, dot);
        // An empty name already means an unnamed key, so a dot with nothing after it is refused
        // rather than taken for one.
        if (parsed->keyName.empty()) {
            return false;
        }
    }
    parsed->className = head;
    return !head.empty();
}

}  // namespace

uint32_t WmiGetUint32(std::string_view nameSpace, std::string_view objectPath,
                      std::string_view property, uint32_t* value) {
    const MachineProfile profile = Machine::Local().Profile();
    if (profile.wmiAvailable == 0) {
        return kRpcServerUnavailable;
    }
    if (!EqualIgnoringCase(nameSpace, "root\\cimv2")) {
        return kWbemInvalidNamespace;
    }
    // Tested before the path, so a null value with a malformed path gives kWbemInvalidParameter.
    if (value == nullptr) {
        return kWbemInvalidParameter;
    }
    ObjectPath path;
    if (!ParseObjectPath(objectPath, &path)) {
        return kWbemInvalidObjectPath;
    }
    const bool firstProcessor =
        EqualIgnoringCase(path.className, "Win32_Processor") &&
        (path.keyName.empty() || EqualIgnoringCase(path.keyName, "DeviceID")) &&
        EqualIgnoringCase(path.keyValue, "CPU0");
    if (!firstProcessor || !EqualIgnoringCase(property, "MaxClockSpeed")) {
        return kWbemNotFound;
    }
    *value = profile.cpuMhz;
    return kWbemOk;
}

}  // namespace platform
