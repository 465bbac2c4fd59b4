/*
 * Collects the state of the local machine as sorted maps from item name to content, one map per
 * section, writes them as text, reads that text back and lists what differs between two of them.
 * Take runs the Add helpers over the drives, the registry, the services and the spooler. The
 * registry is held twice, as export text and as items, and both Take and Parse derive the items
 * from the text through AddRegistry, so a parsed snapshot compares like a taken one. The helpers
 * report failure by returning false with a message, and Take and Parse fill a local snapshot that
 * reaches the caller only when it is complete.
 */
#include "platform/MachineSnapshot.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryTree.h"
#include "platform/ServiceDatabase.h"
#include "platform/SpoolerDatabase.h"

namespace platform {

namespace {

// Parse compares the first line with this text exactly, so changing it makes stored snapshots
// unreadable.
constexpr std::string_view kHeader = "Vantrel machine snapshot 1";
constexpr std::string_view kRegistryHeader = "Windows Registry Editor Version 5.00";
constexpr char kFiles[] = "files";
constexpr char kRegistry[] = "registry";
constexpr char kServices[] = "services";
constexpr char kPrinters[] = "printers";
constexpr char kDrivers[] = "drivers";
constexpr char kPorts[] = "ports";
constexpr char kMonitors[] = "monitors";

// The printer environments whose drivers a snapshot lists.
constexpr const char* kEnvironments[] = {"Windows 4.0", "Windows NT x86", "Windows x64"};

// A field of an item line: control characters (tab and line breaks among them) as \xNN.
std::string Field(std::string_view text) {
    // The backslash itself is not escaped, which keeps Windows paths readable. Nothing turns \xNN
    // back into a character: Parse keeps the escaped form, and that is also the form Take stores,
    // so the two compare equal.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control characters; the cast keeps such bytes, UTF-8 among them, as they are.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// An item name of an item line: a Field whose leading "=" is written as \x3d, so that no name
// reads as a section line.
std::string Name(std::string_view text) {
    std::string name = Field(text);
    // A name "=== x" becomes "\x3d== x", which Parse cannot take for a section line.
    if (!name.empty() && name.front() == '=') {
        name.replace(0, 1, "\\x3d");
    }
    return name;
}

std::string Hex(uint64_t number) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(number));
    return text;
}

// The fields joined by tabs, each escaped; empty fields and "name=" fields without a value are
// left out.
std::string Fields(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& field : fields) {
        if (field.empty() || field.back() == '=') {
            continue;
        }
        // The separator is added outside Field, so it stays a real tab while a tab inside a field
        // becomes \x09. For example "port=LPT1:", "share=" and "driver=X" give "port=LPT1:", one
        // tab and "driver=X".
        if (!out.empty()) {
            out += '\t';
        }
        out += Field(field);
    }
    return out;
}

// The SHA-256 of the file in lower-case hex; false when the file cannot be read.
bool HashFile(const std::filesystem::path& path, std::string* hash) {
    // Binary mode, so that the hash covers the bytes on the disk without any translation of line
    // ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The smart pointer frees the digest context on each of the early returns below.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                     &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return false;
    }
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail state although it delivered
        // bytes, so the count decides and not the stream state. An empty file adds nothing and
        // gets the hash of no data.
        if (in.gcount() > 0 &&
            EVP_DigestUpdate(context.get(), buffer, static_cast<size_t>(in.gcount())) != 1) {
            return false;
        }
    }
    // Reaching the end also sets the fail bit, so only the bad bit tells a real read error.
    if (in.bad()) {
        return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    hash->clear();
    // Two digits per byte, high half first: 0x3f gives "3f", and the 32 bytes of a SHA-256 give 64
    // characters.
    for (unsigned int i = 0; i < length; ++i) {
        *hash += kDigits[digest[i] >> 4];
        *hash += kDigits[digest[i] & 0xF];
    }
    return true;
}

