// ScriptActions: the built-in actions of line-based scripts, which ScriptControl::RunScript runs
// for every action line that the application's extension did not take.
//
// The actions form one table in the order the run loop tries them; a name (ignoring case) runs
// the first action of the table with that name. The tree actions stand at their places in the
// table and are handed to the tree controls (LineTreeHooks::RunAction). An action never stops the
// run but Break (and a section run by RunSection that Break stopped); a wrong number of arguments
// makes an action do nothing.
//
// GUI thread only.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class wxWindow;

namespace ScriptActions {

// What the run does after an action.
enum class Outcome {
    kNext,  // goes on with the next line
    kStop,  // ends, and RunScript reports false
};

// One action line to run: the window that runs the script (may be null), the action's name as
// written, and its arguments.
struct ActionCall {
    wxWindow* runner;
    const CStdStr& name;
    const std::vector<CStdStr>& arguments;
};

// Runs the built-in action of the call's name and gives what the run does next; false, with
// outcome untouched, when no built-in action has that name.
bool Run(const ActionCall& call, Outcome& outcome);

}  // namespace ScriptActions
