/*
 * Opens a lock file and holds a flock on it through one descriptor; fd_ >= 0 alone means that the
 * lock is held. A failed lock closes the descriptor and sets fd_ back to -1, so the destructor's
 * Release finds nothing to close twice.
 */
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// flock, again when a signal interrupts the wait; the host's errno or 0.
int Flock(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& lockFile, Mode mode, bool create) {
    if (create) {
        std::error_code error;
        // A failure here is not kept, because the open below then fails too and its errno says
        // why.
        std::filesystem::create_directories(lockFile.parent_path(), error);
    }
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd_ < 0) {
        hostError_ = errno;
        return;
    }
    int operation = LOCK_EX;
    if (mode == Mode::kShared) {
        operation = LOCK_SH;
    } else if (mode == Mode::kExclusiveIfFree) {
        operation = LOCK_EX | LOCK_NB;
    }
    if (const int error = Flock(fd_, operation); error != 0) {
        // With LOCK_NB a lock held elsewhere gives EWOULDBLOCK, which is an answer and no host
        // error: busy_ true, hostError_ 0.
        busy_ = error == EWOULDBLOCK;
        hostError_ = busy_ ? 0 : error;
        ::close(fd_);
        fd_ = -1;
    }
}

FolderLock::~FolderLock() {
    Release();
}

bool FolderLock::Share() {
    if (fd_ < 0) {
        return false;
    }
    // flock need not convert in one step, so another process may take the lock in between.
    if (const int error = Flock(fd_, LOCK_SH); error != 0) {
        hostError_ = error;
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

void FolderLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
