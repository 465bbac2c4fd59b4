/*
 * Copies and removes files and folders, including files in use, by falling back in steps: act now,
 * remember for later, or schedule for the next start. Copy renames a locked destination out of the
 * way; RemoveFile and deleteDir fill the process-wide zombie list while deferral is on and
 * otherwise turn to replaceOnReboot. RemoveZombieFiles later sends the listed entries through
 * Remove again. The path alone tells Remove what it has: with a name part it is handled as a file,
 * with just a directory part as a folder.
 */
#include "core/FileOp.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/RebootFlag.h"
#include "core/RebootList.h"
#include "core/Tokenizer.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/PeVersion.h"
#include "platform/SystemFolders.h"
#include "platform/TestReset.h"

bool FileOp::FileExists(const PathObject& path) {
    if (!path.HasName()) {
        return false;
    }
    // The directory bit is not looked at, so a folder whose path is given with a name part counts
    // as existing too.
    return platform::GetFileAttributes(path.GetFullPath()) != platform::kInvalidFileAttributes;
}

// ---- Process-wide state ----

namespace {

struct FileOpState {
    SortedList<PathObject> zombies{SortedList<PathObject>::kNoDuplicates};
    // While true, a removal that cannot be done now goes to the zombie list and raises no reboot
    // flag.
    bool deferRemoval = false;
};

// Built on first use, so it does not depend on the order in which static objects are set up. The
// second static exists for its initialiser alone, which registers the test reset once.
FileOpState& State() {
    static FileOpState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&FileOp::ResetForTests);
    return state;
}

// The longest short path taken for a WinInit.INI line; longer ones are written as given.
constexpr size_t kMaxShortPath = 250;

// The short (8.3) form of a path, or the path itself when it has none or a longer one.
CStdStr ShortPath(const CStdStr& path) {
    const std::string shortPath = platform::GetShortPathName(path);
    // Windows has no short form for a path that does not exist, such as a destination still to be
    // created; the long text is then kept.
    if (shortPath.empty() || shortPath.size() > kMaxShortPath) {
        return path;
    }
    return CStdStr(shortPath);
}

// A folder of the system (the temporary folder, the Windows folder) as a path in normal form,
// as SystemPath gives it. Taken from the platform: SystemPath builds on FileOp, not the reverse.
PathObject SystemFolder(const std::string& folder) {
    PathObject path;
    path.SetDir(CStdStr(folder));
    return path;
}

// Windows' CompareFileTime.
int CompareTimes(uint64_t a, uint64_t b) {
    if (a < b) {
        return -1;
    }
    return a > b ? 1 : 0;
}

// The directory part followed by "\*.*": every entry of the folder.
PathObject EveryEntryOf(const PathObject& folder) {
    PathObject pattern;
    pattern.SetDir(folder.GetDir());
    // "*.*" also matches names without a dot, so no entry is missed.
    pattern.SetName("*.*");
    return pattern;
}

// The path of the finder's current entry; a sub-folder as a folder path (name moved into the
// directory part).
PathObject EntryPath(const FileFinder& finder) {
    PathObject entry = finder.GetPath();
    // Remove and the zombie list tell folders from files by the missing name part. Left in the
    // finder's form, a sub-folder would be treated as a file and not be recognised as a listed
    // folder.
    if ((finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
        PathObject folder;
        folder.SetDir(entry.GetFullPath());
        return folder;
    }
    return entry;
}

// A version text cut at "." (an empty text has no part).
std::vector<CStdStr> VersionParts(const CStdStr& version) {
    std::vector<CStdStr> parts;
    Tokenizer(version.c_str(), '.', 0).GetAllTokens(parts);
    return parts;
}

// A version part as a decimal number: leading white space skipped, reading stops at the first
// non-digit.
long long PartValue(const CStdStr& part) {
    // A part without leading digits gives 0, so "1.b" compares equal to "1.0".
    return std::strtoll(part.c_str(), nullptr, 10);
}

}  // namespace

