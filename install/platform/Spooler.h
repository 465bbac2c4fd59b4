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
//   case. Without defaults the handle has PRINTER_ACCESS_USE; on Windows 9x, which keeps no
//   security on printers, every handle has PRINTER_ALL_ACCESS.
// - SetPrinter (level 0 only, else 124): PRINTER_CONTROL_PAUSE, _RESUME and _PURGE (every job
//   removed); another command gives 87. Needs PRINTER_ACCESS_ADMINISTER on the handle (else 5).
// - EnumJobs (level 1 only, else 124): the jobs from position firstJob on, at most `count`,
//   each taking kJobInfo1Size bytes plus its texts with their NULs; 122 as EnumPrinters.
//
// - GetPrinter (level 2 only, else 124) reads the printer's record, sized as EnumPrinters (122
//   with *needed when the buffer is short; 87 for a server handle). Any access will do.
// - SetPrinter level 2 writes the printer's record from a PrinterInfo2 (command 0; the key keeps
//   its name; 87 for a printer connection or a server handle). On Windows 9x a record with
//   PRINTER_ATTRIBUTE_DEFAULT makes the printer the default printer: "device" of section
//   "windows" of WIN.INI becomes "<printer>,<driver>,<port>" (Profile.h).
// - PRINTER_ENUM_CONNECTIONS lists the current user's printer connections (HKCU
//   "Printers\Connections\,,<server>,<printer>"), named "\\<server>\<printer>" with the server
//   name set and PRINTER_ATTRIBUTE_NETWORK; OpenPrinter of a connection fails with 1801 here.
//
// - AddPrinter (level 2 only, else 124) writes a local printer and opens it with
//   PRINTER_ALL_ACCESS: 1802 when a printer of the name exists (ignoring case), 1797 for a driver
//   not installed in the machine's environment, 1798 for a print processor not installed (an
//   empty one is taken as it is), 1796 for a port that no monitor has (each port of a comma
//   list), 2118 for a share name another printer has while PRINTER_ATTRIBUTE_SHARED is set, 87
//   for an empty name, port or driver. The printer gets PRINTER_ATTRIBUTE_LOCAL.
// - DeletePrinter removes the printer and its record; 3009 (jobs queued) while its queue holds
//   jobs, 5 without DELETE or PRINTER_ACCESS_ADMINISTER on the handle. The handle stays open.
// - DeletePrinterConnection ("\\server\printer") removes the current user's connection; 1801
//   for a name that is no connection.
//
// - SetPrinter level 7 publishes the printer in the directory (DSPRINT_PUBLISH 1: attribute
//   PRINTER_ATTRIBUTE_PUBLISHED set; DSPRINT_UPDATE 2 on a published printer; DSPRINT_UNPUBLISH 4:
//   the attribute cleared); another action gives 87.
// - SetPrinterData / GetPrinterData keep the printer's data as values of its key's sub-key
//   "PrinterDriverData" and return the Windows error code: setting needs
//   PRINTER_ACCESS_ADMINISTER (else 5); getting gives 2 for a missing value and 234 (more data)
//   with *needed when the buffer is short.
//
// Port monitors and ports (HKLM ...\Control\Print\Monitors\<monitor> with its "Driver" DLL; each
// port a value of its "Ports" sub-key, as a local port's name may hold a backslash; a Standard
// TCP/IP port has a key of its name there too, with the values of its configuration; a machine
// starts with the two monitors of its image, MachineImage.h):
// - EnumMonitors (level 1 or 2) and EnumPorts (level 1 or 2), sized as EnumPrinters (122 with
//   *needed when the buffer is short). A port's description is its monitor's name; its monitor
//   name is the monitor's name too, except for the TCP/IP monitor (DLL "tcpmon.dll"), whose ports
//   name the DLL, "TCPMON.DLL", as Windows does.
// - AddMonitor (level 2): 3006 when a monitor of that name (ignoring case) exists, 1805 for an
//   environment other than the machine's ("Windows x64" or "Windows NT x86"; none is fine).
//   DeleteMonitor: 3000 for an unknown monitor, 1805 for a foreign environment, 3008 while a
//   printer (a pooled printer's port field is a comma list) uses one of its ports; the monitor's
//   ports go with it.
// - OpenPrinter of ",XcvMonitor <monitor>" opens the monitor's transceive channel (1801 for an
//   unknown monitor). XcvData "AddPort" takes the port name as a UTF-16 string with its NUL, or
//   for the TCP/IP monitor a PORT_DATA_1 record (kPortData1Size bytes, version 1); "DeletePort"
//   a DELETE_PORT_DATA_1 record (the port name at its start serves every monitor). The call
//   itself succeeds and reports the monitor's answer in *status: 0, 183 for a port that exists,
//   1796 for an unknown port, 87 for a bad record, 5 without SERVER_ACCESS_ADMINISTER on the
//   handle, 50 for another command. Every call is recorded with its input bytes (XcvCalls).
// - AddPort: the monitor would ask the user for a new port; the answer is scripted
//   (ScriptAddPortAnswer), and without one the user cancelled (1223). 3000 for an unknown
//   monitor. DeletePort: 1796 for an unknown port.
//
// Printer drivers (HKLM ...\Control\Print\Environments\<environment>\Drivers\Version-<n>\<name>),
// per environment: "Windows NT x86", "Windows x64" and "Windows 4.0" (any case; empty: the
// machine's; another gives 1805). Each environment has a printer-driver folder, the system folder
// with "spool\drivers\" and "w32x86", "x64" or "win40" (GetPrinterDriverDirectory, level 1 only,
// else 124), and below it one folder per driver version ("0" for Windows 4.0, "2" for NT 4.0
// drivers, "3" from Windows 2000 on); a machine of the Windows 9x family keeps its drivers in its
// system folder, which then serves as both.
// - AddPrinterDriverEx and AddPrinterDriver (level 3 or 6, else 124) install the driver: its
//   driver, data, configuration and help files and its dependent files are copied into the
//   version folder, and the record is kept with their plain names, replacing the one of the same
//   name and version. A file named without a folder is taken from the environment's
//   printer-driver folder, where the installer staged it, or else from the version folder (a
//   re-added driver); a name with a folder is taken from there. A file that is not there fails the
//   call with 2 and nothing is copied or kept. 3000 when the record names a monitor that is not
//   installed (the machine's environment only), 87 for an empty name or driver file.
//   Copy flags: APD_STRICT_UPGRADE fails with 1795 when an installed file is newer than the one
//   given, APD_STRICT_DOWNGRADE when one is older; APD_COPY_NEW_FILES (AddPrinterDriver's way)
//   copies only files that are missing or older in the version folder; otherwise every file is
//   copied.
// - EnumPrinterDrivers (level 3 or 6) lists the drivers of the environment with their files as
//   full paths in their version folders, their monitor and version; level 1 only their names
//   (DRIVER_INFO_1: kDriverInfo1Size bytes and the name).
// - DeletePrinterDriver deletes every version of the driver in the environment: 1797 when the
//   environment has no such driver, 3001 while a local printer uses it. The files stay.
//
// Print processors (HKLM ...\Control\Print\Environments\<environment>\Print Processors\<name>
// with its "Driver" DLL, a file of the environment's print-processor folder,
// GetPrintProcessorDirectory):
// - The spooler's own processor "winprint" (winprint.dll) is always there, listed first, whether or
//   not the registry has a key for it; it cannot be added (3005) nor deleted (1003).
// - EnumPrintProcessors (level 1 only, else 124; environment empty: the machine's, 1805 for
//   another), sized as EnumPrinters: each processor takes kPrintProcessorInfo1Size bytes plus its
//   name with a NUL (122 with *needed when the buffer is short).
// - AddPrintProcessor (environment as above) registers the DLL named by pathName, a file name
//   without a folder part (87 otherwise) that must exist in the print-processor folder (else 2);
//   3005 when a processor of that name (ignoring case) is installed, 87 for an empty name.
// - DeletePrintProcessor: 1798 for an unknown processor, 1003 (the spooler cannot let it go)
//   while a local printer uses it (its "Print Processor", ignoring case). The DLL stays.
//
// Every function of the spooler fails with 1722 while the service "Spooler" is not running, and
// can be made to fail by InjectSpoolerFault (an injected 122 on an enumeration reports the size
// that the data needs).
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

