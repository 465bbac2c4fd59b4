/*
 * Resolves $name$ references on the way out of a section, so stored values stay as written and
 * follow later changes of the define set or component. The three reading overrides let IniSection
 * fetch the text and then pass it through resolveDefines. GetPlatformValue walks the entries with
 * GetCurrentValue, so its results are resolved too.
 */
#include "script/CifSection.h"

#include <utility>
#include <vector>

#include "script/CifDefine.h"
#include "script/MatchConditions.h"

bool CifSection::GetValue(const CStdStr& name, CStdStr& value) const {
    if (!IniSection::GetValue(name, value)) {
        return false;
    }
    resolveDefines(value);
    return true;
}

bool CifSection::GetCurrentValue(CStdStr& name, CStdStr& value) const {
    if (!IniSection::GetCurrentValue(name, value)) {
        return false;
    }
    resolveDefines(value);
    return true;
}

void CifSection::GetNumberedValues(std::vector<CStdStr>& values) const {
    // Entries the caller already had in the list lie before this index and are not resolved.
    const size_t first = values.size();
    IniSection::GetNumberedValues(values);
    for (size_t i = first; i < values.size(); ++i) {
        resolveDefines(values[i]);
    }
}

void CifSection::resolveDefines(CStdStr& value) const {
    if (defines_ == nullptr) {
        return;
    }
    // The copy that takes the replacements is made at the first reference that resolves; a value
    // without one is left as it is.
    CStdStr resolved;
    bool replaced = false;
    int start = 0;
    for (;;) {
        // Positions are searched in value, which stays unchanged during the loop, so replacements
        // of another length in resolved cannot shift them. In "$X$-$X$" the pairs start at 0 and
        // 4.
        const int first = value.Find('$', start);
        const int second = first < 0 ? -1 : value.Find('$', first + 1);
        if (second < 0) {
            break;
        }
        const CStdStr reference = value.Mid(first, second - first + 1);
        CStdStr replacement;
        if (defines_->Lookup(component_, reference, replacement)) {
            if (!replaced) {
                resolved = value;
                replaced = true;
            }
            resolved.Replace(reference.c_str(), replacement.c_str());
        }
        start = second + 1;
    }
    if (replaced) {
        value = std::move(resolved);
    }
}

bool CifSection::GetPlatformValue(const CStdStr& key, CStdStr& value) {
    const std::vector<CStdStr> names = GetConditionNames();
    bool more = First();
    CStdStr name;
    CStdStr entryValue;
    while (more && GetCurrentValue(name, entryValue)) {
        std::vector<CStdStr> conditions;
        CStdStr entryName = name;
        const int close = name.Find(']');
        if (!name.empty() && name[0] == '[' && close > 0) {
            // For "[XP,VISTA]Requires" close is 8, giving the list "XP,VISTA" and the name
            // "Requires".
            conditions = SplitConditions(name.Mid(1, close - 1));
            entryName = name.Mid(close + 1);
        }
        if (CompareIgnoreCase(entryName.c_str(), key.c_str()) == 0) {
            if (!MatchConditions(conditions, names)) {
                return false;
            }
            value = entryValue;
            return true;
        }
        Next();
    }
    return false;
}
