// The tree functions of CGF scripts (group ScriptFncts): a script builds and drives a
// TreeControl, the check-box tree of its windows, by the tree's registered name and item ids
// (TreeItemIds.h: 0 the root, -1 no item).
//
// Every function finds the tree first: a name that finds no TreeControl (a line-based script's
// Tree neither) logs "Cannot find the tree." and gives kTreeNotFound, with no other effect and no
// output. The six functions that read or write an item's data (text, window, attributes) log
// "Cannot retrieve itemData for the node." and give kTreeNotFound for an id that names no item;
// the others leave such an item alone and give 0. Option words compare ignoring case.
//
// GUI thread only: TreeSelectItem and TreeCheckItem run the tree's handlers, which may run
// further script sections before they return.
#pragma once

#include "functions/FunctionCall.h"

namespace scriptfunctions {

// The result of a missing tree, item or item data.
inline constexpr int kTreeNotFound = 5037;

// (tree, path, text, ref id): an unchecked item with a check box under the item of the path
// without its last component; a text holding "%s" is its label template, shown without "%s".
// Stores the new id, -1 (with "Cannot create the node in the given path." and kTreeNotFound)
// when the parent is missing.
int TreeAddItem(FunctionCall& call);
// (tree, item): deletes the item with everything below it; 0 the root.
int TreeDeleteItem(FunctionCall& call);
// (tree, item, text): the text becomes the item's label template and is shown through it: each
// "%s" in it shows the whole text ("a %s" shows "a a %s").
int TreeSetItemText(FunctionCall& call);
// (tree, item, ref text): the item's label template: the text last set by TreeSetItemText, else
// the text it was added with when that held "%s", else "".
int TreeGetItemText(FunctionCall& call);
// (tree, item, window) and (tree, item, ref window): the window the tree shows for the item.
int TreeSetItemWindow(FunctionCall& call);
int TreeGetItemWindow(FunctionCall& call);
// (tree, item, word): adds the attribute "Hidden", "Independent", "ChildIndep" or
// "ManualFullCheck"; "noImage" takes the check box away with every attribute.
int TreeSetItemAttrib(FunctionCall& call);
// (tree, item, ref bits): the attribute bits, "%d".
int TreeGetItemAttrib(FunctionCall& call);
// (tree, item, name): the item requires the item of the name while it is checked.
int TreeSetItemDep(FunctionCall& call);
// (tree, item, "true") enables the item, anything else disables it.
int TreeEnableItem(FunctionCall& call);
// (tree, item, "true") expands the item, anything else collapses it.
int TreeExpandItem(FunctionCall& call);
// (tree, item, "true" [, "recursive" [, "ignoreDisabled"]]): checks ("true") or unchecks the
// item, its children and parents following; with "recursive" every item below it too; with
// "ignoreDisabled" disabled items too (enabling them). 0 the root, which itself never changes.
int TreeCheckItem(FunctionCall& call);
// (tree, item): selects the item as a user's click would.
int TreeSelectItem(FunctionCall& call);
// (tree, item [, "true"]): takes the item with its subtree out of the tree, kept as hidden
// copies; marked ManualFullCheck unless a third argument other than "true" is given.
int TreeHideItem(FunctionCall& call);
// (tree, item, new parent, "virtual" or "physical" [, "keepPath" [, "hideOnFail"]]).
int TreeReparentItem(FunctionCall& call);
// (tree, item, "parent|parent#|..."): the items of the item's name under the listed parents
// get the opposite of the item's check state.
int TreeToggleItems(FunctionCall& call);
// (tree, path, ref id): the id of the item of the path, -1 for none.
int TreeGetItemByName(FunctionCall& call);
// (tree, ref id): the selected item's id, 0 for none.
int TreeGetSelectedItem(FunctionCall& call);
// (tree, item, ref state): 2 fully checked, 1 partly checked, 0 otherwise; for item 0, 1 when
// an item of the first level is checked or partly checked, else 0.
int TreeIsItemChecked(FunctionCall& call);

}  // namespace scriptfunctions
