/*
 * Carries out the device-installation calls on top of the registry, where each device is a key
 * three levels below the Enum key, and keeps device sets, INF handles and device-node numbers in
 * one process-wide state. A set is a snapshot of instance ids, and a caller's record points into
 * it by index. A new device lives in its set alone until DIF_REGISTERDEVICE writes it to the
 * registry; from then on its properties are read from there. The state's mutex guards the shared
 * maps, and the calls copy what they need under it and mostly do their registry work after
 * releasing it. Driver updates mark a device by its InfPath value, which the status call reads
 * back. Tests can force failures through the setters near the end.
 */
#include "platform/DeviceSetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/KernelObjects.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/SystemFolders.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

// Instance ids are appended to this path after a backslash, so ROOT\PRN\0000 names a key three
// levels further down.
constexpr char kEnumKey[] = "SYSTEM\\CurrentControlSet\\Enum";
// Administrators may read the keys and change their lists, Local System may do everything.
constexpr char kEnumAcl[] =
    "D:(A;CI;0x60019;;;S-1-5-32-544)(A;CI;0xf003f;;;S-1-5-18)(A;CI;0x20019;;;S-1-5-32-545)";

// A device of a set: registered (its key under Enum exists or existed) or only created in the
// set, when its properties wait here for DIF_REGISTERDEVICE.
struct Member {
    // The full id, enumerator\device\instance, as it is spelled below the Enum key.
    std::string instance;
    // True by default because sets filled from the registry give nothing but the instance;
    // SetupDiCreateDeviceInfo turns it off. It stays true after DIF_REMOVE, so calls that need the
    // key also check DeviceExists.
    bool registered = true;
    // Raw REG_MULTI_SZ bytes with their NULs, written unchanged at registration. Like the fields
    // below, it has no meaning for a registered member.
    std::string hardwareIds;
    // Kept without a NUL; Text adds it when the value is handed out or stored.
    std::string className;
    // The text form that GuidText makes, which is also the key into the class names.
    std::string classGuid;
    uint32_t configFlags = 0;
};

// Callers' records hold indexes into this vector, so members are appended and never taken out
// singly; removing one would make later records name the wrong device.
struct SetData {
    std::vector<Member> members;
};

// The mutex guards all the other fields. It is not recursive, so a function that locks it must not
// be called with it held.
struct DeviceState {
    std::mutex mutex;
    std::map<DeviceSet, SetData> sets;
    // Handles count up from 1 and are not reused, not even after a reset, so the handle of a
    // destroyed set cannot reach a newer one.
    DeviceSet next = 1;
    // Lower-case instance ids whose DIF_REMOVE is to be refused with access denied.
    std::set<std::string> failingRemovals;
    // Device-node numbers (DevInst) of the instance ids, lower case, both ways.
    std::map<std::string, uint32_t> nodes;
    // Keeps the id in the spelling that NodeOf met first.
    std::map<uint32_t, std::string> nodeIds;
    // Class names of the class GUIDs that INF files named.
    std::map<std::string, std::string> classNames;
    // The path given for each open INF handle.
    std::map<intptr_t, std::string> infs;
    intptr_t nextInf = 1;
    // When not 0, driver updates fail with this error before they touch a device.
    uint32_t updateError = 0;
    bool updateNeedsReboot = false;
    // While true, CmpWaitNoPendingInstallEvents ends in a timeout.
    bool installPending = false;
};

// The second static exists for its initializer: the first use of the state registers the reset
// function, exactly once, even when threads race to get here.
DeviceState& State() {
    static DeviceState state;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetDeviceSetupForTests);
    return state;
}

// The 0 serves both as the failing result of the int functions and as false in the bool ones.
int Fail(uint32_t code) {
    SetLastError(code);
    return 0;
}

// Changes ASCII letters and nothing else, independent of the locale. Ids are compared and used as
// map keys in this form because their case does not matter.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// A file that cannot be opened gives an empty text, just as an empty file does, so callers that
// must tell them apart check the attributes first.
std::string ReadAll(const std::string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An INF file as ANSI text: setup reads INF files saved as UTF-16LE (with its byte-order mark),
// as printer makers often ship them, as well as ANSI and UTF-8 with a byte-order mark.
std::string ReadInfText(const std::string& windowsPath) {
    std::string text = ReadAll(windowsPath);
    if (text.starts_with("\xFF\xFE")) {
        // Skips the two bytes of the mark, which would otherwise end up as text in front of the
        // first line.
        return Utf16LeToAnsi(std::string_view(text).substr(2));
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}

// The sub-key names of a key of HKLM.
std::vector<std::string> SubKeys(const std::string& path) {
    std::vector<std::string> names;
    RegKey key = kNullRegKey;
    // A key that is missing or cannot be opened counts as one without sub-keys.
    if (OpenRegKey(kHKeyLocalMachine, path, kKeyRead, &key) != 0) {
        return names;
    }
    for (uint32_t index = 0;; ++index) {
        char name[kMaxKeyNameLength + 1];
        // In and out: the buffer size goes in and the name's length comes back, so it must be set
        // anew for each index.
        uint32_t size = sizeof name;
        if (EnumRegKey(key, index, name, &size) != 0) {
            break;
        }
        names.emplace_back(name, size);
    }
    CloseRegKey(key);
    return names;
}

// The value of a device's key; empty when missing.
std::string DeviceValue(const std::string& instance, const char* name, uint32_t* type) {
    RegKey key = kNullRegKey;
    std::string data;
    // When the key cannot be opened, the type is left alone and the caller's preset one stands.
    if (OpenRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + instance, kKeyRead, &key) !=
        0) {
        return data;
    }
    uint32_t size = 0;
    // The first query finds the size and type, the second fills the buffer. An empty value cannot
    // be told from a missing one.
    if (QueryRegValue(key, name, type, nullptr, &size) == 0 && size > 0) {
        data.resize(size);
        QueryRegValue(key, name, type, reinterpret_cast<uint8_t*>(data.data()), &size);
        data.resize(size);
    }
    CloseRegKey(key);
    return data;
}

bool DeviceExists(const std::string& instance) {
    RegKey key = kNullRegKey;
    if (OpenRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + instance, kKeyRead, &key) !=
        0) {
        return false;
    }
    CloseRegKey(key);
    return true;
}

