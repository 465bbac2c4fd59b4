/*
 * Shows a tree whose nodes are found by dotted paths or by name and carry check boxes drawn as
 * state images. A click is matched between press and release, then OnStateClick changes the node,
 * passes the check down with checkChildren and recomputes the ancestors with updateParents. Every
 * change of a box goes through SetItemState, which also makes a checked node require the nodes it
 * depends on, and requireItem leads back into CheckItem. Lookups by name from the root use
 * nodeOrder_, a list of the nodes that the overrides for inserting, deleting, sorting and
 * replacing data clear, and that the next lookup builds again.
 */
#include "framework/controls/CheckTree.h"

#include <wx/imaglist.h>

#include <algorithm>
#include <locale>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Tokenizer.h"
#include "framework/base/CustomEvents.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controls/FocusHandler.h"
#include "platform/AsciiText.h"

namespace {

// The text colours of an enabled and of a disabled node.
const wxColour kEnabledText(0, 0, 0);
const wxColour kDisabledText(128, 128, 128);

// The colours of the state images.
const wxColour kMaskColour(255, 0, 0);
const wxColour kOuterEdge(0x80, 0x80, 0x80);
const wxColour kInnerEdge(0x40, 0x40, 0x40);
const wxColour kLightEdge(0xD4, 0xD0, 0xC8);
const wxColour kWhite(0xFF, 0xFF, 0xFF);
const wxColour kLightGrey(0xC0, 0xC0, 0xC0);
const wxColour kTick(0, 0, 0);
const wxColour kDot(0x80, 0x80, 0x80);

// Where the box and its interior lie in a state image.
constexpr int kMargin = 2;
constexpr int kBoxSize = 12;
constexpr int kInterior = kMargin + 2;
// The box covers pixels 2 to 13. Two edges at the left and top and one at the right and bottom
// leave 12 - 2 - 1 = 9 pixels, 4 to 12.
constexpr int kInteriorSize = 9;

// The tick's pixels, by interior row: the first and last column of each run (up to two runs).
struct TickRow {
    int row;
    // An unused run starts at -1, which ends the drawing loop in StateImage before its first
    // pixel.
    int runs[2][2];
};
const TickRow kTickRows[] = {
    {1, {{7, 7}, {-1, -1}}}, {2, {{6, 7}, {-1, -1}}}, {3, {{1, 1}, {5, 7}}},
    {4, {{1, 2}, {4, 6}}},   {5, {{1, 5}, {-1, -1}}}, {6, {{2, 4}, {-1, -1}}},
    {7, {{3, 3}, {-1, -1}}},
};
// The rows and columns of the disabled box's dots.
constexpr int kDotPlaces[] = {1, 3, 5, 7};

void SetPixel(wxImage& image, int x, int y, const wxColour& colour) {
    image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
}

std::vector<CStdStr> SplitPath(const CStdStr& path) {
    std::vector<CStdStr> parts;
    Tokenizer(path.c_str(), '.', 0).GetAllTokens(parts);
    return parts;
}

// Compares names by the global locale's collation, taken once; the classic locale compares
// bytes.
class NameComparer {
  public:
    NameComparer() {
        const std::locale locale;
        if (!(locale == std::locale::classic())) {
            // collate_ points at a facet owned by the locale, so the copy is kept as a member for
            // as long as the comparer lives.
            locale_ = locale;
            collate_ = &std::use_facet<std::collate<char>>(locale_);
        }
    }
    bool Same(const CStdStr& a, const CStdStr& b) const {
        if (collate_ == nullptr) {
            return a == b;
        }
        return collate_->compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) == 0;
    }

  private:
    std::locale locale_;
    const std::collate<char>* collate_ = nullptr;
};

// The text with every "#" replaced by the number.
CStdStr Numbered(CStdStr text, long number) {
    // With the number 3, "port#" becomes "port3"; text without a "#" comes back unchanged.
    if (text.find('#') != CStdStr::npos) {
        text.Replace("#", std::to_string(number).c_str());
    }
    return text;
}

// The children of a node, in order, taken before a change of the tree.
std::vector<wxTreeItemId> ChildrenOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::vector<wxTreeItemId> children;
    // HideItem and ReparentItem delete nodes while they go through the children, which would break
    // a walk by cookie; a list of ids taken beforehand stays usable.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
         child = tree.GetNextChild(item, cookie)) {
        children.push_back(child);
    }
    return children;
}

}  // namespace

