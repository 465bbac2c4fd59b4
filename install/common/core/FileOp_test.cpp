/*
 * Checks FileOp against a machine whose drive C: is a folder on the host, so results can be read
 * back both through the platform layer and through std::filesystem. Fixtures lay down small files,
 * tests make a step fail by marking a file in use or injecting an error, then call FileOp and
 * compare the result, the log, the zombie list, the reboot flag and the pending moves. Where work
 * is put off, RebootMachine carries it out and the final folder contents are checked. The zombie
 * list, the deferral switch and the reboot flag are process-wide state, so the order of calls
 * inside a test matters. The last group repeats the delayed work under Windows 98, where it goes
 * through WinInit.INI and a batch file.
 */
#include "core/FileOp.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/RebootFlag.h"
#include "core/RebootList.h"
#include "core/Registry.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/Reboot.h"
#include "platform/testsupport/MachineTest.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace {

// Puts one file and one sub-folder side by side in C:\Data, so that FileExists can be asked about
// both kinds of entry under the same directory part.
class FileOpTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(WriteFile("C:\\Data\\Report.TXT", "x"));
        ASSERT_TRUE(MakeDirs("C:\\Data\\Sub"));
    }
};

// The two parts of a path and the expected answer. They are kept apart because a single string
// such as "C:\Data" would be split into a directory and the name "Data", and the cases without a
// name part could not be written.
struct ExistsCase {
    const char* dir;
    const char* name;
    bool exists;
};

TEST_F(FileOpTest, FileExists) {
    static const ExistsCase kCases[] = {
        {"C:\\Data", "Report.TXT", true},
        {"c:\\DATA", "report.txt", true},
        // A folder given as a name part exists.
        {"C:\\Data", "Sub", true},
        {"C:", "Windows", true},
        // Without a name part nothing is asked of the file system.
        {"C:\\Data", "", false},
        {"C:\\Windows", "", false},
        {"", "", false},
        {"C:\\Data", "missing.txt", false},
        {"C:\\Missing", "Report.TXT", false},
        // A file used as a folder.
        {"C:\\Data\\Report.TXT", "x", false},
        // A wildcard is not a name the file system knows.
        {"C:\\Data", "*.txt", false},
    };
    for (const auto& c : kCases) {
        // A new PathObject for each row keeps parts of the previous row from leaking in, which
        // matters for the rows that set an empty directory or name.
        PathObject path;
        path.SetDir(c.dir);
        path.SetName(c.name);
        EXPECT_EQ(FileOp::FileExists(path), c.exists) << path.GetFullPath();
    }
}

TEST_F(FileOpTest, FileExistsOnHostPathWithoutDrive) {
    // Here the path leads to the machine's root on the host instead of starting at a drive letter.
    // The folder drive_c becomes the name part, so FileExists has something to ask about; SetName
    // then replaces just that part and keeps the directory.
    const std::string folder = WinPath(Root());
    ASSERT_FALSE(folder.empty());
    PathObject path(CStdStr(folder + "\\drive_c"));
    EXPECT_TRUE(FileOp::FileExists(path)) << path.GetFullPath();
    path.SetName("no_such_entry");
    EXPECT_FALSE(FileOp::FileExists(path)) << path.GetFullPath();
}

TEST_F(FileOpTest, FileExistsFollowsAttributeChanges) {
    const PathObject path(CStdStr("C:\\Data\\Report.TXT"));
    ASSERT_TRUE(platform::SetFileAttributes(
        path.GetFullPath(), platform::kFileAttributeHidden | platform::kFileAttributeReadOnly));
    EXPECT_TRUE(FileOp::FileExists(path));
    // The read-only attribute is taken off before the file goes, so that the host's own delete
    // does not depend on how it treats read-only files.
    ASSERT_TRUE(platform::SetFileAttributes(path.GetFullPath(), platform::kFileAttributeNormal));
    ASSERT_TRUE(std::filesystem::remove(HostPath(path.GetFullPath())));
    EXPECT_FALSE(FileOp::FileExists(path));
}

}  // namespace

// ---- Copy, removal, the zombie list and replacement on reboot ----

namespace {

using platform::FileAccess;
using platform::FileUse;
using platform::PendingFileRename;

// Splits at the last backslash: "C:\dst\a.dll" gives directory part "C:\dst" and name part
// "a.dll". A folder written this way would have its last component as the name, and FileOp::Remove
// would then treat it as a file; use Folder for folders.
PathObject Path(const char* full) {
    return PathObject(CStdStr(full));
}

// Sets the directory part and leaves the name part empty, which is what makes Remove, deleteDir,
// RemoveEmptyDir and WipeOutDirectory take the path as a folder.
PathObject Folder(const char* dir) {
    PathObject folder;
    folder.SetDir(dir);
    return folder;
}

// Base of the remaining tests. The source file holds "new" and the destination "old", so after a
// copy, a move or a reboot the content alone tells which of the two files lies under a name.
// Derived fixtures must call this SetUp first to get both files.
class FileOpWorkTest : public systemtest::SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        // Several tests switch the process's current directory, which outlives a test, so it is
        // kept here and put back in TearDown.
        savedCurrent_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(WriteFile("C:\\src\\a.dll", "new"));
        ASSERT_TRUE(WriteFile("C:\\dst\\a.dll", "old"));
    }
    void TearDown() override {
        // This comes before the base class cleans up, so that the process no longer stands in a
        // folder of the test machine at that point.
        platform::SetCurrentDirectory(savedCurrent_);
        SystemTest::TearDown();
    }

    // Asks the platform layer with a plain string, independently of FileOp and of the split into
    // directory and name. It is therefore true for files and folders alike, and a folder needs no
    // special form.
    static bool Exists(std::string_view path) {
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }

    // The names in a folder, "." and ".." left out, in lower case.
    static std::set<std::string> Names(const char* folder) {
        std::set<std::string> names;
        // Reads the host folder directly. The iterator throws when the folder does not exist, so
        // callers name one that does. Lower-casing the names lets them be compared with fixed sets
        // whatever case the files were created in.
        for (const auto& entry : std::filesystem::directory_iterator(HostPath(folder))) {
            std::string name = entry.path().filename().string();
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            names.insert(name);
        }
        return names;
    }

    // Looks for one complete line anywhere in the log and says nothing about order or about other
    // lines. Tests that care about those compare the whole of LogLines() instead.
    static bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Writes a PE file whose FileVersion text is `version` (none: no resource).
    static void PutVersioned(const char* path, const char* version) {
        std::vector<uint8_t> image;
        if (version == nullptr) {
            image = platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kNone);
        } else {
            platform::testsupport::VersionResourceSpec spec;
            // The table key is the language and the code page in hexadecimal: "040904b0" stands
            // for 0x0409 and 0x04B0, the pair that the translation test below spells out as
            // numbers.
            spec.tables = {{"040904b0", {{"FileVersion", version}}}};
            image = platform::testsupport::BuildPeImage(
                platform::testsupport::PeResources::kVersion, spec);
        }
        // An ASSERT inside a helper leaves just the helper. If the write fails the test is marked
        // as failed, but the caller carries on with its next line.
        ASSERT_TRUE(WriteFile(path, std::string(image.begin(), image.end())));
    }

    // Takes seconds since 1970 and passes null for the other two times, so that the last-write
    // time is the one value given. Small numbers such as 1000 and 2000 are enough, because the
    // tests depend on order and equality alone.
    static void SetWriteTime(const char* path, std::time_t seconds) {
        const uint64_t time = platform::FileTimeFromUnix(seconds);
        ASSERT_TRUE(platform::SetFileTimes(path, nullptr, nullptr, &time));
    }

  private:
    std::string savedCurrent_;
};

