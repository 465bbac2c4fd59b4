/*
 * Takes one printer driver from package files to an entry in the spooler, and out again. Install
 * picks a monitor, runs copyFiles, hands the record to the spooler and then installs the attached
 * printers; installState_ and staged_ carry progress from one call to the next, so a frozen driver
 * resumes where it stopped. Uninstall works through the printers first, because PrintKiller then
 * judges whether the driver is still in use. The static UpdatePrinterDriver needs no component: it
 * stages a record's files again and re-adds the driver, and the monitor action reaches it through
 * RegisterDriverUpdater.
 */
#include "printing/DriverComponent.h"

#include "actions/CopyInfAction.h"
#include "actions/FileAction.h"
#include "actions/MonitorAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/GuiEngineTransfer.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/SpoolerControl.h"
#include "core/SystemPath.h"
#include "platform/LastError.h"
#include "platform/Winspool.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterComponent.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// FileOp::Copy: copy when the version or the time differs.
constexpr int kCopyWhenVersionOrTimeDiffer =
    FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers;

// Driver version that a Windows of the NT family runs: 2 on NT 4.0, 3 from Windows 2000 on.
constexpr uint32_t kNt4DriverVersion = 2;
constexpr uint32_t kWin2000DriverVersion = 3;

// True when the running system uses drivers of the record's version itself.
bool SuitsRunningSystem(const platform::DriverInfo6& record) {
    const OSInfo os;
    // On Windows 9x the version is not looked at. On the NT family it must match: a version 3
    // record suits Windows 2000 and later but not NT 4.0, and a version 2 record the reverse.
    return os.Is9x() || (os.Is2000OrLater() && record.version == kWin2000DriverVersion) ||
           (os.GetType() == OSInfo::kWinNT4 && record.version == kNt4DriverVersion);
}

// A backslash, slash or colon means that the name brings its own location. A plain name such as
// vlaser.ini has to be put into a driver folder by the caller.
bool HasFolder(const std::string& name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

}  // namespace

// record_ stays null here, and that null is what Install and Uninstall test to leave the driver
// itself alone.
DriverComponent::DriverComponent(const CStdStr& driverName) : name_(driverName) {}

DriverComponent::DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level,
                                 ActionSet& actions)
    : record_(std::move(record)), level_(level) {
    // The caller's set is empty afterwards; the actions now run and end with this component.
    fileActions_.TakeOver(actions);
    if (record_) {
        name_ = record_->name;
    }
}

// kReady together with staged_ false is what makes Install do its work; with the member defaults
// it would return true at once.
DriverComponent::DriverComponent(std::unique_ptr<platform::DriverInfo6> record, int level,
                                 ActionSet& actions, const CStdStr& infPath, int monitorGroup,
                                 const CStdStr& printProcessor)
    : record_(std::move(record)),
      level_(level),
      inf_(infPath),
      installState_(kReady),
      staged_(false),
      monitorGroup_(monitorGroup),
      printProcessor_(printProcessor) {
    fileActions_.TakeOver(actions);
    if (record_) {
        name_ = record_->name;
    }
}

DriverComponent::~DriverComponent() {
    fileActions_.Clear();
}

// Reaches the printers attached so far. Add does not pass the transfer on, so a printer attached
// later does not get it from this call.
void DriverComponent::SetTransfer(GuiEngineTransfer* transfer) {
    transfer_ = transfer;
    for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
        printer->SetTransfer(transfer);
    }
}

unsigned int DriverComponent::GetInstallWeight() {
    unsigned int weight = kOwnWeight + static_cast<unsigned int>(fileActions_.GetWeight());
    for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
        weight += printer->GetInstallWeight();
    }
    return weight;
}

// The file actions are left out of the sum, unlike in GetInstallWeight, because Uninstall does not
// run them.
unsigned int DriverComponent::GetUninstallWeight() {
    unsigned int weight = kOwnWeight;
    for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
        weight += printer->GetUninstallWeight();
    }
    return weight;
}