// A device counts as present unless its Phantom value is a DWORD whose low byte is 1, as AddDevice
// writes it. An id without any key also counts as present, so callers with an unchecked id must
// ask DeviceExists too.
bool IsPresent(const std::string& instance) {
    uint32_t type = 0;
    const std::string phantom = DeviceValue(instance, "Phantom", &type);
    return !(phantom.size() == 4 && phantom[0] == 1);
}

// The Enum key with its protecting list; created when missing. Call inside a SystemRegistryScope.
uint32_t EnsureEnumKey() {
    RegKey key = kNullRegKey;
    uint32_t disposition = 0;
    uint32_t code =
        CreateRegKey(kHKeyLocalMachine, kEnumKey, 0, kKeyAllAccess, nullptr, &key, &disposition);
    if (code != 0) {
        return code;
    }
    // The list is set on a newly created key alone, so changes made later to an existing key's
    // list survive.
    if (disposition == kRegCreatedNewKey) {
        SecurityDescriptor descriptor;
        Acl acl;
        InitializeSecurityDescriptor(&descriptor, kSecurityDescriptorRevision);
        SddlToAcl(kEnumAcl, &acl);
        SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
        code = SetRegKeySecurity(key, kDaclSecurityInformation, descriptor);
    }
    CloseRegKey(key);
    return code;
}

// Writes a device key with its values, as the device installer (Local System) does.
uint32_t WriteDevice(
    const std::string& instance,
    const std::vector<std::pair<std::string, std::pair<uint32_t, std::string>>>& values) {
    // Must stay alive until the last registry call here, because the list on the Enum key gives
    // full access to Local System alone.
    SystemRegistryScope system;
    uint32_t code = EnsureEnumKey();
    if (code != 0) {
        return code;
    }
    RegKey key = kNullRegKey;
    // Opens the key when it exists already, so values not named in this call keep their data.
    code = CreateRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + instance, 0,
                        kKeyAllAccess, nullptr, &key, nullptr);
    if (code != 0) {
        return code;
    }
    // Stops at the first value that fails; values written before it remain.
    for (const auto& [name, value] : values) {
        code = SetRegValue(key, name, value.first,
                           reinterpret_cast<const uint8_t*>(value.second.data()),
                           static_cast<uint32_t>(value.second.size()));
        if (code != 0) {
            break;
        }
    }
    CloseRegKey(key);
    return code;
}

// Deletes a key of HKLM with its sub-keys.
uint32_t DeleteTree(const std::string& path) {
    // Goes depth first, because a key that still has sub-keys cannot be deleted. SubKeys returns a
    // finished list with its handle closed, so the deletions do not disturb the enumeration.
    for (const std::string& sub : SubKeys(path)) {
        if (const uint32_t code = DeleteTree(path + "\\" + sub)) {
            return code;
        }
    }
    return DeleteRegKey(kHKeyLocalMachine, path);
}

// Deletes a device key, then its device key when that holds no other instance.
uint32_t RemoveDevice(const std::string& instance) {
    SystemRegistryScope system;
    const std::string path = std::string(kEnumKey) + "\\" + instance;
    if (const uint32_t code = DeleteTree(path)) {
        return code;
    }
    // Cuts the last part of the path: for ROOT\PRN\0000 the key of ROOT\PRN is looked at next. The
    // enumerator's own key stays even when it becomes empty.
    const std::string device = path.substr(0, path.rfind('\\'));
    if (SubKeys(device).empty()) {
        // The result is not checked, because the instance itself is already gone and the removal
        // has succeeded.
        DeleteRegKey(kHKeyLocalMachine, device);
    }
    return 0;
}

