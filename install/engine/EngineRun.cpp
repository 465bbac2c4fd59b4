// The install and uninstall runs of Engine, their phases and the printer and port deletions.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/MonitorAction.h"
#include "actions/PortAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/IniSection.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/RebootList.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/SpoolerControl.h"
#include "engine/Engine.h"
#include "platform/AsciiText.h"
#include "platform/LastError.h"
#include "platform/Spooler.h"
#include "platform/WindowMessages.h"
#include "printing/DeviceComponent.h"
#include "printing/DriverFactory.h"
#include "printing/GenericComponent.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterComponent.h"
#include "printing/PrinterOp.h"
#include "remote/NetComputerList.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Takes one scripted run from its script section to a single success flag. After
// getInstallObjects, an install works through components, devices and drivers in that order, while
// an uninstall takes drivers and devices before the components. noteResult keeps the latest
// outcome of each item in lastResults_, so one failed component does not stop the next, and
// reportFailures turns those outcomes into the return value. Registry values mark an install in
// progress; createdStateKeys_ and the uninstall log together tell removeInstallState which keys
// may go again. Both runs call deletePrintersAndPorts once their component phases are over.
constexpr char kMachineRoot[] = "HKLM";
// Parent of kInstallKeyPath, so it has to be created before that key and deleted after it.
constexpr char kProductKeyPath[] = "SOFTWARE\\Vantrel";
constexpr char kInstallKeyPath[] = "SOFTWARE\\Vantrel\\Install";

// The pseudo-components of the uninstall log that list the drivers this product installed.
constexpr char kDriverListNew[] = "DriverListNew";
constexpr char kDriverList[] = "DriverList";
// The pseudo-component whose special values name the install state that a run wrote: "Running"
// once it writes the values, and each key it made with "1". Only ever on the record of the run,
// so that the log holds it only after a run killed before its end; the next run that removes the
// install state (an install's end, an uninstall) removes that run's state too, then the section.
constexpr char kInstallState[] = "InstallState";
constexpr char kStateValues[] = "Running";

// The settings broadcast at the end of an install waits this long for each window.
constexpr uint32_t kBroadcastTimeoutMs = 500;

// A phase frame of the install road: the phase name and the local time.
void LogFrame(const char* phase) {
    // The %X format gives the time of day only, so a frame carries no date.
    GetDebugLog() << "\n[--" << phase << " : " << GetTimeString("%X") << " --]" << std::endl;
}

// The sink's status text: the message of the key, with the value 0.
void SendStatus(GuiEngineTransfer* sink, const char* key) {
    if (sink != nullptr) {
        sink->SetStatusText(NlsFile::GetString(key), 0);
    }
}

using ComponentList = std::vector<std::unique_ptr<InstallComponent>>;

// Gives every component of the lists the sink, sets the sink's range to the sum of their install
// (or uninstall) weights, list by list, and sends the ready status.
void StartProgress(std::initializer_list<const ComponentList*> lists, GuiEngineTransfer* sink,
                   bool uninstall) {
    // The range is a plain sum: install weights of 3 and 2 in one list and 5 in another give 10.
    // The install's second pass does not come back here, so the range stays as first set.
    int range = 0;
    for (const ComponentList* list : lists) {
        for (const auto& component : *list) {
            component->SetTransfer(sink);
            range += static_cast<int>(uninstall ? component->GetUninstallWeight()
                                                : component->GetInstallWeight());
        }
    }
    // A run without a sink still hands the null pointer to its components above; only the calls on
    // the sink itself are guarded.
    if (sink != nullptr) {
        sink->SetProgressRange(range);
    }
    SendStatus(sink, uninstall ? "READY_TO_UNINSTALL" : "READY_TO_INSTALL");
}

// Gives null for a component of another kind, which then takes part in Install or Uninstall but in
// none of the pre, post, merge or clean-up steps. The pointer is borrowed; the list keeps
// ownership.
GenericComponent* AsGeneric(const std::unique_ptr<InstallComponent>& component) {
    return dynamic_cast<GenericComponent*>(component.get());
}

// Both callers come here only on Windows 9x, after their other work, so that the file is committed
// with what the whole run put into it.
void LogWinInit() {
    GetDebugLog() << " -- Writing out wininit.ini... --" << std::endl;
    CommitWinInitFile();
}

}  // namespace