CheckTree::CheckTree(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                     const wxSize& size, long style)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, "treeCtrl") {
    auto* images = new wxImageList(kImageSize, kImageSize, true, kStateCount);
    // The images are added in the order of their state numbers, so a state is also the index of
    // its image.
    for (int index = 0; index < kStateCount; ++index) {
        images->Add(wxBitmap(StateImage(index)), kMaskColour);
    }
    // Assigning hands the list over to the tree, which deletes it; SetStateImageList would leave
    // that to this class.
    AssignStateImageList(images);

    // Null data and data of another kind both give null here, and the root then gets the default
    // name, as it does for an empty one.
    const auto* treeData = dynamic_cast<const TreeControlData*>(data);
    rootName_ = treeData != nullptr ? treeData->GetRootName() : CStdStr();
    if (rootName_.empty()) {
        rootName_ = kDefaultRootName;
    }
    // The root is made here, so paths always have a node to start from. Its name is not part of a
    // path: the first component names a child of the root.
    const wxTreeItemId root =
        AddRoot(ToWxString(rootName_), -1, -1, new TreeData(rootName_, rootName_, "", "", 0));
    SetItemTextColour(root, kEnabledText);

    Bind(wxEVT_LEFT_DOWN, &CheckTree::onLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CheckTree::onLeftUp, this);
    Bind(wxEVT_LEAVE_WINDOW, &CheckTree::onLeave, this);
}

CheckTree::~CheckTree() {
    RemoveFocusHandlers(*this);
}

// Paints one state image pixel by pixel. The mask colour fills it first, so the margin around the
// box shows the tree's background. The box ends at pixel 13, so kImageSize must be at least 14. An
// index that is neither checked, partly checked nor disabled gives an empty white box.
wxImage CheckTree::StateImage(int index) {
    wxImage image(kImageSize, kImageSize);
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            SetPixel(image, x, y, kMaskColour);
        }
    }
    image.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    const int first = kMargin;
    const int last = kMargin + kBoxSize - 1;
    for (int i = first; i <= last; ++i) {
        SetPixel(image, i, first, kOuterEdge);
        SetPixel(image, first, i, kOuterEdge);
    }
    for (int i = first + 1; i <= last; ++i) {
        SetPixel(image, i, first + 1, kInnerEdge);
        SetPixel(image, first + 1, i, kInnerEdge);
    }
    // Drawn last, so the light edge also takes the top right and bottom left corners from the
    // darker edges.
    for (int i = first; i <= last; ++i) {
        SetPixel(image, i, last, kLightEdge);
        SetPixel(image, last, i, kLightEdge);
    }
    const wxColour& interior = index == kPartlyChecked ? kLightGrey : kWhite;
    for (int y = 0; y < kInteriorSize; ++y) {
        for (int x = 0; x < kInteriorSize; ++x) {
            SetPixel(image, kInterior + x, kInterior + y, interior);
        }
    }
    if (index == kChecked || index == kPartlyChecked) {
        for (const TickRow& row : kTickRows) {
            for (const auto& run : row.runs) {
                for (int x = run[0]; x >= 0 && x <= run[1]; ++x) {
                    SetPixel(image, kInterior + x, kInterior + row.row, kTick);
                }
            }
        }
    } else if (index == kDisabled) {
        for (const int y : kDotPlaces) {
            for (const int x : kDotPlaces) {
                SetPixel(image, kInterior + x, kInterior + y, kDot);
            }
        }
    }
    return image;
}

// With the template "Size: %s" and the text "5 MB" the node shows "Size: 5 MB" and its data keeps
// "5 MB". Without a template the text becomes the whole label and the stored text value is not
// touched.
void CheckTree::SetNodeText(const wxTreeItemId& item, const CStdStr& text) {
    TreeData* data = GetTreeData(item);
    if (data == nullptr) {
        return;
    }
    if (data->GetTextTemplate().empty()) {
        SetItemText(item, ToWxString(text));
        return;
    }
    CStdStr shown = data->GetTextTemplate();
    shown.Replace("%s", text.c_str());
    SetItemText(item, ToWxString(shown));
    data->SetTextValue(text);
}

// Null covers an invalid id, a node without data and data of another type, so callers can pass on
// the result of a failed search and test only this pointer.
TreeData* CheckTree::GetTreeData(const wxTreeItemId& item) const {
    if (!item.IsOk()) {
        return nullptr;
    }
    // The exact type, which TreeData being final makes the same test as a dynamic cast, for a
    // fraction of its time: every lookup of a path or a name asks it of many nodes.
    wxTreeItemData* data = GetItemData(item);
    return data != nullptr && typeid(*data) == typeid(TreeData) ? static_cast<TreeData*>(data)
                                                                : nullptr;
}