// The four bytes in the host's own order, which on a little-endian machine is the layout of
// REG_DWORD data.
std::string Dword(uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The text with the closing NUL that REG_SZ data carries; "AB" becomes three bytes.
std::string Text(const std::string& text) {
    return text + std::string(1, '\0');
}

// The device-node number of an instance id, given on first use. Call with the mutex held.
uint32_t NodeOf(const std::string& instance) {
    DeviceState& state = State();
    // Ids that differ in case alone share one number.
    const std::string key = Lower(instance);
    const auto found = state.nodes.find(key);
    if (found != state.nodes.end()) {
        return found->second;
    }
    // Numbers start at 1. The size can serve as the counter because entries are never removed, not
    // even by the reset; erasing one would hand out a number twice.
    const uint32_t node = static_cast<uint32_t>(state.nodes.size()) + 1;
    state.nodes[key] = node;
    state.nodeIds[node] = instance;
    return node;
}

// The member of a record of a set; nullptr with the last error set. Call with the mutex held.
Member* MemberOf(DeviceSet set, const SpDevInfoData* data) {
    // The pointer returned leads into the set's vector, so it is good only while the mutex stays
    // held: another thread could append a member or destroy the set.
    const auto found = State().sets.find(set);
    if (found == State().sets.end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // The record's reserved field is the member's index, put there by the create and enumerate
    // calls. Checking it against the count also refuses a record that was taken from a longer set.
    if (data == nullptr || data->cbSize != sizeof(SpDevInfoData) ||
        data->reserved >= found->second.members.size()) {
        SetLastError(kErrorInvalidUserBuffer);
        return nullptr;
    }
    return &found->second.members[data->reserved];
}

// A copy of the member of a record of a set; false with the last error set.
bool CopyMember(DeviceSet set, const SpDevInfoData* data, Member* member) {
    // Copying lets the caller go on to the registry without holding the mutex. The copy does not
    // see later changes to the member.
    std::lock_guard<std::mutex> lock(State().mutex);
    const Member* found = MemberOf(set, data);
    if (found == nullptr) {
        return false;
    }
    *member = *found;
    return true;
}

std::string GuidText(const uint8_t* guid) {
    // The text takes 38 characters and a NUL.
    char text[40];
    // The first three fields are stored with their low byte first and so are printed backwards:
    // bytes 78 56 34 12 come out as 12345678. The last eight bytes are printed in memory order.
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid[3],
                  guid[2], guid[1], guid[0], guid[5], guid[4], guid[7], guid[6], guid[8], guid[9],
                  guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
    return text;
}

// The GUID of its text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; false when malformed.
bool ParseGuid(const std::string& text, uint8_t* guid) {
    unsigned parts[11];
    char tail = 0;
    // The final %c converts a character that follows the closing brace, which raises the count to
    // 12, so text with anything after the brace is refused. The output is not touched before this
    // check.
    if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%c", &parts[0], &parts[1],
                    &parts[2], &parts[3], &parts[4], &parts[5], &parts[6], &parts[7], &parts[8],
                    &parts[9], &parts[10], &tail) != 11) {
        return false;
    }
    // Puts the low byte first, the reverse of GuidText: 12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        guid[i] = static_cast<uint8_t>(parts[0] >> (8 * i));
    }
    guid[4] = static_cast<uint8_t>(parts[1]);
    guid[5] = static_cast<uint8_t>(parts[1] >> 8);
    guid[6] = static_cast<uint8_t>(parts[2]);
    guid[7] = static_cast<uint8_t>(parts[2] >> 8);
    for (int i = 0; i < 8; ++i) {
        guid[8 + i] = static_cast<uint8_t>(parts[3 + i]);
    }
    return true;
}

std::string InfFolder() {
    return GetWindowsDirectory() + "\\Inf";
}

bool IsOemInfName(const std::string& name) {
    const std::string lower = Lower(name);
    // Eight characters is the shortest possible name: "oem", one digit and ".inf".
    if (lower.size() < 8 || lower.compare(0, 3, "oem") != 0 ||
        lower.compare(lower.size() - 4, 4, ".inf") != 0) {
        return false;
    }
    // Checks what lies between prefix and extension. For oem12.inf, nine characters long, that is
    // positions 3 and 4. A backslash fails here, so a path never passes.
    for (size_t i = 3; i + 4 < lower.size(); ++i) {
        if (lower[i] < '0' || lower[i] > '9') {
            return false;
        }
    }
    return true;
}

// Cuts four characters without looking, so the name must end in ".inf": oem3.inf gives oem3.PNF.
std::string PnfOf(const std::string& inf) {
    return inf.substr(0, inf.size() - 4) + ".PNF";
}

