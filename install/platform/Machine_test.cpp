/*
 * Checks how a folder of the host stands in for a Windows computer: the image and profile made in
 * it, the other computers below its network folder, and the translation of paths between Windows
 * and host form. The fixture's folder is the local machine at the start of a test. Some tests
 * switch to another folder, which changes what Machine::Local() gives to the whole process. Files
 * are often made or inspected directly with std::filesystem, so that the layer is not checked only
 * against itself.
 */
#include "platform/Machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Replaces "<root>" by the machine folder.
std::string Expand(std::string_view text, const fs::path& root) {
    // Only the first "<root>" is replaced, and 6 is its length. A text without it, such as
    // "/tmp/pkg", comes back unchanged.
    std::string out(text);
    const std::size_t at = out.find("<root>");
    if (at != std::string::npos) {
        out.replace(at, 6, root.string());
    }
    return out;
}

// Gathered in a set because a directory iterator gives its entries in no specified order.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class MachineFolderTest : public MachineTest {};

TEST_F(MachineFolderTest, UseFolderCreatesTheDefaultImage) {
    // The fixture has opened the folder by now, so the test only looks at what that left behind.
    EXPECT_EQ(Machine::Local().Root(), Root());
    const char* folders[] = {
        "drive_c/Windows/System32",
        "drive_c/Windows/System32/spool/drivers/x64",
        "drive_c/Windows/System32/spool/drivers/w32x86",
        "drive_c/Windows/Fonts",
        "drive_c/Windows/Inf",
        "drive_c/Windows/Temp",
        "drive_c/Program Files/Common Files",
        "drive_c/Program Files (x86)",
        "drive_c/Documents and Settings/Admin/Desktop",
        "drive_c/Documents and Settings/Admin/Local Settings/Temp",
        "drive_c/Documents and Settings/All Users/Start Menu/Programs",
    };
    for (const char* folder : folders) {
        EXPECT_TRUE(fs::is_directory(Root() / folder)) << folder;
    }
    EXPECT_TRUE(fs::is_regular_file(Root() / "profile.ini"));
}

TEST_F(MachineFolderTest, AnImageThatCannotBeCreatedIsReported) {
    // A folder below a file cannot be made.
    { std::ofstream(Root() / "file") << "x"; }
    const fs::path blocked = Root() / "file" / "machine";
    // The switch takes place even though the image fails: Local() is then the blocked folder, and
    // ImageComplete() keeps the failure for later callers.
    EXPECT_FALSE(Machine::UseFolder(blocked));
    EXPECT_EQ(Machine::Local().Root(), blocked);
    EXPECT_FALSE(Machine::Local().ImageComplete());
    EXPECT_FALSE(Machine::CreateImage(blocked, MachineProfile()));

    // Going back to a usable folder shows that the failure belongs to the blocked machine and does
    // not stick.
    EXPECT_TRUE(Machine::UseFolder(Root()));
    EXPECT_TRUE(Machine::Local().ImageComplete());
}

// Readers on other threads see each change of the profile whole: the computer and the user
// name change together here, so a copy that holds one without the other is torn.
TEST_F(MachineFolderTest, ProfileCopiesAreWholeWhileATestChangesTheProfile) {
    // Long enough to lie outside the small buffer that common string implementations keep inside
    // the object. Changing between it and "S" makes the strings change their storage as well,
    // where a torn copy would show.
    const std::string kLong(64, 'L');
    // The returned function captures the name by value, so it does not depend on the argument,
    // which is gone once set() returns.
    const auto set = [](const std::string& name) {
        return [name](MachineProfile& profile) {
            profile.computerName = name;
            profile.userName = name;
        };
    };
    Machine& machine = Machine::Local();
    machine.ChangeProfile(set("S"));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const MachineProfile copy = machine.Profile();
            if (copy.computerName != copy.userName) {
                ++torn;
            }
            ++reads;
        }
    });
    // At least 2000 changes, and more until the reader has made 100 copies. Without the second
    // condition the loop could end before the thread has started, and the test would prove
    // nothing.
    for (int i = 0; i < 2000 || reads < 100; ++i) {
        machine.ChangeProfile(set(i % 2 == 0 ? kLong : "S"));
    }
    // The flag has to be set before the join, because the reader loops until it sees it.
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(MachineFolderTest, ProfileChangesSurviveReopening) {
    ChangeProfile([&](auto& profile) { profile.computerName = "OTHER"; });
    // Reopening reads the profile from the folder, so the change has to be written there first.
    ASSERT_TRUE(Machine::Local().SaveProfile());
    Machine::UseFolder(Root());
    EXPECT_EQ(Machine::Local().Profile().computerName, "OTHER");
}

