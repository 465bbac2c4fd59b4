#include "platform/FileInUse.h"

#include <sys/mman.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSecurity.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/NameCache.h"
#include "platform/SharedFile.h"
#include "platform/StateFile.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The marks file of the machine folder: one mark a line, "read write remove rename<TAB>path",
// the path relative to the machine folder when it lies inside it, else absolute.
constexpr const char* kMarksFile = "files-in-use.txt";
constexpr const char* kLockFile = "files-in-use.lock";
constexpr const char* kCountFile = "files-in-use.count";

struct Mark {
    FileUse use;
    std::string host;  // absolute host path
};

std::mutex& ProcessMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string ToStored(const fs::path& root, const std::string& host) {
    const std::string rootText = root.string();
    if (host.size() > rootText.size() && host.compare(0, rootText.size(), rootText) == 0 &&
        host[rootText.size()] == '/') {
        return host.substr(rootText.size() + 1);
    }
    return host;
}

std::string FromStored(const fs::path& root, const std::string& stored) {
    if (!stored.empty() && stored[0] == '/') {
        return stored;
    }
    return (root / stored).string();
}

// The marks file of the machine folder (kept per thread: most file calls read it).
const fs::path& MarksFile(const fs::path& root) {
    thread_local std::string cachedRoot;
    thread_local fs::path file;
    if (root.native() != cachedRoot || file.empty()) {
        cachedRoot = root.native();
        file = root / kMarksFile;
    }
    return file;
}

// The marks of the machine folder; a marks file that cannot be read holds none.
std::vector<Mark> ReadMarks(const fs::path& root) {
    std::vector<Mark> marks;
    std::string text;
    StateFile::Load(MarksFile(root), &text);
    if (text.empty()) {
        return marks;  // the usual case: nothing held
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::istringstream codes(line.substr(0, tab));
        Mark mark;
        if (!(codes >> mark.use.read >> mark.use.write >> mark.use.remove >> mark.use.rename)) {
            continue;
        }
        mark.host = FromStored(root, line.substr(tab + 1));
        marks.push_back(std::move(mark));
    }
    return marks;
}

// Replaces the marks file (no marks: no file). 0, or the StateFile's code with the file as it
// was.
uint32_t WriteMarks(const fs::path& root, const std::vector<Mark>& marks) {
    const fs::path file = root / kMarksFile;
    if (marks.empty()) {
        return StateFile::Remove(file);
    }
    std::ostringstream out;
    for (const Mark& mark : marks) {
        out << mark.use.read << ' ' << mark.use.write << ' ' << mark.use.remove << ' '
            << mark.use.rename << '\t' << ToStored(root, mark.host) << '\n';
    }
    return StateFile::Save(file, out.str());
}

using Marks = std::shared_ptr<const std::vector<Mark>>;

// The marks of the machine folder as a process last read them, kept while they are unchanged, so
// that the check each file function makes needs no read of the marks file.
//
// Every change of the marks file raises a count kept in the file kCountFile of the machine
// folder, which each process maps into its memory: after the marks file has been replaced, under
// the marks lock (ChangeMarks). A reader takes the count before it reads the marks file and keeps
// the marks with it; while the count is the same the marks file is too. (A reader that took the
// count before a change and read the file after it keeps the new marks with the old count, and
// reads them once more next time.) When the count file cannot be made or mapped, every check
// reads the marks file, as without the cache.
// NOTE: only changes through this layer raise the count: a marks file edited by hand, or a
// machine folder removed and made again while a process runs, is seen by processes started
// afterwards.
class MarksCache {
  public:
    static MarksCache& Instance() {
        static MarksCache cache;
        [[maybe_unused]] static const bool registered = RegisterTestReset(&Reset);
        return cache;
    }

    ~MarksCache() { Unmap(); }

    // The marks of the machine folder `root` as they stand now.
    Marks Current(const fs::path& root);
    // After the marks file of `root` was changed (or a change of it was tried): raises the count.
    void Changed(const fs::path& root);

