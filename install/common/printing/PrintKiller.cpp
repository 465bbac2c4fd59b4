/*
 * Takes printers, print processors and drivers off the machine through the spooler and clears the
 * files, registry keys and log items that belonged to them. CreateDriverMap reads a snapshot of
 * the spooler into the maps behind State() and into DependentFileMap, and the removals judge by
 * that snapshot who still uses a processor or a file. RemovePrinter leaves the snapshot alone, so
 * DetachPrinter and RemovePrintProcessor have to be called for the same printer to bring it up to
 * date. RemoveDriver records the driver's files, deletes the driver, then its files, then its
 * logged items.
 */
#include "printing/PrintKiller.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>

#include "actions/DependentFileMap.h"
#include "actions/Killer.h"
#include "actions/ZipArchive.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/RebootFlag.h"
#include "core/Registry.h"
#include "core/SpoolerControl.h"
#include "core/SystemPath.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/TestReset.h"
#include "printing/PnpKiller.h"
#include "printing/PrinterOp.h"
#include "uninstalllog/UninstallLog.h"

namespace PrintKiller {
namespace {

// These names go to the spooler calls as they stand, and the 9x one also becomes part of a
// registry path, so their spelling has to match the spooler's.
constexpr char kEnvironmentNt[] = "Windows NT x86";
constexpr char kEnvironmentX64[] = "Windows x64";
constexpr char kEnvironment9x[] = "Windows 4.0";
constexpr char kFilePort[] = "FILE:";
// How long the spooler stays stopped when it is recycled.
constexpr uint32_t kRecycleWaitMs = 5000;

// Driver and processor names are keys ignoring case, as the spooler matches them.
struct IgnoreCaseLess {
    // Names that differ only in case compare as 0, so neither sorts before the other and std::map
    // treats them as one key: "Vendor Laser" and "vendor laser" share a record. The spelling kept
    // is that of the first insertion.
    bool operator()(const CStdStr& a, const CStdStr& b) const {
        return CompareIgnoreCase(a.c_str(), b.c_str()) < 0;
    }
};

struct Maps {
    // A driver gets an entry when the spooler lists it, when a printer names it or when Usage is
    // asked for it, so an entry does not prove that the driver is installed.
    std::map<CStdStr, DriverUsage, IgnoreCaseLess> drivers;
    // The printers of each processor. An entry whose last printer was taken off stays behind with
    // an empty list until the map is filled or reset again.
    std::map<CStdStr, std::vector<CStdStr>, IgnoreCaseLess> processors;
};

// Both statics are set up on the first call, so the reset hook is registered once, and not at all
// in a process that never touches the maps.
Maps& State() {
    static Maps maps;
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetForTests);
    return maps;
}

// The driver's record, created empty when the map does not hold it yet.
DriverUsage& Usage(const CStdStr& driverName) {
    // operator[] inserts on a miss, so callers that merely ask, such as IsDriverInUse, add an
    // empty record too. The reference stays valid while other drivers are inserted, since std::map
    // does not move its nodes.
    return State().drivers[driverName];
}

// Appends the name unless the list holds it (ignoring case).
void AddUnique(std::vector<CStdStr>& list, const CStdStr& name) {
    // The linear search keeps the order of arrival and the first spelling: with "Office" in the
    // list, "OFFICE" is dropped.
    if (std::none_of(list.begin(), list.end(),
                     [&](const CStdStr& known) { return EqualIgnoreCase(known, name); })) {
        list.push_back(name);
    }
}

// The tail of the failure lines of RemovePrinter.
CStdStr FailureTail(const CStdStr& printerName, uint32_t error) {
    CStdStr tail;
    tail.Format(" (Printer: %s  Error: %u)", printerName.c_str(), error);
    return tail;
}

// Stops the spooler and, only when that worked, starts it again after a pause.
void RecycleSpooler() {
    SpoolerControl spooler;
    // When the stop fails there is no pause and no start, and the caller is not told. Both callers
    // repeat their deletion either way and go by its result.
    if (spooler.StopPrinting()) {
        platform::Clock::Sleep(kRecycleWaitMs);
        spooler.StartPrinting();
    }
}

// Calls use(log, component) with the engine's uninstall log and the name of a printer's or
// driver's own log component ("<kind> <name>"). The installer name is emptied meanwhile: those
// components are logged without one.
template <typename Use>
void WithOwnComponent(const char* kind, const CStdStr& name, Use use) {
    UninstallLog& log = GetUninstallLog();
    // Copied before it is emptied and put back once use returns, so later log entries of the
    // caller still carry their installer. Work on the component therefore has to be done inside
    // the callback.
    const CStdStr installer = log.GetInstaller();
    log.SetInstaller("");
    CStdStr component;
    component.Format("%s %s", kind, name.c_str());
    use(log, component);
    log.SetInstaller(installer);
}

// Removes what the uninstall log records for a printer's or driver's own component: 0, or the
// code of the first item that stays (Killer::RemoveLoggedItems).
uint32_t RemoveLoggedComponent(const char* kind, const CStdStr& name) {
    uint32_t result = 0;
    // The callback has run by the time WithOwnComponent returns, so result can be captured by
    // reference. For the printer "Office" the component is "Printer Office".
    WithOwnComponent(kind, name, [&](UninstallLog& log, const CStdStr& component) {
        result = Killer(&log, component, nullptr).RemoveLoggedItems();
    });
    return result;
}

// Puts the files on the uninstall log's record as items of a driver's own component, so that an
// uninstall killed once the driver is gone still finds them.
void RecordDriverFiles(const CStdStr& driverName, const std::vector<CStdStr>& files) {
    WithOwnComponent("Driver", driverName, [&](UninstallLog& log, const CStdStr& component) {
        for (const CStdStr& file : files) {
            log.RecordItem(kItemFile, component, file);
        }
    });
}

// The folder of a driver's files given without a folder, by system and driver version; none for
// a system that is not supported.
std::optional<SystemPath::FolderCode> DriverFolderCode(const OSInfo& os, uint32_t version) {
    if (os.Is9x()) {
        return SystemPath::kSystemFolder;
    }
    // The same code stands for different versions on the two system families:
    // kPrinterDriverVersionFolder goes with version 2 on NT 4 but with version 3 on 2000 and
    // later. Merging the two switches would look for files in the wrong folder.
    if (os.GetType() == OSInfo::kWinNT4) {
        switch (version) {
            case 0:
                return SystemPath::kWin9xDriverFolder;
            case 2:
                return SystemPath::kPrinterDriverVersionFolder;
            case 3:
                return SystemPath::kPrinterDriverVersion3Folder;
            default:
                return SystemPath::kSystemFolder;
        }
    }
    // On XP, version 3 gives kPrinterDriverVersionFolder and version 2 gives
    // kPrinterDriverVersion2Folder, while a version without a case of its own, such as 1, falls
    // back to the system folder.
    if (os.Is2000OrLater() || os.Is64Bit()) {
        switch (version) {
            case 0:
                return SystemPath::kWin9xDriverFolder;
            case 2:
                return SystemPath::kPrinterDriverVersion2Folder;
            case 3:
                return SystemPath::kPrinterDriverVersionFolder;
            default:
                return SystemPath::kSystemFolder;
        }
    }
    return std::nullopt;
}

// The file's path: a name without a folder part lies in the folder.
PathObject PlaceIn(const CStdStr& name, const PathObject& folder) {
    // Any of the three separators counts as a folder part: C:\Help\vlaser.hlp stays as it is,
    // vlaser.dll goes into the folder. The name must not be empty, which both callers check first.
    if (name.find_first_of("\\/:") == CStdStr::npos) {
        PathObject path = folder;
        path.SetName(name);
        return path;
    }
    return PathObject(name);
}

bool EndsWithIgnoreCase(const CStdStr& text, const char* suffix) {
    const size_t length = std::char_traits<char>::length(suffix);
    // The length test has to come first: for a text shorter than the suffix the subtraction would
    // wrap around and substr would throw.
    return text.size() >= length &&
           CompareIgnoreCase(text.substr(text.size() - length).c_str(), suffix) == 0;
}

// Adds the files that the archive holds, beside it in its folder, to the list. Entry names that
// would lead out of that folder, and folders, are passed over; so is a file that another driver
// still lists.
void AddZipCompanions(const CStdStr& archive, std::vector<CStdStr>& files) {
    std::vector<CStdStr> entries;
    // An archive that cannot be listed adds no companions, but it is in the caller's list already
    // and goes on to deletion like the other files.
    if (!ZipList(PathObject(archive), entries)) {
        GetDebugLog() << "PrintKiller::removeDepFiles: could not list " << archive << std::endl;
        return;
    }
    const CStdStr folder = PathObject::FolderOf(archive).GetDir();
    for (const CStdStr& entry : entries) {
        // The test for an empty name guards back(), which is undefined on an empty string. A
        // trailing backslash marks a folder.
        if (entry.empty() || entry.back() == '\\' || !IsSafeZipEntryName(entry)) {
            GetDebugLog() << "PrintKiller::removeDepFiles: passing over entry " << entry << " of "
                          << archive << std::endl;
            continue;
        }
        const CStdStr companion = folder + "\\" + entry;
        // No driver is named as an exception here, so a listing by any driver keeps the companion.
        // The driver being removed was dropped from DependentFileMap before this runs.
        if (!DependentFileMap::CanRemove(companion, "")) {
            continue;
        }
        AddUnique(files, companion);
    }
}

// Deletes the file unless a logged component holds it.
void RemoveUnlessLogged(const CStdStr& file) {
    // The caller has taken the file off DependentFileMap by now, so a file that stays here is held
    // by the log alone and no longer by a driver.
    if (GetUninstallLog().GetItemRefCount(kItemFile, file) == 0) {
        FileOp::Remove(PathObject(file), 0);
    } else {
        GetDebugLog() << "PrintKiller::removeDepFiles: not yet removing shared file " << file
                      << std::endl;
    }
}

}  // namespace

