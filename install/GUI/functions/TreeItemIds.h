// TreeItemIds: the item ids of CGF scripts, by which the tree functions name the items of a
// TreeControl.
//
// An id is a small number that a tree hands out the first time it gives one of its items to a
// script (1, 2, 3, ... per tree, written with "%d" and read back with atoi), so that an id survives
// the trip through a script's text on any build: 0 always names the tree's root item, -1 no item.
// An item keeps its id while it exists; once it is deleted (also with its parent, on a hide or a
// move, and with the tree) its id names no item, and no id is ever handed out twice in a tree, so
// an old id never names another item. A tree's table lives as long as the tree.
//
// GUI thread only.
#pragma once

#include <wx/treebase.h>

class CheckTree;

namespace TreeItemIds {

// The id that names the root item.
inline constexpr int kRoot = 0;
// The id that names no item.
inline constexpr int kNone = -1;

// The id of the tree's item: kRoot for the root, kNone for an invalid item (and once the tree has
// handed out every positive int); else the item's id, handed out now when it has none.
int IdOf(CheckTree& tree, const wxTreeItemId& item);
// The item of the id: the root (invalid once it is deleted) for kRoot; invalid for an id that the
// tree never handed out and for one whose item is deleted.
wxTreeItemId ItemOf(const CheckTree& tree, int id);

// Forgets every table (part of the library's reset for tests).
void ResetForTests();

}  // namespace TreeItemIds