  private:
    static void Reset() { Instance().Forget(); }
    void Forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        Unmap();
    }
    // The count of `root`, mapped when it is not yet; null when it cannot be. The caller holds
    // mutex_.
    uint64_t* Count(const fs::path& root);
    void Unmap();

    std::mutex mutex_;
    std::string root_;           // the machine folder mapped (empty: none)
    uint64_t* count_ = nullptr;  // the mapped count, used through std::atomic_ref
    uint64_t seen_ = 0;          // the count with which marks_ was read
    Marks marks_;                // null: not read since the mapping was made
};

uint64_t* MarksCache::Count(const fs::path& root) {
    if (count_ != nullptr && root.native() == root_) {
        return count_;
    }
    Unmap();
    void* address = MapSharedFile(root / kCountFile, sizeof(uint64_t), 0644);
    if (address == nullptr) {
        return nullptr;
    }
    count_ = static_cast<uint64_t*>(address);
    root_ = root.native();
    return count_;
}

void MarksCache::Unmap() {
    if (count_ != nullptr) {
        ::munmap(count_, sizeof(uint64_t));
        count_ = nullptr;
    }
    root_.clear();
    marks_.reset();
}

Marks MarksCache::Current(const fs::path& root) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t* count = Count(root);
    if (count == nullptr) {
        return std::make_shared<const std::vector<Mark>>(ReadMarks(root));
    }
    const uint64_t now = std::atomic_ref<uint64_t>(*count).load(std::memory_order_acquire);
    if (!marks_ || now != seen_) {
        marks_ = std::make_shared<const std::vector<Mark>>(ReadMarks(root));
        seen_ = now;
    }
    return marks_;
}

void MarksCache::Changed(const fs::path& root) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (uint64_t* count = Count(root)) {
        std::atomic_ref<uint64_t>(*count).fetch_add(1, std::memory_order_acq_rel);
    }
    marks_.reset();
}

// Holds the machine folder's marks lock (between processes) and the process's lock (between
// threads) while marks are read and rewritten.
class MarksLock {
  public:
    explicit MarksLock(const fs::path& root) : guard_(ProcessMutex()), lock_(root / kLockFile) {}

    // 0 when the lock is held, else the code to fail with.
    uint32_t Error() const {
        return lock_.Ok() ? kErrorSuccess : StateFile::ErrorFromHost(lock_.HostError());
    }

  private:
    std::lock_guard<std::mutex> guard_;
    FolderLock lock_;
};

// Reads the marks, lets `change` edit them (it returns whether it changed any) and writes them
// back. 0, or the code of a lock or save that failed (the marks file is then as it was).
template <typename Change>
uint32_t ChangeMarks(const fs::path& root, Change change) {
    MarksLock lock(root);
    if (const uint32_t error = lock.Error(); error != kErrorSuccess) {
        return error;
    }
    std::vector<Mark> marks = ReadMarks(root);
    if (!change(marks)) {
        return kErrorSuccess;
    }
    const uint32_t error = WriteMarks(root, marks);
    MarksCache::Instance().Changed(root);
    return error;
}

// Marks match ignoring case, as Windows finds names.
bool SamePath(const std::string& a, const std::string& b) {
    return FoldCase(a) == FoldCase(b);
}

bool IsUnder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path[folder.size()] == '/' &&
           FoldCase(path.substr(0, folder.size())) == FoldCase(folder);
}

// Wildcard match ignoring case: * any run, ? one character.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    const std::string p = FoldCase(pattern);
    const std::string n = FoldCase(name);
    size_t pi = 0;
    size_t ni = 0;
    size_t star = std::string::npos;
    size_t starName = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            starName = ni;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ni = ++starName;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') {
        ++pi;
    }
    return pi == p.size();
}

// Splits a Windows path at its last separator: folder and last component.
void SplitWindowsPath(std::string_view path, std::string* folder, std::string* leaf) {
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        folder->clear();
        *leaf = std::string(path);
        return;
    }
    *folder = std::string(path.substr(0, cut == 0 ? 1 : cut));
    if (folder->size() == 2 && (*folder)[1] == ':') {
        *folder += '\\';
    }
    *leaf = std::string(path.substr(cut + 1));
}

struct Injection {
    fs::path root;
    std::string folder;  // Windows folder of the pattern
    std::string leaf;    // last component, with wildcards
    FileAccess access;
    uint32_t error;
    int remaining;
    int skip;
};

