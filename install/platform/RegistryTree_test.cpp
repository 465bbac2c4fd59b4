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

}  // namespace
}  // namespace platform
