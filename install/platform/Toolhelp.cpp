/*
 * Keeps a list of running programs and lets callers walk it through snapshots, in the manner of
 * the Windows tool help calls. Programs come from two sources: started ones, which carry a check
 * that tells whether they still run, and declared ones, which run until they are ended by id.
 * GetRunningPrograms joins the two, and both snapshots and the image path query build on it. One
 * mutex guards the lists and settings; it must not be held when GetRunningPrograms is called.
 */
#include "platform/Toolhelp.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/MessageQueue.h"

namespace platform {

namespace {

// Ids of declared programs start here and rise by 4: 0x8000, 0x8004, 0x8008.
constexpr uint32_t kFirstDeclaredId = 0x8000;

struct StartedProgram {
    uint32_t processId = 0;
    std::string exeFile;
    std::string imagePath;
    // Asked at each listing. An empty function counts as not running, so such a program is dropped
    // at the first one.
    std::function<bool()> running;
};

struct ToolhelpState {
    std::mutex mutex;
    std::vector<StartedProgram> started;
    std::vector<RunningProgram> declared;
    uint32_t nextId = kFirstDeclaredId;
    bool snapshotFailing = false;
};

ToolhelpState& State() {
    static ToolhelpState state;
    return state;
}

// Holds its own copy of the list, so programs that start or end later do not change a walk under
// way.
struct Snapshot {
    std::vector<RunningProgram> programs;
    size_t next = 0;
};

HandleTable<SnapshotHandle, Snapshot>& Snapshots() {
    static HandleTable<SnapshotHandle, Snapshot> snapshots(0x5000, 4);
    return snapshots;
}

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

// The caller must set entry->size before the call; a smaller size is refused before anything is
// written.
bool Walk(SnapshotHandle snapshot, ProcessEntry32* entry, bool first) {
    if (entry == nullptr || entry->size < sizeof(ProcessEntry32)) {
        return Fail(kErrorBadLength);
    }
    bool found = false;
    bool more = false;
    // Two results are kept apart: found says that the handle is open, more that an entry was
    // copied. Each has its own error.
    found = Snapshots().Visit(snapshot, [&](Snapshot& taken) {
        if (first) {
            taken.next = 0;
        }
        // The position stays at the end, so further calls to Process32Next keep failing until
        // Process32First starts again.
        if (taken.next >= taken.programs.size()) {
            return;
        }
        const RunningProgram& program = taken.programs[taken.next++];
        entry->processId = program.processId;
        entry->threadCount = 1;
        entry->parentProcessId = 0;
        // A longer name is cut to kMaxPathLength - 1 characters, which leaves room for the closing
        // zero.
        const size_t length = std::min(program.exeFile.size(), size_t{kMaxPathLength - 1});
        std::memcpy(entry->exeFile, program.exeFile.data(), length);
        entry->exeFile[length] = '\0';
        more = true;
    });
    if (!found) {
        return Fail(kErrorInvalidHandle);
    }
    if (!more) {
        return Fail(kErrorNoMoreFiles);
    }
    SetLastError(kErrorSuccess);
    return true;
}

}  // namespace

SnapshotHandle CreateToolhelp32Snapshot(uint32_t flags, uint32_t /*processId*/) {
    // Only the process flag matters: other flags beside it are ignored, and without it the call is
    // refused.
    if ((flags & kTh32csSnapProcess) == 0) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidSnapshot;
    }
    {
        // The lock must end with this block, because GetRunningPrograms below takes the same
        // mutex, which is not recursive.
        std::lock_guard lock(State().mutex);
        if (State().snapshotFailing) {
            SetLastError(kErrorNotEnoughMemory);
            return kInvalidSnapshot;
        }
    }
    return Snapshots().Add(Snapshot{GetRunningPrograms(), 0});
}

bool Process32First(SnapshotHandle snapshot, ProcessEntry32* entry) {
    return Walk(snapshot, entry, true);
}

bool Process32Next(SnapshotHandle snapshot, ProcessEntry32* entry) {
    return Walk(snapshot, entry, false);
}

