#include "platform/KernelObjects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/LastingState.h"
#include "platform/Machine.h"
#include "platform/SharedFile.h"
#include "platform/StateFile.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kFolder[] = "objects";
constexpr char kMutexKind[] = "mutex";
constexpr char kEventKind[] = "event";
constexpr char kMappingKind[] = "mapping";
constexpr char kThreadKind[] = "thread";
// The longest real pause of a wait between two looks at its object (a mutex owner that ended
// bumps no counter).
constexpr uint32_t kPollMs = 10;
constexpr uint32_t kErrorInvalidAddress = 487;
constexpr uint32_t kThreadStillActive = 259;
// Longest object name, as Windows allows for a path.
constexpr size_t kMaxNameLength = 260;
// Encoded names longer than this are stored under a hash.
constexpr size_t kMaxFileNameLength = 200;

struct Owner {
    int64_t pid = 0;
    int64_t tid = 0;
    bool operator==(const Owner&) const = default;
};

Owner Self() {
    return Owner{::getpid(), ::gettid()};
}

// A thread that has ended (or whose process is a zombie waiting to be reaped) is no owner.
bool IsAlive(const Owner& owner) {
    std::ifstream stat("/proc/" + std::to_string(owner.pid) + "/task/" + std::to_string(owner.tid) +
                       "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    // "<tid> (<name>) <state> ...": the name may hold blanks and parentheses.
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) {
        return false;
    }
    const char state = text[close + 2];
    return state != 'Z' && state != 'X';
}

// The state file: "<kind> <owner pid> <owner tid> <count> <signalled> <manual reset> <size>"
// and, on a second line, the access list given at creation (empty: none).
struct ObjectState {
    std::string kind = kMutexKind;
    Owner owner;             // mutex
    uint32_t count = 0;      // mutex: recursion count; thread: exit code
    bool signalled = false;  // event, thread
    bool manualReset = false;
    uint64_t size = 0;  // mapping
    std::string acl;
};

bool ReadState(const fs::path& file, ObjectState* state) {
    std::string text;
    if (!StateFile::Load(file, &text)) {
        return false;
    }
    std::istringstream in(text);
    ObjectState read;
    if (!(in >> read.kind >> read.owner.pid >> read.owner.tid >> read.count)) {
        return false;
    }
    int signalled = 0, manual = 0;
    if (in >> signalled >> manual >> read.size) {
        read.signalled = signalled != 0;
        read.manualReset = manual != 0;
        in >> std::ws;
        std::getline(in, read.acl);
    }
    *state = read;
    return true;
}

// 0, or the StateFile's code with the file as it was.
uint32_t WriteState(const fs::path& file, const ObjectState& state) {
    std::ostringstream out;
    out << state.kind << ' ' << state.owner.pid << ' ' << state.owner.tid << ' ' << state.count
        << ' ' << (state.signalled ? 1 : 0) << ' ' << (state.manualReset ? 1 : 0) << ' '
        << state.size << '\n'
        << state.acl << '\n';
    return StateFile::Save(file, out.str());
}

// The kind's rights for generic rights, and its all-access mask.
struct KindRights {
    const char* kind;
    uint32_t read, write, execute, all;
};
constexpr KindRights kRights[] = {
    {kMutexKind, kReadControl | 0x0001, kReadControl | 0x0001, kSynchronize | kReadControl,
     kMutexAllAccess},
    {kEventKind, kReadControl | 0x0001, kReadControl | kEventModifyState,
     kSynchronize | kReadControl, kEventAllAccess},
    {kMappingKind, kReadControl | kFileMapRead, kReadControl | kFileMapWrite, kReadControl | 0x0008,
     kFileMapAllAccess},
    {kThreadKind, kReadControl | 0x0048, kReadControl | 0x0037, kSynchronize | kReadControl,
     kThreadAllAccess},
};

const KindRights& RightsOf(std::string_view kind) {
    for (const KindRights& rights : kRights) {
        if (kind == rights.kind) {
            return rights;
        }
    }
    return kRights[0];
}