TEST_F(MachineFolderTest, AnExistingProfileIsNotRewrittenOnOpening) {
    { std::ofstream(Root() / "profile.ini") << "UserName=Kept\n"; }
    // The file names the user alone. The fields it leaves out take their defaults, as the build
    // number 3790 shows, but opening must not write those defaults back into the file.
    Machine::UseFolder(Root());
    EXPECT_EQ(Machine::Local().Profile().userName, "Kept");
    EXPECT_EQ(Machine::Local().Profile().osBuild, 3790u);
    std::ifstream in(Root() / "profile.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "UserName=Kept\n");
}

TEST_F(MachineFolderTest, VistaImageHasTheUsersFolder) {
    // Version 6.0 selects the layout with Users and AppData in place of Documents and Settings.
    // The image is made in a folder of its own, which is never opened as the local machine.
    MachineProfile vista;
    vista.osMajor = 6;
    vista.osMinor = 0;
    vista.osBuild = 6002;
    vista.userName = "Jo";
    const fs::path other = Root() / "vista";
    ASSERT_TRUE(Machine::CreateImage(other, vista));
    EXPECT_TRUE(fs::is_directory(other / "drive_c/Users/Jo/Desktop"));
    EXPECT_TRUE(fs::is_directory(other / "drive_c/Users/Jo/AppData/Local/Temp"));
    EXPECT_FALSE(fs::exists(other / "drive_c/Documents and Settings"));
    MachineProfile read;
    ASSERT_TRUE(read.Load(other / "profile.ini"));
    // Comparing whole profiles shows that CreateImage wrote the given one and not the default.
    EXPECT_EQ(read, vista);
}

TEST_F(MachineFolderTest, LocalIsTheFolderOfTheEnvironmentVariable) {
    const char* old = std::getenv("VANTREL_MACHINE");
    // The value is copied because the pointer from getenv may no longer hold after setenv. The
    // optional keeps a variable that was not set apart from one that was set to an empty text.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const fs::path folder = Root() / "from-env";
    ::setenv("VANTREL_MACHINE", folder.c_str(), 1);
    // The machine is already open, so it has to be forgotten before Local() looks at the variable
    // again.
    ResetForTests();
    // The results are taken into locals first, so that the variable is back to its old state
    // before anything is checked.
    const fs::path root = Machine::Local().Root();
    const bool imaged = fs::is_directory(folder / "drive_c/Windows/System32");
    if (saved) {
        ::setenv("VANTREL_MACHINE", saved->c_str(), 1);
    } else {
        ::unsetenv("VANTREL_MACHINE");
    }
    EXPECT_EQ(root, folder);
    EXPECT_TRUE(imaged);
}

TEST_F(MachineFolderTest, RemoteIsTheNetworkFolderMatchedIgnoringCase) {
    fs::create_directories(Root() / "network/PrintSrv/drive_c");
    Machine* remote = Machine::Remote("PRINTSRV");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->Root(), Root() / "network/PrintSrv");
    // The same object comes back for another spelling, so a computer is not opened twice under two
    // cases of its name.
    EXPECT_EQ(Machine::Remote("printsrv"), remote);
    // Without a profile of its own, the computer answers to its folder's name.
    EXPECT_EQ(remote->Profile().computerName, "PrintSrv");
}

TEST_F(MachineFolderTest, RemoteOfTheOwnNameIsTheLocalMachine) {
    // The own name, in any case, leads to the local machine itself and not to a second object for
    // the same computer.
    EXPECT_EQ(Machine::Remote("vantrel-pc"), &Machine::Local());
}

TEST_F(MachineFolderTest, RemoteOfAnAbsentComputerOrABadNameIsNull) {
    // SRV exists, so "SRV/x" and "..\SRV" are refused for their form and not for want of a folder.
    // FILE exists too, but a computer has to be a folder.
    fs::create_directories(Root() / "network/SRV");
    { std::ofstream(Root() / "network/FILE") << "x"; }
    for (const char* name : {"NOBODY", "", ".", "..", "SRV/x", "..\\SRV", "FILE"}) {
        EXPECT_EQ(Machine::Remote(name), nullptr) << name;
    }
}

// A Windows path and the host path expected for it. Parts that exist take their case from the disk
// and the rest keeps the case given: c:\WINDOWS\system32\New.DLL ends in Windows/System32/New.DLL.
// Steps upward stop at the drive, so C:\..\..\x is drive_c/x. Dots and spaces at the end of a part
// are dropped, and a path without a drive is a host path.
struct HostCase {
    const char* windows;
    const char* host;
};

