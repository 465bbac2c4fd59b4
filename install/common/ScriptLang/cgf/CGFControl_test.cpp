/*
 * Exercises the script driver from outside: the symbol table, the pool of texts, the scanner, the
 * script log, the place given for a fault and the cap on sections that run sections. Tests fill
 * the table through Initialize or the Add calls, then either pull tokens with scan_begin and
 * NextToken or hand whole sections to Parse, and read the outcome from the table or the log. Table
 * contents carry over from one section to the next in the same driver, so the order of calls
 * within a test matters. The log value is set apart from the driver, before the call whose lines
 * are compared. Tests that execute scripts use a second fixture, which also reads back values and
 * messages.
 */
#include "cgf/CGFControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cgf/testsupport/CGFScriptTestSupport.h"
#include "core/DebugLog.h"
#include "core/DebugLogger.h"
#include "core/testsupport/SystemTestSupport.h"

namespace {

// Has to match the log character for character, because the dump test compares whole lines.
const char kRuler[] = "=======================================";

// The tests compare the addresses of the two handlers and do not call them. The different return
// values also keep a linker that folds identical functions from giving both the same address.
int First(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    return 1;
}
int Second(std::vector<CStdStr>&, std::map<CStdStr, CStdStr>&) {
    return 2;
}

// Together with RegisterSecond this gives four entries but only three names, since both give
// Shared. That is the 3u in the table sizes checked below.
bool RegisterFirst(ScriptFunctionMap& functions) {
    functions.insert({"TreeAddItem", First});
    functions.insert({"Shared", First});
    return true;
}

// Stands second in the fixture's list, so its handler for Shared must lose while its ShowMessage
// is entered. The dump test registers this one alone.
bool RegisterSecond(ScriptFunctionMap& functions) {
    functions.insert({"Shared", Second});
    functions.insert({"ShowMessage", Second});
    return true;
}

// A machine of its own with the script log switched by the Log value that a test sets.
class CGFControlTest : public systemtest::SystemTest {
  protected:
    // The constructor only takes the registrars; their functions reach the symbol table in
    // Initialize, and a new driver's table is empty.
    CGFControlTest() : driver_({RegisterFirst, RegisterSecond}) {}

    // Covers a value that is present. The case of a missing value needs false as the first
    // argument, so TheLogValueChoosesWhatASectionWrites calls UseScriptLog directly.
    static void UseLog(uint32_t value) { UseScriptLog(true, value); }

    // The time stamp of the script log now.
    static std::string Time() { return GetTimeString("%x %X"); }

