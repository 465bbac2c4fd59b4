/*
 * Drives the by-name control functions against real wx windows and compares both sides of the
 * result: what the window shows, and the registry text or the data behind it. A typical test
 * creates a control, has it registered under a name, calls a function with that name and then asks
 * the control. Registry ids are handed out in order of registration, starting at 100 here, so the
 * tests that read texts by id depend on the order in which they create their controls. Loops over
 * cases reset the registry first, which lets each case register the same name again.
 */
#include "framework/scripts/ControlValues.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/ImageListData.h"
#include "framework/controldata/LangBitmapList.h"
#include "framework/controls/BitmapListBox.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/IPAddressBox.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/controls/testsupport/ControlTestSupport.h"

namespace {

// The language file makes the two value styles tell apart: "%Setup.Printer%" becomes "Laser" when
// a value is resolved, and stays as written when it is set by index.
class ControlValuesTest : public controltest::ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        const std::string file = "C:\\Config\\nls\\en.nls";
        ASSERT_TRUE(WriteFile(file, "[Setup]\r\nReboot=Restart now\r\nPrinter=Laser\r\n"));
        NlsFile::LoadFile(file, "en");
    }

    // For windows built beforehand with wxID_ANY, whose own id is therefore not the registry id.
    // AddNew instead gives an id to the function that creates the window, which the group walk of
    // radio buttons needs. A null window leaves the name registered without one.
    static void Add(const char* name, wxWindow* window) {
        WindowRegistry::SetWindow(WindowRegistry::Register(name), window);
    }

    // The caption "Reboot" is what kCheckCases expects to find again whenever a value changes the
    // state or is empty.
    CheckBox* AddCheckBox(const char* name) {
        return AddNew(name, [this](int id) {
            return new CheckBox(Panel(), id, "Reboot", wxDefaultPosition, wxSize(150, 24));
        });
    }

    // A group of three radio buttons, "Radio0" to "Radio2" with ids 100 to 102 when registered
    // first.
    std::vector<RadioButton*> AddRadioGroup() {
        std::vector<RadioButton*> group;
        for (int n = 0; n < 3; ++n) {
            const std::string name = "Radio" + std::to_string(n);
            // The lambda takes n by reference, which works because AddNew runs it before returning
            // the button, while n still has this round's value. Only button 0 gets the group
            // style, so a search down from id 102 passes 101 and stops at 100.
            group.push_back(AddNew(name.c_str(), [&](int id) {
                return new RadioButton(Panel(), id, "Choice", wxPoint(0, 30 * n), wxSize(150, 24),
                                       n == 0 ? RadioButton::kGroupStyle : 0);
            }));
        }
        return group;
    }
};

// The registry texts of the ids from..to.
std::vector<CStdStr> Texts(int from, int to) {
    std::vector<CStdStr> texts;
    // Both ends are included: Texts(100, 102) gives three texts.
    for (int id = from; id <= to; ++id) {
        texts.push_back(WindowRegistry::GetText(id));
    }
    return texts;
}

// The count expected for a registered name, or for one that has no window or was never registered.
struct CountCase {
    const char* name;
    int count;
};

TEST_F(ControlValuesTest, ItemCountsByKindOfControl) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Controls");
    Add("Edit", new EditBox(frame, wxID_ANY, "abc", wxDefaultPosition, wxDefaultSize, 0, "", 0));
    // Three lines of text, of which only the first counts: "abc" gives 3, where the whole text
    // would give more.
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
    // The inner call returns the "Drivers" node, under which "Laser" is hung. With the root that
    // makes three nodes on three levels, so a count of the root's direct children alone would give
    // 1 and fail.
    tree->AppendItem(tree->AppendItem(root, "Drivers"), "Laser");
    Add("Tree", tree);
    auto* grid = new wxGrid(frame, wxID_ANY);
    // Five rows and two columns: the expected 5 tells a count of rows from one of columns (2) or
    // cells (10).
    grid->CreateGrid(5, 2);
    Add("Grid", grid);
    Add("Unshown", nullptr);

    // "notes" is registered as "Notes", so this row also shows that names are found whatever their
    // case. "Unshown" has a name but no window, "Missing" has neither, and both count 0.
    const CountCase cases[] = {
        {"Edit", 3}, {"notes", 3}, {"Check", 0},   {"Languages", 2}, {"Printers", 4},
        {"Tree", 3}, {"Grid", 5},  {"Unshown", 0}, {"Missing", 0},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(GetControlItemCount(c.name), c.count) << c.name;
    }
}

