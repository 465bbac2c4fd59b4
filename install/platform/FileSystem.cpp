/*
 * Reads and sets Windows attribute bits on host files and runs wildcard searches over host
 * folders. Paths go through PathResolver first, whose result carries the host path, its stat and a
 * Windows error, and the detail functions then work from those without resolving again. A search
 * collects its names once, in FindFirstFile, and parks them in a handle table shared by the
 * process; FindNextFile walks that list and looks at an entry on disk when its turn comes.
 * FindClose or CloseAllFindHandles ends a search. Failures here report through the last error,
 * which successful calls do not set.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/AttributeStore.h"
#include "platform/HandleTable.h"
#include "platform/LastError.h"
#include "platform/NameCache.h"
#include "platform/PathResolver.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// Applied both before a value is stored and after it is read back. DIRECTORY and NORMAL are left
// out because AttributesOf derives them: 0x82 (hidden and NORMAL) is stored as 0x2.
constexpr uint32_t kSettableAttributes =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive |
    kFileAttributeTemporary | kFileAttributeOffline | kFileAttributeNotContentIndexed;

// Where SetFileTimes (FileIo.h) keeps a creation time that was set.
constexpr char kCreationAttribute[] = "user.vantrel.creation";

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeEpochOffset = 11644473600ull;

// Counts 100-nanosecond units since 1601. For 1245067200 s the sum is 12889540800 s, which gives
// 128895408000000000. A time before 1970 gives 0, and nanoseconds below a full unit are cut off.
uint64_t ToFileTime(const timespec& time) {
    if (time.tv_sec < 0) {
        return 0;
    }
    return (static_cast<uint64_t>(time.tv_sec) + kFileTimeEpochOffset) * 10'000'000ull +
           static_cast<uint64_t>(time.tv_nsec) / 100;
}

// The creation time as FileIo's GetFileTimes gives it: the time set by SetFileTimes, else the
// host's birth time, else the last-write time.
uint64_t CreationTime(const std::string& host, uint64_t lastWrite) {
    // getxattr writes no terminator, so the zeroed buffer and the byte held back keep strlen
    // inside it. A value longer than 31 bytes makes the call fail, and the birth time is tried
    // instead.
    char text[32] = {};
    if (::getxattr(host.c_str(), kCreationAttribute, text, sizeof text - 1) > 0) {
        uint64_t value = 0;
        // Text that does not start with a number, or a number too large for 64 bits, also falls
        // through to the birth time.
        if (std::from_chars(text, text + std::strlen(text), value).ec == std::errc()) {
            return value;
        }
    }
    struct statx birth {};
    // statx can succeed on a file system that keeps no birth time; the returned mask tells whether
    // the field was filled.
    if (::statx(AT_FDCWD, host.c_str(), 0, STATX_BTIME, &birth) == 0 &&
        (birth.stx_mask & STATX_BTIME) != 0) {
        return ToFileTime({static_cast<time_t>(birth.stx_btime.tv_sec),
                           static_cast<long>(birth.stx_btime.tv_nsec)});
    }
    return lastWrite;
}

// The error for a path that does not exist.
uint32_t MissingError(const ResolvedPath& resolved) {
    // The resolver's own error is more exact (a missing drive or folder, a bad name), so error 2
    // stands in when it gave none.
    return resolved.error != kErrorSuccess ? resolved.error : kErrorFileNotFound;
}

// Resolves a path that must exist; false with the last error set otherwise.
bool ResolveExisting(std::string_view path, ResolvedPath* resolved) {
    *resolved = PathResolver::Resolve(path);
    if (!resolved->exists) {
        SetLastError(MissingError(*resolved));
        return false;
    }
    return true;
}

// ---- Wildcards ----

// The characters of a name; each byte that is not part of a valid UTF-8 sequence stands for
// itself as a low surrogate (U+DC80..U+DCFF), which no valid sequence gives, so that two names
// only match when their bytes are the same.
std::u32string Decode(std::string_view text) {
    // The bytes 78 C3 41 become U+0078, U+DCC3, U+0041: C3 starts a sequence that 41 does not
    // continue. "?" therefore matches one character, not one byte.
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Char next = DecodeUtf8At(text, i);
        out.push_back(next.valid ? next.codePoint : 0xDC00 + next.codePoint);
        i += next.length;
    }
    return out;
}

// Matches greedily and goes back to the latest "*" on a mismatch, without recursion. With "*.txt"
// and "a.b.txt" the star first takes nothing, then "a", then "a.", then "a.b", after which ".txt"
// fits. Both arguments must be folded already, since characters are compared exactly.
bool Glob(std::u32string_view pattern, std::u32string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::u32string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string_view::npos) {
            // Let the star take one more character and retry the pattern right after it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the name match an empty run, so "noext*" matches "noext".
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

// A name pattern, folded, with the DOS forms "x.*" and "x." taken apart.
class NamePattern {
  public:
    // "*.*" keeps its full form and also gets "*", which is how it matches "noext". "*." becomes
    // "*" plus a ban on dots. The pattern ".." is exempt from that cut, as it names the parent
    // entry, and "." is too short for it.
    explicit NamePattern(std::string_view pattern) {
        std::u32string folded = Decode(FoldCase(pattern));
        if (folded.size() >= 2 && folded.ends_with(U".*")) {
            withoutExtension_ = folded.substr(0, folded.size() - 2);
            hasWithoutExtension_ = true;
        } else if (folded.size() >= 2 && folded.back() == U'.' && folded != U"..") {
            folded.pop_back();
            noDot_ = true;
        }
        pattern_ = std::move(folded);
    }

    bool Matches(std::string_view name) const {
        const std::u32string folded = Decode(FoldCase(name));
        const bool dots = folded == U"." || folded == U"..";
        // "." and ".." count as names without an extension, so "*." still lists them.
        if (noDot_ && !dots && folded.find(U'.') != std::u32string::npos) {
            return false;
        }
        if (Glob(pattern_, folded)) {
            return true;
        }
        // The dot entries are held back from the shortened form: "?.*" would otherwise report "."
        // through "?".
        return hasWithoutExtension_ && !dots && Glob(withoutExtension_, folded);
    }

  private:
    std::u32string pattern_;
    std::u32string withoutExtension_;
    bool hasWithoutExtension_ = false;
    bool noDot_ = false;
};

// ---- Searches ----

struct Search {
    // A host path, not the Windows path the caller gave.
    std::string folder;
    std::vector<std::string> names;
    // Index of the name to try next. It is not locked, which is why one handle must not be used by
    // two threads at once.
    std::size_t next = 0;
};

// Search handles count from 1. A call holds its own reference to the search, so that a
// FindClose of another thread cannot pull it away from under a FindNextFile.
HandleTable<FindHandle, std::shared_ptr<Search>>& Searches() {
    static HandleTable<FindHandle, std::shared_ptr<Search>> table(1, 1);
    return table;
}

// Fills *data with the next entry of the search that still exists; false at the end.
bool NextEntry(Search& search, FindData* data) {
    while (search.next < search.names.size()) {
        // The index moves on before the entry is looked at, so a name that has vanished is not
        // tried again.
        const std::string& name = search.names[search.next++];
        std::string host = search.folder;
        if (name == "..") {
            // The ".." entry describes the parent folder itself, with the parent's attributes and
            // times.
            host = PathResolver::ParentOf(search.folder);
        } else if (name != ".") {
            // Joining to the host root needs its own case, or the path would start with two
            // slashes.
            host = search.folder == "/" ? "/" + name : search.folder + "/" + name;
        }
        struct stat entryStat {};
        if (::stat(host.c_str(), &entryStat) != 0) {
            continue;
        }
        data->attributes = detail::AttributesOf(host, entryStat);
        data->lastAccessTime = ToFileTime(entryStat.st_atim);
        data->lastWriteTime = ToFileTime(entryStat.st_mtim);
        // Comes after lastWriteTime is set, because that value is the last fallback.
        data->creationTime = CreationTime(host, data->lastWriteTime);
        data->size = S_ISDIR(entryStat.st_mode) ? 0 : static_cast<uint64_t>(entryStat.st_size);
        data->name = name;
        data->alternateName.clear();
        return true;
    }
    return false;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

// The directory bit comes from the stat, not from the store. A file with no stored value gives
// 0x20, one with a stored 0 gives 0x80, and a folder with a stored 0x2 gives 0x12; "nothing
// stored" and "0 stored" must therefore stay distinct.
uint32_t detail::AttributesOf(const std::string& host, const struct stat& fileStat, int fd) {
    uint32_t stored = 0;
    const bool has = AttributeStore::Read(host, fileStat, &stored, fd);
    if (S_ISDIR(fileStat.st_mode)) {
        return kFileAttributeDirectory | (has ? stored & kSettableAttributes : 0);
    }
    if (!has) {
        return kFileAttributeArchive;
    }
    stored &= kSettableAttributes;
    return stored == 0 ? kFileAttributeNormal : stored;
}

uint32_t GetFileAttributes(std::string_view path) {
    ResolvedPath resolved;
    if (!ResolveExisting(path, &resolved)) {
        return kInvalidFileAttributes;
    }
    return detail::AttributesOf(resolved.host, resolved.fileStat);
}

// A missing path sets the last error, but a path that names a file returns false and leaves it
// alone.
bool PathIsDirectory(std::string_view path) {
    ResolvedPath resolved;
    return ResolveExisting(path, &resolved) && S_ISDIR(resolved.fileStat.st_mode);
}

// A value of 0 is written too, not dropped, so that a cleared file reports NORMAL instead of going
// back to ARCHIVE.
bool detail::SetAttributesOf(const std::string& host, const struct stat& fileStat,
                             uint32_t attributes) {
    if (!AttributeStore::Write(host, fileStat, attributes & kSettableAttributes)) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool SetFileAttributes(std::string_view path, uint32_t attributes) {
    ResolvedPath resolved;
    return ResolveExisting(path, &resolved) &&
           detail::SetAttributesOf(resolved.host, resolved.fileStat, attributes);
}

FindHandle FindFirstFile(std::string_view pattern, FindData* data) {
    if (data == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidFindHandle;
    }
    std::string text(pattern);
    std::replace(text.begin(), text.end(), '/', '\\');
    // The last separator divides folder from pattern, since wildcards may stand in the last part
    // alone: "C:\Find\*.txt" gives "C:\Find" and "*.txt", "C:*" gives "C:" and "*", and a bare
    // "*.txt" searches ".".
    const std::size_t slash = text.find_last_of('\\');
    std::string folder;
    std::string namePattern;
    if (slash != std::string::npos) {
        // A separator at the very start is the folder itself and is kept, or the folder would be
        // empty.
        folder = text.substr(0, slash == 0 ? 1 : slash);
        namePattern = text.substr(slash + 1);
    } else if (text.size() >= 2 && text[1] == ':') {
        folder = text.substr(0, 2);
        namePattern = text.substr(2);
    } else {
        folder = ".";
        namePattern = text;
    }
    if (namePattern.empty()) {
        SetLastError(kErrorFileNotFound);
        return kInvalidFindHandle;
    }
    for (char ch : namePattern) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        if (static_cast<unsigned char>(ch) < 0x20 ||
            std::string_view("<>:\"|").find(ch) != std::string_view::npos) {
            SetLastError(kErrorInvalidName);
            return kInvalidFindHandle;
        }
    }
    const ResolvedPath resolved = PathResolver::Resolve(folder);
    // A file used as a folder exists and may carry no error, so the fallback here is error 3, not
    // the 2 of MissingError.
    if (!resolved.exists || !S_ISDIR(resolved.fileStat.st_mode)) {
        SetLastError(resolved.error != kErrorSuccess ? resolved.error : kErrorPathNotFound);
        return kInvalidFindHandle;
    }

    auto search = std::make_shared<Search>();
    search->folder = resolved.host;
    const NamePattern matcher(namePattern);
    // Added ahead of the sorted names, so that sorting cannot move them from the front.
    if (!resolved.isRoot) {
        for (const char* dots : {".", ".."}) {
            if (matcher.Matches(dots)) {
                search->names.emplace_back(dots);
            }
        }
    }
    std::unique_ptr<DIR, DirCloser> stream(::opendir(resolved.host.c_str()));
    if (!stream) {
        SetLastError(ErrorFromErrno(errno));
        return kInvalidFindHandle;
    }
    // Sorting on the folded name puts "beta.TXT" between "Alpha.txt" and "Gamma.dat"; names that
    // differ in case alone are then ordered by their actual spelling.
    std::vector<std::pair<std::string, std::string>> found;  // folded, actual
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != ".." && matcher.Matches(name)) {
            found.emplace_back(FoldCase(name), std::string(name));
        }
    }
    std::sort(found.begin(), found.end());
    for (auto& [folded, name] : found) {
        search->names.push_back(std::move(name));
    }

    // The search gets a handle after its first entry is found, so a failed call leaves nothing in
    // the table to close.
    FindData first;
    if (!NextEntry(*search, &first)) {
        SetLastError(kErrorFileNotFound);
        return kInvalidFindHandle;
    }
    *data = std::move(first);
    return Searches().Add(std::move(search));
}

bool FindNextFile(FindHandle handle, FindData* data) {
    std::shared_ptr<Search> search;
    Searches().Get(handle, &search);
    // An unknown handle takes precedence over a null record. Both are refused before NextEntry, so
    // a bad call does not use up an entry.
    if (search == nullptr || data == nullptr) {
        SetLastError(search == nullptr ? kErrorInvalidHandle : kErrorInvalidParameter);
        return false;
    }
    FindData next;
    if (!NextEntry(*search, &next)) {
        SetLastError(kErrorNoMoreFiles);
        return false;
    }
    *data = std::move(next);
    return true;
}

bool FindClose(FindHandle handle) {
    if (!Searches().Remove(handle)) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

// Handles that callers still hold become unknown and give error 6 from then on.
void CloseAllFindHandles() {
    Searches().Clear();
}

}  // namespace platform