// Keeps the names in the order they were added and ignores case: after "Scanner", adding "SCANNER"
// changes nothing and the first spelling stays in the report.
void Engine::AddFailure(const CStdStr& name) {
    for (const CStdStr& failed : failures_) {
        if (platform::EqualIgnoringCase(failed, name)) {
            return;
        }
    }
    failures_.push_back(name);
}

// Overwrites an earlier result of the same component. If it fails in the first install pass and
// succeeds in the second, it therefore counts as installed. The log's record is synced after
// failures as well as successes.
void Engine::noteResult(InstallComponent* component, bool ok) {
    lastResults_[component] = ok;
    GetUninstallLog().SyncRecord();
}

// Gathers the run's failures and returns true when there are none. The method argument only labels
// the log line. Names already in failures_ count too, and the list is not emptied here.
bool Engine::reportFailures(const char* method) {
    for (const auto* list : {&components_, &devices_, &drivers_, &alternateDrivers_}) {
        for (const auto& component : *list) {
            const auto result = lastResults_.find(component.get());
            const GenericComponent* generic = AsGeneric(component);
            // A component with no stored result, such as one skipped by the uninstall, is not a
            // failure by itself. A generic component whose own result was good still fails the run
            // if one of its actions failed.
            if ((result != lastResults_.end() && !result->second) ||
                (generic != nullptr && generic->HasFailedActions())) {
                AddFailure(component->GetName());
            }
        }
    }
    if (failures_.empty()) {
        return true;
    }
    CStdStr names;
    for (const CStdStr& name : failures_) {
        // The separator goes in front of every name but the first, so two failures read "A, B".
        names += names.empty() ? name : ", " + name;
    }
    GetDebugLog() << "Engine::" << method << ": Failed: " << names << std::endl;
    return false;
}

// ---- Install ---------------------------------------------------------------------------------

bool Engine::install() {
    // Without a script or without this section the run ends here, before any component is touched.
    IniSection* section = script_ ? script_->GetSection("Install") : nullptr;
    if (section == nullptr) {
        GetDebugLog() << "Script file is missing Install section" << std::endl;
        return false;
    }
    NetComputerList computers;
    // An empty computer list counts as a local install even when it was read successfully.
    const bool remote = computers.GenerateFromIni(script_.get()) && !computers.empty();
    getInstallObjects(section, false, remote);
    // A remote run ends with this call: none of the local phases, the clean-up or the state
    // handling below take place for it.
    if (remote) {
        return handleRemoteInstall(computers);
    }

    StartProgress({&components_, &devices_, &drivers_, &alternateDrivers_}, transfer_, false);

    // What the clean-up cannot remove now is removed at the next start of Windows.
    LogFrame("Cleanup");
    // The former setting is saved and put back after the clean-up, so deferral does not leak into
    // the phases. A return added between here and the restoring call would have to restore it as
    // well.
    const bool deferred = FileOp::IsRemovalDeferred();
    FileOp::SetDeferredRemoval(true);
    for (const auto& component : components_) {
        if (GenericComponent* generic = AsGeneric(component)) {
            generic->Cleanup();
        }
    }
    FileOp::RemoveZombieFiles(false);
    FileOp::SetDeferredRemoval(deferred);

    // The merge sets only refer to the components' actions; they end with the run, before the
    // components.
    ActionSet sharedPre;
    ActionSet sharedPost;
    // Merging needs a complete walk over the components before the first phase, because PreInstall
    // of the first component may already depend on what later ones share.
    for (const auto& component : components_) {
        if (GenericComponent* generic = AsGeneric(component)) {
            generic->MergeSharedActions(sharedPre, sharedPost);
        }
    }

    // The first pass covers every list except the alternate drivers, which wait until any second
    // pass is over.
    runInstallPhases(true);
    if (SpoolerControl::IsPrintingStopped()) {
        // Starting a running spooler only resumes its queues; either way the flag is cleared, so
        // that the second pass runs once. When the spooler does not start, the drivers of the
        // second pass fail.
        SpoolerControl().StartPrinting();
        runInstallPhases(false);
    }
    // Temporary files of the driver phases go before the alternate drivers start; that step cleans
    // up again after itself.
    DriverFactory::RemoveTempFiles();
    if (!alternateDrivers_.empty()) {
        LogFrame("Alternate Driver Install");
        for (const auto& driver : alternateDrivers_) {
            noteResult(driver.get(), driver->Install());
        }
        DriverFactory::RemoveTempFiles();
    }
    GetDebugLog().WriteFooter("Installation Engine");
    SendStatus(transfer_, "INSTALL_DONE");
    // Comes after the last driver step, so the Running values stand for as long as components or
    // drivers are still being installed.
    removeInstallState();
    deletePrintersAndPorts(false);
    cleanupRemoteInstall();
    platform::SendMessageTimeout(platform::kHwndBroadcast, platform::kWmWinIniChange, 0, 0,
                                 platform::kSmtoNormal, kBroadcastTimeoutMs, nullptr);
    if (OSInfo().Is9x()) {
        LogWinInit();
        GetDebugLog() << " -- done -- " << std::endl;
    }
    return reportFailures("install");
}