// One value given to a fresh check box, with the state, registry text and caption expected
// afterwards.
struct CheckCase {
    const char* value;
    bool checked;
    const char* stored;
    const char* caption;
};

// Starting unchecked, stored "false", with the caption "Reboot".
const CheckCase kCheckCases[] = {
    {"1", true, "true", "Reboot"},      {"TRUE", true, "TRUE", "Reboot"},
    {"0", false, "false", "Reboot"},    {"%Setup.Reboot%", false, "false", "Restart now"},
    {"maybe", false, "false", "maybe"}, {"", false, "false", "Reboot"},
};

TEST_F(ControlValuesTest, ACheckBoxTakesTrueOrFalseAndAnythingElseAsItsCaption) {
    for (const CheckCase& c : kCheckCases) {
        // Without the reset the name would still belong to the box of the previous case, which is
        // destroyed at the end of its round.
        WindowRegistry::ResetForTests();
        CheckBox* check = AddCheckBox("Check");
        // Gives the text a known start, so that the caption cases ("maybe", the resolved "Restart
        // now" and the empty value) can show that they leave it alone.
        WindowRegistry::SetText(WindowRegistry::GetId("Check"), "false");
        SetControlValue("check", c.value);
        EXPECT_EQ(check->GetValue(), c.checked) << c.value;
        // Only "1" and "0" are rewritten. "TRUE" checks the box but is stored as it was given, so
        // a reader of the text must not expect lower case.
        EXPECT_EQ(WindowRegistry::GetText(WindowRegistry::GetId("Check")), c.stored) << c.value;
        EXPECT_EQ(check->GetCaption(), c.caption) << c.value;
        check->Destroy();
    }
}

// Follows the group by id. The three buttons take 100 to 102 and "Next" takes 103, whose group
// style must end the walk upwards.
TEST_F(ControlValuesTest, ARadioButtonSetsItsWholeGroup) {
    const std::vector<RadioButton*> group = AddRadioGroup();
    // A button after the group, starting a group of its own, is not touched.
    RadioButton* next = AddNew("Next", [this](int id) {
        return new RadioButton(Panel(), id, "Other", wxPoint(0, 100), wxSize(150, 24),
                               RadioButton::kGroupStyle);
    });
    // The ids written out below hold only if the group was registered first.
    ASSERT_EQ(WindowRegistry::GetId("Radio0"), 100);
    SetControlValue("Radio1", "true");
    EXPECT_EQ(Texts(100, 102), (std::vector<CStdStr>{"false", "true", "false"}));
    EXPECT_TRUE(group[1]->GetValue());
    EXPECT_FALSE(group[0]->GetValue());
    // "false" does not leave the group without a choice. From 101 the search goes down to 100, the
    // button with the group style, and that one is switched on although the call named Radio1.
    SetControlValue("Radio1", "false");
    EXPECT_EQ(Texts(100, 102), (std::vector<CStdStr>{"true", "false", "false"}));
    EXPECT_TRUE(group[0]->GetValue());
    SetControlValue("Radio2", "1");
    EXPECT_EQ(Texts(100, 102), (std::vector<CStdStr>{"false", "false", "true"}));
    // "Next" is on without any call having set it, so a walk that ran past 102 would switch it off
    // and show up here and in its text.
    EXPECT_TRUE(next->GetValue());
    EXPECT_EQ(WindowRegistry::GetText(103), "true");
    // Another word is the caption; the group stays.
    SetControlValue("Radio0", "%Setup.Printer%");
    EXPECT_EQ(group[0]->GetCaption(), "Laser");
    EXPECT_EQ(Texts(100, 102), (std::vector<CStdStr>{"false", "false", "true"}));
}