void CreateDriverMap() {
    Maps& maps = State();
    // Uninstall marks live in these records and are lost here, so MarkDriverForUninstall has to be
    // called after the map is built, not before.
    maps.drivers.clear();
    maps.processors.clear();
    DependentFileMap::Clear();

    const OSInfo os;
    std::vector<const char*> environments;
    // The tests add up instead of excluding each other: a 64-bit NT system is asked for three
    // environments. "Windows 4.0" is asked for everywhere, because 9x drivers can be installed
    // beside the native ones.
    if (os.IsNT()) {
        environments.push_back(kEnvironmentNt);
    }
    if (os.Is64Bit()) {
        environments.push_back(kEnvironmentX64);
    }
    environments.push_back(kEnvironment9x);
    for (const char* environment : environments) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // Called without a buffer to learn the size, so its failure is expected and not checked. A
        // size of 0 means that the environment has no drivers to fetch.
        platform::EnumPrinterDrivers("", environment, 3, nullptr, 0, &needed, &returned);
        if (needed == 0) {
            continue;
        }
        std::vector<platform::DriverInfo6> drivers;
        if (!platform::EnumPrinterDrivers("", environment, 3, &drivers, needed, &needed,
                                          &returned)) {
            GetDebugLog() << "PrintKiller::CreateDriverMap: EnumPrinterDrivers returned:"
                          << platform::GetLastError() << std::endl;
            // One environment that cannot be read does not keep the others from being read.
            continue;
        }
        for (const platform::DriverInfo6& driver : drivers) {
            AddDependentFiles(driver);
            // Gives a driver without printers its record as well. A driver installed in two
            // environments comes by twice: its files add up under one name and this finds the
            // record already there.
            Usage(driver.name);
        }
    }

    std::vector<platform::PrinterInfo2> printers;
    if (!PrinterOp::EnumLevel2Printers(
            platform::kPrinterEnumLocal | platform::kPrinterEnumConnections, printers)) {
        GetDebugLog() << "PrintKiller::CreateDriverMap: EnumPrinters returned: "
                      << platform::GetLastError() << std::endl;
    }
    for (const platform::PrinterInfo2& printer : printers) {
        // Runs after the drivers were read, so the key normally has the driver's own spelling,
        // whatever case the printer uses. A printer whose driver was not listed creates the record
        // here.
        AddUnique(Usage(printer.driverName).printers, printer.printerName);
        if (!printer.printProcessor.empty() && !isSystemProcessor(printer.printProcessor)) {
            GetDebugLog() << " -- associating " << printer.printProcessor << " with printer "
                          << printer.printerName << std::endl;
            // The first printer that names a processor sets the spelling of the key, and that
            // spelling is what RemovePrintProcessor later hands to the spooler.
            maps.processors[printer.printProcessor].push_back(printer.printerName);
        }
    }
    // The order in which printers are enumerated is the spooler's affair, so sorting gives
    // GetProcessorMap a stable answer: Office, Hall becomes Hall, Office.
    for (auto& [processor, users] : maps.processors) {
        std::sort(users.begin(), users.end(), [](const CStdStr& a, const CStdStr& b) {
            return CompareIgnoreCase(a.c_str(), b.c_str()) < 0;
        });
    }
}

