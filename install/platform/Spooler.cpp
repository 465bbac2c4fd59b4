/*
 * Answers the print spooler's calls for the local machine out of a SpoolerDatabase, which a call
 * opens for itself when it needs one. A typical call passes Gate, which wants the Spooler service
 * running and may return an injected fault, then checks its arguments, looks up what it needs,
 * logs itself with Record and writes. Handles carry a name and access rights but no printer data,
 * so later calls read the database afresh. Scripted answers, faults and the call log share one
 * mutex-guarded state, and its scripts are tied to the root of the machine they were made for.
 */
#include "platform/Spooler.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/ConfigKey.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/ServiceManager.h"
#include "platform/SpoolerDatabase.h"
#include "platform/SystemFolders.h"
#include "platform/Winspool.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kSpoolerService[] = "Spooler";

// What a handle stands for, in one of three forms: a printer (printer set), the print server
// (isServer with both names empty), or a channel to a monitor (isServer with xcvMonitor set).
// Names are kept rather than records, so a change made through another handle is seen by the next
// call.
struct PrinterObject {
    bool isServer = false;
    std::string printer;     // as the key is named
    std::string xcvMonitor;  // the monitor of a transceive channel, as its key is named
    // The rights asked for at opening, stored as they were given; later calls test single bits of
    // it.
    uint32_t access = 0;
};

// A printer name that begins with this opens a channel to the monitor named after it. The closing
// blank belongs to the prefix.
constexpr char kXcvMonitorPrefix[] = ",XcvMonitor ";

// The scripted outcome of one AddPort call. The first entry that matches machine and monitor is
// used and removed, so several entries for one monitor are used up in the order they were added.
struct AddPortAnswer {
    // The machine's root folder, compared on use so that a script made for one machine has no
    // effect on another.
    fs::path root;
    std::string monitor;  // folded
    std::string port;
    uint32_t error = 0;
};

// A status that XcvData reports for a command without touching the database. The monitor's name is
// compared folded, the command exactly as written.
struct XcvScript {
    fs::path root;
    std::string monitor;  // folded
    std::string command;
    uint32_t status = 0;
    int remaining = 0;  // -1: for ever
};

// An error that a spooler call must report. The function name has to match exactly, including
// case.
struct Fault {
    fs::path root;
    std::string function;
    std::string printer;  // folded; empty: any
    uint32_t error = 0;
    int remaining = 0;  // -1: for ever
};

// The mutex guards the lists below it. It is not recursive, so code that holds it must not call
// Record or TakeFault.
struct SpoolerState {
    std::mutex mutex;
    std::vector<Fault> faults;
    std::vector<AddPortAnswer> answers;
    std::vector<XcvScript> xcvScripts;
    std::vector<XcvCall> xcvCalls;
    std::vector<std::string> calls;
};

SpoolerState& State() {
    static SpoolerState state;
    return state;
}

// Callers log just before they write, so a call whose write then fails is in the log too, while
// one refused by its checks is not.
void Record(std::string call) {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    state.calls.push_back(std::move(call));
}

HandleTable<PrinterHandle, PrinterObject>& Handles() {
    static HandleTable<PrinterHandle, PrinterObject> table(0x7A000);
    return table;
}

// Lets a check end in one statement. In "ok || Fail(error)" the last error is touched just when
// the left side is false.
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// Asks the service manager in the same way a program would. A manager or service that cannot be
// opened, or a status that cannot be read, counts as not running. The handles that were opened are
// closed before returning.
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
    // Held for the whole search, because a match changes or removes its entry.
    std::lock_guard lock(state.mutex);
    const fs::path& root = Machine::Local().Root();
    const std::string folded = SpoolerDatabase::Fold(printer);
    for (auto it = state.faults.begin(); it != state.faults.end(); ++it) {
        // An entry with an empty printer fits any printer. The first fitting entry wins, so faults
        // for the same call are used up in the order they were injected.
        if (it->root != root || it->function != function ||
            (!it->printer.empty() && it->printer != folded)) {
            continue;
        }
        // Copied first, because erasing the entry makes the iterator invalid.
        const uint32_t error = it->error;
        // With a count of 2 the first match leaves 1 and the second reaches 0 and removes the
        // entry. A count of -1 fails the first test and so stays for ever.
        if (it->remaining > 0 && --it->remaining == 0) {
            state.faults.erase(it);
        }
        return error;
    }
    return kErrorSuccess;
}

// The spooler's answer before any work: 1722 while it is not running, else an injected fault.
uint32_t Gate(std::string_view function, std::string_view printer) {
    // Tested before the faults, so a call made while the service is stopped does not use one up.
    if (!SpoolerRunning()) {
        return kErrorRpcServerUnavailable;
    }
    return TakeFault(function, printer);
}

bool LookupPrinter(PrinterHandle handle, PrinterObject* object) {
    // The caller gets the table's entry in its own object and works on that, so it holds no
    // reference into the table.
    return Handles().Get(handle, object) || Fail(kErrorInvalidHandle);
}

// The size of a text in a caller's buffer including its NUL, so an empty text still counts as 1.
uint32_t TextBytes(const std::string& text) {
    return static_cast<uint32_t>(text.size() + 1);
}

// The fixed structure plus its eleven texts. A record with all texts empty therefore needs 11
// bytes more than the structure.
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
    // The status text adds nothing when it is empty, unlike the other five, which count at least
    // their NUL.
    return size + (j.statusText.empty() ? 0 : TextBytes(j.statusText));
}

// The local printer a name stands for: the name itself, or "\\<this computer>\<name>".
std::string LocalPrinterName(std::string_view name) {
    // On a computer named PC1, "\\PC1\Laser" gives "Laser", and a name without the two leading
    // backslashes is returned as it is. Callers read an empty result as an invalid name.
    if (!name.starts_with("\\\\")) {
        return std::string(name);
    }
    const std::string_view rest = name.substr(2);
    const size_t slash = rest.find('\\');
    // A server without a printer part, or a server other than this computer, gives the empty
    // result.
    if (slash == std::string_view::npos ||
        SpoolerDatabase::Fold(rest.substr(0, slash)) !=
            SpoolerDatabase::Fold(Machine::Local().Profile().computerName)) {
        return {};
    }
    return std::string(rest.substr(slash + 1));
}

// The server and printer parts of a connection's name "\\server\printer"; false for a name of
// another form.
bool SplitConnectionName(std::string_view name, std::string_view* server,
                         std::string_view* printer) {
    // The two parts are views into name, so they are valid just as long as the caller's text, and
    // they are left untouched on failure. "\\srv\Laser" gives "srv" and "Laser".
    if (!name.starts_with("\\\\")) {
        return false;
    }
    const std::string_view rest = name.substr(2);
    const size_t slash = rest.find('\\');
    // Both parts must be non-empty. A second backslash further on is not looked for and stays in
    // the printer part.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size()) {
        return false;
    }
    *server = rest.substr(0, slash);
    *printer = rest.substr(slash + 1);
    return true;
}

// The answer of a sized enumeration: *needed is the size of everything found; when that does not
// fit the buffer, or a fault asks for it (forceShort), 122 and nothing returned.
template <typename T, typename SizeOf>
bool Deliver(std::vector<T> found, SizeOf sizeOf, bool forceShort, std::vector<T>* out,
             uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    // Summed in 64 bits, so that the comparison with the buffer size is made on the full total.
    uint64_t size = 0;
    for (const T& item : found) {
        size += sizeOf(item);
    }
    *needed = static_cast<uint32_t>(size);
    // The needed size is already stored at this point, so the caller can allocate it and call
    // again. A forced shortage reports the true size as well, even if the buffer was large enough,
    // which lets a test run the caller's retry.
    if (forceShort || size > bufferSize) {
        *returned = 0;
        return Fail(kErrorInsufficientBuffer);
    }
    *returned = static_cast<uint32_t>(found.size());
    // Callers refuse a null list with a non-zero buffer size, so a null list gets here just when
    // nothing was found and zero bytes are enough.
    if (out != nullptr) {
        *out = std::move(found);
    }
    return true;
}

// Only the local machine is served: an empty name or "\\<this computer>".
bool IsLocalServer(std::string_view name) {
    // The two backslashes are required: on PC1 the name "\\PC1" is local, but a bare "PC1" is not.
    return name.empty() ||
           SpoolerDatabase::Fold(name) ==
               SpoolerDatabase::Fold("\\\\" + Machine::Local().Profile().computerName);
}

// Gate, then the server named: only the local machine is served (123 for another).
uint32_t ServerGate(std::string_view function, std::string_view object,
                    std::string_view serverName) {
    // An injected fault is reported, and used up, before the server's name is looked at.
    const uint32_t error = Gate(function, object);
    if (error != kErrorSuccess) {
        return error;
    }
    return IsLocalServer(serverName) ? kErrorSuccess : kErrorInvalidName;
}

