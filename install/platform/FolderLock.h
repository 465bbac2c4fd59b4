// A lock between processes (and threads) held for the life of the object: flock on a lock file
// of the machine folder, opened anew by each object so that two objects of one process exclude
// each other as well. Not re-entrant: a thread that already holds the lock exclusively and takes
// it again waits for ever.
//
// Exclusive locks guard a state file while it is read, changed and written (StateFile.h). Shared
// locks mark an object as open: each open handle of a service or kernel object holds the
// object's file shared, and a try for the exclusive lock tells whether any process still does.
#pragma once

#include <filesystem>

namespace platform {

class FolderLock {
  public:
    enum class Mode {
        kExclusive,        // waits for the lock
        kShared,           // waits for the lock, shared with other shared holders
        kExclusiveIfFree,  // takes the lock only when no one holds it (else Busy)
    };

    // Opens the lock file, creating it (and its folder) when missing unless `create` is false,
    // then takes the lock; a wait interrupted by a signal goes on waiting.
    explicit FolderLock(const std::filesystem::path& lockFile, Mode mode = Mode::kExclusive,
                        bool create = true);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True while the lock is held.
    bool Ok() const { return fd_ >= 0; }
    // kExclusiveIfFree only: another holder has the lock.
    bool Busy() const { return busy_; }
    // Why the lock is not held: the host's errno (ENOENT for a missing file that was not to be
    // created); 0 when it is held or Busy.
    int HostError() const { return hostError_; }

    // Turns the held lock into a shared one. False (and the lock is no longer held) when the
    // host refused.
    bool Share();

  private:
    void Release();

    int fd_ = -1;
    bool busy_ = false;
    int hostError_ = 0;
};

}  // namespace platform