// Every file and folder below the drive folder, by its Windows path ("C:\..."). False, with a
// message, when a folder cannot be read.
bool AddDrive(const std::filesystem::path& folder, char letter, MachineSnapshot::Items* items,
              std::string* message) {
    // The error_code forms do not throw. A failed step sets the error and ends the loop, so the
    // check after the loop tells a broken walk from a finished one. By default the iterator does
    // not enter linked folders, so a link to a parent cannot make the walk endless.
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        // A file dir/a.txt below the folder of drive C becomes "C:\dir\a.txt".
        std::string relative = entry.path().lexically_relative(folder).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        std::string name = std::string(1, letter) + ":\\" + relative;
        std::error_code statError;
        // Links must be tested first, because is_directory and is_regular_file follow a link and
        // would describe its target.
        if (entry.is_symlink(statError)) {
            (*items)[Name(name)] =
                Fields({"link", std::filesystem::read_symlink(entry.path(), statError).string()});
        } else if (entry.is_directory(statError)) {
            (*items)[Name(name + "\\")] = "folder";
        } else if (entry.is_regular_file(statError)) {
            // A file that cannot be hashed does not fail the snapshot: its item says "unreadable"
            // in place of the hash, with size 0 if even the size could not be had.
            std::string hash;
            const uintmax_t size = entry.file_size(statError);
            (*items)[Name(name)] =
                HashFile(entry.path(), &hash) && !statError
                    ? Fields({std::to_string(size), hash})
                    : Fields({std::to_string(statError ? 0 : size), "unreadable"});
        } else {
            (*items)[Name(name)] = "special file";
        }
    }
    if (error) {
        *message = "the files of drive " + std::string(1, letter) + ": cannot be read (" +
                   error.message() + ")";
        return false;
    }
    return true;
}

// Looks only at the top level of the machine folder and walks the folders that stand for drives;
// other entries there are passed over.
bool AddFiles(const std::filesystem::path& root, MachineSnapshot::Items* items,
              std::string* message) {
    std::error_code error;
    std::filesystem::directory_iterator it(root, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        // The length of 7 is "drive_" and one character, so "drive_c" is walked as drive C.
        // AddDrive stands last in the condition so that it runs only for a match, and it has
        // already set the message when it fails.
        if (name.size() == 7 && name.compare(0, 6, "drive_") == 0 &&
            entry.is_directory(typeError) &&
            !AddDrive(entry.path(), AsciiUpper(name.substr(6))[0], items, message)) {
            return false;
        }
    }
    if (error) {
        *message = "the machine folder cannot be read (" + error.message() + ")";
        return false;
    }
    return true;
}

// The items of one registry export text: a key "[path]" (empty content), a value "[path] name"
// with its data. False with a message when the text is not an export of one root.
bool AddRegistryText(std::string_view text, MachineSnapshot::Items* items, std::string* error) {
    // The root is the first name of the first key line.
    const size_t open = text.find("\n[");
    // For "[HKEY_USERS\.DEFAULT]" this stops at the backslash and for "[HKEY_USERS]" at the
    // bracket; both give the root HKEY_USERS. Without a key line, npos is passed on, so one check
    // covers both failures.
    const size_t close = open == std::string_view::npos ? open : text.find_first_of("\\]", open);
    if (close == std::string_view::npos) {
        *error = "a registry export without a key";
        return false;
    }
    const std::string rootName(text.substr(open + 2, close - open - 2));
    RegistryTree tree{Acl()};
    if (!RegistryFile::ReadKeys(text, rootName, &tree, error)) {
        return false;
    }
    // A stack of keys still to be listed, in place of recursion. The order of visits does not
    // matter, since the map sorts the items. The node pointers belong to the tree, which outlives
    // the loop.
    std::vector<std::pair<const RegistryKeyNode*, std::string>> pending = {{&tree.Root(), ""}};
    while (!pending.empty()) {
        // This must be a copy: pop_back destroys the entry, and emplace_back below may move the
        // vector's storage.
        const auto [node, path] = pending.back();
        pending.pop_back();
        const std::string key = "[" + rootName + (path.empty() ? "" : "\\" + path) + "]";
        (*items)[key] = "";
        for (const RegistryValueData& value : node->Values()) {
            (*items)[key + " " + RegistryFile::ValueName(value.name)] =
                RegistryFile::ValueData(value);
        }
        for (const auto& sub : node->SubKeys()) {
            pending.emplace_back(sub.get(), path.empty() ? sub->Name() : path + "\\" + sub->Name());
        }
    }
    return true;
}

