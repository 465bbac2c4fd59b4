/*
 * Carries out one operation on a port monitor: the constructor turns the fields into an operation
 * and its operands, and Perform dispatches on it. Associate and Disassociate write the group's
 * slot first and then walk the installed drivers; Associate goes on to the local printers. Both
 * walks ask isDriverStillUsedBy which drivers belong to the group. Delete restarts printing, then
 * removes ports, and reaches the monitor only if no port stopped it. Slots, host-CD answer and
 * driver updater sit in one process-wide state that a test reset returns to its defaults.
 */
#include "actions/MonitorAction.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>

#include "actions/DriverOwnership.h"
#include "actions/PortAction.h"
#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/SpoolerControl.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/TestReset.h"
#include "platform/Winspool.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// The constructor sizes the fields to this count, so fields[0] to fields[3] can be read without
// further checks.
constexpr size_t kFieldCount = 4;
constexpr uint32_t kReleaseMonitorPauseMs = 2000;
constexpr uint32_t kStrictUpgrade = 1;

struct MonitorState {
    std::vector<CStdStr> slots;
    std::optional<bool> hostCd;
    MonitorAction::DriverUpdater updater = nullptr;
};

// The state is built on first use, and the reset hook is registered in that same first call. The
// static bool exists only so that its initialiser runs once.
MonitorState& State() {
    static MonitorState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&MonitorAction::ResetForTests);
    return state;
}

// Re-adds a driver as it is through AddPrinterDriverEx of WINSPOOL.DRV (until the driver
// component registers its own updater, which also re-stages the files).
bool ReAddDriver(platform::DriverInfo6& record, int level) {
    const platform::WinspoolLibrary winspool;
    const auto add = winspool.Get<platform::AddPrinterDriverExFunction>("AddPrinterDriverExA");
    // When the entry point cannot be found, nothing is re-added and the result is still true, so
    // this case leaves no log line.
    if (add == nullptr) {
        return true;
    }
    if (!add("", static_cast<uint32_t>(level), record, kStrictUpgrade)) {
        GetDebugLog()
            << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx failed with code "
            << platform::GetLastError() << std::endl;
        GetDebugLog() << "\tDriver name: " << record.name << std::endl;
        return false;
    }
    GetDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for Driver "
                     "name: "
                  << record.name << std::endl;
    return true;
}

// The local printers (level 2), with a size query first; false with the last error.
bool LocalPrinters(std::vector<platform::PrinterInfo2>& printers, uint32_t* error, bool* empty) {
    // The first call passes no buffer and is expected to fail with "insufficient buffer" while
    // filling in needed; any other error is a real failure. If needed stays 0 there is nothing to
    // fetch, and the vector is left as the caller gave it.
    uint32_t needed = 0;
    uint32_t returned = 0;
    *empty = false;
    if (!platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, nullptr, 0, &needed,
                                &returned) &&
        platform::GetLastError() != platform::kErrorInsufficientBuffer) {
        *error = platform::GetLastError();
        return false;
    }
    if (needed == 0) {
        *empty = true;
        return true;
    }
    if (!platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, needed, &needed,
                                &returned)) {
        *error = platform::GetLastError();
        return false;
    }
    return true;
}

// Whether a printer's port field (a comma list for a pooled printer) names the port.
bool UsesPort(const std::string& portField, const std::string& port) {
    // With "LPT1:, v2:" and port "V2:", the first comma is at 5, so "LPT1:" is compared and start
    // becomes 6. The next piece is " v2:", which matches once trimmed. No comma is left then, so
    // comma - start is a huge length that substr cuts at the end of the text. Whole names are
    // compared, so "V1:" does not match "V10:".
    size_t start = 0;
    for (;;) {
        const size_t comma = portField.find(',', start);
        CStdStr name(portField.substr(start, comma - start).c_str());
        name.TrimLeft();
        name.TrimRight();
        if (EqualIgnoreCase(name, port)) {
            return true;
        }
        if (comma == std::string::npos) {
            return false;
        }
        start = comma + 1;
    }
}

}  // namespace

