#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AttributeStore.h"
#include "platform/Clock.h"
#include "platform/DeviceFacts.h"
#include "platform/FileInUse.h"
#include "platform/FileSystem.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/NameCache.h"
#include "platform/PathResolver.h"
#include "platform/Reboot.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Seconds between 1601-01-01 and 1970-01-01, in 100-nanosecond units.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;
// The creation time, kept with the file when the host's birth time is not it (the host cannot
// set a birth time).
constexpr const char* kCreationAttribute = "user.vantrel.creation";

std::mutex& CurrentDirectoryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& CurrentDirectoryText() {
    static std::string current = [] {
        std::error_code ec;
        std::string path = fs::current_path(ec).string();
        if (ec || path.empty()) {
            path = "/";
        }
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
        return path;
    }();
    return current;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The length of a full path's root: "C:\" 3, "\\server\share\" up to and including the
// backslash after the share, "\" 1.
size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        return path.size() >= 3 ? 3 : 2;
    }
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        size_t at = path.find('\\', 2);
        if (at == std::string::npos) {
            return path.size();
        }
        at = path.find('\\', at + 1);
        return at == std::string::npos ? path.size() : at + 1;
    }
    return path.empty() ? 0 : 1;
}

// True when Normalize would give the path unchanged (the usual case, told without splitting it):
// a root that ends in a backslash, then names without "." or ".." and single separators, and
// no backslash at the end.
bool IsNormal(const std::string& path, size_t rootLength) {
    if (rootLength == 0 || path[rootLength - 1] != '\\') {
        return false;
    }
    if (rootLength == path.size()) {
        return true;
    }
    size_t start = rootLength;
    for (;;) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string_view name(path.data() + start, end - start);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        if (end == path.size()) {
            return true;
        }
        start = end + 1;
    }
}

// Folds "." and ".." and doubled separators after the root; removes a trailing backslash but
// for a root.
std::string Normalize(std::string path) {
    const size_t rootLength = RootLength(path);
    if (IsNormal(path, rootLength)) {
        return path;
    }
    std::string root = path.substr(0, rootLength);
    std::vector<std::string> parts;
    size_t at = rootLength;
    while (at < path.size()) {
        size_t next = path.find('\\', at);
        if (next == std::string::npos) {
            next = path.size();
        }
        const std::string part = path.substr(at, next - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    std::string result = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0 || (!result.empty() && result.back() != '\\')) {
            result += '\\';
        }
        result += parts[i];
    }
    if (result.size() == 2 && result[1] == ':') {
        result += '\\';
    }
    return result;
}

std::string FullPath(std::string_view given) {
    std::string path(given);
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty()) {
        return path;
    }
    // A path from a root ("\\server\share\...", "\...", "C:\...") does not depend on the
    // current directory.
    if (path[0] == '\\' || (path.size() >= 3 && path[1] == ':' && path[2] == '\\')) {
        return Normalize(std::move(path));
    }
    std::string current;
    {
        std::lock_guard<std::mutex> guard(CurrentDirectoryMutex());
        current = CurrentDirectoryText();
    }
    if (path.size() >= 2 && path[1] == ':') {
        const std::string drive = path.substr(0, 2);
        const bool sameDrive = current.size() >= 2 && current[1] == ':' &&
                               std::toupper(static_cast<unsigned char>(current[0])) ==
                                   std::toupper(static_cast<unsigned char>(drive[0]));
        const std::string base = sameDrive ? current : drive + "\\";
        return Normalize(base + "\\" + path.substr(2));
    }
    return Normalize(current + "\\" + path);
}

// The volume of a full path: the drive letter, the server and share, or "" for the host.
std::string Volume(const std::string& full) {
    if (full.size() >= 2 && full[1] == ':') {
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(full[0]))));
    }
    if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
        return FoldCase(full.substr(0, RootLength(full)));
    }
    return "";
}

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

