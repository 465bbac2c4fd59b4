/*
 * Serves the registry calls of the simulated Windows from two stores per machine, one for
 * HKEY_LOCAL_MACHINE and one for HKEY_USERS, kept in a folder below the machine's root. A call
 * takes the one registry lock, turns its handle into a Target, brings the store up to date or
 * opens a change on it, locates the key in the current tree and checks rights before it reads or
 * writes. Changes go through the store's Writer, which updates the tree at once. Blank stores are
 * seeded from the machine's profile on first use. Results are returned as Windows error codes, 0
 * for success.
 */
#include "platform/Registry.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Fonts.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/LastingState.h"
#include "platform/Machine.h"
#include "platform/MachineImage.h"
#include "platform/Network.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryStore.h"

namespace platform {

namespace {

// StoresOf and CreateRegistryImage both build the store folder from this name; they have to agree,
// or a machine would not find the image made for it.
constexpr char kRegistryFolder[] = "registry";
// HKEY_CLASSES_ROOT is this path inside the HKEY_LOCAL_MACHINE store and not a store of its own,
// so a key written through one root is seen through the other.
constexpr char kClassesPath[] = "SOFTWARE\\Classes";
constexpr char kCurrentConfigPath[] = "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current";

// Administrators and Local System get full access, users may read. The entries carry the
// container-inherit flag so that keys made below the root take them over; without it a new key
// would start without these rights.
Acl DefaultRootAcl() {
    Acl acl;
    InitializeAcl(&acl, 1024, kAclRevision);
    AddAccessAllowedAce(&acl, kAclRevision, kKeyAllAccess,
                        MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators),
                        kContainerInheritAce);
    AddAccessAllowedAce(&acl, kAclRevision, kKeyAllAccess,
                        MakeWellKnownSid(WellKnownSid::kLocalSystem), kContainerInheritAce);
    AddAccessAllowedAce(&acl, kAclRevision, kKeyRead, MakeWellKnownSid(WellKnownSid::kBuiltinUsers),
                        kContainerInheritAce);
    return acl;
}

// The stores are shared with the handles open on them. Dropping a machine from the table therefore
// does not destroy a store that a handle still uses.
struct MachineStores {
    std::shared_ptr<RegistryStore> hklm;
    std::shared_ptr<RegistryStore> hku;
};

// What is kept for an open handle. The path is the lasting identity of the key; the node is a
// shortcut to it that holds for one generation of the store's tree.
struct OpenKeyEntry {
    std::shared_ptr<RegistryStore> store;
    std::string path;  // from the root, in the keys' own case
    // The rights granted when the handle was opened. They stay as they are when the key's access
    // list changes later, and are not used when maximumAllowed is set.
    uint32_t access = 0;
    bool maximumAllowed = false;  // a root handle: rights looked up at each call
    // May point into a tree that has been replaced, so it must not be followed before generation
    // has been compared with the store's; Locate does this.
    RegistryKeyNode* node = nullptr;
    uint64_t generation = 0;
};

// The state shared by the registry calls of the process. Access goes through `mutex`, which is not
// recursive: code that runs under it must not call one of the public functions that take it.
struct RegistryState {
    std::mutex mutex;
    // Machine folders by their text: a machine's root is always in normal form, so equal
    // folders have equal texts (and comparing texts is cheaper than comparing paths).
    std::string localRoot;
    std::map<std::string, MachineStores> machines;
    // Used only under `mutex`, which also orders the removals: GetTarget keeps a pointer to an
    // entry for the length of a call.
    HandleTable<RegKey, OpenKeyEntry> handles{0x1000};
};

void ForgetFilesAfterFork();

// Never destroyed but by ReleaseLastingStates, like the clock that its callers use.
constinit LastingState<RegistryState> registryState;

RegistryState& State() {
    // A function-local static is initialized once, even with several threads, so the fork handlers
    // are registered on the first call and not again. The initializer just registers them; they
    // call State() later, when the static is ready.
    static const bool forkHandlers = [] {
        // A child made by fork gets the parent's open files, whose lock is shared with the
        // parent's: it opens its own on its next call.
        ::pthread_atfork([] { State().mutex.lock(); }, [] { State().mutex.unlock(); },
                         [] {
                             State().mutex.unlock();
                             // This works without the lock, which is fine in the child: right
                             // after a fork it has a single thread.
                             ForgetFilesAfterFork();
                         });
        return true;
    }();
    static_cast<void>(forkHandlers);
    return registryState.Get();
}

// Handles are walked as well as machines, because a handle can hold a store that LocalStores has
// already dropped from the table. A store reached both ways is told twice.
void ForgetFilesAfterFork() {
    RegistryState& state = State();
    for (auto& [root, stores] : state.machines) {
        stores.hklm->ForgetFiles();
        stores.hku->ForgetFiles();
    }
    state.handles.ForEach([](OpenKeyEntry& entry) { entry.store->ForgetFiles(); });
}

uint32_t SeedStores(const MachineProfile& profile, RegistryStore& hklm, RegistryStore& hku);

// Finds the machine's stores by the text of its root, or makes them on first use. The caller holds
// the registry lock. The returned reference lasts until the table is cleared, which LocalStores
// may do, so call LocalStores first when both are needed.
MachineStores& StoresOf(Machine& machine, bool seedWhenBlank) {
    RegistryState& state = State();
    auto [it, inserted] = state.machines.try_emplace(machine.Root().native());
    if (inserted) {
        const std::filesystem::path folder = machine.Root() / kRegistryFolder;
        it->second.hklm =
            std::make_shared<RegistryStore>(folder, "HKLM", "HKEY_LOCAL_MACHINE", DefaultRootAcl());
        it->second.hku =
            std::make_shared<RegistryStore>(folder, "HKU", "HKEY_USERS", DefaultRootAcl());
        // Both stores must be blank: a machine with content in either one keeps what it has.
        // SeedRegistry passes false because it seeds the stores itself.
        if (seedWhenBlank && it->second.hklm->IsBlank() && it->second.hku->IsBlank()) {
            SeedStores(machine.Profile(), *it->second.hklm, *it->second.hku);
        }
    }
    return it->second;
}

// The local machine's stores; forgets every store when the local machine changed.
MachineStores& LocalStores() {
    RegistryState& state = State();
    Machine& local = Machine::Local();
    // localRoot starts empty, so the first call comes through here too. Open handles survive the
    // clearing, since they share ownership of their stores.
    if (local.Root().native() != state.localRoot) {
        state.machines.clear();
        state.localRoot = local.Root().native();
    }
    return StoresOf(local, true);
}

// What a handle stands for.
// Used only under the registry lock, which keeps the handle's entry that `path` may point into.
struct Target {
    Target() = default;
    // A copy would be wrong: for HKEY_CURRENT_USER `path` views this object's own userPath, and
    // the copy's view would still point at the original.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    std::shared_ptr<RegistryStore> store;
    std::string_view path;
    std::string userPath;  // the path of HKEY_CURRENT_USER
    uint32_t access = 0;
    bool maximumAllowed = false;
    bool predefined = false;
    // Null for a predefined root. For an open handle it lets Locate keep the node it found, and it
    // tells MissingKey which error to give.
    OpenKeyEntry* entry = nullptr;
};

// Resolves a handle without touching the tree; whether the key still exists is found out by
// Locate. The predefined roots need no entry in the handle table and stand for a store plus a
// fixed path, which is empty for the two store roots.
uint32_t GetTarget(RegKey key, Target* target) {
    RegistryState& state = State();
    // 0x80000004 lies inside the range but is not served as a root. It goes on to the handle table
    // like an ordinary number.
    if (key >= kHKeyClassesRoot && key <= kHKeyCurrentConfig && key != 0x80000004) {
        MachineStores& stores = LocalStores();
        target->maximumAllowed = true;
        target->predefined = true;
        switch (key) {
            case kHKeyClassesRoot:
                target->store = stores.hklm;
                target->path = kClassesPath;
                break;
            case kHKeyCurrentUser:
                target->store = stores.hku;
                // The SID's text is built at the call, so it has to be stored in the target:
                // `path` is a view and would dangle on a temporary string.
                target->userPath = SidToString(CurrentUserSid());
                target->path = target->userPath;
                break;
            case kHKeyLocalMachine:
                target->store = stores.hklm;
                break;
            case kHKeyUsers:
                target->store = stores.hku;
                break;
            // The other roots in the range have cases of their own, which leaves
            // kHKeyCurrentConfig.
            default:
                target->store = stores.hklm;
                target->path = kCurrentConfigPath;
                break;
        }
        return 0;
    }
    // The store is shared but the path is viewed in place, so the target must not outlive the lock
    // that keeps the entry from being removed.
    const bool open = state.handles.Visit(key, [&](OpenKeyEntry& entry) {
        target->store = entry.store;
        target->path = entry.path;
        target->access = entry.access;
        target->maximumAllowed = entry.maximumAllowed;
        target->entry = &entry;
    });
    return open ? 0 : kErrorInvalidHandle;
}

// The key of the target in the store's current tree; null when it is gone.
RegistryKeyNode* Locate(Target& target) {
    RegistryStore& store = *target.store;
    OpenKeyEntry* entry = target.entry;
    if (entry != nullptr && entry->node != nullptr && entry->generation == store.Generation()) {
        return entry->node;
    }
    RegistryKeyNode* node = store.Tree().Find(target.path);
    if (entry != nullptr) {
        entry->node = node;
        entry->generation = store.Generation();
    }
    return node;
}

// A handle from the table did have a key when it was opened, so its key was deleted since. A
// predefined root has no such past: HKEY_CURRENT_USER, for one, may have no key for the current
// user yet.
uint32_t MissingKey(const Target& target) {
    return target.entry != nullptr ? kErrorKeyDeleted : kErrorFileNotFound;
}

// A count and not a flag, so that scopes can be nested: the outer one still holds after the inner
// one ends. It is kept per thread, so other threads keep their own token.
thread_local int systemScopes = 0;

// The calling thread's token (CurrentToken); the token of Local System inside a
// SystemRegistryScope.
const std::vector<Sid>& Token() {
    if (systemScopes > 0) {
        static const std::vector<Sid> system = {
            MakeWellKnownSid(WellKnownSid::kLocalSystem),
            MakeWellKnownSid(WellKnownSid::kBuiltinAdministrators)};
        return system;
    }
    return CurrentToken();
}

// AccessCheck without touching the thread's last error.
bool CheckAccess(const Acl& acl, const std::vector<Sid>& token, uint32_t desired,
                 uint32_t* granted) {
    // The registry calls report by their return value. A refused check inside one of them must not
    // replace the error that the caller may still want to read.
    uint32_t saved = GetLastError();
    bool ok = AccessCheck(acl, token, desired, granted);
    SetLastError(saved);
    return ok;
}

// Replaces the generic rights by the registry rights they stand for and passes the other bits
// through, kMaximumAllowed among them. For example, kGenericRead | kDelete becomes kKeyRead |
// kDelete.
uint32_t MapGeneric(uint32_t mask) {
    uint32_t mapped = mask & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll);
    if (mask & kGenericRead) {
        mapped |= kKeyRead;
    }
    if (mask & kGenericWrite) {
        mapped |= kKeyWrite;
    }
    if (mask & kGenericExecute) {
        mapped |= kKeyExecute;
    }
    if (mask & kGenericAll) {
        mapped |= kKeyAllAccess;
    }
    return mapped;
}