// One full pass over components, devices and drivers, run a second time when printing was stopped.
// With headers false only the PreInstall and PostInstall frames are left out of the log; the work
// is the same.
void Engine::runInstallPhases(bool headers) {
    if (headers) {
        LogFrame("PreInstall");
    }
    UninstallLog& log = GetUninstallLog();
    // Each phase finishes for all components before the next begins, so an Install can rely on
    // every PreInstall having run. The group is set on each turn, so each component starts from
    // "Install" whatever the one before it did.
    for (const auto& component : components_) {
        log.SetCurrentGroup("Install");
        if (GenericComponent* generic = AsGeneric(component)) {
            generic->PreInstall();
        }
    }
    for (const auto& component : components_) {
        noteResult(component.get(), component->Install());
    }
    // PostInstall also runs for components whose Install returned false; the result is only noted,
    // not acted on.
    for (const auto& component : components_) {
        if (GenericComponent* generic = AsGeneric(component)) {
            generic->PostInstall();
        }
    }
    SendStatus(transfer_, "INSTALL_FINISHING");
    if (headers) {
        LogFrame("PostInstall");
    }
    // Written before devices and drivers start. On a second pass the keys normally exist already,
    // so they are not recorded again as newly made and only the values are rewritten.
    writeInstallState();
    installDevices();
    installDrivers();
    LogFrame("Finish Install");
    for (const auto& component : components_) {
        if (GenericComponent* generic = AsGeneric(component)) {
            generic->FinishInstall();
        }
    }
}

// Installs the devices in list order. A failed switched device is passed over, while a failure of
// any other device writes the cancel mark and ends the loop. A component that is not a
// DeviceComponent counts as unswitched.
void Engine::installDevices() {
    if (devices_.empty()) {
        return;
    }
    LogFrame("Device Install");
    UninstallLog& log = GetUninstallLog();
    bool lastInstalledUnswitched = false;
    for (const auto& device : devices_) {
        const auto* pnp = dynamic_cast<const DeviceComponent*>(device.get());
        const bool printerDevice = pnp != nullptr && pnp->IsPrinterDevice();
        const bool switched = pnp != nullptr && pnp->IsSwitched();
        // Only switched printer devices are listed as drivers of the product. The name is put on
        // record before Install and set in the log after success, so an interrupted install still
        // leaves a trace of it.
        if (switched && printerDevice) {
            log.RecordSpecialValue(kDriverListNew, device->GetName(), "1");
        }
        const bool ok = device->Install();
        noteResult(device.get(), ok);
        // Holds the state of the latest device only. An unswitched success followed by a switched
        // device leaves it false, and the product key is then not entered below.
        lastInstalledUnswitched = ok && !switched;
        if (ok) {
            if (switched && printerDevice) {
                log.SetSpecialValue(kDriverListNew, device->GetName(), "1");
            }
            continue;
        }
        if (switched) {
            continue;
        }
        // A front end reads the cancel mark and stops what it would do after the install.
        CStdStr oem;
        ProductIni::GetOEMDisplay(oem);
        // The path is built from the OEM display name and the resolved model code, so each model
        // has its own cancel mark.
        const CStdStr key =
            "Software\\" + oem + "Inkjet\\CustomInstall\\" + NlsFile::Resolve("%ModelCode%");
        Registry registry;
        RegistryValue cancel;
        cancel.type = RegistryValue::kString;
        cancel.text = "1";
        if (!registry.CreateKey(kMachineRoot, key, true) ||
            !registry.WriteValue(kMachineRoot, key, "CancelInstall", cancel)) {
            GetDebugLog() << "Engine::runInstallPhases: could not write CancelInstall under " << key
                          << std::endl;
        }
        GetDebugLog() << "There was a problem with device installation. Rest of install will be "
                         "cancelled."
                      << std::endl;
        // Leaves this method only: the devices after this one are not tried and no product key is
        // logged, but runInstallPhases carries on with the drivers.
        return;
    }
    CStdStr productKey;
    if (lastInstalledUnswitched && ProductIni::GetProductKey(productKey)) {
        log.SetSpecialValue(kDriverList, productKey, "1");
    }
}

