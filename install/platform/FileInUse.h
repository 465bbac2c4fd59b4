// Files in use by other programs, and scripted file-system failures, for tests and the machine
// tool.
//
// On Windows a file that another program holds open, or a program or library that is running,
// cannot be changed at will: the file functions fail with 32 (sharing violation), 33 (lock
// violation) or 5 (access denied), depending on how the file is held. A running program or a
// loaded library can still be renamed, and the other program's hold follows it to the new name.
//
// A mark says which file is held and which code each kind of access then gets (0: the access is
// allowed). Marks live in the machine folder, so every process on the machine sees them, and
// match the file's path ignoring case. The file functions ask CheckFileAccess before they act
// and report renames and deletions afterwards (NoteFileRenamed, NoteFileDeleted), so that a mark
// follows its file to a new name and ends with it; a reboot (Reboot.h) drops every mark, as
// every program ends.
//
// Injected failures are for the orders of failure that no real hold produces: after `skip`
// accesses of a kind to the paths that match a pattern, the next `times` accesses fail with a
// given code. They belong to the process and to the machine folder they were made on.
//
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/PathResolver.h"

namespace platform {

// The codes that the file functions give for each access to a held file; 0 allows the access.
struct FileUse {
    uint32_t read = 0;    // CopyFile from it
    uint32_t write = 0;   // CopyFile over it
    uint32_t remove = 0;  // DeleteFile, or MoveFileEx replacing it
    uint32_t rename = 0;  // MoveFile of the file itself (0: the mark follows the file)
    bool operator==(const FileUse&) const = default;
};

// A running program or a loaded library: it can be read and renamed, not written (32) nor
// deleted (5).
inline constexpr FileUse kUseLoadedImage{0, 32, 5, 0};
// A file open without sharing: every access fails with 32.
inline constexpr FileUse kUseOpenExclusive{32, 32, 32, 32};
// A file open with a range locked: writes fail with 33; it cannot be deleted or renamed (32).
inline constexpr FileUse kUseLocked{0, 33, 32, 32};

// Marks an existing file as held by another program (replacing an earlier mark of it). False
// with 2 or 3 when the file does not exist, 112 or 1359 when the marks could not be written (see
// StateFile.h; the marks stay as they were).
bool MarkFileInUse(std::string_view path, const FileUse& use);
// Ends the hold on a file. False when it was not marked (the last error untouched), or with 112
// or 1359 when the marks could not be written.
bool ClearFileInUse(std::string_view path);
// The hold on a file, if any.
bool IsFileInUse(std::string_view path, FileUse* use = nullptr);
// True when a marked file lies in the folder or below it.
bool IsFolderInUse(std::string_view folder);
// Drops every mark of the machine folder. False with 112 or 1359 when they could not be dropped.
bool ClearAllFilesInUse();

// The kinds of access that an injected failure hits.
enum class FileAccess {
    kRead,    // CopyFile from the path
    kWrite,   // CopyFile or MoveFile(Ex) onto the path, FlushFileToDisk of it
    kDelete,  // DeleteFile, RemoveDirectory, or MoveFileEx replacing the path
    kRename,  // MoveFile(Ex) of the path itself
};

// Lets `skip` accesses of a kind to the paths matching `pattern` pass, then makes the next
// `times` fail with `error`. The pattern is a Windows path whose last component may hold the
// wildcards * and ? (matched ignoring case). A call meets an injected failure where it checks
// the holds of that kind, after it found the paths it needs, and only when no hold refuses.
void InjectFileError(std::string_view pattern, FileAccess access, uint32_t error, int times = 1,
                     int skip = 0);
// Forgets every injected failure.
void ClearInjectedFileErrors();

// The check that a file function makes before it touches a path: 0 when the access is free,
// else the code to fail with: 5 when the file's access list refuses the calling thread
// (FileSecurity.h), the hold's code, else an injected failure of that kind (which the
// check consumes). A path without a hold and without an injection is free whether it exists or
// not.
uint32_t CheckFileAccess(std::string_view path, FileAccess access);
// After a file function renamed a file or folder: the holds on it (and below it) follow. 0, or
// 112 / 1359 when the marks could not be written (the holds then stay on the old name).
uint32_t NoteFileRenamed(std::string_view from, std::string_view to);
// After a file function deleted a file: its hold ends. 0, or 112 / 1359 as above.
uint32_t NoteFileDeleted(std::string_view path);

namespace detail {
// CheckFileAccess of a path that the caller has resolved already (PathResolver::Resolve with
// its stat), so that a file function resolves each path once.
uint32_t CheckResolvedFileAccess(std::string_view path, const ResolvedPath& resolved,
                                 FileAccess access);

// While one lives, the checks of its thread read the holds once, for a file function that checks
// several paths in one call (a copy: its source and its target) or checks a path and then ends or
// moves its hold (a deletion): when that read found no hold, NoteFileDeleted and NoteFileRenamed
// have none to end or move.
class HoldsReadOnce {
  public:
    HoldsReadOnce();
    ~HoldsReadOnce();
    HoldsReadOnce(const HoldsReadOnce&) = delete;
    HoldsReadOnce& operator=(const HoldsReadOnce&) = delete;
};
}  // namespace detail

}  // namespace platform
