/*
 * Keeps the spooler's configuration in the registry and its print queue in a state file under the
 * machine's root. Printers, connections, monitors, ports, drivers and print processors are read
 * from and written to registry keys on each call, with nothing cached here. Jobs, paused queues
 * and the next job id live in memory instead: the constructor takes the lock and loads them, later
 * calls change them and set changed_, and Commit hands them to the state file. The two halves meet
 * where a printer is read, since its job count comes from the queue. Names are matched without
 * regard to case through Fold, and the queue stores printer names already folded.
 */
#include "platform/SpoolerDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MachineImage.h"
#include "platform/StateFile.h"
#include "platform/SystemFolders.h"

namespace platform {

namespace {

constexpr char kFolder[] = "spooler";
constexpr const char* kPrintersKey = kPrintersKeyPath;
constexpr const char* kMonitorsKey = kPrintMonitorsKeyPath;
constexpr const char* kEnvironmentsKey = kPrintEnvironmentsKeyPath;
constexpr char kProcessorsKey[] = "Print Processors";
constexpr char kConnectionsKey[] = "Printers\\Connections";
// Upper case because Ports compares it with a folded DLL name.
constexpr char kTcpMonitorDll[] = "TCPMON.DLL";

// Texts of the state file hold no tab and no line break.
std::string Flatten(std::string text) {
    for (char& c : text) {
        // A tab would shift the fields after it and a line break would cut the record in two, so
        // each becomes one blank: "a\tb" is saved as "a b".
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// Returns at least one field, even for an empty line, so Load can look at the first field without
// a size check. Empty fields are kept: "J", tab, tab, "5" gives "J", "" and "5", which keeps field
// positions fixed.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // With no further tab, the count computed from npos is still larger than what remains, and
        // substr cuts it off at the end of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

bool ToNumber(const std::string& text, uint64_t* value) {
    std::istringstream in(text);
    // The end-of-input test refuses text with anything after the number, such as "12x"; empty text
    // fails at the extraction.
    return static_cast<bool>(in >> *value) && in.eof();
}

// Builds a fresh record and replaces *info as a whole, so nothing from an earlier use of *info
// survives. The name comes from the caller, who passes the key's own name, and not from the "Name"
// value. The job count is not in the registry; callers fill it in from Jobs.
void ReadPrinterKey(const ConfigKey& key, const std::string& name, PrinterInfo2* info) {
    PrinterInfo2 read;
    read.printerName = name;
    read.shareName = key.ReadText("Share Name");
    read.portName = key.ReadText("Port");
    read.driverName = key.ReadText("Printer Driver");
    read.comment = key.ReadText("Description");
    read.location = key.ReadText("Location");
    read.sepFile = key.ReadText("Separator File");
    read.printProcessor = key.ReadText("Print Processor");
    read.datatype = key.ReadText("Datatype");
    read.parameters = key.ReadText("Parameters");
    key.ReadDword("Attributes", &read.attributes);
    key.ReadDword("Priority", &read.priority);
    key.ReadDword("Default Priority", &read.defaultPriority);
    key.ReadDword("StartTime", &read.startTime);
    key.ReadDword("UntilTime", &read.untilTime);
    key.ReadDword("Status", &read.status);
    *info = std::move(read);
}

// Name and environment come from the caller because they are parts of the key's path, not values
// inside the key.
void ReadDriverKey(const ConfigKey& key, const std::string& name, const std::string& environment,
                   DriverInfo6* info) {
    DriverInfo6 read;
    read.name = name;
    read.environment = environment;
    key.ReadDword("Version", &read.version);
    read.driverPath = key.ReadText("Driver");
    read.dataFile = key.ReadText("Data File");
    read.configFile = key.ReadText("Configuration File");
    read.helpFile = key.ReadText("Help File");
    read.dependentFiles = key.ReadMultiText("Dependent Files");
    read.monitorName = key.ReadText("Monitor");
    read.defaultDataType = key.ReadText("Datatype");
    read.previousNames = key.ReadMultiText("Previous Names");
    // Both numbers are stored as eight raw bytes, so they share one loop that pairs the value name
    // with the field it fills.
    for (const auto& [value, field] :
         {std::pair{"DriverDate", &read.driverDate}, {"DriverVersion", &read.driverVersion}}) {
        uint64_t number = 0;
        // Holds the buffer's capacity on the way in and the stored length on the way out; a value
        // of any other length than 8 leaves the field at its default.
        uint32_t size = sizeof number;
        uint8_t bytes[8] = {};
        if (QueryRegValue(key.Get(), value, nullptr, bytes, &size) == kErrorSuccess && size == 8) {
            // The lowest byte is stored first, so the loop starts from the highest: stored bytes
            // 34 12 followed by six zeros give 0x1234. WriteQword lays them out the same way.
            for (int i = 7; i >= 0; --i) {
                number = number << 8 | bytes[i];
            }
            *field = number;
        }
    }
    read.mfgName = key.ReadText("Manufacturer");
    read.oemUrl = key.ReadText("OEM Url");
    read.hardwareId = key.ReadText("HardwareID");
    read.provider = key.ReadText("Provider");
    *info = std::move(read);
}

// The item whose name member equals name ignoring case; false when there is none.
template <typename T>
bool FindNamed(std::vector<T> items, std::string T::*member, std::string_view name, T* out) {
    const std::string folded = SpoolerDatabase::Fold(name);
    // The list was passed by value, so the match can be moved out of it. The first match wins, and
    // *out stays untouched when nothing matches.
    for (T& item : items) {
        if (SpoolerDatabase::Fold(item.*member) == folded) {
            *out = std::move(item);
            return true;
        }
    }
    return false;
}

// Stores the lowest byte first whatever the byte order of the host: 0x1234 becomes 34 12 and six
// zeros. ReadDriverKey depends on this layout and on the length of 8.
uint32_t WriteQword(const ConfigKey& key, std::string_view name, uint64_t value) {
    uint8_t bytes[8];
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(value);
        value >>= 8;
    }
    return SetRegValue(key.Get(), name, kRegBinary, bytes, 8);
}

}  // namespace

// The lock's path is built from root_, so root_ must be declared before lock_ in the class. The
// state is read only once the lock is held; a constructor cannot return an error, so failures are
// left in the last error.
SpoolerDatabase::SpoolerDatabase()
    : root_(Machine::Local().Root()), lock_(root_ / kFolder / "lock") {
    if (!lock_.Ok()) {
        SetLastError(kErrorRpcServerUnavailable);
        return;
    }
    loaded_ = Load();
    if (!loaded_) {
        SetLastError(kErrorInternalError);
    }
}

// The one rule for comparing names in this class. Jobs and paused queues are saved under its
// result, so a change here would stop saved entries from matching their printers.
std::string SpoolerDatabase::Fold(std::string_view name) {
    return AsciiUpper(name);
}

// Rebuilds the queue from the text that Text writes, one record per line. A line whose tag, field
// count or numbers do not fit is skipped without an error; false means that the state could not be
// loaded, and the queue is then empty.
bool SpoolerDatabase::Load() {
    // Everything is reset first because Commit passes this method on as its way to reload, so it
    // may run on an object that already holds jobs. The id 2 applies when the text has no "N"
    // line.
    nextJobId_ = 2;
    pausedAt_.clear();
    jobs_.clear();
    std::string text;
    if (!StateFile::Load(root_ / kFolder / "state", &text)) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        uint64_t n[5] = {};
        if (f[0] == "N" && f.size() == 2 && ToNumber(f[1], &n[0])) {
            nextJobId_ = static_cast<uint32_t>(n[0]);
        } else if (f[0] == "Q" && f.size() == 3 && ToNumber(f[2], &n[0])) {
            // The name was folded before it was saved, so it serves as the map key as it stands.
            pausedAt_[f[1]] = n[0];
        } else if (f[0] == "J" && (f.size() == 9 || f.size() == 11) && ToNumber(f[1], &n[0]) &&
                   ToNumber(f[3], &n[1]) && ToNumber(f[4], &n[2]) && ToNumber(f[5], &n[3]) &&
                   ToNumber(f[6], &n[4])) {
            // Field order: tag, id, printer, status, pages, pause delay, submission time, user,
            // document, then optionally paper size and print quality. Any change here must be
            // matched in Text.
            Job job;
            job.id = static_cast<uint32_t>(n[0]);
            job.printer = f[2];
            job.status = static_cast<uint32_t>(n[1]);
            job.totalPages = static_cast<uint32_t>(n[2]);
            job.pauseDelayMs = static_cast<uint32_t>(n[3]);
            job.submitted = static_cast<std::time_t>(n[4]);
            job.userName = f[7];
            job.document = f[8];
            // A record of 9 fields lacks the last two, which then keep the defaults of Job.
            if (f.size() == 11) {
                // These two are signed, so they go through strtol, which keeps a minus sign;
                // ToNumber yields unsigned values. Text that is no number gives 0 and does not
                // reject the record.
                job.paperSize = static_cast<int32_t>(std::strtol(f[9].c_str(), nullptr, 10));
                job.printQuality = static_cast<int32_t>(std::strtol(f[10].c_str(), nullptr, 10));
            }
            jobs_.push_back(std::move(job));
        }
    }
    return true;
}

// The counterpart of Load. A job comes out as 11 fields, also when it was read from a record of 9.
// User and document are free text and pass through Flatten, as a tab in them would change the
// field count and make Load drop the job.
std::string SpoolerDatabase::Text() const {
    std::ostringstream out;
    out << "N\t" << nextJobId_ << '\n';
    for (const auto& [printer, tick] : pausedAt_) {
        out << "Q\t" << printer << '\t' << tick << '\n';
    }
    for (const Job& job : jobs_) {
        out << "J\t" << job.id << '\t' << job.printer << '\t' << job.status << '\t'
            << job.totalPages << '\t' << job.pauseDelayMs << '\t'
            << static_cast<uint64_t>(job.submitted) << '\t' << Flatten(job.userName) << '\t'
            << Flatten(job.document) << '\t' << job.paperSize << '\t' << job.printQuality << '\n';
    }
    return out.str();
}

// Covers the queue alone; registry writes do not wait for it. StateFile::Commit gets the address
// of changed_ together with one callback that builds the text and one that reloads the members
// from the file.
uint32_t SpoolerDatabase::Commit() {
    return StateFile::Commit(
        root_ / kFolder / "state", &changed_, [this] { return Text(); }, [this] { Load(); });
}

// Walks the subkeys and compares folded names, so the record carries the spelling of the key and
// not that of the caller. DeletePrinter relies on this.
uint32_t SpoolerDatabase::ReadPrinter(std::string_view name, PrinterInfo2* info) const {
    ConfigKey printers;
    const uint32_t error = printers.OpenMachinePath("", kPrintersKey, kKeyRead);
    // Without the parent key there are no printers, so the answer is the same as for an unknown
    // name.
    if (error == kErrorFileNotFound) {
        return kErrorInvalidPrinterName;
    }
    if (error != kErrorSuccess) {
        return error;
    }
    const std::string folded = Fold(name);
    for (const std::string& keyName : printers.SubKeyNames()) {
        if (Fold(keyName) != folded) {
            continue;
        }
        ConfigKey key;
        if (key.Open(printers, keyName, kKeyRead) != kErrorSuccess) {
            // A matching key that cannot be opened is reported as an invalid printer name too.
            break;
        }
        ReadPrinterKey(key, keyName, info);
        info->jobs = static_cast<uint32_t>(Jobs(keyName).size());
        return kErrorSuccess;
    }
    return kErrorInvalidPrinterName;
}

// Leaves out printers whose key cannot be opened. A parent key that fails to open gives an empty
// list, which a caller cannot tell from having no printers.
std::vector<PrinterInfo2> SpoolerDatabase::Printers() const {
    std::vector<PrinterInfo2> all;
    ConfigKey printers;
    if (printers.OpenMachinePath("", kPrintersKey, kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& keyName : printers.SubKeyNames()) {
        ConfigKey key;
        if (key.Open(printers, keyName, kKeyRead) != kErrorSuccess) {
            continue;
        }
        PrinterInfo2 info;
        ReadPrinterKey(key, keyName, &info);
        info.jobs = static_cast<uint32_t>(Jobs(keyName).size());
        all.push_back(std::move(info));
    }
    return all;
}

// Creates the printer or overwrites the values of an existing one. The job count is not saved, as
// it is counted anew at each read.
uint32_t SpoolerDatabase::WritePrinter(const PrinterInfo2& info) {
    ConfigKey printers;
    uint32_t error = printers.CreateMachinePath("", kPrintersKey, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    ConfigKey key;
    error = key.Create(printers, info.printerName, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    // The whole list is evaluated before FirstError runs, so a failed write does not stop the
    // later ones; a failure can leave the key partly updated.
    return FirstError({
        key.WriteText("Name", info.printerName),
        key.WriteText("Share Name", info.shareName),
        key.WriteText("Port", info.portName),
        key.WriteText("Printer Driver", info.driverName),
        key.WriteText("Description", info.comment),
        key.WriteText("Location", info.location),
        key.WriteText("Separator File", info.sepFile),
        key.WriteText("Print Processor", info.printProcessor),
        key.WriteText("Datatype", info.datatype),
        key.WriteText("Parameters", info.parameters),
        key.WriteDword("Attributes", info.attributes),
        key.WriteDword("Priority", info.priority),
        key.WriteDword("Default Priority", info.defaultPriority),
        key.WriteDword("StartTime", info.startTime),
        key.WriteDword("UntilTime", info.untilTime),
        key.WriteDword("Status", info.status),
    });
}

// Opens the key instead of creating it, so setting the status of a missing printer fails and does
// not leave behind a key with nothing but a status. Read access to the parent is enough because
// the write goes to the printer's own key.
uint32_t SpoolerDatabase::SetPrinterStatus(const std::string& name, uint32_t status) {
    ConfigKey printers;
    uint32_t error = printers.OpenMachinePath("", kPrintersKey, kKeyRead);
    if (error != kErrorSuccess) {
        return error;
    }
    ConfigKey key;
    error = key.Open(printers, name, kKeyAllAccess);
    return error != kErrorSuccess ? error : key.WriteDword("Status", status);
}

// Network printers of the current user. The key name itself carries server and printer; names that
// do not follow the pattern are passed over.
std::vector<PrinterInfo2> SpoolerDatabase::Connections() const {
    std::vector<PrinterInfo2> all;
    ConfigKey connections;
    if (connections.OpenPath(kHKeyCurrentUser, kConnectionsKey, kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& keyName : connections.SubKeyNames()) {
        // ",,<server>,<printer>"
        if (!keyName.starts_with(",,")) {
            continue;
        }
        // The search starts behind the two leading commas. Only the next comma separates, so
        // further commas stay in the printer's name.
        const size_t comma = keyName.find(',', 2);
        if (comma == std::string::npos) {
            continue;
        }
        ConfigKey key;
        if (key.Open(connections, keyName, kKeyRead) != kErrorSuccess) {
            continue;
        }
        PrinterInfo2 info;
        // For ",,srv,Laser" the comma is at 5, so the server is the 3 characters from 2, giving
        // "\\srv", and the printer's name becomes "\\srv\Laser".
        info.serverName = "\\\\" + keyName.substr(2, comma - 2);
        info.printerName = info.serverName + "\\" + keyName.substr(comma + 1);
        info.driverName = key.ReadText("Printer Driver");
        info.attributes = kPrinterAttributeNetwork;
        all.push_back(std::move(info));
    }
    return all;
}

// Reading the printer first turns an unknown name into its error and gives the key's real spelling
// for the deletion. Queued jobs and a pause entry stay; PurgeJobs and SetPaused deal with those.
uint32_t SpoolerDatabase::DeletePrinter(const std::string& name) {
    PrinterInfo2 info;
    if (const uint32_t error = ReadPrinter(name, &info); error != kErrorSuccess) {
        return error;
    }
    ConfigKey printers;
    const uint32_t error = printers.OpenMachinePath("", kPrintersKey, kKeyAllAccess);
    return error == kErrorSuccess ? printers.DeleteTree(info.printerName) : error;
}

// The server is given without leading backslashes, as in the key name. Opening the connection
// first lets a missing one be reported as an invalid printer name.
uint32_t SpoolerDatabase::DeleteConnection(std::string_view server, std::string_view printer) {
    ConfigKey connections;
    if (connections.OpenPath(kHKeyCurrentUser, kConnectionsKey, kKeyAllAccess) != kErrorSuccess) {
        return kErrorInvalidPrinterName;
    }
    const std::string name = ",," + std::string(server) + "," + std::string(printer);
    ConfigKey key;
    if (key.Open(connections, name, kKeyRead) != kErrorSuccess) {
        return kErrorInvalidPrinterName;
    }
    return connections.DeleteTree(name);
}

uint32_t SpoolerDatabase::WriteConnection(std::string_view server, std::string_view printer,
                                          std::string_view driverName) {
    ConfigKey key;
    // The literal adds one backslash and two commas, so "srv" and "Laser" give
    // "Printers\Connections\,,srv,Laser", the form that Connections takes apart. The server must
    // come without its backslashes.
    const std::string path =
        std::string(kConnectionsKey) + "\\,," + std::string(server) + "," + std::string(printer);
    uint32_t error = key.CreatePath(kHKeyCurrentUser, path, kKeyAllAccess);
    if (error == kErrorSuccess) {
        error = key.WriteText("Server", "\\\\" + std::string(server));
    }
    if (error == kErrorSuccess) {
        error = key.WriteText("Provider", "win32spl.dll");
    }
    return error == kErrorSuccess ? key.WriteText("Printer Driver", std::string(driverName))
                                  : error;
}

// The environment is not stored with a monitor, so the local one is filled in for each entry.
std::vector<MonitorInfo2> SpoolerDatabase::Monitors() const {
    std::vector<MonitorInfo2> all;
    ConfigKey monitors;
    if (monitors.OpenMachinePath("", kMonitorsKey, kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& keyName : monitors.SubKeyNames()) {
        ConfigKey key;
        if (key.Open(monitors, keyName, kKeyRead) != kErrorSuccess) {
            continue;
        }
        all.push_back({keyName, LocalPrintEnvironment(), key.ReadText("Driver")});
    }
    return all;
}

bool SpoolerDatabase::FindMonitor(std::string_view name, MonitorInfo2* monitor) const {
    return FindNamed(Monitors(), &MonitorInfo2::name, name, monitor);
}

// Stores just the DLL under the monitor's name. The environment in the argument is not saved,
// since Monitors supplies it.
uint32_t SpoolerDatabase::WriteMonitor(const MonitorInfo2& monitor) {
    ConfigKey monitors;
    uint32_t error = monitors.CreateMachinePath("", kMonitorsKey, kKeyAllAccess);
    ConfigKey key;
    if (error == kErrorSuccess) {
        error = key.Create(monitors, monitor.name, kKeyAllAccess);
    }
    return error == kErrorSuccess ? key.WriteText("Driver", monitor.dllName) : error;
}

// The monitor's ports are kept in a key below its own, so they go with it. Whether a printer still
// uses one of them is not checked here.
uint32_t SpoolerDatabase::DeleteMonitor(const std::string& name) {
    ConfigKey monitors;
    const uint32_t error = monitors.OpenMachinePath("", kMonitorsKey, kKeyAllAccess);
    return error == kErrorSuccess ? monitors.DeleteTree(name) : error;
}

// A port is a value in the "Ports" key of its monitor: the value's name is the port's name, and
// its content is not read. Monitors without such a key add nothing.
std::vector<PortInfo2> SpoolerDatabase::Ports() const {
    std::vector<PortInfo2> all;
    ConfigKey monitors;
    if (monitors.OpenMachinePath("", kMonitorsKey, kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const MonitorInfo2& monitor : Monitors()) {
        ConfigKey ports;
        if (ports.Open(monitors, monitor.name + "\\Ports", kKeyRead) != kErrorSuccess) {
            continue;
        }
        // Ports of this monitor are listed with the DLL name where others have the monitor's name.
        // Folding makes "tcpmon.dll" match as well.
        const bool tcp = Fold(monitor.dllName) == kTcpMonitorDll;
        for (const std::string& port : ports.ValueNames()) {
            all.push_back({port, tcp ? std::string(kTcpMonitorDll) : monitor.name, monitor.name,
                           kPortTypeWrite});
        }
    }
    return all;
}

bool SpoolerDatabase::FindPort(std::string_view name, PortInfo2* port) const {
    return FindNamed(Ports(), &PortInfo2::portName, name, port);
}

// A port has up to two parts: a value that makes it show up in Ports, and a key of the same name
// for its settings. The value is written first, and without settings no key is made, so a plain
// port may have a backslash in its name.
uint32_t SpoolerDatabase::WritePort(const std::string& monitor, const std::string& port,
                                    const std::vector<PortValue>& values) {
    ConfigKey ports;
    uint32_t error = ports.CreateMachinePath(
        "", std::string(kMonitorsKey) + "\\" + monitor + "\\Ports", kKeyAllAccess);
    if (error == kErrorSuccess) {
        error = ports.WriteText(port, "");
    }
    if (error != kErrorSuccess || values.empty()) {
        return error;
    }
    // A port's configuration: a key of its name (such ports have no backslash in their name).
    ConfigKey key;
    error = key.Create(ports, port, kKeyAllAccess);
    for (const PortValue& value : values) {
        // Also covers a failed Create: after the first error the remaining settings are skipped
        // and that error is returned.
        if (error == kErrorSuccess) {
            error = value.isNumber ? key.WriteDword(value.name, value.number)
                                   : key.WriteText(value.name, value.text);
        }
    }
    return error;
}

uint32_t SpoolerDatabase::DeletePort(const std::string& monitor, const std::string& port) {
    ConfigKey ports;
    const uint32_t error = ports.OpenMachinePath(
        "", std::string(kMonitorsKey) + "\\" + monitor + "\\Ports", kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    // In a key path a backslash separates levels, so such a name would point at a nested key and
    // not at this port's settings.
    if (port.find('\\') == std::string::npos) {
        // The result is dropped because a port without settings has no key to delete; the value's
        // deletion decides the outcome.
        ports.DeleteTree(port);
    }
    return DeleteRegValue(ports.Get(), port);
}

// A printer may name several ports separated by commas. "LPT1:, COM1:" is split into "LPT1:" and "
// COM1:", and trimming the blank makes the second match "COM1:".
bool SpoolerDatabase::PortInUse(std::string_view port) const {
    const std::string folded = Fold(port);
    for (const PrinterInfo2& printer : Printers()) {
        size_t start = 0;
        for (;;) {
            const size_t comma = printer.portName.find(',', start);
            // As in SplitTabs, the last part has no comma behind it and substr stops at the end of
            // the text.
            std::string name = printer.portName.substr(start, comma - start);
            while (!name.empty() && name.front() == ' ') {
                name.erase(0, 1);
            }
            while (!name.empty() && name.back() == ' ') {
                name.pop_back();
            }
            if (Fold(name) == folded) {
                return true;
            }
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
    return false;
}

// Drivers lie two levels down, first by version and then by name, so a name present under several
// versions is returned once for each.
std::vector<DriverInfo6> SpoolerDatabase::Drivers(const std::string& environment) const {
    std::vector<DriverInfo6> all;
    ConfigKey drivers;
    if (drivers.OpenMachinePath("",
                                std::string(kEnvironmentsKey) + "\\" + environment + "\\Drivers",
                                kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& versionKey : drivers.SubKeyNames()) {
        ConfigKey version;
        if (version.Open(drivers, versionKey, kKeyRead) != kErrorSuccess) {
            continue;
        }
        for (const std::string& name : version.SubKeyNames()) {
            ConfigKey key;
            if (key.Open(version, name, kKeyRead) != kErrorSuccess) {
                continue;
            }
            DriverInfo6 info;
            ReadDriverKey(key, name, environment, &info);
            all.push_back(std::move(info));
        }
    }
    return all;
}

// Deletes the name under every version key that can be opened. The result starts as unknown driver
// and turns to success with the first deletion. An error returns at once, and deletions made
// before it are not undone.
uint32_t SpoolerDatabase::DeleteDriver(const std::string& environment, const std::string& name) {
    ConfigKey drivers;
    if (drivers.OpenMachinePath("",
                                std::string(kEnvironmentsKey) + "\\" + environment + "\\Drivers",
                                kKeyAllAccess) != kErrorSuccess) {
        return kErrorUnknownPrinterDriver;
    }
    uint32_t result = kErrorUnknownPrinterDriver;
    for (const std::string& versionKey : drivers.SubKeyNames()) {
        ConfigKey version;
        if (version.Open(drivers, versionKey, kKeyAllAccess) != kErrorSuccess) {
            continue;
        }
        for (const std::string& driver : version.SubKeyNames()) {
            if (Fold(driver) != Fold(name)) {
                continue;
            }
            const uint32_t error = version.DeleteTree(driver);
            if (error != kErrorSuccess) {
                return error;
            }
            result = kErrorSuccess;
        }
    }
    return result;
}

uint32_t SpoolerDatabase::WriteDriver(const DriverInfo6& info) {
    ConfigKey key;
    // Version 3 of "Laser" goes to "Drivers\Version-3\Laser" below its environment. Another
    // version gets a key of its own, while the same version and name overwrite the existing
    // values.
    uint32_t error = key.CreateMachinePath("",
                                           std::string(kEnvironmentsKey) + "\\" + info.environment +
                                               "\\Drivers\\Version-" +
                                               std::to_string(info.version) + "\\" + info.name,
                                           kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    return FirstError({
        key.WriteDword("Version", info.version),
        key.WriteText("Driver", info.driverPath),
        key.WriteText("Data File", info.dataFile),
        key.WriteText("Configuration File", info.configFile),
        key.WriteText("Help File", info.helpFile),
        key.WriteMultiText("Dependent Files", info.dependentFiles),
        key.WriteText("Monitor", info.monitorName),
        key.WriteText("Datatype", info.defaultDataType),
        key.WriteMultiText("Previous Names", info.previousNames),
        WriteQword(key, "DriverDate", info.driverDate),
        WriteQword(key, "DriverVersion", info.driverVersion),
        key.WriteText("Manufacturer", info.mfgName),
        key.WriteText("OEM Url", info.oemUrl),
        key.WriteText("HardwareID", info.hardwareId),
        key.WriteText("Provider", info.provider),
    });
}

std::vector<SpoolerDatabase::PrintProcessor> SpoolerDatabase::PrintProcessors(
    const std::string& environment) const {
    std::vector<PrintProcessor> all;
    ConfigKey processors;
    if (processors.OpenMachinePath(
            "", std::string(kEnvironmentsKey) + "\\" + environment + "\\" + kProcessorsKey,
            kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& name : processors.SubKeyNames()) {
        ConfigKey key;
        // InstalledPrintProcessors adds the system processor itself, so a key of that name would
        // make it appear twice.
        if (Fold(name) == Fold(kSystemPrintProcessor) ||
            key.Open(processors, name, kKeyRead) != kErrorSuccess) {
            continue;
        }
        all.push_back({name, key.ReadText("Driver")});
    }
    return all;
}

// The system processor needs no registry key and comes first; the rest are those registered for
// the local environment. FindPrintProcessor searches this list, so it finds the system processor
// too.
std::vector<SpoolerDatabase::PrintProcessor> SpoolerDatabase::InstalledPrintProcessors() const {
    std::vector<PrintProcessor> all = {{kSystemPrintProcessor, "winprint.dll"}};
    for (PrintProcessor& processor : PrintProcessors(LocalPrintEnvironment())) {
        all.push_back(std::move(processor));
    }
    return all;
}

bool SpoolerDatabase::FindPrintProcessor(std::string_view name, PrintProcessor* processor) const {
    return FindNamed(InstalledPrintProcessors(), &PrintProcessor::name, name, processor);
}

uint32_t SpoolerDatabase::WritePrintProcessor(const std::string& environment,
                                              const PrintProcessor& processor) {
    ConfigKey key;
    const uint32_t error =
        key.CreateMachinePath("",
                              std::string(kEnvironmentsKey) + "\\" + environment + "\\" +
                                  kProcessorsKey + "\\" + processor.name,
                              kKeyAllAccess);
    return error == kErrorSuccess ? key.WriteText("Driver", processor.dllName) : error;
}

// Deletes by the key's own spelling after a match that ignores case. A processor with no key gives
// the unknown processor error, as does a parent key that cannot be opened.
uint32_t SpoolerDatabase::DeletePrintProcessor(const std::string& environment,
                                               const std::string& name) {
    ConfigKey processors;
    if (processors.OpenMachinePath(
            "", std::string(kEnvironmentsKey) + "\\" + environment + "\\" + kProcessorsKey,
            kKeyAllAccess) != kErrorSuccess) {
        return kErrorUnknownPrintProcessor;
    }
    for (const std::string& key : processors.SubKeyNames()) {
        if (Fold(key) == Fold(name)) {
            return processors.DeleteTree(key);
        }
    }
    return kErrorUnknownPrintProcessor;
}

void SpoolerDatabase::SetPaused(const std::string& printer, bool paused) {
    const std::string folded = Fold(printer);
    if (paused) {
        // A queue paused again keeps the tick of its first pause.
        changed_ = pausedAt_.emplace(folded, Clock::TickCount()).second || changed_;
    } else {
        changed_ = pausedAt_.erase(folded) != 0 || changed_;
    }
}

// Returns copies. The paused bit is worked out at each call and not stored in jobs_, so lifting
// the pause takes effect without touching any job.
std::vector<SpoolerDatabase::Job> SpoolerDatabase::Jobs(const std::string& printer) const {
    const std::string folded = Fold(printer);
    const auto paused = pausedAt_.find(folded);
    const uint64_t now = Clock::TickCount();
    std::vector<Job> jobs;
    for (const Job& job : jobs_) {
        // AddJob stored the printer's name folded, so it can be compared directly.
        if (job.printer != folded) {
            continue;
        }
        Job shown = job;
        // A job shows as paused once its own delay has passed since the queue was paused: with a
        // pause at tick 1000 and a delay of 500 it is unchanged at 1400 and paused from 1500 on.
        // The ticks are unsigned and come from the saved state, so the test now >= paused->second
        // keeps the subtraction from wrapping when the saved tick is the larger one.
        if (paused != pausedAt_.end() && job.pauseDelayMs != kJobNeverPauses &&
            now >= paused->second && now - paused->second >= job.pauseDelayMs) {
            shown.status |= kJobStatusPaused;
        }
        jobs.push_back(std::move(shown));
    }
    return jobs;
}

// Overwrites any id and printer name set by the caller and returns the new id. The job reaches the
// state file with the next Commit.
uint32_t SpoolerDatabase::AddJob(const std::string& printer, Job job) {
    job.id = nextJobId_++;
    job.printer = Fold(printer);
    jobs_.push_back(std::move(job));
    changed_ = true;
    // job was moved from, so the id is read from the stored entry.
    return jobs_.back().id;
}

// Page files are removed before the entries, because their names are made from the id and page
// count held there. The files go at once, while the removal of the jobs still needs a Commit.
void SpoolerDatabase::PurgeJobs(const std::string& printer) {
    const std::string folded = Fold(printer);
    const auto purged = [&folded](const Job& job) { return job.printer == folded; };
    for (const Job& job : jobs_) {
        if (!purged(job)) {
            continue;
        }
        // Pages count from 1: job 7 with 2 pages has the files 7-1.png and 7-2.png.
        for (uint32_t page = 1; page <= job.totalPages; ++page) {
            // A page file that is missing or cannot be removed does not stop the purge.
            std::error_code ignored;
            std::filesystem::remove(HostPath(PageFile(job.id, page)), ignored);
        }
    }
    if (std::erase_if(jobs_, purged) != 0) {
        changed_ = true;
    }
}

// Gives a Windows-style path, so it must go through HostPath before file system calls, as
// PurgeJobs does. Page 3 of job 12 is "12-3.png" in the spool folder.
std::string SpoolerDatabase::PageFile(uint32_t jobId, uint32_t page) {
    return GetSystemDirectory() + "\\spool\\PRINTERS\\" + std::to_string(jobId) + "-" +
           std::to_string(page) + ".png";
}

}  // namespace platform