// ---- Tests and information ----

TEST_F(FileOpWorkTest, DirExistsTestsTheDirectoryPartOnly) {
    // The name none.txt does not exist, yet the answer is true because its folder does. Two lines
    // further the directory part is "C:\dst\a.dll", which exists but is a file, so the answer is
    // false. An empty path stays false even with create, as there is no directory part to make.
    EXPECT_TRUE(FileOp::DirExists(Path("C:\\dst\\none.txt"), false));
    EXPECT_TRUE(FileOp::DirExists(Folder("C:\\dst"), false));
    EXPECT_FALSE(FileOp::DirExists(Path("C:\\dst\\a.dll\\x"), false));
    EXPECT_FALSE(FileOp::DirExists(Path("C:\\new\\deep\\x.txt"), false));
    EXPECT_FALSE(FileOp::DirExists(PathObject(), true));
    // The same path that gave false without create now gives true: "C:\new" and "C:\new\deep" are
    // both made on the way. The name part x.txt is not created.
    EXPECT_TRUE(FileOp::DirExists(Path("C:\\new\\deep\\x.txt"), true));
    EXPECT_TRUE(Exists("C:\\new\\deep"));
    EXPECT_FALSE(Exists("C:\\new\\deep\\x.txt"));
}

TEST_F(FileOpWorkTest, IsNewerTimeComparesLastWriteTimes) {
    SetWriteTime("C:\\src\\a.dll", 2000);
    SetWriteTime("C:\\dst\\a.dll", 1000);
    EXPECT_EQ(FileOp::IsNewerTime(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll")), 1);
    EXPECT_EQ(FileOp::IsNewerTime(Path("C:\\dst\\a.dll"), Path("C:\\src\\a.dll")), -1);
    SetWriteTime("C:\\dst\\a.dll", 2000);
    EXPECT_EQ(FileOp::IsNewerTime(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll")), 0);
    // A held file's time can still be read.
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", platform::kUseOpenExclusive));
    EXPECT_EQ(FileOp::IsNewerTime(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll")), 0);
    EXPECT_TRUE(LogLines().empty());
    // The second file gets a real time so that a missing first file could be mistaken for an older
    // one, which would give -1. The expected result is 0, with one log line that names the
    // unreadable file and none for the readable one.
    SetWriteTime("C:\\src\\a.dll", 3000);
    EXPECT_EQ(FileOp::IsNewerTime(Path("C:\\src\\none.dll"), Path("C:\\src\\a.dll")), 0);
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{
                  "FileOp::IsNewerTime: could not get file time for C:\\src\\none.dll"});
}

TEST_F(FileOpWorkTest, GetFileVersionReadsTheFirstTranslationsFileVersion) {
    // Commas become dots and nothing else changes: the blanks of "5, 1, 2600, 0" stay in the text,
    // which is why IsNewerVersion has to cope with parts such as " 1".
    PutVersioned("C:\\Windows\\System32\\unidrv.dll", "5,2,3790,0");
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\Windows\\System32\\unidrv.dll")), "5.2.3790.0");
    PutVersioned("C:\\Windows\\System32\\spaced.dll", "5, 1, 2600, 0");
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\Windows\\System32\\spaced.dll")), "5. 1. 2600. 0");

    // The first translation picks the table: German first here.
    platform::testsupport::VersionResourceSpec spec;
    // The tables are listed English first and the translations German first, each with its own
    // version. Getting "2.0" shows that the order of the translations decides; picking the first
    // table would have given "1.0".
    spec.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
    spec.tables = {{"040904b0", {{"FileVersion", "1,0"}}}, {"040704e4", {{"FileVersion", "2,0"}}}};
    const std::vector<uint8_t> image =
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kVersion, spec);
    ASSERT_TRUE(WriteFile("C:\\de.dll", std::string(image.begin(), image.end())));
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\de.dll")), "2.0");

    // Different ways to have no version, all giving the empty text without telling them apart: an
    // image without a version resource, a missing file, a folder path without a name part, and a
    // file that is plain text and no image at all.
    PutVersioned("C:\\nores.dll", nullptr);
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\nores.dll")), "");
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\none.dll")), "");
    EXPECT_EQ(FileOp::GetFileVersion(Folder("C:\\Windows\\System32")), "");
    EXPECT_EQ(FileOp::GetFileVersion(Path("C:\\dst\\a.dll")), "");
}

struct VersionCase {
    const char* a;  // nullptr: a file without version resource
    const char* b;
    int newer;
};

TEST_F(FileOpWorkTest, IsNewerVersionComparesPartsAsNumbers) {
    // "1,2" is older than "1,10" because 2 is less than 10 as a number, while a text comparison
    // would say the opposite. Reading a part stops at the first character that is no digit, so
    // "3x" equals 3, and leading blanks do not count. A trailing comma adds no further part, but a
    // real extra part wins even when it is 0, as in "1,0,0" against "1,0". Version "0" still beats
    // a file without any version.
    static const VersionCase kCases[] = {
        {"1,2", "1,10", -1},   {"1,10", "1,2", 1},   {"5,2,3790,0", "5,2,3790,0", 0},
        {"1,0,0", "1,0", 1},   {"1,0", "1,0,0", -1}, {"5, 1, 2600, 0", "5,1,2600,0", 0},
        {"2,0", "1,9,9,9", 1}, {"3x,1", "3,1", 0},   {"1,0,", "1,0", 0},
        {nullptr, "1,0", -1},  {"0", nullptr, 1},    {nullptr, nullptr, 0},
    };
    for (const VersionCase& c : kCases) {
        PutVersioned("C:\\a.dll", c.a);
        PutVersioned("C:\\b.dll", c.b);
        EXPECT_EQ(FileOp::IsNewerVersion(Path("C:\\a.dll"), Path("C:\\b.dll")), c.newer)
            << (c.a ? c.a : "none") << " against " << (c.b ? c.b : "none");
    }
}

// One source and destination pair with the flags to apply. A destinationVersion of "missing" means
// that no destination file is made, and destinationTime is then not used.
struct CopyNeededCase {
    const char* sourceVersion;
    std::time_t sourceTime;
    const char* destinationVersion;  // "missing": no destination file
    std::time_t destinationTime;
    int flags;
    bool needed;
};

TEST_F(FileOpWorkTest, IsCopyNeededOverVersionsAndTimes) {
    // Flag 1 compares versions, 2 compares times, and 3 is satisfied by either difference: equal
    // versions with times 100 and 200 need no copy under 1 but do under 3. The flags 4 and 8 ask
    // for no comparison, so 4 | 8 behaves like 0 and a copy is needed even between equal files.
    static const CopyNeededCase kCases[] = {
        {"1,0", 100, "1,0", 100, 0, true},     {"1,0", 100, "missing", 0, 3, true},
        {"1,0", 100, "1,0", 100, 1, false},    {"1,0", 100, "1,0", 100, 3, false},
        {"1,0", 100, "2,0", 100, 1, true},  // an older source counts too
        {"2,0", 100, "1,0", 100, 1, true},     {"2,0", 100, "1,0", 100, 2, false},
        {"1,0", 100, "1,0", 200, 2, true},     {"1,0", 300, "1,0", 200, 2, true},
        {"1,0", 100, "1,0", 200, 1, false},    {"1,0", 100, "1,0", 200, 3, true},
        {"1,0", 100, "1,0", 100, 4 | 8, true},
    };
    for (const CopyNeededCase& c : kCases) {
        PutVersioned("C:\\src\\v.dll", c.sourceVersion);
        SetWriteTime("C:\\src\\v.dll", c.sourceTime);
        // The destination of the previous row must go first, or a "missing" row would find it.
        // Removing a file that is not there simply returns false, so the first row needs no
        // special treatment.
        std::filesystem::remove(HostPath("C:\\dst\\v.dll"));
        if (std::string(c.destinationVersion) != "missing") {
            PutVersioned("C:\\dst\\v.dll", c.destinationVersion);
            SetWriteTime("C:\\dst\\v.dll", c.destinationTime);
        }
        EXPECT_EQ(FileOp::IsCopyNeeded(Path("C:\\src\\v.dll"), Path("C:\\dst\\v.dll"), c.flags),
                  c.needed)
            << c.sourceVersion << "@" << c.sourceTime << " over " << c.destinationVersion << "@"
            << c.destinationTime << " flags " << c.flags;
    }
}

// ---- Temporary names and folders ----

TEST_F(FileOpWorkTest, TempNamesAreMadeInTheFolderAndFailuresLogged) {
    // The name part of the argument plays no role beyond being ignored: the new file lands in
    // C:\dst beside a.dll. The file exists as soon as the name is returned, which keeps the name
    // taken until the caller uses or deletes it.
    const PathObject temp = get_temp_name(Path("C:\\dst\\a.dll"));
    EXPECT_EQ(temp.GetDir(), "C:\\dst");
    EXPECT_EQ(temp.GetName().Left(3), "tmp");
    EXPECT_TRUE(FileOp::FileExists(temp));
    const PathObject inTemp = FileOp::MakeTempFileName();
    EXPECT_EQ(inTemp.GetDir(), SystemPath(22).GetDir());
    EXPECT_TRUE(FileOp::FileExists(inTemp));

    // A folder that does not exist is not created on demand. The caller has to test the returned
    // path for emptiness, as both its parts are empty after a failure.
    const PathObject none = get_temp_name(Path("C:\\none\\x"));
    EXPECT_FALSE(none.HasDir() || none.HasName());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"get_temp_name: GetTempFileName in directory "
                                                   "C:\\none failed with code 267"});
}

TEST_F(FileOpWorkTest, MakePathCreatesNestedFoldersAndKeepsTheCurrentDirectory) {
    // A known starting folder serves two checks: the relative paths below resolve against it, and
    // MakePath must have returned to it although it switches directories while it works.
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\dst"));
    EXPECT_TRUE(FileOp::MakePath(Path("C:\\Program Files\\Vantrel\\Drivers\\x64\\file.dll")));
    EXPECT_TRUE(Exists("C:\\Program Files\\Vantrel\\Drivers\\x64"));
    EXPECT_FALSE(Exists("C:\\Program Files\\Vantrel\\Drivers\\x64\\file.dll"));
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\dst");
    // Folders that exist are only switched to.
    EXPECT_TRUE(FileOp::MakePath(Folder("C:\\Program Files\\Vantrel")));
    // A relative path is taken from the current directory.
    EXPECT_TRUE(FileOp::MakePath(Path("sub\\deeper\\x")));
    EXPECT_TRUE(Exists("C:\\dst\\sub\\deeper"));
    // Here "sub\deeper" already exists from the previous call, so a relative path is walked
    // through existing folders before the one missing folder is created below them.
    EXPECT_TRUE(FileOp::MakePath(Path("sub\\deeper\\again\\x")));
    EXPECT_TRUE(Exists("C:\\dst\\sub\\deeper\\again"));
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\dst");
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(FileOpWorkTest, MakePathFailures) {
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\dst"));
    // A comma anywhere after the root: nothing is created.
    EXPECT_FALSE(FileOp::MakePath(Path("C:\\a,b\\c\\x.txt")));
    // The comma sits in the second folder, after a valid "C:\ok". That folder must not appear
    // either, which is checked at the end: the path is refused as a whole before the first folder
    // is made.
    EXPECT_FALSE(FileOp::MakePath(Path("C:\\ok\\a,b\\x.txt")));
    EXPECT_FALSE(Exists("C:\\a,b"));
    // A file in the way cannot be switched to (267); on a missing drive the first folder cannot
    // be created (3): the root itself is never switched to alone.
    EXPECT_FALSE(FileOp::MakePath(Path("C:\\dst\\a.dll\\sub\\x.txt")));
    EXPECT_FALSE(FileOp::MakePath(Path("Q:\\x\\y.txt")));
    const std::string comma =
        "FileOp::MakePath: Invalid MakePath request with either comma(,) or a prefixed period(.) "
        "in path";
    EXPECT_EQ(
        LogLines(),
        (std::vector<std::string>{
            comma, comma,
            "FileOp::MakePath: could not switch to directory C:\\dst\\a.dll\\ (Error code: "
            "267)",
            "FileOp::MakePath: tried to create directory Q:\\x but failed.  (Error code: 3)"}));
    EXPECT_FALSE(Exists("C:\\ok"));
    // The failing calls must restore the current directory as well. The attempt through a.dll
    // fails halfway, when C:\dst has already been switched to.
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\dst");
}

// ---- Copy ----

TEST_F(FileOpWorkTest, CopyCopiesOnlyWhenNeeded) {
    // A distinctive time on the source makes the second half work: the copy carries 5000 over to
    // the destination, where the time comparison can find it.
    SetWriteTime("C:\\src\\a.dll", 5000);
    EXPECT_TRUE(FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "new");
    // Same time now (the copy keeps it): nothing is copied.
    ASSERT_TRUE(WriteFile("C:\\src\\a.dll", "newer"));
    // The content is now different but the time is set back to 5000. With the time flag alone the
    // files count as equal, so the call succeeds without copying and the destination keeps "new".
    // Content is not compared.
    SetWriteTime("C:\\src\\a.dll", 5000);
    EXPECT_TRUE(
        FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), FileOp::kCopyIfTimeDiffers));
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "new");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(FileOpWorkTest, CopyFailuresThatAreNotInUseAreLogged) {
    EXPECT_FALSE(FileOp::Copy(Path("C:\\src\\none.dll"), Path("C:\\dst\\a.dll"), 0));
    // Without the sharing flag a sharing violation is no "in use".
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", platform::kUseLoadedImage));
    // A loaded image answers the copy with 32. Without kCopySharingMeansInUse that is an ordinary
    // failure, so Copy neither moves the file aside nor schedules anything, and the old content
    // stays.
    EXPECT_FALSE(FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"FileOp::Copy: CopyFile failed with code 2",
                                                    "FileOp::Copy: CopyFile failed with code 32"}));
}