// Hides the toolkit's method of the same name. kNoCheckBox means that the node cannot have a
// visible box (no data, no check box attribute, or a hidden root); kNoImage means that it may have
// one but shows none now.
int CheckTree::GetItemState(const wxTreeItemId& item) const {
    if (!HasAttribute(item, TreeData::kHasCheckBox) ||
        (item == GetRootItem() && HasFlag(wxTR_HIDE_ROOT))) {
        return kNoCheckBox;
    }
    const int state = wxTreeCtrl::GetItemState(item);
    return state == wxTREE_ITEMSTATE_NONE ? kNoImage : state;
}

void CheckTree::SetItemState(const wxTreeItemId& item, int index) {
    const TreeData* data = GetTreeData(item);
    if (data == nullptr || !data->HasAttributes(TreeData::kHasCheckBox) || index < kNoImage ||
        index >= kStateCount) {
        return;
    }
    // The old state must be read before the write, because the step from old to new decides
    // whether dependencies are required or released.
    const int shown = wxTreeCtrl::GetItemState(item);
    const int old = shown == wxTREE_ITEMSTATE_NONE ? kNoImage : shown;
    // NOTE: the toolkit measures the node again on every write, also of the same image; a
    // check of a large tree writes most nodes' images more than once.
    if (index != old) {
        wxTreeCtrl::SetItemState(item, index == kNoImage ? wxTREE_ITEMSTATE_NONE : index);
    }
    if (index == kDisabled) {
        SetItemTextColour(item, kDisabledText);
    }
    // A node requires its dependencies while it is fully checked: going from unchecked or partly
    // checked to checked requires them, and going from checked to either of the others releases
    // them. Partly checked to unchecked does neither, and no step to or from kDisabled or kNoImage
    // counts.
    const bool checks = (old == kUnchecked || old == kPartlyChecked) && index == kChecked;
    const bool unchecks = old == kChecked && (index == kUnchecked || index == kPartlyChecked);
    if (!checks && !unchecks) {
        return;
    }
    // A copy: requiring a node may add to the tree, never to this node's dependencies, but the
    // data must not be read while others change.
    const std::vector<CStdStr> dependencies = data->GetDependencies();
    // The node's own image is already written at this point. That ends the checking of two nodes
    // that depend on each other: when the second requires the first, the first is found checked
    // and makes no new step.
    for (const CStdStr& name : dependencies) {
        wxTreeItemId found;
        // A name can belong to a hidden child, which gives data but no tree item, so both are
        // tested; such names and unknown ones are passed over.
        if (FindItemData(GetRootItem(), name, found) != nullptr && found.IsOk()) {
            requireItem(found, checks);
        }
    }
}

bool CheckTree::HasAttribute(const wxTreeItemId& item, unsigned bits) const {
    const TreeData* data = GetTreeData(item);
    return data != nullptr && data->HasAttributes(bits);
}

bool CheckTree::IsItemDisabled(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data != nullptr && !data->IsEnabled();
}

bool CheckTree::IsItemChecked(const wxTreeItemId& item) const {
    const int state = GetItemState(item);
    return state == kChecked || state == kPartlyChecked;
}

bool CheckTree::IsItemFullChecked(const wxTreeItemId& item) const {
    return GetItemState(item) == kChecked;
}

int CheckTree::GetItemLevel(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data != nullptr ? data->GetLevel() : -1;
}

// Changes the text colour and the flag in the data, but not the image: a node that is disabled
// because others require it keeps its tick, while onLeftUp no longer lets a click change it.
void CheckTree::EnableItem(const wxTreeItemId& item, bool enable) {
    TreeData* data = GetTreeData(item);
    if (data == nullptr || !data->HasAttributes(TreeData::kHasCheckBox)) {
        return;
    }
    SetItemTextColour(item, enable ? kEnabledText : kDisabledText);
    data->SetEnabled(enable);
}

// A disabled node is changed only with force, which also enables it again; a node showing the
// kDisabled image is refused even then. With recursive the change goes down to the children,
// unless the node is marked kChildIndep, and then up to the ancestors.
void CheckTree::CheckItem(const wxTreeItemId& item, bool check, bool recursive, bool force) {
    const TreeData* data = GetTreeData(item);
    if (data == nullptr || !data->HasAttributes(TreeData::kHasCheckBox) ||
        GetItemState(item) == kDisabled || (!data->IsEnabled() && !force)) {
        return;
    }
    SetItemState(item, check ? kChecked : kUnchecked);
    if (!data->IsEnabled()) {
        EnableItem(item, true);
    }
    if (!recursive) {
        return;
    }
    if (hasChildren(item) && !data->HasAttributes(TreeData::kChildIndep)) {
        checkChildren(item, check);
    }
    updateParents(item);
}