    // gtest builds a new fixture object for each test, so symbols, pooled texts and control names
    // do not leak from one test into the next.
    CGFControl driver_;
};

// ---- Initialize and the symbol table ----

TEST_F(CGFControlTest, InitializeEntersVariablesConstantsAndFunctions) {
    // Both names are chosen for the key rule: Path is looked up as PATH and must still report its
    // own spelling, and true meets the constant TRUE under one key.
    ASSERT_TRUE(driver_.Initialize({{"true", "x"}, {"Path", "C:\\a"}}));

    const TokenValue* path = driver_.FindSymbol("PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetKind(), kTokenStrVar);
    EXPECT_EQ(*path->GetString(), "C:\\a");
    EXPECT_EQ(path->GetName(), "Path");

    // The constant replaces the start-up variable of its name.
    const TokenValue* truth = driver_.FindSymbol("true");
    ASSERT_NE(truth, nullptr);
    EXPECT_EQ(truth->GetKind(), kTokenStrVar);
    EXPECT_EQ(*truth->GetString(), "TRUE");
    EXPECT_EQ(truth->GetName(), "TRUE");

    // The eleven constants that hold numbers. TRUE, FALSE and EMPTY hold text instead, which is
    // why they are checked on their own.
    struct {
        const char* name;
        int value;
    } numbers[] = {{"ID_OK", 5100},
                   {"ID_CANCEL", 5101},
                   {"ID_YES", 5103},
                   {"ID_NO", 5104},
                   {"NULL", 0},
                   {"SUCCESS", 0},
                   {"FAILURE", 1},
                   {"IMAGE_STATE_OFF", 0},
                   {"IMAGE_STATE_ON", 1},
                   {"IMAGE_STATE_DISABLE_OFF", 2},
                   {"IMAGE_STATE_DISABLE_ON", 3}};
    for (const auto& c : numbers) {
        const TokenValue* symbol = driver_.FindSymbol(c.name);
        // An unknown name comes back as null, so the test has to stop here before the pointer is
        // used.
        ASSERT_NE(symbol, nullptr) << c.name;
        EXPECT_EQ(symbol->GetKind(), kTokenNumVar) << c.name;
        EXPECT_EQ(symbol->GetNumber(), c.value) << c.name;
    }
    EXPECT_EQ(*driver_.FindSymbol("FALSE")->GetString(), "FALSE");
    EXPECT_EQ(*driver_.FindSymbol("EMPTY")->GetString(), "");

    // A name that both registrars give keeps the first handler.
    EXPECT_EQ(driver_.FindSymbol("Shared")->GetFunction(), &First);
    EXPECT_EQ(driver_.FindSymbol("ShowMessage")->GetFunction(), &Second);
    const TokenValue* tree = driver_.FindSymbol("treeadditem");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetKind(), kTokenFnct);
    EXPECT_EQ(tree->GetName(), "TreeAddItem");
    // Keywords live in a list of their own. They are not part of GetSymbols, whose size is made up
    // of variables, constants and functions only.
    EXPECT_EQ(driver_.GetKeywords().size(), 13u);
}

TEST_F(CGFControlTest, AnEmptyMapEntersTheConstantsAndFunctionsOnly) {
    driver_.Initialize({});
    // Eleven numbers and three texts make the 14 constants; TreeAddItem, Shared and ShowMessage
    // are the 3 functions.
    EXPECT_EQ(driver_.GetSymbols().size(), 14u + 3u);
}

// The scanner reports a known word by the kind of its entry. If the variable won here, a script's
// call of ShowMessage would reach the parser as a string variable and not as a function.
TEST_F(CGFControlTest, AFunctionReplacesAStartUpVariableOfItsName) {
    driver_.Initialize({{"showmessage", "1"}});
    EXPECT_EQ(driver_.FindSymbol("SHOWMESSAGE")->GetKind(), kTokenFnct);
}

// A second Initialize starts over for variables and constants but leaves functions and keywords as
// they are. The pointers taken before it serve to tell a kept entry from a new one with the same
// name.
TEST_F(CGFControlTest, ARepeatedInitializeEntersVariablesAndConstantsAgain) {
    driver_.Initialize({{"Path", "C:\\a"}});
    const TokenValue* oldPath = driver_.FindSymbol("PATH");
    const TokenValue* oldNull = driver_.FindSymbol("NULL");
    // Changed so that old and new can be told apart: after the second Initialize the table must
    // give 0 again, while the entry behind oldNull still holds 5.
    driver_.FindSymbol("NULL")->SetNumber(5);
    const TokenValue* tree = driver_.FindSymbol("TreeAddItem");

    driver_.Initialize({{"a", "1"}, {"TreeAddItem", "text"}});

    EXPECT_EQ(*driver_.FindSymbol("A")->GetString(), "1");
    EXPECT_EQ(driver_.FindSymbol("NULL")->GetNumber(), 0);
    EXPECT_EQ(*driver_.FindSymbol("TRUE")->GetString(), "TRUE");
    EXPECT_EQ(driver_.FindSymbol("PATH"), nullptr);
    // Functions stay, also against a variable of the same name, and so do the keywords.
    EXPECT_EQ(driver_.FindSymbol("TreeAddItem"), tree);
    EXPECT_EQ(tree->GetKind(), kTokenFnct);
    EXPECT_EQ(driver_.GetKeywords().size(), 13u);
    // Only a counts as a variable. Path is gone, and TreeAddItem adds nothing because the function
    // already holds that key, so the sum is 18.
    EXPECT_EQ(driver_.GetSymbols().size(), 1u + 14u + 3u);
    // Entries taken out of the table stay readable for trees that still point at them.
    EXPECT_EQ(oldPath->GetName(), "Path");
    EXPECT_EQ(*oldPath->GetString(), "C:\\a");
    EXPECT_EQ(oldNull->GetNumber(), 5);
}

// Scanning enters early in the table before Initialize has run, so a table with something in it
// must not be taken as a sign that the functions are there. Initialize then drops that variable,
// which leaves 17 entries.
TEST_F(CGFControlTest, FunctionsAreEnteredWhenASectionWasScannedBeforeInitialize) {
    driver_.Parse({"early = 1;"}, false);
    driver_.Initialize({});
    EXPECT_EQ(driver_.FindSymbol("ShowMessage")->GetKind(), kTokenFnct);
    EXPECT_EQ(driver_.FindSymbol("early"), nullptr);
    EXPECT_EQ(driver_.GetSymbols().size(), 14u + 3u);
}

// Both spellings share the key COUNT, so the second call takes the place of the first. Reading
// first afterwards is the point: if the driver freed a replaced entry, this would read freed
// memory.
TEST_F(CGFControlTest, AReplacedEntryStaysAliveAndTheNewOneIsFound) {
    TokenValue* first = driver_.AddVariable("count");
    TokenValue* second = driver_.AddConstant("COUNT", 3);
    EXPECT_EQ(driver_.FindSymbol("Count"), second);
    EXPECT_EQ(first->GetName(), "count");
    EXPECT_EQ(second->GetName(), "COUNT");
}

// In Latin-1, 0xE9 and 0xC9 are the small and capital form of one letter, and an upper-casing that
// follows the locale could join them. The key leaves such bytes alone, so only the spelling with
// 0xE9 finds the constant.
TEST_F(CGFControlTest, OnlyAsciiLettersAreUpperCasedInKeys) {
    // A hex escape in C++ takes in every hex digit that follows it. The letters x, t and T end it;
    // a letter from a to f in their place would change the byte.
    EXPECT_EQ(CGFControl::SymbolKey("aZ_9\xe9x"), "AZ_9\xe9X");
    driver_.AddConstant("\xe9t\xe9", 1);
    EXPECT_NE(driver_.FindSymbol("\xe9T\xe9"), nullptr);
    EXPECT_EQ(driver_.FindSymbol("\xc9T\xc9"), nullptr);
}

// Constants go as well, although the method's name speaks of variables: the start-up variable, the
// 14 constants and fresh are all removed, and the three functions remain.
TEST_F(CGFControlTest, ClearVariablesKeepsFunctions) {
    driver_.Initialize({{"x", "1"}});
    driver_.AddVariable("fresh");
    driver_.ClearVariables();
    ASSERT_EQ(driver_.GetSymbols().size(), 3u);
    for (const auto& [key, entry] : driver_.GetSymbols()) {
        EXPECT_EQ(entry->GetKind(), kTokenFnct) << key;
    }
}

// The first scan enters the word, and the later spellings find that entry by its upper-case key.
// Assigning changes the value but not the name, and the last 1u in the size is this single entry.
TEST_F(CGFControlTest, AWordWrittenInThreeCasesIsOneVariableNamedAsFirstWritten) {
    driver_.Initialize({});
    driver_.Parse({"count = 1;"}, false);
    driver_.Parse({"Count = 2;"}, false);
    driver_.Parse({"COUNT = 3;"}, false);
    const TokenValue* count = driver_.FindSymbol("count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetName(), "count");
    EXPECT_EQ(driver_.GetSymbols().size(), 14u + 3u + 1u);
}

// An empty list does not count as the first, so names can still be set after it. A later list is
// ignored, yet the call returns true all the same, so the result does not tell whether the names
// were taken.
TEST_F(CGFControlTest, SetControlNamesKeepsTheFirstList) {
    EXPECT_TRUE(driver_.SetControlNames({}));
    EXPECT_TRUE(driver_.SetControlNames({"List", "Ok"}));
    EXPECT_TRUE(driver_.SetControlNames({"Other"}));
    EXPECT_EQ(driver_.GetControlNames(), (std::vector<CStdStr>{"List", "Ok"}));
}

// The initialized state is a plain flag that a caller can set without Initialize having run, as
// the last two lines do. It therefore says nothing about whether the table has been filled.
TEST_F(CGFControlTest, ANewDriverIsEmpty) {
    EXPECT_FALSE(driver_.IsInitialized());
    EXPECT_EQ(driver_.GetDebugLevel(), 0);
    EXPECT_TRUE(driver_.GetSymbols().empty());
    EXPECT_TRUE(driver_.GetKeywords().empty());
    EXPECT_EQ(driver_.GetScanPosition(), 0u);
    driver_.SetInitialized(true);
    EXPECT_TRUE(driver_.IsInitialized());
}

// ---- String pool ----

TEST_F(CGFControlTest, ThePoolKeepsOneCopyOfEachText) {
    const CStdStr* a = driver_.PoolString("abc");
    // Joined at run time so that the characters lie in another buffer. The same pointer coming
    // back shows that the pool matches by content and not by address.
    EXPECT_EQ(driver_.PoolString(std::string("ab") + "c"), a);
    EXPECT_NE(driver_.PoolString("abd"), a);
    EXPECT_EQ(*a, "abc");
    EXPECT_EQ(driver_.GetPoolSize(), 2u);
}

TEST_F(CGFControlTest, ALiteralScannedEveryTurnDoesNotGrowThePool) {
    driver_.Initialize({});
    driver_.Parse({"s = \"abc\";"}, false);
    // Taken after the first Parse, because that one may add abc to the pool. The thousand further
    // scans must then find every text they need already there.
    const size_t size = driver_.GetPoolSize();
    for (int turn = 0; turn < 1000; ++turn) {
        driver_.Parse({"s = \"abc\";"}, false);
    }
    EXPECT_EQ(driver_.GetPoolSize(), size);
}

// Secrecy belongs to the pooled pointer and not to the characters. The same letters put in through
// PoolString give an entry that IsSecret denies, so a secret has to be passed on by its pointer to
// keep the mark.
TEST_F(CGFControlTest, ASecretTextIsKeptApartFromTheSamePlainText) {
    const CStdStr* plain = driver_.PoolString("pw");
    const CStdStr* secret = driver_.PoolSecretString("pw");
    EXPECT_NE(plain, secret);
    EXPECT_EQ(*secret, "pw");
    EXPECT_EQ(driver_.PoolSecretString("pw"), secret);
    EXPECT_TRUE(driver_.IsSecret(secret));
    EXPECT_FALSE(driver_.IsSecret(plain));
    EXPECT_FALSE(driver_.IsSecret(nullptr));
}

// ---- Scanner ----

// A token as text: keywords by name, symbols by kind and entry name, other bytes by code.
std::string Describe(int token, const ScanValue& value) {
    // The token decides which field of value may be read: number for numbers, text for identifiers
    // and literals, symbol for words found in the table. Keywords, operators and single characters
    // use none of them.
    switch (token) {
        case kTokenNumber:
            return "NUMBER " + std::to_string(value.number);
        case kTokenIdentifier:
            return "IDENTIFIER " + *value.text;
        case kTokenStringLiteral:
            return "STRING <" + *value.text + ">";
        case kTokenFnct:
            return "FNCT " + value.symbol->GetName();
        case kTokenVar:
            return "VAR " + value.symbol->GetName();
        case kTokenNumVar:
            return "NUMVAR " + value.symbol->GetName();
        case kTokenStrVar:
            return "STRVAR " + value.symbol->GetName();
        case kTokenIf:
            return "IF";
        case kTokenElse:
            return "ELSE";
        case kTokenWhile:
            return "WHILE";
        case kTokenReturn:
            return "RETURN";
        case kTokenRef:
            return "REF";
        case kTokenOrOp:
            return "OR_OP";
        case kTokenAndOp:
            return "AND_OP";
        case kTokenLe:
            return "LE";
        case kTokenGe:
            return "GE";
        case kTokenEq:
            return "EQ";
        case kTokenNe:
            return "NE";
        case kTokenCsEq:
            return "CSEQ";
        case kTokenCsNe:
            return "CSNE";
        default:
            // A single character arrives as its own code. Space and everything from 127 up are
            // written as numbers to keep failures readable, so a tab shows as byte 9 and 0xC3 as
            // byte 195.
            if (token > ' ' && token < 127) {
                return std::string("'") + static_cast<char>(token) + "'";
            }
            return "byte " + std::to_string(token);
    }
}

// Every token of the section, up to the end of the input.
std::vector<std::string> ScanAll(CGFControl& driver, const std::vector<CStdStr>& lines) {
    driver.scan_begin(lines);
    std::vector<std::string> tokens;
    for (;;) {
        ScanValue value;
        const int token = driver.NextToken(value);
        // Stands before the test for the end so that the end token is checked too. A position
        // equal to the size is allowed and means that the whole text has been read.
        EXPECT_LE(driver.GetScanPosition(), driver.GetScanText().size());
        if (token == kTokenEnd) {
            break;
        }
        tokens.push_back(Describe(token, value));
    }
    return tokens;
}

// One section and its tokens in the form that Describe writes. The end token is not listed, so an
// empty list means that the section yields nothing, as with blanks or a lone comment.
struct ScanCase {
    std::vector<CStdStr> lines;
    std::vector<std::string> tokens;
};

const ScanCase kScanCases[] = {
    // Operators and keywords need a following character that is no letter or digit.
    {{"x == 1"}, {"VAR x", "EQ", "NUMBER 1"}},
    {{"x==1"}, {"VAR x", "'='", "'='", "NUMBER 1"}},
    {{"a === b"}, {"VAR a", "CSEQ", "VAR b"}},
    {{"a !== b"}, {"VAR a", "CSNE", "VAR b"}},
    {{"a != b"}, {"VAR a", "NE", "VAR b"}},
    {{"(a <= b)&&(c >= d)||!e"},
     {"'('", "VAR a", "LE", "VAR b", "')'", "AND_OP", "'('", "VAR c", "GE", "VAR d", "')'", "OR_OP",
      "'!'", "VAR e"}},
    {{"x<="}, {"VAR x", "'<'", "'='"}},
    {{"If (x"}, {"IF", "'('", "VAR x"}},
    {{"WhIlE(i){RETURN;}ELSE{"},
     {"WHILE", "'('", "VAR i", "')'", "'{'", "RETURN", "';'", "'}'", "ELSE", "'{'"}},
    {{"f(ref y)"}, {"VAR f", "'('", "REF", "VAR y", "')'"}},
    {{"iffy;"}, {"VAR iffy", "';'"}},
    {{"x = 1; return"}, {"VAR x", "'='", "NUMBER 1", "';'", "VAR return"}},
    {{"if"}, {"VAR if"}},
    {{"if_x"}, {"IF", "'_'", "VAR x"}},
    {{"a1_b2 _c"}, {"VAR a1_b2", "'_'", "VAR c"}},
    // Numbers.
    {{"0x1F;"}, {"NUMBER 31", "';'"}},
    {{"0X10;"}, {"NUMBER 16", "';'"}},
    {{"0xaBc"}, {"NUMBER 2748"}},
    {{"012;"}, {"NUMBER 12", "';'"}},
    {{"0x;"}, {"NUMBER 0", "';'"}},
    {{"0xg"}, {"NUMBER 0", "VAR g"}},
    {{"99999999999;"}, {"NUMBER 2147483647", "';'"}},
    {{"0xFFFFFFFFFFFF"}, {"NUMBER 2147483647"}},
    {{"2147483647"}, {"NUMBER 2147483647"}},
    {{"-5"}, {"'-'", "NUMBER 5"}},
    {{"1.5"}, {"NUMBER 1", "'.'", "NUMBER 5"}},
    {{"12ab"}, {"NUMBER 12", "VAR ab"}},
    // String literals: a backslash drops itself and keeps the next character.
    {{"\"a\\\"b\""}, {"STRING <a\"b>"}},
    {{"\"\\\\\""}, {"STRING <\\>"}},
    {{"\"a\\nb\""}, {"STRING <anb>"}},
    {{"\"\""}, {"STRING <>"}},
    {{"\"\\\\\\\""}, {"STRING <\\>"}},
    {{"\"x \\\\\"y"}, {"STRING <x \\>", "VAR y"}},
    {{"\"/* not a comment */\";"}, {"STRING </* not a comment */>", "';'"}},
    {{"\"\xc3\xa9t\xc3\xa9\""}, {"STRING <\xc3\xa9t\xc3\xa9>"}},
    // Comments and blanks.
    {{"/* c */}"}, {"'}'"}},
    {{"/* c */"}, {}},
    {{"x /*/ y */ z"}, {"VAR x", "VAR z"}},
    {{"a / b"}, {"VAR a", "'/'", "VAR b"}},
    {{"a b   "}, {"VAR a", "VAR b"}},
    {{"   "}, {}},
    {{""}, {}},
    {{"/"}, {"'/'"}},
    // Lines join without separator.
    {{"x = 1;", "y = 2;"}, {"VAR x", "'='", "NUMBER 1", "';'", "VAR y", "'='", "NUMBER 2", "';'"}},
    {{"end", "if"}, {"VAR endif"}},
    // Known symbols by their kind.
    {{"NULL TRUE showmessage("}, {"NUMVAR NULL", "STRVAR TRUE", "FNCT ShowMessage", "'('"}},
    // Other bytes, read unsigned.
    {{"\tx"}, {"byte 9", "VAR x"}},
    {{"\xc3\xa9"}, {"byte 195", "byte 169"}},
    {{"a@b"}, {"VAR a", "'@'", "VAR b"}},
};

// All cases share one driver, so words entered by one case are known to the next and keep their
// first spelling. A new case that writes X would be described as VAR x, because an earlier section
// wrote x.
TEST_F(CGFControlTest, ScannerTable) {
    driver_.Initialize({});
    for (const ScanCase& c : kScanCases) {
        const std::string text = c.lines.empty() ? "" : c.lines[0];
        SCOPED_TRACE(text);
        EXPECT_EQ(ScanAll(driver_, c.lines), c.tokens);
    }
}

// Every truncation of the table's sections scans to a clean end, the position never behind the
// text (ScanAll checks it after each token).
TEST_F(CGFControlTest, EveryTruncatedSectionScansToTheEnd) {
    driver_.Initialize({});
    for (const ScanCase& c : kScanCases) {
        CStdStr text;
        for (const CStdStr& line : c.lines) {
            text += line;
        }
        // The bound is inclusive: n = 0 scans an empty section and the last turn the whole one. In
        // between, the cuts fall inside literals, comments, operators, hex numbers and two-byte
        // characters. The tokens are thrown away, since reaching the end is what counts.
        for (int n = 0; n <= text.GetLength(); ++n) {
            SCOPED_TRACE(text.Left(n));
            ScanAll(driver_, {text.Left(n)});
        }
    }
}

// Control names are matched without regard to case and are looked up before the symbol table, so
// neither the start-up variable nor the added one wins. The token carries the word as the script
// wrote it. Only whole words match: List2 is a variable.
TEST_F(CGFControlTest, AControlNameIsAnIdentifierAsWrittenEvenWhenAVariableHasIt) {
    driver_.SetControlNames({"List"});
    driver_.Initialize({{"list", "value"}});
    driver_.AddVariable("LIST");
    const std::vector<std::string> tokens = ScanAll(driver_, {"LIST[1][*] list List2"});
    EXPECT_EQ(tokens, (std::vector<std::string>{"IDENTIFIER LIST", "'['", "NUMBER 1", "']'", "'['",
                                                "'*'", "']'", "IDENTIFIER list", "VAR List2"}));
}

// The first if is followed by a blank and so is a keyword. The second stands at the end of the
// text, where no keyword is recognized, and falls through to the control names.
TEST_F(CGFControlTest, KeywordsGoBeforeControlNames) {
    driver_.SetControlNames({"If"});
    driver_.Initialize({});
    EXPECT_EQ(ScanAll(driver_, {"if (If"}),
              (std::vector<std::string>{"IF", "'('", "IDENTIFIER If"}));
}

// Keywords come from Initialize and are not built into the scanner, so the same text that gives IF
// in the table above gives a plain variable here.
TEST_F(CGFControlTest, ABlankSectionBeforeInitializeHasNoKeywords) {
    EXPECT_EQ(ScanAll(driver_, {"if (x"}), (std::vector<std::string>{"VAR if", "'('", "VAR x"}));
}

// The tokens are those that come before the fault, and the message is the logged text without its
// time stamp and source place.
struct ErrorCase {
    const char* text;
    std::vector<std::string> tokens;
    const char* message;
};

// In the second case the backslash takes the quote into the literal, so the literal stays open
// although a quote follows. The fourth has a closed comment first, to show that only the open one
// is reported.
const ErrorCase kErrorCases[] = {
    {"first \"abc", {"VAR first"}, "Double quotes not found to match an open double quotes"},
    {"first \"abc\\\" more",
     {"VAR first"},
     "Double quotes not found to match an open double quotes"},
    {"first \"", {"VAR first"}, "Double quotes not found to match an open double quotes"},
    {"first /* x */ second /* open", {"VAR first", "VAR second"}, "C-like comment was not closed."},
    {"first /*/", {"VAR first"}, "C-like comment was not closed."},
};

TEST_F(CGFControlTest, AnUnclosedLiteralOrCommentLogsAndEndsTheInput) {
    UseLog(1);
    // The number in the brackets is left open because it shifts with edits to CGFControl.cpp. The
    // message is the only group captured.
    const std::regex prefix("^.*: CGFControl\\.cpp:CGFControl::Scan\\([0-9]+\\): (.*)$");
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text);
        // A new driver for each case, so that finding first in the table below proves that this
        // very section entered it.
        CGFControl driver;
        driver.Initialize({});
        EXPECT_EQ(ScanAll(driver, {c.text}), c.tokens);
        // The end is final: asking again gives the end, with no second message.
        ScanValue value;
        EXPECT_EQ(driver.NextToken(value), kTokenEnd);

        // Taking the lines also empties the log, which lets the next case count exactly one line
        // again.
        const std::vector<std::string> lines = TakeLog();
        ASSERT_EQ(lines.size(), 1u);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[0], match, prefix)) << lines[0];
        EXPECT_EQ(lines[0].substr(0, Time().size() + 2), Time() + ": ");
        EXPECT_EQ(match[1], c.message);
        // Words scanned before the error stay variables.
        const TokenValue* first = driver.FindSymbol("first");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetKind(), kTokenVar);
    }
}

