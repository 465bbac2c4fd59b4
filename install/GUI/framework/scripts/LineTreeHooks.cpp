/*
 * Answers line-based scripts on behalf of the component trees through one replaceable object.
 * Actions go on to TreeActions::Run with a context built for each call, while the conditions are
 * answered from the tree control itself. A single static pointer holds the hooks that were set;
 * while it is null, Get hands out a built-in object.
 */
#include "framework/scripts/LineTreeHooks.h"

#include "framework/controls/CheckTree.h"
#include "framework/controls/Tree.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/scripts/TreeActions.h"
#include "platform/TestReset.h"

namespace {

// The hooks of the component trees themselves: the line-based Tree and its actions.
class ComponentTreeHooks : public LineTreeHooks {
  public:
    bool RunAction(wxWindow* runner, const CStdStr& action,
                   const std::vector<CStdStr>& arguments) override {
        TreeActions::Context context;
        context.runner = runner;
        // Passing false means that a window change made by a tree action is not captured, so
        // GoBack does not return from it.
        context.changeWindow = [](wxWindow* from, const CStdStr& window, const CStdStr& place) {
            ScriptControl::ChangeWindow(from, window, place, false);
        };
        return TreeActions::Run(action, arguments, context);
    }

    bool IsTree(wxWindow* window) override { return dynamic_cast<Tree*>(window) != nullptr; }

    ItemState GetItemState(wxWindow* window, const CStdStr& path) override {
        auto* tree = dynamic_cast<CheckTree*>(window);
        // A window that is no CheckTree leaves the item invalid, so it ends as kMissing like an
        // unknown path and tree is not used further.
        const wxTreeItemId item = tree != nullptr ? tree->FindItemByPath(path) : wxTreeItemId();
        if (!item.IsOk()) {
            return ItemState::kMissing;
        }
        if (tree->IsItemFullChecked(item)) {
            return ItemState::kChecked;
        }
        return tree->IsItemChecked(item) ? ItemState::kPartlyChecked : ItemState::kUnchecked;
    }

    bool HasCheckedTopItem(wxWindow* window) override {
        auto* tree = dynamic_cast<CheckTree*>(window);
        if (tree == nullptr || !tree->GetRootItem().IsOk()) {
            return false;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(tree->GetRootItem(), cookie); child.IsOk();
             child = tree->GetNextChild(tree->GetRootItem(), cookie)) {
            if (tree->IsItemChecked(child)) {
                return true;
            }
        }
        return false;
    }
};

LineTreeHooks*& Current() {
    static LineTreeHooks* hooks = nullptr;
    // Registered once, on the first call; a test reset then drops the hooks a test set, whose
    // object may be gone by then.
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset([] { Current() = nullptr; });
    return hooks;
}

}  // namespace

void LineTreeHooks::Set(LineTreeHooks* hooks) {
    Current() = hooks;
}

LineTreeHooks* LineTreeHooks::Get() {
    static ComponentTreeHooks trees;
    LineTreeHooks* hooks = Current();
    return hooks != nullptr ? hooks : &trees;
}
