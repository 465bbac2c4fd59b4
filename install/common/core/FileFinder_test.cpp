#include "core/FileFinder.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class FileFinderTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        for (const char* file : {"C:\\Data\\b.txt", "C:\\Data\\A.TXT", "C:\\Data\\c.ini",
                                 "C:\\Data\\Sub\\inner.txt"}) {
            ASSERT_TRUE(WriteFile(file, "content")) << file;
        }
    }

    // The names of every entry the finder walks, first one included.
    static std::vector<std::string> Walk(const char* pattern) {
        std::vector<std::string> names;
        for (FileFinder finder{PathObject(CStdStr(pattern))}; finder.HasEntry(); finder.Next()) {
            names.push_back(finder.GetName());
        }
        return names;
    }
};

struct WalkCase {
    const char* pattern;
    std::vector<std::string> names;
};

TEST_F(FileFinderTest, WalksEveryMatch) {
    const WalkCase kCases[] = {
        {"C:\\Data\\*", {".", "..", "A.TXT", "b.txt", "c.ini", "Sub"}},
        {"c:\\DATA\\*.*", {".", "..", "A.TXT", "b.txt", "c.ini", "Sub"}},
        {"C:\\data\\*.TXT", {"A.TXT", "b.txt"}},
        {"C:\\Data\\?.ini", {"c.ini"}},
        // Without wildcards: at most the one entry, named as the file system has it.
        {"C:\\Data\\B.TXT", {"b.txt"}},
        {"C:\\Data\\SUB", {"Sub"}},
        {"C:\\Data\\Sub\\*", {".", "..", "inner.txt"}},
        // Nothing matches; a missing folder; a file used as a folder.
        {"C:\\Data\\*.exe", {}},
        {"C:\\Missing\\*", {}},
        {"C:\\Data\\b.txt\\*", {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Walk(c.pattern), c.names) << c.pattern;
    }
}

// The root of a drive has no "." and ".." entries.
TEST_F(FileFinderTest, DriveRootHasNoDots) {
    for (const auto& name : Walk("C:\\*")) {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
    const auto names = Walk("C:\\*");
    EXPECT_NE(std::find(names.begin(), names.end(), "Data"), names.end());
}

TEST_F(FileFinderTest, EntryAccessors) {
    FileFinder finder{PathObject(CStdStr("c:\\data\\*"))};
    struct Expected {
        const char* name;
        bool dots;
        bool directory;
    };
    static const Expected kEntries[] = {
        {".", true, true},       {"..", true, true},      {"A.TXT", false, false},
        {"b.txt", false, false}, {"c.ini", false, false}, {"Sub", false, true},
    };
    for (const auto& e : kEntries) {
        ASSERT_TRUE(finder.HasEntry()) << e.name;
        EXPECT_EQ(finder.GetName(), e.name);
        EXPECT_EQ(finder.IsDots(), e.dots) << e.name;
        EXPECT_EQ((finder.GetAttributes() & platform::kFileAttributeDirectory) != 0, e.directory)
            << e.name;
        EXPECT_EQ(finder.GetFindData().name, e.name);
        // The folder is the pattern's, as the caller wrote it; the name is the entry's.
        const PathObject path = finder.GetPath();
        EXPECT_EQ(path.GetDir(), "c:\\data") << e.name;
        EXPECT_EQ(path.GetName(), e.name);
        finder.Next();
    }
    EXPECT_FALSE(finder.HasEntry());
}

// GetPath names the entry itself, also when the pattern is a folder given without a name part
// (found in its parent) or a name part that reaches into a sub-folder.
TEST_F(FileFinderTest, GetPathIsTheEntrysOwnPath) {
    struct PathCase {
        const char* dir;
        const char* name;
        const char* entry;
    };
    static const PathCase kCases[] = {
        {"C:\\Data", "b.txt", "C:\\Data\\b.txt"},
        {"C:\\Data\\Sub", "", "C:\\Data\\Sub"},
        {"C:\\Data", "Sub\\*.txt", "C:\\Data\\Sub\\inner.txt"},
        {"C:\\Data", "Sub/inner.*", "C:\\Data\\Sub\\inner.txt"},
    };
    for (const auto& c : kCases) {
        PathObject pattern;
        pattern.SetDir(c.dir);
        pattern.SetName(c.name);
        FileFinder finder(pattern);
        ASSERT_TRUE(finder.HasEntry()) << pattern.GetFullPath();
        EXPECT_EQ(finder.GetPath().GetFullPath(), c.entry) << pattern.GetFullPath();
        EXPECT_NE(platform::GetFileAttributes(finder.GetPath().GetFullPath()),
                  platform::kInvalidFileAttributes)
            << pattern.GetFullPath();
        EXPECT_FALSE(finder.Next()) << pattern.GetFullPath();
    }
}

TEST_F(FileFinderTest, FileSizeIsReported) {
    FileFinder finder{PathObject(CStdStr("C:\\Data\\b.txt"))};
    ASSERT_TRUE(finder.HasEntry());
    EXPECT_EQ(finder.GetFindData().size, std::string("content").size());
}

TEST_F(FileFinderTest, NextPastTheEndKeepsReturningFalse) {
    FileFinder finder{PathObject(CStdStr("C:\\Data\\c.ini"))};
    ASSERT_TRUE(finder.HasEntry());
    EXPECT_FALSE(finder.Next());
    EXPECT_FALSE(finder.HasEntry());
    EXPECT_FALSE(finder.Next());
    EXPECT_FALSE(finder.HasEntry());
}

TEST_F(FileFinderTest, NoMatchHasNoEntryAndNextFailsAtOnce) {
    static const char* const kPatterns[] = {"C:\\Data\\*.exe", "C:\\Missing\\*", ""};
    for (const char* pattern : kPatterns) {
        FileFinder finder{PathObject(CStdStr(pattern))};
        EXPECT_FALSE(finder.HasEntry()) << pattern;
        EXPECT_FALSE(finder.Next()) << pattern;
        EXPECT_FALSE(finder.HasEntry()) << pattern;
    }
}

// A finder sees the folder as it was when the search started; entries deleted since are
// skipped, so a walk that removes what it visits ends cleanly.
TEST_F(FileFinderTest, WalkThatDeletesEntries) {
    std::vector<std::string> removed;
    for (FileFinder finder{PathObject(CStdStr("C:\\Data\\*.*"))}; finder.HasEntry();
         finder.Next()) {
        if (finder.IsDots() || (finder.GetAttributes() & platform::kFileAttributeDirectory)) {
            continue;
        }
        ASSERT_TRUE(std::filesystem::remove(HostPath(finder.GetPath().GetFullPath())))
            << finder.GetPath().GetFullPath();
        removed.push_back(finder.GetName());
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"A.TXT", "b.txt", "c.ini"}));
    EXPECT_EQ(Walk("C:\\Data\\*"), (std::vector<std::string>{".", "..", "Sub"}));
}

}  // namespace
