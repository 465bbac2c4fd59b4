// Window messages: message queues of threads, windows of this process, registered messages,
// and messages to the windows of other programs.
//
// Windows gives every thread that owns windows a message queue. PostMessage puts a message into
// the queue of the thread that owns the window and returns; PostThreadMessage into a thread's
// queue without a window. PeekMessage takes the next message that fits its filter (window, range
// of message numbers; 0 and 0 take any) off the queue with PM_REMOVE, or looks at it with
// PM_NOREMOVE; DispatchMessage hands it to the window's procedure. SendMessage calls the
// procedure at once. A message sent to HWND_BROADCAST (0xFFFF) goes to every top-level window of
// the system; SendMessageTimeout waits for each window up to its time-out, and with
// SMTO_ABORTIFHUNG does not wait for a window that hangs. RegisterWindowMessage gives a message
// number in 0xC000..0xFFFF that is the same for every caller of the same name (ignoring case);
// an empty name gives 0 and 87.
//
// Here the windows are those a caller made with CreateMessageWindow (the GUI registers a procedure
// for each of its windows). A message to any other window handle (another program's window) and
// every broadcast are recorded, with the name of a registered message, so tests can see them;
// they succeed as if the windows had answered. Numbers of registered messages are kept for the
// life of the process.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using WindowHandle = uint64_t;
inline constexpr WindowHandle kNullWindow = 0;
inline constexpr WindowHandle kHwndBroadcast = 0xFFFF;

inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmSettingChange = 0x001A;
inline constexpr uint32_t kWmUser = 0x0400;

inline constexpr uint32_t kPmNoRemove = 0x0000;
inline constexpr uint32_t kPmRemove = 0x0001;

inline constexpr uint32_t kSmtoNormal = 0x0000;
inline constexpr uint32_t kSmtoBlock = 0x0001;
inline constexpr uint32_t kSmtoAbortIfHung = 0x0002;

inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;
inline constexpr uint32_t kErrorInvalidThreadId = 1444;

struct Message {
    WindowHandle window = kNullWindow;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// A window procedure: called with each message dispatched or sent to its window.
using WindowProcedure = std::function<int64_t(const Message&)>;

// The calling thread's id.
uint32_t GetCurrentThreadId();

// A window of this process owned by the calling thread.
WindowHandle CreateMessageWindow(WindowProcedure procedure);
// False with 1400 when it is not a window of this process.
bool DestroyWindow(WindowHandle window);

uint32_t RegisterWindowMessage(std::string_view name);

// To a window of this process: queued for its thread. Any other window, and HWND_BROADCAST:
// recorded. False with 1400 for the null window.
bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// False with 1444 for the id 0.
bool PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam);
// To a window of this process: its procedure's answer. Otherwise recorded, answer 0.
int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// As SendMessage; *result (when not null) gets the answer. True (the windows answered in time).
bool SendMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                        uint32_t flags, uint32_t timeoutMs, uint64_t* result);

// The calling thread's next message that fits the filter; false when there is none.
bool PeekMessage(Message* message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t removeFlags);
// Keyboard translation: nothing to translate here; false.
bool TranslateMessage(const Message& message);
// The window's procedure's answer; 0 for a message without a window of this process.
int64_t DispatchMessage(const Message& message);

// A message to another program's window or a broadcast, as recorded.
struct RecordedMessage {
    WindowHandle window = kNullWindow;
    uint32_t message = 0;
    std::string name;  // the registered message's name; empty for a system message
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool sent = false;  // SendMessage(Timeout) rather than PostMessage
    uint32_t flags = 0;
    uint32_t timeoutMs = 0;
    bool operator==(const RecordedMessage&) const = default;
};

std::vector<RecordedMessage> GetRecordedMessages();
void ClearRecordedMessages();

// Drops the windows, queues and records of this process (tests).
void ResetMessageQueuesForTests();

}  // namespace platform
