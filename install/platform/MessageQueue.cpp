#include "platform/MessageQueue.h"

#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

#include "platform/HandleTable.h"
#include "platform/LastError.h"

namespace platform {

namespace {

struct Window {
    uint32_t threadId = 0;
    WindowProcedure procedure;
};

// Window handles are even numbers from 0x10010, as Windows gives them.
HandleTable<WindowHandle, Window>& Windows() {
    static HandleTable<WindowHandle, Window> windows(0x10010, 2);
    return windows;
}

struct QueueState {
    std::mutex mutex;
    std::map<uint32_t, std::deque<Message>> queues;
    std::vector<PostedMessage> posted;
};

QueueState& State() {
    static QueueState state;
    return state;
}

bool Fits(const Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax) {
    if (window != kNullWindow && message.window != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) ||
           (message.message >= filterMin && message.message <= filterMax);
}

}  // namespace

uint32_t GetCurrentThreadId() {
    return static_cast<uint32_t>(::gettid());
}

WindowHandle CreateMessageWindow(WindowProcedure procedure) {
    return Windows().Add(Window{GetCurrentThreadId(), std::move(procedure)});
}

bool DestroyWindow(WindowHandle window) {
    if (!Windows().Remove(window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    return true;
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
    state.queues[threadId].push_back(Message{kNullWindow, message, wParam, lParam});
    return true;
}

bool PeekMessage(Message* message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t removeFlags) {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    auto queue = state.queues.find(GetCurrentThreadId());
    if (queue == state.queues.end()) {
        return false;
    }
    for (auto it = queue->second.begin(); it != queue->second.end(); ++it) {
        if (!Fits(*it, window, filterMin, filterMax)) {
            continue;
        }
        *message = *it;
        if ((removeFlags & kPmRemove) != 0) {
            queue->second.erase(it);
        }
        return true;
    }
    return false;
}

bool TranslateMessage(const Message& message) {
    return false;
}

int64_t DispatchMessage(const Message& message) {
    WindowProcedure procedure;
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
}

}  // namespace platform
