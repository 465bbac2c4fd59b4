// The load and unload hooks of libEngine.so: the library's entry point with the attach and the
// detach reason, and the release of what the library's copy of the platform layer keeps for the
// life of a process.
#include "engine/EngineApi.h"
#include "platform/LastingState.h"

#include <cstdlib>

namespace {

// Set by the exit handler that the load registers first, so it runs after the library's statics
// are gone at process exit; a dlclose runs the unload hook before them, with this still false.
bool processExiting = false;

// Set by the unload hook of a dlclose (not of the process's end).
bool unloading = false;

// Runs before every other initialiser of the library, so that its exit handler is the first
// registered and runs last: at a dlclose after every static of the library is destroyed, when
// nothing of the library uses the layer any more. The layer's lasting state (the registry's
// cached stores with their open files, the clock, the wake-up counters) would otherwise be lost
// with the library's copy of the layer at each unload. At the process's end the state stays, as
// in the program: a detached thread may still use it.
__attribute__((constructor(101))) void RegisterRelease() {
    std::atexit([] {
        if (unloading) {
            platform::ReleaseLastingStates();
        }
    });
}

__attribute__((constructor)) void OnLoad() {
    std::atexit([] { processExiting = true; });
    DllMain(nullptr, VANTREL_DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnUnload() {
    // Windows passes a non-null reserved on the detach of a process that ends.
    static int exiting = 0;
    DllMain(nullptr, VANTREL_DLL_PROCESS_DETACH, processExiting ? &exiting : nullptr);
    unloading = !processExiting;
}

}  // namespace
