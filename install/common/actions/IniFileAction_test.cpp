/*
 * Performs IniFile lines on real file contents and compares the whole file afterwards, so that a
 * change to a line the action should leave alone fails the test as well. The cases cover list
 * handling, untouched lines, encoding, missing and unreadable files, and repeated runs of one
 * action.
 */
#include "actions/IniFileAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "platform/CodePage.h"

namespace {

constexpr char kPath[] = "C:\\Program Files\\App\\app.ini";

// By value, because the constructor clears the vector it is given.
std::unique_ptr<IniFileAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<IniFileAction>(fields);
}

class IniFileActionTest : public actiontest::ActionTest {};

TEST_F(IniFileActionTest, AppendAndUpdateOfAListValue) {
    // The lines ask for "main" and "LIST" while the file says [Main] and List: the lookup ignores
    // case and the file keeps its own spelling. An entry also counts as present when it differs in
    // case (Y in x,y) or has spaces around it (x in "x , y").
    const struct {
        const char* operation;
        const char* before;
        const char* value;
        const char* separator;
        const char* after;
    } cases[] = {
        {"APPEND", "x,y", "b", "", "x,y,b"},   {"append", "x,y", "Y", "", "x,y"},
        {"APPEND", "x , y", "x", "", "x , y"}, {"APPEND", "x;y", "z", "; ", "x;y; z"},
        {"APPEND", "", "b", "", "b"},          {"UPDATE", "x,y", "b", "", "b"},
        {"Update", "b", "b", "", "b"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(kPath, std::string("[Main]\r\nList=") + c.before + "\r\n"));
        EXPECT_TRUE(Line({c.operation, kPath, "main", "LIST", c.value, c.separator})->Perform())
            << c.operation << " " << c.before << " " << c.value;
        EXPECT_EQ(ReadFile(kPath), std::string("[Main]\r\nList=") + c.after + "\r\n")
            << c.operation << " " << c.before << " " << c.value;
    }
    EXPECT_TRUE(
        Logged("IniFileAction::appendOrUpdate: Could not append the valueY as it already "
               "exists."));
}

TEST_F(IniFileActionTest, EveryOtherLineOfTheFileStays) {
    const std::string before =
        "; owned by someone else\r\n"
        "[Main]\r\n"
        "Dup=1\r\n"
        "Dup=2\r\n"
        "a line without a name\r\n"
        "Text=one\\ntwo\r\n"
        "\r\n"
        "[Other]\r\n"
        "K=v\r\n";
    ASSERT_TRUE(WriteFile(kPath, before));
    // New is inserted after Text, the last named line of [Main], and so before the blank line that
    // ends the section.
    EXPECT_TRUE(Line({"UPDATE", kPath, "Main", "New", "n"})->Perform());
    // Of the two Dup lines the last one is read and rewritten: 2 becomes 2,3 and Dup=1 stays.
    EXPECT_TRUE(Line({"APPEND", kPath, "Main", "Dup", "3"})->Perform());
    EXPECT_TRUE(Line({"UPDATE", kPath, "Third", "T", "t"})->Perform());
    EXPECT_EQ(ReadFile(kPath),
              "; owned by someone else\r\n"
              "[Main]\r\n"
              "Dup=1\r\n"
              "Dup=2,3\r\n"
              "a line without a name\r\n"
              "Text=one\\ntwo\r\n"
              "New=n\r\n"
              "\r\n"
              "[Other]\r\n"
              "K=v\r\n"
              "\r\n"
              "[Third]\r\n"
              "T=t\r\n");
}

TEST_F(IniFileActionTest, AUtf16FileStaysUtf16) {
    // The two leading bytes are the UTF-16 little-endian byte order mark; they must still be there
    // after the save.
    ASSERT_TRUE(WriteFile(kPath, "\xFF\xFE" + platform::AnsiToUtf16Le("[S]\r\nA=1\r\n")));
    EXPECT_TRUE(Line({"UPDATE", kPath, "S", "A", "2"})->Perform());
    EXPECT_EQ(ReadFile(kPath), "\xFF\xFE" + platform::AnsiToUtf16Le("[S]\r\nA=2\r\n"));
}

TEST_F(IniFileActionTest, AMissingFileIsCreatedWithItsFolder) {
    EXPECT_TRUE(Line({"APPEND", "C:\\New\\Folder\\x.ini", "S", "K", "V"})->Perform());
    EXPECT_EQ(ReadFile("C:\\New\\Folder\\x.ini"), "[S]\r\nK=V\r\n");
}

TEST_F(IniFileActionTest, AFileThatCannotBeReadIsLeftAlone) {
    ASSERT_TRUE(MakeDirs("C:\\Data\\folder.ini"));
    EXPECT_FALSE(Line({"UPDATE", "C:\\Data\\folder.ini", "S", "K", "V"})->Perform());
    EXPECT_TRUE(Logged("IniFileAction::updateIniFile: could not update file folder.ini."));
    ASSERT_TRUE(WriteFile("C:\\Blocked", "a file"));
    EXPECT_FALSE(Line({"APPEND", "C:\\Blocked\\x.ini", "S", "K", "V"})->Perform());
    EXPECT_TRUE(Logged("IniFileAction::createPath: could not create path C:\\Blocked."));
    // The message can name x.ini although the folder failed, because createPath stores the file
    // name before it tries the folder.
    EXPECT_TRUE(Logged("IniFileAction::appendIniFile: could not append file x.ini."));
    EXPECT_FALSE(Line({"SET", kPath, "S", "K", "V"})->Perform());
}

TEST_F(IniFileActionTest, PerformingTwiceAppendsTheLinesValueOnce) {
    ASSERT_TRUE(WriteFile(kPath, "[S]\r\nL=a\r\n"));
    // One object is performed twice. The second run finds b in a,b and stops. Had the first run
    // stored the joined list as the action's own value, no entry would match and the file would
    // end as a,b,a,b.
    auto action = Line({"APPEND", kPath, "S", "L", "b"});
    EXPECT_TRUE(action->Perform());
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(ReadFile(kPath), "[S]\r\nL=a,b\r\n");
}

}  // namespace
