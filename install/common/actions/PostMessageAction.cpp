#include "actions/PostMessageAction.h"

#include <ostream>

#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"

namespace {

constexpr size_t kFieldCount = 3;

}  // namespace

PostMessageAction::PostMessageAction(std::vector<CStdStr>& fields) {
    fields.resize(kFieldCount);
    const char* const words[] = {"DISPLAY", "LOG", "DISPLAYLOG"};
    for (int mode = kDisplay; mode <= kDisplayLog; ++mode) {
        if (CompareIgnoreCase(fields[0].c_str(), words[mode]) == 0) {
            mode_ = mode;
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

bool PostMessageAction::IsEqual(const Action& other) const {
    const auto* that = SameKind<PostMessageAction>(other);
    return that != nullptr && CompareIgnoreCase(title_.c_str(), that->title_.c_str()) == 0 &&
           CompareIgnoreCase(text_.c_str(), that->text_.c_str()) == 0 && mode_ == that->mode_;
}
