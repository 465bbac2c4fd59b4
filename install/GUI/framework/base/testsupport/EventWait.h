// A run of the toolkit's events until a condition holds, with nothing of a test framework: the
// GUI test harness waits with it (GuiTest.h), and so do the benchmarks of windows.
#pragma once

#include <functional>

namespace guitest {

// Runs the toolkit's events until the condition holds, testing it first and then whenever the
// toolkit has handled what was pending (at an idle turn). Whether the condition held within the
// milliseconds. NOTE: an event that the condition waits for must wake the idle handling when it
// does not by itself (a paint does not: wxWakeUpIdle).
bool RunFor(const std::function<bool()>& condition, int milliseconds);

}  // namespace guitest
