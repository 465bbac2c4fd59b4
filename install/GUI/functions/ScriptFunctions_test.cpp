/*
 * Checks the registration tables, the refusal of wrong argument counts and the masking of password
 * texts, mostly by running short scripts and reading back their variables and log lines. kNames
 * drives the first three tests: its order is compared with the tables, its names with the symbol
 * table, and its other columns say which call is refused and what that must log and return. The
 * count tests set r to -5 before the call, so that a result of 0 proves the assignment ran. Their
 * loops collect the log after each run, so that an iteration judges only its own lines.
 */
#include "functions/ScriptFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "framework/controls/EditBox.h"
#include "functions/ScriptAppFncts.h"
#include "functions/ScriptEngineFncts.h"
#include "functions/ScriptFncts.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/AsciiText.h"
#include "platform/MessageBox.h"

namespace functiontest {
namespace {

// The count texts are compared whole with the logged message, so the "ERROR - " prefix and the
// closing period, which only some of them have, are part of what is checked.
constexpr char kA[] = "Number of parameters passed is invalid.";
constexpr char kB[] = "ERROR - Number of parameters passed is invalid.";
constexpr char kC[] = "Number of arguments is incorrect";
constexpr char kD[] = "ERROR - Number of arguments is incorrect";
constexpr char kW[] = "WriteToScript requires two parameters.";

// The source file that a log line names as its origin; it also tells which group a function
// belongs to.
constexpr char kEngine[] = "ScriptEngineFncts.cpp";
constexpr char kFncts[] = "ScriptFncts.cpp";
constexpr char kApp[] = "ScriptAppFncts.cpp";

// Arguments of a call with a count that the function refuses.
constexpr char kNone[] = "";
// For functions that accept an empty argument list, where only too many arguments can provoke the
// refusal.
constexpr char kEight[] = "1, 2, 3, 4, 5, 6, 7, 8";

// What one function must look like from outside: its registered spelling, the origin of its log
// lines and its answer to a wrong count.
struct NameCase {
    const char* name;
    const char* group;
    // Null for a function without a count check; the test of wrong counts skips such a row.
    const char* countText;
    // Usually 87, but RunSection gives 1 and WriteToScript 0, so a script can't recognize a
    // refusal by one common value.
    int wrongCountResult;
    const char* wrongCall;  // the arguments of a call with a wrong count
};

// Every function, in registration order.
const NameCase kNames[] = {
    {"IsPrinterBusy", kEngine, kB, 87, kNone},
    {"RunCIFDefinition", kEngine, kD, 87, kNone},
    {"FileExists", kEngine, kB, 87, kNone},
    {"ReadReg", kEngine, kB, 87, kNone},
    {"ReadIni", kEngine, kB, 87, kNone},
    {"FileVer", kEngine, kB, 87, kNone},
    {"RunProgram", kFncts, kC, 87, kNone},
    {"IsProcessActive", kFncts, kC, 87, kNone},
    {"IsServiceRunning", kFncts, kC, 87, kNone},
    {"IsWindowShown", kFncts, kC, 87, kNone},
    {"CheckMutex", kFncts, kC, 87, kNone},
    {"ReadEnv", kFncts, kC, 87, kNone},
    {"GetDefaultPrt", kFncts, kB, 87, kNone},
    {"GetModelItem", kFncts, kB, 87, kNone},
    {"IsAdmin", kFncts, kB, 87, kEight},
    {"IsDeviceConnected", kFncts, kB, 87, kNone},
    {"IsDriverInstalled", kFncts, kB, 87, kNone},
    {"IsModelInstalled", kFncts, kB, 87, kNone},
    {"IsSharedNameValid", kFncts, kB, 87, kNone},
    {"PrintTestPage", kFncts, kA, 87, kNone},
    {"SetDefaultPrt", kFncts, kB, 87, kNone},
    {"SetPrinterPort", kFncts, kB, 87, kNone},
    {"SharePrinter", kFncts, kB, 87, kNone},
    {"ValidateComputer", kFncts, kB, 87, kNone},
    {"RunSection", kFncts, kC, 1, kNone},
    {"ShowMessage", kFncts, kA, 87, kNone},
    {"CtrlSetData", kFncts, kA, 87, kNone},
    {"CtrlRefresh", kFncts, kA, 87, kNone},
    {"CtrlClear", kFncts, kA, 87, kNone},
    {"CtrlSetValue", kFncts, kA, 87, kNone},
    {"CtrlSetCaption", kFncts, kA, 87, kNone},
    {"CtrlSetStyle", kFncts, kA, 87, kNone},
    {"CtrlSetFocus", kFncts, kA, 87, kNone},
    {"CtrlGetSelectedItem", kFncts, kA, 87, kNone},
    {"CtrlGetSize", kFncts, kA, 87, kNone},
    {"CtrlSetMaxSize", kFncts, kA, 87, kNone},
    {"CtrlRemoveItem", kFncts, kA, 87, kNone},
    {"CtrlAddItem", kFncts, kA, 87, kNone},
    {"CtrlUpdateItem", kFncts, kA, 87, kNone},
    {"CtrlGetItemImageState", kFncts, kA, 87, kNone},
    {"CtrlSave", kFncts, kA, 87, kNone},
    {"CtrlLoad", kFncts, kA, 87, kNone},
    {"IsFNHWActive", kFncts, kA, 87, kEight},
    {"KillFNHW", kFncts, kA, 87, kEight},
    {"TreeAddItem", kFncts, kA, 87, kNone},
    {"TreeDeleteItem", kFncts, kA, 87, kNone},
    {"TreeSetItemText", kFncts, kA, 87, kNone},
    {"TreeGetItemText", kFncts, kA, 87, kNone},
    {"TreeSetItemWindow", kFncts, kA, 87, kNone},
    {"TreeGetItemWindow", kFncts, kA, 87, kNone},
    {"TreeSetItemAttrib", kFncts, kA, 87, kNone},
    {"TreeGetItemAttrib", kFncts, kA, 87, kNone},
    {"TreeSetItemDep", kFncts, kA, 87, kNone},
    {"TreeEnableItem", kFncts, kA, 87, kNone},
    {"TreeExpandItem", kFncts, kA, 87, kNone},
    {"TreeCheckItem", kFncts, kA, 87, kNone},
    {"TreeSelectItem", kFncts, kA, 87, kNone},
    {"TreeHideItem", kFncts, kA, 87, kNone},
    {"TreeReparentItem", kFncts, kA, 87, kNone},
    {"TreeToggleItems", kFncts, kA, 87, kNone},
    {"TreeGetItemByName", kFncts, kA, 87, kNone},
    {"TreeGetSelectedItem", kFncts, kA, 87, kNone},
    {"TreeIsItemChecked", kFncts, kA, 87, kNone},
    {"WindowResize", kFncts, kA, 87, kNone},
    {"WindowMove", kFncts, kA, 87, kNone},
    {"ExitApp", kApp, kB, 87, kEight},
    {"ChangeScript", kApp, nullptr, 0, kNone},
    {"MakePrinterName", kApp, kB, 87, kNone},
    {"MakeShareName", kApp, kB, 87, kNone},
    {"WindowChange", kApp, kA, 87, kNone},
    {"WindowShow", kApp, kA, 87, kNone},
    {"WindowEnable", kApp, kA, 87, kNone},
    {"RunCIFAction", kApp, kD, 87, kNone},
    {"StartEngine", kApp, kD, 87, kNone},
    {"FileCopy", kApp, kB, 87, kNone},
    {"RemoveFile", kApp, kB, 87, kNone},
    {"CreateDir", kApp, kB, 87, kNone},
    {"RemoveDir", kApp, kB, 87, kNone},
    {"AddReg", kApp, kB, 87, kNone},
    {"RemoveReg", kApp, kB, 87, kNone},
    {"RunLib", kApp, kB, 87, kNone},
    {"ComponentStartEngine", kApp, kB, 87, kEight},
    {"WriteToScript", kApp, kW, 0, kNone},
    {"ClearScript", kApp, kC, 87, kEight},
    {"StrFormat", kApp, kC, 87, kNone},
    {"SaveScript", kApp, kB, 87, kNone},
    {"ReadFromScript", kApp, kB, 87, kNone},
    {"ReadTextFile", kApp, kB, 87, kNone},
    {"TimerInit", kApp, kB, 87, kNone},
    {"TimerStart", kApp, kB, 87, kNone},
    {"TimerStop", kApp, kB, 87, kNone},
    {"StrToUpper", kApp, kB, 87, kNone},
    {"StrToLower", kApp, kB, 87, kNone},
    {"StrLeft", kApp, kB, 87, kNone},
    {"StrRight", kApp, kB, 87, kNone},
    {"ShowContextMenu", kApp, kA, 87, kNone},
    {"GoBack", kApp, kC, 87, kEight},
};

// Changes the case of a copy, one character at a time, with a function such as ::toupper.
std::string InCase(const char* name, int (*change)(int)) {
    std::string changed(name);
    for (char& c : changed) {
        // The C character functions take an int that must fit an unsigned char or be EOF; a
        // negative char passed directly would be undefined behaviour.
        c = static_cast<char>(change(static_cast<unsigned char>(c)));
    }
    return changed;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class ScriptFunctionsTest : public FunctionTest {};

// Compares names and order in one go, so a function that is added, moved or renamed in a table
// needs the same change in kNames and, if added, in the sizes below.
TEST_F(ScriptFunctionsTest, TheRegistrarsInsertEveryNameInTheOrderOfTheTables) {
    std::vector<std::string> inserted;
    // The tables are walked in the order of ScriptFunctionRegistrars: engine, general,
    // application.
    for (const auto& table :
         {ScriptEngineFnctsTable(), ScriptFnctsTable(), ScriptAppFnctsTable()}) {
        for (const scriptfunctions::FunctionEntry& entry : table) {
            inserted.push_back(entry.spec->name);
        }
    }
    std::vector<std::string> expected;
    for (const NameCase& c : kNames) {
        expected.push_back(c.name);
        // The second insert of the same name, which finds it present.
        if (std::string(c.name) == "CtrlGetItemImageState") {
            expected.push_back(c.name);
        }
    }
    EXPECT_EQ(inserted, expected);
    EXPECT_EQ(ScriptEngineFnctsTable().size(), 6u);
    // The 60 entries hold 59 different names, because CtrlGetItemImageState is listed twice; 6 +
    // 60 + 32 makes 98 inserts for 97 names.
    EXPECT_EQ(ScriptFnctsTable().size(), 60u);
    EXPECT_EQ(ScriptAppFnctsTable().size(), 32u);
}

TEST_F(ScriptFunctionsTest, NoTwoNamesAreEqualIgnoringCaseAndEachIsOnceInTheSymbolTable) {
    std::set<std::string> keys;
    for (const NameCase& c : kNames) {
        // The set's insert reports false in its second member when the upper-case key is already
        // there, which is how two names that differ only in case would show.
        EXPECT_TRUE(keys.insert(InCase(c.name, ::toupper)).second) << c.name;
        int entries = 0;
        // Walks the whole symbol table rather than looking the name up, since a lookup would
        // return one symbol and hide a second one that differs in case. The name inserted twice
        // must also count as 1.
        for (const auto& [key, symbol] : driver_.GetSymbols()) {
            entries += platform::EqualIgnoringCase(symbol->GetName(), c.name) ? 1 : 0;
        }
        EXPECT_EQ(entries, 1) << c.name;
        const TokenValue* symbol = driver_.FindSymbol(c.name);
        // ASSERT ends the test here on a null symbol, before the next lines dereference it.
        ASSERT_NE(symbol, nullptr) << c.name;
        EXPECT_EQ(symbol->GetKind(), kTokenFnct) << c.name;
        // The symbol keeps the registered spelling, which the call trace prints.
        EXPECT_EQ(symbol->GetName(), c.name);
    }
    // One key for each row of kNames: 98 table entries less the one repeated name.
    EXPECT_EQ(keys.size(), 97u);
}

// A refused call is enough to show that the right handler was reached, and it avoids the
// function's real work, such as starting programs or removing files.
TEST_F(ScriptFunctionsTest, EveryNameInLowerAndUpperCaseReachesItsHandler) {
    for (const NameCase& c : kNames) {
        if (c.countText == nullptr) {
            continue;  // ChangeScript: no count check
        }
        for (int (*change)(int) : {::tolower, ::toupper}) {
            const std::string name = InCase(c.name, change);
            Run("r = -5; r = " + name + "(" + c.wrongCall + ");");
            EXPECT_EQ(Number("r"), c.wrongCountResult) << name;
            // The line must carry the registered spelling even though the script wrote the name in
            // another case: isadmin(...) is logged as IsAdmin. Comparing the full list also rules
            // out further lines.
            EXPECT_EQ(TakeLines(), (ScriptLines{{c.group, c.name, c.countText}})) << name;
        }
    }
}

TEST_F(ScriptFunctionsTest, ChangeScriptTakesAnyArgumentsAndDoesNothing) {
    // Informational lines and the call trace are both switched on, so that a line logged by the
    // function itself would be seen next to the trace.
    UseLog(kLogInfo | kLogTrace);
    for (const char* call :
         {"ChangeScript()", "ChangeScript(\"a\", \"b\")", "changescript(ref v)"}) {
        Run(std::string("v = 3; r = -5; r = ") + call + ";");
        EXPECT_EQ(Number("r"), 0) << call;
        // The third call passes v by reference, so the 3 shows that no output was written to it.
        EXPECT_EQ(Number("v"), 3) << call;
        // The call trace of the interpreter only.
        const ScriptLines lines = TakeLines();
        ASSERT_EQ(lines.size(), 1u) << call;
        EXPECT_NE(lines[0].message.find("ChangeScript("), std::string::npos) << call;
    }
}

// A wrong call written out in full, for counts that are not simply none or eight.
struct CountCase {
    const char* call;
    const char* message;
    int result;
};

// Covers each of the five count texts and the three results 87, 1 and 0, with too few arguments as
// well as too many.
const CountCase kCounts[] = {
    {"IsPrinterBusy()", kB, 87},
    {"RunCIFDefinition()", kD, 87},
    {"WindowResize(\"a\")", kA, 87},
    {"IsWindowShown()", kC, 87},
    {"RunSection()", kC, 1},
    {"WriteToScript(\"a\")", kW, 0},
    {"IsAdmin(\"x\")", kB, 87},
    {"ShowMessage(\"a\", \"b\")", kA, 87},
    {"CtrlGetSize(\"List1\", ref n, ref n)", kA, 87},
};

// The side effects looked for are a changed reference variable and a message box. In the
// CtrlGetSize row n is passed by reference twice and must still be 7; in the ShowMessage row two
// arguments must open no box.
TEST_F(ScriptFunctionsTest, AWrongCountLogsItsTextAndChangesNothingElse) {
    for (const CountCase& c : kCounts) {
        Run(std::string("n = 7; r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), c.result) << c.call;
        EXPECT_EQ(Number("n"), 7) << c.call;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.call;
        EXPECT_TRUE(platform::GetMessageBoxCalls().empty()) << c.call;
    }
}

TEST_F(ScriptFunctionsTest, ThePasswordOfAPasswordBoxIsMaskedInEveryLogLine) {
    UseLog(kLogInfo | kLogTrace);
    // The page is the parent window, and wxWidgets parents delete their children, so the test
    // doesn't delete the boxes itself.
    auto* password = new EditBox(page_, wxID_ANY, "hunter2", wxDefaultPosition, wxDefaultSize,
                                 wxTE_PASSWORD, "", 0);
    // The counterpart without wxTE_PASSWORD: its text must stay readable, which shows that masking
    // depends on the style and not on being in some edit box.
    new EditBox(page_, wxID_ANY, "visible", wxDefaultPosition, wxDefaultSize, 0, "", 0);
    Run("r = ShowMessage(\"hunter2\", \"visible\", \"Log\");");
    const std::string time = GetTimeString("%x %X");
    ScriptLines lines = TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    // The function's own line comes before the trace, which can be written only once the result is
    // known.
    EXPECT_EQ(lines[0], (ScriptLine{kFncts, "ShowMessage", "****"}));
    EXPECT_EQ(lines[1].message, "<cgf>" + time + ": ShowMessage(****, visible, Log) = 0");

    // Another text is shown; the password stays hidden once the box holds another.
    password->SetText("other");
    Run("r = ShowMessage(\"hunter2\", \"another\", \"Log\");");
    lines = TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "****");
    EXPECT_EQ(lines[1].message, "<cgf>" + time + ": ShowMessage(****, another, Log) = 0");
}

// A password read from a file, a literal put into the box and the box's value read back by a
// reference: none of them shows in the call trace, the functions' lines or the variables dump,
// also after the box is emptied. The token listing and the section text are the script's own:
// the literal stays there.
TEST_F(ScriptFunctionsTest, NoLogLineShowsATextThatWasAPasswordBoxsValue) {
    using ::testing::Contains;
    using ::testing::EndsWith;
    using ::testing::HasSubstr;
    using ::testing::Not;

    ASSERT_TRUE(WriteFile("C:\\Pkg\\logon.ini", "[Logon]\nPassword=hunter2\n"));
    Add(new EditBox(page_, Register("Pwd"), "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD, "",
                    0));
    UseScript("", {"Pwd"});
    UseLog(kLogInfo | kLogTrace | kLogListing);
    // Kept as one line, because the log check below compares a log line with eight spaces followed
    // by this whole text. The raw literal passes quotes and double backslashes to the script
    // unchanged.
    const std::string section =
        R"(ReadIni("C:\\Pkg\\logon.ini", "Logon", "Password", ref pw);CtrlSetValue("Pwd", pw);)"
        R"(CtrlSetValue("Pwd", "Lit3ral");got = "#Pwd";CtrlSetValue("Pwd", "");)"
        R"(StrToUpper(pw, ref up);ShowMessage(got, "", "Log");)";
    Run(section);
    // Runs after the section has emptied the box, so pw no longer equals any current value of the
    // box and must be masked from what was seen earlier. It also relies on variables lasting from
    // one run to the next.
    Run("ShowMessage(pw, \"\", \"Log\");");
    // Masking concerns the log alone: the variables still hold the real texts, so scripts can go
    // on working with them.
    EXPECT_EQ(Text("pw"), "hunter2");
    EXPECT_EQ(Text("got"), "Lit3ral");

    const std::vector<std::string> log = TakeLog();
    for (const std::string& line : log) {
        EXPECT_THAT(line, Not(HasSubstr("hunter2")));
        if (line.find("Lit3ral") != std::string::npos) {
            // The two places where the literal may appear: the listing of the section's text and
            // the listing of its string tokens.
            EXPECT_TRUE(line == "        " + section || line.starts_with("    StringLiteral Token"))
                << line;
        }
    }
    // One line for the value from pw and one for the literal. The third call, with the empty text,
    // is expected unmasked in the next check.
    EXPECT_THAT(log, Contains(EndsWith(": CtrlSetValue(Pwd, ****) = 0")).Times(2));
    EXPECT_THAT(log, Contains(EndsWith(": CtrlSetValue(Pwd, ) = 0")));
    // The result is left open, since StrToUpper succeeds only while a script host is set to store
    // its variable.
    EXPECT_THAT(log, Contains(HasSubstr(": StrToUpper(****, up) = ")));
    // One call comes from the section, with got, and the other from the second run, with pw.
    EXPECT_THAT(log, Contains(EndsWith(": ShowMessage(****, , Log) = 0")).Times(2));
    // The dump shows names in upper case, so pw and got are looked for as PW and GOT.
    EXPECT_THAT(log, Contains("Variable Name=<PW> and Value=<****>"));
    EXPECT_THAT(log, Contains("Variable Name=<GOT> and Value=<****>"));
}

}  // namespace
}  // namespace functiontest
