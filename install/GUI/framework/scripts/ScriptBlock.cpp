/*
 * Turns the lines of a section into a tree of branches and later flattens the chosen branches into
 * action lines. Parse walks the lines with one index; at an inner "if" it hands the index to a
 * nested block, which parses its own chain and gives back the line where it stopped. GetLines
 * walks the finished tree and asks the conditions, so it appends nothing before Parse has filled
 * the branches. Nested blocks are owned by the statement that holds them and keep a bare pointer
 * to the outermost block, which therefore has to outlive them.
 */
#include "framework/scripts/ScriptBlock.h"

#include "cgf/ScriptDriver.h"
#include "core/DebugLog.h"
#include "platform/AsciiText.h"

namespace {

constexpr const char* kBlanks = " \t";

bool IsKeyword(const CStdStr& token, const char* keyword) {
    return platform::EqualIgnoringCase(token, keyword);
}

void LogFailedStatement(const CStdStr& line) {
    GetDebugLog() << "ScriptBlock::Parse: Failure parsing statement: " << line << std::endl;
}

// Appends the words of the text, split at runs of blanks.
void AppendWords(const CStdStr& text, std::vector<CStdStr>& tokens) {
    size_t start = text.find_first_not_of(kBlanks);
    while (start != CStdStr::npos) {
        const size_t end = text.find_first_of(kBlanks, start);
        // For the last word end is npos; the count is then larger than what is left, and substr
        // clips it at the end of the text.
        tokens.push_back(text.substr(start, end - start));
        start = end == CStdStr::npos ? end : text.find_first_not_of(kBlanks, end);
    }
}

}  // namespace

ScriptBlock::ScriptBlock(const ScriptSection* section, int startIndex, bool* rebootFlag,
                         ScriptVariables* variables, const ComponentMap* components)
    : section_(section),
      startIndex_(startIndex),
      depth_(0),
      rebootFlag_(rebootFlag),
      variables_(variables),
      components_(components),
      evaluator_(this) {}

ScriptBlock::ScriptBlock(ScriptBlock& outer, int startIndex)
    : section_(outer.section_),
      startIndex_(startIndex),
      depth_(outer.depth_ + 1),
      rebootFlag_(outer.rebootFlag_),
      variables_(outer.variables_),
      components_(outer.components_),
      evaluator_(outer.evaluator_) {}

ScriptBlock::~ScriptBlock() = default;

void ScriptBlock::splitLine(const CStdStr& line, std::vector<CStdStr>& tokens) {
    tokens.clear();
    CStdStr text = line;
    text.TrimLeft();
    text.TrimRight();
    if (text == "{" || text == "}") {
        tokens.push_back(text);
        return;
    }
    const size_t paren = text.find('(');
    if (paren == CStdStr::npos) {
        AppendWords(text, tokens);
        return;
    }
    // The search runs backwards from the "(": in "} else if IsAdmin( a b )" it stops at the blank
    // after "if", so the blanks between the parentheses split nothing.
    const size_t blank = text.find_last_of(kBlanks, paren);
    if (blank == CStdStr::npos) {
        tokens.push_back(text);
        return;
    }
    AppendWords(text.substr(0, blank), tokens);
    tokens.push_back(text.substr(blank + 1));
}

bool ScriptBlock::parseAction(const CStdStr& text, CStdStr& output) {
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    // A "(" at position 0 leaves no name, and a ")" before the "(", as in "F)x(", encloses
    // nothing.
    if (open == CStdStr::npos || close == CStdStr::npos || close < open || open == 0) {
        return false;
    }
    output = text.substr(0, open);
    // In "SetValue(Edit1,abc)" open is 8 and close is 18, so 9 characters from position 9 are
    // taken. "Break()" has its ")" right after the "(" and gets no comma.
    if (close > open + 1) {
        output += ',';
        output += text.substr(open + 1, close - open - 1);
    }
    return true;
}