void AddDependentFiles(const platform::DriverInfo6& record) {
    // Without a folder code none of the driver's files are recorded, not even those given with a
    // full path.
    const std::optional<SystemPath::FolderCode> code = DriverFolderCode(OSInfo(), record.version);
    if (!code) {
        GetDebugLog() << "PrintKiller::AddDependentFiles: unsupported OS" << std::endl;
        return;
    }
    const SystemPath folder(*code);
    addDependentFileList(record.dependentFiles, record.name, folder);
    for (const std::string* file :
         {&record.helpFile, &record.configFile, &record.dataFile, &record.driverPath}) {
        // An empty name would be placed as the folder itself, and the whole driver folder would
        // then count as one of the driver's files.
        if (!file->empty()) {
            addDependentFile(PlaceIn(*file, folder), record.name);
        }
    }
}

void addDependentFileList(const std::vector<std::string>& files, const CStdStr& driverName,
                          const PathObject& folder) {
    for (const std::string& file : files) {
        if (!file.empty()) {
            addDependentFile(PlaceIn(file, folder), driverName);
        }
    }
}

void addDependentFile(const PathObject& file, const CStdStr& driverName) {
    // Recorded by full path, which is what keeps a file of the same name in another folder apart
    // from the driver's own.
    DependentFileMap::Add(file.GetFullPath(), driverName);
}