wxTreeItemId CheckTree::AddItem(const CStdStr& path, const CStdStr& text, const CStdStr& window,
                                bool checkBox, bool independent, bool childIndependent) {
    const std::vector<CStdStr> parts = SplitPath(path);
    wxTreeItemId node;
    // A single component goes straight under the root with its text as the key, so a "#" in it
    // stays as written; numbers are filled in only for longer paths.
    if (parts.size() == 1) {
        node = addUnder(GetRootItem(), path, text, window);
    } else if (parts.size() > 1) {
        // FindItemByPath writes the final key back into its argument, with numbers in place of
        // "#", so it works on a copy and the new node gets that key.
        CStdStr key = path;
        const wxTreeItemId parent = FindItemByPath(key, true);
        node = addUnder(parent, key, text, window);
    }
    if (!node.IsOk()) {
        return node;
    }
    unsigned bits = 0;
    bits |= checkBox ? TreeData::kHasCheckBox : 0;
    bits |= independent ? TreeData::kIndependent : 0;
    bits |= childIndependent ? TreeData::kChildIndep : 0;
    // No test for null is needed: addUnder has just made the node with its TreeData.
    GetTreeData(node)->SetAttributes(bits, false);
    // This must follow the attributes, because SetItemState ignores a node without kHasCheckBox.
    SetItemState(node, kUnchecked);
    return node;
}

wxTreeItemId CheckTree::addUnder(const wxTreeItemId& parent, const CStdStr& key,
                                 const CStdStr& text, const CStdStr& window) {
    if (!parent.IsOk()) {
        return wxTreeItemId();
    }
    // The name is the part of the key after its last dot: "a.b.c" gives "c", and a key without a
    // dot is its own name.
    const size_t dot = key.rfind('.');
    const CStdStr name = dot == CStdStr::npos ? key : CStdStr(key.substr(dot + 1));
    CStdStr shown = text;
    CStdStr textTemplate;
    // A text with a placeholder is shown without it and kept whole as the template, so "Free: %s"
    // first reads "Free: " until SetNodeText fills it in.
    if (shown.Replace("%s", "") > 0) {
        textTemplate = text;
    }
    // A parent without data reports level -1, which is raised to 0, so a node made here has at
    // least level 1.
    const int level = std::max(GetItemLevel(parent), 0) + 1;
    const wxTreeItemId node = AppendItem(parent, ToWxString(shown), -1, -1,
                                         new TreeData(key, name, textTemplate, window, level));
    SetItemTextColour(node, kEnabledText);
    return node;
}

// A name added while the node is already checked requires nothing until the node is checked again,
// which is why requireItem accepts a release that no requirement came before.
void CheckTree::AddItemDependency(const wxTreeItemId& item, const CStdStr& name) {
    if (TreeData* data = GetTreeData(item); data != nullptr) {
        data->AddDependency(name);
    }
}

wxTreeItemId CheckTree::FindItemByPath(const CStdStr& path) {
    CStdStr copy = path;
    return FindItemByPath(copy, false);
}