// The registry section's text: each export text starts with its header line.
bool AddRegistry(std::string_view text, MachineSnapshot::Items* items, std::string* error) {
    // An empty text is accepted and gives no items: find returns npos and the loop does not run.
    // Any other text must begin with the header.
    size_t start = text.find(kRegistryHeader);
    if (!text.empty() && start != 0) {
        *error = "registry text without its header";
        return false;
    }
    while (start != std::string_view::npos) {
        // The line break in front makes the header count only at the start of a line, and keeps
        // the search from finding the header at start itself. Each export is read on its own,
        // because AddRegistryText handles a single root.
        const size_t next = text.find(std::string("\n") + std::string(kRegistryHeader), start);
        const size_t end = next == std::string_view::npos ? text.size() : next + 1;
        if (!AddRegistryText(text.substr(start, end - start), items, error)) {
            return false;
        }
        start = next == std::string_view::npos ? next : next + 1;
    }
    return true;
}

const char* StateName(uint32_t state) {
    static constexpr const char* kNames[] = {"STOPPED", "START_PENDING",    "STOP_PENDING",
                                             "RUNNING", "CONTINUE_PENDING", "PAUSE_PENDING",
                                             "PAUSED"};
    // Guards the table index below. The names stand in the order of the Windows state numbers, so
    // RUNNING, which is 4, is found at 4 - 1 = 3.
    if (state < kServiceStopped || state > kServicePaused) {
        return "unknown";
    }
    return kNames[state - kServiceStopped];
}

bool AddServices(MachineSnapshot::Items* items, std::string* error) {
    ServiceDatabase database(Machine::Local().Root(), "");
    if (!database.Ok()) {
        *error = "the service database cannot be read";
        return false;
    }
    // A service marked for deletion that the database still lists keeps its item with an extra
    // field, so a difference shows it as changed and not as removed.
    for (const ServiceConfig& config : database.All()) {
        std::string dependencies;
        for (const std::string& dependency : config.dependencies) {
            dependencies += (dependencies.empty() ? "" : ",") + dependency;
        }
        (*items)[Name(config.name)] =
            Fields({std::string("state=") + StateName(database.State(config)),
                    "start=" + std::to_string(config.start), "type=" + Hex(config.type),
                    "image=" + config.imagePath, "display=" + config.displayName,
                    "depends=" + dependencies, config.deleteFlag ? "marked for deletion" : ""});
    }
    return true;
}

// The order of the texts is kept, so the same files listed in another order count as a change.
std::string Joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        out += (out.empty() ? "" : ",") + text;
    }
    return out;
}

// Gets the whole section map because it fills four sections. References to map elements stay valid
// while later sections are inserted.
bool AddSpooler(std::map<std::string, MachineSnapshot::Items>* sections, std::string* error) {
    SpoolerDatabase database;
    if (!database.Ok()) {
        *error = "the spooler's data cannot be read";
        return false;
    }
    MachineSnapshot::Items& printers = (*sections)[kPrinters];
    for (const PrinterInfo2& printer : database.Printers()) {
        printers[Name(printer.printerName)] =
            Fields({"port=" + printer.portName, "driver=" + printer.driverName,
                    "share=" + printer.shareName, "attributes=" + Hex(printer.attributes),
                    "processor=" + printer.printProcessor, "datatype=" + printer.datatype,
                    "comment=" + printer.comment, "location=" + printer.location});
    }
    // Connections share the section with the local printers; the leading "connection" field tells
    // them apart.
    for (const PrinterInfo2& connection : database.Connections()) {
        printers[Name(connection.printerName)] =
            Fields({"connection", "driver=" + connection.driverName});
    }
    MachineSnapshot::Items& drivers = (*sections)[kDrivers];
    for (const char* environment : kEnvironments) {
        for (const DriverInfo6& driver : database.Drivers(environment)) {
            // Environment and version are part of the name, as in "Windows x64\3\Name", so that
            // drivers of one name for several environments or versions stay separate items.
            drivers[Name(std::string(environment) + "\\" + std::to_string(driver.version) + "\\" +
                         driver.name)] =
                Fields({"driver=" + driver.driverPath, "data=" + driver.dataFile,
                        "config=" + driver.configFile, "help=" + driver.helpFile,
                        "files=" + Joined(driver.dependentFiles), "monitor=" + driver.monitorName,
                        "datatype=" + driver.defaultDataType});
        }
    }
    MachineSnapshot::Items& ports = (*sections)[kPorts];
    for (const PortInfo2& port : database.Ports()) {
        ports[Name(port.portName)] = Fields({"monitor=" + port.monitorName});
    }
    MachineSnapshot::Items& monitors = (*sections)[kMonitors];
    for (const MonitorInfo2& monitor : database.Monitors()) {
        monitors[Name(monitor.name)] = Fields({"dll=" + monitor.dllName});
    }
    return true;
}

