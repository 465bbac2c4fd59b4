/*
 * Runs shortcut lines from field list to file system and checks the links, the logged items and
 * the folders left behind. Most tests go through Run, which sets the log group, builds the action
 * and performs it. Tests that look at the parsed state call Make and perform the action
 * themselves, after setting the group.
 */
#include "actions/ShortcutAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/Shortcut.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/SystemPath.h"
#include "platform/FileSystem.h"
#include "platform/ShellLink.h"

namespace {

class ShortcutActionTest : public actiontest::ActionTest {
  protected:
    // Takes the fields by value because the constructor needs a modifiable vector and clears it.
    static std::unique_ptr<ShortcutAction> Make(std::vector<CStdStr> fields) {
        return std::make_unique<ShortcutAction>(fields);
    }
    static bool Run(std::vector<CStdStr> fields) {
        GetUninstallLog().SetCurrentGroup("Comp");
        return Make(std::move(fields))->Perform();
    }
    // True for folders as well as files, since both have attributes.
    static bool Exists(const std::string& path) {
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }
    static std::string Programs(bool allUsers) { return SystemPath(18, allUsers).GetDir(); }
};

TEST_F(ShortcutActionTest, AddWritesAReadableLinkAndLogsIt) {
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Tools\\viewer.exe", "MZ"));
    EXPECT_TRUE(
        Run({"ADD", "STARTMENU\\Tools\\Viewer", "AllUsers", "C:\\Program Files\\Tools\\viewer.exe",
             "Viewer", "C:\\Program Files\\Tools\\viewer.ico", "/fast", "Views things"}));
    const std::string link = Programs(true) + "\\Tools\\Viewer\\Viewer.LNK";
    platform::ShellLinkData read;
    ASSERT_TRUE(platform::LoadShellLink(link, &read));
    EXPECT_EQ(read.target, "C:\\Program Files\\Tools\\viewer.exe");
    EXPECT_EQ(read.arguments, "/fast");
    // No field names a working folder; the link gets the folder of its target.
    EXPECT_EQ(read.workingDir, "C:\\Program Files\\Tools");
    EXPECT_EQ(read.description, "Views things");
    EXPECT_EQ(read.iconPath, "C:\\Program Files\\Tools\\viewer.ico");
    EXPECT_EQ(read.iconIndex, 0);
    // The logged path must equal the path of the link on disk, extension included.
    EXPECT_EQ(Items(kItemShortcut, "Comp"), std::vector<std::string>{link});
}

// The lower-case "add" also covers matching the operation without regard to case. The four given
// fields are padded to eight, which leaves icon and description empty.
TEST_F(ShortcutActionTest, RootTargetAndMissingOptionalFields) {
    EXPECT_TRUE(Run({"add", "C:\\Links", "C:\\setup.exe", "Setup"}));
    platform::ShellLinkData read;
    ASSERT_TRUE(platform::LoadShellLink("C:\\Links\\Setup.LNK", &read));
    // A target in the root keeps the backslash, since "C:" alone would mean the current folder of
    // that drive.
    EXPECT_EQ(read.workingDir, "C:\\");
    EXPECT_EQ(read.iconPath, "");
    EXPECT_EQ(read.description, "");
}

TEST_F(ShortcutActionTest, DeleteRemovesTheLinkThenOnlyEmptyFolders) {
    const std::string tools = Programs(false) + "\\Tools";
    ASSERT_TRUE(Run({"ADD", "STARTMENU\\Tools", "CurrentUser", "C:\\a.exe", "Viewer"}));
    ASSERT_TRUE(Run({"ADD", "STARTMENU\\Tools", "CurrentUser", "C:\\b.exe", "Other"}));
    // Other.LNK still lies in Tools, so this first deletion must leave the folder. The second
    // deletion empties it, and the cleanup stops at Programs.
    EXPECT_TRUE(Run({"DELETE", "STARTMENU\\Tools\\Viewer", "CurrentUser"}));
    EXPECT_FALSE(Exists(tools + "\\Viewer.LNK"));
    EXPECT_TRUE(Exists(tools + "\\Other.LNK"));
    EXPECT_TRUE(Run({"DELETE", "STARTMENU\\Tools\\Other", "CurrentUser"}));
    EXPECT_FALSE(Exists(tools));
    EXPECT_TRUE(Exists(Programs(false)));
}

TEST_F(ShortcutActionTest, DeleteInAFolderPathRemovesTheNamedLink) {
    ASSERT_TRUE(Run({"ADD", "C:\\Links\\Sub", "C:\\a.exe", "Setup"}));
    // This file keeps C:\Links from being empty, so the cleanup may remove Sub but has to stop one
    // level up.
    ASSERT_TRUE(WriteFile("C:\\Links\\keep.txt", "user"));
    EXPECT_TRUE(Run({"DELETE", "C:\\Links\\Sub", "C:\\a.exe", "Setup"}));
    EXPECT_FALSE(Exists("C:\\Links\\Sub"));
    EXPECT_EQ(ReadFile("C:\\Links\\keep.txt"), "user");
}

// Covers both ways a protected folder could go: named directly as the link to remove, and reached
// as the parent of a removed link.
TEST_F(ShortcutActionTest, ProtectedFoldersAreNeverRemoved) {
    for (const int code : {3, 18}) {
        for (const bool allUsers : {false, true}) {
            const std::string folder = SystemPath(code, allUsers).GetDir();
            ASSERT_TRUE(MakeDirs(folder));
            PathObject path;
            path.SetFullPath(folder);
            EXPECT_FALSE(RemoveLink(path)) << folder;
            // x.lnk need not exist: the cleanup starts from the folder of the path it is given.
            RemoveEmptyFolders(PathObject(folder + "\\x.lnk"));
            EXPECT_TRUE(Exists(folder)) << folder;
        }
    }
    // A desktop link: the desktop stays although it is empty afterwards.
    ASSERT_TRUE(Run({"ADD", "DESKTOP", "CurrentUser", "C:\\a.exe", "A"}));
    EXPECT_TRUE(Run({"DELETE", "DESKTOP\\A", "CurrentUser"}));
    EXPECT_TRUE(Exists(SystemPath(3, false).GetDir()));
}

TEST_F(ShortcutActionTest, ForceAllUsersWritesOnePerProfile) {
    const std::string sendTo = SystemPath(15, false).GetDir();
    // Two steps up from SendTo: first the user's profile, then the folder that holds the profiles.
    const std::string profiles =
        PathObject::FolderOf(PathObject::FolderOf(sendTo).GetDir()).GetDir();
    ASSERT_TRUE(MakeDirs(sendTo));
    ASSERT_TRUE(MakeDirs(profiles + "\\Second\\SendTo"));
    // A profile without a SendTo folder must be passed over, not given one.
    ASSERT_TRUE(MakeDirs(profiles + "\\NoSendTo"));
    // The folders above have to exist before this line, because the constructor does the search.
    auto action = Make({"ADD", "SENDTO", "ForceAllUsers", "C:\\a.exe", "Send"});
    GetUninstallLog().SetCurrentGroup("Comp");
    ASSERT_TRUE(action->Perform());
    const std::vector<std::string> links = Items(kItemShortcut, "Comp");
    EXPECT_EQ(links.size(), action->GetProfileFolders().size());
    // At least the current user's profile and Second; the test system may have more.
    EXPECT_GE(links.size(), 2u);
    for (const std::string& link : links) {
        EXPECT_TRUE(Exists(link)) << link;
    }
    EXPECT_TRUE(Exists(profiles + "\\Second\\SendTo\\Send.LNK"));
}

// A sub-folder that holds the kind word keeps it: only the leading word names the system folder.
TEST_F(ShortcutActionTest, OnlyTheLeadingKindWordOfTheFolderIsTakenOff) {
    const std::string tools = Programs(false) + "\\STARTMENU Tools";
    auto add = Make({"ADD", "STARTMENU\\STARTMENU Tools", "CurrentUser", "C:\\a.exe", "Tool"});
    EXPECT_EQ(add->GetWeight(), 1);
    EXPECT_EQ(add->GetFolder().GetDir(), tools);
    GetUninstallLog().SetCurrentGroup("Comp");
    ASSERT_TRUE(add->Perform());
    EXPECT_EQ(Items(kItemShortcut, "Comp"), std::vector<std::string>{tools + "\\Tool.LNK"});
    auto remove = Make({"DELETE", "STARTMENU\\STARTMENU Tools\\Tool", "CurrentUser"});
    // For DELETE the last element becomes the name, still without the extension that Perform adds.
    EXPECT_EQ(remove->GetFolder().GetFullPath(), tools + "\\Tool");
    EXPECT_TRUE(remove->Perform());
    EXPECT_FALSE(Exists(tools));
}

}  // namespace
