// The keys and values of one registry root, in memory.
//
// A key has a name, an access list, sub-keys kept in the order Windows enumerates them (sorted by
// name without regard to case, ASCII letters folded to upper case, other bytes compared as they
// are) and values kept in the order they were first set (a value set again keeps its place).
// Names are compared without regard to case and keep the case they were created with. The value
// with the empty name is the key's default value. Value data are the bytes as stored. Keys with
// equal access lists (most keys hold just what they inherited) share one list object.
//
// Not thread-safe: the registry layer serialises every access.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Security.h"

namespace platform {

struct RegistryValueData {
    std::string name;
    uint32_t type = 0;
    std::string data;
};

// ASCII upper-case fold, the comparison key of key and value names.
std::string FoldRegistryName(std::string_view name);
// True when the name holds a CR or LF: a key or value name that the registry refuses and a line
// of the key file cannot hold.
bool HasLineBreak(std::string_view name);

class RegistryKeyNode {
  public:
    RegistryKeyNode(std::string name, RegistryKeyNode* parent, std::shared_ptr<const Acl> acl);
    RegistryKeyNode(const RegistryKeyNode&) = delete;
    RegistryKeyNode& operator=(const RegistryKeyNode&) = delete;

    const std::string& Name() const { return name_; }
    RegistryKeyNode* Parent() const { return parent_; }
    // The path from the root, names joined by backslashes; empty for the root.
    std::string Path() const;

    const Acl& GetAcl() const { return *acl_; }
    void SetAcl(Acl acl);
    // Shares a list with other keys (lists are never changed in place).
    void SetAcl(std::shared_ptr<const Acl> acl);
    // The list a new sub-key inherits (InheritedAcl of this key's), made once and shared.
    const std::shared_ptr<const Acl>& ChildAcl() const;
    // True when the key's list is the one it would inherit from its parent.
    bool HasInheritedAcl() const;

    const std::vector<std::unique_ptr<RegistryKeyNode>>& SubKeys() const { return subKeys_; }
    RegistryKeyNode* FindSubKey(std::string_view name) const;
    // Adds a sub-key that does not exist yet, in its sorted place.
    RegistryKeyNode* AddSubKey(std::string_view name, std::shared_ptr<const Acl> acl);
    RegistryKeyNode* AddSubKey(std::string_view name, Acl acl);
    // Removes the sub-key with everything below it; false when there is none.
    bool RemoveSubKey(std::string_view name);

    // The values in their stored order. The span, like FindValue's pointer, holds until the
    // key's values change.
    std::span<const RegistryValueData> Values() const {
        return std::span<const RegistryValueData>(values_).subspan(firstValue_);
    }
    const RegistryValueData* FindValue(std::string_view name) const;
    // Replaces the value's type and data (keeping its place and the case of its name), or
    // appends it.
    void SetValue(std::string_view name, uint32_t type, std::string data);
    bool RemoveValue(std::string_view name);

  private:
    // The index of the first sub-key whose folded name does not sort before `folded` (a name
    // folded as FoldRegistryName folds it).
    size_t LowerBound(std::string_view folded) const;
    // The index of the sub-key with the name; SubKeys().size() when there is none.
    size_t FindSubKeyIndex(std::string_view name) const;
    int FindValueIndex(std::string_view name) const;

    std::string name_;
    std::string folded_;
    RegistryKeyNode* parent_;
    std::shared_ptr<const Acl> acl_;
    mutable std::shared_ptr<const Acl> childAcl_;
    std::vector<std::unique_ptr<RegistryKeyNode>> subKeys_;
    // The values from firstValue_ on; the entries before it are removed ones. Values removed in
    // the order they were set (an uninstall's) leave from the front by a higher firstValue_
    // instead of moving the others, and the removed entries go once they are as many as the rest.
    // A key without values holds no memory for them (most keys have none).
    std::vector<RegistryValueData> values_;
    size_t firstValue_ = 0;
    // Folded value name to index plus indexBase_, built on demand for keys with many values; kept
    // up to date by SetValue and RemoveValue. Removing the first value raises indexBase_ instead
    // of lowering every entry.
    mutable std::unique_ptr<std::unordered_map<std::string, size_t>> valueIndex_;
    mutable size_t indexBase_ = 0;
};

// One change of a registry root: the unit of the journal. Each record states the outcome, not
// the step (a created key carries its access list), so replaying records that are already part
// of a tree leaves the tree as it is.
struct RegistryRecord {
    enum Op : uint8_t {
        kCreateKey = 1,    // path, data = access list text
        kDeleteKey = 2,    // path (with everything below it)
        kSetValue = 3,     // path, name, type, data
        kDeleteValue = 4,  // path, name
        kSetAcl = 5,       // path, data = access list text
    };
    Op op = kCreateKey;
    std::string path;
    std::string name;
    uint32_t type = 0;
    std::string data;
};

class RegistryKeyFinder;

class RegistryTree {
  public:
    explicit RegistryTree(Acl rootAcl);

    RegistryKeyNode& Root() { return *root_; }
    const RegistryKeyNode& Root() const { return *root_; }

    // The key at the path (names separated by single backslashes; empty for the root); null when
    // any name along it is missing.
    RegistryKeyNode* Find(std::string_view path) const;

    // Applies a record. A record whose key (or, for a created key, parent) is missing changes
    // nothing; nor does one that creates a key or sets a value whose name holds a line break,
    // which the registry refuses and the key file cannot hold (a damaged journal could otherwise
    // make the next snapshot unreadable). Returns true when keys were removed.
    bool Apply(const RegistryRecord& record);
    // The same for one of a series of records, whose keys the finder of this tree looks up.
    bool Apply(const RegistryRecord& record, RegistryKeyFinder& finder);

  private:
    std::unique_ptr<RegistryKeyNode> root_;
};

// Looks up the keys of a tree for a series of paths that mostly name the key found last, a key
// below it or a sibling of it, as the key lines of a key file and the records of a journal do:
// the walk then starts there instead of at the root. The paths are those RegistryTree::Find
// takes. Valid while no key of the tree is removed: Forget() after a removal.
class RegistryKeyFinder {
  public:
    explicit RegistryKeyFinder(RegistryTree& tree) : tree_(tree) {}

    // The key at the path; null when any name along it is missing.
    RegistryKeyNode* Find(std::string_view path) { return Walk(path, false); }
    // The key at the path, the missing keys along it made with the list they inherit from their
    // parent; null when a name along it is empty.
    RegistryKeyNode* Make(std::string_view path) { return Walk(path, true); }
    void Forget() { node_ = nullptr; }

  private:
    RegistryKeyNode* Walk(std::string_view path, bool make);

    RegistryTree& tree_;
    std::string path_;  // the path of node_: never empty, never ending in a backslash
    RegistryKeyNode* node_ = nullptr;
};

}  // namespace platform
