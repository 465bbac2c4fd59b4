#include "platform/NameCache.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

#include "platform/Utf8.h"

namespace platform {

namespace {

// Folders cached at most; the cache starts over beyond that.
constexpr std::size_t kMaxFolders = 512;
// A folder changed less than this before its scan may change again without a new time stamp.
constexpr int64_t kRacyWindowNs = 100'000'000;
// A listing that the layer's own changes have kept up to date through more changes than an
// eighth of its names, plus a few, with no lookup served in between, is dropped: keeping it costs
// a stat of the folder per change, reading it again at a later lookup costs one read of its names
// (a few names cost less than one stat), so dropping it then never costs more than keeping it
// for good would, and a folder emptied or filled by names in their exact case needs no stat of it
// per file.
constexpr std::size_t kUnusedChangesShare = 8;
constexpr std::size_t kUnusedChangesMin = 16;

char32_t FoldCodePoint(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') {
        return cp + 0x20;
    }
    if (cp < 0xC0) {
        return cp;
    }
    if (cp <= 0xDE) {
        return cp == 0xD7 ? cp : cp + 0x20;
    }
    if (cp >= 0x100 && cp <= 0x17F) {
        // Dotted capital I and dotless small i have no partner of the other case.
        if (cp == 0x130 || cp == 0x131) {
            return cp;
        }
        if ((cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
            return cp | 1;
        }
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
            return (cp & 1) ? cp + 1 : cp;
        }
        if (cp == 0x178) {
            return 0xFF;
        }
        return cp;
    }
    if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) {
        return cp + 0x20;
    }
    if (cp >= 0x410 && cp <= 0x42F) {
        return cp + 0x20;
    }
    if (cp >= 0x400 && cp <= 0x40F) {
        return cp + 0x50;
    }
    return cp;
}

int64_t ToNs(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::string FoldCase(std::string_view name) {
    // ASCII bytes fold on their own: a name that holds nothing else (the usual case) is folded in
    // place, without decoding it.
    std::string out(name);
    std::size_t i = 0;
    for (; i < out.size(); ++i) {
        const char ch = out[i];
        if (static_cast<unsigned char>(ch) >= 0x80) {
            break;
        }
        if (ch >= 'A' && ch <= 'Z') {
            out[i] = static_cast<char>(ch + 0x20);
        }
    }
    if (i == out.size()) {
        return out;
    }
    out.resize(i);
    while (i < name.size()) {
        // Only one- and two-byte sequences hold letters that fold; everything else is copied as
        // it is.
        const Utf8Char next = DecodeUtf8At(name, i);
        if (next.valid && next.length <= 2) {
            AppendUtf8(out, FoldCodePoint(next.codePoint));
        } else {
            out.append(name.substr(i, next.length));
        }
        i += next.length;
    }
    return out;
}

NameCache& NameCache::Instance() {
    static NameCache cache;
    return cache;
}

bool NameCache::Matches(Folder& folder, const struct stat& dirStat) {
    if (folder.device != dirStat.st_dev || folder.inode != dirStat.st_ino) {
        return false;
    }
    if (SameTime(folder.modified, dirStat.st_mtim) && SameTime(folder.changed, dirStat.st_ctim)) {
        return true;
    }
    // After the layer's own additions the folder's new times are taken at the next look: any
    // time stamp from the additions up to `settledBy` is theirs (a change of someone else in
    // that span is missed, as it is within one time stamp of a read).
    const int64_t modified = ToNs(dirStat.st_mtim);
    const int64_t changed = ToNs(dirStat.st_ctim);
    if (folder.settledBy == 0 || modified > folder.settledBy || changed > folder.settledBy ||
        modified < ToNs(folder.modified) || changed < ToNs(folder.changed)) {
        return false;
    }
    folder.modified = dirStat.st_mtim;
    folder.changed = dirStat.st_ctim;
    folder.settledBy = 0;
    return true;
}

NameCache::Folder* NameCache::Scan(const std::string& dir) {
    folders_.erase(dir);
    ++scans_;
    // The stat comes before the listing, so that a change during the listing shows as a new time.
    struct stat dirStat {};
    if (::stat(dir.c_str(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode)) {
        return nullptr;
    }
    std::unique_ptr<DIR, DirCloser> stream(::opendir(dir.c_str()));
    if (!stream) {
        return nullptr;
    }
    Folder folder;
    folder.device = dirStat.st_dev;
    folder.inode = dirStat.st_ino;
    folder.modified = dirStat.st_mtim;
    folder.changed = dirStat.st_ctim;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t latest = std::max(ToNs(dirStat.st_mtim), ToNs(dirStat.st_ctim));
    folder.racy = now - latest < kRacyWindowNs;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        std::vector<std::string>& variants = folder.names[FoldCase(name)];
        variants.insert(std::lower_bound(variants.begin(), variants.end(), name),
                        std::string(name));
    }
    if (folders_.size() >= kMaxFolders) {
        folders_.clear();
    }
    return &folders_.insert_or_assign(dir, std::move(folder)).first->second;
}

bool NameCache::Find(std::string_view dir, const struct stat& dirStat, std::string_view name,
                     std::string* actual) {
    const std::string folded = FoldCase(name);
    std::lock_guard<std::mutex> lock(mutex_);
    Folder* folder = nullptr;
    bool scanned = false;
    auto cached = folders_.find(dir);
    if (cached != folders_.end() && Matches(cached->second, dirStat)) {
        folder = &cached->second;
    } else {
        folder = Scan(std::string(dir));
        scanned = true;
    }
    for (;;) {
        if (folder == nullptr) {
            return false;
        }
        folder->unusedChanges = 0;
        const auto found = folder->names.find(folded);
        if (found != folder->names.end()) {
            const std::vector<std::string>& variants = found->second;
            const auto exact = std::find(variants.begin(), variants.end(), name);
            const std::string& chosen = exact != variants.end() ? *exact : variants.front();
            struct stat entryStat {};
            if (!folder->racy ||
                ::lstat((std::string(dir) + "/" + chosen).c_str(), &entryStat) == 0) {
                *actual = chosen;
                return true;
            }
        }
        if (!folder->racy || scanned) {
            return false;
        }
        folder = Scan(std::string(dir));
        scanned = true;
    }
}

bool NameCache::Keeps(std::string_view dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto cached = folders_.find(dir);
    if (cached == folders_.end()) {
        return false;
    }
    const Folder& folder = cached->second;
    if (folder.unusedChanges > folder.names.size() / kUnusedChangesShare + kUnusedChangesMin) {
        folders_.erase(cached);
        return false;
    }
    return true;
}

void NameCache::Invalidate(std::string_view dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto cached = folders_.find(dir); cached != folders_.end()) {
        folders_.erase(cached);
    }
}

