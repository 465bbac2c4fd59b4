#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/KillSwitch.h"
#include "platform/RegistryFile.h"

namespace platform {

namespace {

constexpr char kJournalMagic[8] = {'V', 'R', 'J', 'N', 'L', '0', '0', '1'};
constexpr off_t kJournalHeaderSize = sizeof kJournalMagic;
constexpr uint32_t kMaxRecordSize = 1u << 30;

uint32_t Checksum(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

bool GetU32(std::string_view& in, uint32_t* value) {
    if (in.size() < 4) {
        return false;
    }
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[static_cast<size_t>(i)]);
    }
    in.remove_prefix(4);
    *value = v;
    return true;
}

bool GetString(std::string_view& in, std::string* text) {
    uint32_t size = 0;
    if (!GetU32(in, &size) || in.size() < size) {
        return false;
    }
    text->assign(in.substr(0, size));
    in.remove_prefix(size);
    return true;
}

// Appends a record: its payload's size and checksum, then the payload, written in place.
void EncodeRecord(RegistryRecord::Op op, uint32_t type, std::string_view path,
                  std::string_view name, std::string_view data, std::string& out) {
    const size_t start = out.size();
    const size_t payloadSize = 1 + 4 + 4 + path.size() + 4 + name.size() + 4 + data.size();
    if (out.capacity() < start + 8 + payloadSize) {
        out.reserve(std::max(start + 8 + payloadSize, 2 * out.capacity()));
    }
    out.resize(start + 8 + payloadSize);
    char* at = out.data() + start;
    const auto put32 = [&at](uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            *at++ = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const auto putText = [&at, &put32](std::string_view text) {
        put32(static_cast<uint32_t>(text.size()));
        if (!text.empty()) {
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        }
    };
    char* header = at;
    at += 8;
    char* payload = at;
    *at++ = static_cast<char>(op);
    put32(type);
    putText(path);
    putText(name);
    putText(data);
    at = header;
    put32(static_cast<uint32_t>(payloadSize));
    put32(Checksum(std::string_view(payload, payloadSize)));
}

void EncodeRecord(const RegistryRecord& record, std::string& out) {
    EncodeRecord(record.op, record.type, record.path, record.name, record.data, out);
}

bool DecodePayload(std::string_view payload, RegistryRecord* record) {
    if (payload.empty() || payload[0] < RegistryRecord::kCreateKey ||
        payload[0] > RegistryRecord::kSetAcl) {
        return false;
    }
    record->op = static_cast<RegistryRecord::Op>(payload[0]);
    payload.remove_prefix(1);
    return GetU32(payload, &record->type) && GetString(payload, &record->path) &&
           GetString(payload, &record->name) && GetString(payload, &record->data) &&
           payload.empty();
}

// Appends the bytes of the file from `from` up to `to` to out, fewer when the file ends before;
// false when the file cannot be read.
bool ReadAll(int fd, off_t from, off_t to, std::string* out) {
    const size_t start = out->size();
    const size_t wanted = static_cast<size_t>(to - from);
    out->resize(start + wanted);
    size_t done = 0;
    while (done < wanted) {
        ssize_t n =
            ::pread(fd, out->data() + start + done, wanted - done, from + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            out->resize(start + done);
            return n == 0;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The bytes of a file from an offset up to a size, taken in turn and read a chunk at a time, so
// that a long journal is never in memory as a whole.
class ChunkedReader {
  public:
    ChunkedReader(int fd, off_t from, off_t to) : fd_(fd), next_(from), to_(to) {}

    // The next `count` bytes, valid until the next call; false when the file ends before them
    // or cannot be read.
    bool Peek(size_t count, std::string_view* bytes) {
        if (buffer_.size() - used_ < count) {
            buffer_.erase(0, used_);
            used_ = 0;
            const size_t wanted = std::max(count, kChunkBytes) - buffer_.size();
            const off_t end = std::min(to_, next_ + static_cast<off_t>(wanted));
            const size_t before = buffer_.size();
            if (end > next_ && !ReadAll(fd_, next_, end, &buffer_)) {
                return false;
            }
            next_ += static_cast<off_t>(buffer_.size() - before);
            if (buffer_.size() < count) {
                return false;
            }
        }
        *bytes = std::string_view(buffer_).substr(used_, count);
        return true;
    }
    // Goes past `count` bytes that Peek gave.
    void Skip(size_t count) { used_ += count; }

  private:
    static constexpr size_t kChunkBytes = 256 << 10;

    int fd_;
    off_t next_;  // where the file's next read starts
    off_t to_;
    std::string buffer_;
    size_t used_ = 0;  // the bytes at the front of buffer_ that were skipped
};

// Cuts the file to size; false when it cannot be cut.
bool CutFile(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads a whole file; false when it cannot be opened or read. exists is false for a missing file.
bool ReadFile(const std::filesystem::path& path, std::string* text, struct stat* info,
              bool* exists) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *exists = false;
        return errno == ENOENT;
    }
    *exists = true;
    bool ok = ::fstat(fd, info) == 0 && ReadAll(fd, 0, info->st_size, text);
    ::close(fd);
    return ok;
}

// Writes what the host keeps in memory of a folder's entries to the disk.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes a file through a temporary file in the same folder and a rename: the data is on the
// disk before the rename and the folder's entry after it, so that files replaced one after the
// other reach the disk in that order (the journal is emptied only after the snapshot that holds
// its records).
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
}

}  // namespace

bool RegistryStore::FileId::operator==(const FileId& other) const {
    return exists == other.exists &&
           (!exists || (device == other.device && inode == other.inode && size == other.size &&
                        modified.tv_sec == other.modified.tv_sec &&
                        modified.tv_nsec == other.modified.tv_nsec));
}

RegistryStore::FileId RegistryStore::Identify(const std::filesystem::path& path) {
    FileId id;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
        id.size = info.st_size;
        id.modified = info.st_mtim;
    }
    return id;
}

RegistryStore::RegistryStore(std::filesystem::path directory, std::string stem,
                             std::string rootName, Acl rootAcl)
    : directory_(std::move(directory)),
      stem_(std::move(stem)),
      keyFile_(directory_ / (stem_ + ".reg")),
      aclFile_(directory_ / (stem_ + ".acl")),
      journalFile_(directory_ / (stem_ + ".journal")),
      rootName_(std::move(rootName)),
      rootAcl_(rootAcl),
      tree_(std::move(rootAcl)) {}

RegistryStore::~RegistryStore() {
    CloseJournal();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

bool RegistryStore::IsBlank() const {
    return !Identify(KeyFile()).exists && !Identify(JournalFile()).exists;
}

void RegistryStore::CloseJournal() {
    if (journalFd_ >= 0) {
        ::close(journalFd_);
        journalFd_ = -1;
    }
    offset_ = 0;
}

void RegistryStore::ForgetFiles() {
    CloseJournal();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    loaded_ = false;
}

bool RegistryStore::OpenLock(bool create) {
    if (lockFd_ >= 0) {
        return true;
    }
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
    }
    std::filesystem::path path = directory_ / (stem_ + ".lock");
    lockFd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    return lockFd_ >= 0;
}

bool RegistryStore::Lock(int operation) {
    while (::flock(lockFd_, operation) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

void RegistryStore::Unlock() {
    ::flock(lockFd_, LOCK_UN);
}

uint32_t RegistryStore::Refresh() {
    return RefreshLocked(false);
}

uint32_t RegistryStore::RefreshLocked(bool exclusive) {
    if (loaded_ && journalFd_ >= 0) {
        // The journal read before is still the one in place as long as it has a name: a
        // compaction renames a new one over it.
        struct stat info;
        if (::fstat(journalFd_, &info) == 0 && info.st_nlink > 0 && info.st_size >= offset_) {
            if (info.st_size > offset_) {
                ReadTail(info.st_size);
            }
            return 0;
        }
    } else if (loaded_ && !Identify(JournalFile()).exists && Identify(KeyFile()) == keyId_ &&
               Identify(AclFile()) == aclId_) {
        return 0;
    }
    return FullRead(exclusive);
}

uint32_t RegistryStore::FullRead(bool exclusive) {
    // Without the lock file there is no registry file either (the first change makes both).
    bool locked = false;
    if (!exclusive && OpenLock(false)) {
        if (!Lock(LOCK_SH)) {
            return kErrorBadDb;
        }
        locked = true;
    }
    struct Unlocker {
        RegistryStore* store;
        bool locked;
        ~Unlocker() {
            if (locked) {
                store->Unlock();
            }
        }
    } unlocker{this, locked};

    std::string keys, acls;
    struct stat keyInfo {
    }, aclInfo{};
    bool keysExist = false, aclsExist = false;
    if (!ReadFile(KeyFile(), &keys, &keyInfo, &keysExist) ||
        !ReadFile(AclFile(), &acls, &aclInfo, &aclsExist)) {
        return kErrorBadDb;
    }
    RegistryTree tree(rootAcl_);
    if (keysExist && !RegistryFile::ReadKeys(keys, rootName_, &tree, nullptr)) {
        return kErrorBadDb;
    }
    if (aclsExist) {
        if (!RegistryFile::ReadAccessLists(acls, rootName_, &tree, nullptr)) {
            return kErrorBadDb;
        }
    } else {
        RegistryFile::InheritAccessLists(&tree);
    }

    CloseJournal();
    int fd = ::open(JournalFile().c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
        fd = ::open(JournalFile().c_str(), O_RDONLY | O_CLOEXEC);
    }
    journalFd_ = fd;

    auto identify = [](const struct stat& info, bool exists) {
        FileId id;
        id.exists = exists;
        if (exists) {
            id.device = info.st_dev;
            id.inode = info.st_ino;
            id.size = info.st_size;
            id.modified = info.st_mtim;
        }
        return id;
    };
    keyId_ = identify(keyInfo, keysExist);
    aclId_ = identify(aclInfo, aclsExist);
    std::swap(tree_, tree);
    ++generation_;
    loaded_ = true;
    if (journalFd_ >= 0) {
        struct stat info;
        if (::fstat(journalFd_, &info) == 0) {
            ReadTail(info.st_size);
        }
    }
    return 0;
}

void RegistryStore::ReadTail(off_t size) {
    if (offset_ == 0) {
        std::string header;
        if (size < kJournalHeaderSize) {
            return;
        }
        if (!ReadAll(journalFd_, 0, kJournalHeaderSize, &header) ||
            std::memcmp(header.data(), kJournalMagic, sizeof kJournalMagic) != 0) {
            // Not a journal of this layer: nothing to replay; the next change replaces it.
            return;
        }
        offset_ = kJournalHeaderSize;
    }
    ChunkedReader journal(journalFd_, offset_, size);
    RegistryRecord record;
    // Successive records mostly change the same key or keys near it.
    RegistryKeyFinder finder(tree_);
    std::string_view header, bytes;
    while (journal.Peek(8, &header)) {
        uint32_t length = 0, checksum = 0;
        if (!GetU32(header, &length) || !GetU32(header, &checksum) || length > kMaxRecordSize ||
            !journal.Peek(8 + static_cast<size_t>(length), &bytes)) {
            break;
        }
        std::string_view payload = bytes.substr(8);
        if (Checksum(payload) != checksum || !DecodePayload(payload, &record)) {
            break;
        }
        if (tree_.Apply(record, finder)) {
            ++generation_;
        }
        journal.Skip(bytes.size());
        offset_ += static_cast<off_t>(bytes.size());
    }
}

uint32_t RegistryStore::CreateJournal() {
    CloseJournal();
    if (!ReplaceFile(JournalFile(), std::string_view(kJournalMagic, sizeof kJournalMagic))) {
        return kErrorRegistryIoFailed;
    }
    int fd = ::open(JournalFile().c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return kErrorRegistryIoFailed;
    }
    journalFd_ = fd;
    offset_ = kJournalHeaderSize;
    return 0;
}

uint32_t RegistryStore::PrepareJournal() {
    if (journalFd_ < 0 || offset_ < kJournalHeaderSize) {
        return CreateJournal();
    }
    struct stat info;
    if (::fstat(journalFd_, &info) != 0) {
        return kErrorRegistryIoFailed;
    }
    if (info.st_size > offset_ && !CutFile(journalFd_, offset_)) {
        return kErrorRegistryIoFailed;
    }
    return 0;
}

void RegistryStore::Writer::Record(RegistryRecord record) {
    if (store_.tree_.Apply(record)) {
        ++store_.generation_;
    }
    EncodeRecord(record, pending_);
}

void RegistryStore::Writer::SetValue(RegistryKeyNode& node, std::string_view name, uint32_t type,
                                     std::string_view data) {
    node.SetValue(name, type, std::string(data));
    EncodeRecord(RegistryRecord::kSetValue, type, node.Path(), name, data, pending_);
}

uint32_t RegistryStore::Change(const std::function<uint32_t(Writer&)>& change) {
    if (!OpenLock(true) || !Lock(LOCK_EX)) {
        return kErrorRegistryIoFailed;
    }
    struct Unlocker {
        RegistryStore* store;
        ~Unlocker() { store->Unlock(); }
    } unlocker{this};

    if (uint32_t error = RefreshLocked(true)) {
        return error;
    }
    if (uint32_t error = PrepareJournal()) {
        return error;
    }
    Writer writer(*this);
    uint32_t result = change(writer);
    if (writer.pending_.empty()) {
        return result;
    }
    if (!WriteAll(journalFd_, writer.pending_)) {
        // The tree holds a change that did not reach the file: cut the part written off and
        // read everything again on the next call.
        // NOTE: when even the cut fails, the journal keeps what was written; a torn record at
        // its end is ignored by every reader and cut off by the next change (PrepareJournal).
        CutFile(journalFd_, offset_);
        loaded_ = false;
        return kErrorRegistryIoFailed;
    }
    offset_ += static_cast<off_t>(writer.pending_.size());
    CountMachineChange();
    const uint64_t snapshot =
        static_cast<uint64_t>(keyId_.size) + static_cast<uint64_t>(aclId_.size);
    if (static_cast<uint64_t>(offset_) > std::max<uint64_t>(compactionThreshold_, snapshot)) {
        CompactLocked();
    }
    return result;
}

uint32_t RegistryStore::Compact() {
    if (!OpenLock(true) || !Lock(LOCK_EX)) {
        return kErrorRegistryIoFailed;
    }
    uint32_t error = RefreshLocked(true);
    if (error == 0) {
        error = CompactLocked();
    }
    Unlock();
    return error;
}

uint32_t RegistryStore::CompactLocked() {
    // Access lists first: read with an older key file they only name keys it may lack, which
    // are ignored; the journal, replaced last, replays over either.
    if (!ReplaceFile(AclFile(), RegistryFile::WriteAccessLists(tree_, rootName_)) ||
        !ReplaceFile(KeyFile(), RegistryFile::WriteKeys(tree_, rootName_))) {
        return kErrorRegistryIoFailed;
    }
    keyId_ = Identify(KeyFile());
    aclId_ = Identify(AclFile());
    return CreateJournal();
}

}  // namespace platform
