/*
 * Builds the nodes of an expression tree and computes their values by recursion. Evaluate picks a
 * branch by node kind, and each branch evaluates the children it needs with the same driver, then
 * hands back a fresh TokenValue that the caller owns. Operators and subscripts read the kind of a
 * child's value before its content, so a bad operand ends in a log message and 0 or an empty text.
 * Texts come from the driver's pool, which is why values and nodes can hold bare pointers to them.
 * Function calls can write back into symbol entries, so the order of evaluation matters.
 */
#include "cgf/ExprTree.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "cgf/CGFControl.h"
#include "cgf/NodeChain.h"
#include "core/DebugLogger.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "platform/StringCompare.h"

namespace {

DebugLogger& Log() {
    return GetDebugLogger();
}

using cgfnode::DepthOf;

std::unique_ptr<TokenValue> NewNumber(int number) {
    auto value = std::make_unique<TokenValue>();
    value->SetNumber(number);
    return value;
}

std::unique_ptr<TokenValue> NewString(const CStdStr* pooled) {
    auto value = std::make_unique<TokenValue>();
    value->SetString(pooled);
    return value;
}

// The kinds an entry may have to be used as a ref argument; kTokenVar is the one without a number
// or text, so a variable can be filled by a call before it holds anything.
bool IsValueKind(int kind) {
    return kind == kTokenVar || kind == kTokenNumVar || kind == kTokenStrVar;
}

// 32-bit two's-complement arithmetic without undefined behaviour.
int Wrap(int64_t value) {
    // Only the low 32 bits are kept: 2147483647 + 1 arrives here as 2147483648 and leaves as
    // -2147483648.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The message of an operator that needs numbers, given two texts.
const char* NumericOnlyMessage(int op) {
    // Null means that the operator has no such message; StringOperation then returns 0 without
    // logging.
    switch (op) {
        case '&':
            return "bitwiseAND operator requires both expressions to be numeric. Result of current "
                   "expression is zero.";
        case '|':
            return "bitwiseOR operator requires both expressions to be numeric. Result of current "
                   "expression is zero.";
        case '+':
            return "Addition operator requires both expressions to be numeric. Result of current "
                   "expression is zero.";
        case '-':
            return "Subtraction operator requires both expressions to be numeric. Result of "
                   "current expression is zero.";
        case '*':
            return "Multiplication operator requires both expressions to be numeric. Result of "
                   "current expression is zero.";
        case '/':
            return "Division operator requires both expressions to be numeric. Result of current "
                   "expression is zero.";
        case kTokenLe:
            return "Relational '<=' operator requires both expressions to be numeric. Result of "
                   "current expression is zero.";
        case kTokenGe:
            return "Relational '>=' operator requires both expressions to be numeric. Result of "
                   "current expression is zero.";
        case kTokenAndOp:
            return "Logical AND operator requires both expressions to be numeric. Result of "
                   "current expression is zero.";
        case kTokenOrOp:
            return "Logical OR operator requires both expressions to be numeric. Result of current "
                   "expression is zero.";
        default:
            return nullptr;
    }
}

// Logs a message of the evaluator in category 0; the text is passed through "%s".
void LogError(int line, const char* function, const char* message) {
    // The source has to be set before the message, as LogMessage itself is given no position.
    Log().SetSource(line, __FILE__, function);
    Log().LogMessage(0, "%s", message);
}

// Both operands are known to be numbers here. Comparisons and logical operators give 1 or 0, and
// an operator not listed gives 0 without a message.
int NumberOperation(int op, int l, int r, int line) {
    switch (op) {
        case '&':
            return l & r;
        case '|':
            return l | r;
        case '+':
            // One operand is widened first, so the sum is formed in 64 bits and cannot overflow
            // before Wrap cuts it down.
            return Wrap(int64_t{l} + r);
        case '-':
            return Wrap(int64_t{l} - r);
        case '*':
            // A product of two 32-bit numbers fits in 64 bits: 65536 * 65536 is 4294967296 there
            // and wraps to 0.
            return Wrap(int64_t{l} * r);
        case '/':
            // Tested before dividing, because an integer division by zero is undefined in C++.
            if (r == 0) {
                LogError(line, "ExprTree::Evaluate",
                         "Division has denominator zero. Result of current expression is zero.");
                return 0;
            }
            return Wrap(int64_t{l} / r);  // toward zero; INT_MIN / -1 wraps to INT_MIN
        case '<':
            return l < r;
        case '>':
            return l > r;
        case kTokenLe:
            return l <= r;
        case kTokenGe:
            return l >= r;
        // Case matters for texts alone, so both forms of equality are the same test on numbers.
        case kTokenEq:
        case kTokenCsEq:
            return l == r;
        case kTokenNe:
        case kTokenCsNe:
            return l != r;
        case kTokenAndOp:
            return l != 0 && r != 0;
        case kTokenOrOp:
            return l != 0 || r != 0;
        default:
            return 0;
    }
}

// The plain equality operators ignore case while the ordering and strict ones respect it: "ABC" ==
// "abc" gives 1, but "ABC" === "abc" gives 0.
int StringOperation(int op, const CStdStr& l, const CStdStr& r, int line) {
    switch (op) {
        case '<':
            return platform::lstrcmpA(l.c_str(), r.c_str()) < 0;
        case '>':
            return platform::lstrcmpA(l.c_str(), r.c_str()) > 0;
        case kTokenEq:
            return platform::lstrcmpiA(l.c_str(), r.c_str()) == 0;
        case kTokenNe:
            return platform::lstrcmpiA(l.c_str(), r.c_str()) != 0;
        case kTokenCsEq:
            // Texts are pooled once each: the same pointer is the same text.
            return &l == &r || platform::lstrcmpA(l.c_str(), r.c_str()) == 0;
        case kTokenCsNe:
            // The pointer test comes first and spares the comparison when both sides are the same
            // pooled text.
            return &l != &r && platform::lstrcmpA(l.c_str(), r.c_str()) != 0;
        default:
            // Texts are not joined by '+': "a" + "b" logs the addition message and gives 0.
            if (const char* message = NumericOnlyMessage(op)) {
                LogError(line, "ExprTree::Evaluate", message);
            }
            return 0;
    }
}

// A subscript of a control reference: a number of 0 or more, "*" for all, or none.
struct Subscript {
    // The index has a meaning only together with kIndex.
    enum Kind { kNone, kAll, kIndex } kind = kNone;
    int index = 0;
};

// Anything that is neither a number from 0 up nor the text "*" counts as no subscript, so -1, "2"
// and a variable without value are treated like an absent one.
Subscript Classify(const TokenValue* value) {
    Subscript subscript;
    if (value == nullptr) {
        return subscript;
    }
    if (value->GetKind() == kTokenNumVar && value->GetNumber() >= 0) {
        subscript.kind = Subscript::kIndex;
        subscript.index = value->GetNumber();
    } else if (value->GetKind() == kTokenStrVar && *value->GetString() == "*") {
        subscript.kind = Subscript::kAll;
    }
    return subscript;
}

}  // namespace

// ---- Builders ----

std::unique_ptr<ExprTree> ExprTree::MakeNumber(int number) {
    auto node = std::make_unique<ExprTree>(kTokenNumber);
    node->number = number;
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeString(const CStdStr* pooled) {
    auto node = std::make_unique<ExprTree>(kTokenStringLiteral);
    node->text = pooled;
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeVariable(TokenValue* symbol, int outputArg) {
    auto node = std::make_unique<ExprTree>(kTokenVar);
    node->symbol = symbol;
    // Kept on the node rather than on the symbol, so the same variable can be passed by ref in one
    // place and by value in another.
    node->outputArg = outputArg;
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeOperator(int op, ExprTree* left, ExprTree* right) {
    auto node = std::make_unique<ExprTree>(kExprOperator);
    node->op = op;
    node->first = left;
    node->second = right;
    // For a + b * c the leaves have depth 1, the product 2 and the sum 3. A unary operator passes
    // a null right operand to DepthOf.
    node->depth = 1 + std::max(DepthOf(left), DepthOf(right));
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeConditional(ExprTree* condition, ExprTree* first,
                                                    ExprTree* second) {
    auto node = std::make_unique<ExprTree>(kExprConditional);
    // The slots are shifted against the parameter names: the condition takes first, so the two
    // choices go to second and third.
    node->first = condition;
    node->second = first;
    node->third = second;
    node->depth = 1 + std::max({DepthOf(condition), DepthOf(first), DepthOf(second)});
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeControlReference(const CStdStr* name, ExprTree* row,
                                                         ExprTree* column) {
    auto node = std::make_unique<ExprTree>(kTokenIdentifier);
    node->text = name;
    node->first = row;
    node->second = column;
    node->depth = 1 + std::max(DepthOf(row), DepthOf(column));
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeCall(TokenValue* function, ExprTree* argument) {
    auto node = std::make_unique<ExprTree>(kTokenFnct);
    node->symbol = function;
    // May be null for a call without arguments; evaluateCall tests for that.
    node->first = argument;
    node->depth = 1 + DepthOf(argument);
    return node;
}

std::unique_ptr<ExprTree> ExprTree::MakeList(ExprTree* firstArgument) {
    auto node = std::make_unique<ExprTree>(kExprList);
    node->first = firstArgument;
    node->depth = 1 + DepthOf(firstArgument);
    return node;
}

void ExprTree::Append(ExprTree* argument) {
    cgfnode::Append(*this, argument);
}

// ---- Evaluation ----

std::unique_ptr<TokenValue> ExprTree::Evaluate(CGFControl& driver) {
    switch (kind) {
        case kTokenNumber:
            return NewNumber(number);
        case kTokenStringLiteral:
            return NewString(ResolveStringExpr(driver, text));
        case kTokenIdentifier:
            return evaluateControlReference(driver);
        case kTokenVar: {
            auto value = std::make_unique<TokenValue>();
            value->Assign(*symbol);
            // The mark travels with the value, so evaluateCall can tell a ref argument from a
            // plain one after the node has been left.
            value->SetOutputArg(outputArg);
            return value;
        }
        case kExprOperator:
            return evaluateOperator(driver);
        case kExprConditional:
            return evaluateConditional(driver);
        case kExprList:
            return evaluateList(driver);
        case kTokenFnct:
            return evaluateCall(driver);
        default:
            return nullptr;
    }
}

std::unique_ptr<TokenValue> ExprTree::evaluateOperator(CGFControl& driver) {
    // Both operands are evaluated, left before right, before the operator is looked at. There is
    // no short circuit: in 0 && f() the function f still runs.
    std::unique_ptr<TokenValue> left = first != nullptr ? first->Evaluate(driver) : nullptr;
    std::unique_ptr<TokenValue> right = second != nullptr ? second->Evaluate(driver) : nullptr;
    // Kind 0 stands for an operand that gave no value. It matches neither the number nor the text
    // kind, so the null pointer is not dereferenced below.
    const int leftKind = left ? left->GetKind() : 0;
    const int rightKind = right ? right->GetKind() : 0;

    int result = 0;
    // A missing node marks a unary operator. A right operand that exists but gave no value goes on
    // to the type check instead.
    if (second == nullptr) {
        if (leftKind == kTokenNumVar) {
            // Negation is done in 64 bits, because -(-2147483648) does not fit in an int; it wraps
            // back to -2147483648.
            result =
                op == '!' ? (left->GetNumber() == 0 ? 1 : 0) : Wrap(-int64_t{left->GetNumber()});
        } else {
            Log().SetSource(__LINE__, __FILE__, "ExprTree::Evaluate");
            Log().LogMessage(0,
                             "Unary operation <%c> requires a numeric expression. Result of "
                             "current expression is zero.",
                             op == '!' ? '!' : '-');
        }
    } else if (leftKind != rightKind || (leftKind != kTokenNumVar && leftKind != kTokenStrVar)) {
        // 5 == "5" ends here with 0, and so does 5 != "5". Two variables without value have equal
        // kinds but are turned away by the second half of the test.
        LogError(__LINE__, "ExprTree::Evaluate",
                 "Binary operation requires both expressions to be the same type: string or "
                 "numeric. Result of current expression is zero.");
    } else if (leftKind == kTokenNumVar) {
        result = NumberOperation(op, left->GetNumber(), right->GetNumber(), __LINE__);
    } else {
        result = StringOperation(op, *left->GetString(), *right->GetString(), __LINE__);
    }
    return NewNumber(result);
}

std::unique_ptr<TokenValue> ExprTree::evaluateConditional(CGFControl& driver) {
    // The condition and both choices must be present; none of these pointers is tested here.
    std::unique_ptr<TokenValue> condition = first->Evaluate(driver);
    if (!condition) {
        return nullptr;
    }
    // A text is not a true condition, whatever it says: "1" selects the third node.
    const bool holds = condition->GetKind() == kTokenNumVar && condition->GetNumber() != 0;
    ExprTree* chosen = holds ? second : third;
    // Only the chosen side is evaluated, so function calls in the other one do not run.
    return chosen->Evaluate(driver);
}

void ExprTree::evaluateArguments(CGFControl& driver,
                                 std::vector<std::unique_ptr<TokenValue>>& values,
                                 std::vector<TokenValue*>& outputs) {
    for (ExprTree* argument = first; argument != nullptr; argument = argument->next) {
        std::unique_ptr<TokenValue> value = argument->Evaluate(driver);
        // An argument without a value takes no place: if the second of three gives null, the third
        // becomes the second one in values.
        if (!value) {
            continue;
        }
        if (value->GetOutputArg() == 1 && argument->symbol != nullptr &&
            IsValueKind(argument->symbol->GetKind())) {
            // The symbol entry itself is recorded, not the evaluated value, so that evaluateCall
            // can store the function's output in the variable.
            outputs.push_back(argument->symbol);
        }
        values.push_back(std::move(value));
    }
}

// Outside a call a list works like a comma expression: each argument is evaluated for its effects
// and the last value obtained is the result. The collected outputs are dropped.
std::unique_ptr<TokenValue> ExprTree::evaluateList(CGFControl& driver) {
    std::vector<std::unique_ptr<TokenValue>> values;
    std::vector<TokenValue*> outputs;
    evaluateArguments(driver, values, outputs);
    if (values.empty()) {
        return nullptr;
    }
    return std::move(values.back());
}

// Works in four steps: evaluate the arguments, turn them into texts for the handler, run it, then
// copy its outputs into the ref variables. The handler's return code becomes the value of the
// call.
std::unique_ptr<TokenValue> ExprTree::evaluateCall(CGFControl& driver) {
    std::vector<std::unique_ptr<TokenValue>> values;
    std::vector<TokenValue*> outputs;
    if (first != nullptr && first->kind == kExprList) {
        // Called on the list node directly, since Evaluate would give back just one value of the
        // list and lose the rest.
        first->evaluateArguments(driver, values, outputs);
    } else if (first != nullptr) {
        // A single argument that is not wrapped in a list follows the same rules as those in
        // evaluateArguments.
        std::unique_ptr<TokenValue> value = first->Evaluate(driver);
        if (value) {
            if (value->GetOutputArg() == 1 && IsValueKind(value->GetKind()) &&
                first->symbol != nullptr) {
                outputs.push_back(first->symbol);
            }
            values.push_back(std::move(value));
        }
    }

    std::vector<CStdStr> arguments;
    arguments.reserve(values.size());
    // The arguments as the call line lists them, taken only when the line is written (category 2
    // on): the handler may change its own copies.
    const bool traced = Log().IsLoggingOn() && Log().IsCategoryOn(2);
    std::vector<CStdStr> listed;
    for (const std::unique_ptr<TokenValue>& value : values) {
        // Stays empty for a variable without value that is passed without ref; it still takes its
        // place among the arguments.
        CStdStr argument;
        bool secret = false;
        if (value->GetOutputArg() == 1 && IsValueKind(value->GetKind())) {
            // A ref argument is passed as the variable's name, not its content. The handler needs
            // that name as the key under which it stores the output.
            argument = value->GetName();
        } else if (value->GetKind() == kTokenNumVar) {
            argument.Format("%d", value->GetNumber());
        } else if (value->GetKind() == kTokenStrVar) {
            argument = *value->GetString();
            // Asked with the value's own text pointer, so it has to happen before the values are
            // cleared.
            secret = driver.IsSecret(value->GetString());
        }
        if (traced) {
            // Only the listed copy is masked; the handler receives the real text. The copy must be
            // taken before the argument is moved away below.
            listed.push_back(secret ? CStdStr(CGFControl::kSecretShown) : argument);
        }
        arguments.push_back(std::move(argument));
    }
    values.clear();

    std::map<CStdStr, CStdStr> outputMap;
    const ScriptFunction handler = symbol->GetFunction();
    // An entry without a handler gives code 0 and leaves the output map empty, so the ref
    // variables stay as they are.
    const int code = handler != nullptr ? handler(arguments, outputMap) : 0;

    // Set after the call, as the handler may have logged with a source of its own.
    Log().SetSource(__LINE__, __FILE__, "ExprTree::Evaluate");
    if (traced) {
        // NOTE: the secret test is asked once the call has run: the call itself may make an
        // argument secret (a text it puts into a password box).
        CStdStr shown;
        for (size_t i = 0; i < listed.size(); ++i) {
            shown += i > 0 ? ", " : "";
            shown += driver.LogText(listed[i]);
        }
        Log().LogMessage(2, "%s(%s) = %d", symbol->GetName().c_str(), shown.c_str(), code);
    }

    if (!outputMap.empty()) {
        // All or nothing: with two ref arguments and one output, no variable is changed. Passing
        // the same variable by ref twice also counts as two, while the map can hold its name once.
        if (outputs.size() == outputMap.size()) {
            // Each ref variable takes the output stored under its own name.
            for (TokenValue* output : outputs) {
                const auto it = outputMap.find(output->GetName());
                // Equal counts do not ensure equal names; a variable whose name was not stored
                // keeps its value.
                if (it != outputMap.end()) {
                    // The text is pooled because the map dies with this call. An output is stored
                    // as a text even if it consists of digits, so "5" cannot be used in arithmetic
                    // afterwards.
                    output->SetString(driver.PoolString(it->second));
                }
            }
        } else {
            Log().SetSource(__LINE__, __FILE__, "ExprTree::Evaluate");
            Log().LogMessage(0,
                             "The number of output args for CGF Function <%s> is <%d> and number "
                             "of output args expected is <%d>.",
                             symbol->GetName().c_str(), static_cast<int>(outputMap.size()),
                             static_cast<int>(outputs.size()));
        }
    }
    return NewNumber(code);
}

// Turns the name and its subscripts into a reference text beginning with '#', then lets
// ResolveStringExpr fetch the value. The row is evaluated before the column.
std::unique_ptr<TokenValue> ExprTree::evaluateControlReference(CGFControl& driver) {
    Subscript row;
    Subscript column;
    if (first != nullptr) {
        // Classify copies what it needs, so the temporary value may go at the end of this
        // statement.
        row = Classify(first->Evaluate(driver).get());
    }
    if (second != nullptr) {
        column = Classify(second->Evaluate(driver).get());
    }
    const char* name = text->c_str();
    CStdStr reference;
    using S = Subscript;
    DebugLogger& log = Log();
    // Set once ahead of the branches, for whichever of them logs a message.
    log.SetSource(__LINE__, __FILE__, "ExprTree::Evaluate");
    if (row.kind == S::kNone && column.kind == S::kNone) {
        reference.Format("#%s", name);
    } else if (row.kind == S::kNone && column.kind == S::kIndex) {
        // A column alone has no dash: column 2 of List gives "#:2:List".
        reference.Format("#:%d:%s", column.index, name);
    } else if (row.kind == S::kNone) {
        log.LogMessage(0, "%s[][*] is not supported. Result of this expr is an empty string.",
                       name);
    } else if (row.kind == S::kAll && column.kind == S::kIndex) {
        // A column of all rows: List[*][2] gives "#:*-2:List".
        reference.Format("#:*-%d:%s", column.index, name);
    } else if (row.kind == S::kAll && column.kind == S::kAll) {
        log.LogMessage(0, "%s[*][*] is not supported. Result of this expr is an empty string.",
                       name);
    } else if (row.kind == S::kIndex && column.kind == S::kIndex) {
        // A single cell, row before column: List[3][1] gives "#:3-1:List".
        reference.Format("#:%d-%d:%s", row.index, column.index, name);
    } else if (row.kind == S::kIndex && column.kind == S::kAll) {
        // A whole row: List[3][*] gives "#:3-*:List".
        reference.Format("#:%d-*:%s", row.index, name);
    } else if (row.kind == S::kAll) {
        log.LogMessage(0, "%s[*] is not a valid format. Result of this expr is an empty string.",
                       name);
    } else {
        log.LogMessage(0, "%s[%d] is not a valid format. Result of this expr is an empty string.",
                       name, row.index);
    }
    // The unsupported forms leave the reference empty, and ResolveStringExpr turns that into the
    // pooled empty text, so the result is a text value and not null.
    return NewString(ResolveStringExpr(driver, driver.PoolString(reference)));
}

const CStdStr* ExprTree::ResolveStringExpr(CGFControl& driver, const CStdStr* text) {
    if (text == nullptr || text->empty()) {
        return driver.PoolString("");
    }
    // Only a leading '#' makes a reference, and such a text goes to the resolver with any $ or %
    // in it unreplaced. The empty test above makes reading the first character valid.
    if ((*text)[0] == '#') {
        const CGFControl::ReferenceResolver& resolver = driver.GetReferenceResolver();
        if (!resolver) {
            Log().SetSource(__LINE__, __FILE__, "ExprTree::ResolveStringExpr");
            Log().LogMessage(0,
                             "%s does not have a valid control name. Empty string is its result.",
                             text->c_str());
            return driver.PoolString("");
        }
        // The resolver's answer is taken as it is; a '#', $ or % in it is not resolved again.
        return driver.PoolString(resolver(*text));
    }
    // Most texts hold neither kind of reference: they stay the pooled text they are.
    if (text->find('$') == CStdStr::npos && text->find('%') == CStdStr::npos) {
        // The caller's own pointer is returned, so the text passed in must already be pooled.
        return text;
    }
    // System variables go first, so a language key that comes in with a variable's value is still
    // replaced. Text brought in by a language key is not searched for system variables again here.
    return driver.PoolString(NlsFile::Resolve(SystemPath::ResolveVariables(*text)));
}
