/*
 * Keeps one registry root as a tree of nodes that own their sub-keys, and changes it by applying
 * records. Apply looks a record's key up through a RegistryKeyFinder, whose Walk picks the nearest
 * known starting node and whose descent then goes name by name, each found by binary search among
 * folded names. Access lists are immutable shared objects, so a key that inherits its list can
 * point at the one its parent caches. The finder holds a plain pointer into the tree, so it has to
 * forget it once a key is removed.
 */
#include "platform/RegistryTree.h"

#include <algorithm>

#include "platform/AsciiText.h"

namespace platform {

namespace {

// Keys with more values than this look them up through an index.
constexpr size_t kValueIndexThreshold = 8;

// Independent of the locale: 'k' becomes 'K', while bytes outside a to z, those of UTF-8 sequences
// included, stay as they are.
char FoldChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A name folded once for the comparisons of a search among the folded names of sub-keys, each
// then a plain comparison of bytes (taken as unsigned). Names of the length the registry allows
// are folded without an allocation.
class FoldedName {
  public:
    explicit FoldedName(std::string_view name) {
        char* out = inline_;
        // Names of up to 256 bytes use the inline buffer; only longer ones allocate.
        if (name.size() > sizeof inline_) {
            long_.resize(name.size());
            out = long_.data();
        }
        for (size_t i = 0; i < name.size(); ++i) {
            out[i] = FoldChar(name[i]);
        }
        view_ = std::string_view(out, name.size());
    }
    // view_ points into the object's own buffer, so a copied view would still refer to the source
    // object.
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

    std::string_view View() const { return view_; }