// ---- Tests and information ----

bool FileOp::DirExists(const PathObject& path, bool create) {
    // Only the directory part is tested; a name part is ignored.
    if (!path.HasDir()) {
        return false;
    }
    if (create && !MakePath(path)) {
        return false;
    }
    return platform::PathIsDirectory(path.GetDir());
}

// Gives 1 when a was written later than b, -1 when earlier and 0 when equal. An unreadable time
// also gives 0, so IsCopyNeeded sees no difference in time then.
int FileOp::IsNewerTime(const PathObject& a, const PathObject& b) {
    platform::FileTimes timesA;
    platform::FileTimes timesB;
    bool readable = true;
    // The loop goes on after a failure so that the log names both files when neither can be read.
    for (const auto& [path, times] : {std::pair{&a, &timesA}, std::pair{&b, &timesB}}) {
        if (!platform::GetFileTimes(path->GetFullPath(), times)) {
            GetDebugLog() << "FileOp::IsNewerTime: could not get file time for "
                          << path->GetFullPath() << std::endl;
            readable = false;
        }
    }
    return readable ? CompareTimes(timesA.lastWrite, timesB.lastWrite) : 0;
}

// Reads the version text of the first language listed in the file's version resource. A file
// without a name part, a version resource, a translation entry or the text itself gives an empty
// result, which IsNewerVersion treats as a version with no parts.
CStdStr FileOp::GetFileVersion(const PathObject& path) {
    if (!path.HasName()) {
        return CStdStr();
    }
    platform::PeVersion version;
    if (!version.Load(path.GetFullPath())) {
        return CStdStr();
    }
    std::vector<uint8_t> translation;
    if (!version.Query("\\VarFileInfo\\Translation", &translation) || translation.size() < 4) {
        return CStdStr();
    }
    // Both numbers are stored low byte first. The bytes 09 04 B0 04 give language 0x0409 and code
    // page 0x04B0, and so the block name "040904b0".
    const unsigned long language = translation[0] | (translation[1] << 8);
    const unsigned long codePage = translation[2] | (translation[3] << 8);
    CStdStr subBlock;
    subBlock.Format("\\StringFileInfo\\%08lx\\FileVersion", (language << 16) | codePage);
    std::string text;
    if (!version.QueryText(subBlock, &text)) {
        return CStdStr();
    }
    CStdStr result(text);
    // Version texts such as "1, 2, 0, 5" become "1. 2. 0. 5"; the spaces left over do no harm
    // because PartValue skips them.
    result.Replace(",", ".");
    return result;
}

// Compares part by part as numbers, and the first difference decides. When all shared parts are
// equal the longer version is newer: "1.2.0" against "1.2" gives 1. Two files without a version
// are equal, and one without is older than one with.
int FileOp::IsNewerVersion(const PathObject& a, const PathObject& b) {
    const std::vector<CStdStr> partsA = VersionParts(GetFileVersion(a));
    const std::vector<CStdStr> partsB = VersionParts(GetFileVersion(b));
    for (size_t i = 0; i < partsA.size(); ++i) {
        if (i >= partsB.size()) {
            return 1;
        }
        const long long valueA = PartValue(partsA[i]);
        const long long valueB = PartValue(partsB[i]);
        if (valueA != valueB) {
            return valueA > valueB ? 1 : -1;
        }
    }
    return partsB.size() > partsA.size() ? -1 : 0;
}

// With neither condition flag set the copy is unconditional. With both set, one difference is
// enough, and an older source counts as much as a newer one, because the results are only tested
// against 0.
bool FileOp::IsCopyNeeded(const PathObject& source, const PathObject& destination, int flags) {
    if ((flags & (kCopyIfVersionDiffers | kCopyIfTimeDiffers)) == 0) {
        return true;
    }
    // Must come before the comparisons: a missing destination has no time to read, which would
    // look like an equal time and suppress the copy.
    if (!FileExists(destination)) {
        return true;
    }
    if ((flags & kCopyIfVersionDiffers) != 0 && IsNewerVersion(source, destination) != 0) {
        return true;
    }
    return (flags & kCopyIfTimeDiffers) != 0 && IsNewerTime(source, destination) != 0;
}

