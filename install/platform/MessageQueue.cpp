/*
 * Keeps the windows and message queues of this process and carries sent messages to windows of
 * other programs through files in the machine folder. A posted message waits in the queue of the
 * window's thread until that thread calls PeekMessage. A message sent from another thread blocks
 * its sender until the window's thread peeks, so a thread that owns windows has to keep peeking. A
 * window that opened a mailbox gets the messages of other programs as lines of a file, which
 * ReceiveMessagesOfOtherPrograms moves into the queue. One mutex guards the queues, a folder lock
 * the files.
 */
#include "platform/MessageQueue.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/AsciiText.h"
#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/StateFile.h"
#include "platform/Toolhelp.h"

namespace platform {

namespace {

// The thread is the one that created the window; its queue takes the window's messages. The
// procedure may be empty, and the window then answers 0.
struct Window {
    uint32_t threadId = 0;
    WindowProcedure procedure;
};

// Window handles are even numbers from 0x10010, as Windows gives them. The process's own
// numbering (only when the machine folder's counter fails) counts from far above.
constexpr WindowHandle kFirstWindow = 0x10010;

HandleTable<WindowHandle, Window>& Windows() {
    static HandleTable<WindowHandle, Window> windows(0x7FFF0000, 2);
    return windows;
}

// A message sent from another thread, waiting for the window's thread.
struct SentToThread {
    Message message;
    // A copy from the time of sending, so the message can still be handled if the window is
    // destroyed while it waits.
    WindowProcedure procedure;
    std::promise<int64_t> answer;
};

// The mutex guards the three containers below it. Both maps are keyed by thread id and get an
// entry when the first message for a thread arrives.
struct QueueState {
    std::mutex mutex;
    std::map<uint32_t, std::deque<Message>> queues;
    std::map<uint32_t, std::deque<std::shared_ptr<SentToThread>>> sentTo;
    // Messages posted to windows that are not of this process. They are kept as a record and not
    // delivered.
    std::vector<PostedMessage> posted;
};

QueueState& State() {
    static QueueState state;
    return state;
}

// Without a window, messages of any window fit, and so do thread messages, which have none. Two
// zero limits mean no filter; otherwise both ends count, so 0x100 to 0x108 takes 0x108 too.
bool Fits(const Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax) {
    if (window != kNullWindow && message.window != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) ||
           (message.message >= filterMin && message.message <= filterMax);
}

}  // namespace

uint32_t GetCurrentThreadId() {
    // Thread ids of the kernel are unique across processes, so they can serve as keys here and be
    // shown to other programs.
    return static_cast<uint32_t>(::gettid());
}

namespace detail {

WindowHandle NewWindowHandle() {
    // The handle is counted in the machine folder, so no two processes of the machine give out
    // the same one; 0 when the counter cannot be kept.
    const std::filesystem::path folder = Machine::Local().Root() / "windows";
    // Held until the function returns, so that reading the counter, raising it and saving it are
    // one step for the other processes.
    const FolderLock lock(folder / "lock");
    std::string text;
    if (lock.Ok() && StateFile::Load(folder / "next", &text)) {
        WindowHandle next = kFirstWindow;
        std::istringstream(text) >> next;
        // A text that is no number, or one that is too small, is brought back to the first handle.
        next = std::max(next, kFirstWindow);
        // The next number is saved before this one is given out. The first call returns 65552
        // (0x10010) and leaves 65554 in the file. If saving fails, the handle is not used, since
        // another process could get the same one.
        if (StateFile::Save(folder / "next", std::to_string(next + 2) + "\n") == 0) {
            return next;
        }
    }
    return kNullWindow;
}

}  // namespace detail

WindowHandle CreateMessageWindow(WindowProcedure procedure) {
    // When the machine's counter cannot be kept, the process's own numbering serves.
    const WindowHandle handle = detail::NewWindowHandle();
    Window window{GetCurrentThreadId(), std::move(procedure)};
    // The window is passed without a move because it is still needed below when Insert refuses the
    // handle.
    if (handle != kNullWindow && Windows().Insert(handle, window)) {
        return handle;
    }
    return Windows().Add(std::move(window));
}

bool EnumWindows(const std::function<bool(WindowHandle)>& visit) {
    // The handles are gathered before the first visit, so the visitor runs outside the walk over
    // the table and may create or destroy windows itself. A window destroyed meanwhile is still
    // visited. Windows of this process come first.
    std::vector<WindowHandle> handles;
    Windows().ForEachHandle([&handles](WindowHandle handle) { handles.push_back(handle); });
    for (const RunningProgram& program : GetRunningPrograms()) {
        handles.insert(handles.end(), program.windowHandles.begin(), program.windowHandles.end());
    }
    for (WindowHandle handle : handles) {
        if (!visit(handle)) {
            break;
        }
    }
    // Stopping early is no failure, so the result is true in that case as well.
    return true;
}

namespace {

// The declared program's window: its process id and window; false when none has the handle.
bool FindProgramWindow(WindowHandle handle, uint32_t* processId, ProgramWindow* window) {
    for (const RunningProgram& program : GetRunningPrograms()) {
        // Handles and windows are parallel lists, matched by index. The loop ends with the shorter
        // one, so a handle without a description counts as not found.
        for (size_t i = 0; i < program.windowHandles.size() && i < program.windows.size(); ++i) {
            if (program.windowHandles[i] == handle) {
                *processId = program.processId;
                *window = program.windows[i];
                return true;
            }
        }
    }
    return false;
}

}  // namespace

uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) {
    uint32_t threadId = 0;
    // Windows of this process are looked up first; the declared programs are asked only when the
    // handle is not one of ours.
    if (Windows().Visit(window, [&threadId](Window& own) { threadId = own.threadId; })) {
        if (processId != nullptr) {
            *processId = static_cast<uint32_t>(::getpid());
        }
        return threadId;
    }
    uint32_t owner = 0;
    ProgramWindow found;
    if (FindProgramWindow(window, &owner, &found)) {
        if (processId != nullptr) {
            *processId = owner;
        }
        // A declared program's window is given the thread id that follows its process id: process
        // 100 has thread 101.
        return owner + 1;
    }
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
}

