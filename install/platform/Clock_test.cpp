#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class ClockTest : public MachineTest {};

TEST_F(ClockTest, ManualModeStartsAtTheFixtureTime) {
    EXPECT_TRUE(Clock::IsManual());
    EXPECT_EQ(Clock::Now(), kStartTime);
    EXPECT_EQ(Clock::TickCount(), kStartTick);
}

TEST_F(ClockTest, ManualTimeMovesOnlyByAdvanceAndSleep) {
    EXPECT_EQ(Clock::TickCount(), kStartTick);
    Clock::Advance(1500);
    EXPECT_EQ(Clock::TickCount(), kStartTick + 1500);
    EXPECT_EQ(Clock::Now(), kStartTime + 1);
    // Sleep of an hour returns at once and the clock has moved by the hour.
    Clock::Sleep(3'600'000);
    EXPECT_EQ(Clock::TickCount(), kStartTick + 1500 + 3'600'000);
    EXPECT_EQ(Clock::Now(), kStartTime + 3601);
}

TEST_F(ClockTest, PollLoopWithSleepEndsWithoutWaiting) {
    int sleeps = 0;
    const uint64_t deadline = Clock::TickCount() + 30'000;
    std::thread poller([&] {
        while (Clock::TickCount() < deadline) {
            Clock::Sleep(10);
            ++sleeps;
        }
    });
    poller.join();
    // Each Sleep of the other thread moved the clock by its 10 ms, no more and no less.
    EXPECT_EQ(sleeps, 3000);
    EXPECT_EQ(Clock::TickCount(), deadline);
}

TEST_F(ClockTest, SetManualTimeAndAdvanceAreIgnoredOnTheRealClock) {
    Clock::SetManual(false);
    const uint64_t before = Clock::TickCount();
    Clock::SetManualTime(0, 0);
    Clock::Advance(1'000'000'000);
    // The real clock: some time after the fixture's 2009 start, not moved by a billion ms.
    EXPECT_GT(Clock::Now(), kStartTime);
    EXPECT_LT(Clock::Now(), kStartTime + 1'000'000'000);
    // Nor is the tick count, which this test does not see move by more than a few seconds.
    EXPECT_LT(Clock::TickCount() - before, 1'000'000u);
}

TEST_F(ClockTest, ResetLeavesManualMode) {
    ResetForTests();
    EXPECT_FALSE(Clock::IsManual());
}

}  // namespace
}  // namespace platform
