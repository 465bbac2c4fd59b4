/*
 * Carries out one file operation in two passes over the same routines: the constructor ends with a
 * counting pass and Perform makes the working pass. A dispatcher picks the routine, and the
 * wildcard and recursive walks hand each file they find to simpleCopy. From there a compressed
 * source goes to the expansion, while a plain one gets a quick copy and, if that fails, the full
 * one. The fields set in the constructor are only read afterwards; what the counting pass changes
 * is the weight. Destination texts are joined to file names directly, so a folder has to end in a
 * separator.
 */
#include "actions/FileAction.h"

#include <iterator>
#include <ostream>
#include <utility>

#include "actions/ActionEffect.h"
#include "actions/Uncompress.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/IniLines.h"
#include "core/SystemPath.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Resizing to this count is what makes the indexes 0 to 5 in the constructor valid for a short
// line.
constexpr size_t kFieldCount = 6;

// The position of a word is cast to Operation, so the order must match the enum: "DELETE" at index
// 2 becomes kDelete = 2. A new operation needs the same place in both.
constexpr const char* kOperationNames[] = {
    "COPY",      "COPYRECURSIVE", "DELETE", "DELETEDIR",   "DELETEWITHWILDCARD",
    "CREATEDIR", "MULTICOPY",     "MERGE",  "COPYORMERGE", "DELAYEDCOPY",
};

bool IsFolderEntry(const FileFinder& finder) {
    return (finder.GetAttributes() & platform::kFileAttributeDirectory) != 0;
}

// The relative name of a sub-folder found under a pattern's folder: its full path without the
// pattern's folder and without backslashes.
CStdStr RelativeName(const PathObject& entry, const CStdStr& patternDir) {
    // For the folder "C:\src" the entry "C:\src\sub" first becomes "\sub" and then "sub". The
    // result holds one level only, which suits the walks below because they pass direct children.
    CStdStr name = entry.GetFullPath();
    name.Replace(patternDir.c_str(), "");
    name.Replace("\\", "");
    return name;
}

// True when the folder text names the root of a drive, of a share or of the host once "." and
// ".." are folded, so that no spelling of a root passes.
bool IsRootFolder(const CStdStr& folder) {
    // The added backslash matters for a bare "C:", which otherwise means the current folder of
    // that drive. "C:\a\.." is folded to "C:\", and the loop then strips it to "C:", which counts
    // as a root.
    std::string full = platform::GetFullPathName(folder + "\\");
    while (!full.empty() && (full.back() == '\\' || full.back() == '/')) {
        full.pop_back();
    }
    if (full.empty() || (full.size() == 2 && full[1] == ':')) {
        return true;
    }
    // In "\\srv\share" no backslash follows the one after the server name, so it is a root;
    // "\\srv\share\dir" has one more and is not.
    if (full.rfind("\\\\", 0) == 0) {
        // \\server\share: one backslash after the server name.
        return full.find('\\', full.find('\\', 2) + 1) == std::string::npos;
    }
    return false;
}

// The folder "LZ" of the temporary folder, created; a file there takes the name given.
PathObject TempLzPath(const CStdStr& name) {
    // An empty name yields the folder alone, which delayedCopy uses to let the expansion supply
    // the file name.
    PathObject temp(SystemPath(SystemPath::kTempFolder).GetDir() + "\\");
    temp.AppendDir("LZ");
    temp.SetName(name);
    FileOp::DirExists(temp, true);
    return temp;
}

}  // namespace