bool GetWindowInfo(WindowHandle window, WindowInfo* info) {
    if (info == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (IsWindow(window)) {
        // Windows of this process are reported without any style bit, so they do not count as
        // visible.
        info->style = 0;
        return true;
    }
    uint32_t owner = 0;
    ProgramWindow found;
    if (!FindProgramWindow(window, &owner, &found)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    info->style = found.visible ? kWsVisible : 0;
    return true;
}

WindowHandle FindWindowA(const char* className, const char* windowName) {
    return FindWindowExA(kNullWindow, kNullWindow, className, windowName);
}

WindowHandle FindWindowExA(WindowHandle parent, WindowHandle after, const char* className,
                           const char* windowName) {
    // Only top-level windows are searched; the windows of this process have neither a class
    // name nor a title, so a search that names either passes them over.
    bool started = after == kNullWindow;
    WindowHandle found = kNullWindow;
    // With a parent given, nothing is searched and the call ends as not found.
    if (parent == kNullWindow) {
        EnumWindows([&](WindowHandle handle) {
            // The window named by "after" is itself passed over, and the search starts with the
            // next one. If it is not among the windows, nothing is found. In this callback true
            // means go on and false means stop.
            if (!started) {
                started = handle == after;
                return true;
            }
            uint32_t owner = 0;
            ProgramWindow window;
            if (!FindProgramWindow(handle, &owner, &window) &&
                (className != nullptr || windowName != nullptr)) {
                return true;
            }
            // A null name matches anything. A window of this process gets here only when both
            // names are null, so it is then accepted like any other.
            if ((className == nullptr || EqualIgnoringCase(window.className, className)) &&
                (windowName == nullptr || EqualIgnoringCase(window.title, windowName))) {
                found = handle;
                return false;
            }
            return true;
        });
    }
    if (found == kNullWindow) {
        SetLastError(kErrorInvalidWindowHandle);
    }
    return found;
}

int GetWindowTextA(WindowHandle window, char* text, int maxCount) {
    uint32_t owner = 0;
    ProgramWindow found;
    std::string title;
    if (FindProgramWindow(window, &owner, &found)) {
        title = found.title;
    } else if (!IsWindow(window)) {
        // The error is set, but the function goes on with an empty title, so the caller's buffer
        // still ends up as an empty string.
        SetLastError(kErrorInvalidWindowHandle);
    }
    if (text == nullptr || maxCount <= 0) {
        return 0;
    }
    // One place is kept for the terminator: a title of 10 characters with a maxCount of 5 gives 4
    // characters and the result 4.
    const size_t length = std::min(title.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(text, title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

namespace {

// The machine folder's mailbox of a window that takes messages from other programs.
std::filesystem::path MailboxFolder() {
    return Machine::Local().Root() / "windows";
}
// The handle in decimal names the file, so window 0x10010 has the mailbox 65552.messages. The
// handles come from the machine's shared counter, which keeps the files of two processes apart.
std::filesystem::path MailboxOf(WindowHandle window) {
    return MailboxFolder() / (std::to_string(window) + ".messages");
}

// Keeps a message for another program's window that has a mailbox; false when it has none.
// A line a message: number, wParam, lParam, and the status text in hexadecimal ("-" for none).
bool KeepForOtherProgram(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    // Most handles have no mailbox: looked at before the lock is taken, and again under it.
    std::error_code error;
    if (!std::filesystem::exists(MailboxOf(window), error)) {
        return false;
    }
    const FolderLock lock(MailboxFolder() / "lock");
    if (!lock.Ok() || !std::filesystem::exists(MailboxOf(window), error)) {
        return false;
    }
    std::string text = "-";
    // For this message wParam points to wide text in the sender's memory, which means nothing in
    // another process. The text itself goes into the line and the pointer is replaced by 0; "Hi"
    // is written as 4869-.
    if (message == kWmProgressText && wParam != 0) {
        static constexpr char kDigits[] = "0123456789abcdef";
        text.clear();
        for (const unsigned char c : WideToAnsi(reinterpret_cast<const wchar_t*>(wParam))) {
            text += kDigits[c >> 4];
            text += kDigits[c & 0xF];
        }
        text += "-";
        wParam = 0;
    }
    // Opened for appending, so that lines not yet fetched stay in front and the order of sending
    // is kept.
    std::ofstream out(MailboxOf(window), std::ios::app | std::ios::binary);
    out << message << ' ' << wParam << ' ' << lParam << ' ' << text << '\n';
    // Flushed so that a failed write shows in the result. The file is closed before the lock is
    // let go, because it was declared after it.
    return static_cast<bool>(out.flush());
}

}  // namespace

// The existence of the file is what tells other programs that the window takes their messages, so
// an empty one is enough. Opening the mailbox again drops the lines still waiting in it.
bool OpenWindowMailbox(WindowHandle window) {
    if (!IsWindow(window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    const FolderLock lock(MailboxFolder() / "lock");
    if (!lock.Ok() || StateFile::Save(MailboxOf(window), "") != 0) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    return true;
}

int ReceiveMessagesOfOtherPrograms(WindowHandle window) {
    uint32_t owner = 0;
    // The messages go to the thread that created the window, whichever thread calls this. An
    // unknown window gives -1, which keeps it apart from 0 for no messages.
    if (!Windows().Visit(window, [&owner](Window& found) { owner = found.threadId; })) {
        SetLastError(kErrorInvalidWindowHandle);
        return -1;
    }
    std::string kept;
    {
        // The lock covers only reading and emptying the file, so other programs can write again
        // while the lines are parsed. If the file cannot be emptied nothing is queued, as the same
        // lines would otherwise be delivered again next time.
        const FolderLock lock(MailboxFolder() / "lock");
        if (!lock.Ok() || !StateFile::Load(MailboxOf(window), &kept) || kept.empty() ||
            StateFile::Save(MailboxOf(window), "") != 0) {
            return 0;
        }
    }
    int count = 0;
    std::istringstream lines(kept);
    std::string line;
    while (std::getline(lines, line)) {
        Message message{window, 0, 0, 0};
        std::string text;
        // A line that lacks one of its four fields, or has no number where one belongs, is passed
        // over and not counted.
        if (!(std::istringstream(line) >> message.message >> message.wParam >> message.lParam >>
              text)) {
            continue;
        }
        if (text != "-") {
            // Two hexadecimal digits a byte; a digit of anything else counts as 0.
            const auto digit = [](char c) {
                return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
            };
            std::string ansi;
            // Takes the digits in pairs: 4869- gives "H" and "i", and the closing "-" is left out
            // because it has no partner.
            for (size_t i = 0; i + 1 < text.size(); i += 2) {
                ansi += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
            }
            const std::wstring wide = AnsiToWide(ansi);
            // The copy has to outlive this function, since its address travels in wParam. It
            // passes to whoever takes the message from the queue.
            auto* copy = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
            if (copy == nullptr) {
                continue;
            }
            std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            message.wParam = reinterpret_cast<uint64_t>(copy);
        }
        QueueState& state = State();
        std::lock_guard guard(state.mutex);
        state.queues[owner].push_back(message);
        ++count;
    }
    return count;
}

bool DestroyWindow(WindowHandle window) {
    // Messages already queued for the window stay in the queue. When one is dispatched later, the
    // window is no longer found and the answer is 0.
    if (!Windows().Remove(window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    std::error_code error;
    // Looked at first, so that the folder lock is taken only for a window that had a mailbox.
    if (std::filesystem::exists(MailboxOf(window), error)) {
        const FolderLock lock(MailboxFolder() / "lock");
        std::filesystem::remove(MailboxOf(window), error);
    }
    return true;
}

bool IsWindow(WindowHandle window) {
    // The visitor does nothing; only whether the handle was found counts. Windows of other
    // programs are therefore not windows in this sense.
    return Windows().Visit(window, [](Window&) {});
}

int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    uint32_t owner = 0;
    WindowProcedure procedure;
    // Thread and procedure are copied out, so the procedure runs after the visit has ended and may
    // create, destroy or look up windows itself.
    const bool ours = Windows().Visit(window, [&](Window& found) {
        owner = found.threadId;
        procedure = found.procedure;
    });
    if (!ours) {
        SentMessage sent;
        sent.window = window;
        sent.message = message;
        sent.wParam = wParam;
        sent.lParam = lParam;
        if (message == kWmProgressText && wParam != 0) {
            // The text is read now, while the caller's pointer is valid, because the record is
            // kept beyond this call.
            sent.text = WideToAnsi(reinterpret_cast<const wchar_t*>(wParam));
            sent.hasText = true;
        }
        RecordSentMessage(std::move(sent));
        // A window of another program that has no mailbox sets the error. The answer is 0 either
        // way, as the sender does not wait for the other program.
        if (!KeepForOtherProgram(window, message, wParam, lParam)) {
            SetLastError(kErrorInvalidWindowHandle);
        }
        return 0;
    }
    const Message sent{window, message, wParam, lParam};
    if (owner == GetCurrentThreadId()) {
        // On the window's own thread the procedure is called at once. Queueing here would leave
        // the thread waiting for itself.
        return procedure ? procedure(sent) : 0;
    }
    auto waiting = std::make_shared<SentToThread>();
    waiting->message = sent;
    waiting->procedure = std::move(procedure);
    std::future<int64_t> answer = waiting->answer.get_future();
    {
        // The mutex is let go at the end of this block. If it were held during the wait, the
        // window's thread could not fetch the message.
        QueueState& state = State();
        std::lock_guard lock(state.mutex);
        state.sentTo[owner].push_back(waiting);
    }
    // Waits without a time limit until the window's thread calls PeekMessage, or until the reset
    // answers with 0.
    return answer.get();
}

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (window == kNullWindow) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    const std::string name = GetRegisteredMessageName(message);
    uint32_t owner = 0;
    const bool ours = Windows().Visit(window, [&](Window& found) { owner = found.threadId; });
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    // A post to a window outside this process is recorded and reported as done. It does not go to
    // a mailbox; only SendMessage writes there.
    if (!ours) {
        state.posted.push_back(PostedMessage{window, message, name, wParam, lParam});
        return true;
    }
    state.queues[owner].push_back(Message{window, message, wParam, lParam});
    return true;
}

bool PostThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (threadId == 0) {
        SetLastError(kErrorInvalidThreadId);
        return false;
    }
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    // The thread is not checked to exist; its queue is made if there is none yet. With no window
    // in it, the message is found only by a peek without a window.
    state.queues[threadId].push_back(Message{kNullWindow, message, wParam, lParam});
    return true;
}

bool PeekMessage(Message* message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t removeFlags) {
    QueueState& state = State();
    // Messages sent from other threads are handled first, outside the lock.
    for (;;) {
        std::shared_ptr<SentToThread> sent;
        {
            std::lock_guard lock(state.mutex);
            auto waiting = state.sentTo.find(GetCurrentThreadId());
            if (waiting == state.sentTo.end() || waiting->second.empty()) {
                break;
            }
            // Taken off the queue before it is handled, so a procedure that calls PeekMessage
            // itself does not get the same message again. The lock is free during the call, so the
            // procedure may also send and post. The filters do not apply to these messages.
            sent = waiting->second.front();
            waiting->second.pop_front();
        }
        sent->answer.set_value(sent->procedure ? sent->procedure(sent->message) : 0);
    }
    std::lock_guard lock(state.mutex);
    auto queue = state.queues.find(GetCurrentThreadId());
    if (queue == state.queues.end()) {
        return false;
    }
    for (auto it = queue->second.begin(); it != queue->second.end(); ++it) {
        // Messages that do not fit keep their place. With 0x100 and 0x200 queued, a filter from
        // 0x200 to 0x2FF gives the second and leaves the first waiting.
        if (!Fits(*it, window, filterMin, filterMax)) {
            continue;
        }
        *message = *it;
        // Without the remove flag the message stays and the next peek finds it again. Erasing
        // makes the iterator invalid, which does no harm because the function returns right after.
        if ((removeFlags & kPmRemove) != 0) {
            queue->second.erase(it);
        }
        return true;
    }
    return false;
}

bool TranslateMessage(const Message& message) {
    // No key message is turned into a character message here, which is what false says.
    return false;
}

int64_t DispatchMessage(const Message& message) {
    WindowProcedure procedure;
    // Runs the procedure on the calling thread, from a copy, so the window may be destroyed during
    // the call. A thread message has no window and gives 0.
    if (!Windows().Visit(message.window, [&](Window& found) { procedure = found.procedure; })) {
        return 0;
    }
    return procedure ? procedure(message) : 0;
}

std::vector<PostedMessage> GetPostedMessages() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    return state.posted;
}

void ResetMessageQueuesForTests() {
    Windows().Clear();
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.queues.clear();
    state.posted.clear();
    // Senders may still be blocked on these messages. Clearing the map alone would not wake them,
    // since each holds its own share of the message and so keeps the promise alive; the answer 0
    // lets them return.
    for (auto& [thread, waiting] : state.sentTo) {
        for (auto& sent : waiting) {
            sent->answer.set_value(0);
        }
    }
    state.sentTo.clear();
}

}  // namespace platform
