/*
 * Translates between the panes as callers name them, first and second, and the toolkit's two
 * windows. SplitVertically swaps the windows on the way in for a right-to-left language and the
 * pane accessors swap them back on the way out. The mirroring is worked out from language and
 * split mode at each call and not stored, so the accessors follow a change of language.
 */
#include "framework/controls/SplitterWindow.h"

#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "framework/controls/FocusHandler.h"
#include "framework/controls/WindowRegistry.h"

SplitterWindow::SplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style, const wxString& name)
    : wxSplitterWindow(parent, id, position, size, style, name) {}

SplitterWindow::~SplitterWindow() {
    WindowRegistry::Unregister(GetId());
    // Read before the members are cleared, because the accessors would give null afterwards.
    wxWindow* const panes[] = {GetFirstPane(), GetSecondPane()};
    // The toolkit's part must not reach the panes while they go.
    m_windowOne = nullptr;
    m_windowTwo = nullptr;
    for (wxWindow* pane : panes) {
        if (pane != nullptr) {
            WindowRegistry::Unregister(pane->GetId());
            pane->Destroy();
        }
    }
    RemoveFocusHandlers(*this);
}

bool SplitterWindow::IsMirrored() const {
    return GetSplitMode() == wxSPLIT_VERTICAL && IsRtlLanguage(NlsFile::GetLanguage());
}

bool SplitterWindow::AcceptsFocus() const {
    return AcceptsFocusThroughChildren(*this);
}

bool SplitterWindow::SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition) {
    // The mode decides the mirroring: it is vertical from here on.
    const bool mirrored = IsRtlLanguage(NlsFile::GetLanguage());
    return mirrored ? wxSplitterWindow::SplitVertically(window2, window1, sashPosition)
                    : wxSplitterWindow::SplitVertically(window1, window2, sashPosition);
}

void SplitterWindow::RemovePane(wxWindow* window) {
    if (window == nullptr || (window != m_windowOne && window != m_windowTwo)) {
        return;
    }
    // Unsplit hides the window and, when it was the toolkit's first, moves the other one up into
    // its place.
    if (IsSplit()) {
        Unsplit(window);
        return;
    }
    // The toolkit has no call that empties a splitter holding one window.
    m_windowOne = nullptr;
    window->Hide();
}

wxWindow* SplitterWindow::GetFirstPane(bool fallBack) const {
    if (!IsMirrored()) {
        return GetWindow1();
    }
    wxWindow* second = GetWindow2();
    return second == nullptr && fallBack ? GetWindow1() : second;
}

wxWindow* SplitterWindow::GetSecondPane() const {
    return IsMirrored() ? GetWindow1() : GetWindow2();
}

wxWindow* SplitterWindow::GetPane(bool first) const {
    if (first) {
        return GetFirstPane(true);
    }
    // The split is tested because a mirrored splitter with one window would give that window as
    // its second pane too.
    return IsSplit() ? GetSecondPane() : nullptr;
}
