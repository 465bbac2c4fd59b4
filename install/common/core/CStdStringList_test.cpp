/*
 * Checks how the flags steer CStdStringList: whether an equal name is refused, and whether case
 * decides equality and order. The tests add names in different spellings and read the list back in
 * its sorted order.
 */
#include "core/CStdStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<CStdStr> Elements(const CStdStringList& list) {
    return {list.begin(), list.end()};
}

// added is the result of adding "DRIVER" to a list that already holds "Driver"; order is the list
// afterwards.
struct DuplicateCase {
    uint32_t flags;
    bool added;
    std::vector<CStdStr> order;
    bool containsLowerCase;
};

const DuplicateCase kDuplicateCases[] = {
    // Case-insensitive, no duplicates: the other spelling is the same name.
    {1, false, {"Driver"}, true},
    // Case-insensitive with duplicates: the newer equal name stands first.
    {0, true, {"DRIVER", "Driver"}, true},
    // Case-sensitive, no duplicates: ordered by character code ('R' < 'r').
    {0x11, true, {"DRIVER", "Driver"}, false},
};

TEST(CStdStringList, DuplicatesAndCaseFollowTheFlags) {
    for (const auto& c : kDuplicateCases) {
        CStdStringList list(c.flags);
        ASSERT_TRUE(list.Add("Driver"));
        EXPECT_EQ(list.Add("DRIVER"), c.added) << "flags " << c.flags;
        EXPECT_EQ(Elements(list), c.order) << "flags " << c.flags;
        EXPECT_EQ(list.Contains("driver"), c.containsLowerCase) << "flags " << c.flags;
        EXPECT_TRUE(list.Contains("Driver")) << "flags " << c.flags;
    }
}

TEST(CStdStringList, OrdersNamesIgnoringCase) {
    CStdStringList list(CStdStringList::kNoDuplicates);
    // "B.DLL" and "a.dll" equal names already present, so they are dropped and the first spellings
    // stay.
    for (const char* name : {"b.dll", "A.dll", "c.dll", "B.DLL", "a.dll"}) {
        list.Add(name);
    }
    EXPECT_EQ(Elements(list), (std::vector<CStdStr>{"A.dll", "b.dll", "c.dll"}));
    // Removal uses the same comparison, so another spelling takes "c.dll" out.
    list.Remove("C.DLL");
    EXPECT_EQ(Elements(list), (std::vector<CStdStr>{"A.dll", "b.dll"}));
}

TEST(CStdStringList, CaseSensitiveCompareGivesTheStringComparison) {
    const CStdStringList list(CStdStringList::kCaseSensitive);
    const CStdStr a("a");
    const CStdStr c("c");
    EXPECT_EQ(list.Compare(a, c), a.compare(c));
    EXPECT_EQ(list.Compare(c, a), c.compare(a));
    EXPECT_EQ(list.Compare(a, a), 0);
    const CStdStringList ignoring(0);
    EXPECT_EQ(ignoring.Compare("ABC", "abd"), CompareIgnoreCase("ABC", "abd"));
}

TEST(CStdStringList, CopyKeepsTheCaseInsensitiveComparison) {
    CStdStringList list(CStdStringList::kNoDuplicates);
    list.Add("Driver");
    CStdStringList copy(list);
    EXPECT_FALSE(copy.Add("DRIVER"));
    EXPECT_TRUE(copy.Contains("dRiVeR"));
    // Adding through the base class must still reach the overridden Compare of the copy; otherwise
    // "driver" would be accepted as new.
    SortedList<CStdStr>& base = copy;
    EXPECT_FALSE(base.Add("driver"));
}

}  // namespace
