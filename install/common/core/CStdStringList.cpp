/*
 * Orders names by character code or ignoring case, as flags say.
 */
#include "core/CStdStringList.h"

int CStdStringList::Compare(const CStdStr& a, const CStdStr& b) const {
    if ((Flags() & kCaseSensitive) != 0) {
        return a.compare(b);
    }
    return CompareIgnoreCase(a.c_str(), b.c_str());
}