// Walks the path component by component from the root. For a search it returns the node itself;
// with forAdd it returns the parent for a new node and sets path to that node's final key. Where
// the walk stops early, the search goes on by key. An empty path gives the root.
wxTreeItemId CheckTree::FindItemByPath(CStdStr& path, bool forAdd) {
    const wxTreeItemId root = GetRootItem();
    if (path.empty()) {
        return root;
    }
    const std::vector<CStdStr> parts = SplitPath(path);
    if (parts.empty()) {
        return wxTreeItemId();
    }
    const size_t last = parts.size() - 1;
    wxTreeItemId current = root;
    CStdStr walked;
    size_t stopped = parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        const long children = static_cast<long>(GetChildrenCount(current, false));
        // A "#" stands for the last existing child, or for the next one when it ends a path to be
        // added. Under a node with two children, "a.item#" is read as "a.item1" in a search and as
        // "a.item2" in an addition.
        const CStdStr component = Numbered(parts[i], forAdd && i == last ? children : children - 1);
        if (i > 0) {
            walked += ".";
        }
        walked += component;
        const wxTreeItemId child = findChildByName(current, component);
        if (!child.IsOk()) {
            stopped = i;
            break;
        }
        current = child;
    }
    // The usual addition: all components but the last exist, so the node reached is the parent.
    if (forAdd && stopped == last) {
        path = walked;
        return current;
    }
    if (stopped == parts.size()) {
        if (!forAdd) {
            return current;
        }
        // A path that exists is added to under the node of that key.
        path = walked;
        return findByKey(walked);
    }
    // The rest of the path as written.
    CStdStr full = walked;
    for (size_t i = stopped + 1; i < parts.size(); ++i) {
        full += "." + parts[i];
    }
    // Keys can differ from the places of their nodes, since ReparentItem can keep a moved node's
    // key. Searching the whole tree by key still finds such a node under its former path.
    if (!forAdd) {
        return findByKey(full);
    }
    path = full;
    // The walk stopped before the parent, so the parent is looked for by its own key, which is the
    // full path up to the last dot. If no node has that key, the invalid id makes AddItem add
    // nothing.
    const size_t dot = full.rfind('.');
    return dot == CStdStr::npos ? root : findByKey(CStdStr(full.substr(0, dot)));
}

// A node's path is its parent's path, "." and its name, and names hold no ".": the node of a
// path is a child of the node of the path without its last component, never deeper.
wxTreeItemId CheckTree::findChildByName(const wxTreeItemId& parent,
                                        const CStdStr& component) const {
    const NameComparer names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        const TreeData* data = GetTreeData(child);
        if (data != nullptr && names.Same(data->GetName(), component)) {
            return child;
        }
    }
    return wxTreeItemId();
}

// The root is tested here because the overload below looks only at the nodes under its argument.
// Keys are compared without regard to case, unlike the names in findChildByName.
wxTreeItemId CheckTree::findByKey(const CStdStr& key) const {
    const wxTreeItemId root = GetRootItem();
    const TreeData* data = GetTreeData(root);
    if (data != nullptr && platform::EqualIgnoringCase(data->GetKey(), key)) {
        return root;
    }
    return findByKey(root, key);
}

// Searches depth first, each child before its own descendants, so the first node in tree order
// wins when keys repeat.
wxTreeItemId CheckTree::findByKey(const wxTreeItemId& parent, const CStdStr& key) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk();
         child = GetNextChild(parent, cookie)) {
        const TreeData* data = GetTreeData(child);
        if (data != nullptr && platform::EqualIgnoringCase(data->GetKey(), key)) {
            return child;
        }
        if (const wxTreeItemId found = findByKey(child, key); found.IsOk()) {
            return found;
        }
    }
    return wxTreeItemId();
}

