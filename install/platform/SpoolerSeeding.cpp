/*
 * Writes printers, drivers, print processors, connections and queued jobs straight into the
 * spooler's database, and queues the faults and scripted answers that later spooler calls use up.
 * The functions that reach the database open a SpoolerDatabase of their own and do not pass
 * through Gate. The scripting functions append to the shared SpoolerState under its mutex and tag
 * the entry with the current machine's root, so they must run after the machine has been chosen.
 * ResetSpoolerForTests empties that state and the handle table between tests.
 */
#include "platform/Spooler.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/SpoolerDatabase.h"
#include "platform/SpoolerService.h"
#include "platform/StateFile.h"
#include "platform/Winspool.h"

namespace platform {

namespace fs = std::filesystem;

using spooler::CanonicalEnvironment;
using spooler::DriverFiles;
using spooler::Handles;
using spooler::IsFile;
using spooler::PlainName;
using spooler::SpoolerState;
using spooler::State;
using spooler::VersionFolder;

uint32_t SeedPrintProcessor(std::string_view environment, std::string_view name,
                            std::string_view dllName) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        // The database reports a failed opening through the last error, so it is read at once,
        // before another call can replace it.
        return GetLastError();
    }
    return db.WritePrintProcessor(
        environment.empty() ? LocalPrintEnvironment() : std::string(environment),
        {std::string(name), std::string(dllName)});
}

uint32_t SeedPrinter(const PrinterInfo2& info) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WritePrinter(info);
}

uint32_t SeedPrinterConnection(std::string_view server, std::string_view printer,
                               std::string_view driverName) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WriteConnection(server, printer, driverName);
}

uint32_t SeedPrinterDriver(const DriverInfo6& info) {
    DriverInfo6 record = info;
    // An environment that CanonicalEnvironment does not know is kept as it was given, so the
    // record is still written. An empty one becomes the machine's own, such as "Windows x64".
    if (!CanonicalEnvironment(info.environment, &record.environment)) {
        record.environment = info.environment;
    }
    const std::string folder = VersionFolder(record.environment, record.version);
    std::error_code ignored;
    fs::create_directories(HostPath(folder), ignored);
    // The pointers lead into record, so assigning through them rewrites the copy and leaves info
    // as it was. Afterwards the record holds plain file names.
    for (std::string* file : DriverFiles(record)) {
        *file = PlainName(*file);
        // Opening the stream creates an empty file but would also truncate an existing one, so a
        // file already in the version folder is left alone.
        if (const std::string path = folder + "\\" + *file; !IsFile(path)) {
            std::ofstream(HostPath(path), std::ios::binary);
        }
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WriteDriver(record);
}

void ScriptAddPortAnswer(std::string_view monitorName, std::string_view portName, uint32_t error) {
    SpoolerState& state = State();
    const fs::path root = Machine::Local().Root();
    std::lock_guard lock(state.mutex);
    // The monitor is folded so that it matches in any case; the port keeps its spelling because it
    // becomes the new port's name.
    state.answers.push_back(
        {root, SpoolerDatabase::Fold(monitorName), std::string(portName), error});
}

void ScriptXcvStatus(std::string_view monitorName, std::string_view command, uint32_t status,
                     int times) {
    if (times == 0) {
        return;
    }
    SpoolerState& state = State();
    const fs::path root = Machine::Local().Root();
    std::lock_guard lock(state.mutex);
    state.xcvScripts.push_back(
        {root, SpoolerDatabase::Fold(monitorName), std::string(command), status, times});
}

std::vector<XcvCall> XcvCalls() {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    return state.xcvCalls;
}

std::vector<std::string> SpoolerCalls() {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    return state.calls;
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
    // Page images decide the count when there are some: two images give 2 pages whatever
    // totalPages says.
    job.totalPages =
        script.pagePngs.empty() ? script.totalPages : static_cast<uint32_t>(script.pagePngs.size());
    job.paperSize = script.paperSize;
    job.printQuality = script.printQuality;
    job.pauseDelayMs = script.pauseDelayMs;
    job.submitted = Clock::Now();
    job.userName = script.userName;
    job.document = script.document;
    // The job is filed under the name ReadPrinter returned, so "laser" and "Laser" reach the same
    // queue.
    const uint32_t id = db.AddJob(printer.printerName, std::move(job));
    for (size_t page = 0; page < script.pagePngs.size(); ++page) {
        // Page files count from 1. They are saved before Commit, so a page that cannot be written
        // makes the call return 0 without committing.
        const std::string file = SpoolerDatabase::PageFile(id, static_cast<uint32_t>(page + 1));
        if (const uint32_t error = StateFile::Save(HostPath(file), script.pagePngs[page]);
            error != kErrorSuccess) {
            SetLastError(error);
            return 0;
        }
    }
    if (const uint32_t error = db.Commit(); error != kErrorSuccess) {
        SetLastError(error);
        return 0;
    }
    return id;
}

std::vector<SpooledJob> GetSpooledJobs(std::string_view printerName) {
    SpoolerDatabase db;
    std::vector<SpooledJob> jobs;
    if (!db.Ok()) {
        return jobs;
    }
    for (const SpoolerDatabase::Job& job : db.Jobs(std::string(printerName))) {
        SpooledJob shown{job.id, job.document, job.totalPages, job.paperSize, job.printQuality, {}};
        for (uint32_t page = 1; page <= job.totalPages; ++page) {
            const std::string file = SpoolerDatabase::PageFile(job.id, page);
            // A job scripted with a page count but no images has no files, so its pageFiles stays
            // empty while totalPages keeps the count.
            if (std::filesystem::exists(HostPath(file))) {
                shown.pageFiles.push_back(file);
            }
        }
        jobs.push_back(std::move(shown));
    }
    return jobs;
}

void InjectSpoolerFault(std::string_view function, std::string_view printerName, uint32_t error,
                        int times) {
    // A count of 0 must not be queued: TakeFault erases an entry only when a positive count falls
    // to 0, so it would stay for good.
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
        // The block ends before the two resets below, so they run without the state's mutex held.
        std::lock_guard lock(state.mutex);
        state.faults.clear();
        state.answers.clear();
        state.xcvScripts.clear();
        state.xcvCalls.clear();
        state.calls.clear();
    }
    ResetWinspoolFaults();
    Handles().Clear();
}

}  // namespace platform