void MarkDriverForUninstall(const CStdStr& driverName) {
    // The mark stays when the driver's printers are detached and goes when RemoveDriver erases the
    // record.
    Usage(driverName).markedForUninstall = true;
}

bool IsDriverInUse(const CStdStr& driverName) {
    return !Usage(driverName).printers.empty();
}

void DetachPrinter(const CStdStr& driverName, const CStdStr& printerName) {
    // The record stays when its last printer leaves, so the driver remains in the map with its
    // mark until RemoveDriver succeeds.
    std::erase_if(Usage(driverName).printers,
                  [&](const CStdStr& printer) { return EqualIgnoreCase(printer, printerName); });
}

bool IsAnyDriverMarkedForUninstall() {
    const auto& drivers = State().drivers;
    return std::any_of(drivers.begin(), drivers.end(),
                       [](const auto& entry) { return entry.second.markedForUninstall; });
}

std::vector<std::pair<CStdStr, DriverUsage>> GetDriverMap() {
    const auto& drivers = State().drivers;
    // A copy, so a caller can walk the result while RemoveDriver erases records from the map
    // itself.
    return {drivers.begin(), drivers.end()};
}

std::vector<std::pair<CStdStr, std::vector<CStdStr>>> GetProcessorMap() {
    const auto& processors = State().processors;
    return {processors.begin(), processors.end()};
}

