/*
 * Open tokens live in one handle table, and each call looks its token up there by handle. An entry
 * for the process's token holds little more than its access rights: its groups and privileges are
 * worked out anew at each read, from the current groups and a shared map of changes, so all its
 * handles agree. Entries for threads and levels carry their own groups and privileges, fixed when
 * they were made. Both queries go through Read, which checks handle and access, and then through
 * Deliver, which checks the buffer size. Failures leave their code in the last error.
 */
#include "platform/Token.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/AsciiText.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/LastingState.h"
#include "platform/Machine.h"
#include "platform/Safer.h"

namespace platform {

namespace {

// The size of the fixed part of TOKEN_GROUPS and of one SID_AND_ATTRIBUTES (64-bit layout), and
// of TOKEN_PRIVILEGES and one LUID_AND_ATTRIBUTES.
constexpr uint32_t kTokenGroupsHeader = 8;
constexpr uint32_t kSidAndAttributesSize = 16;
constexpr uint32_t kTokenPrivilegesHeader = 4;
constexpr uint32_t kLuidAndAttributesSize = 12;

// The attributes of a group that counts.
constexpr uint32_t kGroupCounts = kSeGroupMandatory | kSeGroupEnabledByDefault | kSeGroupEnabled;

// administratorsOnly decides whether a token holds the privilege at all, enabledByDefault whether
// a held one starts enabled.
struct PrivilegeName {
    const char* name;
    Luid luid;
    bool administratorsOnly;
    bool enabledByDefault;
};

// The privileges this system knows, by their Windows ids.
constexpr PrivilegeName kPrivileges[] = {
    {"SeSecurityPrivilege", 8, true, false},      {"SeTakeOwnershipPrivilege", 9, true, false},
    {"SeLoadDriverPrivilege", 10, true, false},   {"SeSystemtimePrivilege", 12, true, false},
    {"SeBackupPrivilege", 17, true, false},       {"SeRestorePrivilege", 18, true, false},
    {kSeShutdownName, 19, false, false},          {"SeDebugPrivilege", 20, true, false},
    {"SeChangeNotifyPrivilege", 23, false, true}, {"SeRemoteShutdownPrivilege", 24, true, false},
    {"SeUndockPrivilege", 25, false, false},
};

// Held privileges by id: enabled or not.
using Privileges = std::map<Luid, bool>;

enum class TokenKind { kProcess, kThread, kLevel };

// Entries of kind kProcess leave groups and privileges empty; code that needs them must branch on
// kind first, as Read and AdjustTokenPrivileges do.
struct AccessToken {
    TokenKind kind = TokenKind::kProcess;
    uint32_t access = 0;
    // Stays 0 except in tokens made by OpenLevelToken.
    uint32_t level = 0;
    // A thread's or a level's token: its groups and privileges, taken when it was made.
    std::vector<TokenGroup> groups;
    Privileges privileges;
};

HandleTable<TokenHandle, AccessToken>& Tokens() {
    static HandleTable<TokenHandle, AccessToken> tokens(4);
    return tokens;
}

// The process's token: the privileges changed since the start (the others are as the groups
// give them).
struct ProcessToken {
    std::mutex mutex;
    // An entry overrides the starting state only while the groups still give the privilege. The
    // map can therefore hold ids that the token does not hold at the moment.
    std::map<Luid, std::optional<bool>> changed;  // nullopt: removed
};

// Used until the process ends.
constinit LastingState<ProcessToken> processToken;

ProcessToken& TheProcessToken() {
    return processToken.Get();
}

// Returns false so that a caller can set the error and leave in one statement.
bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

bool IsNineX() {
    return Machine::Local().Profile().platformId == kPlatformWin32Windows;
}

// Whether the Administrators group counts in the groups.
bool CountsAdministrators(const std::vector<TokenGroup>& groups) {
    // A deny-only Administrators group is passed over, so such a token gets the privileges of an
    // ordinary user.
    const Sid admins = MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators);
    return std::any_of(groups.begin(), groups.end(), [&](const TokenGroup& group) {
        return group.sid == admins && !group.denyOnly;
    });
}

// The privileges a token of those groups holds at its start.
Privileges PrivilegesOf(const std::vector<TokenGroup>& groups) {
    const bool administrator = CountsAdministrators(groups);
    Privileges held;
    for (const PrivilegeName& privilege : kPrivileges) {
        // Without a counting Administrators group this leaves ids 19, 23 and 25, of which only 23
        // starts enabled; with one, the whole table is held.
        if (administrator || !privilege.administratorsOnly) {
            held[privilege.luid] = privilege.enabledByDefault;
        }
    }
    return held;
}

// The process's token's privileges as they stand.
Privileges ProcessPrivileges() {
    // The groups are read before the lock is taken, so the mutex covers the map of changes and
    // nothing else.
    Privileges held = PrivilegesOf(ProcessTokenGroups());
    ProcessToken& token = TheProcessToken();
    std::lock_guard<std::mutex> lock(token.mutex);
    for (const auto& [luid, state] : token.changed) {
        const auto found = held.find(luid);
        // A recorded change does not grant anything: if the groups no longer give the privilege,
        // its entry is skipped.
        if (found == held.end()) {
            continue;
        }
        if (state.has_value()) {
            found->second = *state;
        } else {
            held.erase(found);
        }
    }
    return held;
}

// Looks at the table and not at the token, so a privilege keeps its enabled-by-default attribute
// after it has been disabled.
bool IsDefaultEnabled(Luid luid) {
    return std::any_of(std::begin(kPrivileges), std::end(kPrivileges),
                       [&](const auto& p) { return p.luid == luid && p.enabledByDefault; });
}

// The groups and privileges behind an open token.
bool Read(TokenHandle handle, uint32_t neededAccess, std::vector<TokenGroup>* groups,
          Privileges* privileges) {
    // Get fills this local entry, so the groups and privileges can be moved out of it below.
    AccessToken token;
    if (!Tokens().Get(handle, &token)) {
        return Fail(kErrorInvalidHandle);
    }
    // All the needed bits must be present. A handle opened with 0x0020 and asked for 0x0008 gives
    // 0 here and is refused.
    if ((token.access & neededAccess) != neededAccess) {
        return Fail(kErrorAccessDenied);
    }
    // The process's token is read as it stands now, not as it was when the handle was opened.
    if (token.kind == TokenKind::kProcess) {
        *groups = ProcessTokenGroups();
        *privileges = ProcessPrivileges();
    } else {
        *groups = std::move(token.groups);
        *privileges = std::move(token.privileges);
    }
    return true;
}

// Copies items into *out when bufferSize holds `size` bytes; else 122 with the size needed.
template <typename T>
bool Deliver(std::vector<T> items, uint32_t size, std::vector<T>* out, uint32_t bufferSize,
             uint32_t* returnLength) {
    // The length is required even when the buffer is large enough.
    if (returnLength == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    *returnLength = size;
    // The needed size is already stored at this point, which is what makes a first call with size
    // 0 useful. A null list counts as too small whatever bufferSize says.
    if (bufferSize < size || out == nullptr) {
        return Fail(kErrorInsufficientBuffer);
    }
    *out = std::move(items);
    return true;
}

}  // namespace

// On failure *token keeps its old value, because it is written only after both checks. The
// requested access is not judged here; the later calls test it.
bool OpenProcessToken(uint32_t desiredAccess, TokenHandle* token) {
    if (IsNineX()) {
        return Fail(kErrorCallNotImplemented);
    }
    if (token == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    AccessToken opened;
    opened.kind = TokenKind::kProcess;
    opened.access = desiredAccess;
    *token = Tokens().Add(std::move(opened));
    return true;
}

bool OpenThreadToken(uint32_t desiredAccess, bool openAsSelf, TokenHandle* token) {
    if (IsNineX()) {
        return Fail(kErrorCallNotImplemented);
    }
    if (token == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    // Comes after the null check, so a null pointer gives the parameter error even when the thread
    // does not impersonate.
    if (!IsImpersonating()) {
        return Fail(kErrorNoToken);
    }
    AccessToken opened;
    opened.kind = TokenKind::kThread;
    opened.access = desiredAccess;
    // The groups are taken now, so the token stays the same after the thread reverts to itself.
    // The privileges come from these groups and ignore changes made to the process's token.
    opened.groups = CurrentTokenGroups();
    opened.privileges = PrivilegesOf(opened.groups);
    *token = Tokens().Add(std::move(opened));
    return true;
}

bool GetTokenGroups(TokenHandle token, std::vector<SidAndAttributes>* groups, uint32_t bufferSize,
                    uint32_t* returnLength) {
    std::vector<TokenGroup> held;
    Privileges unused;
    if (!Read(token, kTokenQuery, &held, &unused)) {
        return false;
    }
    std::vector<SidAndAttributes> list;
    uint32_t size = kTokenGroupsHeader;
    for (TokenGroup& group : held) {
        // The SID's length must be added before the SID is moved into the list. One group with a
        // 12-byte SID gives 8 + 16 + 12 = 36 bytes.
        size += kSidAndAttributesSize + SidLength(group.sid);
        // Deny-only replaces the three attributes of a counting group and is not added to them.
        list.push_back(
            {std::move(group.sid), group.denyOnly ? kSeGroupUseForDenyOnly : kGroupCounts});
    }
    return Deliver(std::move(list), size, groups, bufferSize, returnLength);
}

bool GetTokenPrivileges(TokenHandle token, std::vector<LuidAndAttributes>* privileges,
                        uint32_t bufferSize, uint32_t* returnLength) {
    std::vector<TokenGroup> unused;
    Privileges held;
    if (!Read(token, kTokenQuery, &unused, &held)) {
        return false;
    }
    std::vector<LuidAndAttributes> list;
    // The map is ordered by id, which gives the list its order.
    for (const auto& [luid, enabled] : held) {
        // Change-notify gives 3 while enabled and 1 once disabled; shutdown gives 2 and 0.
        list.push_back({luid, (enabled ? kSePrivilegeEnabled : 0u) |
                                  (IsDefaultEnabled(luid) ? kSePrivilegeEnabledByDefault : 0u)});
    }
    // The records have a fixed size: an ordinary user's three privileges need 4 + 12 * 3 = 40
    // bytes.
    const auto size =
        static_cast<uint32_t>(kTokenPrivilegesHeader + kLuidAndAttributesSize * list.size());
    return Deliver(std::move(list), size, privileges, bufferSize, returnLength);
}

bool LookupPrivilegeValue(std::string_view systemName, std::string_view name, Luid* luid) {
    if (IsNineX()) {
        return Fail(kErrorCallNotImplemented);
    }
    if (luid == nullptr) {
        return Fail(kErrorInvalidParameter);
    }
    for (const PrivilegeName& privilege : kPrivileges) {
        // Names match whatever their case. *luid is written only on a match, so an unknown name
        // leaves it alone.
        if (EqualIgnoringCase(name, privilege.name)) {
            *luid = privilege.luid;
            return true;
        }
    }
    return Fail(kErrorNoSuchPrivilege);
}

bool AdjustTokenPrivileges(TokenHandle token, bool disableAll,
                           const std::vector<LuidAndAttributes>& newState) {
    AccessToken opened;
    if (!Tokens().Get(token, &opened)) {
        return Fail(kErrorInvalidHandle);
    }
    if ((opened.access & kTokenAdjustPrivileges) == 0) {
        return Fail(kErrorAccessDenied);
    }
    // What is held now decides which entries can be assigned. The change is collected first and
    // applied afterwards, under the lock of the process's token or inside the table's Visit.
    const Privileges held =
        opened.kind == TokenKind::kProcess ? ProcessPrivileges() : opened.privileges;
    // The change as (privilege, new state), nullopt for a removal.
    std::vector<std::pair<Luid, std::optional<bool>>> change;
    bool allAssigned = true;
    if (disableAll) {
        for (const auto& entry : held) {
            // Disabled privileges stay held and can be enabled again. Since only held ones are
            // listed, allAssigned stays true on this path.
            change.emplace_back(entry.first, false);
        }
    } else {
        for (const LuidAndAttributes& entry : newState) {
            // A privilege that is not held is noted and passed over; the remaining entries still
            // take effect.
            if (held.count(entry.luid) == 0) {
                allAssigned = false;
                continue;
            }
            // Removal is tested first, so it wins when an entry carries both the removed and the
            // enabled attribute.
            if ((entry.attributes & kSePrivilegeRemoved) != 0) {
                change.emplace_back(entry.luid, std::nullopt);
            } else {
                change.emplace_back(entry.luid, (entry.attributes & kSePrivilegeEnabled) != 0);
            }
        }
    }
    if (opened.kind == TokenKind::kProcess) {
        ProcessToken& process = TheProcessToken();
        std::lock_guard<std::mutex> lock(process.mutex);
        for (const auto& [luid, state] : change) {
            // A removed privilege stays removed.
            auto found = process.changed.find(luid);
            // Tested again under the lock, since another thread may have removed the privilege
            // after held was read; writing a state then would bring it back.
            if (found == process.changed.end() || found->second.has_value()) {
                process.changed[luid] = state;
            }
        }
    } else {
        // opened is only a copy, so the change has to be made on the entry in the table.
        Tokens().Visit(token, [&](AccessToken& kept) {
            for (const auto& [luid, state] : change) {
                // Without this test the assignment below would insert a privilege that was removed
                // in the meantime.
                if (!kept.privileges.count(luid)) {
                    continue;
                }
                if (state.has_value()) {
                    kept.privileges[luid] = *state;
                } else {
                    kept.privileges.erase(luid);
                }
            }
        });
    }
    // Written on success too: the return value is true in both cases, so only the last error tells
    // a caller that some entries were passed over.
    SetLastError(allAssigned ? kErrorSuccess : kErrorNotAllAssigned);
    return true;
}

bool CloseTokenHandle(TokenHandle token) {
    return Tokens().Remove(token) || Fail(kErrorInvalidHandle);
}

bool GetTokenLevel(TokenHandle token, uint32_t* level) {
    // *level is written only when the handle is open.
    return Tokens().Visit(token, [&](AccessToken& found) { *level = found.level; }) ||
           Fail(kErrorInvalidHandle);
}

uint32_t OpenTokenCount() {
    uint32_t count = 0;
    Tokens().ForEach([&](AccessToken&) { ++count; });
    return count;
}

bool IsProcessPrivilegeEnabled(Luid luid) {
    // Worked out from the current groups at each call, so a privilege that the groups no longer
    // give counts as not enabled.
    const Privileges held = ProcessPrivileges();
    const auto found = held.find(luid);
    return found != held.end() && found->second;
}

void ResetTokensForTests() {
    Tokens().Clear();
    ProcessToken& token = TheProcessToken();
    std::lock_guard<std::mutex> lock(token.mutex);
    // With no changes recorded, the next read gives what the groups alone give.
    token.changed.clear();
}

namespace detail {

TokenHandle OpenLevelToken(uint32_t level) {
    AccessToken made;
    made.kind = TokenKind::kLevel;
    made.access = kTokenAllAccess;
    made.level = level;
    made.groups = CurrentTokenGroups();
    // The fully trusted level keeps the caller's groups unchanged; for any other level the two
    // groups are marked.
    if (level != kSaferLevelIdFullyTrusted) {
        const Sid admins = MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators);
        const Sid powerUsers = MakeWellKnownSid(WellKnownSid::kBuiltinPowerUsers);
        for (TokenGroup& group : made.groups) {
            if (group.sid == admins || group.sid == powerUsers) {
                // The group stays in the list at its place and only its attribute changes, so a
                // query still shows it.
                group.denyOnly = true;
            }
        }
    }
    // Has to follow the loop above: PrivilegesOf passes over deny-only Administrators, and that is
    // what takes privileges such as debug (20) from a limited token.
    made.privileges = PrivilegesOf(made.groups);
    return Tokens().Add(std::move(made));
}

}  // namespace detail

}  // namespace platform
