// BrowseButtonData: the template data of a button that puts a chooser behind it (FileBrowse,
// DirBrowse, SHBrowse): the name of the edit box that receives the chosen path or name, and the
// file types of a file chooser.
//
// Its face is the system's button face, its focus colour the system's highlight and its shadow
// the system's button shadow (SystemColour, when the data is made); the outline stays unset.
#pragma once

#include "framework/controldata/ButtonData.h"

class BrowseButtonData : public ButtonData {
  public:
    BrowseButtonData();

    // A copy of the name of the edit box that receives the choice.
    CStdStr GetEditBoxId() const { return editBoxId_; }
    void SetEditBoxId(const CStdStr& name) { editBoxId_ = name; }
    // A copy of the file types of a file chooser ("Text files (*.txt)|*.txt"); "*.*" once set
    // empty, empty until set.
    CStdStr GetWildcard() const { return wildcard_; }
    void SetWildcard(const CStdStr& wildcard);

  private:
    CStdStr editBoxId_;
    CStdStr wildcard_;
};