uint32_t MapGeneric(std::string_view kind, uint32_t mask) {
    const KindRights& rights = RightsOf(kind);
    uint32_t mapped = mask & ~(kGenericAll | kGenericRead | kGenericWrite | kGenericExecute);
    mapped |= (mask & kGenericAll) != 0 ? rights.all : 0;
    mapped |= (mask & kGenericRead) != 0 ? rights.read : 0;
    mapped |= (mask & kGenericWrite) != 0 ? rights.write : 0;
    mapped |= (mask & kGenericExecute) != 0 ? rights.execute : 0;
    return mapped;
}

// The access list of a creation's security attributes, as text; empty without one.
std::string AclText(const SecurityAttributes* security) {
    if (security == nullptr || security->descriptor == nullptr ||
        !security->descriptor->daclPresent) {
        return std::string();
    }
    return AclToSddl(security->descriptor->dacl);
}

// The calling thread's token against the object's list: 0, or 5.
uint32_t CheckAccess(const ObjectState& state, uint32_t desired) {
    if (state.acl.empty()) {
        return kErrorSuccess;
    }
    Acl acl;
    if (!SddlToAcl(state.acl, &acl)) {
        return kErrorAccessDenied;
    }
    for (Ace& ace : acl.entries) {
        ace.mask = MapGeneric(state.kind, ace.mask);
    }
    uint32_t granted = 0;
    return AccessCheck(acl, CurrentToken(), MapGeneric(state.kind, desired), &granted)
               ? kErrorSuccess
               : kErrorAccessDenied;
}

// The POSIX shared memory of a mapping object.
std::string SharedMemoryName(const fs::path& base) {
    std::ostringstream name;
    name << "/vantrel-" << std::hex << std::hash<std::string>()(base.string());
    return name.str();
}

// A counter of one page, shared by every process of the machine folder.
constexpr size_t kWakeCounterBytes = 4096;

// Used when a machine's counter cannot be mapped: it wakes only the threads of this process.
constinit std::atomic<uint32_t> fallback{0};

// The wake-up counters of the machine folders by their text; each mapped counter is unmapped
// with the object.
struct WakeCounters {
    WakeCounters() = default;
    WakeCounters(const WakeCounters&) = delete;
    WakeCounters& operator=(const WakeCounters&) = delete;
    ~WakeCounters() {
        for (auto& [root, counter] : counters) {
            if (counter != &fallback) {
                ::munmap(counter, kWakeCounterBytes);
            }
        }
    }

    std::mutex mutex;
    std::map<std::string, std::atomic<uint32_t>*> counters;
};

// Never destroyed but by ReleaseLastingStates: a thread of the layer may end, and wake the
// waiters, while the process exits.
constinit LastingState<WakeCounters> wakeCounters;

// The wake-up counter of a machine folder, mapped for the life of the process.
std::atomic<uint32_t>* WakeCounter(const fs::path& root) {
    WakeCounters& state = wakeCounters.Get();
    std::lock_guard lock(state.mutex);
    auto& counters = state.counters;
    auto found = counters.find(root.string());
    if (found != counters.end()) {
        return found->second;
    }
    std::atomic<uint32_t>* counter = &fallback;
    std::error_code error;
    fs::create_directories(root / kFolder, error);
    if (void* address = MapSharedFile(root / kFolder / "wake", kWakeCounterBytes, 0600)) {
        counter = static_cast<std::atomic<uint32_t>*>(address);
    }
    counters[root.string()] = counter;
    return counter;
}

// An object of the machine folder changed: every waiter looks again.
void Bump(const fs::path& root) {
    std::atomic<uint32_t>* counter = WakeCounter(root);
    counter->fetch_add(1);
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(counter), FUTEX_WAKE, INT32_MAX, nullptr,
              nullptr, 0);
    Clock::WakeWaiters();
}

// Waits in real time until the counter moves from `seen`, at most ms.
void RealPause(std::atomic<uint32_t>* counter, uint32_t seen, uint32_t ms) {
    struct timespec timeout {};
    timeout.tv_sec = ms / 1000;
    timeout.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(counter), FUTEX_WAIT, seen, &timeout, nullptr,
              0);
}

