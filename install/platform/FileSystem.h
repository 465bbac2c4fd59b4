// Files and folders: attributes and wildcard searches (copying, moving, deleting and folders are
// in FileIo.h).
//
// Windows behaviour reproduced:
// - Attributes: a folder reports FILE_ATTRIBUTE_DIRECTORY (0x10) with its other bits; a file
//   reports the bits set on it: ARCHIVE (0x20) for a file nobody set attributes on (as a new file
//   has), NORMAL (0x80) for a file whose bits were all cleared. SetFileAttributes takes the bits
//   read-only, hidden, system, archive, temporary, offline and not-content-indexed and ignores
//   the others; 0 or NORMAL clears them all. The bits are kept beside the file (AttributeStore.h),
//   since the host has no place for them.
// - A missing file gives error 2 (file not found); a missing drive, folder on the way, or a file
//   used as a folder gives 3 (path not found); a name with <>:"|?* or control characters gives
//   123; an absent computer 53.
// - Searches: FindFirstFile takes a folder and a name pattern whose "*" and "?" match ignoring
//   case ("*" any run of characters, "?" one character; "*.*" matches every name, a pattern
//   ending in "." matches names without an extension, "x.*" also matches "x"). A folder that is
//   not the root of a drive reports the entries "." and ".." first, when the pattern matches
//   them; entries follow in the order of their names ignoring case. Nothing found gives error 2
//   (3 when the folder is missing); FindNextFile past the last entry gives error 18. A search
//   sees the folder as it was when it started (entries deleted since are skipped).
// - A function that succeeds leaves the last error as it was.
//
// All functions may be called from any thread; a search handle is used by one thread at a time.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Machine.h"

namespace platform {

inline constexpr uint32_t kFileAttributeReadOnly = 0x1;
inline constexpr uint32_t kFileAttributeHidden = 0x2;
inline constexpr uint32_t kFileAttributeSystem = 0x4;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
inline constexpr uint32_t kFileAttributeTemporary = 0x100;
inline constexpr uint32_t kFileAttributeOffline = 0x1000;
inline constexpr uint32_t kFileAttributeNotContentIndexed = 0x2000;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// The attributes of a file or folder; kInvalidFileAttributes and the last error when it cannot
// be reached.
uint32_t GetFileAttributes(std::string_view path);
// True when the path names an existing folder (PathIsDirectory); the folder's attribute bits are
// not read.
bool PathIsDirectory(std::string_view path);
// Sets the attributes of an existing file or folder; false and the last error on failure.
bool SetFileAttributes(std::string_view path, uint32_t attributes);

// One entry of a search. Times are FILETIME values: 100-nanosecond units since 1601-01-01 UTC.
struct FindData {
    uint32_t attributes = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
    uint64_t size = 0;
    std::string name;
    // The short (8.3) name; always empty: this machine has no short names.
    std::string alternateName;
};

using FindHandle = intptr_t;
inline constexpr FindHandle kInvalidFindHandle = -1;

// Starts a search and fills *data with the first entry; kInvalidFindHandle and the last error
// (2, 3, 123, 87 for a null data) when nothing is found, *data untouched.
FindHandle FindFirstFile(std::string_view pattern, FindData* data);
// The next entry; false with error 18 after the last one, error 6 for an unknown handle, *data
// untouched.
bool FindNextFile(FindHandle handle, FindData* data);
// Ends a search; false with error 6 for an unknown handle.
bool FindClose(FindHandle handle);
// Ends every open search (part of the layer's reset for tests).
void CloseAllFindHandles();

namespace detail {
// GetFileAttributes of an existing entry that the caller has resolved already: its host path
// and stat, and, when not -1, an open descriptor of it.
uint32_t AttributesOf(const std::string& host, const struct stat& fileStat, int fd = -1);
// SetFileAttributes of an existing entry that the caller has resolved already.
bool SetAttributesOf(const std::string& host, const struct stat& fileStat, uint32_t attributes);
}  // namespace detail

}  // namespace platform
