/*
 * Checks the paths and values that SystemPath and its helper functions give on simulated Windows
 * machines. Each test first shapes the machine through the fixture (Windows version, profile,
 * registry values, files, working directory) and then compares returned texts, often row by row
 * from a table. The first half covers the folder codes, the second the system variables, the
 * resolving of texts and the search for the package root. The order of steps matters throughout:
 * switching the Windows version can rewrite registry values set before it, and the processor clock
 * and memory size stay at their first measured value until ResetForTests. Several tests also
 * compare the log, so that a silent fallback is told apart from a reported failure.
 */
#include "core/SystemPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "core/EngineServices.h"
#include "core/NlsFile.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileIo.h"

namespace {

using machinetest::Windows;
using ::testing::IsEmpty;

// The key path without a root. Its one use puts ".Default\" in front, to reach the default user's
// folders under HKEY_USERS.
const char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// One expected result: the directory part that a folder code must give. The code is also printed
// when a check fails, since the loops run many rows through one EXPECT.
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

// The codes whose folder changes with the all-users flag. A code added here must also be added to
// the "differs" test in the loop below, or the first table would still be checked for it with the
// flag set.
const FolderCase kXPx64AllUsersFolders[] = {
    {3, "C:\\Documents and Settings\\All Users\\Desktop"},
    {18, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
};

class SystemPathTest : public systemtest::SystemTest {};

// Codes 0, 2, 4, 10 and 28 are not in the tables: they depend on the working directory, the
// current directory or the cabinet files present, and have tests of their own.
TEST_F(SystemPathTest, EveryFolderCodeOfTheDefaultMachine) {
    for (const FolderCase& c : kXPx64Folders) {
        for (bool allUsers : {false, true}) {
            // Desktop and start menu programs give other folders for all users, so the first table
            // holds for them only with the flag clear; the second loop checks the other half.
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
    // A look at the log after all rows proves that none of these codes falls into the branch for
    // invalid codes.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemPathTest, TheWorkingDirectoryAndThePackageFolder) {
    // The two spellings differ only in the closing backslash and must give the same path. The
    // setter stores the text as it is, so the normal form comes from building the path. Codes 0
    // and 28 then go up twice: D:\Pkg\Install\Win, D:\Pkg\Install, D:\Pkg.
    for (const char* dir : {"D:\\Pkg\\Install\\Win", "D:\\Pkg\\Install\\Win\\"}) {
        SetWorkingDirA(dir);
        EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Pkg\\Install\\Win") << dir;
        EXPECT_EQ(SystemPath(0).GetDir(), "D:\\Pkg") << dir;
        EXPECT_EQ(SystemPath(28).GetDir(), "D:\\Pkg") << dir;
    }
    // The wide setter feeds the same text, here with forward slashes, which come out as
    // backslashes. Two folders up from E:\Setup\Win is the bare drive "E:", without a closing
    // backslash.
    SetWorkingDirW(L"E:/Setup/Win");
    EXPECT_EQ(SystemPath(10).GetDir(), "E:\\Setup\\Win");
    EXPECT_EQ(SystemPath(0).GetDir(), "E:");
}

TEST_F(SystemPathTest, WithoutAWorkingDirectoryTheProgramsFolderStandsIn) {
    platform::SetModuleFileNameForTests("D:\\Tools\\setup.exe");
    const SystemPath path(10);
    EXPECT_EQ(path.GetDir(), "D:\\Tools");
    // The program's file name must not stay behind as the name part; only its folder stands in.
    EXPECT_FALSE(path.HasName());
    // Going up stops at the drive: the first step from D:\Tools gives "D:", and the second leaves
    // it there.
    EXPECT_EQ(SystemPath(0).GetDir(), "D:");

    // A real folder is set first, so that the empty text after it has something to undo.
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    SetWorkingDirA("");
    EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Tools");
    // The working directory is already empty here, so this shows that a null pointer is accepted
    // and leaves the program's folder in force.
    SetWorkingDirA(nullptr);
    EXPECT_EQ(SystemPath(10).GetDir(), "D:\\Tools");
}

TEST_F(SystemPathTest, OnlyThePathCodesThatNameAFileChangeTheName) {
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    SystemPath path;
    path.SetName("keep.txt");
    // One object is used again for all three codes, because a fresh one would have no name to keep
    // or lose. Code 23 replaces the directory part alone, so "keep.txt" moves to the Windows
    // folder.
    path.ctor(23, false);
    EXPECT_EQ(path.GetFullPath(), "C:\\WINDOWS\\keep.txt");
    path.ctor(10, false);
    EXPECT_EQ(path.GetFullPath(), "D:\\Pkg\\Install\\Win");
    // The name has to be set again, since code 10 has just emptied it; otherwise the check of code
    // 28 would prove nothing.
    path.SetName("keep.txt");
    path.ctor(28, false);
    EXPECT_EQ(path.GetFullPath(), "D:\\Pkg");
}

TEST_F(SystemPathTest, TheCurrentDirectory) {
    // The current directory belongs to the whole process and would carry over into later tests.
    // The check in between is an EXPECT, which does not end the test, so a wrong folder does not
    // skip the restore.
    const std::string saved = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Program Files\\Common Files"));
    EXPECT_EQ(SystemPath(2).GetDir(), "C:\\Program Files\\Common Files");
    ASSERT_TRUE(platform::SetCurrentDirectory(saved));
}

// The three codes that depend most on the Windows version, with the folder expected for each on
// one system.
struct OsFolderCase {
    const char* label;
    Windows windows;
    const char* driverVersion;  // code 12
    const char* driverParent;   // code 17
    const char* driverCache;    // code 5
};

// NT systems add a version sub-folder for code 12 and go up one folder for code 17. On Windows 98
// and on the system labelled unknown both codes give the plain printer-driver folder instead, so
// the two columns of those rows are equal.
TEST_F(SystemPathTest, PrinterDriverFoldersFollowTheOS) {
    const OsFolderCase cases[] = {
        {"XP", machinetest::kXP, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\x64"},
        {"NT 4.0", machinetest::kNT4, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\i386"},
        {"2000", machinetest::kWin2000, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3",
         "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\Driver Cache\\x64"},
        {"Vista", machinetest::kVista, "C:\\Windows\\system32\\spool\\drivers\\x64\\3",
         "C:\\Windows\\system32\\spool\\drivers", "C:\\Windows\\Driver Cache\\x64"},
        {"98", machinetest::kWin98, "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM",
         "C:\\WINDOWS\\Driver Cache\\i386"},
        {"unknown", machinetest::kNT7, "C:\\Windows\\system32\\spool\\drivers\\x64",
         "C:\\Windows\\system32\\spool\\drivers\\x64", "C:\\Windows\\Driver Cache\\i386"},
    };
    for (const OsFolderCase& c : cases) {
        UseWindows(c.windows);
        EXPECT_EQ(SystemPath(12).GetDir(), c.driverVersion) << c.label;
        EXPECT_EQ(SystemPath(17).GetDir(), c.driverParent) << c.label;
        EXPECT_EQ(SystemPath(5).GetDir(), c.driverCache) << c.label;
    }
    UseWindows(machinetest::kWin98);
    // Code 16 does not go up on Windows 98 either. Code 24 does: from C:\WINDOWS\SYSTEM it goes up
    // to C:\WINDOWS and adds Win40\0, as it goes from drivers\x64 to drivers\Win40\0 on the
    // default machine.
    EXPECT_EQ(SystemPath(16).GetDir(), "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(SystemPath(24).GetDir(), "C:\\WINDOWS\\Win40\\0");
}

TEST_F(SystemPathTest, TheAllUsersDesktopOfWindows9xIsTheDefaultUsers) {
    const std::string defaultUser = std::string(".Default\\") + kShellFolders;
    UseWindows(machinetest::kWin98);
    // The seed writes the default user's folders again: set ours after it.
    SetText(defaultUser, "Desktop", "C:\\WINDOWS\\Desktop", platform::kHKeyUsers);
    SetText(defaultUser, "Programs", "C:\\WINDOWS\\Start Menu\\Programs", platform::kHKeyUsers);
    // With the flag set, Windows 98 has to read the values written under HKEY_USERS above, which
    // are spelled unlike the folders of the NT machines.
    EXPECT_EQ(SystemPath(3, true).GetDir(), "C:\\WINDOWS\\Desktop");
    EXPECT_EQ(SystemPath(18, true).GetDir(), "C:\\WINDOWS\\Start Menu\\Programs");

    // The same code and flag on an NT system must give the All Users folder, so the source is
    // chosen by the Windows version at the time of the call.
    UseWindows(machinetest::kXPx64);
    EXPECT_EQ(SystemPath(3, true).GetDir(), "C:\\Documents and Settings\\All Users\\Desktop");
}

TEST_F(SystemPathTest, TheDriverCabinetOfA64BitSystemFallsBackToI386) {
    // No cabinet has been written yet, so the last resort is taken: the i386 folder with the name
    // driver32.CAB, whether or not that file exists.
    const SystemPath none(4);
    EXPECT_EQ(none.GetFullPath(), "C:\\WINDOWS\\Driver Cache\\i386\\driver32.CAB");

    // The cabinets are added against the order of the search. amd64 is found while it stands
    // alone, then x64 wins although amd64 is still there. The files are found whatever the case of
    // their names, and the result keeps its own spelling "driver.CAB".
    ASSERT_TRUE(WriteFile("C:\\Windows\\Driver Cache\\amd64\\driver.cab"));
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB");

    ASSERT_TRUE(WriteFile("C:\\Windows\\Driver Cache\\x64\\DRIVER.CAB"));
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB");
}

TEST_F(SystemPathTest, TheDriverCabinetOfA32BitSystemIsNotLookedFor) {
    UseWindows(machinetest::kWin98);
    // The test writes no cabinet, yet the name is driver.CAB and not driver32.CAB: a 32-bit system
    // gets a fixed path, and the caller has to test that the file exists.
    EXPECT_EQ(SystemPath(4).GetFullPath(), "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB");
}

TEST_F(SystemPathTest, AnAbsentRegistryValueGivesAnEmptyFolder) {
    RemoveValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir");
    const SystemPath path(1);
    EXPECT_FALSE(path.HasDir());
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemPathTest, AnExpandableValueIsNotExpanded) {
    // The value is written as raw data, so the closing zero is added by hand. The "%SystemDrive%"
    // comes back untouched, unlike in checkSourceFromRegistry, which expands such references.
    SetValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
             platform::kRegExpandSz, std::string("%SystemDrive%\\Program Files") + '\0');
    EXPECT_EQ(SystemPath(14).GetDir(), "%SystemDrive%\\Program Files");
}

TEST_F(SystemPathTest, AnInvalidCodeLeavesThePathAndLogs) {
    // The nearest codes outside the range at either end. The object starts with both a folder and
    // a name, so that a change to either part would show.
    for (int code : {30, -1}) {
        SystemPath path(23);
        path.SetName("x.txt");
        path.ctor(code, true);
        EXPECT_EQ(path.GetFullPath(), "C:\\WINDOWS\\x.txt") << code;
    }
    // One line for each call, in the order of the calls, with the code printed as a signed number.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"SystemPath::ctor: invalid path code 30",
                                                    "SystemPath::ctor: invalid path code -1"}));
}

// ---- System variables ----

const char kCpuKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
// The file that marks the root of an install package, relative to that root.
const char kProductIni[] = "install\\config\\product.ini";
// "Prefix" is present but empty. That is what GuessRootDir needs, as it searches with an empty
// prefix; a section without the entry would not qualify.
const char kPackageIni[] = "[CoinstallerData]\r\nPrefix=\r\n";

class SystemVariableTest : public systemtest::LanguageTest {
  protected:
    static CStdStr Var(const char* name) { return SystemPath::GetSystemVariable(name); }
    // Writes install\config\product.ini below the folder.
    static void AddPackage(const std::string& folder, const char* text = kPackageIni) {
        // A failed ASSERT returns from this helper only, so the test that called it runs on; the
        // folder in the message tells which package could not be written.
        ASSERT_TRUE(WriteFile(folder + "\\" + kProductIni, text)) << folder;
    }
    static void SetMultiString(std::string_view key, std::string_view name,
                               const std::vector<std::string>& items) {
        // The layout of a multi-string: a zero behind each string and one more to end the list, so
        // {"a", "b"} becomes a, zero, b, zero, zero.
        std::string data;
        for (const std::string& item : items) {
            data += item + '\0';
        }
        SetValue(key, name, platform::kRegMultiSz, data + '\0');
    }
};

TEST_F(SystemVariableTest, ValuesOnTheDefaultMachine) {
    SetWorkingDirA("D:\\Pkg\\Install\\Win");
    // Five gigabytes and 123 bytes: 5 * 1024 gives the 5120 expected for SYSTEM_SPACE, and the odd
    // bytes are dropped, not rounded up.
    ChangeProfile([&](auto& profile) { profile.diskFreeBytes = (5ull << 30) + 123; });
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"WINDOWS_DRIVE", "C:"},
        {"WINDOWS_DIR", "C:\\WINDOWS"},
        {"windows_dir", "C:\\WINDOWS"},
        {"System_Dir", "C:\\WINDOWS\\system32"},
        {"PROGRAMFILES_DIR", "C:\\Program Files"},
        {"CURRENTUSER_DOCUMENTS_DIR", "C:\\Documents and Settings\\Admin\\My Documents"},
        {"SYSTEMFONTS_DIR", "C:\\WINDOWS\\Fonts"},
        {"TEMP_DIR", "C:\\Documents and Settings\\Admin\\Local Settings\\Temp"},
        {"CD_ROOT_DIR", "D:\\Pkg"},
        {"SENDTO_DIR", "C:\\Documents and Settings\\Admin\\SendTo"},
        {"CURRENTUSER_DESKTOP_DIR", "C:\\Documents and Settings\\Admin\\Desktop"},
        {"ALLUSERS_DESKTOP_DIR", "C:\\Documents and Settings\\All Users\\Desktop"},
        {"DRIVER_DIR", "C:\\WINDOWS\\system32\\spool\\drivers\\x64"},
        {"DRIVER_MULTI_OS_DIR", "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"},
        {"COMMONFILES_DIR", "C:\\Program Files\\Common Files"},
        {"COMMONAPPDATA_DIR", "C:\\Documents and Settings\\All Users\\Application Data"},
        {"DRIVER_CAB", "C:\\WINDOWS\\Driver Cache\\i386\\driver32.CAB"},
        {"LANGUAGE", ""},  // no language loaded
        {"CODEPAGE", ""},
        {"OS_LANG", "en_US"},
        {"OS_ISOLANG", "en_US"},
        {"OS_CODEPAGE", "1252"},
        {"IS_OS_NT", "FALSE"},
        {"OS_ARCH", "x64"},
        {"COMPUTER_NAME", "vantrel-pc"},
        {"HEX_LANG", "0x409"},
        {"VNT_LANG_CODE", "0"},
        {"USERNAME", "Admin"},
        {"SYSTEM_CPU", "2400"},
        {"SYSTEM_MEMORY", "2048"},
        {"SYSTEM_SPACE", "5120"},
        {"NO_SUCH", ""},
        {"", ""},
        {"WINDOWS_DIR ", ""},  // names match whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Var(c.name), c.value) << c.name;
    }
    // Unknown names and the language values without a loaded language give an empty text and must
    // do so without a log line.
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemVariableTest, IsOsNtMeansNt4Only) {
    const struct {
        const char* label;
        Windows windows;
        const char* value;
    } cases[] = {
        {"NT 4.0", machinetest::kNT4, "TRUE"}, {"2000", machinetest::kWin2000, "FALSE"},
        {"XP", machinetest::kXP, "FALSE"},     {"Vista", machinetest::kVista, "FALSE"},
        {"98", machinetest::kWin98, "FALSE"},
    };
    for (const auto& c : cases) {
        // No reset is needed between the systems, because this value is worked out again on each
        // request.
        UseWindows(c.windows);
        EXPECT_EQ(Var("IS_OS_NT"), c.value) << c.label;
    }
}

TEST_F(SystemVariableTest, LanguageVariables) {
    // Two independent inputs. The user's language id decides the hex, number and OS columns; the
    // loaded language decides LANGUAGE and CODEPAGE. The third row pairs a Spanish user with a
    // Brazilian Portuguese language file to keep the two apart. The hex text is in lower case and
    // not padded: 1031 gives "0x407".
    const struct {
        uint32_t userLangId;
        const char* loaded;
        const char* hex;
        const char* number;
        const char* osLang;
        const char* osCodePage;
        const char* codePage;
    } cases[] = {
        {1031, "de", "0x407", "2", "de_DE", "1252", "1252"},
        {1041, "ja", "0x411", "12", "ja_JP", "932", "932"},
        {0x0c0a, "pt_BR", "0xc0a", "28", "es_ES", "1252", "1252"},
        {1033, "xx", "0x409", "0", "en_US", "1252", ""},  // a code the table lacks
    };
    for (const auto& c : cases) {
        ChangeProfile([&](auto& profile) { profile.languageId = c.userLangId; });
        // The values checked below come from the second argument, not from the file. Even "xx" is
        // returned as LANGUAGE, while its code page is empty.
        NlsFile::LoadFile("C:\\NoSuch\\x.nls", c.loaded);
        EXPECT_EQ(Var("LANGUAGE"), c.loaded) << c.loaded;
        EXPECT_EQ(Var("CODEPAGE"), c.codePage) << c.loaded;
        EXPECT_EQ(Var("HEX_LANG"), c.hex) << c.userLangId;
        EXPECT_EQ(Var("VNT_LANG_CODE"), c.number) << c.userLangId;
        EXPECT_EQ(Var("OS_LANG"), c.osLang) << c.userLangId;
        EXPECT_EQ(Var("OS_ISOLANG"), c.osLang) << c.userLangId;
        EXPECT_EQ(Var("OS_CODEPAGE"), c.osCodePage) << c.userLangId;
    }
}

TEST_F(SystemVariableTest, NamesOfTheComputerAndTheUser) {
    const struct {
        const char* computer;
        const char* user;
        const char* computerValue;
    } cases[] = {
        {"OFFICE-7", "J. Smith", "office-7"},
        {"Reception-Computer-2", "admin$", "reception-compu"},  // NetBIOS: 15 characters
        {"", "", ""},
    };
    for (const auto& c : cases) {
        ChangeProfile([&](auto& profile) {
            profile.computerName = c.computer;
            profile.userName = c.user;
        });
        EXPECT_EQ(Var("COMPUTER_NAME"), c.computerValue) << c.computer;
        // The user name is returned as it is, with its case, blanks and dollar sign; only the
        // computer name is put in lower case and cut.
        EXPECT_EQ(Var("USERNAME"), c.user) << c.user;
    }
}

TEST_F(SystemVariableTest, CurrentDateIsMonthDayYear) {
    // Month and day have one digit each, so the expected text also proves the leading zeros.
    // tm_mon counts from 0, which makes 2 March.
    std::tm fifthOfMarch{};
    fifthOfMarch.tm_year = 2011 - 1900;
    fifthOfMarch.tm_mon = 2;
    fifthOfMarch.tm_mday = 5;
    // Noon keeps the date clear of midnight, and -1 below lets mktime find out whether daylight
    // saving time applies. mktime reads the fields as local time.
    fifthOfMarch.tm_hour = 12;
    fifthOfMarch.tm_isdst = -1;
    platform::Clock::SetManualTime(std::mktime(&fifthOfMarch), kStartTick);
    EXPECT_EQ(Var("CURRENT_DATE"), "03052011");
}

TEST_F(SystemVariableTest, ProcessorClockFallsBackFromWmiToTheRegistryToZero) {
    const struct {
        const char* label;
        uint32_t wmiAvailable;
        uint32_t wmiMhz;
        int registry;  // -1: value removed, -2: a string value
        const char* expected;
    } cases[] = {
        {"WMI answers", 1, 3000, 2000, "3000"},
        {"WMI fails", 0, 3000, 2000, "2000"},
        {"WMI gives 0", 1, 0, 1800, "1800"},
        {"neither", 0, 3000, -1, "0"},
        {"registry value of another kind", 0, 3000, -2, "0"},
    };
    for (const auto& c : cases) {
        // The clock is kept once measured; without this the 3000 of the first row would answer for
        // all the others.
        SystemPath::ResetForTests();
        ChangeProfile([&](auto& profile) {
            profile.wmiAvailable = c.wmiAvailable;
            profile.cpuMhz = c.wmiMhz;
        });
        // Clears what the row before left, or "neither" would still find the 1800 written for the
        // row above it.
        RemoveValue(kCpuKey, "~MHz");
        if (c.registry >= 0) {
            SetDword(kCpuKey, "~MHz", static_cast<uint32_t>(c.registry));
        } else if (c.registry == -2) {
            // A text that looks like a number is not converted: only a DWORD counts, so the result
            // is 0.
            SetText(kCpuKey, "~MHz", "2000");
        }
        EXPECT_EQ(Var("SYSTEM_CPU"), c.expected) << c.label;
        // Asked after the variable, the function must return the same kept number.
        EXPECT_EQ(GetCpuSpeedMHz(), std::stoi(c.expected)) << c.label;
    }
}

TEST_F(SystemVariableTest, ProcessorClockAndMemoryAreMeasuredOnce) {
    ChangeProfile([&](auto& profile) {
        profile.cpuMhz = 3000;
        profile.memoryBytes = 4ull << 30;
    });
    EXPECT_EQ(Var("SYSTEM_CPU"), "3000");
    EXPECT_EQ(Var("SYSTEM_MEMORY"), "4096");

    // Every source changes after the measurement: WMI is turned off and its clock, the registry
    // value and the memory size are all different. The old values must still come back.
    ChangeProfile([&](auto& profile) {
        profile.cpuMhz = 1000;
        profile.wmiAvailable = 0;
    });
    SetDword(kCpuKey, "~MHz", 1000);
    ChangeProfile([&](auto& profile) { profile.memoryBytes = 1ull << 30; });
    EXPECT_EQ(Var("SYSTEM_CPU"), "3000");
    EXPECT_EQ(Var("SYSTEM_MEMORY"), "4096");

    SystemPath::ResetForTests();
    // WMI is still off, so this new 1000 comes from the registry.
    EXPECT_EQ(Var("SYSTEM_CPU"), "1000");
    EXPECT_EQ(Var("SYSTEM_MEMORY"), "1024");
}

TEST_F(SystemVariableTest, FreeSpaceIsZeroWhenTheQueryFails) {
    // The new drive list has no C:, the drive that holds the Windows folder, so the query for it
    // fails.
    ChangeProfile([&](auto& profile) { profile.drives = {{'D', platform::kDriveCdrom}}; });
    EXPECT_EQ(Var("SYSTEM_SPACE"), "0");
}

TEST_F(SystemVariableTest, DiskFreeMegabytesOfEachDrive) {
    ChangeProfile([&](auto& profile) {
        // C: has 100 MB and 5 bytes free, and the 5 bytes are dropped. The free space of E: does
        // not fit in 32 bits as a byte count, so the division into megabytes has to be done in 64
        // bits.
        profile.drives = {{'C', platform::kDriveFixed, (100ull << 20) + 5},
                          {'E', platform::kDriveRemovable, 7ull << 40},
                          {'F', platform::kDriveRemovable}};
    });
    // E: gets its root folder here and F: does not; F: serves below as the drive without a disc.
    ASSERT_TRUE(MakeDirs("E:\\"));
    EXPECT_EQ(GetDiskFreeMB("C:"), 100u);
    EXPECT_EQ(GetDiskFreeMB("c:\\Windows"), 100u);
    // 7 * 2^40 bytes divided by 2^20 is 7 * 2^20, that is 7340032 MB.
    EXPECT_EQ(GetDiskFreeMB("E:\\"), 7u << 20);
    // A drive without a disc, a folder that is not there, a path without a drive.
    EXPECT_EQ(GetDiskFreeMB("F:"), 0u);
    // The folder itself must exist: C: has 100 MB free, but a missing folder on it gives 0.
    EXPECT_EQ(GetDiskFreeMB("C:\\missing"), 0u);
    EXPECT_EQ(GetDiskFreeMB("\\\\server\\share"), 0u);
    EXPECT_EQ(Var("SYSTEM_SPACE"), "100");
}

TEST_F(SystemVariableTest, ResolvingTexts) {
    // Pairs are taken strictly from the left. In "cost $5 and $6" the name is "5 and ", which is
    // unknown, so "cost " and "6" remain. In "$$OS_ARCH$" the first two signs form an empty name,
    // and the last one is left without a partner.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$WINDOWS_DIR$\\Fonts", "C:\\WINDOWS\\Fonts"},
        {"$windows_dir$", "C:\\WINDOWS"},
        {"$NO_SUCH$x", "x"},
        {"a$b", "a$b"},
        {"$$", ""},
        {"cost $5 and $6", "cost 6"},
        {"$OS_ARCH$-$OS_ARCH$", "x64-x64"},
        {"$$OS_ARCH$", "OS_ARCH$"},
        {"$OS_ARCH$$", "x64$"},
        {"no variables", "no variables"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemPath::ResolveVariables(c.text), c.expected) << c.text;
    }
}

