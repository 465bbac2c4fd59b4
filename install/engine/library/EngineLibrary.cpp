// The load and unload hooks of libEngine.so: the library's entry point with the attach and the
// detach reason.
#include "engine/EngineApi.h"

#include <cstdlib>

namespace {

// Set by the exit handler that the load registers first, so it runs after the library's statics
// are gone at process exit; a dlclose runs the unload hook before them, with this still false.
bool processExiting = false;

__attribute__((constructor)) void OnLoad() {
    std::atexit([] { processExiting = true; });
    DllMain(nullptr, VANTREL_DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnUnload() {
    // Windows passes a non-null reserved on the detach of a process that ends.
    static int exiting = 0;
    DllMain(nullptr, VANTREL_DLL_PROCESS_DETACH, processExiting ? &exiting : nullptr);
}

}  // namespace