// With the default image (C:\Windows exists, drive_d does not).
constexpr HostCase kHostCases[] = {
    {"C:\\Windows\\System32\\x.dll", "<root>/drive_c/Windows/System32/x.dll"},
    {"c:\\WINDOWS\\system32\\New.DLL", "<root>/drive_c/Windows/System32/New.DLL"},
    {"C:/windows/fonts", "<root>/drive_c/Windows/Fonts"},
    {"C:\\..\\..\\x", "<root>/drive_c/x"},
    {"C:\\Windows\\..\\..\\..\\Temp\\..\\a", "<root>/drive_c/a"},
    {"C:\\Windows\\.\\Inf\\", "<root>/drive_c/Windows/Inf"},
    {"C:", "<root>/drive_c"},
    {"C:\\", "<root>/drive_c"},
    {"C:windows", "<root>/drive_c/Windows"},
    {"d:\\Setup.exe", "<root>/drive_d/Setup.exe"},
    {"C:\\Windows.\\Temp  \\a.txt. ", "<root>/drive_c/Windows/Temp/a.txt"},
    {"\\\\?\\C:\\Windows", "<root>/drive_c/Windows"},
    {"\\\\.\\c:\\windows", "<root>/drive_c/Windows"},
    {"\\\\VANTREL-PC\\C$\\Windows", "<root>/drive_c/Windows"},
    {"\\\\vantrel-pc\\c$", "<root>/drive_c"},
    {"\\tmp\\pkg", "/tmp/pkg"},
    {"/tmp/pkg/", "/tmp/pkg"},
    {"\\..\\..\\tmp\\.\\x", "/tmp/x"},
    {"\\", "/"},
};

TEST_F(MachineFolderTest, HostPathOfWindowsPaths) {
    for (const HostCase& c : kHostCases) {
        EXPECT_EQ(HostPath(c.windows), Expand(c.host, Root())) << c.windows;
    }
}

TEST_F(MachineFolderTest, HostPathOfUnreachablePathsIsEmpty) {
    // An empty result stands for a path with no place on the host: an unknown computer, a share
    // that is not a drive share such as C$, or a computer named without a share.
    for (const char* path : {"", "\\\\NOBODY\\C$\\x", "\\\\VANTREL-PC\\share\\x", "\\\\VANTREL-PC",
                             "\\\\VANTREL-PC\\"}) {
        EXPECT_EQ(HostPath(path), "") << path;
    }
}

TEST_F(MachineFolderTest, RelativePathIsTakenFromTheCurrentFolder) {
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked.
    const fs::path saved = fs::current_path();
    fs::current_path(Root() / "drive_c/Windows");
    // From drive_c/Windows the path goes into System32, back out and on to Fonts. A.ttf does not
    // exist and so keeps its case.
    const std::string host = HostPath("SYSTEM32\\..\\Fonts\\A.ttf");
    fs::current_path(saved);
    EXPECT_EQ(host, (Root() / "drive_c/Windows/Fonts/A.ttf").string());
}

TEST_F(MachineFolderTest, UncPathReachesTheDriveOfANetworkComputer) {
    // The share C$ stands for drive_c of that computer, and case is ignored in the computer's name
    // as well as in the folders below it.
    fs::create_directories(Root() / "network/PRINTSRV/drive_c/Windows");
    EXPECT_EQ(HostPath("\\\\printsrv\\C$\\WINDOWS\\x.inf"),
              (Root() / "network/PRINTSRV/drive_c/Windows/x.inf").string());
}

TEST_F(MachineFolderTest, DifferentCaseNamesTheSameFile) {
    ASSERT_TRUE(WriteFile("C:\\Windows\\System32\\X.DLL", "MZ"));
    // Windows file names ignore case: both paths open the same file.
    EXPECT_EQ(HostPath("c:\\windows\\system32\\x.dll"), HostPath("C:\\WINDOWS\\System32\\X.DLL"));
    EXPECT_EQ(ReadFile("c:\\windows\\system32\\x.dll"), "MZ");
}

TEST_F(MachineFolderTest, NewFileKeepsTheCaseItWasGiven) {
    ASSERT_TRUE(WriteFile("c:\\WINDOWS\\inf\\OEM12.Inf", "x"));
    // A created file keeps its name as written; the folders on the way keep theirs.
    EXPECT_EQ(Names(Root() / "drive_c/Windows/Inf"), std::set<std::string>{"OEM12.Inf"});
    ASSERT_TRUE(MakeDirs("C:\\PROGRAM FILES\\Vantrel Tools"));
    EXPECT_TRUE(fs::is_directory(Root() / "drive_c/Program Files/Vantrel Tools"));
}

