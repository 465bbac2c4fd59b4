/*
 * Turns the text of a script section into tokens and runs it with a generated parser, keeping the
 * symbols, pooled strings and tree nodes that the run needs. Initialize fills the symbol and
 * keyword tables, which Scan then reads to classify words, so it has to come before Parse. Parse
 * joins the lines, lets the parser pull tokens through NextToken, and frees the nodes registered
 * meanwhile. A script function may call Parse again during a run, so scan text, position and fault
 * are saved and put back around each run, while symbols, pools and the loop counter are shared.
 */
#include "cgf/CGFControl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>
#include <optional>
#include <utility>

#include "CGFParser.hh"
#include "cgf/ParserTrace.h"
#include "core/DebugLogger.h"
#include "platform/AsciiText.h"

namespace {

const char kRuler[] = "=======================================";

// A named number that enterConstants puts into the symbol table; several names may share a value,
// as NULL and SUCCESS do.
struct NumberConstant {
    const char* name;
    int value;
};

// The message-box button codes are those that the message functions report; there is no 5102.
const NumberConstant kNumberConstants[] = {
    {"NULL", 0},
    {"SUCCESS", 0},
    {"FAILURE", 1},
    {"ID_YES", 5103},
    {"ID_NO", 5104},
    {"ID_CANCEL", 5101},
    {"ID_OK", 5100},
    {"IMAGE_STATE_OFF", 0},
    {"IMAGE_STATE_ON", 1},
    {"IMAGE_STATE_DISABLE_OFF", 2},
    {"IMAGE_STATE_DISABLE_ON", 3},
};

struct Keyword {
    const char* text;
    int token;
};

// The texts are in lower case and scanKeyword compares without regard to case. The order of the
// rows does not matter, because the longest match wins there.
const Keyword kKeywords[] = {
    {"if", kTokenIf},   {"else", kTokenElse}, {"while", kTokenWhile}, {"return", kTokenReturn},
    {"ref", kTokenRef}, {"<=", kTokenLe},     {">=", kTokenGe},       {"==", kTokenEq},
    {"!=", kTokenNe},   {"===", kTokenCsEq},  {"!==", kTokenCsNe},    {"&&", kTokenAndOp},
    {"||", kTokenOrOp},
};

// Compares plain ASCII ranges, so the result does not depend on the locale, and a byte above 127
// is no letter whether char is signed or not.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

DebugLogger& Log() {
    return GetDebugLogger();
}

}  // namespace

// The registrars are only stored here; they are called by the first Initialize, so a new driver
// knows no script function.
CGFControl::CGFControl(std::vector<ScriptRegistrar> registrars)
    : debugStream_(&std::cerr), registrars_(std::move(registrars)) {}

// Members free the nodes, the entries, the pool and the tables.
CGFControl::~CGFControl() = default;

// With a limit of 3, the first three calls count up to 3 and return true, and the fourth returns
// false. Without a limit nothing is counted, but a chain that is ending still stops the loop.
bool CGFControl::TakeLoopTurn() {
    if (endingSections_) {
        return false;
    }
    if (loopTurnLimit_ <= 0) {
        return true;
    }
    if (loopTurns_ >= loopTurnLimit_) {
        return false;
    }
    ++loopTurns_;
    return true;
}

void CGFControl::SetDebugStream(std::ostream* stream) {
    // Null selects standard error again, so the pointer is never null when Parse dereferences it.
    debugStream_ = stream != nullptr ? stream : &std::cerr;
}

// ---- ScriptDriver ----

bool CGFControl::SetControlNames(const std::vector<CStdStr>& names) {
    // The first list that is not empty wins for the driver's lifetime; an empty list leaves the
    // way open for a later call.
    if (!controlNames_.empty()) {
        return true;
    }
    for (const CStdStr& name : names) {
        controlNames_.push_back(name);
        // The set folds names that differ in case into one key, while the vector keeps each as it
        // was passed.
        controlKeys_.insert(SymbolKey(name));
    }
    return true;
}

