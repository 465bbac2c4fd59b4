// DeviceComponent: one Plug-and-Play device (in practice a printer). Install places the device's
// driver files, copies its INF into the system as an OEM INF, installs the device and then the
// printers attached to it. The existing-driver form has no device and only installs its
// printers. One thread.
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
    ~DeviceComponent() override;

    void SetTransfer(GuiEngineTransfer* transfer) override;
    unsigned int GetInstallWeight() override;
    unsigned int GetUninstallWeight() override;
    bool Install() override;
    bool Uninstall() override;
    bool IsReady() override { return true; }
    void Add(std::unique_ptr<InstallComponent> child) override;
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return name_; }
    void LogComponent() override {}

    bool SetShareName(const CStdStr& shareName);
    bool IsPrinterDevice() const;
    bool IsSwitched() const { return switched_; }
    // Attaches a printer on that port made from the device INF. Always true.
    bool addPrinter(const CStdStr& portName);

    Device* GetDevice() const { return device_.get(); }
    ActionSet& GetFileActions() { return fileActions_; }
    const std::vector<std::unique_ptr<InstallComponent>>& GetPrinters() const { return printers_; }

  private:
    bool installed_ = false;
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
