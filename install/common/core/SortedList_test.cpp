/*
 * Exercises SortedList with two element kinds: plain ints where order alone matters, and Item,
 * whose tag shows which of several equal elements ended up where. RecordingList logs the
 * comparisons of a walk, so some tests fix not just the result but how far the walk went and which
 * operand came first. AddAll is checked against a second list filled through Add, so the two ways
 * of inserting cannot drift apart unnoticed.
 */
#include "core/SortedList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// An element ordered by key only; the tag tells equal elements apart.
struct Item {
    int key;
    std::string tag;
    // The tag is left out on purpose of both operators: Compare asks == first and < afterwards, so
    // both must look at the same field for {1, "first"} and {1, "second"} to count as duplicates.
    bool operator==(const Item& other) const { return key == other.key; }
    bool operator<(const Item& other) const { return key < other.key; }
};

// Records every comparison it is asked for, as (given element, list element).
class RecordingList : public SortedList<int> {
  public:
    using SortedList<int>::SortedList;
    // Overrides the comparison that Add, AddAll and FindEqual go through, then calls the base by
    // its qualified name, since an unqualified call would recurse.
    int Compare(const int& a, const int& b) const override {
        calls.emplace_back(a, b);
        return SortedList<int>::Compare(a, b);
    }
    // Mutable because Compare is const in the base and still has to record here.
    mutable std::vector<std::pair<int, int>> calls;
};

std::vector<int> Elements(const SortedList<int>& list) {
    return {list.begin(), list.end()};
}

std::vector<std::string> Tags(const SortedList<Item>& list) {
    std::vector<std::string> tags;
    for (const auto& item : list) {
        tags.push_back(item.tag);
    }
    return tags;
}

TEST(SortedList, AddKeepsAscendingOrder) {
    SortedList<int> list(SortedList<int>::kNoDuplicates);
    // The values reach each kind of position: 30 enters an empty list, 10 and 5 go to the front,
    // 20 between two elements, and 40 walks off the end.
    for (int v : {30, 10, 20, 40, 5}) {
        EXPECT_TRUE(list.Add(v)) << v;
    }
    EXPECT_EQ(Elements(list), (std::vector<int>{5, 10, 20, 30, 40}));
}

TEST(SortedList, DuplicatesAreRefusedOnlyWithFlagBit0) {
    SortedList<Item> unique(SortedList<Item>::kNoDuplicates);
    EXPECT_TRUE(unique.Add({1, "first"}));
    EXPECT_FALSE(unique.Add({1, "second"}));
    EXPECT_EQ(Tags(unique), (std::vector<std::string>{"first"}));

    // Without bit 0 the element added last stands first among equals.
    SortedList<Item> multi(0);
    EXPECT_TRUE(multi.Add({2, "other"}));
    EXPECT_TRUE(multi.Add({1, "first"}));
    EXPECT_TRUE(multi.Add({1, "second"}));
    EXPECT_TRUE(multi.Add({1, "third"}));
    EXPECT_EQ(Tags(multi), (std::vector<std::string>{"third", "second", "first", "other"}));

    // Remove takes the first of the equal elements.
    multi.Remove({1, ""});
    EXPECT_EQ(Tags(multi), (std::vector<std::string>{"second", "first", "other"}));
}

struct WalkCase {
    int element;
    bool found;
    // The list elements compared, in order; the given element is always the first operand.
    std::vector<int> compared;
};

// Traced over {10, 20, 30}: 15 sorts after 10, so the walk goes on, then before 20, so it ends
// unfound after two comparisons. 35 passes all three elements and runs out of list.
const WalkCase kWalkCases[] = {
    {5, false, {10}},     {10, true, {10}},         {15, false, {10, 20}},
    {20, true, {10, 20}}, {30, true, {10, 20, 30}}, {35, false, {10, 20, 30}},
};

