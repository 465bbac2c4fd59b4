/*
 * Applies the line rules by narrowing views of the caller's text, so a result stays valid only
 * while that text does. Splitting a line builds on the trimming functions, and only the CStdStr
 * form of the split makes copies. The check for writable entries guards the opposite direction,
 * before a line is written. No state is kept between calls.
 */
#include "core/IniSyntax.h"

#include <utility>

namespace inisyntax {

namespace {

bool IsSpace(const CType& ct, char c) {
    return ct.is(std::ctype_base::space | std::ctype_base::blank, c);
}

}  // namespace

std::string_view TrimLeft(std::string_view text, const CType& ct) {
    size_t begin = 0;
    while (begin < text.size() && IsSpace(ct, text[begin])) {
        ++begin;
    }
    return text.substr(begin);
}

std::string_view TrimRight(std::string_view text, const CType& ct) {
    size_t end = text.size();
    while (end > 0 && IsSpace(ct, text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text, const CType& ct) {
    return TrimRight(TrimLeft(text, ct), ct);
}

std::string_view TrimValue(std::string_view text, const CType& ct) {
    text = Trim(text, ct);
    // The length test keeps a lone quote, which is both first and last character, as it is. White
    // space inside the quotes survives: " a " in quotes yields a with a space on each side.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

bool IsSectionHeader(std::string_view line) {
    // The empty test must come first, since front() needs a character. For "[a]b]" the first "]"
    // is at 2, not 4, so the line is no header.
    return !line.empty() && line.front() == '[' && line.find(']') == line.size() - 1;
}

bool SplitNameValue(std::string_view line, const CType& ct, std::string_view& name,
                    std::string_view& value) {
    const size_t equals = line.find('=');
    if (equals == 0) {
        name = value = std::string_view();
        return false;
    }
    if (equals == std::string_view::npos) {
        name = TrimRight(line, ct);
        value = std::string_view();
    } else {
        name = TrimRight(line.substr(0, equals), ct);
        value = TrimValue(line.substr(equals + 1), ct);
    }
    return true;
}

bool SplitNameValue(const CStdStr& line, CStdStr& name, CStdStr& value) {
    // Holding the locale keeps the facet reference valid throughout the split.
    const std::locale locale;
    std::string_view nameView;
    std::string_view valueView;
    const bool ok = SplitNameValue(line, std::use_facet<CType>(locale), nameView, valueView);
    // The views may point into line, which may be one of the outputs.
    CStdStr splitName(nameView);
    CStdStr splitValue(valueView);
    name = std::move(splitName);
    value = std::move(splitValue);
    return ok;
}

std::string_view StripInfComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            // Each quote flips the state, so an unclosed one shields every later ";". From a="x;y"
            // ;z the result is a="x;y" with its trailing space kept.
            quoted = !quoted;
        } else if (line[i] == ';' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

bool IsWritableEntry(std::string_view key, std::string_view value) {
    constexpr std::string_view kLineBreaks = "\r\n";
    if (key.find_first_of(kLineBreaks) != std::string_view::npos ||
        value.find_first_of(kLineBreaks) != std::string_view::npos) {
        return false;
    }
    // Key "a=b" with value "c" would read back as "a" and "b=c".
    if (key.find('=') != std::string_view::npos) {
        return false;
    }
    // A reader strips the line first, so the key's first character after white space counts.
    const std::string_view stripped = TrimLeft(key, std::use_facet<CType>(std::locale()));
    return stripped.empty() || (stripped.front() != '[' && stripped.front() != ';');
}

}  // namespace inisyntax
