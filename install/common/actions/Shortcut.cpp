/*
 * Writes a shell link from the parts collected by the setters, and removes links and the folders
 * they leave empty. SetLinkPath has to come before CreateLink, which takes both the file to write
 * and the folder to announce from it. RemoveLink and RemoveEmptyFolders both ask
 * IsProtectedShellFolder before they delete, and that check compares paths in the form made by
 * Folded, so that different spellings of one folder match.
 */
#include "actions/Shortcut.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/SystemPath.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "platform/ShellLink.h"

namespace {

// The full form of a folder text without a trailing backslash.
CStdStr Folded(const CStdStr& path) {
    std::string full = platform::GetFullPathName(path);
    // "C:\Links\" and "C:\Links" both end as "C:\Links". The size test keeps a lone backslash from
    // becoming an empty text.
    while (full.size() > 1 && full.back() == '\\') {
        full.pop_back();
    }
    return full;
}

}  // namespace

void Shortcut::SetLinkPath(const PathObject& folder, const CStdStr& name) {
    folder_ = folder;
    // Starts from an empty path so that nothing of an earlier link remains.
    link_ = PathObject();
    link_.SetDir(folder.GetDir());
    link_.SetName(name + ".LNK");
}

bool Shortcut::CreateLink() {
    if (!FileOp::DirExists(link_, true)) {
        GetDebugLog() << "Shortcut::CreateLink: could not create the folder " << link_.GetDir()
                      << std::endl;
        return false;
    }
    platform::ShellLinkData data;
    data.target = target_.GetFullPath();
    data.arguments = arguments_;
    CStdStr workingDir = target_.GetDir();
    // To Windows "C:" means the current folder of that drive, not its root, so a directory of two
    // characters becomes "C:\".
    if (workingDir.size() == 2) {
        workingDir += "\\";
    }
    data.workingDir = workingDir;
    data.description = description_;
    if (icon_.HasName()) {
        data.iconPath = icon_.GetFullPath();
        data.iconIndex = iconNumber_;
    }
    if (!platform::SaveShellLink(link_.GetFullPath(), data)) {
        GetDebugLog() << "Shortcut::CreateLink: failed to save the link " << link_.GetFullPath()
                      << std::endl;
        return false;
    }
    // Sent only after the file is saved, so that a window reading the folder again finds the new
    // link.
    platform::ShChangeNotify(platform::kShcneUpdateDir, platform::kShcnfPathA,
                             folder_.GetFullPath());
    return true;
}

bool IsProtectedShellFolder(const CStdStr& path) {
    const CStdStr folded = Folded(path);
    for (const int code : {SystemPath::kDesktopFolder, SystemPath::kStartMenuProgramsFolder}) {
        // Two folders, each for the current user and for all users, make up to four comparisons;
        // one without a directory on this system is skipped.
        for (const bool allUsers : {false, true}) {
            const SystemPath folder(code, allUsers);
            if (folder.HasDir() &&
                CompareIgnoreCase(Folded(folder.GetDir()).c_str(), folded.c_str()) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool RemoveLink(const PathObject& path) {
    const CStdStr full = path.GetFullPath();
    if (IsProtectedShellFolder(full)) {
        return false;
    }
    // Setting archive alone replaces the other attributes, read-only among them. The result is not
    // checked; the shell's code below decides.
    platform::SetFileAttributes(full, platform::kFileAttributeArchive);
    const int code = platform::ShFileOperation(
        platform::kFoDelete, full,
        platform::kFofSilent | platform::kFofNoConfirmation | platform::kFofNoErrorUi);
    if (code != 0) {
        GetDebugLog() << "RemoveLink: SHFileOperation returned error code " << code << " for file "
                      << full << std::endl;
    }
    return code == 0;
}

// For "C:\A\B\x.lnk" the loop tries "C:\A\B", then "C:\A", and ends at "C:", which has no
// backslash.
void RemoveEmptyFolders(const PathObject& path) {
    CStdStr folder = path.GetDir();
    while (!folder.empty() && folder.Find('\\') >= 0 && !IsProtectedShellFolder(folder)) {
        // An empty folder still lists its dot entries, so no entry at all means that it could not
        // be read, and it is then left alone.
        bool listed = false;
        bool empty = true;
        PathObject pattern;
        pattern.SetDir(folder);
        pattern.SetName("*.*");
        for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
            listed = true;
            if (!finder.IsDots()) {
                empty = false;
                break;
            }
        }
        // RemoveDirectory refuses a folder with contents, so a file that appears after the listing
        // is kept and ends the climb.
        if (!listed || !empty || !platform::RemoveDirectory(folder)) {
            return;
        }
        folder = PathObject::FolderOf(folder).GetDir();
    }
}
