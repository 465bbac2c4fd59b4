/*
 * Checks both helpers on files of the test machine: reading with different line ends and
 * encodings, reading what is no file, and the search through folders. The strings hold some text
 * beforehand, which shows that lines are appended and that a failed read changes nothing.
 */
#include "framework/base/FileLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class FileLookupTest : public MachineTest {};

TEST_F(FileLookupTest, LoadTextFileAppendsEveryLineWithALineFeed) {
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"C:\\a.txt", "a\r\nb"},
        {"C:\\b.txt", "a\nb\n"},
        {"C:\\wide.txt", "\xFF\xFE" + platform::AnsiToUtf16Le("a\r\nb\r\n")},
    };
    for (const auto& file : files) {
        ASSERT_TRUE(WriteFile(file.name, file.content));
        CStdStr text = "x";
        EXPECT_TRUE(LoadTextFile(file.name, text)) << file.name;
        EXPECT_EQ(text, "xa\nb\n") << file.name;
    }
}

TEST_F(FileLookupTest, LoadTextFileLeavesTheTextWithoutAFile) {
    ASSERT_TRUE(MakeDirs("C:\\folder"));
    for (const char* path : {"C:\\missing.txt", "C:\\folder", ""}) {
        CStdStr text = "kept";
        EXPECT_FALSE(LoadTextFile(path, text)) << path;
        EXPECT_EQ(text, "kept") << path;
    }
}

TEST_F(FileLookupTest, LocateFileInDirsStopsAtTheFirstFolderThatHoldsTheFile) {
    // Both B and C hold the file, so the result shows that the order of the list decides.
    ASSERT_TRUE(WriteFile("C:\\B\\file.txt", "x"));
    ASSERT_TRUE(WriteFile("C:\\C\\file.txt", "x"));
    PathObject path(CStdStr("file.txt"));
    EXPECT_TRUE(LocateFileInDirs(path, {"C:\\A", "C:\\B", "C:\\C"}));
    EXPECT_EQ(path.GetFullPath(), "C:\\B\\file.txt");

    // An empty list leaves the path its own folder; after a failed search it names the last folder
    // tried, not the one it came with.
    PathObject missing(CStdStr("D:\\own\\none.txt"));
    EXPECT_FALSE(LocateFileInDirs(missing, {}));
    EXPECT_EQ(missing.GetDir(), "D:\\own");
    EXPECT_FALSE(LocateFileInDirs(missing, {"C:\\A", "C:\\B"}));
    EXPECT_EQ(missing.GetDir(), "C:\\B");
}

}  // namespace
