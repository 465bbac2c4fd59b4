// FastComboEditor: the editor of a grid cell with choices, a read-only combo box of the cell's
// choices whose list drops down at once when a click on the cell started the edit, so that one
// click chooses.
//
// The grid leaves the screen position of the click that starts an edit in the editor
// (GetClickPoint); BeginEdit then drops the list down and keeps the position, in the combo box's
// own coordinates, until the next click overwrites it. Ending the edit takes the combo box's text
// as the cell's value when it differs (the toolkit's choice editor). GUI thread only.
#pragma once

#include <wx/grid.h>

class FastComboEditor : public wxGridCellChoiceEditor {
  public:
    // allowOthers: whether a text outside the choices may be typed (never, here).
    explicit FastComboEditor(const wxArrayString& choices, bool allowOthers = false);

    // The toolkit's start of the edit (the cell's value in the combo box, which takes the
    // focus); then, when a click started it, the list drops down.
    void BeginEdit(int row, int col, wxGrid* grid) override;
    wxGridCellEditor* Clone() const override { return new FastComboEditor(*this); }

    // The click point: (-1, -1) until a click; a screen position left by the grid, a position in
    // the combo box once an edit began with it.
    wxPoint& GetClickPoint() { return click_; }
    // The combo box, once the grid made it; null before.
    wxComboBox* GetComboBox() const { return Combo(); }

  private:
    wxPoint click_{-1, -1};
};
