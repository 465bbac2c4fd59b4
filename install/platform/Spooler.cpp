#include "platform/Spooler.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/SpoolerDatabase.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kSpoolerService[] = "Spooler";

struct PrinterObject {
    bool isServer = false;
    std::string printer;  // as the key is named
    uint32_t access = 0;
};

struct Fault {
    fs::path root;
    std::string function;
    std::string printer;  // folded; empty: any
    uint32_t error = 0;
    int remaining = 0;  // -1: for ever
};

struct SpoolerState {
    std::mutex mutex;
    std::vector<Fault> faults;
};

SpoolerState& State() {
    static SpoolerState state;
    return state;
}

HandleTable<PrinterHandle, PrinterObject>& Handles() {
    static HandleTable<PrinterHandle, PrinterObject> table(0x7A000);
    return table;
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

bool SpoolerRunning() {
    const ScHandle manager = OpenSCManager("", "", kScManagerConnect);
    if (manager == kNullScHandle) {
        return false;
    }
    bool running = false;
    if (const ScHandle service = OpenService(manager, kSpoolerService, kServiceQueryStatus);
        service != kNullScHandle) {
        ServiceStatus status;
        running = QueryServiceStatus(service, &status) && status.currentState == kServiceRunning;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return running;
}

// Consumes an injected fault for the call; 0 when none applies.
uint32_t TakeFault(std::string_view function, std::string_view printer) {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    const fs::path& root = Machine::Local().Root();
    const std::string folded = SpoolerDatabase::Fold(printer);
    for (auto it = state.faults.begin(); it != state.faults.end(); ++it) {
        if (it->root != root || it->function != function ||
            (!it->printer.empty() && it->printer != folded)) {
            continue;
        }
        const uint32_t error = it->error;
        if (it->remaining > 0 && --it->remaining == 0) {
            state.faults.erase(it);
        }
        return error;
    }
    return kErrorSuccess;
}

// The spooler's answer before any work: 1722 while it is not running, else an injected fault.
uint32_t Gate(std::string_view function, std::string_view printer) {
    if (!SpoolerRunning()) {
        return kErrorRpcServerUnavailable;
    }
    return TakeFault(function, printer);
}

bool LookupPrinter(PrinterHandle handle, PrinterObject* object) {
    return Handles().Get(handle, object) || Fail(kErrorInvalidHandle);
}

uint32_t TextBytes(const std::string& text) {
    return static_cast<uint32_t>(text.size() + 1);
}

uint64_t PrinterBytes(const PrinterInfo2& p) {
    uint64_t size = kPrinterInfo2Size;
    for (const std::string* text :
         {&p.serverName, &p.printerName, &p.shareName, &p.portName, &p.driverName, &p.comment,
          &p.location, &p.sepFile, &p.printProcessor, &p.datatype, &p.parameters}) {
        size += TextBytes(*text);
    }
    return size;
}

uint64_t JobBytes(const JobInfo1& j) {
    uint64_t size = kJobInfo1Size;
    for (const std::string* text :
         {&j.printerName, &j.machineName, &j.userName, &j.document, &j.datatype}) {
        size += TextBytes(*text);
    }
    return size + (j.statusText.empty() ? 0 : TextBytes(j.statusText));
}

// The local printer a name stands for: the name itself, or "\\<this computer>\<name>".
std::string LocalPrinterName(std::string_view name) {
    if (!name.starts_with("\\\\")) {
        return std::string(name);
    }
    const std::string_view rest = name.substr(2);
    const size_t slash = rest.find('\\');
    if (slash == std::string_view::npos ||
        SpoolerDatabase::Fold(rest.substr(0, slash)) !=
            SpoolerDatabase::Fold(Machine::Local().Profile().computerName)) {
        return {};
    }
    return std::string(rest.substr(slash + 1));
}

}  // namespace

bool EnumPrinters(uint32_t flags, std::string_view name, uint32_t level,
                  std::vector<PrinterInfo2>* printers, uint32_t bufferSize, uint32_t* needed,
                  uint32_t* returned) {
    if (const uint32_t error = Gate("EnumPrinters", ""); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    if (needed == nullptr || returned == nullptr || (printers == nullptr && bufferSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    const std::string localServer = "\\\\" + Machine::Local().Profile().computerName;
    const bool local =
        (flags & kPrinterEnumLocal) != 0 ||
        ((flags & kPrinterEnumName) != 0 &&
         (name.empty() || SpoolerDatabase::Fold(name) == SpoolerDatabase::Fold(localServer)));
    std::vector<PrinterInfo2> found;
    if (local) {
        SpoolerDatabase db;
        if (!db.Ok()) {
            return false;
        }
        found = db.Printers();
    }
    uint64_t size = 0;
    for (const PrinterInfo2& printer : found) {
        size += PrinterBytes(printer);
    }
    if (size > bufferSize) {
        *needed = static_cast<uint32_t>(size);
        *returned = 0;
        return Fail(kErrorInsufficientBuffer);
    }
    *needed = static_cast<uint32_t>(size);
    *returned = static_cast<uint32_t>(found.size());
    if (printers != nullptr) {
        *printers = std::move(found);
    }
    return true;
}

bool OpenPrinter(std::string_view printerName, PrinterHandle* handle,
                 const PrinterDefaults* defaults) {
    if (handle == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    if (const uint32_t error = Gate("OpenPrinter", printerName); error != kErrorSuccess) {
        return Fail(error);
    }
    PrinterObject object;
    object.access = defaults != nullptr && defaults->desiredAccess != 0 ? defaults->desiredAccess
                                                                        : kPrinterAccessUse;
    if (printerName.empty()) {
        object.isServer = true;
    } else {
        const std::string local = LocalPrinterName(printerName);
        if (local.empty()) {
            return Fail(kErrorInvalidPrinterName);
        }
        SpoolerDatabase db;
        PrinterInfo2 info;
        if (!db.Ok()) {
            return false;
        }
        if (const uint32_t error = db.ReadPrinter(local, &info); error != kErrorSuccess) {
            return Fail(error);
        }
        object.printer = info.printerName;
    }
    *handle = Handles().Add(std::move(object));
    return true;
}

bool ClosePrinter(PrinterHandle handle) {
    return Handles().Remove(handle) || Fail(kErrorInvalidHandle);
}

bool SetPrinter(PrinterHandle handle, uint32_t level, const void* info, uint32_t command) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("SetPrinter", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 0) {
        return Fail(kErrorInvalidLevel);
    }
    if (info != nullptr || object.isServer) {
        return Fail(kErrorInvalidParameter);
    }
    if ((object.access & kPrinterAccessAdminister) == 0) {
        return Fail(kErrorAccessDenied);
    }
    SpoolerDatabase db;
    PrinterInfo2 printer;
    if (!db.Ok()) {
        return false;
    }
    if (const uint32_t error = db.ReadPrinter(object.printer, &printer); error != kErrorSuccess) {
        return Fail(error);
    }
    uint32_t error = kErrorSuccess;
    switch (command) {
        case kPrinterControlPause:
            error = db.SetPrinterStatus(printer.printerName, printer.status | kPrinterStatusPaused);
            db.SetPaused(printer.printerName, true);
            break;
        case kPrinterControlResume:
            error =
                db.SetPrinterStatus(printer.printerName, printer.status & ~kPrinterStatusPaused);
            db.SetPaused(printer.printerName, false);
            break;
        case kPrinterControlPurge:
            db.PurgeJobs(printer.printerName);
            break;
        default:
            return Fail(kErrorInvalidParameter);
    }
    if (const uint32_t saveError = db.Commit(); saveError != kErrorSuccess) {
        // The queue did not change: neither does the printer's status.
        db.SetPrinterStatus(printer.printerName, printer.status);
        return Fail(saveError);
    }
    return error == kErrorSuccess || Fail(error);
}

bool EnumJobs(PrinterHandle handle, uint32_t firstJob, uint32_t count, uint32_t level,
              std::vector<JobInfo1>* jobs, uint32_t bufferSize, uint32_t* needed,
              uint32_t* returned) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("EnumJobs", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 1) {
        return Fail(kErrorInvalidLevel);
    }
    if (object.isServer || needed == nullptr || returned == nullptr ||
        (jobs == nullptr && bufferSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    const std::vector<SpoolerDatabase::Job> queue = db.Jobs(object.printer);
    std::vector<JobInfo1> found;
    uint64_t size = 0;
    for (uint64_t i = firstJob; i < queue.size() && i < uint64_t{firstJob} + count; ++i) {
        const SpoolerDatabase::Job& job = queue[i];
        JobInfo1 info;
        info.jobId = job.id;
        info.printerName = object.printer;
        info.machineName = "\\\\" + Machine::Local().Profile().computerName;
        info.userName = job.userName;
        info.document = job.document;
        info.datatype = "RAW";
        info.status = job.status;
        info.priority = 1;
        info.position = static_cast<uint32_t>(i + 1);
        info.totalPages = job.totalPages;
        info.submitted = job.submitted;
        size += JobBytes(info);
        found.push_back(std::move(info));
    }
    if (size > bufferSize) {
        *needed = static_cast<uint32_t>(size);
        *returned = 0;
        return Fail(kErrorInsufficientBuffer);
    }
    *needed = static_cast<uint32_t>(size);
    *returned = static_cast<uint32_t>(found.size());
    if (jobs != nullptr) {
        *jobs = std::move(found);
    }
    return true;
}

uint32_t SeedPrinter(const PrinterInfo2& info) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WritePrinter(info);
}

uint32_t AddPrintJob(std::string_view printerName, const PrintJobScript& script) {
    SpoolerDatabase db;
    PrinterInfo2 printer;
    if (!db.Ok()) {
        return 0;
    }
    if (const uint32_t error = db.ReadPrinter(printerName, &printer); error != kErrorSuccess) {
        SetLastError(error);
        return 0;
    }
    SpoolerDatabase::Job job;
    job.status = script.status;
    job.totalPages = script.totalPages;
    job.pauseDelayMs = script.pauseDelayMs;
    job.submitted = Clock::Now();
    job.userName = script.userName;
    job.document = script.document;
    const uint32_t id = db.AddJob(printer.printerName, std::move(job));
    if (const uint32_t error = db.Commit(); error != kErrorSuccess) {
        SetLastError(error);
        return 0;
    }
    return id;
}

void InjectSpoolerFault(std::string_view function, std::string_view printerName, uint32_t error,
                        int times) {
    if (times == 0) {
        return;
    }
    SpoolerState& state = State();
    const fs::path root = Machine::Local().Root();
    std::lock_guard lock(state.mutex);
    state.faults.push_back(
        {root, std::string(function), SpoolerDatabase::Fold(printerName), error, times});
}

void ClearSpoolerFaults() {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    state.faults.clear();
}

void ResetSpoolerForTests() {
    SpoolerState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.faults.clear();
    }
    Handles().Clear();
}

}  // namespace platform
