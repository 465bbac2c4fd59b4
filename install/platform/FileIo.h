// Files and folders beyond attributes and searches (FileSystem.h): copy, move (also delayed until
// the next start), delete, create and remove folders, temporary names, the current directory,
// file times and short names, as the Windows file functions give them.
//
// Paths are Windows paths (see HostPath): a relative path is taken against the process's current
// directory, "/" counts as "\". Each function sets the last error on failure, with the codes
// Windows gives: 2 file not found, 3 path not found (a folder on the way is missing), 5 access
// denied (a read-only file, a folder where a file is expected), 32 sharing violation and 33 lock
// violation (a file held by another program, FileInUse.h), 80 file exists (CopyFile with
// failIfExists), 183 already exists, 17 not the same device, 87 invalid parameter, 120 not
// implemented (MoveFileEx on a Windows 9x profile), 123 invalid name, 145 folder not empty, 267
// not a folder. A function that succeeds leaves the last error as it was.
//
// The read-only attribute (GetFileAttributes) is enforced, although the process runs with the
// rights to ignore it: a read-only file cannot be deleted, copied over or replaced by a move, nor
// a read-only folder removed (5). Files held by another program (FileInUse.h) refuse what their
// hold refuses: a running program or loaded library cannot be deleted (5) or written (32) but
// can be renamed, and its hold follows it to the new name.
//
// Delayed moves and deletions (kMoveFileDelayUntilReboot) are recorded as Windows records them
// and carried out by RebootMachine (Reboot.h).
//
// All functions may be called from any thread. The current directory is process-wide; the
// other functions of the layer take full paths.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Copies a file with its contents, attributes and last-write time; the copy's creation and
// last-access times are now. Over an existing file unless failIfExists (then 80). Copying a
// file onto itself fails with 32. A failed copy leaves no partial destination.
bool CopyFile(std::string_view existing, std::string_view newName, bool failIfExists);
// The same, also giving the attributes the copy was given (the source's, with the archive bit),
// which spares the caller a look-up of the new file. `attributes` is left alone on failure. A
// beforeWrite given is called once every check has passed, right before the new file is opened
// for writing (a caller that keeps a record of what it makes notes the file there; a copy that is
// refused calls it not).
bool CopyFile(std::string_view existing, std::string_view newName, bool failIfExists,
              uint32_t* attributes, const std::function<void()>& beforeWrite = nullptr);

// Renames or moves a file or folder; the new name keeps the case given. An existing new name
// gives 183, but a rename that changes only the case of the same entry is done. Between drives a
// file is copied and deleted; a folder fails with 17.
bool MoveFile(std::string_view existing, std::string_view newName);

// Deletes a file; a folder gives 5.
bool DeleteFile(std::string_view path);
// The same after taking off the read-only bit, as SetFileAttributes without it and then
// DeleteFile would, with one look-up of the path (an extension of this layer): the bit is taken
// off whether or not the deletion then succeeds.
bool DeleteFileClearingReadOnly(std::string_view path);

// Creates one folder (not its parents): 183 when the name exists, 3 when its folder is missing.
bool CreateDirectory(std::string_view path);
// Removes an empty folder: 145 when it is not empty, 267 for a file, 32 for the process's
// current directory.
bool RemoveDirectory(std::string_view path);

// Writes what the host still keeps in memory of a file's contents, or of a folder's entries, to
// the disk, as FlushFileBuffers does. To replace a file so that a power loss leaves the old or
// the whole new one, flush the new file before renaming it over the old and its folder after.
// False with the last error: 2 or 3 when the path does not exist, the host's code when the data
// could not be written (an injected failure of writing to the path, FileInUse.h, stands for it).
bool FlushFileToDisk(std::string_view path);

inline constexpr uint32_t kMoveFileReplaceExisting = 0x1;
inline constexpr uint32_t kMoveFileCopyAllowed = 0x2;
inline constexpr uint32_t kMoveFileDelayUntilReboot = 0x4;
inline constexpr uint32_t kMoveFileWriteThrough = 0x8;

// MoveFile with flags. kMoveFileReplaceExisting replaces an existing file (not a
// folder; a read-only or held file refuses). Between drives only with kMoveFileCopyAllowed
// (else 17), and only files. kMoveFileDelayUntilReboot records the move for the next start
// instead (an empty newName records a deletion) and checks nothing but the names; with
// kMoveFileCopyAllowed it fails with 87. An empty newName without the delay fails with 87. On a
// Windows 9x profile every call fails with 120, as that system lacks the function.
bool MoveFileEx(std::string_view existing, std::string_view newName, uint32_t flags);

// A temporary file name in a folder: the folder, "\" when it does not end in one, up to three
// characters of the prefix, the number in upper-case hexadecimal and ".tmp". With unique 0 a
// free number is chosen from the clock and the file is created empty (so the name stays
// reserved); otherwise the name of `unique` is given and nothing is created. Returns the number,
// or 0 with the last error set (267 when the folder does not exist or is a file).
uint32_t GetTempFileName(std::string_view folder, std::string_view prefix, uint32_t unique,
                         std::string* tempFileName);

// The process's current directory as a full Windows path, without a trailing backslash but for
// a drive root (C:\). At start it is the host's working directory (\home\user\...).
std::string GetCurrentDirectory();
// Makes an existing folder current: 2 or 3 when it is missing, 267 for a file. A relative path
// is taken against the current directory.
bool SetCurrentDirectory(std::string_view path);
// The full path of a path: a relative path joined to the current directory, "." and ".."
// folded (never above the root), "/" made "\". A path rooted without a drive (\tmp\x) is a host
// path and stays as it is; a drive without a backslash (C:x) is taken from the drive's root
// unless the current directory is on that drive.
std::string GetFullPathName(std::string_view path);

// The short (8.3) form of a path. Short names are not kept, so the path is returned as given;
// empty with 2 or 3 when it does not exist.
std::string GetShortPathName(std::string_view path);

// Windows file times: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileTimes {
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// The three times of a file or folder; only the path must exist (an open for attributes only,
// which another program's use of the file never blocks).
bool GetFileTimes(std::string_view path, FileTimes* times);
// Sets the times given (nullptr leaves that time as it is).
bool SetFileTimes(std::string_view path, const uint64_t* creation, const uint64_t* lastAccess,
                  const uint64_t* lastWrite);

// SYSTEMTIME (day of week not used).
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// SystemTimeToFileTime: the 100-nanosecond units since 1601-01-01 of a date from 1601 to 30827;
// a field out of its range (month 0, 31 February, hour 24, ...) fails with 87 and leaves
// *fileTime untouched.
bool SystemTimeToFileTime(const SystemTime& time, uint64_t* fileTime);

// Conversions between Windows file times and seconds since 1970 (whole seconds, rounded down).
uint64_t FileTimeFromUnix(std::time_t seconds);
std::time_t UnixFromFileTime(uint64_t fileTime);

}  // namespace platform
