// Window messages posted: message queues of threads, windows of this process, and messages
// posted to the windows of other programs (the messages sent are in WindowMessages.h).
//
// Windows gives every thread that owns windows a message queue. PostMessage puts a message into
// the queue of the thread that owns the window and returns; PostThreadMessage into a thread's
// queue without a window. PeekMessage takes the next message that fits its filter (window, range
// of message numbers; 0 and 0 take any) off the queue with PM_REMOVE, or looks at it with
// PM_NOREMOVE; DispatchMessage hands it to the window's procedure.
//
// SendMessage hands a message to the window's procedure and returns its answer: at once on the
// window's own thread; from another thread the message waits for the window's thread to look at
// its queue (PeekMessage handles sent messages first) and the sender waits for the answer.
// A message sent to any other handle is recorded (WindowMessages.h, GetSentMessages) and
// answers 0 with last error 1400 (no error when the window of another program takes it, below). For
// the progress message kWmProgressText, whose wParam is the address of a wide text, the record
// keeps that text (ANSI).
//
// Window handles are unique in the machine folder: every process of the machine counts them
// from one counter (windows/next), even numbers from 0x10010.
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
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmUser = 0x0400;
// A front end's status text: wParam the address of a NUL-terminated wchar_t text.
inline constexpr uint32_t kWmProgressText = kWmUser + 502;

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
// True for a window of this process (the windows of other programs are not known here).
bool IsWindow(WindowHandle window);

// The window procedure's answer (see above); 0 with 1400 when no window of this process has the
// handle.
int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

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

// ---- Top-level windows ----
// EnumWindows calls visit with every top-level window: those of this process, then those of the
// running programs (Toolhelp.h, each with its window class), until visit returns false.
// GetWindowThreadProcessId gives the window's thread id and its process id, 0 with 1400 for an
// unknown handle. GetWindowInfo gives the window's style (WS_VISIBLE for a visible window); false
// with 1400 for an unknown handle. GetWindowTextA copies at most maxCount - 1 characters of the
// title and a NUL, returning the number copied; 0 for a window without a title and for an unknown
// handle (last error 1400). The windows of this process are invisible and have neither a title nor
// a class name.

inline constexpr uint32_t kWsVisible = 0x10000000;

// WINDOWINFO: the members the callers read.
struct WindowInfo {
    uint32_t size = 60;
    uint32_t style = 0;
};

bool EnumWindows(const std::function<bool(WindowHandle)>& visit);
// FindWindowA: the first top-level window, in EnumWindows order, whose class name and title equal
// the given ones, ignoring case; a null class name or title matches any. kNullWindow when none
// does (last error 1400, as Windows leaves it).
WindowHandle FindWindowA(const char* className, const char* windowName);
// FindWindowExA for top-level windows (parent 0): the same search, starting after the window
// `after` (kNullWindow: from the first), so that a caller can walk every match.
WindowHandle FindWindowExA(WindowHandle parent, WindowHandle after, const char* className,
                           const char* windowName);
uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId);
bool GetWindowInfo(WindowHandle window, WindowInfo* info);
int GetWindowTextA(WindowHandle window, char* text, int maxCount);

// ---- Messages from other programs of the machine ----
// Windows hands a message sent to a window of another process to the thread that owns the window.
// Here a window takes the messages of the other programs of the machine (other processes, or the
// copy of this layer inside a loaded library) once its mailbox is open: SendMessage to its handle
// from there keeps the message in the machine folder ("windows/<handle>.messages"; a status
// message kWmProgressText with its text) and answers 0 at once. ReceiveMessagesOfOtherPrograms
// moves the kept messages, in order, into the queue of the window's thread, where PeekMessage
// takes them; a status text arrives as a new wide copy (malloc) that the receiver frees with free,
// as Windows copies the data of a message between processes. DestroyWindow closes the mailbox.

// False with 1400 when it is not a window of this process, or when the mailbox cannot be made.
bool OpenWindowMailbox(WindowHandle window);
// The number of messages queued; -1 with 1400 when it is not a window of this process.
int ReceiveMessagesOfOtherPrograms(WindowHandle window);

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

namespace detail {
// A new window handle from the machine's counter; kNullWindow when the counter cannot be kept.
WindowHandle NewWindowHandle();
}  // namespace detail

}  // namespace platform
