// The script functions on strings: StrFormat (printf-style "%s" filling, output map) and
// StrToUpper, StrToLower, StrLeft, StrRight, which write their result into the program's
// variables (ScriptHost::GetVariables) under the name of their last argument, not into the
// output map. The latter four take their text through ScriptControl::ResolveScriptString, so
// that a script may hand them a reference; a plain text stays as it is.
//
// GUI thread only, like every handler.
#pragma once

#include "functions/FunctionCall.h"

namespace scriptfunctions {

// (format, values..., ref output): the format is cut into pieces at every "%" but the first, and
// piece i is filled with value i by FormatWithString ("%s" with its flags, width and precision
// takes the value, "%%" gives "%", any other conversion stays as written). Pieces without a
// value are dropped, values without a piece ignored; without values the format stays as it is.
// 0.
int StrFormat(FunctionCall& call);
// (text, variable): the text in upper or lower case (the global locale). 0.
int StrToUpper(FunctionCall& call);
int StrToLower(FunctionCall& call);
// (text, separator, variable): the text before the separator's first occurrence, or after that
// occurrence's first character; the whole text when the separator does not occur. 0.
int StrLeft(FunctionCall& call);
int StrRight(FunctionCall& call);

}  // namespace scriptfunctions
