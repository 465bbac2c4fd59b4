// TreeControlData: the template data of a tree (Tree, TreeControl): besides the caption of
// ControlData, the name of the tree's root node (the template's ROOTNAME).
#pragma once

#include "core/CStdStr.h"
#include "framework/controldata/ControlData.h"

class TreeControlData : public ControlData {
  public:
    // An empty root name: the tree then calls its root "Root".
    TreeControlData() = default;

    // A copy of the root name; empty when the template gives none.
    CStdStr GetRootName() const { return rootName_; }
    void SetRootName(const CStdStr& name) { rootName_ = name; }

  private:
    CStdStr rootName_;
};