// The value of a key of an INF text's [Version] section (quotes, blanks and comments after ";"
// removed); false when the section has no such key.
bool VersionValue(const std::string& text, const std::string& wanted, std::string* value) {
    // Walks the text line by line and returns the first match. The wanted key must be given in
    // lower case, because just the key from the file is lowered.
    bool inVersion = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Without a semicolon, find gives npos and the whole line is kept.
        line = line.substr(0, line.find(';'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        // Trimming the carriage return as well lets files with CRLF line ends work.
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line[0] == '[') {
            // Any other section header switches this off again, so a Class key in another section
            // is not taken.
            inVersion = Lower(line) == "[version]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inVersion || equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        // When nothing but blanks stands before the equals sign, npos + 1 wraps to 0 and the key
        // becomes empty.
        key = key.substr(0, key.find_last_not_of(" \t") + 1);
        if (Lower(key) != wanted) {
            continue;
        }
        *value = line.substr(equals + 1);
        // Strips blanks and quotes from the front, and the next statement does so from the end:
        // for the line Class = "Printer" the value is Printer. A value of blanks alone is emptied
        // here, because npos erases everything.
        value->erase(0, value->find_first_not_of(" \t\""));
        *value = value->substr(0, value->find_last_not_of(" \t\"") + 1);
        return true;
    }
    return false;
}

// A GUID made from a class name, for INF files that name a class without its GUID.
void GuidOfName(const std::string& name, uint8_t* guid) {
    uint64_t hash = 1469598103934665603ull;
    // Hashes the lower-case name, so Printer and PRINTER give the same GUID on every run. The
    // multiplication wraps at 64 bits by design of unsigned arithmetic.
    for (const char c : Lower(name)) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    for (int i = 0; i < 16; ++i) {
        // The eight hash bytes are used twice; mixing in the index makes the halves differ, as
        // bytes 0 and 8 come from the same hash byte but are combined with 0 and 8.
        guid[i] = static_cast<uint8_t>(hash >> (8 * (i % 8))) ^ static_cast<uint8_t>(i);
    }
}

// The copy of the source INF's contents in the INF folder: an oemN.inf of the same contents
// (*existing set), or the lowest free oemN.inf.
std::string OemInfTarget(const std::string& contents, bool* existing) {
    const std::string folder = InfFolder();
    std::set<std::string> used;
    FindData data;
    const FindHandle find = FindFirstFile(folder + "\\oem*.inf", &data);
    if (find != kInvalidFindHandle) {
        do {
            // The search pattern also finds names such as oemsetup.inf, which are not numbered
            // copies and are left out.
            if (IsOemInfName(data.name)) {
                used.insert(Lower(data.name));
                // Compares the raw bytes, so the same INF saved in another encoding counts as a
                // different file.
                if (ReadAll(folder + "\\" + data.name) == contents) {
                    FindClose(find);
                    *existing = true;
                    return folder + "\\" + data.name;
                }
            }
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    *existing = false;
    // With oem0.inf and oem2.inf in use this gives oem1.inf. The loop ends because the set of used
    // names is finite.
    for (int n = 0;; ++n) {
        const std::string candidate = "oem" + std::to_string(n) + ".inf";
        if (used.count(candidate) == 0) {
            return folder + "\\" + candidate;
        }
    }
}

// The contents of the source INF; false with 87 or 2 for a source that names no file.
bool ReadSourceInf(const char* source, std::string* contents) {
    if (source == nullptr || *source == '\0') {
        return Fail(kErrorInvalidParameter);
    }
    const uint32_t attributes = GetFileAttributes(source);
    // A directory is refused like a missing file.
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        return Fail(kErrorFileNotFound);
    }
    *contents = ReadAll(source);
    return true;
}

}  // namespace

int SetupCopyOemInf(const char* source, const char* /*mediaLocation*/, uint32_t /*mediaType*/,
                    uint32_t copyStyle, char* name, uint32_t nameSize, uint32_t* requiredSize,
                    char** namePart) {
    std::string contents;
    if (!ReadSourceInf(source, &contents)) {
        return 0;
    }
    // The result is not checked because the folder may exist already; if it cannot be made, the
    // copy further down fails instead.
    CreateDirectory(InfFolder());
    bool existing = false;
    const std::string target = OemInfTarget(contents, &existing);
    // Size and name are handed out before the check for an existing copy, so a caller that gets
    // "file exists" still learns which oemN.inf holds the contents.
    if (requiredSize != nullptr) {
        *requiredSize = static_cast<uint32_t>(target.size() + 1);
    }
    if (name != nullptr) {
        // A buffer that is too small ends the call before anything is copied.
        if (nameSize < target.size() + 1) {
            return Fail(kErrorInsufficientBuffer);
        }
        std::memcpy(name, target.c_str(), target.size() + 1);
        // Points into the caller's own buffer, just past the last backslash.
        if (namePart != nullptr) {
            *namePart = name + target.rfind('\\') + 1;
        }
    }
    // With the replace-only flag an existing copy is not an error and is written again.
    if (existing && (copyStyle & kSpCopyReplaceOnly) == 0) {
        return Fail(kErrorFileExists);
    }
    if (!CopyFile(source, target, false)) {
        return 0;
    }
    // Puts a companion .PNF file next to the copy; SetupUninstallOemInf deletes the two together.
    std::ofstream(HostPath(PnfOf(target)), std::ios::binary) << "PNF\x01" << target;
    CountMachineChange();
    return 1;
}

// Makes the same choice as SetupCopyOemInf without copying. The answer holds until the folder
// changes; it is empty, with the last error set, when the source cannot be used.
std::string OemInfCopyName(const char* source) {
    std::string contents;
    bool existing = false;
    return ReadSourceInf(source, &contents) ? OemInfTarget(contents, &existing) : std::string();
}

int SetupUninstallOemInf(const char* name, uint32_t /*flags*/, void* /*reserved*/) {
    // The name pattern lets numbered copies through and nothing else, so neither other INF files
    // nor paths to other folders can be deleted here.
    if (name == nullptr || !IsOemInfName(name)) {
        return Fail(kErrorInvalidParameter);
    }
    const std::string inf = InfFolder() + "\\" + name;
    if (!DeleteFile(inf)) {
        return 0;
    }
    // The result is ignored: a copy without its .PNF is still uninstalled.
    DeleteFile(PnfOf(inf));
    return 1;
}

DeviceSet SetupDiGetClassDevs(const void* classGuid, const char* /*enumerator*/, void* /*window*/,
                              uint32_t flags) {
    // The caller must either name a class or ask for all classes.
    if (classGuid == nullptr && (flags & kDigcfAllClasses) == 0) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidDeviceSet;
    }
    // Filled before the mutex is taken, as listing the devices means many registry calls. The set
    // is a snapshot: devices added afterwards do not appear in it.
    SetData data;
    for (const std::string& instance : ListDevices()) {
        if ((flags & kDigcfPresent) == 0 || IsPresent(instance)) {
            Member member;
            // The id is enough, since the other properties of a registered device are read from
            // the registry when asked for.
            member.instance = instance;
            data.members.push_back(std::move(member));
        }
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    const DeviceSet set = State().next++;
    State().sets[set] = std::move(data);
    return set;
}

DeviceSet SetupDiCreateDeviceInfoList(const void* /*classGuid*/, void* /*window*/) {
    std::lock_guard<std::mutex> lock(State().mutex);
    const DeviceSet set = State().next++;
    // Starts empty; SetupDiCreateDeviceInfo fills it.
    State().sets[set] = SetData{};
    return set;
}

int SetupDiCreateDeviceInfo(DeviceSet set, const char* name, const void* classGuid,
                            const char* /*description*/, void* /*window*/, uint32_t flags,
                            SpDevInfoData* data) {
    if (name == nullptr || *name == '\0') {
        return Fail(kErrorInvalidDevinstName);
    }
    const std::string given = name;
    // Lists the registry before the mutex is taken, to keep those calls out of the locked part.
    std::vector<std::string> taken = ListDevices();
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto found = State().sets.find(set);
    if (found == State().sets.end()) {
        return Fail(kErrorInvalidHandle);
    }
    if (data != nullptr && data->cbSize != sizeof(SpDevInfoData)) {
        return Fail(kErrorInvalidUserBuffer);
    }
    // Devices that were created in this set but not yet registered are not in the registry, so
    // their ids are added by hand. Those waiting in other sets are not seen.
    for (const Member& member : found->second.members) {
        taken.push_back(member.instance);
    }
    std::set<std::string> lowerTaken;
    for (const std::string& id : taken) {
        lowerTaken.insert(Lower(id));
    }
    std::string instance;
    if ((flags & kDicdGenerateId) != 0) {
        // When an id is to be generated, the name is just the middle part and may not hold a
        // backslash.
        if (given.find('\\') != std::string::npos) {
            return Fail(kErrorInvalidDevinstName);
        }
        // Takes the first free number: for the name prn it tries ROOT\PRN\0000, then ROOT\PRN\0001
        // and so on.
        for (int n = 0; instance.empty(); ++n) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", n);
            const std::string candidate = "ROOT\\" + Upper(given) + "\\" + number;
            if (lowerTaken.count(Lower(candidate)) == 0) {
                instance = candidate;
            }
        }
    } else {
        // A complete id has three parts and therefore exactly two backslashes.
        if (std::count(given.begin(), given.end(), '\\') != 2) {
            return Fail(kErrorInvalidDevinstName);
        }
        if (lowerTaken.count(Lower(given)) != 0) {
            return Fail(kErrorDevinstAlreadyExists);
        }
        instance = given;
    }
    Member member;
    member.instance = instance;
    // From here on the properties gather in the member until DIF_REGISTERDEVICE writes them out.
    member.registered = false;
    if (classGuid != nullptr) {
        member.classGuid = GuidText(static_cast<const uint8_t*>(classGuid));
        // The class name is known when SetupDiGetInfClass has read an INF of this class before;
        // otherwise it stays empty and no Class value is written at registration.
        const auto className = State().classNames.find(member.classGuid);
        if (className != State().classNames.end()) {
            member.className = className->second;
        }
    }
    found->second.members.push_back(member);
    if (data != nullptr) {
        // The index of the member just appended, by which MemberOf finds it again.
        data->reserved = found->second.members.size() - 1;
        data->devInst = NodeOf(instance);
        if (classGuid != nullptr) {
            std::memcpy(data->classGuid, classGuid, 16);
        }
    }
    return 1;
}

