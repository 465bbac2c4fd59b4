// CheckTree: the node model that the two trees of the program share, Tree (windows driven by
// line-based scripts) and TreeControl (windows driven by CGF scripts): a tree of check boxes in
// which a node is checked to be removed, a parent shows whether all, some or none of its
// children are checked, nodes may require other nodes, may be disabled, hidden and moved. The two
// differ only in how they take mouse, keyboard and selection events (Tree.h, TreeControl.h).
//
// Every node carries a TreeData (TreeData.h), the root too: it is made with the tree, named after
// the data's root name ("Root" when the template gives none), at level 0, and is the toolkit's
// root item (the default style hides it). Nodes are added and found by dotted paths: a node's
// path is the names of its ancestors below the root and its own, joined by "."; the root's path
// is empty. A node's key is the path it was added under (a move may change one without the
// other); a path that finds no node falls back to the first node of the tree, in pre-order, whose
// key equals it ignoring case.
//
// Each node with kHasCheckBox shows one of the state images (kUnchecked, kChecked,
// kPartlyChecked, kDisabled; kNoImage shows none); GetItemState is -1 for a node without a check
// box and for the hidden root. Checking a node checks its dependencies' nodes too, which then stay
// checked and grey until no checked node requires them. A node that cannot be changed by the
// user either is in state kDisabled, or is disabled (IsItemDisabled, grey text) because another
// node requires it.
//
// Mouse: a left button pressed and released over one node acts on it: on its state image (when it
// has a check box and is enabled) OnStateClick, on its expand button (with wxTR_HAS_BUTTONS) it
// expands or collapses, elsewhere it is selected; released over another node, nothing happens.
// The toolkit's own handling of clicks never runs. A change of a check box (OnStateClick) queues
// an event kEvtTreeChecked with the tree's id on the parent window.
//
// No operation reports an error: a missing node or data makes it do nothing, or give an invalid
// item, null or false. Items are the toolkit's wxTreeItemId; an invalid one means no item. The
// toolkit deletes each node's TreeData with the node. GUI thread only.
#pragma once

#include <wx/image.h>
#include <wx/treectrl.h>

#include <vector>

#include "core/CStdStr.h"
#include "framework/controldata/TreeData.h"

class ControlData;

class CheckTree : public wxTreeCtrl {
  public:
    // The style when the template gives none: buttons, lines at the root, the root hidden.
    static constexpr long kDefaultStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT;
    // The width and height of a state image.
    static constexpr int kImageSize = 16;
    // The root's name when the template gives none.
    static constexpr const char* kDefaultRootName = "Root";

    // The state images of a node with a check box.
    enum State {
        kNoImage = 0,
        kUnchecked = 1,
        kChecked = 2,
        kPartlyChecked = 3,
        kDisabled = 4,
        kStateCount = 5,
    };
    // GetItemState of a node without a check box, and of the hidden root.
    static constexpr int kNoCheckBox = -1;

    // data: the control's data, not owned; anything but a TreeControlData (null too) means the
    // default root name.
    CheckTree(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
              const wxSize& size, long style);
    ~CheckTree() override;

    // The picture of a state image: 16 x 16 pixels, a red (255, 0, 0) margin of 2 that is the
    // mask, a 12 x 12 box; index 0 looks like kUnchecked.
    static wxImage StateImage(int index);

    // A copy of the root's name.
    CStdStr GetTreeName() const { return rootName_; }

    // Shows the text through the node's template: the template with every "%s" replaced by the
    // text, which the node keeps as its text value; the text itself when the template is empty.
    virtual void SetNodeText(const wxTreeItemId& item, const CStdStr& text);

    // The node's data; null for an invalid item and a node without TreeData.
    TreeData* GetTreeData(const wxTreeItemId& item) const;
    // The state image's index (State); kNoCheckBox (see above).
    // NOTE: hides wxTreeCtrl's own, which works on the toolkit's state numbers.
    int GetItemState(const wxTreeItemId& item) const;
    // Shows the state image of a node with a check box. kDisabled also greys its text. A node
    // turning from unchecked or partly checked to checked requires the nodes its dependencies
    // name (FindItemData from the root; hidden ones are skipped), the other way round releases
    // them. Nothing for any other node or index.
    void SetItemState(const wxTreeItemId& item, int index);
    // True when the node's data has every one of the bits.
    bool HasAttribute(const wxTreeItemId& item, unsigned bits) const;
    // True when the node has data and is not enabled.
    bool IsItemDisabled(const wxTreeItemId& item) const;
    // kChecked or kPartlyChecked.
    bool IsItemChecked(const wxTreeItemId& item) const;
    bool IsItemFullChecked(const wxTreeItemId& item) const;
    // The node's level; -1 without data.
    int GetItemLevel(const wxTreeItemId& item) const;
    // Enables a node with a check box (black text) or disables it (grey text).
    void EnableItem(const wxTreeItemId& item, bool enable);
    // Checks or unchecks a node with a check box that is not in state kDisabled and is enabled,
    // or disabled with force (which enables it again). recursive: the children are checked alike
    // (CheckChildren) unless the node is kChildIndep, and the parents follow (UpdateParents).
    void CheckItem(const wxTreeItemId& item, bool check, bool recursive, bool force);

    // Adds a node as the last child of the node of the path without its last component (the
    // root for a one-component path), with the path as its key (a "#" in it replaced, see
    // FindItemByPath) and the last component as its name; with a check box it shows kUnchecked.
    // A text holding "%s" becomes the node's template and is shown without "%s". Invalid when
    // the path is empty or the parent is not found.
    wxTreeItemId AddItem(const CStdStr& path, const CStdStr& text, const CStdStr& window,
                         bool checkBox, bool independent, bool childIndependent);
    // Appends the name to the node's dependencies.
    void AddItemDependency(const wxTreeItemId& item, const CStdStr& name);