bool isConnection(const CStdStr& printerName) {
    // 9x is answered without asking the spooler, so RemovePrinter always treats a printer there as
    // a local one.
    if (OSInfo().Is9x()) {
        return false;
    }
    std::vector<platform::PrinterInfo2> connections;
    if (!PrinterOp::EnumLevel2Printers(platform::kPrinterEnumConnections, connections)) {
        GetDebugLog() << "PrintKiller::isConnection: EnumPrinters returned code "
                      << platform::GetLastError() << std::endl;
        // A failed enumeration counts as "no": RemovePrinter then opens the printer by name and
        // reports that call's error if it fails too.
        return false;
    }
    return std::any_of(connections.begin(), connections.end(),
                       [&](const platform::PrinterInfo2& connection) {
                           return EqualIgnoreCase(connection.printerName, printerName);
                       });
}

unsigned int RemovePrinter(const CStdStr& printerName) {
    uint32_t error = platform::kErrorSuccess;
    if (isConnection(printerName)) {
        GetDebugLog() << "PrintKiller::RemovePrinter: " << printerName << " is a connection object."
                      << std::endl;
        if (!platform::DeletePrinterConnection(printerName)) {
            // Read before anything is logged, since a later call may overwrite the last error.
            error = platform::GetLastError();
            GetDebugLog() << "PrintKiller::RemovePrinter: DeletePrinterConnection failed."
                          << FailureTail(printerName, error) << std::endl;
        }
    } else {
        platform::PrinterDefaults defaults;
        // Asked for up front, because both the change of port and the deletion go through this one
        // handle.
        defaults.desiredAccess = platform::kPrinterAllAccess;
        platform::PrinterHandle handle = platform::kNullPrinterHandle;
        if (!platform::OpenPrinter(printerName, &handle, &defaults)) {
            error = platform::GetLastError();
            GetDebugLog() << "PrintKiller::RemovePrinter: OpenPrinter failed."
                          << FailureTail(printerName, error) << std::endl;
        } else {
            // The record as it was, so that a printer the spooler keeps gets its port back.
            platform::PrinterInfo2 original;
            uint32_t needed = 0;
            platform::GetPrinter(handle, 2, nullptr, 0, &needed);
            const bool known = platform::GetPrinter(handle, 2, &original, needed, &needed);
            // Has to follow the GetPrinter calls, or original would already hold "FILE:" as its
            // port. The deletion is tried even when the move did not work.
            PrinterOp::SetPrinterPort(handle, printerName, kFilePort);
            if (!platform::DeletePrinter(handle)) {
                error = platform::GetLastError();
                GetDebugLog() << "PrintKiller::RemovePrinter: DeletePrinter failed."
                              << FailureTail(printerName, error) << std::endl;
                // Writes the whole saved record back, which is why it needs known: after a failed
                // GetPrinter there is nothing to restore. A failure here is just logged, and the
                // caller still gets the code of DeletePrinter.
                if (known && !platform::SetPrinter(handle, 2, &original, 0)) {
                    GetDebugLog() << "PrintKiller::RemovePrinter: could not set the port of "
                                  << printerName << " back to " << original.portName << std::endl;
                }
            }
            // Needed after either outcome, since DeletePrinter does not close the handle.
            platform::ClosePrinter(handle);
        }
    }
    // The logged items are touched only once the printer is gone, so a removal that failed can be
    // repeated with its record intact.
    if (error != platform::kErrorSuccess) {
        return error;
    }
    return RemoveLoggedComponent("Printer", printerName);
}

bool isSystemProcessor(const CStdStr& processorName) {
    // Asked at both ends: CreateDriverMap keeps these names out of the map, and
    // RemovePrintProcessor checks once more before it deletes.
    return EqualIgnoreCase(processorName, "WINPRINT") || EqualIgnoreCase(processorName, "SFMPSPRT");
}

