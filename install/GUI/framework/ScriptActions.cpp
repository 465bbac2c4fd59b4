#include "framework/ScriptActions.h"

#include "framework/LineTreeHooks.h"
#include "framework/ScriptControl.h"
#include "platform/AsciiText.h"

namespace ScriptActions {

namespace {

using Handler = Outcome (*)(const ActionCall& call);

struct Action {
    const char* name;
    Handler run;
};

Outcome Break(const ActionCall&) {
    return Outcome::kStop;
}

// Runs the section named by the argument (keep off) and the lines it collected; a run that Break
// stopped stops this one too.
Outcome RunSection(const ActionCall& call) {
    if (call.arguments.size() != 1) {
        return Outcome::kNext;
    }
    ScriptControl::parseSection(call.arguments[0], false);
    return ScriptControl::RunScript(call.runner) ? Outcome::kNext : Outcome::kStop;
}

// A tree action: the tree controls run it; without them it does nothing.
Outcome TreeAction(const ActionCall& call) {
    if (LineTreeHooks* hooks = LineTreeHooks::Get(); hooks != nullptr) {
        hooks->RunAction(call.runner, call.name, call.arguments);
    }
    return Outcome::kNext;
}

// The actions in the order they are tried.
constexpr Action kActions[] = {
    {"Break", Break},
    // The window and control actions, ExitApp to SetFocus, come here.
    {"AddTreeItem", TreeAction},
    {"ChangeTreeWindow", TreeAction},
    {"SaveTree", TreeAction},
    {"SetTreeItemText", TreeAction},
    {"DeleteTreeItem", TreeAction},
    {"EnableTreeItem", TreeAction},
    {"ExpandTreeItem", TreeAction},
    {"CheckTreeItem", TreeAction},
    {"CheckEntireTree", TreeAction},
    {"SelectTreeItem", TreeAction},
    {"RunSection", RunSection},
    // MoveWindow to RunShell come here.
    {"ToggleTreeItems", TreeAction},
    {"ReparentTreeItem", TreeAction},
    {"HideTreeItem", TreeAction},
    {"SetTreeItemDep", TreeAction},
    // DeleteDir comes here.
    {"SetTreeItemAttrib", TreeAction},
};

}  // namespace

bool Run(const ActionCall& call, Outcome& outcome) {
    for (const Action& action : kActions) {
        if (platform::EqualIgnoringCase(call.name, action.name)) {
            outcome = action.run(call);
            return true;
        }
    }
    return false;
}

}  // namespace ScriptActions