int SetupDiEnumDeviceInfo(DeviceSet set, uint32_t index, SpDevInfoData* data) {
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto found = State().sets.find(set);
    if (found == State().sets.end()) {
        return Fail(kErrorInvalidHandle);
    }
    if (data == nullptr || data->cbSize != sizeof(SpDevInfoData)) {
        return Fail(kErrorInvalidUserBuffer);
    }
    // Callers count the index up from 0 until this error tells them that the set is exhausted.
    if (index >= found->second.members.size()) {
        return Fail(kErrorNoMoreItems);
    }
    // Ties the record to its member for the later calls on this set.
    data->reserved = index;
    data->devInst = NodeOf(found->second.members[index].instance);
    return 1;
}

int SetupDiGetDeviceRegistryProperty(DeviceSet set, SpDevInfoData* data, uint32_t property,
                                     uint32_t* type, uint8_t* buffer, uint32_t size,
                                     uint32_t* requiredSize) {
    Member member;
    // Works on a copy, because the registry reads below run without the mutex.
    if (!CopyMember(set, data, &member)) {
        return 0;
    }
    uint32_t valueType = kRegSz;
    std::string value;
    switch (property) {
        case kSpdrpHardwareId:
            valueType = kRegMultiSz;
            // A registered device answers from its key, where the stored type replaces the preset
            // one; an unregistered one answers from the member.
            value = member.registered ? DeviceValue(member.instance, "HardwareID", &valueType)
                                      : member.hardwareIds;
            break;
        case kSpdrpClass:
            value = member.registered ? DeviceValue(member.instance, "Class", &valueType)
                                      : (member.className.empty() ? "" : Text(member.className));
            break;
        case kSpdrpConfigFlags:
            valueType = kRegDword;
            value = member.registered ? DeviceValue(member.instance, "ConfigFlags", &valueType)
                                      : Dword(member.configFlags);
            break;
        case kSpdrpEnumeratorName:
            // The part before the first backslash: ROOT\PRN\0000 gives ROOT. It needs no registry
            // access.
            value = Text(member.instance.substr(0, member.instance.find('\\')));
            break;
        default:
            return Fail(kErrorInvalidRegProperty);
    }
    // A property that was never set ends here, before size or type is handed out.
    if (value.empty()) {
        return Fail(kErrorInvalidData);
    }
    // Size and type are set before the buffer is checked, so a first call without a buffer learns
    // how much to allocate. The size includes closing NULs.
    if (requiredSize != nullptr) {
        *requiredSize = static_cast<uint32_t>(value.size());
    }
    if (type != nullptr) {
        *type = valueType;
    }
    if (buffer == nullptr || size < value.size()) {
        return Fail(kErrorInsufficientBuffer);
    }
    std::memcpy(buffer, value.data(), value.size());
    return 1;
}

