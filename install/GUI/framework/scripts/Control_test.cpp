/*
 * Tests the script functions of the control family, which name a control and pass indexes and
 * flags along with it, and the closing of the new-device wizard. The control tests create windows
 * and box data, call Control by name and compare the window, its data and the registry text. The
 * wizard tests open no window: they declare running programs with window titles to the platform
 * layer and then read the messages posted to those windows. There the order of calls matters,
 * since KillFNHW acts only once a title has been read.
 */
#include "framework/scripts/Control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "core/DebugLogger.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/controls/testsupport/ControlTestSupport.h"
#include "platform/MessageQueue.h"
#include "platform/Registry.h"
#include "platform/ResourceStrings.h"
#include "platform/Toolhelp.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

// Base of both groups of tests: the control tests use it directly, the wizard tests through
// WizardTest.
class ControlOperationsTest : public controltest::ControlTest {
  protected:
    CheckBox* AddCheckBox(const char* name) {
        return AddNew(name, [this](int id) {
            return new CheckBox(Panel(), id, "Reboot", wxDefaultPosition, wxSize(150, 24));
        });
    }

    // Switches the script log on (category 1), so that its errors are written.
    static void UseScriptLog() {
        // The four bytes of the number 1 as a DWORD, lowest byte first. The length is passed along
        // because the zero bytes would end an ordinary C string after the first one.
        const char on[4] = {1, 0, 0, 0};
        registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                               std::string_view(on, 4));
        // Comes after the value is written, so that the logger starts afresh with the setting in
        // place.
        DebugLogger::ResetForTests();
    }
};

// The counterpart of the by-text check box test: "%Setup.Reboot%" becomes the caption unresolved.
// An empty value keeps the caption before it, and neither changes the state or the stored "false";
// only "1" does, stored as "true".
TEST_F(ControlOperationsTest, ACheckBoxTakesAnyOtherWordAsItsCaptionAsItStands) {
    CheckBox* check = AddCheckBox("Check");
    const int id = WindowRegistry::GetId("Check");
    WindowRegistry::SetText(id, "false");
    Control::SetCtrlValue("Check", "maybe");
    EXPECT_EQ(check->GetCaption(), "maybe");
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(WindowRegistry::GetText(id), "false");
    Control::SetCtrlValue("Check", "%Setup.Reboot%");
    EXPECT_EQ(check->GetCaption(), "%Setup.Reboot%");
    Control::SetCtrlValue("Check", "");
    EXPECT_EQ(check->GetCaption(), "%Setup.Reboot%");
    Control::SetCtrlValue("Check", "1");
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(WindowRegistry::GetText(id), "true");
}

TEST_F(ControlOperationsTest, CaptionsGoToRadioButtonsAndCheckBoxesOnly) {
    CheckBox* check = AddCheckBox("Check");
    auto* radio = AddNew("Radio", [this](int id) {
        return new RadioButton(Panel(), id, "One", wxPoint(0, 30), wxSize(150, 24));
    });
    auto* text = AddNew("Text", [this](int id) { return new wxTextCtrl(Panel(), id, "kept"); });
    Control::SetCtrlCaption("check", "Checked");
    Control::SetCtrlCaption("Radio", "Chosen");
    // A text control has no caption of this kind, so its text must survive; the unknown name after
    // it must simply do nothing.
    Control::SetCtrlCaption("Text", "Not mine");
    Control::SetCtrlCaption("Missing", "Nobody");
    EXPECT_EQ(check->GetCaption(), "Checked");
    EXPECT_EQ(radio->GetCaption(), "Chosen");
    EXPECT_EQ(text->GetValue(), "kept");
}

// Differs from ClearControl, the script action, which leaves text controls alone: here the text is
// emptied.
TEST_F(ControlOperationsTest, ClearingATextControlEmptiesIt) {
    auto* text =
        AddNew("Text", [this](int id) { return new wxTextCtrl(Panel(), id, "some text"); });
    Control::ClearCtrl("Text");
    EXPECT_EQ(text->GetValue(), "");
    Control::ClearCtrl("Missing");
}