// Finds the first node in tree order with exactly this name, looking at each node's hidden
// children right after the node itself. For a hidden child it returns the data while out stays
// invalid, so a caller that needs a tree item must test out as well.
TreeData* CheckTree::FindItemData(const wxTreeItemId& start, const CStdStr& name,
                                  wxTreeItemId& out) const {
    out = wxTreeItemId();
    if (start.IsOk() && start == GetRootItem()) {
        // The same walk over the nodes in pre-order, kept from the last change.
        for (const OrderedNode& node : nodesInOrder()) {
            if (node.data == nullptr) {
                continue;
            }
            if (node.data->GetName() == name) {
                out = node.item;
                return node.data;
            }
            for (const std::unique_ptr<TreeData>& hidden : node.data->GetHiddenChildren()) {
                if (hidden->GetName() == name) {
                    return hidden.get();
                }
            }
        }
        return nullptr;
    }
    // Only a search that starts below the root comes here. It walks the live tree in the same
    // order as the list, so both ways find the same node first.
    TreeData* data = GetTreeData(start);
    if (data != nullptr) {
        if (data->GetName() == name) {
            out = start;
            return data;
        }
        for (const std::unique_ptr<TreeData>& hidden : data->GetHiddenChildren()) {
            if (hidden->GetName() == name) {
                return hidden.get();
            }
        }
    }
    if (!start.IsOk()) {
        return nullptr;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(start, cookie); child.IsOk();
         child = GetNextChild(start, cookie)) {
        if (TreeData* found = FindItemData(child, name, out); found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

const std::vector<CheckTree::OrderedNode>& CheckTree::nodesInOrder() const {
    // An empty list means that it has to be built; a built one holds at least the root. The
    // reference returned is good only until the next change of the tree.
    if (nodeOrder_.empty() && GetRootItem().IsOk()) {
        appendInOrder(GetRootItem());
    }
    return nodeOrder_;
}

void CheckTree::appendInOrder(const wxTreeItemId& item) const {
    nodeOrder_.push_back({item, GetTreeData(item)});
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
         child = GetNextChild(item, cookie)) {
        appendInOrder(child);
    }
}

// The list holds plain pointers to data that the toolkit deletes together with the node, so this
// and the overrides below drop it before they change the tree. A new way to change the nodes or
// their order has to do the same, while new text, colours or images leave the list valid.
void CheckTree::Delete(const wxTreeItemId& item) {
    nodeOrder_.clear();
    wxTreeCtrl::Delete(item);
}

void CheckTree::DeleteChildren(const wxTreeItemId& item) {
    nodeOrder_.clear();
    wxTreeCtrl::DeleteChildren(item);
}

void CheckTree::DeleteAllItems() {
    nodeOrder_.clear();
    wxTreeCtrl::DeleteAllItems();
}

void CheckTree::SetItemData(const wxTreeItemId& item, wxTreeItemData* data) {
    nodeOrder_.clear();
    wxTreeCtrl::SetItemData(item, data);
}

void CheckTree::SortChildren(const wxTreeItemId& item) {
    nodeOrder_.clear();
    wxTreeCtrl::SortChildren(item);
}

// The toolkit's append, prepend and insert calls all end in this method or in DoInsertAfter, so
// these two overrides cover every insertion below the root.
wxTreeItemId CheckTree::DoInsertItem(const wxTreeItemId& parent, size_t previous,
                                     const wxString& text, int image, int selectedImage,
                                     wxTreeItemData* data) {
    nodeOrder_.clear();
    return wxTreeCtrl::DoInsertItem(parent, previous, text, image, selectedImage, data);
}

wxTreeItemId CheckTree::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& previous,
                                      const wxString& text, int image, int selectedImage,
                                      wxTreeItemData* data) {
    nodeOrder_.clear();
    return wxTreeCtrl::DoInsertAfter(parent, previous, text, image, selectedImage, data);
}

// Builds the path from the names of the node and its ancestors, not from its key, so the two can
// differ once a node was moved with its key kept. The root itself gives an empty path.
CStdStr CheckTree::GetItemPath(const wxTreeItemId& item) const {
    const wxTreeItemId root = GetRootItem();
    std::vector<const TreeData*> names;
    for (wxTreeItemId node = item; node.IsOk() && node != root; node = GetItemParent(node)) {
        const TreeData* data = GetTreeData(node);
        if (data == nullptr) {
            // A node without data has an empty path, and its descendants' paths start below it.
            break;
        }
        names.push_back(data);
    }
    CStdStr path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty()) {
            path += ".";
        }
        path += (*name)->GetName();
    }
    return path;
}

// Counts how many requirements hold the node and its subtree. When two checked nodes require it,
// the count is 2; the first release leaves 1 and the node stays disabled, the second enables it
// again. A release does not uncheck it.
void CheckTree::requireItem(const wxTreeItemId& item, bool require) {
    TreeData* data = GetTreeData(item);
    if (data == nullptr) {
        return;
    }
    if (require) {
        data->SetRequiredCount(data->GetRequiredCount() + 1);
        // The check must come before the disabling, because CheckItem without force refuses a
        // disabled node. At a second requirement the node is already disabled, and only the count
        // changes.
        CheckItem(item, true, true, false);
        EnableItem(item, false);
    } else {
        // A node that nothing requires (a dependency added while its node was checked) is left
        // alone, its children too.
        if (data->GetRequiredCount() == 0) {
            return;
        }
        data->SetRequiredCount(data->GetRequiredCount() - 1);
        if (data->GetRequiredCount() == 0) {
            EnableItem(item, true);
        }
    }
    // An independent node keeps the requirement to itself, so its children are neither counted nor
    // disabled.
    if (data->HasAttributes(TreeData::kIndependent)) {
        return;
    }
    for (const wxTreeItemId& child : ChildrenOf(*this, item)) {
        requireItem(child, require);
    }
}

void CheckTree::checkChildren(const wxTreeItemId& item, bool check) {
    for (const wxTreeItemId& child : ChildrenOf(*this, item)) {
        if (!IsItemDisabled(child)) {
            // The check is not recursive, since this method goes down the tree itself and the
            // caller updates the ancestors once at the end.
            CheckItem(child, check, false, false);
        }
        // A disabled child keeps its state, but its descendants are still visited; only
        // kChildIndep on the child stops the way down.
        if (!HasAttribute(child, TreeData::kChildIndep) && hasChildren(child)) {
            checkChildren(child, check);
        }
    }
}

