// ScriptBlock: one section of a line-based GUI script, or one "if" chain inside it, turned into
// the action lines that apply now.
//
// The section form, one statement or brace a line (lines come trimmed from the script file;
// keywords and condition names compare ignoring case):
//
//   ShowWindow(Page2,true)          an action: a name and its arguments in parentheses
//   if CheckOS(2K_XP)               a chain: the "if" line with its condition,
//   {                               the opening brace on its own line,
//   ShowWindow(Page3,true)          the branch,
//   } else if IsAdmin()             the next branch of the chain ("} else" for one without a
//   {                               condition),
//   Break()
//   }                               and the closing brace on its own line.
//
// Branches nest. Parse reads the structure and rewrites each action into its comma form
// ("SetValue(Edit1,abc)" becomes "SetValue,Edit1,abc"; everything after the last ")" is
// dropped); GetLines then evaluates the conditions, outer before inner: the chain's conditions in
// order up to the first that holds, and a nested chain only when the branch that holds it is the
// chosen one. So a condition is never asked (a question put to the user, a mutex taken) for a
// branch that does not run.
//
// Messages go to the debug log, one line each: "ScriptBlock::Parse: Failure parsing statement: "
// and the line for an action that cannot be rewritten and for an "if" or "} else if" without a
// condition (which counts as false); "ScriptBlock::Parse: Invalid main section. Parsing failed
// miserably." for a block without a section; "ScriptBlock::Parse: Section nested deeper than 1000
// levels; it is not run." for a section whose chains nest deeper than ScriptDriver::kMaxNesting,
// which then gives no lines. A "}" at the top level of a section ends the section's parse; a
// chain without its closing "}" ends with the section.
//
// The conditions (evalCondition) are the named tests of ScriptConditions.cpp. A block shares the
// application's reboot flag, variables and component map, none of them owned; an application
// derives from ScriptBlock to add tests of its own, and the blocks nested in one evaluate their
// conditions through the outermost block, so that its overrides hold for the whole section.
//
// GUI thread only. A block lives for one run of a section; Parse is called once.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "framework/scripts/ScriptFile.h"

// What an application tells the conditions about one of its components.
struct ComponentInfo {
    CStdStr baseFolder;
    // Why the component cannot be installed.
    CStdStr statusText;
    bool installable = false;
    unsigned diskSpaceMb = 0;
    unsigned tempSpaceMb = 0;
    // The entry "PRODUCT" only: whether the product's requirements failed, and the names of the
    // requirements that failed, that give a warning and that give a second-level warning.
    bool requirementsFailed = false;
    std::vector<CStdStr> failedRequirements;
    std::vector<CStdStr> warningRequirements;
    std::vector<CStdStr> secondWarningRequirements;
};

// By component name in upper case.
using ComponentMap = std::map<CStdStr, ComponentInfo>;
// The application's script variables by name.
using ScriptVariables = std::map<CStdStr, CStdStr>;

class ScriptBlock {
  public:
    // The component-map entry of the product.
    static constexpr const char* kProductEntry = "PRODUCT";

    // What Parse gives for a section whose chains nest too deep.
    static constexpr int kNestedTooDeep = -2;

    // A block of the section (not owned) starting at the line of the index, -1 for the whole
    // section. rebootFlag, variables and components may be null; the block only uses them.
    ScriptBlock(const ScriptSection* section, int startIndex, bool* rebootFlag,
                ScriptVariables* variables, const ComponentMap* components);
    virtual ~ScriptBlock();
    ScriptBlock(const ScriptBlock&) = delete;
    ScriptBlock& operator=(const ScriptBlock&) = delete;

    // Reads the block's branches. The index of the line where the block ended (its closing "}",
    // or the number of lines when the section ended first); -1, logged, without a section;
    // kNestedTooDeep, logged, when a chain nests deeper than ScriptDriver::kMaxNesting levels
    // (the section's own block counts none).
    int Parse();
    // Appends the lines of the first branch without a condition or whose condition holds, each
    // in the comma form, nested chains resolved the same way; the number of lines appended (0
    // when no branch is chosen).
    int GetLines(std::vector<CStdStr>& lines);

    // Whether the condition (as written: a name and its arguments in parentheses) holds. A
    // condition that cannot be rewritten logs "ScriptBlock::evalCondition: parseAction failed
    // for : " and the text, an unknown name "ScriptBlock::evalCondition: Action name is invalid:
    // " and the name; both are false, as is a known test given a wrong number of arguments.
    virtual bool evalCondition(const CStdStr& condition);

    // The tokens of a line: "{" and "}" alone are one token; a line without "(" is split at
    // blanks; otherwise the text before the last blank before the first "(" is split at blanks
    // and the rest of the line, blanks and all, is the last token. The line is trimmed first.
    static void splitLine(const CStdStr& line, std::vector<CStdStr>& tokens);
    // The comma form of an action text: the name before the first "(", then "," and the text
    // between that "(" and the last ")" when it is not empty. False without "(", without ")"
    // after it, or without a name.
    static bool parseAction(const CStdStr& text, CStdStr& output);

    // The string comparison of the conditions. The operand "empty" (any case) is the empty text;
    // both texts are trimmed; then "eq" and "ne" compare ignoring case, "lt" and "gt" order
    // ignoring case, character by character ("10" sorts before "9"), "includes" the operand
    // within the value, "begins" and "ends" the operand at the start or the end of the value
    // (those three case-sensitive). Any other operator (any case) gives false.
    static bool compareStrings(CStdStr value, const CStdStr& op, CStdStr operand);
    // "eq", "ne", "lt", "gt" (any case) on two numbers; any other operator gives false.
    static bool compareNumbers(long long left, const CStdStr& op, long long right);
    // Expands the compressed file at path into the folder name of the temporary folder (made
    // when missing) with the install library's decompressor; on success path becomes the
    // expanded file's path.
    static bool uncompressToTemp(CStdStr& path, const CStdStr& name);

  protected:
    bool* GetRebootFlag() const { return rebootFlag_; }
    ScriptVariables* GetVariables() const { return variables_; }
    const ComponentMap* GetComponents() const { return components_; }

  private:
    // A line of a branch, or a chain nested in it.
    struct Statement {
        CStdStr line;
        std::unique_ptr<ScriptBlock> block;
    };
    // One branch of the chain.
    struct ScriptAlternative {
        // The condition as written; empty for the whole section and for a plain "else".
        CStdStr condition;
        // An "if" or "} else if" without its condition: never chosen.
        bool conditionMissing = false;
        std::vector<Statement> statements;
    };

    // A nested chain starting at the line of the index, sharing this block's fields.
    ScriptBlock(ScriptBlock& outer, int startIndex);

    // Whether the branch is the one to take; asks the outermost block.
    bool chooses(const ScriptAlternative& alternative);
    // Appends a branch whose condition is the token of that index, when the tokens hold it.
    void addAlternative(const std::vector<CStdStr>& tokens, size_t conditionIndex,
                        const CStdStr& line, bool conditional);

    const ScriptSection* section_;
    int startIndex_;
    // The chains this block is nested in; 0 for the section's block.
    int depth_;
    bool* rebootFlag_;
    ScriptVariables* variables_;
    const ComponentMap* components_;
    // The block whose evalCondition decides: this one, or the outermost one of a nested chain.
    ScriptBlock* evaluator_;
    std::vector<ScriptAlternative> alternatives_;
};
