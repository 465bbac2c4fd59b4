// Shortcut: one shell link (".LNK" file) written through the shell's link object, and the two
// removals that the shortcut action and the uninstall share: RemoveLink and RemoveEmptyFolders.
//
// The desktops and the Programs folders of the start menu (the current user's and all users')
// are never removed: RemoveLink refuses them, and RemoveEmptyFolders stops at them.
#pragma once

#include "core/CStdStr.h"
#include "core/PathObject.h"

class Shortcut {
  public:
    Shortcut() = default;

    // Keeps the folder; the link becomes the folder's directory part, "\", the name and ".LNK".
    void SetLinkPath(const PathObject& folder, const CStdStr& name);
    void SetTarget(const PathObject& target) { target_ = target; }
    void SetIcon(const PathObject& icon, int number) {
        icon_ = icon;
        iconNumber_ = number;
    }
    void SetArguments(const CStdStr& arguments) { arguments_ = arguments; }
    void SetDescription(const CStdStr& description) { description_ = description; }

    // Writes the link, creating its folder: target, arguments (when given), the target's folder as
    // working directory (a bare drive gets its backslash), description (when given) and icon
    // (when the icon path has a name). Then tells the shell that the folder changed. False,
    // logged, when the folder cannot be made or the link cannot be written.
    bool CreateLink();

    const PathObject& GetLink() const { return link_; }

  private:
    PathObject folder_;
    PathObject target_;
    PathObject link_;
    CStdStr arguments_;
    CStdStr description_;
    PathObject icon_;
    int iconNumber_ = 0;
};

// True when the path names a desktop or a Programs folder of the start menu (current user or
// all users), ignoring case and a trailing backslash.
bool IsProtectedShellFolder(const CStdStr& path);

// Deletes a file, or a folder with everything in it, through the shell (read-only cleared
// first). False, deleting nothing, for a protected folder; false, logged with the shell's code,
// when the deletion failed.
bool RemoveLink(const PathObject& path);

// Removes the folder that holds the path's name and then its parents, each only while it is
// empty (RemoveDirectory), stopping at the first folder that holds something, cannot be listed
// or removed, is protected, or is a drive root.
void RemoveEmptyFolders(const PathObject& path);