// Can be called once per engine pass. True means added, already added, or frozen for a later pass;
// false means refused, still frozen, or not staged. After the last two the state is not kFinished,
// so another call tries again. The results of the printers do not enter the return value.
bool DriverComponent::Install() {
    if (!record_) {
        if (!printersInstalled_) {
            for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
                printer->Install();
            }
            // Set only when there was a printer to install, so a call made before any printer is
            // attached does not block a later one.
            printersInstalled_ = !printObjects_.empty();
        }
        return true;
    }
    if (installState_ == kFinished) {
        // A later pass gets the outcome of the add, so a driver the spooler refused stays failed.
        return installResult_;
    }
    if (transfer_ != nullptr) {
        transfer_->SetStatusText(NlsFile::FillName(NlsFile::GetString("INSTALLING"), record_->name),
                                 0);
        transfer_->StartSubProgress(static_cast<int>(GetInstallWeight()));
    }
    // Must come before the add, since the spooler gets the monitor name inside the record. It runs
    // again in the pass that thaws the driver, so the choice follows the monitors installed by
    // then.
    chooseMonitor();
    // Files staged before a freeze are not copied again in the next pass.
    if (!staged_) {
        staged_ = copyFiles();
    }
    const bool nineX = OSInfo().Is9x();
    if (!staged_ && !nineX) {
        // Files held by the spooler are released by stopping it; printing is marked as stopped, so
        // the engine starts it again and runs its second pass, which adds the frozen driver.
        SpoolerControl spooler;
        // Even when the second copy succeeds, the spooler is now down, so the check below freezes
        // the driver. If that copy fails too, staged_ stays false and the next pass copies again.
        if (spooler.StopPrinting()) {
            staged_ = copyFiles();
        } else {
            GetDebugLog() << "DriverComponent::Install: Could not stop the spooler. Error code: "
                          << platform::GetLastError() << std::endl;
        }
    }
    bool result = false;
    if (nineX || SpoolerControl().isRunning()) {
        // The spooler is back: the driver thaws and goes on to the add in this same call.
        if (installState_ == kFrozen) {
            installState_ = kReady;
        }
    } else if (installState_ == kFrozen) {
        GetDebugLog() << "DriverComponent::Install: We are trying to un-freeze, but the spooler is "
                         "still not running."
                      << std::endl;
    } else {
        installState_ = kFrozen;
        GetDebugLog() << "DriverComponent::Install: Freezing driver object " << GetName()
                      << std::endl;
        // The engine restarts printing, and runs the pass that thaws this driver, only when
        // printing is marked as stopped; a spooler found stopped gets that mark too.
        if (!SpoolerControl::IsPrintingStopped()) {
            SpoolerControl().StopPrinting();
        }
        // Waiting for the next pass is not a failure.
        result = true;
    }
    if (installState_ == kFrozen) {
        return result;
    }
    // Reached with a running spooler that could not be stopped, or on Windows 9x, where no stop is
    // tried. The state stays kReady.
    if (!staged_) {
        GetDebugLog() << "DriverComponent::Install: Unable to copy all files for driver "
                      << record_->name << std::endl;
        return result;
    }
    // The printers follow only after a successful add, because a print queue has to name a driver
    // that the spooler already knows.
    if (platform::AddPrinterDriver("", static_cast<uint32_t>(level_), *record_)) {
        for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
            if (!printProcessor_.empty()) {
                // The list holds InstallComponent objects of different classes, and only a
                // PrinterComponent has a print processor to set. An empty printProcessor_ leaves
                // the queue's own setting untouched.
                if (auto* queue = dynamic_cast<PrinterComponent*>(printer.get())) {
                    queue->SetPrintProcessor(printProcessor_);
                }
            }
            printer->Install();
        }
        result = true;
    } else {
        reportAddFailure(platform::GetLastError());
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(kOwnWeight);
    }
    // Both outcomes end the install: a refused driver is not offered to the spooler a second time,
    // and installResult_ keeps the answer.
    installState_ = kFinished;
    installResult_ = result;
    return result;
}

void DriverComponent::reportAddFailure(uint32_t code) {
    const CStdStr message = NlsFile::FailureText("%Errors.DriverFailed%", record_->name, code);
    // Uses the global GuiTransfer rather than transfer_, so the message does not depend on
    // SetTransfer having been called. The log gets it either way.
    if (GuiTransfer != nullptr) {
        GuiTransfer->ShowMessage(NlsFile::GetString("ERROR_TITLE"), message);
    }
    GetDebugLog() << "DriverComponent::Install: " << message << std::endl;
}

bool DriverComponent::Uninstall() {
    for (const std::unique_ptr<InstallComponent>& printer : printObjects_) {
        if (printer->Uninstall()) {
            // Only a printer that was really removed is detached. One that failed stays counted,
            // so IsDriverInUse below keeps the driver for it.
            PrintKiller::DetachPrinter(name_, printer->GetName());
        }
    }
    // A component of an installed driver did not install the driver and leaves it in place.
    if (!record_) {
        return true;
    }
    bool result = true;
    // A driver still in use is kept, and that counts as success; false comes only from a removal
    // that returned a nonzero code.
    if (!PrintKiller::IsDriverInUse(name_)) {
        if (transfer_ != nullptr) {
            transfer_->SetStatusText(NlsFile::FillName(NlsFile::GetString("UNINSTALLING"), name_),
                                     0);
            transfer_->StartSubProgress(static_cast<int>(GetUninstallWeight()));
        }
        GetDebugLog() << "Uninstalling driver: " << name_ << std::endl;
        if (const unsigned int code = PrintKiller::RemoveDriver(name_); code != 0) {
            GetDebugLog() << "DriverComponent::Uninstall: removal of driver " << name_
                          << " failed.  Error code " << code << std::endl;
            result = false;
        }
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(kOwnWeight);
    }
    return result;
}

