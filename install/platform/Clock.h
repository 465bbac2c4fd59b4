// The layer's one clock: the tick count, the wall clock and Sleep.
//
// Windows gives a tick count in milliseconds that only moves forward (GetTickCount), the current
// time in seconds and Sleep, which suspends the calling thread. Every timed wait, timeout and
// time stamp of this layer reads this clock, so that tests can run it by hand: in manual mode
// time stands still until Clock::Advance moves it, and Clock::Sleep advances it at once instead
// of waiting, so that a poll loop that sleeps between tries ends without real sleeping.
//
// Manual mode with several threads: the process's main thread and every thread started through
// the layer (CreateThread of KernelObjects.h) take part in the clock. A wait of one of them
// (PauseUntil) moves the clock only when every taking part thread is waiting and none of them
// has been woken: then the clock jumps to the earliest deadline among the waiters. So a thread
// that is still working (a listener about to reply) is never overtaken by another's time-out.
// A wait of any other thread advances the clock by its pause at once, as Sleep does.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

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

    // A thread started through the layer is about to run (AddThread, by its creator, before it
    // starts), runs on the calling thread (BindThread, first thing on it) and has ended
    // (RemoveThread, on it, after its end was signalled).
    static void AddThread();
    static void BindThread();
    static void RemoveThread();

    // Manual mode: one pause of a wait that ends at `deadline` (tick count; UINT64_MAX for no
    // end). Returns when woken() is true, when the clock has reached the deadline, or after a
    // short real pause (so that the caller can look again at objects of other processes). The
    // caller then checks its object again. woken() is called under the clock's lock, from any
    // waiting thread; it must only read.
    static void PauseUntil(uint64_t deadline, const std::function<bool()>& woken);
    // Lets the waiters of PauseUntil look at woken() again at once.
    static void WakeWaiters();
};

}  // namespace platform
