// LangBitmapList: the pictures of a bitmap list box, one BMP picture per name (the languages of
// the language list), loaded from one folder, and drawn as one-colour glyphs in the system's text
// colours, so that they follow the colour scheme and the selection.
//
// A picture's pixels whose green is 0 are its glyph; every other pixel is background. DrawItem
// paints the row's background over the list's widest picture and the glyph in the row's text
// colour:
//
//   not selected                 window text on window              (system colours)
//   selected, the list focused   highlight text on highlight
//   selected, not focused        window text on 3-D light
//
// In a right-to-left language (the current language of NlsFile) a picture narrower than the list
// is drawn towards the right edge: at x = widest - its width, less 20 more when that is over 19.
//
// The template reader makes one for each image list of a template and hands it to the element's
// ImageListData, which owns it. GUI thread only.
#pragma once

#include <wx/image.h>

#include <vector>

#include "core/CStdStr.h"

class wxDC;

class LangBitmapList {
  public:
    // No names, no pictures, the maximum width and height -1.
    LangBitmapList() = default;
    virtual ~LangBitmapList() = default;
    LangBitmapList(const LangBitmapList&) = delete;
    LangBitmapList& operator=(const LangBitmapList&) = delete;

    // Loads folder + "/" + name + ".bmp" for each name in order (the folder a Windows path),
    // forgetting what was loaded before. The count becomes the number of names. A picture that
    // cannot be loaded ends the loading with false, logged: its name and those after it are not
    // added, and their pictures stay empty. The maximum width and height are those of the widest
    // and of the tallest picture loaded.
    bool LoadBitmaps(const CStdStr& folder, const std::vector<CStdStr>& names);

    // Draws picture index (see above) with its top-left corner at (x, y), on a row of the
    // picture's height from x 0 over the maximum width. Nothing for an index without a loaded
    // picture. Always true.
    bool DrawItem(int index, wxDC& dc, int x, int y, bool selected, bool focused) const;

    // The index of the first loaded name equal to the name, ignoring case; -1 when none is.
    int FindName(const CStdStr& name) const;
    // A copy of the name picture index was loaded under; empty for an index no name has.
    CStdStr GetName(int index) const;

    // The number of names given to LoadBitmaps.
    int GetCount() const { return count_; }
    // The widest and the tallest picture's size; -1 before loading.
    int GetMaxWidth() const { return maxWidth_; }
    int GetMaxHeight() const { return maxHeight_; }

  private:
    std::vector<CStdStr> names_;
    std::vector<wxImage> pictures_;
    int count_ = 0;
    int maxWidth_ = -1;
    int maxHeight_ = -1;
};
