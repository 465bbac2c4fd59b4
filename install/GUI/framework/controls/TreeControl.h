// TreeControl: the component tree of windows driven by CGF scripts (CheckTree's node model).
//
// Selection: a node's selection (or the collapse of a node) shows the window that the selected
// node's window string names ("Page2;mainSplitter.right": the window before the first ";", in the
// place after it) through the ShowWindowIn hook, then queues a selection-changed event with the
// tree's id on the parent window; the toolkit's own selection events never reach the parent.
// Keyboard: Space clicks the selected node's check box (OnStateClick); other keys navigate as the
// toolkit does.
//
// The hook shows a window by name in a place (the script functions' ShowWindowIn); the
// application sets it, tests set their own. Without one nothing is shown.
//
// The toolkit knows the class by the name "TreeControl". GUI thread only.
#pragma once

#include <functional>

#include "core/CStdStr.h"
#include "framework/controls/CheckTree.h"

class TreeControl : public CheckTree {
  public:
    // Shows the window of the name in the target: another window's place, or "splitter.pane".
    using ShowWindowHook = std::function<void(const CStdStr& window, const CStdStr& target)>;

    TreeControl(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                const wxSize& size, long style);

    // Sets the hook of every tree control; an empty one removes it.
    static void SetShowWindowHook(ShowWindowHook hook);
    // Removes the hook (part of the library's reset for tests).
    static void ResetForTests();

  private:
    void onSelectionChanging(wxTreeEvent& event);
    void onSelectionChanged(wxTreeEvent& event);
    void onTreeKeyDown(wxTreeEvent& event);

    wxDECLARE_ABSTRACT_CLASS(TreeControl);
};