// ---- Script log ----

TEST_F(CGFControlTest, Log128DumpsTheVariablesAndTracesEveryToken) {
    // ShowMessage is registered, yet the expected dump has no line for it: functions are left out.
    // The entries added next cover an empty text, a number, a variable without a value and a
    // secret.
    CGFControl driver({RegisterSecond});
    driver.Initialize({{"Blank", ""}});
    driver.AddConstant("count", 3);
    driver.AddVariable("Nothing");
    // The mark travels with the pooled pointer that is set here. The dump writes eight asterisks
    // for the six letters of hidden, so the length does not show.
    driver.AddStringVar("Secret", "x")->SetString(driver.PoolSecretString("hidden"));
    // Switched on only after the set-up, so that the expected lines need to cover Parse alone.
    UseLog(128);

    driver.Parse({"If (x) {"}, false);

    // The dump goes by upper-case key in sorted order, then come the section's text and its length
    // (8 for the text below), then one line for each token. x has no line in the dump, because the
    // dump is written before the scanner enters it.
    const std::vector<std::string> expected = {
        kRuler,
        "BEGIN: Showing the token values",
        "Variable Name=<BLANK> and Value=<>",
        "Variable Name=<COUNT> and Value=<3>",
        "Variable Name=<EMPTY> and Value=<>",
        "Variable Name=<FAILURE> and Value=<1>",
        "Variable Name=<FALSE> and Value=<FALSE>",
        "Variable Name=<ID_CANCEL> and Value=<5101>",
        "Variable Name=<ID_NO> and Value=<5104>",
        "Variable Name=<ID_OK> and Value=<5100>",
        "Variable Name=<ID_YES> and Value=<5103>",
        "Variable Name=<IMAGE_STATE_DISABLE_OFF> and Value=<2>",
        "Variable Name=<IMAGE_STATE_DISABLE_ON> and Value=<3>",
        "Variable Name=<IMAGE_STATE_OFF> and Value=<0>",
        "Variable Name=<IMAGE_STATE_ON> and Value=<1>",
        "Variable Name=<NOTHING> and Value=<>",
        "Variable Name=<NULL> and Value=<0>",
        "Variable Name=<SECRET> and Value=<********>",
        "Variable Name=<SUCCESS> and Value=<0>",
        "Variable Name=<TRUE> and Value=<TRUE>",
        "END: Showing the token values",
        kRuler,
        "CGF Commands to be parsed: ",
        "        If (x) {",
        "Size> 8",
        kRuler,
        "    Const Token - Id = <265> Name= <If>",
        "    Single Token - Value= <(>",
        "    VAR/FNCT/IDENTIFIER Token - Type = <261> Value= <x>",
        "    Single Token - Value= <)>",
        "    Single Token - Value= <{>",
    };
    // The section is incomplete: the parser's message follows the trace.
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), expected.size() + 1);
    // Compared apart from the rest because it carries a time stamp and a source place, which the
    // trace lines do not. The number in the brackets is asked of the debug logger, so no fixed
    // value has to be kept up to date.
    EXPECT_EQ(lines.back(), Time() + ": CGFControl.cpp:CGFControl::Error(" +
                                std::to_string(GetDebugLogger().GetLine()) +
                                "): syntax error, unexpected $end");
    lines.pop_back();
    EXPECT_EQ(lines, expected);
}

