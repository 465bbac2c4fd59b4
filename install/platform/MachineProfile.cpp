/*
 * Turns a machine profile into key=value text and back, and reads and writes that text as a file.
 * The table in Fields() pairs each key with a getter and a setter; ToText walks it to write and
 * ApplyText searches it to read, so one new entry covers both directions. Load passes a whole file
 * to ApplyText, which lays the values over what the profile already holds. Save puts the text from
 * ToText in a temporary file and renames it into place. Unknown keys and values that do not parse
 * are skipped without an error.
 */
#include "platform/MachineProfile.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/AsciiText.h"

namespace platform {

namespace {

// The result is a view into the caller's text and lives no longer than that text. Stripping '\r'
// lets files with CRLF line ends be read like the others.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
    };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole text must be one number that fits T: "12x", an empty text and an overflowing value all
// fail. *value is written only on success, so callers keep their earlier value.
template <class T>
bool ParseNumber(std::string_view text, T* value) {
    T parsed{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return false;
    }
    *value = parsed;
    return true;
}

// Items are trimmed and empty ones dropped: "a, ,b," gives "a" and "b". The views point into the
// given text, so that text must outlive the result.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        if (!item.empty()) {
            items.push_back(item);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return items;
}

struct DriveTypeName {
    uint32_t type;
    const char* name;
};

constexpr DriveTypeName kDriveTypeNames[] = {
    {kDriveRemovable, "removable"}, {kDriveFixed, "fixed"},     {kDriveRemote, "remote"},
    {kDriveCdrom, "cdrom"},         {kDriveRamdisk, "ramdisk"},
};

std::string DrivesToText(const std::vector<MachineDrive>& drives) {
    std::string text;
    for (const MachineDrive& drive : drives) {
        if (!text.empty()) {
            text += ',';
        }
        text += drive.letter;
        text += ':';
        // The number is the fallback for a type that has no name in the table; ParseDrives accepts
        // both forms, so such a drive survives a save and a load.
        std::string name = std::to_string(drive.type);
        for (const DriveTypeName& entry : kDriveTypeNames) {
            if (entry.type == drive.type) {
                name = entry.name;
            }
        }
        text += name;
        // An absent size is left out while a size of 0 is written as ":0", which keeps the two
        // apart when the text is read back.
        if (drive.freeBytes) {
            text += ':';
            text += std::to_string(*drive.freeBytes);
        }
    }
    return text;
}

// "C:fixed,D:cdrom,E:removable:1048576": letter, type (a name or a number) and, optionally, the
// bytes free on the drive. False when any item does not parse.
bool ParseDrives(std::string_view text, std::vector<MachineDrive>* drives) {
    // Items are collected here and moved to *drives at the end, so one bad item leaves the
    // caller's list unchanged. An empty text is valid and gives an empty list.
    std::vector<MachineDrive> parsed;
    for (std::string_view item : SplitList(text)) {
        // The shortest item is a letter, a colon and one character of type, such as "C:3".
        if (item.size() < 3 || item[1] != ':') {
            return false;
        }
        char letter = item[0];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        if (letter < 'A' || letter > 'Z') {
            return false;
        }
        std::string_view typeText = item.substr(2);
        std::optional<uint64_t> freeBytes;
        // For "E:removable:1048576" typeText starts as "removable:1048576". The part after the
        // colon becomes freeBytes = 1048576, and typeText is cut to "removable".
        if (const std::size_t colon = typeText.find(':'); colon != std::string_view::npos) {
            uint64_t bytes = 0;
            if (!ParseNumber(Trim(typeText.substr(colon + 1)), &bytes)) {
                return false;
            }
            freeBytes = bytes;
            typeText = typeText.substr(0, colon);
        }
        typeText = Trim(typeText);
        uint32_t type = 0;
        // Any number that fits 32 bits is accepted as a type, also one without a name. When the
        // text is not a number, the loop below looks for it among the names.
        bool known = ParseNumber(typeText, &type);
        for (const DriveTypeName& entry : kDriveTypeNames) {
            if (EqualIgnoringCase(typeText, entry.name)) {
                type = entry.type;
                known = true;
            }
        }
        if (!known) {
            return false;
        }
        parsed.push_back({letter, type, freeBytes});
    }
    *drives = std::move(parsed);
    return true;
}

// Items are joined without quoting, so an item must not contain a comma: "a,b" would be read back
// as two items.
std::string ListToText(const std::vector<std::string>& groups) {
    std::string text;
    for (const std::string& group : groups) {
        if (!text.empty()) {
            text += ',';
        }
        text += group;
    }
    return text;
}

struct Field {
    const char* key;
    std::function<std::string(const MachineProfile&)> get;
    // False when the value does not parse; the field is then left as it was.
    std::function<bool(MachineProfile&, std::string_view)> set;
};

// T is deduced from the member, so the parse is limited to the range of that field: a 32-bit
// unsigned member refuses 4294967296 and keeps its old value.
template <class T>
Field NumberField(const char* key, T MachineProfile::*member) {
    return {
        key, [member](const MachineProfile& p) { return std::to_string(p.*member); },
        [member](MachineProfile& p, std::string_view v) { return ParseNumber(v, &(p.*member)); }};
}

