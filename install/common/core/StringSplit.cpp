/*
 * Splits text at one character and joins parts again, without changing the parts.
 */
#include "core/StringSplit.h"

std::vector<CStdStr> SplitAt(const CStdStr& text, char separator) {
    std::vector<CStdStr> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != CStdStr::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The tail is added even when empty, so "" gives one part and "a." gives "a" and "".
    parts.emplace_back(text.substr(start));
    return parts;
}

CStdStr JoinWith(const std::vector<CStdStr>& parts, char separator) {
    CStdStr joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += parts[i];
    }
    return joined;
}