// What a handle stands for; copies of it carry no lock.
struct ObjectHandle {
    fs::path root;  // the machine folder
    fs::path base;  // the object's files without their extension
    uint32_t access = 0;
    std::string kind;
};

struct OpenObjectEntry {
    ObjectHandle object;
    std::unique_ptr<FolderLock> hold;  // <base>.open, held shared
};

HandleTable<KernelHandle, OpenObjectEntry>& Handles() {
    static HandleTable<KernelHandle, OpenObjectEntry> table(0x4D000);
    return table;
}

// Numbers the unnamed objects of the process.
std::atomic<uint64_t> unnamedCount{0};

fs::path OpenFile(const fs::path& base) {
    return base.string() + ".open";
}
fs::path StateOf(const fs::path& base) {
    return base.string() + ".state";
}

// A file name for a case-sensitive object name: letters, digits, '-', '_' and '.' (not leading)
// as they are, every other byte as %XX; long names by a hash.
std::string Encode(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && i != 0)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    if (encoded.size() > kMaxFileNameLength) {
        std::ostringstream hashed;
        hashed << "%HASH" << std::hex << std::hash<std::string_view>()(name) << '-' << name.size();
        encoded = hashed.str();
    }
    return encoded;
}

// The files of a named object: <root>/objects/<name space>/<encoded name>; false with last error
// 3 (a backslash in the name) or 206 (too long).
bool ObjectBase(Machine& machine, std::string_view name, fs::path* base) {
    if (name.size() > kMaxNameLength) {
        SetLastError(kErrorFilenameExcedRange);
        return false;
    }
    const MachineProfile profile = machine.Profile();
    std::string space = "Global";
    if (profile.platformId == kPlatformWin32Nt && profile.osMajor >= 5) {
        const std::string session = profile.osMajor >= 6 ? "Session1" : "Global";
        if (name.starts_with("Global\\")) {
            name.remove_prefix(7);
        } else if (name.starts_with("Local\\")) {
            name.remove_prefix(6);
            space = session;
        } else {
            space = session;
        }
    }
    if (name.find('\\') != std::string_view::npos) {
        SetLastError(kErrorPathNotFound);
        return false;
    }
    *base = machine.Root() / kFolder / space / Encode(name);
    return true;
}

// Under the objects lock: the object's files are removed when no handle holds them.
void RemoveIfUnused(const fs::path& base) {
    bool unused = false;
    {
        const FolderLock lock(OpenFile(base), FolderLock::Mode::kExclusiveIfFree, false);
        unused = lock.Ok();
    }
    if (unused) {
        std::error_code error;
        fs::remove(OpenFile(base), error);
        fs::remove(StateOf(base), error);
        ::shm_unlink(SharedMemoryName(base).c_str());
    }
}

// The handle's object; false with the last error set when the handle is not open.
bool Lookup(KernelHandle handle, ObjectHandle* object) {
    const bool found =
        Handles().Visit(handle, [&](OpenObjectEntry& entry) { *object = entry.object; });
    if (!found) {
        SetLastError(kErrorInvalidHandle);
    }
    return found;
}

