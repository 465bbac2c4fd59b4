#include "platform/MessageQueue.h"

#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

#include "platform/AsciiText.h"
#include "platform/LastError.h"

namespace platform {

namespace {

constexpr uint32_t kFirstRegisteredMessage = 0xC000;

struct Window {
    uint32_t threadId = 0;
    WindowProcedure procedure;
};

struct QueueState {
    std::mutex mutex;
    WindowHandle nextWindow = 0x10010;
    std::map<WindowHandle, Window> windows;
    std::map<uint32_t, std::deque<Message>> queues;
    std::map<std::string, uint32_t> registered;  // by upper-case name
    std::map<uint32_t, std::string> names;       // as first registered
    std::vector<RecordedMessage> recorded;
};

QueueState& State() {
    static QueueState state;
    return state;
}

// Records a message to a window that is not one of this process. Caller holds the mutex.
void Record(QueueState& state, WindowHandle window, uint32_t message, uint64_t wParam,
            int64_t lParam, bool sent, uint32_t flags, uint32_t timeoutMs) {
    auto name = state.names.find(message);
    state.recorded.push_back(RecordedMessage{window, message,
                                             name == state.names.end() ? "" : name->second, wParam,
                                             lParam, sent, flags, timeoutMs});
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

uint32_t RegisterWindowMessage(std::string_view name) {
    if (name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    const std::string key = AsciiUpper(name);
    auto found = state.registered.find(key);
    if (found != state.registered.end()) {
        return found->second;
    }
    const auto number = static_cast<uint32_t>(kFirstRegisteredMessage + state.registered.size());
    state.registered.emplace(key, number);
    state.names.emplace(number, std::string(name));
    return number;
}

bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (window == kNullWindow) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    auto found = state.windows.find(window);
    if (found == state.windows.end()) {
        Record(state, window, message, wParam, lParam, false, 0, 0);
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

int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    uint64_t result = 0;
    SendMessageTimeout(window, message, wParam, lParam, kSmtoNormal, 0, &result);
    return static_cast<int64_t>(result);
}

bool SendMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                        uint32_t flags, uint32_t timeoutMs, uint64_t* result) {
    WindowProcedure procedure;
    {
        QueueState& state = State();
        std::lock_guard lock(state.mutex);
        auto found = state.windows.find(window);
        if (found == state.windows.end()) {
            Record(state, window, message, wParam, lParam, true, flags, timeoutMs);
            if (result != nullptr) {
                *result = 0;
            }
            return true;
        }
        procedure = found->second.procedure;
    }
    const int64_t answer = procedure ? procedure(Message{window, message, wParam, lParam}) : 0;
    if (result != nullptr) {
        *result = static_cast<uint64_t>(answer);
    }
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

std::vector<RecordedMessage> GetRecordedMessages() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    return state.recorded;
}

void ClearRecordedMessages() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.recorded.clear();
}

void ResetMessageQueuesForTests() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.windows.clear();
    state.queues.clear();
    state.recorded.clear();
}

}  // namespace platform