// The path resolved for one call; false with the last error when it must exist and does not.
bool ResolveExisting(const std::string& full, ResolvedPath* resolved) {
    *resolved = PathResolver::Resolve(full);
    if (!resolved->exists) {
        return Fail(resolved->error != kErrorSuccess ? resolved->error : kErrorFileNotFound);
    }
    return true;
}

// The existing path resolved once no in-use mark refuses `access` to it; false with the last
// error otherwise.
bool ResolveAllowed(const std::string& full, FileAccess access, ResolvedPath* resolved) {
    *resolved = PathResolver::Resolve(full);
    if (const uint32_t code = detail::CheckResolvedFileAccess(full, *resolved, access)) {
        return Fail(code);
    }
    if (!resolved->exists) {
        return Fail(resolved->error != kErrorSuccess ? resolved->error : kErrorFileNotFound);
    }
    return true;
}

// False with the last error when the path's folder cannot hold a new entry.
bool CheckCreatable(const ResolvedPath& resolved) {
    if (resolved.host.empty() || resolved.error != kErrorSuccess) {
        return Fail(resolved.error != kErrorSuccess ? resolved.error : kErrorPathNotFound);
    }
    return true;
}

// MoveFile's own flag: MoveFileEx without the 9x refusal.
constexpr uint32_t kMoveFileAnySystem = 0x80000000u;

bool IsNineX() {
    return Machine::Local().Profile().platformId == kPlatformWin32Windows;
}

uint64_t FromTimespec(int64_t seconds, uint32_t nanoseconds) {
    const int64_t ticks = static_cast<int64_t>(kUnixEpochAsFileTime) +
                          seconds * static_cast<int64_t>(kTicksPerSecond) + nanoseconds / 100;
    return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

timespec ToTimespec(uint64_t fileTime) {
    timespec t{};
    const int64_t since =
        static_cast<int64_t>(fileTime) - static_cast<int64_t>(kUnixEpochAsFileTime);
    const int64_t perSecond = static_cast<int64_t>(kTicksPerSecond);
    int64_t seconds = since / perSecond;
    int64_t rest = since % perSecond;
    if (rest < 0) {
        rest += perSecond;
        --seconds;
    }
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>(rest * 100);
    return t;
}

uint64_t NowAsFileTime() {
    return FileTimeFromUnix(Clock::Now());
}

// True when the host folder is the process's current directory or holds it.
bool IsCurrentOrAbove(const std::string& folderHost) {
    std::string current;
    {
        std::lock_guard<std::mutex> guard(CurrentDirectoryMutex());
        current = CurrentDirectoryText();
    }
    const std::string currentHost = FoldCase(PathResolver::Resolve(current, false).host);
    const std::string folder = FoldCase(folderHost);
    return currentHost == folder ||
           (currentHost.size() > folder.size() && currentHost[folder.size()] == '/' &&
            currentHost.compare(0, folder.size(), folder) == 0);
}

void Invalidate(const std::string& host) {
    NameCache::Instance().Invalidate(PathResolver::ParentOf(host));
}

// The stat of the folder that holds a host path, taken before the layer adds or removes an entry
// of it, for the name cache's listing of the folder (NameCache::Added, Removed); zeroed when it
// cannot be had, and when the cache keeps no listing of the folder (NameCache::Keeps): no stat is
// then needed, and a zeroed one makes the cache drop a listing that a lookup made meanwhile.
struct stat ParentStat(const std::string& host) {
    struct stat parent {};
    const std::string_view folder = PathResolver::ParentOf(host);
    if (!NameCache::Instance().Keeps(folder) || ::stat(std::string(folder).c_str(), &parent) != 0) {
        parent = {};
    }
    return parent;
}

// True when the host's birth time of a file just made through `fd` is the creation time the
// layer's clock gives, so that none need be stored: the clock runs in real time and the host
// file system records birth times (asked once per device).
bool BirthTimeIsNow(int fd, dev_t device) {
    if (Clock::IsManual()) {
        return false;
    }
    static DeviceFacts recordsBirthTimes;
    return recordsBirthTimes.Of(device, [&]() -> std::optional<bool> {
        struct statx birth {};
        return ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &birth) == 0 &&
               (birth.stx_mask & STATX_BTIME) != 0;
    });
}