// Works on its own copy of the list, so the caller's descriptor is not changed. Lists are mapped
// before they are stored, so later checks compare registry rights with registry rights.
Acl MapGeneric(Acl acl) {
    for (Ace& ace : acl.entries) {
        ace.mask = MapGeneric(ace.mask);
    }
    return acl;
}

// The rights the handle holds on its key.
uint32_t Granted(const Target& target, const RegistryKeyNode& node) {
    // An opened handle keeps the rights it was given. A root handle is measured against the key's
    // list and the thread's token on each call, so a SystemRegistryScope widens root handles but
    // not handles opened before it.
    if (!target.maximumAllowed) {
        return target.access;
    }
    uint32_t granted = 0;
    CheckAccess(node.GetAcl(), Token(), kMaximumAllowed, &granted);
    return granted;
}

// The names of a sub-key path that SplitPath checked, read in turn without copying them.
class KeyNames {
  public:
    // Walks the path by position. For "a\bc" it starts at 0 with length 1; the step skips the name
    // and its backslash to 2, where the length is 2 and Last() is true; the next step lands on the
    // end.
    class Iterator {
      public:
        Iterator(const char* at, const char* end) : at_(at), end_(end) { Measure(); }
        std::string_view operator*() const { return std::string_view(at_, length_); }
        Iterator& operator++() {
            // After the last name there is no backslash to skip, so the position is set to the end
            // itself and compares equal to end().
            at_ = at_ + length_ == end_ ? end_ : at_ + length_ + 1;
            Measure();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }
        // True on the path's last name.
        bool Last() const { return at_ + length_ == end_; }

      private:
        void Measure() {
            if (at_ == end_) {
                length_ = 0;
                return;
            }
            const void* slash = std::memchr(at_, '\\', static_cast<size_t>(end_ - at_));
            length_ = slash != nullptr ? static_cast<size_t>(static_cast<const char*>(slash) - at_)
                                       : static_cast<size_t>(end_ - at_);
        }

        const char* at_;
        const char* end_;
        size_t length_ = 0;
    };

    // No names at all: begin() equals end(), loops over it do nothing, and a call ends up on the
    // key of its handle.
    KeyNames() = default;
    // A path without a trailing backslash and without empty names.
    explicit KeyNames(std::string_view path) : path_(path) {}

    Iterator begin() const { return Iterator(path_.data(), path_.data() + path_.size()); }
    Iterator end() const {
        return Iterator(path_.data() + path_.size(), path_.data() + path_.size());
    }
    bool Empty() const { return path_.empty(); }

  private:
    // A view of the caller's text, which has to stay alive as long as the names are used.
    std::string_view path_;
};