bool CloseSnapshot(SnapshotHandle snapshot) {
    if (!Snapshots().Remove(snapshot)) {
        return Fail(kErrorInvalidHandle);
    }
    return true;
}

uint32_t DeclareRunningProgram(std::string_view exeFile, std::vector<ProgramWindow> windows,
                               std::string_view imagePath) {
    std::vector<WindowHandle> handles;
    for (size_t i = 0; i < windows.size(); ++i) {
        // One handle for each window, at the same index; windows and handles are stored side by
        // side.
        handles.push_back(detail::NewWindowHandle());
    }
    ToolhelpState& state = State();
    std::lock_guard lock(state.mutex);
    const uint32_t id = state.nextId;
    state.nextId += 4;
    std::string image(imagePath);
    // A name with a backslash is taken as the path too. "a.exe" alone leaves the path empty, and
    // QueryFullProcessImageName then fails for that program.
    if (image.empty() && exeFile.find('\\') != std::string_view::npos) {
        image = exeFile;
    }
    state.declared.push_back(
        {id, std::string(exeFile), std::move(image), std::move(windows), std::move(handles)});
    return id;
}

bool EndRunningProgram(uint32_t processId) {
    ToolhelpState& state = State();
    std::lock_guard lock(state.mutex);
    // Only declared programs are searched, so the id of a started one gives false.
    return std::erase_if(state.declared, [processId](const RunningProgram& program) {
               return program.processId == processId;
           }) > 0;
}

std::vector<RunningProgram> GetRunningPrograms() {
    std::vector<StartedProgram> started;
    std::vector<RunningProgram> programs;
    {
        ToolhelpState& state = State();
        std::lock_guard lock(state.mutex);
        // Both lists are copied under one lock, so they belong to the same moment.
        started = state.started;
        programs = state.declared;
    }
    // The started programs are asked without the lock: their check takes the processes' lock.
    std::vector<RunningProgram> running;
    std::vector<uint32_t> ended;
    for (const StartedProgram& program : started) {
        if (program.running && program.running()) {
            running.push_back({program.processId, program.exeFile, program.imagePath, {}, {}});
        } else {
            ended.push_back(program.processId);
        }
    }
    if (!ended.empty()) {
        std::lock_guard lock(State().mutex);
        // Entries are erased by id instead of putting the copied list back, as a program may have
        // been added while the lock was free.
        std::erase_if(State().started, [&ended](const StartedProgram& program) {
            return std::find(ended.begin(), ended.end(), program.processId) != ended.end();
        });
    }
    // Started programs come first, then the declared ones, each in the order they were added.
    running.insert(running.end(), programs.begin(), programs.end());
    return running;
}

void SetSnapshotFailing(bool failing) {
    std::lock_guard lock(State().mutex);
    State().snapshotFailing = failing;
}

bool QueryFullProcessImageName(uint32_t processId, std::string* path) {
    for (const RunningProgram& program : GetRunningPrograms()) {
        if (program.processId != processId) {
            continue;
        }
        // A known program without a path gives a different error from an unknown id, which ends in
        // the parameter error below.
        if (program.imagePath.empty()) {
            return Fail(kErrorGenFailure);
        }
        if (path != nullptr) {
            *path = program.imagePath;
        }
        return true;
    }
    return Fail(kErrorInvalidParameter);
}

void ResetToolhelpForTests() {
    {
        ToolhelpState& state = State();
        std::lock_guard lock(state.mutex);
        state.started.clear();
        state.declared.clear();
        state.nextId = kFirstDeclaredId;
        state.snapshotFailing = false;
    }
    // Snapshots have their own table, which is cleared after the state's lock is released.
    Snapshots().Clear();
}

namespace detail {

// The check is kept and called later, on whichever thread lists the programs, so what it refers to
// must live as long as the entry.
void AddStartedProgram(uint32_t processId, std::string exeFile, std::string imagePath,
                       std::function<bool()> running) {
    std::lock_guard lock(State().mutex);
    State().started.push_back(
        {processId, std::move(exeFile), std::move(imagePath), std::move(running)});
}

}  // namespace detail

}  // namespace platform
