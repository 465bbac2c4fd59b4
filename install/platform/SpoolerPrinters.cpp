/*
 * Manages printers, their jobs, connections to other machines' printers and the user's default
 * printer, on top of the spooler database and the registry. OpenPrinter and AddPrinter store a
 * PrinterObject in the handle table; the calls that take a handle look it up again and read the
 * current record by the stored name, so a handle holds identity and access rights but no printer
 * settings. Requests pass a fault gate and argument checks before any change. The default printer
 * lives in a per-user registry value, which deleting a printer may have to rewrite. Most calls
 * return a bool and report errors through Fail, while the printer data calls return the error code
 * itself.
 */
#include "platform/Spooler.h"

#include <string>
#include <vector>

#include "platform/ConfigKey.h"
#include "platform/Machine.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/SpoolerDatabase.h"
#include "platform/SpoolerService.h"

namespace platform {

using spooler::Deliver;
using spooler::Fail;
using spooler::Gate;
using spooler::Handles;
using spooler::LookupPrinter;
using spooler::PrinterObject;
using spooler::Record;
using spooler::ServerGate;
using spooler::TakeFault;
using spooler::TextBytes;

namespace {

// The trailing space belongs to the prefix, so what follows it is the monitor's name exactly.
constexpr char kXcvMonitorPrefix[] = ",XcvMonitor ";

// Gives the buffer size one entry needs: the fixed structure plus each of its texts. A text field
// added to PrinterInfo2 must be added to this list too, or the size reported to callers comes out
// too small.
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
    // An empty status text adds nothing, while the other texts are counted through TextBytes even
    // when empty.
    return size + (j.statusText.empty() ? 0 : TextBytes(j.statusText));
}

// The local printer a name stands for: the name itself, or "\\<this computer>\<name>".
std::string LocalPrinterName(std::string_view name) {
    if (!name.starts_with("\\\\")) {
        return std::string(name);
    }
    const std::string_view rest = name.substr(2);
    const size_t slash = rest.find('\\');
    // On a computer named PC, "\\PC\Laser" gives "Laser". "\\PC" without a second backslash, or
    // the name of any other computer, gives an empty string, which OpenPrinter reports as an
    // invalid printer name.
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
    if (!name.starts_with("\\\\")) {
        return false;
    }
    const std::string_view rest = name.substr(2);
    const size_t slash = rest.find('\\');
    // For "\\S\P" the rest is "S\P" with the slash at 1, giving "S" and "P". An empty server
    // ("\\\P", slash at 0) or an empty printer ("\\S\", slash at the last character) is refused,
    // and the outputs stay untouched. On success both views point into name and live only as long
    // as its text.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size()) {
        return false;
    }
    *server = rest.substr(0, slash);
    *printer = rest.substr(slash + 1);
    return true;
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
    // Local printers are wanted with the local flag, or with the name flag and either no name or
    // this computer's own "\\name". The name flag with another server's name selects nothing, and
    // the call goes on with an empty list.
    const bool local =
        (flags & kPrinterEnumLocal) != 0 ||
        ((flags & kPrinterEnumName) != 0 &&
         (name.empty() || SpoolerDatabase::Fold(name) == SpoolerDatabase::Fold(localServer)));
    std::vector<PrinterInfo2> found;
    // The database is opened only when something is to be read from it, so a request that selects
    // nothing does not depend on it.
    if (local || (flags & kPrinterEnumConnections) != 0) {
        SpoolerDatabase db;
        if (!db.Ok()) {
            return false;
        }
        if (local) {
            found = db.Printers();
        }
        // Connections come after the local printers. PrintersAndConnections keeps the same order,
        // and the choice of a new default printer follows it.
        if ((flags & kPrinterEnumConnections) != 0) {
            for (PrinterInfo2& connection : db.Connections()) {
                found.push_back(std::move(connection));
            }
        }
    }
    return Deliver(std::move(found), PrinterBytes, false, printers, bufferSize, needed, returned);
}

