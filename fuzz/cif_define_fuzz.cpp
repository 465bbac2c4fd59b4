// Fuzz target of the define set and the condition lists of component files: the input's lines
// "name=value" are the raw entries of a "Defines" section (evaluated as the define set is made);
// then every line is evaluated as a raw define for a component, and the text of every line up to
// its first "]" is split as a condition list and matched against the running system's names.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/IniSection.h"
#include "script/CifDefine.h"
#include "script/MatchConditions.h"

namespace {

// Bounds the work of one input: each line may nest defines kMaxDepth deep.
constexpr size_t kMaxLines = 64;

std::vector<CStdStr> Lines(std::string_view text) {
    std::vector<CStdStr> lines;
    while (!text.empty() && lines.size() < kMaxLines) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(std::string(line));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    const std::vector<CStdStr> lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    NameValueMap raw;
    for (const CStdStr& line : lines) {
        const int equals = line.Find('=');
        if (equals > 0) {
            raw[line.Left(equals)] = line.Mid(equals + 1);
        }
    }
    CifDefine defines(raw, nullptr);

    std::vector<CStdStr> names = GetConditionNames();
    names.push_back("LEGACY_PORT");
    CStdStr value;
    for (const CStdStr& line : lines) {
        value = line;
        defines.getDefine(value, "Pkg.Tools#Utility");
        value = line;
        defines.resolveStrDefine(value, "");
        defines.Lookup("Utility", line, value);

        const int open = line.Find('[');
        const int close = line.Find(']');
        const CStdStr list =
            open >= 0 && close > open ? line.Mid(open + 1, close - open - 1) : line;
        MatchConditions(SplitConditions(list), names);
    }
    return 0;
}
