// Operations on the running Windows that the uninstaller needs: telling whether the user is an
// administrator, restarting Windows, and opening a help file.
//
// Both run on the calling thread and write one debug-log line for each system call that fails.
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "platform/WindowMessages.h"

// Whether the caller acts with the rights of the built-in Administrators group: true on Windows
// 9x, which has no users' rights. Otherwise the calling thread's token when it impersonates, else
// the process's token, must hold the Administrators group enabled; a group held for deny only (as
// Vista's filtered token holds it) does not count. False when a step of the check fails.
bool IsAdministrator();

// Asks Windows to restart. On Windows NT and later the process's shutdown privilege is enabled
// first; on Windows 9x the call waits 2 seconds instead. The restart is an ordinary one (never
// forced), so that every other program may still ask its user to save its work, and is recorded
// as a planned restart of an installation. Windows carries it out after the call returns.
void RestartWindows();

// Opens the help file with Windows Help (WinHelpA) on behalf of the window (0 for none), with the
// help command and its data; the outcome is not reported. A path of 260 characters or more, which
// the help call cannot take whole, opens nothing and is logged.
void OpenHelpFile(platform::WindowHandle window, const CStdStr& helpFile, uint32_t command,
                  int32_t data);