// Unlike the devices, a failed driver does not end the loop; the remaining drivers are still tried
// and the failure shows up in reportFailures.
void Engine::installDrivers() {
    if (drivers_.empty()) {
        return;
    }
    LogFrame("Driver Install");
    UninstallLog& log = GetUninstallLog();
    for (const auto& driver : drivers_) {
        // The driver is the product's on record before it is made, in the log once it is.
        log.RecordSpecialValue(kDriverListNew, driver->GetName(), "1");
        const bool ok = driver->Install();
        noteResult(driver.get(), ok);
        if (ok) {
            log.SetSpecialValue(kDriverListNew, driver->GetName(), "1");
        }
    }
}

// Marks the install as running. What is about to be written goes on record first, so that a run
// killed between the two steps can still be tidied up later.
void Engine::writeInstallState() {
    Registry registry;
    UninstallLog& log = GetUninstallLog();
    log.RecordSpecialValue(kInstallState, kStateValues, "1");
    // Parent first, then sub-key. Only a missing key is recorded and remembered: if
    // SOFTWARE\Vantrel exists and its Install key does not, just the Install key is a candidate
    // for deletion later.
    for (const char* key : {kProductKeyPath, kInstallKeyPath}) {
        if (!registry.KeyExists(kMachineRoot, key)) {
            log.RecordSpecialValue(kInstallState, key, "1");
            if (!registry.CreateKey(kMachineRoot, key, true)) {
                GetDebugLog() << "Engine::writeInstallState: could not create key " << key
                              << std::endl;
                // A key that could not be made is kept out of createdStateKeys_, and the loop goes
                // on with the next one.
                continue;
            }
            createdStateKeys_.push_back(key);
        }
    }
    // One value object serves all three writes; its text changes from the language to "1" after
    // the first.
    RegistryValue value;
    value.type = RegistryValue::kString;
    value.text = NlsFile::GetLanguage();
    registry.WriteValue(kMachineRoot, kProductKeyPath, "InstallLanguageISO", value);
    value.text = "1";
    registry.WriteValue(kMachineRoot, kProductKeyPath, "Running", value);
    registry.WriteValue(kMachineRoot, kInstallKeyPath, "Running", value);
}

// Undoes writeInstallState. The values are deleted unconditionally, the keys only if an install
// made them and they are empty.
void Engine::removeInstallState() {
    Registry registry;
    registry.DeleteValue(kMachineRoot, kProductKeyPath, "InstallLanguageISO");
    registry.DeleteValue(kMachineRoot, kProductKeyPath, "Running");
    registry.DeleteValue(kMachineRoot, kInstallKeyPath, "Running");
    // The keys this run made, or a killed run made, go again when nothing else was put there
    // (sub-key first).
    UninstallLog& log = GetUninstallLog();
    // createdStateKeys_ answers for keys made by this object, the log for those of a killed run,
    // whose memory is gone. A key found in neither was there beforehand and stays.
    for (const char* key : {kInstallKeyPath, kProductKeyPath}) {
        if (std::find(createdStateKeys_.begin(), createdStateKeys_.end(), key) !=
                createdStateKeys_.end() ||
            !log.GetSpecialValue(kInstallState, key).empty()) {
            registry.DeleteEmptyKey(kMachineRoot, key, false);
        }
    }
    createdStateKeys_.clear();
    // Has to follow the loop, which still reads this section to decide on the keys. Removing it
    // keeps a later run from treating the same keys as its own.
    log.RemoveSection(log.getSection(kItemSpecial, kInstallState));
}