// Recomputes every ancestor below the root from its direct children, from the bottom up, so each
// level counts states that are already settled.
void CheckTree::updateParents(const wxTreeItemId& item) {
    const wxTreeItemId root = GetRootItem();
    wxTreeItemId child = item;
    for (wxTreeItemId parent = GetItemParent(child); parent.IsOk() && parent != root;
         child = parent, parent = GetItemParent(parent)) {
        // A disabled ancestor keeps its state, but the walk goes on above it.
        if (IsItemDisabled(parent)) {
            continue;
        }
        // An independent parent is switched on when the child below it is checked, but is never
        // switched off or made partly checked from here.
        if (HasAttribute(parent, TreeData::kIndependent)) {
            if (IsItemChecked(child) && GetItemState(parent) == kUnchecked) {
                CheckItem(parent, true, false, false);
            }
            continue;
        }
        int total = 0;
        int checked = 0;
        int partly = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId sibling = GetFirstChild(parent, cookie); sibling.IsOk();
             sibling = GetNextChild(parent, cookie)) {
            const int state = GetItemState(sibling);
            // Only children with a check state enter the total. With three of them, two checked
            // and one not, the parent becomes partly checked; with all three checked it becomes
            // checked, and with none unchecked.
            total += state >= kUnchecked && state <= kPartlyChecked ? 1 : 0;
            checked += state == kChecked ? 1 : 0;
            partly += state == kPartlyChecked ? 1 : 0;
        }
        if (total == checked) {
            // Such a parent stays partly checked even when all its counted children are checked; a
            // click on the parent itself can still check it fully, since this walk starts above
            // the clicked node.
            if (HasAttribute(parent, TreeData::kManualFullCheck)) {
                SetItemState(parent, kPartlyChecked);
            } else {
                CheckItem(parent, true, false, false);
            }
        } else if (checked != 0 || partly != 0) {
            // Written directly, because CheckItem can set only checked or unchecked.
            SetItemState(parent, kPartlyChecked);
        } else {
            CheckItem(parent, false, false, false);
        }
    }
}

// A direct child that is checked and disabled, such as one required by another node, would keep
// its tick in checkChildren and end up under an unchecked parent, so it blocks the unchecking.
bool CheckTree::canUncheckItem(const wxTreeItemId& item) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
         child = GetNextChild(item, cookie)) {
        if (GetItemState(child) == kChecked && IsItemDisabled(child)) {
            return false;
        }
    }
    return true;
}

// An unchecked or partly checked node becomes checked, and a checked one becomes unchecked unless
// canUncheckItem forbids it. The parent window is told in either case, so the event does not prove
// that a state changed.
void CheckTree::OnStateClick(const wxTreeItemId& item) {
    const int state = GetItemState(item);
    if (state != kUnchecked && state != kChecked && state != kPartlyChecked) {
        return;
    }
    if (state != kChecked || canUncheckItem(item)) {
        const bool check = state != kChecked;
        // Not recursive, because the rule for the children below is wider than the one in
        // CheckItem.
        CheckItem(item, check, false, false);
        SelectItem(item);
        // A partly checked node checks its children also when they are independent of it.
        if (hasChildren(item) &&
            (state == kPartlyChecked || !HasAttribute(item, TreeData::kChildIndep))) {
            checkChildren(item, check);
        }
        updateParents(item);
    }
    PostToParent(*this, kEvtTreeChecked);
}

// Takes a node with its subtree out of the tree and keeps a copy of its data with the parent's
// data, where FindItemData still finds it by name. The root has no parent to keep it and stays.
void CheckTree::HideItem(const wxTreeItemId& item, bool mark) {
    TreeData* data = GetTreeData(item);
    TreeData* parentData = GetTreeData(GetItemParent(item));
    if (data == nullptr || parentData == nullptr) {
        return;
    }
    // The children go first: each needs this node's data to be stored in, and deleting the node
    // would take them along.
    for (const wxTreeItemId& child : ChildrenOf(*this, item)) {
        HideItem(child, mark);
    }
    // A copy is needed because the deletion below frees the node's own data.
    auto copy = std::make_unique<TreeData>(*data);
    copy->SetAttributes(TreeData::kHidden | (mark ? TreeData::kManualFullCheck : 0), false);
    parentData->AddHiddenChild(std::move(copy));
    Delete(item);
}

