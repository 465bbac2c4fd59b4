// GridCellChoiceRenderer: how a grid cell with choices looks: its value, and at its right a
// square drop-down button with an arrow pointing down, drawn in the system's button colours.
//
// For a cell rectangle (x, y, w, h) the button's side is s = min(w, h) - 2 (not below 0) and its
// top-left corner (bx, by) = (x + w - s - 2, y + 1); the value is drawn left of it, in the cell's
// alignment, inset by one pixel. A button smaller than 4 pixels is not drawn. The button: a square
// in the button face, the lower and right edges in the button text and, one pixel in, the button
// shadow colour, the upper and left edges one pixel in in the button highlight colour, and a
// triangle (ax, ay), (ax + 6, ay), (ax + 3, ay + 3) in the button text colour, with
// ax = bx + (s - 7) / 2 and ay = by + (s - 4) / 2.
//
// Each choice cell has a renderer of its own (the grid counts its references). GUI thread only.
#pragma once

#include <wx/grid.h>

class GridCellChoiceRenderer : public wxGridCellStringRenderer {
  public:
    // The smallest button drawn.
    static constexpr int kSmallestButton = 4;

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override { return new GridCellChoiceRenderer(); }

    // The button of a cell rectangle: its top-left corner and, as width and height, its side.
    static wxRect ButtonOf(const wxRect& cell);
};