// Any text is accepted, and an empty value clears the field. ApplyText trims values first, so
// spaces at either end do not survive a save and a load.
Field TextField(const char* key, std::string MachineProfile::*member) {
    return {key, [member](const MachineProfile& p) { return p.*member; },
            [member](MachineProfile& p, std::string_view v) {
                p.*member = std::string(v);
                return true;
            }};
}

// A comma-separated list of texts.
Field ListField(const char* key, std::vector<std::string> MachineProfile::*member) {
    // The setter clears the list before filling it, so a line replaces the earlier items instead
    // of adding to them, and an empty value leaves an empty list.
    return {key, [member](const MachineProfile& p) { return ListToText(p.*member); },
            [member](MachineProfile& p, std::string_view v) {
                (p.*member).clear();
                for (std::string_view item : SplitList(v)) {
                    (p.*member).emplace_back(item);
                }
                return true;
            }};
}

// The fields in the order of the file.
const std::vector<Field>& Fields() {
    // The keys are the file format: after a key is renamed, the value under the old key in
    // existing files is skipped as unknown. The table is built once, on the first call.
    static const std::vector<Field> fields = {
        NumberField("OsMajor", &MachineProfile::osMajor),
        NumberField("OsMinor", &MachineProfile::osMinor),
        NumberField("OsBuild", &MachineProfile::osBuild),
        NumberField("PlatformId", &MachineProfile::platformId),
        NumberField("ServicePackMajor", &MachineProfile::servicePackMajor),
        NumberField("ServicePackMinor", &MachineProfile::servicePackMinor),
        TextField("ServicePack", &MachineProfile::servicePack),
        NumberField("ProductType", &MachineProfile::productType),
        NumberField("Architecture", &MachineProfile::architecture),
        TextField("ComputerName", &MachineProfile::computerName),
        TextField("UserName", &MachineProfile::userName),
        NumberField("LanguageId", &MachineProfile::languageId),
        NumberField("CodePage", &MachineProfile::codePage),
        NumberField("MemoryBytes", &MachineProfile::memoryBytes),
        NumberField("CpuMhz", &MachineProfile::cpuMhz),
        {"Drives", [](const MachineProfile& p) { return DrivesToText(p.drives); },
         [](MachineProfile& p, std::string_view v) { return ParseDrives(v, &p.drives); }},
        NumberField("Dpi", &MachineProfile::dpi),
        ListField("Groups", &MachineProfile::groups),
        ListField("DenyOnlyGroups", &MachineProfile::denyOnlyGroups),
        NumberField("DiskFreeBytes", &MachineProfile::diskFreeBytes),
        NumberField("WmiAvailable", &MachineProfile::wmiAvailable),
        NumberField("LogonRequired", &MachineProfile::logonRequired),
        TextField("LogonUser", &MachineProfile::logonUser),
        TextField("LogonPassword", &MachineProfile::logonPassword),
        ListField("Ipv4Addresses", &MachineProfile::ipv4Addresses),
        ListField("Hosts", &MachineProfile::hosts),
    };
    return fields;
}

// Closes the stream on every early return of Load and Save.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string MachineProfile::ToText() const {
    std::string text = "; Machine profile\n";
    for (const Field& field : Fields()) {
        text += field.key;
        text += '=';
        text += field.get(*this);
        text += '\n';
    }
    return text;
}

// Keys that the text does not mention keep their current values. When a key occurs twice, the
// later line that parses wins.
void MachineProfile::ApplyText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The text moves past this line before any continue below; otherwise a comment line would
        // be read forever. The last line may lack its '\n'.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Section headers are skipped like comments, so a key means the same under any section.
        if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') {
            continue;
        }
        // The first '=' splits the line, so "UserName=a=b" gives the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        for (const Field& field : Fields()) {
            if (EqualIgnoringCase(key, field.key)) {
                // The result is ignored on purpose of the format: a value that does not parse
                // leaves its field alone and reading goes on with the next line.
                field.set(*this, value);
                break;
            }
        }
    }
}

bool MachineProfile::Load(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        return false;
    }
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), stream.get())) > 0) {
        text.append(buffer, read);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart. After
    // an error nothing is applied, so a partly read file does not change the profile.
    if (std::ferror(stream.get())) {
        return false;
    }
    ApplyText(text);
    return true;
}

bool MachineProfile::Save(const std::filesystem::path& file) const {
    const std::string text = ToText();
    std::filesystem::path temporary = file;
    // The process id separates concurrent saves of different processes, and the atomic counter
    // those of threads in one process, so no two write the same temporary file.
    static std::atomic<unsigned> counter{0};
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(temporary.c_str(), "wb"));
        if (!stream) {
            return false;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), stream.get()) == text.size();
        // Buffered data may reach the disk only at fclose, so its result counts as part of the
        // write. It stands first in the condition so that the file is closed even after a short
        // write, and release() keeps the deleter from closing it again.
        if (std::fclose(stream.release()) != 0 || !written) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The temporary file is in the same folder as the target, so the rename replaces the profile
    // in one step: a reader finds the old file or the new one, not a half-written one. If it
    // fails, the old profile remains.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
