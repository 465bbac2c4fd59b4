/*
 * Judges requirement statements straight from their text: the object keeps the raw strings, and
 * the fields are split out anew whenever a method needs them. classifyStatement picks the kind,
 * and both isValid and IsExtReqSatisfied branch on it. isValid checks the form of a statement and
 * then the kind of its successor, changing nothing but the log. IsExtReqSatisfied walks from the
 * front and passes comparisons to evaluateStatTokens, which takes the verdict from compareTokens
 * and records a label or a message. GetMessage and AddLabels only read what those evaluations left
 * behind, so they are of use after them.
 */
#include "script/CifExtReq.h"

#include <cstdlib>
#include <ostream>

#include "core/DebugLog.h"
#include "core/Tokenizer.h"

namespace {

// kUnknown stands for any text outside kOperators, the empty one included.
enum class Operator { kEq, kNe, kLt, kGt, kLte, kGte, kHas, kUnknown };
enum class ValueType { kNum, kVer, kStr, kLst, kUnknown };

struct OperatorName {
    const char* name;
    Operator op;
};

// Names are matched as whole words, so the order of LT and LTE in the table does not matter.
constexpr OperatorName kOperators[] = {
    {"EQ", Operator::kEq},   {"NE", Operator::kNe},   {"LT", Operator::kLt},
    {"GT", Operator::kGt},   {"LTE", Operator::kLte}, {"GTE", Operator::kGte},
    {"HAS", Operator::kHas},
};

// Splits at the delimiter: leading white space of each piece skipped, every piece but the last
// right-trimmed, a delimiter after a backslash kept (the backslash dropped).
std::vector<CStdStr> Split(const CStdStr& text, char delimiter) {
    std::vector<CStdStr> pieces;
    Tokenizer(text.c_str(), delimiter, Tokenizer::kSkipLeadingSpace | Tokenizer::kEscapes)
        .GetAllTokens(pieces);
    return pieces;
}

// The parameter is taken by value and serves as the working copy; the caller's text stays as it
// was.
CStdStr Trimmed(CStdStr text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

Operator ParseOperator(const CStdStr& text) {
    for (const OperatorName& entry : kOperators) {
        if (EqualIgnoreCase(text, entry.name)) {
            return entry.op;
        }
    }
    return Operator::kUnknown;
}

ValueType ParseType(const CStdStr& text) {
    if (EqualIgnoreCase(text, "NUM")) {
        return ValueType::kNum;
    }
    if (EqualIgnoreCase(text, "VER")) {
        return ValueType::kVer;
    }
    if (EqualIgnoreCase(text, "STR")) {
        return ValueType::kStr;
    }
    if (EqualIgnoreCase(text, "LST")) {
        return ValueType::kLst;
    }
    return ValueType::kUnknown;
}

// The decimal number at the start of the text (after white space and an optional sign); 0 when
// there is none.
long Number(const CStdStr& text) {
    // Base 10 is fixed, so "007" is 7 and not octal. Values outside the range of long clamp to
    // LONG_MIN or LONG_MAX.
    return std::strtol(text.c_str(), nullptr, 10);
}

// "5.1.2600" gives {5, 1, 2600}. A piece without leading digits counts as 0, so "1.x" gives {1,
// 0}.
std::vector<long> VersionParts(const CStdStr& text) {
    std::vector<long> parts;
    for (const CStdStr& piece : Split(text, '.')) {
        parts.push_back(Number(piece));
    }
    return parts;
}

// -1, 0 or 1: the parts compare in turn over the shorter length; when they all agree, the longer
// version is the greater one.
int CompareVersions(const std::vector<long>& a, const std::vector<long>& b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // The first differing part decides: for 1.2 against 1.10 the parts 2 and 10 give -1, where
        // a text comparison would give the opposite.
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    // 1.0 against 1.0.0 ends here with -1: missing parts are not taken as zeros.
    return a.size() < b.size() ? -1 : 1;
}

// Every leading and trailing double quote removed.
CStdStr Unquoted(const CStdStr& text) {
    const size_t first = text.find_first_not_of('"');
    // Empty text or nothing but quotes: there is no first character to cut from, and npos must not
    // reach substr.
    if (first == CStdStr::npos) {
        return CStdStr();
    }
    const size_t last = text.find_last_not_of('"');
    // For "ABC" in quotes first is 1 and last is 3, so three characters remain. Quotes inside the
    // text stay.
    return CStdStr(text.substr(first, last - first + 1));
}

// Turns a three-way order (negative, 0, positive) into the verdict of the operator; numbers,
// versions and texts share it. HAS has no order and ends in the default.
bool Ordered(Operator op, int order) {
    switch (op) {
        case Operator::kEq:
            return order == 0;
        case Operator::kNe:
            return order != 0;
        case Operator::kLt:
            return order < 0;
        case Operator::kGt:
            return order > 0;
        case Operator::kLte:
            return order <= 0;
        case Operator::kGte:
            return order >= 0;
        default:
            return false;
    }
}

const char* const kInvalidStatement = "The statement is invalid.";
const char* const kWrongCount = "The statement has a wrong number of parameters.";
const char* const kInvalidOperator =
    "The NON ERROR-statement contains an invalid comparison operator.";
const char* const kInvalidType = "The NON ERROR-statement contains an invalid comparison type.";
const char* const kInvalidErrorType = "The NON ERROR-statement contains an invalid error type.";
const char* const kInvalidSequence = "The statement is not in a valid sequence.";

// The form problem of one statement of the kind given, or null when it is well formed.
const char* FormProblem(const CStdStr& statement, int kind) {
    if (kind == CifExtReq::kInvalid) {
        return kInvalidStatement;
    }
    const std::vector<CStdStr> fields = Split(statement, ',');
    if (kind == CifExtReq::kError) {
        // An unescaped comma in the message makes a second field: "Error:first, second" is
        // rejected, "Error:first\, second" is one field.
        return fields.size() == 1 ? nullptr : kWrongCount;
    }
    if (fields.size() < 2 || fields.size() > 5) {
        return kWrongCount;
    }
    const std::vector<CStdStr> operatorPieces = Split(fields[1], ':');
    // The empty tests stand first because operatorPieces[0] may be read only when there is a
    // piece.
    if (Trimmed(fields[1]).empty() || operatorPieces.empty() ||
        ParseOperator(Trimmed(operatorPieces[0])) == Operator::kUnknown) {
        return kInvalidOperator;
    }
    // Only exactly two pieces name a type. With one or with three and more, compareTokens falls
    // back to text, so there is no type to check.
    if (operatorPieces.size() == 2 &&
        ParseType(Trimmed(operatorPieces[1])) == ValueType::kUnknown) {
        return kInvalidType;
    }
    if (fields.size() > 3 && !fields[3].empty()) {
        const std::vector<CStdStr> messagePieces = Split(fields[3], ':');
        // As with the type, only a message field of exactly two pieces carries an error type;
        // other counts pass unexamined.
        if (messagePieces.size() == 2) {
            const CStdStr errorType = Trimmed(messagePieces[1]);
            if (!EqualIgnoreCase(errorType, "true") && !EqualIgnoreCase(errorType, "false")) {
                return kInvalidErrorType;
            }
        }
    }
    return nullptr;
}

}  // namespace

CifExtReq::CifExtReq(const std::vector<CStdStr>& statements) : statements_(statements) {}

// The keyword test comes before the comma split, so "Error:a,b" is an error statement despite its
// two fields. Form is not checked here: an unknown operator or a sixth field still gets a kind.
int CifExtReq::classifyStatement(const CStdStr& statement) {
    CStdStr text = statement;
    text.TrimLeft();
    const int colon = text.Find(':');
    // The whole text before the first colon must be the keyword: "Errors:a" does not match and,
    // having a single field, becomes kInvalid.
    if (EqualIgnoreCase(colon < 0 ? text : text.Left(colon), "Error")) {
        return kError;
    }
    const std::vector<CStdStr> fields = Split(statement, ',');
    if (fields.size() < 2) {
        return kInvalid;
    }
    // Two or three fields leave no place for a message, and fields[3] below exists only from four
    // on.
    if (fields.size() <= 3) {
        return kAlternative;
    }
    return fields[3].empty() ? kAlternative : kRequirement;
}

bool CifExtReq::isValid() const {
    // The loop does not stop at the first problem, so one call logs every bad statement.
    bool valid = true;
    for (size_t i = 0; i < statements_.size(); ++i) {
        const CStdStr& statement = statements_[i];
        const int kind = classifyStatement(statement);
        const char* problem = FormProblem(statement, kind);
        if (problem == nullptr) {
            // -1 marks the end of the list; it lies outside the kinds 0 to 3.
            const int next =
                i + 1 < statements_.size() ? classifyStatement(statements_[i + 1]) : -1;
            // An error statement closes a group of alternatives, so one right after a requirement
            // or another error has no group. An alternative in turn needs a successor that
            // continues or closes its group. An invalid successor is not blamed on this statement;
            // it is reported in its own turn.
            if (((kind == kError || kind == kRequirement) && next == kError) ||
                (kind == kAlternative && (next == -1 || next == kRequirement))) {
                problem = kInvalidSequence;
            }
        }
        if (problem != nullptr) {
            GetDebugLog() << "CifExtReq::isValid: " << problem << " ## " << statement << " ##"
                          << std::endl;
            valid = false;
        }
    }
    return valid;
}

bool CifExtReq::compareTokens(const std::vector<CStdStr>& tokens) {
    // Stands in for missing tokens; it must live as long as the references below, which may bind
    // to it.
    const CStdStr empty;
    const CStdStr& a = tokens.size() > 0 ? tokens[0] : empty;
    const CStdStr& operatorField = tokens.size() > 1 ? tokens[1] : empty;
    const CStdStr& b = tokens.size() > 2 ? tokens[2] : empty;

    const std::vector<CStdStr> pieces = Split(operatorField, ':');
    const CStdStr operatorName = pieces.empty() ? CStdStr() : Trimmed(pieces[0]);
    const ValueType type = pieces.size() == 2 ? ParseType(Trimmed(pieces[1])) : ValueType::kStr;
    const Operator op = ParseOperator(operatorName);
    if (op == Operator::kUnknown) {
        GetDebugLog() << "CifExtReq::compareTokens: invalid comparison operator " << operatorName
                      << std::endl;
        return false;
    }

    switch (type) {
        case ValueType::kNum: {
            // Empty operands are refused before the conversion, which would read them as 0: "5",
            // NE:NUM, "" is false although 5 differs from 0.
            if (a.empty() || b.empty() || op == Operator::kHas) {
                return false;
            }
            const long x = Number(a);
            const long y = Number(b);
            return Ordered(op, x < y ? -1 : (x > y ? 1 : 0));
        }
        case ValueType::kVer:
            if (a.empty() || b.empty() || op == Operator::kHas) {
                return false;
            }
            return Ordered(op, CompareVersions(VersionParts(a), VersionParts(b)));
        case ValueType::kStr: {
            if (op == Operator::kHas) {
                return false;
            }
            // Only the second operand loses its quotes, so "" written there compares equal to an
            // empty first operand.
            const int order = CompareIgnoreCase(a.c_str(), Unquoted(b).c_str());
            return Ordered(op, order < 0 ? -1 : (order > 0 ? 1 : 0));
        }
        case ValueType::kLst:
            if (op != Operator::kHas) {
                return false;
            }
            for (const CStdStr& item : Split(a, '|')) {
                // Quotes are not removed here, so a quoted "b" does not match the item b.
                if (CompareIgnoreCase(item.c_str(), b.c_str()) == 0) {
                    return true;
                }
            }
            return false;
        case ValueType::kUnknown:
            break;
    }
    return false;
}

int CifExtReq::evaluateStatTokens(const std::vector<CStdStr>& fields) {
    // Five entries exist whatever the caller passes, so indexes 0 to 4 can be read below; further
    // fields are ignored.
    std::vector<CStdStr> trimmed(5);
    for (size_t i = 0; i < trimmed.size() && i < fields.size(); ++i) {
        trimmed[i] = Trimmed(fields[i]);
    }
    if (compareTokens({trimmed[0], trimmed[1], trimmed[2]})) {
        if (!trimmed[4].empty()) {
            labels_.push_back(trimmed[4]);
        }
        return 0;
    }
    // A failing alternative stays silent: no message and no log line, as a later alternative may
    // still hold.
    if (trimmed[3].empty()) {
        return -1;
    }
    int result = -1;
    const std::vector<CStdStr> pieces = Split(trimmed[3], ':');
    const CStdStr message = pieces.empty() ? CStdStr() : Trimmed(pieces[0]);
    if (pieces.size() == 2 && EqualIgnoreCase(Trimmed(pieces[1]), "true")) {
        result = -2;
    }
    // An empty message does not wipe one recorded by an earlier statement.
    if (!message.empty()) {
        message_ = message;
    }
    GetDebugLog() << "CifExtReq::evaluateStatTokens: " << message << std::endl;
    return result;
}

// Walks the list with i on the next statement to judge. A failing requirement or a reached error
// statement ends the walk; a requirement that holds, or an alternative that fails, moves on by
// one; an alternative that holds jumps behind its group.
int CifExtReq::IsExtReqSatisfied() {
    const size_t count = statements_.size();
    size_t i = 0;
    while (i < count) {
        const CStdStr& statement = statements_[i];
        // Getting here means that no alternative of the group before it held, since one that holds
        // skips its error statement.
        if (classifyStatement(statement) == kError) {
            const int colon = statement.Find(':');
            // "Error:Not supported:TRUE" leaves "Not supported" and "TRUE" after the first colon,
            // hence -2.
            const std::vector<CStdStr> pieces =
                Split(colon < 0 ? statement : statement.Mid(colon + 1), ':');
            const CStdStr message = pieces.empty() ? CStdStr() : Trimmed(pieces[0]);
            const int result =
                pieces.size() == 2 && EqualIgnoreCase(Trimmed(pieces[1]), "true") ? -2 : -1;
            if (!message.empty()) {
                message_ = message;
            }
            GetDebugLog() << "CifExtReq::IsExtReqSatisfied: " << message << std::endl;
            return result;
        }
        std::vector<CStdStr> fields = Split(statement, ',');
        // Short statements are padded with empty fields so that fields[3] can be read below.
        fields.resize(5);
        const int result = evaluateStatTokens(fields);
        if (!Trimmed(fields[3]).empty()) {
            // A requirement with message holds on its own.
            if (result != 0) {
                return result;
            }
            ++i;
            continue;
        }
        if (result != 0) {
            ++i;
            continue;
        }
        // The group of alternatives is satisfied: go on behind the error statement closing it.
        size_t closing = i + 1;
        // The skipped alternatives are not evaluated, so their labels are not set even if they
        // would hold.
        while (closing < count && classifyStatement(statements_[closing]) != kError) {
            ++closing;
        }
        if (closing + 1 >= count) {
            return 0;
        }
        // With alternatives at 0 and 1 and the error at 2, a hit at 0 finds closing = 2 and goes
        // on at 3.
        i = closing + 1;
    }
    return 0;
}

// The caller's text is overwritten in either case, so it is empty when the result is false.
bool CifExtReq::GetMessage(CStdStr& message) const {
    message = message_;
    return !message_.empty();
}

bool CifExtReq::AddLabels(std::vector<CStdStr>& labels) const {
    if (labels_.empty()) {
        return false;
    }
    // Labels are appended in the order they were set, duplicates included.
    labels.insert(labels.end(), labels_.begin(), labels_.end());
    return true;
}
