#include "functions/TreeItemIds.h"

#include <climits>
#include <unordered_map>

#include "framework/controls/CheckTree.h"
#include "platform/TestReset.h"

namespace TreeItemIds {

namespace {

// The ids of one tree's items, both ways.
struct Table {
    std::unordered_map<void*, int> ids;
    std::unordered_map<int, wxTreeItemId> items;
    int next = 1;
};

// By tree. An entry goes with its tree's destroy event; the tree's delete events (which the
// toolkit sends for every item it deletes, the tree's own destruction included) take the items
// out before that.
std::unordered_map<const wxWindow*, Table>& Tables() {
    static std::unordered_map<const wxWindow*, Table> tables;
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetForTests);
    return tables;
}

void Forget(const wxWindow* tree, const wxTreeItemId& item) {
    auto table = Tables().find(tree);
    if (table == Tables().end()) {
        return;
    }
    auto id = table->second.ids.find(item.GetID());
    if (id != table->second.ids.end()) {
        table->second.items.erase(id->second);
        table->second.ids.erase(id);
    }
}

Table& TableOf(CheckTree& tree) {
    auto [entry, made] = Tables().try_emplace(&tree);
    if (made) {
        const wxWindow* key = &tree;
        // NOTE: the handlers look the table up by the tree's address instead of holding it: the
        // toolkit deletes a tree's items in the tree's destructor, and its destroy event may
        // come before or after those.
        tree.Bind(wxEVT_TREE_DELETE_ITEM, [key](wxTreeEvent& event) {
            Forget(key, event.GetItem());
            event.Skip();
        });
        tree.Bind(wxEVT_DESTROY, [key](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == key) {
                Tables().erase(key);
            }
            event.Skip();
        });
    }
    return entry->second;
}

}  // namespace

int IdOf(CheckTree& tree, const wxTreeItemId& item) {
    if (!item.IsOk()) {
        return kNone;
    }
    if (item == tree.GetRootItem()) {
        return kRoot;
    }
    Table& table = TableOf(tree);
    if (auto known = table.ids.find(item.GetID()); known != table.ids.end()) {
        return known->second;
    }
    if (table.next == INT_MAX) {
        return kNone;
    }
    const int id = table.next++;
    table.ids.emplace(item.GetID(), id);
    table.items.emplace(id, item);
    return id;
}

wxTreeItemId ItemOf(const CheckTree& tree, int id) {
    if (id == kRoot) {
        return tree.GetRootItem();
    }
    auto table = Tables().find(&tree);
    if (table == Tables().end()) {
        return {};
    }
    auto item = table->second.items.find(id);
    return item != table->second.items.end() ? item->second : wxTreeItemId();
}

void ResetForTests() {
    Tables().clear();
}

}  // namespace TreeItemIds
