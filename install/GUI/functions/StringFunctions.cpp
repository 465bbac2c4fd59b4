#include "functions/StringFunctions.h"

#include <string_view>

#include "core/StringFormat.h"
#include "framework/scripts/ScriptControl.h"
#include "functions/ScriptFileFunctions.h"

namespace scriptfunctions {

namespace {

// The text of the argument through the script's references; a plain text as it is.
CStdStr Resolved(const CStdStr& text) {
    CStdStr resolved = text;
    ScriptControl::ResolveScriptString(text, resolved);
    return resolved;
}

// Stores the result as the program's variable named by the argument at the position.
int StoreVariable(const FunctionCall& call, size_t position, const CStdStr& result) {
    ScriptHost* host = HostOrLog(call);
    if (host == nullptr) {
        return kFailure;
    }
    host->GetVariables()[call.Arg(position)] = result;
    return kSuccess;
}

enum class Side { kLeft, kRight };

int SplitAtSeparator(const FunctionCall& call, Side side) {
    const CStdStr text = Resolved(call.Arg(0));
    const size_t found = text.find(call.Arg(1));
    CStdStr result = text;
    if (found != CStdStr::npos) {
        // After the separator's first character: a longer separator leaves the rest of itself in
        // front, and an empty one takes the first character away.
        result = side == Side::kLeft ? text.substr(0, found)
                                     : (found < text.size() ? text.substr(found + 1) : CStdStr());
    }
    return StoreVariable(call, 2, result);
}

}  // namespace

int StrFormat(FunctionCall& call) {
    const std::string_view format = call.Arg(0);
    const size_t outputPosition = call.Count() - 1;
    if (outputPosition == 1) {
        call.Store(outputPosition, CStdStr(format));
        return kSuccess;
    }
    CStdStr result;
    // Piece i runs to just before the (i + 2)th "%"; the first "%" does not cut.
    size_t start = 0;
    size_t cut = format.find('%');
    for (size_t value = 1; value < outputPosition && start < format.size(); ++value) {
        cut = cut == std::string_view::npos ? cut : format.find('%', cut + 1);
        const std::string_view piece = format.substr(start, cut - start);
        result += FormatWithString(piece, call.Arg(value));
        start = cut == std::string_view::npos ? format.size() : cut;
    }
    call.Store(outputPosition, result);
    return kSuccess;
}

int StrToUpper(FunctionCall& call) {
    CStdStr text = Resolved(call.Arg(0));
    return StoreVariable(call, 1, text.MakeUpper());
}

int StrToLower(FunctionCall& call) {
    CStdStr text = Resolved(call.Arg(0));
    return StoreVariable(call, 1, text.MakeLower());
}

int StrLeft(FunctionCall& call) {
    return SplitAtSeparator(call, Side::kLeft);
}

int StrRight(FunctionCall& call) {
    return SplitAtSeparator(call, Side::kRight);
}

}  // namespace scriptfunctions
