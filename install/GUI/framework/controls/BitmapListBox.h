// BitmapListBox: the list of the window templates whose rows are pictures (the image list box):
// one row for each picture of a LangBitmapList, drawn as a one-colour glyph in the row's text
// colour, every row as high as the tallest picture (H) and the list as wide as the widest (W).
// A row is named after its picture; the chosen row's name is the control's value.
//
// The user chooses a row with the left button (pressed, or dragged over the rows) or with the Up
// and Down keys; each new choice repaints the two rows, brings the chosen one into view and queues
// kEvtImageListChange (7020) with the box's id on the parent. Choosing the chosen row again does
// nothing. Enter and a double click queue kEvtBitmapListActivate (6009), which the window does not
// handle. Once a row is chosen there is always one.
//
// The box is W wide and (rows shown) x H + 3 high, whatever size the template gives; it scrolls by
// rows, vertically only, on a white ground. Its data is an ImageListData, whose pictures it only
// uses (the data owns them and outlives the box); a box whose data is of another kind takes the
// defaults of a process-wide empty ImageListData, and a box without pictures is an empty list.
//
// The toolkit knows the class by the name "BitmapListBox" (kind-of tests of the script
// functions). GUI thread only.
#pragma once

#include <wx/scrolwin.h>

#include "core/CStdStr.h"
#include "framework/base/CustomEvents.h"

class ControlData;
class LangBitmapList;

// A row of a bitmap list box was activated (Enter, double click).
inline const CommandEventType kEvtBitmapListActivate(6009);

class BitmapListBox : public wxScrolledWindow {
  public:
    // The style when the template gives none: a vertical scroll bar and a sunken border.
    static constexpr long kDefaultStyle = wxVSCROLL | wxSUNKEN_BORDER;

    // data: the control's data, not owned.
    BitmapListBox(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                  long style = kDefaultStyle, const wxString& name = "bitmapListBox");
    ~BitmapListBox() override;

    // Chooses the row (see above); nothing when it is the chosen one. The caller gives a row of
    // the list.
    void Select(int index);
    // The row of the picture named so, ignoring case; -1 when none is.
    int FindItem(const CStdStr& name) const;
    // The chosen row; -1 before any is chosen.
    int GetSelection() const { return selection_; }
    // The chosen row's name; empty when none is chosen.
    CStdStr GetValue() const;
    // The number of rows.
    int GetCount() const;

    // The row at the point of the list (unscrolled coordinates); -1 for none: left of the list,
    // right of the widest picture, above the first or below the last row.
    int HitTest(const wxPoint& point) const;

    // Draws every row on the DC, which is prepared for the scroll position; the paint handler
    // draws on the window, tests on a memory DC.
    void OnDraw(wxDC& dc) override;

  private:
    // The rows' width and height (0 for a list without pictures).
    int rowWidth() const;
    int rowHeight() const;
    // Scrolls the least that shows the row (the view starts at it, or ends at it).
    void bringIntoView(int index);
    void refreshRow(int index);

    void onMouse(wxMouseEvent& event);
    void onDoubleClick(wxMouseEvent& event);
    void onChar(wxKeyEvent& event);
    void onFocus(wxFocusEvent& event);

    int selection_ = -1;
    // The data's pictures, not owned; null for an empty list.
    const LangBitmapList* list_ = nullptr;

    wxDECLARE_ABSTRACT_CLASS(BitmapListBox);
};
