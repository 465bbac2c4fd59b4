#include "platform/NameCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class NameCacheTest : public MachineTest {
  protected:
    // A folder C:\Dest that the layer made and filled with File0.dll ... File9.dll, so that its
    // cached names are up to date and not racy; its host path.
    static std::string FolderFilledByTheLayer() {
        EXPECT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
        EXPECT_TRUE(CreateDirectory("C:\\Dest"));
        for (int i = 0; i < 10; ++i) {
            const std::string name = "C:\\Dest\\File" + std::to_string(i) + ".dll";
            EXPECT_TRUE(CopyFile("C:\\pkg\\source.dll", name, false)) << name;
        }
        return HostPath("C:\\Dest").string();
    }
};

// Filling a folder through the layer keeps its cached names up to date: each new name's
// lookup ignoring case needs no new read of the folder.
TEST_F(NameCacheTest, FilesTheLayerAddsAreLearnedWithoutRereadingTheFolder) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    ASSERT_TRUE(CreateDirectory("C:\\Dest"));
    const uint64_t before = NameCache::Instance().ScanCount();
    for (int i = 0; i < 50; ++i) {
        const std::string name = "C:\\DEST\\File" + std::to_string(i) + ".dll";
        ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", name, false)) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);
    for (int i = 0; i < 50; ++i) {
        const std::string name = "c:\\dest\\FILE" + std::to_string(i) + ".DLL";
        EXPECT_NE(GetFileAttributes(name), kInvalidFileAttributes) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);
}

// A file that another program makes (here through the host path) changes the folder's times, so
// the next lookup reads the folder again and finds it.
TEST_F(NameCacheTest, FilesMadeOutsideTheLayerAreStillFound) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    ASSERT_TRUE(CreateDirectory("C:\\Dest"));
    ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\Dest\\a.dll", false));
    ASSERT_EQ(GetFileAttributes("C:\\DEST\\OTHER.DLL"), kInvalidFileAttributes);
    ASSERT_TRUE(WriteFile("C:\\Dest\\Other.dll", "x"));
    // The write lands in a later time stamp of the folder, as it does for a program that runs a
    // moment later (set here, so that the test does not wait for the host's clock).
    const auto later = [](const char* folder) {
        const auto host = HostPath(folder);
        std::filesystem::last_write_time(
            host, std::filesystem::last_write_time(host) + std::chrono::seconds(1));
    };
    later("C:\\Dest");
    EXPECT_NE(GetFileAttributes("C:\\DEST\\OTHER.DLL"), kInvalidFileAttributes);

    // The same right after one of the layer's own additions, before any lookup in the folder.
    ASSERT_TRUE(CreateDirectory("C:\\Second"));
    const std::filesystem::path other = HostPath("C:\\Second\\Other.dll");
    ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\SECOND\\a.dll", false));
    ASSERT_TRUE(std::ofstream(other) << "x");
    later("C:\\Second");
    EXPECT_NE(GetFileAttributes("C:\\SECOND\\OTHER.DLL"), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes("C:\\SECOND\\A.DLL"), kInvalidFileAttributes);
}

// Removes a file of the folder as the layer does: the folder's stat, the unlink, then Removed.
void RemoveAsTheLayer(const std::string& dir, const std::string& name) {
    struct stat before {};
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    ASSERT_EQ(::unlink((dir + "/" + name).c_str()), 0) << name;
    NameCache::Instance().Removed(dir, before, name);
}

// Moves the folder's change time a second on, as a change by a program that runs a moment later
// does (set here, so that the test does not wait for the host's clock).
void LaterChangeOf(const std::string& dir) {
    std::filesystem::last_write_time(
        dir, std::filesystem::last_write_time(dir) + std::chrono::seconds(1));
}

