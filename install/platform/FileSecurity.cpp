/*
 * Keeps the access list of a file as SDDL text in AttributeStore and decides from it whether a
 * token gets the rights it asks for. Setting, reading and removing a list first resolve the path
 * through Existing, then pass the host path and stat to the store and report failure through the
 * last error. The two checks return their verdict as an error code instead, and let a missing path
 * or a file without a list through.
 */
#include "platform/FileSecurity.h"

#include <sys/stat.h>

#include <string>

#include "platform/AttributeStore.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// The generic rights of an entry mapped to the file rights they stand for.
uint32_t MapGeneric(uint32_t mask) {
    // Only the generic bits are cleared, so specific rights in the same mask survive: kGenericRead
    // with kFileWriteData ends up holding both data rights.
    uint32_t mapped = mask & ~(kGenericAll | kGenericRead | kGenericWrite | kGenericExecute);
    if ((mask & kGenericAll) != 0) {
        mapped |= kFileAllAccess;
    }
    if ((mask & kGenericRead) != 0) {
        mapped |= kFileReadData | kReadControl | kSynchronize;
    }
    if ((mask & kGenericWrite) != 0) {
        mapped |= kFileWriteData | kReadControl | kSynchronize;
    }
    if ((mask & kGenericExecute) != 0) {
        mapped |= kReadControl | kSynchronize;
    }
    return mapped;
}

bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

// The host path and stat of an existing path; false with 2 or 3 otherwise.
bool Existing(std::string_view path, std::string* host, struct stat* fileStat) {
    *host = HostPath(path);
    if (host->empty() || ::stat(host->c_str(), fileStat) != 0) {
        // The trailing backslash alone picks the code: a missing "C:\secret\" gives 3, a missing
        // "C:\secret\none.inf" gives 2.
        return Fail(path.ends_with('\\') ? kErrorPathNotFound : kErrorFileNotFound);
    }
    return true;
}

}  // namespace

bool SetFileSecurity(std::string_view path, const Acl* dacl) {
    if (dacl == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    std::string host;
    struct stat fileStat {};
    if (!Existing(path, &host, &fileStat)) {
        return false;
    }
    if (!AttributeStore::WriteAccessList(host, fileStat, AclToSddl(*dacl))) {
        return Fail(kErrorAccessDenied);
    }
    SetLastError(kErrorSuccess);
    return true;
}

bool GetFileSecurity(std::string_view path, Acl* dacl) {
    std::string host;
    struct stat fileStat {};
    if (dacl == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    if (!Existing(path, &host, &fileStat)) {
        return false;
    }
    std::string sddl;
    if (!AttributeStore::ReadAccessList(host, fileStat, &sddl) || !SddlToAcl(sddl, dacl)) {
        return Fail(kErrorNotFound);
    }
    return true;
}

bool RemoveFileSecurity(std::string_view path) {
    std::string host;
    struct stat fileStat {};
    if (!Existing(path, &host, &fileStat)) {
        return false;
    }
    return AttributeStore::WriteAccessList(host, fileStat, "") || Fail(kErrorAccessDenied);
}

uint32_t CheckFileSecurity(std::string_view path, uint32_t desired) {
    const std::string host = HostPath(path);
    struct stat fileStat {};
    // A path that cannot be mapped skips stat and, like a missing one, is passed on as a null
    // stat.
    const bool exists = !host.empty() && ::stat(host.c_str(), &fileStat) == 0;
    return detail::CheckHostFileSecurity(host, exists ? &fileStat : nullptr, desired);
}

uint32_t detail::CheckHostFileSecurity(const std::string& host, const struct stat* fileStat,
                                       uint32_t desired) {
    std::string sddl;
    Acl dacl;
    if (host.empty() || fileStat == nullptr ||
        !AttributeStore::ReadAccessList(host, *fileStat, &sddl) || !SddlToAcl(sddl, &dacl)) {
        return kErrorSuccess;
    }
    // Only this local copy is mapped; the stored list keeps its generic rights.
    for (Ace& entry : dacl.entries) {
        entry.mask = MapGeneric(entry.mask);
    }
    uint32_t granted = 0;
    // The verdict travels in the return value, so the caller's last error is put back whatever
    // AccessCheck does to it.
    const uint32_t saved = GetLastError();
    const bool allowed = AccessCheck(dacl, CurrentToken(), desired, &granted);
    SetLastError(saved);
    return allowed ? kErrorSuccess : kErrorAccessDenied;
}

}  // namespace platform
