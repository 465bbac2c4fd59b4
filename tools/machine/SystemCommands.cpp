// The running Windows as the install library sees it: os, service, replace-on-reboot,
// restart-requests, reboot.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "core/CStdStr.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/ServiceControl.h"
#include "core/SystemPath.h"
#include "platform/ErrorText.h"
#include "platform/LastError.h"
#include "platform/Reboot.h"
#include "platform/ServiceManager.h"

namespace machinetool {

namespace {

const char* OsTypeName(int type) {
    static constexpr const char* kNames[] = {
        "Windows 95",   "Windows 98",   "Windows 98 SE", "Windows ME",     "Windows NT 4.0",
        "Windows 2000", "Windows 2003", "Windows XP",    "Windows 64-bit", "Windows Vista"};
    if (type < 0 || type >= static_cast<int>(std::size(kNames))) {
        return "unknown";
    }
    return kNames[type];
}

const char* ServiceStateName(uint32_t state) {
    static constexpr const char* kNames[] = {"STOPPED", "START_PENDING",    "STOP_PENDING",
                                             "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING",
                                             "PAUSED"};
    if (state < platform::kServiceStopped || state > platform::kServicePaused) {
        return "unknown";
    }
    return kNames[state - platform::kServiceStopped];
}

// Prints "<name>: <state>" as the service control manager reports it; false when the service
// cannot be queried.
bool PrintServiceState(const char* name) {
    const platform::ScHandle manager = platform::OpenSCManager("", "", platform::kScManagerConnect);
    const platform::ScHandle service =
        manager == platform::kNullScHandle
            ? platform::kNullScHandle
            : platform::OpenService(manager, name, platform::kServiceQueryStatus);
    platform::ServiceStatus status;
    const bool queried =
        service != platform::kNullScHandle && platform::QueryServiceStatus(service, &status);
    const uint32_t error = queried ? 0 : platform::GetLastError();
    if (service != platform::kNullScHandle) {
        platform::CloseServiceHandle(service);
    }
    if (manager != platform::kNullScHandle) {
        platform::CloseServiceHandle(manager);
    }
    if (!queried) {
        std::fprintf(stderr, "service %s: %s\n", name, ErrorText(error).c_str());
        return false;
    }
    std::printf("%s: %s\n", name, ServiceStateName(status.currentState));
    return true;
}

void PrintPendingRenames() {
    const std::vector<platform::PendingFileRename> renames = platform::GetPendingFileRenames();
    if (renames.empty()) {
        std::printf("no file operations pending\n");
    }
    for (const auto& r : renames) {
        if (r.destination.empty()) {
            std::printf("pending: delete %s\n", r.source.c_str());
        } else {
            std::printf("pending: move %s -> %s%s\n", r.source.c_str(), r.destination.c_str(),
                        r.replaceExisting ? " (replace)" : "");
        }
    }
}

}  // namespace

CStdStr ErrorText(uint32_t code) {
    CStdStr text(platform::SystemErrorText(code));
    text.TrimRight();
    CStdStr result;
    result.Format("%u %s", code, text.c_str());
    return result;
}

// os: the detected Windows, its platform names and the main system folders.
int Os(Args) {
    const OSInfo os;
    std::printf("%s (type %d), version %u.%u, %s, printer drivers version %d\n",
                OsTypeName(os.GetType()), os.GetType(), os.GetMajorVersion(), os.GetMinorVersion(),
                os.Is64Bit() ? "64-bit" : "32-bit", os.GetDriverVersion());
    std::vector<CStdStr> names;
    os.GetPlatformNames(names);
    std::printf("platform names:");
    for (const auto& name : names) {
        std::printf(" %s", name.c_str());
    }
    std::printf("  (the last names the service pack)\n");

    struct Folder {
        int code;
        const char* label;
    };
    static constexpr Folder kFolders[] = {
        {SystemPath::kWindowsFolder, "Windows"},
        {SystemPath::kSystemFolder, "system"},
        {SystemPath::kTempFolder, "temp"},
        {SystemPath::kProgramFilesFolder, "program files"},
        {SystemPath::kCommonFilesFolder, "common files"},
        {SystemPath::kFontsFolder, "fonts"},
        {SystemPath::kInfFolder, "inf"},
        {SystemPath::kPrinterDriverFolder, "printer drivers"},
        {SystemPath::kPrinterDriverVersionFolder, "driver version"},
        {SystemPath::kCommonAppDataFolder, "common appdata"},
        {SystemPath::kDocumentsFolder, "documents"},
    };
    for (const auto& f : kFolders) {
        std::printf("  %2d %-16s %s\n", f.code, f.label, SystemPath(f.code).GetDir().c_str());
    }
    return os.GetType() == OSInfo::kUnknown ? kExitFailed : kExitOk;
}

// service <name> query|start|stop: starts or stops the service through ServiceControl (a stop
// leaves its dependents alone), then prints the state the service reports.
int Service(Args args) {
    const std::string_view verb(args[1]);
    if (verb != "query" && verb != "start" && verb != "stop") {
        return kExitUsage;
    }
    bool done = true;
    if (verb != "query") {
        ServiceControl control(args[0], "", platform::kScManagerConnect);
        done = verb == "start" ? control.start() : control.stop(false);
        if (!done) {
            std::fprintf(stderr, "service %s: %s failed\n", args[0], args[1]);
        }
    }
    return PrintServiceState(args[0]) && done ? kExitOk : kExitFailed;
}

// replace-on-reboot <source> [destination]: schedules the move of source over destination (or
// its deletion) for the next start, then lists what is pending.
int ReplaceOnReboot(Args args) {
    const CStdStr destination = args.size() == 2 ? CStdStr(args[1]) : CStdStr();
    if (!FileOp::replaceOnReboot(args[0], destination)) {
        std::fprintf(stderr, "replace-on-reboot: could not schedule %s\n", args[0]);
        return kExitFailed;
    }
    PrintPendingRenames();
    return kExitOk;
}

// restart-requests: the restarts (and shutdowns) that programs asked Windows for since the last
// start, each as the reboot reports it, or "no restart requested".
int RestartRequests(Args) {
    const std::vector<platform::ShutdownRequest> requests = platform::GetShutdownRequests();
    if (requests.empty()) {
        std::printf("no restart requested\n");
    }
    for (const platform::ShutdownRequest& request : requests) {
        std::printf("requested: ExitWindowsEx flags 0x%x reason 0x%x\n", request.flags,
                    request.reason);
    }
    return kExitOk;
}

// reboot: carries out the pending file operations and RunOnce commands, as a start of Windows
// does, and reports the restarts that programs asked for (ExitWindowsEx, which the start
// answers) and what was left undone (which does not make the reboot fail).
int Reboot(Args) {
    PrintPendingRenames();
    const platform::RebootReport report = platform::RebootMachine();
    for (const platform::ShutdownRequest& request : report.requested) {
        std::printf("requested: ExitWindowsEx flags 0x%x reason 0x%x\n", request.flags,
                    request.reason);
    }
    std::printf("rebooted\n");
    for (const auto& line : report.skipped) {
        std::printf("skipped: %s\n", line.c_str());
    }
    return kExitOk;
}

}  // namespace machinetool
