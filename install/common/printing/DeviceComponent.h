// DeviceComponent: one Plug-and-Play device (in practice a printer). Install places the device's
// driver files, copies its INF into the system as an OEM INF, installs the device and then the
// printers attached to it. The existing-driver form has no device and only installs its
// printers. One thread.
//
// A printer device that is not switched makes the printer its attached printer component really
// created (its name may carry a copy suffix) the default printer, and shares that printer under
// the share name. Uninstall removes the device nodes and the OEM INF this install created; the
// attached printers are not removed here.
//
// Ownership: the component owns its file actions (taken over from the factory's set), its device
// and every attached component; the destructor destroys them in that order.
#pragma once

#include <memory>
#include <vector>

#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "printing/Device.h"
#include "printing/InstallComponent.h"

class DeviceComponent : public InstallComponent {
  public:
    // The existing-driver form.
    DeviceComponent(const CStdStr& driverName, bool switched);
    // The INF form. Takes over the set's actions.
    DeviceComponent(const CStdStr& modelName, ActionSet& actions, const CStdStr& infPath,
                    const CStdStr& hardwareId, bool switched, const CStdStr& printProcessor);
    // Clears the file actions, then destroys the attached components and the device.
    ~DeviceComponent() override;

    // Stores the sink and hands it to every attached component.
    void SetTransfer(GuiEngineTransfer* transfer) override;
    unsigned int GetInstallWeight() override;
    unsigned int GetUninstallWeight() override;
    bool Install() override;
    bool Uninstall() override;
    bool IsReady() override { return true; }
    // Appends the component to the printers; it receives the sink already set.
    void Add(std::unique_ptr<InstallComponent> child) override;
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return name_; }
    void LogComponent() override {}

    // Always true.
    bool SetShareName(const CStdStr& shareName);
    // True when there is a device and its INF's class is "Printer" (letter case ignored).
    bool IsPrinterDevice() const;
    bool IsSwitched() const { return switched_; }
    // True for the existing-driver form.
    bool IsExistingDriver() const { return existingDriver_; }
    // Attaches a printer on that port made from the device INF. Always true.
    bool addPrinter(const CStdStr& portName);

    const std::vector<std::unique_ptr<InstallComponent>>& GetPrinters() const { return printers_; }
    // The OEM INF that Install's copy created (full path); empty before or after a failed copy.
    CStdStr GetOemInfName() const { return oemInfName_; }
    CStdStr GetShareName() const { return shareName_; }
    CStdStr GetHardwareId() const { return hardwareId_; }

    // The INF path with its "." and ".." folded: a relative path is taken against the package
    // root (the folder two levels above the working directory), an absolute one against its own
    // drive or root. A path without ".." comes back unchanged.
    static CStdStr CanonicalInfPath(const CStdStr& path);

  private:
    // Copies the device INF into the system (replacing an older copy of it), records the copy's
    // name here and in the device, and points the device at the copied source path.
    void copyInf();
    // The OEM INF that the uninstall log records among this component's files (an oem*.inf);
    // empty when none.
    CStdStr loggedOemInf() const;

    bool installed_ = false;
    // The device install's result, answered by every later Install.
    bool installResult_ = true;
    ActionSet fileActions_;
    std::unique_ptr<Device> device_;
    PathObject infPath_;
    bool existingDriver_ = false;
    CStdStr name_;
    CStdStr printProcessor_;
    CStdStr oemInfName_;
    CStdStr hardwareId_;
    CStdStr shareName_;
    bool printersInstalled_ = false;
    bool switched_ = false;
    std::vector<std::unique_ptr<InstallComponent>> printers_;
};
