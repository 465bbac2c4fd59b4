/*
 * Answers whether the process has administrator rights, restarts Windows and opens a help file,
 * through the platform layer. The first two choose their path by Windows family: tokens and
 * privileges are used only on NT. TokenHolder closes an opened token on every return path, and
 * LogFailure records failures in these two together with the last error.
 */
#include "core/WindowsUtilities.h"

#include <cstdint>
#include <vector>

#include "core/DebugLog.h"
#include "core/OSInfo.h"
#include "platform/Clock.h"
#include "platform/LastError.h"
#include "platform/Reboot.h"
#include "platform/Security.h"
#include "platform/Token.h"
#include "platform/WinHelp.h"

namespace {

// The help call's path buffer, its terminator included.
constexpr size_t kHelpPathBuffer = 260;

// How long Windows 9x is given before it restarts.
constexpr uint32_t kNineXRestartDelayMs = 2000;

// An open token, closed when the holder goes.
class TokenHolder {
  public:
    TokenHolder() = default;
    ~TokenHolder() {
        if (token_ != platform::kNullTokenHandle) {
            platform::CloseTokenHandle(token_);
        }
    }
    // Copying is deleted so that one handle is not closed twice.
    TokenHolder(const TokenHolder&) = delete;
    TokenHolder& operator=(const TokenHolder&) = delete;

    // For the output parameter of an open call; the holder should be empty then, as overwriting a
    // handle does not close it.
    platform::TokenHandle* Out() { return &token_; }
    platform::TokenHandle Get() const { return token_; }

  private:
    platform::TokenHandle token_ = platform::kNullTokenHandle;
};

// Call it directly after the failure, since another system call can replace the last error.
void LogFailure(const char* where, const char* what) {
    GetDebugLog() << where << ": " << what << " (error code: " << platform::GetLastError() << ")"
                  << std::endl;
}

// Enables the shutdown privilege in the process's token; false (logged) when it cannot.
bool EnableShutdownPrivilege() {
    TokenHolder token;
    if (!platform::OpenProcessToken(platform::kTokenAdjustPrivileges | platform::kTokenQuery,
                                    token.Out())) {
        LogFailure("RestartWindows", "could not open the process token");
        return false;
    }
    platform::Luid shutdown = 0;
    if (!platform::LookupPrivilegeValue("", platform::kSeShutdownName, &shutdown)) {
        LogFailure("RestartWindows", "could not look up the shutdown privilege");
        return false;
    }
    // The call succeeds also when the token does not hold the privilege; the last error tells.
    if (!platform::AdjustTokenPrivileges(token.Get(), false,
                                         {{shutdown, platform::kSePrivilegeEnabled}}) ||
        platform::GetLastError() != platform::kErrorSuccess) {
        LogFailure("RestartWindows", "could not enable the shutdown privilege");
        return false;
    }
    return true;
}

}  // namespace

bool IsAdministrator() {
    // Windows 9x does not separate administrators from other users, so there is no token to ask.
    if (OSInfo().Is9x()) {
        return true;
    }
    TokenHolder token;
    // A thread that impersonates a user has its own token, and that one decides. Only the no-token
    // error leads on to the process token; another error gives false.
    if (!platform::OpenThreadToken(platform::kTokenQuery, false, token.Out())) {
        if (platform::GetLastError() != platform::kErrorNoToken) {
            LogFailure("IsAdministrator", "could not open the thread token");
            return false;
        }
        if (!platform::OpenProcessToken(platform::kTokenQuery, token.Out())) {
            LogFailure("IsAdministrator", "could not open the process token");
            return false;
        }
    }
    uint32_t size = 0;
    // This call is meant to fail: with no buffer it reports the needed size, and insufficient
    // buffer is the one outcome that makes size usable.
    if (platform::GetTokenGroups(token.Get(), nullptr, 0, &size) ||
        platform::GetLastError() != platform::kErrorInsufficientBuffer) {
        LogFailure("IsAdministrator", "could not size the token groups");
        return false;
    }
    std::vector<platform::SidAndAttributes> groups;
    if (!platform::GetTokenGroups(token.Get(), &groups, size, &size)) {
        LogFailure("IsAdministrator", "could not read the token groups");
        return false;
    }
    platform::Sid administrators;
    if (!platform::AllocateSid(
            platform::kSecurityNtAuthority,
            {platform::kSecurityBuiltinDomainRid, platform::kDomainAliasRidAdmins},
            &administrators)) {
        LogFailure("IsAdministrator", "could not build the Administrators SID");
        return false;
    }
    for (const platform::SidAndAttributes& group : groups) {
        // Being listed is not enough: a filtered administrator token carries the group as
        // deny-only, which grants nothing.
        if (group.sid == administrators && (group.attributes & platform::kSeGroupEnabled) != 0 &&
            (group.attributes & platform::kSeGroupUseForDenyOnly) == 0) {
            return true;
        }
    }
    return false;
}

void RestartWindows() {
    if (OSInfo().IsNT()) {
        // The restart is tried whatever the result, and a refusal then shows up as a failure of
        // ExitWindowsEx.
        EnableShutdownPrivilege();
    } else {
        platform::Clock::Sleep(kNineXRestartDelayMs);
    }
    if (!platform::ExitWindowsEx(platform::kEwxReboot, platform::kShtdnReasonMajorApplication |
                                                           platform::kShtdnReasonMinorInstallation |
                                                           platform::kShtdnReasonFlagPlanned)) {
        LogFailure("RestartWindows", "ExitWindowsEx failed");
    }
}

void OpenHelpFile(platform::WindowHandle window, const CStdStr& helpFile, uint32_t command,
                  int32_t data) {
    // With a buffer of 260 the longest accepted path is 259 characters, leaving one for the
    // terminator.
    if (helpFile.size() >= kHelpPathBuffer) {
        GetDebugLog() << "OpenHelpFile: help file path too long: " << helpFile << std::endl;
        return;
    }
    // Widening through int64_t keeps the sign: -1 becomes 0xFFFFFFFFFFFFFFFF, not
    // 0x00000000FFFFFFFF.
    platform::WinHelp(window, helpFile, command, static_cast<uint64_t>(static_cast<int64_t>(data)));
}
