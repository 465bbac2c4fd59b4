#include "functions/StringFunctions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "functions/ScriptAppFncts.h"
#include "functions/testsupport/FunctionTest.h"
#include "functions/testsupport/TestScriptHost.h"

namespace functiontest {
namespace {

class StringFunctionsTest : public FunctionTest {
  protected:
    // Calls StrFormat's handler with the arguments; its result, the output in text.
    static int Format(std::vector<CStdStr> args, CStdStr& text) {
        for (const scriptfunctions::FunctionEntry& entry : ScriptAppFnctsTable()) {
            if (CStdStr(entry.spec->name) == "StrFormat") {
                args.push_back("out");
                std::map<CStdStr, CStdStr> outArgs;
                const int result = entry.handler(args, outArgs);
                text = outArgs["out"];
                return result;
            }
        }
        ADD_FAILURE() << "no StrFormat";
        return -1;
    }

    TestScriptHost host_;
};

// ---- StrFormat ----

struct FormatCase {
    const char* arguments;  // before the output
    const char* result;
};

const FormatCase kFormats[] = {
    {"\"a=%s, b=%-4s|\", \"1\", \"2\"", "a=1, b=2   |"},
    {"\"%s and %s\", \"x\", \"y\"", "x and y"},
    // Without values the format stays, conversions and all.
    {"\"%s and %d%%\"", "%s and %d%%"},
    // Precision and width.
    {"\"[%.2s][%5s]\", \"abcdef\", \"ab\"", "[ab][   ab]"},
    // Other conversions are copied as written; each piece still takes its value.
    {"\"%d %n %x\", \"1\", \"2\", \"3\"", "%d %n %x"},
    // Pieces without a value are dropped; values without a piece ignored.
    {"\"%s-%s-%s\", \"1\"", "1-"},
    {"\"%s\", \"1\", \"2\", \"3\"", "1"},
    {"\"no conversion\", \"1\"", "no conversion"},
    // The cut splits "%%": each "%" piece stays as written.
    {"\"%s%%\", \"1\", \"2\", \"3\"", "1%%"},
    {"\"\", \"1\"", ""},
};

TEST_F(StringFunctionsTest, StrFormatFillsEachPieceWithItsValue) {
    for (const FormatCase& c : kFormats) {
        Run(std::string("r = -5; r = StrFormat(") + c.arguments + ", ref v);");
        EXPECT_EQ(Number("r"), 0) << c.arguments;
        EXPECT_EQ(Text("v"), c.result) << c.arguments;
    }
    EXPECT_TRUE(TakeLines().empty());
    Run("r = StrFormat(\"x\");");
    EXPECT_EQ(Number("r"), 87);
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{{"ScriptAppFncts.cpp", "StrFormat", "Number of arguments is incorrect"}}));
}

TEST_F(StringFunctionsTest, StrFormatTakesFormatsOfAnyShape) {
    const CStdStr percents(10000, '%');
    std::vector<CStdStr> values(20000, "v");
    values.insert(values.begin(), percents);
    CStdStr text;
    EXPECT_EQ(Format(values, text), 0);
    EXPECT_EQ(text, percents);

    const CStdStr big(1 << 20, 'b');
    EXPECT_EQ(Format({"<%s>", big}, text), 0);
    EXPECT_EQ(text, "<" + big + ">");
    EXPECT_EQ(Format({"%99999999999999999999s|%*s|%.99999999999s", "a", "b", "c"}, text), 0);
    EXPECT_EQ(text.substr(text.size() - 2), "|c");
}

// ---- Case and parts ----

struct VariableCase {
    const char* call;
    const char* value;  // of the variable V afterwards
};

const VariableCase kVariables[] = {
    {"StrToUpper(\"abc Def\", \"V\")", "ABC DEF"},
    {"StrToLower(\"ABC dEF\", \"V\")", "abc def"},
    {"StrLeft(\"a.b.c\", \".\", \"V\")", "a"},
    {"StrRight(\"a.b.c\", \".\", \"V\")", "b.c"},
    // A separator that does not occur: the whole text.
    {"StrLeft(\"a.b.c\", \"|\", \"V\")", "a.b.c"},
    {"StrRight(\"a.b.c\", \"|\", \"V\")", "a.b.c"},
    // An empty separator is found at the start.
    {"StrLeft(\"abc\", \"\", \"V\")", ""},
    {"StrRight(\"abc\", \"\", \"V\")", "bc"},
    {"StrRight(\"\", \"\", \"V\")", ""},
    // Only the separator's first character is skipped.
    {"StrRight(\"key::value\", \"::\", \"V\")", ":value"},
    {"StrLeft(\"key::value\", \"::\", \"V\")", "key"},
};

TEST_F(StringFunctionsTest, CaseAndPartFunctionsWriteTheProgramVariableNotTheOutput) {
    for (const VariableCase& c : kVariables) {
        host_.variables.clear();
        Run(std::string("V = \"script\"; r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        EXPECT_EQ(host_.variables["V"], c.value) << c.call;
        // The script's own variable is no output of these functions.
        EXPECT_EQ(Text("V"), "script") << c.call;
    }
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(StringFunctionsTest, CaseAndPartFunctionsCheckTheirCounts) {
    for (const char* call : {"StrToUpper(\"a\")", "StrToLower(\"a\", \"V\", \"W\")",
                             "StrLeft(\"a\", \"V\")", "StrRight(\"a\", \".\", \"V\", \"W\")"}) {
        Run(std::string("r = ") + call + ";");
        EXPECT_EQ(Number("r"), 87) << call;
        const ScriptLines lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u) << call;
        EXPECT_EQ(lines[0].message, "ERROR - Number of parameters passed is invalid.") << call;
    }
    EXPECT_TRUE(host_.variables.empty());
}

}  // namespace
}  // namespace functiontest
