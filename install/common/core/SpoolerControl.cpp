/*
 * Takes the local print queues and the spooler service down together and brings them back in the
 * opposite order. Queues can be commanded only while the spooler runs, so StopPrinting pauses them
 * before stopping the service, and StartPrinting starts the service and probes it until it answers
 * before resuming them. Both directions share the walk in controlPrinters, which on a pause also
 * waits for the current job of the queue. The printing-stopped flag is one process-wide static,
 * set once the pause and the stop have both succeeded.
 */
#include "core/SpoolerControl.h"

#include "core/DebugLog.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/TestReset.h"

namespace {

constexpr uint32_t kSpoolerManagerAccess = 0x34;
// The pause after each queue command.
constexpr uint32_t kQueuePauseMs = 500;
// The current job of a paused queue is polled this often, this many times.
constexpr uint32_t kJobPollMs = 100;
// 51 pauses of 100 ms give a job 5.1 seconds before the wait is given up.
constexpr int kJobPolls = 51;
// How long the spooler is given to answer after a start, and the pause between two asks.
constexpr uint64_t kAnswerWaitMs = 10000;
constexpr uint32_t kAnswerPollMs = 100;

// Returns a reference, so the same function serves to read and to set the flag. The second static
// exists for its initialiser alone: it registers the test reset once, on first use of the flag.
bool& PrintingStopped() {
    static bool stopped = false;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&SpoolerControl::ResetForTests);
    return stopped;
}

// Windows Vista (NT 6) on the local machine.
bool IsVista() {
    const platform::MachineProfile profile = platform::Machine::Local().Profile();
    return profile.platformId == platform::kPlatformWin32Nt && profile.osMajor == 6;
}

// The first job of the queue; false when there is none or it cannot be read.
bool ReadFirstJob(platform::PrinterHandle printer, platform::JobInfo1* job) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    // Asked without a buffer, the call succeeds only when there is nothing to return. With a job
    // present it fails and leaves the required size in needed, which the second call passes on.
    if (platform::EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned)) {
        return false;
    }
    std::vector<platform::JobInfo1> jobs;
    if (!platform::EnumJobs(printer, 0, 1, 1, &jobs, needed, &needed, &returned) || jobs.empty()) {
        return false;
    }
    *job = jobs.front();
    return true;
}

// Tells whether waiting longer is pointless. One of the two bits is enough, whatever else is set:
// printing together with paused is settled, printing alone is not.
bool IsSettled(const platform::JobInfo1& job) {
    return (job.status & (platform::kJobStatusPaused | platform::kJobStatusError)) != 0 ||
           job.status == 0;
}

}  // namespace

SpoolerControl::SpoolerControl() : ServiceControl("spooler", "", kSpoolerManagerAccess) {}

bool SpoolerControl::IsPrintingStopped() {
    return PrintingStopped();
}

// Hides the base function of the same name, so the base has to be called explicitly for its own
// state to be cleared too.
void SpoolerControl::ResetForTests() {
    PrintingStopped() = false;
    ServiceControl::ResetForTests();
}

// Makes the first read itself rather than through ReadFirstJob so that a failure can be logged; in
// the later polls a failed read just ends the wait.
void SpoolerControl::waitOnCurrentJob(platform::PrinterHandle printer) {
    uint32_t needed = 0;
    uint32_t returned = 0;
    if (platform::EnumJobs(printer, 0, 1, 1, nullptr, 0, &needed, &returned)) {
        return;
    }
    std::vector<platform::JobInfo1> jobs;
    if (!platform::EnumJobs(printer, 0, 1, 1, &jobs, needed, &needed, &returned)) {
        GetDebugLog() << "SpoolerControl::waitOnCurrentJob: EnumJobs failed with code "
                      << platform::GetLastError() << std::endl;
    }
    // Also covers a job that finished between the size query and the read.
    if (jobs.empty()) {
        return;
    }
    platform::JobInfo1 job = jobs.front();
    for (int polls = 0; !IsSettled(job); ++polls) {
        // Tested before the sleep, so the job is read once more after the last pause and gets its
        // chance to be settled before the line is logged.
        if (polls == kJobPolls) {
            GetDebugLog() << "SpoolerControl::waitOnCurrentJob: Job could not be paused on printer "
                          << job.printerName << std::endl;
            return;
        }
        platform::Clock::Sleep(kJobPollMs);
        // A job that left the queue needs no more waiting.
        if (!ReadFirstJob(printer, &job)) {
            return;
        }
    }
}

bool SpoolerControl::controlPrinters(uint32_t command) {
    return controlPrinters(command, nullptr);
}

