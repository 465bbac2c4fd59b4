// Access tokens: the groups and privileges of the process's token and of a thread's token.
//
// Windows gives every process a primary token, which names its user, the groups the user belongs
// to and the privileges the user holds; a thread that impersonates another user carries a token
// of its own. OpenProcessToken opens the process's token; OpenThreadToken opens the calling
// thread's and fails with 1008 (ERROR_NO_TOKEN) while the thread does not impersonate. A token
// handle carries the access it was opened with, and the calls check it: reading the groups or the
// privileges needs TOKEN_QUERY, changing privileges TOKEN_ADJUST_PRIVILEGES (else 5). Windows 9x
// has no tokens: every call here fails there with 120 (ERROR_CALL_NOT_IMPLEMENTED). A token is
// closed with CloseHandle.
//
// - Groups (GetTokenInformation with TokenGroups): every group of the token with its attributes:
//   SE_GROUP_MANDATORY, SE_GROUP_ENABLED_BY_DEFAULT and SE_GROUP_ENABLED for a group that counts,
//   SE_GROUP_USE_FOR_DENY_ONLY alone for a group held for deny only (the machine profile's
//   deny-only groups, Security.h). The record is TOKEN_GROUPS as the 64-bit Windows lays it out:
//   8 bytes, then 16 per group, then each group's SID; a buffer too small for it gives 122 with
//   the size needed, and nothing is copied.
// - Privileges: a privilege is named ("SeShutdownPrivilege") and known to the system by a locally
//   unique id (LookupPrivilegeValue; 1313, ERROR_NO_SUCH_PRIVILEGE, for an unknown name). Every
//   user holds the shutdown, undock and change-notify privileges, a token whose Administrators
//   group counts a set of administrators' privileges too; only change-notify is enabled at the
//   start. AdjustTokenPrivileges enables or disables held privileges, or removes them for the life
//   of the token; it succeeds also when the token does not hold one of them, setting last error
//   1300 (ERROR_NOT_ALL_ASSIGNED) instead of 0. The process's token is one object for the whole
//   process: what a handle changes there, every later handle sees (ExitWindowsEx of Reboot.h asks
//   it for the shutdown privilege). A thread's token is taken when it is opened.
// - Tokens of software-restriction levels (Safer.h) carry the groups of the caller's token, with
//   the Administrators and Power Users held for deny only below the fully trusted level, and the
//   privileges that go with those groups.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/LastError.h"
#include "platform/Security.h"

namespace platform {

using TokenHandle = uint64_t;
inline constexpr TokenHandle kNullTokenHandle = 0;

// Access rights of a token.
inline constexpr uint32_t kTokenDuplicate = 0x0002;
inline constexpr uint32_t kTokenImpersonate = 0x0004;
inline constexpr uint32_t kTokenQuery = 0x0008;
inline constexpr uint32_t kTokenAdjustPrivileges = 0x0020;
inline constexpr uint32_t kTokenAllAccess = 0x000F01FF;

// Attributes of a token's group.
inline constexpr uint32_t kSeGroupMandatory = 0x00000001;
inline constexpr uint32_t kSeGroupEnabledByDefault = 0x00000002;
inline constexpr uint32_t kSeGroupEnabled = 0x00000004;
inline constexpr uint32_t kSeGroupUseForDenyOnly = 0x00000010;

struct SidAndAttributes {
    Sid sid;
    uint32_t attributes = 0;
    bool operator==(const SidAndAttributes&) const = default;
};

// Attributes of a privilege.
inline constexpr uint32_t kSePrivilegeEnabledByDefault = 0x00000001;
inline constexpr uint32_t kSePrivilegeEnabled = 0x00000002;
inline constexpr uint32_t kSePrivilegeRemoved = 0x00000004;

inline constexpr char kSeShutdownName[] = "SeShutdownPrivilege";

// A locally unique id (LUID), the high part above the low part.
using Luid = uint64_t;

struct LuidAndAttributes {
    Luid luid = 0;
    uint32_t attributes = 0;
    bool operator==(const LuidAndAttributes&) const = default;
};

bool OpenProcessToken(uint32_t desiredAccess, TokenHandle* token);
// openAsSelf: whether the process's security context opens the token (always allowed here).
bool OpenThreadToken(uint32_t desiredAccess, bool openAsSelf, TokenHandle* token);
// GetTokenInformation with TokenGroups (see above). groups may be null when bufferSize is 0.
bool GetTokenGroups(TokenHandle token, std::vector<SidAndAttributes>* groups, uint32_t bufferSize,
                    uint32_t* returnLength);
// GetTokenInformation with TokenPrivileges: the held privileges in the order of their ids with
// their attributes, as TOKEN_PRIVILEGES (4 bytes, then 12 per privilege); sized as the groups.
bool GetTokenPrivileges(TokenHandle token, std::vector<LuidAndAttributes>* privileges,
                        uint32_t bufferSize, uint32_t* returnLength);
// systemName: empty for this computer (every Windows gives a privilege the same id).
bool LookupPrivilegeValue(std::string_view systemName, std::string_view name, Luid* luid);
// disableAll: disables every held privilege and ignores newState. Otherwise each entry enables
// (SE_PRIVILEGE_ENABLED), disables (no attribute) or removes (SE_PRIVILEGE_REMOVED) a privilege.
bool AdjustTokenPrivileges(TokenHandle token, bool disableAll,
                           const std::vector<LuidAndAttributes>& newState);

// Closes a token (CloseHandle of a token); false with 6 when it is not open.
bool CloseTokenHandle(TokenHandle token);
// The software-restriction level of an open token (0 for the process's and a thread's own
// token); false with 6 when it is not open.
bool GetTokenLevel(TokenHandle token, uint32_t* level);
// The number of open tokens of this process (tests check that callers close theirs).
uint32_t OpenTokenCount();

// Whether the process's token holds the privilege enabled.
bool IsProcessPrivilegeEnabled(Luid luid);

// Closes every token and gives the process's token its privileges as at the start (tests).
void ResetTokensForTests();

namespace detail {
// A token of a software-restriction level, made from the calling thread's token (Safer.h).
TokenHandle OpenLevelToken(uint32_t level);
}  // namespace detail

}  // namespace platform
