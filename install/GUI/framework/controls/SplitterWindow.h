// SplitterWindow: two panes side by side (a vertical split) or one above the other (a horizontal
// split), mirrored for right-to-left languages.
//
// The splitter is mirrored while the current language reads right to left (IsRtlLanguage) and its
// split mode is vertical: its first pane is then shown on the right. SplitVertically hands the
// toolkit the two windows in swapped order, so the first window given shows on the right; the
// pane accessors give the panes as they were given: GetFirstPane the first, GetSecondPane the
// second. A horizontal split is never mirrored. The sash position is passed on as it is (the
// factory mirrors a template's sash).
//
// Destroying the splitter removes its own registry entry and those of its two panes, and destroys
// the panes.
//
// GUI thread only.
#pragma once

#include <wx/splitter.h>

class SplitterWindow : public wxSplitterWindow {
  public:
    SplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                   long style, const wxString& name = "splitterWindow");
    ~SplitterWindow() override;

    // A shown and enabled splitter with a child that takes the focus takes it.
    bool AcceptsFocus() const override;
    // Splits with window1 as the first pane and window2 as the second (see above).
    bool SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition = 0) override;

    // The first pane. A mirrored splitter holds it as the toolkit's second window; without one,
    // fallBack gives the toolkit's first window instead of null.
    wxWindow* GetFirstPane(bool fallBack = false) const;
    // The second pane: the toolkit's first window of a mirrored splitter, else its second.
    wxWindow* GetSecondPane() const;
    // The pane that a script's place names: first, the first pane, which is also the only window
    // of a splitter that is not split; else the second pane, none while the splitter is not split.
    wxWindow* GetPane(bool first) const;

    // Whether the splitter is mirrored now (see above).
    bool IsMirrored() const;

    // Takes the window out of its pane, hidden: a split splitter keeps its other pane as its
    // only window, one that is not split is left without a window. Nothing for a window that is
    // no pane of the splitter.
    void RemovePane(wxWindow* window);
};
