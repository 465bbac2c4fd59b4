/*
 * Walks one device tree of the registry in two levels and deletes the instances whose description
 * matches. The first enumerator receives the device keys and starts a second one for each, which
 * receives that device's instances; keyPath_ is thus the tree in the first and the device in the
 * second. Each deletion follows the same order: save the access lists, replace them, delete, and
 * give the lists back if the key is still there. After an instance is gone, its device key is
 * tried in the same way.
 */
#include "printing/PnpKiller.h"

#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "core/Registry.h"
#include "core/RegistryPermissions.h"
#include "platform/Registry.h"
#include "platform/Security.h"

namespace {

// The access lists of a key and of every key below it, each under its path.
struct SavedList {
    // Relative to HKEY_LOCAL_MACHINE, without the root's name.
    std::string path;
    platform::SecurityDescriptor descriptor;
};

// Records a key before the keys below it. A key that cannot be opened is left out together with
// its whole subtree; one whose list cannot be read is left out alone.
void SaveLists(const std::string& path, std::vector<SavedList>& saved) {
    platform::RegKey key = platform::kNullRegKey;
    if (platform::OpenRegKey(platform::kHKeyLocalMachine, path,
                             platform::kReadControl | platform::kKeyEnumerateSubKeys, &key) != 0) {
        return;
    }
    SavedList list{path, {}};
    uint32_t size = 4096;
    if (platform::GetRegKeySecurity(key, platform::kDaclSecurityInformation, &list.descriptor,
                                    &size) == 0) {
        saved.push_back(list);
    }
    std::vector<std::string> subKeys;
    for (uint32_t index = 0;; ++index) {
        char name[platform::kMaxKeyNameLength + 1];
        // Set anew in each round, because the call replaces the buffer size with the length of the
        // name.
        uint32_t nameSize = sizeof name;
        if (platform::EnumRegKey(key, index, name, &nameSize) != 0) {
            break;
        }
        subKeys.emplace_back(name, nameSize);
    }
    // The names are collected and the key closed before descending, so the recursion holds no open
    // handles that could hinder a later deletion.
    platform::CloseRegKey(key);
    for (const std::string& sub : subKeys) {
        SaveLists(path + "\\" + sub, saved);
    }
}

// Gives the saved lists back to the keys still there.
void RestoreLists(const std::vector<SavedList>& saved) {
    for (const SavedList& list : saved) {
        platform::RegKey key = platform::kNullRegKey;
        // Keys that were deleted meanwhile fail to open and are skipped, which makes a partly
        // deleted subtree restorable.
        if (platform::OpenRegKey(platform::kHKeyLocalMachine, list.path, platform::kWriteDac,
                                 &key) != 0) {
            continue;
        }
        if (platform::SetRegKeySecurity(key, platform::kDaclSecurityInformation, list.descriptor) !=
            0) {
            GetDebugLog() << "PnpKiller::RestoreLists: could not restore the access list of "
                          << list.path << std::endl;
        }
        platform::CloseRegKey(key);
    }
}

}  // namespace

PnpKiller::PnpKiller(const CStdStr& description, int depth)
    : depth_(depth), description_(description) {}

void PnpKiller::RemoveUsbPrintDevices(const CStdStr& description) {
    removeDevices("Usbprint", description);
}

void PnpKiller::RemoveLptEnumDevices(const CStdStr& description) {
    removeDevices("Lptenum", description);
}

void PnpKiller::removeDevices(const char* tree, const CStdStr& description) {
    const OSInfo os;
    CStdStr path;
    // The tree lies under the current control set from Windows 2000 on and directly under Enum on
    // 9x; other systems return without a search.
    if (os.Is2000OrLater()) {
        path = CStdStr("System\\CurrentControlSet\\Enum\\") + tree;
    } else if (os.Is9x()) {
        path = CStdStr("Enum\\") + tree;
    } else {
        return;
    }
    PnpKiller killer(description, 1);
    Registry registry;
    registry.Enumerate("HKLM", path, killer);
}

bool PnpKiller::OnKey(const CStdStr& subKeyName) {
    // An empty description would otherwise match each instance whose DeviceDesc is empty or blank.
    if (description_.IsEmpty()) {
        return false;
    }
    const CStdStr path = keyPath_ + "\\" + subKeyName;
    if (depth_ == 1) {
        PnpKiller instances(description_, 2);
        registry_->Enumerate(rootName_, path, instances);
        return true;
    }
    CStdStr value = registry_->ReadString(rootName_, path, "DeviceDesc");
    // Only the stored value is trimmed; description_ is compared as it was given.
    value.TrimLeft();
    value.TrimRight();
    // The order matters: the device key is looked at only once the instance is really gone.
    if (CompareIgnoreCase(value.c_str(), description_.c_str()) == 0 && deleteInstance(path)) {
        deleteDeviceIfEmpty();
    }
    return true;
}

bool PnpKiller::deleteInstance(const CStdStr& instancePath) {
    std::vector<SavedList> saved;
    // Must come before Apply, which replaces the lists that a refused deletion has to bring back.
    SaveLists(instancePath, saved);
    RegistryPermissions permissions;
    permissions.Apply(nullptr, platform::kHKeyLocalMachine, instancePath.c_str(), true);
    registry_->DeleteKey(rootName_, instancePath);
    // Success is judged by the key's absence, not by what DeleteKey reports.
    if (!registry_->KeyExists(rootName_, instancePath)) {
        return true;
    }
    GetDebugLog() << "PnpKiller::deleteInstance: could not delete " << instancePath << std::endl;
    RestoreLists(saved);
    return false;
}

void PnpKiller::deleteDeviceIfEmpty() {
    platform::RegKey key = platform::kNullRegKey;
    platform::RegKeyInfo info;
    if (platform::OpenRegKey(platform::kHKeyLocalMachine, keyPath_, platform::kKeyQueryValue,
                             &key) != 0) {
        return;
    }
    const uint32_t error = platform::QueryRegKeyInfo(key, &info);
    platform::CloseRegKey(key);
    // A failed query counts like a remaining instance: the device key and its access list stay
    // untouched.
    if (error != 0 || info.subKeys != 0) {
        return;
    }
    std::vector<SavedList> saved;
    SaveLists(keyPath_, saved);
    RegistryPermissions permissions;
    permissions.Apply(nullptr, platform::kHKeyLocalMachine, keyPath_.c_str(), false);
    if (!registry_->DeleteEmptyKey(rootName_, keyPath_, true)) {
        RestoreLists(saved);
    }
}
