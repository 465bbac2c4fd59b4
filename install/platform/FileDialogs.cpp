/*
 * Records file and folder dialogs and answers them through one shared AnsweredCalls object.
 */
#include "platform/FileDialogs.h"

#include <utility>

#include "platform/AnsweredCalls.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

// Both statics are set up once, on the first use of a dialog function, which also registers the
// reset.
AnsweredCalls<FileDialogCall, std::optional<std::string>>& Dialogs() {
    static AnsweredCalls<FileDialogCall, std::optional<std::string>> dialogs;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetFileDialogsForTests);
    return dialogs;
}

}  // namespace

std::optional<std::string> ShowFileDialog(const FileDialogCall& call) {
    // The fallback is nullopt, so a dialog that nobody answers counts as cancelled.
    return Dialogs().Ask(call, std::nullopt);
}

void SetFileDialogPresenter(FileDialogPresenter presenter) {
    Dialogs().SetPresenter(std::move(presenter));
}

void QueueFileDialogAnswer(std::optional<std::string> path) {
    Dialogs().QueueAnswer(std::move(path));
}

std::vector<FileDialogCall> GetFileDialogCalls() {
    return Dialogs().Calls();
}

void ResetFileDialogsForTests() {
    Dialogs().Reset();
}

}  // namespace platform
