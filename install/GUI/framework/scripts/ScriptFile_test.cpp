/*
 * Tests the section reader by writing small files, loading them and comparing what it holds. Two
 * tables drive the parsing and the value cases; the other tests cover line numbers, UTF-16 input,
 * repeated loads and section lookup.
 */
#include "framework/scripts/ScriptFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class ScriptFileTest : public MachineTest {
  protected:
    // The sections of the file, each as its name followed by its lines.
    static std::vector<std::vector<std::string>> SectionsOf(const ScriptFile& file) {
        std::vector<std::vector<std::string>> sections;
        for (const auto& section : file.GetSections()) {
            // The name always comes first, so a section without lines still shows up as a list of
            // one text.
            std::vector<std::string> texts{section->name};
            texts.insert(texts.end(), section->lines.begin(), section->lines.end());
            sections.push_back(texts);
        }
        return sections;
    }
};

using Sections = std::vector<std::vector<std::string>>;

// One file content and the sections it must give; an empty expected list means that no section was
// opened, though Load still succeeds.
struct LoadCase {
    const char* content;
    Sections expected;
};

const LoadCase kLoads[] = {
    // Comments, empty lines and blanks around a line go.
    {"[Main]\r\n; note\r\n\r\n  Run(1);  \r\n# more\r\n", {{"Main", "Run(1);"}}},
    // Lines before the first header are lost; "[]" opens a section with an empty name.
    {"lost\n[]\nkept\n", {{"", "kept"}}},
    // Blanks inside the brackets belong to the name.
    {"[ Main ]\nx\n", {{" Main ", "x"}}},
    // A header must end with "]"; a comment is a whole line only.
    {"[A]\n[Main] ; start\nx = 1; # not a comment\n",
     {{"A", "[Main] ; start", "x = 1; # not a comment"}}},
    // A last line without a line end counts.
    {"[A]\nlast", {{"A", "last"}}},
    {"", {}},
};

TEST_F(ScriptFileTest, LoadKeepsSectionsOfTrimmedLines) {
    for (const LoadCase& c : kLoads) {
        ASSERT_TRUE(WriteFile("C:\\Config\\main.cgf", c.content));
        // A new object for each case, because Load appends and would otherwise keep the sections
        // of the case before.
        ScriptFile file;
        EXPECT_TRUE(file.Load("C:\\Config\\main.cgf")) << c.content;
        EXPECT_EQ(SectionsOf(file), c.expected) << c.content;
    }
}

TEST_F(ScriptFileTest, EachLineKnowsTheLineOfTheFileItCameFrom) {
    ASSERT_TRUE(WriteFile("C:\\Config\\main.cgf",
                          "lost\r\n[One]\r\n; note\r\n\r\n  a\r\nb\r\n[Two]\r\n# more\r\nc"));
    ScriptFile file;
    ASSERT_TRUE(file.Load("C:\\Config\\main.cgf"));
    ASSERT_EQ(file.GetSections().size(), 2u);
    EXPECT_EQ(file.GetSections()[0]->lineNumbers, (std::vector<int>{5, 6}));
    EXPECT_EQ(file.GetSections()[1]->lineNumbers, std::vector<int>{9});
}

TEST_F(ScriptFileTest, AUtf16FileLoadsLikeItsEightBitTwin) {
    const std::string text = "[Main]\r\n  Titel = \"Grüße\"\r\n";
    // The bytes FF FE in front mark the file as UTF-16LE. The expected text is the 8-bit one, with
    // the indent and the line end gone.
    ASSERT_TRUE(WriteFile("C:\\Config\\wide.cgf", "\xFF\xFE" + platform::AnsiToUtf16Le(text)));
    ScriptFile file;
    ASSERT_TRUE(file.Load("C:\\Config\\wide.cgf"));
    EXPECT_EQ(SectionsOf(file), (Sections{{"Main", "Titel = \"Grüße\""}}));
}

TEST_F(ScriptFileTest, LoadAppendsAndClearEmpties) {
    ASSERT_TRUE(WriteFile("C:\\a.cgf", "[One]\nx\n"));
    ASSERT_TRUE(WriteFile("C:\\b.cgf", "[Two]\ny\n"));
    ScriptFile file;
    ASSERT_TRUE(file.Load("C:\\a.cgf"));
    ASSERT_TRUE(file.Load("C:\\b.cgf"));
    EXPECT_EQ(SectionsOf(file), (Sections{{"One", "x"}, {"Two", "y"}}));
    file.Clear();
    EXPECT_TRUE(file.GetSections().empty());
    // The open fails before Load touches the sections.
    EXPECT_FALSE(file.Load("C:\\missing.cgf"));
}

TEST_F(ScriptFileTest, FindSectionTakesTheFirstOfTheNameInAnyCase) {
    ASSERT_TRUE(WriteFile("C:\\a.cgf", "[Main]\nfirst\n[MAIN]\nsecond\n[ Spaced ]\n"));
    ScriptFile file;
    ASSERT_TRUE(file.Load("C:\\a.cgf"));
    const ScriptSection* main = file.FindSection("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->lines, std::vector<CStdStr>{"first"});
    // The blanks of "[ Spaced ]" are part of its name, so only a search that includes them finds
    // it; case still doesn't matter.
    EXPECT_EQ(file.FindSection("Spaced"), nullptr);
    EXPECT_NE(file.FindSection(" spaced "), nullptr);
}

// The value is compared in the failing cases as well, where it must be empty.
struct ValueCase {
    const char* line;
    const char* key;
    bool found;
    const char* value;
};

// In the third row the value is first cut to "inner" with one pair of quotes left, and the trim in
// GetSectionValue then removes that pair.
const ValueCase kValues[] = {
    {"version = \"2.1\"", "Version", true, "2.1"},
    {"\"Name\" = x", "name", true, "x"},            // the name loses one pair of quotes
    {"Key = \"\"inner\"\"", "key", true, "inner"},  // the value up to two
    {"Flag", "flag", true, ""},
    {"=x", "", false, ""},
    {"Other = 1", "Key", false, ""},
    {"Key = a = b", "key", true, "a = b"},
};

TEST_F(ScriptFileTest, GetValueReadsTheFirstLineOfTheKey) {
    for (const ValueCase& c : kValues) {
        ASSERT_TRUE(WriteFile("C:\\a.cgf", std::string("[ScriptVersion]\n") + c.line + "\n"));
        ScriptFile file;
        ASSERT_TRUE(file.Load("C:\\a.cgf"));
        // A start value that is not empty shows that a failed lookup clears the output.
        CStdStr value = "untouched";
        EXPECT_EQ(file.GetValue("ScriptVersion", c.key, value), c.found) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    // The first line of the key wins.
    ASSERT_TRUE(WriteFile("C:\\a.cgf", "[S]\nKey=first\nkey=second\n"));
    ScriptFile file;
    ASSERT_TRUE(file.Load("C:\\a.cgf"));
    CStdStr value;
    // Both lines match "KEY" when case is ignored, so the result depends on their order alone.
    EXPECT_TRUE(file.GetValue("s", "KEY", value));
    EXPECT_EQ(value, "first");

    // With nothing loaded FindSection gives null, which GetSectionValue accepts and answers with
    // false and an empty value.
    ScriptFile empty;
    value = "untouched";
    EXPECT_FALSE(empty.GetValue("ScriptVersion", "Version", value));
    EXPECT_EQ(value, "");
}

}  // namespace