NameCache::Folder* NameCache::ChangingFolder(std::string_view dir, const struct stat& before) {
    auto cached = folders_.find(dir);
    if (cached == folders_.end()) {
        return nullptr;
    }
    if (!Matches(cached->second, before)) {
        folders_.erase(cached);
        return nullptr;
    }
    return &cached->second;
}

void NameCache::Settle(Folder& folder) {
    // The change is done: the folder's times it set are at most the time now.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    folder.settledBy = ToNs(now);
}

void NameCache::Added(std::string_view dir, const struct stat& before, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    Folder* folder = ChangingFolder(dir, before);
    if (folder == nullptr) {
        return;
    }
    std::vector<std::string>& variants = folder->names[FoldCase(name)];
    const auto at = std::lower_bound(variants.begin(), variants.end(), name);
    if (at == variants.end() || *at != name) {
        variants.insert(at, std::string(name));
    }
    ++folder->unusedChanges;
    Settle(*folder);
}

void NameCache::Removed(std::string_view dir, const struct stat& before, std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    Folder* folder = ChangingFolder(dir, before);
    if (folder == nullptr) {
        return;
    }
    const auto variants = folder->names.find(FoldCase(name));
    if (variants != folder->names.end()) {
        std::vector<std::string>& actual = variants->second;
        const auto at = std::lower_bound(actual.begin(), actual.end(), name);
        if (at != actual.end() && *at == name) {
            actual.erase(at);
        }
        if (actual.empty()) {
            folder->names.erase(variants);
        }
    }
    ++folder->unusedChanges;
    Settle(*folder);
}

void NameCache::AddedFolder(const std::string& dir) {
    struct stat dirStat {};
    if (::stat(dir.c_str(), &dirStat) != 0) {
        return;
    }
    Folder folder;
    folder.device = dirStat.st_dev;
    folder.inode = dirStat.st_ino;
    folder.modified = dirStat.st_mtim;
    folder.changed = dirStat.st_ctim;
    std::lock_guard<std::mutex> lock(mutex_);
    if (folders_.size() >= kMaxFolders) {
        folders_.clear();
    }
    folders_.insert_or_assign(dir, std::move(folder));
}

uint64_t NameCache::ScanCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return scans_;
}

void NameCache::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    folders_.clear();
}

}  // namespace platform
