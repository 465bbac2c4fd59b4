/*
 * Counts what a named control holds by trying one toolkit class after another on the registered
 * window; without a window every cast gives null and the answer is 0.
 */
#include "framework/ControlValues.h"

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "framework/WindowRegistry.h"

int GetControlItemCount(const CStdStr& name) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (auto* combo = dynamic_cast<wxComboBox*>(window); combo != nullptr) {
        return static_cast<int>(combo->GetCount());
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(window); list != nullptr) {
        return list->GetItemCount();
    }
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window); tree != nullptr) {
        return static_cast<int>(tree->GetCount());
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(window); text != nullptr) {
        // The toolkit answers -1 for a line that does not exist, which is raised to 0 here.
        return std::max(text->GetLineLength(0), 0);
    }
    if (auto* grid = dynamic_cast<wxGrid*>(window); grid != nullptr) {
        return grid->GetNumberRows();
    }
    return 0;
}
