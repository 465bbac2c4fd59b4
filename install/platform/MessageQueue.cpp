#include "platform/MessageQueue.h"

#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

#include "platform/LastError.h"

namespace platform {

namespace {

struct Window {
    uint32_t threadId = 0;
    WindowProcedure procedure;
};

struct QueueState {
    std::mutex mutex;
    WindowHandle nextWindow = 0x10010;
    std::map<WindowHandle, Window> windows;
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
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    const WindowHandle window = state.nextWindow;
    state.nextWindow += 2;
    state.windows.emplace(window, Window{GetCurrentThreadId(), std::move(procedure)});
    return window;
}

bool DestroyWindow(WindowHandle window) {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.windows.erase(window) == 0) {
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
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.windows.find(window);
    if (found == state.windows.end()) {
        state.posted.push_back(PostedMessage{window, message, name, wParam, lParam});
        return true;
    }
    state.queues[found->second.threadId].push_back(Message{window, message, wParam, lParam});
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
    {
        QueueState& state = State();
        std::lock_guard lock(state.mutex);
        auto found = state.windows.find(message.window);
        if (found == state.windows.end()) {
            return 0;
        }
        procedure = found->second.procedure;
    }
    return procedure ? procedure(message) : 0;
}

std::vector<PostedMessage> GetPostedMessages() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    return state.posted;
}

void ResetMessageQueuesForTests() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.windows.clear();
    state.queues.clear();
    state.posted.clear();
}

}  // namespace platform
