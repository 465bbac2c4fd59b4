// InstallMap: which component information file (CIF) describes each installable component.
//
// An install reads the map from "install.map" in the configuration folder: section "Components"
// holds one line per component, name=CIF file name (relative to the configuration folder). Names
// are kept in lower case (the lower-casing follows the locale the map is given) and looked up
// ignoring case. Several names may name one CIF file: they share one CifFile object. A later
// line of a name replaces the earlier one; the CIF that the earlier line held is freed unless
// another entry holds it.
//
// An uninstall reads no map: its one common CIF answers every lookup.
//
// The map owns its CIF objects, which it makes with their file name set but not read; components
// read them when they first use them.
#pragma once

#include <locale>
#include <map>
#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "script/CifFile.h"

class InstallMap {
  public:
    // An empty map without a common CIF; names are lower-cased by that locale.
    explicit InstallMap(const std::locale& locale = std::locale::classic());
    virtual ~InstallMap();
    InstallMap(const InstallMap&) = delete;
    InstallMap& operator=(const InstallMap&) = delete;

    // Reads the "Components" section of mapFile; each value names a CIF file of configFolder.
    // False, with one log line, when the section is missing or holds no value.
    bool Read(const PathObject& mapFile, PathObject configFolder);

    // The common CIF when set; otherwise the CIF of the name (any letter case), null when the map
    // has no entry for it.
    CifFile* GetCif(const CStdStr& name) const;

    // Makes cif (owned from now on; may be null) the common CIF. A different common CIF set
    // before is freed unless an entry holds it.
    void SetCommonCif(CifFile* cif);

    // The common CIF when set; otherwise the CIF of the first entry whose file name equals the
    // full path of cifFile, ignoring case; null when none.
    CifFile* findCifFile(const PathObject& cifFile) const;

    // The lower-cased names of the entries, in map order.
    std::vector<CStdStr> GetNames() const;

  private:
    // The name lower-cased character by character by the map's locale.
    CStdStr lower(const CStdStr& name) const;
    // True when an entry other than the one of exceptName holds cif.
    bool isHeld(const CifFile* cif, const CStdStr& exceptName) const;
    // Frees cif unless an entry other than exceptName's, or the common CIF, holds it.
    void release(CifFile* cif, const CStdStr& exceptName);

    std::locale locale_;
    // Entries hold CIF objects owned by owned_; one object per distinct CIF file.
    std::map<CStdStr, CifFile*> entries_;
    CifFile* commonCif_ = nullptr;
    std::vector<std::unique_ptr<CifFile>> owned_;
};
