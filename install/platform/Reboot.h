// Work left for the next start of Windows, and the start itself.
//
// Windows NT and later keep the moves and deletions that MoveFileEx was asked to delay in the
// REG_MULTI_SZ value "PendingFileRenameOperations" of
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager: pairs of texts, the source as
// "\??\C:\dir\file" and the destination in the same form, with "!" in front when an existing
// destination is to be replaced, or an empty text for a deletion. Early at start-up the session
// manager carries them out in order and removes the value.
//
// Windows 9x has no delayed moves; setup programs write "destination=source" lines (or
// "NUL=source" for a deletion) into the [Rename] section of WinInit.INI in the Windows folder.
// At start-up that file's [Rename] lines are carried out in order, and the file is kept as
// WININIT.BAK.
//
// On both, the values under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\RunOnce are removed
// and their commands run once when the user logs on.
//
// A program asks Windows to restart with ExitWindowsEx (EWX_REBOOT; EWX_SHUTDOWN and EWX_POWEROFF
// shut down, EWX_LOGOFF logs the user off; EWX_FORCE ends other programs without letting them
// save their work). The call returns at once and Windows carries the request out afterwards. On
// Windows NT and later a shutdown, restart or power-off needs the shutdown privilege enabled in
// the process's token (Token.h), else 1314 (ERROR_PRIVILEGE_NOT_HELD); Windows 9x checks nothing.
// Here each request is recorded, with its flags and reason, in the machine folder
// (shutdown/requests), for tests and the machine tool, whose reboot plays them.
//
// RebootMachine plays a start of the local machine: the recorded requests are cleared, every
// program ends (every mark of
// FileInUse.h is dropped), then the renames of the profile's family are carried out, then the
// RunOnce commands. Of the commands, a batch file run by the command interpreter
// ("command.com /C" or "cmd.exe /C" followed by the batch file, quoted or not) is carried out for
// its "del" and "rmdir" lines; other commands are left alone (their values are removed all the
// same, as Windows does), and reported.
//
// All functions may be called from any thread, but a reboot expects no other work on the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One delayed move or deletion as Windows keeps it.
struct PendingFileRename {
    std::string source;       // full Windows path (without the "\??\" prefix)
    std::string destination;  // full Windows path; empty for a deletion
    bool replaceExisting = false;
    bool operator==(const PendingFileRename&) const = default;
};

// The delayed moves and deletions recorded on the local machine, in order.
std::vector<PendingFileRename> GetPendingFileRenames();

// ExitWindowsEx flags.
inline constexpr uint32_t kEwxLogoff = 0x00;
inline constexpr uint32_t kEwxShutdown = 0x01;
inline constexpr uint32_t kEwxReboot = 0x02;
inline constexpr uint32_t kEwxForce = 0x04;
inline constexpr uint32_t kEwxPowerOff = 0x08;
inline constexpr uint32_t kEwxForceIfHung = 0x10;

// Parts of the reason an ExitWindowsEx request gives (Windows records it in its event log).
inline constexpr uint32_t kShtdnReasonMajorApplication = 0x00040000;
inline constexpr uint32_t kShtdnReasonMinorInstallation = 0x00000002;
inline constexpr uint32_t kShtdnReasonFlagPlanned = 0x80000000;

// One request of ExitWindowsEx.
struct ShutdownRequest {
    uint32_t flags = 0;
    uint32_t reason = 0;
    bool operator==(const ShutdownRequest&) const = default;
};

// Records the request (see above). False with 1314 without the privilege, or with 112 or 1359
// when the request cannot be recorded.
bool ExitWindowsEx(uint32_t flags, uint32_t reason);
// The requests recorded on the local machine since its last start, in order.
std::vector<ShutdownRequest> GetShutdownRequests();

// What a reboot did.
struct RebootReport {
    // The requests of ExitWindowsEx that were waiting for this start.
    std::vector<ShutdownRequest> requested;
    // Renames and deletions that could not be carried out, and RunOnce commands that were not
    // run, each as a line of text.
    std::vector<std::string> skipped;
};

// Starts the local machine again (see above).
RebootReport RebootMachine();

namespace detail {
// Appends one delayed move (or deletion, destination empty) to PendingFileRenameOperations.
// Full Windows paths. False with the registry's error when the value cannot be written.
bool AddPendingFileRename(const std::string& source, const std::string& destination,
                          bool replaceExisting);
}  // namespace detail

}  // namespace platform
