/*
 * Lets CGF scripts build, change and query the item tree of a window. A call names the tree by its
 * window name and, in most functions, an item by a number that TreeItemIds turns into the
 * toolkit's id. WithItem and WithItemData do these lookups and their logging, then hand the result
 * to a lambda that holds the function's own work. Answers go into the script's variables through
 * call.Store, while the return value only tells kSuccess from kTreeNotFound. A script gets its
 * item numbers from TreeAddItem, TreeGetItemByName or TreeGetSelectedItem; 0 is the root.
 */
#include "functions/TreeFunctions.h"

#include <algorithm>
#include <iterator>

#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/TreeActions.h"
#include "functions/TreeItemIds.h"
#include "platform/AsciiText.h"

namespace scriptfunctions {

namespace {

constexpr char kNoTree[] = "Cannot find the tree.";
constexpr char kNoItemData[] = "Cannot retrieve itemData for the node.";

// The positions of the arguments that every function shares.
constexpr size_t kTreeArg = 0;
constexpr size_t kItemArg = 1;

// Case does not matter, but nothing else stands for a word: "TRUE" matches "true", while "1" and
// "yes" do not.
bool Is(const CStdStr& text, const char* word) {
    return platform::EqualIgnoringCase(text, word);
}

// The tree of the call's first argument; null, logged, when it names no TreeControl.
TreeControl* FindTree(const FunctionCall& call) {
    // The cast gives null both for a name without a window and for a window of another class, so
    // one message covers the two.
    auto* tree = dynamic_cast<TreeControl*>(WindowRegistry::FindWindow(call.Arg(kTreeArg)));
    if (tree == nullptr) {
        call.Log(kLogError, kNoTree);
    }
    return tree;
}

wxTreeItemId ItemAt(const FunctionCall& call, const TreeControl& tree, size_t position) {
    // A text that is no number is read as 0 and so means the root.
    return TreeItemIds::ItemOf(tree, call.Number(position));
}

// What a function works on: the tree with the item of the second argument.
struct TreeItem {
    // The item can be invalid while the tree is set, so callers test the tree first and then the
    // item.
    TreeControl* tree;
    wxTreeItemId item;
};

// The tree and the item; a null tree (logged) when there is none.
TreeItem FindTreeItem(const FunctionCall& call) {
    TreeControl* tree = FindTree(call);
    return {tree, tree != nullptr ? ItemAt(call, *tree, kItemArg) : wxTreeItemId()};
}

// The item's data; null, logged, when the item has none (or is no item).
TreeData* ItemDataOrLog(const FunctionCall& call, const TreeItem& target) {
    TreeData* data = target.tree->GetTreeData(target.item);
    if (data == nullptr) {
        call.Log(kLogError, kNoItemData);
    }
    return data;
}

// Runs the work on the item's data: kTreeNotFound, logged, without a tree or data.
template <class Work>
int WithItemData(FunctionCall& call, Work work) {
    // Stricter than WithItem: an id that names no item has no data and so fails here. Functions
    // that read or write TreeData go through this one.
    const TreeItem target = FindTreeItem(call);
    if (target.tree == nullptr) {
        return kTreeNotFound;
    }
    TreeData* data = ItemDataOrLog(call, target);
    if (data == nullptr) {
        return kTreeNotFound;
    }
    // The work returns nothing, so the script gets kSuccess once it has run, even if it found
    // nothing to change.
    work(*target.tree, target.item, *data);
    return kSuccess;
}

// Runs the work on the item; nothing for an id that names no item. kTreeNotFound, logged,
// without a tree.
template <class Work>
int WithItem(FunctionCall& call, Work work) {
    const TreeItem target = FindTreeItem(call);
    if (target.tree == nullptr) {
        return kTreeNotFound;
    }
    // A script that passes on the -1 of a failed lookup gets kSuccess and no log line.
    if (target.item.IsOk()) {
        work(*target.tree, target.item);
    }
    return kSuccess;
}

// Whether the tree still has its root: deleting it (TreeDeleteItem of 0) leaves a tree in which
// nothing can be found or added.
bool HasRoot(const CheckTree& tree) {
    return tree.GetRootItem().IsOk();
}

// The attribute words of TreeSetItemAttrib and their bits.
struct AttributeWord {
    const char* word;
    unsigned bits;
};
// TreeSetItemAttrib takes the first row whose word matches, so a new attribute needs just a row
// here.
constexpr AttributeWord kAttributeWords[] = {
    {"Independent", TreeData::kIndependent},
    {"ChildIndep", TreeData::kChildIndep},
    {"Hidden", TreeData::kHidden},
    {"ManualFullCheck", TreeData::kManualFullCheck},
};
// The word that takes the check box away.
constexpr char kNoImageWord[] = "noImage";

// TreeIsItemChecked's answers.
constexpr int kAnswerFull = 2;
// For the root this means that at least one direct child is checked; kAnswerFull is not given for
// it.
constexpr int kAnswerPartly = 1;
constexpr int kAnswerNone = 0;

// The toolkit refuses to expand, collapse or select a hidden root.
bool IsHiddenRoot(const CheckTree& tree, const wxTreeItemId& item) {
    // Both conditions count: a root that is shown can be expanded and selected like another item.
    return item == tree.GetRootItem() && tree.HasFlag(wxTR_HIDE_ROOT);
}

}  // namespace

// The path names the new item as its last part, and the part before it must exist: "Ports.LPT1"
// works once "Ports" is there, while "Ports.Nope.X" fails without "Ports.Nope".
int TreeAddItem(FunctionCall& call) {
    TreeControl* tree = FindTree(call);
    if (tree == nullptr) {
        return kTreeNotFound;
    }
    const wxTreeItemId item = HasRoot(*tree)
                                  ? tree->AddItem(call.Arg(1), call.Arg(2), "", true, false, false)
                                  : wxTreeItemId();
    int result = kSuccess;
    if (!item.IsOk()) {
        call.Log(kLogError, "Cannot create the node in the given path.");
        result = kTreeNotFound;
    } else if (tree->GetTreeData(item) == nullptr) {
        call.Log(kLogError, "Cannot create itemData for the node.");
        result = kTreeNotFound;
    }
    // Stored on failure as well, so that the variable does not keep an older item's number: a path
    // that cannot be made gives -1. An item without data still gets its own number, though the
    // result is kTreeNotFound.
    call.Store(3, TreeItemIds::IdOf(*tree, item));
    return result;
}

int TreeDeleteItem(FunctionCall& call) {
    // The toolkit deletes the item's children with it.
    return WithItem(call, [](TreeControl& tree, const wxTreeItemId& item) { tree.Delete(item); });
}

int TreeSetItemText(FunctionCall& call) {
    return WithItemData(call, [&](TreeControl& tree, const wxTreeItemId& item, TreeData& data) {
        // The template is what TreeGetItemText reads back; SetNodeText gets the same text for the
        // node on the screen.
        data.SetTextTemplate(call.Arg(2));
        tree.SetNodeText(item, call.Arg(2));
    });
}

int TreeGetItemText(FunctionCall& call) {
    return WithItemData(call, [&](TreeControl&, const wxTreeItemId&, TreeData& data) {
        call.Store(2, data.GetTextTemplate());
    });
}

int TreeSetItemWindow(FunctionCall& call) {
    // The name is handed on without looking the window up, so the window need not exist yet.
    return WithItemData(call, [&](TreeControl&, const wxTreeItemId&, TreeData& data) {
        data.SetWindowName(call.Arg(2));
    });
}

int TreeGetItemWindow(FunctionCall& call) {
    return WithItemData(call, [&](TreeControl&, const wxTreeItemId&, TreeData& data) {
        call.Store(2, data.GetWindowName());
    });
}

int TreeSetItemAttrib(FunctionCall& call) {
    return WithItemData(call, [&](TreeControl& tree, const wxTreeItemId& item, TreeData& data) {
        const CStdStr& word = call.Arg(2);
        // noImage is a state of the check box and not an attribute bit, so it is handled before
        // the table and returns early.
        if (Is(word, kNoImageWord)) {
            tree.SetItemState(item, CheckTree::kNoImage);
            data.SetAttributes(0, true);
            return;
        }
        const auto* known =
            std::find_if(std::begin(kAttributeWords), std::end(kAttributeWords),
                         [&](const AttributeWord& attribute) { return Is(word, attribute.word); });
        // An unknown word changes nothing, is not logged and still gives kSuccess.
        if (known != std::end(kAttributeWords)) {
            data.SetAttributes(known->bits, false);
        }
    });
}

int TreeGetItemAttrib(FunctionCall& call) {
    return WithItemData(call, [&](TreeControl&, const wxTreeItemId&, TreeData& data) {
        // The script gets all bits as one number, not the words that TreeSetItemAttrib takes.
        call.Store(2, static_cast<int>(data.GetAttributes()));
    });
}

int TreeSetItemDep(FunctionCall& call) {
    // The required item is given by name, as in "FaxDriver", and not by its number.
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        tree.AddItemDependency(item, call.Arg(2));
    });
}