TEST_F(MachineFolderTest, ExactNameWinsOverAnotherCase) {
    MakeDirs("C:\\Twins");
    const fs::path folder = Root() / "drive_c/Twins";
    // Two names that differ in case alone need a host file system that tells them apart. For the
    // third spelling README.TXT comes first in byte order, since "E" (0x45) is less than "e"
    // (0x65).
    std::ofstream(folder / "Readme.txt") << "mixed";
    std::ofstream(folder / "README.TXT") << "upper";
    EXPECT_EQ(ReadFile("C:\\Twins\\Readme.txt"), "mixed");
    EXPECT_EQ(ReadFile("C:\\Twins\\README.TXT"), "upper");
    // Neither matches exactly: the first name in byte order.
    EXPECT_EQ(ReadFile("C:\\Twins\\readme.txt"), "upper");
}

TEST_F(MachineFolderTest, CaseIsIgnoredBeyondAscii) {
    MakeDirs("C:\\Intl");
    // The names are UTF-8: C3 84 is a capital A with umlaut and C3 A4 the small one. Ignoring the
    // case of ASCII letters alone would not bring the two together.
    std::ofstream(Root() / "drive_c/Intl/\xC3\x84rger.txt") << "latin";
    std::ofstream(Root() / "drive_c/Intl/\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB") << "cyrillic";
    EXPECT_EQ(ReadFile("C:\\intl\\\xC3\xA4RGER.TXT"), "latin");
    EXPECT_EQ(ReadFile("C:\\INTL\\\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B"), "cyrillic");
}

TEST_F(MachineFolderTest, LookupSeesChangesMadeOutsideTheLayer) {
    MakeDirs("C:\\Data");
    const fs::path folder = Root() / "drive_c/Data";
    // A miss is cached first.
    EXPECT_EQ(HostPath("C:\\Data\\REPORT.TXT"), (folder / "REPORT.TXT").string());
    // The file appears without the layer's help, so the remembered miss must not be used again.
    // The rename and the removal below test the same for a remembered hit.
    std::ofstream(folder / "report.txt") << "1";
    EXPECT_EQ(HostPath("C:\\Data\\REPORT.TXT"), (folder / "report.txt").string());
    fs::rename(folder / "report.txt", folder / "Report.Txt");
    EXPECT_EQ(HostPath("C:\\Data\\REPORT.TXT"), (folder / "Report.Txt").string());
    fs::remove(folder / "Report.Txt");
    EXPECT_EQ(HostPath("C:\\Data\\REPORT.TXT"), (folder / "REPORT.TXT").string());
}

TEST_F(MachineFolderTest, HostPathBackslashFormIsMatchedIgnoringCase) {
    fs::create_directories(Root() / "Host Pkg/Disk1");
    // The letters of the whole path are raised, those of the folders above the machine folder too,
    // so case has to be ignored from the host's root on.
    std::string windows = WinPath(Root() / "HOST PKG" / "disk1");
    for (char& ch : windows) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    // A host path in its Windows form: found as on Windows, ignoring case.
    EXPECT_EQ(HostPath(windows), (Root() / "Host Pkg/Disk1").string()) << windows;
}

struct WindowsCase {
    const char* host;
    const char* windows;
};

constexpr WindowsCase kWindowsCases[] = {
    {"<root>/drive_c/Windows/x.dll", "C:\\Windows\\x.dll"},
    {"<root>/drive_c", "C:\\"},
    {"<root>/drive_d/", "D:\\"},
    {"<root>/drive_c/../drive_c/./a", "C:\\a"},
    {"<root>/network/SRV/drive_c/x", "\\\\SRV\\C$\\x"},
    {"/tmp/pkg", "\\tmp\\pkg"},
    {"/", "\\"},
};

TEST_F(MachineFolderTest, WindowsPathOfHostPaths) {
    for (const WindowsCase& c : kWindowsCases) {
        EXPECT_EQ(WindowsPath(Expand(c.host, Root())), c.windows) << c.host;
    }
    // Outside a drive folder the host path stays a host path.
    std::string rootForm = Root().string() + "/drive_cd/profile.ini";
    // The folder drive_cd begins like drive_c but is no drive, so comparing only the beginning of
    // the path would give a wrong drive path.
    std::string expected = rootForm;
    for (char& ch : expected) {
        ch = ch == '/' ? '\\' : ch;
    }
    EXPECT_EQ(WindowsPath(rootForm), expected);
}

TEST_F(MachineFolderTest, ResetForTestsForgetsTheFolder) {
    ASSERT_TRUE(fs::exists(Root()));
    fs::create_directories(Root() / "network/SRV");
    // Looked up once before the switch, so that the machine already knows the computer. Otherwise
    // the null below would not show that anything was forgotten.
    ASSERT_NE(Machine::Remote("SRV"), nullptr);
    Machine::UseFolder(Root() / "second");
    // The second machine has no network folder: the first machine's computer is gone.
    EXPECT_EQ(Machine::Remote("SRV"), nullptr);
    EXPECT_EQ(Machine::Local().Root(), Root() / "second");
}

}  // namespace
}  // namespace platform