TEST_F(ControlOperationsTest, SavingAndLoadingNeedARegisteredWindow) {
    EXPECT_FALSE(Control::SaveCtrl("Missing", "C:\\Temp\\list.txt"));
    EXPECT_FALSE(Control::LoadCtrl("Missing", "C:\\Temp\\list.txt"));
    AddCheckBox("Check");
    // A control that is no list saves an empty file, replacing what was there.
    ASSERT_TRUE(WriteFile("C:\\Temp\\list.txt", "old\r\n"));
    EXPECT_TRUE(Control::SaveCtrl("Check", "C:\\Temp\\list.txt"));
    EXPECT_EQ(ReadFile("C:\\Temp\\list.txt"), "");
    // True although there is nothing to load and the control is no list. The result tells whether
    // the window and the file were found, not whether any item was taken over.
    EXPECT_TRUE(Control::LoadCtrl("Check", "C:\\Temp\\list.txt"));
    // A file that cannot be written gives false.
    EXPECT_FALSE(Control::SaveCtrl("Check", "C:\\Temp\\No such folder\\list.txt"));
}

TEST_F(ControlOperationsTest, LoadingAMissingFileIsLoggedToTheScriptLog) {
    UseScriptLog();
    AddCheckBox("Check");
    // Drops whatever was logged while the check box was set up, since the check below allows
    // exactly one entry.
    ClearLog();
    EXPECT_FALSE(Control::LoadCtrl("Check", "C:\\Temp\\missing.txt"));
    // The start of the line is passed over, but the function name and the number in brackets are
    // part of the expected text, so a change to either in the message has to be made here as well.
    EXPECT_THAT(TakeLog(), ElementsAre(EndsWith(": Control:Control::LoadCtrl(680): Cannot load "
                                                "control from file 'C:\\Temp\\missing.txt'")));
}

// ---- Lists, combo boxes and grids ----

using controltest::ParameterBoxData;
using controltest::SourceGridData;
using guitest::TestBoxData;

// Whole items are saved, with all their fields, while the rows compared show the first field only.
// Comparing the data of both lists proves that the ports came back too.
TEST_F(ControlOperationsTest, AListIsSavedAsCrLfLinesAndLoadedBack) {
    TestBoxData saved;
    saved.SetItems({"Laser|LPT1:", "Inkjet|USB001", "Fax|COM1:"});
    AddList("Saved", &saved);
    ASSERT_TRUE(Control::SaveCtrl("Saved", "C:\\Temp\\list.txt"));
    EXPECT_EQ(ReadFile("C:\\Temp\\list.txt"), "Laser|LPT1:\r\nInkjet|USB001\r\nFax|COM1:\r\n");

    TestBoxData loaded;
    ListBox* list = AddList("Loaded", &loaded);
    ASSERT_TRUE(Control::LoadCtrl("Loaded", "C:\\Temp\\list.txt"));
    EXPECT_EQ(loaded.GetItems(), saved.GetItems());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Laser", "Inkjet", "Fax"}));

    // Lines may end at a carriage return alone, or at a line feed alone.
    ASSERT_TRUE(WriteFile("C:\\Temp\\mac.txt", "one\rtwo\nthree"));
    // Loading adds to what the list holds: three rows and three new lines make six. The last line,
    // "three", counts although no line end follows it.
    ASSERT_TRUE(Control::LoadCtrl("Loaded", "C:\\Temp\\mac.txt"));
    EXPECT_EQ(Rows(*list),
              (std::vector<std::string>{"Laser", "Inkjet", "Fax", "one", "two", "three"}));
}