bool CGFControl::Initialize(const std::map<CStdStr, CStdStr>& variables) {
    ClearVariables();
    for (const auto& [name, value] : variables) {
        // The functions entered by an earlier call keep their names, as on the first call, where
        // they are entered after the variables.
        const TokenValue* existing = FindSymbol(name);
        if (existing != nullptr && existing->GetKind() == kTokenFnct) {
            continue;
        }
        AddStringVar(name, value);
    }
    // Must follow the variables, since the later entry replaces the earlier one: a passed variable
    // named SUCCESS ends up as the number 0.
    enterConstants();
    // The function entries survive ClearVariables, so entering them once is enough, and the
    // registrars are not called again.
    if (!functionsEntered_) {
        enterFunctions();
        functionsEntered_ = true;
    }
    if (keywords_.empty()) {
        fillKeywords();
    }
    return true;
}

std::optional<ScriptDriver::ParseFault> CGFControl::Parse(const std::vector<CStdStr>& lines,
                                                          bool keep) {
    // The mark is taken and reset before either refusal below, so it applies to this call alone
    // and cannot leak into a section run from inside this one.
    const bool startsChain = std::exchange(startsChain_, false);
    // Both early returns come before any state is saved or the depth is raised, so they have
    // nothing to restore.
    if (endingSections_) {
        return std::nullopt;
    }
    if (parseDepth_ >= kMaxSectionRuns) {
        Log().SetSource(__LINE__, __FILE__, "CGFControl::Parse");
        Log().LogMessage(0, "%s", kSectionRunsTooDeep);
        // From here TakeLoopTurn returns false and further parses return at once, until the
        // chain's first parse has finished and clears the flag.
        endingSections_ = true;
        return std::nullopt;
    }
    // A section parsed from inside a running one must leave that one's nodes, input and fault
    // intact.
    const size_t expressionMark = expressions_.size();
    // Nodes are appended in order of creation, so whatever lies behind these two marks at the end
    // belongs to this parse.
    const size_t statementMark = statements_.size();
    CStdStr outerText = std::move(scanText_);
    const size_t outerPosition = scanPos_;
    std::optional<Fault> outerFault = std::move(fault_);
    fault_.reset();
    const int outerChainStart = chainStart_;
    // Holds the depth before this parse is counted. A chain started from inside the outermost
    // section gets 1, and the outermost section itself keeps running when that chain ends.
    if (startsChain) {
        chainStart_ = parseDepth_;
    }

    // Only the outermost parse resets the counter, so nested sections draw on the same loop
    // allowance and cannot renew it by calling each other.
    if (parseDepth_++ == 0) {
        loopTurns_ = 0;
    }
    scan_begin(lines);
    {
        // Declared before the parser so that it is destroyed after it; the parser writes to the
        // stream that the trace supplies.
        std::optional<ParserTrace> trace;
        yy::CGFParser parser(*this);
        if (debugLevel_ != 0) {
            trace.emplace(*debugStream_);
            parser.set_debug_stream(trace->Stream());
        }
        parser.set_debug_level(debugLevel_);
        parser.parse();
        if (trace) {
            trace->Finish();
        }
    }

    // The depth is back at the chain's starting value only when the chain's first parse ends. With
    // a start of 1, leaving depth 3 gives 2 and keeps the flag, and leaving depth 2 gives 1 and
    // clears it.
    if (--parseDepth_ == chainStart_) {
        endingSections_ = false;
    }
    chainStart_ = outerChainStart;
    // Cutting the vectors back destroys just the nodes behind the marks; the nodes of an outer
    // section that is still running stay at their addresses.
    expressions_.resize(expressionMark);
    statements_.resize(statementMark);
    std::optional<ParseFault> result;
    // Has to be evaluated before the outer fault is moved back into the same member.
    if (fault_) {
        // The line whose text holds the position; a fault at the end belongs to the last line.
        result = ParseFault{0, fault_->message};
        size_t start = 0;
        // Converts a position in the joined text into a line index from 0. For the lines "x = 5;"
        // and "y = ;" a fault at position 10 is past the 6 characters of the first, so the index
        // is 1. Empty lines are stepped over, and with no lines at all the index stays 0.
        while (result->line + 1 < lines.size() &&
               fault_->position >= start + lines[result->line].size()) {
            start += lines[result->line].size();
            ++result->line;
        }
    }
    scanText_ = std::move(outerText);
    scanPos_ = outerPosition;
    fault_ = std::move(outerFault);
    return result;
}

