// Timers of CGF scripts: TimerInit, TimerStart and TimerStop, and the timers themselves.
//
// A timer has a name, which is a program variable (ScriptHost::GetVariables) holding the timer's
// index in the program's timer list written as a decimal number. A name whose variable is empty,
// absent, or holds anything but the index of a timer in the list has no timer. When a timer
// fires it runs its script section through the script function RunSection; a one-shot timer then
// rests until it is started again, a looping one fires again after its interval.
//
// The program owns the list (ScriptHost::GetTimers) and clears it before its windows go, so that
// no timer fires into a window that is gone. Timers run on the toolkit's clock (real time).
//
// GUI thread only: timers fire through the toolkit's event loop, like every other event.
#pragma once

#include <wx/timer.h>

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "functions/FunctionCall.h"

// A timer of a script; no owner window, so that the toolkit calls Notify directly.
class Timer : public wxTimer {
  public:
    // The command "RunSection" runs the section when the timer fires; any other does nothing.
    Timer(const CStdStr& command, const CStdStr& section);
    ~Timer() override;

    // The interval in milliseconds and whether one start fires once; used by the next Start.
    void Configure(int interval, bool oneShot);
    // (Re)starts the timer with its interval (at least one millisecond) and flag; false when the
    // toolkit refuses.
    bool Restart();
    bool FiresOnce() const { return oneShot_; }
    int Interval() const { return interval_; }
    const CStdStr& Section() const { return section_; }

    // Runs the section through RunSection; its result is dropped.
    void Notify() override;

  private:
    CStdStr command_;
    CStdStr section_;
    int interval_ = 0;
    bool oneShot_ = true;
};

// The program's timers, by index. A timer stays in the list, under its index, until the list is
// cleared when the program ends.
class TimerList {
  public:
    TimerList() = default;
    ~TimerList();
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    // Appends the timer; its index.
    size_t Add(std::unique_ptr<Timer> timer);
    // The timer whose index the text writes as a decimal number ("%d"); null for any other text.
    Timer* Find(const CStdStr& index) const;
    size_t Size() const { return timers_.size(); }
    // Stops and deletes every timer.
    void Clear();

  private:
    std::vector<std::unique_ptr<Timer>> timers_;
};

namespace scriptfunctions {

// (name, interval, section, [one shot]): makes the named timer, of command "RunSection" and the
// section, when the name has none; then sets its interval (atoi) and whether it fires once (the
// flag "TRUE", any case, or left out/empty) or loops (any other text). A running timer keeps its
// old settings until it is started again. 0.
int TimerInit(FunctionCall& call);
// (name): (re)starts the named timer. 0; 1 when the name has no timer or the toolkit refuses.
int TimerStart(FunctionCall& call);
// (name): stops the named timer (nothing when it does not run). 0; 1 when the name has no timer.
int TimerStop(FunctionCall& call);

}  // namespace scriptfunctions