TEST_F(ControlOperationsTest, TheSelectedRowAndTheRowImagesOfAList) {
    TestBoxData data;
    // Keeps the list from starting with a selected row, which the first check, "-1" for no
    // selection, relies on.
    data.SetSkipHighlight(true);
    data.SetItems({"a", "b"});
    ListBox* list = AddList("List1", &data);
    TestBoxData comboData;
    comboData.SetItems({"x"});
    AddCombo("Combo1", &comboData);
    EXPECT_EQ(Control::GetCtrlSelectedItem("List1"), "-1");
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(Control::GetCtrlSelectedItem("List1"), "1");
    // An empty answer means that the control is no list or does not exist; "-1" is kept for a list
    // with nothing selected.
    EXPECT_EQ(Control::GetCtrlSelectedItem("Combo1"), "");
    EXPECT_EQ(Control::GetCtrlSelectedItem("Missing"), "");
    list->SetRowImage(1, ListBox::kDisabledOn);
    EXPECT_EQ(Control::GetCtrlItemImageState("List1", "1"), "3");
    // Row 7 does not exist in a list of two, which gives "-1", while a combo box gives an empty
    // text even for an index it has.
    EXPECT_EQ(Control::GetCtrlItemImageState("List1", "7"), "-1");
    EXPECT_EQ(Control::GetCtrlItemImageState("Combo1", "0"), "");
}

TEST_F(ControlOperationsTest, UpdatingAnItemTakesIndexZeroAndPassesOverAnIndexPastTheEnd) {
    TestBoxData listData;
    listData.SetItems({"a", "b"});
    TestBoxData comboData;
    comboData.SetItems({"x", "y"});
    SourceGridData gridData({"g0;1", "g1;2"});
    gridData.AddColumn({"Name", 80});
    gridData.AddColumn({"Size", 80});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    GridControl* grid = AddGrid("Grid1", &gridData);
    // With two entries the valid indexes are 0 and 1. "2" is the first one past the end and "-1"
    // lies below the start, so both must leave the data and the controls as they are.
    for (const char* index : {"0", "2", "-1", "none"}) {
        Control::UpdateCtrlItem("List1", index, "new");
        Control::UpdateCtrlItem("Combo1", index, "new");
        Control::UpdateCtrlItem("Grid1", index, "new;9");
    }
    // "none" reads as 0.
    EXPECT_EQ(listData.GetItems(), (std::vector<CStdStr>{"new", "b"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"new", "b"}));
    EXPECT_EQ(comboData.GetItems(), (std::vector<CStdStr>{"new", "y"}));
    EXPECT_EQ(combo->GetString(0), "new");
    EXPECT_EQ(Rows(*grid), (std::vector<std::string>{"new;9", "g1;2"}));
}

// The list goes from a, b, c to a, b, c, d by the addition, and to a, c, d by removing index 1.
// The indexes -1 and 9 lie outside and remove nothing.
TEST_F(ControlOperationsTest, AddingRemovingAndClearingItems) {
    TestBoxData data;
    data.SetItems({"a", "b", "c"});
    ListBox* list = AddList("List1", &data);
    TestBoxData comboData;
    ComboBox* combo = AddCombo("Combo1", &comboData);
    SourceGridData gridData;
    gridData.AddColumn({"Name", 80});
    GridControl* grid = AddGrid("Grid1", &gridData);
    Control::AddCtrlItem("List1", "d", true);
    Control::AddCtrlItem("Combo1", "en", false);
    Control::AddCtrlItem("Grid1", "row", false);
    Control::RemoveCtrlItem("List1", "1", true);
    Control::RemoveCtrlItem("List1", "-1", true);
    Control::RemoveCtrlItem("List1", "9", true);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_EQ(combo->GetString(0), "en");
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"row"});
    Control::ClearCtrl("List1");
    Control::ClearCtrl("Combo1");
    EXPECT_TRUE(data.GetItems().empty());
    // Clearing through Control takes the columns away as well, whereas ClearControl keeps them.
    // The call is qualified to ask the wx base class for its own count.
    EXPECT_EQ(list->wxListCtrl::GetColumnCount(), 0);
    EXPECT_EQ(combo->GetCount(), 0u);
}

