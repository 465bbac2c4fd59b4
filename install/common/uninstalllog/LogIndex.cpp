/*
 * Answers lookups over the sections of an IniFile from stored tables: a section by name, the
 * sections that hold an item, and the facts of a component's "_special" section. Sync compares
 * section versions with the stored ones and rereads what changed; Removed takes in a single
 * removal so that Sync need not reread that section. Lookups expect names folded by Fold and see
 * the state of the last update, so Sync must run between a change and a lookup. slots_ and
 * specials_ point into facts_, whose elements must therefore keep their addresses.
 */
#include "uninstalllog/LogIndex.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "core/Tokenizer.h"
#include "platform/AsciiText.h"

namespace {

constexpr std::string_view kSpecialSuffix = "_special";

// Expects a folded name, since the comparison is case-sensitive. The length test comes first to
// keep the unsigned subtraction from wrapping on a short name.
bool IsSpecialName(const std::string& foldedName) {
    return foldedName.size() >= kSpecialSuffix.size() &&
           foldedName.compare(foldedName.size() - kSpecialSuffix.size(), kSpecialSuffix.size(),
                              kSpecialSuffix) == 0;
}

// The letter lowered as CompareIgnoreCase lowers it (A-Z only).
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string LogIndex::Fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = Lower(c);
    }
    return folded;
}

void LogIndex::Sync(const IniFile& file) {
    const auto& sections = file.GetSections();
    bool listChanged = sections.size() != slots_.size();
    bool tablesStale = false;
    for (size_t i = 0; !listChanged && i < sections.size(); ++i) {
        IniSection* section = sections[i].get();
        Slot& slot = slots_[i];
        if (slot.section != section) {
            listChanged = true;
        } else if (slot.facts->version != section->GetVersion()) {
            Facts& facts = *slot.facts;
            const std::string oldName = facts.name;
            const bool wasSpecial = IsSpecialName(oldName);
            // Must precede refresh, which overwrites facts.items, the record of the holder lists
            // the section is in.
            unfileItems(section, facts);
            refresh(*section, facts);
            // The tables depend on names and on the facts of special sections; a change in an
            // ordinary section's items leaves them valid.
            tablesStale = tablesStale || wasSpecial || facts.name != oldName;
        }
    }
    if (listChanged) {
        std::unordered_set<const IniSection*> present;
        slots_.clear();
        slots_.reserve(sections.size());
        for (const auto& owned : sections) {
            IniSection* section = owned.get();
            present.insert(section);
            Facts& facts = facts_[section];
            if (facts.version != section->GetVersion()) {
                unfileItems(section, facts);
                refresh(*section, facts);
            }
            slots_.push_back({section, &facts});
        }
        for (auto it = facts_.begin(); it != facts_.end();) {
            if (present.count(it->first) == 0) {
                // The section may no longer exist; its address is compared but not dereferenced.
                unfileItems(it->first, it->second);
                it = facts_.erase(it);
            } else {
                ++it;
            }
        }
        tablesStale = true;
    }
    if (tablesStale) {
        rebuildTables();
    }
}

// Called after the removal, with the version from before it. An early return leaves the old
// version stored, so the next Sync sees the difference and rereads the section. This covers facts
// that were already out of date and special sections, whose Shared or InstalledBy may be what was
// removed.
void LogIndex::Removed(const IniSection& section, uint64_t before, std::string_view item) {
    const auto known = facts_.find(&section);
    if (known == facts_.end() || known->second.version != before ||
        IsSpecialName(known->second.name)) {
        return;
    }
    // RemoveValue drops the first name equal to the item as CompareIgnoreCase compares: for an
    // ASCII item without a NUL, the first entry whose text up to its first NUL folds to the
    // item's fold.
    const bool plain = std::all_of(item.begin(), item.end(), [](char c) {
        return c != '\0' && static_cast<unsigned char>(c) < 0x80;
    });
    if (!plain) {
        return;
    }
    Facts& facts = known->second;
    const auto entry =
        std::find_if(facts.items.begin(), facts.items.end(), [&](const std::string& each) {
            return platform::EqualIgnoringCase(std::string_view(each.c_str()), item);
        });
    if (entry != facts.items.end()) {
        const auto holders = holders_.find(*entry);
        if (holders != holders_.end()) {
            auto& list = holders->second;
            list.erase(std::remove(list.begin(), list.end(), &section), list.end());
            if (list.empty()) {
                holders_.erase(holders);
            }
        }
        facts.items.erase(entry);
    }
    facts.version = section.GetVersion();
}