// An item as a difference line writes it.
std::string ItemText(const std::string& section, const std::string& name,
                     const std::string& content) {
    // Registry keys have no content, so they are written without a trailing "=".
    if (content.empty()) {
        return name;
    }
    return name + (section == kRegistry ? "=" : "\t") + content;
}

}  // namespace

bool MachineSnapshot::NameLess::operator()(const std::string& a, const std::string& b) const {
    // "]" and "\" sort first, so that a key or folder comes right before what it holds.
    const auto fold = [](char c) -> int {
        if (c == ']') {
            return 1;
        }
        // With these two ranks "[K]" is followed by its values "[K] name", then by its subkeys
        // "[K\Sub]", and only then by a sibling such as "[K2]".
        if (c == '\\') {
            return 2;
        }
        return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c) + 2;
    };
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return fold(a[i]) < fold(b[i]);
        }
    }
    // When the common part ties, the shorter name comes first. Names of equal length fall back to
    // a plain comparison, so only identical names count as equal and the map does not merge two
    // different ones.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// This list drives Text and Difference and is also what Parse accepts, so a section whose name is
// not added here is neither written nor compared, and is refused on reading.
const std::vector<std::string>& MachineSnapshot::SectionNames() {
    static const std::vector<std::string> names = {kFiles,   kRegistry, kServices, kPrinters,
                                                   kDrivers, kPorts,    kMonitors};
    return names;
}

bool MachineSnapshot::Take(MachineSnapshot* snapshot, std::string* error) {
    // Filled apart from the caller's snapshot, which therefore keeps its old content when a step
    // fails.
    MachineSnapshot taken;
    if (!AddFiles(Machine::Local().Root(), &taken.sections_[kFiles], error)) {
        return false;
    }
    for (const RegKey root : {kHKeyLocalMachine, kHKeyUsers}) {
        std::string text;
        if (const uint32_t code = ExportRegistryRoot(root, true, &text)) {
            *error = "the registry cannot be read (error " + std::to_string(code) + ")";
            return false;
        }
        // Carriage returns are dropped so that the text has the LF line ends that Parse works with
        // and puts back.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        taken.registryText_ += text;
    }
    if (!AddRegistry(taken.registryText_, &taken.sections_[kRegistry], error) ||
        !AddServices(&taken.sections_[kServices], error) || !AddSpooler(&taken.sections_, error)) {
        return false;
    }
    *snapshot = std::move(taken);
    return true;
}

std::string MachineSnapshot::Text() const {
    std::string out(kHeader);
    out += '\n';
    for (const std::string& section : SectionNames()) {
        out += "=== " + section + " ===\n";
        // The export text goes out as it is; the registry items are not written, since AddRegistry
        // can make them again from it.
        if (section == kRegistry) {
            out += registryText_;
            continue;
        }
        for (const auto& [name, content] : SectionItems(section)) {
            out += name;
            if (!content.empty()) {
                out += '\t' + content;
            }
            out += '\n';
        }
    }
    return out;
}

