#include "platform/RegistryTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

Acl RootAcl() {
    Acl acl;
    EXPECT_TRUE(SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)", &acl));
    return acl;
}

std::vector<std::string> SubKeyNames(const RegistryKeyNode& node) {
    std::vector<std::string> names;
    for (const auto& sub : node.SubKeys()) {
        names.push_back(sub->Name());
    }
    return names;
}

// Sub-keys added in sorted order (as a key file lists them), against the same names in another
// order: lookups and the order kept must not depend on how the keys came.
TEST(RegistryTreeTest, SubKeysAreFoundAndSortedWhateverTheOrderTheyCameIn) {
    const std::vector<std::vector<std::string>> orders = {
        {"Alpha", "b", "B2", "c", "_x"},
        {"_x", "c", "B2", "b", "Alpha"},
        {"c", "Alpha", "_x", "b", "B2"},
    };
    for (const auto& order : orders) {
        RegistryTree tree(RootAcl());
        RegistryKeyNode& root = tree.Root();
        for (const std::string& name : order) {
            ASSERT_EQ(root.FindSubKey(name), nullptr) << name;
            root.AddSubKey(name, root.ChildAcl());
        }
        // Sorted by upper-case names: '_' sorts after the letters.
        EXPECT_EQ(SubKeyNames(root), (std::vector<std::string>{"Alpha", "b", "B2", "c", "_x"}))
            << order.front();
        const struct {
            const char* name;
            const char* found;  // null: none
        } cases[] = {
            {"_X", "_x"},    {"_x", "_x"},    {"ALPHA", "Alpha"}, {"b2", "B2"},
            {"C", "c"},      {"~", nullptr},  {"z", nullptr},     {"A", nullptr},
            {"B3", nullptr}, {"_y", nullptr}, {"_", nullptr},     {"", nullptr},
        };
        for (const auto& c : cases) {
            const RegistryKeyNode* node = root.FindSubKey(c.name);
            if (c.found == nullptr) {
                EXPECT_EQ(node, nullptr) << c.name;
            } else {
                ASSERT_NE(node, nullptr) << c.name;
                EXPECT_EQ(node->Name(), c.found) << c.name;
            }
        }
    }
}

std::vector<std::string> ValueNames(const RegistryKeyNode& node) {
    std::vector<std::string> names;
    for (const auto& value : node.Values()) {
        names.push_back(value.name);
    }
    return names;
}

// A key with more values than the linear lookup serves: after each removal (first, middle, last
// and an absent name), every remaining value is still found under any case, the removed one is
// not, the order of the rest is kept, and a value set again afterwards is found.
TEST(RegistryTreeTest, ValuesAreFoundAfterRemovalsFromAKeyWithManyValues) {
    RegistryTree tree(RootAcl());
    RegistryKeyNode* key = tree.Root().AddSubKey("Key", tree.Root().ChildAcl());
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back("Value" + std::to_string(i));
        key->SetValue(expected.back(), 1, "data" + std::to_string(i));
    }
    ASSERT_NE(key->FindValue("VALUE19"), nullptr);  // the index is in use
    for (const char* removed : {"value0", "VALUE19", "Value7", "Value7", "Absent", "value1"}) {
        const bool present = std::erase_if(expected, [&](const std::string& name) {
                                 return FoldRegistryName(name) == FoldRegistryName(removed);
                             }) != 0;
        EXPECT_EQ(key->RemoveValue(removed), present) << removed;
        EXPECT_EQ(key->FindValue(removed), nullptr) << removed;
        EXPECT_EQ(ValueNames(*key), expected) << removed;
        for (const std::string& name : expected) {
            const RegistryValueData* found = key->FindValue(FoldRegistryName(name));
            ASSERT_NE(found, nullptr) << name << " after removing " << removed;
            EXPECT_EQ(found->name, name) << removed;
            EXPECT_EQ(found->data, "data" + name.substr(5)) << removed;
        }
    }
    key->SetValue("value7", 4, "again");
    expected.push_back("value7");
    EXPECT_EQ(ValueNames(*key), expected);
    ASSERT_NE(key->FindValue("VALUE7"), nullptr);
    EXPECT_EQ(key->FindValue("VALUE7")->data, "again");
    key->SetValue("VALUE8", 4, "changed");
    EXPECT_EQ(ValueNames(*key), expected);
    EXPECT_EQ(key->FindValue("value8")->data, "changed");
}

