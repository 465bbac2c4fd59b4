/*
 * Checks IniLines through whole files: each test writes or creates a file, loads it, edits it
 * where needed, and compares either the values read or the exact bytes saved. Most tests share one
 * sample whose layout has to survive, so a stray change to a comment, blank or line order shows up
 * as a difference.
 */
#include "core/IniLines.h"

#include <gtest/gtest.h>

#include <string>

#include "core/TextFile.h"
#include "core/testsupport/LogTestSupport.h"
#include "platform/CodePage.h"

namespace {

constexpr char kPath[] = "C:\\Data\\app.ini";

// A file that IniFile would rewrite: comments, a blank line, a repeated name, a value-only line,
// a repeated section, a literal backslash-n and a quoted value.
constexpr char kOwned[] =
    "; settings of someone else\r\n"
    "[Main]\r\n"
    "Name = first\r\n"
    "Name = second\r\n"
    "value only line\r\n"
    "Text=a\\nb\r\n"
    "\r\n"
    "# the next section\r\n"
    "[Other]\r\n"
    "Quoted=\"  q  \"\r\n"
    "[main]\r\n"
    "Late=1\r\n"
    "; trailing comment\r\n";

class IniLinesTest : public logtest::LogTest {};

// The match is byte for byte because every line of the sample, the last included, ends in CR LF,
// as Save writes it.
TEST_F(IniLinesTest, LoadingAndSavingChangesNoLine) {
    ASSERT_TRUE(WriteFile(kPath, kOwned));
    IniLines ini;
    ASSERT_EQ(ini.Load(kPath), IniLines::LoadResult::kLoaded);
    ASSERT_TRUE(ini.Save(kPath));
    EXPECT_EQ(ReadFile(kPath), kOwned);
}

// The preset "untouched" shows that a failed lookup leaves the output alone, while a line without
// "=" is found and gives an empty value.
TEST_F(IniLinesTest, ValuesAreReadAsIniFileReadsThem) {
    ASSERT_TRUE(WriteFile(kPath, kOwned));
    IniLines ini;
    ASSERT_EQ(ini.Load(kPath), IniLines::LoadResult::kLoaded);
    const struct {
        const char* section;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {"MAIN", "name", true, "second"},        {"Main", "Late", true, "1"},
        {"Main", "value only line", true, ""},   {"Main", "Text", true, "a\\nb"},
        {"other", "Quoted", true, "  q  "},      {"Other", "Name", false, "untouched"},
        {"Missing", "Name", false, "untouched"},
    };
    for (const auto& c : cases) {
        CStdStr value = "untouched";
        EXPECT_EQ(ini.GetValue(c.section, c.name, value), c.found) << c.section << c.name;
        EXPECT_EQ(value, c.value) << c.section << c.name;
    }
}

TEST_F(IniLinesTest, SettingValuesChangesOnlyTheirLines) {
    ASSERT_TRUE(WriteFile(kPath, kOwned));
    IniLines ini;
    ASSERT_EQ(ini.Load(kPath), IniLines::LoadResult::kLoaded);
    // The written spelling "Name" and the blanks around "=" stay, although the call says "NAME";
    // the first "Name" line is left as it was.
    ini.SetValue("main", "NAME", "third");
    // Goes after "Late=1", the last name line of the repeated section, and so above the trailing
    // comment.
    ini.SetValue("Main", "New", "n");
    ini.SetValue("Other", "Quoted", "plain");
    // The file ends in a comment, so a blank line is put before the new header.
    ini.SetValue("Added", "Key", "v");
    ini.AddLine("Added", "just a line");
    ASSERT_TRUE(ini.Save(kPath));
    EXPECT_EQ(ReadFile(kPath),
              "; settings of someone else\r\n"
              "[Main]\r\n"
              "Name = first\r\n"
              "Name = third\r\n"
              "value only line\r\n"
              "Text=a\\nb\r\n"
              "\r\n"
              "# the next section\r\n"
              "[Other]\r\n"
              "Quoted=plain\r\n"
              "[main]\r\n"
              "Late=1\r\n"
              "New=n\r\n"
              "; trailing comment\r\n"
              "\r\n"
              "[Added]\r\n"
              "Key=v\r\n"
              "just a line\r\n");
}

// The byte-order mark has to be written back, and the inserted line has to be encoded like the
// loaded ones.
TEST_F(IniLinesTest, AUtf16FileStaysUtf16) {
    const std::string text = "[S]\r\nA=1\r\n";
    ASSERT_TRUE(WriteFile(kPath, "\xFF\xFE" + platform::AnsiToUtf16Le(text)));
    IniLines ini;
    ASSERT_EQ(ini.Load(kPath), IniLines::LoadResult::kLoaded);
    EXPECT_EQ(ini.GetEncoding(), TextFile::kEncodingUtf16Le);
    ini.SetValue("S", "B", "2");
    ASSERT_TRUE(ini.Save(kPath));
    EXPECT_EQ(ReadFile(kPath), "\xFF\xFE" + platform::AnsiToUtf16Le("[S]\r\nA=1\r\nB=2\r\n"));
}

TEST_F(IniLinesTest, AMissingFileIsEmptyAndAFolderIsUnreadable) {
    IniLines ini;
    EXPECT_EQ(ini.Load("C:\\Data\\none.ini"), IniLines::LoadResult::kMissing);
    // The first line of an empty object is the header itself, with no blank line before it.
    ini.SetValue("S", "K", "V");
    // The folder has to exist before Save, which makes its temporary file there.
    ASSERT_TRUE(MakeDirs("C:\\Data"));
    ASSERT_TRUE(ini.Save("C:\\Data\\none.ini"));
    EXPECT_EQ(ReadFile("C:\\Data\\none.ini"), "[S]\r\nK=V\r\n");

    ASSERT_TRUE(MakeDirs("C:\\Data\\folder.ini"));
    // The object still holds the lines set above, so the empty result below shows that a failed
    // load discards them.
    EXPECT_EQ(ini.Load("C:\\Data\\folder.ini"), IniLines::LoadResult::kUnreadable);
    EXPECT_TRUE(ini.GetLines().empty());
    // A temporary file can be made in the parent folder, but a file cannot be moved over a folder.
    EXPECT_FALSE(ini.Save("C:\\Data\\folder.ini"));
}

}  // namespace