// Checks a sub-key path: the names between single backslashes, one trailing backslash allowed.
uint32_t SplitPath(std::string_view path, KeyNames* names) {
    *names = KeyNames();
    if (path.empty()) {
        return 0;
    }
    // One trailing backslash is dropped: "a\b\" gives a and b. A path that is just "\" becomes
    // empty here and is then refused as an empty name.
    if (path.back() == '\\') {
        path.remove_suffix(1);
    }
    // One pass; each name in turn is checked for being empty, then for a line break.
    size_t start = 0;
    bool lineBreak = false;
    // The loop runs one step past the end and acts as if a backslash stood there, so the last name
    // is checked by the same code. "a\\b" and "\a" give kErrorBadPathname. With two bad names the
    // first one decides the error.
    for (size_t i = 0; i <= path.size(); ++i) {
        const char c = i < path.size() ? path[i] : '\\';
        if (c == '\\') {
            if (i == start) {
                return kErrorBadPathname;
            }
            if (lineBreak) {
                return kErrorInvalidParameter;
            }
            start = i + 1;
        } else if (c == '\r' || c == '\n') {
            lineBreak = true;
        }
    }
    *names = KeyNames(path);
    return 0;
}

// The root's path is empty and must not add a backslash: below the root SOFTWARE stays "SOFTWARE",
// and Classes below that gives "SOFTWARE\Classes".
std::string ChildPath(const RegistryKeyNode& parent, std::string_view name) {
    std::string path = parent.Path();
    if (!path.empty()) {
        path += '\\';
    }
    path += name;
    return path;
}

// Takes the node in the store's current tree, or null for the store's root, which the first Locate
// then looks up by the empty path. The caller holds the registry lock and has already checked the
// rights.
RegKey NewHandle(std::shared_ptr<RegistryStore> store, RegistryKeyNode* node, uint32_t access,
                 bool maximumAllowed) {
    OpenKeyEntry entry;
    // Read before the next statement moves `store` away.
    entry.generation = store->Generation();
    entry.store = std::move(store);
    // Taken from the node and not from the caller's text, so the path has the case in which the
    // keys were created.
    entry.path = node != nullptr ? node->Path() : std::string();
    entry.access = access;
    entry.maximumAllowed = maximumAllowed;
    entry.node = node;
    return State().handles.Add(std::move(entry));
}

