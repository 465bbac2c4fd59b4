// Device: installs and removes the driver of one Plug-and-Play device, named by its hardware id
// and described by a driver INF, through the setup library (bound by name at construction), the
// new-device library and the configuration manager (each bound for the call that needs it).
//
// To install a driver before the device is connected, a temporary root device node with the
// hardware id is created, the INF's driver installed on it, and the node removed again. Removal
// deletes every device node with the hardware id and the OEM INF that this install created (the
// installed INF path, as copied into the Windows INF folder).
//
// The uninstaller asks through a Device made without INF or hardware id whether a device that the
// product lists (section [Devices] of the package's product.ini, values Device1, Device2, ...,
// each a comma-separated list whose first element is a hardware id) is connected, and whether
// Windows is still installing a device.
//
// Used on the thread that called into Engine, or the uninstaller's GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/CStdStr.h"
#include "platform/DeviceSetup.h"
#include "platform/SetupApi.h"

class Device {
  public:
    Device(const CStdStr& infPath, const CStdStr& hardwareId);
    // A device object for the queries of listed devices: no INF, no hardware id.
    Device();
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Clears left-over devices of class "UNKNOWN" with the hardware id, then (with an INF)
    // creates the root device, updates the driver and removes the root device again. False when
    // the setup library is not usable, the root device cannot be made or the update failed.
    virtual bool install();
    // Removes every device node with the hardware id and the OEM INF this install created.
    // Always false.
    virtual bool removeOemInf();

    // True while some device installation is still running: CMP_WaitNoPendingInstallEvents
    // times out after 1 ms. False without that entry point.
    bool IsInstallPending();
    // Whether the device listed as "Device<number>" is connected: a present device, not one that
    // setup created under "ROOT", whose hardware ids hold the value's first element (ignoring
    // case) and whose device node answers. False for a missing or empty value or first element,
    // and when the setup library is not usable.
    bool IsListedDeviceConnected(unsigned number);
    // IsListedDeviceConnected; with the mode "WAIT" (ignoring case) also false while
    // IsInstallPending.
    bool IsListedDeviceReady(unsigned number, const CStdStr& mode);

    // The "Class" of the INF's [Version] section; empty without an INF path.
    CStdStr GetInfClass() const;
    // Remembers where the INF was copied for installation; an empty text changes nothing.
    void SetInstalledInf(const CStdStr& path);
    bool IsUsable() const { return usable_; }

  private:
    enum class Mode { kClearLeftOvers, kRemoveRoot, kRemoveAll, kIsPresent };

    // Walks the devices of all classes applying the mode to those with the hardware id; true when
    // a kIsPresent walk found one.
    bool enumerate(Mode mode, bool presentOnly, bool includeRoot, const CStdStr& hardwareId);
    // A property of a device; false when it cannot be read.
    bool readProperty(platform::DeviceSet set, platform::SpDevInfoData* data, uint32_t property,
                      std::string* value) const;
    // True when one of the device's hardware ids is the id (letter case ignored).
    bool matches(platform::DeviceSet set, platform::SpDevInfoData* data,
                 const CStdStr& hardwareId) const;
    bool isNodeStarted(const platform::SpDevInfoData& data) const;
    bool createRootDevice();
    bool updateDriver(bool* rebootNeeded);
    // The OEM INF this install created: the installed INF path when it names an oem*.inf of the
    // Windows INF folder; empty otherwise.
    CStdStr findOemInf() const;

    CStdStr infPath_;
    bool usable_ = true;
    std::unique_ptr<platform::SetupApiLibrary> setupApi_;
    CStdStr hardwareId_;
    CStdStr installedInf_;

    platform::SetupDiEnumDeviceInfoFunction enumDeviceInfo_ = nullptr;
    platform::SetupDiGetInfClassFunction getInfClass_ = nullptr;
    platform::SetupDiGetClassDevsFunction getClassDevs_ = nullptr;
    platform::SetupDiDestroyDeviceInfoListFunction destroyDeviceInfoList_ = nullptr;
    platform::SetupDiCallClassInstallerFunction callClassInstaller_ = nullptr;
    platform::SetupDiGetDeviceRegistryPropertyFunction getDeviceRegistryProperty_ = nullptr;
    platform::SetupDiCreateDeviceInfoFunction createDeviceInfo_ = nullptr;
    platform::SetupDiCreateDeviceInfoListFunction createDeviceInfoList_ = nullptr;
    platform::SetupDiSetDeviceRegistryPropertyFunction setDeviceRegistryProperty_ = nullptr;
    platform::SetupOpenInfFileFunction openInfFile_ = nullptr;
    platform::SetupCloseInfFileFunction closeInfFile_ = nullptr;
    platform::SetupDiOpenDevRegKeyFunction openDevRegKey_ = nullptr;
    platform::CmpWaitNoPendingInstallEventsFunction waitNoPendingInstallEvents_ = nullptr;
};
