/*
 * Adds each help call to one mutex-guarded list for the process, then answers from the file's
 * attributes alone, so a failed call is on record too.
 */
#include "platform/WinHelp.h"

#include <mutex>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"

namespace platform {

namespace {

struct HelpState {
    std::mutex mutex;
    std::vector<WinHelpCall> calls;
};

HelpState& State() {
    static HelpState state;
    return state;
}

}  // namespace

bool WinHelp(WindowHandle window, std::string_view file, uint32_t command, uint64_t data) {
    {
        std::lock_guard lock(State().mutex);
        State().calls.push_back({window, std::string(file), command, data});
    }
    // Decided after the recording but before the file lookup, so a quit with an empty name
    // succeeds.
    if (command == kHelpQuit) {
        return true;
    }
    const uint32_t attributes = GetFileAttributes(std::string(file));
    // A directory exists but is no help file, so it fails like a missing path.
    if (attributes == kInvalidFileAttributes || (attributes & kFileAttributeDirectory) != 0) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    return true;
}

std::vector<WinHelpCall> WinHelpCalls() {
    std::lock_guard lock(State().mutex);
    return State().calls;
}

void ResetWinHelpForTests() {
    std::lock_guard lock(State().mutex);
    State().calls.clear();
}

}  // namespace platform