TEST_F(FileOpWorkTest, CopyLeavesAHeldDestinationThatNeedsNoCopyAlone) {
    // The flags hold no comparison bit, so the first check demands a copy and the copy meets the
    // lock (33). The retest then compares both version and time, finds "1,0" and 100 on each side,
    // and Copy returns true without moving the file or asking for a reboot. Any difference between
    // the two files would send it down the replacement path.
    PutVersioned("C:\\src\\v.dll", "1,0");
    PutVersioned("C:\\dst\\v.dll", "1,0");
    SetWriteTime("C:\\src\\v.dll", 100);
    SetWriteTime("C:\\dst\\v.dll", 100);
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\v.dll", platform::kUseLocked));
    EXPECT_TRUE(
        FileOp::Copy(Path("C:\\src\\v.dll"), Path("C:\\dst\\v.dll"), FileOp::kCopyRetestWhenInUse));
    EXPECT_TRUE(LogLines().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
}

// The arguments of InjectFileError in their order. An access to a path matching the pattern fails
// with the error for the given number of times, after the first skip matching accesses have been
// let through.
struct Injection {
    const char* pattern;
    FileAccess access;
    uint32_t error;
    int times;
    int skip;
};

// One way through Copy for a held destination: how the file is held, which later steps fail, and
// what must be seen before and after the reboot. The result and the reboot flag are separate on
// purpose, since a failed copy can still leave a move that has to happen at the next start.
struct HeldCopyCase {
    const char* name;
    FileUse hold;  // on C:\dst\a.dll, held by another program
    std::vector<Injection> injections;
    bool result;
    const char* before;  // C:\dst\a.dll after the copy; nullptr: missing
    const char* after;   // after a reboot
    bool rebootFlag;
    std::vector<std::string> log;

    // Keeps gtest from dumping the bytes of a case.
    friend void PrintTo(const HeldCopyCase& c, std::ostream* out) { *out << c.name; }
};

constexpr char kInUse[] =
    "FileOp::Copy: destination file C:\\dst\\a.dll is in use.  Trying to rename it...";
// Copy adds this line after the one from replaceOnReboot when the new file itself waits for the
// reboot. When just the old file is left to delete, the log ends with kMoveFileEx.
constexpr char kCopyReboot[] = "! Reboot Required: To replace locked file. Inside FileOp::Copy.";
constexpr char kMoveFileEx[] =
    "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call.";
constexpr char kSecondFailed[] = "FileOp::Copy: second CopyFile try failed with code 112";
constexpr char kThirdFailed[] = "FileOp::Copy: third CopyFile try failed with code 112";

std::string Budge(const char* temp) {
    return std::string(
               "FileOp::Copy: that sucker just won't budge.  Replacing C:\\dst\\a.dll with "
               "C:\\dst\\") +
           temp + " after reboot.";
}

// The source is a temporary name in C:\dst. The destination is given in full because it is either
// a path or the word "NULL", which the log shows for a deletion.
std::string Attempt(const char* temp, const char* destination) {
    return std::string("Attempting to move C:\\dst\\") + temp + " to " + destination +
           " on reboot.";
}

// Every order in which the steps of a copy over a held file can fail. The temporary names come
// from the clock: tmp4240.tmp first, tmp4241.tmp while the first is taken.
const std::vector<HeldCopyCase>& HeldCopyCases() {
    // The first copy fails on the hold and does not use the injection up, so one failure hits the
    // second copy, made once the old file has been moved aside.
    const Injection secondCopy{"C:\\dst\\a.dll", FileAccess::kWrite, 112, 1, 0};
    // Moving the old file back writes a.dll as well. With two failures the second copy takes the
    // first and the move back takes the second, which leaves no file under the original name.
    const Injection secondCopyAndMoveBack{"C:\\dst\\a.dll", FileAccess::kWrite, 112, 2, 0};
    // The move aside writes the first temporary name; the next write to one fails.
    const Injection thirdCopyAfterMove{"C:\\dst\\tmp*.tmp", FileAccess::kWrite, 112, 1, 1};
    // Nothing is skipped here, because a locked file refuses to be moved and no temporary name has
    // been written before the third copy. With a loaded image the move aside succeeds and counts
    // as the first write.
    const Injection thirdCopy{"C:\\dst\\tmp*.tmp", FileAccess::kWrite, 112, 1, 0};
    // A temporary name is reused once the old file has been moved back, so the third copy gets
    // tmp4240.tmp again; if the move back fails, that name is still occupied and it gets
    // tmp4241.tmp. In that case two moves to a.dll are pending and their order matters: the old
    // file returns first and the new one then replaces it. The other way round, the machine would
    // end with "old".
    static const std::vector<HeldCopyCase> cases = {
        {"moved aside, copied, old file deleted at reboot",
         platform::kUseLoadedImage,
         {},
         true,
         "new",
         "new",
         true,
         {kInUse, Attempt("tmp4240.tmp", "NULL"), kMoveFileEx}},
        {"cannot be moved: replaced at reboot",
         platform::kUseLocked,
         {},
         true,
         "old",
         "new",
         true,
         {kInUse, Budge("tmp4240.tmp"), Attempt("tmp4240.tmp", "C:\\dst\\a.dll"), kMoveFileEx,
          kCopyReboot}},
        {"cannot be moved, no copy either",
         platform::kUseLocked,
         {thirdCopy},
         false,
         "old",
         "old",
         false,
         {kInUse, Budge("tmp4240.tmp"), kThirdFailed}},
        {"moved aside, second copy fails: moved back and replaced at reboot",
         platform::kUseLoadedImage,
         {secondCopy},
         true,
         "old",
         "new",
         true,
         {kInUse, kSecondFailed, Budge("tmp4240.tmp"), Attempt("tmp4240.tmp", "C:\\dst\\a.dll"),
          kMoveFileEx, kCopyReboot}},
        {"moved aside, second and third copies fail: moved back",
         platform::kUseLoadedImage,
         {secondCopy, thirdCopyAfterMove},
         false,
         "old",
         "old",
         false,
         {kInUse, kSecondFailed, Budge("tmp4240.tmp"), kThirdFailed}},
        {"cannot be moved back: it returns at reboot, followed by the new file",
         platform::kUseLoadedImage,
         {secondCopyAndMoveBack},
         true,
         nullptr,
         "new",
         true,
         {kInUse, kSecondFailed,
          "FileOp::Copy: could not move C:\\dst\\tmp4240.tmp back to C:\\dst\\a.dll (error code: "
          "112)",
          Attempt("tmp4240.tmp", "C:\\dst\\a.dll"), kMoveFileEx, Budge("tmp4241.tmp"),
          Attempt("tmp4241.tmp", "C:\\dst\\a.dll"), kMoveFileEx, kCopyReboot}},
        {"cannot be moved back and no copy: it returns at reboot",
         platform::kUseLoadedImage,
         {secondCopyAndMoveBack, thirdCopyAfterMove},
         false,
         nullptr,
         "old",
         true,
         {kInUse, kSecondFailed,
          "FileOp::Copy: could not move C:\\dst\\tmp4240.tmp back to C:\\dst\\a.dll (error code: "
          "112)",
          Attempt("tmp4240.tmp", "C:\\dst\\a.dll"), kMoveFileEx, Budge("tmp4241.tmp"),
          kThirdFailed}},
    };
    return cases;
}

// Inherits the source and destination files and takes one HeldCopyCase per run, so that each order
// of failures starts from an untouched machine.
class FileOpHeldCopyTest : public FileOpWorkTest,
                           public ::testing::WithParamInterface<HeldCopyCase> {};

INSTANTIATE_TEST_SUITE_P(Orders, FileOpHeldCopyTest, ::testing::ValuesIn(HeldCopyCases()));

TEST_P(FileOpHeldCopyTest, TheOriginalIsNeverLost) {
    const HeldCopyCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // The hold is in place before the injections, so the first copy meets it and enters the path
    // for a file in use. The sharing flag is passed for all cases: the loaded image reports 32,
    // which would otherwise end the copy at once, and the locked file reports 33, for which the
    // flag makes no difference.
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", c.hold));
    for (const Injection& i : c.injections) {
        platform::InjectFileError(i.pattern, i.access, i.error, i.times, i.skip);
    }
    EXPECT_EQ(FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"),
                           FileOp::kCopySharingMeansInUse),
              c.result);
    EXPECT_EQ(LogLines(), c.log);
    EXPECT_EQ(RebootFlag::IsRaised(), c.rebootFlag);
    if (c.before != nullptr) {
        EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), c.before);
    } else {
        EXPECT_FALSE(Exists("C:\\dst\\a.dll"));
    }
    // The old file is in the folder, under its name or a temporary one, until the reboot.
    bool oldKept = false;
    // Searches by content, since the old file may be under a.dll or under a temporary name. This
    // also covers the cases where a.dll itself is missing.
    for (const std::string& name : Names("C:\\dst")) {
        oldKept = oldKept || ReadFile("C:\\dst\\" + name) == "old";
    }
    EXPECT_TRUE(oldKept);

    platform::RebootMachine();
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), c.after);
    // Besides the right content under a.dll, no temporary file may remain. This catches a failed
    // third copy that leaves its empty file behind, and an old file whose deletion was not
    // scheduled.
    EXPECT_EQ(Names("C:\\dst"), std::set<std::string>{"a.dll"});
}

