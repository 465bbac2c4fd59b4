/*
 * Turns one script line into a shortcut operation and carries it out later. The constructor does
 * the interpretation: it resolves the folder kind and scope to a real folder, and for SENDTO with
 * ForceAllUsers it also searches the disk for profile folders. Perform then works from the stored
 * members alone, so the set of profiles is fixed at construction. Adding and deleting share one
 * loop shape: a single pass over folder_, or one pass per entry of profileFolders_ when
 * allProfiles_ is set.
 */
#include "actions/ShortcutAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "actions/Shortcut.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr size_t kFieldCount = 8;

// The system folder of a folder kind and scope; empty for a scope the kind does not know.
CStdStr SystemFolder(const CStdStr& kind, const CStdStr& scope) {
    // A kind that is neither STARTMENU nor DESKTOP falls through to SendTo, so callers must check
    // the kind word first, as the constructor does.
    const SystemPath::FolderCode code =
        EqualIgnoreCase(kind, "STARTMENU") ? SystemPath::kStartMenuProgramsFolder
        : EqualIgnoreCase(kind, "DESKTOP") ? SystemPath::kDesktopFolder
                                           : SystemPath::kSendToFolder;
    if (code == SystemPath::kSendToFolder) {
        // ForceAllUsers is understood for SendTo alone and gives the same folder as AllUsers. The
        // other two kinds answer it with an empty string.
        if (EqualIgnoreCase(scope, "Allusers") || EqualIgnoreCase(scope, "ForceAllUsers")) {
            return SystemPath(SystemPath::kSendToFolder, true).GetDir();
        }
        return EqualIgnoreCase(scope, "CurrentUser")
                   ? SystemPath(SystemPath::kSendToFolder, false).GetDir()
                   : CStdStr();
    }
    if (EqualIgnoreCase(scope, "AllUsers")) {
        return SystemPath(code, true).GetDir();
    }
    return EqualIgnoreCase(scope, "CurrentUser") ? SystemPath(code, false).GetDir() : CStdStr();
}

}  // namespace

ShortcutAction::ShortcutAction(std::vector<CStdStr>& fields) {
    // Padding to eight lets the code below read each index without a bounds check. A line with
    // four fields leaves icon, arguments and description empty.
    fields.resize(kFieldCount);
    SetWeight(1);
    if (EqualIgnoreCase(fields[0], "ADD")) {
        operation_ = kAdd;
    } else if (EqualIgnoreCase(fields[0], "DELETE")) {
        operation_ = kDelete;
    } else {
        GetDebugLog() << "ShortcutAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    // The first element decides how the remaining fields are read. "STARTMENU\Tools\Viewer" gives
    // the kind STARTMENU and the rest "\Tools\Viewer"; the rest keeps its leading backslash, so it
    // can be appended directly to the system folder.
    Tokenizer parts(fields[1].c_str(), '\\', Tokenizer::kSkipLeadingSpace);
    CStdStr kind;
    parts.NextToken(kind);
    if (EqualIgnoreCase(kind, "STARTMENU") || EqualIgnoreCase(kind, "DESKTOP") ||
        EqualIgnoreCase(kind, "SENDTO")) {
        // Only the leading kind word goes: a sub-folder may hold the same word.
        const CStdStr rest = fields[1].substr(fields[1].find(kind) + kind.size());
        const CStdStr system = SystemFolder(kind, fields[2]);
        // On Windows 9x this scope stays with the single folder from SystemFolder, and
        // allProfiles_ remains false.
        if (EqualIgnoreCase(kind, "SENDTO") && EqualIgnoreCase(fields[2], "ForceAllUsers") &&
            !OSInfo().Is9x()) {
            allProfiles_ = true;
            createForceAllUserShortcut(system, rest);
        }
        const CStdStr folder = system + rest;
        // For DELETE the last element is the link's name, so the path is split into folder and
        // name. For ADD the whole path is a folder and the name comes from its own field.
        if (operation_ == kDelete) {
            folder_.SetFullPath(folder);
        } else {
            folder_.SetDir(folder);
        }
        target_ = fields[3];
        name_ = fields[4];
        icon_ = fields[5];
        arguments_ = fields[6];
        description_ = fields[7];
    } else {
        folder_.SetDir(fields[1]);
        if (operation_ == kDelete) {
            // The link to delete is the name field's link in that folder.
            folder_.SetName(fields[3]);
        }
        target_ = fields[2];
        name_ = fields[3];
        icon_ = fields[4];
        arguments_ = fields[5];
        description_ = fields[6];
    }
    // Used in the failure message of addShortcut.
    fileName_ = PathObject(target_).GetName();
    fields.clear();
}

bool ShortcutAction::Perform() {
    switch (operation_) {
        case kAdd:
            return addShortcut();
        case kDelete:
            return removeShortcut();
        default:
            return false;
    }
}

void ShortcutAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(operation_);
    if (operation_ == kNoOperation) {
        return;
    }
    // The number of profile folders goes in before their names, so the names that follow cannot be
    // confused with the fields after them.
    effect.Path(folder_).Number(allProfiles_).Number(static_cast<int64_t>(profileFolders_.size()));
    for (const CStdStr& folder : profileFolders_) {
        effect.Name(folder);
    }
    if (operation_ == kAdd) {
        // What the link holds: its arguments and comment as written.
        effect.Name(target_).Name(name_).Name(icon_).Data(arguments_).Data(description_);
    }
}

