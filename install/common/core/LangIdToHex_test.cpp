/*
 * Checks LangIdToHex on both sides of the four-digit limit: 0xffff just fills it, while 0x12345
 * comes back as five digits without padding.
 */
#include "core/LangIdToHex.h"

#include <gtest/gtest.h>

namespace {

TEST(LangIdToHexTest, PadsToFourLowerCaseDigits) {
    const struct {
        unsigned int id;
        const char* hex;
    } cases[] = {
        {0, "0000"},      {9, "0009"},        {0x407 & 0xFF, "0007"},
        {1031, "0407"},   {1033, "0409"},     {0xc0c, "0c0c"},
        {0xffff, "ffff"}, {0x12345, "12345"}, {0xABCDEF, "abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LangIdToHex(c.id), c.hex) << c.id;
    }
}

}  // namespace