// ---- Removal and the zombie list ----

TEST_F(FileOpWorkTest, RemoveFileDeletesReadOnlyFilesAndReportsMissingOnes) {
    ASSERT_TRUE(platform::SetFileAttributes("C:\\dst\\a.dll", platform::kFileAttributeReadOnly));
    EXPECT_TRUE(FileOp::RemoveFile(Path("C:\\dst\\a.dll"), 0));
    EXPECT_FALSE(Exists("C:\\dst\\a.dll"));
    // Deferral is on so that a missing file could wrongly end up in the zombie list. It must be
    // reported as false and leave the list empty, both when the file is gone and when its folder
    // does not exist.
    FileOp::SetDeferredRemoval(true);
    EXPECT_FALSE(FileOp::RemoveFile(Path("C:\\dst\\a.dll"), 0));
    EXPECT_FALSE(FileOp::Remove(Path("C:\\none\\a.dll"), 0));
    EXPECT_TRUE(FileOp::GetZombieList().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(FileOpWorkTest, RemoveFileOfAHeldFileDefersIt) {
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", platform::kUseLoadedImage));
    // Failing at once.
    EXPECT_FALSE(FileOp::RemoveFile(Path("C:\\dst\\a.dll"), FileOp::kRemoveFailAtOnce));
    EXPECT_TRUE(FileOp::GetZombieList().empty());
    // With deferral on: into the zombie list, also without a try.
    FileOp::SetDeferredRemoval(true);
    EXPECT_TRUE(FileOp::RemoveFile(Path("C:\\DST\\A.DLL"), 0));
    EXPECT_TRUE(FileOp::IsZombie(Path("c:\\dst\\a.dll")));
    // This file is not held and could be deleted, but the flag puts it on the list without a try,
    // so it is still on disk. Together with the held file, which was given in other case, the list
    // has two entries.
    EXPECT_TRUE(FileOp::RemoveFile(Path("C:\\src\\a.dll"), FileOp::kRemoveDeferAtOnce));
    EXPECT_TRUE(Exists("C:\\src\\a.dll"));
    EXPECT_EQ(FileOp::GetZombieList().size(), 2u);
    EXPECT_FALSE(RebootFlag::IsRaised());
    // With deferral off: deleted at the next start.
    FileOp::SetDeferredRemoval(false);
    // The file is still in the zombie list from before, yet with deferral off it is scheduled all
    // the same. An empty destination in the pending entry stands for deletion.
    EXPECT_TRUE(FileOp::RemoveFile(Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(platform::GetPendingFileRenames(),
              (std::vector<PendingFileRename>{{"C:\\dst\\a.dll", "", false}}));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Attempting to move C:\\dst\\a.dll to NULL on "
                                                    "reboot.",
                                                    kMoveFileEx}));
}

TEST_F(FileOpWorkTest, PrettyMuchEmptyFolders) {
    ASSERT_TRUE(MakeDirs("C:\\empty"));
    ASSERT_TRUE(WriteFile("C:\\app\\x.dll", "x"));
    ASSERT_TRUE(MakeDirs("C:\\app\\sub"));
    EXPECT_EQ(isDirPrettyMuchEmpty(Folder("C:\\empty")), 2);
    EXPECT_EQ(isDirPrettyMuchEmpty(Folder("C:\\app")), 0);
    ASSERT_TRUE(platform::MarkFileInUse("C:\\app\\x.dll", platform::kUseLoadedImage));
    FileOp::SetDeferredRemoval(true);
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\x.dll"), 0));
    // One listed file and one unlisted sub-folder give 0, because a single entry that is not a
    // zombie is enough. Once the empty sub-folder has been removed, x.dll is the sole entry left
    // and the answer becomes 1.
    EXPECT_EQ(isDirPrettyMuchEmpty(Folder("C:\\app")), 0);   // the sub-folder is no zombie
    ASSERT_TRUE(FileOp::Remove(Folder("C:\\app\\sub"), 0));  // empty: removed at once
    EXPECT_FALSE(Exists("C:\\app\\sub"));
    EXPECT_EQ(isDirPrettyMuchEmpty(Folder("C:\\app")), 1);
}

TEST_F(FileOpWorkTest, DeleteDirWithDeferral) {
    ASSERT_TRUE(WriteFile("C:\\app\\bin\\x.dll", "x"));
    ASSERT_TRUE(WriteFile("C:\\full\\keep.txt", "k"));
    ASSERT_TRUE(MakeDirs("C:\\cur"));
    // Makes C:\cur the current directory of the process, so that an empty folder exists which
    // cannot be removed. With deferral on such a folder is logged with its code, but neither
    // listed nor scheduled.
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\cur"));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\app\\bin\\x.dll", platform::kUseLoadedImage));
    FileOp::SetDeferredRemoval(true);
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\bin\\x.dll"), 0));
    EXPECT_TRUE(deleteDir(Folder("C:\\app\\bin")));
    EXPECT_TRUE(FileOp::IsZombie(Folder("C:\\APP\\BIN")));
    // Its parent holds only a zombie folder now: it goes too. The walk from above meets the
    // sub-folder again, which is listed once but logged each time.
    EXPECT_TRUE(RemoveEmptyDir(Folder("C:\\app"), true));
    EXPECT_TRUE(FileOp::IsZombie(Folder("C:\\app")));
    EXPECT_TRUE(deleteDir(Folder("C:\\full")));
    EXPECT_TRUE(Exists("C:\\full\\keep.txt"));
    EXPECT_TRUE(deleteDir(Folder("C:\\cur")));
    EXPECT_TRUE(deleteDir(Folder("C:\\gone")));
    // The three entries are x.dll, bin and app. The folders full, cur and gone add nothing
    // although deleteDir returned true for each, so its result cannot be used to learn whether a
    // folder is gone.
    EXPECT_EQ(FileOp::GetZombieList().size(), 3u);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "deleteDir: adding C:\\app\\bin to zombie list.",
                              "deleteDir: adding C:\\app\\bin to zombie list.",
                              "deleteDir: adding C:\\app to zombie list.",
                              "deleteDir: C:\\full was not empty",
                              "deleteDir: C:\\cur not removed.  Error code 32",
                          }));
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(FileOpWorkTest, DeleteDirWithoutDeferralSchedulesWhatStays) {
    ASSERT_TRUE(WriteFile("C:\\full\\keep.txt", "k"));
    ASSERT_TRUE(MakeDirs("C:\\empty"));
    EXPECT_TRUE(deleteDir(Folder("C:\\empty")));
    EXPECT_FALSE(Exists("C:\\empty"));
    // A folder that does not exist counts as done: nothing is scheduled and the reboot flag stays
    // down.
    EXPECT_TRUE(deleteDir(Folder("C:\\gone\\deeper")));
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_TRUE(deleteDir(Folder("C:\\full")));
    EXPECT_EQ(platform::GetPendingFileRenames(),
              (std::vector<PendingFileRename>{{"C:\\full", "", false}}));
    EXPECT_TRUE(RebootFlag::IsRaised());
    // deleteDir hands the folder over with a trailing backslash, which on Windows 9x is what marks
    // it as a folder. The delayed move on Windows NT is recorded without it, as the pending entry
    // above shows.
    EXPECT_EQ(LogLines()[0], "Attempting to move C:\\full\\ to NULL on reboot.");
}

