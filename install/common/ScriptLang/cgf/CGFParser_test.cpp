/*
 * Feeds whole sections to the parser and judges it by what they leave behind: values in variables,
 * recorded calls, logged messages, the count of live nodes and the step-by-step trace. Run
 * executes a section, after which Number and Kind look up a variable; a kind of kTokenVar means
 * that nothing was assigned. One test reads the parser generator's report instead, to hold the
 * grammar's conflicts at a known number. Node counts are checked after runs that succeed, fail or
 * are refused, because each parse has to free its own tree.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cgf/testsupport/CGFScriptTestSupport.h"

namespace cgftest {
namespace {

class CGFParserTest : public CGFScriptTest {};

struct SyntaxCase {
    const char* section;
    const char* message;
};

// Each section follows "ran = 1;": a syntax error anywhere means no statement runs.
const SyntaxCase kSyntaxErrors[] = {
    {"if (a < b < c) { x = 1; }", "syntax error, unexpected '<', expecting ')'"},
    {"if (((a < b))) { x = 1; }", "syntax error, unexpected '<'"},
    {"List;", "syntax error, unexpected ';', expecting '?'"},
    {"1 + 2;", "syntax error, unexpected ';', expecting '?'"},
    {"x = 1", "syntax error, unexpected $end, expecting ';'"},
    {"f(ref List);", "syntax error, unexpected IDENTIFIER, expecting VAR or NUMVAR or STRVAR"},
    {"f(ref 1);", "syntax error, unexpected NUMBER, expecting VAR or NUMVAR or STRVAR"},
    {"if (a && b && c) { x = 1; }", "syntax error, unexpected AND_OP, expecting ')'"},
    {"if (!a && b) { x = 1; }", "syntax error, unexpected AND_OP, expecting ')'"},
    {"f;", "syntax error, unexpected ';', expecting '('"},
    {"if (x) y = 1;", "syntax error, unexpected VAR, expecting '{'"},
    {"if (x) { }", "syntax error, unexpected '}'"},
    {"x==1;", "syntax error, unexpected '='"},
    {"x = \xc2\xa0 1;", "syntax error, unexpected $undefined"},
    {"x = \"open", "syntax error, unexpected $end"},
};

// Several cases pin limits of the grammar: comparisons and && do not chain, and a block needs
// braces with at least one statement inside. x==1; fails for a reason in the scanner: without a
// blank after it, == arrives as two '=' tokens, and the second is unexpected.
TEST_F(CGFParserTest, ASyntaxErrorLogsOneMessageAndRunsNothing) {
    for (const SyntaxCase& c : kSyntaxErrors) {
        SCOPED_TRACE(c.section);
        // Adding both again for each case clears what an earlier one may have left, so the kind
        // checks below speak for this section alone.
        driver_.AddVariable("ran");
        driver_.AddVariable("x");
        Run(std::string("ran = 1; ") + c.section);
        std::vector<std::string> messages = Messages();
        ASSERT_FALSE(messages.empty());
        // The open literal logs a message from the scanner before the parser's own, so the
        // parser's is looked for at the end.
        EXPECT_EQ(messages.back(), c.message);
        // Only a scanner message may come before the parser's.
        EXPECT_LE(messages.size(), 2u);
        EXPECT_EQ(Kind("ran"), kTokenVar);
        EXPECT_EQ(Kind("x"), kTokenVar);
        EXPECT_EQ(driver_.GetNodeCount(), 0u);
    }
}

// The grammar asks for at least one statement, so an empty section is an error with a message and
// not a silent success.
TEST_F(CGFParserTest, AnEmptySectionIsASyntaxError) {
    Run("");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"syntax error, unexpected $end"}));
}

// Unlike the errors above, this one comes after a complete list. The parser first reduces the list
// to cgfSection, as the trace of a similar section below shows, and refuses the bracket only then,
// so x keeps its value although an error is logged.
TEST_F(CGFParserTest, AStrayTokenAfterCompleteStatementsRunsThemFirst) {
    Run("x = 1; return; }");
    EXPECT_EQ(Number("x"), 1);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"syntax error, unexpected '}', expecting $end"}));
}

TEST_F(CGFParserTest, ATreeDeeperThan1000LevelsIsNotRun) {
    Run("x = " + std::string(1001, '-') + "1;");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Section nested deeper than 1000 levels; it is not run."}));
    // The section did parse, and the scanner entered x, but the tree is refused as a whole before
    // its first statement.
    EXPECT_EQ(Kind("x"), kTokenVar);
    EXPECT_EQ(driver_.GetNodeCount(), 0u);

    // The assignment and the number leaf are two of the 1000 levels.
    Run("x = " + std::string(998, '-') + "1;");
    EXPECT_TRUE(Messages().empty());
    // 998 signs are an even number and cancel out, so the deepest tree that is allowed also gives
    // a result that can be checked.
    EXPECT_EQ(Number("x"), 1);

    // Shows that the limit counts nested statements as well as nested expressions: the innermost
    // assignment lies below a thousand ifs.
    std::string nested;
    for (int level = 0; level < 1000; ++level) {
        nested += "if (1) { ";
    }
    nested += "y = 1;" + std::string(1000, '}');
    Run(nested);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Section nested deeper than 1000 levels; it is not run."}));
    EXPECT_EQ(Kind("y"), kTokenVar);
}

TEST_F(CGFParserTest, GrammarHasOnlyTheTwelveIdentifierConflicts) {
    std::ifstream report(CGF_PARSER_REPORT);
    ASSERT_TRUE(report) << CGF_PARSER_REPORT;
    // One such line may name both kinds of conflict, so the counts are picked out one by one. For
    // example, "State 7 conflicts: 1 shift/reduce, 2 reduce/reduce" adds 1 to the first total and
    // 2 to the second.
    const std::regex conflicts("^State [0-9]+ conflicts: (.*)$");
    const std::regex count("([0-9]+) (shift|reduce)/reduce");
    int shiftReduce = 0;
    int reduceReduce = 0;
    std::string line;
    while (std::getline(report, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, conflicts)) {
            continue;
        }
        // Needs a name of its own, because the iterators point into the string for as long as the
        // loop runs.
        const std::string counts = match[1];
        for (std::sregex_iterator it(counts.begin(), counts.end(), count), end; it != end; ++it) {
            ((*it)[2] == "shift" ? shiftReduce : reduceReduce) += std::stoi((*it)[1]);
        }
    }
    // Bison settles a conflict by fixed rules and still builds the parser, so a new one could
    // change how scripts are read. Both totals are therefore exact.
    EXPECT_EQ(shiftReduce, 0);
    EXPECT_EQ(reduceReduce, 12);
}

// ---- Trees ----

TEST_F(CGFParserTest, OperatorsGroupByPrecedence) {
    // The operands are picked so that most wrong groupings show. 1 + 2 & 4 is 3 & 4 = 0, where
    // taking & first would give 1. 6 | 1 & 3 is 7 & 3 = 3, while the rules of C would give 7. 2 -
    // 3 + 1 is 0 from the left and -2 from the right.
    struct {
        const char* expression;
        int value;
    } cases[] = {
        {"-2 * 3", -6},    {"2 - 3 + 1", 0},    {"1 + 2 & 4", 0}, {"6 | 1 & 3", 3},
        {"2 + 3 * 4", 14}, {"(2 + 3) * 4", 20}, {"8 / 2 / 2", 2}, {"- -5", 5},
        {"1 + 2 < 4", 1},  {"3 > 2 && 1", 1},   {"!(1)", 0},      {"10 - 2 - 3", 5},
    };
    for (const auto& c : cases) {
        Run(std::string("r = ") + c.expression + ";");
        EXPECT_EQ(Number("r"), c.value) << c.expression;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CGFParserTest, ACallHoldsOneArgumentDirectlyAndMoreInAList) {
    // Statement lists and argument lists keep their source order.
    Run("f(1); f(1, \"b\", 3); f(); f(, 7);");
    // Numbers are recorded as text. f() passes no argument at all, whereas the gap before the
    // comma in f(, 7) counts as an argument with empty text.
    const std::vector<std::vector<CStdStr>> expected = {{"1"}, {"1", "b", "3"}, {}, {"", "7"}};
    EXPECT_EQ(TheCalls().arguments, expected);
}

TEST_F(CGFParserTest, EveryParseFreesTheNodesItMade) {
    // The inner section is parsed and freed a hundred times while the outer tree is still running.
    // If the end of a parse freed all nodes and not just its own, the loop would lose its tree
    // after the first turn.
    TheCalls().section = {"inner = inner + 1;"};
    Run("inner = 0; i = 0; while (i < 100) { RunSection(); i = i + 1; }");
    EXPECT_EQ(Number("inner"), 100);
    EXPECT_EQ(Number("i"), 100);
    EXPECT_EQ(driver_.GetNodeCount(), 0u);

    // keep changes nothing: the nodes go when their parse ends.
    driver_.Parse({"k = 1;"}, true);
    EXPECT_EQ(driver_.GetNodeCount(), 0u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CGFParserTest, ASectionRunFromAStatementLeavesTheRunningSectionsInputIntact) {
    // The inner section goes through the same driver while the outer one is unfinished. The outer
    // parse must afterwards still report its own stray bracket, which it can do only if its state
    // came through the inner run.
    TheCalls().section = {"inner = 1;"};
    Run("RunSection(); }");
    EXPECT_EQ(Number("inner"), 1);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"syntax error, unexpected '}', expecting $end"}));
    EXPECT_EQ(driver_.GetScanText(), "");
}

// The return sits inside an if, a while and another if, and has to leave them all. i stops at 5
// and after gets no value.
TEST_F(CGFParserTest, ReturnEndsTheWholeSection) {
    Run("i = 0; if (1) { while (1) { i = i + 1; if (i == 5) { return; } } } after = 1;");
    EXPECT_EQ(Number("i"), 5);
    EXPECT_EQ(Kind("after"), kTokenVar);
}

// The turns are counted over the whole section and not per loop. The first loop uses up all 1000,
// the section goes on to j = 0, and the second loop then gets no turn.
TEST_F(CGFParserTest, ALoopTurnLimitEndsEveryLoopOfTheSection) {
    driver_.SetLoopTurnLimit(1000);
    Run("i = 0; while (1) { i = i + 1; } j = 0; while (1) { j = j + 1; }");
    EXPECT_EQ(Number("i"), 1000);
    EXPECT_EQ(Number("j"), 0);
    // The count starts anew with the next section.
    Run("k = 0; while (k < 5) { k = k + 1; }");
    EXPECT_EQ(Number("k"), 5);
}

// ---- Trace ----

std::string Trace(CGFControl& driver, const char* section) {
    std::ostringstream stream;
    driver.SetDebugStream(&stream);
    driver.SetDebugLevel(1);
    driver.Parse({section}, false);
    // Has to happen before the return: the driver was given the address of a local stream, and at
    // level 0 nothing is written to it.
    driver.SetDebugLevel(0);
    // The grammar's line numbers follow its source.
    return std::regex_replace(stream.str(), std::regex("\\(line [0-9]+\\)"), "(line L)");
}

TEST_F(CGFParserTest, TheTraceShowsEveryStepOfTheParse) {
    // States and rules are numbered by the generated tables, so a change to the grammar can alter
    // this text. After RETURN ';' the parser reduces without reading on, but it needs the next
    // token to know that the list has ended.
    const std::string expected =
        "Starting parse\n"
        "Entering state 0\n"
        "Reading a token: Next token is token RETURN (1.0: )\n"
        "Shifting token RETURN (1.0: )\n"
        "Entering state 10\n"
        "Reading a token: Next token is token ';' (1.0: )\n"
        "Shifting token ';' (1.0: )\n"
        "Entering state 27\n"
        "Reducing stack by rule 9 (line L), RETURN ';' -> statement\n"
        "Stack now 0\n"
        "Entering state 16\n"
        "Reducing stack by rule 2 (line L), statement -> stmt_list\n"
        "Stack now 0\n"
        "Entering state 15\n"
        "Reading a token: Now at end of input.\n"
        "Reducing stack by rule 1 (line L), stmt_list -> cgfSection\n"
        "Stack now 0\n"
        "Entering state 14\n"
        "Now at end of input.\n"
        "Shifting token $end (1.0: )\n"
        "Entering state 36\n"
        "Cleanup: popping token $end (1.0: )\n"
        "Cleanup: popping nterm cgfSection (1.0: )\n";
    EXPECT_EQ(Trace(driver_, "return;"), expected);
}

TEST_F(CGFParserTest, TheTraceOfASyntaxErrorShowsTheRecovery) {
    const std::string trace = Trace(driver_, "return; }");
    const std::string tail =
        "Reading a token: Next token is token '}' (1.0: )\n"
        "Reducing stack by rule 1 (line L), stmt_list -> cgfSection\n"
        "Stack now 0\n"
        "Entering state 14\n"
        "Next token is token '}' (1.0: )\n"
        "Error: popping nterm cgfSection (1.0: )\n"
        "Stack now 0\n"
        "Cleanup: discarding lookahead token '}' (1.0: )\n";
    // Guards the subtraction below, which would wrap around for a trace shorter than the tail and
    // make substr throw.
    ASSERT_GE(trace.size(), tail.size());
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail) << trace;
}

// The name must appear both when the byte is read and when it is discarded, since the trace writes
// the token in two places.
TEST_F(CGFParserTest, TheTraceNamesAnUnknownByteUndefined) {
    const std::string trace = Trace(driver_, "\xc2");
    EXPECT_NE(trace.find("Reading a token: Next token is token $undefined (1.0: )\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("Cleanup: discarding lookahead token $undefined (1.0: )\n"),
              std::string::npos)
        << trace;
}

TEST_F(CGFParserTest, WithoutADebugLevelNothingIsTraced) {
    std::ostringstream stream;
    // A stream alone is not enough: the level is still 0, as in a new driver, so the parse must
    // leave the stream empty.
    driver_.SetDebugStream(&stream);
    Run("x = 1;");
    EXPECT_EQ(stream.str(), "");
}

}  // namespace
}  // namespace cgftest
