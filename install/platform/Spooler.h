// The print spooler: local printers, their queues and jobs.
//
// Windows keeps each local printer in the registry key
// HKLM\SYSTEM\CurrentControlSet\Control\Print\Printers\<name> ("Name", "Share Name", "Port",
// "Printer Driver", "Description", "Location", "Separator File", "Print Processor", "Datatype",
// "Parameters", "Attributes", "Priority", "Default Priority", "StartTime", "UntilTime", "Status"),
// and the spooler service ("Spooler") serves them: every call goes to that service, and fails with
// 1722 (RPC server unavailable) while it is not running. A queue can be paused (the printer's
// status gets PRINTER_STATUS_PAUSED, kept in "Status") and resumed; its jobs carry status bits.
//
// Behaviour reproduced here (every function sets the thread's last error when it fails):
// - EnumPrinters (level 2 only, else 124): PRINTER_ENUM_LOCAL, or PRINTER_ENUM_NAME with an empty
//   name or the local computer's "\\NAME", lists the local printers in registry order; other
//   sources list nothing. The caller gives its buffer size in bytes; each printer takes
//   kPrinterInfo2Size bytes plus each of its texts with a NUL. When they do not fit: 122
//   (insufficient buffer), *needed set, nothing returned. No printers: success with nothing,
//   whatever the buffer.
// - OpenPrinter: 1801 (invalid printer name) for an unknown printer; the name is matched ignoring
//   case. Without defaults the handle has PRINTER_ACCESS_USE.
// - SetPrinter (level 0 only, else 124): PRINTER_CONTROL_PAUSE, _RESUME and _PURGE (every job
//   removed); another command gives 87. Needs PRINTER_ACCESS_ADMINISTER on the handle (else 5).
// - EnumJobs (level 1 only, else 124): the jobs from position firstJob on, at most `count`,
//   each taking kJobInfo1Size bytes plus its texts with their NULs; 122 as EnumPrinters.
//
// Run state: jobs and the tick at which each queue was paused are kept in the machine folder
// (spooler/state, a StateFile under the FolderLock spooler/lock). A change of the queue that cannot
// be written fails the call with 112 when the disk is full, else 1359, and changes nothing (the
// printer's status included). A job's status is the status it was given, plus
// JOB_STATUS_PAUSED once its queue has been paused for the job's scripted pause delay (a test
// thereby decides whether and when the current job of a paused queue can be paused).
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A handle to an open printer; 0 is no handle.
using PrinterHandle = uint64_t;
inline constexpr PrinterHandle kNullPrinterHandle = 0;

// EnumPrinters sources.
inline constexpr uint32_t kPrinterEnumDefault = 0x01;
inline constexpr uint32_t kPrinterEnumLocal = 0x02;
inline constexpr uint32_t kPrinterEnumConnections = 0x04;
inline constexpr uint32_t kPrinterEnumName = 0x08;
inline constexpr uint32_t kPrinterEnumRemote = 0x10;
inline constexpr uint32_t kPrinterEnumShared = 0x20;
inline constexpr uint32_t kPrinterEnumNetwork = 0x40;

// Printer access rights.
inline constexpr uint32_t kPrinterAccessAdminister = 0x04;
inline constexpr uint32_t kPrinterAccessUse = 0x08;
inline constexpr uint32_t kPrinterAllAccess = 0xF000C;

// SetPrinter commands.
inline constexpr uint32_t kPrinterControlPause = 1;
inline constexpr uint32_t kPrinterControlResume = 2;
inline constexpr uint32_t kPrinterControlPurge = 3;
inline constexpr uint32_t kPrinterControlSetStatus = 4;

// Printer status bits.
inline constexpr uint32_t kPrinterStatusPaused = 0x1;
inline constexpr uint32_t kPrinterStatusError = 0x2;
inline constexpr uint32_t kPrinterStatusPendingDeletion = 0x4;

// Printer attributes.
inline constexpr uint32_t kPrinterAttributeQueued = 0x0001;
inline constexpr uint32_t kPrinterAttributeDirect = 0x0002;
inline constexpr uint32_t kPrinterAttributeDefault = 0x0004;
inline constexpr uint32_t kPrinterAttributeShared = 0x0008;
inline constexpr uint32_t kPrinterAttributeNetwork = 0x0010;
inline constexpr uint32_t kPrinterAttributeHidden = 0x0020;
inline constexpr uint32_t kPrinterAttributeLocal = 0x0040;
inline constexpr uint32_t kPrinterAttributeEnableBidi = 0x0800;
inline constexpr uint32_t kPrinterAttributeRawOnly = 0x1000;
inline constexpr uint32_t kPrinterAttributePublished = 0x2000;
inline constexpr uint32_t kPrinterAttributeFax = 0x4000;

