// The application window functions of CGF scripts (group ScriptAppFncts): ending the program and
// deciding which window is shown where, with the window history that a captured WindowChange
// fills and GoBack empties.
//
// A window is named as registered (WindowRegistry, ignoring case); "MainFrame" (any case) names
// the application's top window in WindowShow and WindowEnable. A target is a window's name, or a
// splitter's name, ".", and a pane word ("left" or "top" the first pane, "right" or "bottom" the
// second). None of the functions writes an output.
//
// GUI thread only.
#pragma once

#include "core/CStdStr.h"
#include "functions/FunctionCall.h"

namespace scriptfunctions {

// Shows the window (registered under the name, else made under the top window from the template
// of that name in "ROOT") in the target: in a window's place (that window hides, and the window
// takes its outer size as client size, its parent, and shows, keeping its own position), or in a
// splitter's pane (the window there before hides). With capture, the window that was in the pane
// before is appended to the application's window history as "<its name>,<target>". Nothing for a
// missing window, target or splitter, or another pane word (ScriptControl::ChangeWindow).
void ShowWindowIn(const CStdStr& window, const CStdStr& target, bool capture);

// ([prompt [, reboot]]): raises the reboot flag when the second argument is "reboot", else lowers
// it (what actions scheduled for the next start stays scheduled), then asks the application to
// close, the user first confirming when the first argument is "prompt". 0.
int ExitApp(FunctionCall& call);
// (window, "true") shows, or with another word hides, the window (WindowShow); enables or
// disables it (WindowEnable). An empty name gives kEmptyArgument; so does a name that finds no
// window, logged as an invalid window, with no other effect.
int WindowShow(FunctionCall& call);
int WindowEnable(FunctionCall& call);
// (window, target [, "capture"]): ShowWindowIn; kEmptyArgument for an empty window or target.
int WindowChange(FunctionCall& call);
// (): shows the window of the history's last entry in its place again and drops the entry
// ("Problem with stored windows." for an entry with an empty half). 0, also for an empty history.
int GoBack(FunctionCall& call);
// (menu): pops up the menu of a DropdownMenu; any other name is logged and gives
// kInvalidParameter.
int ShowContextMenu(FunctionCall& call);

}  // namespace scriptfunctions
