// The spooler's data of one machine folder, for the length of one spooler operation (Spooler.h).
//
// Printers live in the machine's registry under
// HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers, as Windows keeps them. Run state lives
// in the machine folder:
//
//   spooler/lock   a FolderLock held (exclusively) for the life of a SpoolerDatabase
//   spooler/state  a StateFile: "N\t<next job id>", then "Q\t<PRINTER>\t<tick paused>" per paused
//   queue and
//                  "J\t<id>\t<PRINTER>\t<status>\t<pages>\t<pause delay>\t<submitted>\t<user>\t
//                  <document>\t<paper>\t<quality>" per job in queue order (printer names folded
//                  to upper case; tabs and line breaks of texts stored as blanks; a line without
//                  the last two fields, as earlier states wrote it, has both 0)
//   System32\spool\PRINTERS\<id>-<n>.png  page n (from 1) of a printed job, as the printer put it
//                  on paper
//
// A change of the run state is made in memory and written by Commit, which each changing
// operation calls before it reports success: a failed Commit leaves the file and the state in
// memory as they were.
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
#include "platform/KillSwitch.h"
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
        int32_t paperSize = 0;     // DEVMODE's dmPaperSize; 0 when the job gave none
        int32_t printQuality = 0;  // DEVMODE's dmPrintQuality; 0 when the job gave none
    };

    // Locks the spooler data of the local machine folder and reads the run state. Ok() is false
    // (last error 1722) when the folder cannot be used, or the state cannot be read (1359).
    SpoolerDatabase();
    // Releases the lock; changes not committed are dropped.
    ~SpoolerDatabase() = default;
    SpoolerDatabase(const SpoolerDatabase&) = delete;
    SpoolerDatabase& operator=(const SpoolerDatabase&) = delete;

    bool Ok() const { return lock_.Ok() && loaded_; }

    // Writes the run state when it changed: 0, or the StateFile's code (112, 1359), and then the
    // state is read again as the file still holds it.
    uint32_t Commit();

    // The printer's key: 0, 1801 when there is none, or a registry error. info->printerName is
    // the key's name; jobs is the number of jobs in the run state.
    uint32_t ReadPrinter(std::string_view name, PrinterInfo2* info) const;
    // Every printer, in registry order.
    std::vector<PrinterInfo2> Printers() const;
    // Writes a printer's key (creating it).
    uint32_t WritePrinter(const PrinterInfo2& info);
    // Sets the "Status" value.
    uint32_t SetPrinterStatus(const std::string& name, uint32_t status);
    // Deletes the printer's record (the name matched ignoring case); 1801 when there is none.
    uint32_t DeletePrinter(const std::string& name);

    // The printer connections of the current user, as EnumPrinters lists them.
    std::vector<PrinterInfo2> Connections() const;
    // Deletes the current user's connection to the printer of the server; 1801 when there is none.
    uint32_t DeleteConnection(std::string_view server, std::string_view printer);
    uint32_t WriteConnection(std::string_view server, std::string_view printer,
                             std::string_view driverName);

    // Installed monitors in registry order (environment: the machine's).
    std::vector<MonitorInfo2> Monitors() const;
    // The monitor whose name equals name ignoring case; false when there is none.
    bool FindMonitor(std::string_view name, MonitorInfo2* monitor) const;
    uint32_t WriteMonitor(const MonitorInfo2& monitor);
    // Deletes the monitor's key with its ports.
    uint32_t DeleteMonitor(const std::string& name);
    // Every port, monitor after monitor in registry order.
    std::vector<PortInfo2> Ports() const;
    // The port whose name equals name ignoring case; false when there is none.
    bool FindPort(std::string_view name, PortInfo2* port) const;
    // A port of the monitor (named as Monitors gives it) with its values (text or DWORD).
    struct PortValue {
        std::string name;
        std::string text;
        uint32_t number = 0;
        bool isNumber = false;
    };
    uint32_t WritePort(const std::string& monitor, const std::string& port,
                       const std::vector<PortValue>& values);
    uint32_t DeletePort(const std::string& monitor, const std::string& port);
    // True when a printer's port field (a comma list) names the port, ignoring case.
    bool PortInUse(std::string_view port) const;

    // The drivers of an environment in registry order (every version).
    std::vector<DriverInfo6> Drivers(const std::string& environment) const;
    uint32_t WriteDriver(const DriverInfo6& info);
    // Deletes every version of the driver in the environment (the name matched ignoring case);
    // 1797 when it has none.
    uint32_t DeleteDriver(const std::string& environment, const std::string& name);

    // A print processor as its key holds it.
    struct PrintProcessor {
        std::string name;
        std::string dllName;
    };
    // The processors of an environment in registry order, without the built-in "winprint".
    std::vector<PrintProcessor> PrintProcessors(const std::string& environment) const;
    // The processors of the machine's environment: the spooler's own "winprint" (winprint.dll)
    // first, then the registered ones.
    std::vector<PrintProcessor> InstalledPrintProcessors() const;
    // The installed processor whose name equals name ignoring case; false when there is none.
    bool FindPrintProcessor(std::string_view name, PrintProcessor* processor) const;
    uint32_t WritePrintProcessor(const std::string& environment, const PrintProcessor& processor);
    // Deletes the processor's key (the name matched ignoring case); 1798 when there is none.
    uint32_t DeletePrintProcessor(const std::string& environment, const std::string& name);

    // Pausing a queue notes the tick; resuming forgets it. The changes below wait for Commit.
    void SetPaused(const std::string& printer, bool paused);
    // The jobs of a printer in queue order, with their status as it shows now.
    std::vector<Job> Jobs(const std::string& printer) const;
    uint32_t AddJob(const std::string& printer, Job job);
    // Removes the printer's jobs with their page files.
    void PurgeJobs(const std::string& printer);

    // The Windows path of page n (from 1) of the job.
    static std::string PageFile(uint32_t jobId, uint32_t page);

    static std::string Fold(std::string_view name);

  private:
    // Reads the run state; false when the file is unreadable.
    bool Load();
    // The state file's text of the state in memory.
    std::string Text() const;

    // The operation's changes count as one change of the machine (KillSwitch.h); first, so that
    // it ends last.
    MachineChangeGroup changes_;
    std::filesystem::path root_;
    FolderLock lock_;
    bool loaded_ = false;
    bool changed_ = false;
    uint32_t nextJobId_ = 2;
    std::map<std::string, uint64_t> pausedAt_;  // by folded printer name
    std::vector<Job> jobs_;
};

}  // namespace platform
