// ScriptExtension: the application's hooks into the script control: its own commands of the
// line-based script form, the resolution of the references in script arguments, and the blocks
// that line-based sections are parsed into. The uninstaller implements it; the script control
// only uses it.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "framework/scripts/ScriptBlock.h"
#include "framework/scripts/ScriptFile.h"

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
    // A block for the whole section (start index -1) with the application's reboot flag,
    // variables and component map, or null to let the script control make a plain one (which
    // is what an extension that gives no blocks of its own answers).
    virtual std::unique_ptr<ScriptBlock> CreateBlock(const ScriptSection& /*section*/) {
        return nullptr;
    }
};
