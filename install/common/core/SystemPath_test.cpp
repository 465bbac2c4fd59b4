#include "core/SystemPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/EngineServices.h"
#include "core/SystemTestSupport.h"
#include "platform/FileIo.h"

namespace {

using systemtest::Windows;
using ::testing::IsEmpty;

const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct FolderCase {
    int code;
    const char* dir;
};

// The default machine: Windows XP x64 SP2, user Admin. A code not listed under all users gives
// the same folder for both flag values.
const FolderCase kXPx64Folders[] = {
    {1, "C:\\Program Files\\Common Files"},
    {3, "C:\\Documents and Settings\\Admin\\Desktop"},
    {5, "C:\\WINDOWS\\Driver Cache\\x64"},
    {6, "C:\\WINDOWS\\Driver Cache\\i386"},
    {7, "C:\\WINDOWS\\Driver Cache\\amd64"},
    {8, "C:\\WINDOWS\\Driver Cache\\x64"},
    {9, "C:\\WINDOWS\\Fonts"},
    {11, "C:\\WINDOWS\\system32\\spool\\drivers\\x64"},
    {12, "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"},
    {13, "C:\\WINDOWS\\system32\\spool\\prtprocs\\x64"},
    {14, "C:\\Program Files"},
    {15, "C:\\Documents and Settings\\Admin\\SendTo"},
    {16, "C:\\WINDOWS\\system32\\spool"},
    {17, "C:\\WINDOWS\\system32\\spool\\drivers"},
    {18, "C:\\Documents and Settings\\Admin\\Start Menu\\Programs"},
    {19, "C:\\WINDOWS\\system32"},
    {20, "C:\\WINDOWS\\Inf"},
    {21, "C:"},
    {22, "C:\\Documents and Settings\\Admin\\Local Settings\\Temp"},
    {23, "C:\\WINDOWS"},
    {24, "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0"},
    {25, "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"},
    {26, "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\2"},
    {27, "C:\\Documents and Settings\\All Users\\Application Data"},
    {29, "C:\\Documents and Settings\\Admin\\My Documents"},
};

const FolderCase kXPx64AllUsersFolders[] = {
    {3, "C:\\Documents and Settings\\All Users\\Desktop"},
    {18, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
};

class SystemPathTest : public systemtest::SystemTest {};

TEST_F(SystemPathTest, EveryFolderCodeOfTheDefaultMachine) {
    for (const FolderCase& c : kXPx64Folders) {
        for (bool allUsers : {false, true}) {
            const bool differs = c.code == 3 || c.code == 18;
            if (allUsers && differs) {
                continue;
            }
            const SystemPath path(c.code, allUsers);
            EXPECT_EQ(path.GetDir(), c.dir) << c.code << " all users " << allUsers;
            EXPECT_FALSE(path.HasName()) << c.code;
        }
    }
    for (const FolderCase& c : kXPx64AllUsersFolders) {
        EXPECT_EQ(SystemPath(c.code, true).GetDir(), c.dir) << c.code;
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemPathTest, TheWorkingDirectoryAndThePackageFolder) {
    for (const char* dir : {"D:\\Pkg\\Install\\Win", "D:\\Pkg\\Install\\Win\\"}) {
        SetWorkingDirA(dir);
        EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Pkg\\Install\\Win") << dir;
        EXPECT_EQ(SystemPath(0).GetDir(), "D:\\Pkg") << dir;
        EXPECT_EQ(SystemPath(28).GetDir(), "D:\\Pkg") << dir;
    }
    SetWorkingDirW(L"E:/Setup/Win");
    EXPECT_EQ(SystemPath(10).GetDir(), "E:\\Setup\\Win");
    EXPECT_EQ(SystemPath(0).GetDir(), "E:");
}

TEST_F(SystemPathTest, WithoutAWorkingDirectoryTheProgramsFolderStandsIn) {
    platform::SetModuleFileNameForTests("D:\\Tools\\setup.exe");
    const SystemPath path(10);
    EXPECT_EQ(path.GetDir(), "D:\\Tools");
    EXPECT_FALSE(path.HasName());
    EXPECT_EQ(SystemPath(0).GetDir(), "D:");

    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    SetWorkingDirA("");
    EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Tools");
    SetWorkingDirA(nullptr);
    EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Tools");
}

TEST_F(SystemPathTest, OnlyThePathCodesThatNameAFileChangeTheName) {
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    SystemPath path;
    path.SetName("keep.txt");
    path.ctor(23, false);
    EXPECT_EQ(path.GetFullPath(), "C:\\WINDOWS\\keep.txt");
    path.ctor(10, false);
    EXPECT_EQ(path.GetFullPath(), "D:\\Pkg\\Install\\Win");
    path.SetName("keep.txt");
    path.ctor(28, false);
    EXPECT_EQ(path.GetFullPath(), "D:\\Pkg");
}

TEST_F(SystemPathTest, TheCurrentDirectory) {
    const std::string saved = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Program Files\\Common Files"));
    EXPECT_EQ(SystemPath(2).GetDir(), "C:\\Program Files\\Common Files");
    ASSERT_TRUE(platform::SetCurrentDirectory(saved));
}

struct OsFolderCase {
    const char* label;
    Windows windows;
    const char* driverVersion;  // code 12
    const char* driverParent;   // code 17
    const char* driverCache;    // code 5
};

TEST_F(SystemPathTest, PrinterDriverFoldersFollowTheOS) {
    const OsFolderCase cases[] = {
        {"XP", systemtest::kXP, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\x64"},
        {"NT 4.0", systemtest::kNT4, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\i386"},
        {"2000", systemtest::kWin2000, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\x64"},
        {"Vista", systemtest::kVista, "C:\\Windows\\system32\\spool\\drivers\\x64\\3",
         "C:\\Windows\\system32\\spool\\drivers", "C:\\Windows\\Driver Cache\\x64"},
        {"98", systemtest::kWin98, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM",
         "C:\\WINDOWS\\Driver Cache\\i386"},
        {"unknown", systemtest::kNT7, "C:\\Windows\\system32\\spool\\drivers\\x64",
         "C:\\Windows\\system32\\spool\\drivers\\x64", "C:\\Windows\\Driver Cache\\i386"},
    };
    for (const OsFolderCase& c : cases) {
        UseWindows(c.windows);
        EXPECT_EQ(SystemPath(12).GetDir(), c.driverVersion) << c.label;
        EXPECT_EQ(SystemPath(17).GetDir(), c.driverParent) << c.label;
        EXPECT_EQ(SystemPath(5).GetDir(), c.driverCache) << c.label;
    }
    UseWindows(systemtest::kWin98);
    EXPECT_EQ(SystemPath(16).GetDir(), "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(SystemPath(24).GetDir(), "C:\\WINDOWS\\Win40\\0");
}

TEST_F(SystemPathTest, TheAllUsersDesktopOfWindows9xIsTheDefaultUsers) {
    const std::string defaultUser = std::string(".Default\\") + kShellFolders;
    UseWindows(systemtest::kWin98);
    // The seed writes the default user's folders again: set ours after it.
    SetText(defaultUser, "Desktop", "C:\\WINDOWS\\Desktop", platform::kHKeyUsers);
    SetText(defaultUser, "Programs", "C:\\WINDOWS\\Start Menu\\Programs", platform::kHKeyUsers);
    EXPECT_EQ(SystemPath(3, true).GetDir(), "C:\\WINDOWS\\Desktop");
    EXPECT_EQ(SystemPath(18, true).GetDir(), "C:\\WINDOWS\\Start Menu\\Programs");

    UseWindows(systemtest::kXPx64);
    EXPECT_EQ(SystemPath(3, true).GetDir(), "C:\\Documents and Settings\\All Users\\Desktop");
}

TEST_F(SystemPathTest, TheDriverCabinetOfA64BitSystemFallsBackToI386) {
    const SystemPath none(4);
    EXPECT_EQ(none.GetFullPath(), "C:\\WINDOWS\\Driver Cache\\i386\\driver32.CAB");

    ASSERT_TRUE(WriteFile("C:\\Windows\\Driver Cache\\amd64\\driver.cab"));
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB");

    ASSERT_TRUE(WriteFile("C:\\Windows\\Driver Cache\\x64\\DRIVER.CAB"));
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB");
}

TEST_F(SystemPathTest, TheDriverCabinetOfA32BitSystemIsNotLookedFor) {
    UseWindows(systemtest::kWin98);
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB");
}

TEST_F(SystemPathTest, AnAbsentRegistryValueGivesAnEmptyFolder) {
    RemoveValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir");
    const SystemPath path(1);
    EXPECT_FALSE(path.HasDir());
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemPathTest, AnExpandableValueIsNotExpanded) {
    SetValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
             platform::kRegExpandSz, std::string("%SystemDrive%\\Program Files") + '\0');
    EXPECT_EQ(SystemPath(14).GetDir(), "%SystemDrive%\\Program Files");
}

TEST_F(SystemPathTest, AnInvalidCodeLeavesThePathAndLogs) {
    for (int code : {30, -1}) {
        SystemPath path(23);
        path.SetName("x.txt");
        path.ctor(code, true);
        EXPECT_EQ(path.GetFullPath(), "C:\\WINDOWS\\x.txt") << code;
    }
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"SystemPath::ctor: invalid path code 30",
                                                    "SystemPath::ctor: invalid path code -1"}));
}

}  // namespace