void DriverComponent::Add(std::unique_ptr<InstallComponent> child) {
    if (!child) {
        return;
    }
    // Returning here destroys the child, since this method already owns it. The empty form has no
    // record, so it is not an alternate driver and takes printers.
    if (IsAlternateDriver()) {
        GetDebugLog() << "DriverComponent::Add: cannot add print objects to alternate drivers."
                      << std::endl
                      << "\tDriver name: " << GetName() << std::endl
                      << "\tPrinter name: " << child->GetName() << std::endl;
        return;
    }
    printObjects_.push_back(std::move(child));
}

bool DriverComponent::IsAlternateDriver() const {
    return record_ && !SuitsRunningSystem(*record_);
}

void DriverComponent::SetMonitorName(const CStdStr& monitor) {
    if (record_) {
        record_->monitorName = monitor;
    }
}

bool DriverComponent::getInstalledMonitor(const CStdStr& driverName, CStdStr& monitor) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    // Asks only for the buffer size, so the result of this call is ignored; the second call
    // fetches the list. A size of zero means that there is nothing to search.
    platform::EnumPrinterDrivers("", "", 6, nullptr, 0, &needed, &returned);
    if (needed == 0) {
        return false;
    }
    std::vector<platform::DriverInfo6> drivers;
    if (!platform::EnumPrinterDrivers("", "", 6, &drivers, needed, &needed, &returned)) {
        GetDebugLog()
            << "DriverComponent::getInstalledMonitor: EnumPrinterDrivers failed with code "
            << platform::GetLastError() << std::endl;
        return false;
    }
    for (const platform::DriverInfo6& driver : drivers) {
        if (CompareIgnoreCase(driver.name.c_str(), driverName.c_str()) == 0) {
            monitor = driver.monitorName;
            return true;
        }
    }
    return false;
}

void DriverComponent::chooseMonitor() {
    CStdStr monitor = MonitorAction::GetAssociatedMonitor(monitorGroup_);
    if (!monitor.empty() && !MonitorAction::monitorExists(monitor)) {
        monitor.clear();
    }
    // The installed driver's monitor is asked for only when the group gave none. With an
    // associated monitor that is not installed and an installed driver using Local Port, the
    // choice becomes Local Port if that monitor exists.
    if (monitor.empty() && getInstalledMonitor(name_, monitor) && !monitor.empty() &&
        !MonitorAction::monitorExists(monitor)) {
        monitor.clear();
    }
    // An empty choice is written as well and clears a monitor name that the record already held.
    SetMonitorName(monitor);
}

bool DriverComponent::copyFiles() {
    UninstallLog& log = GetUninstallLog();
    const CStdStr installer = log.GetInstaller();
    // The log's installer is empty while the INF and the files are copied and is put back
    // afterwards. The current group is not put back.
    log.SetInstaller(CStdStr());
    const CStdStr group = CStdStr("Driver") + " " + GetName();
    log.SetCurrentGroup(group);
    recordDriverFiles();
    if (!IsAlternateDriver()) {
        // Must run before Thaw, because a refused INF adds one more copy to the set that Thaw
        // runs.
        copyInf();
    }
    const int status = fileActions_.Thaw(group, true);
    log.SetInstaller(installer);
    return status != ActionSet::kStatusFailed;
}

void DriverComponent::recordDriverFiles() {
    if (!OSInfo().IsNT() || IsAlternateDriver()) {
        return;
    }
    UninstallLog& log = GetUninstallLog();
    std::vector<std::string> names = record_->dependentFiles;
    names.insert(names.end(),
                 {record_->helpFile, record_->configFile, record_->dataFile, record_->driverPath});
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        if (HasFolder(name)) {
            log.RecordItem(kItemFile, CStdStr(), CStdStr(name));
            continue;
        }
        // A plain name is recorded twice: vlaser.dll gives one item in the printer-driver folder
        // and one in its version folder. A name with a folder was recorded once, as it stands.
        for (const SystemPath::FolderCode folder :
             {SystemPath::kPrinterDriverFolder, SystemPath::kPrinterDriverVersionFolder}) {
            SystemPath file(folder);
            file.SetName(name);
            log.RecordItem(kItemFile, CStdStr(), file.GetFullPath());
        }
    }
}

