/*
 * These tests build small zip archives, run Unzip lines on them and compare the files on disk with
 * those in the uninstall log. MakeZip writes the archive, Make builds the action, and Run also
 * performs it under the component "Comp", whose logged files Files reads back. Patch damages an
 * archive after it is written, which works on known bytes only when the entries are stored without
 * compression.
 */
#include "actions/UnzipAction.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "actions/ZipArchive.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "actions/testsupport/ZipTestSupport.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"

namespace {

using ziptest::ZipEntry;

class UnzipActionTest : public actiontest::ActionTest {
  protected:
    static constexpr char kArchive[] = "C:\\pkg\\data.zip";

    // The fatal assertions need a function returning void, and a failure leaves only this helper,
    // not the calling test.
    static void MakeZip(const std::vector<ZipEntry>& entries, bool deflate = true) {
        ASSERT_TRUE(MakeDirs("C:\\pkg"));
        ASSERT_TRUE(ziptest::WriteZip(HostPath(kArchive).string(), entries, deflate));
    }

    // Takes the fields by value because the constructor needs a modifiable vector and empties it.
    static std::unique_ptr<UnzipAction> Make(std::vector<CStdStr> fields) {
        return std::make_unique<UnzipAction>(fields);
    }

    // Performs the line while component "Comp" runs.
    static bool Run(std::vector<CStdStr> fields) {
        // The group must be set before Perform, as items are logged under the component current at
        // that moment.
        GetUninstallLog().SetCurrentGroup("Comp");
        return Make(std::move(fields))->Perform();
    }

    static std::vector<std::string> Files() { return Items(kItemFile, "Comp"); }

    static bool Exists(const std::string& path) {
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }

    // Rewrites the archive's bytes.
    static void Patch(void (*change)(std::string& bytes)) {
        std::string bytes = ReadFile(kArchive);
        change(bytes);
        // The temporary stream is closed at the end of the statement, so the changed bytes are in
        // the file before an action opens it.
        std::ofstream(HostPath(kArchive), std::ios::binary) << bytes;
    }
};

// Three entries but two files, since "sub/" is a folder. The seconds are even because zip keeps
// DOS times in steps of two seconds; an odd value could not come back unchanged.
const std::vector<ZipEntry> kTree = {
    {"a.txt", "alpha", 2004, 3, 7, 14, 30, 10},
    {"sub/", ""},
    {"sub/b.txt", "beta", 1999, 12, 31, 23, 59, 58},
};

TEST_F(UnzipActionTest, ExtractRestoresTreeAndTimesAndLogsWrittenFiles) {
    MakeZip(kTree);
    auto action = Make({"extract", kArchive, "C:\\Dest\\"});
    // The weight counts the folder entry too, while the log below holds just the two files.
    EXPECT_EQ(action->GetWeight(), 3);
    GetUninstallLog().SetCurrentGroup("Comp");
    ASSERT_TRUE(action->Perform());
    EXPECT_EQ(ReadFile("C:\\Dest\\a.txt"), "alpha");
    EXPECT_EQ(ReadFile("C:\\Dest\\sub\\b.txt"), "beta");
    EXPECT_EQ(Files(), (std::vector<std::string>{"C:\\Dest\\a.txt", "C:\\Dest\\sub\\b.txt"}));

    // The stored times are the machine's local times.
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0, so 1999 becomes 99 and December
    // is 11.
    local.tm_year = 1999 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 58;
    // Lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    const uint64_t expected = platform::FileTimeFromUnix(std::mktime(&local));
    platform::FileTimes times;
    ASSERT_TRUE(platform::GetFileTimes("C:\\Dest\\sub\\b.txt", &times));
    EXPECT_EQ(times.lastWrite, expected);
    EXPECT_EQ(times.creation, expected);
}

TEST_F(UnzipActionTest, EntriesLeavingTheDestinationAreRefused) {
    const std::vector<std::string> evil = {"../evil.txt", "..\\evil.txt", "sub/../../evil.txt",
                                           "/evil.txt",   "\\evil.txt",   "C:evil.txt"};
    for (const std::string& name : evil) {
        SCOPED_TRACE(name);
        MakeZip({{"good.txt", "good"}, {name, "evil"}});
        // The destination lies two levels deep, so a name that climbs one level would land in
        // C:\Dest and a rooted one in C:\, where the checks below look. The good entry shows that
        // a refused name fails the action without stopping the others.
        EXPECT_FALSE(Run({"EXTRACT", kArchive, "C:\\Dest\\In\\"}));
        EXPECT_EQ(ReadFile("C:\\Dest\\In\\good.txt"), "good");
        EXPECT_FALSE(Exists("C:\\Dest\\evil.txt"));
        EXPECT_FALSE(Exists("C:\\evil.txt"));
        EXPECT_FALSE(Exists("C:\\Dest\\In\\evil.txt"));
        EXPECT_EQ(Files(), std::vector<std::string>{"C:\\Dest\\In\\good.txt"});
    }
}

TEST_F(UnzipActionTest, SafeNames) {
    // ".." is refused only as a whole path element: "a..b.txt" and "..a" pass, "a\..\b" and "a/.."
    // do not. A colon is refused in any position, and the empty name is refused too, which
    // entryFiles relies on.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true}, {"sub\\b.txt", true}, {"a..b.txt", true}, {"..a", true},
        {"..", false},   {"a\\..\\b", false},  {"a/..", false},    {"\\a", false},
        {"/a", false},   {"C:a", false},       {"a:b", false},     {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeZipEntryName(c.name), c.safe) << c.name;
    }
}

