/*
 * Runs short script texts against real toolkit controls on a test page and checks what the control
 * functions leave behind. A test makes its data object and control, registers the control under
 * the name the script uses, and then reads the script's variables, the control, its data and the
 * logged lines. Result variables are often set to -5 first, so a 0 found afterwards must come from
 * the call. The control and its data are compared separately where both matter, because a function
 * may change one without the other. The wizard tests replace the page with a declared running
 * program and look at the messages posted to its window.
 */
#include "functions/ControlFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/testsupport/ControlTestSupport.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/MessageQueue.h"
#include "platform/Toolhelp.h"

namespace functiontest {
namespace {

using controltest::ParameterBoxData;
using guitest::TestBoxData;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The helpers register a control before making it, and that name is how a script line reaches it.
// The two readers turn what the toolkit control shows into plain strings, so a test can compare it
// with the data object's own items.
class ControlFunctionsTest : public FunctionTest {
  protected:
    // Waits for the first fill before handing the list back. Without that, a threaded data object
    // could still be filling when the script runs, and fill counts or an IsFilling check would mix
    // the first fill with the one under test.
    ListBox* AddList(const char* name, ControlData* data) {
        auto* list = Add(new ListBox(page_, Register(name), data, wxPoint(0, 0), wxSize(300, 150),
                                     ListBox::kDefaultStyle));
        // A list starts filling when it is made; some data fill in the background.
        list->FinishFill();
        return list;
    }
    ComboBox* AddCombo(const char* name, ControlData* data) {
        return Add(new ComboBox(page_, Register(name), data, wxPoint(0, 160), wxSize(200, -1),
                                ComboBox::kDefaultStyle));
    }
    EditBox* AddEdit(const char* name) {
        return Add(
            new EditBox(page_, Register(name), "", wxPoint(210, 160), wxSize(150, 24), 0, "", 0));
    }

