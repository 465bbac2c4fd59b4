/*
 * Implements the LZ functions with handles that stand for host paths, not for open descriptors.
 * LzOpenFile opens or creates the file to prove that it can, closes it at once and records its
 * path; LzCopy looks up both handles and works on the files by path. The handle table is shared by
 * the whole process under one mutex, which is held for a lookup or change but not during file
 * work. LzGetExpandedName needs no handle and leaves the table alone.
 */
#include "platform/LzExpand.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/CompressedFile.h"
#include "platform/FileIo.h"
#include "platform/KillSwitch.h"
#include "platform/LastError.h"
#include "platform/NameCache.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

// `create` fixes the handle's role: true makes it a destination only, false a source only.
struct LzHandle {
    std::string host;
    bool create = false;
};

// The mutex guards both the table and the counter.
struct LzState {
    std::mutex mutex;
    std::map<int32_t, LzHandle> handles;
    int32_t next = 0;
};

LzState& State() {
    static LzState state;
    return state;
}

// The handle's entry; false when it is unknown.
bool FindHandle(int32_t handle, LzHandle* entry) {
    // The entry is copied out under the lock, so the caller can go on without it even if another
    // thread closes the handle.
    LzState& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.handles.find(handle);
    if (it == state.handles.end()) {
        return false;
    }
    *entry = it->second;
    return true;
}

}  // namespace

int32_t LzGetExpandedName(std::string_view source, std::string* expanded) {
    const ResolvedPath resolved = PathResolver::Resolve(GetFullPathName(source));
    if (!resolved.exists) {
        SetLastError(resolved.error != 0 ? resolved.error : kErrorFileNotFound);
        return kLzErrorBadInHandle;
    }
    detail::CompressedFormat format = detail::CompressedFormat::kNone;
    uint32_t error = 0;
    if (!detail::DetectCompressedFormat(resolved.host, &format, &error)) {
        SetLastError(error);
        return kLzErrorBadInHandle;
    }
    // The name is built from the caller's text, not the resolved path, so a relative name stays
    // relative.
    std::string name(source);
    const char missing =
        format == detail::CompressedFormat::kSzdd ? detail::SzddMissingChar(resolved.host) : '\0';
    if (missing != '\0') {
        // Start of the last path part, so a dot in a folder name is not taken for the extension's.
        const size_t nameStart =
            name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1;
        const size_t dot = name.find('.', nameStart);
        // With 'f' stored, "oemsetup.in_" becomes "oemsetup.inf". "a.in" has 4 - 1 - 1 = 2
        // characters after the dot and becomes "a.inf"; with three or more the name stays.
        if (!name.empty() && name.back() == '_' && name.size() > nameStart) {
            name.back() = missing;
        } else if (dot == std::string::npos) {
            name += '.';
            name += missing;
        } else if (name.size() - dot - 1 < 3) {
            name += missing;
        }
    }
    *expanded = name;
    return 1;
}

int32_t LzOpenFile(std::string_view path, LzOpenFileRecord* record, uint32_t style) {
    const std::string full = GetFullPathName(path);
    // Filled in before anything can fail, so the caller sees the full path after a failed open
    // too.
    record->path = full;
    record->error = 0;
    const bool create = (style & kLzOpenCreate) != 0;
    const ResolvedPath resolved = PathResolver::Resolve(full);
    uint32_t error = resolved.error;
    if (error == 0 && !create && !resolved.exists) {
        error = kErrorFileNotFound;
    }
    // Checked here because the host would open a folder for reading without an error.
    if (error == 0 && resolved.exists && S_ISDIR(resolved.fileStat.st_mode)) {
        error = kErrorAccessDenied;
    }
    if (error == 0) {
        const std::string parent(PathResolver::ParentOf(resolved.host));
        // Must come before the open: creating a file changes the parent's times, and the name
        // cache is given the state from before.
        struct stat parentBefore {};
        ::stat(parent.c_str(), &parentBefore);
        const int fd =
            create ? ::open(resolved.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                   : ::open(resolved.host.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = ErrorFromErrno(errno);
        } else {
            ::close(fd);
            // Emptying an existing file is a change as well, but only a new name is reported to
            // the cache.
            if (create) {
                CountMachineChange();
            }
            if (create && !resolved.exists) {
                NameCache::Instance().Added(parent, parentBefore,
                                            PathResolver::NameOf(resolved.host));
            }
        }
    }
    if (error != 0) {
        record->error = error;
        SetLastError(error);
        return kLzErrorBadInHandle;
    }
    LzState& state = State();
    std::lock_guard lock(state.mutex);
    const int32_t handle = state.next++;
    state.handles[handle] = LzHandle{resolved.host, create};
    return handle;
}

int32_t LzCopy(int32_t source, int32_t destination) {
    LzHandle from;
    LzHandle to;
    // The source is checked first, so a call with two bad handles gives -1.
    if (!FindHandle(source, &from) || from.create) {
        return kLzErrorBadInHandle;
    }
    if (!FindHandle(destination, &to) || !to.create) {
        return kLzErrorBadOutHandle;
    }
    detail::CompressedFormat format = detail::CompressedFormat::kNone;
    uint32_t error = 0;
    if (!detail::DetectCompressedFormat(from.host, &format, &error)) {
        SetLastError(error);
        return kLzErrorBadInHandle;
    }
    // Any other format, a cabinet included, is handled as plain bytes from here on.
    if (format != detail::CompressedFormat::kSzdd) {
        format = detail::CompressedFormat::kNone;
    }
    uint64_t size = 0;
    // ExpandFile returns only an error code, so the byte count for the result is fetched here.
    if (!detail::ExpandedSize(from.host, format, &size)) {
        return kLzErrorRead;
    }
    error = detail::ExpandFile(from.host, format, to.host);
    // Invalid data is blamed on the source; every other error counts as a failed write.
    if (error == kErrorInvalidData) {
        return kLzErrorRead;
    }
    if (error != 0) {
        SetLastError(error);
        return kLzErrorWrite;
    }
    return static_cast<int32_t>(size);
}

void LzClose(int32_t handle) {
    LzState& state = State();
    std::lock_guard lock(state.mutex);
    // No descriptor is open, so dropping the entry is all there is to do.
    state.handles.erase(handle);
}

void CloseAllLzHandles() {
    LzState& state = State();
    std::lock_guard lock(state.mutex);
    // The counter is not reset, so a handle kept from before is unknown rather than another
    // file's.
    state.handles.clear();
}

}  // namespace platform
