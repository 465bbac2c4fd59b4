/*
 * Hands out message numbers for names and keeps a record of sent messages, both in one
 * process-wide state behind a single mutex. A number is the name's position in a list plus a fixed
 * base, so it stays valid as long as the list only grows; the reset starts the numbering again.
 * The two public send functions only fill in a record and pass it to a common helper, which stores
 * it before deciding the answer.
 */
#include "platform/WindowMessages.h"

#include <mutex>

#include "platform/AsciiText.h"
#include "platform/LastError.h"

namespace platform {

namespace {

struct MessageState {
    std::mutex mutex;
    // Index i holds the name of message kFirstRegisteredMessage + i.
    std::vector<std::string> registered;
    std::vector<SentMessage> sent;
};

MessageState& State() {
    static MessageState state;
    return state;
}

// 0x10000 - 0xC000 = 0x4000, so 16384 names fit and the last one gets 0xFFFF.
constexpr uint32_t kRegisteredCount = 0x10000 - kFirstRegisteredMessage;

// Records the message first, so a send that fails is also on record; *result is written only for a
// broadcast.
uint64_t Send(SentMessage message, uint64_t* result) {
    // Read before the message is moved into the list.
    const bool broadcast = message.window == kHwndBroadcast;
    {
        MessageState& state = State();
        std::lock_guard lock(state.mutex);
        state.sent.push_back(std::move(message));
    }
    if (!broadcast) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    if (result != nullptr) {
        *result = 0;
    }
    return 1;
}

}  // namespace

uint32_t RegisterWindowMessage(std::string_view name) {
    if (name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    MessageState& state = State();
    std::lock_guard lock(state.mutex);
    for (size_t i = 0; i < state.registered.size(); ++i) {
        if (EqualIgnoringCase(state.registered[i], name)) {
            return kFirstRegisteredMessage + static_cast<uint32_t>(i);
        }
    }
    // Checked only after the search, so a name already registered still gets its number when the
    // range is full.
    if (state.registered.size() >= kRegisteredCount) {
        SetLastError(kErrorNotEnoughMemory);
        return 0;
    }
    state.registered.emplace_back(name);
    // The first name gets 0xC000 + 0, the second 0xC000 + 1.
    return kFirstRegisteredMessage + static_cast<uint32_t>(state.registered.size() - 1);
}

std::string GetRegisteredMessageName(uint32_t message) {
    MessageState& state = State();
    std::lock_guard lock(state.mutex);
    if (message < kFirstRegisteredMessage ||
        message - kFirstRegisteredMessage >= state.registered.size()) {
        return {};
    }
    return state.registered[message - kFirstRegisteredMessage];
}

uint64_t SendMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam,
                            uint32_t flags, uint32_t timeoutMs, uint64_t* result) {
    SentMessage sent;
    sent.window = window;
    sent.message = message;
    sent.wParam = wParam;
    sent.lParam = lParam;
    sent.flags = flags;
    sent.timeoutMs = timeoutMs;
    return Send(std::move(sent), result);
}

uint64_t SendTextMessageTimeout(WindowHandle window, uint32_t message, uint64_t wParam,
                                const char* text, uint32_t flags, uint32_t timeoutMs,
                                uint64_t* result) {
    SentMessage sent;
    sent.window = window;
    sent.message = message;
    sent.wParam = wParam;
    // The text is copied into the record. hasText keeps an empty text apart from a null one, since
    // both leave text empty.
    if (text != nullptr) {
        sent.text = text;
        sent.hasText = true;
    }
    sent.flags = flags;
    sent.timeoutMs = timeoutMs;
    return Send(std::move(sent), result);
}

std::vector<SentMessage> GetSentMessages() {
    MessageState& state = State();
    std::lock_guard lock(state.mutex);
    return state.sent;
}

void ResetWindowMessagesForTests() {
    MessageState& state = State();
    std::lock_guard lock(state.mutex);
    state.registered.clear();
    state.sent.clear();
}

}  // namespace platform
