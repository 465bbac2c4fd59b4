/*
 * Searches the program's top-level windows and everything inside them for a password control
 * holding the given text, stopping at the first match.
 */
#include "functions/PasswordText.h"

#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "framework/base/WxBridge.h"

namespace {

bool HoldsPasswordText(const wxWindow& window, const wxString& text) {
    if (const auto* box = dynamic_cast<const wxTextCtrl*>(&window);
        box != nullptr && box->HasFlag(wxTE_PASSWORD) && box->GetValue() == text) {
        return true;
    }
    // Recursion reaches a box at any depth, for instance one on a panel inside a dialog.
    for (const wxWindow* child : window.GetChildren()) {
        if (HoldsPasswordText(*child, text)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsPasswordBoxText(const CStdStr& text) {
    if (text.empty()) {
        return false;
    }
    const wxString shown = ToWxString(text);
    for (const wxWindow* window : wxTopLevelWindows) {
        if (HoldsPasswordText(*window, shown)) {
            return true;
        }
    }
    return false;
}
