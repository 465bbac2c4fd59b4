// GridControl: the table of the templates' Grid elements: columns and rows from its GridData.
//
// A row arrives as one text of fields separated by ";", one per column from the left; fields past
// the last column are ignored, columns past the last field stay empty. A field without "|" is a
// read-only text; a field with "|" is a choice among the texts it separates, the first chosen: the
// cell shows a drop-down button (GridCellChoiceRenderer), a click on it opens a combo box whose
// list drops down at once (FastComboEditor), and its row is 20 pixels high.
//
// The grid looks flat: black lines, no frame around the current cell, selected cells like all
// others, no row labels, column labels 25 pixels high and centred, sizes that cannot be dragged.
// The control factory makes it and then calls BuildGrid; the scripts add, update and refill rows.
//
// The toolkit's kind test knows it by the name "GridControl". GUI thread only.
#pragma once

#include <wx/grid.h>

#include <vector>

#include "core/CStdStr.h"

class ControlData;
class GridData;

class GridControl : public wxGrid {
  public:
    // The style, whatever the template says: a simple border, every key to the grid.
    static constexpr long kStyle = wxBORDER_SIMPLE | wxWANTS_CHARS;
    static constexpr int kChoiceRowHeight = 20;
    static constexpr int kColumnLabelHeight = 25;

    // data: not owned; anything but a GridData means a grid without data.
    GridControl(wxWindow* parent, wxWindowID id, ControlData* data, const wxPoint& position,
                const wxSize& size, long style, const wxString& name = "panel");

    // Makes the grid with the data's columns (labels and widths; a negative width gives a column
    // 0 pixels wide) and adds the data's rows. False, changing nothing, when the grid exists.
    virtual bool BuildGrid();
    // Appends a row of the row text (see the top of this file). True, also when no row could be
    // added.
    virtual bool AddRow(const CStdStr& text);
    // Empties the grid (an edit in progress ends) and adds the data's rows again. True.
    virtual bool RefillRows();
    // The row's text split at ";".
    virtual void GetRowFields(int row, std::vector<CStdStr>& fields);
    // The values of the row's cells (GetCellText), joined by ";".
    virtual CStdStr GetRowText(int row);
    // The cell's value; an edit in progress is saved into its cell first. Empty for a cell the
    // grid does not have.
    virtual CStdStr GetCellText(int row, int column);
    // Sets the cells of an existing row from the row text as AddRow does; nothing for a row the
    // grid does not have. True.
    bool UpdateRow(int row, const CStdStr& text);

    // A click on a cell: the cell becomes current and, when it has choices, its editor learns
    // where the click was; the toolkit then starts the editor of an editable cell at once.
    void OnCellLeftClick(wxGridEvent& event);

    GridData* GetData() const { return data_; }

  private:
    void setCells(int row, const std::vector<CStdStr>& fields);

    GridData* data_ = nullptr;

    wxDECLARE_ABSTRACT_CLASS(GridControl);
};
