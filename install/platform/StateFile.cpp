#include "platform/StateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileInUse.h"
#include "platform/LastError.h"
#include "platform/Machine.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// An injected failure of a write to the file, as a save gives it; 0 when none applies.
uint32_t InjectedFailure(const fs::path& file) {
    const uint32_t injected = CheckFileAccess(WindowsPath(file.string()), FileAccess::kWrite);
    if (injected == kErrorSuccess) {
        return kErrorSuccess;
    }
    return injected == kErrorDiskFull ? kErrorDiskFull : kErrorInternalError;
}

// write() until all is written, again after a signal; the host's errno or 0.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Writes what the host keeps in memory of a folder's entries to the disk.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace

uint32_t StateFile::ErrorFromHost(int hostError) {
    return hostError == ENOSPC || hostError == EDQUOT ? kErrorDiskFull : kErrorInternalError;
}

bool StateFile::Load(const fs::path& file, std::string* text) {
    text->clear();
    // A plain open and read: the files are read for most calls of the layer (a missing file, the
    // usual case, costs the one failed open).
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            text->clear();
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

uint32_t StateFile::Save(const fs::path& file, std::string_view text) {
    if (const uint32_t injected = InjectedFailure(file); injected != kErrorSuccess) {
        return injected;
    }
    fs::path temp = file;
    temp += ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return ErrorFromHost(errno);
    }
    int error = WriteAll(fd, text);
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return ErrorFromHost(error);
    }
    // NOTE: the rename has made the change; a folder that then fails to flush does not undo it,
    // so the save reports what the file now holds.
    SyncFolder(FolderOf(file));
    return kErrorSuccess;
}

uint32_t StateFile::Remove(const fs::path& file) {
    if (const uint32_t injected = InjectedFailure(file); injected != kErrorSuccess) {
        return injected;
    }
    if (::unlink(file.c_str()) != 0) {
        return errno == ENOENT ? kErrorSuccess : ErrorFromHost(errno);
    }
    SyncFolder(FolderOf(file));
    return kErrorSuccess;
}

}  // namespace platform
