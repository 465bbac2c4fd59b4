#include "platform/KernelObjects.h"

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
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/StateFile.h"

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
    std::string text;
    if (!StateFile::Load(file, &text)) {
        return false;
    }
    std::istringstream in(text);
    MutexState read;
    if (!(in >> read.kind >> read.owner.pid >> read.owner.tid >> read.count)) {
        return false;
    }
    *state = read;
    return true;
}

// 0, or the StateFile's code with the file as it was.
uint32_t WriteState(const fs::path& file, const MutexState& state) {
    std::ostringstream out;
    out << state.kind << ' ' << state.owner.pid << ' ' << state.owner.tid << ' ' << state.count
        << '\n';
    return StateFile::Save(file, out.str());
}

// What a handle stands for; copies of it carry no lock.
struct ObjectHandle {
    fs::path root;  // the machine folder
    fs::path base;  // the object's files without their extension
    uint32_t access = 0;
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
    MutexState state;
    if (*existed) {
        if (!ReadState(StateOf(base), &state) || state.kind != kMutexKind) {
            SetLastError(kErrorInvalidHandle);
            return kNullKernelHandle;
        }
        hold = std::make_unique<FolderLock>(OpenFile(base), FolderLock::Mode::kShared, false);
    } else if (!create) {
        hold.reset();
        RemoveIfUnused(base);
        SetLastError(kErrorFileNotFound);
        return kNullKernelHandle;
    } else {
        if (initialOwner) {
            state.owner = Self();
            state.count = 1;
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
    return Handles().Add(
        OpenObjectEntry{ObjectHandle{machine.Root(), base, access}, std::move(hold)});
}

}  // namespace

KernelHandle CreateMutex(const SecurityAttributes* security, bool initialOwner,
                         std::string_view name) {
    Machine& machine = Machine::Local();
    fs::path base;
    if (name.empty()) {
        base = machine.Root() / kFolder / "Unnamed" /
               (std::to_string(::getpid()) + "-" + std::to_string(++unnamedCount));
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
            if (!lock.Ok() || !ReadState(StateOf(object.base), &state)) {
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
                // An ownership that cannot be recorded is not taken.
                if (const uint32_t error = WriteState(StateOf(object.base), state);
                    error != kErrorSuccess) {
                    SetLastError(error);
                    return kWaitFailed;
                }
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
    if (!lock.Ok() || !ReadState(StateOf(object.base), &state)) {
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
    if (const uint32_t error = WriteState(StateOf(object.base), state); error != kErrorSuccess) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool CloseHandle(KernelHandle handle) {
    OpenObjectEntry entry;
    if (!Handles().Take(handle, &entry)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    FolderLock lock(entry.object.root / kFolder / "lock");
    entry.hold.reset();
    if (lock.Ok()) {
        RemoveIfUnused(entry.object.base);
    }
    return true;
}

void ResetKernelObjectsForTests() {
    Handles().Clear();
}

}  // namespace platform
