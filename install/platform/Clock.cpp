#include "platform/Clock.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/LastingState.h"

namespace platform {

namespace {

struct Waiter {
    uint64_t deadline = 0;
    const std::function<bool()>* woken = nullptr;
    bool takesPart = false;
};

struct ClockState {
    std::mutex mutex;
    std::condition_variable changed;
    bool manual = false;
    // Threads started through the layer that have not ended, and the ids of those running.
    int layerThreads = 0;
    std::set<pid_t> bound;
    std::map<pid_t, Waiter> waiters;
    // Manual readings, in milliseconds.
    uint64_t tick = 0;
    int64_t wallMs = 0;
};

// Never destroyed but by ReleaseLastingStates: the layer's threads are detached, and one may end
// while the process exits, after the statics are gone.
constinit LastingState<ClockState> clockState;

ClockState& State() {
    return clockState.Get();
}

uint64_t RealTick() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

int64_t RealWallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Pause of a real wait between two looks at the woken() of objects of other processes.
constexpr auto kRealPause = std::chrono::milliseconds(1);
// How far a wait of a thread that does not take part advances the clock per pause.
constexpr uint64_t kStepMs = 10;

bool TakesPart(const ClockState& state, pid_t tid) {
    return tid == ::getpid() || state.bound.count(tid) != 0;
}

// Under the lock: every taking part thread waits, and none has been woken.
bool AllWaiting(const ClockState& state) {
    int waiting = 0;
    for (const auto& [tid, waiter] : state.waiters) {
        if ((*waiter.woken)()) {
            return false;
        }
        waiting += waiter.takesPart ? 1 : 0;
    }
    return waiting == state.layerThreads + 1;
}

}  // namespace

uint64_t Clock::TickCount() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.manual ? state.tick : RealTick();
}

std::time_t Clock::Now() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const int64_t ms = state.manual ? state.wallMs : RealWallMs();
    return static_cast<std::time_t>(ms / 1000);
}

void Clock::Sleep(uint32_t ms) {
    bool manual = false;
    {
        ClockState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        manual = state.manual;
        if (manual) {
            state.tick += ms;
            state.wallMs += ms;
        }
    }
    if (manual || ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Clock::SetManual(bool manual) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (manual && !state.manual) {
        state.tick = RealTick();
        state.wallMs = RealWallMs();
    }
    state.manual = manual;
}

bool Clock::IsManual() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.manual;
}

void Clock::SetManualTime(std::time_t now, uint64_t tickCount) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.manual) {
        state.wallMs = static_cast<int64_t>(now) * 1000;
        state.tick = tickCount;
    }
}

void Clock::Advance(uint64_t ms) {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.manual) {
        state.tick += ms;
        state.wallMs += static_cast<int64_t>(ms);
    }
}

void Clock::Reset() {
    SetManual(false);
}

void Clock::AddThread() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.layerThreads;
}

void Clock::BindThread() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.bound.insert(::gettid());
}

void Clock::RemoveThread() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.bound.erase(::gettid());
    --state.layerThreads;
    state.changed.notify_all();
}

void Clock::PauseUntil(uint64_t deadline, const std::function<bool()>& woken) {
    ClockState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.manual || woken() || state.tick >= deadline) {
        return;
    }
    const pid_t tid = ::gettid();
    if (!TakesPart(state, tid)) {
        const uint64_t step = std::min(kStepMs, deadline - state.tick);
        state.tick += step;
        state.wallMs += static_cast<int64_t>(step);
        state.changed.notify_all();
        lock.unlock();
        std::this_thread::yield();
        return;
    }
    state.waiters[tid] = Waiter{deadline, &woken, true};
    if (AllWaiting(state)) {
        uint64_t earliest = UINT64_MAX;
        for (const auto& [other, waiter] : state.waiters) {
            earliest = std::min(earliest, waiter.deadline);
        }
        if (earliest != UINT64_MAX && earliest > state.tick) {
            state.wallMs += static_cast<int64_t>(earliest - state.tick);
            state.tick = earliest;
            state.changed.notify_all();
        }
    }
    // Woken by a clock move or a signal of this process; the real pause lets the caller look
    // again at what other processes changed.
    if (!woken() && state.tick < deadline) {
        state.changed.wait_for(lock, kRealPause);
    }
    state.waiters.erase(tid);
}

void Clock::WakeWaiters() {
    ClockState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.changed.notify_all();
}

}  // namespace platform