void ScriptBlock::addAlternative(const std::vector<CStdStr>& tokens, size_t conditionIndex,
                                 const CStdStr& line, bool conditional) {
    // The branch is added even when its condition is missing, so that the statements after it go
    // into a branch of their own and not into the one before.
    ScriptAlternative& alternative = alternatives_.emplace_back();
    if (conditionIndex < tokens.size()) {
        alternative.condition = tokens[conditionIndex];
    } else if (conditional) {
        alternative.conditionMissing = true;
        LogFailedStatement(line);
    }
}

int ScriptBlock::Parse() {
    if (section_ == nullptr) {
        GetDebugLog() << "ScriptBlock::Parse: Invalid main section. Parsing failed miserably."
                      << std::endl;
        return -1;
    }
    const std::vector<CStdStr>& lines = section_->lines;
    const int count = static_cast<int>(lines.size());
    bool inside = false;
    int index = startIndex_;
    // The whole section starts inside one branch without a condition. A nested block starts
    // outside, on its own "if" line, so its first pass adds a branch before alternatives_.back()
    // is used.
    if (startIndex_ == -1) {
        alternatives_.emplace_back();
        index = 0;
        inside = true;
    }
    std::vector<CStdStr> tokens;
    for (; index < count; ++index) {
        CStdStr line = lines[index];
        line.TrimLeft();
        line.TrimRight();
        splitLine(line, tokens);
        if (!inside) {
            if (!tokens.empty() && IsKeyword(tokens[0], "if")) {
                addAlternative(tokens, 1, line, true);
            } else if (line == "{") {
                inside = true;
            }
            continue;
        }
        if (line == "}") {
            return index;
        }
        if (tokens.size() >= 2 && tokens[0] == "}" && IsKeyword(tokens[1], "else")) {
            // "} else", "} else X()": a branch without a condition; "} else if" needs one.
            const bool conditional = tokens.size() >= 3 && IsKeyword(tokens[2], "if");
            addAlternative(tokens, 3, line, conditional);
            inside = false;
            continue;
        }
        std::vector<Statement>& statements = alternatives_.back().statements;
        if (!tokens.empty() && IsKeyword(tokens[0], "if")) {
            // Checked before the nested block is built, which bounds the recursion of Parse
            // whatever the length of the section.
            if (depth_ == ScriptDriver::kMaxNesting) {
                GetDebugLog() << "ScriptBlock::Parse: " << ScriptDriver::kNestingTooDeep
                              << std::endl;
                return kNestedTooDeep;
            }
            std::unique_ptr<ScriptBlock> nested(new ScriptBlock(*this, index));
            // The index is now that of the nested chain's closing "}", or the line count; the
            // loop's increment steps past it.
            index = nested->Parse();
            if (index == kNestedTooDeep) {
                return kNestedTooDeep;
            }
            statements.push_back({CStdStr(), std::move(nested)});
            continue;
        }
        CStdStr action;
        if (!parseAction(line, action)) {
            LogFailedStatement(line);
            continue;
        }
        statements.push_back({action, nullptr});
    }
    return count;
}

bool ScriptBlock::chooses(const ScriptAlternative& alternative) {
    // Needs its own flag, because an empty condition text stands for a branch that is taken
    // without asking.
    if (alternative.conditionMissing) {
        return false;
    }
    return alternative.condition.empty() || evaluator_->evalCondition(alternative.condition);
}

int ScriptBlock::GetLines(std::vector<CStdStr>& lines) {
    for (const ScriptAlternative& alternative : alternatives_) {
        if (!chooses(alternative)) {
            continue;
        }
        int appended = 0;
        for (const Statement& statement : alternative.statements) {
            if (statement.block != nullptr) {
                appended += statement.block->GetLines(lines);
            } else {
                lines.push_back(statement.line);
                ++appended;
            }
        }
        return appended;
    }
    return 0;
}
