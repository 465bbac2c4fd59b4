/*
 * Installs and removes a Plug and Play driver for one hardware ID, and tells whether a device
 * listed in product.ini is connected. The SetupAPI functions are bound at run time in the
 * constructor; if one is missing, usable_ goes false, and public methods that walk the device list
 * check it before they start. That walk is a single loop, enumerate, whose mode decides whether
 * matching devices are looked for or removed. Installing creates a temporary root device, updates
 * the driver against it and then removes it; removal takes the devices away first and the OEM INF
 * afterwards.
 */
#include "printing/Device.h"

#include <vector>

#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/InfFile.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/RebootFlag.h"
#include "core/TextFile.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/SystemFolders.h"

namespace {

// Passed to SetupUninstallOEMInf so that the INF is removed even if a device still refers to it.
constexpr uint32_t kSuoiForceDelete = 1;
// How long IsInstallPending waits for running device installs to end.
constexpr uint32_t kPendingInstallWaitMs = 1;

// Binds one entry point; a missing one is logged and makes the device unusable.
template <class Fn>
void Bind(const platform::SetupApiLibrary& library, const char* name, const char* logName,
          Fn* target, bool* usable) {
    *target = library.Get<Fn>(name);
    // The flag is cleared here but never set, so one missing function in the long run of Bind
    // calls is enough to keep the object unusable. The lookup uses name; logName goes into the
    // message alone.
    if (*target == nullptr) {
        GetDebugLog() << "Device::ctor: no " << logName << " function!" << std::endl;
        *usable = false;
    }
}

bool IsOemInfName(const CStdStr& name) {
    // The shortest valid name has 8 characters: oem, one digit and .inf. This length check also
    // keeps the two substr calls in range.
    if (name.size() < 8 || CompareIgnoreCase(name.substr(0, 3).c_str(), "oem") != 0 ||
        CompareIgnoreCase(name.substr(name.size() - 4).c_str(), ".inf") != 0) {
        return false;
    }
    // Checks what lies between the prefix and the extension. For oem12.inf, 9 characters long, it
    // visits positions 3 and 4.
    for (size_t i = 3; i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

Device::Device(const CStdStr& infPath, const CStdStr& hardwareId)
    : infPath_(infPath), hardwareId_(hardwareId) {
    // Held as a member because the function pointers bound below belong to this library and are
    // called throughout the object's life.
    setupApi_ = std::make_unique<platform::SetupApiLibrary>();
    if (!setupApi_->IsLoaded()) {
        GetDebugLog() << "Device::ctor: Could not load SetupApi.dll!" << std::endl;
        usable_ = false;
        return;
    }
    const platform::SetupApiLibrary& lib = *setupApi_;
    Bind(lib, "SetupDiEnumDeviceInfo", "SetupDiEnumDeviceInfo", &enumDeviceInfo_, &usable_);
    Bind(lib, "SetupDiGetINFClassA", "SetupDiGetINFClassA", &getInfClass_, &usable_);
    Bind(lib, "SetupDiGetClassDevsA", "SetupDiGetClassDevsA", &getClassDevs_, &usable_);
    Bind(lib, "SetupDiDestroyDeviceInfoList", "SetupDiDestroyDeviceInfoListA",
         &destroyDeviceInfoList_, &usable_);
    Bind(lib, "SetupDiCallClassInstaller", "SetupDiCallClassInstallerA", &callClassInstaller_,
         &usable_);
    Bind(lib, "SetupDiGetDeviceRegistryPropertyA", "SetupDiGetDeviceRegistryPropertyA",
         &getDeviceRegistryProperty_, &usable_);
    Bind(lib, "SetupDiCreateDeviceInfoA", "SetupDiCreateDeviceInfoW", &createDeviceInfo_, &usable_);
    Bind(lib, "SetupDiCreateDeviceInfoList", "SetupDiCreateDeviceInfoList", &createDeviceInfoList_,
         &usable_);
    Bind(lib, "SetupDiSetDeviceRegistryPropertyA", "SetupDiSetDeviceRegistryProperty",
         &setDeviceRegistryProperty_, &usable_);
    Bind(lib, "SetupOpenInfFileA", "SetupOpenInfFile", &openInfFile_, &usable_);
    Bind(lib, "SetupCloseInfFile", "SetupCloseInfFile", &closeInfFile_, &usable_);
    Bind(lib, "SetupDiOpenDevRegKey", "SetupDiOpenDevRegKey", &openDevRegKey_, &usable_);
    Bind(lib, "CMP_WaitNoPendingInstallEvents", "CMP_WaitNoPendingInstallEvents",
         &waitNoPendingInstallEvents_, &usable_);
}

// An object without INF and hardware ID can still answer the questions about listed devices, since
// those take the hardware ID from product.ini.
Device::Device() : Device(CStdStr(), CStdStr()) {}

Device::~Device() = default;

bool Device::IsInstallPending() {
    // The short wait makes this a poll: a timeout means that installs are still running. Without
    // the function the answer is that nothing is pending.
    return waitNoPendingInstallEvents_ != nullptr &&
           waitNoPendingInstallEvents_(kPendingInstallWaitMs) == platform::kWaitTimeout;
}

bool Device::IsListedDeviceConnected(unsigned number) {
    PathObject productIni = GetConfigFolder();
    productIni.SetName("product.ini");
    CStdStr key;
    key.Format("Device%u", number);
    CStdStr value;
    if (!QuickReadIniString(productIni.GetFullPath(), "Devices", key, value) || value.empty()) {
        return false;
    }
    // The hardware ID is the text before the first comma, or the whole value if there is none. A
    // value of "ABC , Model" gives "ABC" after trimming.
    CStdStr hardwareId = value.substr(0, value.find(','));
    hardwareId.TrimLeft();
    hardwareId.TrimRight();
    // usable_ must be tested before enumerate, which calls the bound pointers without checking
    // them.
    if (hardwareId.empty() || !usable_) {
        return false;
    }
    // Root devices are left out, so a software-created node with the same hardware ID does not
    // count as a connected device.
    return enumerate(Mode::kIsPresent, true, false, hardwareId);
}

bool Device::IsListedDeviceReady(unsigned number, const CStdStr& mode) {
    if (!IsListedDeviceConnected(number)) {
        return false;
    }
    // The pending check applies to the mode WAIT, in upper or lower case; with other modes a
    // connected device is ready at once.
    return CompareIgnoreCase(mode.c_str(), "WAIT") != 0 || !IsInstallPending();
}

CStdStr Device::GetInfClass() const {
    if (infPath_.IsEmpty()) {
        return CStdStr();
    }
    return InfFile(infPath_).GetClass();
}

void Device::SetInstalledInf(const CStdStr& path) {
    // An empty path leaves an earlier one in place. The stored path takes precedence over infPath_
    // in updateDriver and is the one findOemInf examines.
    if (!path.IsEmpty()) {
        installedInf_ = path;
    }
}

bool Device::readProperty(platform::DeviceSet set, platform::SpDevInfoData* data, uint32_t property,
                          std::string* value) const {
    uint32_t required = 0;
    std::vector<uint8_t> buffer;
    // Called without a buffer to learn the size. If required stays 0, the property does not exist
    // or cannot be read.
    getDeviceRegistryProperty_(set, data, property, nullptr, nullptr, 0, &required);
    for (;;) {
        if (required == 0) {
            return false;
        }
        buffer.assign(required, 0);
        const uint32_t size = required;
        if (getDeviceRegistryProperty_(set, data, property, nullptr, buffer.data(), size,
                                       &required)) {
            value->assign(reinterpret_cast<const char*>(buffer.data()), required);
            return true;
        }
        // A failed read is repeated only when a larger size is now asked for, as when the value
        // grew between the calls. Otherwise the error has another cause, and trying again would
        // loop forever. On failure value stays untouched, so callers pass in an empty string.
        if (required <= size) {
            return false;
        }
    }
}

bool Device::matches(platform::DeviceSet set, platform::SpDevInfoData* data,
                     const CStdStr& hardwareId) const {
    std::string ids;
    if (!readProperty(set, data, platform::kSpdrpHardwareId, &ids)) {
        return false;
    }
    // A device may carry several hardware IDs, stored one after another with a NUL behind each and
    // an extra NUL at the end. For "A\0B\0\0" the loop compares A and B and passes over the empty
    // piece at the end. Because empty pieces are skipped, an empty hardwareId matches no device.
    size_t start = 0;
    while (start < ids.size()) {
        size_t end = ids.find('\0', start);
        if (end == std::string::npos) {
            end = ids.size();
        }
        if (end > start &&
            CompareIgnoreCase(ids.substr(start, end - start).c_str(), hardwareId.c_str()) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool Device::isNodeStarted(const platform::SpDevInfoData& data) const {
    platform::CfgMgrLibrary cfgMgr;
    const auto getStatus =
        cfgMgr.Get<platform::CmGetDevNodeStatusFunction>("CM_Get_DevNode_Status");
    // If the function cannot be bound, the device is treated as not present.
    if (getStatus == nullptr) {
        return false;
    }
    uint32_t status = 0;
    uint32_t problem = 0;
    return getStatus(&status, &problem, data.devInst, 0) == 0;
}

// Shared walk over the installed devices. The result has a meaning for kIsPresent alone; the
// removing modes return false whether or not they removed something. With presentOnly off, devices
// that are known but not attached are visited too.
bool Device::enumerate(Mode mode, bool presentOnly, bool includeRoot, const CStdStr& hardwareId) {
    const uint32_t flags =
        platform::kDigcfAllClasses | (presentOnly ? platform::kDigcfPresent : 0u);
    const platform::DeviceSet set = getClassDevs_(nullptr, nullptr, nullptr, flags);
    if (set == platform::kInvalidDeviceSet) {
        GetDebugLog() << "Device::enumerate: could not get the device list" << std::endl;
        return false;
    }
    bool found = false;
    platform::SpDevInfoData data;
    for (uint32_t index = 0; enumDeviceInfo_(set, index, &data); ++index) {
        std::string enumerator;
        // The result is not checked because a failed read leaves the string empty, and the device
        // then counts as not being a root device.
        readProperty(set, &data, platform::kSpdrpEnumeratorName, &enumerator);
        const bool isRoot = CompareIgnoreCase(enumerator.c_str(), "ROOT") == 0;
        if (!includeRoot && isRoot) {
            continue;
        }
        if (mode == Mode::kClearLeftOvers) {
            std::string className;
            readProperty(set, &data, platform::kSpdrpClass, &className);
            // Limits the clean-up to devices that Windows could not assign to a class, so a
            // working device with the same hardware ID is kept.
            if (CompareIgnoreCase(className.c_str(), "UNKNOWN") == 0 &&
                matches(set, &data, hardwareId)) {
                callClassInstaller_(platform::kDifRemove, set, &data);
            }
        } else if (mode == Mode::kRemoveRoot) {
            if (isRoot && matches(set, &data, hardwareId)) {
                if (callClassInstaller_(platform::kDifRemove, set, &data)) {
                    // One removed root device is enough for this mode; after a failed attempt the
                    // loop goes on to the next match. kRemoveAll below has no such stop and
                    // handles every match.
                    break;
                }
                GetDebugLog() << "Failed to remove root device" << std::endl;
            }
        } else if (mode == Mode::kRemoveAll) {
            if (matches(set, &data, hardwareId)) {
                if (callClassInstaller_(platform::kDifRemove, set, &data)) {
                    GetDebugLog() << "Device was removed successfully: " << hardwareId << std::endl;
                } else {
                    GetDebugLog() << "Failed to remove device " << hardwareId << std::endl;
                }
            }
        } else if (matches(set, &data, hardwareId) && isNodeStarted(data)) {
            found = true;
            break;
        }
    }
    // The loop is left by break and not by return, so the device list is released on each path
    // that obtained it.
    destroyDeviceInfoList_(set);
    return found;
}

bool Device::createRootDevice() {
    // A matching device that is already there, root or not, gives the driver update something to
    // work on, so no other is created.
    if (enumerate(Mode::kIsPresent, true, true, hardwareId_)) {
        return true;
    }
    uint8_t guid[16] = {};
    uint32_t required = 0;
    getInfClass_(infPath_.c_str(), guid, nullptr, 0, &required);
    if (required == 0) {
        GetDebugLog() << "Device::createRootDevice: no class in " << infPath_ << std::endl;
        return false;
    }
    std::string className(required, '\0');
    if (!getInfClass_(infPath_.c_str(), guid, className.data(), required, &required)) {
        GetDebugLog() << "Device::createRootDevice: no class in " << infPath_ << std::endl;
        return false;
    }
    // The reported size includes the terminator. For the class "Printer" it is 8, and cutting at
    // the NUL leaves the 7 letters.
    className.resize(className.find('\0'));
    const platform::DeviceSet set = createDeviceInfoList_(guid, nullptr);
    if (set == platform::kInvalidDeviceSet) {
        GetDebugLog() << "Device::createRootDevice: could not create a device list" << std::endl;
        return false;
    }
    bool created = false;
    platform::SpDevInfoData data;
    // With the generate-ID flag, the class name is the base from which Windows forms a unique
    // instance ID for the new node.
    if (createDeviceInfo_(set, className.c_str(), guid, nullptr, nullptr, platform::kDicdGenerateId,
                          &data)) {
        const uint32_t manual = platform::kConfigFlagManualInstall;
        setDeviceRegistryProperty_(set, &data, platform::kSpdrpConfigFlags,
                                   reinterpret_cast<const uint8_t*>(&manual), sizeof manual);
        // The property is a list of strings, which needs a NUL after the entry and another to end
        // the list. An ID of "ABC" is written as 5 bytes.
        std::string ids = hardwareId_;
        ids.append(2, '\0');
        if (setDeviceRegistryProperty_(set, &data, platform::kSpdrpHardwareId,
                                       reinterpret_cast<const uint8_t*>(ids.data()),
                                       static_cast<uint32_t>(ids.size()))) {
            // Up to this point the device exists just in the list in memory; registering makes it
            // known to the system. The hardware ID must be set before that, since the driver
            // update finds its device by it.
            created = callClassInstaller_(platform::kDifRegisterDevice, set, &data) != 0;
            if (!created) {
                GetDebugLog() << "Failed to create root device for " << hardwareId_ << std::endl;
            }
        } else {
            GetDebugLog() << "Device::createRootDevice: could not set the hardware id "
                          << hardwareId_ << std::endl;
        }
    } else {
        GetDebugLog() << "Device::createRootDevice: could not create a device of class "
                      << className << std::endl;
    }
    destroyDeviceInfoList_(set);
    return created;
}

bool Device::updateDriver(bool* rebootNeeded) {
    platform::NewDevLibrary newDev;
    const auto update = newDev.Get<platform::UpdateDriverForPlugAndPlayDevicesFunction>(
        "UpdateDriverForPlugAndPlayDevicesA");
    if (update == nullptr) {
        GetDebugLog() << "Device::updateDriver: could not bind UpdateDriverForPlugAndPlayDevicesA"
                      << std::endl;
        return false;
    }
    // Prefers the INF as it was installed on the system, if its path is known, over the one the
    // object was created with.
    const CStdStr& inf = installedInf_.IsEmpty() ? infPath_ : installedInf_;
    int reboot = 0;
    if (update(nullptr, hardwareId_.c_str(), inf.c_str(), 0, &reboot)) {
        *rebootNeeded = reboot != 0;
        return true;
    }
    // Read before anything is logged, because later calls may overwrite the thread's last error.
    const uint32_t code = platform::GetLastError();
    // Counts as success. rebootNeeded is not written on this path, so the caller has to set it
    // beforehand.
    if (code == platform::kErrorUnknownPort) {
        GetDebugLog() << "UpdatePnP returned code " << code << ". Ingnore it." << std::endl;
        return true;
    }
    if (code == platform::kErrorCancelled) {
        GetDebugLog() << "User has cancelled the UpdatePnP and uninstaller will be launched. "
                      << std::endl;
        return false;
    }
    GetDebugLog() << "UpdatePnP failed with error " << code << ". Installation will continue."
                  << std::endl;
    return false;
}

bool Device::install() {
    if (!usable_) {
        GetDebugLog() << "Device::install: SetupAPI library was not loaded. Stop." << std::endl;
        return false;
    }
    // Comes before the INF check so that leftovers are cleared for devices without an INF as well;
    // for those the install then ends with success.
    enumerate(Mode::kClearLeftOvers, true, true, hardwareId_);
    if (infPath_.IsEmpty()) {
        GetDebugLog() << "Device::install: No inf for this device. Stop." << std::endl;
        return true;
    }
    if (!createRootDevice()) {
        return false;
    }
    bool rebootNeeded = false;
    const bool updated = updateDriver(&rebootNeeded);
    // The root device has served its purpose once the update has run, so it is removed whether or
    // not the update succeeded. The result is held in updated until this and the reboot flag are
    // done.
    enumerate(Mode::kRemoveRoot, true, true, hardwareId_);
    if (rebootNeeded) {
        RebootFlag::Raise();
    }
    return updated;
}

CStdStr Device::findOemInf() const {
    if (installedInf_.IsEmpty()) {
        return CStdStr();
    }
    const size_t slash = installedInf_.find_last_of("\\/");
    const CStdStr folder = slash == std::string::npos ? CStdStr() : installedInf_.substr(0, slash);
    const CStdStr name = installedInf_.substr(slash == std::string::npos ? 0 : slash + 1);
    const CStdStr infFolder = platform::GetWindowsDirectory() + "\\Inf";
    // Both conditions must hold before a path is returned for removal. C:\Windows\Inf\oem12.inf
    // passes when Windows is in C:\Windows; the same name in another folder or an INF with an
    // ordinary name gives an empty result, as does a bare file name, whose folder is empty.
    if (!IsOemInfName(name) || CompareIgnoreCase(folder.c_str(), infFolder.c_str()) != 0) {
        return CStdStr();
    }
    return installedInf_;
}

bool Device::removeOemInf() {
    if (!usable_) {
        return false;
    }
    const CStdStr oemInf = findOemInf();
    // Covers devices that are not attached at the moment and root devices too, and runs even if
    // there is no OEM INF to delete.
    enumerate(Mode::kRemoveAll, false, true, hardwareId_);
    if (oemInf.IsEmpty()) {
        return false;
    }
    const CStdStr name = oemInf.substr(oemInf.find_last_of('\\') + 1);
    if (OSInfo().IsVista()) {
        // The uninstall function is looked up here and not in the constructor, so a system without
        // it can still use the rest of the class.
        platform::SetupApiLibrary library;
        if (!library.IsLoaded()) {
            GetDebugLog() << "SetupUninstallOEMInf:Failed to open setupapi.dll" << std::endl;
            return false;
        }
        const auto uninstall =
            library.Get<platform::SetupUninstallOemInfFunction>("SetupUninstallOEMInfA");
        if (uninstall == nullptr) {
            GetDebugLog() << "Failed to load SetupUninstallOEMInf" << std::endl;
            return false;
        }
        // The function expects the bare file name, such as oem12.inf, and looks in the INF folder
        // itself.
        if (uninstall(name.c_str(), kSuoiForceDelete, nullptr)) {
            GetDebugLog() << "OEM inf was removed: " << name << std::endl;
        } else {
            GetDebugLog() << "Failed to remove OEM inf: " << name << std::endl;
        }
        return false;
    }
    CStdStr upper = oemInf;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    FileOp::Remove(PathObject(upper), 0);
    // Windows keeps a precompiled .PNF beside the INF. Cutting 4 characters is sound because
    // findOemInf returns only names that end in .inf, so OEM12.INF leads to OEM12.PNF.
    FileOp::Remove(PathObject(upper.substr(0, upper.size() - 4) + ".PNF"), 0);
    return false;
}
