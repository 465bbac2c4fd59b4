#include "core/DebugLogger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/SystemTestSupport.h"

namespace {

const char kQuill[] = "SOFTWARE\\Quill";

struct LogCase {
    const char* label;
    uint32_t type;  // 0: no value
    std::string data;
    uint32_t value;
    bool category1, category2, category4, category128;
};

std::string Dword(uint32_t number) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    }
    return bytes;
}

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
    EXPECT_TRUE(GetDebugLogger().IsCategoryOn(128));
    DebugLogger::ResetForTests();
    EXPECT_FALSE(GetDebugLogger().IsCategoryOn(128));
}

}  // namespace
