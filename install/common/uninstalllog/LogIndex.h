// LogIndex: what the reference count of the uninstall log needs to know of the log's sections,
// kept between counts and brought up to date section by section.
//
// Each section's facts (its entries, its special values) are computed again only when the
// section's stamp (IniSection::GetVersion) changed, so that counting over a large log does not
// look every item up section by section. Names are kept folded (ASCII letters lowered, as
// CompareIgnoreCase compares them).
//
// The index holds pointers to the sections of the file it was last brought up to date with; they
// are valid only until the file changes, and Sync must run before any other call after a change.
// One thread at a time, with the file.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/IniSection.h"

class LogIndex {
  public:
    struct Facts {
        uint64_t version = 0;
        std::string name;                      // folded
        // Folded entry names, in section order; a deque, as the section's own name order, so
        // that names removed in their order leave from the front.
        std::deque<std::string> items;
        bool shared = false;                   // holds Shared reading as 1
        std::vector<std::string> installedBy;  // folded names of InstalledBy
    };

    // Brings the index up to the file's sections.
    void Sync(const IniFile& file);
    // The section has just lost the entry `item` through IniSection::RemoveValue, which changed
    // its stamp from `before`. When the index knew the section at `before`, the entry leaves the
    // section's facts and the facts take the new stamp, so that the next Sync need not read the
    // section again (removing a section's n entries one by one stays linear in n). A special
    // section (whose facts come from its values) or a name outside ASCII is left to the next
    // Sync, which reads the section again.
    void Removed(const IniSection& section, uint64_t before, std::string_view item);

    // The section of a folded name, or null.
    const IniSection* Find(const std::string& foldedName) const;
    // The facts of a section of the file; empty facts for a section the index does not know.
    const Facts& FactsOf(const IniSection* section) const;
    // The sections that hold an entry of the folded name; null when none does.
    const std::vector<const IniSection*>* Holders(const std::string& foldedItem) const;
    // The facts of the unqualified special section of a folded component name, or null.
    const Facts* Special(const std::string& foldedComponent) const;
    // The folded installer names of every unqualified special section's InstalledBy, each once.
    const std::vector<std::string>& ListedInstallers() const { return listedInstallers_; }

    // The name lowered as CompareIgnoreCase lowers it (ASCII letters).
    static std::string Fold(std::string_view name);

  private:
    struct Slot {
        const IniSection* section;
        Facts* facts;  // the section's entry of facts_
    };

    // Computes the facts of a section again and files its items.
    void refresh(IniSection& section, Facts& facts);
    void unfileItems(const IniSection* section, const Facts& facts);
    // Rebuilds the name, special-section and installer tables from the facts.
    void rebuildTables();

    std::vector<Slot> slots_;
    std::unordered_map<const IniSection*, Facts> facts_;
    std::unordered_map<std::string, std::vector<const IniSection*>> holders_;
    std::unordered_map<std::string, const IniSection*> byName_;
    std::unordered_map<std::string, const Facts*> specials_;
    std::vector<std::string> listedInstallers_;
};