bool MachineSnapshot::Parse(std::string_view text, MachineSnapshot* snapshot, std::string* error) {
    *snapshot = MachineSnapshot();
    MachineSnapshot parsed;
    size_t lineNumber = 1;
    // Captures the line number by reference, so a message names the line reached at the time of
    // the call.
    auto fail = [&](const std::string& message) {
        *error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    size_t end = text.find('\n');
    if (end == std::string_view::npos || text.substr(0, end) != kHeader) {
        return fail("not a machine snapshot");
    }
    text.remove_prefix(end + 1);
    std::string section;
    size_t registryLine = 0;
    while (!text.empty()) {
        ++lineNumber;
        end = text.find('\n');
        // A last line without LF is refused, which catches a text that was cut off within a line.
        if (end == std::string_view::npos) {
            return fail("a line without its end");
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.substr(0, 4) == "=== ") {
            // The two marks take 8 characters, so "=== files ===" with 13 leaves the 5 of "files".
            // The length test comes first, since in "=== ===" the marks overlap and the
            // subtraction would wrap around.
            if (line.size() <= 8 || line.substr(line.size() - 4) != " ===") {
                return fail("a malformed section line");
            }
            section = std::string(line.substr(4, line.size() - 8));
            const auto& names = SectionNames();
            if (std::find(names.begin(), names.end(), section) == names.end()) {
                return fail("unknown section " + section);
            }
            if (section == kRegistry) {
                registryLine = lineNumber;
            }
            // Creates the section even if no item follows. A section line that comes again
            // continues the same section.
            parsed.sections_[section];
            continue;
        }
        if (section.empty()) {
            return fail("a line outside a section");
        }
        // The lines are only gathered here, because an export can be read only as a whole, after
        // the loop.
        if (section == kRegistry) {
            parsed.registryText_ += line;
            parsed.registryText_ += '\n';
            continue;
        }
        // Only the first tab separates name and content; later ones stay in the content as field
        // separators. Without a tab the name is the whole line and the content is empty.
        const size_t tab = line.find('\t');
        const std::string name(line.substr(0, tab));
        if (name.empty()) {
            return fail("an item without a name");
        }
        parsed.sections_[section][name] =
            tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1));
    }
    std::string registryError;
    if (!AddRegistry(parsed.registryText_, &parsed.sections_[kRegistry], &registryError)) {
        // The loop has run to the end of the text by now, so the message is pointed back at the
        // registry's section line.
        lineNumber = registryLine;
        return fail("registry section: " + registryError);
    }
    *snapshot = std::move(parsed);
    return true;
}

const MachineSnapshot::Items& MachineSnapshot::SectionItems(std::string_view section) const {
    // One lasting empty map, so that a reference can be returned for an absent section too. A
    // reference to a present section is valid only as long as the snapshot itself.
    static const Items empty;
    const auto it = sections_.find(std::string(section));
    return it == sections_.end() ? empty : it->second;
}

std::vector<std::string> MachineSnapshot::Difference(const MachineSnapshot& before,
                                                     const MachineSnapshot& after) {
    std::vector<std::string> lines;
    for (const std::string& section : SectionNames()) {
        const Items& a = before.SectionItems(section);
        const Items& b = after.SectionItems(section);
        const std::string prefix = section + ": ";
        auto left = a.begin();
        auto right = b.begin();
        // The merge below works only with the order the maps are sorted by.
        const NameLess less;
        while (left != a.end() || right != b.end()) {
            // Walks both maps in step and lets the smaller name go first. With A and B before and
            // B and C after, A gives a "-" line, B is compared on both sides, and C gives a "+"
            // line. The end tests come first so that no end iterator is read.
            if (right == b.end() || (left != a.end() && less(left->first, right->first))) {
                lines.push_back("- " + prefix + ItemText(section, left->first, left->second));
                ++left;
            } else if (left == a.end() || less(right->first, left->first)) {
                lines.push_back("+ " + prefix + ItemText(section, right->first, right->second));
                ++right;
            } else {
                // Here both names are identical. A name that differs only in letter case does not
                // get here; it gives a "-" and a "+" line.
                if (left->second != right->second) {
                    lines.push_back("~ " + prefix + left->first + ": " + left->second + " -> " +
                                    right->second);
                }
                ++left;
                ++right;
            }
        }
    }
    return lines;
}

}  // namespace platform