TEST_F(CGFControlTest, TheVariablesDumpHidesTheTextsTheSecretTestNames) {
    driver_.Initialize({{"Pass", "s3cret"}, {"Other", "open"}});
    // This test goes by content, unlike the mark in the pool, so it hides a value that came in as
    // ordinary start-up text. Such a value shows as four asterisks, where a pooled secret shows
    // eight.
    driver_.SetSecretTest([](const CStdStr& text) { return text == "s3cret"; });
    UseLog(128);
    driver_.showTokenValues(0);
    const std::vector<std::string> lines = LogLines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Variable Name=<PASS> and Value=<****>"));
    EXPECT_TRUE(has("Variable Name=<OTHER> and Value=<open>"));
}

TEST_F(CGFControlTest, TraceLinesOfNumbersLiteralsAndFunctions) {
    driver_.Initialize({});
    UseLog(128);
    driver_.scan_begin({"ShowMessage(0x1F, \"a\\\"b\")"});
    // Drops what was logged before the first token, so that the comparison covers the lines of
    // NextToken alone.
    ClearLog();
    ScanValue value;
    // Called for the trace lines only. The end token writes none, so the last expected line is the
    // closing bracket.
    while (driver_.NextToken(value) != kTokenEnd) {
    }
    // The trace shows values as the scanner made them: 0x1F as 31, and the literal without its
    // backslash. Functions and variables share one wording and differ by type, 260 here against
    // 261 for x in the dump test.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "    VAR/FNCT/IDENTIFIER Token - Type = <260> Value= <ShowMessage>",
                              "    Single Token - Value= <(>",
                              "    Number Token - Id = <258> Value <31>",
                              "    Single Token - Value= <,>",
                              "    StringLiteral Token - Id= <264> Value= <a\"b>",
                              "    Single Token - Value= <)>",
                          }));
}

