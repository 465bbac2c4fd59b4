#include "platform/DeviceSetup.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

constexpr char kEnumKey[] = "SYSTEM\\CurrentControlSet\\Enum";

struct DeviceState {
    std::mutex mutex;
    std::map<DeviceSet, std::vector<std::string>> sets;
    DeviceSet next = 1;
    std::set<std::string> failingRemovals;
};

DeviceState& State() {
    static DeviceState state;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetDeviceSetupForTests);
    return state;
}

int Fail(uint32_t code) {
    SetLastError(code);
    return 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string ReadAll(const std::string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sub-key names of a key of HKLM.
std::vector<std::string> SubKeys(const std::string& path) {
    std::vector<std::string> names;
    RegKey key = kNullRegKey;
    if (OpenRegKey(kHKeyLocalMachine, path, kKeyRead, &key) != 0) {
        return names;
    }
    for (uint32_t index = 0;; ++index) {
        char name[kMaxKeyNameLength + 1];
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
    if (OpenRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + instance, kKeyRead, &key) !=
        0) {
        return data;
    }
    uint32_t size = 0;
    if (QueryRegValue(key, name, type, nullptr, &size) == 0 && size > 0) {
        data.resize(size);
        QueryRegValue(key, name, type, reinterpret_cast<uint8_t*>(data.data()), &size);
        data.resize(size);
    }
    CloseRegKey(key);
    return data;
}

bool IsPresent(const std::string& instance) {
    uint32_t type = 0;
    const std::string phantom = DeviceValue(instance, "Phantom", &type);
    return !(phantom.size() == 4 && phantom[0] == 1);
}

// The device of a record of a set; nullptr with the last error set.
const std::string* DeviceOf(DeviceSet set, const SpDevInfoData* data) {
    const auto found = State().sets.find(set);
    if (found == State().sets.end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    if (data == nullptr || data->cbSize != sizeof(SpDevInfoData) ||
        data->devInst >= found->second.size()) {
        SetLastError(kErrorInvalidUserBuffer);
        return nullptr;
    }
    return &found->second[data->devInst];
}

// The instance id of a record of a set; false with the last error set.
bool InstanceOf(DeviceSet set, const SpDevInfoData* data, std::string* instance) {
    std::lock_guard<std::mutex> lock(State().mutex);
    const std::string* device = DeviceOf(set, data);
    if (device == nullptr) {
        return false;
    }
    *instance = *device;
    return true;
}

std::string InfFolder() {
    return GetWindowsDirectory() + "\\Inf";
}

bool IsOemInfName(const std::string& name) {
    const std::string lower = Lower(name);
    if (lower.size() < 8 || lower.compare(0, 3, "oem") != 0 ||
        lower.compare(lower.size() - 4, 4, ".inf") != 0) {
        return false;
    }
    for (size_t i = 3; i + 4 < lower.size(); ++i) {
        if (lower[i] < '0' || lower[i] > '9') {
            return false;
        }
    }
    return true;
}

std::string PnfOf(const std::string& inf) {
    return inf.substr(0, inf.size() - 4) + ".PNF";
}

}  // namespace

int SetupCopyOemInf(const char* source, const char* /*mediaLocation*/, uint32_t /*mediaType*/,
                    uint32_t copyStyle, char* name, uint32_t nameSize, uint32_t* requiredSize,
                    char** namePart) {
    if (source == nullptr || *source == '\0') {
        return Fail(kErrorInvalidParameter);
    }
    const uint32_t attributes = GetFileAttributes(source);
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        return Fail(kErrorFileNotFound);
    }
    const std::string contents = ReadAll(source);
    const std::string folder = InfFolder();
    CreateDirectory(folder);
    std::set<std::string> used;
    std::string existing;
    FindData data;
    const FindHandle find = FindFirstFile(folder + "\\oem*.inf", &data);
    if (find != kInvalidFindHandle) {
        do {
            if (IsOemInfName(data.name)) {
                used.insert(Lower(data.name));
                if (existing.empty() && ReadAll(folder + "\\" + data.name) == contents) {
                    existing = folder + "\\" + data.name;
                }
            }
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    std::string target = existing;
    for (int n = 0; target.empty(); ++n) {
        const std::string candidate = "oem" + std::to_string(n) + ".inf";
        if (used.count(candidate) == 0) {
            target = folder + "\\" + candidate;
        }
    }
    if (requiredSize != nullptr) {
        *requiredSize = static_cast<uint32_t>(target.size() + 1);
    }
    if (name != nullptr) {
        if (nameSize < target.size() + 1) {
            return Fail(kErrorInsufficientBuffer);
        }
        std::memcpy(name, target.c_str(), target.size() + 1);
        if (namePart != nullptr) {
            *namePart = name + target.rfind('\\') + 1;
        }
    }
    if (!existing.empty() && (copyStyle & kSpCopyReplaceOnly) == 0) {
        return Fail(kErrorFileExists);
    }
    if (!CopyFile(source, target, false)) {
        return 0;
    }
    std::ofstream(HostPath(PnfOf(target)), std::ios::binary) << "PNF\x01" << target;
    return 1;
}

int SetupUninstallOemInf(const char* name, uint32_t /*flags*/, void* /*reserved*/) {
    if (name == nullptr || !IsOemInfName(name)) {
        return Fail(kErrorInvalidParameter);
    }
    const std::string inf = InfFolder() + "\\" + name;
    if (!DeleteFile(inf)) {
        return 0;
    }
    DeleteFile(PnfOf(inf));
    return 1;
}

DeviceSet SetupDiGetClassDevs(const void* classGuid, const char* /*enumerator*/, void* /*window*/,
                              uint32_t flags) {
    if (classGuid == nullptr && (flags & kDigcfAllClasses) == 0) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidDeviceSet;
    }
    std::vector<std::string> devices;
    for (const std::string& instance : ListDevices()) {
        if ((flags & kDigcfPresent) == 0 || IsPresent(instance)) {
            devices.push_back(instance);
        }
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    const DeviceSet set = State().next++;
    State().sets[set] = std::move(devices);
    return set;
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
    if (index >= found->second.size()) {
        return Fail(kErrorNoMoreItems);
    }
    data->devInst = index;
    return 1;
}

int SetupDiGetDeviceRegistryProperty(DeviceSet set, SpDevInfoData* data, uint32_t property,
                                     uint32_t* type, uint8_t* buffer, uint32_t size,
                                     uint32_t* requiredSize) {
    std::string instance;
    if (!InstanceOf(set, data, &instance)) {
        return 0;
    }
    if (property != kSpdrpHardwareId) {
        return Fail(kErrorInvalidData);
    }
    uint32_t valueType = 0;
    const std::string value = DeviceValue(instance, "HardwareID", &valueType);
    if (value.empty()) {
        return Fail(kErrorInvalidData);
    }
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

int SetupDiCallClassInstaller(uint32_t function, DeviceSet set, SpDevInfoData* data) {
    std::string instance;
    if (!InstanceOf(set, data, &instance)) {
        return 0;
    }
    if (function == kDifRemove) {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().failingRemovals.count(Lower(instance)) != 0) {
            return Fail(kErrorAccessDenied);
        }
    }
    if (function != kDifRemove) {
        return Fail(kErrorNotSupported);
    }
    const uint32_t code = DeleteRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + instance);
    return code == 0 ? 1 : Fail(code);
}

int SetupDiDestroyDeviceInfoList(DeviceSet set) {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().sets.erase(set) != 0 ? 1 : Fail(kErrorInvalidHandle);
}

int SetupDiGetInfClass(const char* inf, uint8_t* classGuid, char* className, uint32_t size,
                       uint32_t* requiredSize) {
    if (inf == nullptr || GetFileAttributes(inf) == kInvalidFileAttributes) {
        return Fail(kErrorFileNotFound);
    }
    if (classGuid != nullptr) {
        std::memset(classGuid, 0, 16);
    }
    // The "Class" line of the [Version] section; comments after ";" and blanks ignored.
    const std::string text = ReadAll(inf);
    bool inVersion = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        line = line.substr(0, line.find(';'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) {
            continue;
        }
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line[0] == '[') {
            inVersion = Lower(line) == "[version]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inVersion || equals == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, equals);
        key = key.substr(0, key.find_last_not_of(" \t") + 1);
        if (Lower(key) != "class") {
            continue;
        }
        std::string value = line.substr(equals + 1);
        value.erase(0, value.find_first_not_of(" \t\""));
        value = value.substr(0, value.find_last_not_of(" \t\"") + 1);
        if (requiredSize != nullptr) {
            *requiredSize = static_cast<uint32_t>(value.size() + 1);
        }
        if (className == nullptr || size < value.size() + 1) {
            return Fail(kErrorInsufficientBuffer);
        }
        std::memcpy(className, value.c_str(), value.size() + 1);
        return 1;
    }
    return Fail(kErrorInvalidData);
}

bool AddDevice(std::string_view instanceId, const std::vector<std::string>& hardwareIds,
               bool present) {
    RegKey key = kNullRegKey;
    uint32_t code =
        CreateRegKey(kHKeyLocalMachine, std::string(kEnumKey) + "\\" + std::string(instanceId), 0,
                     kKeyAllAccess, nullptr, &key, nullptr);
    if (code != 0) {
        SetLastError(code);
        return false;
    }
    std::string list;
    for (const std::string& id : hardwareIds) {
        list += id;
        list += '\0';
    }
    list += '\0';
    code =
        SetRegValue(key, "HardwareID", kRegMultiSz, reinterpret_cast<const uint8_t*>(list.data()),
                    static_cast<uint32_t>(list.size()));
    if (code == 0 && !present) {
        const uint32_t one = 1;
        code = SetRegValue(key, "Phantom", 4, reinterpret_cast<const uint8_t*>(&one), 4);
    }
    CloseRegKey(key);
    if (code != 0) {
        SetLastError(code);
        return false;
    }
    return true;
}

std::vector<std::string> ListDevices() {
    std::vector<std::string> devices;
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
        State().failingRemovals.insert(Lower(std::string(instanceId)));
    } else {
        State().failingRemovals.erase(Lower(std::string(instanceId)));
    }
}

void ResetDeviceSetupForTests() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().sets.clear();
    State().failingRemovals.clear();
}

}  // namespace platform
