// WindowOP: the running programs and their top-level windows, as the uninstaller asks about them
// (is a program running, and what window does it show).
//
// The process snapshot and the window functions are taken from "kernel32" and "USER32.DLL" at
// run time, so that a system without them answers "nothing runs" instead of failing to start.
//
// GUI thread only: the window-title list is one process-wide list, not locked.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/CStdStr.h"
#include "platform/WindowMessages.h"

class WindowOP {
  public:
    WindowOP() = delete;

    // The titles of the visible, titled top-level windows of the running programs whose file
    // name is the file name of processName (the text after its last backslash), ignoring case:
    // one title per program, that of its first such window in window order. The window-title
    // list is emptied, refilled and handed out as a copy. An empty name gives the empty list at
    // once; so does a kernel library that does not load. A missing snapshot function logs
    // "WindowOP::GetAllWindowsVisible:Failed to load <function>", a snapshot that cannot be
    // taken "WindowOP::GetAllWindowsVisible:Failed to retrieve process snapshot"; both give the
    // list as it stands.
    static std::vector<CStdStr> GetAllWindowsVisible(const CStdStr& processName);

    // The window-enumeration step: a window of another process is passed over (true: go on). A
    // window of the process that is visible and has a title adds that title to the window-title
    // list and ends the enumeration (false). False too when the user library does not load.
    static bool EnumVisibleWindow(platform::WindowHandle window, uint32_t processId);

    // Appends the title of the process's first visible, titled top-level window to titles, when
    // it has one.
    static void AppendVisibleTitle(uint32_t processId, std::vector<CStdStr>& titles);

    // Walks the process snapshot and hands visit each program's file name as the snapshot gives
    // it on the NT family (the Windows 9x full path cut to its file name) and its process id.
    // False without a walk: a missing function logs logPrefix + "Failed to load <function>", a
    // failed snapshot logs logPrefix + "Failed to retrieve process snapshot". A kernel library
    // that does not load logs "Failed to load CreateToolhelp32Snapshot" only with
    // logMissingLibrary.
    static bool ForEachProcess(
        const char* logPrefix, bool logMissingLibrary,
        const std::function<void(const CStdStr& fileName, uint32_t processId)>& visit);

    // Empties the window-title list (part of the library's reset for tests).
    static void ResetForTests();
};