// Follows the script section of the current run. A missing script or section means there is
// nothing to do, and failures in here do not enter the run's result.
void Engine::deletePrintersAndPorts(bool uninstall) {
    IniSection* section =
        script_ ? script_->GetSection(uninstall ? "Uninstall" : "Install") : nullptr;
    if (section == nullptr) {
        return;
    }
    CStdStr value;
    // The new default is set before the deletions, so a script can move users away from a printer
    // it is about to remove.
    if (section->GetValue("Default_Printer", value) && !value.empty()) {
        PrinterOp::SetDefaultPrinterAllUsers(value);
    }
    CStdStr name;
    // Only a number equal to 1 switches the deletion on: "1" does, while "0", "2" or "yes" do not.
    if (section->GetValue("Delete_Printers", value) && std::atoi(value.c_str()) == 1) {
        if (IniSection* printers = script_->GetSection("DeletePrinters")) {
            // The printer name is the value of each entry, not its key. The variable more only
            // covers an empty section; after that the loop ends when GetCurrentValue finds no
            // further entry.
            for (bool more = printers->First(); more && printers->GetCurrentValue(name, value);
                 printers->Next()) {
                if (!value.empty()) {
                    PrintKiller::RemovePrinter(value);
                }
            }
        }
    }
    const OSInfo os;
    // The printer loop has overwritten value by now, but it is read afresh here, and when the
    // entry is missing the && keeps the old text from being tested.
    if (section->GetValue("Delete_Ports", value) && std::atoi(value.c_str()) == 1) {
        if (IniSection* ports = script_->GetSection("DeletePorts")) {
            CStdStr port;
            for (bool more = ports->First(); more && ports->GetCurrentValue(name, port);
                 ports->Next()) {
                // Before Windows 2000 the port goes straight to the DeletePort call. Later systems
                // need the name of its port monitor first, and a port whose monitor cannot be
                // found is left in place.
                if (!os.Is2000OrLater()) {
                    if (!platform::DeletePort("", 0, port)) {
                        GetDebugLog() << "DeletePort API of port " << port << " failed with error "
                                      << platform::GetLastError() << std::endl;
                    }
                    continue;
                }
                CStdStr monitor;
                const bool found = PortAction::GetMonitorNameFromPortName(port, monitor);
                GetDebugLog() << "PortAction::GetMonitorNameFromPortName(): dpValue = " << port
                              << " , monitorName = " << monitor
                              << (found ? " succeded!" : " failed!") << std::endl;
                if (!found) {
                    continue;
                }
                const bool deleted = PortAction::deletePort(port, monitor);
                GetDebugLog() << "PortAction::OurDeletePort() dpValue = " << port
                              << " , monitorName = " << monitor
                              << (deleted ? " succeded!" : " failed!") << std::endl;
            }
        }
    }
    // NT 4.0 leaves the default printer unset when it is deleted; a default that names a printer
    // no longer there counts as unset too.
    if (os.GetType() == OSInfo::kWinNT4) {
        PrinterComponent::ResetDefaultPrinter();
    }
}

// ---- Uninstall -------------------------------------------------------------------------------

bool Engine::isPartOfRun(const CStdStr& name) {
    for (const auto& component : components_) {
        if (platform::EqualIgnoringCase(component->GetName(), name) ||
            component->FindComponent(name, true) != nullptr) {
            return true;
        }
    }
    return false;
}

// A component may go when nothing that stays behind needs it. If B and C require A, both are
// logged and only B is in this run, C blocks A; once C is no longer logged, it does not. An index
// outside the list gives false.
bool Engine::canUninstall(int index) {
    if (index < 0 || index >= static_cast<int>(components_.size())) {
        return false;
    }
    const CStdStr name = components_[static_cast<size_t>(index)]->GetName();
    UninstallLog& log = GetUninstallLog();
    CStdStringList requiredBy(CStdStringList::kNoDuplicates);
    log.GetRequiredBy(name, requiredBy);
    for (const CStdStr& requirer : requiredBy) {
        if (log.IsComponentLogged(requirer, false) && !isPartOfRun(requirer)) {
            GetDebugLog() << "Not uninstalling component " << name << " (Required by: " << requirer
                          << ")" << std::endl;
            return false;
        }
    }
    return true;
}

