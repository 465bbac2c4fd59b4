// TreeData: what a tree (CheckTree) knows of each of its nodes, attached to the node as its item
// data.
//
// - key: the full dotted path under which the node was added ("Printers.Fax"); a virtual move
//   gives it another key and leaves it where it is. The window keeps the key of the selected node
//   as the tree's text.
// - name: the node's own name, the key's last component (it holds no "."); the path of a node is
//   made of the names of its ancestors below the root and its own.
// - save name: the key under which the tree save writes the node's state when it is not empty
//   (the uninstaller gives a printer node the printer's name).
// - text template and text value: a node added with a text holding "%s" shows the text without
//   it and keeps the text as its template; SetNodeText puts a value in place of "%s" and keeps the
//   value.
// - window: a window name and a target joined by ";": what a TreeControl shows, and where, when
//   the node is selected.
// - virtual parent: after a virtual move, the name of the section its state is saved under.
// - level: the depth below the root (the root 0).
// - hidden children: copies of the child nodes that were hidden, each with its own hidden copies;
//   owned.
// - dependencies: the names of the nodes that this node requires while it is checked, and the
//   required count: how many checked nodes require this one now.
// - attributes (kHasCheckBox, kHidden, kIndependent, kChildIndep, kManualFullCheck) and the
//   enabled flag (true at creation).
//
// A copy copies every field and each hidden copy deeply, but belongs to no node. The class is
// final: a tree tells its nodes' data from other item data by the exact type.
#pragma once

#include <wx/treebase.h>

#include <memory>
#include <vector>

#include "core/CStdStr.h"

class TreeData final : public wxTreeItemData {
  public:
    // The attribute bits.
    static constexpr unsigned kHasCheckBox = 1;  // the node shows a state image
    static constexpr unsigned kHidden = 2;       // set on the stored copy of a hidden node
    static constexpr unsigned kIndependent = 4;  // the node's state does not follow its children
    static constexpr unsigned kChildIndep = 8;   // checking the node leaves its children alone
    static constexpr unsigned kManualFullCheck = 16;  // all children checked shows partly checked

    // Save name, text value and virtual parent empty, no hidden copies or dependencies, required
    // count and attributes 0, enabled.
    TreeData(const CStdStr& key, const CStdStr& name, const CStdStr& textTemplate,
             const CStdStr& window, int level);
    TreeData(const TreeData& other);
    TreeData& operator=(const TreeData& other);
    ~TreeData() override;

    const CStdStr& GetKey() const { return key_; }
    void SetKey(const CStdStr& key) { key_ = key; }
    const CStdStr& GetName() const { return name_; }
    const CStdStr& GetSaveName() const { return saveName_; }
    void SetSaveName(const CStdStr& name) { saveName_ = name; }
    // The key the tree save writes the node under: the save name, else the name.
    const CStdStr& GetSaveKey() const { return saveName_.empty() ? name_ : saveName_; }
    const CStdStr& GetTextTemplate() const { return textTemplate_; }
    void SetTextTemplate(const CStdStr& text) { textTemplate_ = text; }
    const CStdStr& GetTextValue() const { return textValue_; }
    void SetTextValue(const CStdStr& value) { textValue_ = value; }
    // A copy of the window string ("Page2;mainSplitter.right").
    CStdStr GetWindowName() const { return window_; }
    void SetWindowName(const CStdStr& window) { window_ = window; }
    // A copy of the virtual parent: the section the node's state is saved under, when not empty.
    CStdStr GetScriptKey() const { return virtualParent_; }
    void SetVirtualParent(const CStdStr& name) { virtualParent_ = name; }
    int GetLevel() const { return level_; }
    void SetLevel(int level) { level_ = level; }

    // The copies of the hidden children, in the order they were hidden.
    const std::vector<std::unique_ptr<TreeData>>& GetHiddenChildren() const { return hidden_; }
    void AddHiddenChild(std::unique_ptr<TreeData> child) { hidden_.push_back(std::move(child)); }

    const std::vector<CStdStr>& GetDependencies() const { return dependencies_; }
    // Appends the name, also when it is there already.
    void AddDependency(const CStdStr& name) { dependencies_.push_back(name); }
    unsigned GetRequiredCount() const { return requiredCount_; }
    void SetRequiredCount(unsigned count) { requiredCount_ = count; }

    unsigned GetAttributes() const { return attributes_; }
    // ORs the bits in; with clearFirst the attributes are 0 first.
    void SetAttributes(unsigned bits, bool clearFirst);
    // True when every one of the bits is set.
    bool HasAttributes(unsigned bits) const { return (attributes_ & bits) == bits; }

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

  private:
    CStdStr key_;
    CStdStr name_;
    CStdStr saveName_;
    CStdStr textTemplate_;
    CStdStr textValue_;
    CStdStr window_;
    CStdStr virtualParent_;
    int level_ = 0;
    std::vector<std::unique_ptr<TreeData>> hidden_;
    std::vector<CStdStr> dependencies_;
    unsigned requiredCount_ = 0;
    unsigned attributes_ = 0;
    bool enabled_ = true;
};
