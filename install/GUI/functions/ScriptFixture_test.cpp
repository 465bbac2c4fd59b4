// A CGF script that drives a page through the window and control functions, as a window's
// section would, with screenshots of the page before and after.
#include <gtest/gtest.h>
#include <wx/button.h>

#include <string>

#include "framework/controldata/testsupport/TestBoxData.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ListBox.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/MessageBox.h"

namespace functiontest {
namespace {

using guitest::TestBoxData;

// Twenty calls: the controls change places and sizes, the lists are counted, a section runs
// from the script, and a box asks a question.
constexpr char kScript[] = R"([Main.Run]
shown = IsWindowShown("Main");
hidden = IsWindowShown("Page2");
empty = IsWindowShown("");
r = WindowMove("List1", 10, 10);
r = WindowResize("List1", 180, 100);
r = WindowMove("Combo1", 200, 10);
r = WindowResize("Combo1", 160, 26);
r = WindowMove("Edit1", 200, 50);
r = WindowResize("Edit1", 120, 24);
r = WindowMove("Check1", 200, 90);
r = WindowMove("Btn", 290, 200);
r = WindowResize("Btn", 100, 30);
r = CtrlGetSize("List1", ref rows);
r = CtrlGetSize("Combo1", ref entries);
r = CtrlGetSize("Nope", ref none);
r = RunSection("Main.More");
r = ShowMessage("Moved.", "Page", "Log");
missing = WindowMove("Nope", 1, 1);
r = ShowMessage("Done?", "Page", "YesNo", ref answer);
[Main.More]
more = WindowResize("Check1", 150, 24);
)";

// Adds nothing to FunctionTest; the type only gives the test below a suite name of its own.
class ScriptFixtureTest : public FunctionTest {};

// Each control the script moves is built at a different place from the one the script gives it, so
// the position check and the second screenshot cannot pass on a page that was left as built.
TEST_F(ScriptFixtureTest, AScriptOfTwentyCallsDrivesThePage) {
    TestBoxData listData;
    // These three rows, and the two entries of the combo box below, are what CtrlGetSize has to
    // give back as the texts "3" and "2".
    listData.SetSource({"Printer driver", "Status monitor", "Fonts"});
    TestBoxData comboData;
    comboData.SetSource({"English", "Deutsch"});
    auto* list = Add(new ListBox(page_, Register("List1"), &listData, wxPoint(200, 150),
                                 wxSize(200, 90), ListBox::kDefaultStyle));
    Add(new ComboBox(page_, Register("Combo1"), &comboData, wxPoint(10, 10), wxSize(150, 26),
                     ComboBox::kDefaultStyle));
    Add(new EditBox(page_, Register("Edit1"), "C:\\Temp", wxPoint(10, 50), wxSize(150, 24), 0, "",
                    0));
    Add(new CheckBox(page_, Register("Check1"), "Restart", wxPoint(10, 90), wxSize(100, 24)));
    auto* button =
        Add(new wxButton(page_, Register("Btn"), "Remove", wxPoint(10, 200), wxSize(80, 26)));
    // Registered but hidden, so that IsWindowShown("Page2") finds a window and still answers 1.
    Add(new wxPanel(page_, Register("Page2")))->Hide();
    UseScript(kScript, {});
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "script-page-before"));

    int pagePaints = 0;
    page_->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++pagePaints;
        // Lets the page's own paint handling go on; this handler only counts.
        event.Skip();
    });
    // The answer has to be queued before the script runs, since the box opens while parseSection
    // is still working. One answer is enough: the first ShowMessage has the style Log and opens no
    // box.
    platform::QueueMessageBoxAnswer(platform::kIdYes);
    ScriptControl::parseSection("Main.Run", false);
    EXPECT_EQ(Number("shown"), 0);
    EXPECT_EQ(Number("hidden"), 1);
    EXPECT_EQ(Number("empty"), 87);
    EXPECT_EQ(Text("rows"), "3");
    EXPECT_EQ(Text("entries"), "2");
    // A control that is not found counts as 0, and adds no line to the log compared below.
    EXPECT_EQ(Text("none"), "0");
    // Set by Main.More, so a 0 here shows that RunSection ran that section.
    EXPECT_EQ(Number("more"), 0);
    EXPECT_EQ(Number("missing"), 87);
    EXPECT_EQ(Text("answer"), "5103");
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{
            {"ScriptFncts.cpp", "IsWindowShown", "Window 'Page2' is not shown"},
            {"ScriptFncts.cpp", "IsWindowShown", "One of the required parameters passed is empty."},
            {"ScriptFncts.cpp", "ShowMessage", "Moved."},
            {"ScriptFncts.cpp", "WindowMove", "Invalid Control/Window 'Nope' Passed"},
        }));
    // The toolkit places the moved windows at its next layout, and paints the page again.
    ASSERT_TRUE(guitest::RunUntil(
        [&] {
            // Measured from the page, so the frame's place on the screen does not matter. The x
            // values are the script's own, as WindowMove mirrors them only for right-to-left
            // languages.
            return button->GetScreenPosition() == page_->GetScreenPosition() + wxPoint(290, 200) &&
                   list->GetScreenPosition() == page_->GetScreenPosition() + wxPoint(10, 10);
        },
        "the moved windows"));
    // Earlier paints may have raised the count already, so the wait below compares with the count
    // just before Refresh, which only asks for a paint.
    const int paintsBefore = pagePaints;
    page_->Refresh();
    ASSERT_TRUE(guitest::RunUntil([&] { return pagePaints > paintsBefore; }, "the page's paint"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "script-page-after"));
}

}  // namespace
}  // namespace functiontest