bool Engine::uninstall() {
    PrintKiller::CreateDriverMap();
    UninstallLog& log = GetUninstallLog();
    for (const auto& [driver, usage] : PrintKiller::GetDriverMap()) {
        if (isDriverStillUsed(driver, log)) {
            PrintKiller::MarkDriverForUninstall(driver);
        }
    }
    IniSection* section = script_ ? script_->GetSection("Uninstall") : nullptr;
    if (section == nullptr) {
        GetDebugLog() << "Script file is missing Uninstall section" << std::endl;
        return false;
    }
    getInstallObjects(section, true, false);

    StartProgress({&components_, &devices_, &drivers_}, transfer_, true);

    // Drivers and devices go while the components are still in place, the reverse of the order in
    // which the install put them there.
    if (!drivers_.empty()) {
        GetDebugLog() << "\n[--Driver Uninstall--]" << std::endl;
        for (const auto& driver : drivers_) {
            noteResult(driver.get(), driver->Uninstall());
        }
    }
    if (!devices_.empty()) {
        GetDebugLog() << "\n[--Devices Uninstall-- (" << devices_.size() << ")]" << std::endl;
        for (const auto& device : devices_) {
            noteResult(device.get(), device->Uninstall());
        }
    }

    // Which components go is decided once, before anything is removed, so that every phase
    // treats a component alike.
    std::vector<bool> removable(components_.size());
    for (size_t i = 0; i < components_.size(); ++i) {
        const GenericComponent* generic = AsGeneric(components_[i]);
        // A container-only component skips the requirement check, and the || keeps canUninstall
        // from being asked about it.
        removable[i] =
            (generic != nullptr && generic->IsContainerOnly()) || canUninstall(static_cast<int>(i));
    }
    ActionSet sharedPre;
    ActionSet sharedPost;
    for (size_t i = 0; i < components_.size(); ++i) {
        GenericComponent* generic = AsGeneric(components_[i]);
        // Containers take part in the phases below but are left out of the merge. Components that
        // stay are left out too, so their shared actions are not drawn into the removal.
        if (generic != nullptr && !generic->IsContainerOnly() && removable[i]) {
            generic->MergeSharedActions(sharedPre, sharedPost);
        }
    }
    GetDebugLog() << "\n[--PreUninstall--]" << std::endl;
    for (size_t i = 0; i < components_.size(); ++i) {
        log.SetCurrentGroup("Install");
        GenericComponent* generic = AsGeneric(components_[i]);
        if (generic != nullptr && removable[i]) {
            generic->PreUninstall();
        }
    }
    // The first component named "Uninstaller", in any case of letters, is held back from this loop
    // and removed after the others.
    InstallComponent* uninstaller = nullptr;
    for (size_t i = 0; i < components_.size(); ++i) {
        InstallComponent* component = components_[i].get();
        if (uninstaller == nullptr &&
            platform::EqualIgnoringCase(component->GetName(), "Uninstaller")) {
            uninstaller = component;
            continue;
        }
        if (removable[i]) {
            noteResult(component, component->Uninstall());
        }
        // A component that stays moves the progress on as well; only the held-back one does not.
        if (transfer_ != nullptr) {
            transfer_->AdvanceProgress(1);
        }
    }
    GetDebugLog() << "\n[--PostUninstall--]" << std::endl;
    for (size_t i = 0; i < components_.size(); ++i) {
        GenericComponent* generic = AsGeneric(components_[i]);
        if (generic != nullptr && removable[i]) {
            generic->PostUninstall();
        }
    }
    deletePrintersAndPorts(true);
    // The mark is recorded ahead of the keys and values, so finding it is enough. Without this
    // test every uninstall would delete the Running and language values, whether or not the log
    // shows a killed install.
    if (!log.GetSpecialValue(kInstallState, kStateValues).empty()) {
        removeInstallState();  // an install killed before its end wrote it
    }
    FileOp::RemoveZombieFiles(false);
    // Runs after the printer, port and leftover file removal, so those steps are done before the
    // uninstaller itself goes.
    if (uninstaller != nullptr) {
        noteResult(uninstaller, uninstaller->Uninstall());
    }
    // Waits until all removals are over, since any of them may have taken the current default
    // printer away.
    PrinterComponent::ResetDefaultPrinter();
    if (OSInfo().Is9x()) {
        LogWinInit();
    }
    return reportFailures("uninstall");
}
