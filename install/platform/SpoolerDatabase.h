// The spooler's data of one machine folder, for the length of one spooler operation (Spooler.h).
//
// Printers live in the machine's registry under
// HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers, as Windows keeps them. Run state lives
// in the machine folder:
//
//   spooler/lock   taken with flock (exclusively) for the life of a SpoolerDatabase
//   spooler/state  "N\t<next job id>", then "Q\t<PRINTER>\t<tick paused>" per paused queue and
//                  "J\t<id>\t<PRINTER>\t<status>\t<pages>\t<pause delay>\t<submitted>\t<user>\t
//                  <document>" per job in queue order (printer names folded to upper case; tabs
//                  and line breaks of texts stored as blanks)
//
// Not thread-safe; one object per operation, never nested on one thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FolderLock.h"
#include "platform/Spooler.h"

namespace platform {

class SpoolerDatabase {
  public:
    struct Job {
        uint32_t id = 0;
        std::string printer;  // folded
        uint32_t status = 0;
        uint32_t totalPages = 0;
        uint32_t pauseDelayMs = 0;
        std::time_t submitted = 0;
        std::string userName;
        std::string document;
    };

    // Locks the spooler data of the local machine folder and reads the run state. Ok() is false
    // (last error 1722) when the folder cannot be used.
    SpoolerDatabase();
    // Writes the run state when it changed, then releases the lock.
    ~SpoolerDatabase();
    SpoolerDatabase(const SpoolerDatabase&) = delete;
    SpoolerDatabase& operator=(const SpoolerDatabase&) = delete;

    bool Ok() const { return lock_.Ok(); }

    // The printer's key: 0, 1801 when there is none, or a registry error. info->printerName is
    // the key's name; jobs is the number of jobs in the run state.
    uint32_t ReadPrinter(std::string_view name, PrinterInfo2* info) const;
    // Every printer, in registry order.
    std::vector<PrinterInfo2> Printers() const;
    // Writes a printer's key (creating it).
    uint32_t WritePrinter(const PrinterInfo2& info);
    // Sets the "Status" value.
    uint32_t SetPrinterStatus(const std::string& name, uint32_t status);

    // Pausing a queue notes the tick; resuming forgets it.
    void SetPaused(const std::string& printer, bool paused);
    // The jobs of a printer in queue order, with their status as it shows now.
    std::vector<Job> Jobs(const std::string& printer) const;
    uint32_t AddJob(const std::string& printer, Job job);
    void PurgeJobs(const std::string& printer);

    static std::string Fold(std::string_view name);

  private:
    void Load();
    void Save();

    std::filesystem::path root_;
    FolderLock lock_;
    bool changed_ = false;
    uint32_t nextJobId_ = 2;
    std::map<std::string, uint64_t> pausedAt_;  // by folded printer name
    std::vector<Job> jobs_;
};

}  // namespace platform