std::vector<Injection>& Injections() {
    static std::vector<Injection> injections;
    return injections;
}

std::mutex& InjectionMutex() {
    static std::mutex mutex;
    return mutex;
}

// The holds read by a live HoldsReadOnce of this thread (nullopt: none lives, or not read yet).
struct HoldsOfCall {
    int depth = 0;
    Marks marks;
};
thread_local HoldsOfCall holdsOfCall;

// ChangeMarks for a change that only edits marks already there (it changes nothing when there are
// none): the marks are first read without the locks, and without marks there is nothing to lock
// for. The marks file is replaced whole by a rename, so that read sees the marks as they stood at
// one moment, when the change under the locks would have found none too. Within a HoldsReadOnce
// that has read them (a file function that checked its path's hold), that read serves: a hold
// placed after it, while the function ran, may then stay, as one placed just after the function
// ended always could.
template <typename Change>
uint32_t ChangeExistingMarks(const fs::path& root, Change change) {
    const bool none = holdsOfCall.depth > 0 && holdsOfCall.marks
                          ? holdsOfCall.marks->empty()
                          : MarksCache::Instance().Current(root)->empty();
    if (none) {
        return kErrorSuccess;
    }
    return ChangeMarks(root, change);
}

bool FindUse(const std::string& hostPath, FileUse* use) {
    const fs::path& root = Machine::Local().Root();
    Marks marks;
    if (holdsOfCall.depth > 0) {
        if (!holdsOfCall.marks) {
            holdsOfCall.marks = MarksCache::Instance().Current(root);
        }
        marks = holdsOfCall.marks;
    } else {
        marks = MarksCache::Instance().Current(root);
    }
    for (const Mark& mark : *marks) {
        if (SamePath(mark.host, hostPath)) {
            *use = mark.use;
            return true;
        }
    }
    return false;
}

// The host paths are resolved only when there are marks: after a rename or a delete the old
// name is gone, and resolving a missing name may read its whole folder.
uint32_t MoveUses(std::string_view from, std::string_view to) {
    return ChangeExistingMarks(Machine::Local().Root(), [&](std::vector<Mark>& marks) {
        if (marks.empty()) {
            return false;
        }
        const std::string fromHost = HostPath(from);
        const std::string toHost = HostPath(to);
        bool changed = false;
        for (Mark& mark : marks) {
            if (SamePath(mark.host, fromHost)) {
                mark.host = toHost;
                changed = true;
            } else if (IsUnder(mark.host, fromHost)) {
                mark.host = toHost + mark.host.substr(fromHost.size());
                changed = true;
            }
        }
        return changed;
    });
}

uint32_t DropUse(std::string_view path) {
    return ChangeExistingMarks(Machine::Local().Root(), [&](std::vector<Mark>& marks) {
        if (marks.empty()) {
            return false;
        }
        const std::string hostPath = HostPath(path);
        return std::erase_if(marks, [&](const Mark& m) { return SamePath(m.host, hostPath); }) != 0;
    });
}

uint32_t TakeInjectedError(std::string_view windowsPath, FileAccess access) {
    std::lock_guard<std::mutex> guard(InjectionMutex());
    std::vector<Injection>& injections = Injections();
    if (injections.empty()) {
        return 0;
    }
    const fs::path root = Machine::Local().Root();
    std::string folder;
    std::string leaf;
    SplitWindowsPath(windowsPath, &folder, &leaf);
    const std::string hostFolder = HostPath(folder);
    for (auto it = injections.begin(); it != injections.end(); ++it) {
        if (it->root != root || it->access != access || !WildcardMatch(it->leaf, leaf) ||
            !SamePath(HostPath(it->folder), hostFolder)) {
            continue;
        }
        if (it->skip > 0) {
            --it->skip;
            return 0;
        }
        const uint32_t error = it->error;
        if (--it->remaining <= 0) {
            injections.erase(it);
        }
        return error;
    }
    return 0;
}

}  // namespace

bool MarkFileInUse(std::string_view path, const FileUse& use) {
    if (GetFileAttributes(path) == kInvalidFileAttributes) {
        return false;
    }
    const std::string host = HostPath(path);
    const uint32_t error = ChangeMarks(Machine::Local().Root(), [&](std::vector<Mark>& marks) {
        std::erase_if(marks, [&](const Mark& m) { return SamePath(m.host, host); });
        marks.push_back(Mark{use, host});
        return true;
    });
    if (error != kErrorSuccess) {
        SetLastError(error);
        return false;
    }
    return true;
}

