/*
 * Fixes the behaviour of CifExtReq from the inside out: single comparisons first, then the kind
 * and form of statements, their sequence, and last whole evaluations with result, message and
 * labels. Most tests loop over a local table of cases and print the case on failure. The captured
 * debug log is part of what is checked, so changed log wording breaks tests here even when the
 * results stay the same.
 */
#include "script/CifExtReq.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/SystemTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing of its own; LogLines and ClearLog are inherited from the base fixture.
class CifExtReqTest : public systemtest::SystemTest {};

// Copies into std::string for the matchers. The result of AddLabels can be dropped, because the
// list starts empty and stays so when there are no labels.
std::vector<std::string> Labels(const CifExtReq& extReq) {
    std::vector<CStdStr> labels;
    extReq.AddLabels(labels);
    return {labels.begin(), labels.end()};
}

// As in Labels the bool is dropped: an empty string already says that there is no message.
std::string Message(const CifExtReq& extReq) {
    CStdStr message;
    extReq.GetMessage(message);
    return message;
}

// ---- compareTokens ----

struct CompareCase {
    // The operands and the operator field go to compareTokens in this order, as tokens 0 to 2.
    const char* a;
    const char* op;
    const char* b;
    bool expected;
};

// Every operator here is a known one, because the test below expects an empty log. An unknown type
// such as XYZ may appear, since it is refused without a log line.
const CompareCase kCompareCases[] = {
    // Numbers compare as decimal integers.
    {"007", "EQ:NUM", "7", true},
    {"8", "GT:NUM", "10", false},
    {"-3", "LT:NUM", "2", true},
    {"abc", "EQ:NUM", "0", true},
    {"5", "NE:NUM", "", false},
    {"", "EQ:NUM", "", false},
    {"5", "GTE:num", "5", true},
    // Versions compare part by part as numbers; a longer version is the greater one.
    {"1.2", "LT:VER", "1.10", true},
    {"1.0", "EQ:VER", "1.0.0", false},
    {"1.0", "NE:VER", "1.0.0", true},
    {"1.0", "LT:VER", "1.0.0", true},
    {"5.1.2600", "GTE:VER", "5.2", false},
    {"5.2", "GTE:VER", "5.1.2600", true},
    {"5.1", "LTE:VER", "5.1", true},
    {"", "LT:VER", "1", false},
    // Texts compare ignoring case; double quotes around the second operand are removed.
    {"abc", "EQ", "\"ABC\"", true},
    {"abc", "EQ:STR", "ABD", false},
    {"abc", "NE", "ABC", false},
    {"abc", "LT", "abd", true},
    {"b", "GTE", "A", true},
    {"", "EQ", "\"\"", true},
    // Lists answer HAS only.
    {"a|b|c", "HAS:LST", "B", true},
    {"a|b|c", "HAS:LST", "d", false},
    {"a|b|c", "HAS:LST", "\"b\"", false},
    {"a|b|c", "EQ:LST", "a|b|c", false},
    {"a|b|c", "HAS", "b", false},
    {"7", "HAS:NUM", "7", false},
    // Keywords in any case, white space around them ignored.
    {"7", " eq : num ", "7", true},
    // A type outside the four makes every operator false.
    {"a", "EQ:XYZ", "a", false},
    // An operator field of three pieces compares as text.
    {"a", "EQ:NUM:x", "A", true},
};

TEST_F(CifExtReqTest, CompareTokensByOperatorAndType) {
    for (const CompareCase& c : kCompareCases) {
        // EXPECT rather than ASSERT lets the loop go on, so one run shows all failing rows.
        EXPECT_EQ(CifExtReq::compareTokens({c.a, c.op, c.b}), c.expected)
            << c.a << " " << c.op << " " << c.b;
    }
    // Checked once after the loop: not one of the rows may have logged anything, the false ones
    // included.
    EXPECT_THAT(LogLines(), IsEmpty());
}

// The unknown operator is the one refusal that is logged. With an empty operator field the name in
// the line is empty too, so the second line ends in a space.
TEST_F(CifExtReqTest, AnUnknownOperatorComparesFalseWithALogLine) {
    EXPECT_FALSE(CifExtReq::compareTokens({"a", "LIKE", "a"}));
    EXPECT_FALSE(CifExtReq::compareTokens({"a", "", "a"}));
    EXPECT_THAT(LogLines(),
                ElementsAre("CifExtReq::compareTokens: invalid comparison operator LIKE",
                            "CifExtReq::compareTokens: invalid comparison operator "));
}

// ---- classification and validity ----

