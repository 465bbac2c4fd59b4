/*
 * Boxes and beeps are kept in two separate stores, each built on first use and shared by the
 * process. A box is asked and gets an answer back, while a beep is only recorded.
 */
#include "platform/MessageBox.h"

#include <utility>

#include "platform/AnsweredCalls.h"

namespace platform {

namespace {

AnsweredCalls<MessageBoxCall, int>& Boxes() {
    static AnsweredCalls<MessageBoxCall, int> boxes;
    return boxes;
}

// Beeps are recorded as calls that nobody answers.
AnsweredCalls<uint32_t, bool>& Beeps() {
    static AnsweredCalls<uint32_t, bool> beeps;
    return beeps;
}

}  // namespace

int MessageBoxA(WindowHandle owner, std::string_view text, std::string_view caption,
                uint32_t flags) {
    // Text and caption are copied because the record outlives the call, and the caller's views may
    // not. The last argument is the answer when nobody else gives one.
    return Boxes().Ask(MessageBoxCall{owner, std::string(text), std::string(caption), flags}, 0);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    Boxes().SetPresenter(std::move(presenter));
}

void QueueMessageBoxAnswer(int answer) {
    Boxes().QueueAnswer(answer);
}

std::vector<MessageBoxCall> GetMessageBoxCalls() {
    return Boxes().Calls();
}

bool MessageBeep(uint32_t type) {
    Beeps().Record(type);
    return true;
}

std::vector<uint32_t> GetMessageBeeps() {
    return Beeps().Calls();
}

void ResetMessageBoxesForTests() {
    Boxes().Reset();
    Beeps().Reset();
}

}  // namespace platform
