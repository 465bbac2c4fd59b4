// Windows and their messages: registered window messages and messages sent with a time-out.
//
// RegisterWindowMessage gives every distinct name (ignoring case) a message number of its own in
// the range 0xC000 to 0xFFFF; the same name gives the same number again. An empty name fails with
// 87 and gives 0.
//
// SendMessageTimeout sends a message to a window, or to every top-level window with the handle
// HWND_BROADCAST (0xFFFF), and waits for each answer up to the time-out; SMTO_ABORTIFHUNG gives up
// at once on a window that does not answer. A broadcast returns non-zero whatever the windows do.
// A message to a handle that is no window returns 0 with last error 1400 (invalid window handle).
// For WM_SETTINGCHANGE (0x001A, the same number as WM_WININICHANGE) lParam is either 0 or the
// address of a text naming the area that changed ("Environment", "windows", ...), which Windows
// copies to the receivers; SendTextMessageTimeout is that call.
//
// Here no program has windows yet, so a broadcast reaches nobody and is answered at once. Every
// message sent is recorded in memory, per process, in order, so that tests can see it.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A window handle; kHwndBroadcast addresses every top-level window.
using WindowHandle = uint64_t;
inline constexpr WindowHandle kHwndBroadcast = 0xFFFF;

// Messages.
inline constexpr uint32_t kWmWinIniChange = 0x001A;
inline constexpr uint32_t kWmSettingChange = 0x001A;
// Registered messages are numbered from here.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// SendMessageTimeout flags.
inline constexpr uint32_t kSmtoNormal = 0x0000;
inline constexpr uint32_t kSmtoBlock = 0x0001;
inline constexpr uint32_t kSmtoAbortIfHung = 0x0002;
inline constexpr uint32_t kSmtoNoTimeoutIfNotHung = 0x0008;

// The error of a handle that names no window.
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;

// The message number of the name (see above); 0 with last error 87 for an empty name, and 0 with
// 8 when the range is used up.
uint32_t RegisterWindowMessage(std::string_view name);

// The name registered for the number, as first given; empty when the number was not registered.
std::string GetRegisteredMessageName(uint32_t message);

// Sends the message with an integer lParam. *result (may be null) receives the answer: 0 for a
// broadcast. Non-zero for a broadcast; 0 with 1400 for any other handle.
uint64_t SendMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                            uint32_t flags, uint32_t timeoutMs, uint64_t* result);
// SendMessageTimeout with lParam the address of a text (null is lParam 0). A name of its own,
// so that a literal 0 as lParam is never taken for a null text.
uint64_t SendTextMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam,
                                const char* text, uint32_t flags, uint32_t timeoutMs,
                                uint64_t* result);

// One message as it was sent.
struct SentMessage {
    WindowHandle window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;    // 0 when sent with SendTextMessageTimeout
    std::string text;      // the text SendTextMessageTimeout was given; empty otherwise
    bool hasText = false;  // SendTextMessageTimeout with a text (not null)
    uint32_t flags = 0;
    uint32_t timeoutMs = 0;
    bool operator==(const SentMessage&) const = default;
};

// Every message sent since the last reset, in order.
std::vector<SentMessage> GetSentMessages();

// Forgets the sent messages and the registered names (part of the layer's reset for tests).
void ResetWindowMessagesForTests();

}  // namespace platform
