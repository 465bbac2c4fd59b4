// Processes: CreateProcess, CreateProcessAsUser, waiting for a process and its exit code.
//
// Windows starts a program from a command line: the program is the application name when one is
// given, else the first token of the command line (in double quotes, or up to the first blank).
// The new process starts in the given current directory (or the caller's), with the caller's
// environment, and shows its first window as the start-up record says. CreateProcess fails with
// 2 (file not found) or 3 (path not found) for a missing program, 5 for a folder, 267 for a
// current directory that is not a folder, and 193 (bad executable format) for a file that is not
// a program of this system. The process handle is signalled when the process ends; its exit code
// reads 259 (STILL_ACTIVE) until then. Both handles of a new process must be closed.
//
// Here a program is one of:
// - a host program: an ELF file or a script starting with "#!" (run through the interpreter its
//   first line names, so a script need not be executable). It runs for real, with its arguments
//   split from the command line by the Windows rules (CommandLineToArgv below), in the host folder
//   of the current directory, with the host's environment (without VANTREL_PROGRAM, the
//   caller's own program path, SystemFolders.h) and VANTREL_MACHINE naming this machine
//   folder; its exit code is its exit status (128 + the signal for a killed one).
// - a stand-in: a well-known system program that the machine image provides in the system folder
//   (StandInPrograms.h: msiexec.exe, cmd.exe, expand.exe, rundll32.exe). It runs inside the
//   calling process at the start and answers as the machine's configuration says.
// - anything else, a Windows program included: 193.
// The program is not searched along a path with blanks cut at each blank ("C:\Program.exe" for
// "C:\Program Files\x.exe" unquoted); a name without a folder is looked for in the caller's
// program folder, the current directory, the system folder and the Windows folder, with ".exe"
// added when it has no extension.
//
// Every start is recorded in the machine folder (processes/started.txt) before the program runs:
// program, command line, current directory, show-window code, creation flags and the token's
// level, so that tests and the machine tool see how programs were called. A start that cannot be
// recorded fails with the state file's code (StateFile.h: 112 for a full disk, else 1359). The
// configuration (processes/behaviour.ini, one section per program file name, matched ignoring case)
// gives a program a start error, a simulated run time and, for stand-ins, an exit code:
//
//   [msiexec.exe]
//   ExitCode=3010
//   DurationMs=10000
//   StartError=0
//
// Time: a process ends on the layer's clock (Clock.h) no earlier than its start plus its
// configured run time. A wait polls the process and sleeps with Clock::Sleep, so in manual mode a
// wait that the process does not end advances the clock by its time-out. A host program still
// running really is waited for in real time up to the time-out (the clock stands still meanwhile);
// when it has not ended by then, the clock is advanced by the time-out.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Safer.h"