TEST_F(ControlOperationsTest, NewParametersRefillAListAtOnceAndAComboBoxWhenAsked) {
    ParameterBoxData listData;
    listData.SetSource({"p1", "p2"});
    ParameterBoxData comboData;
    comboData.SetSource({"c1"});
    SourceGridData gridData({"old"});
    gridData.AddColumn({"Name", 80});
    gridData.SetSource({"new"});
    ListBox* list = AddList("List1", &listData);
    ComboBox* combo = AddCombo("Combo1", &comboData);
    GridControl* grid = AddGrid("Grid1", &gridData);
    // Taken after the combo box is created, as creating it may already have filled the data. The
    // checks below count from here.
    const int comboFills = comboData.GetFillCount();
    // The flag is false, yet the list must show the rows of its source: it is refilled in either
    // case, while a combo box or grid waits for true.
    Control::SetCtrlData("List1", "HP|LaserJet", false);
    Control::SetCtrlData("Combo1", "a|b", false);
    // The parameters arrive as one text and are split at "|".
    EXPECT_EQ(listData.GetParameters(), (std::vector<CStdStr>{"HP", "LaserJet"}));
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(comboData.GetParameters(), (std::vector<CStdStr>{"a", "b"}));
    EXPECT_EQ(comboData.GetFillCount(), comboFills);
    Control::SetCtrlData("Combo1", "c", true);
    EXPECT_EQ(comboData.GetFillCount(), comboFills + 1);
    EXPECT_EQ(combo->GetString(0), "c1");
    Control::SetCtrlData("Grid1", "", false);
    EXPECT_EQ(gridData.GetFillCount(), 1);
    // The source holds "new" from the start, so "old" shows that the grid was not refilled without
    // the flag.
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"old"});
    Control::SetCtrlData("Grid1", "", true);
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"new"});
}

TEST_F(ControlOperationsTest, SetValueByIndexSelectsTheEntryOfTheIndex) {
    TestBoxData comboData;
    comboData.SetItems({"de", "en"});
    ComboBox* combo = AddCombo("Combo1", &comboData);
    Control::SetCtrlValue("Combo1", "1");
    EXPECT_EQ(combo->GetSelection(), 1);
    // The stored text is the index as it was passed, "1", not the text "en" of the chosen item.
    EXPECT_EQ(WindowRegistry::GetText(WindowRegistry::GetId("Combo1")), "1");
    Control::SetCtrlValue("Combo1", "-1");
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
}

TEST_F(ControlOperationsTest, AStyleReplacesTheWindowsOrForMainFrameItsParents) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    // The name is given to a panel inside the frame. For this name the style must reach the frame
    // around the panel, which is what the last check of the frame reads.
    AddNew("MainFrame", [&](int id) { return new wxPanel(frame, id); });
    auto* text = AddNew("Text", [this](int id) { return new wxTextCtrl(Panel(), id, ""); });
    const long before = text->GetWindowStyleFlag();
    // An unknown first word stops the whole call: the valid TE_READONLY after it is not applied
    // either.
    Control::SetCtrlStyle("Text", "NOT_A_STYLE|TE_READONLY");
    EXPECT_EQ(text->GetWindowStyleFlag(), before);
    // Once the first word is known, an unknown one is passed over. The leading space and the lower
    // case do no harm.
    Control::SetCtrlStyle("Text", " te_readonly|Nope|SIMPLE_BORDER");
    // Compared for equality, because the new flags replace the old ones instead of being added to
    // them.
    EXPECT_EQ(text->GetWindowStyleFlag(), wxTE_READONLY | wxBORDER_SIMPLE);
    Control::SetCtrlStyle("mainframe", "CAPTION");
    EXPECT_EQ(frame->GetWindowStyleFlag(), wxCAPTION);
    Control::SetCtrlStyle("Missing", "CAPTION");
}

// ---- The new-device wizard ----

class WizardTest : public ControlOperationsTest {
  protected:
    // Declares a program showing a dialog window with the title; the window's handle.
    static platform::WindowHandle Show(const std::string& program, const std::string& title,
                                       const std::string& windowClass = "#32770") {
        // The program name is what follows the last backslash. For a path without one, rfind gives
        // npos, and adding 1 wraps it to 0, so the whole text is used.
        const uint32_t id = platform::DeclareRunningProgram(program.substr(program.rfind('\\') + 1),
                                                            {{title, true, windowClass}}, program);
        // Declaring a program returns its process id only, so the window handle has to be looked
        // up among the running programs.
        for (const platform::RunningProgram& running : platform::GetRunningPrograms()) {
            if (running.processId == id) {
                return running.windowHandles.at(0);
            }
        }
        return platform::kNullWindow;
    }