    // The node of the path: the root for the empty path; else the walk from the root through
    // the components, each compared case-sensitively with the names of the current node's
    // children. A "#" in a component is replaced by the number of the current node's children
    // less one (the last child's number). When the walk fails, the first node of the tree (the root
    // too) whose key is the path (the walked part rewritten, the rest as written) ignoring case;
    // invalid when none.
    wxTreeItemId FindItemByPath(const CStdStr& path);
    // For adding: the parent that a new node of the path goes under, with the path rewritten (a
    // "#" in the last component becomes the number of the parent's children, the new node's
    // number). When the walk finds the whole path, the first node whose key is that path (the
    // node found, unless a node moved with its key comes first), so that an add of a path that
    // exists puts the new node under it. When the walk stops before the last component, the node
    // whose key is the rewritten path without its last component (the root for none); keys
    // compare ignoring case.
    wxTreeItemId FindItemByPath(CStdStr& path, bool forAdd);
    // Depth-first from start: the first node whose name is the name (case-sensitive), with out
    // the node; else, on the way, a hidden copy (of a node's own hidden list) of that name, with
    // out invalid. Null, out invalid, when none.
    TreeData* FindItemData(const wxTreeItemId& start, const CStdStr& name, wxTreeItemId& out) const;
    // The node's path; empty for the root and a node without data.
    CStdStr GetItemPath(const wxTreeItemId& item) const;

    // Takes the node and its subtree out of the tree: each child first (into this node's hidden
    // list), then a copy of the node's data marked kHidden (and kManualFullCheck with mark) goes
    // into its parent's hidden list. Nothing without the node's and its parent's data; a child
    // without data is deleted with the node.
    void HideItem(const wxTreeItemId& item, bool mark);
    // Moves the node and its subtree under the new parent: a new last child of the new parent,
    // keyed by the new parent's path and the node's name (the name alone under the root),
    // showing the node's text and kUnchecked, takes the node's data with the new key and level
    // (with keepKey the old key, and the old parent's name as virtual parent); each child follows
    // under the new node, then the old node is deleted. Nothing without both nodes' data and for
    // a new parent inside the node's subtree.
    void ReparentItem(const wxTreeItemId& item, const wxTreeItemId& newParent, bool keepKey);

    // The user's click on the node's check box: unchecked or partly checked nodes get checked,
    // checked ones unchecked unless a child is checked because another node requires it; the
    // node is selected, its children follow (a kChildIndep node's only when it was partly
    // checked) and its parents too; then kEvtTreeChecked is queued on the parent. Nothing for
    // any other state.
    void OnStateClick(const wxTreeItemId& item);

    // The node under the pointer when the left button went down; invalid when none.
    const wxTreeItemId& GetLastPressedItem() const { return lastPressed_; }

    // The toolkit's changes of the tree's shape, which also forget the order of the nodes that
    // FindItemData keeps (see nodeOrder_).
    void Delete(const wxTreeItemId& item) override;
    void DeleteChildren(const wxTreeItemId& item) override;
    void DeleteAllItems() override;
    void SetItemData(const wxTreeItemId& item, wxTreeItemData* data) override;
    void SortChildren(const wxTreeItemId& item) override;

  protected:
    wxTreeItemId DoInsertItem(const wxTreeItemId& parent, size_t previous, const wxString& text,
                              int image, int selectedImage, wxTreeItemData* data) override;
    wxTreeItemId DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous,
                               const wxString& text, int image, int selectedImage,
                               wxTreeItemData* data) override;

    // The selected node; invalid when none is, or only the hidden root.
    wxTreeItemId selectedNode() const;
    // Whether the node has children.
    bool hasChildren(const wxTreeItemId& item) const;

  private:
    // Appends a node under the parent (see AddItem); invalid for an invalid parent.
    wxTreeItemId addUnder(const wxTreeItemId& parent, const CStdStr& key, const CStdStr& text,
                          const CStdStr& window);
    // The first child of the node whose name is the component.
    wxTreeItemId findChildByName(const wxTreeItemId& parent, const CStdStr& component) const;
    // Depth-first in pre-order over the whole tree, the root first: the first node whose key is
    // the key ignoring case.
    wxTreeItemId findByKey(const CStdStr& key) const;
    // The same below the node.
    wxTreeItemId findByKey(const wxTreeItemId& parent, const CStdStr& key) const;
    // Requires (or releases) the node and, unless it is kIndependent, its children.
    void requireItem(const wxTreeItemId& item, bool require);
    void checkChildren(const wxTreeItemId& item, bool check);
    void updateParents(const wxTreeItemId& item);
    bool canUncheckItem(const wxTreeItemId& item) const;

    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);

    // One node of the tree in pre-order, with its data (null for none).
    struct OrderedNode {
        wxTreeItemId item;
        TreeData* data;
    };
    // Fills nodeOrder_ when it is empty.
    const std::vector<OrderedNode>& nodesInOrder() const;
    void appendInOrder(const wxTreeItemId& item) const;

    CStdStr rootName_;
    wxTreeItemId lastPressed_;
    // Every node in pre-order, the root first, made on the first FindItemData from the root after
    // a change of the tree's shape or of a node's data: the checks of a large tree look up a
    // dependency's name at each change of a node, each a walk of the whole tree. The hidden
    // copies are read from the data at each lookup. Empty while not made.
    mutable std::vector<OrderedNode> nodeOrder_;
};