TEST_F(CifExtReqTest, ClassifiesStatements) {
    // The cases cover the borders between the kinds: one field against two, an empty fourth field
    // against a filled one, and the error keyword as a whole word, in any case and after leading
    // white space.
    const struct {
        const char* statement;
        int kind;
    } cases[] = {
        {"abc", CifExtReq::kInvalid},
        {"", CifExtReq::kInvalid},
        {"a,EQ", CifExtReq::kAlternative},
        {"a,EQ,b", CifExtReq::kAlternative},
        {"a,EQ,b,,LABEL", CifExtReq::kAlternative},
        {"a,EQ,b,msg", CifExtReq::kRequirement},
        {"a,EQ,b,msg:true,LABEL", CifExtReq::kRequirement},
        {"  error:message", CifExtReq::kError},
        {"ERROR", CifExtReq::kError},
        {"Error:a,b", CifExtReq::kError},
        {"Errors:a", CifExtReq::kInvalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CifExtReq::classifyStatement(c.statement), c.kind) << c.statement;
    }
}

TEST_F(CifExtReqTest, EachFormErrorHasItsMessage) {
    // Each statement breaks just one rule, as exactly one log line is expected. The last one is
    // well formed and fails only because an alternative cannot stand at the end.
    const struct {
        const char* statement;
        const char* message;
    } cases[] = {
        {"abc", "The statement is invalid."},
        {"Error:first, second", "The statement has a wrong number of parameters."},
        {"a,EQ,b,msg,LABEL,extra", "The statement has a wrong number of parameters."},
        {"a,LIKE,b,msg", "The NON ERROR-statement contains an invalid comparison operator."},
        {"a,,b,msg", "The NON ERROR-statement contains an invalid comparison operator."},
        {"a,EQ:FLOAT,b,msg", "The NON ERROR-statement contains an invalid comparison type."},
        {"a,EQ,b,msg:maybe", "The NON ERROR-statement contains an invalid error type."},
        {"a,EQ,b", "The statement is not in a valid sequence."},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so lines of the case before would otherwise be counted
        // here.
        ClearLog();
        EXPECT_FALSE(CifExtReq({c.statement}).isValid()) << c.statement;
        // The statement is expected in the log exactly as passed in, commas and spaces included.
        EXPECT_THAT(LogLines(), ElementsAre(std::string("CifExtReq::isValid: ") + c.message +
                                            " ## " + c.statement + " ##"))
            << c.statement;
    }
}

TEST_F(CifExtReqTest, SequencesOfKinds) {
    const struct {
        std::vector<CStdStr> statements;
        // The statements expected to be reported, in list order; empty means that the whole list
        // is valid.
        std::vector<std::string> badStatements;
    } cases[] = {
        {{}, {}},
        {{"Error:only"}, {}},
        {{"a,EQ,b,msg"}, {}},
        {{"a,EQ,b", "c,EQ,d", "Error:none"}, {}},
        // Extra pieces of the operator and message fields are not examined.
        {{"a,EQ:NUM:x,b,msg:true:x"}, {}},
        {{"Error:one", "Error:two"}, {"Error:one"}},
        {{"a,EQ,b,msg", "Error:x"}, {"a,EQ,b,msg"}},
        {{"a,EQ,b", "c,EQ,d,msg"}, {"a,EQ,b"}},
        {{"a,EQ,b", "Error:x", "c,EQ,d"}, {"c,EQ,d"}},
    };
    for (const auto& c : cases) {
        ClearLog();
        // The expected verdict is derived from the list of bad statements, so the two cannot
        // disagree within a case.
        EXPECT_EQ(CifExtReq(c.statements).isValid(), c.badStatements.empty());
        std::vector<std::string> expected;
        for (const std::string& statement : c.badStatements) {
            expected.push_back("CifExtReq::isValid: The statement is not in a valid sequence. ## " +
                               statement + " ##");
        }
        // Compares the complete log, so an additional line for a good statement fails the case as
        // well.
        EXPECT_EQ(LogLines(), expected);
    }
}

// ---- evaluation ----

const std::vector<CStdStr> kWorkedExample = {
    "x64,EQ,x64,This component needs a 64-bit Windows:true",
    "5.1.2600,GTE:VER,5.2",
    "TRUE,EQ,TRUE,,LEGACY_PORT",
    "Error:Windows 2003 or the legacy port is needed:true",
};

