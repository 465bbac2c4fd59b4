/*
 * Adds one printer to the Windows spooler, moves it to another port or removes it, and reads or
 * changes the default printer. An install works on a printer record that is corrected step by step
 * (port, print processor, unique name, share, attributes) and only then handed to AddPrinter; the
 * handle from that call serves the options that need an existing printer. The name inside the
 * record and the separate name field must stay equal, because registry keys, messages and removal
 * use the field. The default printer and driver settings are stored in different places on 9x, NT
 * 4 and later systems, so those steps branch on the OS.
 */
#include "printing/PrinterComponent.h"

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "actions/MonitorAction.h"
#include "actions/PortAction.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/GuiEngineTransfer.h"
#include "core/IniFile.h"
#include "core/Mutex.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "platform/LastError.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"
#include "platform/Winspool.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterOp.h"

namespace {

constexpr char kUserWindowsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char kPostInstallMutex[] = "VntdrvinApp_MUTEX";
constexpr uint32_t kPostInstallWaitMs = 10000;
// Progress units for one printer. An install counts them even when AddPrinter fails, and so does
// an uninstall that fails; the early exits of Install do not.
constexpr int kPrinterWeight = 5;

// Leading white space (isspace) and trailing white space removed.
void TrimBoth(CStdStr& text) {
    size_t start = 0;
    // The cast matters: isspace is undefined for negative values, which a plain char holds for
    // characters above 127.
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])) != 0) {
        ++start;
    }
    text.erase(0, start);
    text.TrimRight();
}

// The text before the first comma; the whole text when there is none and wholeWithoutComma is
// set, else empty. A comma in first place gives the whole text or empty alike.
CStdStr BeforeComma(const CStdStr& text, bool wholeWithoutComma) {
    // With "Office,winspool,LPT1:" the comma is at 6 and the result is "Office".
    const int comma = text.Find(',');
    if (comma > 0) {
        return text.Left(comma);
    }
    return wholeWithoutComma ? text : CStdStr();
}

// The level-2 record of an open printer: the size query must fail with 122 or succeed with a
// size above 0. False when any step fails.
bool ReadRecord(platform::PrinterHandle handle, platform::PrinterInfo2& info) {
    // Cleared so that a 122 left by some earlier call cannot pass for the answer of this size
    // query.
    platform::SetLastError(0);
    uint32_t size = 0;
    const bool sized = platform::GetPrinter(handle, 2, nullptr, 0, &size);
    if ((!sized && platform::GetLastError() != platform::kErrorInsufficientBuffer) || size == 0) {
        return false;
    }
    return platform::GetPrinter(handle, 2, &info, size, &size);
}

// The local printers and connections in the spooler's order; empty when there are none or the
// spooler does not list them.
std::vector<platform::PrinterInfo2> PrintersAndConnections() {
    std::vector<platform::PrinterInfo2> printers;
    PrinterOp::EnumLevel2Printers(platform::kPrinterEnumLocal | platform::kPrinterEnumConnections,
                                  printers);
    return printers;
}

}  // namespace

// Without a record only the name is known. That is enough for Uninstall, while Install refuses and
// SetPrintProcessor does nothing.
PrinterComponent::PrinterComponent(const CStdStr& printerName) : printerName_(printerName) {}

// Takes ownership of the record. The body tests record_ rather than the parameter, which is
// already empty after the move; a null record leaves printerName_ empty.
PrinterComponent::PrinterComponent(std::unique_ptr<platform::PrinterInfo2> record,
                                   const PrinterOptions& options)
    : record_(std::move(record)), options_(options) {
    if (record_) {
        printerName_ = record_->printerName;
    }
}

PrinterComponent::~PrinterComponent() = default;

