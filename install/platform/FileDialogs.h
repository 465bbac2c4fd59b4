// The dialogs in which the user chooses a file to open (GetOpenFileNameA) or a folder.
//
// Windows shows a modal dialog over the computer's folders, owned by a window, with a title; the
// open-file dialog offers the file types of a filter. It gives the full path of the chosen file or
// folder, or nothing when the user cancels (GetOpenFileName returns FALSE with no extended error).
//
// Here every dialog is recorded per machine folder. The answer is the next one that a test queued
// for the machine folder (a Windows path, or a cancel), else that of the presenter that the GUI
// installed (it shows the toolkit's dialog over the machine's folders and gives the chosen path as
// a Windows path), else a cancel, as for a dialog that cannot be shown. The presenter runs on the
// calling thread without any lock held.
//
// All functions may be called from any thread; the presenter decides from which threads it can
// show a dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

enum class FileDialogKind {
    kOpenFile,
    kFolder,
};

// One dialog as it was asked for.
struct FileDialogCall {
    FileDialogKind kind = FileDialogKind::kOpenFile;
    WindowHandle owner = 0;
    std::string title;
    // The file types offered, as the toolkit writes them: "Text files (*.txt)|*.txt|All|*.*".
    // Empty for a folder.
    std::string wildcard;
    // The options of the dialog, handed to the presenter as given.
    long style = 0;
    bool operator==(const FileDialogCall&) const = default;
};

// Shows the dialog and returns the chosen Windows path, or nothing when it was cancelled.
using FileDialogPresenter = std::function<std::optional<std::string>(const FileDialogCall& call)>;

// Records the dialog and answers it (see above).
std::optional<std::string> ShowFileDialog(const FileDialogCall& call);

// Installs the presenter of the dialogs that no queued answer answers; an empty one removes it.
void SetFileDialogPresenter(FileDialogPresenter presenter);

// Queues the answer of a later dialog of this machine folder, after those already queued: the
// path chosen, or nothing for a cancel.
void QueueFileDialogAnswer(std::optional<std::string> path);

// Every dialog asked for on this machine folder since the last reset, in order.
std::vector<FileDialogCall> GetFileDialogCalls();

// Forgets the dialogs, the queued answers and the presenter (part of the layer's reset for
// tests).
void ResetFileDialogsForTests();

}  // namespace platform
