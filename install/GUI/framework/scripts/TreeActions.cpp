/*
 * Carries out tree actions by table lookup: Run matches the name in kActions, checks the number of
 * arguments, finds the window and passes a Call to the handler. The handlers read the arguments
 * they require without testing the count themselves, so the limits in the table protect them. They
 * look their nodes up afresh and keep nothing here between actions; what lasts is in the tree, its
 * node data and the window registry. Handlers that check nodes pass through CheckTreeBranch or
 * ToggleItems, and those that select go through SelectForScript, whose events let the listening
 * windows react before the action ends.
 */
#include "framework/scripts/TreeActions.h"

#include <climits>

#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/Tokenizer.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/Tree.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/AsciiText.h"

namespace TreeActions {

namespace {

using Arguments = std::vector<CStdStr>;

// The action's tree and arguments, with the run's context.
struct Call {
    // References only: Run builds the Call as a temporary, so a handler must not keep it beyond
    // its return.
    Tree& tree;
    // The whole argument list, with the tree's name at index 0; an action's own arguments begin at
    // index 1.
    const Arguments& args;
    const Context& context;
};

bool Same(const CStdStr& text, const char* keyword) {
    return platform::EqualIgnoringCase(text, keyword);
}

// The argument resolved; as written when it cannot be.
CStdStr Resolved(const CStdStr& text) {
    // Starting from the written text supplies the fallback, because the resolver's result is not
    // checked below.
    CStdStr value = text;
    ScriptControl::ResolveScriptString(text, value);
    return value;
}

std::vector<CStdStr> Split(const CStdStr& text, char delimiter) {
    std::vector<CStdStr> parts;
    Tokenizer(text.c_str(), delimiter, 0).GetAllTokens(parts);
    return parts;
}

// A hidden root exists as an item but is not displayed, and wxWidgets does not accept expanding or
// collapsing it. Handlers ask here first.
bool IsHiddenRoot(const CheckTree& tree, const wxTreeItemId& item) {
    return item == tree.GetRootItem() && tree.HasFlag(wxTR_HIDE_ROOT);
}

// The selected node; invalid when none is, or only the hidden root.
wxTreeItemId Selected(const CheckTree& tree) {
    // In a tree without a root both ids are invalid and compare equal; either branch then gives an
    // invalid id.
    const wxTreeItemId selected = tree.GetSelection();
    return IsHiddenRoot(tree, selected) ? wxTreeItemId() : selected;
}

// Has the handler process the tree's selection-changed event for the node, as after a user's
// click.
void RaiseSelectionChanged(wxEvtHandler& handler, Tree& tree, const wxTreeItemId& item) {
    // The event takes its id from the tree, so handlers bound to that id match it. ProcessEvent
    // returns only after they have run.
    wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, &tree, item);
    handler.ProcessEvent(changed);
}

// Selects the node for a script: the tree's text is emptied first, so that the window's
// selection handling stores the node's key afresh. NOTE: the toolkit raises no event when the
// node is selected already; the tree then raises its selection-changed event itself.
void SelectForScript(Tree& tree, const wxTreeItemId& item) {
    // Has to precede both branches: the handlers run inside them, and emptying the text afterwards
    // would wipe the key they had just stored.
    WindowRegistry::SetText(tree.GetId(), "");
    if (tree.IsSelected(item)) {
        RaiseSelectionChanged(*tree.GetEventHandler(), tree, item);
    } else {
        tree.SelectItem(item);
    }
}

void AddTreeItem(const Call& call) {
    const Arguments& args = call.args;
    CStdStr text;
    // Resolved before the tree is touched, so a failure leaves no half-made node behind.
    if (!ScriptControl::ResolveScriptString(args[2], text)) {
        GetDebugLog() << "ScriptControl::RunScript:AddTreeItem: Unable to resolve script string : "
                      << args[2] << std::endl;
        return;
    }
    text = NlsFile::Resolve(text);
    // Optional arguments go by position, and each size test guards its own index: a list of 8 has
    // a readable index 7 but no index 8. A position can be skipped with an empty string, which
    // matches no keyword.
    const bool checkBox = !(args.size() > 7 && Same(args[7], "noImage"));
    const bool independent = args.size() > 5 && Same(args[5], "independent");
    const bool childIndependent = args.size() > 6 && Same(args[6], "childIndep");
    const wxTreeItemId node =
        call.tree.AddItem(args[1], text, args[3], checkBox, independent, childIndependent);
    // "expand" opens the parent to reveal the new node; the new node itself is not expanded.
    if (node.IsOk() && args.size() > 8 && Same(args[8], "expand")) {
        const wxTreeItemId parent = call.tree.GetItemParent(node);
        if (!IsHiddenRoot(call.tree, parent)) {
            call.tree.Expand(parent);
        }
    }
}

void ChangeTreeWindow(const Call& call) {
    // Relies on GetTreeData giving null for an invalid node, which is how the case of no selection
    // ends here.
    const TreeData* data = call.tree.GetTreeData(Selected(call.tree));
    if (data == nullptr || !call.context.changeWindow) {
        return;
    }
    // The window name holds window and place: "Page2;mainSplitter.right" becomes "Page2" and
    // "mainSplitter.right". The cut is at the first ";", so a later one stays in the place. A name
    // without ";" shows nothing.
    const CStdStr window = data->GetWindowName();
    const size_t separator = window.find(';');
    if (separator != CStdStr::npos) {
        call.context.changeWindow(call.context.runner, CStdStr(window.substr(0, separator)),
                                  CStdStr(window.substr(separator + 1)));
    }
}

// Announces the current selection again. The node is selected already, so SelectForScript raises
// the event itself and the handlers can store the key anew. Without a selection the text stays as
// it was.
void SaveTree(const Call& call) {
    if (const wxTreeItemId selected = Selected(call.tree); selected.IsOk()) {
        SelectForScript(call.tree, selected);
    }
}

void SetTreeItemText(const Call& call) {
    const Arguments& args = call.args;
    const CStdStr path = Resolved(args[1]);
    const wxTreeItemId node = call.tree.FindItemByPath(path);
    if (!node.IsOk()) {
        return;
    }
    // The "@" is put in front before resolving, so the resolver sees the reference as a whole:
    // path "Disk" alone gives "@Disk", a third argument "C:" gives "@C:". The language step then
    // works on the resolved text.
    const CStdStr reference = "@" + (args.size() == 2 ? path : args[2]);
    call.tree.SetNodeText(node, NlsFile::Resolve(Resolved(reference)));
}

void DeleteTreeItem(const Call& call) {
    const wxTreeItemId node = call.tree.FindItemByPath(call.args[1]);
    if (!node.IsOk()) {
        return;
    }
    // The tree keeps its root: deleting it empties the tree.
    if (node == call.tree.GetRootItem()) {
        call.tree.DeleteChildren(node);
    } else {
        call.tree.Delete(node);
    }
}

void EnableTreeItem(const Call& call) {
    const Arguments& args = call.args;
    Tree& tree = call.tree;
    const wxTreeItemId node = tree.FindItemByPath(args[1]);
    if (!node.IsOk()) {
        return;
    }
    // Comes before the optional state, since an unforced check leaves a disabled node alone:
    // "true" with "check" takes effect because the node is enabled by then. A word other than
    // "true" disables.
    tree.EnableItem(node, Same(args[2], "true"));
    if (args.size() < 4) {
        return;
    }
    if (Same(args[3], "check")) {
        tree.CheckItem(node, true, true, false);
    } else if (Same(args[3], "unavailable")) {
        tree.SetItemState(node, CheckTree::kDisabled);
    } else if (Same(args[3], "available") && tree.GetItemState(node) == CheckTree::kDisabled) {
        tree.SetItemState(node, CheckTree::kUnchecked);
    }
}

void ExpandTreeItem(const Call& call) {
    const wxTreeItemId node = call.tree.FindItemByPath(call.args[1]);
    if (!node.IsOk() || IsHiddenRoot(call.tree, node)) {
        return;
    }
    if (Same(call.args[2], "true")) {
        call.tree.Expand(node);
    } else {
        call.tree.Collapse(node);
    }
}

void CheckTreeItem(const Call& call) {
    const wxTreeItemId node = call.tree.FindItemByPath(call.args[1]);
    if (node.IsOk()) {
        // No walk down the branch is needed: CheckItem carries the state to the node's children
        // and parents itself.
        CheckTreeBranch(call.tree, node, Same(call.args[2], "true"), false, false);
    }
}

void CheckEntireTree(const Call& call) {
    // "ignoreDisabled" becomes the force flag, so disabled nodes change too; another word, even an
    // empty one, spares them.
    CheckTreeBranch(call.tree, call.tree.GetRootItem(), Same(call.args[1], "true"), true,
                    Same(call.args[2], "ignoreDisabled"));
}

void SelectTreeItem(const Call& call) {
    Tree& tree = call.tree;
    // A path that resolves to nothing counts as no path, and the default node is chosen below.
    const CStdStr path = call.args.size() == 2 ? Resolved(call.args[1]) : CStdStr();
    wxTreeItemId node;
    if (!path.empty()) {
        node = tree.FindItemByPath(path);
    } else if (tree.HasFlag(wxTR_HIDE_ROOT)) {
        wxTreeItemIdValue cookie;
        node = tree.GetFirstChild(tree.GetRootItem(), cookie);
        if (node.IsOk()) {
            tree.ScrollTo(node);
        }
    } else {
        node = tree.GetRootItem();
    }
    if (!node.IsOk()) {
        return;
    }
    SelectForScript(tree, node);
    // The runner gets its event after the tree's handlers have had theirs, and may therefore be
    // told twice of one selection.
    if (call.context.runner != nullptr) {
        RaiseSelectionChanged(*call.context.runner->GetEventHandler(), tree, node);
    }
}

// Sets the node of the path, when there is one, to the state.
void ToggleTreeItems(const Call& call) {
    const CStdStr path = Resolved(call.args[1]);
    ToggleItems(call.tree, call.tree.FindItemByPath(path), path, call.args[2]);
}

void ReparentTreeItem(const Call& call) {
    const Arguments& args = call.args;
    Tree& tree = call.tree;
    const wxTreeItemId node = tree.FindItemByPath(args[1]);
    const wxTreeItemId parent = tree.FindItemByPath(args[2]);
    TreeData* data = tree.GetTreeData(node);
    const TreeData* parentData = tree.GetTreeData(parent);
    if (data != nullptr && parentData != nullptr) {
        if (Same(args[3], "virtual")) {
            // Only the key and the virtual parent change; the node stays where it is in the tree.
            // Moving "Ports0.Fax" to "Drivers" gives the key "Drivers.Fax", while the tree's own
            // name as parent gives plain "Fax".
            const CStdStr newKey = platform::EqualIgnoringCase(args[2], tree.GetTreeName())
                                       ? data->GetName()
                                       : args[2] + "." + data->GetName();
            data->SetKey(newKey);
            data->SetVirtualParent(parentData->GetName());
        } else if (Same(args[3], "physical")) {
            tree.ReparentItem(node, parent, args.size() > 4 && Same(args[4], "keepPath"));
        }
    } else if (node.IsOk() && !parent.IsOk() && args.size() == 6 && Same(args[5], "hideOnFail")) {
        tree.HideItem(node, true);
    }
}

void HideTreeItem(const Call& call) {
    const wxTreeItemId node = call.tree.FindItemByPath(call.args[1]);
    if (node.IsOk()) {
        // The flag does not choose between hiding and showing: the node is hidden with "false" as
        // well, only without the manual-full-check mark.
        call.tree.HideItem(node, call.args.size() == 2 || Same(call.args[2], "true"));
    }
}

void SetTreeItemDep(const Call& call) {
    const wxTreeItemId node = call.tree.FindItemByPath(call.args[1]);
    if (node.IsOk()) {
        call.tree.AddItemDependency(node, call.args[2]);
    }
}

void SetTreeItemAttrib(const Call& call) {
    TreeData* data = call.tree.GetTreeData(call.tree.FindItemByPath(call.args[1]));
    if (data != nullptr && Same(call.args[2], "manualfullcheck")) {
        // Adds the flag to the attributes the node has; its check box attribute remains.
        data->SetAttributes(TreeData::kManualFullCheck, false);
    }
}

// Both limits count the tree's name. The lower one must be at least 1, as Run reads the first
// argument, and must cover each index the handler reads without a size test.
struct Action {
    const char* name;
    size_t fewest;
    size_t most;
    void (*run)(const Call& call);
};

// The largest size_t, so no list can exceed it.
constexpr size_t kAny = static_cast<size_t>(-1);

const Action kActions[] = {
    {"AddTreeItem", 4, 10, AddTreeItem},
    {"ChangeTreeWindow", 1, 1, ChangeTreeWindow},
    {"SaveTree", 1, 1, SaveTree},
    {"SetTreeItemText", 2, 3, SetTreeItemText},
    {"DeleteTreeItem", 2, 2, DeleteTreeItem},
    {"EnableTreeItem", 3, 4, EnableTreeItem},
    {"ExpandTreeItem", 3, 3, ExpandTreeItem},
    {"CheckTreeItem", 3, 3, CheckTreeItem},
    {"CheckEntireTree", 3, 3, CheckEntireTree},
    {"SelectTreeItem", 1, 2, SelectTreeItem},
    {"ToggleTreeItems", 3, 3, ToggleTreeItems},
    {"ReparentTreeItem", 4, kAny, ReparentTreeItem},
    {"HideTreeItem", 2, 3, HideTreeItem},
    {"SetTreeItemDep", 3, 3, SetTreeItemDep},
    {"SetTreeItemAttrib", 3, 3, SetTreeItemAttrib},
};

}  // namespace

