// The script functions of the group ScriptAppFncts: the application's window placement, engine
// runs, install actions run in the program, its own uninstall script, text files, strings and
// timers. They act on windows, so they live above the interpreter.
#pragma once

#include <span>

#include "cgf/ScriptFunction.h"
#include "functions/ScriptFunctions.h"

// Inserts the group's 32 functions in registration order. True.
bool RegisterScriptAppFncts(ScriptFunctionMap& functions);

// The group's registration table, in order.
std::span<const scriptfunctions::FunctionEntry> ScriptAppFnctsTable();
