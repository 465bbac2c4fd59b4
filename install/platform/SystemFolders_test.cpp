/*
 * Checks the folder functions both as text worked out from the machine profile and as values read
 * from the machine's registry. The fixture supplies the local machine. A test then changes its
 * profile, its registry or the process environment and asks again, so the answers must come from
 * the current state and not from an earlier call. The module file name has sources of its own, a
 * path set by a test and an environment variable, both process-wide; the tests that set them clear
 * them at their end.
 */
#include "platform/SystemFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// One Windows and the exact folder texts expected of it. Only temp ends in a backslash. The label
// serves the failure messages alone.
struct ProfileCase {
    const char* label;
    machinetest::Windows version;
    const char* windows;
    const char* system;
    const char* temp;
    const char* drivers;
    const char* processors;
};

// The rows reach each branch of the folder rules: Windows 98 has no spool folders, so drivers and
// processors equal the system folder, and the NT rows between them use all three environment
// names, w32x86, x64 and ia64. Vista differs in the spelling of the Windows folder and in the root
// of the user's folders.
const ProfileCase kProfiles[] = {
    {"98", machinetest::kWin98, "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\TEMP\\",
     "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM"},
    {"NT 4.0", machinetest::kNT4, "C:\\WINDOWS", "C:\\WINDOWS\\system32",
     "C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\",
     "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86",
     "C:\\WINDOWS\\system32\\spool\\prtprocs\\w32x86"},
    {"XP x64", machinetest::kXPx64, "C:\\WINDOWS", "C:\\WINDOWS\\system32",
     "C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\",
     "C:\\WINDOWS\\system32\\spool\\drivers\\x64", "C:\\WINDOWS\\system32\\spool\\prtprocs\\x64"},
    {"Vista x64", machinetest::kVista, "C:\\Windows", "C:\\Windows\\system32",
     "C:\\Users\\Admin\\AppData\\Local\\Temp\\", "C:\\Windows\\system32\\spool\\drivers\\x64",
     "C:\\Windows\\system32\\spool\\prtprocs\\x64"},
    {"Itanium 2003",
     {kPlatformWin32Nt, 5, 2, 3790, "Service Pack 1", kProductServer, kArchitectureIa64},
     "C:\\WINDOWS",
     "C:\\WINDOWS\\system32",
     "C:\\Documents and Settings\\Admin\\Local Settings\\Temp\\",
     "C:\\WINDOWS\\system32\\spool\\drivers\\ia64",
     "C:\\WINDOWS\\system32\\spool\\prtprocs\\ia64"},
};

class SystemFoldersTest : public MachineTest {
  protected:
};

TEST_F(SystemFoldersTest, FoldersFollowTheProfile) {
    for (const ProfileCase& c : kProfiles) {
        // The same local machine changes its Windows on each pass, so a folder remembered from the
        // row before would fail here.
        UseWindows(c.version);
        // The comparison is exact, so the case of the letters counts: C:\Windows passes for Vista
        // only, although both spellings lead to the same folder of the image.
        EXPECT_EQ(GetWindowsDirectory(), c.windows) << c.label;
        EXPECT_EQ(GetSystemDirectory(), c.system) << c.label;
        EXPECT_EQ(GetTempPath(), c.temp) << c.label;
        EXPECT_EQ(GetPrinterDriverDirectory(), c.drivers) << c.label;
        EXPECT_EQ(GetPrintProcessorDirectory(), c.processors) << c.label;
        // The variant that takes a profile must agree with the one for the local machine when it
        // is given that machine's profile.
        EXPECT_EQ(PrinterDriverDirectoryOf(Machine::Local().Profile()), c.drivers) << c.label;
    }
}

TEST_F(SystemFoldersTest, TheDefaultImageHoldsTheFolders) {
    for (const std::string& folder : {GetWindowsDirectory(), GetSystemDirectory(), GetTempPath(),
                                      GetPrinterDriverDirectory(), GetPrintProcessorDirectory()}) {
        // A well-formed path is not enough: after translation to a host path it must name a folder
        // that the image really holds. The temporary folder is translated with its trailing
        // backslash.
        EXPECT_TRUE(fs::is_directory(HostPath(folder))) << folder;
    }
}