void LogIndex::refresh(IniSection& section, Facts& facts) {
    facts = Facts();
    facts.version = section.GetVersion();
    facts.name = Fold(section.GetName());
    CStdStr name;
    CStdStr value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        facts.items.push_back(Fold(name));
        // Appends at the end, so a holder list follows the order of filing, not that of the file.
        holders_[facts.items.back()].push_back(&section);
    }
    if (!IsSpecialName(facts.name)) {
        return;
    }
    if (section.GetValue("Shared", value)) {
        facts.shared = std::atoi(value.c_str()) == 1;
    }
    if (section.GetValue("InstalledBy", value)) {
        std::vector<CStdStr> names;
        Tokenizer(value.c_str(), ',', Tokenizer::kSkipLeadingSpace).GetAllTokens(names);
        for (CStdStr& installer : names) {
            installer.TrimLeft();
            installer.TrimRight();
            facts.installedBy.push_back(Fold(installer));
        }
    }
}

void LogIndex::unfileItems(const IniSection* section, const Facts& facts) {
    for (const std::string& item : facts.items) {
        const auto it = holders_.find(item);
        // An item listed twice was dealt with the first time: std::remove takes out every
        // occurrence of the section, and an emptied list is erased.
        if (it == holders_.end()) {
            continue;
        }
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), section), list.end());
        if (list.empty()) {
            holders_.erase(it);
        }
    }
}

void LogIndex::rebuildTables() {
    byName_.clear();
    specials_.clear();
    listedInstallers_.clear();
    std::unordered_set<std::string> listed;
    for (const Slot& slot : slots_) {
        const Facts& facts = *slot.facts;
        // try_emplace keeps the first section of a name, so of two sections with equal folded
        // names the earlier one is found.
        byName_.try_emplace(facts.name, slot.section);
        if (!IsSpecialName(facts.name)) {
            continue;
        }
        specials_.try_emplace(facts.name.substr(0, facts.name.size() - kSpecialSuffix.size()),
                              &facts);
        for (const std::string& installer : facts.installedBy) {
            // Empty names are dropped here, and a repeated one keeps its first place.
            if (!installer.empty() && listed.insert(installer).second) {
                listedInstallers_.push_back(installer);
            }
        }
    }
}

const IniSection* LogIndex::Find(const std::string& foldedName) const {
    const auto it = byName_.find(foldedName);
    return it == byName_.end() ? nullptr : it->second;
}

const LogIndex::Facts& LogIndex::FactsOf(const IniSection* section) const {
    // An unknown section gets these default facts; the object is static because a reference to it
    // is returned.
    static const Facts kNone;
    const auto it = facts_.find(section);
    return it == facts_.end() ? kNone : it->second;
}

// A list is erased once it is empty, so a non-null result has at least one section. The pointer
// may become invalid with the next Sync or Removed.
const std::vector<const IniSection*>* LogIndex::Holders(const std::string& foldedItem) const {
    const auto it = holders_.find(foldedItem);
    return it == holders_.end() ? nullptr : &it->second;
}

const LogIndex::Facts* LogIndex::Special(const std::string& foldedComponent) const {
    const auto it = specials_.find(foldedComponent);
    return it == specials_.end() ? nullptr : it->second;
}
