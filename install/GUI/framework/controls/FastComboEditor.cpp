/*
 * Runs the toolkit's start of the edit first, then drops the list only when a combo box exists and
 * both click coordinates are at least 0.
 */
#include "framework/controls/FastComboEditor.h"

#include <wx/combobox.h>

FastComboEditor::FastComboEditor(const wxArrayString& choices, bool allowOthers)
    : wxGridCellChoiceEditor(choices, allowOthers) {}

void FastComboEditor::BeginEdit(int row, int col, wxGrid* grid) {
    wxGridCellChoiceEditor::BeginEdit(row, col, grid);
    wxComboBox* combo = Combo();
    if (combo == nullptr || click_.x <= -1 || click_.y <= -1) {
        return;
    }
    click_ = combo->ScreenToClient(click_);
    combo->Popup();
}
