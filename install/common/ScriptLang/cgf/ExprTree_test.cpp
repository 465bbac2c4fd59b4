/*
 * Runs short CGF scripts through the fixture's driver and checks what they leave behind: variable
 * values, logged messages, call lines and the arguments that handlers received. Two tables pair an
 * expression with its outcome, and a loop assigns each one to r and compares. The tests of calls
 * prepare outputs or a secret test first, then run a section and read the records. Variables keep
 * their values from one Run to the next within a test, which the ref tests rely on.
 */
#include "cgf/ExprTree.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cgf/testsupport/CGFScriptTestSupport.h"
#include "core/DebugLog.h"

namespace cgftest {
namespace {

class ExprTreeTest : public CGFScriptTest {};

struct ValueCase {
    const char* expression;
    int value;
    const char* message;  // "" for none
};

// Division cuts toward zero (-7 / 2 is -3), and arithmetic wraps at 32 bits (65536 * 65536 is 0).
// Addition binds tighter than &, so 1 + 2 & 4 is 3 & 4, which is 0. The row 6 | 1 & 3 works from
// the left, 7 & 3 giving 3, where C would give 7. Text order ignores case first: "a" < "B" holds
// although the byte of a (97) is above that of B (66). On a tie the lower-case text comes first,
// as in "abc" < "ABC".
const ValueCase kValues[] = {
    {"7 / -2", -3, ""},
    {"-7 / 2", -3, ""},
    {"5 / 0", 0, "Division has denominator zero. Result of current expression is zero."},
    {"1 + 2 & 4", 0, ""},
    {"6 | 1 & 3", 3, ""},
    {"2147483647 + 1", INT_MIN, ""},
    {"(0 - 2147483647 - 1) / -1", INT_MIN, ""},
    {"65536 * 65536", 0, ""},
    {"-(0 - 2147483647 - 1)", INT_MIN, ""},
    {"0x10 * 0x10", 256, ""},
    {"!0", 1, ""},
    {"!7", 0, ""},
    {"1 && 0", 0, ""},
    {"2 || 0", 1, ""},
    {"3 >= 3", 1, ""},
    {"3 <= 2", 0, ""},
    {"3 === 3", 1, ""},
    {"3 !== 3", 0, ""},
    {"\"abc\" == \"ABC\"", 1, ""},
    {"\"abc\" === \"ABC\"", 0, ""},
    {"\"abc\" != \"ABC\"", 0, ""},
    {"\"abc\" !== \"ABC\"", 1, ""},
    {"\"abc\" < \"abd\"", 1, ""},
    {"\"a\" < \"B\"", 1, ""},
    {"\"abc\" < \"ABC\"", 1, ""},
    {"\"10\" < \"9\"", 1, ""},
    {"\"b\" > \"A\"", 1, ""},
    {"\"a\" + \"b\"", 0,
     "Addition operator requires both expressions to be numeric. Result of current expression "
     "is zero."},
    {"\"a\" & \"b\"", 0,
     "bitwiseAND operator requires both expressions to be numeric. Result of current "
     "expression is zero."},
    {"\"a\" <= \"b\"", 0,
     "Relational '<=' operator requires both expressions to be numeric. Result of current "
     "expression is zero."},
    {"\"a\" && \"b\"", 0,
     "Logical AND operator requires both expressions to be numeric. Result of current "
     "expression is zero."},
    {"1 == \"1\"", 0,
     "Binary operation requires both expressions to be the same type: string or numeric. Result "
     "of current expression is zero."},
    {"nothing + 1", 0,
     "Binary operation requires both expressions to be the same type: string or numeric. Result "
     "of current expression is zero."},
    {"-\"a\"", 0,
     "Unary operation <-> requires a numeric expression. Result of current expression is zero."},
    {"!\"a\"", 0,
     "Unary operation <!> requires a numeric expression. Result of current expression is zero."},
};

TEST_F(ExprTreeTest, OperatorsComputeOn32BitNumbersAndTexts) {
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.expression);
        // Each row reuses r, and the message check below is exact, so Messages() has to give only
        // what the latest Run logged: the row after the division by zero expects none.
        Run(std::string("r = ") + c.expression + ";");
        EXPECT_EQ(Number("r"), c.value);
        const std::vector<std::string> messages = Messages();
        if (*c.message == '\0') {
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(ExprTreeTest, AVariableTakesTheKindOfWhatIsAssigned) {
    Run("a = \"x\"; b = a; c = 5; c = \"t\"; d = nothing; e = 1; e = d;");
    EXPECT_EQ(Text("b"), "x");
    EXPECT_EQ(Text("c"), "t");
    EXPECT_EQ(Kind("d"), kTokenVar);
    EXPECT_EQ(Kind("e"), kTokenVar);
}

// A text fails as a condition even if it reads "1", and so does a variable without value. -1
// passes, since the test is for other than 0, not above 0.
TEST_F(ExprTreeTest, OnlyANumberOtherThanZeroIsTrue) {
    struct {
        const char* condition;
        int branch;
    } cases[] = {{"TRUE", 2},    {"1", 1},     {"0", 2},       {"Zero()", 2},
                 {"Count()", 1}, {"\"1\"", 2}, {"nothing", 2}, {"-1", 1}};
    for (const auto& c : cases) {
        Run(std::string("if (") + c.condition + ") { r = 1; } else { r = 2; }");
        EXPECT_EQ(Number("r"), c.branch) << c.condition;
    }
    Run("w = 0; while (\"x\") { w = 1; }");
    EXPECT_EQ(Number("w"), 0);
}

TEST_F(ExprTreeTest, LogicalOperatorsEvaluateBothSides) {
    // The left sides alone settle both results (0 and 1), so only the count of 2 shows that the
    // right sides ran as well.
    Run("r = 0 && Count(); s = 1 || Count();");
    EXPECT_EQ(TheCalls().counted, 2);
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 1);
}

TEST_F(ExprTreeTest, AConditionalEvaluatesOnlyTheChosenSide) {
    Run("1 > 2 ? Count() : f(1);");
    EXPECT_EQ(TheCalls().counted, 0);
    EXPECT_EQ(TheCalls().arguments.size(), 1u);
    Run("\"x\" ? Count() : Zero();");
    EXPECT_EQ(TheCalls().counted, 0);
}

// ---- Calls ----

TEST_F(ExprTreeTest, ACallIsLoggedAndGivesItsCode) {
    UseScriptLog(true, 2);
    Run("X = 1; r = f(\"a\", 12, ref X);");
    const std::vector<std::string> lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    // The line shows the arguments as the handler received them: the text without its quotes, and
    // the ref argument as the name X rather than its value 1. The code after the equals sign is
    // also what r gets.
    EXPECT_EQ(lines[0], "<cgf>" + std::string(GetTimeString("%x %X")) + ": f(a, 12, X) = 87");
    EXPECT_EQ(Number("r"), 87);
    EXPECT_EQ(TheCalls().arguments.back(), (std::vector<CStdStr>{"a", "12", "X"}));
}

TEST_F(ExprTreeTest, ARefVariableTakesTheOutputUnderItsName) {
    Run("X = 1; Y = 2;");
    TheCalls().outputs = {{"X", "out"}};
    Run("f(ref X);");
    EXPECT_EQ(Text("X"), "out");

    // No output leaves the variable.
    TheCalls().outputs.clear();
    Run("f(ref Y);");
    EXPECT_EQ(Number("Y"), 2);
    EXPECT_TRUE(Messages().empty());

    // Two outputs for one ref argument: nothing is copied.
    TheCalls().outputs = {{"Y", "a"}, {"Z", "b"}};
    Run("f(1, ref Y);");
    // An output named Y was there to take, yet the counts differ (2 against 1), so Y keeps the
    // number it had.
    EXPECT_EQ(Number("Y"), 2);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "The number of output args for CGF Function <f> is <2> and number "
                              "of output args expected is <1>."}));
}