bool FileOp::IsZombie(const PathObject& path) {
    return State().zombies.Contains(path);
}

// Only changes how later removals behave. Paths already listed stay listed until RemoveZombieFiles
// is called.
void FileOp::SetDeferredRemoval(bool on) {
    State().deferRemoval = on;
}

bool FileOp::IsRemovalDeferred() {
    return State().deferRemoval;
}

// This is the live list, not a copy: removals can change it while a caller walks it.
const SortedList<PathObject>& FileOp::GetZombieList() {
    return State().zombies;
}

// Forgets the listed paths without removing the files they name.
void FileOp::ResetForTests() {
    State().zombies.clear();
    State().deferRemoval = false;
    ResetRebootListForTests();
    RebootFlag::Lower();
}

// ---- Temporary names and folders ----

PathObject get_temp_name(const PathObject& path) {
    std::string name;
    // With the number 0 Windows picks an unused name and creates an empty file under it to reserve
    // it. Callers that want to move a file to that name must delete the empty one first.
    if (platform::GetTempFileName(path.GetDir(), "tmp", 0, &name) == 0) {
        GetDebugLog() << "get_temp_name: GetTempFileName in directory " << path.GetDir()
                      << " failed with code " << platform::GetLastError() << std::endl;
        // The empty path is the sign of failure; Copy and CopyOnReboot test it with HasName.
        return PathObject();
    }
    return PathObject(CStdStr(name));
}

// The reserved empty file stays on disk, so the caller has to remove or overwrite it.
PathObject FileOp::MakeTempFileName() {
    return get_temp_name(SystemFolder(platform::GetTempPath()));
}

// Walks down the path one folder at a time and uses a change of the current directory as the test
// for existence: a folder that can be entered is there, one that is not found gets created. The
// current directory belongs to the whole process, so other threads see it move until it is
// restored.
bool FileOp::MakePath(const PathObject& path) {
    const CStdStr dir = path.GetDir();
    const std::string remembered = platform::GetCurrentDirectory();
    CStdStr built;
    CStdStr rest;
    bool result = true;
    if (dir.Left(1) == "\\") {
        // The search starts behind the two leading backslashes of a network path. For
        // "\\srv\share\a" it finds position 5, so built becomes "\\srv\" and the walk starts with
        // "share\a".
        const int next = dir.Find('\\', 2);
        if (next >= 0) {
            built = dir.Left(next + 1);
            rest = dir.Mid(next + 1);
        } else {
            result = false;
            rest = dir;
        }
    } else if (dir.Find(':') == 1) {
        built = dir.Left(dir.Find('\\') == 2 ? 3 : 2);
        rest = dir.Mid(built.GetLength());
    } else {
        // A relative path is taken from the current directory as it was at the start, so that
        // the folders switched to on the way do not move it.
        built = remembered + (remembered.back() == '\\' ? "" : "\\");
        rest = dir;
    }
    // The body runs at least once, so a bare "C:\" with an empty rest is still checked by
    // switching to it.
    do {
        // The first round sees the whole rest, so a comma in it stops the call before any folder
        // is made.
        if (rest.Find(',') >= 0) {
            GetDebugLog() << "FileOp::MakePath: Invalid MakePath request with either comma(,) or "
                             "a prefixed period(.) in path"
                          << std::endl;
            result = false;
            break;
        }
        // Moves one folder from rest to built. "C:\a\b" starts as "C:\" and "a\b", then becomes
        // "C:\a\" and "b", then "C:\a\b" and an empty rest.
        const int separator = rest.Find('\\');
        if (separator >= 0) {
            built += rest.Left(separator + 1);
            rest = rest.Mid(separator + 1);
        } else {
            built += rest;
            rest.clear();
        }
        // In a do-while loop, continue jumps to the condition at the bottom, so the loop also ends
        // here when the last folder already exists.
        if (platform::SetCurrentDirectory(built)) {
            continue;
        }
        uint32_t error = platform::GetLastError();
        // Only a folder that is not found can be created. Another error, such as denied access or
        // a drive that is not ready, ends the walk.
        if (error != platform::kErrorPathNotFound && error != platform::kErrorFileNotFound) {
            GetDebugLog() << "FileOp::MakePath: could not switch to directory " << built
                          << " (Error code: " << error << ")" << std::endl;
            result = false;
            break;
        }
        if (!platform::CreateDirectory(built)) {
            error = platform::GetLastError();
            GetDebugLog() << "FileOp::MakePath: tried to create directory " << built
                          << " but failed.  (Error code: " << error << ")" << std::endl;
            result = false;
            break;
        }
    } while (!rest.empty());
    // The breaks lead here too, so the caller gets its current directory back after a failure as
    // well.
    platform::SetCurrentDirectory(remembered);
    return result;
}

