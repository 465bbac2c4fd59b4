// The layer's one clock: the tick count, the wall clock and Sleep.
//
// Windows gives a tick count in milliseconds that only moves forward (GetTickCount), the current
// time in seconds and Sleep, which suspends the calling thread. Every timed wait, timeout and
// time stamp of this layer reads this clock, so that tests can run it by hand: in manual mode
// time stands still until Clock::Advance moves it, and Clock::Sleep advances it at once instead
// of waiting, so that a poll loop that sleeps between tries ends without real sleeping.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
  public:
    // Milliseconds since an arbitrary start; never goes back.
    static uint64_t TickCount();
    // Seconds since 1970-01-01 UTC.
    static std::time_t Now();
    // Waits the given milliseconds; in manual mode advances the clock by them and returns at once
    // (after yielding the processor, so that other threads polling the clock get a turn).
    static void Sleep(uint32_t ms);

    // Manual mode on: time stands still at its current reading until Advance or Sleep moves it.
    // Off: back to the real clocks.
    static void SetManual(bool manual);
    static bool IsManual();
    // Manual mode only (ignored otherwise): sets the wall clock and the tick count.
    static void SetManualTime(std::time_t now, uint64_t tickCount);
    // Manual mode only (ignored otherwise): moves the clock forward.
    static void Advance(uint64_t ms);
    // Back to the real clocks (part of the layer's reset for tests).
    static void Reset();
};

}  // namespace platform
