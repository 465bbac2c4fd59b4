// The calling convention of CGF script functions and the map that their registrars fill.
//
// A handler receives one string per argument of the call, in call order (a number as its "%d"
// text, a string as its text, a variable without value as "", a `ref` argument as the variable's
// name as it was first written), and an output map that is empty on entry. Each output is stored
// under the argument string received for the matching `ref` argument. Both parameters belong to
// the call, so a handler may change the arguments in place (filling up optional ones). The result
// is the value of the call expression: 0 success ("SUCCESS"), 1 failure ("FAILURE"), 87 a wrong
// number of arguments or an empty required one, or a code of the function's own.
#pragma once

#include <map>
#include <vector>

#include "core/CStdStr.h"

using ScriptFunction = int (*)(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& outArgs);

// Function name to handler, ordered by byte comparison of the names (names differing only in case
// are different keys). Registrars insert with the map's unique insert, so a name already present
// keeps its first handler.
using ScriptFunctionMap = std::map<CStdStr, ScriptFunction>;

// A registrar: inserts the (name, handler) pairs of one group of script functions; true.
using ScriptRegistrar = bool (*)(ScriptFunctionMap& functions);