TEST_F(FileOpWorkTest, RemoveEmptyDirAndWipeOutDirectoryWantFolders) {
    ASSERT_TRUE(WriteFile("C:\\tree\\a\\b\\c.txt", "c"));
    ASSERT_TRUE(WriteFile("C:\\tree\\d.txt", "d"));
    // The files block the removal, and this is an ordinary false without a log line. A path with a
    // name part or an empty path is a misuse and does get one, so the log below has four lines for
    // five failed calls before it and the failed Remove.
    EXPECT_FALSE(RemoveEmptyDir(Folder("C:\\tree"), true));
    EXPECT_FALSE(RemoveEmptyDir(Path("C:\\tree\\d.txt"), true));
    EXPECT_FALSE(WipeOutDirectory(Path("C:\\tree\\d.txt")));
    EXPECT_TRUE(Exists("C:\\tree\\d.txt"));
    EXPECT_FALSE(RemoveEmptyDir(PathObject(), false));
    EXPECT_FALSE(FileOp::Remove(PathObject(), 0));
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "RemoveEmptyDir: the parameter must be a directory!  Passed: C:\\tree\\d.txt",
                  "WipeOutDirectory: the parameter must be a directory!  Passed: C:\\tree\\d.txt",
                  "RemoveEmptyDir: the parameter must be a directory!  Passed: ",
                  "FileOp::Remove: nothin' from nothin' leaves nothin'!"}));
    // A folder of empty folders goes recursively, not otherwise.
    ASSERT_TRUE(MakeDirs("C:\\hollow\\x\\y"));
    EXPECT_FALSE(RemoveEmptyDir(Folder("C:\\hollow"), false));
    EXPECT_TRUE(RemoveEmptyDir(Folder("C:\\hollow"), true));
    EXPECT_FALSE(Exists("C:\\hollow"));
    // In contrast to RemoveEmptyDir, which refused this same tree at the start, files do not hold
    // it back.
    EXPECT_TRUE(WipeOutDirectory(Folder("C:\\tree")));
    EXPECT_FALSE(Exists("C:\\tree"));
}

