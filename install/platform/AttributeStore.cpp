#include "platform/AttributeStore.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/FolderLock.h"
#include "platform/Machine.h"

namespace platform {

namespace {

constexpr char kAttributeName[] = "user.vantrel.attributes";
constexpr char kStoreFile[] = "attributes.txt";
constexpr char kLockFile[] = "attributes.lock";

std::atomic<bool> forceStoreFile{false};
std::mutex storeMutex;

bool NoExtendedAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

struct Record {
    uint32_t attributes = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string path;
};

// Holds the in-process mutex and the store's FolderLock while it lives.
class StoreLock {
  public:
    explicit StoreLock(bool exclusive)
        : guard_(storeMutex),
          lock_(Machine::Local().Root() / kLockFile,
                exclusive ? FolderLock::Mode::kExclusive : FolderLock::Mode::kShared) {}

    // False, with errno set to the host's error, when the lock could not be taken.
    bool Ok() const {
        if (!lock_.Ok()) {
            errno = lock_.HostError();
        }
        return lock_.Ok();
    }

  private:
    std::lock_guard<std::mutex> guard_;
    FolderLock lock_;
};

template <class T>
bool ParseNumber(std::string_view text, T* value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Lines "attributes<TAB>device<TAB>inode<TAB>path"; lines that do not parse are dropped.
std::vector<Record> LoadRecords() {
    std::vector<Record> records;
    const std::filesystem::path file = Machine::Local().Root() / kStoreFile;
    std::FILE* stream = std::fopen(file.c_str(), "rb");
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
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        Record record;
        std::string_view fields[3];
        bool valid = true;
        for (std::string_view& field : fields) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                valid = false;
                break;
            }
            field = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        if (valid && ParseNumber(fields[0], &record.attributes) &&
            ParseNumber(fields[1], &record.device) && ParseNumber(fields[2], &record.inode) &&
            !line.empty()) {
            record.path = std::string(line);
            records.push_back(std::move(record));
        }
    }
    return records;
}

bool SaveRecords(const std::vector<Record>& records) {
    std::string text;
    for (const Record& record : records) {
        text += std::to_string(record.attributes) + '\t' + std::to_string(record.device) + '\t' +
                std::to_string(record.inode) + '\t' + record.path + '\n';
    }
    const std::filesystem::path file = Machine::Local().Root() / kStoreFile;
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    std::FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (stream == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (std::fclose(stream) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool ReadFromStoreFile(const std::string& hostPath, const struct stat& fileStat,
                       uint32_t* attributes) {
    StoreLock lock(false);
    if (!lock.Ok()) {
        return false;
    }
    for (const Record& record : LoadRecords()) {
        if (record.path == hostPath && record.device == fileStat.st_dev &&
            record.inode == fileStat.st_ino) {
            *attributes = record.attributes;
            return true;
        }
    }
    return false;
}

bool WriteToStoreFile(const std::string& hostPath, const struct stat& fileStat,
                      uint32_t attributes) {
    StoreLock lock(true);
    if (!lock.Ok()) {
        return false;
    }
    std::vector<Record> records = LoadRecords();
    std::erase_if(records, [&](const Record& record) { return record.path == hostPath; });
    records.push_back({attributes, static_cast<uint64_t>(fileStat.st_dev),
                       static_cast<uint64_t>(fileStat.st_ino), hostPath});
    return SaveRecords(records);
}

bool StoreFileExists() {
    struct stat storeStat {};
    return ::stat((Machine::Local().Root() / kStoreFile).c_str(), &storeStat) == 0;
}

}  // namespace

bool AttributeStore::Read(const std::string& hostPath, const struct stat& fileStat,
                          uint32_t* attributes) {
    if (!forceStoreFile) {
        char value[16];
        const ssize_t length = ::getxattr(hostPath.c_str(), kAttributeName, value, sizeof(value));
        if (length > 0) {
            return ParseNumber(std::string_view(value, static_cast<std::size_t>(length)),
                               attributes);
        }
        if (length == 0 || !NoExtendedAttributes(errno)) {
            return false;
        }
    }
    return ReadFromStoreFile(hostPath, fileStat, attributes);
}

bool AttributeStore::Write(const std::string& hostPath, const struct stat& fileStat,
                           uint32_t attributes) {
    if (!forceStoreFile) {
        const std::string value = std::to_string(attributes);
        if (::setxattr(hostPath.c_str(), kAttributeName, value.data(), value.size(), 0) == 0) {
            return true;
        }
        if (!NoExtendedAttributes(errno)) {
            return false;
        }
    }
    return WriteToStoreFile(hostPath, fileStat, attributes);
}

void AttributeStore::Forget(const std::string& hostPath) {
    if (!StoreFileExists()) {
        return;
    }
    StoreLock lock(true);
    if (!lock.Ok()) {
        return;
    }
    std::vector<Record> records = LoadRecords();
    const std::size_t removed = std::erase_if(records, [&](const Record& record) {
        return record.path == hostPath || IsUnder(record.path, hostPath);
    });
    if (removed > 0) {
        SaveRecords(records);
    }
}

void AttributeStore::Moved(const std::string& from, const std::string& to) {
    if (!StoreFileExists()) {
        return;
    }
    StoreLock lock(true);
    if (!lock.Ok()) {
        return;
    }
    std::vector<Record> records = LoadRecords();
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
        SaveRecords(records);
    }
}

void AttributeStore::UseStoreFileForTests(bool useStoreFile) {
    forceStoreFile = useStoreFile;
}

}  // namespace platform