TEST(SortedList, ContainsAndRemoveStopAtTheFirstLargerElement) {
    for (const auto& c : kWalkCases) {
        RecordingList list(SortedList<int>::kNoDuplicates);
        for (int v : {10, 20, 30}) {
            list.Add(v);
        }
        std::vector<std::pair<int, int>> expected;
        for (int e : c.compared) {
            expected.emplace_back(c.element, e);
        }

        // Filling the list compared elements too; those calls must go, or they would precede the
        // expected ones.
        list.calls.clear();
        EXPECT_EQ(list.Contains(c.element), c.found) << c.element;
        EXPECT_EQ(list.calls, expected) << "Contains " << c.element;
        EXPECT_EQ(Elements(list), (std::vector<int>{10, 20, 30})) << c.element;

        // Cleared again so that the walk of Remove is measured apart from that of Contains.
        list.calls.clear();
        list.Remove(c.element);
        EXPECT_EQ(list.calls, expected) << "Remove " << c.element;
        std::vector<int> remaining{10, 20, 30};
        if (c.found) {
            std::erase(remaining, c.element);
        }
        EXPECT_EQ(Elements(list), remaining) << c.element;
    }
}

// AddAll gives the list that Add of each element in turn gives, equal elements in the same order.
struct AddAllCase {
    uint32_t flags;
    std::vector<Item> present;
    std::vector<Item> added;
};

// Traced for the mixed unique case: sorting and dropping repeats leaves 1b, 2e, 3f, 4a, 5d; 2e and
// 4a meet p and q and are refused, giving b, p, f, q, d. The first case without the flag gives c,
// d, b, a.
const AddAllCase kAddAllCases[] = {
    {SortedList<Item>::kNoDuplicates, {}, {}},
    {SortedList<Item>::kNoDuplicates, {}, {{3, "a"}, {1, "b"}, {2, "c"}}},
    {SortedList<Item>::kNoDuplicates,
     {{2, "p"}, {4, "q"}},
     {{4, "a"}, {1, "b"}, {1, "c"}, {5, "d"}, {2, "e"}, {3, "f"}, {1, "g"}}},
    {0, {}, {{1, "a"}, {1, "b"}, {0, "c"}, {1, "d"}}},
    {0,
     {{1, "p"}, {3, "q"}, {3, "r"}},
     {{3, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {9, "e"}, {0, "f"}, {1, "g"}}},
    // Given in ascending order: strictly, with equal neighbours, or out of order at the end.
    {SortedList<Item>::kNoDuplicates, {{2, "p"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
    {0, {{2, "p"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
    {SortedList<Item>::kNoDuplicates, {}, {{1, "a"}, {1, "b"}, {2, "c"}}},
    {0, {}, {{1, "a"}, {2, "b"}, {2, "c"}, {3, "d"}}},
    {0, {}, {{1, "a"}, {2, "b"}, {3, "c"}, {0, "d"}}},
};

TEST(SortedList, AddAllEqualsAddOfEachElementInTurn) {
    for (const auto& c : kAddAllCases) {
        SortedList<Item> expected(c.flags);
        SortedList<Item> list(c.flags);
        for (const Item& item : c.present) {
            expected.Add(item);
            list.Add(item);
        }
        for (const Item& item : c.added) {
            expected.Add(item);
        }
        list.AddAll(c.added);
        EXPECT_EQ(Tags(list), Tags(expected)) << "flags " << c.flags << ", " << c.present.size()
                                              << " present, " << c.added.size() << " added";
    }
}

TEST(SortedList, AddComparesTheNewElementFirst) {
    RecordingList list(0);
    list.Add(10);
    list.Add(30);
    list.calls.clear();
    list.Add(20);
    // 20 sorts after 10 and before 30, where the walk stops and inserts. A derived Compare can
    // rely on the new element being its first operand.
    EXPECT_EQ(list.calls, (std::vector<std::pair<int, int>>{{20, 10}, {20, 30}}));
}

TEST(SortedList, EmptyListContainsNothing) {
    SortedList<int> list(1);
    EXPECT_FALSE(list.Contains(1));
    list.Remove(1);
    EXPECT_TRUE(list.empty());
}

TEST(SortedList, CopyHasItsOwnElementsAndTheFlags) {
    SortedList<int> list(SortedList<int>::kNoDuplicates);
    list.Add(2);
    list.Add(1);
    SortedList<int> copy(list);
    EXPECT_EQ(copy.Flags(), SortedList<int>::kNoDuplicates);
    EXPECT_EQ(Elements(copy), (std::vector<int>{1, 2}));
    // Refusing the 1 shows that the copied flag is in force, not merely reported by Flags.
    EXPECT_FALSE(copy.Add(1));
    copy.Remove(1);
    EXPECT_EQ(Elements(list), (std::vector<int>{1, 2}));
}

}  // namespace
