// The calls of the layer that a user answers (a message box, a file dialog, the network browser):
// what each service records and how it is answered, written once.
//
// Every call is recorded per machine folder (the local machine's when the call is made), so that
// tests see what would have been shown. Its answer is the next one that a test queued for the
// machine folder, else that of the presenter that the GUI installed (which shows the real thing on
// the screen), else the service's answer for a call that cannot be shown. The presenter runs on the
// calling thread without the lock held, so that it may run a modal loop in which further calls are
// made.
//
// One object per service, made on first use and kept for the life of the process. Any thread.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Machine.h"

namespace platform {

template <typename Call, typename Answer>
class AnsweredCalls {
  public:
    using Presenter = std::function<Answer(const Call& call)>;

    // Records the call and answers it (see above); unanswered when nothing answers it.
    Answer Ask(const Call& call, const Answer& unanswered) {
        Presenter presenter;
        {
            std::lock_guard lock(mutex_);
            Recorded& recorded = machines_[MachineKey()];
            recorded.calls.push_back(call);
            if (!recorded.answers.empty()) {
                Answer answer = std::move(recorded.answers.front());
                recorded.answers.pop_front();
                return answer;
            }
            presenter = presenter_;
        }
        return presenter ? presenter(call) : unanswered;
    }

    // Records a call that nobody answers.
    void Record(const Call& call) {
        std::lock_guard lock(mutex_);
        machines_[MachineKey()].calls.push_back(call);
    }

    // Installs the presenter; an empty one removes it.
    void SetPresenter(Presenter presenter) {
        std::lock_guard lock(mutex_);
        presenter_ = std::move(presenter);
    }

    // Queues the answer of a later call of this machine folder, after those already queued.
    void QueueAnswer(Answer answer) {
        std::lock_guard lock(mutex_);
        machines_[MachineKey()].answers.push_back(std::move(answer));
    }

    // Every call of this machine folder since the last reset, in order.
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        const auto found = machines_.find(MachineKey());
        return found != machines_.end() ? found->second.calls : std::vector<Call>();
    }

    // Forgets the calls, the queued answers and the presenter.
    void Reset() {
        std::lock_guard lock(mutex_);
        machines_.clear();
        presenter_ = nullptr;
    }

  private:
    // What one machine folder has seen and has been given to answer.
    struct Recorded {
        std::vector<Call> calls;
        std::deque<Answer> answers;
    };

    static std::string MachineKey() { return Machine::Local().Root().string(); }

    mutable std::mutex mutex_;
    std::map<std::string, Recorded> machines_;
    Presenter presenter_;
};

}  // namespace platform