// PRINTER_INFO_7 actions (SetPrinter level 7).
inline constexpr uint32_t kDsPrintPublish = 1;
inline constexpr uint32_t kDsPrintUpdate = 2;
inline constexpr uint32_t kDsPrintUnpublish = 4;
struct PrinterInfo7 {
    std::string objectGuid;
    uint32_t action = kDsPrintPublish;
};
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
inline constexpr uint32_t kPrinterAttributeWorkOffline = 0x0400;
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

// Server access right of the transceive channel.
inline constexpr uint32_t kServerAccessAdminister = 0x01;

// Port types.
inline constexpr uint32_t kPortTypeWrite = 0x1;
inline constexpr uint32_t kPortTypeRead = 0x2;

// Spooler errors of monitors and drivers.
inline constexpr uint32_t kErrorUnknownPrintMonitor = 3000;
inline constexpr uint32_t kErrorPrinterDriverInUse = 3001;
inline constexpr uint32_t kErrorPrintMonitorAlreadyInstalled = 3006;
inline constexpr uint32_t kErrorPrintMonitorInUse = 3008;
inline constexpr uint32_t kErrorPrinterHasJobsQueued = 3009;
inline constexpr uint32_t kErrorDuplicateShare = 2118;
// Spooler errors of print processors.
inline constexpr uint32_t kErrorCanNotComplete = 1003;
inline constexpr uint32_t kErrorPrintProcessorAlreadyInstalled = 3005;