bool ClearFileInUse(std::string_view path) {
    const std::string host = HostPath(path);
    bool removed = false;
    const uint32_t error = ChangeMarks(Machine::Local().Root(), [&](std::vector<Mark>& marks) {
        removed = std::erase_if(marks, [&](const Mark& m) { return SamePath(m.host, host); }) != 0;
        return removed;
    });
    if (error != kErrorSuccess) {
        SetLastError(error);
        return false;
    }
    return removed;
}

bool IsFileInUse(std::string_view path, FileUse* use) {
    FileUse found;
    if (!FindUse(HostPath(path), &found)) {
        return false;
    }
    if (use != nullptr) {
        *use = found;
    }
    return true;
}

bool IsFolderInUse(std::string_view folder) {
    const fs::path root = Machine::Local().Root();
    const std::string host = HostPath(folder);
    for (const Mark& mark : *MarksCache::Instance().Current(root)) {
        if (IsUnder(mark.host, host)) {
            return true;
        }
    }
    return false;
}

bool ClearAllFilesInUse() {
    const uint32_t error = ChangeMarks(Machine::Local().Root(), [](std::vector<Mark>& marks) {
        marks.clear();
        return true;
    });
    if (error != kErrorSuccess) {
        SetLastError(error);
        return false;
    }
    return true;
}

void InjectFileError(std::string_view pattern, FileAccess access, uint32_t error, int times,
                     int skip) {
    Injection injection{Machine::Local().Root(), {}, {}, access, error, times, skip};
    SplitWindowsPath(pattern, &injection.folder, &injection.leaf);
    std::lock_guard<std::mutex> guard(InjectionMutex());
    Injections().push_back(std::move(injection));
}

void ClearInjectedFileErrors() {
    std::lock_guard<std::mutex> guard(InjectionMutex());
    Injections().clear();
}

uint32_t CheckFileAccess(std::string_view path, FileAccess access) {
    return detail::CheckResolvedFileAccess(path, PathResolver::Resolve(path), access);
}

uint32_t detail::CheckResolvedFileAccess(std::string_view path, const ResolvedPath& resolved,
                                         FileAccess access) {
    const uint32_t rights = access == FileAccess::kRead    ? kFileReadData
                            : access == FileAccess::kWrite ? kFileWriteData
                                                           : kDelete;
    // The host path as HostPath gives it: none for a path that cannot be mapped.
    const bool mapped = resolved.error == kErrorSuccess || resolved.error == kErrorPathNotFound ||
                        resolved.error == kErrorInvalidName;
    const std::string none;
    const std::string& host = mapped ? resolved.host : none;
    if (const uint32_t refused =
            CheckHostFileSecurity(host, resolved.exists ? &resolved.fileStat : nullptr, rights)) {
        return refused;
    }
    FileUse use;
    if (!host.empty() && FindUse(host, &use)) {
        uint32_t held = 0;
        switch (access) {
            case FileAccess::kRead:
                held = use.read;
                break;
            case FileAccess::kWrite:
                held = use.write;
                break;
            case FileAccess::kDelete:
                held = use.remove;
                break;
            case FileAccess::kRename:
                held = use.rename;
                break;
        }
        if (held != 0) {
            return held;
        }
    } else if (access == FileAccess::kRename && !host.empty() && IsFolderInUse(path)) {
        // A folder that holds a file in use cannot be renamed.
        return kErrorAccessDenied;
    }
    return TakeInjectedError(path, access);
}

detail::HoldsReadOnce::HoldsReadOnce() {
    ++holdsOfCall.depth;
}

detail::HoldsReadOnce::~HoldsReadOnce() {
    if (--holdsOfCall.depth == 0) {
        holdsOfCall.marks.reset();
    }
}

uint32_t NoteFileRenamed(std::string_view from, std::string_view to) {
    return MoveUses(from, to);
}

uint32_t NoteFileDeleted(std::string_view path) {
    return DropUse(path);
}

}  // namespace platform