// ---- Copy ----

bool FileOp::Copy(const PathObject& source, const PathObject& destination, int flags) {
    // True therefore means that the destination is as wanted or will be after the next start, not
    // that a copy took place.
    if (!IsCopyNeeded(source, destination, flags)) {
        return true;
    }
    const CStdStr from = source.GetFullPath();
    const CStdStr to = destination.GetFullPath();
    if (platform::CopyFile(from, to, false)) {
        return true;
    }
    uint32_t error = platform::GetLastError();
    // A lock violation counts as in use whatever the flags say, a sharing violation only when the
    // caller asks for it. Other errors fail at once, since renaming the destination would not cure
    // them.
    const bool inUse =
        error == platform::kErrorLockViolation ||
        (error == platform::kErrorSharingViolation && (flags & kCopySharingMeansInUse) != 0);
    if (!inUse) {
        GetDebugLog() << "FileOp::Copy: CopyFile failed with code " << error << std::endl;
        return false;
    }
    // Accepts a locked destination that already has the source's version and time, even if the
    // caller had asked for an unconditional copy. This spares a needless restart.
    if ((flags & kCopyRetestWhenInUse) != 0 &&
        !IsCopyNeeded(source, destination, kCopyIfVersionDiffers | kCopyIfTimeDiffers)) {
        return true;
    }
    GetDebugLog() << "FileOp::Copy: destination file " << to
                  << " is in use.  Trying to rename it..." << std::endl;
    // The name lies in the destination's own folder, so the rename stays on one volume, which a
    // file in use requires.
    const PathObject aside = get_temp_name(destination);
    // Removes the empty file that reserved the name; MoveFile does not replace an existing file.
    platform::DeleteFile(aside.GetFullPath());
    // The file that replaces the destination at the next start; the name set aside unless the
    // destination's own file is still there.
    PathObject replacement = aside;
    // Windows lets a running program or loaded library be renamed though not overwritten, so this
    // often frees the name for the new file at once.
    if (aside.HasName() && platform::MoveFile(to, aside.GetFullPath())) {
        if (platform::CopyFile(from, to, false)) {
            // The old file may still be open, in which case it ends up in the zombie list or is
            // scheduled for the next start. The result is ignored because the new file is already
            // in place.
            RemoveFile(aside, 0);
            return true;
        }
        error = platform::GetLastError();
        GetDebugLog() << "FileOp::Copy: second CopyFile try failed with code " << error
                      << std::endl;
        // The destination's file goes back before anything else is tried.
        if (!platform::MoveFile(aside.GetFullPath(), to)) {
            error = platform::GetLastError();
            GetDebugLog() << "FileOp::Copy: could not move " << aside.GetFullPath() << " back to "
                          << to << " (error code: " << error << ")" << std::endl;
            // It comes back at the next start at the latest; the new file follows it there.
            replaceOnReboot(aside.GetFullPath(), to);
            // The aside name still holds the old file here, so the new one needs a name of its
            // own; copying to aside would overwrite the old file.
            replacement = get_temp_name(destination);
            platform::DeleteFile(replacement.GetFullPath());
        }
    }
    GetDebugLog() << "FileOp::Copy: that sucker just won't budge.  Replacing " << to << " with "
                  << replacement.GetFullPath() << " after reboot." << std::endl;
    // Reached both when the rename failed and when the second copy failed. Without a temporary
    // name there is nowhere to put the new file, and the call gives up.
    if (!replacement.HasName() || !platform::CopyFile(from, replacement.GetFullPath(), false)) {
        error = platform::GetLastError();
        GetDebugLog() << "FileOp::Copy: third CopyFile try failed with code " << error << std::endl;
        return false;
    }
    if (!replaceOnReboot(replacement.GetFullPath(), to)) {
        // Nothing would ever pick up the waiting copy, so it must not be left behind.
        platform::DeleteFile(replacement.GetFullPath());
        return false;
    }
    GetDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::Copy." << std::endl;
    RebootFlag::Raise();
    return true;
}

