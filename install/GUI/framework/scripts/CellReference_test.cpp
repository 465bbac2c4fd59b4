/*
 * Runs script expressions against a small page of controls and checks both the value each one
 * yields and the messages it leaves in the script log. The fixture builds a filled list, an empty
 * list, a combo box and a text control, then discards the messages of its own set-up. One test
 * walks a table of expressions through the script engine. The other calls the resolver directly
 * while a list's data is held back in the middle of its fill.
 */
#include "framework/scripts/CellReference.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/testsupport/ScriptedControlTest.h"

namespace {

using guitest::TestBoxData;

class CellReferenceTest : public guitest::ScriptedControlTest {
  protected:
    void SetUp() override {
        ScriptedControlTest::SetUp();
        UseScript("", {"List", "Empty", "Combo1", "Edit1"});
        // Each item is one row and "|" parts its columns, so the grid reads a to i from left to
        // right and List[1][2] is the third field of "d|e|f", which is "f".
        for (const char* item : {"a|b|c", "d|e|f", "g|h|i"}) {
            grid_.AddItem(item);
        }
        // The empty list gets the same columns, so a reference to its column 0 can fail for want
        // of rows but not for want of a column.
        for (TestBoxData* data : {&grid_, &empty_}) {
            data->AddColumn({"One", 50});
            data->AddColumn({"Two", 50});
            data->AddColumn({"Three", 50});
        }
        // Several rows may be selected.
        list_ = Registered(new ListBox(page_, Register("List"), &grid_, wxPoint(0, 0),
                                       wxSize(200, 100), wxLC_REPORT));
        Registered(new ListBox(page_, Register("Empty"), &empty_, wxPoint(0, 100), wxSize(200, 100),
                               wxLC_REPORT));
        combo_.AddItem("a|b|c");
        Registered(new ComboBox(page_, Register("Combo1"), &combo_, wxPoint(200, 0),
                                wxSize(100, 26), wxCB_READONLY));
        const int edit = Register("Edit1");
        Registered(new wxTextCtrl(page_, edit, "typed", wxPoint(200, 40)));
        // A "#Name" reference reads the registry's text and not the window, so the text is stored
        // there as well as in the control.
        WindowRegistry::SetText(edit, "typed");
        // Takes away what the set-up logged, so that the first case sees its own messages alone.
        Messages();
    }

    TestBoxData grid_;
    TestBoxData empty_;
    TestBoxData combo_;
    ListBox* list_ = nullptr;
};

struct ReferenceCase {
    const char* expression;
    const char* value;
    const char* message;  // "" for none
};

// Bracket expressions reach the resolver as reference texts: List[3][0] becomes "#:3-0:List", as
// its message shows. The quoted cases pass a reference text directly, which allows malformed ones
// too.
const ReferenceCase kReferences[] = {
    {"List[1][2]", "f", ""},
    {"List[0][0]", "a", ""},
    {"List[3][0]", "",
     "<#:3-0:List> could not be resolved: row is bigger than the number available on it. Empty "
     "string is its result."},
    {"List[0][3]", "",
     "<#:0-3:List> could not be resolved: column is bigger than the number available on the "
     "listbox."},
    {"List[*][0]", "a|d|g", ""},
    {"List[*][3]", "",
     "<#:*-3:List> could not be resolved: column is bigger than the number available on the "
     "listbox."},
    {"Empty[*][0]", "",
     "<#:*-0:Empty> could not be resolved: listbox empty. Empty string is its result."},
    {"List[1][*]", "d|e|f", ""},
    {"List[5][*]", "",
     "<#:5-*:List> could not be resolved: row is bigger than the number available on it. Empty "
     "string is its result."},
    // The last of the selected rows (0 and 2).
    {"List[][1]", "h", ""},
    {"Empty[][1]", "", ""},
    {"List[][*]", "", "List[][*] is not supported. Result of this expr is an empty string."},
    {"List[*][*]", "", "List[*][*] is not supported. Result of this expr is an empty string."},
    {"\"#:*-*:List\"", "",
     "#:*-*:List[*][*] is not supported. Result of this expr is an empty string."},
    {"\"#:List\"", "", "#:List has an incorrect format. Empty string is its result."},
    {"\"#:1:\"", "", "#:1: does not have a valid control name. Empty string is its result."},
    {"\"#:1:Edit1\"", "",
     "#:1:Edit1 does not have a valid control name. Empty string is its result."},
    {"Combo1[][1]", "b", ""},
    {"Combo1[2][0]", "a", ""},
    {"Combo1[][5]", "", ""},
    {"\"#:1-*:Combo1\"", "", ""},
    {"\"#Edit1\"", "typed", ""},
    {"Edit1", "typed", ""},
    {"\"#Nope\"", "", "#Nope does not have a valid control name. Empty string is its result."},
};

TEST_F(CellReferenceTest, ScriptsReadCellsRowsColumnsAndValues) {
    // Row 2 joins the selection without ending that of row 0, so List[][1] must give "h" from
    // "g|h|i" and not "b".
    list_->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    for (const ReferenceCase& c : kReferences) {
        SCOPED_TRACE(c.expression);
        Run(std::string("r = ") + c.expression + ";");
        EXPECT_EQ(Text("r"), c.value);
        const std::vector<std::string> messages = Messages();
        if (*c.message == '\0') {
            // The streamed front() is evaluated only when the expectation fails, which is when
            // there is a message to show.
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(CellReferenceTest, AListFillingInTheBackgroundHasNoRowsYet) {
    TestBoxData data(TestBoxData::kThreaded, "Wait");
    data.SetSource({"x|y"});
    data.AddColumn({"One", 50});
    data.AddColumn({"Two", 50});
    // The gate is closed before the list receives the data, so the fill cannot run through before
    // the first reference is resolved.
    data.CloseGate();
    list_->SetData(&data);
    data.WaitUntilAtGate();
    EXPECT_EQ(CellReference::Resolve("#:0-0:List"), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "<#:0-0:List> could not be resolved: row is bigger than the number "
                              "available on it. Empty string is its result."});
    // The gate must open before FinishFill, which needs the held fill to go on. Column 1 of "x|y"
    // is then "y".
    data.OpenGate();
    EXPECT_TRUE(list_->FinishFill());
    EXPECT_EQ(CellReference::Resolve("#:0-1:List"), "y");
}

}  // namespace