// Values removed in the order they were set, as an uninstall removes them, from a key with few
// values and from one with an index: after each removal the rest keep their order and are found
// under any case, the removed one is not; a value set halfway joins at the end, and one set again
// keeps its place.
TEST(RegistryTreeTest, ValuesRemovedInTheOrderTheyWereSetLeaveTheRestInPlace) {
    for (const int count : {4, 21}) {
        RegistryTree tree(RootAcl());
        RegistryKeyNode* key = tree.Root().AddSubKey("Key", tree.Root().ChildAcl());
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            expected.push_back("Value" + std::to_string(i));
            key->SetValue(expected.back(), 1, "data" + std::to_string(i));
        }
        bool setHalfway = false;
        while (!expected.empty()) {
            const std::string removed = expected.front();
            ASSERT_TRUE(key->RemoveValue(FoldRegistryName(removed))) << count << " " << removed;
            expected.erase(expected.begin());
            EXPECT_EQ(key->FindValue(removed), nullptr) << count << " " << removed;
            if (!setHalfway && expected.size() <= static_cast<size_t>(count) / 2) {
                setHalfway = true;
                key->SetValue("Value99", 1, "data99");
                expected.push_back("Value99");
                key->SetValue(FoldRegistryName(expected.front()), 1,
                              "data" + expected.front().substr(5));
            }
            EXPECT_EQ(ValueNames(*key), expected) << count << " " << removed;
            for (const std::string& name : expected) {
                const RegistryValueData* found = key->FindValue(FoldRegistryName(name));
                ASSERT_NE(found, nullptr) << count << " " << name << " after removing " << removed;
                EXPECT_EQ(found->data, "data" + name.substr(5)) << count << " " << name;
            }
        }
        EXPECT_TRUE(key->Values().empty()) << count;
        key->SetValue("Value0", 4, "again");
        EXPECT_EQ(ValueNames(*key), std::vector<std::string>{"Value0"}) << count;
        ASSERT_NE(key->FindValue("VALUE0"), nullptr) << count;
        EXPECT_EQ(key->FindValue("VALUE0")->data, "again") << count;
    }
}

// A finder answers every path as a walk from the root does, whatever path it found before: the
// key itself, a key below it, a sibling, a parent, other cases, a trailing backslash, empty and
// missing names. A key it made or found last and that a record then removed is not given again.
TEST(RegistryTreeTest, AFinderFindsWhatAWalkFromTheRootFinds) {
    RegistryTree tree(RootAcl());
    RegistryKeyFinder finder(tree);
    for (const char* path : {"A\\B\\C", "A\\B\\D", "A\\E", "F"}) {
        ASSERT_NE(finder.Make(path), nullptr) << path;
    }
    EXPECT_EQ(finder.Make("A\\\\G"), nullptr);
    EXPECT_EQ(tree.Find("A\\G"), nullptr);
    const char* const paths[] = {
        "A\\B\\C", "A\\B\\C", "A\\B\\D", "a\\b\\d", "A\\B\\D\\X", "A\\B",
        "A\\B\\",  "A\\E",    "A\\B\\C", "A",       "A\\B\\C",    "F",
        "A\\B\\C", "A\\\\B",  "\\A",     "A\\X",    "",           "A\\B\\C\\",
    };
    for (const char* path : paths) {
        EXPECT_EQ(finder.Find(path), tree.Find(path)) << path;
    }
    ASSERT_NE(finder.Find("A\\B\\C"), nullptr);
    RegistryRecord removal;
    removal.op = RegistryRecord::kDeleteKey;
    removal.path = "A\\B";
    EXPECT_TRUE(tree.Apply(removal, finder));
    for (const char* path : {"A\\B\\C", "A\\B\\D", "A\\B", "A\\E"}) {
        EXPECT_EQ(finder.Find(path), tree.Find(path)) << path;
    }
    EXPECT_EQ(finder.Find("A\\B\\C"), nullptr);
    ASSERT_NE(finder.Make("A\\B\\C"), nullptr);
    EXPECT_EQ(finder.Find("a\\b\\c"), tree.Find("A\\B\\C"));
}

}  // namespace
}  // namespace platform