// ---- Removal ----

bool FileOp::RemoveFile(const PathObject& path, int flags) {
    // True means deleted, listed as a zombie or scheduled, so the file can still be there
    // afterwards. Callers that need it gone at once pass kRemoveFailAtOnce, which has no effect
    // together with kRemoveDeferAtOnce.
    const CStdStr full = path.GetFullPath();
    // The read-only bit goes first, whether the file is then deleted or left for later.
    if ((flags & kRemoveDeferAtOnce) != 0) {
        const uint32_t attributes = platform::GetFileAttributes(full);
        if (attributes != platform::kInvalidFileAttributes &&
            (attributes & platform::kFileAttributeReadOnly) != 0) {
            platform::SetFileAttributes(full, attributes & ~platform::kFileAttributeReadOnly);
        }
    } else {
        if (platform::DeleteFileClearingReadOnly(full)) {
            return true;
        }
        const uint32_t error = platform::GetLastError();
        // A file that is not there gives false and is neither listed nor scheduled, so it cannot
        // cause a needless restart.
        if ((flags & kRemoveFailAtOnce) != 0 || error == platform::kErrorFileNotFound ||
            error == platform::kErrorPathNotFound) {
            return false;
        }
    }
    if (State().deferRemoval) {
        State().zombies.Add(path);
        return true;
    }
    return replaceOnReboot(full);
}

int isDirPrettyMuchEmpty(const PathObject& folder) {
    // 2 means no entries, 1 only entries already in the zombie list, 0 at least one other entry. A
    // missing folder also gives 2, because the finder then has no entry.
    int result = 2;
    for (FileFinder finder(EveryEntryOf(folder)); finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        if (!FileOp::IsZombie(EntryPath(finder))) {
            return 0;
        }
        result = 1;
    }
    return result;
}

