#include "platform/KernelObjects.h"

#include <fcntl.h>
#include <sys/file.h>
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

#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr char kFolder[] = "objects";
constexpr char kMutexKind[] = "mutex";
// The pause between two polls of a wait.
constexpr uint32_t kPollMs = 10;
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

// The state file: "<kind> <owner pid> <owner tid> <recursion count>".
struct MutexState {
    std::string kind = kMutexKind;
    Owner owner;
    uint32_t count = 0;
};

bool ReadState(const fs::path& file, MutexState* state) {
    std::ifstream in(file);
    MutexState read;
    if (!(in >> read.kind >> read.owner.pid >> read.owner.tid >> read.count)) {
        return false;
    }
    *state = read;
    return true;
}

void WriteState(const fs::path& file, const MutexState& state) {
    const fs::path temp = file.string() + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << state.kind << ' ' << state.owner.pid << ' ' << state.owner.tid << ' ' << state.count
            << '\n';
    }
    std::error_code error;
    fs::rename(temp, file, error);
}

struct ObjectHandle {
    fs::path root;  // the machine folder
    fs::path base;  // the object's files without their extension
    uint32_t access = 0;
    int fd = -1;  // holds <base>.open shared
};

struct HandleTable {
    std::mutex mutex;
    std::map<KernelHandle, ObjectHandle> handles;
    KernelHandle next = 0x4D000;
    uint64_t unnamed = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

fs::path OpenFile(const fs::path& base) {
    return base.string() + ".open";
}
fs::path StateFile(const fs::path& base) {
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
    const MachineProfile& profile = machine.Profile();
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
    const int fd = ::open(OpenFile(base).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (unused) {
        std::error_code error;
        fs::remove(OpenFile(base), error);
        fs::remove(StateFile(base), error);
    }
}

KernelHandle AddHandle(ObjectHandle object) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const KernelHandle handle = table.next;
    table.next += 4;
    table.handles.emplace(handle, std::move(object));
    return handle;
}

// The handle's object; with `close` the handle is taken out of the table too. False with the
// last error set when the handle is not open.
bool Lookup(KernelHandle handle, ObjectHandle* object, bool close = false) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(handle);
    if (it == table.handles.end()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    *object = it->second;
    if (close) {
        table.handles.erase(it);
    }
    return true;
}

// Opens (create: or makes) the mutex at base under the objects lock. *existed tells whether a
// handle to it was open before.
KernelHandle OpenObject(Machine& machine, const fs::path& base, bool create, bool initialOwner,
                        uint32_t access, bool* existed) {
    FolderLock lock(machine.Root() / kFolder / "lock");
    if (!lock.Ok()) {
        SetLastError(kErrorAccessDenied);
        return kNullKernelHandle;
    }
    std::error_code error;
    fs::create_directories(base.parent_path(), error);
    const int fd =
        ::open(OpenFile(base).c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) {
        SetLastError(create ? ErrorFromErrno(errno) : kErrorFileNotFound);
        return kNullKernelHandle;
    }
    // Handles hold the file shared: an exclusive lock is granted only when there is none.
    *existed = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    MutexState state;
    if (*existed) {
        if (!ReadState(StateFile(base), &state) || state.kind != kMutexKind) {
            ::close(fd);
            SetLastError(kErrorInvalidHandle);
            return kNullKernelHandle;
        }
    } else if (!create) {
        ::close(fd);
        RemoveIfUnused(base);
        SetLastError(kErrorFileNotFound);
        return kNullKernelHandle;
    } else {
        if (initialOwner) {
            state.owner = Self();
            state.count = 1;
        }
        WriteState(StateFile(base), state);
    }
    ::flock(fd, LOCK_SH);
    return AddHandle(ObjectHandle{machine.Root(), base, access, fd});
}

}  // namespace

KernelHandle CreateMutex(const SecurityAttributes* security, bool initialOwner,
                         std::string_view name) {
    Machine& machine = Machine::Local();
    fs::path base;
    if (name.empty()) {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        base = machine.Root() / kFolder / "Unnamed" /
               (std::to_string(::getpid()) + "-" + std::to_string(++table.unnamed));
    } else if (!ObjectBase(machine, name, &base)) {
        return kNullKernelHandle;
    }
    bool existed = false;
    const KernelHandle handle =
        OpenObject(machine, base, true, initialOwner, kMutexAllAccess, &existed);
    if (handle != kNullKernelHandle) {
        SetLastError(existed ? kErrorAlreadyExists : kErrorSuccess);
    }
    return handle;
}

KernelHandle OpenMutex(uint32_t access, bool inheritHandle, std::string_view name) {
    Machine& machine = Machine::Local();
    fs::path base;
    if (name.empty()) {
        SetLastError(kErrorInvalidParameter);
        return kNullKernelHandle;
    }
    if (!ObjectBase(machine, name, &base)) {
        return kNullKernelHandle;
    }
    bool existed = false;
    return OpenObject(machine, base, false, false, access, &existed);
}

uint32_t WaitForSingleObject(KernelHandle handle, uint32_t milliseconds) {
    ObjectHandle object;
    if (!Lookup(handle, &object)) {
        return kWaitFailed;
    }
    if ((object.access & kSynchronize) == 0) {
        SetLastError(kErrorAccessDenied);
        return kWaitFailed;
    }
    const uint64_t start = Clock::TickCount();
    const Owner self = Self();
    for (;;) {
        {
            FolderLock lock(object.root / kFolder / "lock");
            MutexState state;
            if (!lock.Ok() || !ReadState(StateFile(object.base), &state)) {
                SetLastError(kErrorInvalidHandle);
                return kWaitFailed;
            }
            uint32_t result = kWaitTimeout;
            if (state.count == 0) {
                state.owner = self;
                state.count = 1;
                result = kWaitObject0;
            } else if (state.owner == self) {
                ++state.count;
                result = kWaitObject0;
            } else if (!IsAlive(state.owner)) {
                state.owner = self;
                state.count = 1;
                result = kWaitAbandoned;
            }
            if (result != kWaitTimeout) {
                WriteState(StateFile(object.base), state);
                return result;
            }
        }
        const uint64_t elapsed = Clock::TickCount() - start;
        if (milliseconds != kInfinite && elapsed >= milliseconds) {
            return kWaitTimeout;
        }
        uint32_t pause = kPollMs;
        if (milliseconds != kInfinite) {
            pause = static_cast<uint32_t>(std::min<uint64_t>(pause, milliseconds - elapsed));
        }
        Clock::Sleep(pause);
    }
}

bool ReleaseMutex(KernelHandle handle) {
    ObjectHandle object;
    if (!Lookup(handle, &object)) {
        return false;
    }
    FolderLock lock(object.root / kFolder / "lock");
    MutexState state;
    if (!lock.Ok() || !ReadState(StateFile(object.base), &state)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (state.count == 0 || !(state.owner == Self())) {
        SetLastError(kErrorNotOwner);
        return false;
    }
    if (--state.count == 0) {
        state.owner = Owner{};
    }
    WriteState(StateFile(object.base), state);
    return true;
}

bool CloseHandle(KernelHandle handle) {
    ObjectHandle object;
    if (!Lookup(handle, &object, true)) {
        return false;
    }
    FolderLock lock(object.root / kFolder / "lock");
    ::close(object.fd);
    if (lock.Ok()) {
        RemoveIfUnused(object.base);
    }
    return true;
}

void ResetKernelObjectsForTests() {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (auto& [handle, object] : table.handles) {
        ::close(object.fd);
    }
    table.handles.clear();
}

}  // namespace platform
