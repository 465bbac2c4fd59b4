// The programs running on the machine: the toolhelp process snapshot and the top-level windows
// of other programs.
//
// Windows: CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0) takes a picture of the running
// processes; Process32First and Process32Next walk it, each filling a PROCESSENTRY32 whose
// dwSize the caller sets first (a smaller size fails with 24, ERROR_BAD_LENGTH); the walk ends
// with 18 (ERROR_NO_MORE_FILES). A snapshot that cannot be taken is INVALID_HANDLE_VALUE; a
// handle that is not a snapshot fails with 6. The snapshot is closed with CloseHandle. On the
// Windows 9x family szExeFile is the program's full path; on the NT family its file name.
//
// Here the running programs are those the layer started (Process.h) while one of their handles
// is open and the process has not ended, and those declared by a test or the machine tool
// (DeclareRunningProgram) with their top-level windows. Declared programs stay until they are
// removed or the layer is reset. Tests can make the snapshot fail.
//
// The windows of declared programs are found by EnumWindows and friends (MessageQueue.h).
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/LastError.h"
#include "platform/WindowMessages.h"

namespace platform {

using SnapshotHandle = uint64_t;
inline constexpr SnapshotHandle kInvalidSnapshot = ~SnapshotHandle{0};

inline constexpr uint32_t kTh32csSnapProcess = 0x00000002;
inline constexpr uint32_t kErrorBadLength = 24;
inline constexpr uint32_t kMaxPathLength = 260;

// PROCESSENTRY32A: the members a walk fills.
struct ProcessEntry32 {
    uint32_t size = 0;
    uint32_t processId = 0;
    uint32_t threadCount = 0;
    uint32_t parentProcessId = 0;
    char exeFile[kMaxPathLength] = {};
};

// kInvalidSnapshot with the last error 8 (not enough memory) while the snapshot is switched to
// fail, or 87 for flags without kTh32csSnapProcess.
SnapshotHandle CreateToolhelp32Snapshot(uint32_t flags, uint32_t processId);
bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry);
bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry);
// False with 6 for a handle that is not an open snapshot.
bool CloseSnapshot(SnapshotHandle snapshot);

// ---- Declared programs (tests, machine tool) ----

// A top-level window of another program.
struct ProgramWindow {
    ProgramWindow(std::string title = {}, bool visible = true, std::string className = {})
        : title(std::move(title)), visible(visible), className(std::move(className)) {}

    std::string title;
    bool visible = true;
    // The window class ("#32770" for a dialog box); empty for a class no caller asks for.
    std::string className;
};

// A running program as the snapshot and the window functions see it.
struct RunningProgram {
    uint32_t processId = 0;
    std::string exeFile;  // as the snapshot gives it (a full path for the 9x family)
    std::string imagePath;  // the program file's full Windows path; empty when not known
    std::vector<ProgramWindow> windows;
    std::vector<WindowHandle> windowHandles;  // one per window, in order
};

// Declares a running program with its windows; returns its process id. imagePath: the program
// file's full path; empty takes exeFile when that has a folder part.
uint32_t DeclareRunningProgram(std::string_view exeFile, std::vector<ProgramWindow> windows = {},
                               std::string_view imagePath = {});
// False when no declared program has the id.
bool EndRunningProgram(uint32_t processId);
// Every running program, the started ones first.
std::vector<RunningProgram> GetRunningPrograms();

void SetSnapshotFailing(bool failing);

// QueryFullProcessImageNameA for a process id: the full Windows path of the program file of a
// running process. False with 87 for an id that no running program has, and with 31 (the device
// does not work) for a program whose file is not known.
bool QueryFullProcessImageName(uint32_t processId, std::string* path);
// Forgets the declared programs, the open snapshots and the switch.
void ResetToolhelpForTests();

namespace detail {
// A program started by the layer: its file name, its full path; running() tells whether it
// still runs.
void AddStartedProgram(uint32_t processId, std::string exeFile, std::string imagePath,
                       std::function<bool()> running);
}  // namespace detail

}  // namespace platform