  private:
    char inline_[256];
    std::string long_;
    std::string_view view_;
};

// The list of a record's text. Most records of a journal carry the same few lists, so the last
// one parsed is kept.
std::shared_ptr<const Acl> ParseAcl(const std::string& text) {
    thread_local std::string lastText;
    thread_local std::shared_ptr<const Acl> lastAcl;
    // The null test keeps an empty first text from matching the still empty lastText. A text that
    // fails to parse leaves the kept pair untouched.
    if (!lastAcl || text != lastText) {
        Acl parsed;
        if (!SddlToAcl(text, &parsed)) {
            return nullptr;
        }
        lastText = text;
        lastAcl = std::make_shared<const Acl>(std::move(parsed));
    }
    return lastAcl;
}

// The shared list of the key's parent when the list is the inherited one.
std::shared_ptr<const Acl> Shared(const RegistryKeyNode& parent, std::shared_ptr<const Acl> acl) {
    // Equality is by content, but the parent's object is returned, so equal lists collapse into
    // one and HasInheritedAcl can answer by pointer. acl must not be null.
    return *acl == *parent.ChildAcl() ? parent.ChildAcl() : acl;
}

// The key at `path` below `node`; null when any name along it is missing. With make, missing keys
// are made with the list they inherit from their parent (null then only for an empty name).
RegistryKeyNode* Descend(RegistryKeyNode* node, std::string_view path, bool make) {
    // For "A\B" the first round looks up "A" and leaves "B". A trailing backslash leaves an empty
    // rest, so "A\" finds A, and an empty path returns the starting node.
    while (node != nullptr && !path.empty()) {
        const size_t slash = path.find('\\');
        const std::string_view name = path.substr(0, slash);
        RegistryKeyNode* sub = node->FindSubKey(name);
        // An empty name is never made, so with make "A\\G" ends in null at its second name; an A
        // made on the way stays.
        if (sub == nullptr && make && !name.empty()) {
            sub = node->AddSubKey(name, node->ChildAcl());
        }
        node = sub;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

}  // namespace

bool HasLineBreak(std::string_view name) {
    for (char c : name) {
        if (c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

std::string FoldRegistryName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = FoldChar(c);
    }
    return folded;
}

RegistryKeyNode::RegistryKeyNode(std::string name, RegistryKeyNode* parent,
                                 std::shared_ptr<const Acl> acl)
    : name_(std::move(name)), folded_(FoldRegistryName(name_)), parent_(parent) {
    SetAcl(std::move(acl));
}

std::string RegistryKeyNode::Path() const {
    // Measured first, then filled from its end: one allocation, no list of the keys on the way.
    size_t length = 0;
    // The root ends the loop and adds nothing. For "A\B" length is 4, one separator too many,
    // hence the 3 characters allocated below.
    for (const RegistryKeyNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        length += node->name_.size() + 1;
    }
    // The string starts as all backslashes, so the second loop writes only names and steps over
    // the separators between them.
    std::string path(length > 0 ? length - 1 : 0, '\\');
    size_t end = path.size();
    for (const RegistryKeyNode* node = this; node->parent_ != nullptr; node = node->parent_) {
        end -= node->name_.size();
        path.replace(end, node->name_.size(), node->name_);
        if (end > 0) {
            --end;
        }
    }
    return path;
}

void RegistryKeyNode::SetAcl(Acl acl) {
    // The stored list states just the bytes it uses, whatever capacity the caller's list had.
    acl.capacity = AclUsedBytes(acl);
    if (parent_ != nullptr && acl == *parent_->ChildAcl()) {
        SetAcl(parent_->ChildAcl());
    } else {
        SetAcl(std::make_shared<const Acl>(std::move(acl)));
    }
}

void RegistryKeyNode::SetAcl(std::shared_ptr<const Acl> acl) {
    acl_ = std::move(acl);
    // The cached child list came from the old list and is made again on demand. Sub-keys that
    // already exist keep their own lists.
    childAcl_.reset();
}

const std::shared_ptr<const Acl>& RegistryKeyNode::ChildAcl() const {
    // The result refers to the cached member, so a caller that needs it beyond the next SetAcl
    // must copy the pointer.
    if (!childAcl_) {
        childAcl_ = std::make_shared<const Acl>(InheritedAcl(*acl_));
    }
    return childAcl_;
}

bool RegistryKeyNode::HasInheritedAcl() const {
    // Shared lists are settled by the pointer comparison; contents are compared only when the
    // objects differ.
    return parent_ != nullptr && (acl_ == parent_->ChildAcl() || *acl_ == *parent_->ChildAcl());
}

size_t RegistryKeyNode::LowerBound(std::string_view folded) const {
    // Key files list sub-keys in sorted order and new keys are often made in it, so a name at
    // or past the end is answered without a search.
    if (!subKeys_.empty()) {
        const int last = std::string_view(subKeys_.back()->folded_).compare(folded);
        if (last <= 0) {
            // With sub-keys A and C, looking for C gives 1, the last entry itself, and D gives 2,
            // the place to append.
            return last < 0 ? subKeys_.size() : subKeys_.size() - 1;
        }
    }
    auto it =
        std::lower_bound(subKeys_.begin(), subKeys_.end(), folded,
                         [](const std::unique_ptr<RegistryKeyNode>& node, std::string_view key) {
                             return std::string_view(node->folded_) < key;
                         });
    return static_cast<size_t>(it - subKeys_.begin());
}

size_t RegistryKeyNode::FindSubKeyIndex(std::string_view name) const {
    const FoldedName folded(name);
    const size_t i = LowerBound(folded.View());
    // LowerBound gives a place even for a missing name, so only equality of the folded names makes
    // it a hit.
    return i < subKeys_.size() && subKeys_[i]->folded_ == folded.View() ? i : subKeys_.size();
}

RegistryKeyNode* RegistryKeyNode::FindSubKey(std::string_view name) const {
    const size_t i = FindSubKeyIndex(name);
    return i < subKeys_.size() ? subKeys_[i].get() : nullptr;
}

RegistryKeyNode* RegistryKeyNode::AddSubKey(std::string_view name, Acl acl) {
    acl.capacity = AclUsedBytes(acl);
    return acl == *ChildAcl() ? AddSubKey(name, ChildAcl())
                              : AddSubKey(name, std::make_shared<const Acl>(std::move(acl)));
}

RegistryKeyNode* RegistryKeyNode::AddSubKey(std::string_view name, std::shared_ptr<const Acl> acl) {
    // No check for a duplicate is made: callers look the name up first, since a second key of the
    // same name would be placed before the old one and hide it.
    auto node = std::make_unique<RegistryKeyNode>(std::string(name), this, std::move(acl));
    const size_t i = LowerBound(node->folded_);
    // The vector may move its pointers but not the nodes, so node pointers held elsewhere survive
    // insertions.
    return subKeys_.insert(subKeys_.begin() + static_cast<std::ptrdiff_t>(i), std::move(node))
        ->get();
}

bool RegistryKeyNode::RemoveSubKey(std::string_view name) {
    // The name is not used after this lookup, so it may be the name of the very node being
    // removed, as Apply passes it. Pointers to that node or to keys below it are invalid after the
    // erase.
    const size_t i = FindSubKeyIndex(name);
    if (i == subKeys_.size()) {
        return false;
    }
    subKeys_.erase(subKeys_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

int RegistryKeyNode::FindValueIndex(std::string_view name) const {
    const std::span<const RegistryValueData> values = Values();
    // Also taken when a key with an index has shrunk to 8 values or fewer; the index is then kept
    // up to date but not consulted.
    if (values.size() <= kValueIndexThreshold) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (EqualIgnoringCase(values[i].name, name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    if (!valueIndex_) {
        valueIndex_ = std::make_unique<std::unordered_map<std::string, size_t>>();
        indexBase_ = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            valueIndex_->emplace(FoldRegistryName(values[i].name), i);
        }
    }
    auto it = valueIndex_->find(FoldRegistryName(name));
    // Converts a stored index to a position in Values(): with indexBase_ 2, a stored 5 is position
    // 3.
    return it == valueIndex_->end() ? -1 : static_cast<int>(it->second - indexBase_);
}

const RegistryValueData* RegistryKeyNode::FindValue(std::string_view name) const {
    int i = FindValueIndex(name);
    return i < 0 ? nullptr : &Values()[static_cast<size_t>(i)];
}

void RegistryKeyNode::SetValue(std::string_view name, uint32_t type, std::string data) {
    int i = FindValueIndex(name);
    if (i >= 0) {
        // Positions count from the first live value, so firstValue_ is added to reach the entry in
        // values_.
        RegistryValueData& value = values_[firstValue_ + static_cast<size_t>(i)];
        value.type = type;
        value.data = std::move(data);
        return;
    }
    values_.push_back(RegistryValueData{std::string(name), type, std::move(data)});
    if (valueIndex_) {
        // The position among live values plus the base: with 20 indexed values, two removed from
        // the front and one appended, 21 - 2 - 1 + 2 stores 20 for position 18.
        valueIndex_->emplace(FoldRegistryName(name), values_.size() - firstValue_ - 1 + indexBase_);
    }
}

bool RegistryKeyNode::RemoveValue(std::string_view name) {
    int i = FindValueIndex(name);
    if (i < 0) {
        return false;
    }
    if (i == 0) {
        // Drops the removed name and data now, while the empty slot waits for the erase below.
        values_[firstValue_] = RegistryValueData();
        ++firstValue_;
        // Of 4 values, the first removal only raises firstValue_ to 1; the second makes 2 * 2 >=
        // 4, so both slots go. An erase thus moves no more entries than were removed since the
        // last one, and a key emptied from the front ends with firstValue_ 0.
        if (2 * firstValue_ >= values_.size()) {
            values_.erase(values_.begin(),
                          values_.begin() + static_cast<std::ptrdiff_t>(firstValue_));
            firstValue_ = 0;
        }
    } else {
        values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(firstValue_ + i));
    }
    if (!valueIndex_) {
        return true;
    }
    // The index follows the removal: the value's entry goes and the values after it move down one
    // place, as they did in Values(); after the first value, all of them, by a higher base.
    valueIndex_->erase(FoldRegistryName(name));
    if (i == 0) {
        ++indexBase_;
        return true;
    }
    // Stored indexes include the base: removing position 2 with indexBase_ 3 takes out 5, so 6 and
    // above step down by one.
    const size_t removed = static_cast<size_t>(i) + indexBase_;
    for (auto& [folded, index] : *valueIndex_) {
        if (index > removed) {
            --index;
        }
    }
    return true;
}

// The root has an empty name and no parent; the null parent is what ends Path() and keeps the root
// from being deleted.
RegistryTree::RegistryTree(Acl rootAcl)
    : root_(std::make_unique<RegistryKeyNode>(std::string(), nullptr,
                                              std::make_shared<const Acl>(std::move(rootAcl)))) {}

RegistryKeyNode* RegistryTree::Find(std::string_view path) const {
    return Descend(root_.get(), path, false);
}

bool RegistryTree::Apply(const RegistryRecord& record) {
    // This finder lives for one record, so a caller that holds another one must call its Forget()
    // when the result is true.
    RegistryKeyFinder finder(*this);
    return Apply(record, finder);
}

bool RegistryTree::Apply(const RegistryRecord& record, RegistryKeyFinder& finder) {
    switch (record.op) {
        case RegistryRecord::kCreateKey: {
            std::string_view path = record.path;
            // "A\B\C" splits into parent "A\B" and name "C"; a path without a backslash has the
            // root as parent, found by the empty path.
            size_t slash = path.rfind('\\');
            RegistryKeyNode* parent = finder.Find(
                slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
            std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
            // A key that already exists keeps its list and contents, so replaying its creation
            // changes nothing. Text that does not parse as an access list makes no key.
            if (parent != nullptr && !name.empty() && !HasLineBreak(name) &&
                parent->FindSubKey(name) == nullptr) {
                if (std::shared_ptr<const Acl> acl = ParseAcl(record.data)) {
                    parent->AddSubKey(name, Shared(*parent, std::move(acl)));
                }
            }
            return false;
        }
        case RegistryRecord::kDeleteKey: {
            RegistryKeyNode* node = finder.Find(record.path);
            // An empty path finds the root, which has no parent to be removed from and so stays.
            if (node == nullptr || node->Parent() == nullptr ||
                !node->Parent()->RemoveSubKey(node->Name())) {
                return false;
            }
            // The lookup above may have left the finder pointing at the key just destroyed.
            finder.Forget();
            return true;
        }
        case RegistryRecord::kSetValue:
            if (RegistryKeyNode* node =
                    HasLineBreak(record.name) ? nullptr : finder.Find(record.path)) {
                node->SetValue(record.name, record.type, record.data);
            }
            return false;
        case RegistryRecord::kDeleteValue:
            if (RegistryKeyNode* node = finder.Find(record.path)) {
                node->RemoveValue(record.name);
            }
            return false;
        case RegistryRecord::kSetAcl: {
            RegistryKeyNode* node = finder.Find(record.path);
            std::shared_ptr<const Acl> acl = node != nullptr ? ParseAcl(record.data) : nullptr;
            if (acl) {
                // The root has no parent whose list it could share, so it takes the parsed one
                // directly.
                node->SetAcl(node->Parent() != nullptr ? Shared(*node->Parent(), acl) : acl);
            }
            return false;
        }
    }
    // Reached by an op outside the enumerators, which changes nothing.
    return false;
}

RegistryKeyNode* RegistryKeyFinder::Walk(std::string_view path, bool make) {
    RegistryKeyNode* node = &tree_.Root();
    std::string_view rest = path;
    // With "A\B\C" known, "A\B\C\D" starts at C with rest "D", "A\B\E" starts at B with rest "E",
    // and "F" starts at the root. Paths are compared byte for byte, so one in another case may
    // walk from the root, with the same result.
    if (node_ != nullptr) {
        const std::string_view known = path_;
        const size_t slash = known.rfind('\\');
        if (path == known) {
            return node_;
        }
        // The backslash test keeps "A\BC" from being taken for a key below "A\B".
        if (path.size() > known.size() && path[known.size()] == '\\' && path.starts_with(known)) {
            node = node_;
            rest = path.substr(known.size() + 1);
        } else if (slash != std::string_view::npos && path.size() > slash &&
                   path.substr(0, slash + 1) == known.substr(0, slash + 1)) {
            node = node_->Parent();
            rest = path.substr(slash + 1);
        }
    }
    // Cleared first, so a failed walk leaves nothing remembered and the next one starts at the
    // root.
    node_ = nullptr;
    node = Descend(node, rest, make);
    // A path ending in a backslash is not remembered, because its last backslash no longer marks
    // the parent: with "A\B\" known, "A\B\C" would start at A and look for "A\C". The root is not
    // remembered either, having no parent to step to.
    if (node != nullptr && !path.empty() && path.back() != '\\') {
        path_.assign(path);
        node_ = node;
    }
    return node;
}

}  // namespace platform
