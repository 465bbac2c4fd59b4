// The one reset of the library's process-wide state, for tests.
//
// Each piece of process-wide state of the library (the platform layer's machines, handles and
// caches; the debug log, language, product description, uninstall log and flags of the layers
// above) has its own reset function. A layer above the platform registers its reset function
// here when its state is first made (RegisterTestReset in the accessor of that state), so that
// ResetAllForTests reaches every state that a test may have touched, without this layer knowing
// the layers above it.
//
// Any thread may call RegisterTestReset; ResetAllForTests is for a test's set-up and tear-down,
// with no other thread using the library.
#pragma once

namespace platform {

using TestResetFunction = void (*)();

// Adds reset to the functions that ResetAllForTests calls; a function registered before is kept
// once. Returns true, so that an accessor can register once through a static:
//   [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&X::Reset);
bool RegisterTestReset(TestResetFunction reset);

// Resets every process-wide state of the library: the registered functions, the latest
// registered first (a state made later may rest on one made earlier), then the platform layer
// (ResetForTests of Machine.h) and the injected file errors (FileInUse.h).
void ResetAllForTests();

}  // namespace platform
