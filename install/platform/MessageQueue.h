// Window messages posted: message queues of threads, windows of this process, and messages
// posted to the windows of other programs (the messages sent are in WindowMessages.h).
//
// Windows gives every thread that owns windows a message queue. PostMessage puts a message into
// the queue of the thread that owns the window and returns; PostThreadMessage into a thread's
// queue without a window. PeekMessage takes the next message that fits its filter (window, range
// of message numbers; 0 and 0 take any) off the queue with PM_REMOVE, or looks at it with
// PM_NOREMOVE; DispatchMessage hands it to the window's procedure.
//
// Here the windows are those a caller made with CreateMessageWindow (a window procedure owned by
// the calling thread). A message posted to any other window handle (another program's window),
// and to HWND_BROADCAST, is recorded with the name of a registered message, so tests can see it;
// it succeeds as if the window had taken it.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

inline constexpr WindowHandle kNullWindow = 0;

inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmUser = 0x0400;

inline constexpr uint32_t kPmNoRemove = 0x0000;
inline constexpr uint32_t kPmRemove = 0x0001;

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

// To a window of this process: queued for its thread. Any other window, and HWND_BROADCAST:
// recorded. False with 1400 for the null window.
bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
// False with 1444 for the id 0.
bool PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam);

// The calling thread's next message that fits the filter; false when there is none.
bool PeekMessage(Message* message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t removeFlags);
// Keyboard translation: nothing to translate here; false.
bool TranslateMessage(const Message& message);
// The window's procedure's answer; 0 for a message without a window of this process.
int64_t DispatchMessage(const Message& message);

// A message posted to another program's window or broadcast, as recorded.
struct PostedMessage {
    WindowHandle window = kNullWindow;
    uint32_t message = 0;
    std::string name;  // the registered message's name; empty for a system message
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool operator==(const PostedMessage&) const = default;
};

// Every message posted to other programs since the last reset, in order.
std::vector<PostedMessage> GetPostedMessages();

// Drops the windows, queues and records of this process (tests).
void ResetMessageQueuesForTests();

}  // namespace platform