void CGFControl::enterConstants() {
    // "TRUE" and "FALSE" are texts, so they are never true as conditions.
    AddStringVar("TRUE", "TRUE");
    AddStringVar("FALSE", "FALSE");
    AddStringVar("EMPTY", "");
    for (const NumberConstant& constant : kNumberConstants) {
        AddConstant(constant.name, constant.value);
    }
}

// All registrars fill one local map first, and the symbol table is touched only afterwards. A null
// registrar is skipped.
void CGFControl::enterFunctions() {
    ScriptFunctionMap functions;
    for (ScriptRegistrar registrar : registrars_) {
        if (registrar != nullptr) {
            registrar(functions);
        }
    }
    for (const auto& [name, handler] : functions) {
        AddFunction(name, handler);
    }
}

void CGFControl::fillKeywords() {
    for (const Keyword& keyword : kKeywords) {
        keywords_.emplace(keyword.text, keyword.token);
    }
}

// ---- Symbol table ----

CStdStr CGFControl::SymbolKey(std::string_view name) {
    return CStdStr(platform::AsciiUpper(name));
}

// The raw pointer is taken before ownership moves into the table. A replaced entry goes to the
// retired list instead of being freed, because a token already scanned may still point at it.
TokenValue* CGFControl::enter(std::unique_ptr<TokenValue> entry) {
    TokenValue* raw = entry.get();
    std::unique_ptr<TokenValue>& slot = symbols_[SymbolKey(entry->GetName())];
    if (slot) {
        retired_.push_back(std::move(slot));
    }
    slot = std::move(entry);
    return raw;
}

// The entry holds a pointer into the pool, so the caller's value may go away after the call.
TokenValue* CGFControl::AddStringVar(const CStdStr& name, const CStdStr& value) {
    auto entry = std::make_unique<TokenValue>(name);
    entry->SetString(PoolString(value));
    return enter(std::move(entry));
}

TokenValue* CGFControl::AddConstant(const CStdStr& name, int value) {
    auto entry = std::make_unique<TokenValue>(name);
    entry->SetNumber(value);
    return enter(std::move(entry));
}

TokenValue* CGFControl::AddFunction(const CStdStr& name, ScriptFunction handler) {
    auto entry = std::make_unique<TokenValue>(name);
    entry->SetFunction(handler);
    return enter(std::move(entry));
}

TokenValue* CGFControl::AddVariable(const CStdStr& name) {
    auto entry = std::make_unique<TokenValue>(name);
    entry->SetNoValue();
    return enter(std::move(entry));
}

TokenValue* CGFControl::FindSymbol(const CStdStr& name) const {
    const auto it = symbols_.find(SymbolKey(name));
    return it == symbols_.end() ? nullptr : it->second.get();
}

