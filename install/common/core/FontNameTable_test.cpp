/*
 * Checks the name lookup on fonts built in memory and the reading of a font file through a Windows
 * path. A table of cases covers which record wins and how its text is decoded; the other lookup
 * tests damage a good font by changing its version, cutting it short or moving a string offset.
 * Each lookup test compares the Result, and nearly all compare the text too, since a failed lookup
 * must leave it empty.
 */
#include "core/FontNameTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/FontTestSupport.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using fonttest::BuildFont;
using fonttest::kPlatformMac;
using fonttest::kPlatformWindows;
using Result = FontNameTable::Result;

// The order of records matters where an id repeats, as the first one with a text wins.
struct FindCase {
    const char* name;
    std::vector<fonttest::NameRecord> records;
    uint16_t nameId;
    Result result;
    const char* text;
};

class FontNameTableTest : public MachineTest {};

TEST_F(FontNameTableTest, TheFirstRecordOfTheIdWithATextGivesTheName) {
    const FindCase cases[] = {
        {"8-bit family",
         {{kPlatformMac, 1, "Example Sans"}, {kPlatformMac, 2, "Bold"}},
         1,
         Result::kFound,
         "Example Sans"},
        {"8-bit subfamily",
         {{kPlatformMac, 1, "Example Sans"}, {kPlatformMac, 2, "Bold"}},
         2,
         Result::kFound,
         "Bold"},
        {"UTF-16BE of the Windows platform",
         {{kPlatformWindows, 1, "Example Sans"}},
         1,
         Result::kFound,
         "Example Sans"},
        {"8-bit text cut at its NUL",
         {{kPlatformMac, 1, std::string("Sans\0X", 6)}},
         1,
         Result::kFound,
         "Sans"},
        {"an empty record is passed over",
         {{kPlatformMac, 1, ""}, {kPlatformMac, 1, std::string("\0", 1)}, {kPlatformMac, 1, "B"}},
         1,
         Result::kFound,
         "B"},
        {"only empty records", {{kPlatformMac, 1, ""}}, 1, Result::kEmpty, ""},
        {"no record of the id", {{kPlatformMac, 1, "Example Sans"}}, 2, Result::kNotFound, ""},
    };
    for (const FindCase& c : cases) {
        // Starts non-empty so that the cases expecting an empty text prove that Find clears it.
        CStdStr text = "sentinel";
        EXPECT_EQ(FontNameTable::Find(BuildFont(c.records), c.nameId, text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(FontNameTableTest, OtherVersionsAreNoTrueTypeFont) {
    // The last value shows that the version must match exactly; a higher number is refused as
    // well.
    for (uint32_t version : {0x4F54544Fu /* OTTO */, 0x74746366u /* ttcf */, 0x00020000u}) {
        CStdStr text;
        EXPECT_EQ(FontNameTable::Find(BuildFont({{kPlatformMac, 1, "A"}}, version), 1, text),
                  Result::kNotAFont)
            << std::hex << version;
    }
}

TEST_F(FontNameTableTest, EveryTruncationFailsCleanly) {
    const std::string font =
        BuildFont({{kPlatformWindows, 1, "Example Sans"}, {kPlatformMac, 2, "Bold"}});
    // Stops one byte short of the whole font, which would give kFound with "Bold" for id 2.
    for (size_t size = 0; size < font.size(); ++size) {
        CStdStr text;
        const Result result = FontNameTable::Find(std::string_view(font).substr(0, size), 2, text);
        // A cut inside the string storage passes the record over; anything earlier is no font.
        EXPECT_TRUE(result == Result::kNotAFont || result == Result::kEmpty) << size;
        EXPECT_EQ(text, "") << size;
    }
}

TEST_F(FontNameTableTest, RecordsPointingOutsideTheFileArePassedOver) {
    std::string font = BuildFont({{kPlatformMac, 1, "Far"}, {kPlatformMac, 1, "Near"}});
    // The first record's string offset (naming table at 44, record at 50, offset field at +10).
    font[60] = '\x7F';
    // The offset is big-endian, so the two bytes make 0x7F00, or 32512 bytes past the start of the
    // storage and far beyond this small font. The second record is left intact, so the lookup must
    // go on to it.
    font[61] = '\x00';
    CStdStr text;
    EXPECT_EQ(FontNameTable::Find(font, 1, text), Result::kFound);
    EXPECT_EQ(text, "Near");
}

TEST_F(FontNameTableTest, AFileIsReadWholeFromItsWindowsPath) {
    const std::string font = BuildFont({{kPlatformMac, 1, "A"}});
    ASSERT_TRUE(WriteFile("C:\\Fonts\\a.ttf", font));
    std::string bytes;
    EXPECT_TRUE(FontNameTable::ReadFile("c:\\FONTS\\A.TTF", bytes));
    EXPECT_EQ(bytes, font);
    // The path above differs from the written one only in case; here no such file exists, so the
    // call must fail.
    EXPECT_FALSE(FontNameTable::ReadFile("C:\\Fonts\\missing.ttf", bytes));
}

}  // namespace