int TreeEnableItem(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        // Any text but "true" disables the item, an empty one and "1" included.
        tree.EnableItem(item, Is(call.Arg(2), "true"));
    });
}

int TreeExpandItem(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        if (IsHiddenRoot(tree, item)) {
            return;
        }
        if (Is(call.Arg(2), "true")) {
            tree.Expand(item);
        } else {
            tree.Collapse(item);
        }
    });
}

int TreeCheckItem(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        // "1" unchecks: the tree test checks everything and then clears the laser printer with it.
        const bool check = Is(call.Arg(2), "true");
        // The count is tested first so that an argument left out is not read. The places are
        // fixed: "ignoreDisabled" as the fourth argument sets neither flag, since only "recursive"
        // is looked for there.
        const bool recursive = call.Count() >= 4 && Is(call.Arg(3), "recursive");
        const bool ignoreDisabled = call.Count() == 5 && Is(call.Arg(4), "ignoreDisabled");
        TreeActions::CheckTreeBranch(tree, item, check, recursive, ignoreDisabled);
    });
}

int TreeSelectItem(FunctionCall& call) {
    return WithItem(call, [](TreeControl& tree, const wxTreeItemId& item) {
        if (!IsHiddenRoot(tree, item)) {
            tree.SelectItem(item);
        }
    });
}

