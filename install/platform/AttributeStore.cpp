/*
 * Keeps the attribute bits and the access list of host files, as user extended attributes where
 * the file system has them and otherwise as lines of a text file in the local machine's folder.
 * Reads and writes of both kinds go through ReadValue and WriteValue, which turn to the store file
 * when the host refuses extended attributes. Store records are found by path, so deletes and moves
 * have to be reported through Forget, ForgetFile and Moved. Changes to the store load, edit and
 * save it under one exclusive lock. Within a ListOnce scope a thread remembers which attributes
 * one file has, and the changing calls drop that memory.
 */
#include "platform/AttributeStore.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/DeviceFacts.h"
#include "platform/FolderLock.h"
#include "platform/Machine.h"

namespace platform {

namespace {

// Where one kind of data is kept: its extended attribute and its store file.
struct Kind {
    const char* attributeName;
    const char* storeFile;
};
constexpr Kind kAttributes = {"user.vantrel.attributes", "attributes.txt"};
constexpr Kind kAccessLists = {"user.vantrel.acl", "acls.txt"};
constexpr Kind kKinds[] = {kAttributes, kAccessLists};
// One lock serves the store files of both kinds.
constexpr char kLockFile[] = "attributes.lock";

// Set by tests to pass over extended attributes and work on the store files alone.
std::atomic<bool> forceStoreFile{false};
std::mutex storeMutex;

// These errors alone lead to the store file; another error is a failure, or means that the file
// has no value.
bool NoExtendedAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// One line of a store file. Device and inode tell whether the file now at the path is the one the
// value was written for.
struct Record {
    std::string value;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string path;
};

// Holds the in-process mutex and the store's FolderLock while it lives.
class StoreLock {
  public:
    // The mutex is taken for shared locks too, so threads of one process take turns even when
    // reading. It is not recursive: a thread that holds a StoreLock must not make a second one.
    explicit StoreLock(bool exclusive)
        : guard_(storeMutex),
          lock_(Machine::Local().Root() / kLockFile,
                exclusive ? FolderLock::Mode::kExclusive : FolderLock::Mode::kShared) {}

    // False, with errno set to the host's error, when the lock could not be taken.
    bool Ok() const {
        // Taking the lock again later could change errno, so the error is put back for the caller
        // that returns false.
        if (!lock_.Ok()) {
            errno = lock_.HostError();
        }
        return lock_.Ok();
    }

  private:
    // Declared before the folder lock, so the mutex is taken first and released last.
    std::lock_guard<std::mutex> guard_;
    FolderLock lock_;
};

// Accepts the text only when all of it is a number that fits T: empty text, "+5" and "12x" fail.
// After "12x" the value is already 12, so it must not be used when the result is false.
template <class T>
bool ParseNumber(std::string_view text, T* value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Lines "value<TAB>device<TAB>inode<TAB>path"; lines that do not parse are dropped.
std::vector<Record> LoadRecords(const Kind& kind) {
    std::vector<Record> records;
    const std::filesystem::path file = Machine::Local().Root() / kind.storeFile;
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    // Before the first write there is no store file, which reads as a store without records.
    if (stream == nullptr) {
        return records;
    }
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), stream)) > 0) {
        text.append(buffer, read);
    }
    std::fclose(stream);
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack its line feed; then nothing is left and the loop ends.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        Record record;
        std::string_view fields[3];
        bool valid = true;
        // Cuts three fields off the front and leaves the rest as the path, which may therefore
        // hold tabs itself. From "32<TAB>2049<TAB>77<TAB>/m/a" the fields are "32", "2049" and
        // "77", and the line is left as "/m/a".
        for (std::string_view& field : fields) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                valid = false;
                break;
            }
            field = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        if (valid && !fields[0].empty() && ParseNumber(fields[1], &record.device) &&
            ParseNumber(fields[2], &record.inode) && !line.empty()) {
            record.value = std::string(fields[0]);
            record.path = std::string(line);
            records.push_back(std::move(record));
        }
    }
    return records;
}

