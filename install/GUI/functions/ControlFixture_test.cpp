// A CGF script that drives a page of lists, a combo box, an edit box and a check box through every
// window and control function, as a window's section would, with screenshots of the page before
// and after.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <string>
#include <vector>

#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ListBox.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/MessageQueue.h"
#include "platform/Toolhelp.h"

namespace functiontest {
namespace {

using guitest::TestBoxData;

// List data whose items are the parameters it was last given.
class ControlFixtureData : public TestBoxData {
  public:
    void SetParameters(const std::vector<CStdStr>& parameters) override { SetSource(parameters); }
};

// The controls change places and sizes, the lists are filled, changed, read, saved and loaded
// back, the edit box and the check box take values, captions, styles, a limit and the focus, the
// new-device wizard is closed, a section runs from the script and a line is logged.
constexpr char kControlFixtureScript[] = R"([Main.Run]
shown = IsWindowShown("Main");
r = WindowMove("Combo1", 10, 50);
r = WindowMove("List1", 10, 90);
r = WindowResize("List1", 190, 100);
r = WindowMove("List2", 210, 90);
r = WindowResize("List2", 190, 100);
r = CtrlSetData("Combo1", "Deutsch|English|Francais", "false");
r = CtrlAddItem("List1", "Fonts", "FALSE");
r = CtrlUpdateItem("List1", 0, "Printer driver 2.0");
r = CtrlRemoveItem("List1", 1);
r = CtrlGetSize("List1", ref rows);
r = CtrlSetValue("List1", 1);
r = CtrlGetSelectedItem("List1", ref selected);
r = CtrlGetItemImageState("Edit1", 0, ref image);
r = CtrlSave("List1", "C:\\Temp\\components.txt");
r = CtrlClear("List2");
r = CtrlLoad("List2", "C:\\Temp\\components.txt");
r = CtrlLoad("List2", "C:\\Temp\\missing.txt");
r = CtrlRefresh("Combo1");
r = CtrlSetValue("Combo1", 1);
r = CtrlSetCaption("Check1", "Restart now");
r = CtrlSetValue("Check1", "true");
r = CtrlSetMaxSize("Edit1", 12);
r = CtrlSetValue("Edit1", "C:\\Drivers");
r = CtrlSetStyle("Edit1", "TE_READONLY");
r = CtrlSetFocus("Check1");
wizard = IsFNHWActive();
r = KillFNHW();
r = RunSection("Main.More");
r = ShowMessage("Components: 50% listed", "Page", "Log");
[Main.More]
r = WindowMove("Btn", 290, 220);
)";

class ControlFixtureTest : public FunctionTest {};

TEST_F(ControlFixtureTest, AScriptOfEveryControlFunctionDrivesThePage) {
    UseWindows(machinetest::kXP);
    platform::DeclareRunningProgram("rundll32.exe", {{"Found New Hardware Wizard", true, "#32770"}},
                                    "C:\\Windows\\System32\\rundll32.exe");
    TestBoxData listData;
    listData.SetItems({"Printer driver", "Status monitor"});
    TestBoxData loadedData;
    loadedData.SetItems({"Old entry"});
    ControlFixtureData comboData;
    comboData.SetItems({"English"});
    auto* list = Add(new ListBox(page_, Register("List1"), &listData, wxPoint(10, 50),
                                 wxSize(150, 60), ListBox::kDefaultStyle));
    auto* loaded = Add(new ListBox(page_, Register("List2"), &loadedData, wxPoint(210, 50),
                                   wxSize(150, 60), ListBox::kDefaultStyle));
    auto* combo = Add(new ComboBox(page_, Register("Combo1"), &comboData, wxPoint(10, 130),
                                   wxSize(150, 26), ComboBox::kDefaultStyle));
    auto* edit =
        Add(new EditBox(page_, Register("Edit1"), "", wxPoint(10, 10), wxSize(150, 24), 0, "", 0));
    auto* check =
        Add(new CheckBox(page_, Register("Check1"), "Restart", wxPoint(210, 10), wxSize(150, 24)));
    auto* button =
        Add(new wxButton(page_, Register("Btn"), "Remove", wxPoint(10, 220), wxSize(80, 26)));
    UseScript(kControlFixtureScript, {});
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "control-page-before"));

    ScriptControl::parseSection("Main.Run", false);
    EXPECT_EQ(Number("shown"), 0);
    EXPECT_EQ(Text("rows"), "2");
    EXPECT_EQ(Text("selected"), "1");
    EXPECT_EQ(Text("image"), "");
    EXPECT_EQ(Number("wizard"), 0);
    EXPECT_EQ(ReadFile("C:\\Temp\\components.txt"), "Printer driver 2.0\r\nFonts\r\n");
    EXPECT_EQ(loaded->GetData()->GetItems(), (std::vector<CStdStr>{"Printer driver 2.0", "Fonts"}));
    EXPECT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetStringSelection(), "English");
    EXPECT_EQ(check->GetCaption(), "Restart now");
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(edit->GetValue(), "C:\\Drivers");
    EXPECT_FALSE(edit->IsEditable());
    const std::vector<platform::PostedMessage> posted = platform::GetPostedMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 2u);
    EXPECT_EQ(posted[1].wParam, 16u);
    EXPECT_EQ(TakeLines(), (ScriptLines{
                               {"Control", "Control::LoadCtrl",
                                "Cannot load control from file 'C:\\Temp\\missing.txt'"},
                               {"ScriptFncts.cpp", "ShowMessage", "Components: 50% listed"},
                           }));

    // The toolkit places the moved windows at its next layout; the page is painted again with the
    // focus on the check box.
    ASSERT_TRUE(guitest::RunUntil(
        [&] {
            return button->GetScreenPosition() == page_->GetScreenPosition() + wxPoint(290, 220) &&
                   list->GetScreenPosition() == page_->GetScreenPosition() + wxPoint(10, 90) &&
                   wxWindow::FindFocus() == check;
        },
        "the moved windows and the focus"));
    int pagePaints = 0;
    page_->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++pagePaints;
        event.Skip();
    });
    page_->Refresh();
    ASSERT_TRUE(guitest::RunUntil([&] { return pagePaints > 0; }, "the page's paint"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "control-page-after"));
}

}  // namespace
}  // namespace functiontest