TEST_F(FileOpWorkTest, RemoveZombieFilesSchedulesWhatStaysContentsFirst) {
    ASSERT_TRUE(WriteFile("C:\\app\\x.dll", "x"));
    ASSERT_TRUE(WriteFile("C:\\app\\y.dll", "y"));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\app\\x.dll", platform::kUseLoadedImage));
    FileOp::SetDeferredRemoval(true);
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\x.dll"), 0));
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\y.dll"), 0));
    ASSERT_TRUE(FileOp::Remove(Folder("C:\\app"), 0));
    // y.dll is not held and was deleted at once. The list therefore holds x.dll and the folder,
    // which could join because the file left in it was already listed.
    ASSERT_EQ(FileOp::GetZombieList().size(), 2u);
    ClearLog();

    // With false, deferral is switched off for the duration of the call, so both entries move from
    // the list to the pending operations. The switch is on again afterwards. The file has to come
    // before its folder in the pending list: at the reboot the folder can go only once it is
    // empty.
    EXPECT_TRUE(FileOp::RemoveZombieFiles(false));
    EXPECT_TRUE(FileOp::GetZombieList().empty());
    EXPECT_TRUE(FileOp::IsRemovalDeferred());
    EXPECT_EQ(
        platform::GetPendingFileRenames(),
        (std::vector<PendingFileRename>{{"C:\\app\\x.dll", "", false}, {"C:\\app", "", false}}));
    EXPECT_EQ(LogLines().front(), "FileOp::RemoveZombieFiles: deleting files and directories...");
    EXPECT_EQ(LogLines().back(), "FileOp::RemoveZombieFiles: done.");
    EXPECT_TRUE(RebootFlag::IsRaised());
    platform::RebootMachine();
    EXPECT_FALSE(Exists("C:\\app"));
}