// Accepts the machine's own environment or none. This is narrower than CanonicalEnvironment, which
// also accepts environments whose drivers are merely kept here for other machines.
bool KnownEnvironment(std::string_view environment) {
    return environment.empty() ||
           SpoolerDatabase::Fold(environment) == SpoolerDatabase::Fold(LocalPrintEnvironment());
}

// The spooler's answer before a server-wide enumeration does its work: false (last error set)
// unless it goes on. An injected 122 lets it go on with *forceShort set. An enumeration of one
// environment names it (1805 for an unknown one).
template <typename T>
bool EnumGate(std::string_view function, std::string_view serverName, bool levelKnown,
              const std::vector<T>* out, uint32_t bufferSize, const uint32_t* needed,
              const uint32_t* returned, bool* forceShort, std::string_view environment = {}) {
    // The order of the tests decides which error a call with several mistakes reports: the fault,
    // then the level, the pointers, the server and the environment. A forced shortage still has to
    // pass the later tests.
    const uint32_t error = Gate(function, "");
    *forceShort = error == kErrorInsufficientBuffer;
    if (error != kErrorSuccess && !*forceShort) {
        return Fail(error);
    }
    if (!levelKnown) {
        return Fail(kErrorInvalidLevel);
    }
    // A null list is allowed with a zero buffer size, the usual first call that asks how much room
    // is needed.
    if (needed == nullptr || returned == nullptr || (out == nullptr && bufferSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    if (!IsLocalServer(serverName)) {
        return Fail(kErrorInvalidName);
    }
    return KnownEnvironment(environment) || Fail(kErrorInvalidEnvironment);
}

// Takes 16-bit units up to a zero unit or the end of the field, so a text that fills its field
// needs no terminator. An odd last byte is left out: of five bytes without a zero unit, four are
// converted.
std::string Utf16Text(const uint8_t* bytes, size_t size) {
    size_t end = 0;
    while (end + 1 < size && (bytes[end] != 0 || bytes[end + 1] != 0)) {
        end += 2;
    }
    return Utf16LeToAnsi(std::string_view(reinterpret_cast<const char*>(bytes), end));
}

// Reads a little-endian number byte by byte, so the block needs no alignment: 01 02 00 00 gives
// 513. The caller must have checked that offset + 4 lies within the block.
uint32_t Dword(const uint8_t* bytes, uint32_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The part of a driver record that level 3 carries.
DriverInfo6 Level3(const DriverInfo6& full) {
    // Fields not copied here keep their defaults, so a caller at level 3 can neither store nor
    // receive what belongs to level 6.
    DriverInfo6 part;
    part.version = full.version;
    part.name = full.name;
    part.environment = full.environment;
    part.driverPath = full.driverPath;
    part.dataFile = full.dataFile;
    part.configFile = full.configFile;
    part.helpFile = full.helpFile;
    part.dependentFiles = full.dependentFiles;
    part.monitorName = full.monitorName;
    part.defaultDataType = full.defaultDataType;
    return part;
}

// The kind of monitor is told by its DLL, ignoring case, and not by its own name, which may be
// anything. It decides how the input of the port commands is laid out.
bool IsTcpMonitor(const MonitorInfo2& monitor) {
    return SpoolerDatabase::Fold(monitor.dllName) == "TCPMON.DLL";
}

// The monitor's answer to "AddPort".
uint32_t XcvAddPort(SpoolerDatabase& db, const MonitorInfo2& monitor, const uint8_t* input,
                    uint32_t size) {
    // The TCP monitor takes a fixed block with the port's settings; for any other monitor the
    // input is just the port's name in UTF-16.
    std::string port;
    std::vector<SpoolerDatabase::PortValue> values;
    if (IsTcpMonitor(monitor)) {
        // The size must be tested before the numbers are read, since both lie inside the block.
        // The block also has to state version 1 and its own size.
        if (input == nullptr || size < kPortData1Size || Dword(input, kPortData1Version) != 1 ||
            Dword(input, kPortData1CbSize) != kPortData1Size) {
            return kErrorInvalidParameter;
        }
        port = Utf16Text(input + kPortData1PortName, kPortData1PortNameChars * 2);
        // The field width is given in characters and doubled to bytes, so a text without a
        // terminator stops at the end of its field.
        const auto text = [&](const char* name, uint32_t offset, uint32_t chars) {
            values.push_back({name, Utf16Text(input + offset, chars * 2)});
        };
        // A number goes in beside an empty text.
        const auto number = [&](const char* name, uint32_t offset) {
            values.push_back({name, {}, Dword(input, offset), true});
        };
        text("HostName", kPortData1HostAddress, kPortData1HostAddressChars);
        text("IPAddress", kPortData1IpAddress, 16);
        text("Queue", kPortData1Queue, 33);
        text("SNMP Community", kPortData1SnmpCommunity, kPortData1SnmpCommunityChars);
        number("Protocol", kPortData1Protocol);
        number("Version", kPortData1Version);
        number("PortNumber", kPortData1PortNumber);
        number("Double Spool", kPortData1DoubleSpool);
        number("SNMP Enabled", kPortData1SnmpEnabled);
        number("SNMP Index", kPortData1SnmpDevIndex);
    } else {
        // One UTF-16 unit is the least that can hold a name.
        if (input == nullptr || size < 2) {
            return kErrorInvalidParameter;
        }
        port = Utf16Text(input, size);
    }
    // Catches input of the right size whose name starts with a zero unit, for either kind of
    // monitor.
    if (port.empty()) {
        return kErrorInvalidParameter;
    }
    PortInfo2 existing;
    // The search is not limited to this monitor, so a port name can be used once on the whole
    // machine.
    if (db.FindPort(port, &existing)) {
        return kErrorAlreadyExists;
    }
    return db.WritePort(monitor.name, port, values);
}

// The monitor's answer to "DeletePort".
uint32_t XcvDeletePort(SpoolerDatabase& db, const MonitorInfo2& monitor, const uint8_t* input,
                       uint32_t size) {
    // The TCP monitor wants the full delete block with version 1. The size test stands first, so
    // the version is not read from a short block.
    if (input == nullptr || size < 2 ||
        (IsTcpMonitor(monitor) &&
         (size < kDeletePortData1Size || Dword(input, kDeletePortData1Version) != 1))) {
        return kErrorInvalidParameter;
    }
    // For either kind of monitor the name stands at the start of the input. The limit keeps the
    // read within the name field of the larger TCP block.
    const std::string port =
        Utf16Text(input, std::min<uint32_t>(size, kPortData1PortNameChars * 2));
    // A port's description holds the name of the monitor that owns it. A port of another monitor
    // is reported as unknown, so one channel cannot delete another monitor's ports.
    PortInfo2 existing;
    if (!db.FindPort(port, &existing) ||
        SpoolerDatabase::Fold(existing.description) != SpoolerDatabase::Fold(monitor.name)) {
        return kErrorUnknownPort;
    }
    // Uses the name as stored, which may differ in case from the one given.
    return db.DeletePort(monitor.name, existing.portName);
}

}  // namespace

// An architecture other than AMD64 is answered as x86.
std::string LocalPrintEnvironment() {
    return Machine::Local().Profile().architecture == kArchitectureAmd64 ? "Windows x64"
                                                                         : "Windows NT x86";
}

bool EnumPrinters(uint32_t flags, std::string_view name, uint32_t level,
                  std::vector<PrinterInfo2>* printers, uint32_t bufferSize, uint32_t* needed,
                  uint32_t* returned) {
    // Uses Gate directly and not EnumGate, so an injected 122 ends the call here without a needed
    // size.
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
    // Local printers are listed for the local flag, or for the name flag when the name is empty or
    // "\\<this computer>". The name counts for nothing without its flag.
    const bool local =
        (flags & kPrinterEnumLocal) != 0 ||
        ((flags & kPrinterEnumName) != 0 &&
         (name.empty() || SpoolerDatabase::Fold(name) == SpoolerDatabase::Fold(localServer)));
    std::vector<PrinterInfo2> found;
    // With neither source asked for, the database stays closed and the answer is an empty list and
    // success.
    if (local || (flags & kPrinterEnumConnections) != 0) {
        SpoolerDatabase db;
        if (!db.Ok()) {
            return false;
        }
        // Local printers come before connections. PrintersAndConnections keeps the same order when
        // a default printer has to be chosen.
        if (local) {
            found = db.Printers();
        }
        if ((flags & kPrinterEnumConnections) != 0) {
            for (PrinterInfo2& connection : db.Connections()) {
                found.push_back(std::move(connection));
            }
        }
    }
    return Deliver(std::move(found), PrinterBytes, false, printers, bufferSize, needed, returned);
}

bool OpenPrinter(std::string_view printerName, PrinterHandle* handle,
                 const PrinterDefaults* defaults) {
    // Tested ahead of Gate, so a call with no place for the handle does not use up a fault.
    if (handle == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    if (const uint32_t error = Gate("OpenPrinter", printerName); error != kErrorSuccess) {
        return Fail(error);
    }
    PrinterObject object;
    // No defaults, or an access of 0 in them, asks for plain use. That is not enough for the calls
    // below that need the administer right.
    object.access = defaults != nullptr && defaults->desiredAccess != 0 ? defaults->desiredAccess
                                                                        : kPrinterAccessUse;
    if (Machine::Local().Profile().platformId == kPlatformWin32Windows) {
        // Windows 9x keeps no security on printers: every handle may do everything.
        object.access = kPrinterAllAccess;
    }
    // An empty name opens the print server itself. Such a handle has no printer, so the calls that
    // need one refuse it.
    if (printerName.empty()) {
        object.isServer = true;
    } else if (printerName.starts_with(kXcvMonitorPrefix)) {
        SpoolerDatabase db;
        MonitorInfo2 monitor;
        if (!db.Ok()) {
            return false;
        }
        // The array's size counts its NUL, hence the minus 1. ",XcvMonitor Local Port" leaves
        // "Local Port".
        if (!db.FindMonitor(printerName.substr(sizeof kXcvMonitorPrefix - 1), &monitor)) {
            return Fail(kErrorInvalidPrinterName);
        }
        // Marked as a server as well, so that the printer calls refuse a channel; XcvData tells
        // the two apart by the monitor name.
        object.isServer = true;
        object.xcvMonitor = monitor.name;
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
        // Reading the record proves that the printer exists.
        if (const uint32_t error = db.ReadPrinter(local, &info); error != kErrorSuccess) {
            return Fail(error);
        }
        // The stored spelling replaces the one given, because OpenPrinterData later builds a
        // registry path from it.
        object.printer = info.printerName;
    }
    *handle = Handles().Add(std::move(object));
    return true;
}

// Does not pass Gate, so a handle can be closed while the spooler is stopped, and no fault can be
// injected here.
bool ClosePrinter(PrinterHandle handle) {
    return Handles().Remove(handle) || Fail(kErrorInvalidHandle);
}

bool GetPrinter(PrinterHandle handle, uint32_t level, PrinterInfo2* info, uint32_t bufferSize,
                uint32_t* needed) {
    PrinterObject object;
    // Comes before Gate because the printer's name, against which faults are matched, is known
    // just from the handle.
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("GetPrinter", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    // A server handle or a monitor channel has no printer record to give.
    if (needed == nullptr || (info == nullptr && bufferSize != 0) || object.isServer) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    PrinterInfo2 printer;
    if (!db.Ok()) {
        return false;
    }
    if (const uint32_t error = db.ReadPrinter(object.printer, &printer); error != kErrorSuccess) {
        return Fail(error);
    }
    std::vector<PrinterInfo2> found;
    // The one record is put in a list so that Deliver can apply the same size rules as for an
    // enumeration.
    found.push_back(std::move(printer));
    std::vector<PrinterInfo2> out;
    uint32_t returned = 0;
    // A record needs more than zero bytes, so a call with a null info, which must have a zero
    // buffer size, ends here. The assignment below therefore has a target.
    if (!Deliver(std::move(found), PrinterBytes, false, &out, bufferSize, needed, &returned)) {
        return false;
    }
    *info = std::move(out.front());
    return true;
}

bool AddPrinter(std::string_view serverName, uint32_t level, const PrinterInfo2& info,
                PrinterHandle* handle) {
    if (const uint32_t error = ServerGate("AddPrinter", info.printerName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    // The three names without which a printer cannot be set up; the other texts may be empty,
    // except the share name of a shared printer.
    if (handle == nullptr || info.printerName.empty() || info.portName.empty() ||
        info.driverName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    PrinterInfo2 existing;
    // The name must be new. Finding a record is the error here, while any failure to read one lets
    // the call go on.
    if (db.ReadPrinter(info.printerName, &existing) == kErrorSuccess) {
        return Fail(kErrorPrinterAlreadyExists);
    }
    bool driverFound = false;
    // The driver must be installed for this machine's own environment; one kept for another
    // environment does not count.
    for (const DriverInfo6& driver : db.Drivers(LocalPrintEnvironment())) {
        driverFound = driverFound ||
                      SpoolerDatabase::Fold(driver.name) == SpoolerDatabase::Fold(info.driverName);
    }
    if (!driverFound) {
        return Fail(kErrorUnknownPrinterDriver);
    }
    SpoolerDatabase::PrintProcessor processor;
    // An empty print processor is accepted without a look-up.
    if (!info.printProcessor.empty() && !db.FindPrintProcessor(info.printProcessor, &processor)) {
        return Fail(kErrorUnknownPrintProcessor);
    }
    // A printer may have several ports, separated by commas, and each must exist. "LPT1:,LPT2:"
    // has 11 characters: the first round takes 0 to 5, the second 6 to 11, and a start of 12 ends
    // the loop.
    size_t start = 0;
    // The comparison includes the length itself, so the empty name after a closing comma is looked
    // up too. Blanks around a name are not removed.
    while (start <= info.portName.size()) {
        size_t end = info.portName.find(',', start);
        if (end == std::string::npos) {
            end = info.portName.size();
        }
        PortInfo2 port;
        if (!db.FindPort(info.portName.substr(start, end - start), &port)) {
            return Fail(kErrorUnknownPort);
        }
        start = end + 1;
    }
    // A share name has to be unique among the printers that are shared; the name kept by an
    // unshared printer does not block it.
    if ((info.attributes & kPrinterAttributeShared) != 0) {
        if (info.shareName.empty()) {
            return Fail(kErrorInvalidParameter);
        }
        for (const PrinterInfo2& other : db.Printers()) {
            if ((other.attributes & kPrinterAttributeShared) != 0 &&
                SpoolerDatabase::Fold(other.shareName) == SpoolerDatabase::Fold(info.shareName)) {
                return Fail(kErrorDuplicateShare);
            }
        }
    }
    // The caller's server name and status are dropped and the local attribute is set. An empty
    // server name matters later, because DeviceText takes a record with a server for a connection.
    PrinterInfo2 record = info;
    record.serverName.clear();
    record.attributes |= kPrinterAttributeLocal;
    record.status = 0;
    Record("AddPrinter " + record.printerName);
    if (const uint32_t error = db.WritePrinter(record); error != kErrorSuccess) {
        return Fail(error);
    }
    PrinterObject object;
    // The creator's handle has full access whatever the caller would have asked for in
    // OpenPrinter.
    object.access = kPrinterAllAccess;
    object.printer = record.printerName;
    *handle = Handles().Add(std::move(object));
    return true;
}

namespace {
// Windows 2000 and later move the user's default printer when it is deleted.
void MoveDefaultFrom(const SpoolerDatabase& db, const std::string& deleted);
}  // namespace

// Deletes the printer but leaves the handle in the table, so the caller still has to close it.
bool DeletePrinter(PrinterHandle handle) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("DeletePrinter", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (object.isServer) {
        return Fail(kErrorInvalidParameter);
    }
    // Either of the two rights is enough.
    if ((object.access & (kPrinterAccessAdminister | kDelete)) == 0) {
        return Fail(kErrorAccessDenied);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // A printer with jobs in its queue is kept; the caller has to purge them first, for example
    // with SetPrinter.
    if (!db.Jobs(object.printer).empty()) {
        return Fail(kErrorPrinterHasJobsQueued);
    }
    Record("DeletePrinter " + object.printer);
    const uint32_t error = db.DeletePrinter(object.printer);
    if (error != kErrorSuccess) {
        return Fail(error);
    }
    // Must follow the deletion, since the new default is the first printer still in the database.
    // What happens there does not change the answer of this call.
    MoveDefaultFrom(db, object.printer);
    return true;
}

bool DeletePrinterConnection(std::string_view name) {
    if (const uint32_t error = Gate("DeletePrinterConnection", name); error != kErrorSuccess) {
        return Fail(error);
    }
    std::string_view server;
    std::string_view printer;
    // The full form "\\server\printer" is needed, because a connection is stored under both parts.
    if (!SplitConnectionName(name, &server, &printer)) {
        return Fail(kErrorInvalidPrinterName);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    Record("DeletePrinterConnection " + std::string(name));
    const uint32_t error = db.DeleteConnection(server, printer);
    return error == kErrorSuccess || Fail(error);
}

// ---- The default printer and printer connections ----

namespace {

// The current user's key whose "Device" value names the default printer, so the default is kept
// for each user and not for the machine.
constexpr char kUserWindowsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char kDeviceValue[] = "Device";
// The port Windows names a connection's entry with.
constexpr char kConnectionPort[] = "Ne00:";

// The "Device" text of the printer: "<printer>,winspool,<port>".
std::string DeviceText(const PrinterInfo2& printer) {
    // A record with a server name is a connection and gets the fixed port. A local printer "Laser"
    // on LPT1: gives "Laser,winspool,LPT1:".
    const bool connection = !printer.serverName.empty();
    return printer.printerName + ",winspool," + (connection ? kConnectionPort : printer.portName);
}

// The local printers, then the connections, as EnumPrinters lists them.
std::vector<PrinterInfo2> PrintersAndConnections(const SpoolerDatabase& db) {
    // The order matters: callers that need some default printer take the first element, so a local
    // printer goes before a connection.
    std::vector<PrinterInfo2> all = db.Printers();
    for (PrinterInfo2& connection : db.Connections()) {
        all.push_back(std::move(connection));
    }
    return all;
}

// Empty when the user's key cannot be opened, which callers treat as having no default printer.
std::string CurrentDefaultPrinter() {
    ConfigKey key;
    if (key.OpenPath(kHKeyCurrentUser, kUserWindowsKey, kKeyRead) != kErrorSuccess) {
        return {};
    }
    const std::string device = key.ReadText(kDeviceValue);
    // Takes the text before the first comma: "Laser,winspool,LPT1:" gives "Laser". Without a comma
    // the whole value is the name.
    return device.substr(0, device.find(','));
}

// When the deleted printer was the user's default, the first printer left (local printers, then
// connections) becomes the default, and with none left the user has no default printer. Windows
// NT 4.0 and 9x leave the entry naming the deleted printer.
void MoveDefaultFrom(const SpoolerDatabase& db, const std::string& deleted) {
    const MachineProfile profile = Machine::Local().Profile();
    // Nothing changes unless the system is NT 5 or later and the deleted printer was the default.
    // The names are compared folded, as the entry may differ in case.
    if (profile.platformId == kPlatformWin32Windows || profile.osMajor < 5 ||
        SpoolerDatabase::Fold(CurrentDefaultPrinter()) != SpoolerDatabase::Fold(deleted)) {
        return;
    }
    ConfigKey key;
    // A key that cannot be opened for writing ends the move quietly, since the printer itself has
    // already been deleted.
    if (key.OpenPath(kHKeyCurrentUser, kUserWindowsKey, kKeyAllAccess) != kErrorSuccess) {
        return;
    }
    const std::vector<PrinterInfo2> left = PrintersAndConnections(db);
    if (left.empty()) {
        // The value is removed and not emptied, so later reads find no entry at all.
        DeleteRegValue(key.Get(), kDeviceValue);
    } else {
        key.WriteText(kDeviceValue, DeviceText(left.front()));
    }
}

}  // namespace

bool GetDefaultPrinter(char* buffer, uint32_t* size) {
    // Takes a fault without asking whether the spooler runs, because the default printer is read
    // from the user's registry. The answer is thus available while the service is stopped.
    if (const uint32_t error = TakeFault("GetDefaultPrinter", ""); error != kErrorSuccess) {
        return Fail(error);
    }
    if (size == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    const std::string name = CurrentDefaultPrinter();
    if (name.empty()) {
        return Fail(kErrorFileNotFound);
    }
    const uint32_t needed = static_cast<uint32_t>(name.size() + 1);
    // Sizes are in characters and include the NUL: "Laser" needs 6. A null buffer is a question
    // for the size and gets the same error as a short one.
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return Fail(kErrorInsufficientBuffer);
    }
    // The copy writes no NUL of its own, so the next line adds it.
    name.copy(buffer, name.size());
    buffer[name.size()] = '\0';
    *size = needed;
    return true;
}

bool SetDefaultPrinter(const char* printerName) {
    // A null name and an empty one mean the same: make sure that there is some default printer.
    const std::string_view wanted = printerName != nullptr ? printerName : "";
    if (const uint32_t error = Gate("SetDefaultPrinter", wanted); error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    const std::vector<PrinterInfo2> printers = PrintersAndConnections(db);
    // Points into the printers list above, which must stay unchanged until the entry is written.
    const PrinterInfo2* chosen = nullptr;
    if (wanted.empty()) {
        // With no name given, a default that still exists is kept and nothing is written or
        // logged.
        const std::string current = SpoolerDatabase::Fold(CurrentDefaultPrinter());
        for (const PrinterInfo2& printer : printers) {
            if (SpoolerDatabase::Fold(printer.printerName) == current) {
                return true;
            }
        }
        // With no printers at all there is nothing to choose, and the call succeeds without a
        // change.
        if (printers.empty()) {
            return true;
        }
        chosen = &printers.front();
    } else {
        for (const PrinterInfo2& printer : printers) {
            // The first match is kept. Local printers come first in the list, so they win over a
            // connection of the same name.
            if (chosen == nullptr &&
                SpoolerDatabase::Fold(printer.printerName) == SpoolerDatabase::Fold(wanted)) {
                chosen = &printer;
            }
        }
        if (chosen == nullptr) {
            return Fail(kErrorInvalidPrinterName);
        }
    }
    ConfigKey key;
    // Creates the key when the user does not have it yet, unlike the reading side, which just
    // opens it.
    uint32_t error = key.CreatePath(kHKeyCurrentUser, kUserWindowsKey, kKeyAllAccess);
    if (error == kErrorSuccess) {
        Record("SetDefaultPrinter " + chosen->printerName);
        error = key.WriteText(kDeviceValue, DeviceText(*chosen));
    }
    return error == kErrorSuccess || Fail(error);
}

bool AddPrinterConnection(std::string_view name) {
    if (const uint32_t error = Gate("AddPrinterConnection", name); error != kErrorSuccess) {
        return Fail(error);
    }
    std::string_view serverPart;
    std::string_view printerPart;
    // Connects to a printer of another machine: the name is split, that machine's registry is
    // searched for the printer, and the connection is then stored in the local database with the
    // driver named there.
    if (!SplitConnectionName(name, &serverPart, &printerPart)) {
        return Fail(kErrorInvalidPrinterName);
    }
    const std::string server(serverPart);
    const std::string wanted = SpoolerDatabase::Fold(printerPart);
    // A server that cannot be found is reported as a bad printer name, as is one whose printer
    // keys cannot be opened.
    if (Machine::Remote(server) == nullptr) {
        return Fail(kErrorInvalidPrinterName);
    }
    ConfigKey printers;
    if (printers.OpenMachinePath(server, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
                                 kKeyRead) != kErrorSuccess) {
        return Fail(kErrorInvalidPrinterName);
    }
    for (const std::string& printer : printers.SubKeyNames()) {
        ConfigKey key;
        // One unreadable printer key is passed over, so that the others can still match.
        if (key.Open(printers, printer, kKeyRead) != kErrorSuccess) {
            continue;
        }
        // The name given may be the printer's own or its share name. With a printer "Laser" shared
        // as "LASER1", both "\\srv\Laser" and "\\srv\laser1" find it.
        if (SpoolerDatabase::Fold(printer) != wanted &&
            SpoolerDatabase::Fold(key.ReadText("Share Name")) != wanted) {
            continue;
        }
        SpoolerDatabase db;
        if (!db.Ok()) {
            return false;
        }
        Record("AddPrinterConnection " + std::string(name));
        // Stores the printer's key name, not the share name by which it may have been found. The
        // log line above keeps the name as the caller gave it.
        const uint32_t error = db.WriteConnection(server, printer, key.ReadText("Printer Driver"));
        return error == kErrorSuccess || Fail(error);
    }
    return Fail(kErrorInvalidPrinterName);
}

bool DeletePrinterDriver(std::string_view serverName, std::string_view environment,
                         std::string_view driverName) {
    if (const uint32_t error = ServerGate("DeletePrinterDriver", driverName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    // The name is replaced by its exact spelling in the list below, so the later test against
    // LocalPrintEnvironment() can use a plain comparison. The same names stand in
    // kDriverEnvironments, and both lists must change together.
    std::string target = environment.empty() ? LocalPrintEnvironment() : std::string(environment);
    bool known = false;
    for (const char* name : {"Windows NT x86", "Windows x64", "Windows 4.0"}) {
        if (SpoolerDatabase::Fold(target) == SpoolerDatabase::Fold(name)) {
            target = name;
            known = true;
        }
    }
    if (!known) {
        return Fail(kErrorInvalidEnvironment);
    }
    if (driverName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // Printers on this machine use drivers of its own environment, so a driver kept for another
    // one is not checked for use.
    if (target == LocalPrintEnvironment()) {
        for (const PrinterInfo2& printer : db.Printers()) {
            if (SpoolerDatabase::Fold(printer.driverName) == SpoolerDatabase::Fold(driverName)) {
                return Fail(kErrorPrinterDriverInUse);
            }
        }
    }
    Record("DeletePrinterDriver " + target + " " + std::string(driverName));
    const uint32_t error = db.DeleteDriver(target, std::string(driverName));
    return error == kErrorSuccess || Fail(error);
}

namespace {

// The printer's data key of an open printer handle; the Windows error otherwise.
uint32_t OpenPrinterData(PrinterHandle handle, bool forWriting, ConfigKey* key) {
    // Shared by SetPrinterData and GetPrinterData. Errors are handed back as the result, as those
    // two functions return them, and not by way of the last error.
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        // The failed look-up has already set the last error; it is passed on as the return value.
        return GetLastError();
    }
    if (const uint32_t error =
            Gate(forWriting ? "SetPrinterData" : "GetPrinterData", object.printer);
        error != kErrorSuccess) {
        return error;
    }
    if (object.isServer) {
        return kErrorInvalidParameter;
    }
    // Reading needs no special right, so a handle opened for plain use will do.
    if (forWriting && (object.access & kPrinterAccessAdminister) == 0) {
        return kErrorAccessDenied;
    }
    const std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                             object.printer + "\\PrinterDriverData";
    // Writing creates the data key when it is not there, while reading must not leave a new key
    // behind.
    return forWriting ? key->CreateMachinePath("", path, kKeyAllAccess)
                      : key->OpenMachinePath("", path, kKeyRead);
}

}  // namespace

uint32_t SetPrinterData(PrinterHandle handle, std::string_view valueName, uint32_t type,
                        const uint8_t* data, uint32_t size) {
    ConfigKey key;
    if (const uint32_t error = OpenPrinterData(handle, true, &key); error != kErrorSuccess) {
        return error;
    }
    return SetRegValue(key.Get(), valueName, type, data, size);
}

uint32_t GetPrinterData(PrinterHandle handle, std::string_view valueName, uint32_t* type,
                        uint8_t* data, uint32_t size, uint32_t* needed) {
    if (needed == nullptr) {
        return kErrorInvalidParameter;
    }
    ConfigKey key;
    if (const uint32_t error = OpenPrinterData(handle, false, &key); error != kErrorSuccess) {
        // A printer without a data key simply has no values, so the missing path is reported as a
        // missing value.
        return error == kErrorPathNotFound ? kErrorFileNotFound : error;
    }
    uint32_t length = 0;
    // The first query passes no data and just learns the length, which goes to the caller even
    // when the buffer turns out too small.
    if (const uint32_t error = QueryRegValue(key.Get(), valueName, type, nullptr, &length)) {
        return error;
    }
    *needed = length;
    // A null data pointer asks for the size, and the answer is "more data" even for a value of
    // length 0.
    if (data == nullptr || size < length) {
        return kErrorMoreData;
    }
    // The second query takes the size of the caller's buffer in and gives the length out through
    // the same variable.
    length = size;
    return QueryRegValue(key.Get(), valueName, type, data, &length);
}

// Does three jobs, chosen by level: 0 carries out a queue command, 2 replaces the printer's
// record, and 7 changes how it is published. All three need the administer right and a printer
// handle.
bool SetPrinter(PrinterHandle handle, uint32_t level, const void* info, uint32_t command) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("SetPrinter", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 0 && level != 2 && level != 7) {
        return Fail(kErrorInvalidLevel);
    }
    // The two sides differ when a command comes with data or a record level comes without it; both
    // are refused. This test also makes the casts of info below possible.
    if ((level == 0) != (info == nullptr) || object.isServer) {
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
    // Changes one attribute bit and writes the rest of the record back as it was read. The command
    // argument is not looked at.
    if (level == 7) {
        const uint32_t action = static_cast<const PrinterInfo7*>(info)->action;
        uint32_t attributes = printer.attributes;
        if (action == kDsPrintPublish) {
            attributes |= kPrinterAttributePublished;
        } else if (action == kDsPrintUnpublish) {
            attributes &= ~kPrinterAttributePublished;
        } else if (action != kDsPrintUpdate || (attributes & kPrinterAttributePublished) == 0) {
            return Fail(kErrorInvalidParameter);
        }
        printer.attributes = attributes;
        Record("SetPrinter 7 " + printer.printerName);
        const uint32_t error = db.WritePrinter(printer);
        return error == kErrorSuccess || Fail(error);
    }
    if (level == 2) {
        // A queue command cannot be combined with a new record.
        if (command != 0) {
            return Fail(kErrorInvalidParameter);
        }
        // The caller's record replaces the stored one except for two fields: the name stays as it
        // is, so a printer cannot be renamed this way, and the server name is cleared to keep it a
        // local printer.
        PrinterInfo2 record = *static_cast<const PrinterInfo2*>(info);
        record.printerName = printer.printerName;
        record.serverName.clear();
        Record("SetPrinter " + printer.printerName);
        const uint32_t error = db.WritePrinter(record);
        if (error == kErrorSuccess && (record.attributes & kPrinterAttributeDefault) != 0 &&
            Machine::Local().Profile().platformId == kPlatformWin32Windows) {
            // Windows 9x: the default attribute makes the printer the user's default printer.
            WriteProfileString(
                "windows", "device",
                record.printerName + "," + record.driverName + "," + record.portName);
        }
        return error == kErrorSuccess || Fail(error);
    }
    uint32_t error = kErrorSuccess;
    // Pause and resume change the status bit and the state of the queue together; a purge removes
    // the jobs and leaves the status alone. Other bits of the status are kept.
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
    // The queue changes made above are saved here, for whichever command was run.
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
    // The handle is looked up before Gate, so that a fault can be aimed at one printer's queue.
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
    // Counts in 64 bits so that the end of the range cannot wrap: a first job of 1 with a count of
    // 0xFFFFFFFF still reaches the end of the queue. A first job past the end gives an empty list
    // and success.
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
        // The place in the whole queue, counted from 1, not in the part returned: with a first job
        // of 2, the first record has position 3.
        info.position = static_cast<uint32_t>(i + 1);
        info.totalPages = job.totalPages;
        info.submitted = job.submitted;
        found.push_back(std::move(info));
    }
    return Deliver(std::move(found), JobBytes, false, jobs, bufferSize, needed, returned);
}

bool EnumPorts(std::string_view serverName, uint32_t level, std::vector<PortInfo2>* ports,
               uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumPorts", serverName, level == 1 || level == 2, ports, bufferSize, needed,
                  returned, &forceShort)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // The level changes just the size that is asked for. The records are handed over complete at
    // level 1 too, so callers at that level should rely on the port name alone.
    const auto size = [level](const PortInfo2& port) -> uint64_t {
        return level == 1 ? kPortInfo1Size + TextBytes(port.portName)
                          : kPortInfo2Size + TextBytes(port.portName) +
                                TextBytes(port.monitorName) + TextBytes(port.description);
    };
    // Passes on an injected 122, which EnumGate let through, so that the call fails with the true
    // size stored.
    return Deliver(db.Ports(), size, forceShort, ports, bufferSize, needed, returned);
}

bool EnumMonitors(std::string_view serverName, uint32_t level, std::vector<MonitorInfo2>* monitors,
                  uint32_t bufferSize, uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    if (!EnumGate("EnumMonitors", serverName, level == 1 || level == 2, monitors, bufferSize,
                  needed, returned, &forceShort)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // As for ports, level 1 counts the name alone, while level 2 adds the environment and the DLL.
    const auto size = [level](const MonitorInfo2& monitor) -> uint64_t {
        return level == 1 ? kMonitorInfo1Size + TextBytes(monitor.name)
                          : kMonitorInfo2Size + TextBytes(monitor.name) +
                                TextBytes(monitor.environment) + TextBytes(monitor.dllName);
    };
    return Deliver(db.Monitors(), size, forceShort, monitors, bufferSize, needed, returned);
}

bool AddMonitor(std::string_view serverName, uint32_t level, const MonitorInfo2& info) {
    if (const uint32_t error = ServerGate("AddMonitor", info.name, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    // A level 2 record must name both the monitor and its DLL; the environment may be left empty.
    if (info.name.empty() || info.dllName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(info.environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    MonitorInfo2 existing;
    if (!db.Ok()) {
        return false;
    }
    // Unlike a port, which belongs to a monitor, a monitor is looked up by its name alone, and a
    // second one of that name is refused.
    if (db.FindMonitor(info.name, &existing)) {
        return Fail(kErrorPrintMonitorAlreadyInstalled);
    }
    Record("AddMonitor " + info.name);
    const uint32_t error = db.WriteMonitor(info);
    return error == kErrorSuccess || Fail(error);
}

bool DeleteMonitor(std::string_view serverName, std::string_view environment,
                   std::string_view monitorName) {
    if (const uint32_t error = ServerGate("DeleteMonitor", monitorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    // The record found also gives the stored spelling of the name, which the port test and the
    // deletion below use.
    if (!db.FindMonitor(monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    // A port's description names its monitor. One port in use is enough to keep the monitor, and
    // the test must come before anything is deleted.
    for (const PortInfo2& port : db.Ports()) {
        if (port.description == monitor.name && db.PortInUse(port.portName)) {
            return Fail(kErrorPrintMonitorInUse);
        }
    }
    Record("DeleteMonitor " + monitor.name);
    const uint32_t error = db.DeleteMonitor(monitor.name);
    return error == kErrorSuccess || Fail(error);
}

// Adds a port without showing a dialog: what the user would have entered comes from
// ScriptAddPortAnswer. The window argument is not used.
bool AddPort(std::string_view serverName, uint64_t window, std::string_view monitorName) {
    if (const uint32_t error = ServerGate("AddPort", monitorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindMonitor(monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    // Logged before the answer is known, so a cancelled call appears in the log as well.
    Record("AddPort " + monitor.name);
    // The result when nothing was scripted for this machine and monitor: the call fails as if the
    // user had cancelled.
    AddPortAnswer answer{{}, {}, {}, kErrorCancelled};
    {
        SpoolerState& state = State();
        std::lock_guard lock(state.mutex);
        const fs::path& root = Machine::Local().Root();
        const std::string folded = SpoolerDatabase::Fold(monitor.name);
        for (auto it = state.answers.begin(); it != state.answers.end(); ++it) {
            if (it->root == root && it->monitor == folded) {
                // Copied before the entry is erased, and used after the lock has been released at
                // the end of the block.
                answer = *it;
                state.answers.erase(it);
                break;
            }
        }
    }
    if (answer.error != kErrorSuccess) {
        return Fail(answer.error);
    }
    PortInfo2 existing;
    // The port's name is known just from the answer, so this test cannot be made earlier.
    if (db.FindPort(answer.port, &existing)) {
        return Fail(kErrorAlreadyExists);
    }
    const uint32_t error = db.WritePort(monitor.name, answer.port, {});
    return error == kErrorSuccess || Fail(error);
}

bool DeletePort(std::string_view serverName, uint64_t window, std::string_view portName) {
    if (const uint32_t error = ServerGate("DeletePort", portName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    PortInfo2 port;
    if (!db.Ok()) {
        return false;
    }
    if (!db.FindPort(portName, &port)) {
        return Fail(kErrorUnknownPort);
    }
    Record("DeletePort " + port.portName);
    // The caller names no monitor, so the owner is taken from the port's description.
    const uint32_t error = db.DeletePort(port.description, port.portName);
    return error == kErrorSuccess || Fail(error);
}

// Sends a command to a monitor through a channel handle. There are two results: false means that
// the call itself failed, while true means that the monitor was reached and its own answer, which
// may be an error, is in *status.
bool XcvData(PrinterHandle handle, std::string_view command, const uint8_t* input,
             uint32_t inputSize, uint8_t* output, uint32_t outputSize, uint32_t* outputNeeded,
             uint32_t* status) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    // A printer handle and a plain server handle have no monitor and are refused as invalid
    // handles, before a fault could be used up.
    if (object.xcvMonitor.empty()) {
        return Fail(kErrorInvalidHandle);
    }
    if (const uint32_t error = Gate("XcvData", object.xcvMonitor); error != kErrorSuccess) {
        return Fail(error);
    }
    if (status == nullptr || outputNeeded == nullptr || (output == nullptr && outputSize != 0) ||
        (input == nullptr && inputSize != 0)) {
        return Fail(kErrorInvalidParameter);
    }
    *outputNeeded = 0;
    const std::string folded = SpoolerDatabase::Fold(object.xcvMonitor);
    {
        SpoolerState& state = State();
        std::lock_guard lock(state.mutex);
        // Added to the log directly, because Record would lock the mutex that is already held
        // here.
        state.calls.push_back("XcvData " + std::string(command) + " " + object.xcvMonitor);
        // Keeps the raw input bytes, NULs included, so a test can inspect the block a caller sent.
        state.xcvCalls.push_back(
            {object.xcvMonitor, std::string(command),
             std::string(reinterpret_cast<const char*>(input), input == nullptr ? 0 : inputSize)});
        // A script is matched before the access test and the database, so it can report any
        // status, even for a monitor that has since been removed or a command that is not
        // supported.
        const fs::path& root = Machine::Local().Root();
        for (auto it = state.xcvScripts.begin(); it != state.xcvScripts.end(); ++it) {
            if (it->root != root || it->monitor != folded || it->command != command) {
                continue;
            }
            *status = it->status;
            // A count above 0 drops by one with each use and the entry goes at 0; a count of -1
            // stays.
            if (it->remaining > 0 && --it->remaining == 0) {
                state.xcvScripts.erase(it);
            }
            return true;
        }
    }
    // Missing rights are the monitor's answer and not a failure of the call: the function returns
    // true with access denied in *status.
    if ((object.access & kServerAccessAdminister) == 0) {
        *status = kErrorAccessDenied;
        return true;
    }
    SpoolerDatabase db;
    MonitorInfo2 monitor;
    if (!db.Ok()) {
        return false;
    }
    // The monitor is looked up again, as it may have been deleted since the channel was opened.
    if (!db.FindMonitor(object.xcvMonitor, &monitor)) {
        *status = kErrorUnknownPrintMonitor;
    } else if (command == "AddPort") {
        *status = XcvAddPort(db, monitor, input, inputSize);
    } else if (command == "DeletePort") {
        *status = XcvDeletePort(db, monitor, input, inputSize);
    } else {
        *status = kErrorNotSupported;
    }
    return true;
}

// ---- Printer drivers: environments, their folders and the driver files ----

namespace {

// Pairs an environment's name with its folder, so that the spelling and the place of its driver
// files come from one table.
struct DriverEnvironment {
    const char* name;
    const char* folder;  // below spool\drivers
};
// DeletePrinterDriver keeps its own list of these names, so a new environment has to be added in
// both places.
constexpr DriverEnvironment kDriverEnvironments[] = {
    {"Windows NT x86", "w32x86"}, {"Windows x64", "x64"}, {"Windows 4.0", "win40"}};

// The environment as the spooler names it (empty: the machine's); false for an unknown one.
bool CanonicalEnvironment(std::string_view environment, std::string* canonical) {
    // The two sources differ in case, since the machine's own name comes unfolded, so the
    // comparison below folds both sides.
    const std::string wanted =
        environment.empty() ? LocalPrintEnvironment() : SpoolerDatabase::Fold(environment);
    for (const DriverEnvironment& known : kDriverEnvironments) {
        if (SpoolerDatabase::Fold(known.name) == SpoolerDatabase::Fold(wanted)) {
            *canonical = known.name;
            return true;
        }
    }
    return false;
}

bool IsNineX() {
    return Machine::Local().Profile().platformId == kPlatformWin32Windows;
}

// The printer-driver folder of a known environment.
std::string DriverFolder(const std::string& environment) {
    // On Windows 9x there is one folder for all environments.
    if (IsNineX()) {
        return GetPrinterDriverDirectory();
    }
    for (const DriverEnvironment& known : kDriverEnvironments) {
        if (environment == known.name) {
            return GetSystemDirectory() + "\\spool\\drivers\\" + known.folder;
        }
    }
    // Reached with a name that is not spelled as in the table, so callers are expected to pass a
    // canonical one.
    return std::string();
}

// Files of different driver versions are kept apart by a subfolder: version 3 of "Windows x64"
// goes to "spool\drivers\x64\3" below the system folder. Windows 9x has no such level.
std::string VersionFolder(const std::string& environment, uint32_t version) {
    const std::string folder = DriverFolder(environment);
    return IsNineX() ? folder : folder + "\\" + std::to_string(version);
}

// Finds the last separator, counting a drive's colon as one, so "C:a.dll" has a folder part and
// the plain name "a.dll". A result of npos means that the text is a plain name, which decides
// where the file is searched for.
std::string::size_type FolderEnd(const std::string& name) {
    return name.find_last_of("\\/:");
}

std::string PlainName(const std::string& name) {
    const std::string::size_type end = FolderEnd(name);
    return end == std::string::npos ? name : name.substr(end + 1);
}

// The record's file fields that name a file: driver, data, configuration and help file, then the
// dependent files.
std::vector<std::string*> DriverFiles(DriverInfo6& record) {
    // The pointers lead into the record, so callers can rewrite the names in place. They become
    // invalid if the record is destroyed or its dependent files are resized. Empty names are left
    // out.
    std::vector<std::string*> files;
    for (std::string* file :
         {&record.driverPath, &record.dataFile, &record.configFile, &record.helpFile}) {
        if (!file->empty()) {
            files.push_back(file);
        }
    }
    for (std::string& file : record.dependentFiles) {
        if (!file.empty()) {
            files.push_back(&file);
        }
    }
    return files;
}

// False for a folder as well as for a path that does not exist.
bool IsFile(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

uint64_t LastWrite(const std::string& path) {
    FileTimes times;
    // A time that cannot be read counts as 0, older than any other.
    return GetFileTimes(path, &times) ? times.lastWrite : 0;
}

// Copies the record's files into its version folder and leaves their plain names in the record;
// 0 or the Windows error, and then nothing is copied.
uint32_t InstallDriverFiles(DriverInfo6& record, uint32_t copyFlags) {
    // Works in two passes. The first one finds and checks each file and writes down the copies, so
    // a missing source or a refused version ends the call before a file is touched; the second one
    // copies.
    const std::string staging = DriverFolder(record.environment);
    const std::string target = VersionFolder(record.environment, record.version);
    struct Copy {
        std::string source;
        std::string destination;
    };
    std::vector<Copy> copies;
    for (std::string* file : DriverFiles(record)) {
        const std::string name = PlainName(*file);
        Copy copy{*file, target + "\\" + name};
        // A plain name is looked for in the environment's own folder, where
        // GetPrinterDriverDirectory tells callers to put files, and otherwise taken to be in the
        // version folder already. A name with a folder is used as given.
        if (FolderEnd(*file) == std::string::npos) {
            copy.source = IsFile(staging + "\\" + name) ? staging + "\\" + name : copy.destination;
        }
        if (!IsFile(copy.source)) {
            return kErrorFileNotFound;
        }
        if (IsFile(copy.destination)) {
            const uint64_t installed = LastWrite(copy.destination);
            const uint64_t given = LastWrite(copy.source);
            // The strict flags refuse the whole driver for one file: an upgrade when the installed
            // file is newer, a downgrade when it is older. Equal times pass both.
            if (((copyFlags & kApdStrictUpgrade) != 0 && installed > given) ||
                ((copyFlags & kApdStrictDowngrade) != 0 && installed < given)) {
                return kErrorPrinterDriverAlreadyInstalled;
            }
            if ((copyFlags & kApdCopyNewFiles) != 0 && installed >= given) {
                // An empty source marks a file to be kept. With an installed time of 200 and a
                // given time of 100 the installed file stays, and it also stays when the times are
                // equal.
                copy.source.clear();
            }
        }
        *file = name;
        // By now the record holds the plain name; EnumPrinterDrivers puts the folder back when it
        // lists the driver.
        copies.push_back(std::move(copy));
    }
    std::error_code ignored;
    // The result is not looked at here, since a missing folder shows itself when the copies below
    // fail.
    fs::create_directories(HostPath(target), ignored);
    for (const Copy& copy : copies) {
        // Skips files that are to be kept and those whose source is already the destination, which
        // must not be copied onto themselves.
        if (copy.source.empty() ||
            SpoolerDatabase::Fold(copy.source) == SpoolerDatabase::Fold(copy.destination)) {
            continue;
        }
        if (!CopyFile(copy.source, copy.destination, false)) {
            return GetLastError();
        }
    }
    return kErrorSuccess;
}

// The common part of AddPrinterDriver and AddPrinterDriverEx. The function's name is passed in
// because faults are matched by it and the log shows it.
bool AddDriver(std::string_view function, std::string_view serverName, uint32_t level,
               const DriverInfo6& info, uint32_t copyFlags) {
    if (const uint32_t error = ServerGate(function, info.name, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 3 && level != 6) {
        return Fail(kErrorInvalidLevel);
    }
    if (info.name.empty() || info.driverPath.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    // At level 3 the fields of level 6 are dropped, even if the caller filled them in.
    DriverInfo6 record = level == 3 ? Level3(info) : info;
    // Replaces the caller's spelling, or an empty environment, by the name in the table, which the
    // folder look-up needs.
    if (!CanonicalEnvironment(info.environment, &record.environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    MonitorInfo2 monitor;
    // A language monitor has to be installed just when the driver is for this machine's own
    // environment, because a driver kept for others does not run here.
    if (record.environment == LocalPrintEnvironment() && !info.monitorName.empty() &&
        !db.FindMonitor(info.monitorName, &monitor)) {
        return Fail(kErrorUnknownPrintMonitor);
    }
    // The files go first, so a failure here leaves no driver record behind. It also shortens the
    // record's paths to the plain names that are stored.
    if (const uint32_t error = InstallDriverFiles(record, copyFlags); error != kErrorSuccess) {
        return Fail(error);
    }
    Record(std::string(function) + " " + info.name);
    const uint32_t error = db.WriteDriver(record);
    return error == kErrorSuccess || Fail(error);
}

}  // namespace

bool EnumPrinterDrivers(std::string_view serverName, std::string_view environment, uint32_t level,
                        std::vector<DriverInfo6>* drivers, uint32_t bufferSize, uint32_t* needed,
                        uint32_t* returned) {
    bool forceShort = false;
    // The environment is not handed to EnumGate, which would refuse drivers of another
    // environment; the wider test follows below.
    if (!EnumGate("EnumPrinterDrivers", serverName, level == 1 || level == 3 || level == 6, drivers,
                  bufferSize, needed, returned, &forceShort)) {
        return false;
    }
    std::string canonical;
    if (!CanonicalEnvironment(environment, &canonical)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    std::vector<DriverInfo6> found = db.Drivers(canonical);
    // Stored names are plain, so the version folder is put in front of each. A name that already
    // has a folder is left alone.
    for (DriverInfo6& driver : found) {
        const std::string folder = VersionFolder(canonical, driver.version);
        for (std::string* file : DriverFiles(driver)) {
            if (FolderEnd(*file) == std::string::npos) {
                *file = folder + "\\" + *file;
            }
        }
        // Unlike ports and monitors, driver records are cut down to what the level carries. This
        // must come before the size is computed.
        if (level == 3) {
            driver = Level3(driver);
        } else if (level == 1) {
            DriverInfo6 name;
            name.name = std::move(driver.name);
            driver = std::move(name);
        }
    }
    // Adds up the fixed structure and the texts of the level asked for; the size must match what a
    // caller would need for one buffer holding them all.
    const auto size = [level](const DriverInfo6& d) -> uint64_t {
        if (level == 1) {
            return kDriverInfo1Size + TextBytes(d.name);
        }
        uint64_t bytes = level == 3 ? kDriverInfo3Size : kDriverInfo6Size;
        for (const std::string* text :
             {&d.name, &d.environment, &d.driverPath, &d.dataFile, &d.configFile, &d.helpFile,
              &d.monitorName, &d.defaultDataType}) {
            bytes += TextBytes(*text);
        }
        // A list is stored as texts one after another with one more NUL at the end: "a.dll" and
        // "b.dll" take 6 + 6 + 1 = 13 bytes, and an empty list takes 1.
        for (const std::vector<std::string>* list : {&d.dependentFiles, &d.previousNames}) {
            // Previous names belong to level 6, so at level 3 not even their closing NUL is
            // counted.
            if (level == 3 && list == &d.previousNames) {
                continue;
            }
            bytes += 1;
            for (const std::string& text : *list) {
                bytes += TextBytes(text);
            }
        }
        if (level == 6) {
            for (const std::string* text : {&d.mfgName, &d.oemUrl, &d.hardwareId, &d.provider}) {
                bytes += TextBytes(*text);
            }
        }
        return bytes;
    };
    return Deliver(std::move(found), size, forceShort, drivers, bufferSize, needed, returned);
}

bool AddPrinterDriverEx(std::string_view serverName, uint32_t level, const DriverInfo6& info,
                        uint32_t copyFlags) {
    return AddDriver("AddPrinterDriverEx", serverName, level, info, copyFlags);
}

bool AddPrinterDriver(std::string_view serverName, uint32_t level, const DriverInfo6& info) {
    // The plain call has no flags and behaves like the Ex call with "copy new files": installed
    // files that are as new or newer are kept.
    return AddDriver("AddPrinterDriver", serverName, level, info, kApdCopyNewFiles);
}

// Gives the environment's folder without a version subfolder. Files put there are found by
// AddDriver when it is given plain names.
bool GetPrinterDriverDirectory(std::string_view serverName, std::string_view environment,
                               uint32_t level, std::string* path) {
    if (const uint32_t error = ServerGate("GetPrinterDriverDirectory", "", serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 1) {
        return Fail(kErrorInvalidLevel);
    }
    std::string canonical;
    if (!CanonicalEnvironment(environment, &canonical)) {
        return Fail(kErrorInvalidEnvironment);
    }
    if (path == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    *path = DriverFolder(canonical);
    return true;
}

bool EnumPrintProcessors(std::string_view serverName, std::string_view environment, uint32_t level,
                         std::vector<PrintProcessorInfo1>* processors, uint32_t bufferSize,
                         uint32_t* needed, uint32_t* returned) {
    bool forceShort = false;
    // Here the environment does go to EnumGate, so just the machine's own, or an empty one, is
    // accepted.
    if (!EnumGate("EnumPrintProcessors", serverName, level == 1, processors, bufferSize, needed,
                  returned, &forceShort, environment)) {
        return false;
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    std::vector<PrintProcessorInfo1> found;
    for (const SpoolerDatabase::PrintProcessor& processor : db.InstalledPrintProcessors()) {
        found.push_back({processor.name});
    }
    const auto size = [](const PrintProcessorInfo1& processor) -> uint64_t {
        return kPrintProcessorInfo1Size + TextBytes(processor.name);
    };
    return Deliver(std::move(found), size, forceShort, processors, bufferSize, needed, returned);
}

bool AddPrintProcessor(std::string_view serverName, std::string_view environment,
                       std::string_view pathName, std::string_view printProcessorName) {
    if (const uint32_t error = ServerGate("AddPrintProcessor", printProcessorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    // The path must be a plain file name, because it is looked up in the print processor folder
    // below.
    if (printProcessorName.empty() || pathName.empty() ||
        pathName.find_first_of("\\/:") != std::string_view::npos) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    // The DLL must already be in place: this call registers the file and does not copy it.
    const uint32_t attributes =
        GetFileAttributes(GetPrintProcessorDirectory() + "\\" + std::string(pathName));
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        return Fail(kErrorFileNotFound);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    SpoolerDatabase::PrintProcessor existing;
    if (db.FindPrintProcessor(printProcessorName, &existing)) {
        return Fail(kErrorPrintProcessorAlreadyInstalled);
    }
    Record("AddPrintProcessor " + std::string(printProcessorName));
    // Stored under the machine's own environment, which is what the earlier test leaves as the
    // single choice.
    const uint32_t error = db.WritePrintProcessor(
        LocalPrintEnvironment(), {std::string(printProcessorName), std::string(pathName)});
    return error == kErrorSuccess || Fail(error);
}

bool DeletePrintProcessor(std::string_view serverName, std::string_view environment,
                          std::string_view printProcessorName) {
    if (const uint32_t error = ServerGate("DeletePrintProcessor", printProcessorName, serverName);
        error != kErrorSuccess) {
        return Fail(error);
    }
    if (printProcessorName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    if (!KnownEnvironment(environment)) {
        return Fail(kErrorInvalidEnvironment);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    SpoolerDatabase::PrintProcessor processor;
    // Gives the stored spelling of the name, which the comparison with the system's processor and
    // the deletion below use.
    if (!db.FindPrintProcessor(printProcessorName, &processor)) {
        return Fail(kErrorUnknownPrintProcessor);
    }
    // The spooler holds its own processor, and every processor a printer uses, loaded.
    if (processor.name == kSystemPrintProcessor) {
        return Fail(kErrorCanNotComplete);
    }
    // One printer that uses the processor is enough to refuse the deletion, whatever state the
    // printer is in.
    for (const PrinterInfo2& printer : db.Printers()) {
        if (SpoolerDatabase::Fold(printer.printProcessor) ==
            SpoolerDatabase::Fold(processor.name)) {
            return Fail(kErrorCanNotComplete);
        }
    }
    Record("DeletePrintProcessor " + processor.name);
    const uint32_t error = db.DeletePrintProcessor(LocalPrintEnvironment(), processor.name);
    return error == kErrorSuccess || Fail(error);
}

// The seed functions put records on the machine directly: they need no running spooler, take no
// fault, write no log line and return the error instead of setting it.
uint32_t SeedPrintProcessor(std::string_view environment, std::string_view name,
                            std::string_view dllName) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WritePrintProcessor(
        environment.empty() ? LocalPrintEnvironment() : std::string(environment),
        {std::string(name), std::string(dllName)});
}

// Does not check that the driver, the ports or the print processor exist, unlike AddPrinter, so a
// test can set up a printer that refers to something absent.
uint32_t SeedPrinter(const PrinterInfo2& info) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    return db.WritePrinter(info);
}

// Sets up the local monitor with its ports and then the TCP monitor without any. The first error
// stops further writes and is returned.
uint32_t SeedDefaultPrintMonitors() {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    // The monitor has to be written before its ports, which are stored under its name.
    uint32_t error = db.WriteMonitor({"Local Port", "", "localspl.dll"});
    for (const char* port :
         {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"}) {
        if (error == kErrorSuccess) {
            error = db.WritePort("Local Port", port, {});
        }
    }
    return error == kErrorSuccess ? db.WriteMonitor({"Standard TCP/IP Port", "", "tcpmon.dll"})
                                  : error;
}

uint32_t SeedPrinterConnection(std::string_view server, std::string_view printer,
                               std::string_view driverName) {
    SpoolerDatabase db;
    if (!db.Ok()) {
        return GetLastError();
    }
    // The remote machine is not consulted, so a connection can be seeded to a server that does not
    // exist.
    return db.WriteConnection(server, printer, driverName);
}

uint32_t SeedPrinterDriver(const DriverInfo6& info) {
    DriverInfo6 record = info;
    // An environment that is not in the table is kept as the caller wrote it.
    if (!CanonicalEnvironment(info.environment, &record.environment)) {
        record.environment = info.environment;
    }
    const std::string folder = VersionFolder(record.environment, record.version);
    std::error_code ignored;
    fs::create_directories(HostPath(folder), ignored);
    for (std::string* file : DriverFiles(record)) {
        *file = PlainName(*file);
        // A driver file that is absent is created empty, so that the record points to files that
        // exist. One already there keeps its content.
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
    // An error of 0 makes the next AddPort for this monitor create the port; any other error is
    // what that call reports, and the port name is then not used.
    state.answers.push_back(
        {root, SpoolerDatabase::Fold(monitorName), std::string(portName), error});
}

void ScriptXcvStatus(std::string_view monitorName, std::string_view command, uint32_t status,
                     int times) {
    // Nothing may be stored for a count of 0: XcvData removes an entry when its count drops to 0
    // from above, so one that starts at 0 would stay for ever.
    if (times == 0) {
        return;
    }
    SpoolerState& state = State();
    const fs::path root = Machine::Local().Root();
    std::lock_guard lock(state.mutex);
    state.xcvScripts.push_back(
        {root, SpoolerDatabase::Fold(monitorName), std::string(command), status, times});
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// calling.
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

// Puts a job in a printer's queue and returns its id, or 0 with the last error set. The spooler
// need not be running.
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
    // Uses the printer's stored name, as the one given may differ in case.
    const uint32_t id = db.AddJob(printer.printerName, std::move(job));
    // The id is handed out after the queue has been saved; a failed save gives 0.
    if (const uint32_t error = db.Commit(); error != kErrorSuccess) {
        SetLastError(error);
        return 0;
    }
    return id;
}

void InjectSpoolerFault(std::string_view function, std::string_view printerName, uint32_t error,
                        int times) {
    // As with the scripts for XcvData, an entry stored with a count of 0 would not run out, so it
    // is not stored at all.
    if (times == 0) {
        return;
    }
    SpoolerState& state = State();
    const fs::path root = Machine::Local().Root();
    std::lock_guard lock(state.mutex);
    // An empty printer name folds to an empty text, which TakeFault reads as any printer.
    state.faults.push_back(
        {root, std::string(function), SpoolerDatabase::Fold(printerName), error, times});
}

// Removes the faults and leaves the scripted answers, the scripts and the logs as they are.
void ClearSpoolerFaults() {
    SpoolerState& state = State();
    std::lock_guard lock(state.mutex);
    state.faults.clear();
}

// Puts the shared state back to its start between tests. The machine's database is not touched.
void ResetSpoolerForTests() {
    SpoolerState& state = State();
    {
        // The inner block releases the lock before the two calls below, which do not need it.
        std::lock_guard lock(state.mutex);
        state.faults.clear();
        state.answers.clear();
        state.xcvScripts.clear();
        state.xcvCalls.clear();
        state.calls.clear();
    }
    ResetWinspoolFaults();
    // Handles still held by a caller are no longer in the table after this.
    Handles().Clear();
}

}  // namespace platform