// hasValue tells a missing log value from a value of 0. trace and error say which of the two kinds
// of line the section must write.
struct LogCase {
    const char* label;
    bool hasValue;
    uint32_t value;
    bool trace;
    bool error;
};

// 0x80000080 contains the bit of 128 but has the top bit set as well, and nothing is written, so a
// check for the bit of 128 alone would not be enough.
const LogCase kLogCases[] = {
    {"missing", false, 0, false, false},
    {"0", true, 0, false, false},
    {"0x80000080", true, 0x80000080, false, false},
    {"128", true, 128, true, true},
    {"2", true, 2, false, true},
    {"1", true, 1, false, true},
};

TEST_F(CGFControlTest, TheLogValueChoosesWhatASectionWrites) {
    for (const LogCase& c : kLogCases) {
        SCOPED_TRACE(c.label);
        UseScriptLog(c.hasValue, c.value);
        CGFControl driver;
        // One section serves both checks: its text is what the trace prints, and its open literal
        // makes the scanner log an error.
        driver.Parse({"x = \"open"}, false);
        bool trace = false;
        bool error = false;
        for (const std::string& line : LogLines()) {
            trace = trace || line == "CGF Commands to be parsed: ";
            // Searched for within the line, since an error line starts with the time and source
            // place. The trace line has neither and is compared whole.
            error = error || line.find("Double quotes not found to match an open double quotes") !=
                                 std::string::npos;
        }
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(CGFControlTest, ErrorLogsTheMessageUnchangedInCategoryZero) {
    UseLog(1);
    // If Error used its text as a format, %s would ask for an argument that is not there. Both
    // percent signs must come out as written.
    driver_.Error("syntax error, unexpected '%s' 100%");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The time itself contains colons, so the first group is held in place by the file name that
    // follows it and not by the first colon.
    const std::regex line(
        "^(.*): CGFControl\\.cpp:CGFControl::Error\\([0-9]+\\): syntax error, unexpected '%s' "
        "100%$");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, line)) << lines[0];
    EXPECT_EQ(match[1], Time());
}