FileAction::FileAction(std::vector<CStdStr>& fields) {
    // Padding must come before the fields are read by index. The operation word stays in place
    // while the others are moved out, because the search and the log message below still need it.
    fields.resize(kFieldCount);
    source_ = std::move(fields[1]);
    destination_ = std::move(fields[2]);
    keepCompressed_ = EqualIgnoreCase(fields[3], "TRUE");
    if (IsNotLogIt(fields[4])) {
        SetLogFlag(false);
    }
    // Only the word FALSE turns the test off; an empty or unknown field leaves it on, whereas the
    // compressed setting above needs an explicit TRUE.
    versionTest_ = !EqualIgnoreCase(fields[5], "FALSE");
    sourceName_ = PathObject(source_).GetName();
    for (size_t i = 0; i < std::size(kOperationNames); ++i) {
        if (EqualIgnoreCase(fields[0], kOperationNames[i])) {
            operation_ = static_cast<Operation>(i);
            break;
        }
    }
    if (operation_ == kCreateDir) {
        folderToCreate_ = source_;
    }
    if (operation_ == kNoOperation) {
        GetDebugLog() << "FileAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    fields.clear();
    // Has to be last, since the counting pass reads the operation, the paths and the source name.
    // Its result is dropped: a pattern that matches nothing is logged here and makes Perform fail
    // later if it still matches nothing then.
    run(false);
}

bool FileAction::Perform() {
    return run(true);
}

void FileAction::DescribeEffect(ActionEffect& effect) const {
    // The operation comes first, so that two lines with the same paths but different operations do
    // not describe the same effect.
    effect.Number(operation_);
    switch (operation_) {
        case kCopy:
        case kCopyRecursive:
        case kMultiCopy:
        case kCopyOrMerge:
            effect.Name(source_).Name(destination_).Number(keepCompressed_).Number(versionTest_);
            break;
        // These two never consult the compressed and version-test settings, so the settings are
        // left out of the description.
        case kMerge:
        case kDelayedCopy:
            effect.Name(source_).Name(destination_);
            break;
        case kDelete:
        case kDeleteDir:
        case kDeleteWithWildCard:
        case kCreateDir:
            effect.Name(source_);
            break;
        default:
            break;
    }
}

bool FileAction::run(bool perform) {
    // The operations written as "!perform ||" do nothing in the counting pass and keep the weight
    // the action already has. The others pass the switch down and set or add to the weight
    // themselves.
    switch (operation_) {
        case kCopy:
            return copy(perform);
        case kCopyRecursive:
            return copyRecursive(source_, destination_, perform);
        case kDelete:
            return deleteFile(perform);
        case kDeleteDir:
            return deleteDirectory(perform);
        case kDeleteWithWildCard:
            return deleteFilesWithWildCard(perform);
        case kCreateDir:
            return !perform || createPath(folderToCreate_);
        case kMultiCopy:
            return multiCopy(source_, destination_, perform);
        case kMerge:
            return !perform || mergeFiles(source_, destination_);
        case kCopyOrMerge:
            return !perform || copyOrMergeFiles(source_, destination_);
        case kDelayedCopy:
            return !perform || delayedCopy(source_, destination_);
        default:
            return false;
    }
}

bool FileAction::copy(bool perform) {
    // Only an asterisk in the name part selects the wildcard copy; one in the folder part is not
    // looked at.
    if (sourceName_.Find('*') >= 0) {
        return copySomeOrAllFilesFile(source_, destination_, perform);
    }
    return simpleCopy(source_, destination_, perform);
}

bool FileAction::simpleCopy(const CStdStr& source, const CStdStr& destination, bool perform,
                            bool folderReady) {
    // One step is counted per file, even if the version test later leaves the target alone.
    if (!perform) {
        addWeight(1);
        return true;
    }
    const PathObject src(source);
    PathObject dst(destination);
    // A destination that is only a folder takes the source's name: "D:\out\" with "C:\in\a.txt"
    // gives "D:\out\a.txt".
    if (!dst.HasName()) {
        dst.SetName(src.GetName());
    }
    if (Uncompress::IsCompressedName(src) && !keepCompressed_) {
        if (!folderReady && !createPath(destination)) {
            // Expansion gets no quick attempt first, so the folder must exist before it starts,
            // unless the caller has already made it.
            return false;
        }
        return uncompressCopy(src, dst);
    }
    const CStdStr placed = dst.GetFullPath();
    // A new file needs no version test: a copy that refuses an existing target places it at
    // once, into a folder that is there already. When that copy fails (the target exists, its
    // folder is missing), the folder is made and the test and the full copy with its handling
    // of files in use follow. The file goes on record only once it is to be written: a file that
    // is there and stays is not the install's.
    uint32_t attributes = platform::kInvalidFileAttributes;
    // The quick copy may have called record and still failed afterwards; the flag keeps the full
    // copy from recording the same file a second time.
    bool recorded = false;
    const auto record = [&] {
        recorded = true;
        RecordItem(kItemFile, CStdStr(), placed);
    };
    // With the version test off the quick copy is skipped altogether, because its refusal of an
    // existing target is of no use when the target is to be replaced anyway.
    if (!versionTest_ ||
        !platform::CopyFile(src.GetFullPath(), placed, true, &attributes, record)) {
        if (!folderReady && !createPath(destination)) {
            return false;
        }
        if (versionTest_ && FileOp::FileExists(dst)) {
            const int version = FileOp::IsNewerVersion(src, dst);
            // The file time decides only between equal versions: with the same version and an
            // older source time the target stays. Leaving it counts as success, and the return
            // comes before the record and the log entry.
            if (version == -1 || (version == 0 && FileOp::IsNewerTime(src, dst) == -1)) {
                return true;
            }
        }
        if (!recorded) {
            record();
        }
        if (!FileOp::Copy(src, dst,
                          FileOp::kCopySharingMeansInUse | FileOp::kCopyRetestWhenInUse)) {
            GetDebugLog() << "FileAction::simpleCopy: could not copy file " << src.GetFullPath()
                          << "." << std::endl;
            return false;
        }
        // The quick copy delivers the attributes itself; after the full copy they must be read
        // from the placed file.
        attributes = platform::GetFileAttributes(placed);
    }
    // A copy takes over the source's attributes, so a read-only source would leave a file that
    // later updates or deletions cannot touch. Only that bit is cleared: 0x21 (archive and
    // read-only) becomes 0x20.
    if (attributes != platform::kInvalidFileAttributes &&
        (attributes & platform::kFileAttributeReadOnly) != 0) {
        platform::SetFileAttributes(placed, attributes & ~platform::kFileAttributeReadOnly);
    }
    // RecordItem runs before the full copy writes, LogItem only after success. A copy that fails
    // has therefore been recorded but does not reach this line.
    LogItem(kItemFile, CStdStr(), placed);
    return true;
}

bool FileAction::uncompressCopy(const PathObject& source, const PathObject& destination) {
    CStdStr copiedTo;
    // Each attempt works on its own copy of the destination, since the expansion can change the
    // path it is given; the second attempt starts again from the original.
    PathObject dst = destination;
    if (Uncompress::UncompressFile(source, dst, copiedTo, versionTest_)) {
        // Success with an empty copiedTo names no file that was put in place, so nothing is
        // logged.
        if (!copiedTo.empty()) {
            LogItem(kItemFile, "", copiedTo);
        }
        return true;
    }
    // A second try from a copy of the source in the temporary folder (a source on a medium that
    // the expansion cannot read directly).
    const PathObject temp = TempLzPath(source.GetName());
    FileOp::Copy(source, temp, 0);
    GetDebugLog() << "\tAttempting uncompress on temporary file " << temp.GetFullPath()
                  << std::endl;
    dst = destination;
    const bool done = Uncompress::UncompressFile(temp, dst, copiedTo, versionTest_);
    if (!done) {
        GetDebugLog() << "FileAction::simpleCopy: could not copy file " << source.GetFullPath()
                      << "." << std::endl;
    } else if (!copiedTo.empty()) {
        LogItem(kItemFile, "", copiedTo);
    }
    // The temporary copy is removed whether or not the second attempt succeeded.
    FileOp::Remove(temp, 0);
    return done;
}

// Fails only when the pattern finds no entry at all. The result of each single copy is ignored, so
// one file that cannot be copied does not keep the rest from being tried, and the routine still
// returns true.
bool FileAction::copySomeOrAllFilesFile(const CStdStr& pattern, const CStdStr& destination,
                                        bool perform) {
    FileFinder finder{PathObject(pattern)};
    if (!finder.HasEntry()) {
        GetDebugLog() << "FileAction::copySomeOrAllFilesFile: Source path is invalid: " << pattern
                      << std::endl;
        return false;
    }
    // The folder is made once; a failure is left to each copy, which then fails and logs.
    const bool folderReady = perform && createPath(destination);
    for (; finder.HasEntry(); finder.Next()) {
        if (finder.IsDots() || IsFolderEntry(finder)) {
            continue;
        }
        // The name is appended as it is: "D:\out\" gives "D:\out\a.txt", while "D:\out" would give
        // "D:\outa.txt".
        simpleCopy(finder.GetPath().GetFullPath(), destination + finder.GetName(), perform,
                   folderReady);
    }
    return true;
}

bool FileAction::copyRecursive(const CStdStr& source, const CStdStr& destination, bool perform) {
    // "*.txt" and also "*.*" take the filtered walk; "*" or a plain name takes the walk that
    // copies everything.
    if (PathObject(source).GetName().Find("*.") >= 0) {
        return recursivelyCopySomeFiles(source, destination, perform);
    }
    return recursivelyCopyAllFiles(source, destination, perform);
}

// Calls itself for each sub-folder and ignores what those calls and the single copies return, so
// only an empty result for the pattern itself is a failure. Folders come into being through the
// files copied into them, which means that a sub-folder without files is not created.
bool FileAction::recursivelyCopyAllFiles(const CStdStr& pattern, const CStdStr& destination,
                                         bool perform) {
    const PathObject patternPath(pattern);
    FileFinder finder{patternPath};
    if (!finder.HasEntry()) {
        GetDebugLog() << "FileAction::recursivelyCopyAllFiles: Source path is invalid: " << pattern
                      << std::endl;
        return false;
    }
    for (; finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        const PathObject entry = finder.GetPath();
        if (IsFolderEntry(finder)) {
            recursivelyCopyAllFiles(entry.GetFullPath() + "/*",
                                    destination + RelativeName(entry, patternPath.GetDir()) + "/",
                                    perform);
        } else {
            simpleCopy(entry.GetFullPath(), destination + finder.GetName(), perform);
        }
    }
    return true;
}

bool FileAction::recursivelyCopySomeFiles(const CStdStr& pattern, const CStdStr& destination,
                                          bool perform) {
    const PathObject patternPath(pattern);
    const CStdStr folder = patternPath.GetDir();
    const CStdStr filePattern = patternPath.GetName();
    // Lists everything rather than the given pattern, because a folder named "sub" would not match
    // "*.txt" and its contents would be missed. The pattern is applied only in the copy at the
    // end.
    FileFinder finder{PathObject(folder + "\\*")};
    if (!finder.HasEntry()) {
        GetDebugLog() << "FileAction::recursivelyCopySomeFiles: Source path is invalid: " << pattern
                      << std::endl;
        return false;
    }
    // Without any file in this folder the pattern copy is skipped, which avoids an invalid-path
    // message for folders that hold only other folders.
    bool holdsFiles = false;
    for (; finder.HasEntry(); finder.Next()) {
        if (finder.IsDots()) {
            continue;
        }
        if (!IsFolderEntry(finder)) {
            holdsFiles = true;
            continue;
        }
        const PathObject entry = finder.GetPath();
        recursivelyCopySomeFiles(entry.GetFullPath() + "\\" + filePattern,
                                 destination + RelativeName(entry, folder) + "/", perform);
    }
    if (holdsFiles) {
        copySomeOrAllFilesFile(folder + "/" + filePattern, destination, perform);
    }
    return true;
}

// The destination is itself a pattern for folders. Three source files and two matching folders add
// six steps to the weight. If no folder matches, nothing is copied and the result is true; the
// loop ends early only when the source pattern finds nothing.
bool FileAction::multiCopy(const CStdStr& source, const CStdStr& destination, bool perform) {
    bool result = true;
    // Every matching folder receives the files; "." and ".." are passed over.
    for (FileFinder finder{PathObject(destination)}; finder.HasEntry(); finder.Next()) {
        if (finder.IsDots() || !IsFolderEntry(finder)) {
            continue;
        }
        result = copySomeOrAllFilesFile(source, finder.GetPath().GetFullPath() + "\\", perform);
        if (!result) {
            break;
        }
    }
    return result;
}

bool FileAction::copyOrMergeFiles(const CStdStr& source, const CStdStr& destination) {
    if (FileOp::FileExists(PathObject(destination))) {
        const bool merged = mergeFiles(source, destination);
        if (!merged) {
            GetDebugLog() << "FileAction::copyOrMergeFiles: Failed to call mergeFiles() with.."
                          << source << "and " << destination << std::endl;
        }
        return merged;
    }
    // Reached only while the destination does not exist yet. The copy goes through the ordinary
    // routine, so it also expands a compressed source and makes the folder.
    const bool copied = simpleCopy(source, destination, true);
    if (!copied) {
        GetDebugLog() << "FileAction::copyOrMergeFiles: Failed to call simpleCopy() with.."
                      << source << "and " << destination << std::endl;
    }
    return copied;
}

bool FileAction::mergeFiles(const CStdStr& source, const CStdStr& destination) {
    IniLines merged;
    IniLines incoming;
    // The two files are held to different rules: a destination that is merely absent is accepted
    // and the merge starts from nothing, but the source must really have been loaded.
    if (merged.Load(destination) == IniLines::LoadResult::kUnreadable ||
        incoming.Load(source) != IniLines::LoadResult::kLoaded) {
        GetDebugLog() << "FileAction::mergeFiles: Could not merge files.. " << source << " with "
                      << destination << std::endl;
        return false;
    }
    // The direction matters: the destination's lines are the base and the source's entries are
    // merged into them, and the result goes back to the destination.
    merged.MergeFrom(incoming);
    GetDebugLog() << "FileAction::mergeFiles: Merged file.. " << source << " with " << destination
                  << std::endl;
    if (!merged.Save(destination)) {
        GetDebugLog() << "FileAction::mergeFiles: Error writing " << destination << " to disk"
                      << std::endl;
        return false;
    }
    GetDebugLog() << "FileAction::mergeFiles: Writing merged file to disk.. " << destination
                  << std::endl;
    return true;
}

bool FileAction::createPath(const CStdStr& path) {
    // Only the folder part counts, so callers may pass a full file path: "D:\out\a.txt" asks for
    // "D:\out".
    const PathObject target(path);
    // A folder that exists already (the rule while a wildcard fills one) needs no creation walk.
    if (!FileOp::DirExists(target, false) && !FileOp::DirExists(target, true)) {
        GetDebugLog() << "FileAction::createPath: failed to create path " << target.GetDir() << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool FileAction::deleteFile(bool perform) {
    if (!perform) {
        // Sets the weight instead of adding to it, as this operation handles a single file.
        SetWeight(1);
        return true;
    }
    if (!FileOp::Remove(PathObject(source_), 0)) {
        GetDebugLog() << "FileAction::deleteFile: failed to delete file " << sourceName_ << "."
                      << std::endl;
        return false;
    }
    return true;
}

bool FileAction::deleteDirectory(bool perform) {
    if (!perform) {
        // The whole folder is one step, however many files it holds.
        SetWeight(1);
        return true;
    }
    const PathObject src(source_);
    // This check must stay ahead of the wipe, which cannot be undone. It works on the folded path,
    // so a source such as "C:\a\.." is refused as well.
    if (!src.GetFullPath().empty() && IsRootFolder(src.GetFullPath())) {
        GetDebugLog() << "FileAction::deleteDirectory: Attempt to delete root directory failed. "
                         "Aborting! "
                      << src.GetFullPath() << "." << std::endl;
        return false;
    }
    if (!WipeOutDirectory(src)) {
        GetDebugLog() << "FileAction::deleteDirectory: failed to delete directory " << sourceName_
                      << "." << std::endl;
        return false;
    }
    return true;
}

bool FileAction::deleteFilesWithWildCard(bool perform) {
    // Tested in both passes, so a source without an asterisk is logged at construction and again
    // by Perform, and no plain file name is deleted through this operation.
    if (sourceName_.Find('*') < 0) {
        GetDebugLog() << "FileAction::deleteFilesWithWildCard: Can't find a wildcard(*) in path: "
                      << source_ << std::endl;
        return false;
    }
    FileFinder finder{PathObject(source_)};
    if (!finder.HasEntry()) {
        GetDebugLog() << "FileAction::deleteFilesWithWildCard: Source path is invalid: " << source_
                      << std::endl;
        return false;
    }
    for (; finder.HasEntry(); finder.Next()) {
        if (!finder.IsDots() && !IsFolderEntry(finder)) {
            // The helper returns nothing: a file that cannot be deleted is logged, the remaining
            // matches are still handled and the operation reports success.
            deleteFilesMatchingWildCard(finder.GetPath(), perform);
        }
    }
    return true;
}

void FileAction::deleteFilesMatchingWildCard(const PathObject& path, bool perform) {
    if (!perform) {
        addWeight(1);
        return;
    }
    if (!FileOp::Remove(path, 0)) {
        GetDebugLog() << "FileAction::deleteFilesMatchingWildCard: failed to delete file: "
                      << path.GetFullPath() << "." << std::endl;
    }
}

bool FileAction::delayedCopy(const CStdStr& source, const CStdStr& destination) {
    PathObject src(source);
    PathObject dst(destination);
    PathObject expanded;
    // A compressed source is expanded here whatever the line's compressed setting says, because
    // this routine does not read it.
    if (Uncompress::IsCompressedName(src)) {
        PathObject temp = TempLzPath("");
        CStdStr copiedTo;
        // The version test is off because the target is a working file in the temporary folder,
        // not the installed one.
        if (!Uncompress::UncompressFile(src, temp, copiedTo, false)) {
            GetDebugLog() << "FileAction::delayedCopy: failed to uncompress file "
                          << src.GetFullPath() << " to temp; error:" << platform::GetLastError()
                          << std::endl;
            return false;
        }
        src = temp;
        expanded = temp;
        // The destination takes the name of the expanded file, even if the line named a file
        // itself; only its folder is kept.
        dst.SetName(temp.GetName());
    }
    bool done = createPath(destination);
    if (done) {
        if (!dst.HasName()) {
            dst.SetName(src.GetName());
        }
        // Here the version and time conditions are handed over as flags, so the line's own
        // version-test setting has no influence.
        done = FileOp::CopyOnReboot(src, dst,
                                    FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers);
        if (done) {
            LogItem(kItemFile, "", dst.GetFullPath());
        }
    }
    // The expanded file has been copied to its own temporary name beside the destination.
    if (expanded.HasName()) {
        FileOp::Remove(expanded, 0);
    }
    return done;
}