// The fixed parts of PORT_INFO_2, MONITOR_INFO_1/2 and DRIVER_INFO_1/3/6 (64-bit layout).
inline constexpr uint32_t kPortInfo1Size = 8;
inline constexpr uint32_t kPortInfo2Size = 32;
inline constexpr uint32_t kMonitorInfo1Size = 8;
inline constexpr uint32_t kMonitorInfo2Size = 24;
inline constexpr uint32_t kDriverInfo1Size = 8;
inline constexpr uint32_t kDriverInfo3Size = 72;
inline constexpr uint32_t kDriverInfo6Size = 128;

// PORT_DATA_1 of the Standard TCP/IP monitor ("AddPort"): UTF-16 texts with their NUL in fields of
// fixed size, numbers as little-endian DWORDs. Offsets in bytes.
inline constexpr uint32_t kPortData1Size = 964;
inline constexpr uint32_t kPortData1PortName = 0;  // 64 characters
inline constexpr uint32_t kPortData1Version = 128;
inline constexpr uint32_t kPortData1Protocol = 132;  // 1 raw, 2 LPR
inline constexpr uint32_t kPortData1CbSize = 136;
inline constexpr uint32_t kPortData1HostAddress = 144;    // 49 characters
inline constexpr uint32_t kPortData1SnmpCommunity = 242;  // 33 characters
inline constexpr uint32_t kPortData1DoubleSpool = 308;
inline constexpr uint32_t kPortData1Queue = 312;      // 33 characters
inline constexpr uint32_t kPortData1IpAddress = 378;  // 16 characters
inline constexpr uint32_t kPortData1PortNumber = 952;
inline constexpr uint32_t kPortData1SnmpEnabled = 956;
inline constexpr uint32_t kPortData1SnmpDevIndex = 960;
inline constexpr uint32_t kPortData1PortNameChars = 64;
inline constexpr uint32_t kPortData1HostAddressChars = 49;
inline constexpr uint32_t kPortData1SnmpCommunityChars = 33;
inline constexpr uint32_t kProtocolRawTcp = 1;
// DELETE_PORT_DATA_1 ("DeletePort").
inline constexpr uint32_t kDeletePortData1Size = 236;
inline constexpr uint32_t kDeletePortData1PortName = 0;  // 64 characters
inline constexpr uint32_t kDeletePortData1Version = 228;

struct PortInfo2 {
    std::string portName;
    std::string monitorName;
    std::string description;
    uint32_t portType = kPortTypeWrite;
};

// MONITOR_INFO_2 (level 1 fills the name only).
struct MonitorInfo2 {
    std::string name;
    std::string environment;
    std::string dllName;
};

