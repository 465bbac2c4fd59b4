// DriverComponent: one printer driver with the spooler record the driver factory filled, the
// file actions that stage its files and the printers that use it. Install copies the INF and the
// staged files, adds the driver and installs its printers; a stopped spooler freezes it until the
// engine has started the spooler again. Uninstall removes its printers and then the driver unless
// other printers still use it. The empty form (an already installed driver) installs only its
// printers, and its Uninstall removes only them. One thread.
#pragma once

#include <memory>
#include <vector>

#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "platform/Spooler.h"
#include "printing/InstallComponent.h"

class DriverComponent : public InstallComponent {
  public:
    // Install states.
    static constexpr int kReady = 0;
    static constexpr int kFinished = 1;
    static constexpr int kFrozen = 3;

    // The empty form: an installed driver; only the attached printers are installed.
    explicit DriverComponent(const CStdStr& driverName);
    // The record form (removal of an installed driver): finished from the start, so Install does
    // nothing. Takes over the set's actions.
    DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level, ActionSet& actions);
    // The INF form. Takes over the set's actions.
    DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level, ActionSet& actions,
                    const CStdStr& infPath, int monitorGroup, const CStdStr& printProcessor);
    ~DriverComponent() override;

    void SetTransfer(GuiEngineTransfer* transfer) override;
    unsigned int GetInstallWeight() override;
    unsigned int GetUninstallWeight() override;
    bool Install() override;
    bool Uninstall() override;
    bool IsReady() override { return true; }
    // Attaches a printer (not to an alternate driver: then logged, and the child is dropped).
    void Add(std::unique_ptr<InstallComponent> child) override;
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return name_; }
    void LogComponent() override {}

    // True when the record is for another Windows version than the running one.
    bool IsAlternateDriver() const;
    void SetMonitorName(const CStdStr& monitor);
    int GetInstallState() const { return installState_; }
    const platform::DriverInfo6* GetRecord() const { return record_.get(); }
    int GetLevel() const { return level_; }
    ActionSet& GetFileActions() { return fileActions_; }
    const std::vector<std::unique_ptr<InstallComponent>>& GetPrintObjects() const {
        return printObjects_;
    }

    // Re-adds an installed driver from its record (a changed monitor): on the NT family its files
    // are staged again in the printer-driver folder first. A driver for another Windows version
    // is left alone (true).
    static bool UpdatePrinterDriver(const platform::DriverInfo6& record, int level);
    // Makes UpdatePrinterDriver the driver updater of the monitor action (at engine start).
    static void RegisterDriverUpdater();

    // The files UpdatePrinterDriver stages again: the dependent files (a plain name in the
    // printer-driver version folder), then at level 6 the help, configuration, data and driver
    // files.
    static std::vector<PathObject> getDriverFiles(const platform::DriverInfo6& record, int level);

  private:
    // The progress steps of the driver itself.
    static constexpr unsigned int kOwnWeight = 10;

    // Takes the monitor associated with the driver group, else the one of an installed driver of
    // the same name, when that monitor is installed; otherwise none.
    void chooseMonitor();
    // The installed driver of that name (ignoring case) in the machine's environment, with its
    // monitor (empty when it has none); false when there is none.
    static bool getInstalledMonitor(const CStdStr& driverName, CStdStr& monitor);
    // Copies the INF (not for an alternate driver) and runs the file actions; false when the run
    // failed.
    bool copyFiles();
    // Puts what staging and adding the driver are about to make on the uninstall log's record, as
    // file items of the driver's log component: on NT each staged copy in the printer-driver
    // folder and the driver's file in its version folder (not for an alternate driver). A finished
    // install deletes the staged copies and logs neither; the uninstall of an install killed
    // meanwhile removes both.
    void recordDriverFiles();
    // Copies the INF into the system; when the setup library refuses it, a plain copy joins the
    // file actions.
    void copyInf();
    // Tells the user, and the log, that the spooler refused the driver with the code.
    void reportAddFailure(uint32_t code);

    std::unique_ptr<platform::DriverInfo6> record_;
    int level_ = 0;
    ActionSet fileActions_;
    CStdStr name_;
    PathObject inf_;
    int installState_ = kFinished;
    bool staged_ = true;
    // The result of the add that finished the install, answered by every later Install.
    bool installResult_ = true;
    int monitorGroup_ = -1;
    CStdStr printProcessor_;
    bool printersInstalled_ = false;
    std::vector<std::unique_ptr<InstallComponent>> printObjects_;
    bool infFallbackAdded_ = false;
};