// Opens (create: or makes) the object at base under the objects lock. *existed tells whether a
// handle to it was open before. An existing object must be of the initial state's kind (else 6)
// and grant `desired` to the calling thread (else 5); the handle gets `access`.
KernelHandle OpenObject(Machine& machine, const fs::path& base, bool create,
                        const ObjectState& initial, uint32_t desired, uint32_t access,
                        bool* existed, std::unique_ptr<FolderLock>* extraHold = nullptr) {
    FolderLock lock(machine.Root() / kFolder / "lock");
    if (!lock.Ok()) {
        SetLastError(kErrorAccessDenied);
        return kNullKernelHandle;
    }
    std::error_code error;
    if (create) {
        fs::create_directories(base.parent_path(), error);
    }
    // Handles hold the file shared: an exclusive lock is granted only when there is none.
    auto hold =
        std::make_unique<FolderLock>(OpenFile(base), FolderLock::Mode::kExclusiveIfFree, create);
    if (!hold->Ok() && !hold->Busy()) {
        const int hostError = hold->HostError();
        SetLastError(hostError == ENOENT && !create ? kErrorFileNotFound
                                                    : ErrorFromErrno(hostError));
        return kNullKernelHandle;
    }
    *existed = hold->Busy();
    ObjectState state;
    if (*existed) {
        if (!ReadState(StateOf(base), &state) || state.kind != initial.kind) {
            SetLastError(kErrorInvalidHandle);
            return kNullKernelHandle;
        }
        if (const uint32_t denied = CheckAccess(state, desired); denied != kErrorSuccess) {
            SetLastError(denied);
            return kNullKernelHandle;
        }
        hold = std::make_unique<FolderLock>(OpenFile(base), FolderLock::Mode::kShared, false);
    } else if (!create) {
        hold.reset();
        RemoveIfUnused(base);
        SetLastError(kErrorFileNotFound);
        return kNullKernelHandle;
    } else {
        state = initial;
        if (state.kind == kMappingKind) {
            // A block left by a crashed process is emptied.
            const int fd = ::shm_open(SharedMemoryName(base).c_str(),
                                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(state.size)) == 0;
            const int hostError = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            if (!sized) {
                hold.reset();
                RemoveIfUnused(base);
                SetLastError(hostError == ENOSPC || hostError == EFBIG ? kErrorNotEnoughMemory
                                                                       : ErrorFromErrno(hostError));
                return kNullKernelHandle;
            }
        }
        if (const uint32_t saveError = WriteState(StateOf(base), state);
            saveError != kErrorSuccess) {
            hold.reset();
            RemoveIfUnused(base);
            SetLastError(saveError);
            return kNullKernelHandle;
        }
        hold->Share();
    }
    if (!hold->Ok()) {
        const uint32_t lockError = StateFile::ErrorFromHost(hold->HostError());
        RemoveIfUnused(base);
        SetLastError(lockError);
        return kNullKernelHandle;
    }
    if (extraHold != nullptr) {
        *extraHold = std::make_unique<FolderLock>(OpenFile(base), FolderLock::Mode::kShared, false);
    }
    return Handles().Add(
        OpenObjectEntry{ObjectHandle{machine.Root(), base, access, state.kind}, std::move(hold)});
}

// The files of an unnamed object of this process.
fs::path UnnamedBase(Machine& machine) {
    return machine.Root() / kFolder / "Unnamed" /
           (std::to_string(::getpid()) + "-" + std::to_string(++unnamedCount));
}

// Create*: makes or opens the named (or unnamed) object; last error 183 or 0 on success.
KernelHandle CreateObject(const ObjectState& initial, std::string_view name) {
    Machine& machine = Machine::Local();
    fs::path base;
    if (name.empty()) {
        base = UnnamedBase(machine);
    } else if (!ObjectBase(machine, name, &base)) {
        return kNullKernelHandle;
    }
    const uint32_t all = RightsOf(initial.kind).all;
    bool existed = false;
    const KernelHandle handle = OpenObject(machine, base, true, initial, all, all, &existed);
    if (handle != kNullKernelHandle) {
        SetLastError(existed ? kErrorAlreadyExists : kErrorSuccess);
    }
    return handle;
}

// Open*: opens the named object of the kind.
KernelHandle OpenNamedObject(std::string_view kind, uint32_t access, std::string_view name) {
    Machine& machine = Machine::Local();
    fs::path base;
    if (name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return kNullKernelHandle;
    }
    if (!ObjectBase(machine, name, &base)) {
        return kNullKernelHandle;
    }
    ObjectState wanted;
    wanted.kind = std::string(kind);
    const uint32_t mapped = MapGeneric(kind, access);
    bool existed = false;
    return OpenObject(machine, base, false, wanted, mapped, mapped, &existed);
}