namespace platform {

// A handle to a process or to its first thread; 0 is no handle.
using ProcessHandle = uint64_t;
inline constexpr ProcessHandle kNullProcessHandle = 0;

// The exit code of a process that still runs.
inline constexpr uint32_t kStillActive = 259;

// Creation flags.
inline constexpr uint32_t kDebugProcess = 0x00000001;
inline constexpr uint32_t kCreateSuspended = 0x00000004;
inline constexpr uint32_t kDetachedProcess = 0x00000008;
inline constexpr uint32_t kCreateNewConsole = 0x00000010;
inline constexpr uint32_t kNormalPriorityClass = 0x00000020;
inline constexpr uint32_t kCreateNewProcessGroup = 0x00000200;

// STARTUPINFO flags and show-window codes.
inline constexpr uint32_t kStartfUseShowWindow = 0x00000001;
inline constexpr uint32_t kStartfUsePosition = 0x00000004;
inline constexpr uint16_t kSwHide = 0;
inline constexpr uint16_t kSwShowNormal = 1;
inline constexpr uint16_t kSwShowNa = 8;

// The members of STARTUPINFOA that a start uses; `size` is the record's size as Windows checks it.
struct StartupInfo {
    uint32_t size = 104;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t flags = 0;
    uint16_t showWindow = 0;
};

struct ProcessInformation {
    ProcessHandle process = kNullProcessHandle;
    ProcessHandle thread = kNullProcessHandle;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};

// applicationName: the program (full or relative path); empty: the first token of the command
// line. currentDirectory: empty for the caller's. On failure the last error is set and `info`
// is left as it was.
bool CreateProcess(std::string_view applicationName, std::string_view commandLine,
                   uint32_t creationFlags, std::string_view currentDirectory,
                   const StartupInfo& startup, ProcessInformation* info);
// The same under an access token (Safer.h); 6 for a token that is not open.
bool CreateProcessAsUser(TokenHandle token, std::string_view applicationName,
                         std::string_view commandLine, uint32_t creationFlags,
                         std::string_view currentDirectory, const StartupInfo& startup,
                         ProcessInformation* info);

// kWaitObject0 when the process has ended, kWaitTimeout, or kWaitFailed with 6 for a handle that
// is not open (KernelObjects.h's wait results). A thread handle ends with its process.
uint32_t WaitForProcess(ProcessHandle handle, uint32_t milliseconds);
// The exit code, kStillActive while the process runs; false with 6 for a handle that is not open.
bool GetExitCodeProcess(ProcessHandle handle, uint32_t* exitCode);
// Closes a process or thread handle; false with 6 when it is not open. The process runs on.
bool CloseProcessHandle(ProcessHandle handle);

// The arguments of a command line by the rules of the C runtime of Windows: blanks and tabs
// separate arguments; double quotes group and are removed; 2n backslashes before a quote give n
// backslashes and the quote acts, 2n+1 give n backslashes and a literal quote; other backslashes
// are literal; "" inside a quoted argument is a literal quote. The first argument (the program)
// ends at the first blank or at its closing quote, backslashes literal.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// ---- Configuration and record (tests, machine tool) ----

// How a program answers. The file name ("msiexec.exe") selects it, ignoring case.
struct ProgramBehaviour {
    // The start fails with this code (0: it starts).
    uint32_t startError = 0;
    // Simulated run time: the process ends no earlier than this after its start.
    uint32_t durationMs = 0;
    // Stand-ins only: the exit code, when set (hasExitCode); otherwise the stand-in's own result.
    bool hasExitCode = false;
    uint32_t exitCode = 0;
    bool operator==(const ProgramBehaviour&) const = default;
};

// Configures a program of the local machine (replacing an earlier configuration of that name).
// False with 112 or 1359 when the configuration cannot be written (it stays as it was).
bool SetProgramBehaviour(std::string_view fileName, const ProgramBehaviour& behaviour);
// The configuration of a program; the default when none is given.
ProgramBehaviour GetProgramBehaviour(std::string_view fileName);

// One start as recorded.
struct ProcessRecord {
    std::string program;           // full Windows path of the program file
    std::string commandLine;       // as given to CreateProcess
    std::string currentDirectory;  // full Windows path
    uint16_t showWindow = 0;       // the start-up record's code (0 without STARTF_USESHOWWINDOW)
    uint32_t creationFlags = 0;
    uint32_t tokenLevel = 0;  // Safer level of the token (kSaferLevelIdNormalUser); 0: caller's
    bool operator==(const ProcessRecord&) const = default;
};

// Every start recorded on the local machine, in order (starts refused before the program was
// found and checked are not recorded).
std::vector<ProcessRecord> GetProcessRecords();

// Closes every handle of this process (the processes run on; ended ones are reaped).
void ResetProcessesForTests();

// Waits in real time, up to the milliseconds, for the programs that services started by this
// process run (ServiceManager.h) to end; true when none runs any more (tests).
bool WaitForServicePrograms(uint32_t milliseconds);

class Machine;

namespace detail {
// Starts the program of a service of the machine (ServiceManager.h's StartService) when it is a
// host program: the service's image path (a path of that machine, with its arguments) runs as
// Local System (VANTREL_ACCOUNT=SYSTEM, Security.h) with VANTREL_MACHINE naming the machine
// folder, in its system folder. The program is not recorded and gets no handle; the service's
// run state does not follow it. False, starting nothing, when the program is missing or is no
// host program.
bool StartServiceProgram(const Machine& machine, std::string_view imagePath);

// CreateProcess with the Safer level of the starting token (0: the caller's), for the stand-ins
// that start further programs under the token they were started with.
bool CreateProcessWithLevel(uint32_t tokenLevel, std::string_view applicationName,
                            std::string_view commandLine, uint32_t creationFlags,
                            std::string_view currentDirectory, const StartupInfo& startup,
                            ProcessInformation* info);
}  // namespace detail

}  // namespace platform
