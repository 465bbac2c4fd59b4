// The script functions of the group ScriptFncts: windows and controls, trees, processes,
// services, mutexes, the environment, printers and models, devices, remote computers and
// message boxes.
#pragma once

#include <span>

#include "cgf/ScriptFunction.h"
#include "functions/ScriptFunctions.h"

// Makes the group's 60 inserts for its 59 functions, in registration order
// (CtrlGetItemImageState is inserted twice in a row; the second insert changes nothing). True.
bool RegisterScriptFncts(ScriptFunctionMap& functions);

// The group's registration table, in order.
std::span<const scriptfunctions::FunctionEntry> ScriptFnctsTable();
