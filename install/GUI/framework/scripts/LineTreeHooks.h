// LineTreeHooks: what line-based scripts need of the component trees, reached through one object
// that the tree controls provide: the tree actions of the run loop, and the questions of the tree
// conditions.
//
// The run loop (ScriptControl::RunScript) hands every action line whose name matches no built-in
// action before it, at the places of the tree actions in its table, to RunAction; the tree
// conditions (IsTreeItemSelected, IsTreeItemChecked, IsTreeItemFullChecked, DoesTreeNodeExists,
// TreeNotChecked) ask IsTree and the item states. The hooks of the component trees (Tree and
// TreeActions) answer unless a test sets its own.
//
// The hooks object belongs to whoever sets it and must outlive its use. GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class wxWindow;

class LineTreeHooks {
  public:
    // The check state of an item found by its dotted path.
    enum class ItemState { kMissing, kUnchecked, kPartlyChecked, kChecked };

    virtual ~LineTreeHooks() = default;

    // Runs the action when it is a tree action: true then, also when it did nothing (a missing
    // tree or item, a wrong count). False when the name is none of the tree actions. runner is
    // the window that runs the script (may be null).
    virtual bool RunAction(wxWindow* runner, const CStdStr& action,
                           const std::vector<CStdStr>& arguments) = 0;
    // Whether the window is a component tree of line-based scripts.
    virtual bool IsTree(wxWindow* window) = 0;
    // The state of the item of the tree found by its path.
    virtual ItemState GetItemState(wxWindow* tree, const CStdStr& path) = 0;
    // Whether a direct child of the tree's root is checked or partly checked.
    virtual bool HasCheckedTopItem(wxWindow* tree) = 0;

    // The hooks in use: those set, else the component trees' own. Setting null restores these.
    static void Set(LineTreeHooks* hooks);
    static LineTreeHooks* Get();
};
