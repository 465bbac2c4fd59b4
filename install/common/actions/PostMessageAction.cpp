/*
 * The constructor reduces the fields to a mode, a title and a text, and postMessage() acts on the
 * mode alone, showing the box before it writes the log line.
 */
#include "actions/PostMessageAction.h"

#include <ostream>

#include "actions/ActionEffect.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"

namespace {

constexpr size_t kFieldCount = 3;

}  // namespace

PostMessageAction::PostMessageAction(std::vector<CStdStr>& fields) {
    // Makes all three fields readable on a short line; an empty mode word matches nothing and
    // leaves mode_ at kInvalid.
    fields.resize(kFieldCount);
    const char* const words[] = {"DISPLAY", "LOG", "DISPLAYLOG"};
    // The mode indexes words, so both must keep the same order: "log" matches words[1] and gives
    // kLog.
    for (int mode = kDisplay; mode <= kDisplayLog; ++mode) {
        if (CompareIgnoreCase(fields[0].c_str(), words[mode]) == 0) {
            mode_ = static_cast<Mode>(mode);
        }
    }
    if (mode_ == kInvalid) {
        GetDebugLog() << "PostMessageAction::ctor: Invalid operation: " << fields[0] << std::endl;
    }
    title_ = fields[1];
    text_ = fields[2];
    fields.clear();
}

bool PostMessageAction::postMessage() {
    if (mode_ == kInvalid) {
        return false;
    }
    const bool display = mode_ == kDisplay || mode_ == kDisplayLog;
    // Checked before any output, so DISPLAYLOG without a sink does not log its text either.
    if (GuiTransfer == nullptr && display) {
        GetDebugLog() << "PostMessageAction::postMessage: GuiTransfer is NULL and there is a "
                         "message to be displayed."
                      << std::endl;
        return false;
    }
    if (display) {
        GuiTransfer->ShowMessage(title_, text_);
    }
    if (mode_ == kLog || mode_ == kDisplayLog) {
        GetDebugLog() << "[" << GetTimeString("%X") << "]" << title_ << ": " << text_ << std::endl;
    }
    return true;
}

void PostMessageAction::DescribeEffect(ActionEffect& effect) const {
    effect.Number(mode_).Data(title_).Data(text_);
}