// Tells the name cache of a new entry of the layer's making (see NameCache::Added).
void NoteAdded(const std::string& host, const struct stat& parentBefore) {
    NameCache::Instance().Added(PathResolver::ParentOf(host), parentBefore,
                                PathResolver::NameOf(host));
}

// Tells the attribute store and the name cache that the layer deleted a file (see
// AttributeStore::ForgetFile and NameCache::Removed).
void NoteRemoved(const std::string& host, const struct stat& fileStat,
                 const struct stat& parentBefore) {
    const std::string_view folder = PathResolver::ParentOf(host);
    AttributeStore::ForgetFile(host, fileStat.st_dev, folder);
    NameCache::Instance().Removed(folder, parentBefore, PathResolver::NameOf(host));
}

// Copies a regular host file's bytes and permission bits onto a host path: 0, or the host's
// errno. A new file (`created`) is made only if nothing has that name yet (a file another program
// made in the meantime is left alone), with the bits the host gives a new file (the source's,
// less the process's mask), as a host copy does; a file replaced is truncated and takes the bits
// exactly. *opened tells whether the target was made or truncated, so that a failure before
// that leaves it as it was. The same steps as std::filesystem::copy_file without its own
// look-ups of both paths, which the caller has made already. After a whole copy, `finish` gets
// both open descriptors (source, copy), so that what else the copy takes is done without walking
// either path again.
template <typename Finish>
int CopyHostFile(const std::string& from, const struct stat& fromStat, const std::string& to,
                 bool created, bool* opened, Finish finish) {
    *opened = false;
    if (!S_ISREG(fromStat.st_mode)) {
        return ENOTSUP;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    const mode_t mode = fromStat.st_mode & 07777;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (created ? O_EXCL : O_TRUNC),
                           created ? mode : S_IWUSR);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    *opened = true;
    CountMachineChange();
    int error = created || ::fchmod(out, mode) == 0 ? 0 : errno;
    // The size from the caller's stat (as the copy's times are): no further call to find the end.
    const off_t size = fromStat.st_size;
    off_t copied = 0;
    char buffer[65536];
    // A file that fits the buffer goes through it (one read, one write): cheaper than setting
    // up the kernel's copy for a few pages.
    bool useSendfile = size > static_cast<off_t>(sizeof buffer);
    while (error == 0 && copied < size) {
        ssize_t n = 0;
        if (useSendfile) {
            n = ::sendfile(out, in, nullptr,
                           static_cast<size_t>(std::min<off_t>(size - copied, 1 << 30)));
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                useSendfile = false;  // a host file system without it: read and write
                continue;
            }
        } else if ((n = ::read(in, buffer, sizeof buffer)) > 0) {
            n = static_cast<ssize_t>(std::min<off_t>(n, size - copied));
            for (ssize_t done = 0; done < n && error == 0;) {
                const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(n - done));
                if (written < 0 && errno != EINTR) {
                    error = errno;
                } else if (written > 0) {
                    done += written;
                }
            }
        }
        if (n < 0 && errno != EINTR) {
            error = errno;
        } else if (n == 0) {
            break;
        } else if (n > 0) {
            copied += n;
        }
    }
    if (error == 0) {
        finish(in, out);
    }
    if (::close(out) != 0 && error == 0) {
        error = errno;
    }
    ::close(in);
    return error;
}

// Drops what is kept about an entry that is gone.
void ForgetEntry(const std::string& host) {
    AttributeStore::Forget(host);
    Invalidate(host);
}

