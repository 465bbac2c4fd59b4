// An exclusive lock between processes (and threads) held for the life of the object: flock on a
// lock file of the machine folder, opened anew by each object so that two objects of one process
// exclude each other as well. Not re-entrant: a thread that already holds the lock and takes it
// again waits for ever.
#pragma once

#include <filesystem>

namespace platform {

class FolderLock {
  public:
    // Creates the lock file (and its folder) when missing, then waits for the lock.
    explicit FolderLock(const std::filesystem::path& lockFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool Ok() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace platform
