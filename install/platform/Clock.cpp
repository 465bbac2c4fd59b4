#include "platform/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    // Manual readings, in milliseconds.
    uint64_t tick = 0;
    int64_t wallMs = 0;
};

ClockState& State() {
    static ClockState state;
    return state;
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

}  // namespace platform
