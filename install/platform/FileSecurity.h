// Access lists of files and folders (SetFileSecurity, GetFileSecurity).
//
// On NTFS every file carries a security descriptor whose access list decides who may open it:
// SetFileSecurity with DACL_SECURITY_INFORMATION replaces the list, GetFileSecurity reads it,
// and an open that asks for rights the caller's token is not granted fails with 5.
//
// Here a file has no list until one is set (everyone may then open it, as the host's own
// permissions allow). A list set is kept beside the file like its attributes (AttributeStore.h)
// and follows it through renames. The file functions of the layer check it through
// CheckFileAccess (FileInUse.h): reading needs FILE_READ_DATA, writing FILE_WRITE_DATA,
// deleting and renaming DELETE, against the calling thread's token (Security.h, so a thread
// impersonating a user who is no administrator is refused). Code that opens a file itself asks
// CheckFileSecurity first. Generic rights in the list's entries are mapped to the file rights.
// Errors: 2 (3) for a file (folder) that does not exist, 87 for a null list.
//
// All functions may be called from any thread.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Security.h"

namespace platform {

inline constexpr uint32_t kFileReadData = 0x0001;
inline constexpr uint32_t kFileWriteData = 0x0002;
inline constexpr uint32_t kFileAllAccess = 0x001F01FF;

// Replaces the file's access list; false with the last error.
bool SetFileSecurity(std::string_view path, const Acl* dacl);
// The file's access list; false with the last error, and 1168 (not found) when the file has
// none set.
bool GetFileSecurity(std::string_view path, Acl* dacl);
// Drops the file's access list (tests, and the layer's own clean-ups).
bool RemoveFileSecurity(std::string_view path);
// 0 when the calling thread's token is granted the desired file rights on the path (or the
// path has no list or does not exist), else 5.
uint32_t CheckFileSecurity(std::string_view path, uint32_t desired);

namespace detail {
// CheckFileSecurity of a path the caller has resolved already: its host path (empty when it
// cannot be mapped) and its stat, null when the path does not exist.
uint32_t CheckHostFileSecurity(const std::string& host, const struct stat* fileStat,
                               uint32_t desired);
}  // namespace detail

}  // namespace platform