// Emptying a folder through the layer keeps its cached names up to date: the removed names are
// no longer found and the others still are, with no new read of the folder; a file that another
// program makes afterwards is still found.
TEST_F(NameCacheTest, FilesTheLayerRemovesAreForgottenWithoutRereadingTheFolder) {
    const std::string dir = FolderFilledByTheLayer();
    const uint64_t before = NameCache::Instance().ScanCount();
    for (int i = 0; i < 5; ++i) {
        // Half through the layer's DeleteFile (named ignoring case), half through the cache.
        if (i % 2 == 0) {
            ASSERT_TRUE(DeleteFile("C:\\DEST\\FILE" + std::to_string(i) + ".DLL"));
        } else {
            RemoveAsTheLayer(dir, "File" + std::to_string(i) + ".dll");
        }
    }
    for (int i = 0; i < 10; ++i) {
        const std::string name = "c:\\dest\\FILE" + std::to_string(i) + ".DLL";
        EXPECT_EQ(GetFileAttributes(name) != kInvalidFileAttributes, i >= 5) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);

    std::ofstream(dir + "/Outside.dll") << "x";
    LaterChangeOf(dir);
    EXPECT_NE(GetFileAttributes("C:\\DEST\\OUTSIDE.DLL"), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes("C:\\DEST\\FILE0.DLL"), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes("C:\\DEST\\FILE9.DLL"), kInvalidFileAttributes);
}

// A folder that another program changed before the layer's removal is not patched (which would
// take the folder's new times and so hide the other program's file): its entry goes, and the
// next lookup reads the folder again and sees both changes.
TEST_F(NameCacheTest, ARemovalAfterAnOutsideChangeDropsTheFolder) {
    const std::string dir = FolderFilledByTheLayer();
    std::ofstream(dir + "/Late.dll") << "x";
    LaterChangeOf(dir);
    RemoveAsTheLayer(dir, "File3.dll");
    EXPECT_NE(GetFileAttributes("C:\\DEST\\LATE.DLL"), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes("C:\\DEST\\FILE3.DLL"), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes("C:\\DEST\\FILE4.DLL"), kInvalidFileAttributes);
}

// Of two names that differ only in case, removing one leaves the other to be found.
TEST_F(NameCacheTest, RemovingOneOfTwoCaseVariantsKeepsTheOther) {
    const std::string dir = Root().string() + "/variants";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Twin.dll") << "a";
    std::ofstream(dir + "/TWIN.dll") << "b";
    struct stat dirStat {};
    ASSERT_EQ(::stat(dir.c_str(), &dirStat), 0);
    std::string actual = "0xdeadbeef";
    ASSERT_TRUE(NameCache::Instance().Find(dir, dirStat, "twin.dll", &actual));
    EXPECT_EQ(actual, "TWIN.dll");  // the first bytewise

    RemoveAsTheLayer(dir, "TWIN.dll");
    ASSERT_EQ(::stat(dir.c_str(), &dirStat), 0);
    actual = "0xdeadbeef";
    ASSERT_TRUE(NameCache::Instance().Find(dir, dirStat, "twin.dll", &actual));
    EXPECT_EQ(actual, "Twin.dll");

    RemoveAsTheLayer(dir, "Twin.dll");
    ASSERT_EQ(::stat(dir.c_str(), &dirStat), 0);
    actual = "0xdeadbeef";
    EXPECT_FALSE(NameCache::Instance().Find(dir, dirStat, "twin.dll", &actual));
    EXPECT_EQ(actual, "0xdeadbeef");
}

