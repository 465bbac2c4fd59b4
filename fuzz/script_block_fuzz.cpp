// Fuzz target of the line-based script blocks: any bytes cut into lines at the line feeds (the
// lines of a section), each line split into tokens and rewritten as an action, then the section
// parsed as a block and its lines chosen, with conditions that hold by the parity of their length
// (no test of the machine runs). Tokens are never empty and never begin with a blank; an action
// starts with the text before the line's first "("; the parse ends inside the section, or refuses
// one nested too deep; the lines chosen are the lines counted, each an action of the section in
// its comma form.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CgfSectionInput.h"
#include "FuzzMachine.h"
#include "framework/scripts/ScriptBlock.h"

namespace {

class ParityBlock : public ScriptBlock {
  public:
    explicit ParityBlock(const ScriptSection* section)
        : ScriptBlock(section, -1, nullptr, nullptr, nullptr) {}
    bool evalCondition(const CStdStr& condition) override { return condition.size() % 2 == 0; }
};

bool StartsWithBlank(const CStdStr& text) {
    return !text.empty() && (text[0] == ' ' || text[0] == '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    ScriptSection section;
    section.lines = fuzz::SectionLines(data, size);
    std::set<CStdStr> actions;
    std::vector<CStdStr> tokens;
    for (const CStdStr& line : section.lines) {
        ScriptBlock::splitLine(line, tokens);
        for (const CStdStr& token : tokens) {
            fuzz::Require(!token.empty() && !StartsWithBlank(token),
                          "a token is never empty and never begins with a blank", line);
        }
        CStdStr trimmed = line;
        trimmed.TrimLeft();
        trimmed.TrimRight();
        CStdStr action;
        if (ScriptBlock::parseAction(trimmed, action)) {
            // NOTE: the name may hold commas itself, so it is found in the line, not the action.
            const size_t open = trimmed.find('(');
            fuzz::Require(open != CStdStr::npos && open > 0 &&
                              action.compare(0, open, trimmed, 0, open) == 0 &&
                              (action.size() == open || action[open] == ','),
                          "an action is the text before its first parenthesis, then its "
                          "arguments after a comma",
                          line);
            actions.insert(action);
        }
    }
    ParityBlock block(&section);
    const int end = block.Parse();
    fuzz::Require(end == ScriptBlock::kNestedTooDeep ||
                      (end >= 0 && end <= static_cast<int>(section.lines.size())),
                  "the parse ends inside the section, or refuses it", std::to_string(end));
    std::vector<CStdStr> chosen;
    const int count = block.GetLines(chosen);
    fuzz::Require(count == static_cast<int>(chosen.size()), "every chosen line is counted");
    for (const CStdStr& line : chosen) {
        fuzz::Require(actions.count(line) == 1, "a chosen line is an action of the section", line);
    }
    return 0;
}
