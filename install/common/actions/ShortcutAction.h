// ShortcutAction: the "Shortcut" line of an action section. ADD writes a shell link in the start
// menu's Programs folder, on the desktop, in the SendTo folder or in a folder that the line names,
// and records it in the uninstall log (kind 5); DELETE removes a link and then the folders that
// this leaves empty (never the desktops or the Programs folders).
//
// Fields after the keyword (padded with empty fields to eight, cut to eight):
//   0 ADD or DELETE (any case)
//   1 STARTMENU, DESKTOP or SENDTO, optionally followed by "\" and sub-folders; or a folder path
// For the three folder kinds:
//   2 scope: AllUsers or CurrentUser; for SENDTO also ForceAllUsers (every user profile's SendTo)
//   3 target, 4 name (without extension), 5 icon, 6 arguments, 7 description
// For a folder path: 2 target, 3 name, 4 icon, 5 arguments, 6 description. DELETE of a folder
// kind takes the last element of field 1 as the link's name; DELETE in a folder path takes the
// name field.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class ShortcutAction : public Action {
  public:
    enum Operation {
        kNoOperation = -1,
        kAdd = 0,
        kDelete = 1,
    };

    explicit ShortcutAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    // The operation and the link's place: its folder (for DELETE the link itself) and the user
    // profiles it goes to; for ADD also target, name and icon (ignoring case), arguments and
    // description (exactly).
    void DescribeEffect(ActionEffect& effect) const override;

    const PathObject& GetFolder() const { return folder_; }
    const std::vector<CStdStr>& GetProfileFolders() const { return profileFolders_; }

  private:
    bool addShortcut();
    bool removeShortcut();
    // Fills the profile folders: every user profile's SendTo folder followed by the rest.
    bool createForceAllUserShortcut(const CStdStr& sendTo, const CStdStr& rest);

    CStdStr target_;
    CStdStr name_;
    CStdStr icon_;
    CStdStr arguments_;
    CStdStr fileName_;
    CStdStr description_;
    Operation operation_ = kNoOperation;
    bool allProfiles_ = false;
    PathObject folder_;
    std::vector<CStdStr> profileFolders_;
};