TEST_F(SystemVariableTest, AValuePutInIsNotScannedAgain) {
    // The value is its own variable: scanning it again would never come to an end.
    ChangeProfile([&](auto& profile) { profile.userName = "$USERNAME$"; });
    EXPECT_EQ(SystemPath::ResolveVariables("[$USERNAME$]"), "[$USERNAME$]");
    ChangeProfile([&](auto& profile) { profile.userName = "a$OS_ARCH$b"; });
    // The reference inside the user name stays, while the one behind it in the text is still
    // resolved, so the search goes on after the value and does not stop.
    EXPECT_EQ(SystemPath::ResolveVariables("$USERNAME$ on $OS_ARCH$"), "a$OS_ARCH$b on x64");

    // A single dollar sign in the folder is the harder case. If the value were scanned, it would
    // pair with the opening sign of $OS_ARCH$ and swallow the text between them.
    SetWorkingDirA("D:\\Pkg$1\\Install\\Win");
    EXPECT_EQ(SystemPath::ResolveVariables("$CD_ROOT_DIR$\\$OS_ARCH$"), "D:\\Pkg$1\\x64");
}

TEST_F(SystemVariableTest, GuessedRootDirFromTheProgramsFolder) {
    platform::SetModuleFileNameForTests("D:\\Pkg\\Install\\Win\\setup.exe");
    // No package exists yet, and no later source answers on this machine. The same request
    // succeeds once the file is written, so an empty answer is not kept.
    EXPECT_EQ(Var("GUESSED_ROOT_DIR"), "");
    AddPackage("D:\\Pkg");
    EXPECT_EQ(Var("GUESSED_ROOT_DIR"), "D:\\Pkg");
    EXPECT_EQ(GuessRootDir(), "D:\\Pkg");
}