int SetupDiSetDeviceRegistryProperty(DeviceSet set, SpDevInfoData* data, uint32_t property,
                                     const uint8_t* buffer, uint32_t size) {
    std::string value;
    if (buffer != nullptr) {
        value.assign(reinterpret_cast<const char*>(buffer), size);
    }
    const char* name = nullptr;
    uint32_t type = 0;
    if (property == kSpdrpHardwareId) {
        // A REG_MULTI_SZ list must end with two NULs, one for the last text and one for the list.
        // A null buffer gives an empty value and fails here or in the size check below.
        if (value.size() < 2 || value.compare(value.size() - 2, 2, std::string(2, '\0')) != 0) {
            return Fail(kErrorInvalidData);
        }
        name = "HardwareID";
        type = kRegMultiSz;
    } else if (property == kSpdrpConfigFlags) {
        if (value.size() != 4) {
            return Fail(kErrorInvalidData);
        }
        name = "ConfigFlags";
        type = kRegDword;
    } else {
        return Fail(kErrorInvalidRegProperty);
    }
    std::string instance;
    {
        // The block frees the mutex before the registry is written.
        std::lock_guard<std::mutex> lock(State().mutex);
        Member* member = MemberOf(set, data);
        if (member == nullptr) {
            return 0;
        }
        // An unregistered device has no key yet, so the value waits in the set and the call is
        // done.
        if (!member->registered) {
            if (property == kSpdrpHardwareId) {
                member->hardwareIds = value;
            } else {
                std::memcpy(&member->configFlags, value.data(), 4);
            }
            return 1;
        }
        instance = member->instance;
    }
    // WriteDevice creates missing keys, so without this check setting a property would bring back
    // a device that was removed in the meantime.
    if (!DeviceExists(instance)) {
        return Fail(kErrorNoSuchDevinst);
    }
    const uint32_t code = WriteDevice(instance, {{name, {type, value}}});
    return code == 0 ? 1 : Fail(code);
}

int SetupDiCallClassInstaller(uint32_t function, DeviceSet set, SpDevInfoData* data) {
    Member member;
    if (!CopyMember(set, data, &member)) {
        return 0;
    }
    if (function == kDifRegisterDevice) {
        // Registering twice succeeds and writes nothing.
        if (member.registered) {
            return 1;
        }
        // ConfigFlags is written even when it is 0, while the other values are left out when they
        // were never set.
        std::vector<std::pair<std::string, std::pair<uint32_t, std::string>>> values = {
            {"ConfigFlags", {kRegDword, Dword(member.configFlags)}}};
        if (!member.hardwareIds.empty()) {
            values.push_back({"HardwareID", {kRegMultiSz, member.hardwareIds}});
        }
        if (!member.className.empty()) {
            values.push_back({"Class", {kRegSz, Text(member.className)}});
        }
        if (!member.classGuid.empty()) {
            values.push_back({"ClassGUID", {kRegSz, Text(member.classGuid)}});
        }
        if (const uint32_t code = WriteDevice(member.instance, values)) {
            return Fail(code);
        }
        // The mutex was free during the registry write, so the member is looked up anew: the set
        // may have been destroyed or its vector moved.
        std::lock_guard<std::mutex> lock(State().mutex);
        if (Member* stored = MemberOf(set, data)) {
            stored->registered = true;
        }
        return 1;
    }
    if (function != kDifRemove) {
        return Fail(kErrorNotSupported);
    }
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Checked before the device's existence, so a removal set to fail reports access denied
        // even for a device that is gone.
        if (State().failingRemovals.count(Lower(member.instance)) != 0) {
            return Fail(kErrorAccessDenied);
        }
    }
    if (!member.registered || !DeviceExists(member.instance)) {
        return Fail(kErrorNoSuchDevinst);
    }
    // Only the registry keys go. The member stays in its set, which keeps the indexes of other
    // records valid.
    const uint32_t code = RemoveDevice(member.instance);
    return code == 0 ? 1 : Fail(code);
}

int SetupDiDestroyDeviceInfoList(DeviceSet set) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Devices created in the set but never registered vanish with it; registered ones keep their
    // keys.
    return State().sets.erase(set) != 0 ? 1 : Fail(kErrorInvalidHandle);
}

int SetupDiGetInfClass(const char* inf, uint8_t* classGuid, char* className, uint32_t size,
                       uint32_t* requiredSize) {
    if (inf == nullptr || GetFileAttributes(inf) == kInvalidFileAttributes) {
        return Fail(kErrorFileNotFound);
    }
    const std::string text = ReadInfText(inf);
    std::string value;
    if (!VersionValue(text, "class", &value)) {
        return Fail(kErrorInvalidData);
    }
    uint8_t guid[16] = {};
    std::string guidText;
    // A GUID that is missing or malformed is replaced by one derived from the class name, so the
    // same class gets the same GUID each time.
    if (!VersionValue(text, "classguid", &guidText) || !ParseGuid(guidText, guid)) {
        GuidOfName(value, guid);
    }
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // Remembered for SetupDiCreateDeviceInfo, which is handed just the GUID. GuidText gives
        // both sides the same spelling whatever the INF used. This also happens when the call is a
        // mere query for the size.
        State().classNames[GuidText(guid)] = value;
    }
    if (classGuid != nullptr) {
        std::memcpy(classGuid, guid, 16);
    }
    if (requiredSize != nullptr) {
        *requiredSize = static_cast<uint32_t>(value.size() + 1);
    }
    // GUID and required size are already set at this point, so a call without a name buffer fails
    // but still delivers both.
    if (className == nullptr || size < value.size() + 1) {
        return Fail(kErrorInsufficientBuffer);
    }
    std::memcpy(className, value.c_str(), value.size() + 1);
    return 1;
}

