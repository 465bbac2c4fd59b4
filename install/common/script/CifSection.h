// CifSection: a section of a component file whose values have their defines resolved.
//
// GetValue and GetCurrentValue replace every $name$ reference of the value by the value of that
// define for the section's component (CifDefine::Lookup); a reference the define set cannot
// resolve stays as written, and so does every reference while the section has no define set (the
// file is not initialised). Dollar signs pair from left to right in the value as stored, and a
// value put in is not scanned again. The with-duplicates cursor (GetCurrentValueWithDups) gives
// values as stored.
//
// GetPlatformValue picks an entry by a condition list in front of its name
// ("[VISTA]Requires=A").
//
// The section does not own its define set: the CifFile does. Used on the caller's thread only.
#pragma once

#include "core/CStdStr.h"
#include "core/IniSection.h"

class CifDefine;

class CifSection : public IniSection {
  public:
    explicit CifSection(const CStdStr& name) : IniSection(name) {}
    ~CifSection() override = default;

    // IniSection::GetValue, then resolveDefines on the value.
    bool GetValue(const CStdStr& name, CStdStr& value) const override;
    // IniSection::GetCurrentValue, then resolveDefines on the value; the name as written.
    bool GetCurrentValue(CStdStr& name, CStdStr& value) const override;
    // IniSection::GetNumberedValues, then resolveDefines on each value it appended.
    void GetNumberedValues(std::vector<CStdStr>& values) const override;
    // The value of the first entry named key, the name taken after a leading condition list
    // "[...]" when the name has one. False when there is none, or when its conditions do not hold
    // against "TRUE" and the running system's platform names (MatchConditions); later entries of
    // the same name are not consulted. Moves the section's cursors.
    virtual bool GetPlatformValue(const CStdStr& key, CStdStr& value);

    // The define set (not owned; null: none) and the component that references are resolved for.
    void SetDefines(CifDefine* defines) { defines_ = defines; }
    void SetComponent(const CStdStr& component) { component_ = component; }

    // Replaces the references of the value (see above).
    void resolveDefines(CStdStr& value) const;

  private:
    CifDefine* defines_ = nullptr;
    CStdStr component_;
};