TEST_F(ExprTreeTest, EveryRefVariableIsFilledWhateverTheOrderOfTheNames) {
    // The handler's output map sorts its keys, so Abe comes before Zed although the call names Zed
    // first; pairing by position would put "a" into Zed.
    TheCalls().outputs = {{"Zed", "z"}, {"Abe", "a"}};
    Run("Zed = 0; Abe = 0; g(ref Zed, ref Abe);");
    EXPECT_EQ(Text("Zed"), "z");
    EXPECT_EQ(Text("Abe"), "a");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ExprTreeTest, ACallInALoopSeesTheCurrentValuesEveryTurn) {
    TheCalls().outputs = {{"Acc", "done"}};
    Run("i = 0; while (i < 3) { f(i, ref Acc); i = i + 1; }");
    ASSERT_EQ(TheCalls().arguments.size(), 3u);
    // On the third turn i is 2, and the ref argument is still passed as the name Acc, not as the
    // text that the earlier turns stored in it.
    EXPECT_EQ(TheCalls().arguments[2], (std::vector<CStdStr>{"2", "Acc"}));
    EXPECT_EQ(Text("Acc"), "done");
}

TEST_F(ExprTreeTest, ASecretArgumentIsHiddenInTheCallLine) {
    driver_.AddStringVar("Pass", "")->SetString(driver_.PoolSecretString("hunter2"));
    UseScriptLog(true, 2);
    Run("f(\"user\", Pass);");
    const std::vector<std::string> lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    // The mask has eight stars for a text of seven characters, so it does not give away the
    // length. The handler still gets the real text, as the next check shows.
    EXPECT_EQ(lines[0], "<cgf>" + std::string(GetTimeString("%x %X")) + ": f(user, ********) = 87");
    EXPECT_EQ(TheCalls().arguments.back(), (std::vector<CStdStr>{"user", "hunter2"}));
}

