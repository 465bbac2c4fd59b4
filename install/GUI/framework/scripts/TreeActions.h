// TreeActions: the fifteen actions of line-based scripts that work on a component tree, and the
// branch check that they and the script functions use.
//
// The run loop of line-based scripts hands an action line here (Run) at the places of the tree
// actions in its table: AddTreeItem, ChangeTreeWindow, SaveTree, SetTreeItemText,
// DeleteTreeItem, EnableTreeItem, ExpandTreeItem, CheckTreeItem, CheckEntireTree, SelectTreeItem,
// ToggleTreeItems, ReparentTreeItem, HideTreeItem, SetTreeItemDep, SetTreeItemAttrib (names and
// keywords ignoring case). The first argument names the tree, which must be a Tree; nodes are
// named by their dotted paths (CheckTree::FindItemByPath). A missing tree or node, a wrong number
// of arguments or a keyword that matches nothing makes an action do nothing; only AddTreeItem
// logs, when its text cannot be resolved. No tree action stops the run.
//
// Arguments marked "resolved" go through ScriptControl::ResolveScriptString (as written when that
// fails, AddTreeItem's text excepted), "language" ones through NlsFile::Resolve.
//
// GUI thread only.
#pragma once

#include <wx/treebase.h>

#include <functional>
#include <vector>

#include "core/CStdStr.h"

class CheckTree;
class wxWindow;

namespace TreeActions {

// What a tree action needs of the run that calls it.
struct Context {
    // The window that runs the script; may be null.
    wxWindow* runner = nullptr;
    // The window registered under a name; empty: WindowRegistry::FindWindow.
    std::function<wxWindow*(const CStdStr& name)> findWindow;
    // Shows the window of the name in the place, without keeping the window it replaces
    // (ScriptControl::ChangeWindow without capture); empty: ChangeTreeWindow shows nothing.
    std::function<void(wxWindow* runner, const CStdStr& window, const CStdStr& place)> changeWindow;
};

// Runs the action when its name is one of the tree actions: true then, whatever the action did.
// False, doing nothing, for any other name.
bool Run(const CStdStr& action, const std::vector<CStdStr>& arguments, const Context& context);

// Checks or unchecks the node (unless it is the root) with CheckItem, its children and parents
// following (CheckItem's recursive flag) and forced when asked; then, with recursive, each node
// below it the same way, depth first.
void CheckTreeBranch(CheckTree& tree, const wxTreeItemId& item, bool check, bool recursive,
                     bool force);

// Gives the opposite of the node's check state (CheckItem without family updates, not forced) to
// the nodes of "<parent>.<the node's name>" for each parent of the list (separated by "|"). A "#"
// in a parent stands for 0, 1, 2, ... up to the first number that finds no node; the path that
// equals self (ignoring case) is skipped. Nothing without the node's data.
void ToggleItems(CheckTree& tree, const wxTreeItemId& item, const CStdStr& self,
                 const CStdStr& parents);

}  // namespace TreeActions
