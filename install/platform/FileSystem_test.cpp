/*
 * Tests attributes and searches on a test machine whose drive C: is the host folder drive_c under
 * Root(). The attribute tests are parameterised over the two places where bits can be kept, while
 * the search tests run once. Tables of cases hold the expected Windows results, and the loops
 * print the failing input. Many tests plant kSentinel in the last error beforehand, which shows
 * both that a success leaves it alone and that a failure really sets it. Some tests change the
 * host files directly, to reach states that the layer did not produce itself.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/AttributeStore.h"
#include "platform/FileIo.h"
#include "platform/FileSecurity.h"
#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;

// Every test runs twice: attributes in extended attributes, and in the machine's store file.
class FileSystemTest : public MachineTest, public ::testing::WithParamInterface<bool> {
  protected:
    // The storage is chosen before the test body sets any attribute, so the bits of one test go to
    // one place.
    void SetUp() override {
        MachineTest::SetUp();
        AttributeStore::UseStoreFileForTests(GetParam());
    }
};

// The generator turns the parameter into the end of the test name, as in
// Storage/FileSystemTest.AttributesOfHostPaths/StoreFile, so a failure shows which storage it
// concerns.
INSTANTIATE_TEST_SUITE_P(Storage, FileSystemTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "StoreFile" : "ExtendedAttributes";
                         });

// ---- Attributes ----

TEST_P(FileSystemTest, FreshFileFolderAndDriveRootAttributes) {
    // The sentinel is planted after the file is written, so that the set-up cannot overwrite it.
    ASSERT_TRUE(WriteFile("C:\\new.txt", "x"));
    SetLastError(kSentinel);
    // A new file has the archive bit; folders and the drive root have the directory bit.
    EXPECT_EQ(GetFileAttributes("C:\\NEW.TXT"), kFileAttributeArchive);
    // Compared for equality: a folder without stored bits must not pick up the archive bit that a
    // new file gets.
    EXPECT_EQ(GetFileAttributes("C:\\Windows"), kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributes("C:\\"), kFileAttributeDirectory);
    // Success leaves the last error alone.
    EXPECT_EQ(GetLastError(), kSentinel);
}

// One value passed to SetFileAttributes, with what a file and a folder report afterwards.
struct SetCase {
    uint32_t set;
    uint32_t file;
    // The file's bits plus 0x10, but without NORMAL, which a folder does not report.
    uint32_t folder;
};

// The literals are sums: 0x1 + 0x2 + 0x4 + 0x20 = 0x27 and, for the folder, 0x37; 0x2 + 0x100 +
// 0x2000 = 0x2102 and 0x2112. The order matters as well: the row that sets DIRECTORY follows the
// one that leaves 0x27, so its NORMAL result shows that the old bits were cleared.
constexpr SetCase kSetCases[] = {
    // 0 and NORMAL clear every bit: a file then reports NORMAL.
    {0, kFileAttributeNormal, kFileAttributeDirectory},
    {kFileAttributeNormal, kFileAttributeNormal, kFileAttributeDirectory},
    {kFileAttributeReadOnly, kFileAttributeReadOnly,
     kFileAttributeDirectory | kFileAttributeReadOnly},
    // NORMAL with other bits is ignored.
    {kFileAttributeReadOnly | kFileAttributeNormal, kFileAttributeReadOnly,
     kFileAttributeDirectory | kFileAttributeReadOnly},
    {kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive,
     0x27, 0x37},
    // The directory bit and bits that cannot be set are ignored.
    {kFileAttributeDirectory, kFileAttributeNormal, kFileAttributeDirectory},
    {0x40 | 0x400 | 0x800, kFileAttributeNormal, kFileAttributeDirectory},
    {kFileAttributeHidden | kFileAttributeNotContentIndexed | kFileAttributeTemporary, 0x2102,
     0x2112},
};

TEST_P(FileSystemTest, SetFileAttributesKeepsTheBitsWindowsKeeps) {
    ASSERT_TRUE(WriteFile("C:\\Attr\\file.dat"));
    ASSERT_TRUE(MakeDirs("C:\\Attr\\Folder"));
    // The same file and folder serve all rows, so each row also checks that a new value replaces
    // the earlier one and is not merged into it. Setting and reading spell the paths in different
    // case.
    for (const SetCase& c : kSetCases) {
        SetLastError(kSentinel);
        ASSERT_TRUE(SetFileAttributes("C:\\attr\\FILE.DAT", c.set)) << c.set;
        ASSERT_TRUE(SetFileAttributes("C:\\attr\\folder", c.set)) << c.set;
        EXPECT_EQ(GetLastError(), kSentinel);
        EXPECT_EQ(GetFileAttributes("C:\\Attr\\file.dat"), c.file) << "set " << c.set;
        EXPECT_EQ(GetFileAttributes("C:\\Attr\\Folder"), c.folder) << "set " << c.set;
    }
}

TEST_P(FileSystemTest, PathIsDirectoryOnlyForExistingFolders) {
    ASSERT_TRUE(WriteFile("C:\\Attr\\file.dat"));
    ASSERT_TRUE(MakeDirs("C:\\Attr\\Folder"));
    // The folder now reports 0x12, so a check that compared its attributes with 0x10 for equality
    // would fail here.
    ASSERT_TRUE(SetFileAttributes("C:\\Attr\\Folder", kFileAttributeHidden));
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Attr\\Folder", true},
        {"c:\\ATTR\\folder\\", true},
        {"C:\\", true},
        {"C:\\Attr\\file.dat", false},
        {"C:\\Attr\\none", false},
        {"C:\\None\\Folder", false},
        {"Q:\\", false},
        {"", false},
    };
    // The rows cover a trailing backslash, a file that exists, a missing entry, a missing parent,
    // a missing drive and an empty path.
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(PathIsDirectory(path), folder) << path;
    }
}

// A path that cannot be reached and the error expected from both reading and setting its
// attributes.
struct MissingCase {
    const char* path;
    uint32_t error;
};

// One table serves both functions because both get their error from ResolveExisting. The empty
// path gives 3, not 2, and a wildcard is an invalid character here, unlike in the last part of a
// search pattern.
constexpr MissingCase kMissingCases[] = {
    // A missing file: ERROR_FILE_NOT_FOUND.
    {"C:\\Windows\\missing.dll", kErrorFileNotFound},
    // A missing folder on the way, a missing drive or a file used as a folder:
    // ERROR_PATH_NOT_FOUND.
    {"C:\\Missing\\x.dll", kErrorPathNotFound},
    {"C:\\Missing\\Deeper\\x.dll", kErrorPathNotFound},
    {"Q:\\x.dll", kErrorPathNotFound},
    {"Q:\\", kErrorPathNotFound},
    {"C:\\file.txt\\x", kErrorPathNotFound},
    {"", kErrorPathNotFound},
    // Characters that Windows does not allow in names: ERROR_INVALID_NAME.
    {"C:\\Windows\\a*b", kErrorInvalidName},
    {"C:\\Windows\\a?", kErrorInvalidName},
    {"C:\\Win|dows\\x", kErrorInvalidName},
    // An absent computer: ERROR_BAD_NETPATH; a share that does not exist: ERROR_BAD_NET_NAME.
    {"\\\\NOBODY\\C$\\x", kErrorBadNetPath},
    {"\\\\VANTREL-PC\\share\\x", kErrorBadNetName},
};

TEST_P(FileSystemTest, MissingPathsGiveTheWindowsError) {
    // Must exist, so that the row "C:\file.txt\x" meets a file used as a folder and not a folder
    // that is missing.
    ASSERT_TRUE(WriteFile("C:\\file.txt"));
    for (const MissingCase& c : kMissingCases) {
        SetLastError(kSentinel);
        EXPECT_EQ(GetFileAttributes(c.path), kInvalidFileAttributes) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        // Planted again, or the error left by GetFileAttributes would satisfy the check on
        // SetFileAttributes.
        SetLastError(kSentinel);
        EXPECT_FALSE(SetFileAttributes(c.path, kFileAttributeHidden)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_P(FileSystemTest, BitsAreKeptInTheFileOrInTheStoreFile) {
    ASSERT_TRUE(WriteFile("C:\\kept.txt"));
    ASSERT_TRUE(SetFileAttributes("C:\\kept.txt", kFileAttributeReadOnly | kFileAttributeHidden));
    char value[16] = {};
    // Asks the host directly, past AttributeStore, since the test is about where the bits are and
    // not what the layer reports.
    const ssize_t length = ::getxattr(HostPath("C:\\kept.txt").c_str(), "user.vantrel.attributes",
                                      value, sizeof value - 1);
    // With the store file the host file carries no attribute, so getxattr returns -1, and the
    // entry is found in attributes.txt by the file's host path.
    if (GetParam()) {
        EXPECT_LT(length, 0);
        EXPECT_EQ(
            ReadFile(WinPath(Root() / "attributes.txt")).find(HostPath("C:\\kept.txt").string()) !=
                std::string::npos,
            true);
    } else {
        // Read-only and hidden are 0x1 + 0x2 = 3, kept as text. A failed read has length -1, which
        // is turned into 0 here: cast to size_t it would become a huge length.
        EXPECT_EQ(std::string(value, length > 0 ? static_cast<std::size_t>(length) : 0), "3");
        EXPECT_FALSE(fs::exists(Root() / "attributes.txt"));
    }
}

TEST_P(FileSystemTest, AttributesOfHostPaths) {
    // Lies beside drive_c and not inside it, so the test reaches it by its host path.
    const fs::path file = Root() / "host.txt";
    std::ofstream(file) << "x";
    const std::string windows = WinPath(file);
    // A leading backslash, not a drive letter, confirms that the host form of the path is being
    // tested.
    ASSERT_EQ(windows.front(), '\\');
    ASSERT_TRUE(SetFileAttributes(windows, kFileAttributeReadOnly));
    EXPECT_EQ(GetFileAttributes(windows), kFileAttributeReadOnly);
}

// The rename and the removal are done on the host, so the store has to be told through Moved and
// Forget. A stale entry under the old path would show as HIDDEN on the new file; a file nobody has
// set attributes on must report ARCHIVE.
TEST_P(FileSystemTest, AttributesFollowARenameAndDoNotPassToANewFileOfTheSameName) {
    ASSERT_TRUE(WriteFile("C:\\a.txt"));
    ASSERT_TRUE(SetFileAttributes("C:\\a.txt", kFileAttributeHidden));
    const std::string from = HostPath("C:\\a.txt");
    const std::string to = HostPath("C:\\Windows\\b.txt");
    fs::rename(from, to);
    AttributeStore::Moved(from, to);
    EXPECT_EQ(GetFileAttributes("C:\\Windows\\b.txt"), kFileAttributeHidden);
    ASSERT_TRUE(WriteFile("C:\\a.txt"));
    EXPECT_EQ(GetFileAttributes("C:\\a.txt"), kFileAttributeArchive);
    fs::remove(to);
    AttributeStore::Forget(to);
    ASSERT_TRUE(WriteFile("C:\\Windows\\b.txt"));
    EXPECT_EQ(GetFileAttributes("C:\\Windows\\b.txt"), kFileAttributeArchive);
}

// The attribute sits on a file two levels below the renamed folder, so Moved must carry over
// entries beneath the path as well as the path's own.
TEST_P(FileSystemTest, AttributesOfAFolderFollowItsRename) {
    ASSERT_TRUE(WriteFile("C:\\Old\\Inner\\f.txt"));
    ASSERT_TRUE(SetFileAttributes("C:\\Old\\Inner\\f.txt", kFileAttributeSystem));
    const std::string from = HostPath("C:\\Old");
    const std::string to = HostPath("C:\\New");
    fs::rename(from, to);
    AttributeStore::Moved(from, to);
    EXPECT_EQ(GetFileAttributes("C:\\New\\Inner\\f.txt"), kFileAttributeSystem);
}

// One listing of a file's names serves the reads of a scope; the layer's own changes within it
// are seen at once.
TEST_P(FileSystemTest, ReadsOfOneListingSeeEveryValueAndTheLayersOwnChanges) {
    ASSERT_TRUE(WriteFile("C:\\both.txt", "both"));
    // Has neither attributes nor security, so the test also covers an absent value being
    // remembered correctly.
    ASSERT_TRUE(WriteFile("C:\\plain.txt"));
    ASSERT_TRUE(SetFileAttributes("C:\\both.txt", kFileAttributeHidden));
    Acl acl;
    ASSERT_TRUE(SddlToAcl("D:(A;;0x1f01ff;;;S-1-1-0)", &acl));
    ASSERT_TRUE(SetFileSecurity("C:\\both.txt", &acl));

    // A named object, so that it lives to the end of the test; a temporary would be destroyed at
    // once and the reads below would fall outside its scope.
    const AttributeStore::ListOnce listed;
    // The first round may have to fetch the listing; the second repeats the same reads with it
    // already in place.
    for (int round = 0; round < 2; ++round) {
        Acl read;
        EXPECT_TRUE(GetFileSecurity("C:\\both.txt", &read)) << round;
        EXPECT_EQ(AclToSddl(read), AclToSddl(acl)) << round;
        EXPECT_EQ(GetFileAttributes("C:\\both.txt"), kFileAttributeHidden) << round;
        EXPECT_FALSE(GetFileSecurity("C:\\plain.txt", &read)) << round;
        EXPECT_EQ(GetFileAttributes("C:\\plain.txt"), kFileAttributeArchive) << round;
    }
    // CopyFile reports through this the attributes it gave the copy, here read while the listing
    // is in use.
    uint32_t placed = 0;
    ASSERT_TRUE(CopyFile("C:\\both.txt", "C:\\copy.txt", true, &placed));
    EXPECT_EQ(placed, kFileAttributeHidden);

    // The file was read above as having nothing set, so an outdated listing would still answer
    // ARCHIVE.
    ASSERT_TRUE(SetFileAttributes("C:\\plain.txt", kFileAttributeReadOnly));
    EXPECT_EQ(GetFileAttributes("C:\\plain.txt"), kFileAttributeReadOnly);
    ASSERT_TRUE(SetFileSecurity("C:\\plain.txt", &acl));
    Acl read;
    EXPECT_TRUE(GetFileSecurity("C:\\plain.txt", &read));
    // Removal is the opposite case: the listing knew a value that must now be gone.
    ASSERT_TRUE(RemoveFileSecurity("C:\\both.txt"));
    EXPECT_FALSE(GetFileSecurity("C:\\both.txt", &read));
}

// ---- Searches ----

class FindTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The names mix upper and lower case, so plain byte order (Alpha, Gamma, a.b.c, beta)
        // differs from the expected order. One has no extension and one has two dots. The content
        // of a file is its own name, which fixes its size.
        for (const char* name : {"Alpha.txt", "beta.TXT", "Gamma.dat", "noext", "a.b.c"}) {
            ASSERT_TRUE(WriteFile(std::string("C:\\Find\\") + name, name));
        }
        ASSERT_TRUE(MakeDirs("C:\\Find\\sub"));
    }

    // Every name the search reports, separated by blanks; or "error N".
    static std::string FindAll(std::string_view pattern) {
        // One record is reused for the whole search, so a field that NextEntry failed to refresh
        // would show up as a repeated name.
        FindData data;
        const FindHandle handle = FindFirstFile(pattern, &data);
        if (handle == kInvalidFindHandle) {
            return "error " + std::to_string(GetLastError());
        }
        std::string names = data.name;
        while (FindNextFile(handle, &data)) {
            names += " " + data.name;
        }
        // The loop must have ended because the entries ran out, not through another failure.
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(GetLastError(), kErrorNoMoreFiles) << pattern;
        EXPECT_TRUE(FindClose(handle));
        return names;
    }
};

// A search pattern and the text FindAll must return for it.
struct FindCase {
    const char* pattern;
    const char* names;
};

// Five question marks match exactly five characters, so "sub" is not among the results. "C:\Find\"
// has an empty name pattern and gives error 2 although the folder exists. "C:\Fi*\x" fails in
// resolving the folder, whereas "a|b" is refused by the check on the name pattern. In the drive
// root rows the blanks inside names such as "Program Files" look like the separators.
constexpr FindCase kFindCases[] = {
    // A folder that is not a drive root reports "." and ".." first, then the entries in the
    // order of their names ignoring case.
    {"C:\\Find\\*", ". .. a.b.c Alpha.txt beta.TXT Gamma.dat noext sub"},
    {"C:\\Find\\*.*", ". .. a.b.c Alpha.txt beta.TXT Gamma.dat noext sub"},
    {"c:/find/*.TXT", "Alpha.txt beta.TXT"},
    {"C:\\FIND\\?ETA.txt", "beta.TXT"},
    {"C:\\Find\\*a*", "a.b.c Alpha.txt beta.TXT Gamma.dat"},
    {"C:\\Find\\?????", "a.b.c noext"},
    // "*." matches names without an extension; "x.*" also matches "x".
    {"C:\\Find\\*.", ". .. noext sub"},
    {"C:\\Find\\noext.*", "noext"},
    // Without wildcards: the one entry of that name, as it is written on disk.
    {"C:\\Find\\ALPHA.TXT", "Alpha.txt"},
    {"C:\\Find\\Sub", "sub"},
    {"C:\\Find\\.", "."},
    {"C:\\Find\\..", ".."},
    {"C:\\Find\\sub\\*", ". .."},
    // A drive root has no "." and "..".
    {"C:\\*", "Documents and Settings Find Program Files Program Files (x86) Windows"},
    {"C:*", "Documents and Settings Find Program Files Program Files (x86) Windows"},
    {"\\\\VANTREL-PC\\C$\\F*", "Find"},
    // Nothing found: ERROR_FILE_NOT_FOUND; the folder missing: ERROR_PATH_NOT_FOUND.
    {"C:\\Find\\*.xyz", "error 2"},
    {"C:\\Find\\", "error 2"},
    {"C:\\Missing\\*", "error 3"},
    {"Q:\\*", "error 3"},
    {"C:\\Find\\Alpha.txt\\*", "error 3"},
    // Wildcards in the folder part or forbidden characters: ERROR_INVALID_NAME.
    {"C:\\Fi*\\x", "error 123"},
    {"C:\\Find\\a|b", "error 123"},
    {"\\\\NOBODY\\C$\\*", "error 53"},
};

TEST_F(FindTest, PatternsFindWhatWindowsFinds) {
    for (const FindCase& c : kFindCases) {
        EXPECT_EQ(FindAll(c.pattern), c.names) << c.pattern;
    }
}

// The literals are split after \xC3 because a hex escape takes in every hex digit that follows,
// and "A" is one.
TEST_F(FindTest, BytesOutsideUtf8MatchOnlyThemselves) {
    // The name "x\xC3A" is no UTF-8: its byte 0xC3 is a character of its own, not the start of
    // "\xC3\xA1" (a with acute).
    ASSERT_TRUE(
        WriteFile("C:\\Find\\x\xC3"
                  "A"));
    // The pattern is two characters, "?" and U+00E1, while the name is three, so nothing matches.
    // Comparing bytes would not show the difference between a character and a stray byte.
    EXPECT_EQ(FindAll("C:\\Find\\?\xC3\xA1"), "error 2");
    // Here C3 is followed by "?", which does not continue a sequence, so it decodes to the same
    // lone surrogate as in the name.
    EXPECT_EQ(FindAll("C:\\Find\\?\xC3?"),
              "x\xC3"
              "A");
}

// Reaches the same folder by its host path. It is not a drive root, so the dot entries appear for
// "*", but "*.dat" does not match them.
TEST_F(FindTest, HostFolderSearchReportsDots) {
    const std::string folder = WinPath(Root() / "drive_c/Find");
    EXPECT_EQ(FindAll(folder + "\\*.dat"), "Gamma.dat");
    EXPECT_EQ(FindAll(folder + "\\*"), ". .. a.b.c Alpha.txt beta.TXT Gamma.dat noext sub");
}

TEST_F(FindTest, FindDataDescribesTheEntry) {
    ASSERT_TRUE(SetFileAttributes("C:\\Find\\Gamma.dat", kFileAttributeHidden));
    // 2009-06-15 12:00:00 UTC is FILETIME 128895408000000000.
    const timespec times[2] = {{1245067200, 0}, {1245067200, 0}};
    // Sets access and last-write time to the same known second. It comes after SetFileAttributes
    // and before the search, which reads both back from the host's stat.
    ASSERT_EQ(::utimensat(AT_FDCWD, HostPath("C:\\Find\\Gamma.dat").c_str(), times, 0), 0);
    FindData data;
    const FindHandle handle = FindFirstFile("C:\\Find\\gamma.DAT", &data);
    ASSERT_NE(handle, kInvalidFindHandle);
    EXPECT_EQ(data.name, "Gamma.dat");
    EXPECT_EQ(data.attributes, kFileAttributeHidden);
    // The file holds its own name, "Gamma.dat", which is nine bytes.
    EXPECT_EQ(data.size, 9u);
    EXPECT_EQ(data.lastWriteTime, 128895408000000000u);
    EXPECT_EQ(data.lastAccessTime, 128895408000000000u);
    EXPECT_EQ(data.alternateName, "");
    EXPECT_TRUE(FindClose(handle));

    // A creation time set through SetFileTimes is the one the search reports.
    const std::string creation = "128000000000000000";
    // Written straight to the host, which pins down the stored form: decimal text without a
    // terminator. The value lies in 2006, before the last-write time set above, so it cannot be
    // confused with that fallback.
    ASSERT_EQ(::setxattr(HostPath("C:\\Find\\Gamma.dat").c_str(), "user.vantrel.creation",
                         creation.data(), creation.size(), 0),
              0);
    const FindHandle again = FindFirstFile("C:\\Find\\Gamma.dat", &data);
    ASSERT_NE(again, kInvalidFindHandle);
    EXPECT_EQ(data.creationTime, 128000000000000000u);
    EXPECT_TRUE(FindClose(again));

    // The host may report a size of its own for a folder; the search must give 0.
    const FindHandle dir = FindFirstFile("C:\\Find\\sub", &data);
    ASSERT_NE(dir, kInvalidFindHandle);
    EXPECT_EQ(data.attributes, kFileAttributeDirectory);
    EXPECT_EQ(data.size, 0u);
    EXPECT_TRUE(FindClose(dir));
}

TEST_F(FindTest, FailuresLeaveTheFindDataUntouched) {
    FindData data;
    // Recognisable values in two fields, so that a partly written record would be noticed too.
    data.attributes = kSentinel;
    data.name = "sentinel";
    SetLastError(kSentinel);
    // FindFirstFile that finds nothing writes nothing into the caller's record.
    EXPECT_EQ(FindFirstFile("C:\\Find\\*.none", &data), kInvalidFindHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(data.attributes, kSentinel);
    EXPECT_EQ(data.name, "sentinel");

    // A second record takes the successful result, so the sentinels in the first survive for the
    // checks that follow.
    FindData first;
    // The pattern names a single entry, so the next FindNextFile is already past the end.
    const FindHandle handle = FindFirstFile("C:\\Find\\noext", &first);
    ASSERT_NE(handle, kInvalidFindHandle);
    // After the last entry: ERROR_NO_MORE_FILES, the record untouched.
    EXPECT_FALSE(FindNextFile(handle, &data));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    EXPECT_EQ(data.attributes, kSentinel);
    EXPECT_EQ(data.name, "sentinel");
    EXPECT_TRUE(FindClose(handle));

    // A closed or unknown handle: ERROR_INVALID_HANDLE.
    SetLastError(kSentinel);
    // The handle was valid until the FindClose above, so this shows that its number stops working
    // once closed.
    EXPECT_FALSE(FindNextFile(handle, &data));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    SetLastError(kSentinel);
    EXPECT_FALSE(FindClose(handle));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // The value that a failed FindFirstFile returns is refused like any unknown handle.
    EXPECT_FALSE(FindClose(kInvalidFindHandle));
    EXPECT_EQ(data.name, "sentinel");

    // No record to fill: ERROR_INVALID_PARAMETER.
    EXPECT_EQ(FindFirstFile("C:\\Find\\*", nullptr), kInvalidFindHandle);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(FindTest, EntriesDeletedDuringTheSearchAreSkipped) {
    FindData data;
    const FindHandle handle = FindFirstFile("C:\\Find\\*.txt", &data);
    ASSERT_NE(handle, kInvalidFindHandle);
    EXPECT_EQ(data.name, "Alpha.txt");
    // beta.TXT was put on the search's list when it started. Its stat now fails and it is passed
    // over; as it was the last match, the search ends with error 18 instead of reporting a missing
    // file.
    fs::remove(Root() / "drive_c/Find/beta.TXT");
    EXPECT_FALSE(FindNextFile(handle, &data));
    EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
    EXPECT_TRUE(FindClose(handle));
}

// The search still has names left when the reset happens, so the failure must come from the lost
// handle: error 6, not the 18 of a finished search.
TEST_F(FindTest, ResetClosesOpenSearches) {
    FindData data;
    const FindHandle handle = FindFirstFile("C:\\Find\\*", &data);
    ASSERT_NE(handle, kInvalidFindHandle);
    CloseAllFindHandles();
    EXPECT_FALSE(FindNextFile(handle, &data));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

}  // namespace
}  // namespace platform
