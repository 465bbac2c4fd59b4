/*
 * Stores different "Log" values in the test registry and checks which switches the logger reports,
 * which messages reach the debug log and how their lines look. Because the logger keeps the value
 * it read first, a test stores the value before it first asks for the logger, or drops the object
 * to have it read again. The expected lines use the same time helper as the logger.
 */
#include "core/DebugLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/testsupport/SystemTestSupport.h"
#include "platform/Clock.h"

namespace {

// Spelled in other case than in the logger's own code; registry key names ignore case.
const char kQuill[] = "SOFTWARE\\Quill";

// One stored registry value and what the logger should report for it.
struct LogCase {
    const char* label;
    uint32_t type;  // 0: no value
    std::string data;
    uint32_t value;
    bool category1, category2, category4, category128;
};

// The four bytes of a DWORD as the registry stores them, lowest byte first: 0x81 becomes 81 00 00
// 00.
std::string Dword(uint32_t number) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The last two rows hold 129 (0x81) as text and as raw bytes; both have to read as 0, since only
// the DWORD type counts. The "every bit" row is negative, yet its four switches still report true.
const LogCase kLogCases[] = {
    {"no value", 0, "", 0, false, false, false, false},
    {"0x81", platform::kRegDword, Dword(0x81), 0x81, true, false, false, true},
    {"0x06", platform::kRegDword, Dword(0x06), 0x06, false, true, true, false},
    {"every bit", platform::kRegDword, Dword(0xFFFFFFFF), 0xFFFFFFFF, true, true, true, true},
    {"a string", platform::kRegSz, std::string("129") + '\0', 0, false, false, false, false},
    {"binary data", platform::kRegBinary, Dword(0x81), 0, false, false, false, false},
};

class DebugLoggerTest : public systemtest::SystemTest {};

TEST_F(DebugLoggerTest, TheLogValueSwitchesTheCategories) {
    for (const LogCase& c : kLogCases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case stored, so that the "no value" case really finds none.
        RemoveValue(kQuill, "Log");
        if (c.type != 0) {
            SetValue(kQuill, "Log", c.type, c.data);
        }
        DebugLogger::ResetForTests();
        const DebugLogger& logger = GetDebugLogger();
        EXPECT_EQ(logger.GetValue(), c.value);
        EXPECT_EQ(logger.IsCategoryOn(1), c.category1);
        EXPECT_EQ(logger.IsCategoryOn(2), c.category2);
        EXPECT_EQ(logger.IsCategoryOn(4), c.category4);
        EXPECT_EQ(logger.IsCategoryOn(128), c.category128);
        // 8 is not a category, so this stays false even in the case where bit 3 is set.
        EXPECT_FALSE(logger.IsCategoryOn(8));
        EXPECT_EQ(logger.GetLine(), 0);
        EXPECT_EQ(logger.GetFile(), "");
        EXPECT_EQ(logger.GetFunction(), "");
    }
}

TEST_F(DebugLoggerTest, TheValueIsReadOnce) {
    SetDword(kQuill, "Log", 0x81);
    EXPECT_TRUE(GetDebugLogger().IsCategoryOn(128));
    SetDword(kQuill, "Log", 0);
    // The stored value is already 0 here, but the object made above still answers from 0x81.
    EXPECT_TRUE(GetDebugLogger().IsCategoryOn(128));
    DebugLogger::ResetForTests();
    EXPECT_FALSE(GetDebugLogger().IsCategoryOn(128));
}

// Which categories LogMessage writes for a Log value: 0, 1, 2, 4, 128 and 8 (an unnamed one).
struct CategoryCase {
    const char* label;
    bool hasValue;
    uint32_t value;
    // In the order of kCategories: 0, 1, 2, 4, 128, 8.
    bool written[6];
};

const int kCategories[6] = {0, 1, 2, 4, 128, 8};

// Categories 0 and 8 have no switch and follow the overall state: they are written for 128 but not
// for 0x80000080, whose bit 31 silences everything. Bit 3 alone does not turn logging on, so with
// 8 not even category 0 is written.
const CategoryCase kCategoryCases[] = {
    {"missing", false, 0, {false, false, false, false, false, false}},
    {"0", true, 0, {false, false, false, false, false, false}},
    {"bit 31 with 128", true, 0x80000080, {false, false, false, false, false, false}},
    {"every bit", true, 0xFFFFFFFF, {false, false, false, false, false, false}},
    {"128", true, 128, {true, false, false, false, true, true}},
    {"2", true, 2, {true, false, true, false, false, true}},
    {"1", true, 1, {true, true, false, false, false, true}},
    {"4", true, 4, {true, false, false, true, false, true}},
    {"bit 3 alone", true, 8, {false, false, false, false, false, false}},
    {"0x87", true, 0x87, {true, true, true, true, true, true}},
};

TEST_F(DebugLoggerTest, LogMessageWritesTheCategoriesThatAreOn) {
    for (const CategoryCase& c : kCategoryCases) {
        SCOPED_TRACE(c.label);
        UseScriptLog(c.hasValue, c.value);
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i) {
            // The number in the text tells afterwards which category produced a line.
            GetDebugLogger().LogMessage(kCategories[i], "message %d", kCategories[i]);
            if (c.written[i]) {
                expected.push_back("message " + std::to_string(kCategories[i]));
            }
        }
        std::vector<std::string> texts;
        for (const std::string& line : LogLines()) {
            // Cuts off the prefix, which differs by category; only the choice of lines matters in
            // this test.
            texts.push_back(line.substr(line.find("message")));
        }
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(DebugLoggerTest, EachCategoryHasItsLineFormat) {
    // 0x87 is 1 + 2 + 4 + 128, so every named category is on.
    SetDword(kQuill, "Log", 0x87);
    DebugLogger& logger = GetDebugLogger();
    // One time text serves all the expected lines, so the clock must not reach another second
    // while they are written.
    const std::string time = GetTimeString("%x %X");
    ASSERT_FALSE(time.empty());

    logger.SetSource(42, "/src/install/common/ScriptLang/cgf/CGFControl.cpp", "CGFControl::Error");
    logger.LogMessage(0, "syntax error, unexpected %s", "$end");
    logger.SetSource(7, "C:\\src\\ScriptFncts.cpp", "RunProgram");
    logger.LogMessage(1, "started %s", "x.exe");
    logger.LogMessage(2, "%s(%s) = %d", "f", "a, 12, X", 87);
    logger.LogMessage(4, "plain %d", 4);
    logger.LogMessage(128, "    Single Token - Value= <%c>", '(');
    // A file name without a separator has to be printed whole.
    logger.SetSource(3, "NoFolder.cpp", "Fn");
    // A number without a switch takes the format of category 1, source position included.
    logger.LogMessage(77, "%s", "other");

    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  time + ": CGFControl.cpp:CGFControl::Error(42): syntax error, unexpected $end",
                  time + ": ScriptFncts.cpp:RunProgram(7): started x.exe",
                  "<cgf>" + time + ": f(a, 12, X) = 87",
                  "plain 4",
                  "    Single Token - Value= <(>",
                  time + ": NoFolder.cpp:Fn(3): other",
              }));
}

TEST_F(DebugLoggerTest, TheTimeComesFromTheLayersClock) {
    SetDword(kQuill, "Log", 2);
    const std::string before = GetTimeString("%x %X");
    platform::Clock::Advance(3600 * 1000);
    const std::string after = GetTimeString("%x %X");
    // Guards the final check: if both texts were equal, it could not tell the layer's clock from a
    // time read earlier.
    ASSERT_NE(before, after);
    GetDebugLogger().LogMessage(2, "call");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"<cgf>" + after + ": call"});
}

TEST_F(DebugLoggerTest, MessagesHaveNoLengthLimit) {
    SetDword(kQuill, "Log", 128);
    const std::string text(100000, 'x');
    GetDebugLogger().LogMessage(128, "<%s>", text.c_str());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"<" + text + ">"});
}

TEST_F(DebugLoggerTest, AFormatCharacterInTheTextIsPrintedAsItStands) {
    SetDword(kQuill, "Log", 128);
    // The percent signs arrive as an argument, so they are copied and not interpreted.
    GetDebugLogger().LogMessage(128, "%s", "100%s %d done");
    EXPECT_EQ(LogLines(), std::vector<std::string>{"100%s %d done"});
}

}  // namespace
