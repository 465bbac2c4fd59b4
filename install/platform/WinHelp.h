// Windows Help: WinHelpA.
//
// Windows starts the help program on a help file with a command (HELP_CONTEXT 1, HELP_QUIT 2,
// HELP_INDEX 3, HELP_FINDER 11, ...) and the command's data (a topic number, a key word's
// address), on behalf of an owner window; the call returns at once. It fails with 2 for a path
// that names no file.
//
// Here no help program runs: every call is recorded in memory, in order, with its file as the
// caller gave it, so that tests can see it, and answers as Windows does.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

inline constexpr uint32_t kHelpContext = 0x0001;
inline constexpr uint32_t kHelpQuit = 0x0002;
inline constexpr uint32_t kHelpIndex = 0x0003;
inline constexpr uint32_t kHelpFinder = 0x000B;

// One call as it was made.
struct WinHelpCall {
    WindowHandle window = 0;
    std::string file;
    uint32_t command = 0;
    uint64_t data = 0;
    bool operator==(const WinHelpCall&) const = default;
};

// WinHelpA: records the call; false with 2 when the file does not exist (HELP_QUIT names none
// and succeeds), true otherwise.
bool WinHelp(WindowHandle window, std::string_view file, uint32_t command, uint64_t data);

// The calls made since the last reset, in order.
std::vector<WinHelpCall> WinHelpCalls();
void ResetWinHelpForTests();

}  // namespace platform