// The constants from enterConstants have these kinds too, so they also go, and Initialize enters
// them again.
void CGFControl::ClearVariables() {
    for (auto it = symbols_.begin(); it != symbols_.end();) {
        const int kind = it->second->GetKind();
        if (kind == kTokenVar || kind == kTokenNumVar || kind == kTokenStrVar) {
            // The kind was read beforehand because this move leaves the table's pointer null; the
            // emptied slot is then erased.
            retired_.push_back(std::move(it->second));
            it = symbols_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- String pool ----

const CStdStr* CGFControl::PoolString(std::string_view text) {
    // Looks up by view, so a copy is made only for a new text. The set may rehash as it grows, but
    // its elements keep their addresses, which the returned pointers rely on.
    auto it = pool_.find(text);
    if (it == pool_.end()) {
        it = pool_.emplace(text).first;
    }
    return &*it;
}

// A text pooled both ways has two addresses, and that difference is what IsSecret tests.
const CStdStr* CGFControl::PoolSecretString(std::string_view text) {
    auto it = secretPool_.find(text);
    if (it == secretPool_.end()) {
        it = secretPool_.emplace(text).first;
    }
    return &*it;
}

bool CGFControl::IsSecret(const CStdStr* pooled) const {
    if (pooled == nullptr) {
        return false;
    }
    const auto it = secretPool_.find(std::string_view(*pooled));
    // Compares addresses, not contents: a plain pooled copy with the same characters as a secret
    // is not reported as one.
    return it != secretPool_.end() && &*it == pooled;
}

// ---- Scanner ----

void CGFControl::scan_begin(const std::vector<CStdStr>& lines) {
    // Parse has moved the outer text out of this member, which leaves its content unspecified, so
    // it must be cleared before lines are appended.
    scanText_.clear();
    for (const CStdStr& line : lines) {
        scanText_ += line;
    }
    // Runs before the first token is read, so the dump shows the variables as the section finds
    // them.
    showTokenValues(0);
    Log().LogMessage(128, "CGF Commands to be parsed: ");
    Log().LogMessage(128, "        %s", scanText_.c_str());
    Log().LogMessage(128, "Size> %d", scanText_.GetLength());
    Log().LogMessage(128, "%s", kRuler);
    scanPos_ = 0;
}

int CGFControl::NextToken(ScanValue& value) {
    if (scanPos_ >= scanText_.size()) {
        return kTokenEnd;
    }
    return Scan(value);
}

// The first fault wins, so a syntax error that follows from input cut short does not hide the
// scanner's own message.
void CGFControl::recordFault(size_t position, const CStdStr& message) {
    if (!fault_) {
        fault_ = Fault{position, message};
    }
}

int CGFControl::endInput(int line, const char* message) {
    // The position must be recorded before the jump to the end; otherwise the fault would be
    // placed on the last line instead of where the literal or comment opens.
    recordFault(scanPos_, message);
    scanPos_ = scanText_.size();
    Log().SetSource(line, __FILE__, "CGFControl::Scan");
    Log().LogMessage(0, "%s", message);
    return kTokenEnd;
}

// Tries the token kinds in a fixed order, each step leaving the position alone when it returns -1.
// Keywords come before words, or "if" would be entered as a variable.
int CGFControl::Scan(ScanValue& value) {
    const std::string_view text = scanText_;
    const size_t length = text.size();

    // Blanks and comments.
    for (;;) {
        if (scanPos_ >= length) {
            return kTokenEnd;
        }
        // Only the blank is skipped; a tab falls through to the end and becomes a token of its
        // own.
        if (text[scanPos_] == ' ') {
            ++scanPos_;
            continue;
        }
        if (text[scanPos_] == '/' && length - scanPos_ >= 2 && text[scanPos_ + 1] == '*') {
            const size_t close = text.find("*/", scanPos_ + 2);
            if (close == std::string_view::npos) {
                return endInput(__LINE__, "C-like comment was not closed.");
            }
            scanPos_ = close + 2;
            continue;
        }
        break;
    }

    int token = scanKeyword();
    if (token < 0) {
        token = scanNumber(value);
    }
    if (token < 0) {
        token = scanStringLiteral(value);
    }
    if (token < 0) {
        token = scanWord(value);
    }
    // The end token is 0 and counts as a result here, so an unclosed literal ends the scan and is
    // not tried as another kind.
    if (token >= 0) {
        return token;
    }

    // Any other byte is a token of its own, its code read unsigned.
    const char c = text[scanPos_++];
    Log().LogMessage(128, "    Single Token - Value= <%c>", c);
    return static_cast<unsigned char>(c);
}

// Compares the rest of the text with every keyword and keeps the longest match. In "!== 1" both
// "!=" and "!==" fit, and the second wins with length 3.
int CGFControl::scanKeyword() {
    const std::string_view rest = std::string_view(scanText_).substr(scanPos_);
    size_t bestLength = 0;
    int bestToken = -1;
    for (const auto& [keyword, token] : keywords_) {
        const size_t n = keyword.size();
        // A keyword needs a following character that is no letter or digit.
        if (n >= rest.size() || !platform::EqualIgnoringCase(rest.substr(0, n), keyword) ||
            IsLetter(rest[n]) || IsDigit(rest[n])) {
            continue;
        }
        if (n > bestLength) {
            bestLength = n;
            bestToken = token;
        }
    }
    if (bestToken < 0) {
        return -1;
    }
    const CStdStr written(rest.substr(0, bestLength));
    scanPos_ += bestLength;
    Log().LogMessage(128, "    Const Token - Id = <%d> Name= <%s>", bestToken, written.c_str());
    return bestToken;
}

int CGFControl::scanNumber(ScanValue& value) {
    const std::string_view rest = std::string_view(scanText_).substr(scanPos_);
    // The first character exists, because Scan calls the steps only while the position is inside
    // the text.
    if (!IsDigit(rest[0])) {
        return -1;
    }
    // The prefix alone makes a number hexadecimal: "0x" without digits reads as 0, and "0x1F" goes
    // from 0 to 1 to 31.
    const bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    const int base = hex ? 16 : 10;
    size_t taken = hex ? 2 : 1;
    int64_t number = hex ? 0 : rest[0] - '0';
    while (taken < rest.size()) {
        const int digit =
            hex ? platform::HexDigit(rest[taken]) : (IsDigit(rest[taken]) ? rest[taken] - '0' : -1);
        if (digit < 0) {
            break;
        }
        // Clamping at each digit keeps the product far inside 64 bits however long the number is;
        // once at the maximum, further digits leave it there but are still consumed.
        number = std::min<int64_t>(number * base + digit, INT_MAX);
        ++taken;
    }
    scanPos_ += taken;
    value.number = static_cast<int>(number);
    Log().LogMessage(128, "    Number Token - Id = <%d> Value <%d>", kTokenNumber, value.number);
    return kTokenNumber;
}

int CGFControl::scanStringLiteral(ScanValue& value) {
    const std::string_view text = scanText_;
    if (text[scanPos_] != '"') {
        return -1;
    }
    const char kUnclosed[] = "Double quotes not found to match an open double quotes";
    // A quote closes the literal unless a backslash stands before it that has no backslash
    // before it in turn.
    size_t close = scanPos_ + 1;
    for (;;) {
        close = text.find('"', close);
        if (close == std::string_view::npos) {
            return endInput(__LINE__, kUnclosed);
        }
        // Looking two characters back stays inside the text: if the previous character is a
        // backslash, it is not the opening quote, so the opening quote or a later character stands
        // before it.
        const bool escaped = text[close - 1] == '\\' && text[close - 2] != '\\';
        if (!escaped) {
            break;
        }
        ++close;
    }
    const std::string_view body = text.substr(scanPos_ + 1, close - scanPos_ - 1);
    CStdStr literal;
    literal.reserve(body.size());
    // The escape removal works on the body without its quotes, so a\"b gives a"b and a\nb gives
    // anb.
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\') {
            ++i;  // the backslash drops itself; one ending the body is dropped alone
            if (i == body.size()) {
                break;
            }
        }
        literal += body[i];
    }
    value.text = PoolString(literal);
    scanPos_ = close + 1;
    Log().LogMessage(128, "    StringLiteral Token - Id= <%d> Value= <%s>", kTokenStringLiteral,
                     literal.c_str());
    return kTokenStringLiteral;
}

// Template element names are checked first, so such a word is an identifier even if a symbol has
// the same name, and no variable is created for it.
int CGFControl::scanWord(ScanValue& value) {
    const std::string_view text = scanText_;
    if (!IsLetter(text[scanPos_])) {
        return -1;
    }
    size_t end = scanPos_ + 1;
    while (end < text.size() && (IsLetter(text[end]) || IsDigit(text[end]) || text[end] == '_')) {
        ++end;
    }
    const CStdStr word(text.substr(scanPos_, end - scanPos_));
    int token;
    if (isControlName(word)) {
        token = kTokenIdentifier;
        value.text = PoolString(word);
    } else {
        TokenValue* symbol = FindSymbol(word);
        // The variable is entered while scanning, before any statement runs, so it stays in the
        // table even if the section then fails to parse.
        if (symbol == nullptr) {
            symbol = AddVariable(word);
        }
        // The token reflects the symbol's kind at the moment of scanning; an assignment in the
        // same section has not run yet.
        token = symbol->GetKind();
        value.symbol = symbol;
    }
    scanPos_ = end;
    Log().LogMessage(128, "    VAR/FNCT/IDENTIFIER Token - Type = <%d> Value= <%s>", token,
                     word.c_str());
    return token;
}

// The test for an empty set saves building an upper-cased key for each word when there are no
// names.
bool CGFControl::isControlName(std::string_view word) const {
    return !controlKeys_.empty() && controlKeys_.count(SymbolKey(word)) != 0;
}

// ---- Tree nodes ----

ExprTree* CGFControl::AddExpression(std::unique_ptr<ExprTree> node) {
    if (!node) {
        return nullptr;
    }
    // The vector may move its elements as it grows, but the nodes themselves stay put, so pointers
    // returned earlier remain good.
    expressions_.push_back(std::move(node));
    return expressions_.back().get();
}

StmtTree* CGFControl::AddStatement(std::unique_ptr<StmtTree> node) {
    if (!node) {
        return nullptr;
    }
    statements_.push_back(std::move(node));
    return statements_.back().get();
}

ExprTree* CGFControl::MakeStringLiteral(std::string_view text) {
    return AddExpression(ExprTree::MakeString(PoolString(text)));
}

void CGFControl::scan_end() {
    expressions_.clear();
    statements_.clear();
}

// ---- Diagnostics ----

void CGFControl::ReportNestingTooDeep() {
    Error(kNestingTooDeep);
}

void CGFControl::Error(const CStdStr& message) {
    // The scan position is behind the token read last, which the fault is found at.
    recordFault(scanPos_ > 0 ? scanPos_ - 1 : 0, message);
    Log().SetSource(__LINE__, __FILE__, "CGFControl::Error");
    Log().LogMessage(0, "%s", message.c_str());
}

void CGFControl::showTokenValues(int selector) {
    DebugLogger& log = Log();
    // Leaves early when the category is off, so that no section start has to walk the whole table
    // for nothing.
    if (!log.IsLoggingOn() || !log.IsCategoryOn(128)) {
        return;
    }
    log.LogMessage(128, "%s", kRuler);
    log.LogMessage(128, "BEGIN: Showing the token values");
    for (const auto& [key, entry] : symbols_) {
        switch (entry->GetKind()) {
            case kTokenNumVar:
                log.LogMessage(128, "Variable Name=<%s> and Value=<%d>", key.c_str(),
                               entry->GetNumber());
                break;
            case kTokenStrVar: {
                const CStdStr* text = entry->GetString();
                // The pool check compares pointers and the second test looks at the content, so a
                // plain copy of a secret can still be masked. A string variable must hold a text
                // here, because the second test dereferences it.
                const char* shown = IsSecret(text) ? kSecretShown : LogText(*text);
                log.LogMessage(128, "Variable Name=<%s> and Value=<%s>", key.c_str(), shown);
                break;
            }
            case kTokenVar:
                log.LogMessage(128, "Variable Name=<%s> and Value=<>", key.c_str());
                break;
            default:
                break;
        }
    }
    log.LogMessage(128, "END: Showing the token values");
    log.LogMessage(128, "%s", kRuler);
}