// Either moves an existing printer to the port in the record or adds a new one, depending on
// moveExisting. Returns true only when AddPrinter succeeded; failures of the optional steps around
// it do not change the result.
bool PrinterComponent::Install() {
    if (!record_) {
        GetDebugLog() << "PrinterComponent::Install: Invalid printer info object. Aborting install."
                      << std::endl;
        return false;
    }
    const OSInfo os;
    if (options_.moveExisting) {
        // The port must already exist for a move, as this branch never creates one. The check is
        // skipped on 9x.
        if (!os.Is9x() && !PortAction::portExists(CStdStr(), record_->portName)) {
            GetDebugLog() << "PrinterComponent::Install: portName " << record_->portName
                          << " does not exist. Quit trying to MoveExistingPrinterToPort"
                          << std::endl;
            return false;
        }
        if (!PrinterOp::SetPrinterPort(platform::kNullPrinterHandle, record_->printerName,
                                       record_->portName)) {
            GetDebugLog() << "PrinterComponent::Install: Can't MoveExistingPrinterToPort,"
                          << "Printer Name= " << record_->printerName
                          << "Port Name= " << record_->portName << std::endl;
            return false;
        }
        if (transfer_ != nullptr) {
            transfer_->AdvanceProgress(kPrinterWeight);
        }
        // A move is not an install: its callers look at the printer, not at this result.
        return false;
    }

    CStdStr newPort;
    // When no new port turns up, the install goes on with the port name already in the record.
    if (options_.createPort && createPort(newPort) && !newPort.empty()) {
        record_->portName = newPort;
    }
    // The result is ignored on purpose of the flow: on failure the record keeps the print
    // processor it came with. It has to run before AddPrinter, which reads that field.
    installPrintProcessor();

    std::vector<CStdStr> names;
    std::vector<CStdStr> shares;
    // The names and shares already in use are the input for choosing a name and a share for the
    // new printer.
    PrinterOp::GetInstalledPrinters(names, shares);
    CStdStr uniqueName;
    PrinterOp::MakePrinterName(names, record_->printerName, uniqueName);
    // From here on the final name stands in both places; writeDrvCfg builds its key from
    // printerName_, while AddPrinter takes the name from the record.
    record_->printerName = uniqueName;
    printerName_ = uniqueName;
    // The share name matters only for a shared printer, so it is left as it is otherwise.
    if ((record_->attributes & platform::kPrinterAttributeShared) != 0) {
        CStdStr uniqueShare;
        PrinterOp::ValidateShareName(shares, record_->shareName, uniqueShare);
        if (uniqueShare != CStdStr(record_->shareName)) {
            record_->shareName = uniqueShare;
        }
    }
    if (!MonitorAction::GetAssociatedMonitor(options_.NWLevel).empty()) {
        record_->attributes |= platform::kPrinterAttributeEnableBidi;
    }
    // Must follow the choice of the unique name, since that name is the last part of the registry
    // key.
    writeDrvCfg();

    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    const bool added = platform::AddPrinter("", 2, *record_, &handle);
    // Read at once, before logging or message calls can overwrite the thread's last error.
    const uint32_t code = added ? 0 : platform::GetLastError();
    bool result = false;
    if (added) {
        // Needs the open handle, so it runs before ClosePrinter. Its result is not looked at: a
        // printer that could not be published or made default still counts as installed.
        addOtherOptions(handle);
        platform::ClosePrinter(handle);
        result = true;
    } else {
        const CStdStr message =
            NlsFile::FailureText("%Errors.PrintObjectFailed%", printerName_, code);
        if (GuiTransfer != nullptr) {
            GuiTransfer->ShowMessage(NlsFile::GetString("ERROR_TITLE"), message);
        }
        GetDebugLog() << "PrinterComponent::Install: " << message << std::endl;
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(kPrinterWeight);
    }
    return result;
}

