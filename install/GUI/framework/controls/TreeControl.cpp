/*
 * Turns the toolkit's selection and collapse events into a call of one hook shared by all the
 * trees and a fresh event queued for the parent. The toolkit's own events end here because their
 * handlers do not call Skip.
 */
#include "framework/controls/TreeControl.h"

#include "platform/TestReset.h"

wxIMPLEMENT_ABSTRACT_CLASS(TreeControl, wxTreeCtrl);

namespace {

// Built on first use, which also registers the reset, once, through the second static.
TreeControl::ShowWindowHook& Hook() {
    static TreeControl::ShowWindowHook hook;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&TreeControl::ResetForTests);
    return hook;
}

}  // namespace

TreeControl::TreeControl(wxWindow* parent, wxWindowID id, ControlData* data,
                         const wxPoint& position, const wxSize& size, long style)
    : CheckTree(parent, id, data, position, size, style) {
    Bind(wxEVT_TREE_SEL_CHANGING, &TreeControl::onSelectionChanging, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &TreeControl::onSelectionChanged, this);
    // A collapse runs the same handler, which asks for the selected node and ignores the node of
    // the event.
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &TreeControl::onSelectionChanged, this);
    Bind(wxEVT_TREE_KEY_DOWN, &TreeControl::onTreeKeyDown, this);
}

void TreeControl::SetShowWindowHook(ShowWindowHook hook) {
    Hook() = std::move(hook);
}

void TreeControl::ResetForTests() {
    Hook() = nullptr;
}

void TreeControl::onSelectionChanging(wxTreeEvent&) {
    // Consumed, and allowed: the parent hears of the change once it is made.
}

void TreeControl::onSelectionChanged(wxTreeEvent&) {
    const wxTreeItemId selected = selectedNode();
    if (const TreeData* data = GetTreeData(selected); data != nullptr) {
        const CStdStr window = data->GetWindowName();
        // Only the first ";" splits: "Page2;a;b" would give the window "Page2" and the target
        // "a;b".
        const size_t separator = window.find(';');
        if (separator != CStdStr::npos && Hook()) {
            // A copy: the hook may show a window that replaces this tree's window.
            const ShowWindowHook hook = Hook();
            hook(CStdStr(window.substr(0, separator)), CStdStr(window.substr(separator + 1)));
        }
    }
    if (wxWindow* parent = GetParent(); parent != nullptr) {
        // AddPendingEvent queues a clone, so the local event may go out of scope; the parent
        // handles it after this handler, and so the hook, has returned.
        wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, this, selected);
        parent->GetEventHandler()->AddPendingEvent(changed);
    }
}

void TreeControl::onTreeKeyDown(wxTreeEvent& event) {
    if (event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    // Space stays consumed even when no node is selected.
    if (const wxTreeItemId selected = selectedNode(); selected.IsOk()) {
        OnStateClick(selected);
    }
}