// Takes the same base as the parser tests, for cases where sections have to be run and their
// messages read back.
class CGFSectionTest : public cgftest::CGFScriptTest {};

// ---- Faults ----

struct FaultCase {
    std::vector<CStdStr> lines;
    // Index into lines, counted from 0.
    size_t line;
    const char* message;
};

// The first fault of a section, at the line of the token read last or of the unclosed literal
// or comment.
TEST_F(CGFSectionTest, ASectionThatDoesNotParseGivesTheLineOfItsFirstFault) {
    const FaultCase faults[] = {
        {{"x = 1;", "y = 2", ""}, 1, "syntax error, unexpected $end, expecting ';'"},
        {{"a = 1;", "b = \"open", "c = 3;"},
         1,
         "Double quotes not found to match an open double quotes"},
        {{"/* note", "x = 1;"}, 0, "C-like comment was not closed."},
        {{"x = 1;", "", "y = \xc2\xa0;"}, 2, "syntax error, unexpected $undefined"},
        {{"if (1) {", "x = 1;", "y = 2; }", "}"},
         3,
         "syntax error, unexpected '}', expecting $end"},
        {{"x = " + std::string(1001, '-') + "1;"}, 0, ScriptDriver::kNestingTooDeep},
    };
    for (const FaultCase& c : faults) {
        SCOPED_TRACE(c.lines.front());
        const std::optional<ScriptDriver::ParseFault> fault = driver_.Parse(c.lines, false);
        // Has to stop the test when there is no fault, because the next check reads the optional's
        // value.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(*fault, (ScriptDriver::ParseFault{c.line, c.message}));
        TakeLog();
    }
    EXPECT_EQ(driver_.Parse({"x = 1;", "", "y = 2;"}, false), std::nullopt);
}