int TreeHideItem(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        // With two arguments the item is hidden; a third must be "true" to hide it, and any other
        // text asks for the opposite.
        tree.HideItem(item, call.Count() == 2 || Is(call.Arg(2), "true"));
    });
}

int TreeReparentItem(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        if (call.Number(2) == TreeItemIds::kNone) {
            // hideOnFail counts only in the sixth place, so a script must fill the fifth even when
            // it does not want keepPath. It acts on a parent of kNone alone; another number
            // without an item ends at the data check below, with the item left as it was.
            if (call.Count() == 6 && Is(call.Arg(5), "hideOnFail")) {
                tree.HideItem(item, true);
            }
            return;
        }
        const wxTreeItemId parent = ItemAt(call, tree, 2);
        // Both sides need data, because the virtual mode builds the new key from the parent's key
        // and the item's name.
        TreeData* data = tree.GetTreeData(item);
        const TreeData* parentData = tree.GetTreeData(parent);
        if (data == nullptr || parentData == nullptr) {
            return;
        }
        const CStdStr& mode = call.Arg(3);
        if (Is(mode, "virtual")) {
            // The item stays where it is; its name and state section are the new parent's.
            const bool underRoot =
                platform::EqualIgnoringCase(parentData->GetKey(), tree.GetTreeName());
            // A key is the path without the root, whose own key is the tree's name. An item named
            // Laser gets "Printers.Laser" under the key "Printers", but plain "Laser" under the
            // root.
            data->SetKey(underRoot ? data->GetName()
                                   : parentData->GetKey() + "." + data->GetName());
            // The virtual parent is recorded by its name, not by its key.
            data->SetVirtualParent(parentData->GetName());
        } else if (Is(mode, "physical")) {
            // keepPath is read in this mode only, and a mode that is neither word leaves the item
            // alone.
            tree.ReparentItem(item, parent, call.Count() >= 5 && Is(call.Arg(4), "keepPath"));
        }
    });
}

int TreeToggleItems(FunctionCall& call) {
    return WithItem(call, [&](TreeControl& tree, const wxTreeItemId& item) {
        // The key may be one that a virtual reparenting wrote, so it need not match the item's
        // place in the tree.
        if (const TreeData* data = tree.GetTreeData(item); data != nullptr) {
            TreeActions::ToggleItems(tree, item, data->GetKey(), call.Arg(2));
        }
    });
}

int TreeGetItemByName(FunctionCall& call) {
    TreeControl* tree = FindTree(call);
    if (tree == nullptr) {
        return kTreeNotFound;
    }
    // A path that is not found is an answer and no failure: the script gets kSuccess and -1, so it
    // has to test the number.
    const wxTreeItemId item = HasRoot(*tree) ? tree->FindItemByPath(call.Arg(1)) : wxTreeItemId();
    call.Store(2, TreeItemIds::IdOf(*tree, item));
    return kSuccess;
}

int TreeGetSelectedItem(FunctionCall& call) {
    TreeControl* tree = FindTree(call);
    if (tree == nullptr) {
        return kTreeNotFound;
    }
    const wxTreeItemId selected = tree->GetSelection();
    // No selection and a selected hidden root both give kRoot, so a script cannot tell them apart
    // and does not see kNone here.
    call.Store(1, selected.IsOk() && !IsHiddenRoot(*tree, selected)
                      ? TreeItemIds::IdOf(*tree, selected)
                      : TreeItemIds::kRoot);
    return kSuccess;
}

int TreeIsItemChecked(FunctionCall& call) {
    // Does its own lookup because WithItem would skip the store for a number without an item, and
    // the script's variable would keep its old value.
    const TreeItem target = FindTreeItem(call);
    if (target.tree == nullptr) {
        return kTreeNotFound;
    }
    const TreeControl& tree = *target.tree;
    int state = kAnswerNone;
    if (call.Number(kItemArg) != TreeItemIds::kRoot) {
        // Full is tested first, so an item that passes both tests answers 2 and not 1.
        state = tree.IsItemFullChecked(target.item) ? kAnswerFull
                : tree.IsItemChecked(target.item)   ? kAnswerPartly
                                                    : kAnswerNone;
    } else if (target.item.IsOk()) {
        wxTreeItemIdValue cookie;
        // Looks at direct children only and stops at the first checked one. A tree that has lost
        // its root skips the loop and answers kAnswerNone.
        for (wxTreeItemId child = tree.GetFirstChild(target.item, cookie); child.IsOk();
             child = tree.GetNextChild(target.item, cookie)) {
            if (tree.IsItemChecked(child)) {
                state = kAnswerPartly;
                break;
            }
        }
    }
    call.Store(2, state);
    return kSuccess;
}

}  // namespace scriptfunctions