TEST_F(FileOpWorkTest, RemoveZombieFilesKeepingDeferralKeepsWhatStillFails) {
    ASSERT_TRUE(WriteFile("C:\\app\\x.dll", "x"));
    ASSERT_TRUE(WriteFile("C:\\app\\y.dll", "y"));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\app\\x.dll", platform::kUseLoadedImage));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\app\\y.dll", platform::kUseLoadedImage));
    FileOp::SetDeferredRemoval(true);
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\x.dll"), 0));
    ASSERT_TRUE(FileOp::Remove(Path("C:\\app\\y.dll"), 0));
    ASSERT_TRUE(FileOp::Remove(Folder("C:\\app"), 0));
    ASSERT_TRUE(platform::ClearFileInUse("C:\\app\\y.dll"));

    // The list starts with x.dll, y.dll and the folder. y.dll has been released and is deleted;
    // x.dll still fails and is listed again, and the folder then holds nothing but a zombie and
    // follows it. If the folder were tried before x.dll was back in the list, it would count as
    // not empty and be dropped.
    EXPECT_FALSE(FileOp::RemoveZombieFiles(true));
    EXPECT_FALSE(Exists("C:\\app\\y.dll"));
    // The held file and its folder are back in the list.
    EXPECT_TRUE(FileOp::IsZombie(Path("C:\\app\\x.dll")));
    EXPECT_TRUE(FileOp::IsZombie(Folder("C:\\app")));
    EXPECT_EQ(FileOp::GetZombieList().size(), 2u);
    EXPECT_FALSE(RebootFlag::IsRaised());

    ASSERT_TRUE(platform::ClearFileInUse("C:\\app\\x.dll"));
    EXPECT_TRUE(FileOp::RemoveZombieFiles(true));
    EXPECT_FALSE(Exists("C:\\app"));
}

// ---- Replacement on reboot ----

constexpr char kWinInitChange[] =
    "! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; wininit.ini "
    "change.";

TEST_F(FileOpWorkTest, ReplaceOnRebootWithoutSourceDoesNothing) {
    // An empty destination means deletion, but an empty source means there is nothing to act on.
    // The check comes before the log line and the reboot flag, so neither shows a trace of the
    // call.
    EXPECT_FALSE(FileOp::replaceOnReboot(""));
    EXPECT_FALSE(FileOp::replaceOnReboot("", "C:\\dst\\a.dll"));
    EXPECT_TRUE(LogLines().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_TRUE(platform::GetPendingFileRenames().empty());
}

TEST_F(FileOpWorkTest, ReplaceOnRebootOnNtUsesDelayedMoves) {
    EXPECT_TRUE(FileOp::replaceOnReboot("C:\\src\\a.dll", "C:\\dst\\a.dll"));
    // The last field is true because a destination was given, and the move may replace the file
    // that is there. For deletions elsewhere in these tests it is false.
    EXPECT_EQ(platform::GetPendingFileRenames(),
              (std::vector<PendingFileRename>{{"C:\\src\\a.dll", "C:\\dst\\a.dll", true}}));
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "Attempting to move C:\\src\\a.dll to C:\\dst\\a.dll on reboot.", kMoveFileEx}));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(GetWinInitList().empty());
}

TEST_F(FileOpWorkTest, ReplaceOnRebootOnNtReportsARefusal) {
    // The session manager's key refuses this process's writes.
    platform::RegKey key = platform::kNullRegKey;
    // The key has to be opened with full access before its access list is replaced, because
    // setting the security goes through this same handle.
    ASSERT_EQ(platform::CreateRegKey(platform::kHKeyLocalMachine,
                                     "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                                     platform::kKeyAllAccess, nullptr, &key, nullptr),
              0u);
    platform::SecurityDescriptor descriptor;
    platform::Acl readOnly;
    platform::InitializeAcl(&readOnly, 256, platform::kAclRevision);
    // The list grants reading to everyone and nothing to anyone else, so a write is refused with
    // code 5. It has to be filled before the descriptor points to it and must live until
    // SetRegKeySecurity has been called.
    platform::AddAccessAllowedAce(&readOnly, platform::kAclRevision, platform::kKeyRead,
                                  platform::MakeWellKnownSid(platform::WellKnownSid::kEveryone));
    platform::InitializeSecurityDescriptor(&descriptor, platform::kSecurityDescriptorRevision);
    platform::SetSecurityDescriptorDacl(&descriptor, true, &readOnly, false);
    ASSERT_EQ(platform::SetRegKeySecurity(key, platform::kDaclSecurityInformation, descriptor), 0u);
    platform::CloseRegKey(key);

    EXPECT_FALSE(FileOp::replaceOnReboot("C:\\dst\\a.dll"));
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Attempting to move C:\\dst\\a.dll to NULL on reboot.",
                                        "FileOp::replaceOnReboot: MoveFileEx failed with code 5"}));
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_TRUE(GetWinInitList().empty());
    // The copy that would need it fails too, and leaves no file behind.
    ClearLog();
    // A locked destination reports 33, which counts as in use without the sharing flag. The file
    // cannot be moved aside, so the new content goes to a temporary name, and then the scheduling
    // is refused. Copy must delete that temporary file again and return false without raising the
    // reboot flag.
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", platform::kUseLocked));
    EXPECT_FALSE(FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(Names("C:\\dst"), std::set<std::string>{"a.dll"});
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(FileOpWorkTest, CopyOnReboot) {
    // Equal times with the time flag mean that no copy is needed. CopyOnReboot then returns true
    // with nothing scheduled, so true does not imply a pending replacement.
    SetWriteTime("C:\\src\\a.dll", 100);
    SetWriteTime("C:\\dst\\a.dll", 100);
    EXPECT_TRUE(FileOp::CopyOnReboot(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"),
                                     FileOp::kCopyIfTimeDiffers));
    EXPECT_TRUE(platform::GetPendingFileRenames().empty());

    EXPECT_FALSE(FileOp::CopyOnReboot(Path("C:\\src\\none.dll"), Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"FileOp::CopyOnReboot: failed to copy file "
                                                   "C:\\src\\none.dll to temp; error:2"});
    // The temporary file is created before the copy is tried. When the source is missing it has to
    // be deleted again, or each failed call would leave an empty file beside the destination.
    EXPECT_EQ(Names("C:\\dst"), std::set<std::string>{"a.dll"});

    EXPECT_TRUE(FileOp::CopyOnReboot(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), 0));
    // Although a.dll is free and could be overwritten now, it keeps "old" until the reboot. The
    // waiting copy sits in the same folder under a temporary name and is gone afterwards, as it is
    // moved and not copied.
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "old");
    EXPECT_TRUE(RebootFlag::IsRaised());
    platform::RebootMachine();
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "new");
    EXPECT_EQ(Names("C:\\dst"), std::set<std::string>{"a.dll"});
}

class FileOpNineXTest : public FileOpWorkTest {
  protected:
    void SetUp() override {
        FileOpWorkTest::SetUp();
        // The switch to Windows 98 comes after the base SetUp, which creates the source and
        // destination files. From here on, replaceOnReboot collects work in the WinInit.INI list
        // and the batch file instead of using delayed moves.
        UseWindows(machinetest::kWin98);
    }
    static constexpr char kBatch[] = "C:\\WINDOWS\\TEMP\\unsttmp0.bat";
    static constexpr char kWinInit[] = "C:\\WINDOWS\\WinInit.INI";
};