TEST_F(ExprTreeTest, AnArgumentTheSecretTestNamesIsMaskedInTheCallLineOnly) {
    driver_.SetSecretTest([](const CStdStr& argument) { return argument == "s3cret"; });
    UseScriptLog(true, 2);
    Run("f(\"s3cret\", \"s3cret!\", 4);");
    const std::vector<std::string> lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "<cgf>" + std::string(GetTimeString("%x %X")) + ": f(****, s3cret!, 4) = 87");
    EXPECT_EQ(TheCalls().arguments.back(), (std::vector<CStdStr>{"s3cret", "s3cret!", "4"}));
}

// A call may make its own argument secret (a text it puts into a password box): the call line
// asks the secret test once the call has run.
TEST_F(ExprTreeTest, TheCallLineAsksTheSecretTestOnceTheCallHasRun) {
    // Looks for the argument among the second arguments of the recorded calls. Before f has run
    // there is no record and the answer would be false, so a masked line proves that the question
    // comes after the call.
    driver_.SetSecretTest([](const CStdStr& argument) {
        for (const std::vector<CStdStr>& call : TheCalls().arguments) {
            if (call.size() > 1 && call[1] == argument) {
                return true;
            }
        }
        return false;
    });
    UseScriptLog(true, 2);
    Run("f(\"Pwd\", \"s3cret\");");
    const std::vector<std::string> lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "<cgf>" + std::string(GetTimeString("%x %X")) + ": f(Pwd, ****) = 87");
}

// ---- Texts and references ----

struct ReferenceCase {
    const char* expression;
    const char* reference;  // what reaches the resolver; "" when it is not called
    const char* message;
};

// An empty index, or -1 in the first place, is left out, so List[-1][2] becomes #:2:List, while *
// is kept as written. A * in the second place needs a number in the first, and a second index of
// -1 or a text is refused. A quoted text that begins with # goes through unchanged.
const ReferenceCase kReferences[] = {
    {"List", "#List", ""},
    {"List[1][2]", "#:1-2:List", ""},
    {"List[*][0]", "#:*-0:List", ""},
    {"List[][1]", "#:1:List", ""},
    {"List[1][*]", "#:1-*:List", ""},
    {"List[-1][2]", "#:2:List", ""},
    {"List[*][*]", "", "List[*][*] is not supported. Result of this expr is an empty string."},
    {"List[][*]", "", "List[][*] is not supported. Result of this expr is an empty string."},
    {"List[*][\"x\"]", "",
     "List[*] is not a valid format. Result of this expr is an empty string."},
    {"List[3][-1]", "", "List[3] is not a valid format. Result of this expr is an empty string."},
    {"\"#Ok\"", "#Ok", ""},
};

TEST_F(ExprTreeTest, AControlReferenceReachesTheResolverAsAReferenceText) {
    std::vector<CStdStr> seen;
    driver_.SetReferenceResolver([&seen](const CStdStr& reference) {
        seen.push_back(reference);
        return CStdStr("value of " + reference);
    });
    for (const ReferenceCase& c : kReferences) {
        SCOPED_TRACE(c.expression);
        seen.clear();
        Run(std::string("r = ") + c.expression + ";");
        const std::vector<std::string> messages = Messages();
        if (*c.reference != '\0') {
            EXPECT_EQ(seen, std::vector<CStdStr>{c.reference});
            EXPECT_EQ(Text("r"), std::string("value of ") + c.reference);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(Text("r"), "");
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(ExprTreeTest, WithoutAResolverAReferenceIsEmpty) {
    Run("r = \"#Nothing\"; s = Ok;");
    EXPECT_EQ(Text("r"), "");
    EXPECT_EQ(Text("s"), "");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  "#Nothing does not have a valid control name. Empty string is its result.",
                  "#Ok does not have a valid control name. Empty string is its result."}));
}

TEST_F(ExprTreeTest, APlainTextHasItsSystemVariablesReplaced) {
    // The name between the dollar signs is replaced by nothing and both signs go with it, so a and
    // b join to "ab".
    Run("r = \"a$NO_SUCH$b\"; s = \"plain\";");
    EXPECT_EQ(Text("r"), "ab");
    EXPECT_EQ(Text("s"), "plain");
}

TEST_F(ExprTreeTest, ALoopOfLiteralsKeepsThePoolAsItIs) {
    const char* loop =
        "i = 0; s = \"abc\"; while (i < %d) { if (s < \"abd\") { i = i + 1; } "
        "if (s === \"abc\") { t = \"x\"; } }";
    CStdStr section;
    section.Format(loop, 10);
    Run(section);
    // Measured after a complete run, so what the section adds once is already counted. The second
    // run makes 990 turns more, and a pool entry per evaluated literal would show as growth.
    const size_t size = driver_.GetPoolSize();
    section.Format(loop, 1000);
    Run(section);
    EXPECT_EQ(Number("i"), 1000);
    EXPECT_EQ(driver_.GetPoolSize(), size);
}

}  // namespace
}  // namespace cgftest
