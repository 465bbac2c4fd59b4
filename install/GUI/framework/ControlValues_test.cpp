/*
 * Checks the item count that GetControlItemCount gives for different kinds of control. One test
 * builds a frame, registers each control under a name and then runs a table of names and counts,
 * so the windows are reached through WindowRegistry and not by pointer.
 */
#include "framework/ControlValues.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "framework/EditBox.h"
#include "framework/WindowRegistry.h"
#include "framework/testsupport/GuiTest.h"

namespace {

class ControlValuesTest : public guitest::GuiTest {
  protected:
    static void Add(const char* name, wxWindow* window) {
        WindowRegistry::SetWindow(WindowRegistry::Register(name), window);
    }
};

struct CountCase {
    const char* name;
    int count;
};

TEST_F(ControlValuesTest, ItemCountsByKindOfControl) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Controls");
    Add("Edit", new EditBox(frame, wxID_ANY, "abc", wxDefaultPosition, wxDefaultSize, 0, "", 0));
    // The last line break opens an empty third line, so the expected count of 3 is "abc", "defgh"
    // and "".
    Add("Notes", new wxTextCtrl(frame, wxID_ANY, "abc\ndefgh\n", wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE));
    Add("Check", new wxCheckBox(frame, wxID_ANY, "Reboot"));
    auto* combo = new wxComboBox(frame, wxID_ANY);
    combo->Append("en");
    combo->Append("de");
    Add("Languages", combo);
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->InsertColumn(0, "Printer");
    for (long row = 0; row < 4; ++row) {
        list->InsertItem(row, "P");
    }
    Add("Printers", list);
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    const wxTreeItemId root = tree->AddRoot("Root");
    // The inner call returns "Drivers", which becomes the parent of "Laser". The expected 3
    // therefore takes in the root and the nested level.
    tree->AppendItem(tree->AppendItem(root, "Drivers"), "Laser");
    Add("Tree", tree);
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(5, 2);
    Add("Grid", grid);
    Add("Unshown", nullptr);

    // "notes" finds "Notes", so case does not matter. "Unshown" has a name but no window and
    // "Missing" has neither; both count 0.
    const CountCase cases[] = {
        {"Edit", 3}, {"notes", 3}, {"Check", 0},   {"Languages", 2}, {"Printers", 4},
        {"Tree", 3}, {"Grid", 5},  {"Unshown", 0}, {"Missing", 0},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(GetControlItemCount(c.name), c.count) << c.name;
    }
}

}  // namespace
