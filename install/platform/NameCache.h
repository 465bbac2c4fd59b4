// Case-insensitive name lookup for the layer's path resolution (internal to the layer).
//
// Windows finds names ignoring case; the host's file system does not. When an exact-case name is
// missing, the layer asks this cache for the entry of the folder whose name differs only in case.
// The cache holds each scanned folder's map of folded names and is checked against the folder's
// identity and change times on every use, so changes made by anyone (another process, fopen on a
// host path) are seen; the layer's own creates, renames and deletes also drop the folder's entry.
// NOTE: a folder changed within the file system's time-stamp granularity after its scan keeps
// the same change time; such a "racy" entry is re-read on a miss, and a hit on it is checked.
// NOTE: the names the layer itself adds or removes are learned without a new read (Added,
// Removed), and the folder's times they set are taken at the next look; a name another program
// adds or removes between one of ours and the end of that change's time stamp is seen at the
// folder's next change.
//
// Thread-safe.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The form in which two names compare equal ignoring case: ASCII letters and the letters of
// Latin-1, Latin Extended-A, Greek and Cyrillic folded to lower case; other bytes unchanged.
std::string FoldCase(std::string_view name);

class NameCache {
  public:
    static NameCache& Instance();

    // The actual name of the entry of folder `dir` whose name equals `name` ignoring case; false
    // when there is none. `dirStat` is the caller's fresh stat of the folder. When several entries
    // differ only in case, the exact name wins, else the one that sorts first bytewise.
    bool Find(std::string_view dir, const struct stat& dirStat, std::string_view name,
              std::string* actual);
    // True when the cache keeps a listing of the folder (current or not), which Added and Removed
    // then need the folder's stat for. A listing that the layer's changes have kept up to date
    // through many of them (in proportion to its size) while it served no lookup is dropped here
    // instead: a later lookup reads the folder again.
    bool Keeps(std::string_view dir);
    // Drops the entry of the folder (after the layer changed it).
    void Invalidate(std::string_view dir);
    // The layer created `name` in folder `dir`; `before` is the folder's stat taken just before.
    // A cached folder that was up to date then learns the name and the folder's new times, so
    // that the next lookup of a new name in it needs no new read of the folder (filling a folder
    // with n files stays linear in n). Any other cached entry of the folder is dropped.
    void Added(std::string_view dir, const struct stat& before, std::string_view name);
    // The layer removed the entry `name` (its actual name) of folder `dir`; `before` is the
    // folder's stat taken just before. A cached folder that was up to date then forgets the name
    // and takes the folder's new times, so that the next lookup in it needs no new read of the
    // folder (emptying a folder of n files stays linear in n). Any other cached entry of the
    // folder is dropped.
    void Removed(std::string_view dir, const struct stat& before, std::string_view name);
    // The layer has just created the empty folder `dir`: it is cached as empty, not racy.
    void AddedFolder(const std::string& dir);
    // Drops every entry.
    void Clear();
    // The number of folder reads so far (for tests and benchmarks).
    uint64_t ScanCount();

  private:
    struct Folder {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        bool racy = false;
        // Nonzero after the layer's own additions and removals (Added, Removed): the host time
        // by which they were done; `modified` and `changed` are then the times before them.
        int64_t settledBy = 0;
        // The layer's additions and removals since the listing last served a lookup.
        std::size_t unusedChanges = 0;
        std::unordered_map<std::string, std::vector<std::string>> names;  // folded -> sorted actual
    };

    // True when the cached folder is the folder of `dirStat` as it is now; takes on the times
    // that the layer's own additions and removals gave it.
    static bool Matches(Folder& folder, const struct stat& dirStat);
    // Reads the folder into the cache; false when it cannot be read.
    Folder* Scan(const std::string& dir);
    // The cached folder that the layer is changing, when it was up to date at `before` (the
    // folder's stat just before the change); a stale entry is dropped. Null when none is left.
    // The caller holds mutex_.
    Folder* ChangingFolder(std::string_view dir, const struct stat& before);
    // Marks the layer's change of the folder as done (see settledBy).
    static void Settle(Folder& folder);

    // Hashes a folder's path as text, so that a path given as a view is looked up without a
    // string of its own.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Folder, PathHash, std::equal_to<>> folders_;
    uint64_t scans_ = 0;
};

}  // namespace platform
