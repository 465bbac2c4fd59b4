#include "platform/HandleTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform {
namespace {

TEST(HandleTableTest, HandsOutEachValueOnceFromTheStartValue) {
    HandleTable<uint64_t, std::string> table(0x5C000);
    EXPECT_EQ(table.Add("a"), 0x5C000u);
    EXPECT_EQ(table.Add("b"), 0x5C004u);
    std::string object = "sentinel";
    EXPECT_TRUE(table.Get(0x5C004, &object));
    EXPECT_EQ(object, "b");
    EXPECT_TRUE(table.Take(0x5C000, &object));
    EXPECT_EQ(object, "a");
    // A closed handle is gone; its value is not handed out again, not even after Clear.
    EXPECT_FALSE(table.Get(0x5C000, &object));
    EXPECT_FALSE(table.Take(0x5C000, &object));
    EXPECT_FALSE(table.Remove(0x5C000));
    table.Clear();
    EXPECT_FALSE(table.Visit(0x5C004, [](std::string&) {}));
    EXPECT_EQ(table.Add("c"), 0x5C008u);

    HandleTable<intptr_t, int> searches(1, 1);
    EXPECT_EQ(searches.Add(7), 1);
    EXPECT_EQ(searches.Add(8), 2);
    EXPECT_TRUE(searches.Remove(1));
}

}  // namespace
}  // namespace platform