InfHandle SetupOpenInfFile(const char* name, const char* /*infClass*/, uint32_t /*style*/,
                           uint32_t* errorLine) {
    if (errorLine != nullptr) {
        *errorLine = 0;
    }
    // Checks that the file exists; its contents are not read here.
    if (name == nullptr || GetFileAttributes(name) == kInvalidFileAttributes) {
        SetLastError(kErrorFileNotFound);
        return kInvalidInfHandle;
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    const InfHandle handle = State().nextInf++;
    State().infs[handle] = name;
    return handle;
}

void SetupCloseInfFile(InfHandle inf) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Closing an unknown handle does nothing.
    State().infs.erase(inf);
}

RegKey SetupDiOpenDevRegKey(DeviceSet set, SpDevInfoData* data, uint32_t /*scope*/,
                            uint32_t /*hardwareProfile*/, uint32_t keyType, uint32_t access) {
    Member member;
    if (!CopyMember(set, data, &member)) {
        return kInvalidDevRegKey;
    }
    if (keyType != kDiregDev) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidDevRegKey;
    }
    // Without this check the create call below would make a key for a device that is not
    // registered or already removed.
    if (!member.registered || !DeviceExists(member.instance)) {
        SetLastError(kErrorNoSuchDevinst);
        return kInvalidDevRegKey;
    }
    // Needed because the key may have to be created below the Enum key, where other accounts lack
    // that right.
    SystemRegistryScope system;
    RegKey key = kNullRegKey;
    // Creates the Device Parameters key on first use and opens it afterwards, with the access the
    // caller asked for. The caller owns the handle and must close it.
    const uint32_t code = CreateRegKey(
        kHKeyLocalMachine, std::string(kEnumKey) + "\\" + member.instance + "\\Device Parameters",
        0, access, nullptr, &key, nullptr);
    if (code != 0) {
        SetLastError(code);
        return kInvalidDevRegKey;
    }
    return key;
}

uint32_t CmpWaitNoPendingInstallEvents(uint32_t timeout) {
    {
        // The mutex is released before the sleep; otherwise each other device call, the one that
        // ends the pending state included, would block for the whole wait.
        std::lock_guard<std::mutex> lock(State().mutex);
        if (!State().installPending) {
            return kWaitObject0;
        }
    }
    // The install goes on for longer than any finite wait: the caller's wait runs out. An infinite
    // wait is answered at once all the same, so that no test can hang on it.
    if (timeout != kInfinite) {
        Clock::Sleep(timeout);
    }
    return kWaitTimeout;
}

int UpdateDriverForPlugAndPlayDevices(void* /*window*/, const char* hardwareId,
                                      const char* fullInfPath, uint32_t /*flags*/,
                                      int* rebootRequired) {
    if (hardwareId == nullptr || *hardwareId == '\0' || fullInfPath == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    if (GetFileAttributes(fullInfPath) == kInvalidFileAttributes) {
        return Fail(kErrorFileNotFound);
    }
    uint32_t failure = 0;
    bool reboot = false;
    {
        // Both results are read under one lock, so they belong to the same SetDriverUpdateResult
        // call.
        std::lock_guard<std::mutex> lock(State().mutex);
        failure = State().updateError;
        reboot = State().updateNeedsReboot;
    }
    if (failure != 0) {
        return Fail(failure);
    }
    std::string className;
    // When the INF names no class the text stays empty, and the device's existing Class value is
    // left alone.
    VersionValue(ReadInfText(fullInfPath), "class", &className);
    std::string infName = fullInfPath;
    // Cuts the folder: C:\drv\prn.inf gives prn.inf. Without a separator npos + 1 wraps to 0 and
    // the whole name is kept.
    infName = infName.substr(infName.find_last_of("\\/") + 1);
    bool any = false;
    for (const std::string& instance : ListDevices()) {
        // Absent devices are passed over even when their hardware id matches, so a lone phantom
        // ends in "no such device".
        if (!IsPresent(instance) || !HasHardwareId(instance, hardwareId)) {
            continue;
        }
        std::vector<std::pair<std::string, std::pair<uint32_t, std::string>>> values = {
            {"InfPath", {kRegSz, Text(infName)}}};
        if (!className.empty()) {
            values.push_back({"Class", {kRegSz, Text(className)}});
        }
        // A failure ends the loop at once; devices updated before it keep their new values.
        if (const uint32_t code = WriteDevice(instance, values)) {
            return Fail(code);
        }
        any = true;
    }
    if (!any) {
        return Fail(kErrorNoSuchDevinst);
    }
    if (rebootRequired != nullptr) {
        *rebootRequired = reboot ? 1 : 0;
    }
    return 1;
}

uint32_t CmGetDevNodeStatus(uint32_t* status, uint32_t* problem, uint32_t devInst,
                            uint32_t /*flags*/) {
    if (status == nullptr || problem == nullptr) {
        return kCrInvalidPointer;
    }
    std::string instance;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // A number is known once NodeOf has given it out, through a created or an enumerated
        // record.
        const auto found = State().nodeIds.find(devInst);
        if (found == State().nodeIds.end()) {
            return kCrNoSuchDevnode;
        }
        instance = found->second;
    }
    // The number outlives the device, so its key is checked again. DeviceExists is needed besides
    // IsPresent, which answers true for a missing key.
    if (!DeviceExists(instance) || !IsPresent(instance)) {
        return kCrNoSuchDevnode;
    }
    uint32_t type = 0;
    // No InfPath means that no driver was installed, which is reported as a failed install.
    if (DeviceValue(instance, "InfPath", &type).empty()) {
        *status = kDnHasProblem;
        *problem = kCmProbFailedInstall;
    } else {
        *status = kDnDriverLoaded | kDnStarted;
        *problem = 0;
    }
    return 0;
}