unsigned int RemovePrintProcessor(const CStdStr& printerName) {
    CStdStr processor;
    // The search ends at the first list that holds the printer. The name is copied out only when
    // that list ran empty, so an empty processor afterwards means either that no list holds the
    // printer or that others still use it; both answer success.
    for (auto& [name, printers] : State().processors) {
        const auto found = std::find_if(printers.begin(), printers.end(), [&](const CStdStr& p) {
            return EqualIgnoreCase(p, printerName);
        });
        if (found == printers.end()) {
            continue;
        }
        // Just bookkeeping on the map: the spooler is not asked whether the printer is really
        // gone, so the printer itself should be deleted before this call.
        printers.erase(found);
        if (printers.empty()) {
            processor = name;
        } else {
            GetDebugLog() << "PrintKiller::RemovePrintProcessor: cannot remove processor because "
                             "it is still in use."
                          << std::endl
                          << "\tProcessor name:" << name << std::endl;
        }
        break;
    }
    if (processor.empty()) {
        GetDebugLog() << "  info - no processor to kill" << std::endl;
        return platform::kErrorSuccess;
    }
    GetDebugLog() << " -- found processor " << processor << " for printer " << printerName
                  << std::endl;
    if (isSystemProcessor(processor)) {
        GetDebugLog() << "PrintKiller::RemovePrintProcessor: warning - not deleting system "
                         "processor "
                      << processor << std::endl;
        return platform::kErrorSuccess;
    }
    // On 9x the processor's registry key is deleted directly, without a spooler call or a recycle.
    if (OSInfo().Is9x()) {
        GetDebugLog() << "PrintKiller::RemovePrintProcessor: deleting registry keys for "
                      << processor << std::endl;
        Registry().DeleteKey(
            "HKLM",
            CStdStr("System\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Print "
                    "Processors\\") +
                processor);
        return platform::kErrorSuccess;
    }
    if (platform::DeletePrintProcessor("", "", processor)) {
        GetDebugLog() << "PrintKiller::RemovePrintProcessor: Successfully deleted print processor "
                      << processor << std::endl;
        return platform::kErrorSuccess;
    }
    uint32_t error = platform::GetLastError();
    GetDebugLog() << "PrintKiller::RemovePrintProcessor: Failed to delete print processor "
                  << processor << std::endl
                  << "\tError code: " << error << std::endl;
    // This code alone leads to a restart: it is what comes back while the spooler holds on to the
    // processor. Other errors are passed on at once, sparing the stop and the 5 second pause.
    if (error != platform::kErrorCanNotComplete) {
        return error;
    }
    RecycleSpooler();
    if (platform::DeletePrintProcessor("", "", processor)) {
        GetDebugLog() << "PrintKiller::RemovePrintProcessor: PrintProcessor was deleted after "
                         "spooler restart: "
                      << processor << std::endl;
        return platform::kErrorSuccess;
    }
    error = platform::GetLastError();
    GetDebugLog() << "PrintKiller::RemovePrintProcessor: Spooler was restarted but still failed "
                     "to delete print processor -- error "
                  << error << std::endl;
    return error;
}

void removeDepFiles(const CStdStr& driverName) {
    const OSInfo os;
    std::vector<CStdStr> files;
    // DropDriver ends the driver's claim on its files and hands back those that no other driver
    // lists. The loops below rely on that and do not test the listed files again.
    for (const CStdStr& file : DependentFileMap::DropDriver(driverName)) {
        // The driver lists this file, but on 9x it is left on disk and never reaches the deletion
        // loop.
        if (os.Is9x() && file.find("usbmon.dll") != CStdStr::npos) {
            GetDebugLog() << "PrintKiller::removeDepFiles: usbmon.dll in dependent file list. NOT "
                             "uninstalling."
                          << std::endl;
            continue;
        }
        AddUnique(files, file);
        // Archives are read in this first pass, while they are still on disk; deleting in the same
        // loop could lose their contents list. An archive found inside another is not opened in
        // turn, because companions go into files and not into the list walked here.
        if (EndsWithIgnoreCase(file, ".ZIP")) {
            AddZipCompanions(file, files);
        }
    }
    for (const CStdStr& file : files) {
        // Done whether or not the file is deleted next, so a file that the log keeps does not stay
        // tied to the driver.
        DependentFileMap::Erase(file);
        RemoveUnlessLogged(file);
        // The spooler's compiled form of a PPD file goes with it.
        if (os.IsNT() && EndsWithIgnoreCase(file, ".PPD")) {
            CStdStr compiled = file;
            // Lowering the whole path lets Replace find the extension in any case: VENDOR.PPD
            // becomes vendor.bpd. Windows paths ignore case, so the folder is still the same.
            compiled.MakeLower();
            compiled.Replace(".ppd", ".bpd");
            FileOp::Remove(PathObject(compiled), 0);
        }
    }
}

