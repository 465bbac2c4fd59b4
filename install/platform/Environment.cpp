/*
 * Composes the process's variables afresh for each lookup or expansion. Compose fills one ordered
 * list from computed values, registry keys and the process's own changes; Put replaces an existing
 * name, so later sources win. GetEnvironmentVariable and ExpandEnvironmentStrings work on that
 * temporary list, while SetEnvironmentVariable writes only to the shared change list, which a
 * mutex guards.
 */
#include "platform/Environment.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/RegistryText.h"
#include "platform/SystemFolders.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

constexpr char kSystemEnvironmentKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char kUserEnvironmentKey[] = "Environment";
constexpr char kWindowsCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Variables in order of definition; a value of nullopt (process changes only) deletes.
template <class Value>
using VariableList = std::vector<std::pair<std::string, Value>>;

// Returns a pointer into the list, or null when no name matches. Adding or erasing entries can
// invalidate it, so use it before the list changes.
template <class Value>
Value* Find(VariableList<Value>& list, std::string_view name) {
    for (auto& [key, value] : list) {
        if (EqualIgnoringCase(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

template <class Value>
void Put(VariableList<Value>& list, std::string_view name, Value value) {
    // Replacing keeps the entry's position and first spelling: putting "PATH" over "Path" changes
    // the value, and the name stays "Path".
    if (Value* existing = Find(list, name)) {
        *existing = std::move(value);
    } else {
        list.emplace_back(std::string(name), std::move(value));
    }
}

using Block = VariableList<std::string>;

// A deletion has to stay in the list as an entry without a value. The block is rebuilt from the
// registry each time, so dropping the entry would bring the variable back.
struct ProcessChanges {
    std::mutex mutex;
    VariableList<std::optional<std::string>> changes;
};

ProcessChanges& Changes() {
    static ProcessChanges changes;
    return changes;
}

// The source with the block's variables put in (see ExpandEnvironmentStrings).
std::string Expand(std::string_view source, Block& block) {
    std::string result;
    std::size_t pos = 0;
    // With A=1 and B undefined, "x%A%y%B%z%" gives "x1y%B%z%": A is replaced, %B% is copied as
    // written, and the last "%" has no partner, so the loop ends and the tail is appended.
    while (pos < source.size()) {
        const std::size_t open = source.find('%', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = source.find('%', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        result.append(source.substr(pos, open - pos));
        const std::string_view name = source.substr(open + 1, close - open - 1);
        const std::string* value = name.empty() ? nullptr : Find(block, name);
        if (value != nullptr) {
            result += *value;
        } else {
            result.append(source.substr(open, close - open + 1));
        }
        // Continues behind the closing "%", so that it cannot also open the next reference.
        pos = close + 1;
    }
    result.append(source.substr(std::min(pos, source.size())));
    return result;
}

// Puts the string values of the key into the block, in the key's order, expanding those of the
// expandable kind. With appendPath, a "Path" value is appended to the block's Path with ";".
void AddRegistryVariables(Block& block, RegKey root, std::string_view key, bool appendPath) {
    RegKey opened = kNullRegKey;
    if (OpenRegKey(root, key, kKeyQueryValue, &opened) != 0) {
        return;
    }
    std::vector<char> name(kMaxValueNameLength + 1);
    for (uint32_t index = 0;; ++index) {
        // The size is passed in as capacity and comes back as the name's length, so it must be set
        // again on each turn.
        uint32_t nameSize = static_cast<uint32_t>(name.size());
        uint32_t type = 0;
        uint32_t size = 0;
        if (EnumRegValue(opened, index, name.data(), &nameSize, &type, nullptr, &size) != 0) {
            break;
        }
        // Skips values that are not text, and the key's unnamed default value, which could not be
        // a variable.
        if ((type != kRegSz && type != kRegExpandSz) || nameSize == 0) {
            continue;
        }
        const std::string valueName(name.data(), nameSize);
        std::vector<uint8_t> data(size);
        if (QueryRegValue(opened, valueName, &type, data.data(), &size) != 0) {
            continue;
        }
        std::string value = RegDataText(data, size);
        if (type == kRegExpandSz) {
            // Sees the computed variables and the values already added, including earlier ones of
            // this same key, but not later ones.
            value = Expand(value, block);
        }
        const std::string* path = Find(block, valueName);
        if (appendPath && path != nullptr && EqualIgnoringCase(valueName, "Path") &&
            !path->empty()) {
            // Joined after expansion, so the existing Path is not expanded again: "C:\W" and a
            // user value "D:\T" give "C:\W;D:\T".
            value = *path + ";" + value;
        }
        Put(block, valueName, std::move(value));
    }
    CloseRegKey(opened);
}

std::string WithoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

// The environment of this process as described in the header.
Block Compose() {
    const MachineProfile profile = Machine::Local().Profile();
    Block block;
    const std::string windows = GetWindowsDirectory();
    // The computed variables come first, so that registry values such as %SystemRoot%\Temp can
    // refer to them.
    Put(block, "SystemRoot", windows);
    // The first two characters are the drive, "C:" for C:\Windows.
    Put(block, "SystemDrive", windows.substr(0, 2));
    char computer[16] = {};
    uint32_t computerSize = sizeof computer;
    if (GetComputerName(computer, &computerSize)) {
        Put(block, "COMPUTERNAME", std::string(computer, computerSize));
    }
    Put(block, "USERNAME", profile.userName);
    if (profile.platformId != kPlatformWin32Windows) {
        if (profile.osMajor >= 6) {
            Put(block, "USERPROFILE", "C:\\Users\\" + profile.userName);
            Put(block, "ALLUSERSPROFILE", std::string("C:\\ProgramData"));
        } else {
            Put(block, "USERPROFILE", "C:\\Documents and Settings\\" + profile.userName);
            Put(block, "ALLUSERSPROFILE", std::string("C:\\Documents and Settings\\All Users"));
        }
    }
    if (auto programFiles =
            ReadRegText(kHKeyLocalMachine, kWindowsCurrentVersion, "ProgramFilesDir")) {
        Put(block, "ProgramFiles", *programFiles);
    }
    if (auto common = ReadRegText(kHKeyLocalMachine, kWindowsCurrentVersion, "CommonFilesDir")) {
        Put(block, "CommonProgramFiles", *common);
    }
    // Must run before the user's key, whose Path is appended to the one found here.
    AddRegistryVariables(block, kHKeyLocalMachine, kSystemEnvironmentKey, false);
    const std::string temp = WithoutTrailingBackslash(GetTempPath());
    // Replaces a TEMP or TMP from the system key, but the user's key and the process's changes can
    // still override it.
    Put(block, "TEMP", temp);
    Put(block, "TMP", temp);
    AddRegistryVariables(block, kHKeyCurrentUser, kUserEnvironmentKey, true);

    ProcessChanges& changes = Changes();
    std::lock_guard lock(changes.mutex);
    // Applied last, so a change made by the process overrides or removes a variable from whichever
    // source it came.
    for (const auto& [name, value] : changes.changes) {
        if (value) {
            Put(block, name, *value);
        } else {
            // NOTE: the name is captured through its own reference: clang 14 cannot capture a
            // structured binding.
            std::erase_if(block, [&removed = name](const auto& entry) {
                return EqualIgnoringCase(entry.first, removed);
            });
        }
    }
    return block;
}

}  // namespace

bool GetEnvironmentVariable(std::string_view name, std::string* value) {
    Block block = Compose();
    const std::string* found = Find(block, name);
    if (found == nullptr) {
        SetLastError(kErrorEnvvarNotFound);
        return false;
    }
    // A null value pointer turns the call into a test of whether the variable is defined.
    if (value != nullptr) {
        *value = *found;
    }
    return true;
}

bool SetEnvironmentVariable(std::string_view name, const char* value) {
    if (name.empty() || name.find('=') != std::string_view::npos) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    ProcessChanges& changes = Changes();
    std::lock_guard lock(changes.mutex);
    // A null pointer is stored as a deletion, while an empty string defines the variable with an
    // empty value.
    Put(changes.changes, name,
        value != nullptr ? std::optional<std::string>(value) : std::optional<std::string>());
    return true;
}

uint32_t ExpandEnvironmentStrings(std::string_view source, std::string* expanded) {
    if (expanded == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    Block block = Compose();
    std::string result = Expand(source, block);
    // The limit leaves out the NUL: 32767 characters pass and return 32768, and one more fails
    // before the output is touched.
    if (result.size() > kMaxExpandedLength) {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(result.size() + 1);
    *expanded = std::move(result);
    return length;
}

void ResetEnvironmentForTests() {
    ProcessChanges& changes = Changes();
    std::lock_guard lock(changes.mutex);
    changes.changes.clear();
}

}  // namespace platform