TEST_F(FileOpNineXTest, FilesGoToTheWinInitListOnceIgnoringCase) {
    EXPECT_TRUE(FileOp::replaceOnReboot("C:\\WINDOWS\\TEMP\\x.tmp"));
    EXPECT_TRUE(FileOp::replaceOnReboot("c:\\windows\\temp\\X.TMP"));
    EXPECT_TRUE(FileOp::replaceOnReboot("C:\\src\\a.dll", "C:\\dst\\a.dll"));
    // An entry reads destination=source, with NUL as the destination of a deletion. The second
    // call names the same file in other case and adds nothing, but it still succeeds and writes
    // its two log lines, which is why three calls give six lines and two entries.
    EXPECT_EQ(GetWinInitList(), (std::vector<CStdStr>{"NUL=C:\\WINDOWS\\TEMP\\x.tmp",
                                                      "C:\\dst\\a.dll=C:\\src\\a.dll"}));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(platform::GetPendingFileRenames().empty());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Attempting to move C:\\WINDOWS\\TEMP\\x.tmp to NULL on reboot.");
    EXPECT_EQ(lines[1], kWinInitChange);
}

TEST_F(FileOpNineXTest, FoldersGoToTheRebootBatchBeforeItsFinalDel) {
    // The trailing backslash sends the path to the batch instead of the rename list. The inner
    // folder is given first because rmdir without further switches removes empty folders only, and
    // the lines run in the order they were added.
    EXPECT_TRUE(FileOp::replaceOnReboot("C:\\Program Files\\Vantrel\\Bin\\"));
    EXPECT_TRUE(FileOp::replaceOnReboot("C:\\Program Files\\Vantrel\\"));
    EXPECT_TRUE(GetWinInitList().empty());
    EXPECT_EQ(ReadFile(kBatch),
              "rmdir \"C:\\Program Files\\Vantrel\\Bin\"\r\n"
              "rmdir \"C:\\Program Files\\Vantrel\"\r\n"
              "del \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"\r\n");
    Registry registry;
    // The RunOnce value makes Windows run the batch once at the next start. The quotes around the
    // batch path, like those around the folders, keep a path with blanks in one piece.
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                  "VntTmpDelBat"),
              "C:\\WINDOWS\\command.com /C \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"");
    // A later run adds its folders before the one final "del".
    addToRebootBatFile("C:\\Other");
    EXPECT_EQ(ReadFile(kBatch),
              "rmdir \"C:\\Program Files\\Vantrel\\Bin\"\r\n"
              "rmdir \"C:\\Program Files\\Vantrel\"\r\n"
              "rmdir \"C:\\Other\"\r\n"
              "del \"C:\\WINDOWS\\TEMP\\unsttmp0.bat\"\r\n");
}

TEST_F(FileOpNineXTest, CommitWinInitFilePutsRenameLastWithNewEntriesFirst) {
    ASSERT_TRUE(WriteFile(kWinInit,
                          "  [Other]  \r\n\r\nA = 1\r\n[rename]\r\nC:\\OLD.DLL=C:\\OLD.TMP\r\n"
                          "nul=c:\\windows\\temp\\x.tmp\r\n\r\n[After]\r\n B=2\r\n"));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\WINDOWS\\TEMP\\x.tmp"));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\src\\a.dll", "C:\\dst\\a.dll"));
    CommitWinInitFile();
    // Lines are trimmed at both ends and empty ones dropped, while blanks inside such as "A = 1"
    // stay. The rename section moves to the end with the new entries ahead of those already in the
    // file. The existing "nul=c:\windows\temp\x.tmp" equals a new entry apart from case and is
    // written once, whereas C:\OLD.DLL is kept.
    EXPECT_EQ(ReadFile(kWinInit),
              "[Other]\r\nA = 1\r\n[After]\r\nB=2\r\n[Rename]\r\n"
              "NUL=C:\\WINDOWS\\TEMP\\x.tmp\r\nC:\\dst\\a.dll=C:\\src\\a.dll\r\n"
              "C:\\OLD.DLL=C:\\OLD.TMP\r\n");
    // The list is emptied after the file has been written, so a second commit has nothing to add
    // and leaves the file as it is.
    EXPECT_TRUE(GetWinInitList().empty());
    // Nothing pending: the file is not touched.
    ASSERT_TRUE(WriteFile(kWinInit, "untouched"));
    CommitWinInitFile();
    EXPECT_EQ(ReadFile(kWinInit), "untouched");
}

TEST_F(FileOpNineXTest, UnwritableFilesAreLoggedAndNothingIsLost) {
    // Folders under the names of both files make opening them for writing fail, without any need
    // for injected errors.
    ASSERT_TRUE(MakeDirs(kWinInit));
    ASSERT_TRUE(MakeDirs(kBatch));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\src\\a.dll"));
    ClearLog();
    CommitWinInitFile();
    // The entry stays in the list when WinInit.INI cannot be written, so that a later commit can
    // try again.
    EXPECT_EQ(GetWinInitList(), std::vector<CStdStr>{"NUL=C:\\src\\a.dll"});
    EXPECT_TRUE(Logged("CommitWinInitFile: could not open C:\\WINDOWS\\WinInit.INI for writing."));
    addToRebootBatFile("C:\\Other");
    EXPECT_TRUE(
        Logged("addToRebootBatFile: file C:\\WINDOWS\\TEMP\\unsttmp0.bat could not be saved!"));
    Registry registry;
    // The RunOnce value is set only once the batch has been saved; otherwise Windows would be told
    // to run a file that does not exist.
    EXPECT_FALSE(registry.ValueExists(
        "HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "VntTmpDelBat"));
}

TEST_F(FileOpNineXTest, ARebootCarriesOutTheWork) {
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Vantrel\\Bin\\x.dll", "x"));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\Program Files\\Vantrel\\Bin\\x.dll",
                                        platform::kUseLoadedImage));
    ASSERT_TRUE(platform::MarkFileInUse("C:\\dst\\a.dll", platform::kUseLocked));
    // The held driver is replaced, the held file and its folders are removed.
    EXPECT_TRUE(FileOp::Copy(Path("C:\\src\\a.dll"), Path("C:\\dst\\a.dll"), 0));
    EXPECT_EQ(GetWinInitList(), std::vector<CStdStr>{"C:\\dst\\a.dll=C:\\dst\\tmp4240.tmp"});
    // Deferral is off, so the held x.dll goes to the rename list as a deletion and its folders go
    // to the batch file.
    EXPECT_TRUE(WipeOutDirectory(Folder("C:\\Program Files\\Vantrel")));
    // The rename list exists in memory until this call writes it to WinInit.INI. Without it the
    // reboot would find no renames: a.dll would stay old, and x.dll would keep both rmdir lines
    // from working.
    CommitWinInitFile();
    platform::RebootMachine();
    EXPECT_EQ(ReadFile("C:\\dst\\a.dll"), "new");
    EXPECT_EQ(Names("C:\\dst"), std::set<std::string>{"a.dll"});
    EXPECT_FALSE(Exists("C:\\Program Files\\Vantrel"));
    // The batch ends with a "del" of itself, so its absence shows that it ran through to its last
    // line.
    EXPECT_FALSE(Exists(kBatch));
}

}  // namespace