MonitorAction::MonitorAction(std::vector<CStdStr>& fields) {
    SetWeight(5);
    fields.resize(kFieldCount);
    static const char* const kOperations[] = {"Create", "Delete", "Associate", "Disassociate"};
    // The index is cast straight to Operation, so the order of the names must stay that of the
    // enum values 0 to 3. A word that matches none leaves the operation at kNone.
    for (int i = 0; i < 4; ++i) {
        if (EqualIgnoreCase(fields[0], kOperations[i])) {
            operation_ = static_cast<Operation>(i);
        }
    }
    if (operation_ == kNone) {
        GetDebugLog() << "MonitorAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    monitorName_ = fields[1];
    if (operation_ == kCreate) {
        dllName_ = fields[2];
        environment_ = fields[3];
    }
    // Create and Delete keep the group index at -1, even if their third field holds a number.
    if (operation_ == kAssociate || operation_ == kDisassociate) {
        groupIndex_ = std::atoi(fields[2].c_str());
    }
    fields.clear();
}

MonitorAction::~MonitorAction() = default;

bool MonitorAction::Perform() {
    // The level decides which driver record is enumerated and later handed to the updater, so one
    // value has to serve both calls.
    const int level = OSInfo().Is2000OrLater() ? 6 : 3;
    switch (operation_) {
        case kCreate: {
            // An installed monitor of this name counts as success, and its DLL and environment are
            // not compared with those of the line.
            if (monitorExists(monitorName_)) {
                return true;
            }
            const platform::MonitorInfo2 info{monitorName_.c_str(), environment_.c_str(),
                                              dllName_.c_str()};
            if (!platform::AddMonitor("", 2, info)) {
                GetDebugLog() << "MonitorAction::Perform: Call to AddMonitor failed. Error Code: "
                              << platform::GetLastError() << std::endl;
                return false;
            }
            return true;
        }
        case kDelete:
            deletePortMonitor();
            return true;
        case kAssociate:
        case kDisassociate:
            // This check comes before the slot and the drivers are touched because -1 is no
            // harmless group: in the ownership questions it also matches drivers listed under real
            // groups.
            if (groupIndex_ < 0) {
                GetDebugLog() << "MonitorAction::Perform: Invalid group index " << groupIndex_
                              << " for monitor " << monitorName_ << std::endl;
                return true;
            }
            // The slot changes even when the driver walk below fails, since the result of
            // associate is not used.
            SetAssociatedMonitor(groupIndex_, operation_ == kAssociate ? monitorName_ : CStdStr());
            associate(level, operation_ == kDisassociate);
            if (operation_ == kAssociate) {
                checkBidi();
            }
            return true;
        default:
            return false;
    }
}

bool MonitorAction::associate(int level, bool dissociate) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    // The return value is ignored because this call only asks for the size. If needed stays 0, the
    // function ends with false and no log line.
    platform::EnumPrinterDrivers("", "", static_cast<uint32_t>(level), nullptr, 0, &needed,
                                 &returned);
    if (needed == 0) {
        return false;
    }
    std::vector<platform::DriverInfo6> drivers;
    if (!platform::EnumPrinterDrivers("", "", static_cast<uint32_t>(level), &drivers, needed,
                                      &needed, &returned)) {
        GetDebugLog() << "MonitorAction::associate: EnumPrinterDrivers failed with code "
                      << platform::GetLastError() << std::endl;
        return false;
    }
    // The updater is chosen once per call, so one walk uses the same one for its whole length.
    const DriverUpdater update = State().updater != nullptr ? State().updater : &ReAddDriver;
    const std::string monitor = monitorName_.c_str();
    for (platform::DriverInfo6& driver : drivers) {
        if (!isDriverStillUsedBy(driver.name.c_str(), groupIndex_)) {
            continue;
        }
        const bool named =
            !driver.monitorName.empty() && EqualIgnoreCase(driver.monitorName, monitor);
        // Only drivers that need a change are re-added. Associating (false) picks those where
        // named is false, including drivers without a monitor; dissociating (true) picks those
        // that name this monitor and leaves other monitors alone.
        if (dissociate == named) {
            driver.monitorName = dissociate ? std::string() : monitor;
            // The record already carries the new monitor name here. The result is ignored, so a
            // driver that fails does not keep the following ones from being updated.
            update(driver, level);
        }
    }
    return true;
}