// The name decides the kind of handle: an empty name opens the server, the Xcv prefix opens a port
// monitor, and anything else must be a printer in the local database. The handle is written only
// on success.
bool OpenPrinter(std::string_view printerName, PrinterHandle* handle,
                 const PrinterDefaults* defaults) {
    if (handle == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    if (const uint32_t error = Gate("OpenPrinter", printerName); error != kErrorSuccess) {
        return Fail(error);
    }
    PrinterObject object;
    // Missing defaults and a desired access of 0 both mean plain use. That is not enough for
    // SetPrinter, SetPrinterData or DeletePrinter, so a caller who wants those must ask for more
    // here.
    object.access = defaults != nullptr && defaults->desiredAccess != 0 ? defaults->desiredAccess
                                                                        : kPrinterAccessUse;
    if (Machine::Local().Profile().platformId == kPlatformWin32Windows) {
        // Windows 9x keeps no security on printers: every handle may do everything.
        object.access = kPrinterAllAccess;
    }
    if (printerName.empty()) {
        object.isServer = true;
    } else if (printerName.starts_with(kXcvMonitorPrefix)) {
        SpoolerDatabase db;
        MonitorInfo2 monitor;
        if (!db.Ok()) {
            return false;
        }
        // sizeof counts the terminating zero, hence the minus 1: the prefix has 12 characters, so
        // ",XcvMonitor Local Port" looks up "Local Port".
        if (!db.FindMonitor(printerName.substr(sizeof kXcvMonitorPrefix - 1), &monitor)) {
            return Fail(kErrorInvalidPrinterName);
        }
        // Monitor handles are marked as server handles too, which makes the calls meant for a
        // single printer refuse them; XcvData goes by xcvMonitor instead.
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
        // Reading the record proves that the printer exists, and the handle then keeps the name as
        // stored rather than as typed.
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

bool GetPrinter(PrinterHandle handle, uint32_t level, PrinterInfo2* info, uint32_t bufferSize,
                uint32_t* needed) {
    PrinterObject object;
    if (!LookupPrinter(handle, &object)) {
        return false;
    }
    if (const uint32_t error = Gate("GetPrinter", object.printer); error != kErrorSuccess) {
        return Fail(error);
    }
    if (level != 2) {
        return Fail(kErrorInvalidLevel);
    }
    // Server and monitor handles name no printer, so they are refused before the database is
    // opened.
    if (needed == nullptr || (info == nullptr && bufferSize != 0) || object.isServer) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    PrinterInfo2 printer;
    if (!db.Ok()) {
        return false;
    }
    // The record is read anew on every call, so changes made through other handles are seen.
    if (const uint32_t error = db.ReadPrinter(object.printer, &printer); error != kErrorSuccess) {
        return Fail(error);
    }
    // The single record goes through Deliver as a list of one, so the size rules are those of
    // EnumPrinters. The separate out list keeps *info untouched when the buffer is too small.
    std::vector<PrinterInfo2> found;
    found.push_back(std::move(printer));
    std::vector<PrinterInfo2> out;
    uint32_t returned = 0;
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
    if (handle == nullptr || info.printerName.empty() || info.portName.empty() ||
        info.driverName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    PrinterInfo2 existing;
    if (db.ReadPrinter(info.printerName, &existing) == kErrorSuccess) {
        return Fail(kErrorPrinterAlreadyExists);
    }
    bool driverFound = false;
    // Only drivers of the local print environment count; one installed just for another
    // environment does not satisfy the check.
    for (const DriverInfo6& driver : db.Drivers(LocalPrintEnvironment())) {
        driverFound = driverFound ||
                      SpoolerDatabase::Fold(driver.name) == SpoolerDatabase::Fold(info.driverName);
    }
    if (!driverFound) {
        return Fail(kErrorUnknownPrinterDriver);
    }
    SpoolerDatabase::PrintProcessor processor;
    // The print processor is optional: an empty name skips the lookup, but a name that is given
    // must exist.
    if (!info.printProcessor.empty() && !db.FindPrintProcessor(info.printProcessor, &processor)) {
        return Fail(kErrorUnknownPrintProcessor);
    }
    size_t start = 0;
    // A printer may be bound to several ports, separated by commas, and each must exist.
    // "LPT1:,COM1:" has 11 characters: the first round checks 0 to 5, the second starts at 6 and
    // ends at 11, and start = 12 ends the loop. The "<=" matters for a trailing comma: "LPT1:,"
    // still gets a round for the empty name after it instead of passing unnoticed.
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
    // A shared printer needs a share name that no other shared printer has. The share name of a
    // printer that is not shared does not count as taken.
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
    // The caller's record is corrected before it is stored: an empty server name is what marks a
    // printer as local rather than a connection, as DeviceText relies on, and a new printer starts
    // with no status bits.
    PrinterInfo2 record = info;
    record.serverName.clear();
    record.attributes |= kPrinterAttributeLocal;
    record.status = 0;
    Record("AddPrinter " + record.printerName);
    if (const uint32_t error = db.WritePrinter(record); error != kErrorSuccess) {
        return Fail(error);
    }
    PrinterObject object;
    // Whoever adds a printer gets full access to it, so the returned handle can be used at once
    // for SetPrinter or DeletePrinter.
    object.access = kPrinterAllAccess;
    object.printer = record.printerName;
    *handle = Handles().Add(std::move(object));
    return true;
}

namespace {
// Windows 2000 and later move the user's default printer when it is deleted.
void MoveDefaultFrom(const SpoolerDatabase& db, const std::string& deleted);
}  // namespace

// Deletes the printer but leaves the handle in the table, so the caller still has to call
// ClosePrinter. A later call through that handle looks the printer up by name again.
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
    // Either right is enough: administering the printer or the plain delete right.
    if ((object.access & (kPrinterAccessAdminister | kDelete)) == 0) {
        return Fail(kErrorAccessDenied);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    // A printer with queued jobs is kept; the queue has to be purged or to run empty first.
    if (!db.Jobs(object.printer).empty()) {
        return Fail(kErrorPrinterHasJobsQueued);
    }
    Record("DeletePrinter " + object.printer);
    const uint32_t error = db.DeletePrinter(object.printer);
    if (error != kErrorSuccess) {
        return Fail(error);
    }
    // Runs only after the delete has succeeded, so a failed delete leaves the user's default
    // printer alone. Its own failure is not reported, because the printer is already gone.
    MoveDefaultFrom(db, object.printer);
    return true;
}

bool DeletePrinterConnection(std::string_view name) {
    if (const uint32_t error = Gate("DeletePrinterConnection", name); error != kErrorSuccess) {
        return Fail(error);
    }
    std::string_view server;
    std::string_view printer;
    // Only the form of the name is checked. Unlike AddPrinterConnection, this does not ask the
    // other machine, so a connection can be removed when its server is no longer there.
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

// The key lies under the current user, so each user has a default printer of their own.
constexpr char kUserWindowsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char kDeviceValue[] = "Device";
// The port Windows names a connection's entry with.
constexpr char kConnectionPort[] = "Ne00:";

// The "Device" text of the printer: "<printer>,winspool,<port>".
std::string DeviceText(const PrinterInfo2& printer) {
    // A server name is set only for connections, whose entry carries the fixed port name instead
    // of the printer's own. A local printer "Laser" on LPT1: gives "Laser,winspool,LPT1:".
    const bool connection = !printer.serverName.empty();
    return printer.printerName + ",winspool," + (connection ? kConnectionPort : printer.portName);
}

// The local printers, then the connections, as EnumPrinters lists them.
std::vector<PrinterInfo2> PrintersAndConnections(const SpoolerDatabase& db) {
    std::vector<PrinterInfo2> all = db.Printers();
    for (PrinterInfo2& connection : db.Connections()) {
        all.push_back(std::move(connection));
    }
    return all;
}

// Returns the text before the first comma: "Laser,winspool,LPT1:" gives "Laser". Without a comma
// find returns npos and the whole text is the name. An empty result means that there is no
// default, also when the key cannot be opened. The printer is not checked for existence, so the
// name may belong to one that is gone.
std::string CurrentDefaultPrinter() {
    ConfigKey key;
    if (key.OpenPath(kHKeyCurrentUser, kUserWindowsKey, kKeyRead) != kErrorSuccess) {
        return {};
    }
    const std::string device = key.ReadText(kDeviceValue);
    return device.substr(0, device.find(','));
}

// When the deleted printer was the user's default, the first printer left (local printers, then
// connections) becomes the default, and with none left the user has no default printer. Windows
// NT 4.0 and 9x leave the entry naming the deleted printer.
void MoveDefaultFrom(const SpoolerDatabase& db, const std::string& deleted) {
    const MachineProfile profile = Machine::Local().Profile();
    // The comparison reads the registry as it stands, which still names the deleted printer at
    // this point. If the user's default is some other printer, nothing is changed.
    if (profile.platformId == kPlatformWin32Windows || profile.osMajor < 5 ||
        SpoolerDatabase::Fold(CurrentDefaultPrinter()) != SpoolerDatabase::Fold(deleted)) {
        return;
    }
    ConfigKey key;
    if (key.OpenPath(kHKeyCurrentUser, kUserWindowsKey, kKeyAllAccess) != kErrorSuccess) {
        return;
    }
    const std::vector<PrinterInfo2> left = PrintersAndConnections(db);
    if (left.empty()) {
        DeleteRegValue(key.Get(), kDeviceValue);
    } else {
        key.WriteText(kDeviceValue, DeviceText(left.front()));
    }
}

}  // namespace

// The size goes both ways: it brings the capacity and takes back the bytes needed, including the
// terminating zero, whether the call succeeds or the buffer is too small. For "Laser" that is 6,
// so a caller can pass a null buffer first and then call again with what *size says.
bool GetDefaultPrinter(char* buffer, uint32_t* size) {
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
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return Fail(kErrorInsufficientBuffer);
    }
    // copy writes no terminating zero, so it is added by hand; the size check above has reserved
    // room for it.
    name.copy(buffer, name.size());
    buffer[name.size()] = '\0';
    *size = needed;
    return true;
}

bool SetDefaultPrinter(const char* printerName) {
    // Null and an empty string mean the same: let the function pick a default.
    const std::string_view wanted = printerName != nullptr ? printerName : "";
    if (const uint32_t error = Gate("SetDefaultPrinter", wanted); error != kErrorSuccess) {
        return Fail(error);
    }
    SpoolerDatabase db;
    if (!db.Ok()) {
        return false;
    }
    const std::vector<PrinterInfo2> printers = PrintersAndConnections(db);
    const PrinterInfo2* chosen = nullptr;
    // Without a name, a default that still exists is kept, and having no printers at all is a
    // success that changes nothing. Only a missing or stale default is replaced, by the first
    // printer in list order.
    if (wanted.empty()) {
        const std::string current = SpoolerDatabase::Fold(CurrentDefaultPrinter());
        for (const PrinterInfo2& printer : printers) {
            if (SpoolerDatabase::Fold(printer.printerName) == current) {
                return true;
            }
        }
        if (printers.empty()) {
            return true;
        }
        chosen = &printers.front();
    } else {
        for (const PrinterInfo2& printer : printers) {
            // The null test keeps the first match, so a local printer wins over a connection of
            // the same name. The pointer refers into the printers list, which must not change
            // until the text has been written.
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
    // The key is created if missing, so a user who never had a default printer can get one.
    uint32_t error = key.CreatePath(kHKeyCurrentUser, kUserWindowsKey, kKeyAllAccess);
    if (error == kErrorSuccess) {
        Record("SetDefaultPrinter " + chosen->printerName);
        error = key.WriteText(kDeviceValue, DeviceText(*chosen));
    }
    return error == kErrorSuccess || Fail(error);
}

// Looks the printer up in the other machine's registry and stores a connection to it in the local
// database. An unknown machine, an unreadable printer list and an unknown printer all end in the
// same invalid name error.
bool AddPrinterConnection(std::string_view name) {
    if (const uint32_t error = Gate("AddPrinterConnection", name); error != kErrorSuccess) {
        return Fail(error);
    }
    std::string_view serverPart;
    std::string_view printerPart;
    if (!SplitConnectionName(name, &serverPart, &printerPart)) {
        return Fail(kErrorInvalidPrinterName);
    }
    const std::string server(serverPart);
    const std::string wanted = SpoolerDatabase::Fold(printerPart);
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
        // A printer key that cannot be opened is passed over, so one bad entry does not hide the
        // printers after it.
        if (key.Open(printers, printer, kKeyRead) != kErrorSuccess) {
            continue;
        }
        // The user may give either the printer's name or its share name. The connection is stored
        // under the key's name in both cases: for a printer "Office" shared as "Laser",
        // "\\S\Laser" stores "Office". The first match ends the search.
        if (SpoolerDatabase::Fold(printer) != wanted &&
            SpoolerDatabase::Fold(key.ReadText("Share Name")) != wanted) {
            continue;
        }
        SpoolerDatabase db;
        if (!db.Ok()) {
            return false;
        }
        Record("AddPrinterConnection " + std::string(name));
        const uint32_t error = db.WriteConnection(server, printer, key.ReadText("Printer Driver"));
        return error == kErrorSuccess || Fail(error);
    }
    return Fail(kErrorInvalidPrinterName);
}

namespace {

// The printer's data key of an open printer handle; the Windows error otherwise.
uint32_t OpenPrinterData(PrinterHandle handle, bool forWriting, ConfigKey* key) {
    PrinterObject object;
    // The callers return error codes, not a bool, so the error left by the failed lookup is
    // fetched and passed on.
    if (!LookupPrinter(handle, &object)) {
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
    // Only writing needs the administer right; reading works with any printer handle.
    if (forWriting && (object.access & kPrinterAccessAdminister) == 0) {
        return kErrorAccessDenied;
    }
    const std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                             object.printer + "\\PrinterDriverData";
    // Writing creates the data key on first use. Reading only opens it, so a printer that never
    // had data gives a path error, which GetPrinterData translates.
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
        // A printer without a data key is reported like a missing value, so callers need to know
        // only one "not there" error.
        return error == kErrorPathNotFound ? kErrorFileNotFound : error;
    }
    // The first query passes no buffer and only learns the length, so *needed is set even when the
    // data does not fit. A 12-byte value with size 8 sets *needed to 12 and returns
    // kErrorMoreData, as does a null buffer.
    uint32_t length = 0;
    if (const uint32_t error = QueryRegValue(key.Get(), valueName, type, nullptr, &length)) {
        return error;
    }
    *needed = length;
    if (data == nullptr || size < length) {
        return kErrorMoreData;
    }
    // The variable now carries the caller's capacity into the second query; *needed keeps the
    // length found by the first.
    length = size;
    return QueryRegValue(key.Get(), valueName, type, data, &length);
}

// Handles three kinds of change: level 0 runs a command on the queue, level 2 replaces the
// printer's record, and level 7 changes its published state. All need a handle with the administer
// right. The info pointer is read as the structure of the given level, so the two must match.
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
    // Level 0 must come without a structure and the other levels must bring one. Comparing the two
    // conditions catches both mismatches at once.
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
    if (level == 7) {
        const uint32_t action = static_cast<const PrinterInfo7*>(info)->action;
        uint32_t attributes = printer.attributes;
        if (action == kDsPrintPublish) {
            attributes |= kPrinterAttributePublished;
        } else if (action == kDsPrintUnpublish) {
            // Unpublishing a printer that is not published still succeeds. An update is accepted
            // only for a published printer and writes the record back with the same attributes.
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
        if (command != 0) {
            return Fail(kErrorInvalidParameter);
        }
        // The caller's record replaces the stored one as a whole, so a caller who wants to change
        // one field should start from what GetPrinter returned. The name is put back because open
        // handles find the printer by it; this call cannot rename a printer.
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
    switch (command) {
        case kPrinterControlPause:
            // Pausing has two parts, the status bit in the printer's record and the paused state
            // of the queue. Both are set here and both are undone by resume; other status bits are
            // kept.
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
        // An unknown command leaves before the commit, so nothing is saved for it.
        default:
            return Fail(kErrorInvalidParameter);
    }
    // The commit follows each of the three commands, purge included. If it fails, the status read
    // at the start is written back, which takes a changed paused bit back with it.
    if (const uint32_t saveError = db.Commit(); saveError != kErrorSuccess) {
        // The queue did not change: neither does the printer's status.
        db.SetPrinterStatus(printer.printerName, printer.status);
        return Fail(saveError);
    }
    // Reached when the queue was saved; an error from writing the status bit is reported only now.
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
    // firstJob counts from 0: in a queue of 5, firstJob 1 and count 2 list the entries 1 and 2.
    // The sum is taken in 64 bits because callers may pass the largest count to mean all jobs: 1 +
    // 0xFFFFFFFF would wrap to 0 in 32 bits and list nothing. A firstJob past the end gives an
    // empty list.
    for (uint64_t i = firstJob; i < queue.size() && i < uint64_t{firstJob} + count; ++i) {
        const SpoolerDatabase::Job& job = queue[i];
        JobInfo1 info;
        info.jobId = job.id;
        info.printerName = object.printer;
        info.machineName = "\\\\" + Machine::Local().Profile().computerName;
        info.userName = job.userName;
        info.document = job.document;
        // The data type and the priority are the same for every job, as they are not taken from
        // the queue entry.
        info.datatype = "RAW";
        info.status = job.status;
        info.priority = 1;
        // Positions count from 1 over the whole queue, not over the part listed, so the entry at
        // index 1 has position 2 even when it comes first in the result.
        info.position = static_cast<uint32_t>(i + 1);
        info.totalPages = job.totalPages;
        info.submitted = job.submitted;
        found.push_back(std::move(info));
    }
    return Deliver(std::move(found), JobBytes, false, jobs, bufferSize, needed, returned);
}

}  // namespace platform
