// Tree: the component tree of windows driven by line-based scripts (CheckTree's node model).
//
// Keyboard: the toolkit's own navigation is off (Tab still moves the focus on). On the release of a
// key, for the selected node: Space clicks its check box (OnStateClick); Left collapses an expanded
// node, or goes to the parent (a top-level node only collapses); Right expands a collapsed node
// with children, or goes to the first child of an expanded one; Up and Down go to the node shown
// before or after it. A right click over a node is swallowed; over empty space it selects again the
// node whose key the window registry holds as the tree's text, and goes on to the window. Selection
// events go to the parent window as the toolkit sends them.
//
// The toolkit knows the class by the name "Tree". GUI thread only.
#pragma once

#include "framework/controls/CheckTree.h"

class Tree : public CheckTree {
  public:
    Tree(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
         const wxSize& size, long style);

  private:
    // The node shown before, respectively after, the node (its parents expanded); invalid when
    // none is.
    wxTreeItemId previousShown(const wxTreeItemId& item) const;
    wxTreeItemId nextShown(const wxTreeItemId& item) const;

    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onRightDown(wxMouseEvent& event);

    wxDECLARE_ABSTRACT_CLASS(Tree);
};
