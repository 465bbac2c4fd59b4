/*
 * Builds and answers the lookup from component names to CifFile objects. Read folds each name to
 * lower case, reuses the object of an entry with the same path or makes one, and points the entry
 * at it. entries_ and commonCif_ are plain pointers into owned_, so an object may leave owned_
 * only through release, once neither refers to it. A common CIF takes precedence in both lookups.
 */
#include "engine/InstallMap.h"

#include <algorithm>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/IniSection.h"

InstallMap::InstallMap(const std::locale& locale) : locale_(locale) {}

InstallMap::~InstallMap() = default;

bool InstallMap::Read(const PathObject& mapFile, PathObject configFolder) {
    IniFile file(false);
    file.Read(mapFile.GetFullPath());
    IniSection* components = file.GetSection("Components");
    if (components == nullptr || !components->First()) {
        GetDebugLog() << "InstallMap::Read: Missing 'Components' section in map file : File = "
                      << mapFile.GetFullPath() << std::endl;
        return false;
    }
    CStdStr name;
    CStdStr value;
    // Line by line in file order, so that a later line of a name replaces an earlier one.
    for (; components->GetCurrentValueWithDups(name, value); components->Next()) {
        const CStdStr key = lower(name);
        // An empty value is skipped before the entries are touched, so "A=x.cif" followed by "A="
        // keeps x.cif.
        if (value.empty()) {
            continue;
        }
        configFolder.SetName(value);
        CifFile* cif = findCifFile(configFolder);
        if (cif == nullptr) {
            auto made = std::make_unique<CifFile>(true);
            made->SetFileName(configFolder.GetFullPath());
            cif = made.get();
            owned_.push_back(std::move(made));
        }
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            entries_.emplace(key, cif);
            continue;
        }
        CifFile* previous = found->second;
        found->second = cif;
        // A repeated line for the same file must not reach release: it disregards the entry of key
        // and could free the object that entry still points to.
        if (previous != cif) {
            release(previous, key);
        }
    }
    return true;
}

CifFile* InstallMap::GetCif(const CStdStr& name) const {
    if (commonCif_ != nullptr) {
        return commonCif_;
    }
    auto found = entries_.find(lower(name));
    return found == entries_.end() ? nullptr : found->second;
}

void InstallMap::SetCommonCif(CifFile* cif) {
    if (commonCif_ == cif) {
        return;
    }
    CifFile* previous = commonCif_;
    // Take ownership first, so that a cif already owned is never held twice.
    if (cif != nullptr &&
        std::none_of(owned_.begin(), owned_.end(),
                     [cif](const std::unique_ptr<CifFile>& held) { return held.get() == cif; })) {
        owned_.emplace_back(cif);
    }
    // Set before release runs, because release spares whatever commonCif_ points to and would
    // otherwise keep the previous one.
    commonCif_ = cif;
    if (previous != nullptr) {
        release(previous, CStdStr());
    }
}

CifFile* InstallMap::findCifFile(const PathObject& cifFile) const {
    // Read also comes through here, so with a common CIF set its entries point to that object and
    // no new one is made.
    if (commonCif_ != nullptr) {
        return commonCif_;
    }
    const CStdStr path = cifFile.GetFullPath();
    for (const auto& [name, cif] : entries_) {
        if (CompareIgnoreCase(cif->GetFileName().c_str(), path.c_str()) == 0) {
            return cif;
        }
    }
    return nullptr;
}

std::vector<CStdStr> InstallMap::GetNames() const {
    std::vector<CStdStr> names;
    for (const auto& entry : entries_) {
        names.push_back(entry.first);
    }
    return names;
}

CStdStr InstallMap::lower(const CStdStr& name) const {
    CStdStr lowered = name;
    for (char& c : lowered) {
        // Each char is converted by itself, so the bytes of a multi-byte character are treated
        // separately.
        c = std::tolower(c, locale_);
    }
    return lowered;
}

bool InstallMap::isHeld(const CifFile* cif, const CStdStr& exceptName) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return entry.second == cif && entry.first != exceptName;
    });
}

void InstallMap::release(CifFile* cif, const CStdStr& exceptName) {
    if (cif == commonCif_ || isHeld(cif, exceptName)) {
        return;
    }
    std::erase_if(owned_,
                  [cif](const std::unique_ptr<CifFile>& held) { return held.get() == cif; });
}
