/*
 * Checks the script block in three steps: the two static text helpers on tables of lines, whole
 * sections run through Parse and GetLines, and the limits of Parse. The section cases use a block
 * whose evalCondition looks its answers up in a map and records each question, so that they check
 * the order of evaluation as well as the resulting lines and the log. The nesting test uses a
 * plain block and the built-in condition "true" instead.
 */
#include "framework/scripts/ScriptBlock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cgf/ScriptDriver.h"
#include "framework/base/testsupport/GuiTest.h"

namespace {

using Lines = std::vector<CStdStr>;

struct SplitCase {
    const char* line;
    Lines tokens;
};

// Covers both ways a line is split: at blanks when it has no "(", and otherwise with the last
// token kept whole from the word before the "(" to the end of the line.
TEST(ScriptBlockSplitTest, LinesSplitIntoKeywordsAndOneActionToken) {
    const SplitCase cases[] = {
        {"if CheckValue(Edit1, empty, x)", {"if", "CheckValue(Edit1, empty, x)"}},
        {"} else if IsAdmin()", {"}", "else", "if", "IsAdmin()"}},
        {"  }   else    if  IsAdmin( a b )  ", {"}", "else", "if", "IsAdmin( a b )"}},
        {"} else X()", {"}", "else", "X()"}},
        {"} else", {"}", "else"}},
        {"Show (a)", {"Show", "(a)"}},
        {"Break()", {"Break()"}},
        {"A(x (y), z)", {"A(x (y), z)"}},
        {" { ", {"{"}},
        {"}", {"}"}},
        {"else", {"else"}},
        {"", {}},
    };
    for (const SplitCase& c : cases) {
        // The old content shows that splitLine replaces the tokens and does not append to them;
        // the empty line has to leave none.
        Lines tokens = {"stale"};
        ScriptBlock::splitLine(c.line, tokens);
        EXPECT_EQ(tokens, c.tokens) << "'" << c.line << "'";
    }
}

struct ActionCase {
    const char* text;
    const char* action;  // null: no action
};

// The null rows are the ways to fail: "F(x" has no ")", "F)x(" has it too early, "(x)" has no name
// and "else" has no parentheses.
TEST(ScriptBlockSplitTest, ActionsTakeTheirCommaForm) {
    const ActionCase cases[] = {
        {"Show (a)", "Show ,a"},   {"A(x, y)", "A,x, y"},
        {"Break()", "Break"},      {"SetValue(Edit1,abc) and the rest", "SetValue,Edit1,abc"},
        {"F(a(b),c)", "F,a(b),c"}, {"F(x", nullptr},
        {"F)x(", nullptr},         {"(x)", nullptr},
        {"else", nullptr},
    };
    for (const ActionCase& c : cases) {
        CStdStr action = "untouched";
        // The action is compared just for the rows that succeed, so the table does not say what a
        // failed call leaves in the output.
        EXPECT_EQ(ScriptBlock::parseAction(c.text, action), c.action != nullptr) << c.text;
        if (c.action != nullptr) {
            EXPECT_EQ(action, c.action) << c.text;
        }
    }
}

// A block whose conditions are named truths: a condition holds when the truths map its text to
// true; every evaluation is recorded, in order.
class TruthBlock : public ScriptBlock {
  public:
    // Starts at -1, which makes the block read the whole section, and passes null for the shared
    // data, which the override below does not touch.
    TruthBlock(const ScriptSection* section, std::map<CStdStr, bool> truths)
        : ScriptBlock(section, -1, nullptr, nullptr, nullptr), truths_(std::move(truths)) {}

    // Nested blocks ask through the outermost block, so the questions of inner chains arrive here
    // too and land in the same list. A condition that is not in the map is false.
    bool evalCondition(const CStdStr& condition) override {
        asked.push_back(condition);
        const auto found = truths_.find(condition);
        return found != truths_.end() && found->second;
    }

    Lines asked;