TEST_F(SystemVariableTest, GuessedRootDirFromEachRegistrySource) {
    const char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
    // Two folders up from C:\Tools\Bin is "C:", which holds no package, so the program's own
    // folder cannot answer in place of the registry.
    platform::SetModuleFileNameForTests("C:\\Tools\\Bin\\setup.exe");
    AddPackage("C:\\Src");
    const struct {
        std::string key;
        const char* valueName;
    } sources[] = {
        {std::string(kWindowsKey) + "\\Setup", "Installation Sources"},
        {kWindowsKey, "DevicePath"},
        {"Software\\Orvo\\PrinterFI", ""},
        {"Software\\VantrelInkjet\\PrinterFI", ""},
    };
    for (const auto& source : sources) {
        // All four sources are cleared, not just the current one, so that a value from an earlier
        // round cannot give the right answer for the wrong source.
        for (const auto& other : sources) {
            RemoveValue(other.key, other.valueName);
        }
        EXPECT_EQ(GuessRootDir(), "") << source.key;
        // The value names a folder below the package, so the climb from C:\Src\Disk1 to C:\Src is
        // tested too.
        SetText(source.key, source.valueName, "C:\\Src\\Disk1");
        EXPECT_EQ(GuessRootDir(), "C:\\Src") << source.key;
    }
}

