/*
 * Implements the script functions that test, move and resize windows, count a control's items,
 * show messages and run sections, and ties them and the functions of the other included function
 * headers to their script names. Each script function has a FunctionSpec with its name and
 * accepted argument counts, and a body that takes a FunctionCall, reads its arguments, may store
 * an output or log a line, and returns a result code for the script. Handler joins spec and body,
 * kFunctions lists the pairs, and RegisterScriptFncts puts them into the caller's map. The bodies
 * read arguments by fixed index without checking the count, so a spec and its body have to change
 * together.
 */
#include "functions/ScriptFncts.h"

#include <wx/window.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/base/MessageDialog.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ControlValues.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/windows/ChildWindow.h"
#include "functions/ControlFunctions.h"
#include "functions/PrinterFunctions.h"
#include "functions/SystemFunctions.h"
#include "functions/TreeFunctions.h"
#include "platform/AsciiText.h"

namespace {

using namespace scriptfunctions;

// Appears as the first field of each log line of these functions, ahead of the function name; the
// tests compare it literally.
constexpr char kGroup[] = "ScriptFncts.cpp";

// ---- The group's functions, in registration order ----

constexpr FunctionSpec kRunProgram{kGroup, "RunProgram", Between(1, 5) | Exactly(7),
                                   kCountIncorrect};
constexpr FunctionSpec kIsProcessActive{kGroup, "IsProcessActive", Between(1, 2), kCountIncorrect};
constexpr FunctionSpec kIsServiceRunning{kGroup, "IsServiceRunning", Exactly(1), kCountIncorrect};
// An empty string still counts as an argument, so this count does not keep IsWindowShown("") out;
// the body has its own check for that.
constexpr FunctionSpec kIsWindowShown{kGroup, "IsWindowShown", Exactly(1), kCountIncorrect};
constexpr FunctionSpec kCheckMutex{kGroup, "CheckMutex", Exactly(2), kCountIncorrect};
constexpr FunctionSpec kReadEnv{kGroup, "ReadEnv", Exactly(2), kCountIncorrect};
constexpr FunctionSpec kGetDefaultPrt{kGroup, "GetDefaultPrt", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kGetModelItem{kGroup, "GetModelItem", Exactly(3), kCountInvalidError};
constexpr FunctionSpec kIsAdmin{kGroup, "IsAdmin", kNoArgument, kCountInvalidError};
constexpr FunctionSpec kIsDeviceConnected{kGroup, "IsDeviceConnected", Exactly(1),
                                          kCountInvalidError};
constexpr FunctionSpec kIsDriverInstalled{kGroup, "IsDriverInstalled", Exactly(2),
                                          kCountInvalidError};
constexpr FunctionSpec kIsModelInstalled{kGroup, "IsModelInstalled", Exactly(1),
                                         kCountInvalidError};
constexpr FunctionSpec kIsSharedNameValid{kGroup, "IsSharedNameValid", Exactly(1),
                                          kCountInvalidError};
constexpr FunctionSpec kPrintTestPage{kGroup, "PrintTestPage", Between(1, 2), kCountInvalid};
constexpr FunctionSpec kSetDefaultPrt{kGroup, "SetDefaultPrt", Exactly(1), kCountInvalidError};
constexpr FunctionSpec kSetPrinterPort{kGroup, "SetPrinterPort", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kSharePrinter{kGroup, "SharePrinter", Exactly(2), kCountInvalidError};
constexpr FunctionSpec kValidateComputer{kGroup, "ValidateComputer", Exactly(3),
                                         kCountInvalidError};
// The last value is the result for a wrong number of arguments: RunSection("Main.Other", "b")
// gives 1, the same as kFailure.
constexpr FunctionSpec kRunSection{kGroup, "RunSection", Exactly(1), kCountIncorrect, kFailure};
// Both ends of the range are accepted: three arguments show the message, and a fourth receives the
// button pressed. The body reads Arg(2) unconditionally, so the minimum cannot drop below three
// without changing it.
constexpr FunctionSpec kShowMessage{kGroup, "ShowMessage", Between(3, 4), kCountInvalid};
constexpr FunctionSpec kCtrlSetData{kGroup, "CtrlSetData", Between(2, 3), kCountInvalid};
constexpr FunctionSpec kCtrlRefresh{kGroup, "CtrlRefresh", Exactly(1), kCountInvalid};
constexpr FunctionSpec kCtrlClear{kGroup, "CtrlClear", Exactly(1), kCountInvalid};
constexpr FunctionSpec kCtrlSetValue{kGroup, "CtrlSetValue", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlSetCaption{kGroup, "CtrlSetCaption", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlSetStyle{kGroup, "CtrlSetStyle", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlSetFocus{kGroup, "CtrlSetFocus", Exactly(1), kCountInvalid};
constexpr FunctionSpec kCtrlGetSelectedItem{kGroup, "CtrlGetSelectedItem", Exactly(2),
                                            kCountInvalid};
// Output arguments count too: the control's name and the variable that receives the count make
// two.
constexpr FunctionSpec kCtrlGetSize{kGroup, "CtrlGetSize", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlSetMaxSize{kGroup, "CtrlSetMaxSize", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlRemoveItem{kGroup, "CtrlRemoveItem", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlAddItem{kGroup, "CtrlAddItem", Between(2, 4), kCountInvalid};
constexpr FunctionSpec kCtrlUpdateItem{kGroup, "CtrlUpdateItem", Exactly(3), kCountInvalid};
// Two rows of kFunctions share this spec, so a change here reaches both.
constexpr FunctionSpec kCtrlGetItemImageState{kGroup, "CtrlGetItemImageState", Exactly(3),
                                              kCountInvalid};
constexpr FunctionSpec kCtrlSave{kGroup, "CtrlSave", Exactly(2), kCountInvalid};
constexpr FunctionSpec kCtrlLoad{kGroup, "CtrlLoad", Exactly(2), kCountInvalid};
constexpr FunctionSpec kIsFNHWActive{kGroup, "IsFNHWActive", kNoArgument, kCountInvalid};
constexpr FunctionSpec kKillFNHW{kGroup, "KillFNHW", kNoArgument, kCountInvalid};
constexpr FunctionSpec kTreeAddItem{kGroup, "TreeAddItem", Exactly(4), kCountInvalid};
constexpr FunctionSpec kTreeDeleteItem{kGroup, "TreeDeleteItem", Exactly(2), kCountInvalid};
constexpr FunctionSpec kTreeSetItemText{kGroup, "TreeSetItemText", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeGetItemText{kGroup, "TreeGetItemText", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeSetItemWindow{kGroup, "TreeSetItemWindow", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeGetItemWindow{kGroup, "TreeGetItemWindow", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeSetItemAttrib{kGroup, "TreeSetItemAttrib", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeGetItemAttrib{kGroup, "TreeGetItemAttrib", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeSetItemDep{kGroup, "TreeSetItemDep", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeEnableItem{kGroup, "TreeEnableItem", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeExpandItem{kGroup, "TreeExpandItem", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeCheckItem{kGroup, "TreeCheckItem", Between(3, 5), kCountInvalid};
constexpr FunctionSpec kTreeSelectItem{kGroup, "TreeSelectItem", Exactly(2), kCountInvalid};
constexpr FunctionSpec kTreeHideItem{kGroup, "TreeHideItem", Between(2, 3), kCountInvalid};
constexpr FunctionSpec kTreeReparentItem{kGroup, "TreeReparentItem", Between(4, 6), kCountInvalid};
constexpr FunctionSpec kTreeToggleItems{kGroup, "TreeToggleItems", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeGetItemByName{kGroup, "TreeGetItemByName", Exactly(3), kCountInvalid};
constexpr FunctionSpec kTreeGetSelectedItem{kGroup, "TreeGetSelectedItem", Exactly(2),
                                            kCountInvalid};
constexpr FunctionSpec kTreeIsItemChecked{kGroup, "TreeIsItemChecked", Exactly(3), kCountInvalid};
// The name and two numbers. The numbers arrive as script values and are converted by Number in the
// body, so text such as "abc" passes the count check and is read as 0.
constexpr FunctionSpec kWindowResize{kGroup, "WindowResize", Exactly(3), kCountInvalid};
constexpr FunctionSpec kWindowMove{kGroup, "WindowMove", Exactly(3), kCountInvalid};

// ---- Shared steps ----

// The window or control of the name; null, logged as an invalid window (category 0), when no
// window bears it.
wxWindow* FindWindowOrLog(const FunctionCall& call, const CStdStr& name) {
    // The lookup ignores case: "btn" finds the control registered as "Btn". An empty name gets no
    // special treatment here and ends as a window that is not found.
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (window == nullptr) {
        // The name goes in as an argument of the format and not as part of it, so a name holding
        // %s or %d is logged as written.
        call.Log(kLogError, "Invalid Control/Window '%s' Passed", name);
    }
    // Callers have to test for null before they use the window; the line is already logged by
    // then, so they only return kInvalidParameter.
    return window;
}

// a - b - c without overflow, held within the range of int.
int ClampedDifference(int a, int b, int c) {
    // Widening a first makes both subtractions 64-bit, where three int values cannot overflow.
    // With a = 400, b = 100 and c = INT_MIN the difference is 2147483948, which the next step
    // holds at 2147483647.
    const int64_t difference = int64_t{a} - b - c;
    // The template argument is spelled out because the difference and the int limits have
    // different types, from which std::clamp could not deduce one.
    return static_cast<int>(std::clamp<int64_t>(difference, INT_MIN, INT_MAX));
}

// The message-box style of ShowMessage's style word (ignoring case).
struct MessageStyle {
    // Compared without regard to case, so "yesno" and "YESNO" both select the first row.
    const char* word;
    // Toolkit flags for MessageDialog. The Error row names only an icon and no button; its box
    // still comes up with an OK button.
    long flags;
};
constexpr MessageStyle kMessageStyles[] = {
    {"YesNo", wxYES_NO | wxCENTRE},
    {"Error", wxICON_EXCLAMATION},
    {"OkCancel", wxOK | wxCANCEL | wxCENTRE},
};
// Pins the combined values by row, so the build stops if a row moves or a flag changes: wxYES_NO
// is 10 and wxCENTRE 1, giving 11; wxOK 4, wxCANCEL 16 and wxCENTRE 1 give 21.
static_assert(kMessageStyles[0].flags == 11 && kMessageStyles[1].flags == 256 &&
              kMessageStyles[2].flags == 21);
// Any other word: an OK button, centred.
constexpr long kDefaultMessageStyle = wxOK | wxCENTRE;
static_assert(kDefaultMessageStyle == 5);
// The word that logs the text instead of showing a box.
constexpr char kLogMessageStyle[] = "Log";

// Takes the first row whose word matches. An empty or unknown word is no error and gets the
// default style. "Log" has no row either, which is why ShowMessage has to test for it before
// coming here.
long MessageStyleOf(const CStdStr& word) {
    const auto* style = std::find_if(
        std::begin(kMessageStyles), std::end(kMessageStyles),
        [&](const MessageStyle& s) { return platform::EqualIgnoringCase(word, s.word); });
    return style != std::end(kMessageStyles) ? style->flags : kDefaultMessageStyle;
}

// ---- The work of each function ----

int IsWindowShown(FunctionCall& call) {
    const CStdStr& name = call.Arg(0);
    // Tested before the lookup so that a script can tell a forgotten name, 87, from a window that
    // is missing or hidden, 1.
    if (name.empty()) {
        call.Log(kLogError, kRequiredEmpty);
        return kInvalidParameter;
    }
    const wxWindow* window = WindowRegistry::FindWindow(name);
    // IsShown reports the window's own state and does not ask whether its parents are shown, so a
    // shown control on a hidden page still gives kSuccess.
    if (window != nullptr && window->IsShown()) {
        return kSuccess;
    }
    // A missing window and a hidden one share this line and result. It is logged as information
    // because "not shown" is a normal answer, and so it is not written when only errors are
    // logged.
    call.Log(kLogInfo, "Window '%s' is not shown", name);
    return kFailure;
}

// The section runs to its end inside this call, so the caller's next statement can already use the
// variables it set. Sections that run themselves are stopped by the limit in ScriptDriver, not
// here.
int RunSection(FunctionCall& call) {
    // The running section's statements stay; what the section did is not looked at.
    ScriptControl::parseSection(call.Arg(0), true);
    // A section that does not exist, or whose run was cut short at the limit, gives 0 as well.
    return kSuccess;
}

// Either logs the text or shows it in a box, depending on the third argument. The result is
// kSuccess whichever button was pressed; the button reaches the script only through the fourth
// argument.
int ShowMessage(FunctionCall& call) {
    const CStdStr& style = call.Arg(2);
    // Leaves before the store below, so a fourth argument passed with Log keeps its old value.
    if (platform::EqualIgnoringCase(style, kLogMessageStyle)) {
        // The text passes through "%s" so that its own percent signs, as in "50% done %s", stay as
        // they are. The error category gets it written even when information lines are off.
        call.Log(kLogError, "%s", call.Arg(0));
        return kSuccess;
    }
    // The script waits here until the box is answered. The answer is a toolkit button id: 5100 for
    // OK, 5101 for Cancel, 5103 for Yes and 5104 for No.
    const int answer =
        MessageDialog(nullptr, call.Arg(0), call.Arg(1), MessageStyleOf(style)).ShowModal();
    // With three arguments there is no variable at index 3 to store into, and the answer is
    // dropped.
    if (call.Count() == 4) {
        call.Store(3, answer);
    }
    return kSuccess;
}

// An unknown control is stored as 0 with result kSuccess and no log line, so a script cannot tell
// it from an empty list.
int CtrlGetSize(FunctionCall& call) {
    call.Store(1, GetControlItemCount(call.Arg(0)));
    return kSuccess;
}

// Two different effects behind one name: a ChildWindow gets a new virtual size, while other
// windows really change their size.
int WindowResize(FunctionCall& call) {
    wxWindow* window = FindWindowOrLog(call, call.Arg(0));
    if (window == nullptr) {
        return kInvalidParameter;
    }
    // The page case has to come first and return, as a ChildWindow is a wxWindow too and would
    // otherwise be resized by the call below.
    if (auto* page = dynamic_cast<ChildWindow*>(window); page != nullptr) {
        // A page's scrollable area; the page itself keeps its size.
        page->SetVirtualSize(call.Number(1), call.Number(2));
        return kSuccess;
    }
    // The position stays; a width or height of -1 keeps that one too.
    window->SetSize(-1, -1, call.Number(1), call.Number(2), wxSIZE_USE_EXISTING);
    return kSuccess;
}

// Places the window in its parent's coordinates. For right-to-left languages the script's x is
// taken as the distance from the right edge, so one script serves both directions; y is the same
// in both.
int WindowMove(FunctionCall& call) {
    wxWindow* window = FindWindowOrLog(call, call.Arg(0));
    if (window == nullptr) {
        return kInvalidParameter;
    }
    int x = call.Number(1);
    // Asked at each call, so a change of language takes effect with the next move.
    if (IsRtlLanguage(NlsFile::GetLanguage())) {
        // Mirrored in the parent's client area; without a width of the parent, at -width.
        const wxWindow* parent = window->GetParent();
        // Stays 0 for a top-level window, which has no parent, and also for a parent whose client
        // area has no width yet.
        const int parentWidth = parent != nullptr ? parent->GetClientSize().x : 0;
        // With a parent 400 wide, a window 100 wide and x = 10, the result is 400 - 100 - 10 =
        // 290. Without a parent width, x stands in for it and cancels out: 10 - 200 - 10 = -200
        // for a window 200 wide. The clamp matters because x comes from the script and may be near
        // the limits of int.
        x = ClampedDifference(parentWidth != 0 ? parentWidth : x, window->GetClientSize().x, x);
    }
    // The size stays; an x or y of -1 keeps that one too.
    window->SetSize(x, call.Number(2), -1, -1, wxSIZE_USE_EXISTING);
    return kSuccess;
}

// Each row names its spec twice, as a pointer and as the argument of Handler, and the two have to
// agree, or a script name would be tied to a handler made for another spec. The table stands below
// the bodies because Handler needs them declared. A new function needs a spec above and a row
// here.
const FunctionEntry kFunctions[] = {
    {&kRunProgram, Handler<kRunProgram, RunProgram>},
    {&kIsProcessActive, Handler<kIsProcessActive, IsProcessActive>},
    {&kIsServiceRunning, Handler<kIsServiceRunning, IsServiceRunning>},
    {&kIsWindowShown, Handler<kIsWindowShown, IsWindowShown>},
    {&kCheckMutex, Handler<kCheckMutex, CheckMutex>},
    {&kReadEnv, Handler<kReadEnv, ReadEnv>},
    {&kGetDefaultPrt, Handler<kGetDefaultPrt, GetDefaultPrt>},
    {&kGetModelItem, Handler<kGetModelItem, GetModelItem>},
    {&kIsAdmin, Handler<kIsAdmin, IsAdmin>},
    {&kIsDeviceConnected, Handler<kIsDeviceConnected, IsDeviceConnected>},
    {&kIsDriverInstalled, Handler<kIsDriverInstalled, IsDriverInstalled>},
    {&kIsModelInstalled, Handler<kIsModelInstalled, IsModelInstalled>},
    {&kIsSharedNameValid, Handler<kIsSharedNameValid, IsSharedNameValid>},
    {&kPrintTestPage, Handler<kPrintTestPage, PrintTestPage>},
    {&kSetDefaultPrt, Handler<kSetDefaultPrt, SetDefaultPrt>},
    {&kSetPrinterPort, Handler<kSetPrinterPort, SetPrinterPort>},
    {&kSharePrinter, Handler<kSharePrinter, SharePrinter>},
    {&kValidateComputer, Handler<kValidateComputer, ValidateComputer>},
    {&kRunSection, Handler<kRunSection, RunSection>},
    {&kShowMessage, Handler<kShowMessage, ShowMessage>},
    {&kCtrlSetData, Handler<kCtrlSetData, CtrlSetData>},
    {&kCtrlRefresh, Handler<kCtrlRefresh, CtrlRefresh>},
    {&kCtrlClear, Handler<kCtrlClear, CtrlClear>},
    {&kCtrlSetValue, Handler<kCtrlSetValue, CtrlSetValue>},
    {&kCtrlSetCaption, Handler<kCtrlSetCaption, CtrlSetCaption>},
    {&kCtrlSetStyle, Handler<kCtrlSetStyle, CtrlSetStyle>},
    {&kCtrlSetFocus, Handler<kCtrlSetFocus, CtrlSetFocus>},
    {&kCtrlGetSelectedItem, Handler<kCtrlGetSelectedItem, CtrlGetSelectedItem>},
    {&kCtrlGetSize, Handler<kCtrlGetSize, CtrlGetSize>},
    {&kCtrlSetMaxSize, Handler<kCtrlSetMaxSize, CtrlSetMaxSize>},
    {&kCtrlRemoveItem, Handler<kCtrlRemoveItem, CtrlRemoveItem>},
    {&kCtrlAddItem, Handler<kCtrlAddItem, CtrlAddItem>},
    {&kCtrlUpdateItem, Handler<kCtrlUpdateItem, CtrlUpdateItem>},
    {&kCtrlGetItemImageState, Handler<kCtrlGetItemImageState, CtrlGetItemImageState>},
    // A second insert of the same name and handler, which finds the name present.
    {&kCtrlGetItemImageState, Handler<kCtrlGetItemImageState, CtrlGetItemImageState>},
    {&kCtrlSave, Handler<kCtrlSave, CtrlSave>},
    {&kCtrlLoad, Handler<kCtrlLoad, CtrlLoad>},
    {&kIsFNHWActive, Handler<kIsFNHWActive, IsFNHWActive>},
    {&kKillFNHW, Handler<kKillFNHW, KillFNHW>},
    {&kTreeAddItem, Handler<kTreeAddItem, TreeAddItem>},
    {&kTreeDeleteItem, Handler<kTreeDeleteItem, TreeDeleteItem>},
    {&kTreeSetItemText, Handler<kTreeSetItemText, TreeSetItemText>},
    {&kTreeGetItemText, Handler<kTreeGetItemText, TreeGetItemText>},
    {&kTreeSetItemWindow, Handler<kTreeSetItemWindow, TreeSetItemWindow>},
    {&kTreeGetItemWindow, Handler<kTreeGetItemWindow, TreeGetItemWindow>},
    {&kTreeSetItemAttrib, Handler<kTreeSetItemAttrib, TreeSetItemAttrib>},
    {&kTreeGetItemAttrib, Handler<kTreeGetItemAttrib, TreeGetItemAttrib>},
    {&kTreeSetItemDep, Handler<kTreeSetItemDep, TreeSetItemDep>},
    {&kTreeEnableItem, Handler<kTreeEnableItem, TreeEnableItem>},
    {&kTreeExpandItem, Handler<kTreeExpandItem, TreeExpandItem>},
    {&kTreeCheckItem, Handler<kTreeCheckItem, TreeCheckItem>},
    {&kTreeSelectItem, Handler<kTreeSelectItem, TreeSelectItem>},
    {&kTreeHideItem, Handler<kTreeHideItem, TreeHideItem>},
    {&kTreeReparentItem, Handler<kTreeReparentItem, TreeReparentItem>},
    {&kTreeToggleItems, Handler<kTreeToggleItems, TreeToggleItems>},
    {&kTreeGetItemByName, Handler<kTreeGetItemByName, TreeGetItemByName>},
    {&kTreeGetSelectedItem, Handler<kTreeGetSelectedItem, TreeGetSelectedItem>},
    {&kTreeIsItemChecked, Handler<kTreeIsItemChecked, TreeIsItemChecked>},
    {&kWindowResize, Handler<kWindowResize, WindowResize>},
    {&kWindowMove, Handler<kWindowMove, WindowMove>},
};

}  // namespace

// Adds to whatever the map already holds, so several groups can share one map.
bool RegisterScriptFncts(ScriptFunctionMap& functions) {
    InsertFunctions(functions, kFunctions);
    // A fixed result: a name that was already present does not turn it into false.
    return true;
}

// A view of the static table, valid for the whole run of the program; nothing is copied. The
// repeated row is part of it, so a caller that collects names meets one of them twice.
std::span<const FunctionEntry> ScriptFnctsTable() {
    return kFunctions;
}
