#include "platform/StringCompare.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Case {
    const char* first;
    const char* second;
    int sensitive;    // lstrcmpA
    int insensitive;  // lstrcmpiA
};

// Windows sorts by words: symbols before digits before letters, letters of both cases together,
// case deciding only a tie (lower first), hyphens and apostrophes only after everything else.
const Case kCases[] = {
    {"abc", "abc", 0, 0},
    {"abc", "ABC", -1, 0},
    {"ABC", "abc", 1, 0},
    {"a", "B", -1, -1},
    {"B", "a", 1, 1},
    {"abc", "abd", -1, -1},
    {"10", "9", -1, -1},
    {"9", "a", -1, -1},
    {"!", "0", -1, -1},
    {" x", "x", -1, -1},
    {"ab", "abc", -1, -1},
    {"", "a", -1, -1},
    {"", "", 0, 0},
    {"aB", "Ab", -1, 0},
    {"Ab", "aB", 1, 0},
    {"coop", "co-op", -1, -1},
    {"co-op", "coop", 1, 1},
    {"co-op", "cop", -1, -1},
    {"co-op", "co'op", 1, 1},
    {"z", "\xe9", -1, -1},
    {"_", "a", -1, -1},
};

TEST(StringCompareTest, SortsInWordOrder) {
    for (const Case& c : kCases) {
        EXPECT_EQ(lstrcmpA(c.first, c.second), c.sensitive) << c.first << " / " << c.second;
        EXPECT_EQ(lstrcmpiA(c.first, c.second), c.insensitive) << c.first << " / " << c.second;
    }
}

TEST(StringCompareTest, ANullPointerSortsFirst) {
    // Windows: a null pointer is less than any text; two are equal.
    EXPECT_EQ(lstrcmpA(nullptr, ""), -1);
    EXPECT_EQ(lstrcmpA("", nullptr), 1);
    EXPECT_EQ(lstrcmpiA(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace platform
