/*
 * These tests put items on record in the uninstall log for components A and B, run Killer for one
 * component at a time, and then look at the files, the registry and the log. Most go through Log,
 * which registers the component and its item, and then Remove, which hands the fixture's progress
 * sink to a new Killer. The log is shared state, so what one removal takes out of it decides what
 * the next one in the same test may delete.
 */
#include "actions/Killer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/DependentFileMap.h"
#include "actions/RegistryAction.h"
#include "actions/RegistryRestore.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "platform/FileSystem.h"

namespace {

class KillerTest : public actiontest::ActionTest {
  protected:
    // The installer and the component are set again with each item, before the item itself, so a
    // test can log in whatever order it likes without a setup step.
    static void Log(int kind, const CStdStr& component, const CStdStr& item) {
        GetUninstallLog().SetInstaller("Prod");
        GetUninstallLog().AddComponent(component, "Install", false);
        GetUninstallLog().AddItem(kind, component, item);
    }
    // Only the attributes are asked for, so this answers true for a folder as well as for a file.
    static bool Exists(const std::string& path) {
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }
    // The error code is dropped here; tests that use this helper judge a removal by what is left
    // on the machine.
    void Remove(const CStdStr& component) {
        Killer(&GetUninstallLog(), component, &sink_).RemoveLoggedItems();
    }
    // The key is created before the value is written into it. The function returns void because
    // the fatal ASSERT macros need that, and a failed one leaves only this helper, not the calling
    // test.
    static void WriteText(const char* key, const char* name, const char* text) {
        Registry registry;
        ASSERT_TRUE(registry.CreateKey("HKLM", key, true));
        RegistryValue value;
        value.type = 2;
        value.text = text;
        ASSERT_TRUE(registry.WriteValue("HKLM", key, name, value));
    }
};

TEST_F(KillerTest, SharedFileSurvivesTheFirstRemoval) {
    ASSERT_TRUE(WriteFile("C:\\App\\common.dll", "x"));
    Log(kItemFile, "A", "C:\\App\\common.dll");
    Log(kItemFile, "B", "C:\\App\\common.dll");
    Remove("A");
    EXPECT_TRUE(Exists("C:\\App\\common.dll"));
    EXPECT_TRUE(
        Logged("Killer::removeLoggedFiles: not yet removing shared file C:\\App\\common.dll"));
    // A's record is gone although the file stayed. That leaves B as the only holder, which is why
    // the next removal deletes the file.
    EXPECT_TRUE(Items(kItemFile, "A").empty());
    Remove("B");
    EXPECT_FALSE(Exists("C:\\App\\common.dll"));
}

TEST_F(KillerTest, FileUsedByADriverStays) {
    ASSERT_TRUE(WriteFile("C:\\Windows\\drv.dll", "x"));
    // The path is added in capitals but logged in mixed case, so the file is kept only if the
    // lookup ignores case.
    DependentFileMap::Add("C:\\WINDOWS\\DRV.DLL", "Some Driver");
    Log(kItemFile, "A", "C:\\Windows\\drv.dll");
    Remove("A");
    EXPECT_TRUE(Exists("C:\\Windows\\drv.dll"));
}

// Folders go only when they are empty once the logged files are gone.
TEST_F(KillerTest, FolderWithAUsersFileSurvives) {
    ASSERT_TRUE(WriteFile("C:\\App\\data\\logged.txt", "x"));
    ASSERT_TRUE(WriteFile("C:\\App\\data\\mine.txt", "user"));
    ASSERT_TRUE(WriteFile("C:\\Gone\\A\\B\\logged.txt", "x"));
    Log(kItemFile, "A", "C:\\App\\data\\logged.txt");
    Log(kItemDirectory, "A", "C:\\App\\data");
    Log(kItemFile, "A", "C:\\Gone\\A\\B\\logged.txt");
    // No folder item is logged for this path. The BaseDir value alone brings its folders into the
    // removal: once logged.txt is gone, B, A and Gone are each empty and go in turn, while the
    // drive's root stays.
    GetUninstallLog().SetSpecialValue("A", "BaseDir", "C:\\Gone\\A\\B");
    Remove("A");
    EXPECT_FALSE(Exists("C:\\App\\data\\logged.txt"));
    EXPECT_EQ(ReadFile("C:\\App\\data\\mine.txt"), "user");
    EXPECT_FALSE(Exists("C:\\Gone"));
    EXPECT_TRUE(Exists("C:\\"));
}

TEST_F(KillerTest, RegistryValuesKeysAndQuotedItems) {
    WriteText("Software\\Maker\\App", "Path", "x");
    // Both the key and the value name hold a comma, so the item survives only if MakeItem quotes
    // these parts and the removal splits them by the same rule.
    WriteText("Software\\Maker\\A,B", "Na,me", "y");
    WriteText("Software\\Maker\\Tree\\Sub", "V", "z");
    WriteText("Software\\Maker\\Keep", "Other", "stay");
    WriteText("Software\\Maker\\Keep", "Mine", "go");
    Log(kItemRegValue, "A", RegistryAction::MakeItem("HKLM", "Software\\Maker\\App", "Path"));
    Log(kItemRegValue, "A", RegistryAction::MakeItem("HKLM", "Software\\Maker\\A,B", "Na,me"));
    Log(kItemRegValue, "A", RegistryAction::MakeItem("HKLM", "Software\\Maker\\Keep", "Mine"));
    // This is a key item with no value name. Tree still has the subkey Sub with a value in it, so
    // the removal has to take the whole tree.
    Log(kItemRegKey, "A", RegistryAction::MakeItem("HKLM", "Software\\Maker\\Tree", ""));
    Remove("A");
    Registry registry;
    // Only the value Path was logged, yet its key goes as well because it is empty afterwards.
    // Keep stays, since Other is still in it.
    EXPECT_FALSE(registry.KeyExists("HKLM", "Software\\Maker\\App"));
    EXPECT_FALSE(registry.KeyExists("HKLM", "Software\\Maker\\A,B"));
    EXPECT_FALSE(registry.KeyExists("HKLM", "Software\\Maker\\Tree"));
    EXPECT_FALSE(registry.HasValue("HKLM", "Software\\Maker\\Keep", "Mine"));
    EXPECT_EQ(registry.ReadString("HKLM", "Software\\Maker\\Keep", "Other"), "stay");
}

// A value whose earlier state was recorded gets it back instead of being deleted.
TEST_F(KillerTest, RecordedPreviousValueIsRestored) {
    WriteText("Software\\Env", "PATH", "C:\\old");
    const CStdStr item = RegistryAction::MakeItem("HKLM", "Software\\Env", "PATH");
    Log(kItemRegValue, "A", item);
    // The capture has to come before the second write: it holds "C:\old", and taken later it would
    // record "C:\old;C:\new" as the state to return to.
    RegistryRestore::Record({"A"}, item, RegistryRestore::Capture("HKLM", "Software\\Env", "PATH"));
    WriteText("Software\\Env", "PATH", "C:\\old;C:\\new");
    Remove("A");
    EXPECT_EQ(Registry().ReadString("HKLM", "Software\\Env", "PATH"), "C:\\old");
}

TEST_F(KillerTest, ShortcutsAndStartFoldersAreSharedLikeFiles) {
    ASSERT_TRUE(WriteFile("C:\\Menu\\Tools\\a.lnk", "a"));
    ASSERT_TRUE(WriteFile("C:\\Menu\\Tools\\b.lnk", "b"));
    ASSERT_TRUE(WriteFile("C:\\Menu\\Shared\\s.lnk", "s"));
    Log(kItemShortcut, "A", "C:\\Menu\\Tools\\a.lnk");
    Log(kItemStartFolder, "A", "C:\\Menu\\Tools");
    Log(kItemShortcut, "A", "C:\\Menu\\Shared\\s.lnk");
    Log(kItemShortcut, "B", "C:\\Menu\\Tools\\b.lnk");
    Log(kItemShortcut, "B", "C:\\Menu\\Shared\\s.lnk");
    Remove("A");
    EXPECT_FALSE(Exists("C:\\Menu\\Tools\\a.lnk"));
    EXPECT_TRUE(Exists("C:\\Menu\\Tools\\b.lnk"));
    EXPECT_TRUE(Exists("C:\\Menu\\Shared\\s.lnk"));
    Remove("B");
    // B logged no start-menu folder, so Tools, Shared and Menu go only because removing the last
    // shortcut also clears the folders it leaves empty.
    EXPECT_FALSE(Exists("C:\\Menu"));
}

// An item that is not there (a killed run put it on record before it made it) and one kept on
// purpose are no failure of the removal.
TEST_F(KillerTest, ItemsNotThereOrKeptOnPurposeAreNoFailure) {
    ASSERT_TRUE(WriteFile("C:\\App\\gone.txt", "x"));
    ASSERT_TRUE(WriteFile("C:\\Windows\\drv.dll", "x"));
    DependentFileMap::Add("C:\\WINDOWS\\DRV.DLL", "Some Driver");
    for (const char* file : {"C:\\App\\gone.txt", "C:\\App\\never.txt", "C:\\Windows\\drv.dll"}) {
        Log(kItemFile, "A", file);
    }
    Log(kItemRegValue, "A", "HKLM,Software\\Never\\Made,V");
    EXPECT_EQ(Killer(&GetUninstallLog(), "A", nullptr).RemoveLoggedItems(), 0u);
    EXPECT_FALSE(Exists("C:\\App\\gone.txt"));
    EXPECT_TRUE(Exists("C:\\Windows\\drv.dll"));
}

TEST_F(KillerTest, CountAndProgress) {
    Log(kItemFile, "A", "C:\\f.txt");
    Log(kItemDirectory, "A", "C:\\Dir");
    Log(kItemRegValue, "A", "HKLM,Software\\X,V");
    Log(kItemShortcut, "A", "C:\\l1.lnk");
    Log(kItemShortcut, "A", "C:\\l2.lnk");
    Killer killer(&GetUninstallLog(), "A", &sink_);
    EXPECT_EQ(killer.CountLoggedItems(), 5);
    killer.RemoveLoggedItems();
    EXPECT_EQ(sink_.steps, std::vector<int>(5, 1));
    // The first run emptied A's section, so this one finds nothing to remove, and it has to manage
    // without a sink.
    Killer(&GetUninstallLog(), "A", nullptr).RemoveLoggedItems();
}

TEST_F(KillerTest, SplitRegEntry) {
    const struct {
        const char* item;
        const char* root;
        const char* key;
        const char* value;
    } cases[] = {
        {"HKLM,Software\\X,V", "HKLM", "Software\\X", "V"},
        {"HKCU,Software\\X", "HKCU", "Software\\X", ""},
        {"HKLM,\"Software\\A,B\",\"N,1\"", "HKLM", "Software\\A,B", "N,1"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The outputs start out filled, so a missing part must be overwritten with an empty
        // string: for "HKCU,Software\X" the "v" has to become "".
        CStdStr root = "r";
        CStdStr key = "k";
        CStdStr value = "v";
        Killer::splitRegEntry(c.item, root, key, value);
        EXPECT_EQ(root, c.root) << c.item;
        EXPECT_EQ(key, c.key) << c.item;
        EXPECT_EQ(value, c.value) << c.item;
    }
}

}  // namespace
