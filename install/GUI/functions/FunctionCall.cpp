/*
 * Checks and reads the arguments of one script call, and writes its outputs into the caller's map
 * under the names received as arguments.
 */
#include "functions/FunctionCall.h"

#include <cstdlib>

#include "framework/controls/PasswordText.h"

namespace scriptfunctions {

namespace {

// What a log line shows for the text of a password box.
constexpr char kPasswordShown[] = "****";

}  // namespace

bool FunctionCall::HasValidCount(int line) {
    // Two arguments give the mask 1 << 2 = 4, so the call passes when bit 2 of counts is set.
    if ((spec_.counts & Exactly(static_cast<unsigned>(args_.size()))) != 0) {
        return true;
    }
    Log(kLogError, LogFormat(spec_.countText, line));
    return false;
}

const CStdStr& FunctionCall::Arg(size_t position) const {
    // Static, because the returned reference must stay valid after the function ends.
    static const CStdStr kNone;
    return position < args_.size() ? args_[position] : kNone;
}

int FunctionCall::Number(size_t position) const {
    return std::atoi(Arg(position).c_str());
}

void FunctionCall::PadTo(size_t count) {
    if (args_.size() < count) {
        args_.resize(count);
    }
}

void FunctionCall::Store(size_t position, const CStdStr& value) {
    outArgs_[Arg(position)] = value;
}

void FunctionCall::Store(size_t position, int value) {
    CStdStr text;
    text.Format("%d", value);
    Store(position, text);
}

const char* FunctionCall::Shown(const CStdStr& text) {
    return IsPasswordBoxText(text) ? kPasswordShown : text.c_str();
}

}  // namespace scriptfunctions