// Under the caller's objects lock: the object's state; false with last error 6 when the lock is
// not held or the state cannot be read.
bool LockedState(const FolderLock& lock, const ObjectHandle& object, ObjectState* state) {
    if (!lock.Ok() || !ReadState(StateOf(object.base), state)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

// Runs change(state) on the object of a handle of the kind under the objects lock, writes the
// state back when it returns true and wakes the waiters (a change that returns false sets the
// last error and leaves the object as it was). False with the last error set: 6 for
// no such handle, 5 when the handle lacks `right`.
template <typename Change>
bool ChangeObject(KernelHandle handle, std::string_view kind, uint32_t right, Change change) {
    ObjectHandle object;
    if (!Lookup(handle, &object)) {
        return false;
    }
    if (object.kind != kind) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if ((object.access & right) != right) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    {
        FolderLock lock(object.root / kFolder / "lock");
        ObjectState state;
        if (!LockedState(lock, object, &state) || !change(state)) {
            return false;
        }
        if (const uint32_t error = WriteState(StateOf(object.base), state);
            error != kErrorSuccess) {
            SetLastError(error);
            return false;
        }
    }
    Bump(object.root);
    return true;
}

// Under the objects lock: a wait's try on the object; kWaitTimeout while it is not signalled.
uint32_t TryTake(ObjectState* state, bool* changed) {
    const Owner self = Self();
    *changed = false;
    if (state->kind == kMutexKind) {
        if (state->count == 0) {
            state->owner = self;
            state->count = 1;
            *changed = true;
            return kWaitObject0;
        }
        if (state->owner == self) {
            ++state->count;
            *changed = true;
            return kWaitObject0;
        }
        if (!IsAlive(state->owner)) {
            state->owner = self;
            state->count = 1;
            *changed = true;
            return kWaitAbandoned;
        }
        return kWaitTimeout;
    }
    if (!state->signalled) {
        return kWaitTimeout;
    }
    if (state->kind == kEventKind && !state->manualReset) {
        state->signalled = false;
        *changed = true;
    }
    return kWaitObject0;
}

// The views of this process: address to length, and the hold that keeps the object alive.
struct View {
    size_t length = 0;
    fs::path root;
    fs::path base;
    std::shared_ptr<FolderLock> hold;
};

struct ViewTable {
    std::mutex mutex;
    std::map<const void*, View> views;
};

ViewTable& Views() {
    static ViewTable table;
    return table;
}

// A thread's own hold on its object, kept until its function has returned and its end is
// recorded.
void RecordThreadEnd(const fs::path& root, const fs::path& base, uint32_t exitCode) {
    {
        FolderLock lock(root / kFolder / "lock");
        ObjectState state;
        if (lock.Ok() && ReadState(StateOf(base), &state)) {
            state.signalled = true;
            state.count = exitCode;
            WriteState(StateOf(base), state);
        }
    }
    Bump(root);
}

}  // namespace

KernelHandle CreateMutex(const SecurityAttributes* security, bool initialOwner,
                         std::string_view name) {
    ObjectState initial;
    initial.kind = kMutexKind;
    if (initialOwner) {
        initial.owner = Self();
        initial.count = 1;
    }
    initial.acl = AclText(security);
    return CreateObject(initial, name);
}

KernelHandle OpenMutex(uint32_t access, bool inheritHandle, std::string_view name) {
    return OpenNamedObject(kMutexKind, access, name);
}

KernelHandle CreateEvent(const SecurityAttributes* security, bool manualReset, bool initialState,
                         std::string_view name) {
    ObjectState initial;
    initial.kind = kEventKind;
    initial.manualReset = manualReset;
    initial.signalled = initialState;
    initial.acl = AclText(security);
    return CreateObject(initial, name);
}

KernelHandle OpenEvent(uint32_t access, bool inheritHandle, std::string_view name) {
    return OpenNamedObject(kEventKind, access, name);
}

bool SetEvent(KernelHandle handle) {
    return ChangeObject(handle, kEventKind, kEventModifyState, [](ObjectState& state) {
        state.signalled = true;
        return true;
    });
}

bool ResetEvent(KernelHandle handle) {
    return ChangeObject(handle, kEventKind, kEventModifyState, [](ObjectState& state) {
        state.signalled = false;
        return true;
    });
}

KernelHandle CreateFileMapping(const SecurityAttributes* security, uint32_t protect,
                               uint32_t maximumSizeHigh, uint32_t maximumSizeLow,
                               std::string_view name) {
    const uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if ((protect != kPageReadWrite && protect != kPageReadOnly) || size == 0) {
        SetLastError(kErrorInvalidParameter);
        return kNullKernelHandle;
    }
    ObjectState initial;
    initial.kind = kMappingKind;
    initial.size = size;
    initial.manualReset = protect == kPageReadWrite;  // a writable block
    initial.acl = AclText(security);
    return CreateObject(initial, name);
}

KernelHandle OpenFileMapping(uint32_t access, bool inheritHandle, std::string_view name) {
    return OpenNamedObject(kMappingKind, access, name);
}

void* MapViewOfFile(KernelHandle mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow,
                    size_t bytes) {
    ObjectHandle object;
    if (!Lookup(mapping, &object)) {
        return nullptr;
    }
    if (object.kind != kMappingKind) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    const bool write = (access & kFileMapWrite) != 0;
    const uint32_t needed = write ? kFileMapWrite : kFileMapRead;
    if ((object.access & needed) != needed && (object.access & kFileMapWrite) == 0) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) {
        SetLastError(kErrorMappedAlignment);
        return nullptr;
    }
    FolderLock lock(object.root / kFolder / "lock");
    ObjectState state;
    if (!LockedState(lock, object, &state)) {
        return nullptr;
    }
    if (offset >= state.size || (bytes != 0 && bytes > state.size - offset) ||
        (write && !state.manualReset)) {
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    const size_t length = bytes != 0 ? bytes : static_cast<size_t>(state.size - offset);
    const int fd = ::shm_open(SharedMemoryName(object.base).c_str(),
                              (write ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    void* address = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                           fd, static_cast<off_t>(offset));
    const int hostError = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        SetLastError(hostError == ENOMEM ? kErrorNotEnoughMemory : ErrorFromErrno(hostError));
        return nullptr;
    }
    auto hold =
        std::make_shared<FolderLock>(OpenFile(object.base), FolderLock::Mode::kShared, false);
    ViewTable& views = Views();
    std::lock_guard viewLock(views.mutex);
    views.views[address] = View{length, object.root, object.base, std::move(hold)};
    return address;
}

bool UnmapViewOfFile(const void* address) {
    View view;
    {
        ViewTable& views = Views();
        std::lock_guard viewLock(views.mutex);
        auto found = views.views.find(address);
        if (found == views.views.end()) {
            SetLastError(kErrorInvalidAddress);
            return false;
        }
        view = std::move(found->second);
        views.views.erase(found);
    }
    ::munmap(const_cast<void*>(address), view.length);
    FolderLock lock(view.root / kFolder / "lock");
    view.hold.reset();
    if (lock.Ok()) {
        RemoveIfUnused(view.base);
    }
    return true;
}

KernelHandle CreateThread(const SecurityAttributes* security, size_t stackSize,
                          std::function<uint32_t()> function, uint32_t flags, uint32_t* threadId) {
    if (flags != 0 || !function) {
        SetLastError(kErrorInvalidParameter);
        return kNullKernelHandle;
    }
    Machine& machine = Machine::Local();
    const fs::path base = UnnamedBase(machine);
    ObjectState initial;
    initial.kind = kThreadKind;
    initial.count = kThreadStillActive;
    bool existed = false;
    std::unique_ptr<FolderLock> own;
    const KernelHandle handle = OpenObject(machine, base, true, initial, kThreadAllAccess,
                                           kThreadAllAccess, &existed, &own);
    if (handle == kNullKernelHandle) {
        return kNullKernelHandle;
    }
    auto started = std::make_shared<std::atomic<uint32_t>>(0);
    const fs::path root = machine.Root();
    Clock::AddThread();
    std::shared_ptr<FolderLock> keep(std::move(own));
    std::thread([root, base, keep, function = std::move(function), started]() mutable {
        Clock::BindThread();
        started->store(static_cast<uint32_t>(::gettid()));
        started->notify_all();
        const uint32_t exitCode = function();
        RecordThreadEnd(root, base, exitCode);
        {
            FolderLock lock(root / kFolder / "lock");
            keep.reset();
            if (lock.Ok()) {
                RemoveIfUnused(base);
            }
        }
        Clock::RemoveThread();
    }).detach();
    started->wait(0);
    if (threadId != nullptr) {
        *threadId = started->load();
    }
    SetLastError(kErrorSuccess);
    return handle;
}

bool GetExitCodeThread(KernelHandle thread, uint32_t* exitCode) {
    ObjectHandle object;
    if (!Lookup(thread, &object)) {
        return false;
    }
    if (object.kind != kThreadKind) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    FolderLock lock(object.root / kFolder / "lock");
    ObjectState state;
    if (!LockedState(lock, object, &state)) {
        return false;
    }
    *exitCode = state.count;
    return true;
}

uint32_t WaitForSingleObject(KernelHandle handle, uint32_t milliseconds) {
    ObjectHandle object;
    if (!Lookup(handle, &object)) {
        return kWaitFailed;
    }
    if (object.kind == kMappingKind) {
        SetLastError(kErrorInvalidHandle);
        return kWaitFailed;
    }
    if ((object.access & kSynchronize) == 0) {
        SetLastError(kErrorAccessDenied);
        return kWaitFailed;
    }
    std::atomic<uint32_t>* counter = WakeCounter(object.root);
    const uint64_t start = Clock::TickCount();
    const uint64_t deadline = milliseconds == kInfinite ? UINT64_MAX : start + milliseconds;
    for (;;) {
        const uint32_t seen = counter->load();
        {
            FolderLock lock(object.root / kFolder / "lock");
            ObjectState state;
            if (!LockedState(lock, object, &state)) {
                return kWaitFailed;
            }
            bool changed = false;
            const uint32_t result = TryTake(&state, &changed);
            if (result != kWaitTimeout) {
                // A take that cannot be recorded is not made.
                if (changed) {
                    if (const uint32_t error = WriteState(StateOf(object.base), state);
                        error != kErrorSuccess) {
                        SetLastError(error);
                        return kWaitFailed;
                    }
                }
                return result;
            }
        }
        const uint64_t now = Clock::TickCount();
        if (now >= deadline) {
            return kWaitTimeout;
        }
        if (Clock::IsManual()) {
            Clock::PauseUntil(deadline, [counter, seen] { return counter->load() != seen; });
        } else {
            RealPause(counter, seen,
                      static_cast<uint32_t>(std::min<uint64_t>(kPollMs, deadline - now)));
        }
    }
}

bool ReleaseMutex(KernelHandle handle) {
    return ChangeObject(handle, kMutexKind, 0, [](ObjectState& state) {
        if (state.count == 0 || !(state.owner == Self())) {
            SetLastError(kErrorNotOwner);
            return false;
        }
        if (--state.count == 0) {
            state.owner = Owner{};
        }
        return true;
    });
}

bool CloseHandle(KernelHandle handle) {
    OpenObjectEntry entry;
    if (!Handles().Take(handle, &entry)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    {
        FolderLock lock(entry.object.root / kFolder / "lock");
        entry.hold.reset();
        if (lock.Ok()) {
            RemoveIfUnused(entry.object.base);
        }
    }
    Bump(entry.object.root);
    return true;
}

void ResetKernelObjectsForTests() {
    std::vector<ObjectHandle> closed;
    {
        std::map<const void*, View> views;
        {
            ViewTable& table = Views();
            std::lock_guard viewLock(table.mutex);
            views.swap(table.views);
        }
        for (auto& [address, view] : views) {
            ::munmap(const_cast<void*>(address), view.length);
            closed.push_back(ObjectHandle{view.root, view.base, 0, kMappingKind});
        }
    }
    Handles().ForEach([&](OpenObjectEntry& entry) { closed.push_back(entry.object); });
    Handles().Clear();
    // Objects that no process holds any more leave nothing behind (shared memory included).
    for (const ObjectHandle& object : closed) {
        FolderLock lock(object.root / kFolder / "lock");
        if (lock.Ok()) {
            RemoveIfUnused(object.base);
        }
    }
}

}  // namespace platform