TEST_F(SystemFoldersTest, SpecialFoldersComeFromTheRegistry) {
    const struct {
        int csidl;
        const char* path;
    } cases[] = {
        {kCsidlPersonal, "C:\\Documents and Settings\\Admin\\My Documents"},
        {kCsidlDesktopDirectory, "C:\\Documents and Settings\\Admin\\Desktop"},
        {kCsidlPrograms, "C:\\Documents and Settings\\Admin\\Start Menu\\Programs"},
        {kCsidlCommonPrograms, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
        {kCsidlCommonAppData, "C:\\Documents and Settings\\All Users\\Application Data"},
        {kCsidlProgramFiles, "C:\\Program Files"},
        {kCsidlProgramFilesCommon, "C:\\Program Files\\Common Files"},
        {kCsidlFonts, "C:\\WINDOWS\\Fonts"},
        {kCsidlWindows, "C:\\WINDOWS"},
        {kCsidlSystem, "C:\\WINDOWS\\system32"},
    };
    for (const auto& c : cases) {
        // The start value exposes a call that returns true without writing the path.
        std::string path = "sentinel";
        EXPECT_TRUE(GetSpecialFolderPath(c.csidl, &path)) << c.csidl;
        EXPECT_EQ(path, c.path) << c.csidl;
    }
}

TEST_F(SystemFoldersTest, AVistaUserHasHisFoldersUnderUsers) {
    UseWindows(machinetest::kVista);
    ChangeProfile([](MachineProfile& profile) { profile.userName = "Ann"; });
    // Seeding follows both profile changes, so that the folder values are written for Vista and
    // the new user name. Done earlier, it would work from the old profile.
    ASSERT_EQ(SeedRegistry(Machine::Local()), 0u);
    std::string path;
    ASSERT_TRUE(GetSpecialFolderPath(kCsidlPersonal, &path));
    EXPECT_EQ(path, "C:\\Users\\Ann\\Documents");
    EXPECT_EQ(GetTempPath(), "C:\\Users\\Ann\\AppData\\Local\\Temp\\");
}

TEST_F(SystemFoldersTest, AMissingValueOrUnknownNumberFailsWithThePathUntouched) {
    RegKey key = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyCurrentUser,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                         kKeyAllAccess, &key),
              0u);
    // The key itself stays, so the lookup below fails for want of the value, not of the key.
    ASSERT_EQ(DeleteRegValue(key, "Personal"), 0u);
    CloseRegKey(key);
    std::string path = "sentinel";
    EXPECT_FALSE(GetSpecialFolderPath(kCsidlPersonal, &path));
    // This number is none of the listed CSIDL constants. Both failing calls share one path
    // variable, so the single check after them shows that neither wrote to it.
    EXPECT_FALSE(GetSpecialFolderPath(0x7777, &path));
    EXPECT_EQ(path, "sentinel");
}

TEST_F(SystemFoldersTest, TheModuleFileNameIsTheProgramUnlessATestSetsOne) {
    const std::string own = GetModuleFileName();
    // The canonical path resolves the /proc link to the real executable, which is what the
    // translated name must equal. This holds only while VANTREL_PROGRAM names no program.
    EXPECT_EQ(fs::path(HostPath(own)), fs::canonical("/proc/self/exe"));
    SetModuleFileNameForTests("D:\\Tools\\setup.exe");
    EXPECT_EQ(GetModuleFileName(), "D:\\Tools\\setup.exe");
    SetModuleFileNameForTests("");
    EXPECT_EQ(GetModuleFileName(), own);
}

TEST_F(SystemFoldersTest, TheModuleFileNameComesFromTheEnvironmentWhenItNamesOne) {
    const std::string own = GetModuleFileName();
    ASSERT_EQ(::setenv("VANTREL_PROGRAM", "C:\\Package\\install\\x64\\Uninstall.exe", 1), 0);
    EXPECT_EQ(GetModuleFileName(), "C:\\Package\\install\\x64\\Uninstall.exe");
    // A path a test sets comes first.
    SetModuleFileNameForTests("D:\\Tools\\setup.exe");
    EXPECT_EQ(GetModuleFileName(), "D:\\Tools\\setup.exe");
    SetModuleFileNameForTests("");
    // A variable that is set but empty counts as not set, so the name falls back to the host
    // program.
    ASSERT_EQ(::setenv("VANTREL_PROGRAM", "", 1), 0);
    EXPECT_EQ(GetModuleFileName(), own);
    ::unsetenv("VANTREL_PROGRAM");
}

}  // namespace
}  // namespace platform