bool deleteDir(const PathObject& folder) {
    const CStdStr dir = folder.GetDir();
    // Without deferral the folder is removed now or scheduled. With deferral its contents are
    // examined first. Each path returns true, so the result does not tell whether the folder is
    // gone.
    if (!State().deferRemoval) {
        if (platform::RemoveDirectory(dir)) {
            return true;
        }
        const uint32_t error = platform::GetLastError();
        // A folder that is not there needs no removal at the next start.
        if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) {
            return true;
        }
        // The trailing backslash makes the text a folder path without a name part, which
        // replaceOnReboot needs to choose the batch file over a WinInit.INI line.
        FileOp::replaceOnReboot(dir + "\\");
        return true;
    }
    switch (isDirPrettyMuchEmpty(folder)) {
        case 0:
            GetDebugLog() << "deleteDir: " << dir << " was not empty" << std::endl;
            break;
        case 1:
            GetDebugLog() << "deleteDir: adding " << folder.GetFullPath() << " to zombie list."
                          << std::endl;
            // The folder cannot go before its listed contents, so it joins them in the list and
            // RemoveZombieFiles takes it after them.
            State().zombies.Add(folder);
            break;
        default:
            if (!platform::RemoveDirectory(dir)) {
                const uint32_t error = platform::GetLastError();
                if (error != platform::kErrorFileNotFound) {
                    GetDebugLog() << "deleteDir: " << dir << " not removed.  Error code " << error
                                  << std::endl;
                }
            }
            break;
    }
    return true;
}

// The flags apply to files only; a folder is handled by deleteDir, which knows no flags.
bool FileOp::Remove(const PathObject& path, int flags) {
    if (path.HasName()) {
        return RemoveFile(path, flags);
    }
    if (path.HasDir()) {
        return deleteDir(path);
    }
    GetDebugLog() << "FileOp::Remove: nothin' from nothin' leaves nothin'!" << std::endl;
    return false;
}

// Removes the folder if nothing but zombies is in it. With recursive, sub-folders are tried first,
// and those that hold no other files go even when the folder itself has to stay. Without it, a
// sub-folder blocks unless it is a listed zombie.
bool RemoveEmptyDir(const PathObject& folder, bool recursive) {
    if (!folder.HasDir() || folder.HasName()) {
        GetDebugLog() << "RemoveEmptyDir: the parameter must be a directory!  Passed: "
                      << folder.GetFullPath() << std::endl;
        return false;
    }
    bool blocked = false;
    for (FileFinder finder(EveryEntryOf(folder)); finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        const PathObject entry = EntryPath(finder);
        const bool isFolder = (finder.GetAttributes() & platform::kFileAttributeDirectory) != 0;
        if (isFolder && recursive) {
            // A blocked sub-folder is noted but does not stop the walk, so its siblings still get
            // their turn.
            if (!RemoveEmptyDir(entry, true)) {
                blocked = true;
            }
        } else if (!FileOp::IsZombie(entry)) {
            blocked = true;
        }
    }
    if (!blocked) {
        // The outcome is not passed on: true from this function means that nothing blocked the
        // removal.
        FileOp::Remove(folder, 0);
    }
    return !blocked;
}

// Removes everything below the folder, depth first, and then the folder. Single failures do not
// stop it, so true says only that the argument was a folder path.
bool WipeOutDirectory(const PathObject& folder) {
    if (!folder.HasDir() || folder.HasName()) {
        GetDebugLog() << "WipeOutDirectory: the parameter must be a directory!  Passed: "
                      << folder.GetFullPath() << std::endl;
        return false;
    }
    for (FileFinder finder(EveryEntryOf(folder)); finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        if ((finder.GetAttributes() & platform::kFileAttributeDirectory) != 0) {
            WipeOutDirectory(EntryPath(finder));
        } else {
            FileOp::Remove(finder.GetPath(), 0);
        }
    }
    // Comes last because RemoveDirectory takes empty folders only. If a file inside was put off,
    // deleteDir lists or schedules the folder as well.
    FileOp::Remove(folder, 0);
    return true;
}

