/*
 * Paints a choice cell in layers, each over the last: background, value, button face, edges,
 * arrow. ButtonOf alone fixes the geometry, and the text area and the lines all derive from its
 * square.
 */
#include "framework/controls/GridCellChoiceRenderer.h"

#include <wx/dc.h>

#include <algorithm>

#include "framework/base/SystemColour.h"

wxRect GridCellChoiceRenderer::ButtonOf(const wxRect& cell) {
    // A cell at (20, 10) of 80x16 gives side 14 and corner (84, 11), leaving two columns free at
    // the right and one row above and below.
    const int side = std::max(std::min(cell.width, cell.height) - 2, 0);
    return wxRect(cell.x + cell.width - side - 2, cell.y + 1, side, side);
}

void GridCellChoiceRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                                  int row, int col, bool isSelected) {
    // The background.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    const wxRect button = ButtonOf(rect);
    const int s = button.width;
    const int bx = button.x;
    const int by = button.y;

    SetTextColoursAndFont(grid, attr, dc, isSelected);
    wxRect text = rect;
    // With side 14, a width of 80 becomes 64, and 62 after the inset, so the value ends before the
    // button.
    text.width -= s + 2;
    text.Deflate(1);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), text, attr);

    if (s < kSmallestButton) {
        return;
    }
    const wxColour face = SystemColour(platform::kColorBtnFace);
    const wxColour ink = SystemColour(platform::kColorBtnText);
    dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(face, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(bx, by, s, s);

    dc.SetPen(wxPen(ink, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(bx, by + s - 1, bx + s - 1, by + s - 1);
    // DrawLine leaves out its end point, so ending at by - 1 colours the corner pixel at by.
    dc.DrawLine(bx + s - 1, by + s - 1, bx + s - 1, by - 1);

    dc.SetPen(wxPen(SystemColour(platform::kColorBtnShadow), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(bx + 1, by + s - 2, bx + s - 2, by + s - 2);
    dc.DrawLine(bx + s - 2, by + s - 2, bx + s - 2, by);

    dc.SetPen(wxPen(SystemColour(platform::kColorBtnHighlight), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(bx + s - 3, by + 1, bx + 1, by + 1);
    dc.DrawLine(bx + 1, by + 1, bx + 1, by + s - 2);

    const int ax = bx + (s - 7) / 2;
    // The arrow is 7 pixels wide and 4 high; side 14 puts it at (bx + 3, by + 5).
    const int ay = by + (s - 4) / 2;
    const wxPoint arrow[] = {{ax, ay}, {ax + 6, ay}, {ax + 3, ay + 3}};
    dc.SetPen(wxPen(ink, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(ink, wxBRUSHSTYLE_SOLID));
    dc.DrawPolygon(3, arrow);
}