// Removes the printer only if its queue is empty, and returns true only when the removal reported
// code 0. A printer that cannot be opened counts as having an empty queue, so its removal is still
// attempted.
bool PrinterComponent::Uninstall() {
    if (transfer_ != nullptr) {
        transfer_->SetStatusText(
            NlsFile::FillName(NlsFile::GetString("UNINSTALLING"), printerName_), 0);
    }
    GetDebugLog() << "Uninstalling printer: " << printerName_ << std::endl;
    bool result = false;
    if (IsQueueEmpty(printerName_)) {
        const unsigned int code = PrintKiller::RemovePrinter(printerName_);
        if (code != 0) {
            GetDebugLog() << "PrinterComponent::Uninstall: removal of printer " << printerName_
                          << " failed.  Error code " << code << std::endl;
        } else {
            // Reached only once the printer itself is gone; after a failed removal the print
            // processor is left alone.
            PrintKiller::RemovePrintProcessor(printerName_);
            result = true;
        }
    } else {
        GetDebugLog() << "PrinterComponent::Uninstall: Printer " << printerName_
                      << " still has jobs in its queue and cannot be removed." << std::endl;
    }
    if (transfer_ != nullptr) {
        transfer_->AdvanceProgress(kPrinterWeight);
    }
    return result;
}

// Takes text of the form "processor,file", split at the first comma. " MyProc , myproc.dll " gives
// "MyProc" and "myproc.dll". Without a comma, or with either half empty as in ",myproc.dll", both
// options keep their earlier values, so they are always changed as a pair. Has an effect only
// before Install, which reads them.
void PrinterComponent::SetPrintProcessor(const CStdStr& text) {
    if (!record_) {
        return;
    }
    CStdStr trimmed = text;
    IniFile::TrimValue(trimmed);
    const int comma = trimmed.Find(',');
    if (comma < 0) {
        return;
    }
    CStdStr processor = trimmed.Left(comma);
    CStdStr file = trimmed.Mid(comma + 1);
    TrimBoth(processor);
    TrimBoth(file);
    if (!processor.empty() && !file.empty()) {
        options_.printProcessor = processor;
        options_.printProcessorFile = file;
    }
}

// AddPort does not report the name of the port it made, so the port lists from before and after
// the call are compared. With "LPT1:" and "FILE:" before and "FILE:", "NEW1:" and "LPT1:" after,
// portName becomes "NEW1:". If several are new, the first in the list wins; if none is, the result
// is false and portName is untouched.
bool PrinterComponent::createPort(CStdStr& portName) {
    uint32_t count = 0;
    std::vector<platform::PortInfo2> before;
    // OurEnumPorts returns 0 for success. Without this first list every port would look new, so a
    // failure stops here before any port is added.
    if (PortAction::OurEnumPorts(count, before) != 0) {
        return false;
    }
    if (!platform::AddPort("", 0, options_.monitor)) {
        GetDebugLog() << "PrinterComponent::createPort: Call to AddPort() failed. Error Code: "
                      << platform::GetLastError() << std::endl;
        return false;
    }
    std::vector<platform::PortInfo2> after;
    if (PortAction::OurEnumPorts(count, after) != 0 || after.empty()) {
        return false;
    }
    for (const platform::PortInfo2& port : after) {
        bool known = false;
        for (const platform::PortInfo2& old : before) {
            known = known || old.portName == port.portName;
        }
        if (!known) {
            portName = port.portName;
            return true;
        }
    }
    return false;
}

// Copies the processor's file from the driver folder to the print processor folder, registers it
// and puts its name in the record. Needs a record, which Install has checked by then.
bool PrinterComponent::installPrintProcessor() {
    if (options_.printProcessor.empty() || options_.printProcessorFile.empty()) {
        return false;
    }
    PathObject source = SystemPath(SystemPath::kPrinterDriverVersionFolder, false);
    source.SetName(options_.printProcessorFile);
    PathObject destination = SystemPath(SystemPath::kPrintProcessorFolder, false);
    destination.SetName(options_.printProcessorFile);
    if (FileOp::Copy(source, destination, 12)) {
        const OSInfo os;
        // The 64-bit test comes first because 64-bit Windows is NT-based too and would otherwise
        // get the x86 environment.
        const char* environment = os.Is64Bit() ? "Windows x64"
                                  : os.IsNT()  ? "Windows NT x86"
                                               : "Windows 4.0";
        platform::AddPrintProcessor("", environment, options_.printProcessorFile,
                                    options_.printProcessor);
    }
    // The spooler's own list decides, not the copy or the registration. A processor that was
    // registered earlier is therefore still used when the copy fails.
    if (!isPrintProcessorInstalled(options_.printProcessor)) {
        return false;
    }
    record_->printProcessor = options_.printProcessor;
    return true;
}

