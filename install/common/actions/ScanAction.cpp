/*
 * Looks up the setup functions in SetupApi.dll at run time, walks the device set with them, and
 * removes or just reports the devices with a hardware id that DriversIni::IsScanner accepts.
 * Perform and HasMatchingDevice test ready_ before they call enumerateDevices, because the walk
 * calls through the looked-up pointers without checking them. enumerateDevices gathers the matches
 * found by isMatchingDevice first and removes them afterwards, while the set is still open. In
 * removing mode on a 9x system, a match also raises the shared reboot flag.
 */
#include "actions/ScanAction.h"

#include <ostream>
#include <string>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/RebootFlag.h"
#include "platform/LastError.h"
#include "platform/SetupApi.h"
#include "script/DriversIni.h"

ScanAction::ScanAction(std::vector<CStdStr>& fields) {
    // A line without fields gets one empty field here, so fields[0] exists; the empty word then
    // leaves the operation at kInvalid.
    fields.resize(1);
    operation_ = CompareIgnoreCase(fields[0].c_str(), "UNINSTALL") == 0 ? kUninstall : kInvalid;
    fields.clear();
    library_ = std::make_unique<platform::SetupApiLibrary>();
    if (!library_->IsLoaded()) {
        ready_ = false;
        GetDebugLog() << "ScanAction::ctor: Could not load SetupApi.dll!" << std::endl;
        return;
    }
    // The slot's own type selects the type that Get returns. A missing function clears ready_ but
    // does not end the constructor, so the log names each one that is absent.
    const auto find = [this](auto& slot, const char* name, const char* message) {
        slot = library_->Get<std::remove_reference_t<decltype(slot)>>(name);
        if (slot == nullptr) {
            ready_ = false;
            GetDebugLog() << "ScanAction::ctor: no " << message << " function!" << std::endl;
        }
    };
    find(getInfClass_, "SetupDiGetINFClassA", "SetupDiGetINFClassA");
    // The last text goes to the log only. This function takes no strings, so SetupApi exports it
    // without an A or W ending; the same holds for the list destroyer and the class installer call
    // below.
    find(enumDeviceInfo_, "SetupDiEnumDeviceInfo", "SetupDiEnumDeviceInfoA");
    find(getClassDevs_, "SetupDiGetClassDevsA", "SetupDiGetClassDevsA");
    find(destroyDeviceInfoList_, "SetupDiDestroyDeviceInfoList", "SetupDiDestroyDeviceInfoListA");
    find(callClassInstaller_, "SetupDiCallClassInstaller", "SetupDiCallClassInstallerA");
    find(getDeviceRegistryProperty_, "SetupDiGetDeviceRegistryPropertyA",
         "SetupDiGetDeviceRegistryPropertyA");
}

// Defined here because the header only declares SetupApiLibrary, and the unique_ptr needs the
// complete type to delete it.
ScanAction::~ScanAction() = default;

bool ScanAction::Perform() {
    if (operation_ == kInvalid) {
        GetDebugLog() << "ScanAction::Perform: Unknown action type." << std::endl;
        return false;
    }
    return ready_ && enumerateDevices(true);
}

void ScanAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
}

// Does not look at operation_, so the answer is the same for a line whose word is not "UNINSTALL".
bool ScanAction::HasMatchingDevice() {
    return ready_ && enumerateDevices(false);
}

bool ScanAction::enumerateDevices(bool remove) {
    // No class, enumerator or present-only flag narrows the set, so devices that are not connected
    // now are listed too.
    const platform::DeviceSet set =
        getClassDevs_(nullptr, nullptr, nullptr, platform::kDigcfAllClasses);
    if (set == platform::kInvalidDeviceSet) {
        GetDebugLog() << "ScanAction::enumerateDevices: SetupDiGetClassDevs failed." << std::endl;
        return false;
    }
    bool matched = false;
    // Starts true so that removing mode succeeds when nothing matched.
    bool allRemoved = true;
    // A removal takes the device out of the set, so the walk stays at the index after one.
    std::vector<platform::SpDevInfoData> matching;
    platform::SpDevInfoData device;
    for (uint32_t index = 0; enumDeviceInfo_(set, index, &device); ++index) {
        if (isMatchingDevice(set, &device)) {
            matched = true;
            matching.push_back(device);
        }
    }
    if (remove) {
        // A failed removal is remembered in allRemoved, and the remaining devices are still tried.
        for (platform::SpDevInfoData& found : matching) {
            if (callClassInstaller_(platform::kDifRemove, set, &found)) {
                GetDebugLog() << "ScanAction::uninstallCallback: Successfully removed device."
                              << std::endl;
            } else {
                GetDebugLog() << "ScanAction::uninstallCallback: Failed to remove device."
                              << std::endl;
                allRemoved = false;
            }
        }
    }
    // The gathered entries belong to this set, so it can only be released after the last removal.
    destroyDeviceInfoList_(set);
    if (remove && matched && OSInfo().Is9x()) {
        GetDebugLog() << "! Reboot Required: 9X scan install needs reboot. Inside "
                         "ScanAction::enumerateDevices."
                      << std::endl;
        RebootFlag::Raise();
    }
    return remove ? allRemoved : matched;
}

bool ScanAction::isMatchingDevice(platform::DeviceSet set, platform::SpDevInfoData* device) {
    uint32_t needed = 0;
    uint32_t type = 0;
    // Asks for the size alone: with no buffer the call fails but fills in needed. A device without
    // hardware ids leaves needed at 0 and does not match.
    getDeviceRegistryProperty_(set, device, platform::kSpdrpHardwareId, &type, nullptr, 0, &needed);
    std::string buffer;
    // Repeats while the property grows between two calls. With needed 40 the buffer becomes 40
    // bytes; if the read then reports 60, the next round allocates 60. A size that is not above
    // the current buffer ends the loop, so it cannot spin.
    for (;;) {
        if (needed == 0 || needed <= buffer.size()) {
            return false;
        }
        buffer.assign(needed, '\0');
        if (getDeviceRegistryProperty_(set, device, platform::kSpdrpHardwareId, &type,
                                       reinterpret_cast<uint8_t*>(buffer.data()),
                                       static_cast<uint32_t>(buffer.size()), &needed)) {
            break;
        }
        if (platform::GetLastError() != platform::kErrorInsufficientBuffer) {
            return false;
        }
    }
    // The ids lie one after another, each ended by a NUL, with an empty one as the end. For
    // "A\0B\0\0", start goes 0, 2, 4 and stops at the NUL there.
    size_t start = 0;
    while (start < buffer.size() && buffer[start] != '\0') {
        const size_t end = buffer.find('\0', start);
        const CStdStr id = buffer.substr(start, end == std::string::npos ? end : end - start);
        if (DriversIni::IsScanner(id)) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}