// Sources are added from the last in the order to the first, and none is taken away. Each new
// answer therefore beats all those set up before it.
TEST_F(SystemVariableTest, GuessedRootDirOrder) {
    platform::SetModuleFileNameForTests("D:\\Pkg\\Install\\Win\\setup.exe");
    ChangeProfile([&](auto& profile) {
        profile.drives = {{'C', platform::kDriveFixed}, {'E', platform::kDriveCdrom}};
    });
    AddPackage("E:");
    EXPECT_EQ(GuessRootDir(), "E:");
    AddPackage("C:\\Orvo");
    SetText("Software\\Orvo\\PrinterFI", "", "C:\\Orvo");
    EXPECT_EQ(GuessRootDir(), "C:\\Orvo");
    AddPackage("C:\\Src");
    // The first listed folder leads to no package; the search has to go on to the second and climb
    // from there.
    SetMultiString("Software\\Microsoft\\Windows\\CurrentVersion\\Setup", "Installation Sources",
                   {"C:\\Elsewhere", "C:\\Src\\I386"});
    EXPECT_EQ(GuessRootDir(), "C:\\Src");
    AddPackage("D:\\Pkg");
    EXPECT_EQ(GuessRootDir(), "D:\\Pkg");
}

TEST_F(SystemVariableTest, CheckSourceClimbsFromEachListedFolder) {
    // The prefix is written as "Vnt" in one file and asked for in other cases. C:\B would match by
    // itself, but the file in C:\B\Sub ends the climb before it is reached. An empty prefix is no
    // wildcard: it matches neither "Vnt" nor a file without the entry.
    const char kKey[] = "Software\\Test";
    AddPackage("C:\\A", "[CoinstallerData]\r\nPrefix=Vnt\r\n");
    AddPackage("C:\\B\\Sub", "[Other]\r\nPrefix=VNT\r\n");  // ends the climb without a result
    AddPackage("C:\\B", "[CoinstallerData]\r\nPrefix=VNT\r\n");
    AddPackage("C:\\C", "[CoinstallerData]\r\nName=x\r\n");  // no Prefix
    AddPackage("C:\\D", "[CoinstallerData]\r\n");            // no values
    const struct {
        const char* value;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"C:\\A\\x\\y", "VNT", "C:\\A"},
        {"C:\\A\\x\\y", "", ""},
        {"C:\\A\\", "vnt", "C:\\A"},
        {"C:\\A", "vnt", "C:\\A"},
        {"C:\\B\\Sub\\Deeper", "VNT", ""},
        {"C:\\B\\Sub\\Deeper;  C:\\A", "VNT", "C:\\A"},
        {"C:\\C\\x", "", ""},
        {"C:\\D\\x", "", ""},
        {"C:\\Nothing\\Here", "VNT", ""},
        {"%SystemDrive%\\A\\I386", "VNT", "C:\\A"},
        {"%NoSuchVariable%\\A;C:\\A", "VNT", "C:\\A"},
    };
    // A folder that fails ends only its own climb, and blanks after the ";" are skipped. A
    // reference to an unknown variable stays in the text and does not count as a failed expansion,
    // so the C:\A behind it is still found.
    for (const auto& c : cases) {
        SetText(kKey, "Sources", c.value);
        EXPECT_EQ(checkSourceFromRegistry(kKey, "Sources", c.prefix), c.expected) << c.value;
    }
    SetMultiString(kKey, "List", {"C:\\Nothing", "%SystemDrive%\\A"});
    EXPECT_EQ(checkSourceFromRegistry(kKey, "List", "VNT"), "C:\\A");
    // A number cannot be read as a list of folders, and gives the same empty result as a missing
    // value or key.
    SetDword(kKey, "Number", 1);
    EXPECT_EQ(checkSourceFromRegistry(kKey, "Number", "VNT"), "");
    EXPECT_EQ(checkSourceFromRegistry(kKey, "Missing", "VNT"), "");
    EXPECT_EQ(checkSourceFromRegistry("Software\\Missing", "Sources", "VNT"), "");
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(SystemVariableTest, CheckSourceStopsWhenAnExpansionFails) {
    AddPackage("C:\\A", "[CoinstallerData]\r\nPrefix=\r\n");
    const std::string big(20000, 'x');
    ASSERT_TRUE(platform::SetEnvironmentVariable("BIG", big.c_str()));
    // The two references expand to 40000 characters, which is too long and makes the expansion
    // fail. C:\A behind them would match the empty prefix, so the empty result proves that the
    // whole search stops there.
    SetText("Software\\Test", "Sources", "%BIG%%BIG%;C:\\A");
    EXPECT_EQ(checkSourceFromRegistry("Software\\Test", "Sources", ""), "");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "checkSourceFromRegistry: ExpandEnvironmentStrings failed and "
                              "returned 122"}));
}

TEST_F(SystemVariableTest, ProductCdDriveIsTheFirstCdromWithAPackage) {
    ChangeProfile([](auto& profile) {
        profile.drives = {{'C', platform::kDriveFixed},
                          {'D', platform::kDriveCdrom},
                          {'F', platform::kDriveCdrom},
                          {'G', platform::kDriveCdrom}};
    });
    // C: holds a package but is a fixed drive, so it must not be taken.
    AddPackage("C:");
    EXPECT_EQ(FindProductCdDrive(), "");
    AddPackage("G:");
    EXPECT_EQ(FindProductCdDrive(), "G:");
    // F: is filled after G: and still wins, since the drives are tried by letter.
    AddPackage("F:");
    EXPECT_EQ(FindProductCdDrive(), "F:");
    // D: now has a root folder but no package, and comes before F: by letter; it must be passed
    // over, not end the search.
    ASSERT_TRUE(MakeDirs("D:\\"));
    EXPECT_EQ(FindProductCdDrive(), "F:");
}

}  // namespace
