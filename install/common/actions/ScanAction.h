// ScanAction: the "Scan" line of an action section. With "UNINSTALL" it removes every device,
// present or only remembered, one of whose hardware ids the driver list (Drivers.ini, section
// "Scanners") names as a scanner. HasMatchingDevice answers, without removing anything, whether
// such a device exists. The setup library is loaded when the action is built and kept until it
// ends.
//
// Perform is true when every matching device was removed or none matched, false when a removal
// failed (or the library is missing, or the word is not "UNINSTALL").
#pragma once

#include <memory>
#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "platform/DeviceSetup.h"

namespace platform {
class SetupApiLibrary;
}

class ScanAction : public Action {
  public:
    // The word of the line: only "UNINSTALL" is one.
    enum Operation { kInvalid = -1, kUninstall = 0 };

    explicit ScanAction(std::vector<CStdStr>& fields);
    ~ScanAction() override;

    bool Perform() override;
    // The operation: every Scan line of one operation does the same work.
    void DescribeEffect(ActionEffect& effect) const override;

    // True when a device with a scanner's hardware id exists; false when none or not ready.
    virtual bool HasMatchingDevice();

    bool IsReady() const { return ready_; }

  private:
    // Walks every device: checking only, or removing the matching ones. In checking mode the
    // result tells whether a device matched; in removing mode whether every removal succeeded.
    bool enumerateDevices(bool remove);
    bool isMatchingDevice(platform::DeviceSet set, platform::SpDevInfoData* device);

    bool ready_ = true;
    Operation operation_ = kInvalid;
    std::unique_ptr<platform::SetupApiLibrary> library_;
    platform::SetupDiGetInfClassFunction getInfClass_ = nullptr;
    platform::SetupDiEnumDeviceInfoFunction enumDeviceInfo_ = nullptr;
    platform::SetupDiGetClassDevsFunction getClassDevs_ = nullptr;
    platform::SetupDiDestroyDeviceInfoListFunction destroyDeviceInfoList_ = nullptr;
    platform::SetupDiCallClassInstallerFunction callClassInstaller_ = nullptr;
    platform::SetupDiGetDeviceRegistryPropertyFunction getDeviceRegistryProperty_ = nullptr;
};
