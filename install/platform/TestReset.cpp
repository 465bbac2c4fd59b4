/*
 * Brings the layer's process-wide state back to its start between tests. Parts of the program may
 * register reset functions of their own. A full reset runs these first, newest first, then the
 * fixed list of the layer's modules, and finally clears injected file errors. The fixed list can
 * also be run alone, which leaves out the registered functions and does not itself call the
 * clearing of file errors.
 */
#include "platform/TestReset.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/Advapi.h"
#include "platform/AttributeStore.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/FileInUse.h"
#include "platform/FileSystem.h"
#include "platform/Fonts.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/LzExpand.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/NameCache.h"
#include "platform/Network.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/ResourceStrings.h"
#include "platform/Safer.h"
#include "platform/ServiceManager.h"
#include "platform/SetupApi.h"
#include "platform/Sockets.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"
#include "platform/SystemLibraries.h"
#include "platform/Toolhelp.h"
#include "platform/VideoWindow.h"
#include "platform/WinHelp.h"
#include "platform/WindowMessages.h"
#include "platform/WindowStyles.h"

namespace platform {

namespace {

struct Registered {
    std::mutex mutex;
    std::vector<TestResetFunction> functions;
};

Registered& Resets() {
    // Created on first use, so a registration during static initialization of another source file
    // finds it ready.
    static Registered registered;
    return registered;
}

}  // namespace

bool RegisterTestReset(TestResetFunction reset) {
    Registered& registered = Resets();
    std::lock_guard<std::mutex> lock(registered.mutex);
    // Registering the same function twice keeps one entry, at its first position; the result is
    // true either way.
    if (std::find(registered.functions.begin(), registered.functions.end(), reset) ==
        registered.functions.end()) {
        registered.functions.push_back(reset);
    }
    return true;
}

void ResetAllForTests() {
    std::vector<TestResetFunction> functions;
    {
        Registered& registered = Resets();
        std::lock_guard<std::mutex> lock(registered.mutex);
        // The loop works on this copy, so a function registered while the resets run waits for the
        // next full reset.
        functions = registered.functions;
    }
    // A reset may make state that registers itself: the lock is not held while they run.
    for (auto it = functions.rbegin(); it != functions.rend(); ++it) {
        (*it)();
    }
    ResetForTests();
    ClearInjectedFileErrors();
}

void ResetForTests() {
    Machine::ForgetAll();
    NameCache::Instance().Clear();
    CloseAllFindHandles();
    ResetRegistryForTests();
    ResetAdvapiFaults();
    ResetSetupApiFaults();
    CloseAllLzHandles();
    ResetServiceManagerForTests();
    ResetSpoolerForTests();
    ResetKernelObjectsForTests();
    ResetProcessesForTests();
    ResetSaferForTests();
    ResetTokensForTests();
    ResetNetworkForTests();
    ResetMessageQueuesForTests();
    ResetEnvironmentForTests();
    ResetFontsForTests();
    ResetWindowMessagesForTests();
    ResetWindowStylesForTests();
    ResetDisplayForTests();
    ResetMessageBoxesForTests();
    ResetVideoWindowsForTests();
    ResetToolhelpForTests();
    ResetSystemLibraryFaults();
    ResetResourceStringsForTests();
    ResetWinHelpForTests();
    ResetSocketsForTests();
    SetModuleFileNameForTests("");
    AttributeStore::UseStoreFileForTests(false);
    Clock::Reset();
    // Comes last, so that an error code set by one of the calls above does not remain. It concerns
    // the calling thread only.
    SetLastError(kErrorSuccess);
}

}  // namespace platform
