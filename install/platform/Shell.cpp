/*
 * Deletes files and folder trees through the platform's file calls, and stands in for program
 * launching by recording each request. Both launch functions build a ShellExecuteCall and pass it
 * to Execute, which appends it to one process-wide state and returns the configured answer. The
 * setter, the getter and the reset work on that same state, under its mutex.
 */
#include "platform/Shell.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

// Deletes the path and, for a folder, what it holds; the first error, or 0.
uint32_t DeleteTree(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == kInvalidFileAttributes) {
        return GetLastError();
    }
    if ((attributes & kFileAttributeDirectory) == 0) {
        return DeleteFile(path) ? 0 : GetLastError();
    }
    uint32_t first = 0;
    FindData data;
    // The names are gathered and the search is closed before anything is deleted, so the deletions
    // cannot disturb a running enumeration.
    std::vector<std::string> entries;
    const FindHandle find = FindFirstFile(path + "\\*", &data);
    if (find != kInvalidFindHandle) {
        do {
            // Following "." would recurse into this same folder without end, and ".." would climb
            // to its parent.
            if (data.name != "." && data.name != "..") {
                entries.push_back(path + "\\" + data.name);
            }
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    for (const std::string& entry : entries) {
        const uint32_t code = DeleteTree(entry);
        // Only the first failure is kept, but the loop goes on. If a child gives 5 and the folder
        // then cannot be removed because it is not empty, the result is still 5.
        if (first == 0) {
            first = code;
        }
    }
    if (!RemoveDirectory(path) && first == 0) {
        first = GetLastError();
    }
    return first;
}

}  // namespace

int ShFileOperation(uint32_t operation, std::string_view path, uint32_t /*flags*/) {
    if (operation != kFoDelete || path.empty()) {
        return static_cast<int>(kErrorInvalidParameter);
    }
    std::string full = GetFullPathName(path);
    // Trailing backslashes go, so "C:\dir\" becomes "C:\dir"; the limit of 3 keeps the one in a
    // root such as "C:\".
    while (full.size() > 3 && full.back() == '\\') {
        full.pop_back();
    }
    return static_cast<int>(DeleteTree(full));
}

void ShChangeNotify(uint32_t /*event*/, uint32_t /*flags*/, std::string_view /*path*/) {}

namespace {

struct ShellExecuteState {
    std::mutex mutex;
    std::vector<ShellExecuteCall> calls;
    int answer = kShellExecuteDone;
};

// The reset is registered on the first use of the state, so a process that never launches anything
// registers nothing.
ShellExecuteState& ExecuteState() {
    static ShellExecuteState state;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetShellExecuteForTests);
    return state;
}

// Records the call; the answer.
int Execute(ShellExecuteCall call) {
    ShellExecuteState& state = ExecuteState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.calls.push_back(std::move(call));
    return state.answer;
}

constexpr uint32_t kErrorDllNotFound = 1157;

// The Windows error that ShellExecuteEx sets for an answer of 32 or below.
uint32_t ErrorOfAnswer(int answer) {
    switch (answer) {
        case kSeErrNoAssoc:
            return kErrorNoAssociation;
        case 26:  // SE_ERR_SHARE
            return kErrorSharingViolation;
        case 32:  // SE_ERR_DLLNOTFOUND
            return kErrorDllNotFound;
        default:
            return static_cast<uint32_t>(answer);
    }
}

}  // namespace

// The answer is returned as it is; unlike ShellExecuteEx, this leaves the last error alone.
int ShellExecute(WindowHandle window, std::string_view verb, std::string_view file,
                 std::string_view parameters, std::string_view directory, int show) {
    return Execute(ShellExecuteCall{false, 0, window, std::string(verb), std::string(file),
                                    std::string(parameters), std::string(directory), show});
}

bool ShellExecuteEx(ShellExecuteInfo* info) {
    if (info == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    info->instApp = Execute(ShellExecuteCall{true, info->mask, info->window, info->verb, info->file,
                                             info->parameters, info->directory, info->show});
    // The limit belongs to the failures: an answer of 32 returns false with last error 1157, while
    // 33 would succeed. On success the last error is not touched.
    if (info->instApp <= 32) {
        SetLastError(ErrorOfAnswer(info->instApp));
        return false;
    }
    return true;
}

void SetShellExecuteAnswer(int answer) {
    ShellExecuteState& state = ExecuteState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.answer = answer;
}

// The copy is made under the lock, so later launches do not change the list a caller holds.
std::vector<ShellExecuteCall> ShellExecuteCalls() {
    ShellExecuteState& state = ExecuteState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.calls;
}

void ResetShellExecuteForTests() {
    ShellExecuteState& state = ExecuteState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.calls.clear();
    state.answer = kShellExecuteDone;
}

}  // namespace platform