// Looks the name up in the spooler's list without regard to case. An empty or unreadable list
// counts as not installed.
bool PrinterComponent::isPrintProcessorInstalled(const CStdStr& name) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    // Called without a buffer just to learn the size, so its failure is expected and only needed
    // is looked at.
    platform::EnumPrintProcessors("", "", 1, nullptr, 0, &needed, &returned);
    std::vector<platform::PrintProcessorInfo1> processors;
    if (needed == 0 ||
        !platform::EnumPrintProcessors("", "", 1, &processors, needed, &needed, &returned)) {
        return false;
    }
    for (const platform::PrintProcessorInfo1& processor : processors) {
        if (CompareIgnoreCase(processor.name.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Stores the driver configuration on NT-based systems, under a key named after the printer. On 9x
// addOtherOptions stores the same three values through SetPrinterData instead. Both the file and
// the entry must be set, or nothing is written.
void PrinterComponent::writeDrvCfg() {
    if (!OSInfo().IsNT() || options_.configFile.empty() || options_.configEntry.empty()) {
        return;
    }
    CStdStr key;
    key.Format("SOFTWARE\\Vantrel\\DrvCfg\\%s", printerName_.c_str());
    Registry registry;
    registry.CreateKey("HKLM", key, true);
    RegistryValue value;
    value.type = RegistryValue::kString;
    value.text = options_.configFile;
    registry.WriteValue("HKLM", key, "DCDConfigFile", value);
    value.text = options_.configEntry;
    registry.WriteValue("HKLM", key, "DCDShortDesc", value);
    value.type = RegistryValue::kDword;
    value.number = 1;
    registry.WriteValue("HKLM", key, "DCDConfigInstall", value);
}

// Applies what needs an existing printer: default, directory publishing and, on 9x, the driver
// configuration. Each step only logs its failure and the next one still runs, so the result is
// always true.
bool PrinterComponent::addOtherOptions(platform::PrinterHandle handle) {
    const OSInfo os;
    if (os.GetType() == OSInfo::kWinNT4 && GetDefaultPrinter().empty()) {
        // The first printer of a machine becomes its default.
        options_.defaultPrinter = true;
    }
    if (options_.defaultPrinter && !SetDefaultPrinter(handle, record_->printerName)) {
        GetDebugLog() << "PrinterComponent::Install: unable to set printer '"
                      << record_->printerName << "' as default." << std::endl;
    }
    // Printer information level 7, which carries the publish action, exists only from Windows 2000
    // on.
    if (options_.published && os.Is2000OrLater()) {
        platform::PrinterInfo7 publish;
        publish.action = platform::kDsPrintPublish;
        if (!platform::SetPrinter(handle, 7, &publish, 0)) {
            const uint32_t code = platform::GetLastError();
            GetDebugLog() << "PrinterComponent::addOtherOptions: Could not publish in "
                             "ActiveDirectory."
                          << std::endl;
            GetDebugLog() << "\tPrinter name: " << printerName_ << std::endl;
            GetDebugLog() << "\tError code: " << code << std::endl;
        }
    }
    if (os.Is9x() && !options_.configFile.empty() && !options_.configEntry.empty()) {
        Mutex mutex(kPostInstallMutex);
        // Waits at most 10 seconds for the other holder of the mutex. On a timeout the three
        // values are not written and the printer stays installed without them.
        if (mutex.Wait(kPostInstallWaitMs)) {
            const struct {
                const char* name;
                uint32_t type;
                // Raw bytes for SetPrinterData. The strings are taken with size() + 1 so that the
                // terminating null is stored: "a.cfg" gives 6 bytes. The number 1 is spelled as
                // four little-endian bytes with an explicit length, as the constructor without one
                // would stop at the first null and keep a single byte.
                std::string data;
                const char* failure;
            } values[] = {
                {"DCDConfigFile", platform::kRegSz,
                 std::string(options_.configFile.c_str(), options_.configFile.size() + 1),
                 "PrinterComponent::addOtherOptions: SetPrinterData of cfg file failed."},
                {"DCDShortDesc", platform::kRegSz,
                 std::string(options_.configEntry.c_str(), options_.configEntry.size() + 1),
                 "PrinterComponent::addOtherOptions: SetPrinterData of cfg entry failed."},
                {"DCDConfigInstall", platform::kRegDword, std::string("\x01\0\0\0", 4),
                 "PrinterComponent::addOtherOptions: SetPrinterData of cfg install data failed."},
            };
            for (const auto& value : values) {
                const uint32_t code =
                    platform::SetPrinterData(handle, value.name, value.type,
                                             reinterpret_cast<const uint8_t*>(value.data.data()),
                                             static_cast<uint32_t>(value.data.size()));
                // SetPrinterData returns its error code directly, so GetLastError is not used. The
                // first failure ends the loop, which means DCDConfigInstall, last in the table, is
                // set only when both strings were stored.
                if (code != 0) {
                    GetDebugLog() << value.failure << std::endl;
                    GetDebugLog() << "\tPrinter name: " << printerName_ << std::endl;
                    GetDebugLog() << "\tError code: " << code << std::endl;
                    break;
                }
            }
            mutex.Release();
        } else {
            GetDebugLog() << "PrinterComponent: timed out waiting for post install utility mutex."
                          << std::endl;
            GetDebugLog() << "\tPrinter name: " << printerName_ << std::endl;
        }
    }
    return true;
}

// Asks for one job at most, since a single one is enough to make the queue not empty. If the
// printer cannot be opened or its jobs cannot be read, the answer is true as well, so true does
// not prove that no jobs exist.
bool PrinterComponent::IsQueueEmpty(const CStdStr& printerName) {
    platform::PrinterDefaults defaults;
    defaults.desiredAccess = platform::kPrinterAllAccess;
    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    if (!platform::OpenPrinter(printerName, &handle, &defaults)) {
        GetDebugLog() << "PrinterComponent::IsQueueEmpty: OpenPrinter returned "
                      << platform::GetLastError() << std::endl;
        return true;
    }
    uint32_t needed = 0;
    uint32_t returned = 0;
    // Size query only: needed stays 0 when there is no job, and the second call is then skipped.
    // The count is reset afterwards so that only a successful second call can report a job.
    platform::EnumJobs(handle, 0, 1, 1, nullptr, 0, &needed, &returned);
    returned = 0;
    if (needed > 0) {
        std::vector<platform::JobInfo1> jobs;
        if (!platform::EnumJobs(handle, 0, 1, 1, &jobs, needed, &needed, &returned)) {
            GetDebugLog() << "PrinterComponent::IsQueueEmpty: EnumJobs returned "
                          << platform::GetLastError() << std::endl;
            returned = 0;
        }
    }
    if (!platform::ClosePrinter(handle)) {
        GetDebugLog() << "PrinterComponent::IsQueueEmpty: ClosePrinter returned "
                      << platform::GetLastError() << std::endl;
    }
    return returned == 0;
}

// The name of the default printer, or empty when there is none or it cannot be read.
// addOtherOptions and ResetDefaultPrinter both rely on empty meaning no default.
CStdStr PrinterComponent::GetDefaultPrinter() {
    const OSInfo os;
    if (os.IsNT() && os.Is2000OrLater()) {
        const platform::WinspoolLibrary winspool;
        // Looked up at run time because winspool has this function only from Windows 2000 on; a
        // direct import would keep the program from loading on older systems.
        const auto getDefault =
            winspool.Get<platform::GetDefaultPrinterFunction>("GetDefaultPrinterA");
        if (getDefault == nullptr) {
            return CStdStr();
        }
        char name[1000] = "";
        uint32_t size = sizeof name;
        return getDefault(name, &size) ? CStdStr(name) : CStdStr();
    }
    if (os.GetType() == OSInfo::kWinNT4) {
        Registry registry;
        // The value has the form "name,winspool,port", the same that SetDefaultPrinter writes.
        // Text without a comma is taken as no default here, whereas the 9x branch below accepts it
        // as a bare name.
        return BeforeComma(registry.ReadString("HKCU", kUserWindowsKey, "Device"), false);
    }
    if (os.Is9x()) {
        char device[1000] = "";
        platform::GetProfileString("Windows", "device", "", device, sizeof device);
        return BeforeComma(device, true);
    }
    return CStdStr();
}

// Makes the printer the default and tells running programs about it. The handle is used to read
// the record on 9x and NT 4; later systems need only the name, yet a null handle is refused
// everywhere.
bool PrinterComponent::SetDefaultPrinter(platform::PrinterHandle handle,
                                         const CStdStr& printerName) {
    if (handle == platform::kNullPrinterHandle) {
        return false;
    }
    const OSInfo os;
    bool result = false;
    if (os.Is9x()) {
        platform::PrinterInfo2 info;
        if (!ReadRecord(handle, info)) {
            return false;
        }
        // The flag is added to the record just read, so the printer's other settings are written
        // back unchanged.
        info.attributes |= platform::kPrinterAttributeDefault;
        result = platform::SetPrinter(handle, 2, &info, 0);
    } else if (os.GetType() == OSInfo::kWinNT4) {
        platform::PrinterInfo2 info;
        // Without a port name the registry text could not be completed, so the old default is left
        // in place.
        if (!ReadRecord(handle, info) || info.driverName.empty() || info.portName.empty()) {
            return false;
        }
        RegistryValue device;
        device.type = RegistryValue::kString;
        // For a printer "Office" on LPT1: this gives "Office,winspool,LPT1:", from which
        // GetDefaultPrinter reads "Office" back.
        device.text.Format("%s,winspool,%s", printerName.c_str(), info.portName.c_str());
        Registry registry;
        result = registry.CreateKey("HKCU", kUserWindowsKey, true) &&
                 registry.WriteValue("HKCU", kUserWindowsKey, "Device", device);
    } else if (os.Is2000OrLater()) {
        const platform::WinspoolLibrary winspool;
        const auto setDefault =
            winspool.Get<platform::SetDefaultPrinterFunction>("SetDefaultPrinterA");
        result = setDefault != nullptr && setDefault(printerName.c_str());
    }
    // Programs that keep the default printer in memory learn of the change through this broadcast.
    // The timeout of 1000 ms keeps a window that does not respond from blocking the install for
    // good.
    if (result) {
        if (os.Is9x()) {
            platform::SendTextMessageTimeout(platform::kHwndBroadcast, platform::kWmWinIniChange, 0,
                                             "windows", platform::kSmtoNormal, 1000, nullptr);
        } else {
            platform::SendMessageTimeout(platform::kHwndBroadcast, platform::kWmWinIniChange, 0, 0,
                                         platform::kSmtoNormal, 1000, nullptr);
        }
    }
    return result;
}

// Chooses a new default only when the current one is no longer among the installed printers, for
// instance after its removal. An empty current name matches no named printer, so the first in the
// list is then taken; with no printers at all nothing changes.
void PrinterComponent::ResetDefaultPrinter() {
    const CStdStr current = GetDefaultPrinter();
    const std::vector<platform::PrinterInfo2> printers = PrintersAndConnections();
    if (printers.empty()) {
        return;
    }
    for (const platform::PrinterInfo2& printer : printers) {
        if (CompareIgnoreCase(printer.printerName.c_str(), current.c_str()) == 0) {
            return;
        }
    }
    const CStdStr first = printers.front().printerName;
    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    if (!platform::OpenPrinter(first, &handle, nullptr)) {
        GetDebugLog() << "PrinterComponent::ResetDefaultPrinter: OpenPrinter for " << first
                      << " failed " << platform::GetLastError() << std::endl;
        return;
    }
    // The handle must stay open for this call, which may read the record through it, and is closed
    // whatever the outcome.
    SetDefaultPrinter(handle, first);
    platform::ClosePrinter(handle);
}