// Moves a branch by making a new node under the new parent, moving the children to it one by one
// and then deleting the old node. Ids held for the old nodes are invalid afterwards.
void CheckTree::ReparentItem(const wxTreeItemId& item, const wxTreeItemId& newParent,
                             bool keepKey) {
    const TreeData* data = GetTreeData(item);
    if (data == nullptr || GetTreeData(newParent) == nullptr) {
        return;
    }
    for (wxTreeItemId node = newParent; node.IsOk(); node = GetItemParent(node)) {
        if (node == item) {
            return;  // the node would be moved into its own subtree
        }
    }
    // Under the root the new key is just the node's name; under a node with the path "a", a node
    // "b" gets the key "a.b".
    const CStdStr parentPath = GetItemPath(newParent);
    const CStdStr newPath = parentPath.empty() || parentPath == rootName_
                                ? data->GetName()
                                : parentPath + "." + data->GetName();
    // NOTE: added under the new parent itself, not where the new path leads: with a node of that
    // path there already (the node itself, moved under its own parent), the path leads to it, and
    // the moved branch would go with it.
    const wxTreeItemId node =
        addUnder(newParent, newPath, FromWxString(GetItemText(item)), data->GetWindowName());
    // The moved node keeps its template and text value: the new node's were made from the shown
    // text and would lose them.
    auto moved = std::make_unique<TreeData>(*data);
    // SetItemData does not free the data it replaces, so this pointer owns the data made by
    // addUnder and deletes it at the end, after its key and level have been copied.
    const std::unique_ptr<TreeData> made(GetTreeData(node));
    moved->SetKey(keepKey ? data->GetKey() : made->GetKey());
    moved->SetLevel(made->GetLevel());
    if (keepKey) {
        // The old parent must be read while the old node still hangs under it. For the children in
        // the recursion that parent is the old node, which is deleted only after they have moved.
        if (const TreeData* oldParent = GetTreeData(GetItemParent(item)); oldParent != nullptr) {
            moved->SetVirtualParent(oldParent->GetName());
        }
    }
    const bool checkBox = moved->HasAttributes(TreeData::kHasCheckBox);
    SetItemTextColour(node, moved->IsEnabled() ? kEnabledText : kDisabledText);
    SetItemData(node, moved.release());
    // The moved node starts unchecked, whatever the old one showed. The toolkit's own method is
    // called, so the rules of SetItemState for dependencies do not run.
    wxTreeCtrl::SetItemState(node, checkBox ? kUnchecked : wxTREE_ITEMSTATE_NONE);
    for (const wxTreeItemId& child : ChildrenOf(*this, item)) {
        ReparentItem(child, node, keepKey);
    }
    Delete(item);
}

// A hidden root can be selected without the user seeing it, so it counts as no selection.
wxTreeItemId CheckTree::selectedNode() const {
    const wxTreeItemId selected = GetSelection();
    if (selected.IsOk() && selected == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)) {
        return wxTreeItemId();
    }
    return selected;
}

bool CheckTree::hasChildren(const wxTreeItemId& item) const {
    return GetChildrenCount(item, false) > 0;
}

void CheckTree::onLeftDown(wxMouseEvent& event) {
    int flags = 0;
    // Only remembers the node under the pointer. The event is not passed on, so selecting,
    // expanding and checking are left to onLeftUp.
    lastPressed_ = HitTest(event.GetPosition(), flags);
}

void CheckTree::onLeftUp(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // A click counts only when press and release hit the same node. The validity test comes first,
    // since a press and a release that both miss every node would give equal ids.
    if (!item.IsOk() || item != lastPressed_) {
        lastPressed_ = wxTreeItemId();
        return;
    }
    SetFocus();
    // A click on the box of a disabled node fails this test and falls through to the last branch,
    // which only selects the node.
    if ((flags & wxTREE_HITTEST_ONITEMSTATEICON) != 0 &&
        HasAttribute(item, TreeData::kHasCheckBox) && !IsItemDisabled(item)) {
        OnStateClick(item);
    } else if (HasFlag(wxTR_HAS_BUTTONS) && (flags & wxTREE_HITTEST_ONITEMBUTTON) != 0) {
        if (hasChildren(item)) {
            if (IsExpanded(item)) {
                Collapse(item);
            } else {
                Expand(item);
            }
        }
    } else {
        SelectItem(item);
    }
    lastPressed_ = item;
}

void CheckTree::onLeave(wxMouseEvent& event) {
    // Leaving the window forgets the press, so dragging out, coming back and releasing over the
    // same node is not a click.
    lastPressed_ = wxTreeItemId();
    event.Skip();
}