unsigned int RemoveDriver(const CStdStr& driverName) {
    const OSInfo os;
    // Has to come first, because removeDepFiles drops the driver from the file map and FilesOf
    // would then have nothing left to hand over.
    RecordDriverFiles(driverName, DependentFileMap::FilesOf(driverName));
    if (os.Is9x()) {
        // A refusal does not end the removal on 9x: the driver's key is deleted by hand, a reboot
        // is asked for, and the files go as they would after a success.
        if (!platform::DeletePrinterDriver("", kEnvironment9x, driverName)) {
            GetDebugLog() << "PrintKiller::RemoveDriver: removal of " << driverName
                          << " failed with error code " << platform::GetLastError() << std::endl
                          << "\t\tDeleting the driver manually from the registry." << std::endl;
            CStdStr key;
            key.Format("System\\CurrentControlSet\\Control\\Print\\Environments\\%s\\Drivers\\%s",
                       kEnvironment9x, driverName.c_str());
            Registry().DeleteKey("HKLM", key);
            GetDebugLog() << "! Reboot Required: Manually removing printer driver for 9x. Inside "
                             "PrintKiller::RemoveDriver."
                          << std::endl;
            RebootFlag::Raise();
        }
        removeDepFiles(driverName);
    } else {
        const char* environment = os.Is64Bit() ? kEnvironmentX64 : kEnvironmentNt;
        bool deleted = platform::DeletePrinterDriver("", environment, driverName);
        // The last error is read straight after the failed call. If the driver is tried again, the
        // tests below judge the error of that second attempt.
        if (!deleted && platform::GetLastError() == platform::kErrorPrinterDriverInUse) {
            GetDebugLog() << "PrintKiller::RemoveDriver:DeletePrinterDriver() failed with error "
                             "3001. Recycling spooler and trying again."
                          << std::endl;
            RecycleSpooler();
            deleted = platform::DeletePrinterDriver("", environment, driverName);
        }
        if (!deleted && platform::GetLastError() == platform::kErrorUnknownPrinterDriver) {
            // Gone already (an uninstall that was cut short, a driver removed by hand): what is
            // logged for it is still removed.
            GetDebugLog() << "PrintKiller::RemoveDriver: the driver " << driverName
                          << " is not installed" << std::endl;
        } else if (!deleted) {
            const uint32_t error = platform::GetLastError();
            GetDebugLog() << "PrintKiller::RemoveDriver: DeletePrinterDriver failed. (Driver: "
                          << driverName << "  Error: " << error << ")" << std::endl;
            // Leaving here keeps the driver's files, its map record, its device entries and its
            // logged items, so a driver that the spooler holds on to is not left without its
            // files.
            return error;
        }
        // The result is ignored, since the driver need not be installed for 9x as well. The files
        // follow after both deletions, when the spooler no longer lists the driver.
        platform::DeletePrinterDriver("", kEnvironment9x, driverName);
        removeDepFiles(driverName);
    }
    State().drivers.erase(driverName);
    PnpKiller::RemoveLptEnumDevices(driverName);
    PnpKiller::RemoveUsbPrintDevices(driverName);
    // A code other than 0 from here means that a logged item stayed although the driver itself is
    // gone.
    return RemoveLoggedComponent("Driver", driverName);
}

bool canRemoveDepFile(const CStdStr& path, const CStdStr& driverName) {
    return DependentFileMap::CanRemove(path, driverName);
}

void ResetForTests() {
    // Nothing is read back from the spooler, so the maps stay empty until CreateDriverMap or a
    // direct AddDependentFiles fills them.
    State().drivers.clear();
    State().processors.clear();
    DependentFileMap::Clear();
}

}  // namespace PrintKiller
