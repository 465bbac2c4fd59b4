// What the benchmarks of windows share: a run of the toolkit's events until a condition holds,
// and the timing of a tree filled in a shown window until it is painted.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

class wxTreeCtrl;
class wxWindow;

namespace bench {

// Runs the toolkit's events until the condition holds at an idle turn (guitest::RunFor: an event
// awaited that does not wake the idle handling must wake it); false when it does not within 20
// seconds.
bool RunUntil(const std::function<bool()>& condition);

// Each run shows an empty 400x600 window holding the tree that makeTree makes in it (the window
// destroys the tree), waits for its first paint, then times fill on it until the tree has been
// laid out and painted. A window that is not shown or a tree that is not painted ends the
// benchmark with an error.
void TimeTreeFill(benchmark::State& state,
                  const std::function<wxTreeCtrl*(wxWindow* parent)>& makeTree,
                  const std::function<void(wxTreeCtrl& tree)>& fill);

}  // namespace bench