// Names that Windows finds ignoring case fold to the same text, however far into the name the
// first letter beyond ASCII comes; names that only look alike stay apart.
TEST(FoldCaseTest, FoldsTheLettersOfEveryScriptItKnows) {
    struct Case {
        const char* name;
        const char* folded;
    };
    static const Case kCases[] = {
        {"FILE0001.DAT", "file0001.dat"},
        {"Program Files", "program files"},
        {"[@Z`az{]", "[@z`az{]"},
        {"ÄÖÜ.INI", "äöü.ini"},
        {"Setup ÄÖÜ.INI", "setup äöü.ini"},
        {"Straße.TXT", "straße.txt"},  // sharp s has no capital of its own here
        {"A×B÷C", "a×b÷c"},            // signs among the Latin-1 letters stay
        {"ŁÓDŹ ŻÓŁW", "łódź żółw"},    // Latin Extended-A
        {"ŸVES", "ÿves"},
        {"İSTANBUL", "İstanbul"},  // dotted capital I has no partner
        {"ΑΒΓΔ.INF", "αβγδ.inf"},
        {"ПРИНТЕР Ё.INF", "принтер ё.inf"},
        {"Drucker€X", "drucker€x"},  // a three-byte character stays, the rest still folds
        {"AB\xFF.CD", "ab\xFF.cd"},  // a byte that is no character stays
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FoldCase(c.name), c.folded) << c.name;
        EXPECT_EQ(FoldCase(c.folded), c.folded) << c.folded;
    }
    static const Case kApart[] = {
        {"STRASSE", "straße"},
        {"I", "ı"},
        {"i", "İ"},
        {"×", "÷"},
    };
    for (const Case& c : kApart) {
        EXPECT_NE(FoldCase(c.name), FoldCase(c.folded)) << c.name << " " << c.folded;
    }
}

// A listing that the layer keeps up to date through many of its own removals while no lookup uses
// it is dropped (deleting a file by its exact name then needs no stat of the folder); the next
// lookup ignoring case reads the folder once more and finds just what is left.
TEST_F(NameCacheTest, AListingUnusedThroughManyRemovalsIsReadAgainOnce) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    ASSERT_TRUE(CreateDirectory("C:\\Dest"));
    constexpr int kFiles = 60;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(
            CopyFile("C:\\pkg\\source.dll", "C:\\Dest\\File" + std::to_string(i) + ".dll", false));
    }
    const uint64_t before = NameCache::Instance().ScanCount();
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(DeleteFile("C:\\Dest\\File" + std::to_string(i) + ".dll")) << i;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before);
    for (int i = 40; i < kFiles; ++i) {
        const std::string name = "c:\\dest\\FILE" + std::to_string(i) + ".DLL";
        EXPECT_NE(GetFileAttributes(name), kInvalidFileAttributes) << name;
    }
    EXPECT_EQ(NameCache::Instance().ScanCount(), before + 1);
    // (A miss in a folder read so soon after its change reads it again: not counted here.)
    for (int i = 0; i < 40; ++i) {
        const std::string name = "c:\\dest\\FILE" + std::to_string(i) + ".DLL";
        EXPECT_EQ(GetFileAttributes(name), kInvalidFileAttributes) << name;
    }
}

// A file with letters beyond ASCII in its name is found by the name in the other case, both in a
// folder read from the disk and in one whose names the layer added itself.
TEST_F(NameCacheTest, NamesBeyondAsciiAreFoundIgnoringCase) {
    ASSERT_TRUE(WriteFile("C:\\pkg\\source.dll", "data"));
    const std::string dir = Root().string() + "/drive_c/Ünïcode";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/Grüße ÄÖ.txt") << "a";
    EXPECT_NE(GetFileAttributes("C:\\üNÏCODE\\GRÜßE äö.TXT"), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes("C:\\üNÏCODE\\GRÜSSE ÄÖ.TXT"), kInvalidFileAttributes);

    ASSERT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\Ünïcode\\ΣΥΣΚΕΥΗ Ж.dll", true));
    const uint64_t scans = NameCache::Instance().ScanCount();
    EXPECT_NE(GetFileAttributes("C:\\ünïcode\\σΥσκευη ж.DLL"), kInvalidFileAttributes);
    EXPECT_EQ(NameCache::Instance().ScanCount(), scans);
    EXPECT_TRUE(CopyFile("C:\\pkg\\source.dll", "C:\\ÜNÏCODE\\συσκευη ж.dll", false));
    EXPECT_FALSE(std::filesystem::exists(dir + "/συσκευη ж.dll"));
}

}  // namespace
}  // namespace platform