bool Run(const CStdStr& action, const std::vector<CStdStr>& arguments, const Context& context) {
    for (const Action& candidate : kActions) {
        if (!Same(action, candidate.name)) {
            continue;
        }
        // Must stay ahead of the window lookup, which reads arguments[0] and would run past an
        // empty list.
        if (arguments.size() < candidate.fewest || arguments.size() > candidate.most) {
            return true;
        }
        // A lookup given by the run replaces the registry entirely: its null is final.
        wxWindow* window = context.findWindow ? context.findWindow(arguments[0])
                                              : WindowRegistry::FindWindow(arguments[0]);
        // The cast gives null for a missing window as well as for one of another type, so one test
        // covers both.
        if (auto* tree = dynamic_cast<Tree*>(window); tree != nullptr) {
            candidate.run(Call{*tree, arguments, context});
        }
        return true;
    }
    return false;
}

void CheckTreeBranch(CheckTree& tree, const wxTreeItemId& item, bool check, bool recursive,
                     bool force) {
    if (!item.IsOk()) {
        return;
    }
    // The root is passed over but its children are still visited.
    if (item != tree.GetRootItem()) {
        tree.CheckItem(item, check, true, force);
    }
    if (!recursive) {
        return;
    }
    // The children are listed before the first is checked, so the iteration is finished by the
    // time CheckItem changes the tree.
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie)) {
        children.push_back(child);
    }
    for (const wxTreeItemId& child : children) {
        CheckTreeBranch(tree, child, check, recursive, force);
    }
}