  private:
    std::map<CStdStr, bool> truths_;
};

// The section and truths are the input; lines, asked and log are what GetLines appends, the
// conditions in the order they were put, and the messages of the run.
struct BlockCase {
    const char* title;
    Lines section;
    std::map<CStdStr, bool> truths;
    Lines lines;
    Lines asked;
    std::vector<std::string> log;
};

// In the first case the chain ends at its "}", so "else" and "{" fail as statements of the section
// itself, Y() is an ordinary action, and the next "}" closes the section before Z() is read.
const BlockCase kBlocks[] = {
    {"a lone else is a failed statement, and the lines after it run",
     {"if A()", "{", "X()", "}", "else", "{", "Y()", "}", "Z()"},
     {},
     {"Y"},
     {"A()"},
     {"ScriptBlock::Parse: Failure parsing statement: else",
      "ScriptBlock::Parse: Failure parsing statement: {"}},
    {"} else X() opens a branch without a condition",
     {"if A()", "{", "X()", "} else X()", "{", "Y()", "}"},
     {},
     {"Y"},
     {"A()"},
     {}},
    {"the first branch that holds is taken",
     {"if A()", "{", "X()", "} else X()", "{", "Y()", "}"},
     {{"A()", true}},
     {"X"},
     {"A()"},
     {}},
    {"an all-false chain without else adds nothing",
     {"W()", "if A()", "{", "X()", "} else if B()", "{", "Y()", "}", "Z()"},
     {},
     {"W", "Z"},
     {"A()", "B()"},
     {}},
    {"conditions are asked only up to the first that holds",
     {"if A()", "{", "X()", "} else if B()", "{", "Y()", "} else if C()", "{", "Z()", "}"},
     {{"B()", true}, {"C()", true}},
     {"Y"},
     {"A()", "B()"},
     {}},
    {"a nested chain of a branch not taken is never asked",
     {"if A()", "{", "if B()", "{", "X()", "}", "}", "Z()"},
     {{"B()", true}},
     {"Z"},
     {"A()"},
     {}},
    {"outer conditions are asked before inner ones",
     {"if A()", "{", "V()", "if B()", "{", "X()", "} else", "{", "Y()", "}", "W()", "}", "Z()"},
     {{"A()", true}},
     {"V", "Y", "W", "Z"},
     {"A()", "B()"},
     {}},
    {"a top-level } ends the section", {"X()", "}", "Y()"}, {}, {"X"}, {}, {}},
    {"a chain without its closing } ends with the section",
     {"if A()", "{", "X()", "Y()"},
     {{"A()", true}},
     {"X", "Y"},
     {"A()"},
     {}},
    {"an if without a condition fails and counts as false",
     {"if", "{", "X()", "} else", "{", "Y()", "}"},
     {},
     {"Y"},
     {},
     {"ScriptBlock::Parse: Failure parsing statement: if"}},
    {"an else if without a condition fails and counts as false",
     {"if A()", "{", "X()", "} else if", "{", "Y()", "} else", "{", "Z()", "}"},
     {},
     {"Z"},
     {"A()"},
     {"ScriptBlock::Parse: Failure parsing statement: } else if"}},
    {"statements take their comma form; broken ones are logged and skipped",
     {"Show (a)", "A(x, y)", "NoParens", "Break()", "{"},
     {},
     {"Show ,a", "A,x, y", "Break"},
     {},
     {"ScriptBlock::Parse: Failure parsing statement: NoParens",
      "ScriptBlock::Parse: Failure parsing statement: {"}},
};

class ScriptBlockTest : public guitest::GuiTest {};

TEST_F(ScriptBlockTest, ChainsChooseTheirBranchesOuterBeforeInner) {
    for (const BlockCase& c : kBlocks) {
        ScriptSection section;
        section.name = "Section";
        section.lines = c.section;
        TruthBlock block(&section, c.truths);
        ASSERT_NE(block.Parse(), -1) << c.title;
        // An entry already in the list shows that GetLines appends behind it and leaves it out of
        // the returned count.
        Lines lines = {"before"};
        EXPECT_EQ(block.GetLines(lines), static_cast<int>(c.lines.size())) << c.title;
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.lines) << c.title;
        EXPECT_EQ(block.asked, c.asked) << c.title;
        EXPECT_EQ(TakeLog(), c.log) << c.title;
    }
}

TEST_F(ScriptBlockTest, ParseEndsAtTheClosingLine) {
    ScriptSection section;
    section.lines = {"X()", "if A()", "{", "Y()", "}", "}", "Z()"};
    EXPECT_EQ(TruthBlock(&section, {}).Parse(), 5);
    section.lines = {"X()", "Y()"};
    EXPECT_EQ(TruthBlock(&section, {}).Parse(), 2);
}

TEST_F(ScriptBlockTest, ABlockWithoutASectionFails) {
    ScriptBlock block(nullptr, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(block.Parse(), -1);
    Lines lines;
    // A failed Parse leaves the block without branches, so there is nothing to choose from.
    EXPECT_EQ(block.GetLines(lines), 0);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{
                  "ScriptBlock::Parse: Invalid main section. Parsing failed miserably."});
}

// The lines of a section whose only action stands inside that many chains, each in the one
// before.
Lines NestedChains(int chains) {
    Lines lines;
    for (int i = 0; i < chains; ++i) {
        lines.push_back("if true()");
        lines.push_back("{");
    }
    lines.push_back("X()");
    // The closing lines follow in one run, which makes 3n + 1 lines for n chains.
    lines.insert(lines.end(), chains, "}");
    return lines;
}

TEST_F(ScriptBlockTest, ChainsNestedDeeperThan1000LevelsAreNotRead) {
    ScriptSection section;
    section.lines = NestedChains(ScriptDriver::kMaxNesting);
    // A plain block will do here, since "true()" holds without the reboot flag, variables or
    // components.
    ScriptBlock deepest(&section, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(deepest.Parse(), static_cast<int>(section.lines.size()));
    Lines lines;
    EXPECT_EQ(deepest.GetLines(lines), 1);
    EXPECT_TRUE(TakeLog().empty());

    // One level over the limit checks the exact boundary; 100000 levels check that the recursion
    // stops at the limit and does not follow the depth of the input.
    for (const int chains : {ScriptDriver::kMaxNesting + 1, 100000}) {
        section.lines = NestedChains(chains);
        ScriptBlock block(&section, -1, nullptr, nullptr, nullptr);
        EXPECT_EQ(block.Parse(), ScriptBlock::kNestedTooDeep) << chains;
        lines.clear();
        EXPECT_EQ(block.GetLines(lines), 0) << chains;
        EXPECT_EQ(TakeLog(),
                  std::vector<std::string>{
                      "ScriptBlock::Parse: Section nested deeper than 1000 levels; it is not run."})
            << chains;
    }
}

}  // namespace
