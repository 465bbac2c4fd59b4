// The script function library of CGF scripts: the registrars of its three groups, in the order
// in which the interpreter calls them, and what each group's registration table holds.
//
// Every group is a source file with a table of its functions in registration order; its
// registrar inserts them into the map with the map's unique insert, in that order, and does
// nothing else (it neither reads, clears nor checks the map, and logs nothing). Across the
// groups no two names are equal, even ignoring case.
#pragma once

#include <span>
#include <vector>

#include "cgf/ScriptFunction.h"
#include "functions/FunctionCall.h"

namespace scriptfunctions {

// One insert of a registrar: what the function is, and its handler.
struct FunctionEntry {
    const FunctionSpec* spec;
    ScriptFunction handler;
};

// Inserts each entry under its registered name, in order; a name present keeps its handler.
void InsertFunctions(ScriptFunctionMap& functions, std::span<const FunctionEntry> entries);

// The work of a function, once its count is checked: its result.
using FunctionWork = int (*)(FunctionCall& call);

// The handler of a function: the count check first (a wrong count logs the function's count text
// and gives its wrong-count result, with no other effect), then the work.
template <const FunctionSpec& spec, FunctionWork work>
int Handler(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& outArgs) {
    FunctionCall call(spec, args, outArgs);
    if (!call.HasValidCount()) {
        return call.WrongCount();
    }
    return work(call);
}

}  // namespace scriptfunctions

// RegisterScriptEngineFncts, RegisterScriptFncts and RegisterScriptAppFncts, in this order.
std::vector<ScriptRegistrar> ScriptFunctionRegistrars();
