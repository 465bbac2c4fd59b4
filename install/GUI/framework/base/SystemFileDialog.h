// SystemFileDialog: the dialogs that the screen shows for the file and folder dialogs of the
// platform layer (platform::ShowFileDialog), and the presenter that shows them.
//
// The open-file dialog is the toolkit's file dialog, the folder dialog its folder dialog, each
// owned by the window of the call's owner handle while that exists, with the call's title, file
// types and style, over the host's folders; the chosen file or folder is given back as the
// machine's Windows path (FromWxPath).
//
// GUI thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/FileDialogs.h"

// Shows the dialog of the call modally and returns the chosen Windows path, or nothing when the
// user cancelled. On another thread than the GUI thread, and before the toolkit runs, no dialog
// can be shown: nothing, logged.
std::optional<std::string> PresentFileDialog(const platform::FileDialogCall& call);

// Makes PresentFileDialog the platform layer's presenter of file and folder dialogs.
void InstallFileDialogPresenter();
