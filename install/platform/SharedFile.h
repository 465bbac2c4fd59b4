// A small file of the machine folder that every process maps into its memory: counters that the
// processes raise and watch without a system call.
//
// May be called from any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>

namespace platform {

// Maps the first `bytes` of the file for reading and writing, shared with every process that maps
// it. A missing file is made with the permission bits `mode`, and a shorter one is extended with
// zeros (by each process that finds it so: the zeros change nothing a process wrote). Null when
// the file cannot be made or mapped; the caller unmaps the address with munmap.
void* MapSharedFile(const std::filesystem::path& file, size_t bytes, mode_t mode);

}  // namespace platform