void ToggleItems(CheckTree& tree, const wxTreeItemId& item, const CStdStr& self,
                 const CStdStr& parents) {
    const TreeData* data = tree.GetTreeData(item);
    if (data == nullptr) {
        return;
    }
    // Taken once, before the loop, so that changes made on the way cannot turn the state for later
    // targets.
    const bool check = !tree.IsItemChecked(item);
    const CStdStr name = data->GetName();
    for (const CStdStr& part : Split(parents, '|')) {
        // For a node named "Fax", the list "Drivers|Ports#" yields "Drivers.Fax" and "Ports#.Fax";
        // the first is looked up directly, the second is counted.
        const CStdStr target = part + "." + name;
        if (target.find('#') == CStdStr::npos) {
            if (const wxTreeItemId found = tree.FindItemByPath(target); found.IsOk()) {
                tree.CheckItem(found, check, false, false);
            }
            continue;
        }
        for (int counter = 0; counter < INT_MAX; ++counter) {
            CStdStr numbered = target;
            numbered.Replace("#", std::to_string(counter).c_str());
            // Tested before the lookup, so the node's own path neither changes nor ends the count.
            // With self "Ports0.Fax", 0 is skipped, 1 is set and a missing 2 stops the loop.
            if (platform::EqualIgnoringCase(numbered, self)) {
                continue;
            }
            const wxTreeItemId found = tree.FindItemByPath(numbered);
            if (!found.IsOk()) {
                break;
            }
            tree.CheckItem(found, check, false, false);
        }
    }
}

}  // namespace TreeActions
