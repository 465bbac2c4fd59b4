// Fuzz target of the action-line splitter and the requested-name split of the component factory:
// any bytes as an action line of a component file, and as a requested component name. Fields and
// keyword never keep blanks at their ends; a line without commas, quotes or blanks is its own
// keyword; the section and component names never hold a "." or the last "#" they were cut at.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printing/CustomFactory.h"

namespace {

bool Trimmed(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\0') != std::string::npos) {
        return 0;
    }
    CStdStr keyword;
    std::vector<CStdStr> fields;
    CustomFactory::SplitActionLine(line, keyword, fields);
    if (!Trimmed(keyword)) {
        __builtin_trap();
    }
    for (const CStdStr& field : fields) {
        if (!Trimmed(field)) {
            __builtin_trap();
        }
    }
    if (line.find_first_of(",\"' \t\r\n\f\v") == std::string::npos &&
        (keyword != line || !fields.empty())) {
        __builtin_trap();
    }

    CStdStr section;
    CStdStr component;
    CustomFactory::SplitRequestedName(line, section, component);
    if (section.find('.') != std::string::npos || component.find('#') != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
