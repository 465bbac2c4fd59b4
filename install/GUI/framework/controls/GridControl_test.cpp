/*
 * Drives a real grid inside a frame, mostly comparing row texts before and after each operation.
 * The fixture prepares a panel and data of three columns and three rows, and Add builds a grid
 * from them. Tests that open an editor, click or compare pixels call ShowFrame after Add, because
 * they need the window on the screen. Clicks are simulated input, so those tests wait for an
 * effect before they check the rest.
 */
#include "framework/controls/GridControl.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/GridData.h"
#include "framework/controls/FastComboEditor.h"
#include "framework/controls/GridCellChoiceRenderer.h"

namespace {

// Grid data whose rows the test gives.
class RowsData : public GridData {
  public:
    // The rows belong to the base class, so they are assigned in the body; an initializer list
    // cannot name an inherited member.
    explicit RowsData(std::vector<CStdStr> rows) { rows_ = std::move(rows); }
};

class GridControlTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Grid", wxDefaultPosition, wxSize(420, 240));
        panel_ = new wxPanel(frame_);
        // The columns have to be there before Add, because BuildGrid reads them once.
        data_.AddColumn({"Component", 120});
        data_.AddColumn({"Language", 100});
        data_.AddColumn({"Size", 80});
    }

    // The panel owns the grid, so tests do not delete it. The parameter is a plain ControlData so
    // that a test can also pass data that is no GridData.
    GridControl* Add(ControlData* data) {
        auto* grid = new GridControl(panel_, 140, data, wxPoint(10, 10), wxSize(330, 150),
                                     GridControl::kStyle);
        EXPECT_TRUE(grid->BuildGrid());
        return grid;
    }

    void ShowFrame() {
        frame_->Show();
        // A failed ASSERT leaves only ShowFrame; the calling test goes on.
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // Null when the cell has another kind of editor, which tests use to prove that a cell has no
    // choices.
    static FastComboEditor* ChoiceEditor(GridControl& grid, int row, int column) {
        wxGridCellEditor* editor = grid.GetCellEditor(row, column);
        editor->DecRef();  // the cell keeps it
        return dynamic_cast<FastComboEditor*>(editor);
    }

    static bool HasChoiceRenderer(GridControl& grid, int row, int column) {
        wxGridCellRenderer* renderer = grid.GetCellRenderer(row, column);
        renderer->DecRef();
        return dynamic_cast<GridCellChoiceRenderer*>(renderer) != nullptr;
    }

    // The centre of the cell on the screen.
    static wxPoint CellCentre(GridControl& grid, int row, int column) {
        const wxRect cell = grid.CellToRect(row, column);
        // CellToRect ignores scrolling, so the point is shifted by the scroll position. It is then
        // converted from the inner grid window, which starts below the column labels. Unscrolled,
        // cell (0, 1) begins at x 120 and is 100 wide, so its centre is near x 170.
        const wxPoint inWindow = grid.CalcScrolledPosition(
            cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        return grid.GetGridWindow()->ClientToScreen(inWindow);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    // One row with a field for each column and a choice in the middle, one with a field too many,
    // one with a field too few.
    RowsData data_{{"Drivers;en|fr|de;12 MB", "Manual;en;1 MB;extra", "Tools;de|en"}};
};

TEST_F(GridControlTest, RowsOfTextAndChoiceCells) {
    GridControl* grid = Add(&data_);
    ASSERT_EQ(grid->GetNumberRows(), 3);
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(1), "Language");
    EXPECT_EQ(grid->GetColSize(0), 120);

    // Read-only texts around a choice cell showing its first choice, in a row 20 high.
    EXPECT_EQ(grid->GetRowText(0), "Drivers;en;12 MB");
    EXPECT_TRUE(grid->IsReadOnly(0, 0));
    EXPECT_TRUE(grid->IsReadOnly(0, 2));
    EXPECT_FALSE(grid->IsReadOnly(0, 1));
    EXPECT_TRUE(HasChoiceRenderer(*grid, 0, 1));
    FastComboEditor* editor = ChoiceEditor(*grid, 0, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(grid->GetRowSize(0), GridControl::kChoiceRowHeight);
    // A fourth field is ignored; a missing third leaves the cell empty.
    EXPECT_EQ(grid->GetRowText(1), "Manual;en;1 MB");
    // The final ";" comes from joining the empty third cell.
    EXPECT_EQ(grid->GetRowText(2), "Tools;de;");
    // Filled beforehand to show that GetRowFields replaces the content instead of appending to it.
    std::vector<CStdStr> fields{"untouched"};
    grid->GetRowFields(2, fields);
    EXPECT_EQ(fields, (std::vector<CStdStr>{"Tools", "de"}));
    EXPECT_EQ(grid->GetCellText(7, 0), "");
}

TEST_F(GridControlTest, TheChoicesOfACellAreItsAlternatives) {
    GridControl* grid = Add(&data_);
    ShowFrame();
    grid->SetGridCursor(0, 1);
    // Editing starts in the current cell, so the cursor is set first; the combo box is looked up
    // only after that.
    grid->EnableCellEditControl();
    FastComboEditor* editor = ChoiceEditor(*grid, 0, 1);
    ASSERT_NE(editor->GetComboBox(), nullptr);
    std::vector<std::string> choices;
    for (const wxString& choice : editor->GetComboBox()->GetStrings()) {
        choices.push_back(choice.utf8_string());
    }
    EXPECT_EQ(choices, (std::vector<std::string>{"en", "fr", "de"}));
}

TEST_F(GridControlTest, BuildingTwiceGivesFalseAndChangesNothing) {
    GridControl* grid = Add(&data_);
    EXPECT_FALSE(grid->BuildGrid());
    // Had the second call added the data's rows again, there would be 6.
    EXPECT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetNumberCols(), 3);
}

TEST_F(GridControlTest, WithoutGridDataTheGridHasNoColumnsAndNoRows) {
    // Not a GridData, so the constructor's cast gives null and BuildGrid makes 0 columns.
    ControlData plain;
    GridControl* grid = Add(&plain);
    EXPECT_EQ(grid->GetData(), nullptr);
    EXPECT_EQ(grid->GetNumberCols(), 0);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_TRUE(grid->RefillRows());
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(grid->GetClassInfo()->GetClassName(), wxString("GridControl"));
    EXPECT_TRUE(grid->IsKindOf(wxCLASSINFO(wxGrid)));
}

TEST_F(GridControlTest, RowsAreAddedUpdatedAndRefilled) {
    GridControl* grid = Add(&data_);
    // The row goes into the grid only, not into data_, which is why the refill at the end brings
    // the count from 4 back to 3.
    EXPECT_TRUE(grid->AddRow("Help;en|ja"));
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(grid->GetRowText(3), "Help;en;");

    // An update sets the cells of the row as an added row would have them.
    EXPECT_TRUE(grid->UpdateRow(1, "Guide;fr|en;2 MB"));
    EXPECT_EQ(grid->GetRowText(1), "Guide;fr;2 MB");
    EXPECT_FALSE(grid->IsReadOnly(1, 1));
    EXPECT_NE(ChoiceEditor(*grid, 1, 1), nullptr);
    EXPECT_TRUE(grid->UpdateRow(0, "Drivers;en;12 MB"));
    EXPECT_TRUE(grid->IsReadOnly(0, 1));
    EXPECT_FALSE(HasChoiceRenderer(*grid, 0, 1));
    EXPECT_EQ(ChoiceEditor(*grid, 0, 1), nullptr);
    // A row the grid does not have: nothing.
    EXPECT_TRUE(grid->UpdateRow(4, "x;y;z"));
    EXPECT_TRUE(grid->UpdateRow(-1, "x;y;z"));
    EXPECT_EQ(grid->GetNumberRows(), 4);

    EXPECT_TRUE(grid->RefillRows());
    EXPECT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetRowText(1), "Manual;en;1 MB");
    EXPECT_TRUE(grid->IsReadOnly(1, 1));
}