// Works as best effort: failures are logged, a printer that cannot be opened is skipped, and the
// result is true on every path.
bool MonitorAction::checkBidi() {
    // Only this machine's own printers: a connection's record belongs to its server.
    std::vector<platform::PrinterInfo2> printers;
    uint32_t error = 0;
    bool empty = false;
    if (!LocalPrinters(printers, &error, &empty)) {
        GetDebugLog() << "MonitorAction::checkBidi: EnumPrinters returned: " << error << std::endl;
        return true;
    }
    for (platform::PrinterInfo2& printer : printers) {
        if (!printer.serverName.empty() ||
            !isDriverStillUsedBy(printer.driverName.c_str(), groupIndex_)) {
            continue;
        }
        platform::PrinterDefaults defaults;
        // Changing a printer's settings needs administrative access to it, which a handle opened
        // with default rights may lack.
        defaults.desiredAccess = platform::kPrinterAllAccess;
        platform::PrinterHandle handle = platform::kNullPrinterHandle;
        if (!platform::OpenPrinter(printer.printerName, &handle, &defaults)) {
            GetDebugLog() << "MonitorAction::checkBidi: OpenPrinter of printer "
                          << printer.printerName << " failed with code " << platform::GetLastError()
                          << std::endl;
            continue;
        }
        // The bit is added to the enumerated attributes, and the whole level 2 record is written
        // back, so the other settings keep the values just read.
        printer.attributes |= platform::kPrinterAttributeEnableBidi;
        if (!platform::SetPrinter(handle, 2, &printer, 0)) {
            GetDebugLog() << "MonitorAction::checkBidi: SetPrinter of printer "
                          << printer.printerName << " failed with code " << platform::GetLastError()
                          << std::endl;
        }
        // Reached after a failed SetPrinter too, so a handle that was opened is closed once.
        platform::ClosePrinter(handle);
    }
    return true;
}

bool MonitorAction::deletePortMonitor() {
    {
        // The block ends the spooler object's life before the work below. Printing is started
        // again first, because the enumerations and deletions that follow go through the spooler.
        SpoolerControl spooler;
        spooler.StopPrinting();
        platform::Clock::Sleep(kReleaseMonitorPauseMs);
        spooler.StartPrinting();
    }
    std::vector<platform::PrinterInfo2> printers;
    uint32_t error = 0;
    bool empty = false;
    if (!LocalPrinters(printers, &error, &empty)) {
        GetDebugLog() << "MonitorAction::deletePortMonitor: EnumPrinters failed with error "
                      << error << std::endl;
        return false;
    }
    uint32_t count = 0;
    std::vector<platform::PortInfo2> ports;
    if (const uint32_t code = PortAction::OurEnumPorts(count, ports); code != 0) {
        GetDebugLog() << "MonitorAction::deletePortMonitor: EnumPorts failed with error " << code
                      << std::endl;
        return false;
    }
    // This is both the result and the gate for deletion. With V1:, V2: and V3: where a printer
    // uses V2:, V1: is deleted, V2: sets it to false, and V3: stays although it is free. Ports
    // deleted before that point are not restored.
    bool result = true;
    for (const platform::PortInfo2& port : ports) {
        // A port is taken as this monitor's when its description equals the monitor name, ignoring
        // case.
        if (!EqualIgnoreCase(port.description, monitorName_)) {
            continue;
        }
        bool used = false;
        for (const platform::PrinterInfo2& printer : printers) {
            used = used || UsesPort(printer.portName, port.portName);
        }
        if (used) {
            result = false;
            continue;
        }
        if (result && !platform::DeletePort("", 0, port.portName)) {
            GetDebugLog() << "MonitorAction::deletePortMonitor: DeletePort of port "
                          << port.portName << " failed with error code " << platform::GetLastError()
                          << std::endl;
            result = false;
            break;
        }
    }
    if (!result) {
        return false;
    }
    // The environment follows the running system, because environment_ is filled only for Create.
    const char* environment = OSInfo().Is64Bit() ? "Windows x64" : "Windows NT x86";
    if (!platform::DeleteMonitor("", environment, monitorName_.c_str()) &&
        platform::GetLastError() != platform::kErrorUnknownPrintMonitor) {
        GetDebugLog() << "MonitorAction::deletePortMonitor: DeleteMonitor of " << monitorName_
                      << " failed with code " << platform::GetLastError() << std::endl;
        return false;
    }
    return true;
}

