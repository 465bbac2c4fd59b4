/*
 * Orders two texts by words in two passes. The first walks both texts together without their
 * hyphens and apostrophes and stops at the first difference in weight, while a difference in case
 * is only remembered. If the weights tie to the end, the remembered case decides when it counts,
 * and after it a second pass over the marks left out before.
 */
#include "platform/StringCompare.h"

#include <cstddef>
#include <string_view>

namespace platform {
namespace {

bool IsIgnoredAtFirstLevel(unsigned char c) {
    return c == '-' || c == '\'';
}

// The first-level weight: symbols (by code) < digits < letters (case folded) < bytes above 127.
int Weight(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return 0x100 + (c - '0');
    }
    if (c >= 'a' && c <= 'z') {
        return 0x200 + (c - 'a');
    }
    if (c >= 'A' && c <= 'Z') {
        return 0x200 + (c - 'A');
    }
    if (c > 127) {
        return 0x300 + c;
    }
    // The ranges do not overlap: symbols stay at or below 127, digits take 0x100 to 0x109, letters
    // 0x200 to 0x219, and high bytes 0x380 to 0x3FF.
    return c;
}

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The characters of a text that count at the first level, one at a time.
class WeightedChars {
  public:
    explicit WeightedChars(std::string_view text) : text_(text) { skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    unsigned char Current() const { return static_cast<unsigned char>(text_[pos_]); }
    void Next() {
        ++pos_;
        skip();
    }

  private:
    // Keeps pos_ on a character that counts or at the end, so Current may be read whenever AtEnd
    // is false.
    void skip() {
        while (pos_ < text_.size() &&
               IsIgnoredAtFirstLevel(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    std::string_view text_;
    size_t pos_ = 0;
};

int Compare(const char* first, const char* second, bool ignoreCase) {
    if (first == nullptr || second == nullptr) {
        return first == second ? 0 : (first == nullptr ? -1 : 1);
    }
    const std::string_view a(first);
    const std::string_view b(second);

    int caseOrder = 0;
    WeightedChars x(a);
    WeightedChars y(b);
    for (; !x.AtEnd() && !y.AtEnd(); x.Next(), y.Next()) {
        const int difference = Weight(x.Current()) - Weight(y.Current());
        if (difference != 0) {
            return Sign(difference);
        }
        // The weights are equal here, so differing bytes are one letter in two cases. Only the
        // first such place counts: "aB" against "Ab" gives -1 at the "a", and the "B" does not
        // change it.
        if (caseOrder == 0 && x.Current() != y.Current()) {
            // Same letter, other case: lower case first.
            caseOrder = x.Current() >= 'a' ? -1 : 1;
        }
    }
    if (!x.AtEnd() || !y.AtEnd()) {
        return x.AtEnd() ? -1 : 1;
    }
    if (!ignoreCase && caseOrder != 0) {
        return caseOrder;
    }

    // Last level: the hyphens and apostrophes.
    size_t countA = 0;
    size_t countB = 0;
    for (char c : a) {
        countA += IsIgnoredAtFirstLevel(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    for (char c : b) {
        countB += IsIgnoredAtFirstLevel(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    if (countA != countB) {
        return countA < countB ? -1 : 1;
    }
    // Equal weights and equal counts make both texts the same length. "co-op" against "c-oop"
    // differs at index 1, where only the second has a mark, so the result is -1.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const bool specialA = IsIgnoredAtFirstLevel(static_cast<unsigned char>(a[i]));
        const bool specialB = IsIgnoredAtFirstLevel(static_cast<unsigned char>(b[i]));
        if (specialA != specialB) {
            // The text whose mark stands later sorts first.
            return specialA ? 1 : -1;
        }
        if (specialA && a[i] != b[i]) {
            return a[i] == '\'' ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

int lstrcmpA(const char* first, const char* second) {
    return Compare(first, second, false);
}

int lstrcmpiA(const char* first, const char* second) {
    return Compare(first, second, true);
}

}  // namespace platform