// Writes a temporary file and renames it over the store, so a failure midway leaves the old store
// whole. The caller holds the exclusive lock. With no records the store becomes an empty file.
bool SaveRecords(const Kind& kind, const std::vector<Record>& records) {
    std::string text;
    for (const Record& record : records) {
        text += record.value + '\t' + std::to_string(record.device) + '\t' +
                std::to_string(record.inode) + '\t' + record.path + '\n';
    }
    const std::filesystem::path file = Machine::Local().Root() / kind.storeFile;
    std::filesystem::path temporary = file;
    // The process id keeps the temporary files of different processes apart.
    temporary += ".tmp" + std::to_string(::getpid());
    std::FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The close comes first so that it happens even after a short write; buffered text may also
    // fail to reach the disk only here.
    if (std::fclose(stream) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        // Removing the temporary file may change errno, which should tell why the save failed.
        const int error = errno;
        std::remove(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

// True for what lies below the folder, not for the folder itself. With the folder "/m/a", "/m/a/x"
// is under it, but "/m/ab" is not, as its character at index 4 is no slash. The folder must come
// without a slash at its end.
bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool ReadFromStoreFile(const Kind& kind, const std::string& hostPath, const struct stat& fileStat,
                       std::string* value) {
    StoreLock lock(false);
    if (!lock.Ok()) {
        return false;
    }
    for (const Record& record : LoadRecords(kind)) {
        // A record whose path matches but whose device or inode differs belongs to an earlier file
        // at that path and is passed over.
        if (record.path == hostPath && record.device == fileStat.st_dev &&
            record.inode == fileStat.st_ino) {
            *value = record.value;
            return true;
        }
    }
    return false;
}

// An empty value removes the file's record.
bool WriteToStoreFile(const Kind& kind, const std::string& hostPath, const struct stat& fileStat,
                      const std::string& value) {
    // Held from the load to the save; otherwise two writers could load the same records and the
    // later save would lose the other's change.
    StoreLock lock(true);
    if (!lock.Ok()) {
        return false;
    }
    std::vector<Record> records = LoadRecords(kind);
    // Matched by path alone, so a record of an earlier file at this path goes too and each path
    // keeps at most one.
    std::erase_if(records, [&](const Record& record) { return record.path == hostPath; });
    if (!value.empty()) {
        records.push_back({value, static_cast<uint64_t>(fileStat.st_dev),
                           static_cast<uint64_t>(fileStat.st_ino), hostPath});
    }
    return SaveRecords(kind, records);
}

// What a ListOnce scope of the thread knows of one file: which of the store's extended
// attributes it has.
struct Listing {
    // How many ListOnce scopes are open on the thread; the listing is used only above 0.
    int depth = 0;
    bool valid = false;
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
    bool hasAttributes = false;
    bool hasAccessList = false;
};
// One listing per thread needs no lock, but a change made by another thread or process does not
// reset it.
thread_local Listing listing;

// Lists the file's extended attribute names into the thread's listing; false (listing unknown)
// when the host cannot list them or they do not fit.
bool ListNames(const std::string& hostPath, const struct stat& fileStat, int fd) {
    listing.valid = false;
    // A file whose names need more room makes the call fail, which leaves the listing unknown
    // rather than incomplete.
    char names[1024];
    const ssize_t length = fd >= 0 ? ::flistxattr(fd, names, sizeof names)
                                   : ::listxattr(hostPath.c_str(), names, sizeof names);
    if (length < 0) {
        return false;
    }
    listing.hasAttributes = false;
    listing.hasAccessList = false;
    // The host returns the names one after another, each ended by a zero byte.
    for (std::string_view rest(names, static_cast<std::size_t>(length)); !rest.empty();) {
        const std::size_t end = rest.find('\0');
        const std::string_view name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        listing.hasAttributes |= name == kAttributes.attributeName;
        listing.hasAccessList |= name == kAccessLists.attributeName;
    }
    listing.path = hostPath;
    listing.device = fileStat.st_dev;
    listing.inode = fileStat.st_ino;
    // Set last, once the flags and the identity belong to the same file.
    listing.valid = true;
    return true;
}

// Within a ListOnce scope: false when the file is known to lack the kind's extended attribute.
bool MayHave(const Kind& kind, const std::string& hostPath, const struct stat& fileStat, int fd) {
    // Without a scope nothing is remembered, and the read itself finds out.
    if (listing.depth == 0) {
        return true;
    }
    const bool listed = listing.valid && listing.path == hostPath &&
                        listing.device == fileStat.st_dev && listing.inode == fileStat.st_ino;
    // When the names cannot be listed the answer is "perhaps", so the read goes on and can still
    // reach the store file.
    if (!listed && !ListNames(hostPath, fileStat, fd)) {
        return true;
    }
    // A kind other than the attributes is taken for the access list; a third kind would need a
    // flag of its own here and in ListNames.
    return std::string_view(kind.attributeName) == kAttributes.attributeName
               ? listing.hasAttributes
               : listing.hasAccessList;
}

// True when the file system of the device keeps user extended attributes, asked once per device
// through `probe`, an existing path on it; false when it refuses them or cannot be asked (then
// it is asked again next time).
bool KeepsExtendedAttributes(dev_t device, std::string_view probe) {
    static DeviceFacts keeps;
    return keeps.Of(device, [&]() -> std::optional<bool> {
        // A file system that keeps them answers a missing value with ENODATA.
        const std::string path(probe);
        // Size 0 asks for the length alone, so nothing is copied.
        if (::getxattr(path.c_str(), kAttributes.attributeName, nullptr, 0) >= 0 ||
            errno == ENODATA) {
            return true;
        }
        return NoExtendedAttributes(errno) ? std::optional<bool>(false) : std::nullopt;
    });
}

// Lets Forget and the moves skip the lock when no value was ever put in the store file.
bool StoreFileExists(const Kind& kind) {
    struct stat storeStat {};
    return ::stat((Machine::Local().Root() / kind.storeFile).c_str(), &storeStat) == 0;
}

// With `fd` an open descriptor of the file, the extended attribute is read through it (no new
// walk of the path).
bool ReadValue(const Kind& kind, const std::string& hostPath, const struct stat& fileStat,
               std::string* value, int fd = -1) {
    if (!forceStoreFile) {
        if (!MayHave(kind, hostPath, fileStat, fd)) {
            return false;
        }
        const auto get = [&](void* data, std::size_t size) {
            return fd >= 0 ? ::fgetxattr(fd, kind.attributeName, data, size)
                           : ::getxattr(hostPath.c_str(), kind.attributeName, data, size);
        };
        // The host clears a buffer of the size asked for on every call, so a small one is asked
        // for first: attribute bits and most access lists fit. A longer value is read at its size.
        char small[256];
        ssize_t length = get(small, sizeof small);
        if (length > 0) {
            value->assign(small, static_cast<std::size_t>(length));
            return true;
        }
        // Reached when the value is longer than 256 bytes: for 300 bytes the first call fails with
        // ERANGE, the next gives 300 and the third reads them. If the value grows between the last
        // two calls, ERANGE comes again and the size is asked anew.
        while (length < 0 && errno == ERANGE) {
            length = get(nullptr, 0);
            if (length <= 0) {
                break;
            }
            std::string buffer(static_cast<std::size_t>(length), '\0');
            length = get(buffer.data(), buffer.size());
            if (length > 0) {
                // The value may have become shorter since its size was asked for.
                buffer.resize(static_cast<std::size_t>(length));
                *value = std::move(buffer);
                return true;
            }
        }
        // An empty value counts as none. The length is tested first, since errno says nothing
        // after a call that succeeded.
        if (length == 0 || !NoExtendedAttributes(errno)) {
            return false;
        }
    }
    return ReadFromStoreFile(kind, hostPath, fileStat, value);
}

bool WriteValue(const Kind& kind, const std::string& hostPath, const struct stat& fileStat,
                const std::string& value) {
    // Dropped before the change and whatever its outcome, so a later read in the same scope lists
    // the names again.
    listing.valid = false;
    if (!forceStoreFile) {
        const int result = value.empty() ? ::removexattr(hostPath.c_str(), kind.attributeName)
                                         : ::setxattr(hostPath.c_str(), kind.attributeName,
                                                      value.data(), value.size(), 0);
        // Removing a value that is not there has reached its goal.
        if (result == 0 || (value.empty() && errno == ENODATA)) {
            return true;
        }
        if (!NoExtendedAttributes(errno)) {
            return false;
        }
    }
    return WriteToStoreFile(kind, hostPath, fileStat, value);
}

}  // namespace

bool AttributeStore::Read(const std::string& hostPath, const struct stat& fileStat,
                          uint32_t* attributes, int fd) {
    std::string value;
    // The bits are kept as decimal text; a stored text that is not a whole 32-bit number reads as
    // no attributes.
    return ReadValue(kAttributes, hostPath, fileStat, &value, fd) && ParseNumber(value, attributes);
}

bool AttributeStore::Write(const std::string& hostPath, const struct stat& fileStat,
                           uint32_t attributes) {
    // Zero becomes the text "0", which is not empty, so it is stored and does not remove the
    // value.
    return WriteValue(kAttributes, hostPath, fileStat, std::to_string(attributes));
}

bool AttributeStore::ReadAccessList(const std::string& hostPath, const struct stat& fileStat,
                                    std::string* sddl) {
    return ReadValue(kAccessLists, hostPath, fileStat, sddl);
}

bool AttributeStore::WriteAccessList(const std::string& hostPath, const struct stat& fileStat,
                                     const std::string& sddl) {
    // An empty text removes the list.
    return WriteValue(kAccessLists, hostPath, fileStat, sddl);
}

// Drops the records of the path and of everything below it, so one call covers a whole deleted
// folder. Extended attributes are not touched.
void AttributeStore::Forget(const std::string& hostPath) {
    listing.valid = false;
    for (const Kind& kind : kKinds) {
        if (!StoreFileExists(kind)) {
            continue;
        }
        // Made inside the loop, so it is released before the next kind takes the same lock.
        StoreLock lock(true);
        if (!lock.Ok()) {
            return;
        }
        std::vector<Record> records = LoadRecords(kind);
        const std::size_t removed = std::erase_if(records, [&](const Record& record) {
            return record.path == hostPath || IsUnder(record.path, hostPath);
        });
        if (removed > 0) {
            SaveRecords(kind, records);
        }
    }
}

void AttributeStore::ForgetFile(const std::string& hostPath, dev_t device,
                                std::string_view folder) {
    // Where the device keeps extended attributes they go with the file, and the search of the
    // store is spared. The folder is what gets probed, so the file itself need not exist any more.
    if (forceStoreFile || !KeepsExtendedAttributes(device, folder)) {
        Forget(hostPath);
        return;
    }
    listing.valid = false;
}

namespace {

// Renames the records of the moved path and of all below it. From "/m/a" to "/m/b", the record
// "/m/a/x" becomes "/m/b" plus "/x". Device and inode are kept, as a rename within one file system
// keeps them.
void MovedInStore(const Kind& kind, const std::string& from, const std::string& to) {
    if (!StoreFileExists(kind)) {
        return;
    }
    StoreLock lock(true);
    if (!lock.Ok()) {
        return;
    }
    std::vector<Record> records = LoadRecords(kind);
    // What was recorded at the target is replaced by the move. This comes before the renaming,
    // which would otherwise put the moved records where they are erased.
    bool changed = std::erase_if(records, [&](const Record& record) {
                       return record.path == to || IsUnder(record.path, to);
                   }) > 0;
    for (Record& record : records) {
        if (record.path == from || IsUnder(record.path, from)) {
            record.path = to + record.path.substr(from.size());
            changed = true;
        }
    }
    if (changed) {
        SaveRecords(kind, records);
    }
}

}  // namespace

// Extended attributes travel with a renamed file, so only the stores need the new path.
void AttributeStore::Moved(const std::string& from, const std::string& to) {
    listing.valid = false;
    for (const Kind& kind : kKinds) {
        MovedInStore(kind, from, to);
    }
}

void AttributeStore::UseStoreFileForTests(bool useStoreFile) {
    forceStoreFile = useStoreFile;
}

AttributeStore::ListOnce::ListOnce() {
    ++listing.depth;
}

AttributeStore::ListOnce::~ListOnce() {
    // Scopes may be nested; the listing lasts until the outermost one ends, so a later scope does
    // not start from old knowledge.
    if (--listing.depth == 0) {
        listing.valid = false;
    }
}

}  // namespace platform