    // The text of each row's first column.
    static std::vector<std::string> Rows(const wxListCtrl& list) {
        std::vector<std::string> rows;
        // The qualified name calls wxListCtrl's own count without virtual dispatch, so the loop
        // runs over the rows that the toolkit control holds, whatever a derived list might answer.
        for (long row = 0; row < list.wxListCtrl::GetItemCount(); ++row) {
            rows.push_back(list.GetItemText(row).utf8_string());
        }
        return rows;
    }
    // Reads the entries in the order the box shows them, which is sorted and so can differ from
    // the order in the data.
    static std::vector<std::string> Entries(const wxComboBox& combo) {
        std::vector<std::string> entries;
        for (unsigned entry = 0; entry < combo.GetCount(); ++entry) {
            entries.push_back(combo.GetString(entry).utf8_string());
        }
        return entries;
    }
};

// ---- Filling lists ----

struct ControlFnRefillCase {
    // Pasted into the call just before its closing parenthesis, so it brings its own leading
    // comma. The empty text leaves the argument out altogether.
    const char* refill;  // the arguments after the parameters
    bool comboRefilled;
};

// A missing word, an empty one and words other than "false" leave the combo box as it was; the two
// spellings of "false" show that case does not count.
const ControlFnRefillCase kControlFnRefills[] = {
    {"", false},       {", \"FALSE\"", true}, {", \"false\"", true},
    {", \"\"", false}, {", \"true\"", false}, {", \"no\"", false},
};

TEST_F(ControlFunctionsTest, CtrlSetDataRefillsAListAtOnceAndAComboBoxOnlyForTheWordFalse) {
    for (const ControlFnRefillCase& c : kControlFnRefills) {
        // Each round registers List1 and Combo1 again, so the names of the round before have to go
        // first.
        WindowRegistry::ResetForTests();
        ParameterBoxData listData(TestBoxData::kThreaded);
        ParameterBoxData comboData;
        ListBox* list = AddList("List1", &listData);
        ComboBox* combo = AddCombo("Combo1", &comboData);
        // Counted after the controls are made, because making a list already fills it. The checks
        // below compare against these numbers instead of fixed totals.
        const int listFills = listData.GetFillCount();
        const int comboFills = comboData.GetFillCount();

        // The combo box is registered as "Combo1" and called as "combo1", so this also checks that
        // control names are found in any case.
        Run(std::string("r = -5; r = CtrlSetData(\"List1\", \"a|b\"") + c.refill +
            "); s = CtrlSetData(\"combo1\", \"x|y|z\"" + c.refill + ");");
        EXPECT_EQ(Number("r"), 0) << c.refill;
        EXPECT_EQ(Number("s"), 0) << c.refill;
        EXPECT_EQ(listData.GetParameters(), (std::vector<CStdStr>{"a", "b"})) << c.refill;
        EXPECT_EQ(comboData.GetParameters(), (std::vector<CStdStr>{"x", "y", "z"})) << c.refill;
        // The list, though its data fills in the background, is filled before the call returns.
        EXPECT_EQ(listData.GetFillCount(), listFills + 1) << c.refill;
        // The data is of the threaded kind, so a list that is no longer filling here shows that
        // the call overrode the data's own rule and waited for the fill.
        EXPECT_FALSE(list->IsFilling()) << c.refill;
        EXPECT_EQ(comboData.GetFillCount(), comboFills + (c.comboRefilled ? 1 : 0)) << c.refill;
        EXPECT_TRUE(Messages().empty()) << c.refill;
        // NOTE: hidden, not destroyed: the list's DataFinished event, queued to the page, names
        // the list.
        list->Hide();
        combo->Hide();
    }
}

TEST_F(ControlFunctionsTest, CtrlAddItemWithTheWordFalseFillsAListAtOnce) {
    TestBoxData listData(TestBoxData::kThreaded, "Searching...");
    listData.SetItems({"a"});
    ListBox* list = AddList("List1", &listData);

    // Without the word the data's own rule holds: it fills in the background.
    Run("r = CtrlAddItem(\"List1\", \"b\");");
    EXPECT_EQ(Number("r"), 0);
    // Checked before any events run: the call has returned while the fill is still under way. The
    // rows can be compared only after the wait that follows.
    EXPECT_TRUE(list->IsFilling());
    ASSERT_TRUE(guitest::RunUntil([&] { return !list->IsFilling(); }, "the list's fill"));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b"}));

    // "FALSE" (any case) fills at once; a fourth argument is taken and not used.
    Run("r = CtrlAddItem(\"List1\", \"c\", \"FALSE\"); s = CtrlAddItem(\"list1\", \"d\", "
        "\"False\", \"x\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_FALSE(list->IsFilling());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(Messages().empty());
}

struct ControlFnListCase {
    // The index is part of the call text. As atoi reads it, "abc" is 0, so the row "a" goes and b,
    // c stay; "2x" is 2, so "c" becomes "z". Negative and far too large numbers match no row.
    const char* call;
    std::vector<std::string> rows;  // of the list a, b, c afterwards
    // The row is quoted as the script wrote it, not as the number read from it, so
    // 99999999999999999999 appears in full.
    const char* log = nullptr;      // the debug log's line, or nullptr for none
};

// Indices count from 0 and are read as atoi reads them.
const ControlFnListCase kControlFnListCalls[] = {
    {"CtrlRemoveItem(\"List1\", 1)", {"a", "c"}},
    {"CtrlRemoveItem(\"List1\", \"abc\")", {"b", "c"}},
    {"CtrlRemoveItem(\"List1\", \"-5\")",
     {"a", "b", "c"},
     "Control::RemoveCtrlItem: List1 has no row -5; nothing removed."},
    {"CtrlRemoveItem(\"List1\", \"99999999999999999999\")",
     {"a", "b", "c"},
     "Control::RemoveCtrlItem: List1 has no row 99999999999999999999; nothing removed."},
    {"CtrlRemoveItem(\"List1\", 3)",
     {"a", "b", "c"},
     "Control::RemoveCtrlItem: List1 has no row 3; nothing removed."},
    {"CtrlUpdateItem(\"List1\", 0, \"z\")", {"z", "b", "c"}},
    {"CtrlUpdateItem(\"List1\", \"2x\", \"z\")", {"a", "b", "z"}},
    {"CtrlUpdateItem(\"List1\", 3, \"z\")", {"a", "b", "c"}},
    {"CtrlUpdateItem(\"List1\", -1, \"z\")", {"a", "b", "c"}},
    {"CtrlUpdateItem(\"List1\", \"99999999999999999999\", \"z\")", {"a", "b", "c"}},
    {"CtrlClear(\"List1\")", {}},
    {"CtrlRefresh(\"List1\")", {"a", "b", "c"}},
};

TEST_F(ControlFunctionsTest, ListItemsAreRemovedUpdatedAndClearedByIndex) {
    for (const ControlFnListCase& c : kControlFnListCalls) {
        // Every round starts again from a, b, c with a new list, so one call's removals do not
        // shift the indices of the next.
        WindowRegistry::ResetForTests();
        TestBoxData listData(TestBoxData::kThreaded);
        listData.SetItems({"a", "b", "c"});
        ListBox* list = AddList("List1", &listData);
        Run(std::string("r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        // CtrlUpdateItem refills by the data's rule, here in the background.
        if (list->IsFilling()) {
            ASSERT_TRUE(guitest::RunUntil([&] { return !list->IsFilling(); }, c.call));
        }
        EXPECT_EQ(Rows(*list), c.rows) << c.call;
        // The data is compared as well as the rows: a change made to the list alone would be lost
        // at its next refill.
        EXPECT_EQ(listData.GetItems(), std::vector<CStdStr>(c.rows.begin(), c.rows.end()))
            << c.call;
        // An index without a row is logged for a removal but not for an update: CtrlRemoveItem
        // with 3 gives a line, CtrlUpdateItem with 3 gives none.
        if (c.log != nullptr) {
            EXPECT_THAT(TakeLog(), ElementsAre(c.log)) << c.call;
        } else {
            EXPECT_THAT(TakeLog(), IsEmpty()) << c.call;
        }
        list->Hide();
    }
}

// Every index that the control functions hand to a list, a combo box or a grid, on controls
// without rows (a word reads as 0): nothing changes, and no check of the toolkit fails.
struct EmptyControlCall {
    const char* call;
    const char* log;  // the debug log's line, or nullptr for none
};

// Index 0 is the telling case here: it is the first valid index of a filled control, yet already
// out of range for an empty one. Words such as "first" read as 0 and must end the same way.
const EmptyControlCall kControlFnEmptyControlCalls[] = {
    {"CtrlRemoveItem(\"List1\", 0)",
     "Control::RemoveCtrlItem: List1 has no row 0; nothing removed."},
    {"CtrlRemoveItem(\"List1\", \"first\")",
     "Control::RemoveCtrlItem: List1 has no row first; nothing removed."},
    {"CtrlUpdateItem(\"List1\", 0, \"z\")", nullptr},
    {"CtrlUpdateItem(\"Combo1\", 1, \"z\")", nullptr},
    {"CtrlUpdateItem(\"Grid1\", 0, \"z\")", nullptr},
    {"CtrlSetValue(\"List1\", 0)", nullptr},
    {"CtrlSetValue(\"Combo1\", \"first\")", nullptr},
    {"CtrlGetItemImageState(\"List1\", 0, ref image)", nullptr},
};

// The three controls are shared by all the calls, since none may change them. A row added by
// mistake would therefore also fail the checks of the calls after it.
TEST_F(ControlFunctionsTest, IndicesIntoControlsWithoutRowsChangeNothing) {
    TestBoxData listData;
    TestBoxData comboData;
    controltest::SourceGridData gridData;
    gridData.AddColumn({"Name", 80});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    auto* grid = Add(new GridControl(page_, Register("Grid1"), &gridData, wxPoint(0, 200),
                                     wxSize(200, 80), GridControl::kStyle));
    // The grid gets a column but no rows, and is built before the calls, so that CtrlUpdateItem
    // meets a working grid that is merely empty.
    ASSERT_TRUE(grid->BuildGrid());
    for (const auto& [call, log] : kControlFnEmptyControlCalls) {
        Run(std::string("r = -5; r = ") + call + ";");
        EXPECT_EQ(Number("r"), 0) << call;
        EXPECT_EQ(list->wxListCtrl::GetItemCount(), 0) << call;
        EXPECT_TRUE(listData.GetItems().empty()) << call;
        EXPECT_EQ(combo->GetCount(), 0u) << call;
        EXPECT_TRUE(comboData.GetItems().empty()) << call;
        EXPECT_EQ(grid->GetNumberRows(), 0) << call;
        // No line but that of a removal that finds no row.
        const std::vector<std::string> lines = TakeLog();
        if (log != nullptr) {
            EXPECT_THAT(lines, ElementsAre(log)) << call;
        } else {
            EXPECT_THAT(lines, IsEmpty()) << call;
        }
    }
}

// Starting from x, y, the added item makes x, y, a; updating index 1 makes x, z, a; index 3 is one
// past the end and changes nothing. The update goes by the data's order, not the sorted one on
// screen, where index 1 would have been x.
TEST_F(ControlFunctionsTest, ComboBoxesTakeItemsAndAreUpdatedClearedAndRefilled) {
    TestBoxData comboData;
    comboData.SetItems({"x", "y"});
    ComboBox* combo = AddCombo("Combo1", &comboData);
    // The box sorts its entries; its data keeps the order.
    Run("r = CtrlAddItem(\"Combo1\", \"a\"); r = CtrlUpdateItem(\"Combo1\", 1, \"z\"); r = "
        "CtrlUpdateItem(\"Combo1\", 3, \"w\");");
    EXPECT_EQ(comboData.GetItems(), (std::vector<CStdStr>{"x", "z", "a"}));
    EXPECT_EQ(Entries(*combo), (std::vector<std::string>{"a", "x", "z"}));
    // Changes the source behind the box without telling it, so the new entries have to come in
    // through CtrlRefresh.
    comboData.SetSource({"p", "q"});
    Run("r = CtrlRefresh(\"Combo1\");");
    EXPECT_EQ(Entries(*combo), (std::vector<std::string>{"p", "q"}));
    Run("r = CtrlClear(\"Combo1\");");
    EXPECT_TRUE(Entries(*combo).empty());
    EXPECT_TRUE(comboData.GetItems().empty());
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(Messages().empty());
}

// ---- Reading lists ----

TEST_F(ControlFunctionsTest, TheSelectedRowAndARowsImageAreStoredAsText) {
    TestBoxData listData;
    listData.SetItems({"a", "b", "c"});
    ListBox* list = AddList("List1", &listData);
    TestBoxData comboData;
    comboData.SetItems({"x"});
    AddCombo("Combo1", &comboData);
    AddEdit("Edit1");
    // Sets the row's state image directly, giving CtrlGetItemImageState a value other than the
    // default to read back: kDisabledOn is stored as "3". Row 9 does not exist and gives "-1".
    list->SetRowImage(1, ListBox::kDisabledOn);

    // The ref variables held numbers before.
    Run("s = 7; i = 7; j = 7; r = CtrlSetValue(\"List1\", 2); r = CtrlGetSelectedItem(\"List1\", "
        "ref s); r = CtrlGetItemImageState(\"List1\", 1, ref i); r = "
        "CtrlGetItemImageState(\"List1\", 9, ref j);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Text("s"), "2");
    EXPECT_EQ(Text("i"), "3");
    EXPECT_EQ(Text("j"), "-1");

    // A state of 0 under the selected mask takes the selection off row 2 and leaves its other
    // states alone. With no row selected, the index stored is "-1".
    list->SetItemState(2, 0, wxLIST_STATE_SELECTED);
    Run("r = CtrlGetSelectedItem(\"List1\", ref s);");
    EXPECT_EQ(Text("s"), "-1");

    // Anything but a list gives the empty text.
    for (const char* name : {"Combo1", "Edit1", "Nope"}) {
        // Both variables are set to 7 first, so the empty text proves that something was stored.
        // Leaving the ref variable untouched would show the 7.
        Run(std::string("s = 7; i = 7; r = -5; r = CtrlGetSelectedItem(\"") + name +
            "\", ref s); r = CtrlGetItemImageState(\"" + name + "\", 0, ref i);");
        EXPECT_EQ(Number("r"), 0) << name;
        EXPECT_EQ(Text("s"), "") << name;
        EXPECT_EQ(Text("i"), "") << name;
    }
    EXPECT_TRUE(Messages().empty());
}

// ---- Saving and loading ----

TEST_F(ControlFunctionsTest, CtrlSaveThenCtrlLoadRoundTripsTheItems) {
    TestBoxData listData;
    listData.SetItems({"Printer driver", "Status monitor", "Fonts"});
    AddList("List1", &listData);
    TestBoxData emptyData;
    ListBox* loaded = AddList("List2", &emptyData);
    // The old text has 43 characters and the three saved lines take 39 bytes with their line ends,
    // so a save that wrote over the file without cutting it would leave four old characters
    // behind.
    ASSERT_TRUE(WriteFile("C:\\Temp\\items.txt", "old content that is longer than the new one"));

    // Four backslashes here become two in the script and one in the path, as C++ and the script
    // each take one level of escaping off.
    Run("r = CtrlSave(\"List1\", \"C:\\\\Temp\\\\items.txt\"); s = CtrlLoad(\"List2\", "
        "\"C:\\\\Temp\\\\items.txt\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_EQ(ReadFile("C:\\Temp\\items.txt"), "Printer driver\r\nStatus monitor\r\nFonts\r\n");
    EXPECT_EQ(Rows(*loaded),
              (std::vector<std::string>{"Printer driver", "Status monitor", "Fonts"}));
    EXPECT_TRUE(Messages().empty());
}

// The list must keep its item "a": a load that emptied the list before opening the file would lose
// it.
TEST_F(ControlFunctionsTest, CtrlLoadOfAMissingFileIsLoggedAndStillGivesZero) {
    TestBoxData listData;
    listData.SetItems({"a"});
    ListBox* list = AddList("List1", &listData);
    Run("r = -5; r = CtrlLoad(\"List1\", \"C:\\\\Temp\\\\nope.txt\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"a"});
    EXPECT_EQ(TakeLines(), (ScriptLines{{"Control", "Control::LoadCtrl",
                                         "Cannot load control from file 'C:\\Temp\\nope.txt'"}}));
}

// The script cannot tell this failure from a success by the result, because CtrlSave returns
// kSuccess whatever the operation did.
TEST_F(ControlFunctionsTest, CtrlSaveToAFolderThatCannotHoldTheFileStillGivesZero) {
    TestBoxData listData;
    listData.SetItems({"a"});
    AddList("List1", &listData);
    Run("r = -5; r = CtrlSave(\"List1\", \"C:\\\\Missing\\\\Folder\\\\items.txt\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(ReadFile("C:\\Missing\\Folder\\items.txt"), "");
}

// ---- Values, captions, styles, focus and text limits ----

TEST_F(ControlFunctionsTest, ValuesAndCaptionsAreSetByTheControlsKind) {
    // Each kind of control reads the same value argument its own way: an index for the combo box,
    // on or off for the check box, text for the edit box. CtrlSetCaption on the edit box does
    // nothing and still gives 0; the value check at the end shows that the caption did not land in
    // its text.
    TestBoxData comboData;
    comboData.SetItems({"x", "y", "z"});
    ComboBox* combo = AddCombo("Combo1", &comboData);
    auto* check =
        Add(new CheckBox(page_, Register("Check1"), "Restart", wxPoint(0, 200), wxSize(100, 24)));
    EditBox* edit = AddEdit("Edit1");

    // By index; texts as they are, references unresolved.
    Run("r = CtrlSetValue(\"Combo1\", 2); r = CtrlSetValue(\"Check1\", \"1\"); r = "
        "CtrlSetValue(\"Edit1\", \"%Setup.Path%\"); s = CtrlSetCaption(\"Check1\", \"Reboot "
        "now\"); t = CtrlSetCaption(\"Edit1\", \"caption\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_EQ(Number("t"), 0);
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(check->GetCaption(), "Reboot now");
    EXPECT_EQ(edit->GetValue(), "%Setup.Path%");
    EXPECT_TRUE(Messages().empty());
}

struct ControlFnMaxSizeCase {
    // Pasted into the script as it stands, so the inner quotes make it a text argument. " 4
    // digits" reads as 4, since atoi skips the leading blank and stops at the first letter; "abc"
    // reads as 0 and sets no limit.
    const char* size;
    unsigned long limit;  // of what the user types afterwards
};

// A size of 0 or less changes nothing: the box keeps its limit of 255.
const ControlFnMaxSizeCase kControlFnMaxSizes[] = {
    {"3", 3}, {"\" 4 digits\"", 4}, {"0", 255}, {"\"abc\"", 255}, {"\"-5\"", 255},
};

TEST_F(ControlFunctionsTest, CtrlSetMaxSizeLimitsAnEditBoxToAPositiveSize) {
    for (const ControlFnMaxSizeCase& c : kControlFnMaxSizes) {
        WindowRegistry::ResetForTests();
        // A new box for each size starts at the limit of 255. With one shared box, the 3 of the
        // first case would still be in force when "0" is expected to leave 255.
        EditBox* edit = AddEdit("Edit1");
        Run(std::string("r = -5; r = CtrlSetMaxSize(\"Edit1\", ") + c.size + ");");
        EXPECT_EQ(Number("r"), 0) << c.size;
        EXPECT_EQ(edit->GetMaxLength(), c.limit) << c.size;
        // The limit stops typing only: a text the program sets is kept whole.
        edit->ChangeValue("abcdef");
        EXPECT_EQ(edit->GetValue(), "abcdef") << c.size;
        edit->Destroy();
    }
}

TEST_F(ControlFunctionsTest, CtrlSetStyleReplacesTheStyleWhenTheTableHasTheFirstName) {
    EditBox* edit = AddEdit("Edit1");
    ASSERT_TRUE(edit->IsEditable());
    // A first name that the table lacks applies nothing; an extended style's name is in the table
    // only with the prefix of the running Windows family.
    Run("r = CtrlSetStyle(\"Edit1\", \"NOPE|TE_READONLY\"); s = CtrlSetStyle(\"Main\", "
        "\"WS_EX_LAYOUTRTL\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_TRUE(edit->IsEditable());
    EXPECT_EQ(page_->GetLayoutDirection(), wxLayout_LeftToRight);
    // The name is found despite its leading blank and lower case. The unknown second name does not
    // stop the first from being applied, unlike an unknown name in first place.
    Run("r = CtrlSetStyle(\"Edit1\", \" te_readonly|Nope\");");
    EXPECT_FALSE(edit->IsEditable());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ControlFunctionsTest, CtrlSetFocusGivesTheControlTheKeyboardFocus) {
    EditBox* edit = AddEdit("Edit1");
    auto* check =
        Add(new CheckBox(page_, Register("Check1"), "Restart", wxPoint(0, 200), wxSize(100, 24)));
    // The window has to be on screen and ready before a control in it can take the keyboard focus.
    // The focus may arrive with later events, so it is waited for below.
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    Run("r = CtrlSetFocus(\"Edit1\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == edit; }, "the edit box"));
    Run("r = CtrlSetFocus(\"check1\");");
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == check; }, "the check box"));
}

// ---- Missing controls ----

TEST_F(ControlFunctionsTest, AControlThatNoWindowBearsChangesNothingAndIsNotLogged) {
    // The last name holds a letter outside ASCII and printf placeholders, which would show if a
    // name were ever used as a format. Its literal is split because the b and e that follow are
    // hex digits and would be read as part of the \x9C escape.
    const std::vector<std::string> names = {"Nope", "", std::string(3000, 'x'),
                                            "\xC3\x9C"
                                            "ber %s %d"};
    // N is a script variable set once for each name and kept between runs, so these texts serve
    // every name. The two functions that store through a ref are tried with a missing control in
    // the test of reading lists.
    const std::vector<std::string> calls = {
        "CtrlSetData(N, \"a|b\", \"false\")",
        "CtrlRefresh(N)",
        "CtrlClear(N)",
        "CtrlSetValue(N, 1)",
        "CtrlSetCaption(N, \"c\")",
        "CtrlSetStyle(N, \"TE_READONLY\")",
        "CtrlSetFocus(N)",
        "CtrlSetMaxSize(N, 5)",
        "CtrlRemoveItem(N, 0)",
        "CtrlAddItem(N, \"a\", \"false\")",
        "CtrlUpdateItem(N, 0, \"a\")",
        "CtrlSave(N, \"C:\\\\Temp\\\\out.txt\")",
        "CtrlLoad(N, \"C:\\\\Temp\\\\in.txt\")",
    };
    // The file to load exists, so CtrlLoad has no unreadable file to log and the check for no
    // messages is about the missing control alone.
    ASSERT_TRUE(WriteFile("C:\\Temp\\in.txt", "a\r\n"));
    for (const std::string& name : names) {
        Run("N = \"" + name + "\";");
        for (const std::string& call : calls) {
            Run("r = -5; r = " + call + ";");
            EXPECT_EQ(Number("r"), 0) << call << " " << name.substr(0, 10);
        }
        EXPECT_TRUE(Messages().empty()) << name.substr(0, 10);
        // CtrlSave must not create its file when there is no list to save.
        EXPECT_EQ(ReadFile("C:\\Temp\\out.txt"), "") << name.substr(0, 10);
    }
}

// ---- The new-device wizard ----

class ControlFnWizardTest : public ControlFunctionsTest {
  protected:
    // A program of the system folder showing a dialog window with the title.
    static void ShowWizard(const char* program, const char* title) {
        // "#32770" is the class name that Windows gives to dialog boxes. Program and title are
        // parameters because the wizard differs between Windows versions.
        platform::DeclareRunningProgram(program, {{title, true, "#32770"}},
                                        std::string("C:\\Windows\\System32\\") + program);
    }
    // The WM_COMMAND codes posted.
    static std::vector<uint64_t> Commands() {
        // Keeps the order of posting and does not clear the queue, so the counts in a test add up
        // over its runs.
        std::vector<uint64_t> commands;
        for (const platform::PostedMessage& posted : platform::GetPostedMessages()) {
            if (posted.message == platform::kWmCommand) {
                commands.push_back(posted.wParam);
            }
        }
        return commands;
    }
};

TEST_F(ControlFnWizardTest, IsFNHWActiveAnswersAndKillFNHWClosesTheWizard) {
    UseWindows(machinetest::kXP);
    // Without a wizard the answer is 1, the failure value, while KillFNHW posts nothing and still
    // gives 0.
    Run("a = -5; a = IsFNHWActive(); k = KillFNHW();");
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("k"), 0);
    EXPECT_TRUE(Commands().empty());

    ShowWizard("rundll32.exe", "Found New Hardware Wizard");
    // IsFNHWActive has to come first, as KillFNHW closes the window that it found. The odd
    // spellings show that function names are matched in any case.
    Run("a = -5; a = isfnhwactive(); k = -5; k = KILLFNHW();");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("k"), 0);
    // Cancel, then the wizard's close command.
    EXPECT_EQ(Commands(), (std::vector<uint64_t>{2, 16}));

    // Any argument is refused before the wizard is looked at.
    Run("a = IsFNHWActive(\"\"); k = KillFNHW(1);");
    // The wizard is still declared, so a call that got through would have given 0 here and added
    // two more commands to the two already posted.
    EXPECT_EQ(Number("a"), 87);
    EXPECT_EQ(Number("k"), 87);
    EXPECT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Number of parameters passed is invalid.",
                                                    "Number of parameters passed is invalid."}));
}

TEST_F(ControlFnWizardTest, OnVistaTheWizardOfNewdevIsFound) {
    UseWindows(machinetest::kVista);
    // On this system the wizard runs as a program of its own with a shorter title, where the XP
    // case has it in rundll32.exe. The commands that close it are the same.
    ShowWizard("newdev.exe", "Found New Hardware");
    Run("a = IsFNHWActive(); k = KillFNHW();");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Commands(), (std::vector<uint64_t>{2, 16}));
}

}  // namespace
}  // namespace functiontest
