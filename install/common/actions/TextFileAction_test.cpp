/*
 * Runs each operation on a small file and compares the exact bytes afterwards, line breaks and
 * encoding mark included. The failure tests also check the log message and that the original file
 * or folder is left as it was. Lines are built with Line and performed at once, so no action is
 * used twice.
 */
#include "actions/TextFileAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "platform/CodePage.h"

namespace {

constexpr char kPath[] = "C:\\Data\\notes.txt";

// By value, because the constructor empties the vector; the case tables below keep their own
// fields.
std::unique_ptr<TextFileAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<TextFileAction>(fields);
}

// Puts the FF FE mark in front, by which the encoding is recognised.
std::string Utf16(const std::string& text) {
    return "\xFF\xFE" + platform::AnsiToUtf16Le(text);
}

class TextFileActionTest : public actiontest::ActionTest {};

// The cases pair the flag with the text: the break in front and the conversion of backslash-n both
// depend on it. In the third case the file already ends in a break, and the added one leaves an
// empty line.
TEST_F(TextFileActionTest, Append) {
    const struct {
        const char* before;  // null: no file
        const char* text;
        const char* flag;
        const char* after;
    } cases[] = {
        {"last line", "[Options]", "", "last line\r\n[Options]"},
        {"last line", "[Options]", "false", "last line[Options]"},
        {"a\r\n", "one\\ntwo", "", "a\r\n\r\none\r\ntwo"},
        {"a", "keep\\nliteral", "FALSE", "akeep\\nliteral"},
        {nullptr, "first", "", "\r\nfirst"},
    };
    for (const auto& c : cases) {
        // Removes the whole folder, so the case without a file also has to create C:\Data.
        std::filesystem::remove_all(HostPath("C:\\Data"));
        if (c.before != nullptr) {
            ASSERT_TRUE(WriteFile(kPath, c.before));
        }
        EXPECT_TRUE(Line({"APPEND", kPath, c.text, c.flag})->Perform()) << c.text;
        EXPECT_EQ(ReadFile(kPath), c.after) << c.text;
    }
}

TEST_F(TextFileActionTest, AppendToAUtf16FileWritesUtf16) {
    ASSERT_TRUE(WriteFile(kPath, Utf16("a")));
    EXPECT_TRUE(Line({"append", kPath, "b"})->Perform());
    // One mark at the start of the file: appending must not write a second one before "b".
    EXPECT_EQ(ReadFile(kPath), Utf16("a\r\nb"));
}

// The first case holds near misses: a trailing space saves a line from deletion, and the
// backslash-n in the path stays two characters. The third shows that an empty search text changes
// nothing except the final line break, which is added when missing.
TEST_F(TextFileActionTest, DeleteAndReplaceKeepTheRestOfEachLine) {
    const struct {
        std::vector<CStdStr> fields;
        std::string before;
        std::string after;
    } cases[] = {
        {{"DELETE", kPath, "remove me"},
         "keep\r\nREMOVE ME\r\nremove me \r\npath=C:\\new\\next\r\nremove me",
         "keep\r\nremove me \r\npath=C:\\new\\next\r\n"},
        {{"REPLACE", kPath, "a", "b"}, "a A a\\nb\r\nxa", "b A b\\nb\r\nxb\r\n"},
        {{"REPLACE", kPath, "", "b"}, "a", "a\r\n"},
        {{"delete", kPath, "x"}, Utf16("x\r\ny\r\n"), Utf16("y\r\n")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(kPath, c.before));
        EXPECT_TRUE(Line(c.fields)->Perform()) << c.fields[0] << " " << c.fields[2];
        EXPECT_EQ(ReadFile(kPath), c.after) << c.fields[0] << " " << c.fields[2];
        // The temporary copy must be gone after success too.
        EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Data\\tempnotes.txt")));
    }
}

TEST_F(TextFileActionTest, ALeftoverTemporaryCopyIsReplacedAndRemoved) {
    ASSERT_TRUE(WriteFile(kPath, "a\r\n"));
    // A longer leftover would show up behind the new text if the copy were not started afresh.
    ASSERT_TRUE(WriteFile("C:\\Data\\tempnotes.txt", "leftover"));
    EXPECT_TRUE(Line({"REPLACE", kPath, "a", "b"})->Perform());
    EXPECT_EQ(ReadFile(kPath), "b\r\n");
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Data\\tempnotes.txt")));
}

TEST_F(TextFileActionTest, ALiteralBackslashNInsideALineSurvives) {
    ASSERT_TRUE(WriteFile(kPath, "msg=Line one\\nLine two\r\nx\r\n"));
    EXPECT_TRUE(Line({"DELETE", kPath, "x"})->Perform());
    EXPECT_EQ(ReadFile(kPath), "msg=Line one\\nLine two\r\n");
}

TEST_F(TextFileActionTest, AFileIsNotEmptiedWhenItsNewTextCannotBeWritten) {
    ASSERT_TRUE(WriteFile(kPath, "a\r\nb\r\n"));
    // A folder with the temporary file's name makes opening that file fail, before the original is
    // touched.
    ASSERT_TRUE(MakeDirs("C:\\Data\\tempnotes.txt"));
    EXPECT_FALSE(Line({"DELETE", kPath, "a"})->Perform());
    EXPECT_EQ(ReadFile(kPath), "a\r\nb\r\n");
    EXPECT_TRUE(Logged("TextFileAction::deleteFromFile: could not write file notes.txt."));
}

TEST_F(TextFileActionTest, DeleteOfAMissingFileCreatesNothing) {
    EXPECT_FALSE(Line({"DELETE", kPath, "x"})->Perform());
    EXPECT_TRUE(Logged("TextFileAction::deleteFromFile: could not open file notes.txt."));
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Data")));
    // An unknown operation word also fails without touching the disk.
    EXPECT_FALSE(Line({"INSERT", kPath, "x"})->Perform());
}

TEST_F(TextFileActionTest, AFolderThatCannotBeCreatedFailsAppend) {
    // A file where the folder should be makes creating the folder impossible.
    ASSERT_TRUE(WriteFile("C:\\Blocked", "a file"));
    EXPECT_FALSE(Line({"APPEND", "C:\\Blocked\\x.txt", "t"})->Perform());
    EXPECT_TRUE(Logged("TextFileAction::appendFile: path C:\\Blockedcould not be created."));
}

}  // namespace
