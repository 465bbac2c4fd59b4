// ScriptExtension: the application's hooks into the script control: its own commands of the
// line-based script form, and the resolution of the references in script arguments. The
// uninstaller implements it; the script control only uses it.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class ScriptExtension {
  public:
    virtual ~ScriptExtension() = default;

    // Runs the action when it is one of the application's: 0 when it was, and the run of the
    // current lines must stop (the run reports success); 1 when it was and the run goes on with
    // the next line; any other value when it is none of the application's.
    virtual int RunScript(const CStdStr& action, const std::vector<CStdStr>& arguments) = 0;
    // Turns a script argument into its value (references, system variables, language texts);
    // false when a reference cannot be resolved.
    virtual bool ResolveScriptString(const CStdStr& input, CStdStr& output) = 0;
};
