/*
 * Runs the copy-list line parser and the compressed-name rule over tables of literal input and
 * expected output. Accepted lines are compared field by field. Refused lines must leave the
 * caller's entry as it was and put one line each into the log that the fixture collects.
 */
#include "printing/InfCopyList.h"

#include <gtest/gtest.h>

#include "core/testsupport/LogTestSupport.h"

namespace {

class InfCopyListTest : public logtest::LogTest {};

TEST_F(InfCopyListTest, LinesAreParsedIntoTheirFields) {
    const struct {
        const char* line;
        const char* destination;
        const char* source;
        const char* temporary;
        uint32_t flags;
    } cases[] = {
        {"UNIDRV.DLL", "UNIDRV.DLL", "UNIDRV.DLL", "", 0},
        {"VM1100.PPD,VM1100.PP_", "VM1100.PPD", "VM1100.PP_", "", 0},
        {" ui.dll , \"ui 2.dl_\" , tmp.dll , 0x20", "ui.dll", "ui 2.dl_", "tmp.dll", 0x20},
        {"a.hlp,,,4", "a.hlp", "a.hlp", "", 4},
        {"b.ini,,,many", "b.ini", "b.ini", "", 0},
    };
    // In "a.hlp,,,4" the empty second field lets the source fall back to a.hlp, while the flags
    // are still read from the fourth. "many" is no number, so it gives 0 and the line is still
    // accepted.
    for (const auto& c : cases) {
        CopyListEntry entry;
        ASSERT_TRUE(InfCopyList::ParseLine(c.line, entry)) << c.line;
        EXPECT_EQ(entry.destination, c.destination) << c.line;
        EXPECT_EQ(entry.source, c.source) << c.line;
        EXPECT_EQ(entry.temporary, c.temporary) << c.line;
        EXPECT_EQ(entry.flags, c.flags) << c.line;
    }
}

TEST_F(InfCopyListTest, NamesThatLeaveTheFolderAreRefused) {
    const char* const lines[] = {
        "",           ",src.dll",           "..\\evil.dll",      "ok.dll,..\\..\\boot.ini",
        "sub\\x.dll", "ok.dll,/etc/passwd", "ok.dll,C:evil.dll", "ok.dll,src.dll,..",
    };
    for (const char* line : lines) {
        CopyListEntry entry;
        // A value set beforehand shows that a refusal writes nothing, even when only the third
        // name is bad.
        entry.destination = "kept";
        EXPECT_FALSE(InfCopyList::ParseLine(line, entry)) << line;
        EXPECT_EQ(entry.destination, "kept") << line;
    }
    EXPECT_EQ(LogLines().size(), std::size(lines));
}

TEST_F(InfCopyListTest, CompressedNames) {
    const struct {
        const char* file;
        const char* compressed;
    } cases[] = {{"unidrv.dll", "unidrv.dl_"}, {"a.hlp", "a.hl_"},         {"ab.c", "ab.c_"},
                 {"readme", "readme._"},       {".profile", ".profile._"}, {"x.ab", "x.ab_"}};
    // A leading dot starts no extension: ".profile" gains "._" as "readme" does, instead of having
    // its last letter replaced.
    for (const auto& c : cases) {
        EXPECT_EQ(InfCopyList::CompressedName(c.file), c.compressed) << c.file;
    }
}

}  // namespace
