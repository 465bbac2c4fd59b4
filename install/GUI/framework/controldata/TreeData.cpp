/*
 * Copies and assigns the data of tree nodes. The copy constructor hands over to the assignment,
 * which copies the fields and rebuilds the hidden children one by one, since their unique_ptr
 * owners cannot be copied.
 */
#include "framework/controldata/TreeData.h"

TreeData::TreeData(const CStdStr& key, const CStdStr& name, const CStdStr& textTemplate,
                   const CStdStr& window, int level)
    : key_(key), name_(name), textTemplate_(textTemplate), window_(window), level_(level) {}

// NOTE: the base part is not copied: a copy belongs to no node until the tree attaches it.
TreeData::TreeData(const TreeData& other) : wxTreeItemData() {
    *this = other;
}

TreeData& TreeData::operator=(const TreeData& other) {
    // Without this check a self-assignment would clear hidden_ and lose the children it is about
    // to copy.
    if (this == &other) {
        return *this;
    }
    key_ = other.key_;
    name_ = other.name_;
    saveName_ = other.saveName_;
    textTemplate_ = other.textTemplate_;
    textValue_ = other.textValue_;
    window_ = other.window_;
    virtualParent_ = other.virtualParent_;
    level_ = other.level_;
    hidden_.clear();
    for (const std::unique_ptr<TreeData>& child : other.hidden_) {
        // The copy constructor runs again for each child, so hidden copies at every depth are
        // duplicated.
        hidden_.push_back(std::make_unique<TreeData>(*child));
    }
    dependencies_ = other.dependencies_;
    requiredCount_ = other.requiredCount_;
    attributes_ = other.attributes_;
    enabled_ = other.enabled_;
    return *this;
}

TreeData::~TreeData() = default;

void TreeData::SetAttributes(unsigned bits, bool clearFirst) {
    // With attributes 5 and bits 2 the result is 2 when cleared first, else 7.
    if (clearFirst) {
        attributes_ = 0;
    }
    attributes_ |= bits;
}