// A damaged entry fails the action and leaves no partial file; the other entries are extracted
// and logged.
TEST_F(UnzipActionTest, DamagedEntryFailsAndLeavesNoPartialFile) {
    // The long run of one letter gives the crc case an easy target: the first 100 'x' in a row lie
    // in this entry's data, not in a name, and changing one of them leaves all sizes correct.
    const std::string big(40000, 'x');
    const std::vector<ZipEntry> entries = {{"first.txt", "first"}, {"big.bin", big}};
    const struct {
        const char* what;
        void (*change)(std::string& bytes);
    } damages[] = {
        {"truncated",
         [](std::string& bytes) {
             // The stored entry's compressed size, in its local and central headers, halved.
             for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
                 // The search runs from the end, so it finds the headers of big.bin, the last
                 // entry. The compressed size starts at offset 18 in a local header and at 20 in a
                 // central one.
                 const size_t at = bytes.rfind(signature);
                 const size_t offset = at + (signature[2] == '\x03' ? 18 : 20);
                 // The size is little-endian: 40000 is 0x9C40, and halving its second byte from
                 // 0x9C to 0x4E gives 0x4E40, or 20032. The cast matters because 0x9C may be
                 // negative as a plain char, and halving that would give another byte.
                 bytes[offset + 1] =
                     static_cast<char>(static_cast<unsigned char>(bytes[offset + 1]) / 2);
             }
         }},
        {"crc", [](std::string& bytes) { bytes[bytes.find(std::string(100, 'x')) + 50] = 'y'; }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Empties the log, so that Files shows this round's entries and not those of the previous
        // damage.
        UninstallLog::ResetForTests();
        MakeZip(entries, false);
        Patch(damage.change);
        EXPECT_FALSE(Run({"EXTRACT", kArchive, "C:\\Out\\"}));
        EXPECT_FALSE(Exists("C:\\Out\\big.bin"));
        EXPECT_EQ(ReadFile("C:\\Out\\first.txt"), "first");
        EXPECT_EQ(Files(), std::vector<std::string>{"C:\\Out\\first.txt"});
        EXPECT_TRUE(Logged("UnzipAction::extractFiles: could not extract C:\\pkg\\data.zip."));
    }
}

TEST_F(UnzipActionTest, ListLogsWithoutExtracting) {
    MakeZip(kTree);
    EXPECT_TRUE(Run({"LIST", kArchive, "C:\\Dest\\"}));
    // Listing does not go through makeDestination, so not even the folder is created.
    EXPECT_FALSE(Exists("C:\\Dest"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"C:\\Dest\\a.txt", "C:\\Dest\\sub\\b.txt"}));
}

TEST_F(UnzipActionTest, MissingOrEmptyArchives) {
    auto missing = Make({"LIST", "C:\\pkg\\none.zip", "C:\\Dest\\"});
    EXPECT_EQ(missing->GetWeight(), 0);
    // The constructor accepted the unreadable archive with weight 0; the failure shows only when
    // the action is performed.
    EXPECT_FALSE(missing->Perform());
    EXPECT_TRUE(Logged("ZipListContents: could not open zip file C:\\pkg\\none.zip"));
    EXPECT_TRUE(Logged("UnzipAction::listFiles: could not list the files of C:\\pkg\\none.zip."));

    // An archive without entries has weight 0 as well, but it can be read, so both operations
    // succeed with nothing to log.
    MakeZip({});
    auto empty = Make({"EXTRACT", kArchive, "C:\\Dest\\"});
    EXPECT_EQ(empty->GetWeight(), 0);
    EXPECT_TRUE(empty->Perform());
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(Make({"LIST", kArchive, "C:\\Dest\\"})->Perform());

    auto unknown = Make({"SPREAD", kArchive, "C:\\Dest\\"});
    EXPECT_FALSE(unknown->Perform());
    EXPECT_TRUE(Logged("UnzipAction::ctor: Invalid operation: SPREAD"));
}

// Without a trailing "\" the destination's last element is a name: the files go to the folder
// above it, and the log records where they went.
TEST_F(UnzipActionTest, DestinationWithoutBackslashExtractsIntoItsFolder) {
    MakeZip(kTree);
    EXPECT_TRUE(Run({"EXTRACTANDLIST", kArchive, "C:\\Dest\\name"}));
    EXPECT_EQ(ReadFile("C:\\Dest\\a.txt"), "alpha");
    EXPECT_EQ(Files(), (std::vector<std::string>{"C:\\Dest\\a.txt", "C:\\Dest\\sub\\b.txt"}));
    auto listing = Make({"LIST", kArchive, "C:\\Dest\\name"});
    // The constructor's listing is enough here. It turns "/" into "\" and keeps the folder entry,
    // which is left out only when file paths are built.
    EXPECT_EQ(listing->GetEntryNames(), (std::vector<CStdStr>{"a.txt", "sub\\", "sub\\b.txt"}));
}

}  // namespace