void MonitorAction::SetAssociatedMonitor(int groupIndex, const CStdStr& monitorName) {
    // This has to come before the cast to size_t, where a negative index would turn into a huge
    // size for resize.
    if (groupIndex < 0) {
        return;
    }
    std::vector<CStdStr>& slots = State().slots;
    // Setting index 3 in an empty list makes four slots, with 0 to 2 empty. A lower index later
    // reuses its slot.
    if (slots.size() <= static_cast<size_t>(groupIndex)) {
        slots.resize(static_cast<size_t>(groupIndex) + 1);
    }
    slots[static_cast<size_t>(groupIndex)] = monitorName;
}

CStdStr MonitorAction::GetAssociatedMonitor(int groupIndex) {
    const std::vector<CStdStr>& slots = State().slots;
    // An empty name stands both for a slot that was emptied and for an index outside the list;
    // callers cannot tell them apart.
    if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= slots.size()) {
        return CStdStr();
    }
    return slots[static_cast<size_t>(groupIndex)];
}

bool MonitorAction::monitorExists(const CStdStr& monitorName) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    platform::EnumMonitors("", 1, nullptr, 0, &needed, &returned);
    if (needed == 0) {
        GetDebugLog()
            << "MonitorAction::MonitorExists: First call to EnumMonitors failed with code "
            << platform::GetLastError() << std::endl;
        return false;
    }
    std::vector<platform::MonitorInfo2> monitors;
    if (!platform::EnumMonitors("", 1, &monitors, needed, &needed, &returned)) {
        GetDebugLog() << "MonitorAction::monitorExists: Call to EnumMonitors() failed. Error code: "
                      << platform::GetLastError() << std::endl;
        return false;
    }
    for (const platform::MonitorInfo2& monitor : monitors) {
        // Case counts here, unlike in the port comparison of deletePortMonitor. With "Local Port"
        // installed, "local port" is not found, and Create goes on to AddMonitor.
        if (std::strcmp(monitor.name.c_str(), monitorName.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

void MonitorAction::SetDriverUpdater(DriverUpdater updater) {
    State().updater = updater;
}

void MonitorAction::ResetForTests() {
    State() = MonitorState();
}

bool isDriverStillUsed(const CStdStr& driverName, UninstallLog& log) {
    // Group -1 asks about the lists of both groups at once.
    if (DriverOwnership::IsDriverListed(driverName, log, -1)) {
        return true;
    }
    if (DriversIni::IsOurDriver(driverName, nullptr, nullptr) &&
        DriversIni::HasDriverInf(driverName)) {
        return true;
    }
    // An earlier isDriverStillUsedBy may have left a group filter behind, which would narrow the
    // two questions below.
    DriverOwnership::ClearNWLevelFilter();
    return isHostCDInstall() && (DriverOwnership::IsOemInfDriver(driverName) ||
                                 DriverOwnership::IsProductDriver(driverName));
}

bool isDriverStillUsedBy(const CStdStr& driverName, int groupIndex) {
    // Wider than isDriverStillUsed in two ways: a Drivers.ini driver counts without an INF, and
    // the OEM and product questions do not depend on a host-CD install. The filter is set only
    // when neither check here matched.
    if (DriverOwnership::IsDriverListed(driverName, GetUninstallLog(), groupIndex) ||
        DriversIni::IsOurDriver(driverName, nullptr, nullptr)) {
        return true;
    }
    DriverOwnership::SetNWLevelFilter(groupIndex);
    return DriverOwnership::IsOemInfDriver(driverName) ||
           DriverOwnership::IsProductDriver(driverName);
}

bool isHostCDInstall() {
    // A reference into the shared state, so the answer stored below outlives the call. Find gives
    // a position or -1: "VNT_HostCD" gives 3, which is true.
    std::optional<bool>& hostCd = State().hostCd;
    if (!hostCd.has_value()) {
        CStdStr key;
        ProductIni::GetProductKey(key);
        hostCd = key.Find("_HostCD") >= 0;
    }
    return *hostCd;
}
