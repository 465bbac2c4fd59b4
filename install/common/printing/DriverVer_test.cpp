/*
 * Checks how DriverVer::Read splits a "date,version" text into a file time and a version packed 16
 * bits to a part, and what it logs when the date does not convert.
 */
#include "printing/DriverVer.h"

#include <gtest/gtest.h>

#include "core/testsupport/LogTestSupport.h"
#include "platform/FileIo.h"

namespace {

class DriverVerTest : public logtest::LogTest {};

// The third member, the day of the week, stays 0; the time members left out are zero too, so the
// result is midnight.
uint64_t Date(uint16_t year, uint16_t month, uint16_t day) {
    uint64_t fileTime = 0;
    platform::SystemTimeToFileTime({year, month, 0, day}, &fileTime);
    return fileTime;
}

TEST_F(DriverVerTest, DatesAndVersions) {
    // A missing part counts as zero: "1.2" packs as 0x0001 0002 0000 0000.
    const struct {
        const char* text;
        uint64_t version;
        uint64_t date;
    } cases[] = {
        {"07/23/2007,3.0.2.15", 0x0003000000020000ull | 15, Date(2007, 7, 23)},
        {"1/2/2003", 0, Date(2003, 1, 2)},
        {"01/02/2008, 1.2", 0x0001000200000000ull, Date(2008, 1, 2)},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        uint64_t version = 0;
        uint64_t date = 0;
        DriverVer::Read(c.text, version, date);
        EXPECT_EQ(version, c.version) << c.text;
        EXPECT_EQ(date, c.date) << c.text;
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(DriverVerTest, ADateThatDoesNotConvertIsLoggedAndKept) {
    uint64_t version = 0;
    // The nonzero start value shows that a failed conversion leaves the caller's date alone, while
    // the version is still read.
    uint64_t date = 0x1234;
    DriverVer::Read(",4.5.6.7", version, date);
    EXPECT_EQ(date, 0x1234u);
    EXPECT_EQ(version, 0x0004000500060007ull);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "DriverFactory::getVersionAndDate: SystemTimeToFileTime returned 87",
                              "\tDriver Date: "}));
}

}  // namespace
