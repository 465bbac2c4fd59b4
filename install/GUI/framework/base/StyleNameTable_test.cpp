/*
 * Checks a table that maps style names to 32-bit numbers, built for one simulated Windows system
 * at a time. The system has to be chosen before the build, since the build enters names that
 * depend on it. Find looks up one exact name, while ScriptStyle takes a script's list of names
 * joined by "|" and combines their numbers from the same table.
 */
#include "framework/base/StyleNameTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/OSInfo.h"
#include "platform/testsupport/MachineTest.h"

namespace {

class StyleNameTableTest : public MachineTest {
  protected:
    static StyleNameTable BuiltOn(const machinetest::Windows& windows) {
        // Must come before Build: a table built first would hold the names of whichever system was
        // set earlier.
        UseWindows(windows);
        StyleNameTable table;
        StyleNameTable::Build(table);
        return table;
    }
};

struct FamilyCase {
    const char* system;
    machinetest::Windows windows;
    const char* prefix;  // null: no family
    // Counts the entries of the whole table: 63 on an unknown system, and 5 more wherever a
    // family's prefixed names are entered.
    size_t size;
};

const FamilyCase kFamilies[] = {
    {"Windows 98", machinetest::kWin98, "9X_", 68},
    {"Windows ME", machinetest::kWinME, "9X_", 68},
    {"NT 4.0", machinetest::kNT4, "NT_", 68},
    {"Windows 2000", machinetest::kWin2000, "XP2K_", 68},
    {"Windows XP", machinetest::kXP, "XP2K_", 68},
    {"Vista", machinetest::kVista, "XP2K_", 68},
    {"an unknown system", machinetest::kNT7, nullptr, 63},
};

TEST_F(StyleNameTableTest, TheExtendedStylesCarryTheRunningFamilysPrefixOnly) {
    const std::vector<std::string> prefixes = {"9X_", "XP2K_", "NT_"};
    for (const FamilyCase& c : kFamilies) {
        const StyleNameTable table = BuiltOn(c.windows);
        EXPECT_EQ(table.Size(), c.size) << c.system;
        for (const std::string& prefix : prefixes) {
            // The null test comes first because comparing a std::string with a null pointer is
            // undefined.
            const bool ours = c.prefix != nullptr && prefix == c.prefix;
            EXPECT_EQ(table.Find(prefix + "WS_EX_LAYOUTRTL"),
                      ours ? std::optional<int32_t>(0x400000) : std::nullopt)
                << c.system << " " << prefix;
            EXPECT_EQ(table.Find(prefix + "WS_EX_RTLREADING").has_value(), ours)
                << c.system << " " << prefix;
        }
    }
}

TEST_F(StyleNameTableTest, NamesAreFoundExactlyInUpperCase) {
    const StyleNameTable table = BuiltOn(machinetest::kXP);
    const struct {
        const char* name;
        // An empty optional means that the name is absent, which keeps it apart from a style whose
        // number is 0.
        std::optional<int32_t> value;
    } cases[] = {
        {"TE_MULTILINE", 0x20},
        {"te_multiline", std::nullopt},
        {"TE_MULTILINE ", std::nullopt},
        {"DEFAULT_FRAME_STYLE", 0x20400E40},
        // Names with the value 0.
        {"SP_NOBORDER", 0},
        {"TR_NO_BUTTONS", 0},
        {"TR_SINGLE", 0},
        // Entered twice, with equal numbers.
        {"LC_ALIGN_TOP", 0x40},
        {"SIMPLE_BORDER", 0x2000000},
        {"SPLIT_VERTICAL", 2},
        {"BMP", 1},
        {"JPG", 17},
        {"GIF", std::nullopt},
        {"TE_NUMBER", 0x1},
        {"WS_EX_LAYOUTRTL", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Find(c.name), c.value) << c.name;
    }
}

// Unlike Find, ScriptStyle ignores case and the spaces before a name. TE_READONLY (0x10) and
// TE_MULTILINE (0x20) combine to 0x30. An unknown name later in the list is skipped, but an
// unknown first name leaves no style at all.
TEST_F(StyleNameTableTest, AScriptsStyleNeedsItsFirstNameInTheTable) {
    StyleNameTable table;
    StyleNameTable::Build(table);
    const struct {
        const char* names;
        std::optional<int32_t> style;
    } cases[] = {
        {"TE_READONLY", 0x10},
        {"te_readonly|  TE_MULTILINE", 0x30},
        {"TE_READONLY|NOPE|SIMPLE_BORDER", 0x2000010},
        {"NOPE|TE_READONLY", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.ScriptStyle(c.names), c.style) << c.names;
    }
}

}  // namespace
