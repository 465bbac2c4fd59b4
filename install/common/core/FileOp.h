// FileOp: the file-system operations that install and uninstall steps stand on.
//
// A class of static operations over Windows paths held as PathObjects; it is never instantiated.
// Runs on the caller's thread. Failures are reported by the result; operations that say so write
// one debug-log line.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "core/SortedList.h"

class FileOp {
  public:
    FileOp() = delete;

    // True when the path has a name part and the file system reports attributes for its full
    // path; a folder of that name counts as existing. A path without a name part (a folder given
    // as directory part only) gives false. Writes no log line.
    static bool FileExists(const PathObject& path);

    // Flags of Copy (and of IsCopyNeeded, CopyOnReboot).
    // Copy only when the versions differ (or the destination is missing).
    static constexpr int kCopyIfVersionDiffers = 0x1;
    // Copy only when the last-write times differ (or the destination is missing).
    static constexpr int kCopyIfTimeDiffers = 0x2;
    // A sharing violation (32) on the destination counts as "in use", like a lock violation (33).
    static constexpr int kCopySharingMeansInUse = 0x4;
    // Before replacing a destination in use, test again with version and time, and leave it
    // alone when no copy is needed.
    static constexpr int kCopyRetestWhenInUse = 0x8;

    // Flags of RemoveFile (and of Remove for files). Callers pass 0.
    // Fail at once when the file cannot be deleted.
    static constexpr int kRemoveFailAtOnce = 0x1;
    // Do not try to delete now: treat the file as in use at once.
    static constexpr int kRemoveDeferAtOnce = 0x2;

    // False when the path has no directory part. With create, first MakePath (false when that
    // fails). Then true when the directory part exists as a folder. Only the directory part is
    // tested.
    static bool DirExists(const PathObject& path, bool create);
    // -1, 0 or 1 as the last-write time of a is older than, equal to or newer than b's. A file
    // whose time cannot be read logs "FileOp::IsNewerTime: could not get file time for <path>"
    // and makes the result 0.
    static int IsNewerTime(const PathObject& a, const PathObject& b);
    // The "FileVersion" text of the file's version resource, for its first translation, with
    // every "," turned into "." ("5, 1, 2600, 0" gives "5. 1. 2600. 0"). Empty when the path has
    // no name part, the file has no version resource or a query fails.
    static CStdStr GetFileVersion(const PathObject& path);
    // 1, -1 or 0 as a's version is higher than, lower than or equal to b's: the texts are cut at
    // "." and compared part by part as decimal numbers; a version with further parts wins over
    // its prefix, and a file without a version loses against one with a version.
    static int IsNewerVersion(const PathObject& a, const PathObject& b);
    // True when the flags ask for no comparison (neither bit 0 nor 1), the destination is
    // missing, or a comparison that the flags ask for finds a difference (an older source
    // counts too).
    static bool IsCopyNeeded(const PathObject& source, const PathObject& destination, int flags);

    // get_temp_name in the temporary folder.
    static PathObject MakeTempFileName();
    // Creates every missing folder of the path's directory part; false, logged, when a folder
    // cannot be switched to or created, or the path holds a ",". The process's current directory
    // is switched while it works and restored at the end.
    static bool MakePath(const PathObject& path);

    // Copies one file when IsCopyNeeded says so. A destination in use (33, or 32 with
    // kCopySharingMeansInUse) is moved aside under a temporary name and the copy made again; when
    // that fails, the copy goes to a temporary name that replaces the destination at the next
    // start of Windows (the reboot flag is raised). The destination's file is never lost: moved
    // aside, it is moved back when the copy fails, and it is removed (or deferred) only after the
    // new file is in place. False, logged, when no way works.
    static bool Copy(const PathObject& source, const PathObject& destination, int flags);

    // Removes one file now. False when it does not exist (2 or 3), or with kRemoveFailAtOnce when
    // it cannot be deleted. A file that cannot be deleted (or with kRemoveDeferAtOnce) goes to
    // the zombie list while removal is deferred (true), else is scheduled for deletion at the
    // next start (the result of replaceOnReboot). The read-only attribute is cleared first.
    static bool RemoveFile(const PathObject& path, int flags);
    // A path with a name part: RemoveFile. A folder (directory part only): deleteDir. Neither:
    // logs "FileOp::Remove: nothin' from nothin' leaves nothin'!" and returns false.
    static bool Remove(const PathObject& path, int flags);
    // Tries again to remove everything in the zombie list, which is emptied first; with
    // keepDeferring false, deferral is off meanwhile, so that what still cannot be removed is
    // scheduled for the next start. Entries are removed contents first, so that a folder comes
    // after what it holds. True when the zombie list is empty afterwards.
    static bool RemoveZombieFiles(bool keepDeferring);
    // True when the zombie list holds an equal path.
    static bool IsZombie(const PathObject& path);

    // The deferred-removal switch: while on, what cannot be removed goes to the zombie list
    // instead of being scheduled for the next start of Windows. Off at load.
    static void SetDeferredRemoval(bool on);
    static bool IsRemovalDeferred();
    // The zombie list, in ascending order of PathObject::Compare, without duplicates.
    static const SortedList<PathObject>& GetZombieList();

    // Schedules, for the next start of Windows, the move of source over destination, or the
    // deletion of source when destination is empty. On Windows NT it is the system's delayed
    // move; on Windows 9x a WinInit.INI line (addToWinInitList) for a file, or a line of the
    // reboot batch (addToRebootBatFile) for a folder given with a trailing "\". Raises the
    // reboot flag. False for an empty source, and when Windows NT refuses the delayed move
    // (logged with its code).
    static bool replaceOnReboot(const CStdStr& source, const CStdStr& destination = CStdStr());
    // When IsCopyNeeded, copies the source to a new temporary name in the destination's folder
    // and schedules it to replace the destination at the next start. False, logged, when the
    // copy or the scheduling fails.
    static bool CopyOnReboot(const PathObject& source, const PathObject& destination, int flags);

    // Returns the zombie list, the deferred-removal switch, the WinInit.INI rename list
    // (RebootList.h) and the reboot flag to their state at load.
    static void ResetForTests();
};

// A new unique file in the directory part of the path ("tmpXXXX.tmp", created empty by
// Windows). On failure logs "get_temp_name: GetTempFileName in directory <dir> failed with code
// <code>" and returns an empty path.
PathObject get_temp_name(const PathObject& path);
// 2 when the folder (directory part) holds no entry besides "." and "..", 1 when every entry is
// in the zombie list (a sub-folder as a folder path), 0 when some entry is not.
int isDirPrettyMuchEmpty(const PathObject& folder);
// Removes the folder (directory part) now, or defers it: with deferral off, a folder that
// cannot be removed is scheduled for removal at the next start; with it on, a folder that holds
// nothing but zombies joins the zombie list, an empty one is removed, and one with other entries
// is left (logged). Always true.
bool deleteDir(const PathObject& folder);
// Removes a folder that holds nothing but zombie-listed entries and, when recursive, sub-folders
// that can be emptied the same way. False when something blocks it, or when the path is not a
// folder (logged).
bool RemoveEmptyDir(const PathObject& folder, bool recursive);
// Removes a folder with everything in it (failures are not looked at). False, logged, only when
// the path is not a folder.
bool WipeOutDirectory(const PathObject& folder);
