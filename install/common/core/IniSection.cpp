#include "core/IniSection.h"

#include <atomic>
#include <iterator>
#include <locale>
#include <map>
#include <ostream>
#include <string_view>

#include "core/DebugLog.h"
#include "core/IniFile.h"

uint64_t IniSection::NextVersion() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

IniSection::KeyLess::KeyLess() : classic_(std::locale() == std::locale::classic()) {}

bool IniSection::GetValue(const CStdStr& name, CStdStr& value) const {
    const auto it = lookup(name);
    if (it == values_.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool IniSection::GetCurrentValue(CStdStr& name, CStdStr& value) const {
    if (valueCursor_ < 0 || static_cast<size_t>(valueCursor_) >= names_.size()) {
        return false;
    }
    const CStdStr& current = names_[static_cast<size_t>(valueCursor_)];
    const auto it = lookup(current);
    if (it == values_.end()) {
        GetDebugLog() << "IniSection::GetCurrentValue: internal breakdown on item " << current
                      << std::endl;
        return false;
    }
    name = it->first;
    value = it->second;
    return true;
}

bool IniSection::GetCurrentValueWithDups(CStdStr& name, CStdStr& value) const {
    if (lineCursor_ < 0 || static_cast<size_t>(lineCursor_) >= lines_.size()) {
        return false;
    }
    const auto& line = lines_[static_cast<size_t>(lineCursor_)];
    name = line.first;
    value = line.second;
    return true;
}

void IniSection::SetValue(const CStdStr& name, const CStdStr& value) {
    setValue(CStdStr(name), CStdStr(value));
}

void IniSection::setValue(CStdStr&& name, CStdStr&& value) {
    touch();
    // A name set next to the previous one's entry is placed without a search (see lookup).
    const size_t before = values_.size();
    const auto entry = values_.try_emplace(near_, name, value);
    near_ = entry;
    if (values_.size() != before) {
        names_.push_back(name);
    } else {
        entry->second = value;
    }
    lines_.emplace_back(std::move(name), std::move(value));
}

IniSection::ValueMap::const_iterator IniSection::lookupFrom(ValueMap::const_iterator near,
                                                            std::string_view name) const {
    const KeyLess less = values_.key_comp();
    if (near != values_.end() && less.Same(near->first, name)) {
        return near;
    }
    if (near != values_.begin() && less.Same(std::prev(near)->first, name)) {
        return std::prev(near);
    }
    return values_.find(name);
}

void IniSection::erase(ValueMap::const_iterator entry) {
    // The entry after it, and the one before that, are its neighbours: names removed in a run,
    // in either order, are found without a search (see lookup).
    near_ = values_.erase(entry);
}

bool IniSection::GetAllValues(const CStdStr& name, std::vector<CStdStr>& values) const {
    // A removed name keeps its lines in the index but has no values any more.
    if (lookup(name) == values_.end()) {
        return false;
    }
    for (const auto& [lineName, lineValue] : lines_) {
        if (CompareIgnoreCase(lineName.c_str(), name.c_str()) == 0) {
            values.push_back(lineValue);
        }
    }
    return true;
}

void IniSection::GetNumberedValues(std::vector<CStdStr>& values) const {
    // Each number's name mostly comes right before the one of the number before it (see lookup).
    auto found = near_;
    for (int n = 1;; ++n) {
        found = lookupFrom(found, IniFile::makeKeyName(n));
        if (found == values_.end()) {
            return;
        }
        values.push_back(found->second);
    }
}

void IniSection::RemoveValue(const CStdStr& name) {
    touch();
    if (const auto entry = lookup(name); entry != values_.end()) {
        erase(entry);
    }
    for (auto it = names_.begin(); it != names_.end(); ++it) {
        if (CompareIgnoreCase(it->c_str(), name.c_str()) == 0) {
            names_.erase(it);
            break;
        }
    }
}

bool IniSection::First() {
    valueCursor_ = 0;
    lineCursor_ = 0;
    return !names_.empty();
}

void IniSection::Next() {
    ++valueCursor_;
    ++lineCursor_;
}

void IniSection::Merge(const IniSection& other, bool overwrite) {
    CStdStr existing;
    for (const auto& [name, value] : other.values_) {
        if (overwrite || !GetValue(name, existing)) {
            SetValue(name, value);
        }
    }
}

void IniSection::ReplaceAll(const CStdStr& search, const CStdStr& replacement, bool rename) {
    touch();
    const bool renaming = rename && !search.empty();
    std::vector<std::pair<CStdStr, CStdStr>> renamed;  // (old name, new name), in map order
    for (auto& [name, value] : values_) {
        value.Replace(search.c_str(), replacement.c_str());
        if (renaming) {
            CStdStr newName(name);
            if (newName.Replace(search.c_str(), replacement.c_str()) > 0) {
                renamed.emplace_back(name, std::move(newName));
            }
        }
    }
    if (renamed.empty()) {
        return;
    }

    // The name order follows the keys: a name whose entry moved to a new key becomes exactly that
    // key; one whose value went to an entry another name already held leaves the name order. A
    // rename that changes case only keeps the entry, so its name stays as it is.
    const auto less = values_.key_comp();
    std::map<std::string_view, const CStdStr*, KeyLess> moved(less);  // null: merged
    for (const auto& [oldName, newName] : renamed) {
        const auto old = values_.find(oldName);
        if (old == values_.end()) {
            continue;
        }
        // A new name equal to the old one ignoring case is the same entry: it keeps its value.
        if (!less(oldName, newName) && !less(newName, oldName)) {
            continue;
        }
        // An existing entry equal to the new name ignoring case takes the value and keeps its
        // written form.
        const auto [target, created] = values_.try_emplace(newName, std::move(old->second));
        if (!created) {
            target->second = std::move(old->second);
        }
        moved.emplace(oldName, created ? &newName : nullptr);
        erase(old);
    }
    if (moved.empty()) {
        return;
    }

    std::deque<CStdStr> order;
    for (CStdStr& name : names_) {
        const auto it = moved.find(name);
        if (it == moved.end()) {
            order.push_back(std::move(name));
        } else if (it->second != nullptr) {
            order.push_back(*it->second);
        }
    }
    names_ = std::move(order);
}