    // The WM_COMMAND messages posted, as (window, command).
    static std::vector<std::pair<platform::WindowHandle, uint64_t>> Commands() {
        std::vector<std::pair<platform::WindowHandle, uint64_t>> commands;
        for (const platform::PostedMessage& posted : platform::GetPostedMessages()) {
            // Messages of another kind, or with something in lParam, are left out, so the tests
            // compare just the plain commands.
            if (posted.message == platform::kWmCommand && posted.lParam == 0) {
                commands.emplace_back(posted.window, posted.wParam);
            }
        }
        return commands;
    }
};

constexpr char kRundll[] = "C:\\Windows\\System32\\rundll32.exe";

// On XP the wizard is a rundll32.exe window and gets command 2, then 16. On Vista it belongs to
// newdev.exe and has a shorter title.
TEST_F(WizardTest, TheTitleComesFromTheLibraryOrItsLanguageFileOnVista) {
    UseWindows(machinetest::kXP);
    const platform::WindowHandle xp = Show(kRundll, "Found New Hardware Wizard");
    // More than a check: this call also reads the title, which KillFNHW needs afterwards.
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_EQ(Commands(),
              (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{xp, 2}, {xp, 16}}));

    UseWindows(machinetest::kVista);
    EXPECT_FALSE(Control::IsFNHWActive());
    const platform::WindowHandle vista =
        Show("C:\\Windows\\System32\\newdev.exe", "Found New Hardware");
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    // Looks at the last command alone, so the ones posted in the XP half do not matter.
    EXPECT_EQ(Commands().back(), std::make_pair(vista, uint64_t{16}));
}

TEST_F(WizardTest, OnlyTheWizardsOwnWindowIsClosed) {
    UseWindows(machinetest::kXP);
    const char kTitle[] = "Found New Hardware Wizard";
    // The same title on a window of another class, and of another program or folder.
    Show(kRundll, kTitle, "Notepad");
    Show("C:\\Tools\\rundll32.exe", kTitle);
    Show("C:\\Windows\\System32\\notepad.exe", kTitle);
    EXPECT_FALSE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    const platform::WindowHandle wizard = Show(kRundll, kTitle);
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    // Both commands go to the real wizard's handle, although the three other windows with its
    // title are still declared.
    EXPECT_EQ(Commands(), (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{wizard, 2},
                                                                                    {wizard, 16}}));
}

TEST_F(WizardTest, NothingIsClosedBeforeTheTitleIsKnown) {
    UseWindows(machinetest::kXP);
    Show(kRundll, "Found New Hardware Wizard");
    // The window fits, but no call has read the title yet, so there is nothing to search for and
    // nothing is posted.
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    // A missing library or string leaves no title either.
    platform::SetResourceLibraryMissing("newdev.dll");
    EXPECT_FALSE(Control::GetFNHWTitle());
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    // The library is back, so the failure below comes from the empty string alone: an empty title
    // counts as none.
    platform::SetResourceLibraryMissing("newdev.dll", false);
    platform::SetResourceString("newdev.dll", platform::kNewDeviceWizardTitle, "");
    EXPECT_FALSE(Control::GetFNHWTitle());
}

// The title is "New Hardware." and the window's lacks the full stop. IsFNHWActive compares the
// title exactly and says no, but it has read it by then; KillFNHW also tries it without the full
// stop and finds the window.
TEST_F(WizardTest, ATitleWithAFullStopAlsoFindsTheWindowWithout) {
    UseWindows(machinetest::kXP);
    platform::SetResourceString("newdev.dll", platform::kNewDeviceWizardTitle, "New Hardware.");
    const platform::WindowHandle wizard = Show(kRundll, "New Hardware");
    // Active only with the title as the library has it.
    EXPECT_FALSE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_EQ(Commands(), (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{wizard, 2},
                                                                                    {wizard, 16}}));
}

}  // namespace
