/*
 * Decides whether a spooler call may go ahead and holds the state that the calls share. Gate asks
 * the service manager whether the service runs and then lets TakeFault look for an injected error;
 * ServerGate adds the check of the server's name. State and Handles are created on first use and
 * live as long as the process, and the lists in State are touched under its mutex.
 */
#include "platform/SpoolerService.h"

#include <filesystem>
#include <mutex>

#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/SpoolerDatabase.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kSpoolerService[] = "Spooler";

bool SpoolerRunning() {
    const ScHandle manager = OpenSCManager("", "", kScManagerConnect);
    if (manager == kNullScHandle) {
        return false;
    }
    bool running = false;
    if (const ScHandle service = OpenService(manager, kSpoolerService, kServiceQueryStatus);
        service != kNullScHandle) {
        ServiceStatus status;
        // The status is read only after the query has succeeded. A service that is starting or
        // stopping counts as not running.
        running = QueryServiceStatus(service, &status) && status.currentState == kServiceRunning;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return running;
}

}  // namespace

namespace spooler {

SpoolerState& State() {
    static SpoolerState state;
    return state;
}

void Record(std::string call) {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    state.calls.push_back(std::move(call));
}

HandleTable<PrinterHandle, PrinterObject>& Handles() {
    static HandleTable<PrinterHandle, PrinterObject> table(0x7A000);
    return table;
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

uint32_t TakeFault(std::string_view function, std::string_view printer) {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    const fs::path& root = Machine::Local().Root();
    const std::string folded = SpoolerDatabase::Fold(printer);
    for (auto it = state.faults.begin(); it != state.faults.end(); ++it) {
        // The first fault that fits wins, so one call uses up at most one. The function must match
        // exactly, the printer in any case, and an empty printer fits every call of the function.
        if (it->root != root || it->function != function ||
            (!it->printer.empty() && it->printer != folded)) {
            continue;
        }
        const uint32_t error = it->error;
        // A count of 2 falls to 1, then to 0, and the entry goes; -1 is not positive and stays.
        // The error is copied first because erase destroys the entry.
        if (it->remaining > 0 && --it->remaining == 0) {
            state.faults.erase(it);
        }
        return error;
    }
    return kErrorSuccess;
}

uint32_t Gate(std::string_view function, std::string_view printer) {
    // A stopped spooler answers before TakeFault runs, so an injected fault is kept for a later
    // call.
    if (!SpoolerRunning()) {
        return kErrorRpcServerUnavailable;
    }
    return TakeFault(function, printer);
}

bool LookupPrinter(PrinterHandle handle, PrinterObject* object) {
    return Handles().Get(handle, object) || Fail(kErrorInvalidHandle);
}

uint32_t TextBytes(const std::string& text) {
    // The extra byte is the closing NUL: "LPT1:" takes 6.
    return static_cast<uint32_t>(text.size() + 1);
}

bool IsLocalServer(std::string_view name) {
    return name.empty() ||
           SpoolerDatabase::Fold(name) ==
               SpoolerDatabase::Fold("\\\\" + Machine::Local().Profile().computerName);
}

uint32_t ServerGate(std::string_view function, std::string_view object,
                    std::string_view serverName) {
    // A stopped service or an injected fault is reported ahead of a wrong server name.
    const uint32_t error = Gate(function, object);
    if (error != kErrorSuccess) {
        return error;
    }
    return IsLocalServer(serverName) ? kErrorSuccess : kErrorInvalidName;
}

bool KnownEnvironment(std::string_view environment) {
    return environment.empty() ||
           SpoolerDatabase::Fold(environment) == SpoolerDatabase::Fold(LocalPrintEnvironment());
}

}  // namespace spooler

std::string LocalPrintEnvironment() {
    return Machine::Local().Profile().architecture == kArchitectureAmd64 ? "Windows x64"
                                                                         : "Windows NT x86";
}

}  // namespace platform