bool HasHardwareId(std::string_view instanceId, std::string_view hardwareId) {
    uint32_t type = 0;
    const std::string list = DeviceValue(std::string(instanceId), "HardwareID", &type);
    const std::string wanted = Lower(std::string(hardwareId));
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\0', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        // Compares whole entries without regard to case. Empty entries are skipped, so an empty
        // wanted id does not match the list's closing NUL.
        if (end > start && Lower(list.substr(start, end - start)) == wanted) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool AddDevice(std::string_view instanceId, const std::vector<std::string>& hardwareIds,
               bool present, std::string_view className) {
    std::string list;
    for (const std::string& id : hardwareIds) {
        list += id;
        list += '\0';
    }
    // Closes the list, so one id A is stored as A and two NULs, and no ids at all as a single NUL.
    list += '\0';
    std::vector<std::pair<std::string, std::pair<uint32_t, std::string>>> values = {
        {"HardwareID", {kRegMultiSz, list}}};
    // Presence is the default and gets no value; only an absent device is marked, the way
    // IsPresent reads it.
    if (!present) {
        values.push_back({"Phantom", {kRegDword, Dword(1)}});
    }
    if (!className.empty()) {
        values.push_back({"Class", {kRegSz, Text(std::string(className))}});
    }
    const uint32_t code = WriteDevice(std::string(instanceId), values);
    if (code != 0) {
        SetLastError(code);
        return false;
    }
    return true;
}

std::vector<std::string> ListDevices() {
    std::vector<std::string> devices;
    // Each level of keys is one part of the id: enumerator, device, instance. Reads the registry
    // afresh on every call and does not use the state, so it may run with or without the mutex
    // held.
    for (const std::string& enumerator : SubKeys(kEnumKey)) {
        const std::string first = std::string(kEnumKey) + "\\" + enumerator;
        for (const std::string& device : SubKeys(first)) {
            for (const std::string& instance : SubKeys(first + "\\" + device)) {
                devices.push_back(enumerator + "\\" + device + "\\" + instance);
            }
        }
    }
    return devices;
}

void SetDeviceRemovalFails(std::string_view instanceId, bool fails) {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (fails) {
        // Stored in lower case, the form in which DIF_REMOVE looks the id up.
        State().failingRemovals.insert(Lower(std::string(instanceId)));
    } else {
        State().failingRemovals.erase(Lower(std::string(instanceId)));
    }
}

void SetDeviceInstallPending(bool pending) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().installPending = pending;
}

void SetDriverUpdateResult(uint32_t errorCode, bool rebootNeeded) {
    std::lock_guard<std::mutex> lock(State().mutex);
    // An error of 0 lets updates run normally; the reboot answer matters in that case alone.
    State().updateError = errorCode;
    State().updateNeedsReboot = rebootNeeded;
}

namespace {

FunctionTable& NewDevTable() {
    // Maps exported names to the functions above. The pointers lose their type here, so a caller
    // must cast back to the exact signature before calling.
    static FunctionTable table({
        {"UpdateDriverForPlugAndPlayDevicesA",
         reinterpret_cast<ProcAddress>(&UpdateDriverForPlugAndPlayDevices)},
    });
    return table;
}

FunctionTable& CfgMgrTable() {
    static FunctionTable table({
        {"CM_Get_DevNode_Status", reinterpret_cast<ProcAddress>(&CmGetDevNodeStatus)},
    });
    return table;
}

}  // namespace

NewDevLibrary::NewDevLibrary() : TableLibrary(NewDevTable()) {}

CfgMgrLibrary::CfgMgrLibrary() : TableLibrary(CfgMgrTable()) {}

void SetNewDevLibraryMissing(bool missing) {
    // Acts on the one table of the process, the same that NewDevLibrary is built on.
    NewDevTable().SetLibraryMissing(missing);
}

void SetMissingNewDevFunction(std::string_view name, bool missing) {
    NewDevTable().SetFunctionMissing(name, missing);
}

void SetCfgMgrLibraryMissing(bool missing) {
    CfgMgrTable().SetLibraryMissing(missing);
}

void SetMissingCfgMgrFunction(std::string_view name, bool missing) {
    CfgMgrTable().SetFunctionMissing(name, missing);
}

// Restores the defaults between tests. The handle counters and the device-node numbers are kept on
// purpose of uniqueness, so values from an earlier test cannot name something new. The registry's
// device keys are not touched here.
void ResetDeviceSetupForTests() {
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().sets.clear();
        State().failingRemovals.clear();
        State().infs.clear();
        State().classNames.clear();
        State().updateError = 0;
        State().updateNeedsReboot = false;
        State().installPending = false;
    }
    // Done after the block has released the mutex, since the tables are not part of the state it
    // guards.
    NewDevTable().ResetFaults();
    CfgMgrTable().ResetFaults();
}

}  // namespace platform