// DeleteFile, and DeleteFileClearingReadOnly with `clearReadOnly`.
bool DeletePath(std::string_view path, bool clearReadOnly) {
    // The file's access list and attribute bits are read from one listing of its extended
    // attribute names, and the bits with the stat of its resolution; the holds are read once, for
    // the check and for ending the file's hold.
    const AttributeStore::ListOnce listed;
    const detail::HoldsReadOnce holds;
    const std::string full = FullPath(path);
    const ResolvedPath target = PathResolver::Resolve(full);
    if (clearReadOnly && target.exists) {
        const uint32_t attributes = detail::AttributesOf(target.host, target.fileStat);
        if ((attributes & kFileAttributeReadOnly) != 0) {
            detail::SetAttributesOf(target.host, target.fileStat,
                                    attributes & ~kFileAttributeReadOnly);
        }
    }
    if (const uint32_t code = detail::CheckResolvedFileAccess(full, target, FileAccess::kDelete)) {
        return Fail(code);
    }
    if (!target.exists) {
        return Fail(target.error != kErrorSuccess ? target.error : kErrorFileNotFound);
    }
    const uint32_t attributes = detail::AttributesOf(target.host, target.fileStat);
    if ((attributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) {
        return Fail(kErrorAccessDenied);
    }
    const struct stat parentBefore = ParentStat(target.host);
    if (::unlink(target.host.c_str()) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    NoteRemoved(target.host, target.fileStat, parentBefore);
    NoteFileDeleted(full);
    CountMachineChange();
    return true;
}

}  // namespace

bool CopyFile(std::string_view existing, std::string_view newName, bool failIfExists) {
    uint32_t ignored = 0;
    return CopyFile(existing, newName, failIfExists, &ignored);
}

bool CopyFile(std::string_view existing, std::string_view newName, bool failIfExists,
              uint32_t* placedAttributes, const std::function<void()>& beforeWrite) {
    const detail::HoldsReadOnce holds;
    // The source's access list and attribute bits are read from one listing of its names.
    const AttributeStore::ListOnce listed;
    const std::string fromFull = FullPath(existing);
    const std::string toFull = FullPath(newName);
    ResolvedPath from;
    if (!ResolveAllowed(fromFull, FileAccess::kRead, &from)) {
        return false;
    }
    if (S_ISDIR(from.fileStat.st_mode)) {
        return Fail(kErrorAccessDenied);
    }
    const ResolvedPath to = PathResolver::ResolveTarget(toFull);
    if (!CheckCreatable(to)) {
        return false;
    }
    if (to.exists && to.host == from.host) {
        return Fail(kErrorSharingViolation);
    }
    if (to.exists) {
        if (failIfExists) {
            return Fail(kErrorFileExists);
        }
        const uint32_t attributes = GetFileAttributes(toFull);
        if ((attributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) {
            return Fail(kErrorAccessDenied);
        }
    }
    if (const uint32_t code = detail::CheckResolvedFileAccess(toFull, to, FileAccess::kWrite)) {
        return Fail(code);
    }
    const struct stat parentBefore = to.hasFolderStat ? to.folderStat : ParentStat(to.host);
    // The copy takes the source's last-write time (from the stat above); access time now, and
    // for a new file the creation time now.
    const uint64_t now = NowAsFileTime();
    const timespec times[2] = {
        ToTimespec(now),
        ToTimespec(FromTimespec(from.fileStat.st_mtim.tv_sec,
                                static_cast<uint32_t>(from.fileStat.st_mtim.tv_nsec)))};
    uint32_t attributes = kFileAttributeArchive;
    bool opened = false;
    if (beforeWrite) {
        beforeWrite();
    }
    const int error = CopyHostFile(
        from.host, from.fileStat, to.host, !to.exists, &opened, [&](int in, int out) {
            ::futimens(out, times);
            if (!to.exists && !BirthTimeIsNow(out, parentBefore.st_dev)) {
                const std::string text = std::to_string(now);
                ::fsetxattr(out, kCreationAttribute, text.data(), text.size(), 0);
            }
            attributes = detail::AttributesOf(from.host, from.fileStat, in);
        });
    if (error != 0) {
        if (opened) {
            std::error_code ignored;
            fs::remove(to.host, ignored);
        }
        Invalidate(to.host);
        // A new target that another program made meanwhile: the error of a copy onto a file
        // that exists.
        return Fail(error == EEXIST ? kErrorFileExists : ErrorFromErrno(error));
    }
    if (to.exists) {
        Invalidate(to.host);
    } else {
        NoteAdded(to.host, parentBefore);
    }
    // A new file already reports the archive bit alone, which is what a source without other
    // bits has; only other bits need storing.
    if ((to.exists || attributes != kFileAttributeArchive) &&
        !SetFileAttributes(toFull, attributes)) {
        attributes = GetFileAttributes(toFull);
    }
    *placedAttributes = attributes;
    return true;
}

bool MoveFile(std::string_view existing, std::string_view newName) {
    return MoveFileEx(existing, newName, kMoveFileCopyAllowed | kMoveFileAnySystem);
}

bool MoveFileEx(std::string_view existing, std::string_view newName, uint32_t flags) {
    if (IsNineX() && (flags & kMoveFileAnySystem) == 0) {
        return Fail(kErrorCallNotImplemented);
    }
    if ((flags & kMoveFileDelayUntilReboot) != 0) {
        if ((flags & kMoveFileCopyAllowed) != 0 || existing.empty()) {
            return Fail(kErrorInvalidParameter);
        }
        return detail::AddPendingFileRename(FullPath(existing),
                                            newName.empty() ? "" : FullPath(newName),
                                            (flags & kMoveFileReplaceExisting) != 0);
    }
    if (newName.empty()) {
        return Fail(kErrorInvalidParameter);
    }
    const std::string fromFull = FullPath(existing);
    const std::string toFull = FullPath(newName);
    ResolvedPath from;
    if (!ResolveExisting(fromFull, &from)) {
        return false;
    }
    const bool isFolder = S_ISDIR(from.fileStat.st_mode);
    const ResolvedPath to = PathResolver::Resolve(toFull);
    if (to.exists && to.host != from.host) {
        if ((flags & kMoveFileReplaceExisting) == 0) {
            return Fail(kErrorAlreadyExists);
        }
        const uint32_t attributes = GetFileAttributes(toFull);
        if (isFolder || (attributes & (kFileAttributeDirectory | kFileAttributeReadOnly)) != 0) {
            return Fail(kErrorAccessDenied);
        }
        if (const uint32_t code = CheckFileAccess(toFull, FileAccess::kDelete)) {
            return Fail(code);
        }
    }
    if (Volume(fromFull) != Volume(toFull) && ((flags & kMoveFileCopyAllowed) == 0 || isFolder)) {
        return Fail(kErrorNotSameDevice);
    }
    if (const uint32_t code = CheckFileAccess(fromFull, FileAccess::kRename)) {
        return Fail(code);
    }
    if (isFolder && IsCurrentOrAbove(from.host)) {
        return Fail(kErrorSharingViolation);
    }
    if (const uint32_t code = CheckFileAccess(toFull, FileAccess::kWrite)) {
        return Fail(code);
    }
    if (!CheckCreatable(to)) {
        return false;
    }
    if (Volume(fromFull) != Volume(toFull)) {
        // Copied and deleted: the copy replaces an existing file, checked above.
        return CopyFile(fromFull, toFull, false) && DeleteFile(fromFull);
    }
    // A change of case only renames the entry to the name as given.
    const std::string target = to.host == from.host
                                   ? std::string(PathResolver::ParentOf(to.host)) + "/" + to.name
                                   : to.host;
    if (target != from.host) {
        // An existing file is replaced in one step, as Windows does.
        if (::rename(from.host.c_str(), target.c_str()) != 0) {
            return Fail(errno == EXDEV ? kErrorNotSameDevice : ErrorFromErrno(errno));
        }
        // NOTE: the move is made; holds that cannot follow it stay on the old names (FileInUse.h)
        // rather than fail a move that happened.
        if (to.exists && to.host != from.host) {
            AttributeStore::Forget(to.host);
            NoteFileDeleted(toFull);
        }
        AttributeStore::Moved(from.host, target);
        Invalidate(from.host);
        Invalidate(target);
        NoteFileRenamed(fromFull, toFull);
        CountMachineChange();
    }
    return true;
}

bool DeleteFile(std::string_view path) {
    return DeletePath(path, false);
}

bool DeleteFileClearingReadOnly(std::string_view path) {
    return DeletePath(path, true);
}

bool FlushFileToDisk(std::string_view path) {
    ResolvedPath resolved;
    if (!ResolveAllowed(FullPath(path), FileAccess::kWrite, &resolved)) {
        return false;
    }
    const int fd = ::open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(ErrorFromErrno(errno));
    }
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    return flushed || Fail(ErrorFromErrno(error));
}

bool CreateDirectory(std::string_view path) {
    const std::string full = FullPath(path);
    const ResolvedPath target = PathResolver::Resolve(full);
    if (target.exists) {
        return Fail(kErrorAlreadyExists);
    }
    if (!CheckCreatable(target)) {
        return false;
    }
    const struct stat parentBefore = ParentStat(target.host);
    if (::mkdir(target.host.c_str(), 0755) != 0) {
        return Fail(errno == EEXIST ? kErrorAlreadyExists : ErrorFromErrno(errno));
    }
    NoteAdded(target.host, parentBefore);
    NameCache::Instance().AddedFolder(target.host);
    CountMachineChange();
    return true;
}

bool RemoveDirectory(std::string_view path) {
    const std::string full = FullPath(path);
    ResolvedPath target;
    if (!ResolveAllowed(full, FileAccess::kDelete, &target)) {
        return false;
    }
    if (!S_ISDIR(target.fileStat.st_mode)) {
        return Fail(kErrorDirectory);
    }
    if (IsCurrentOrAbove(target.host)) {
        return Fail(kErrorSharingViolation);
    }
    if ((GetFileAttributes(full) & kFileAttributeReadOnly) != 0) {
        return Fail(kErrorAccessDenied);
    }
    if (::rmdir(target.host.c_str()) != 0) {
        return Fail(errno == ENOTEMPTY || errno == EEXIST ? kErrorDirNotEmpty
                                                          : ErrorFromErrno(errno));
    }
    ForgetEntry(target.host);
    CountMachineChange();
    return true;
}

uint32_t GetTempFileName(std::string_view folder, std::string_view prefix, uint32_t unique,
                         std::string* tempFileName) {
    std::string base(folder);
    if (base.empty() || !IsSeparator(base.back())) {
        base += '\\';
    }
    const std::string prefix3(prefix.substr(0, std::min<size_t>(prefix.size(), 3)));
    auto nameOf = [&](uint32_t number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", number);
        return base + prefix3 + hex + ".tmp";
    };
    if (unique != 0) {
        *tempFileName = nameOf(unique & 0xFFFF);
        return unique & 0xFFFF;
    }
    const ResolvedPath dir = PathResolver::Resolve(FullPath(folder));
    if (!dir.exists || !S_ISDIR(dir.fileStat.st_mode)) {
        SetLastError(kErrorDirectory);
        return 0;
    }
    uint32_t number = static_cast<uint32_t>(Clock::TickCount() & 0xFFFF);
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        if (number == 0) {
            number = 1;
        }
        const std::string name = nameOf(number);
        const std::string host = PathResolver::Resolve(FullPath(name), false).host;
        const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            Invalidate(host);
            CountMachineChange();
            const uint64_t now = NowAsFileTime();
            SetFileTimes(FullPath(name), &now, &now, &now);
            *tempFileName = name;
            return number;
        }
        if (errno != EEXIST) {
            SetLastError(ErrorFromErrno(errno));
            return 0;
        }
        number = (number + 1) & 0xFFFF;
    }
    SetLastError(kErrorFileExists);
    return 0;
}

