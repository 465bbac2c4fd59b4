// The print queues of the local machine: "queue <printer> [add <document> | purge]".
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "platform/LastError.h"
#include "platform/Spooler.h"

namespace machinetool {

namespace {

void PrintSpoolerError(const char* printer, const char* what, uint32_t code) {
    std::fprintf(stderr, "queue %s: %s failed: %s\n", printer, what, ErrorText(code).c_str());
}

// Removes every job of the printer's queue, as a user with the right to administer it does.
bool Purge(const char* printer) {
    platform::PrinterDefaults defaults;
    defaults.desiredAccess = platform::kPrinterAllAccess;
    platform::PrinterHandle handle = platform::kNullPrinterHandle;
    if (!platform::OpenPrinter(printer, &handle, &defaults)) {
        PrintSpoolerError(printer, "open", platform::GetLastError());
        return false;
    }
    const bool purged = platform::SetPrinter(handle, 0, nullptr, platform::kPrinterControlPurge);
    const uint32_t error = platform::GetLastError();
    platform::ClosePrinter(handle);
    if (!purged) {
        PrintSpoolerError(printer, "purge", error);
    }
    return purged;
}

}  // namespace

// queue <printer>: lists the jobs of the printer's queue; "add <document>" first queues a job of
// one page as a program printing the document would, "purge" first removes every job.
int Queue(Args args) {
    const char* printer = args[0];
    const std::string_view verb = args.size() > 1 ? std::string_view(args[1]) : "";
    if (verb == "add") {
        if (args.size() != 3) {
            return kExitUsage;
        }
        platform::PrintJobScript job;
        job.document = args[2];
        if (platform::AddPrintJob(printer, job) == 0) {
            PrintSpoolerError(printer, "add", platform::GetLastError());
            return kExitFailed;
        }
    } else if (verb == "purge") {
        if (args.size() != 2) {
            return kExitUsage;
        }
        if (!Purge(printer)) {
            return kExitFailed;
        }
    } else if (!verb.empty()) {
        return kExitUsage;
    }
    const std::vector<platform::SpooledJob> jobs = platform::GetSpooledJobs(printer);
    if (jobs.empty()) {
        std::printf("%s: no jobs\n", printer);
    }
    for (const platform::SpooledJob& job : jobs) {
        std::printf("%s: job %u \"%s\", %u page(s)\n", printer, job.id, job.document.c_str(),
                    job.totalPages);
    }
    return kExitOk;
}

}  // namespace machinetool