// The controls are created in the order of the texts compared below, Edit at 100 to Address at
// 104. The registry must hold the resolved text, not the one between percent signs.
TEST_F(ControlValuesTest, TextControlsTakeTheResolvedValue) {
    EditBox* edit = AddNew("Edit", [this](int id) {
        return new EditBox(Panel(), id, "", wxDefaultPosition, wxDefaultSize, 0, "", 0);
    });
    auto* plain = AddNew("Plain", [this](int id) { return new wxTextCtrl(Panel(), id, ""); });
    auto* box = AddNew("Box", [this](int id) { return new wxStaticBox(Panel(), id, "Old"); });
    TextWindow* page = AddNew("Page", [this](int id) { return new TextWindow(Panel(), id); });
    IPAddressBox* address = AddNew("Address", [this](int id) {
        return new IPAddressBox(Panel(), id, wxPoint(0, 150), "", false);
    });
    SetControlValue("Edit", "%Setup.Printer%");
    SetControlValue("Plain", "%Setup.Reboot%");
    SetControlValue("Box", "%Setup.Printer%");
    SetControlValue("Page", "%Setup.Printer%");
    SetControlValue("Address", "10.0.0.1");
    EXPECT_EQ(edit->GetText(), "Laser");
    EXPECT_EQ(plain->GetValue(), "Restart now");
    EXPECT_EQ(box->GetLabel(), "Laser");
    // The page is searched rather than compared, since it may hold more than the value itself.
    EXPECT_NE(page->GetPage().Find("Laser"), wxNOT_FOUND);
    EXPECT_EQ(address->GetValue(), "10.0.0.1");
    EXPECT_EQ(Texts(100, 104),
              (std::vector<CStdStr>{"Laser", "Restart now", "Laser", "Laser", "10.0.0.1"}));
    // By index (the script functions' way) nothing is resolved.
    ApplyControlValue("Edit", "%Setup.Printer%", ValueStyle::kByIndex);
    EXPECT_EQ(edit->GetText(), "%Setup.Printer%");
}

TEST_F(ControlValuesTest, ABitmapListChoosesTheRowOfTheValueElseEnglishElseTheFirst) {
    ASSERT_TRUE(MakeDirs("C:\\Images"));
    const std::vector<std::vector<CStdStr>> lists = {{"de", "en", "fr"}, {"de", "fr"}};
    // Traced by row: "xx" is in neither list, so list 0 falls back to "en" at row 1, and list 1,
    // which has no "en", to row 0. "FR" finds "fr" at row 1, so case does not matter.
    const struct {
        size_t list;
        const char* value;
        int row;
    } cases[] = {{0, "fr", 2}, {0, "xx", 1}, {1, "xx", 0}, {1, "FR", 1}};
    // One bitmap is written for each name. "de" and "fr" occur in both lists and are simply
    // written twice with the same picture.
    for (const std::vector<CStdStr>& names : lists) {
        for (const CStdStr& name : names) {
            wxImage picture(20, 10);
            ASSERT_TRUE(
                picture.SaveFile(ToWxPath("C:\\Images\\" + name + ".bmp"), wxBITMAP_TYPE_BMP));
        }
    }
    for (const auto& c : cases) {
        WindowRegistry::ResetForTests();
        // The box is given a pointer to this data, so the data must outlive it: the box is
        // destroyed at the end of the round, before the data goes out of scope.
        ImageListData data;
        auto pictures = std::make_unique<LangBitmapList>();
        ASSERT_TRUE(pictures->LoadBitmaps("C:\\Images", lists[c.list]));
        data.SetBitmapList(std::move(pictures));
        BitmapListBox* box = AddNew("Languages", [&](int id) {
            return new BitmapListBox(Panel(), id, &data, wxPoint(0, 0));
        });
        SetControlValue("Languages", c.value);
        EXPECT_EQ(box->GetSelection(), c.row) << c.value;
        box->Destroy();
    }
    // An empty list chooses nothing.
    ImageListData empty;
    BitmapListBox* none = AddNew(
        "None", [&](int id) { return new BitmapListBox(Panel(), id, &empty, wxPoint(0, 0)); });
    SetControlValue("None", "en");
    EXPECT_EQ(none->GetSelection(), -1);
}

TEST_F(ControlValuesTest, TheMaximumSizeOfAnEditBoxIsAPositiveNumber) {
    // The limit of what the user types; 0 or less, or no number, leaves the box's 255.
    const struct {
        const char* size;
        unsigned long limit;
    } cases[] = {{"0", 255}, {"-5", 255}, {"abc", 255}, {"3", 3}, {"4 digits", 4}};
    for (const auto& c : cases) {
        WindowRegistry::ResetForTests();
        EditBox* edit = AddNew("Edit", [this](int id) {
            return new EditBox(Panel(), id, "", wxDefaultPosition, wxDefaultSize, 0, "", 0);
        });
        SetControlMaxSize("Edit", c.size);
        EXPECT_EQ(edit->GetMaxLength(), c.limit) << c.size;
        // A text the program sets is kept whole.
        edit->ChangeValue("abcdef");
        EXPECT_EQ(edit->GetValue(), "abcdef") << c.size;
        edit->Destroy();
    }
}

// ---- Lists ----

using controltest::SourceGridData;
using guitest::TestBoxData;

