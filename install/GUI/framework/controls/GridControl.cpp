/*
 * Turns texts such as "Drivers;en|fr|de;12 MB" into the cells of a wxGrid and reads cells back in
 * the same ";" form. BuildGrid has to run first, since it creates the table that AddRow and
 * RefillRows test for. New, updated and refilled rows all end in setCells, which decides for each
 * field between a read-only text and a choice cell. Reading goes through GetCellText, which first
 * stores an open edit, so row texts show what the user sees.
 */
#include "framework/controls/GridControl.h"

#include <algorithm>

#include "core/Tokenizer.h"
#include "framework/base/WxBridge.h"
#include "framework/controldata/GridData.h"
#include "framework/controls/FastComboEditor.h"
#include "framework/controls/GridCellChoiceRenderer.h"

wxIMPLEMENT_ABSTRACT_CLASS(GridControl, wxGrid);

namespace {

// A trailing delimiter gives no empty last part: "Tools;de;" splits into "Tools" and "de".
std::vector<CStdStr> Split(const CStdStr& text, char delimiter) {
    std::vector<CStdStr> parts;
    Tokenizer(text.c_str(), delimiter, 0).GetAllTokens(parts);
    return parts;
}

}  // namespace

GridControl::GridControl(wxWindow* parent, wxWindowID id, ControlData* data,
                         const wxPoint& position, const wxSize& size, long style,
                         const wxString& name)
    : wxGrid(parent, id, position, size, style, name), data_(dynamic_cast<GridData*>(data)) {
    SetGridLineColour(*wxBLACK);
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetSelectionBackground(GetDefaultCellBackgroundColour());
    SetSelectionForeground(GetDefaultCellTextColour());
    DisableDragGridSize();
    SetMargins(-1, 0);
    SetRowLabelSize(0);
    SetColLabelSize(kColumnLabelHeight);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &GridControl::OnCellLeftClick, this);
}

bool GridControl::BuildGrid() {
    // NOTE: the toolkit asserts when a grid is made twice; it is asked first.
    if (GetTable() != nullptr) {
        return false;
    }
    // A named empty list, so that the reference below has something to bind to without data; the
    // grid then gets 0 columns.
    const std::vector<ListColumn> none;
    const std::vector<ListColumn>& columns = data_ != nullptr ? *data_->GetColumns() : none;
    if (!CreateGrid(0, static_cast<int>(columns.size()), wxGridSelectCells)) {
        return false;
    }
    SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    for (size_t i = 0; i < columns.size(); ++i) {
        SetColLabelValue(static_cast<int>(i), ToWxString(columns[i].header));
        // wxGrid takes a width of -1 as "fit the label", so negative widths are raised to 0, which
        // hides the column.
        SetColSize(static_cast<int>(i), std::max(columns[i].width, 0));
    }
    if (data_ != nullptr) {
        for (const CStdStr& row : data_->GetRows()) {
            AddRow(row);
        }
    }
    return true;
}

bool GridControl::AddRow(const CStdStr& text) {
    if (GetTable() == nullptr || !AppendRows(1)) {
        return true;
    }
    setCells(GetNumberRows() - 1, Split(text, ';'));
    return true;
}

bool GridControl::UpdateRow(int row, const CStdStr& text) {
    if (row >= 0 && row < GetNumberRows()) {
        setCells(row, Split(text, ';'));
    }
    return true;
}

bool GridControl::RefillRows() {
    if (GetTable() == nullptr) {
        return true;
    }
    // ClearGrid empties the values but keeps the rows, so they are deleted separately.
    ClearGrid();
    if (GetNumberRows() > 0) {
        DeleteRows(0, GetNumberRows());
    }
    if (data_ != nullptr) {
        for (const CStdStr& row : data_->GetRows()) {
            AddRow(row);
        }
    }
    return true;
}

CStdStr GridControl::GetCellText(int row, int column) {
    if (row < 0 || row >= GetNumberRows() || column < 0 || column >= GetNumberCols()) {
        return CStdStr();
    }
    // The open editor may belong to another cell than the one asked for. Saving a changed value
    // sends the grid's cell-change events, so a read can run handlers.
    SaveEditControlValue();
    return FromWxString(GetCellValue(row, column));
}

// A choice cell gives just its chosen text, so passing the result to UpdateRow would turn that
// cell into a read-only text. A row out of range gives only separators, ";;" with three columns.
CStdStr GridControl::GetRowText(int row) {
    CStdStr text;
    for (int column = 0; column < GetNumberCols(); ++column) {
        if (column > 0) {
            text += ";";
        }
        text += GetCellText(row, column);
    }
    return text;
}

// Empty cells at the row's end are lost in the split, so there can be fewer fields than columns.
void GridControl::GetRowFields(int row, std::vector<CStdStr>& fields) {
    fields = Split(GetRowText(row), ';');
}

void GridControl::OnCellLeftClick(wxGridEvent& event) {
    // The toolkit's state of a click on the current cell: the editor starts on the release.
    m_waitForSlowClick = true;
    SetGridCursor(event.GetRow(), event.GetCol());
    // GetCellEditor returns a counted reference, released by DecRef below; the cell's own
    // reference keeps the choice editor and its click point alive.
    wxGridCellEditor* editor = GetCellEditor(event.GetRow(), event.GetCol());
    if (auto* choices = dynamic_cast<FastComboEditor*>(editor)) {
        choices->GetClickPoint() = ClientToScreen(event.GetPosition());
    }
    editor->DecRef();
    // Without Skip the toolkit's own handling of the click would not run.
    event.Skip();
}

void GridControl::setCells(int row, const std::vector<CStdStr>& fields) {
    // With three columns, four fields fill 3 cells and two fields fill 2. In an update, a column
    // past the last field keeps its content.
    const int columns = std::min(GetNumberCols(), static_cast<int>(fields.size()));
    for (int column = 0; column < columns; ++column) {
        const CStdStr& field = fields[column];
        if (field.find('|') == CStdStr::npos) {
            // A cell that had choices (a row updated) loses them.
            wxGridCellEditor* editor = GetCellEditor(row, column);
            if (dynamic_cast<FastComboEditor*>(editor) != nullptr) {
                SetCellRenderer(row, column, nullptr);
                SetCellEditor(row, column, nullptr);
            }
            editor->DecRef();
            SetCellValue(row, column, ToWxString(field));
            SetReadOnly(row, column, true);
            continue;
        }
        wxArrayString choices;
        for (const CStdStr& choice : Split(field, '|')) {
            choices.Add(ToWxString(choice));
        }
        // The cell takes over the new renderer and editor and releases those it had, so nothing is
        // deleted here.
        SetCellRenderer(row, column, new GridCellChoiceRenderer());
        SetCellEditor(row, column, new FastComboEditor(choices));
        // A read-only cell that gets choices (a row updated) can be chosen in.
        SetReadOnly(row, column, false);
        SetRowSize(row, kChoiceRowHeight);
        // Guards against reading item 0 of an empty list when the split gives no choices.
        SetCellValue(row, column, choices.IsEmpty() ? wxString() : choices[0]);
    }
}
