// The script functions of the group ScriptEngineFncts: the install library's ways of looking at
// the system (define functions of the component files, files, registry values, INI files, file
// versions, printer queues).
#pragma once

#include <span>

#include "cgf/ScriptFunction.h"
#include "functions/ScriptFunctions.h"

// Inserts the group's 6 functions in registration order. True.
bool RegisterScriptEngineFncts(ScriptFunctionMap& functions);

// The group's registration table, in order.
std::span<const scriptfunctions::FunctionEntry> ScriptEngineFnctsTable();