// ---- Section runs ----

// Sections that run themselves (RunSection runs the test's section): the first 200 runs run, the
// 201st is refused with one line, and every run of the chain ends there, loops too, back to the
// outermost section or to the first run of the chain.
TEST_F(CGFSectionTest, ASectionRunNestedDeeperThan200RunsEndsTheWholeChain) {
    // Each section calls itself more than once per level. If a refusal ended only the innermost
    // run, the level above would go on to its next call and try again, and with two calls per
    // level the runs would double at each step. n counts the runs that started, and after shows
    // whether one of them got past its calls.
    const char* const selfRunning[] = {
        "n = n + 1; RunSection(); RunSection(); after = 1;",
        "n = n + 1; while (1) { RunSection(); } after = 1;",
        "n = n + 1; r = RunSection() + RunSection(); if (1) { RunSection(); after = 1; }",
    };
    for (const char* section : selfRunning) {
        SCOPED_TRACE(section);
        // Entered anew for each section: n goes back to 0 and after loses its value, so finding
        // kTokenVar later means that it was not assigned.
        driver_.AddConstant("n", 0);
        driver_.AddVariable("after");
        cgftest::TheCalls().section = {section};
        Run(section);
        // The outermost run is the first of the 200, and the refused one does not reach its first
        // statement, so n ends at exactly the limit.
        EXPECT_EQ(Number("n"), ScriptDriver::kMaxSectionRuns);
        EXPECT_EQ(Kind("after"), kTokenVar);
        EXPECT_EQ(Messages(), std::vector<std::string>{ScriptDriver::kSectionRunsTooDeep});
        // A chain that is cut off must still free the tree of every run in it.
        EXPECT_EQ(driver_.GetNodeCount(), 0u);
    }
    // A chain that starts inside a section, as an event's run does, ends there: the section
    // goes on. It is one of the 200 runs.
    driver_.AddConstant("n", 0);
    cgftest::TheCalls().section = {selfRunning[0]};
    Run("RunChain(); outer = 1;");
    // The outer section uses up one run without adding to n, which leaves 200 - 1 = 199 for the
    // chain.
    EXPECT_EQ(Number("n"), ScriptDriver::kMaxSectionRuns - 1);
    EXPECT_EQ(Kind("after"), kTokenVar);
    EXPECT_EQ(Number("outer"), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{ScriptDriver::kSectionRunsTooDeep});

    // The next section runs as usual.
    cgftest::TheCalls().section = {"inner = 1;"};
    // Shows that the count of nested runs went back down after the refusal; otherwise this call
    // would be refused as well.
    Run("RunSection(); later = 1;");
    EXPECT_EQ(Number("inner"), 1);
    EXPECT_EQ(Number("later"), 1);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
