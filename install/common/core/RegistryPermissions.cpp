/*
 * Builds one fixed access list in the constructor and puts it on a registry key and, on request,
 * on the keys below it. Each key is opened twice: first with only the right to change its list,
 * then, once the new list is in force, with full access, which the old list may have refused.
 * applyBelow repeats this pair of opens for each sub-key and recurses through the second handle.
 * Failures on the top key are returned to the caller; below it they only end the walk of that
 * branch.
 */
#include "core/RegistryPermissions.h"

#include "core/Registry.h"

namespace {

// Used when Apply gets a null sub-key; an empty text is passed on as it is.
constexpr char kDefaultSubKey[] = "Software\\Vantrel";
// Key names are at most 255 characters.
constexpr uint32_t kNameBufferSize = 256;

}  // namespace

RegistryPermissions::RegistryPermissions() {
    using namespace platform;
    AllocateSid(kSecurityWorldAuthority, {kSecurityWorldRid}, &everyone_);
    AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidPowerUsers},
                &powerUsers_);
    AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidUsers}, &users_);
    AllocateSid(kSecurityNtAuthority, {kSecurityBuiltinDomainRid, kDomainAliasRidAdmins},
                &administrators_);
    AllocateSid(kSecurityNtAuthority, {kSecurityLocalSystemRid}, &localSystem_);
    InitializeSecurityDescriptor(&descriptor_, kSecurityDescriptorRevision);
    InitializeAcl(&acl_, 1024, kAclRevision);
    // Full access to Administrators and Local System only: a key left behind by a failed removal
    // must not stay writable by every user.
    AddAccessAllowedAce(&acl_, kAclRevision, kKeyRead, everyone_);
    AddAccessAllowedAce(&acl_, kAclRevision, kKeyRead, powerUsers_);
    AddAccessAllowedAce(&acl_, kAclRevision, kKeyRead, users_);
    AddAccessAllowedAce(&acl_, kAclRevision, kKeyAllAccess, administrators_);
    AddAccessAllowedAce(&acl_, kAclRevision, kKeyAllAccess, localSystem_);
    SetSecurityDescriptorDacl(&descriptor_, true, &acl_, false);
}

int RegistryPermissions::Apply(const char* computer, platform::RegKey root, const char* subKey,
                               bool recursive) {
    RegistryKey rootKey;
    if (platform::ConnectRegistry(computer != nullptr ? computer : "", root, rootKey.Receive()) !=
        0) {
        return kFailed;
    }
    const char* path = subKey != nullptr ? subKey : kDefaultSubKey;
    RegistryKey key;
    if (platform::OpenRegKey(rootKey.Get(), path, platform::kWriteDac, key.Receive()) != 0) {
        return kNotOpened;
    }
    // The reopen runs only after the list was set. Receive closes the handle that could only
    // change the list, so key then holds the full-access one.
    if (platform::SetRegKeySecurity(key.Get(), platform::kDaclSecurityInformation, descriptor_) !=
            0 ||
        platform::OpenRegKey(rootKey.Get(), path, platform::kKeyAllAccess, key.Receive()) != 0) {
        return kFailed;
    }
    if (recursive) {
        applyBelow(key.Get());
    }
    return kDone;
}

void RegistryPermissions::applyBelow(platform::RegKey key) {
    char name[kNameBufferSize];
    for (uint32_t index = 0;; ++index) {
        // EnumRegKey takes the buffer size in and gives the name length out, so size is set again
        // for each index.
        uint32_t size = kNameBufferSize;
        uint32_t error = platform::EnumRegKey(key, index, name, &size);
        if (error == platform::kErrorMoreData) {
            continue;
        }
        if (error != 0) {
            // No more items, or a key that cannot be walked any further.
            return;
        }
        RegistryKey sub;
        if (platform::OpenRegKey(key, name, platform::kWriteDac, sub.Receive()) != 0) {
            continue;
        }
        // The list has to be set before the open below: a locked key refuses full access until
        // then. That second open decides whether the walk goes deeper.
        platform::SetRegKeySecurity(sub.Get(), platform::kDaclSecurityInformation, descriptor_);
        if (platform::OpenRegKey(key, name, platform::kKeyAllAccess, sub.Receive()) == 0) {
            applyBelow(sub.Get());
        }
    }
}
