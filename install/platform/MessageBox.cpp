#include "platform/MessageBox.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Machine.h"

namespace platform {

namespace {

// What one machine folder has seen and has been given to answer.
struct MachineBoxes {
    std::vector<MessageBoxCall> calls;
    std::deque<int> answers;
};

struct BoxState {
    std::mutex mutex;
    std::map<std::string, MachineBoxes> machines;  // by machine folder
    MessageBoxPresenter presenter;
};

BoxState& State() {
    static BoxState state;
    return state;
}

}  // namespace

int MessageBoxA(WindowHandle owner, std::string_view text, std::string_view caption,
                uint32_t flags) {
    MessageBoxCall call{owner, std::string(text), std::string(caption), flags};
    MessageBoxPresenter presenter;
    {
        BoxState& state = State();
        std::lock_guard lock(state.mutex);
        MachineBoxes& boxes = state.machines[Machine::Local().Root().string()];
        boxes.calls.push_back(call);
        if (!boxes.answers.empty()) {
            const int answer = boxes.answers.front();
            boxes.answers.pop_front();
            return answer;
        }
        presenter = state.presenter;
    }
    return presenter ? presenter(call) : 0;
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    BoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.presenter = std::move(presenter);
}

void QueueMessageBoxAnswer(int answer) {
    BoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.machines[Machine::Local().Root().string()].answers.push_back(answer);
}

std::vector<MessageBoxCall> GetMessageBoxCalls() {
    BoxState& state = State();
    std::lock_guard lock(state.mutex);
    const auto found = state.machines.find(Machine::Local().Root().string());
    return found != state.machines.end() ? found->second.calls : std::vector<MessageBoxCall>();
}

void ResetMessageBoxesForTests() {
    BoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.machines.clear();
    state.presenter = nullptr;
}

}  // namespace platform