// Fills a name buffer as the enumeration functions do.
uint32_t CopyName(const std::string& text, char* name, uint32_t* nameSize) {
    // The size counts the terminating zero on the way in but not on the way out: "Run" needs room
    // for 4 and returns 3. When the room is too small the size is left as it was.
    if (text.size() + 1 > *nameSize) {
        return kErrorMoreData;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    *nameSize = static_cast<uint32_t>(text.size());
    return 0;
}

// Fills a value buffer. Without a buffer it reports the length and succeeds, which is how a caller
// asks for the size. With a short one it reports the length needed and kErrorMoreData, and copies
// nothing. The type is set in these cases too.
uint32_t CopyData(const RegistryValueData& value, uint32_t* type, uint8_t* data, uint32_t* size) {
    const uint32_t length = static_cast<uint32_t>(value.data.size());
    if (type != nullptr) {
        *type = value.type;
    }
    if (data == nullptr) {
        if (size != nullptr) {
            *size = length;
        }
        return 0;
    }
    // A buffer without a size must not get here; QueryRegValue and EnumRegValue refuse that before
    // they take the lock.
    if (*size < length) {
        *size = length;
        return kErrorMoreData;
    }
    std::memcpy(data, value.data.data(), length);
    *size = length;
    return 0;
}

// Opens the target's key for reading: refreshed, located and holding the right.
uint32_t ReadableKey(RegKey key, uint32_t right, Target* target, RegistryKeyNode** node) {
    if (uint32_t error = GetTarget(key, target)) {
        return error;
    }
    // Comes before Locate because it may bring in a new tree, for example after another process
    // has changed the store. A node located earlier could then belong to the old one.
    if (uint32_t error = target->store->Refresh()) {
        return error;
    }
    *node = Locate(*target);
    if (*node == nullptr) {
        return MissingKey(*target);
    }
    // Compared with the whole of `right`, so a handle that has just some of the bits is refused.
    if ((Granted(*target, **node) & right) != right) {
        return kErrorAccessDenied;
    }
    return 0;
}

// Runs `read` on the handle's key under the registry lock once the key is refreshed, located and
// the handle holds every bit of `right`; returns its result or the first error.
template <typename Read>
uint32_t ReadKey(RegKey key, uint32_t right, Read read) {
    // Held until `read` has returned, since the node is valid just that long. `read` must
    // therefore copy what it needs and must not call back into a registry function that locks.
    std::lock_guard lock(State().mutex);
    Target target;
    RegistryKeyNode* node = nullptr;
    if (uint32_t error = ReadableKey(key, right, &target, &node)) {
        return error;
    }
    return read(node);
}

// Runs `change(writer, node, granted)` under the registry lock inside a change of the handle's
// store once the handle's key is located, with the rights the handle holds on it; returns its
// result or the first error.
template <typename Change>
uint32_t ChangeLocatedKey(RegKey key, Change change) {
    std::lock_guard lock(State().mutex);
    Target target;
    if (uint32_t error = GetTarget(key, &target)) {
        return error;
    }
    return target.store->Change([&](RegistryStore::Writer& writer) {
        // The key is located inside the change, so the node belongs to the tree that the writer
        // works on. A node found before the change could be out of date.
        RegistryKeyNode* node = Locate(target);
        if (node == nullptr) {
            return MissingKey(target);
        }
        // `change` has to return uint32_t: the lambda's type is deduced and must match the return
        // above. This is why the callbacks end with 0u and not 0.
        return change(writer, *node, Granted(target, *node));
    });
}

// ChangeLocatedKey for a change that needs every bit of `right`.
template <typename Change>
uint32_t ChangeKey(RegKey key, uint32_t right, Change change) {
    return ChangeLocatedKey(
        key, [&](RegistryStore::Writer& writer, RegistryKeyNode& node, uint32_t granted) {
            // The rights are settled before `change` runs, so a refused call records nothing.
            return (granted & right) != right ? kErrorAccessDenied : change(writer, node);
        });
}

// The handle's target and the names of the sub-key path below it.
uint32_t GetTargetPath(RegKey key, std::string_view subKey, Target* target,
                       KeyNames* names) {
    // The handle is checked before the path, so when both are bad the caller gets
    // kErrorInvalidHandle.
    if (uint32_t error = GetTarget(key, target)) {
        return error;
    }
    return SplitPath(subKey, names);
}

// The target's key and then the named sub-keys below it, in turn.
uint32_t LocatePath(Target& target, const KeyNames& names,
                    RegistryKeyNode** found) {
    RegistryKeyNode* node = Locate(target);
    if (node == nullptr) {
        return MissingKey(target);
    }
    // Goes down one level at a time and stops at the first name that is missing. The access lists
    // of the keys passed on the way are not looked at. With no names the target's own key is the
    // result.
    for (std::string_view name : names) {
        node = node->FindSubKey(name);
        if (node == nullptr) {
            return kErrorFileNotFound;
        }
    }
    *found = node;
    return 0;
}

// ---- The default image ----

RegistryKeyNode* MakeKey(RegistryStore::Writer& writer, std::string_view path, const Acl* own) {
    // Seeding starts at the store's root, without a handle and without checks of rights. Keys that
    // exist are walked through unchanged; the missing ones are created with the list inherited
    // from their parent.
    RegistryKeyNode* node = &writer.Tree().Root();
    KeyNames names;
    SplitPath(path, &names);
    for (KeyNames::Iterator it = names.begin(); it != names.end(); ++it) {
        std::string_view name = *it;
        RegistryKeyNode* sub = node->FindSubKey(name);
        if (sub == nullptr) {
            Acl acl = InheritedAcl(node->GetAcl());
            // `own` goes to the last key of the path, and just when that key is created here. Its
            // entries are put before the inherited ones, the order in which Windows keeps explicit
            // and inherited entries.
            if (own != nullptr && it.Last()) {
                acl.entries.insert(acl.entries.begin(), own->entries.begin(), own->entries.end());
            }
            writer.Record(RegistryRecord{
                RegistryRecord::kCreateKey, ChildPath(*node, name), {}, 0, AclToSddl(acl)});
            // Record has already applied the new key to the tree, so it can be looked up for the
            // next step of the walk.
            sub = node->FindSubKey(name);
        }
        node = sub;
    }
    return node;
}

// Stores the data as given, byte for byte, and creates the missing keys of the path first. The
// helpers below build the bytes for their type.
void Put(RegistryStore::Writer& writer, std::string_view path, std::string_view name, uint32_t type,
         std::string data) {
    RegistryKeyNode* node = MakeKey(writer, path, nullptr);
    writer.Record(
        RegistryRecord{RegistryRecord::kSetValue, node->Path(), std::string(name), type, data});
}

// The terminating zero is part of the stored data: "Windows_NT" takes 11 bytes. `type` allows
// kRegExpandSz for texts with %names%, which are stored unexpanded.
void PutText(RegistryStore::Writer& writer, std::string_view path, std::string_view name,
             std::string_view text, uint32_t type = kRegSz) {
    std::string data(text);
    data += '\0';
    Put(writer, path, name, type, std::move(data));
}

// Writes the number with its lowest byte first, whatever the host's byte order: 300 is 0x12C and
// becomes the bytes 2C 01 00 00.
void PutDword(RegistryStore::Writer& writer, std::string_view path, std::string_view name,
              uint32_t number) {
    std::string data;
    for (int i = 0; i < 4; ++i) {
        data += static_cast<char>((number >> (8 * i)) & 0xFF);
    }
    Put(writer, path, name, kRegDword, std::move(data));
}

// A missing key or value is no error and leaves no record. Seeding needs this because SeedRegistry
// can run on stores that hold the values of another profile, and those must not stay beside the
// new ones.
void Remove(RegistryStore::Writer& writer, std::string_view path, std::string_view name) {
    RegistryKeyNode* node = writer.Tree().Find(path);
    if (node != nullptr && node->FindValue(name) != nullptr) {
        writer.Record(
            RegistryRecord{RegistryRecord::kDeleteValue, node->Path(), std::string(name), 0, {}});
    }
}

std::string ProductName(const MachineProfile& profile) {
    const bool server = profile.productType != kProductWorkstation;
    // Windows 9x is told by the minor version alone and returns here. It has to come first: 4.10
    // would make 4 * 10 + 10 = 50 below and be taken for Windows 2000.
    if (profile.platformId == kPlatformWin32Windows) {
        return profile.osMinor >= 90   ? "Microsoft Windows ME"
               : profile.osMinor >= 10 ? "Microsoft Windows 98"
                                       : "Microsoft Windows 95";
    }
    // Major and minor make one number, so 5.2 is 52. A server is told from a workstation for 52
    // and 60; versions not listed, such as 6.1 with 61, get the plain name.
    switch (profile.osMajor * 10 + profile.osMinor) {
        case 40:
            return "Microsoft Windows NT";
        case 50:
            return "Microsoft Windows 2000";
        case 51:
            return "Microsoft Windows XP";
        case 52:
            return server ? "Microsoft Windows Server 2003" : "Microsoft Windows XP";
        case 60:
            return server ? "Windows Server (R) 2008 Standard" : "Windows Vista (TM) Business";
        default:
            return "Microsoft Windows";
    }
}

// ShellFolders fills this by position, five common folders and then six of the user. A field added
// or moved here needs the same change in both of its lists, or paths end up under the wrong names
// without a compile error.
struct Folders {
    std::string commonDesktop, commonPrograms, commonStartMenu, commonAppData, commonDocuments;
    std::string desktop, programs, startMenu, sendTo, personal, appData;
};

// The shell folders of the machine image (Machine::CreateImage creates them).
Folders ShellFolders(const MachineProfile& profile) {
    Folders f;
    // NT from version 6 on keeps profiles below C:\Users. Older NT and Windows 9x share the other
    // layout, below C:\Documents and Settings.
    if (profile.osMajor >= 6 && profile.platformId == kPlatformWin32Nt) {
        const std::string home = "C:\\Users\\" + profile.userName;
        const std::string roaming = home + "\\AppData\\Roaming";
        const std::string common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
        f = {"C:\\Users\\Public\\Desktop",
             common + "\\Programs",
             common,
             "C:\\ProgramData",
             "C:\\Users\\Public\\Documents",
             home + "\\Desktop",
             roaming + "\\Microsoft\\Windows\\Start Menu\\Programs",
             roaming + "\\Microsoft\\Windows\\Start Menu",
             roaming + "\\Microsoft\\Windows\\SendTo",
             home + "\\Documents",
             roaming};
    } else {
        const std::string home = "C:\\Documents and Settings\\" + profile.userName;
        const std::string all = "C:\\Documents and Settings\\All Users";
        f = {all + "\\Desktop",
             all + "\\Start Menu\\Programs",
             all + "\\Start Menu",
             all + "\\Application Data",
             all + "\\Documents",
             home + "\\Desktop",
             home + "\\Start Menu\\Programs",
             home + "\\Start Menu",
             home + "\\SendTo",
             home + "\\My Documents",
             home + "\\Application Data"};
    }
    return f;
}

// `user` is the name of a key directly below HKEY_USERS: the text of a SID, or ".Default".
void PutUserFolders(RegistryStore::Writer& writer, const std::string& user, const Folders& f) {
    const std::string key =
        user + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    PutText(writer, key, "Desktop", f.desktop);
    PutText(writer, key, "Programs", f.programs);
    PutText(writer, key, "Start Menu", f.startMenu);
    PutText(writer, key, "SendTo", f.sendTo);
    PutText(writer, key, "Personal", f.personal);
    PutText(writer, key, "AppData", f.appData);
}

// Each text ends with a zero and one more zero closes the list: "A" and "B" give A 0 B 0 0, 5
// bytes, and an empty list gives a single zero. An empty text among the others would read as the
// end of the list.
void PutMultiText(RegistryStore::Writer& writer, std::string_view path, std::string_view name,
                  const std::vector<std::string>& texts) {
    std::string data;
    for (const std::string& text : texts) {
        data += text;
        data += '\0';
    }
    data += '\0';
    Put(writer, path, name, kRegMultiSz, std::move(data));
}

// The services, port monitors and print keys of the image (MachineImage.h). A service or
// monitor whose key exists is kept as it is.
void PutSystemKeys(RegistryStore::Writer& w, const MachineProfile& profile) {
    for (const ImageService& service : ImageServices()) {
        const std::string key = std::string(kServicesKeyPath) + "\\" + service.name;
        // Tested before the first value is written, since writing that value creates the key.
        if (w.Tree().Find(key) != nullptr) {
            continue;
        }
        PutDword(w, key, "Type", service.type);
        PutDword(w, key, "Start", service.start);
        PutDword(w, key, "ErrorControl", service.errorControl);
        PutText(w, key, "ImagePath", service.imagePath, kRegExpandSz);
        PutText(w, key, "DisplayName", service.displayName);
        PutText(w, key, "Group", service.group);
        // A service without dependencies gets no DependOnService value, not an empty list.
        if (!service.dependencies.empty()) {
            PutMultiText(w, key, "DependOnService", service.dependencies);
        }
        PutText(w, key, "ObjectName", service.objectName);
    }
    for (const ImageMonitor& monitor : ImageMonitors()) {
        const std::string key = std::string(kPrintMonitorsKeyPath) + "\\" + monitor.name;
        if (w.Tree().Find(key) != nullptr) {
            continue;
        }
        PutText(w, key, "Driver", monitor.dllName);
        for (const std::string& port : monitor.ports) {
            // The port is the name of the value; its data is an empty text, a single zero byte.
            PutText(w, key + "\\Ports", port, "");
        }
    }
    for (const ImageEnvironment& served : ImageEnvironments(profile)) {
        MakeKey(w,
                std::string(kPrintEnvironmentsKeyPath) + "\\" + served.environment.name +
                    "\\Drivers\\Version-" + std::to_string(served.driverVersion),
                nullptr);
    }
    MakeKey(w, kPrintersKeyPath, nullptr);
}

// Writes the profile's values into both stores, one change for each. The stores may already be
// filled, so beside the values it writes it also removes those that belong to another kind of
// Windows.
uint32_t SeedStores(const MachineProfile& profile, RegistryStore& hklm, RegistryStore& hku) {
    const bool nt = profile.platformId != kPlatformWin32Windows;
    const bool x64 = profile.architecture == kArchitectureAmd64;
    const Folders folders = ShellFolders(profile);

    uint32_t error = hklm.Change([&](RegistryStore::Writer& w) {
        const std::string windows = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
        const std::string windowsNt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
        char text[64];
        if (nt) {
            std::snprintf(text, sizeof text, "%u.%u", profile.osMajor, profile.osMinor);
            PutText(w, windowsNt, "CurrentVersion", text);
            PutText(w, windowsNt, "CurrentBuildNumber", std::to_string(profile.osBuild));
            if (profile.servicePack.empty()) {
                // An absent value is how a system without a service pack looks; an old text must
                // not stay here.
                Remove(w, windowsNt, "CSDVersion");
            } else {
                PutText(w, windowsNt, "CSDVersion", profile.servicePack);
            }
            PutText(w, windowsNt, "ProductName", ProductName(profile));
            PutText(w, windowsNt, "SystemRoot", "C:\\Windows");
            for (const char* name : {"VersionNumber", "SubVersionNumber", "Version"}) {
                Remove(w, windows, name);
            }
        } else {
            // The minor version takes two digits here, unlike on NT: 4.0 build 950 gives
            // "4.00.950", and 4.10 build 2222 gives "4.10.2222".
            std::snprintf(text, sizeof text, "%u.%02u.%u", profile.osMajor, profile.osMinor,
                          profile.osBuild);
            PutText(w, windows, "VersionNumber", text);
            PutText(w, windows, "SubVersionNumber", profile.servicePack);
            // Drops the 10 characters of "Microsoft ", so "Microsoft Windows 98" becomes "Windows
            // 98". The three names that ProductName gives for 9x all begin with that word.
            PutText(w, windows, "Version", ProductName(profile).substr(10));
            for (const char* name :
                 {"CurrentVersion", "CurrentBuildNumber", "CSDVersion", "ProductName"}) {
                Remove(w, windowsNt, name);
            }
        }
        PutText(w, windows, "ProductName", ProductName(profile));
        PutText(w, windows, "ProgramFilesDir", "C:\\Program Files");
        PutText(w, windows, "CommonFilesDir", "C:\\Program Files\\Common Files");
        if (x64) {
            PutText(w, windows, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
            PutText(w, windows, "CommonFilesDir (x86)", "C:\\Program Files (x86)\\Common Files");
        } else {
            Remove(w, windows, "ProgramFilesDir (x86)");
            Remove(w, windows, "CommonFilesDir (x86)");
        }
        // %SystemRoot% is stored as written; the kRegExpandSz type tells the reader to expand it.
        PutText(w, windows, "DevicePath", "%SystemRoot%\\inf", kRegExpandSz);
        MakeKey(w, windows + "\\Installer", nullptr);
        if (x64) {
            MakeKey(w, "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Installer",
                    nullptr);
        } else if (RegistryKeyNode* installer = w.Tree().Find(
                       "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Installer");
                   installer != nullptr && installer->SubKeys().empty() &&
                   installer->Values().empty()) {
            w.Record(RegistryRecord{RegistryRecord::kDeleteKey, installer->Path(), {}, 0, {}});
        }

        const std::string shell = windows + "\\Explorer\\Shell Folders";
        PutText(w, shell, "Common Desktop", folders.commonDesktop);
        PutText(w, shell, "Common Programs", folders.commonPrograms);
        PutText(w, shell, "Common Start Menu", folders.commonStartMenu);
        PutText(w, shell, "Common AppData", folders.commonAppData);
        PutText(w, shell, "Common Documents", folders.commonDocuments);

        const std::string environment =
            "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
        PutText(w, environment, "windir", "%SystemRoot%", kRegExpandSz);
        PutText(w, environment, "TEMP", "%SystemRoot%\\TEMP", kRegExpandSz);
        PutText(w, environment, "TMP", "%SystemRoot%\\TEMP", kRegExpandSz);
        PutText(w, environment, "Path", "%SystemRoot%\\system32;%SystemRoot%", kRegExpandSz);
        PutText(w, environment, "PROCESSOR_ARCHITECTURE", x64 ? "AMD64" : "x86");
        if (nt) {
            PutText(w, environment, "OS", "Windows_NT");
        } else {
            Remove(w, environment, "OS");
        }

        PutDword(w, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz", profile.cpuMhz);
        MakeKey(w, std::string(nt ? kFontsKeyNt : kFontsKey9x), nullptr);
        MakeKey(w, "SOFTWARE\\Quill", nullptr);
        MakeKey(w, kClassesPath, nullptr);
        MakeKey(w, kCurrentConfigPath, nullptr);
        PutSystemKeys(w, profile);
        return 0u;
    });
    // When the first change fails, HKEY_USERS is left untouched and the caller gets this error.
    if (error != 0) {
        return error;
    }
    return hku.Change([&](RegistryStore::Writer& w) {
        const Sid user = UserSid(profile.userName);
        Acl own;
        InitializeAcl(&own, 1024, kAclRevision);
        AddAccessAllowedAce(&own, kAclRevision, kKeyAllAccess, user, kContainerInheritAce);
        const std::string userKey = SidToString(user);
        // Must come before PutUserFolders. MakeKey adds the user's entry to a key that it creates;
        // if the folder values came first, they would create the key with the inherited list alone
        // and the user would lack full access to it.
        MakeKey(w, userKey, &own);
        PutUserFolders(w, userKey, folders);
        // ".Default" gets the same folders but just the inherited rights, without an entry for the
        // user.
        PutUserFolders(w, ".Default", folders);
        if (nt) {
            // The user's WIN.INI "windows" section (the default printer's "Device" entry).
            for (const std::string& hive : {userKey, std::string(".Default")}) {
                MakeKey(w, hive + "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows",
                        nullptr);
            }
        }
        return 0u;
    });
}

}  // namespace

// Opens an existing key and fixes the rights of the new handle. An empty sub-key gives a second
// handle on the parent's key, with rights of its own. On failure the result is left alone.
uint32_t OpenRegKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey* result) {
    if (result == nullptr) {
        return kErrorInvalidParameter;
    }
    std::lock_guard lock(State().mutex);
    Target target;
    KeyNames names;
    if (uint32_t error = GetTargetPath(parent, subKey, &target, &names)) {
        return error;
    }
    if (uint32_t error = target.store->Refresh()) {
        return error;
    }
    RegistryKeyNode* node = nullptr;
    if (uint32_t error = LocatePath(target, names, &node)) {
        return error;
    }
    uint32_t granted = 0;
    // The list of the key that was found decides, together with the thread's token. The rights
    // held by the parent handle play no part, so a handle opened for reading can lead to one
    // opened for writing.
    if (!CheckAccess(node->GetAcl(), Token(), MapGeneric(access), &granted)) {
        return kErrorAccessDenied;
    }
    *result = NewHandle(target.store, node, granted, false);
    return 0;
}

// Opens the key at the path and creates what is missing on the way, inside one change of the
// store. The lookup and the creation therefore see the same tree. Rights are checked on the access
// lists and not on the parent handle.
uint32_t CreateRegKey(RegKey parent, std::string_view subKey, uint32_t options, uint32_t access,
                      const SecurityAttributes* security, RegKey* result, uint32_t* disposition) {
    if (result == nullptr) {
        return kErrorInvalidParameter;
    }
    std::lock_guard lock(State().mutex);
    Target target;
    KeyNames names;
    if (uint32_t error = GetTargetPath(parent, subKey, &target, &names)) {
        return error;
    }
    // Checked over the whole path before the change starts, so a name that is too long at the end
    // does not leave the keys before it behind.
    for (std::string_view name : names) {
        if (name.size() > kMaxKeyNameLength) {
            return kErrorInvalidParameter;
        }
    }
    // Stays empty when the caller gives no list; new keys then have just the inherited entries.
    Acl given;
    if (security != nullptr && security->descriptor != nullptr &&
        security->descriptor->daclPresent) {
        given = MapGeneric(security->descriptor->dacl);
    }
    const uint32_t desired = MapGeneric(access);
    const std::vector<Sid>& token = Token();
    // Declared outside the change because the handle is made after it. The registry lock is still
    // held then, so the node stays valid.
    RegistryKeyNode* node = nullptr;
    // Once one key is created the rest of the path has to be created too, because a new key has no
    // sub-keys. So true also means that the last key is new.
    bool created = false;
    uint32_t granted = 0;
    uint32_t error = target.store->Change([&](RegistryStore::Writer& writer) {
        node = Locate(target);
        if (node == nullptr) {
            return MissingKey(target);
        }
        for (std::string_view name : names) {
            RegistryKeyNode* sub = node->FindSubKey(name);
            if (sub == nullptr) {
                // The parent's list must let the caller create sub-keys; the rights of the
                // handle the path starts from do not matter.
                uint32_t rights = 0;
                if (!CheckAccess(node->GetAcl(), token, kKeyCreateSubKey, &rights)) {
                    return kErrorAccessDenied;
                }
                // Unlike in MakeKey, the given entries go to each key created on the path and not
                // just to the last. For "A\B" with both missing, A gets them first, and A's new
                // list then decides whether B may be created below it.
                Acl acl = InheritedAcl(node->GetAcl());
                acl.entries.insert(acl.entries.begin(), given.entries.begin(), given.entries.end());
                writer.Record(RegistryRecord{
                    RegistryRecord::kCreateKey, ChildPath(*node, name), {}, 0, AclToSddl(acl)});
                sub = node->FindSubKey(name);
                created = true;
            }
            node = sub;
        }
        if (created) {
            // The creator holds the rights it asked for on the key it made.
            granted = (desired & kMaximumAllowed) ? (desired & ~kMaximumAllowed) | kKeyAllAccess
                                                  : desired;
            return 0u;
        }
        // An existing key gets the ordinary check, as in OpenRegKey. The caller's security
        // attributes have no effect on it.
        return CheckAccess(node->GetAcl(), token, desired, &granted) ? 0u : kErrorAccessDenied;
    });
    if (error != 0) {
        return error;
    }
    *result = NewHandle(target.store, node, granted, false);
    if (disposition != nullptr) {
        *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
    }
    return 0;
}

// Closing a predefined root succeeds and does nothing, since it has no entry. Closing the same
// handle twice gives kErrorInvalidHandle the second time. The key is not looked up, so a handle on
// a deleted key can still be closed.
uint32_t CloseRegKey(RegKey key) {
    if (key >= kHKeyClassesRoot && key <= kHKeyCurrentConfig) {
        return 0;
    }
    std::lock_guard lock(State().mutex);
    return State().handles.Remove(key) ? 0 : kErrorInvalidHandle;
}

// Without a buffer the call succeeds and reports the length, so a caller can ask first and then
// fetch. The value may change between the two calls, and the second can then still return
// kErrorMoreData.
uint32_t QueryRegValue(RegKey key, std::string_view name, uint32_t* type, uint8_t* data,
                       uint32_t* size) {
    if (data != nullptr && size == nullptr) {
        return kErrorInvalidParameter;
    }
    return ReadKey(key, kKeyQueryValue, [&](RegistryKeyNode* node) -> uint32_t {
        const RegistryValueData* value = node->FindValue(name);
        if (value == nullptr) {
            return kErrorFileNotFound;
        }
        return CopyData(*value, type, data, size);
    });
}

uint32_t SetRegValue(RegKey key, std::string_view name, uint32_t type, const uint8_t* data,
                     uint32_t size) {
    // Null data with size 0 is allowed and stores an empty value. A size without data is refused,
    // as there would be nothing to read from.
    if ((data == nullptr && size != 0) || name.size() > kMaxValueNameLength || HasLineBreak(name)) {
        return kErrorInvalidParameter;
    }
    return ChangeKey(key, kKeySetValue, [&](RegistryStore::Writer& writer, RegistryKeyNode& node) {
        // The bytes are stored as passed: no terminating zero is added to a text, so the caller
        // counts it in the size.
        writer.SetValue(node, name, type,
                        std::string_view(reinterpret_cast<const char*>(data),
                                         data != nullptr ? size : 0));
        return 0u;
    });
}

namespace {

// Records the deletion of the key's value: 0, or 2 when the key has no such value.
uint32_t DeleteValueOf(RegistryStore::Writer& writer, const RegistryKeyNode& node,
                       std::string_view name) {
    // Looked up first so that a missing value gives an error and leaves no record in the store.
    if (node.FindValue(name) == nullptr) {
        return kErrorFileNotFound;
    }
    writer.Record(
        RegistryRecord{RegistryRecord::kDeleteValue, node.Path(), std::string(name), 0, {}});
    return 0u;
}

}  // namespace

uint32_t DeleteRegValue(RegKey key, std::string_view name) {
    return ChangeKey(key, kKeySetValue, [&](RegistryStore::Writer& writer, RegistryKeyNode& node) {
        return DeleteValueOf(writer, node, name);
    });
}

// Deletes a value and counts what is left within one change, so no other thread or call can alter
// the key between the two. A caller can decide from the counts whether the key is now empty.
uint32_t DeleteRegValueAndCount(RegKey key, std::string_view name, uint32_t* subKeys,
                                uint32_t* values, bool* counted) {
    if (subKeys == nullptr || values == nullptr || counted == nullptr) {
        return kErrorInvalidParameter;
    }
    *counted = false;
    return ChangeLocatedKey(
        key, [&](RegistryStore::Writer& writer, RegistryKeyNode& node, uint32_t granted) {
            // The result is kept and not returned at once, because the counts are also given when
            // the value was missing or the deletion was refused. They need a different right,
            // kKeyQueryValue.
            const uint32_t result = (granted & kKeySetValue) == kKeySetValue
                                        ? DeleteValueOf(writer, node, name)
                                        : kErrorAccessDenied;
            // Comes after the deletion, so a deleted value is no longer counted. Without the right
            // both counts stay unwritten and `counted` stays false; test it before using them.
            if ((granted & kKeyQueryValue) == kKeyQueryValue) {
                *subKeys = static_cast<uint32_t>(node.SubKeys().size());
                *values = static_cast<uint32_t>(node.Values().size());
                *counted = true;
            }
            return result;
        });
}

// Removes one key, never a tree: a key that still has sub-keys is refused, so callers delete from
// the bottom up. Values do not stand in the way.
uint32_t DeleteRegKey(RegKey parent, std::string_view subKey) {
    std::lock_guard lock(State().mutex);
    Target target;
    KeyNames names;
    if (uint32_t error = GetTargetPath(parent, subKey, &target, &names)) {
        return error;
    }
    const std::vector<Sid>& token = Token();
    return target.store->Change([&](RegistryStore::Writer& writer) {
        RegistryKeyNode* node = nullptr;
        if (uint32_t error = LocatePath(target, names, &node)) {
            return error;
        }
        uint32_t granted = 0;
        // Four cases share one error: a store's root, a predefined root named by an empty path, a
        // key with sub-keys, and a list without the delete right. The second test is needed for
        // roots such as HKEY_CURRENT_USER, whose key lies inside a store and does have a parent.
        if (node->Parent() == nullptr || (names.Empty() && target.predefined) ||
            !node->SubKeys().empty() || !CheckAccess(node->GetAcl(), token, kDelete, &granted)) {
            return kErrorAccessDenied;
        }
        writer.Record(RegistryRecord{RegistryRecord::kDeleteKey, node->Path(), {}, 0, {}});
        return 0u;
    });
}

uint32_t EnumRegKey(RegKey key, uint32_t index, char* name, uint32_t* nameSize) {
    if (name == nullptr || nameSize == nullptr) {
        return kErrorInvalidParameter;
    }
    // The index is a position in the list as it is at this call. Keys created or deleted between
    // two calls can shift it, so a loop that deletes should not count up over the same list.
    return ReadKey(key, kKeyEnumerateSubKeys, [&](RegistryKeyNode* node) -> uint32_t {
        if (index >= node->SubKeys().size()) {
            return kErrorNoMoreItems;
        }
        return CopyName(node->SubKeys()[index]->Name(), name, nameSize);
    });
}

uint32_t EnumRegValue(RegKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                      uint8_t* data, uint32_t* dataSize) {
    if (name == nullptr || nameSize == nullptr || (data != nullptr && dataSize == nullptr)) {
        return kErrorInvalidParameter;
    }
    return ReadKey(key, kKeyQueryValue, [&](RegistryKeyNode* node) -> uint32_t {
        if (index >= node->Values().size()) {
            return kErrorNoMoreItems;
        }
        const RegistryValueData& value = node->Values()[index];
        // The name's room is checked before CopyData writes, so a short name buffer leaves the
        // type, the data and both sizes untouched. It also means that CopyName cannot fail after
        // the data has been copied.
        if (value.name.size() + 1 > *nameSize) {
            return kErrorMoreData;
        }
        if (uint32_t error = CopyData(value, type, data, dataSize)) {
            return error;
        }
        return CopyName(value.name, name, nameSize);
    });
}

// Gathers the counts and the longest lengths so that a caller can size its buffers for
// enumeration. Name lengths leave out the terminating zero: with values "A" and "Path" the longest
// is 4 and the buffer needs 5. Lengths of data are in bytes, and without entries a maximum stays
// at its initial value.
uint32_t QueryRegKeyInfo(RegKey key, RegKeyInfo* info) {
    if (info == nullptr) {
        return kErrorInvalidParameter;
    }
    return ReadKey(key, kKeyQueryValue, [&](RegistryKeyNode* node) -> uint32_t {
        RegKeyInfo result;
        result.subKeys = static_cast<uint32_t>(node->SubKeys().size());
        for (const auto& sub : node->SubKeys()) {
            result.maxSubKeyLength =
                std::max(result.maxSubKeyLength, static_cast<uint32_t>(sub->Name().size()));
        }
        result.values = static_cast<uint32_t>(node->Values().size());
        for (const RegistryValueData& value : node->Values()) {
            result.maxValueNameLength =
                std::max(result.maxValueNameLength, static_cast<uint32_t>(value.name.size()));
            result.maxValueLength =
                std::max(result.maxValueLength, static_cast<uint32_t>(value.data.size()));
        }
        SecurityDescriptor descriptor;
        // The descriptor is built as in GetRegKeySecurity with the DACL asked for, so this length
        // is the one which that call needs.
        SetSecurityDescriptorDacl(&descriptor, true, &node->GetAcl(), false);
        result.securityDescriptorLength = SecurityDescriptorLength(descriptor);
        *info = result;
        return 0;
    });
}

// The counts of QueryRegKeyInfo without the walk over names and data and without the descriptor;
// the right needed is the same.
uint32_t QueryRegKeyCounts(RegKey key, uint32_t* subKeys, uint32_t* values) {
    if (subKeys == nullptr || values == nullptr) {
        return kErrorInvalidParameter;
    }
    return ReadKey(key, kKeyQueryValue, [&](RegistryKeyNode* node) -> uint32_t {
        *subKeys = static_cast<uint32_t>(node->SubKeys().size());
        *values = static_cast<uint32_t>(node->Values().size());
        return 0;
    });
}

// Gives a handle on a store root of this or another machine. Just the two roots that have a store
// are allowed, since the others are paths that depend on the local user or machine.
uint32_t ConnectRegistry(std::string_view computerName, RegKey predefined, RegKey* result) {
    if (result == nullptr) {
        return kErrorInvalidParameter;
    }
    if (predefined != kHKeyLocalMachine && predefined != kHKeyUsers) {
        return kErrorInvalidHandle;
    }
    // Takes off the leading backslashes, so "\\SERVER" and "SERVER" name the same machine. A name
    // of nothing but backslashes becomes empty and means the local machine.
    while (computerName.substr(0, 1) == "\\") {
        computerName.remove_prefix(1);
    }
    Machine* machine = computerName.empty() ? &Machine::Local() : Machine::Remote(computerName);
    if (machine == nullptr) {
        return kErrorBadNetPath;
    }
    if (!RemoteAccessAllowed(*machine)) {
        return kErrorAccessDenied;
    }
    std::lock_guard lock(State().mutex);
    // Must come before StoresOf. It clears the table when the local machine has changed, which
    // would destroy the entry that `stores` refers to. Its own result is not needed.
    LocalStores();
    MachineStores& stores = StoresOf(*machine, true);
    *result =
        NewHandle(predefined == kHKeyLocalMachine ? stores.hklm : stores.hku, nullptr, 0, true);
    return 0;
}

uint32_t GetRegKeySecurity(RegKey key, uint32_t information, SecurityDescriptor* descriptor,
                           uint32_t* size) {
    if (size == nullptr) {
        return kErrorInvalidParameter;
    }
    return ReadKey(key, kReadControl, [&](RegistryKeyNode* node) -> uint32_t {
        SecurityDescriptor result;
        // The DACL is the one part that is filled in. Without that bit the caller gets an empty
        // descriptor and its length.
        if (information & kDaclSecurityInformation) {
            SetSecurityDescriptorDacl(&result, true, &node->GetAcl(), false);
        }
        const uint32_t length = SecurityDescriptorLength(result);
        // Asking for the size, with a null descriptor, ends in kErrorInsufficientBuffer, unlike
        // QueryRegValue, which succeeds. The length is set in both cases.
        if (descriptor == nullptr || *size < length) {
            *size = length;
            return kErrorInsufficientBuffer;
        }
        *descriptor = std::move(result);
        *size = length;
        return 0;
    });
}

uint32_t SetRegKeySecurity(RegKey key, uint32_t information, const SecurityDescriptor& descriptor) {
    if ((information & kDaclSecurityInformation) && !descriptor.daclPresent) {
        return kErrorInvalidParameter;
    }
    // Without the DACL nothing is set, and the handle needs no right.
    const bool dacl = (information & kDaclSecurityInformation) != 0;
    // With a right of 0 the test in ChangeKey passes for whatever rights the handle holds. The
    // handle still has to be valid and its key has to exist.
    return ChangeKey(key, dacl ? kWriteDac : 0,
                     [&](RegistryStore::Writer& writer, RegistryKeyNode& node) {
                         if (!dacl) {
                             return 0u;
                         }
                         // The new list replaces the old one on this key, with its generic rights
                         // mapped first. Handles that are already open keep the rights they were
                         // given.
                         writer.Record(RegistryRecord{RegistryRecord::kSetAcl,
                                                      node.Path(),
                                                      {},
                                                      0,
                                                      AclToSddl(MapGeneric(descriptor.dacl))});
                         return 0u;
                     });
}

// Writes a whole store as registry file text. The other predefined roots are refused because they
// are paths inside these two stores.
uint32_t ExportRegistryRoot(RegKey predefined, bool sortValues, std::string* text) {
    if (predefined != kHKeyLocalMachine && predefined != kHKeyUsers) {
        return kErrorInvalidHandle;
    }
    std::lock_guard lock(State().mutex);
    MachineStores& stores = LocalStores();
    RegistryStore& store = predefined == kHKeyLocalMachine ? *stores.hklm : *stores.hku;
    // Read again first, so the text also has what other processes have written.
    if (uint32_t error = store.Refresh()) {
        return error;
    }
    *text = RegistryFile::WriteKeys(
        store.Tree(), predefined == kHKeyLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_USERS",
        sortValues);
    return 0;
}

// Seeds the machine's stores even when they are not blank, so that they follow its present
// profile. Values not named by the seeding stay.
uint32_t SeedRegistry(Machine& machine) {
    std::lock_guard lock(State().mutex);
    // Called for its effect: the table is cleared here if the local machine changed, before the
    // reference below is taken.
    LocalStores();
    MachineStores& stores = StoresOf(machine, false);
    return SeedStores(machine.Profile(), *stores.hklm, *stores.hku);
}

uint32_t CreateRegistryImage(const std::filesystem::path& root, const MachineProfile& profile) {
    // Stores of their own: the machine may not be known to the layer yet (it is being made).
    // Their file lock keeps them in step with the stores of any process that uses the folder.
    const std::filesystem::path folder = root / kRegistryFolder;
    RegistryStore hklm(folder, "HKLM", "HKEY_LOCAL_MACHINE", DefaultRootAcl());
    RegistryStore hku(folder, "HKU", "HKEY_USERS", DefaultRootAcl());
    // The image is made once. Content in either store means that the folder is in use, and it is
    // left as it is and reported as success. The registry lock is not needed, since these two
    // stores are not in the shared state.
    if (!hklm.IsBlank() || !hku.IsBlank()) {
        return 0;
    }
    return SeedStores(profile, hklm, hku);
}

// Makes handles from earlier tests invalid and drops the stores held in memory; their files are
// not deleted here. The empty localRoot makes the next LocalStores set up the table anew.
void ResetRegistryForTests() {
    RegistryState& state = State();
    std::lock_guard lock(state.mutex);
    state.handles.Clear();
    state.machines.clear();
    state.localRoot.clear();
}

// Must be destroyed on the thread that made it, as the count belongs to the thread. A handle
// opened inside the scope keeps the rights granted to Local System after the scope has ended.
SystemRegistryScope::SystemRegistryScope() {
    ++systemScopes;
}

SystemRegistryScope::~SystemRegistryScope() {
    --systemScopes;
}

}  // namespace platform