TEST_F(GridControlTest, OneClickOnAChoiceCellOpensItsListAndTheRowGivesTheChoice) {
    GridControl* grid = Add(&data_);
    ShowFrame();
    // The cursor starts away from the target, so the later checks prove that the click moved it
    // and opened the list in one go.
    grid->SetGridCursor(1, 0);
    int dropped = 0;
    grid->Bind(wxEVT_COMBOBOX_DROPDOWN, [&dropped](wxCommandEvent& event) {
        ++dropped;
        event.Skip();
    });

    wxUIActionSimulator input;
    input.MouseMove(CellCentre(*grid, 0, 1));
    input.MouseClick();
    ASSERT_TRUE(guitest::RunUntil([&] { return dropped > 0; }, "the list dropped down"));
    EXPECT_TRUE(grid->IsCellEditControlShown());
    EXPECT_EQ(grid->GetGridCursorRow(), 0);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    wxComboBox* combo = ChoiceEditor(*grid, 0, 1)->GetComboBox();
    combo->Dismiss();

    // What the editor holds is the row's value, also before the edit ends.
    combo->SetSelection(2);
    // This check has to come before the next: GetRowText saves the open edit into the cell, and
    // GetCellValue alone would not.
    EXPECT_EQ(grid->GetRowText(0), "Drivers;de;12 MB");
    EXPECT_EQ(grid->GetCellValue(0, 1), "de");
}

TEST_F(GridControlTest, AClickOnAReadOnlyCellStartsNoEditor) {
    GridControl* grid = Add(&data_);
    ShowFrame();
    wxUIActionSimulator input;
    input.MouseMove(CellCentre(*grid, 1, 2));
    input.MouseClick();
    ASSERT_TRUE(guitest::RunUntil([&] { return grid->GetGridCursorRow() == 1; }, "the click"));
    // The press already moves the cursor, but an editor would start on the release. This gives the
    // release its turn, so that the last check does not pass too early.
    guitest::RunUntil([] { return true; }, "the release");
    EXPECT_EQ(grid->GetGridCursorCol(), 2);
    EXPECT_FALSE(grid->IsCellEditControlShown());
}

TEST_F(GridControlTest, Screenshot) {
    GridControl* grid = Add(&data_);
    ShowFrame();
    EXPECT_TRUE(guitest::MatchesScreen(*grid, "grid"));
}

}  // namespace