// DRIVER_INFO_6 (level 3 is the part up to the default data type, level 1 the name alone).
struct DriverInfo6 {
    uint32_t version = 3;
    std::string name;
    std::string environment;
    std::string driverPath;
    std::string dataFile;
    std::string configFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
    std::string monitorName;
    std::string defaultDataType;
    std::vector<std::string> previousNames;
    uint64_t driverDate = 0;  // FILETIME
    uint64_t driverVersion = 0;
    std::string mfgName;
    std::string oemUrl;
    std::string hardwareId;
    std::string provider;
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
// info may be null when bufferSize is 0.
bool GetPrinter(PrinterHandle handle, uint32_t level, PrinterInfo2* info, uint32_t bufferSize,
                uint32_t* needed);
bool AddPrinter(std::string_view serverName, uint32_t level, const PrinterInfo2& info,
                PrinterHandle* handle);
bool DeletePrinter(PrinterHandle handle);
bool DeletePrinterConnection(std::string_view name);

// ---- The default printer and printer connections ----
// Windows 2000 and later keep the current user's default printer in the value "Device" of
// HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows as "<printer>,winspool,<port>".
// - GetDefaultPrinter: the text before the first comma of "Device", with *size the buffer's size
//   in characters; the printer is not looked up, so a default printer deleted since is still
//   named. 2 (file not found) when there is no default printer, 122 with *size set to the
//   characters needed (the NUL included) when the buffer is short or null, 87 for a null size.
// - SetDefaultPrinter: makes the local printer or connection ("\\server\printer") of the name
//   (ignoring case) the default; 1801 for an unknown printer. A null or empty name keeps the
//   default printer there is, else makes the first printer listed (local printers, then
//   connections) the default; with no printer at all nothing changes (true).
// - AddPrinterConnection ("\\server\printer"): connects the current user to the printer of
//   another computer, named by its printer name or share name (ignoring case); the connection
//   is named after the server's printer and uses its driver. 1801 for a name of another form
//   and for a computer that cannot be reached or has no such printer; a connection that exists
//   stays as it is (true).
bool GetDefaultPrinter(char* buffer, uint32_t* size);
bool SetDefaultPrinter(const char* printerName);
bool AddPrinterConnection(std::string_view name);
uint32_t SetPrinterData(PrinterHandle handle, std::string_view valueName, uint32_t type,
                        const uint8_t* data, uint32_t size);
uint32_t GetPrinterData(PrinterHandle handle, std::string_view valueName, uint32_t* type,
                        uint8_t* data, uint32_t size, uint32_t* needed);
bool DeletePrinterDriver(std::string_view serverName, std::string_view environment,
                         std::string_view driverName);
// info: null at level 0, a PrinterInfo2 at level 2.
bool SetPrinter(PrinterHandle handle, uint32_t level, const void* info, uint32_t command);
// jobs may be null when bufferSize is 0.
bool EnumJobs(PrinterHandle handle, uint32_t firstJob, uint32_t count, uint32_t level,
              std::vector<JobInfo1>* jobs, uint32_t bufferSize, uint32_t* needed,
              uint32_t* returned);

// The machine's printer environment: "Windows x64" on a 64-bit machine, else "Windows NT x86".
std::string LocalPrintEnvironment();

// ports and monitors may be null when bufferSize is 0.
bool EnumPorts(std::string_view serverName, uint32_t level, std::vector<PortInfo2>* ports,
               uint32_t bufferSize, uint32_t* needed, uint32_t* returned);
bool EnumMonitors(std::string_view serverName, uint32_t level, std::vector<MonitorInfo2>* monitors,
                  uint32_t bufferSize, uint32_t* needed, uint32_t* returned);
bool AddMonitor(std::string_view serverName, uint32_t level, const MonitorInfo2& info);
bool DeleteMonitor(std::string_view serverName, std::string_view environment,
                   std::string_view monitorName);
// window is the owner of the monitor's dialog (0: none).
bool AddPort(std::string_view serverName, uint64_t window, std::string_view monitorName);
bool DeletePort(std::string_view serverName, uint64_t window, std::string_view portName);
// The transceive call on a handle of ",XcvMonitor <name>". output may be null with outputSize 0.
bool XcvData(PrinterHandle handle, std::string_view command, const uint8_t* input,
             uint32_t inputSize, uint8_t* output, uint32_t outputSize, uint32_t* outputNeeded,
             uint32_t* status);

// drivers may be null when bufferSize is 0.
bool EnumPrinterDrivers(std::string_view serverName, std::string_view environment, uint32_t level,
                        std::vector<DriverInfo6>* drivers, uint32_t bufferSize, uint32_t* needed,
                        uint32_t* returned);
// AddPrinterDriverEx copy flags.
inline constexpr uint32_t kApdStrictUpgrade = 0x1;
inline constexpr uint32_t kApdStrictDowngrade = 0x2;
inline constexpr uint32_t kApdCopyAllFiles = 0x4;
inline constexpr uint32_t kApdCopyNewFiles = 0x8;
inline constexpr uint32_t kApdCopyFromDirectory = 0x10;
inline constexpr uint32_t kErrorPrinterDriverAlreadyInstalled = 1795;

// info.environment empty: the machine's.
bool AddPrinterDriverEx(std::string_view serverName, uint32_t level, const DriverInfo6& info,
                        uint32_t copyFlags);
// AddPrinterDriverEx with APD_COPY_NEW_FILES.
bool AddPrinterDriver(std::string_view serverName, uint32_t level, const DriverInfo6& info);
// The environment's printer-driver folder (level 1).
bool GetPrinterDriverDirectory(std::string_view serverName, std::string_view environment,
                               uint32_t level, std::string* path);

// PRINTPROCESSOR_INFO_1: its fixed part (64-bit layout) and its name.
inline constexpr uint32_t kPrintProcessorInfo1Size = 8;
struct PrintProcessorInfo1 {
    std::string name;
};
// The spooler's own print processor.
inline constexpr char kSystemPrintProcessor[] = "winprint";

// processors may be null when bufferSize is 0.
bool EnumPrintProcessors(std::string_view serverName, std::string_view environment, uint32_t level,
                         std::vector<PrintProcessorInfo1>* processors, uint32_t bufferSize,
                         uint32_t* needed, uint32_t* returned);
bool AddPrintProcessor(std::string_view serverName, std::string_view environment,
                       std::string_view pathName, std::string_view printProcessorName);
bool DeletePrintProcessor(std::string_view serverName, std::string_view environment,
                          std::string_view printProcessorName);

// The signatures behind "EnumPrintProcessorsA", "AddPrintProcessorA" and "DeletePrintProcessorA"
// of WINSPOOL.DRV (Winspool.h).
using EnumPrintProcessorsFunction = bool (*)(std::string_view, std::string_view, uint32_t,
                                             std::vector<PrintProcessorInfo1>*, uint32_t, uint32_t*,
                                             uint32_t*);
using AddPrintProcessorFunction = bool (*)(std::string_view, std::string_view, std::string_view,
                                           std::string_view);
using DeletePrintProcessorFunction = bool (*)(std::string_view, std::string_view, std::string_view);

// The signatures behind "XcvDataW" and "AddPrinterDriverExA" of WINSPOOL.DRV (Winspool.h).
using XcvDataFunction = bool (*)(PrinterHandle, std::string_view, const uint8_t*, uint32_t,
                                 uint8_t*, uint32_t, uint32_t*, uint32_t*);
using AddPrinterDriverExFunction = bool (*)(std::string_view, uint32_t, const DriverInfo6&,
                                            uint32_t);
// The signatures behind "GetDefaultPrinterA" and "SetDefaultPrinterA".
using GetDefaultPrinterFunction = bool (*)(char*, uint32_t*);
using SetDefaultPrinterFunction = bool (*)(const char*);

// ---- Scripted state (tests, machine tool) ----

// A connection of the current user to a printer of another server, with the driver it uses.
uint32_t SeedPrinterConnection(std::string_view server, std::string_view printer,
                               std::string_view driverName);
// Writes a driver's record as AddPrinterDriverEx does, without the spooler; the files it names
// that its version folder lacks are created there empty, as an installed driver has them.
uint32_t SeedPrinterDriver(const DriverInfo6& info);
// Writes a print processor's key as AddPrintProcessor does, without the spooler and without
// looking for the DLL. environment: any name ("Windows 4.0" too); empty: the machine's.
uint32_t SeedPrintProcessor(std::string_view environment, std::string_view name,
                            std::string_view dllName);

// What the user answers when a monitor asks for a new port: the port name (the port is made), or
// an error for AddPort (1223: cancelled). Answers are used in order, one per AddPort.
void ScriptAddPortAnswer(std::string_view monitorName, std::string_view portName,
                         uint32_t error = 0);
// Makes the next `times` XcvData calls of the command (-1: every call) on the monitor (ignoring
// case) succeed with the status and do nothing else.
void ScriptXcvStatus(std::string_view monitorName, std::string_view command, uint32_t status,
                     int times = 1);

struct XcvCall {
    std::string monitor;
    std::string command;
    std::string input;  // the bytes
};
// Every XcvData call of this process on the local machine since the last reset, in order.
std::vector<XcvCall> XcvCalls();
// Names of the changing spooler calls since the last reset, in order, each as
// "<function> <object>": AddPort, DeletePort, AddMonitor, DeleteMonitor, AddPrinterDriverEx,
// AddPrinterDriver, SetPrinter (level 2), XcvData ("XcvData <command> <monitor>"),
// AddPrintProcessor, DeletePrintProcessor, SetDefaultPrinter and AddPrinterConnection.
std::vector<std::string> SpoolerCalls();

// Writes the key of a local printer of the local machine from the fields of info that Windows
// keeps (printerName names the key; serverName, jobs and averagePpm are not kept), as if it had
// been installed. 0 or the registry's error.
uint32_t SeedPrinter(const PrinterInfo2& info);

// A job whose queue can be paused without the job ever showing the paused bit.
inline constexpr uint32_t kJobNeverPauses = 0xFFFFFFFF;

// Paper sizes and print qualities of a job's device mode (DEVMODE's dmPaperSize, dmPrintQuality).
inline constexpr int32_t kPaperLetter = 1;
inline constexpr int32_t kPaperLegal = 5;
inline constexpr int32_t kPaperA4 = 9;
inline constexpr int32_t kPrintQualityDraft = -1;
inline constexpr int32_t kPrintQualityLow = -2;
inline constexpr int32_t kPrintQualityMedium = -3;
inline constexpr int32_t kPrintQualityHigh = -4;

struct PrintJobScript {
    std::string document = "Document";
    std::string userName = "Admin";
    uint32_t status = kJobStatusPrinting;
    uint32_t totalPages = 1;
    // Time after its queue was paused until the job shows JOB_STATUS_PAUSED.
    uint32_t pauseDelayMs = 0;
    // The job's device mode; 0 for none.
    int32_t paperSize = 0;
    int32_t printQuality = 0;
    // The printed pages as PNG files, each page's bytes; when given, their number is the job's
    // page count.
    std::vector<std::string> pagePngs;
};

// Appends a job to a printer's queue, writing its pages into the spool folder
// (System32\spool\PRINTERS\<id>-<n>.png); the job's id, or 0 with 1801 when there is no such
// printer (112 or 1359 when the queue or a page could not be written, and then the job is not
// queued). This is how the print back end of the GUI hands over a printed document.
uint32_t AddPrintJob(std::string_view printerName, const PrintJobScript& job);

// A queued job as the spooler keeps it, with what EnumJobs does not show.
struct SpooledJob {
    uint32_t id = 0;
    std::string document;
    uint32_t totalPages = 0;
    int32_t paperSize = 0;
    int32_t printQuality = 0;
    // The Windows paths of the page files, from page 1; empty for a job without pages.
    std::vector<std::string> pageFiles;
};

// The jobs of the printer's queue, in order (tests, machine tool); empty for an unknown printer.
std::vector<SpooledJob> GetSpooledJobs(std::string_view printerName);

// Makes the next `times` calls (-1: every call) of a spooler function ("EnumPrinters",
// "OpenPrinter", "SetPrinter", "EnumJobs", "EnumPorts", "EnumMonitors", "AddMonitor",
// "DeleteMonitor", "AddPort", "DeletePort", "XcvData", "EnumPrinterDrivers",
// "AddPrinterDriverEx", "AddPrinterDriver", "DeletePrinterDriver", "GetPrinterDriverDirectory",
// "EnumPrintProcessors", "AddPrintProcessor", "DeletePrintProcessor") on the local machine fail
// with the error, for the object named (ignoring case; empty: any): the printer, the monitor
// (XcvData: the handle's monitor), the port of DeletePort, the driver of AddPrinterDriverEx,
// AddPrinterDriver and DeletePrinterDriver, the processor of AddPrintProcessor and
// DeletePrintProcessor. Faults belong to this
// process and are checked after the spooler's own state (a stopped spooler still answers 1722).
void InjectSpoolerFault(std::string_view function, std::string_view printerName, uint32_t error,
                        int times = -1);
void ClearSpoolerFaults();

// Closes every printer handle and forgets every fault, script and recorded call, and the
// switches of WINSPOOL.DRV (tests).
void ResetSpoolerForTests();

}  // namespace platform
