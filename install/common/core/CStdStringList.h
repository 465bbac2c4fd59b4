// CStdStringList: the sorted list of names (drivers, files, components, languages, installers).
#pragma once

#include <cstdint>

#include "core/CStdStr.h"
#include "core/SortedList.h"

class CStdStringList : public SortedList<CStdStr> {
  public:
    // Flag 0x10: compare by character code instead of ignoring case.
    static constexpr uint32_t kCaseSensitive = 0x10;

    // flags combines kNoDuplicates (1) and kCaseSensitive (0x10); most lists use kNoDuplicates.
    explicit CStdStringList(uint32_t flags) : SortedList<CStdStr>(flags) {}

    // With kCaseSensitive the standard string comparison (its sign and size as given); otherwise
    // CompareIgnoreCase of a against b.
    int Compare(const CStdStr& a, const CStdStr& b) const override;
};