// Tries the listed removals once more. With keepDeferring the current mode stays, and while
// deferral is on, what still resists is listed again; otherwise it is scheduled for the next
// start.
bool FileOp::RemoveZombieFiles(bool keepDeferring) {
    const bool saved = State().deferRemoval;
    // The list is copied and cleared before the walk because Remove may add to it again, which
    // would disturb a walk over the list itself.
    const std::vector<PathObject> entries(State().zombies.begin(), State().zombies.end());
    State().zombies.clear();
    if (!keepDeferring) {
        State().deferRemoval = false;
    }
    GetDebugLog() << "FileOp::RemoveZombieFiles: deleting files and directories..." << std::endl;
    // A folder sorts before what it holds; the walk backwards removes the contents first, now
    // and in the order of the removals scheduled for the next start.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Remove(*it, 0);
    }
    GetDebugLog() << "FileOp::RemoveZombieFiles: done." << std::endl;
    State().deferRemoval = saved;
    // If deferral was off during the walk, nothing can have been listed again and the result is
    // true, even when a removal was only scheduled or failed.
    return State().zombies.empty();
}

// ---- Replacement on reboot ----

bool FileOp::replaceOnReboot(const CStdStr& source, const CStdStr& destination) {
    // An empty destination is allowed and means that the source is deleted at the next start; an
    // empty source is refused.
    if (source.empty()) {
        return false;
    }
    GetDebugLog() << "Attempting to move " << source << " to "
                  << (destination.empty() ? CStdStr("NULL") : destination) << " on reboot."
                  << std::endl;
    const uint32_t flags =
        platform::kMoveFileDelayUntilReboot |
        (destination.empty() ? 0u : static_cast<uint32_t>(platform::kMoveFileReplaceExisting));
    if (platform::MoveFileEx(source, destination, flags)) {
        GetDebugLog() << "! Reboot Required: To replace locked file. Inside "
                         "FileOp::replaceOnReboot; MoveFileEx call."
                      << std::endl;
        RebootFlag::Raise();
        return true;
    }
    const uint32_t error = platform::GetLastError();
    // Windows versions without the delayed move report this one error, and only then are the older
    // start-up lists used.
    if (error != platform::kErrorCallNotImplemented) {
        // Windows NT refused the delayed move; WinInit.INI is not read there.
        GetDebugLog() << "FileOp::replaceOnReboot: MoveFileEx failed with code " << error
                      << std::endl;
        return false;
    }
    const PathObject sourcePath(source);
    // A path with a name part, or without a folder, gets a WinInit.INI line; a pure folder path,
    // as deleteDir passes it, goes to the batch file.
    if (!sourcePath.HasDir() || sourcePath.HasName()) {
        CStdStr line;
        // The target stands on the left. Replacing gives "C:\App\a.dll=C:\App\tmp1.tmp", deleting
        // gives "NUL=C:\App\old.dll".
        line.Format("%s=%s", ShortPath(destination.empty() ? CStdStr("NUL") : destination).c_str(),
                    ShortPath(source).c_str());
        addToWinInitList(line);
    } else {
        addToRebootBatFile(sourcePath.GetDir());
    }
    GetDebugLog() << "! Reboot Required: To replace file on reboot. Inside "
                     "FileOp::replaceOnReboot; wininit.ini change."
                  << std::endl;
    RebootFlag::Raise();
    return true;
}

// Leaves the destination untouched for now: the new file waits beside it under a temporary name
// until the next start. If no copy is needed it returns true without raising the reboot flag.
bool FileOp::CopyOnReboot(const PathObject& source, const PathObject& destination, int flags) {
    if (!IsCopyNeeded(source, destination, flags)) {
        return true;
    }
    const PathObject temp = get_temp_name(destination);
    platform::DeleteFile(temp.GetFullPath());
    if (!temp.HasName() || !platform::CopyFile(source.GetFullPath(), temp.GetFullPath(), false)) {
        GetDebugLog() << "FileOp::CopyOnReboot: failed to copy file " << source.GetFullPath()
                      << " to temp; error:" << platform::GetLastError() << std::endl;
        return false;
    }
    // replaceOnReboot raises the reboot flag itself when it succeeds. When it fails, the waiting
    // copy is deleted so that no stray file remains.
    if (!replaceOnReboot(temp.GetFullPath(), destination.GetFullPath())) {
        platform::DeleteFile(temp.GetFullPath());
        return false;
    }
    return true;
}
