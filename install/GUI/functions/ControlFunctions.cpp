#include "functions/ControlFunctions.h"

#include "framework/scripts/Control.h"
#include "framework/scripts/ControlValues.h"
#include "platform/AsciiText.h"

namespace scriptfunctions {

namespace {

// The refill word that asks for a refill at once: "false", in any case. A missing word reads as
// the empty text, so it asks for none.
bool RefillAtOnce(const FunctionCall& call, size_t position) {
    return platform::EqualIgnoringCase(call.Arg(position), "false");
}

}  // namespace

int CtrlSetData(FunctionCall& call) {
    Control::SetCtrlData(call.Arg(0), call.Arg(1), RefillAtOnce(call, 2));
    return kSuccess;
}

int CtrlRefresh(FunctionCall& call) {
    Control::RefreshCtrl(call.Arg(0));
    return kSuccess;
}

int CtrlClear(FunctionCall& call) {
    Control::ClearCtrl(call.Arg(0));
    return kSuccess;
}

int CtrlSetValue(FunctionCall& call) {
    Control::SetCtrlValue(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int CtrlSetCaption(FunctionCall& call) {
    Control::SetCtrlCaption(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int CtrlSetStyle(FunctionCall& call) {
    Control::SetCtrlStyle(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int CtrlSetFocus(FunctionCall& call) {
    Control::SetCtrlFocus(call.Arg(0));
    return kSuccess;
}

int CtrlGetSelectedItem(FunctionCall& call) {
    call.Store(1, Control::GetCtrlSelectedItem(call.Arg(0)));
    return kSuccess;
}

int CtrlSetMaxSize(FunctionCall& call) {
    SetControlMaxSize(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int CtrlRemoveItem(FunctionCall& call) {
    Control::RemoveCtrlItem(call.Arg(0), call.Arg(1), true);
    return kSuccess;
}

int CtrlAddItem(FunctionCall& call) {
    // The fourth argument is taken and not used.
    Control::AddCtrlItem(call.Arg(0), call.Arg(1), RefillAtOnce(call, 2));
    return kSuccess;
}

int CtrlUpdateItem(FunctionCall& call) {
    Control::UpdateCtrlItem(call.Arg(0), call.Arg(1), call.Arg(2));
    return kSuccess;
}

int CtrlGetItemImageState(FunctionCall& call) {
    call.Store(2, Control::GetCtrlItemImageState(call.Arg(0), call.Arg(1)));
    return kSuccess;
}

int CtrlSave(FunctionCall& call) {
    // What went wrong is the operation's to log; the script goes on.
    Control::SaveCtrl(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int CtrlLoad(FunctionCall& call) {
    // A file that cannot be read is logged by the operation; the script goes on.
    Control::LoadCtrl(call.Arg(0), call.Arg(1));
    return kSuccess;
}

int IsFNHWActive(FunctionCall& /*call*/) {
    return Control::IsFNHWActive() ? kSuccess : kFailure;
}

int KillFNHW(FunctionCall& /*call*/) {
    Control::KillFNHW();
    return kSuccess;
}

}  // namespace scriptfunctions