// Names are added to *changed as the walk proceeds, so the list is usable after a false result as
// well; StopPrinting undoes a partial pause with it.
bool SpoolerControl::controlPrinters(uint32_t command, std::vector<CStdStr>* changed) {
    const bool vista = IsVista();
    uint32_t needed = 0;
    uint32_t returned = 0;
    if (platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, nullptr, 0, &needed,
                               &returned)) {
        return true;
    }
    std::vector<platform::PrinterInfo2> printers;
    if (!platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, needed, &needed,
                                &returned)) {
        GetDebugLog() << "SpoolerControl::controlPrinters: EnumPrinters failed with code "
                      << platform::GetLastError() << std::endl;
        return true;
    }
    bool result = true;
    for (const platform::PrinterInfo2& printer : printers) {
        platform::PrinterDefaults defaults;
        // Pausing and resuming through SetPrinter need administer access, which a handle opened
        // with default rights may lack.
        defaults.desiredAccess = platform::kPrinterAccessAdminister;
        platform::PrinterHandle handle = platform::kNullPrinterHandle;
        if (!platform::OpenPrinter(printer.printerName, &handle, &defaults)) {
            GetDebugLog() << "SpoolerControl::controlPrinters: OpenPrinter of "
                          << printer.printerName << " failed with code " << platform::GetLastError()
                          << std::endl;
            continue;
        }
        if (platform::SetPrinter(handle, 0, nullptr, command)) {
            // The status comes from the listing made before any command was sent, so it still
            // tells the earlier state of the queue.
            const bool wasPaused = (printer.status & platform::kPrinterStatusPaused) != 0;
            // Pausing a running queue (false against true) is noted; pausing one that was already
            // paused (true against true) is not, so a later undo leaves it paused.
            if (changed != nullptr && wasPaused != (command == platform::kPrinterControlPause)) {
                changed->push_back(CStdStr(printer.printerName));
            }
            // The wait reads jobs through the open handle and so must come before it is closed. A
            // resume has nothing to wait for.
            if (command == platform::kPrinterControlPause) {
                waitOnCurrentJob(handle);
            }
            platform::Clock::Sleep(kQueuePauseMs);
        } else {
            // Fetched at once, before logging or closing the handle can replace the code.
            const uint32_t code = platform::GetLastError();
            // All three conditions must hold for the refusal to be tolerated; result then stays
            // true and the handle is closed at the end of the loop body.
            if (code == platform::kErrorInvalidParameter && vista &&
                (printer.attributes & platform::kPrinterAttributeFax) != 0) {
                GetDebugLog() << "SpoolerControl::controlPrinters: SetPrinter of "
                              << printer.printerName << " failed with code " << code
                              << ". Its a Fax printer(Vista) proceed with rest of the printers."
                              << std::endl;
            } else {
                GetDebugLog() << "SpoolerControl::controlPrinters: SetPrinter of "
                              << printer.printerName << " failed with code " << code << std::endl;
                result = false;
                // The break skips the common close below, so the handle is released here.
                platform::ClosePrinter(handle);
                break;
            }
        }
        platform::ClosePrinter(handle);
    }
    return result;
}

bool SpoolerControl::StopPrinting() {
    std::vector<CStdStr> paused;
    if (!controlPrinters(platform::kPrinterControlPause, &paused)) {
        // No queue stays paused for good: the ones this call paused are resumed.
        for (const CStdStr& name : paused) {
            platform::PrinterDefaults defaults;
            defaults.desiredAccess = platform::kPrinterAccessAdminister;
            platform::PrinterHandle handle = platform::kNullPrinterHandle;
            // The command is sent only if the open succeeded. One queue that cannot be resumed is
            // logged and does not keep the others from their turn.
            const bool resumed =
                platform::OpenPrinter(name, &handle, &defaults) &&
                platform::SetPrinter(handle, 0, nullptr, platform::kPrinterControlResume);
            if (!resumed) {
                GetDebugLog() << "SpoolerControl::StopPrinting: could not resume " << name
                              << " (code " << platform::GetLastError() << ")" << std::endl;
            }
            if (handle != platform::kNullPrinterHandle) {
                platform::ClosePrinter(handle);
            }
        }
        return false;
    }
    if (!stop(true)) {
        return false;
    }
    // Reached only after every earlier step succeeded, so a false result never sets the flag.
    PrintingStopped() = true;
    GetDebugLog() << "SpoolerControl::StopPrinting: Printing has been stopped." << std::endl;
    return true;
}

bool SpoolerControl::StartPrinting() {
    if (!start()) {
        return false;
    }
    const uint64_t begin = platform::Clock::TickCount();
    for (;;) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        // Used as a probe without a buffer: success means no printers, and insufficient buffer
        // means there are some to report. Either way the spooler has answered; other errors lead
        // to another try.
        if (platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, nullptr, 0, &needed,
                                   &returned) ||
            platform::GetLastError() == platform::kErrorInsufficientBuffer) {
            break;
        }
        // Checked after an ask, so the spooler is asked at least once. Leaving here keeps the flag
        // set, and StartPrinting can be called again.
        if (platform::Clock::TickCount() - begin >= kAnswerWaitMs) {
            return false;
        }
        platform::Clock::Sleep(kAnswerPollMs);
    }
    controlPrinters(platform::kPrinterControlResume);
    GetDebugLog() << "SpoolerControl::StartPrinting: Printing has been resumed." << std::endl;
    PrintingStopped() = false;
    return true;
}
