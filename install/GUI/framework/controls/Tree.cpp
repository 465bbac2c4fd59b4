/*
 * Moves the selection, the expansion and the check boxes from raw key events. A key press is held
 * back from the toolkit, and its release does the work, starting from the selected node. Up and
 * Down are worked out by previousShown and nextShown from the tree's structure and expansion, not
 * from what is scrolled into view. A right press takes its own path: a hit test first, then a
 * lookup of the text that the window registry holds under the tree's id.
 */
#include "framework/controls/Tree.h"

#include "framework/base/WxBridge.h"
#include "framework/controls/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(Tree, wxTreeCtrl);

Tree::Tree(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
           const wxSize& size, long style)
    : CheckTree(parent, id, data, position, size, style) {
    Bind(wxEVT_KEY_DOWN, &Tree::onKeyDown, this);
    Bind(wxEVT_KEY_UP, &Tree::onKeyUp, this);
    Bind(wxEVT_RIGHT_DOWN, &Tree::onRightDown, this);
    // The second press of a quick pair comes as a double click instead of another down event, so
    // both need the handler.
    Bind(wxEVT_RIGHT_DCLICK, &Tree::onRightDown, this);
}

// With A (A1, A2) expanded and B after it, B gives A2: the previous sibling A is open, so the loop
// goes down to its last child. A1 has no previous sibling and gives its parent A.
wxTreeItemId Tree::previousShown(const wxTreeItemId& item) const {
    wxTreeItemId previous = GetPrevSibling(item);
    if (!previous.IsOk()) {
        const wxTreeItemId parent = GetItemParent(item);
        // A hidden root has no line of its own, so nothing comes before the first top-level node.
        const bool hiddenRoot = parent == GetRootItem() && HasFlag(wxTR_HIDE_ROOT);
        return hiddenRoot ? wxTreeItemId() : parent;
    }
    while (IsExpanded(previous) && hasChildren(previous)) {
        previous = GetLastChild(previous);
    }
    return previous;
}

wxTreeItemId Tree::nextShown(const wxTreeItemId& item) const {
    if (IsExpanded(item) && hasChildren(item)) {
        wxTreeItemIdValue cookie;
        return GetFirstChild(item, cookie);
    }
    // Climbs until a node has a next sibling: A2, the last child of A, has none, but A has B. From
    // the last branch the climb passes the root and ends with an invalid item.
    for (wxTreeItemId node = item; node.IsOk(); node = GetItemParent(node)) {
        if (const wxTreeItemId next = GetNextSibling(node); next.IsOk()) {
            return next;
        }
    }
    return wxTreeItemId();
}

void Tree::onKeyDown(wxKeyEvent& event) {
    // Consumed, so that the toolkit's navigation, which runs on the key's character event, does
    // not; Tab goes on, so that the keyboard focus can leave the tree.
    if (event.GetKeyCode() == WXK_TAB) {
        event.Skip();
    }
}

void Tree::onKeyUp(wxKeyEvent& event) {
    // Set before the early return, so that the release goes on to other handlers whatever happens
    // here.
    event.Skip();
    const wxTreeItemId selected = selectedNode();
    if (!selected.IsOk()) {
        return;
    }
    switch (event.GetKeyCode()) {
        case WXK_SPACE:
            OnStateClick(selected);
            break;
        case WXK_LEFT: {
            const wxTreeItemId parent = GetItemParent(selected);
            if (parent == GetRootItem()) {
                if (IsExpanded(selected)) {
                    Collapse(selected);
                }
            } else if (!hasChildren(selected) || !IsExpanded(selected)) {
                // The root itself has no parent to go to.
                if (parent.IsOk()) {
                    SelectItem(parent);
                }
            } else {
                Collapse(selected);
            }
            break;
        }
        case WXK_UP: {
            const wxTreeItemId previous = previousShown(selected);
            // With nothing before it, the same node is selected again and the selection stays.
            SelectItem(previous.IsOk() ? previous : selected);
            break;
        }
        case WXK_RIGHT:
            if (hasChildren(selected)) {
                if (IsExpanded(selected)) {
                    wxTreeItemIdValue cookie;
                    SelectItem(GetFirstChild(selected, cookie));
                } else {
                    Expand(selected);
                }
            }
            break;
        case WXK_DOWN: {
            const wxTreeItemId next = nextShown(selected);
            SelectItem(next.IsOk() ? next : selected);
            break;
        }
        default:
            break;
    }
}

void Tree::onRightDown(wxMouseEvent& event) {
    int flags = 0;
    if (HitTest(event.GetPosition(), flags).IsOk()) {
        return;
    }
    const wxTreeItemId found = FindItemByPath(WindowRegistry::GetText(GetId()));
    // A hidden root is passed over even when the lookup finds it.
    if (found.IsOk() && !(found == GetRootItem() && HasFlag(wxTR_HIDE_ROOT))) {
        SelectItem(found);
    }
    event.Skip();
}