TEST_F(ControlValuesTest, ClearingAListOrComboBoxEmptiesItsDataAndItsEntries) {
    TestBoxData listData;
    listData.SetItems({"a|1", "b|2"});
    TestBoxData comboData;
    comboData.SetItems({"x", "y"});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    auto* text = AddNew("Text", [this](int id) { return new wxTextCtrl(Panel(), id, "kept"); });
    // Makes sure that there were rows to lose, so that the empty list below is the work of
    // ClearControl.
    ASSERT_EQ(Rows(*list).size(), 2u);
    ClearControl("List1");
    ClearControl("combo1");
    ClearControl("Text");
    EXPECT_TRUE(listData.GetItems().empty());
    EXPECT_TRUE(Rows(*list).empty());
    EXPECT_TRUE(comboData.GetItems().empty());
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_EQ(text->GetValue(), "kept");
}

// The separator belongs to the kind of control: "|" between the fields of a list item, ";" between
// the cells of a grid row. Rows gives just the first field of a list row, hence "Laser" without
// its port.
TEST_F(ControlValuesTest, AddingAValueGoesToTheDataAndRefills) {
    TestBoxData listData;
    TestBoxData comboData;
    SourceGridData gridData;
    gridData.AddColumn({"Name", 80});
    gridData.AddColumn({"Size", 80});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    GridControl* grid = AddGrid("Grid1", &gridData);
    AddControlValue("List1", "Laser|LPT1:", true);
    AddControlValue("Combo1", "en", false);
    AddControlValue("Grid1", "Driver;12", false);
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"Laser"});
    EXPECT_EQ(combo->GetString(0), "en");
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"Driver;12"});
}

// Data filled in the background whose first fill loads "a" and "b"; later fills keep the items.
class FirstFillData : public TestBoxData {
  public:
    FirstFillData() : TestBoxData(kThreaded, "Searching...") {}
    void Fill() override {
        TestBoxData::Fill();
        // The base class counts the fill, so it has to run before this test. Fill 1 sets the items
        // to "a" and "b"; the refill after adding "c" is a later one and must leave all three in
        // place.
        if (GetFillCount() == 1) {
            items_ = {"a", "b"};
        }
    }
};

TEST_F(ControlValuesTest, AValueAddedWhileTheListFillsFollowsTheFilledItems) {
    FirstFillData data;
    // Closed before the list exists, so that the background fill started for the list is sure to
    // stop there instead of finishing early.
    data.CloseGate();
    ListBox* list = AddList("List1", &data);
    data.WaitUntilAtGate();
    // Must come before the value is added: AddControlValue first finishes the running fill, which
    // could not end behind a closed gate.
    data.OpenGate();
    // The fill ends before the value is added: it is not lost under the filled items.
    AddControlValue("List1", "c", true);
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"a", "b", "c"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ControlValuesTest, RemovingDataTakesTheRowOfThatTextAndSelectsTheFirst) {
    TestBoxData data;
    data.SetItems({"a|1", "b|2", "c|3"});
    ListBox* list = AddList("List1", &data);
    RemoveControlData("List1", "b", true);
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"a|1", "c|3"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    RemoveControlData("List1", "zz", true);
    // "1" is the second field of "a|1". Just the first field is compared, so nothing is removed.
    RemoveControlData("List1", "1", true);
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"a|1", "c|3"}));
}

TEST_F(ControlValuesTest, AListOrComboBoxSelectsTheItemOfTheText) {
    TestBoxData listData;
    listData.SetItems({"a|1", "b|2", "c|3"});
    TestBoxData comboData;
    comboData.SetItems({"de", "en"});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    SetControlValue("List1", "c");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    // A value naming no row leaves the selection, and is stored all the same.
    SetControlValue("List1", "zz");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 2);
    EXPECT_EQ(WindowRegistry::GetText(WindowRegistry::GetId("List1")), "zz");
    SetControlValue("Combo1", "en");
    EXPECT_EQ(combo->GetSelection(), 1);
    // Unlike a list, which keeps its row when no text fits, a combo box loses its selection.
    SetControlValue("Combo1", "fr");
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    // By index, the script functions' way.
    ApplyControlValue("Combo1", "0", ValueStyle::kByIndex);
    EXPECT_EQ(combo->GetSelection(), 0);
    ApplyControlValue("List1", "1", ValueStyle::kByIndex);
    // Asks row 1 for its own state, so the check does not depend on whether row 2, chosen earlier,
    // is still selected.
    EXPECT_NE(list->GetItemState(1, wxLIST_STATE_SELECTED), 0);
}

}  // namespace