std::string GetCurrentDirectory() {
    std::lock_guard<std::mutex> guard(CurrentDirectoryMutex());
    return CurrentDirectoryText();
}

bool SetCurrentDirectory(std::string_view path) {
    const std::string full = FullPath(path);
    if (full.empty()) {
        return Fail(kErrorPathNotFound);
    }
    ResolvedPath resolved;
    if (!ResolveExisting(full, &resolved)) {
        return false;
    }
    if (!S_ISDIR(resolved.fileStat.st_mode)) {
        return Fail(kErrorDirectory);
    }
    std::lock_guard<std::mutex> guard(CurrentDirectoryMutex());
    CurrentDirectoryText() = full;
    return true;
}

std::string GetFullPathName(std::string_view path) {
    return FullPath(path);
}

std::string GetShortPathName(std::string_view path) {
    ResolvedPath resolved;
    if (!ResolveExisting(FullPath(path), &resolved)) {
        return "";
    }
    return std::string(path);
}

bool GetFileTimes(std::string_view path, FileTimes* times) {
    ResolvedPath resolved;
    if (!ResolveExisting(FullPath(path), &resolved)) {
        return false;
    }
    struct statx st {};
    if (::statx(AT_FDCWD, resolved.host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    times->lastWrite = FromTimespec(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
    times->lastAccess = FromTimespec(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
    char text[32] = {};
    const ssize_t length =
        ::getxattr(resolved.host.c_str(), kCreationAttribute, text, sizeof text - 1);
    if (length > 0) {
        times->creation = std::strtoull(text, nullptr, 10);
    } else if ((st.stx_mask & STATX_BTIME) != 0) {
        times->creation = FromTimespec(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
    } else {
        times->creation = times->lastWrite;
    }
    return true;
}

bool SetFileTimes(std::string_view path, const uint64_t* creation, const uint64_t* lastAccess,
                  const uint64_t* lastWrite) {
    ResolvedPath resolved;
    if (!ResolveExisting(FullPath(path), &resolved)) {
        return false;
    }
    timespec both[2];
    both[0].tv_sec = 0;
    both[0].tv_nsec = UTIME_OMIT;
    both[1] = both[0];
    if (lastAccess != nullptr) {
        both[0] = ToTimespec(*lastAccess);
    }
    if (lastWrite != nullptr) {
        both[1] = ToTimespec(*lastWrite);
    }
    if ((lastAccess != nullptr || lastWrite != nullptr) &&
        ::utimensat(AT_FDCWD, resolved.host.c_str(), both, 0) != 0) {
        return Fail(ErrorFromErrno(errno));
    }
    if (creation != nullptr) {
        const std::string text = std::to_string(*creation);
        // A host file system without user attributes keeps the birth time it has.
        ::setxattr(resolved.host.c_str(), kCreationAttribute, text.data(), text.size(), 0);
    }
    return true;
}

bool SystemTimeToFileTime(const SystemTime& time, uint64_t* fileTime) {
    static constexpr uint16_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int64_t year = time.year;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const bool valid = fileTime != nullptr && year >= 1601 && year <= 30827 && time.month >= 1 &&
                       time.month <= 12 && time.day >= 1 &&
                       time.day <= kDays[time.month - 1] + (time.month == 2 && leap ? 1 : 0) &&
                       time.hour < 24 && time.minute < 60 && time.second < 60 &&
                       time.milliseconds < 1000;
    if (!valid) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // Days since 1601-01-01 (a proleptic Gregorian count from a year that starts a 400-year cycle).
    const int64_t y = year - 1601;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < time.month; ++m) {
        days += kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    }
    days += time.day - 1;
    const uint64_t ms =
        ((static_cast<uint64_t>(days) * 24 + time.hour) * 60 + time.minute) * 60000ull +
        time.second * 1000ull + time.milliseconds;
    *fileTime = ms * 10000ull;
    return true;
}

uint64_t FileTimeFromUnix(std::time_t seconds) {
    return FromTimespec(seconds, 0);
}

std::time_t UnixFromFileTime(uint64_t fileTime) {
    return ToTimespec(fileTime).tv_sec;
}

}  // namespace platform
