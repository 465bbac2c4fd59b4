#include "functions/TimerFunctions.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "functions/ScriptFileFunctions.h"
#include "functions/ScriptFncts.h"
#include "platform/AsciiText.h"

namespace {

using namespace scriptfunctions;

// The command that runs the timer's section, and the script function that does it.
constexpr char kRunSectionCommand[] = "RunSection";
// The one-shot flag of a timer that fires once.
constexpr char kOneShotFlag[] = "TRUE";
// The shortest interval a timer runs with: an interval of 0 would fire without pause and keep
// the program from anything else.
constexpr int kShortestInterval = 1;

ScriptFunction RunSectionFunction() {
    static const ScriptFunction function = [] {
        for (const FunctionEntry& entry : ScriptFnctsTable()) {
            if (platform::EqualIgnoringCase(entry.spec->name, kRunSectionCommand)) {
                return entry.handler;
            }
        }
        return ScriptFunction{nullptr};
    }();
    return function;
}

// The timer list of the program; null, logged, when the program keeps none.
TimerList* TimersOrLog(const FunctionCall& call) {
    ScriptHost* host = HostOrLog(call);
    TimerList* timers = host != nullptr ? host->GetTimers() : nullptr;
    if (host != nullptr && timers == nullptr) {
        call.Log(kLogError, "ERROR - The program keeps no timers.");
    }
    return timers;
}

// The timer of the name in the call's first argument, with the value of the name's variable
// (created empty when absent); null, logged (category 0), when the name has no timer, so that
// there is nothing to do.
Timer* NamedTimerOrLog(const FunctionCall& call, const char* action, CStdStr& value) {
    TimerList* timers = TimersOrLog(call);
    if (timers == nullptr) {
        return nullptr;
    }
    const CStdStr& name = call.Arg(0);
    value = ScriptHost::Get()->GetVariables()[name];
    Timer* timer = timers->Find(value);
    if (timer == nullptr) {
        call.Log(kLogError, "ERROR - timer <%s> has not been initialized; nothing to %s.", name,
                 action);
    }
    return timer;
}

}  // namespace

Timer::Timer(const CStdStr& command, const CStdStr& section)
    : command_(command), section_(section) {}

Timer::~Timer() {
    Stop();
}

void Timer::Configure(int interval, bool oneShot) {
    interval_ = interval;
    oneShot_ = oneShot;
}

bool Timer::Restart() {
    return wxTimer::Start(std::max(interval_, kShortestInterval), oneShot_);
}

void Timer::Notify() {
    if (!platform::EqualIgnoringCase(command_, kRunSectionCommand)) {
        return;
    }
    const ScriptFunction runSection = RunSectionFunction();
    if (runSection == nullptr) {
        return;
    }
    std::vector<CStdStr> args = {section_};
    std::map<CStdStr, CStdStr> outArgs;
    runSection(args, outArgs);
}

TimerList::~TimerList() {
    Clear();
}

size_t TimerList::Add(std::unique_ptr<Timer> timer) {
    timers_.push_back(std::move(timer));
    return timers_.size() - 1;
}

Timer* TimerList::Find(const CStdStr& index) const {
    size_t position = 0;
    const char* end = index.data() + index.size();
    const auto [last, error] = std::from_chars(index.data(), end, position);
    // Only the digits that "%d" writes: no sign, blank or other text around them.
    if (index.empty() || error != std::errc() || last != end || position >= timers_.size()) {
        return nullptr;
    }
    return timers_[position].get();
}

void TimerList::Clear() {
    for (const std::unique_ptr<Timer>& timer : timers_) {
        timer->Stop();
    }
    timers_.clear();
}

namespace scriptfunctions {

int TimerInit(FunctionCall& call) {
    call.PadTo(4);
    TimerList* timers = TimersOrLog(call);
    if (timers == nullptr) {
        return kFailure;
    }
    const CStdStr& flag = call.Arg(3);
    const bool oneShot = flag.empty() || platform::EqualIgnoringCase(flag, kOneShotFlag);
    CStdStr& variable = ScriptHost::Get()->GetVariables()[call.Arg(0)];
    Timer* timer = timers->Find(variable);
    if (timer == nullptr) {
        // A name without a timer, also one whose variable another writer changed: a new timer.
        auto made = std::make_unique<Timer>(kRunSectionCommand, call.Arg(2));
        timer = made.get();
        variable.Format("%d", static_cast<int>(timers->Add(std::move(made))));
    }
    timer->Configure(call.Number(1), oneShot);
    return kSuccess;
}

int TimerStart(FunctionCall& call) {
    CStdStr value;
    Timer* timer = NamedTimerOrLog(call, "start", value);
    if (timer == nullptr) {
        return kFailure;
    }
    const CStdStr& name = call.Arg(0);
    if (!timer->Restart()) {
        call.Log(kLogError, "ERROR- timer <%s=%s> has been failed on (re)start.", name, value);
        return kFailure;
    }
    if (timer->FiresOnce()) {
        call.Log(kLogInfo, "INFO - timer <%s=%s> has (re)started, and this is one shot only.", name,
                 value);
    } else {
        call.Log(kLogInfo, "INFO - timer <%s=%s> has (re)started, and it will loop.", name, value);
    }
    return kSuccess;
}

int TimerStop(FunctionCall& call) {
    CStdStr value;
    Timer* timer = NamedTimerOrLog(call, "stop", value);
    if (timer == nullptr) {
        return kFailure;
    }
    timer->Stop();
    call.Log(kLogInfo, "INFO - timer <%s=%s> has been stopped.", call.Arg(0), value);
    return kSuccess;
}

}  // namespace scriptfunctions
