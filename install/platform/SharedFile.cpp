/*
 * Opens or creates a file, lengthens it if needed and maps it shared, closing the descriptor
 * because the mapping outlives it.
 */
#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void* MapSharedFile(const std::filesystem::path& file, size_t bytes, mode_t mode) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    void* address = MAP_FAILED;
    // Touching mapped pages wholly past the file's end raises SIGBUS, so the length is settled
    // before mmap.
    if (::fstat(fd, &info) == 0 && (info.st_size >= static_cast<off_t>(bytes) ||
                                    ::ftruncate(fd, static_cast<off_t>(bytes)) == 0)) {
        address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    return address == MAP_FAILED ? nullptr : address;
}

}  // namespace platform
