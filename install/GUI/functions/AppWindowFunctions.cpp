/*
 * Implements the script functions that end the program and that show, enable or exchange its
 * windows; they read their arguments from the FunctionCall and return a status code. WindowChange
 * and GoBack both go through ShowWindowIn to ScriptControl::ChangeWindow. The history they share
 * belongs to the application and works as a stack: a captured change appends an entry, GoBack
 * takes the last one.
 */
#include "functions/AppWindowFunctions.h"

#include <wx/app.h>
#include <wx/window.h>

#include <vector>

#include "core/RebootFlag.h"
#include "core/Tokenizer.h"
#include "framework/controls/DropdownMenu.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/windows/BaseApp.h"
#include "platform/AsciiText.h"

namespace scriptfunctions {

namespace {

// The name that stands for the application's top window.
constexpr char kMainFrame[] = "MainFrame";

bool Is(const CStdStr& text, const char* word) {
    return platform::EqualIgnoringCase(text, word);
}

// Null when there is no application object or it is of another class; the callers test for that.
BaseApp* Application() {
    return dynamic_cast<BaseApp*>(wxApp::GetInstance());
}

wxWindow* TopWindow() {
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

// The window of WindowShow and WindowEnable; null, logged, for an empty name (kEmptyArgument in
// result) and for a name that finds no window.
wxWindow* FindShownWindow(const FunctionCall& call) {
    const CStdStr& name = call.Arg(0);
    if (name.empty()) {
        call.Log(kLogError, kRequiredEmpty);
        return nullptr;
    }
    wxWindow* window = Is(name, kMainFrame) ? TopWindow() : WindowRegistry::FindWindow(name);
    if (window == nullptr) {
        call.Log(kLogError, "Invalid Control/Window '%s' Passed", name);
    }
    return window;
}

// Shows or enables (the second argument "true") or hides or disables the window of the first;
// kEmptyArgument, logged, when there is none.
int SwitchWindow(const FunctionCall& call, bool (wxWindow::*turn)(bool on)) {
    wxWindow* window = FindShownWindow(call);
    if (window == nullptr) {
        return kEmptyArgument;
    }
    (window->*turn)(Is(call.Arg(1), "true"));
    return kSuccess;
}

}  // namespace

void ShowWindowIn(const CStdStr& window, const CStdStr& target, bool capture) {
    ScriptControl::ChangeWindow(TopWindow(), window, target, capture);
}

int ExitApp(FunctionCall& call) {
    // Makes both arguments readable when the script gave fewer: ExitApp() acts as ExitApp("", ""),
    // which lowers the flag and does not ask.
    call.PadTo(2);
    if (Is(call.Arg(1), "reboot")) {
        RebootFlag::Raise();
    } else {
        RebootFlag::Lower();
    }
    // The flag is set by now and is not put back if the user refuses to close.
    if (BaseApp* application = Application(); application != nullptr) {
        application->ExitApp(Is(call.Arg(0), "prompt"));
    }
    return kSuccess;
}

int WindowShow(FunctionCall& call) {
    return SwitchWindow(call, &wxWindow::Show);
}

int WindowEnable(FunctionCall& call) {
    return SwitchWindow(call, &wxWindow::Enable);
}

int WindowChange(FunctionCall& call) {
    if (call.Arg(0).empty() || call.Arg(1).empty()) {
        call.Log(kLogError, kRequiredEmpty);
        return kEmptyArgument;
    }
    // The count is tested first, so the third argument is read only when it was given.
    ShowWindowIn(call.Arg(0), call.Arg(1), call.Count() == 3 && Is(call.Arg(2), "capture"));
    return kSuccess;
}

int GoBack(FunctionCall& call) {
    BaseApp* application = Application();
    if (application == nullptr || application->GetWindowHistory().empty()) {
        return kSuccess;
    }
    std::vector<CStdStr>& history = application->GetWindowHistory();
    // A copy, since pop_back destroys the element. Dropping the entry before it is checked keeps a
    // malformed one from blocking the entries below it.
    const CStdStr entry = history.back();
    history.pop_back();
    std::vector<CStdStr> parts;
    Tokenizer(entry.c_str(), ',', 0).GetAllTokens(parts);
    if (parts.size() != 2) {
        return kSuccess;
    }
    if (parts[0].empty() || parts[1].empty()) {
        call.Log(kLogError, "Problem with stored windows.");
        return kSuccess;
    }
    // Without capture: otherwise going back would add an entry of its own, and the next GoBack
    // would undo this one.
    ShowWindowIn(parts[0], parts[1], false);
    return kSuccess;
}

int ShowContextMenu(FunctionCall& call) {
    auto* menu = dynamic_cast<DropdownMenu*>(WindowRegistry::FindWindow(call.Arg(0)));
    if (menu == nullptr) {
        call.Log(kLogError, "Invalid control '%s' passed to function", call.Arg(0));
        return kInvalidParameter;
    }
    menu->ShowMenu();
    return kSuccess;
}

}  // namespace scriptfunctions
