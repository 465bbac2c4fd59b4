#include "core/StringFormat.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at pos into number (capped at kMaxFormatWidth) and moves pos past them.
size_t ReadNumber(std::string_view text, size_t& pos) {
    size_t number = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        number = std::min(number * 10 + static_cast<size_t>(text[pos] - '0'), kMaxFormatWidth);
    }
    return number;
}

}  // namespace

CStdStr FormatWithString(std::string_view piece, std::string_view value) {
    CStdStr result;
    result.reserve(piece.size() + value.size());
    bool valueUsed = false;
    size_t pos = 0;
    while (pos < piece.size()) {
        const size_t percent = piece.find('%', pos);
        if (percent == std::string_view::npos) {
            result.append(piece.substr(pos));
            break;
        }
        result.append(piece.substr(pos, percent - pos));
        if (percent + 1 < piece.size() && piece[percent + 1] == '%') {
            result += '%';
            pos = percent + 2;
            continue;
        }
        // A string conversion: "%", optional "-", width digits, optional "." and precision, "s".
        size_t end = percent + 1;
        const bool left = end < piece.size() && piece[end] == '-';
        if (left) {
            ++end;
        }
        const size_t width = ReadNumber(piece, end);
        bool hasPrecision = false;
        size_t precision = 0;
        if (end < piece.size() && piece[end] == '.') {
            ++end;
            hasPrecision = true;
            precision = ReadNumber(piece, end);
        }
        if (valueUsed || end >= piece.size() || piece[end] != 's') {
            // Not a string conversion, or the value is taken: the "%" stays as written and the
            // text after it is copied by the next round.
            result += '%';
            pos = percent + 1;
            continue;
        }
        std::string_view shown = value;
        if (hasPrecision && precision < shown.size()) {
            shown = shown.substr(0, precision);
        }
        const size_t padding = width > shown.size() ? width - shown.size() : 0;
        if (!left) {
            result.append(padding, ' ');
        }
        result.append(shown);
        if (left) {
            result.append(padding, ' ');
        }
        valueUsed = true;
        pos = end + 1;
    }
    return result;
}