void DriverComponent::copyInf() {
    SystemPath media(SystemPath::kProgramFilesFolder);
    media.AppendDir(NlsFile::Resolve("%OEM%"));
    CStdStr driverDir;
    ProductIni::GetDriverDir(driverDir);
    media.AppendDir(NlsFile::Resolve(driverDir));
    std::vector<CStdStr> fields = {inf_.GetFullPath(), "0", "", media.GetFullPath()};
    CopyInfAction copyInf(fields);
    // The setup library is tried on each call, but the plain copy joins the set only once,
    // although copyFiles may run several times.
    if (copyInf.Perform() || infFallbackAdded_) {
        return;
    }
    // The setup library refused the INF: a plain copy in the INF folder, named after the maker so
    // that it does not meet another maker's INF of the same name, runs with the other files.
    SystemPath infFolder(SystemPath::kInfFolder);
    // The maker Vendor and the INF vlaser.inf give Vendorvlaser.inf.
    infFolder.SetName(CStdStr(record_->mfgName) + inf_.GetName());
    std::vector<CStdStr> copy = {"COPY", inf_.GetFullPath(), infFolder.GetFullPath()};
    auto action = std::make_unique<FileAction>(copy);
    action->SetLogFlag(false);
    fileActions_.Add(std::move(action));
    infFallbackAdded_ = true;
}

std::vector<PathObject> DriverComponent::getDriverFiles(const platform::DriverInfo6& record,
                                                        int level) {
    std::vector<PathObject> files;
    for (const std::string& name : record.dependentFiles) {
        if (name.empty()) {
            // The first empty entry ends the dependent files; names after it are not taken.
            break;
        }
        if (HasFolder(name)) {
            files.emplace_back(CStdStr(name));
        } else {
            SystemPath file(SystemPath::kPrinterDriverVersionFolder);
            file.SetName(name);
            files.push_back(file);
        }
    }
    if (level == 6) {
        for (const std::string* name :
             {&record.helpFile, &record.configFile, &record.dataFile, &record.driverPath}) {
            if (!name->empty()) {
                // These names are taken as they stand, with no folder added, so a record passed at
                // level 6 should carry full paths here, as the spooler lists them.
                files.emplace_back(CStdStr(*name));
            }
        }
    }
    return files;
}

bool DriverComponent::UpdatePrinterDriver(const platform::DriverInfo6& record, int level) {
    if (!SuitsRunningSystem(record)) {
        GetDebugLog() << "UpdatePrinterDriver: not updating alt driver " << record.name
                      << " (version " << record.version << "): wrong OS" << std::endl;
        return true;
    }
    const OSInfo os;
    if (os.IsNT()) {
        for (const PathObject& file : getDriverFiles(record, level)) {
            SystemPath staging(SystemPath::kPrinterDriverFolder);
            staging.SetName(file.GetName());
            // A file already in the staging folder is kept, whatever its content; only absent ones
            // are copied. The first file that is missing or cannot be copied ends the update, and
            // copies made before it remain.
            if (FileOp::FileExists(staging)) {
                continue;
            }
            if (!FileOp::FileExists(file)) {
                GetDebugLog() << "DriverComponent::UpdatePrinterDriver: dependent file not found: "
                              << file.GetFullPath() << std::endl;
                return false;
            }
            if (!FileOp::Copy(file, staging, kCopyWhenVersionOrTimeDiffer)) {
                GetDebugLog() << "DriverComponent::UpdatePrinterDriver: unable to copy file "
                              << file.GetFullPath() << " to " << staging.GetFullPath() << std::endl;
                return false;
            }
        }
    }
    // Windows 9x and NT 4.0 take the plain call; the Ex function is looked up at run time for
    // later systems only.
    if (!os.Is2000OrLater()) {
        if (!platform::AddPrinterDriver("", static_cast<uint32_t>(level), record)) {
            GetDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriver failed with "
                             "code "
                          << platform::GetLastError() << std::endl
                          << "\tDriver name: " << record.name << std::endl;
            return false;
        }
        return true;
    }
    const platform::WinspoolLibrary winspool;
    const auto add = winspool.Get<platform::AddPrinterDriverExFunction>("AddPrinterDriverExA");
    // Without the library or the function the installed driver stays as it was, and this is
    // reported as success.
    if (add == nullptr) {
        return true;
    }
    if (!add("", static_cast<uint32_t>(level), record, platform::kApdStrictUpgrade)) {
        GetDebugLog()
            << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx failed with code "
            << platform::GetLastError() << std::endl
            << "\tDriver name: " << record.name << std::endl;
        return false;
    }
    GetDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for Driver "
                     "name: "
                  << record.name << std::endl;
    return true;
}

void DriverComponent::RegisterDriverUpdater() {
    // The lambda captures nothing, so it stays valid whatever happens to the DriverComponent
    // objects.
    MonitorAction::SetDriverUpdater([](platform::DriverInfo6& record, int level) {
        return UpdatePrinterDriver(record, level);
    });
}
