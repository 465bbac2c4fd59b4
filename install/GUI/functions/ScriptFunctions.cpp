/*
 * Copies table entries into a script function map and lists the registrars in calling order.
 */
#include "functions/ScriptFunctions.h"

#include "functions/ScriptAppFncts.h"
#include "functions/ScriptEngineFncts.h"
#include "functions/ScriptFncts.h"

namespace scriptfunctions {

void InsertFunctions(ScriptFunctionMap& functions, std::span<const FunctionEntry> entries) {
    for (const FunctionEntry& entry : entries) {
        // Assigning through operator[] instead would let a later duplicate replace the first
        // handler.
        functions.insert({entry.spec->name, entry.handler});
    }
}

}  // namespace scriptfunctions

std::vector<ScriptRegistrar> ScriptFunctionRegistrars() {
    return {RegisterScriptEngineFncts, RegisterScriptFncts, RegisterScriptAppFncts};
}
