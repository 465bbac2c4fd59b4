// Operations on the running Windows that the uninstaller needs: telling whether the user is an
// administrator, and restarting Windows.
//
// Both run on the calling thread and write one debug-log line for each system call that fails.
#pragma once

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
