/*
 * Checks each table row in both directions, so splitting and joining have to undo each other.
 */
#include "core/StringSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* text;
    std::vector<CStdStr> parts;
};

const SplitCase kSplitCases[] = {
    {"a.b.c", {"a", "b", "c"}},
    {"", {""}},
    {".", {"", ""}},
    {"a..b", {"a", "", "b"}},
    {" a . b ", {" a ", " b "}},
    {"a.", {"a", ""}},
    {"\"x.y\"", {"\"x", "y\""}},
};

TEST(SplitAt, KeepsEveryPartAsWrittenAndJoinsBack) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_EQ(SplitAt(c.text, '.'), c.parts) << c.text;
        EXPECT_EQ(JoinWith(c.parts, '.'), c.text) << c.text;
    }
    // SplitAt returns at least one part, so the table cannot cover an empty list; it is joined
    // separately here.
    EXPECT_EQ(JoinWith({}, '|'), "");
}

}  // namespace