// Trace: statement 0 holds; statement 1 fails, as 5.1.2600 is below 5.2 in the second part;
// statement 2 holds and sets its label. The closing error at 3 is the last statement, so the walk
// ends with 0. The failed alternative leaves neither message nor log line.
TEST_F(CifExtReqTest, TheWorkedExampleIsSatisfiedAndSetsItsLabel) {
    CifExtReq extReq(kWorkedExample);
    EXPECT_TRUE(extReq.isValid());
    EXPECT_EQ(extReq.IsExtReqSatisfied(), 0);
    EXPECT_THAT(Labels(extReq), ElementsAre("LEGACY_PORT"));
    CStdStr message;
    EXPECT_FALSE(extReq.GetMessage(message));
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(CifExtReqTest, TheWorkedExampleFailsAtItsErrorStatementWhenNoAlternativeHolds) {
    std::vector<CStdStr> statements = kWorkedExample;
    // Now neither alternative holds, so the walk reaches the error statement, whose "true" makes
    // the result -2.
    statements[2] = "TRUE,EQ,FALSE,,LEGACY_PORT";
    CifExtReq extReq(statements);
    EXPECT_TRUE(extReq.isValid());
    EXPECT_EQ(extReq.IsExtReqSatisfied(), -2);
    EXPECT_EQ(Message(extReq), "Windows 2003 or the legacy port is needed");
    EXPECT_THAT(Labels(extReq), IsEmpty());
    EXPECT_THAT(LogLines(), ElementsAre("CifExtReq::IsExtReqSatisfied: Windows 2003 or the legacy "
                                        "port is needed"));
}

// The log line names evaluateStatTokens and not IsExtReqSatisfied, because a requirement reports
// its own message. The alternatives behind it are not reached, so theirs does not appear.
TEST_F(CifExtReqTest, TheWorkedExampleStopsAtAFailingRequirement) {
    std::vector<CStdStr> statements = kWorkedExample;
    statements[0] = "x86,EQ,x64,This component needs a 64-bit Windows:true";
    CifExtReq extReq(statements);
    EXPECT_EQ(extReq.IsExtReqSatisfied(), -2);
    EXPECT_EQ(Message(extReq), "This component needs a 64-bit Windows");
    EXPECT_THAT(LogLines(), ElementsAre("CifExtReq::evaluateStatTokens: This component needs a "
                                        "64-bit Windows"));
}

TEST_F(CifExtReqTest, ResultsAndMessagesOfSmallSets) {
    // A result of -1 or -2 depends on the error type alone; "Error:" shows a failure without any
    // message.
    const struct {
        std::vector<CStdStr> statements;
        int result;
        std::string message;
    } cases[] = {
        {{}, 0, ""},
        {{"Error:Not supported"}, -1, "Not supported"},
        {{"Error:Not supported:TRUE"}, -2, "Not supported"},
        {{"Error:Not supported:false"}, -1, "Not supported"},
        {{"Error:"}, -1, ""},
        // A message without an error type is not for the user.
        {{"1,EQ:NUM,2,Versions differ"}, -1, "Versions differ"},
        // A comma is written escaped.
        {{"1,EQ:NUM,2,One\\, two:true"}, -2, "One, two"},
        {{"1,EQ:NUM,1,Never shown:true"}, 0, ""},
        // The group of alternatives is satisfied by any one; evaluation goes on behind it.
        {{"a,EQ,b", "c,EQ,c", "Error:group one", "x,EQ,y,later:true"}, -2, "later"},
    };
    for (const auto& c : cases) {
        // A new object for each case, since the message of an earlier evaluation would remain.
        CifExtReq extReq(c.statements);
        EXPECT_EQ(extReq.IsExtReqSatisfied(), c.result) << ::testing::PrintToString(c.statements);
        EXPECT_EQ(Message(extReq), c.message) << ::testing::PrintToString(c.statements);
    }
}

// FIRST holds at 0, so the walk jumps over SECOND, which would hold too, and the error at 2. It
// goes on at 3, where THIRD is set.
TEST_F(CifExtReqTest, LabelsOfSkippedAlternativesAreNotSet) {
    CifExtReq extReq({"a,EQ,a,,FIRST", "b,EQ,b,,SECOND", "Error:none", "c,EQ,c,,THIRD"});
    // The last statement is an alternative without its error statement; evaluation does not mind.
    EXPECT_EQ(extReq.IsExtReqSatisfied(), 0);
    EXPECT_THAT(Labels(extReq), ElementsAre("FIRST", "THIRD"));
}

TEST_F(CifExtReqTest, LabelsAndMessageAccumulateOverEvaluations) {
    CifExtReq extReq({"a,EQ,a,,FIRST", "Error:none"});
    // Filled beforehand to show both halves of the contract: false leaves the list alone, and true
    // appends behind what is there.
    std::vector<CStdStr> labels{"KEPT"};
    EXPECT_FALSE(extReq.AddLabels(labels));
    EXPECT_THAT(labels, ElementsAre("KEPT"));

    EXPECT_EQ(extReq.IsExtReqSatisfied(), 0);
    // The second evaluation records the label again, which gives the double FIRST below.
    EXPECT_EQ(extReq.IsExtReqSatisfied(), 0);
    EXPECT_TRUE(extReq.AddLabels(labels));
    EXPECT_THAT(labels, ElementsAre("KEPT", "FIRST", "FIRST"));
}

// Calls the method directly on an object without statements, as it works on the fields passed in
// and needs no list.
TEST_F(CifExtReqTest, EvaluateStatTokensTrimsItsFields) {
    CifExtReq extReq;
    EXPECT_EQ(extReq.evaluateStatTokens({" 7 ", " EQ:NUM ", " 007", "", "  SEVEN  "}), 0);
    // Only four fields: the missing label counts as empty. 1 is not greater than 2, and the padded
    // "True" still selects -2.
    EXPECT_EQ(extReq.evaluateStatTokens({"1", "GT:NUM", "2", "  too old :  True  "}), -2);
    EXPECT_EQ(Message(extReq), "too old");
    EXPECT_THAT(Labels(extReq), ElementsAre("SEVEN"));
}

}  // namespace