// Job status bits.
inline constexpr uint32_t kJobStatusPaused = 0x0001;
inline constexpr uint32_t kJobStatusError = 0x0002;
inline constexpr uint32_t kJobStatusDeleting = 0x0004;
inline constexpr uint32_t kJobStatusSpooling = 0x0008;
inline constexpr uint32_t kJobStatusPrinting = 0x0010;
inline constexpr uint32_t kJobStatusOffline = 0x0020;
inline constexpr uint32_t kJobStatusPaperOut = 0x0040;
inline constexpr uint32_t kJobStatusPrinted = 0x0080;

// The fixed parts of PRINTER_INFO_2 and JOB_INFO_1 as a 64-bit Windows lays them out.
inline constexpr uint32_t kPrinterInfo2Size = 136;
inline constexpr uint32_t kJobInfo1Size = 96;

// PRINTER_INFO_2 without the device mode and the security descriptor.
struct PrinterInfo2 {
    std::string serverName;  // empty for a local printer
    std::string printerName;
    std::string shareName;
    std::string portName;
    std::string driverName;
    std::string comment;
    std::string location;
    std::string sepFile;
    std::string printProcessor;
    std::string datatype;
    std::string parameters;
    uint32_t attributes = 0;
    uint32_t priority = 0;
    uint32_t defaultPriority = 0;
    uint32_t startTime = 0;
    uint32_t untilTime = 0;
    uint32_t status = 0;
    uint32_t jobs = 0;
    uint32_t averagePpm = 0;
};

struct JobInfo1 {
    uint32_t jobId = 0;
    std::string printerName;
    std::string machineName;
    std::string userName;
    std::string document;
    std::string datatype;
    std::string statusText;
    uint32_t status = 0;
    uint32_t priority = 0;
    uint32_t position = 0;
    uint32_t totalPages = 0;
    uint32_t pagesPrinted = 0;
    std::time_t submitted = 0;
};

// PRINTER_DEFAULTS without the device mode.
struct PrinterDefaults {
    const char* datatype = nullptr;
    uint32_t desiredAccess = 0;
};

// printers may be null when bufferSize is 0.
bool EnumPrinters(uint32_t flags, std::string_view name, uint32_t level,
                  std::vector<PrinterInfo2>* printers, uint32_t bufferSize, uint32_t* needed,
                  uint32_t* returned);
bool OpenPrinter(std::string_view printerName, PrinterHandle* handle,
                 const PrinterDefaults* defaults);
bool ClosePrinter(PrinterHandle handle);
// info must be null at level 0.
bool SetPrinter(PrinterHandle handle, uint32_t level, const void* info, uint32_t command);
// jobs may be null when bufferSize is 0.
bool EnumJobs(PrinterHandle handle, uint32_t firstJob, uint32_t count, uint32_t level,
              std::vector<JobInfo1>* jobs, uint32_t bufferSize, uint32_t* needed,
              uint32_t* returned);

// ---- Scripted state (tests, machine tool) ----

// Writes the key of a local printer of the local machine from the fields of info that Windows
// keeps (printerName names the key; serverName, jobs and averagePpm are not kept), as if it had
// been installed. 0 or the registry's error.
uint32_t SeedPrinter(const PrinterInfo2& info);

// A job whose queue can be paused without the job ever showing the paused bit.
inline constexpr uint32_t kJobNeverPauses = 0xFFFFFFFF;

struct PrintJobScript {
    std::string document = "Document";
    std::string userName = "Admin";
    uint32_t status = kJobStatusPrinting;
    uint32_t totalPages = 1;
    // Time after its queue was paused until the job shows JOB_STATUS_PAUSED.
    uint32_t pauseDelayMs = 0;
};

// Appends a job to a printer's queue; the job's id, or 0 with 1801 when there is no such printer
// (112 or 1359 when the queue could not be written).
uint32_t AddPrintJob(std::string_view printerName, const PrintJobScript& job);

// Makes the next `times` calls (-1: every call) of a spooler function ("EnumPrinters",
// "OpenPrinter", "SetPrinter", "EnumJobs") on the local machine fail with the error, for the
// printer named (ignoring case; empty: any printer). Faults belong to this process and are
// checked after the spooler's own state (a stopped spooler still answers 1722).
void InjectSpoolerFault(std::string_view function, std::string_view printerName, uint32_t error,
                        int times = -1);
void ClearSpoolerFaults();

// Closes every printer handle and forgets every fault (tests).
void ResetSpoolerForTests();

}  // namespace platform