// Works from one known SendTo folder to its siblings. From "C:\Profiles\Ann\SendTo" it takes the
// element "\SendTo" and the profiles folder "C:\Profiles", then tries "C:\Profiles\<entry>\SendTo"
// for each directory found there.
bool ShortcutAction::createForceAllUserShortcut(const CStdStr& sendTo, const CStdStr& rest) {
    const int cut = sendTo.ReverseFind("\\", static_cast<int>(sendTo.size()));
    const CStdStr element = cut >= 0 ? sendTo.Mid(cut) : CStdStr();
    const CStdStr profiles = PathObject::FolderOf(cut >= 0 ? sendTo.Left(cut) : sendTo).GetDir();
    PathObject pattern;
    pattern.SetDir(profiles);
    pattern.SetName("*.*");
    bool found = false;
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        found = true;
        // 0x10 is the Windows directory attribute; plain files and the two dot entries cannot be
        // profiles.
        if (finder.IsDots() || (finder.GetAttributes() & 0x10) == 0) {
            continue;
        }
        const CStdStr candidate = profiles + "\\" + finder.GetName() + element;
        PathObject candidatePath;
        candidatePath.SetDir(candidate);
        if (FileOp::DirExists(candidatePath, false)) {
            profileFolders_.push_back(candidate + rest);
        }
    }
    if (!found) {
        GetDebugLog() << "ShortcutAction::createForceAllUserShortcut: Source path is invalid: "
                      << pattern.GetFullPath() << std::endl;
        return false;
    }
    return true;
}

bool ShortcutAction::addShortcut() {
    const size_t count = allProfiles_ ? profileFolders_.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        // Works on a copy, so that setting a profile's folder leaves folder_ unchanged for
        // DescribeEffect and GetFolder.
        PathObject folder = folder_;
        if (allProfiles_) {
            folder.SetDir(profileFolders_[i]);
        }
        Shortcut link;
        link.SetLinkPath(folder, name_);
        link.SetTarget(PathObject(target_));
        link.SetIcon(PathObject(icon_), 0);
        link.SetArguments(arguments_);
        link.SetDescription(description_);
        // RecordItem comes before the link is written, LogItem after it succeeded. A failed link
        // therefore returns without its LogItem call, while links made for earlier profiles stay.
        RecordItem(kItemShortcut, "", link.GetLink().GetFullPath());
        if (!link.CreateLink()) {
            GetDebugLog() << "ShortcutAction::addShortcut: Could not create shortcut for the file "
                          << fileName_ << "." << std::endl;
            return false;
        }
        LogItem(kItemShortcut, "", link.GetLink().GetFullPath());
    }
    return true;
}

bool ShortcutAction::removeShortcut() {
    const size_t count = allProfiles_ ? profileFolders_.size() : 1;
    bool result = true;
    for (size_t i = 0; i < count; ++i) {
        PathObject link = folder_;
        if (allProfiles_) {
            link.SetFullPath(profileFolders_[i]);
        }
        // The stored name has no extension: "Viewer" becomes "Viewer.lnk".
        link.SetName(link.GetName() + ".lnk");
        result = RemoveLink(link);
        // Must follow RemoveLink, because the folder can only be empty once the link is gone.
        RemoveEmptyFolders(link);
    }
    return result;
}
