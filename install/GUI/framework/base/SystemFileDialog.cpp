/*
 * Turns a dialog call of the platform layer into a modal toolkit dialog and hands the chosen path
 * back in Windows form. Both kinds of dialog leave their result in one string, which stays empty
 * unless the user confirmed, so cancelling needs no flag of its own.
 */
#include "framework/base/SystemFileDialog.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/thread.h>

#include "core/DebugLog.h"
#include "framework/base/WxBridge.h"

std::optional<std::string> PresentFileDialog(const platform::FileDialogCall& call) {
    // Comes before any window is looked up or made, since the toolkit's windows need a running
    // application and its main thread.
    if (wxTheApp == nullptr || !wxIsMainThread()) {
        GetDebugLog() << "PresentFileDialog: a dialog can be shown on the GUI thread only: "
                      << call.title << std::endl;
        return std::nullopt;
    }
    wxWindow* owner = WindowOfHandle(call.owner);
    wxString path;
    if (call.kind == platform::FileDialogKind::kFolder) {
        wxDirDialog dialog(owner, ToWxString(call.title), wxString(), call.style);
        if (dialog.ShowModal() == wxID_OK) {
            path = dialog.GetPath();
        }
    } else {
        wxFileDialog dialog(owner, ToWxString(call.title), wxString(), wxString(),
                            ToWxString(call.wildcard), call.style);
        if (dialog.ShowModal() == wxID_OK) {
            path = dialog.GetPath();
        }
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return std::string(FromWxPath(path));
}

void InstallFileDialogPresenter() {
    platform::SetFileDialogPresenter(&PresentFileDialog);
}
