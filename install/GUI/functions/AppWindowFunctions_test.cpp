/*
 * Runs the application window functions from script text and checks their result codes, the log
 * lines, the windows on the screen and the window history. The first fixture builds a splitter
 * with two pages in view and two hidden ones to exchange with them. The second uses a real main
 * frame, because ExitApp closes the top window, and answers the confirmation from a queue. Results
 * are read back from script variables, so a call's outcome is seen as a script would see it.
 */
#include "functions/AppWindowFunctions.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "core/RebootFlag.h"
#include "framework/controls/DropdownMenu.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/windows/FrameWindow.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Reboot.h"

namespace functiontest {
namespace {

// A page of one colour with its name written on it.
wxPanel* MakeAppWindowPage(wxWindow* parent, const char* name, const wxColour& colour) {
    // Register gives the id that the constructor needs; SetWindow below ties the finished page to
    // it, so that scripts find the page by name.
    auto* page =
        new wxPanel(parent, WindowRegistry::Register(name), wxPoint(0, 0), wxSize(200, 200));
    // Small enough for any pane: the splitter keeps a pane no smaller than its window's minimum.
    page->SetMinSize(wxSize(20, 20));
    page->SetBackgroundColour(colour);
    new wxStaticText(page, wxID_ANY, name, wxPoint(10, 10));
    WindowRegistry::SetWindow(page->GetId(), page);
    return page;
}

// The fixture's frame as the application's top window, its page holding the splitter
// "mainSplitter" (the panel "Tree" left, "Page1" right) and the hidden pages "Page2" and
// "Page3".
class AppWindowFunctionsTest : public FunctionTest {
  protected:
    void SetUp() override {
        FunctionTest::SetUp();
        // The functions ask wxTheApp for the top window, both for the name "MainFrame" and as the
        // window that ChangeWindow works from.
        wxTheApp->SetTopWindow(frame_);
        splitter_ = Add(new SplitterWindow(page_, Register("mainSplitter"), wxPoint(0, 0),
                                           wxSize(400, 260), wxSP_3D));
        tree_ = MakeAppWindowPage(splitter_, "Tree", wxColour(220, 220, 220));
        page1_ = MakeAppWindowPage(splitter_, "Page1", wxColour(160, 200, 240));
        splitter_->SplitVertically(tree_, page1_, 120);
        page2_ = MakeAppWindowPage(page_, "Page2", wxColour(240, 200, 160));
        page2_->Hide();
        page3_ = MakeAppWindowPage(page_, "Page3", wxColour(180, 230, 180));
        // A place unlike those of the other pages, so that a test can tell a kept position from
        // one taken over from the target.
        page3_->Move(30, 40);
        page3_->Hide();
    }

    std::vector<CStdStr>& History() { return App().GetWindowHistory(); }

    SplitterWindow* splitter_ = nullptr;
    wxPanel* tree_ = nullptr;
    wxPanel* page1_ = nullptr;
    wxPanel* page2_ = nullptr;
    wxPanel* page3_ = nullptr;
};

// ---- WindowChange and GoBack ----

TEST_F(AppWindowFunctionsTest, WindowChangeWithCaptureIsUndoneByGoBack) {
    // The frame has to be in view for the pages to be painted and for the screen comparisons.
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "window-change-before"));
    // The screenshots wait for the page that comes into view to be painted.
    int page1Paints = 0;
    int page2Paints = 0;
    // Counts a page's paint events; Skip then passes the event on, so the page is still painted as
    // usual.
    const auto count = [](wxPanel* page, int& paints) {
        page->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
    };
    count(page1_, page1Paints);
    count(page2_, page2Paints);

    Run("r = WindowChange(\"Page2\", \"mainSplitter.right\", \"capture\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(page1_->IsShown());
    EXPECT_TRUE(page2_->IsShown());
    EXPECT_EQ(splitter_->GetSecondPane(), page2_);
    EXPECT_EQ(page2_->GetParent(), splitter_);
    // The entry names the displaced page and the target as the script wrote it, which is just what
    // GoBack needs to call ShowWindowIn("Page1", "mainSplitter.right").
    EXPECT_EQ(History(), (std::vector<CStdStr>{"Page1,mainSplitter.right"}));
    // The second pane starts behind the sash: with the sash at 120, at 120 plus the sash's width.
    EXPECT_EQ(page2_->GetPosition().x, splitter_->GetSashPosition() + splitter_->GetSashSize());
    ASSERT_TRUE(guitest::RunUntil([&] { return page2Paints > 0; }, "Page2's paint"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "window-change-after"));

    // Page1 was painted before it was replaced, so a test for more than 0 could pass at once; a
    // count above this one means a new paint.
    const int page1PaintsBefore = page1Paints;
    Run("r = GoBack();");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(page1_->IsShown());
    EXPECT_FALSE(page2_->IsShown());
    EXPECT_EQ(splitter_->GetSecondPane(), page1_);
    // GoBack took the entry and, working without capture, recorded none for Page2.
    EXPECT_TRUE(History().empty());
    ASSERT_TRUE(
        guitest::RunUntil([&] { return page1Paints > page1PaintsBefore; }, "Page1's paint"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "window-change-back"));

    // Nothing left to undo.
    Run("r = GoBack();");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(splitter_->GetSecondPane(), page1_);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AppWindowFunctionsTest, WindowChangeIntoAnUnsplitSplitterSplitsAtItsSash) {
    // Leaves "Tree" as the single pane and the right side free, so the change below has to split
    // the window again.
    splitter_->Unsplit(page1_);
    page1_->Hide();
    splitter_->SetSashPosition(150);
    // "Bottom" stands for the second pane whatever the split's direction, so the split stays
    // vertical; the names' case does not matter.
    Run("r = WindowChange(\"Page2\", \"MAINSPLITTER.Bottom\", \"capture\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(splitter_->IsSplit());
    EXPECT_EQ(splitter_->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter_->GetFirstPane(), tree_);
    EXPECT_EQ(splitter_->GetSecondPane(), page2_);
    EXPECT_EQ(splitter_->GetSashPosition(), 150);
    // No window was displaced.
    EXPECT_TRUE(History().empty());
}

TEST_F(AppWindowFunctionsTest, WindowChangeOntoAWindowTakesItsOuterSizeAtItsOwnPlace) {
    // A size other than the pages' usual 200 by 200 and a place other than Page3's show which of
    // the two Page3 takes over.
    page2_->SetSize(10, 20, 220, 150);
    page2_->Show();
    Run("r = WindowChange(\"Page3\", \"page2\", \"capture\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(page2_->IsShown());
    EXPECT_TRUE(page3_->IsShown());
    EXPECT_EQ(page3_->GetClientSize(), wxSize(220, 150));
    // Page3 keeps its own (30, 40) and does not move to Page2's (10, 20).
    EXPECT_EQ(page3_->GetPosition(), wxPoint(30, 40));
    EXPECT_EQ(page3_->GetParent(), page2_->GetParent());
    // Capture was asked for, but a change onto a plain window records nothing: entries come from
    // splitter panes.
    EXPECT_TRUE(History().empty());
}

TEST_F(AppWindowFunctionsTest, WindowChangeOfMissingThingsChangesNothing) {
    // In turn: no such window, no such splitter, a target that is a window but no splitter, an
    // unknown pane word, no such target window, and a third word other than "capture".
    const char* calls[] = {
        "WindowChange(\"Nope\", \"mainSplitter.right\", \"capture\")",
        "WindowChange(\"Page2\", \"Nope.right\", \"capture\")",
        "WindowChange(\"Page2\", \"Page1.right\", \"capture\")",
        "WindowChange(\"Page2\", \"mainSplitter.middle\", \"capture\")",
        "WindowChange(\"Page2\", \"Nope\")",
        "WindowChange(\"Page2\", \"mainSplitter.right\", \"keep\")",
    };
    for (const char* call : calls) {
        Run(std::string("r = ") + call + ";");
        // WindowChange passes on no failure from ShowWindowIn: with both names filled in, the
        // script gets 0 even when nothing moved.
        EXPECT_EQ(Number("r"), 0) << call;
        EXPECT_TRUE(History().empty()) << call;
    }
    // Only the last one, without capture, moved a window.
    EXPECT_EQ(splitter_->GetSecondPane(), page2_);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AppWindowFunctionsTest, GoBackDropsEveryEntryItTakes) {
    struct Case {
        const char* entry;
        bool logged;
        bool shown;  // Page2 back in the right pane
    };
    // The first entry splits into an empty and a full part and is logged. The next three give one,
    // one and three parts and are dropped silently. The last gives two, and the blanks around its
    // comma do no harm. It has to stay last, as Page2 then remains in the pane.
    const Case cases[] = {
        {",mainSplitter.right", true, false},
        {"Page2,", false, false},  // a comma at the end gives no empty token
        {"Page2", false, false},
        {"Page2,mainSplitter.right,x", false, false},
        {"Page2 , mainSplitter.right", false, true},
    };
    for (const Case& c : cases) {
        // Two entries, so the test also sees that GoBack takes the last one and leaves the one
        // below it.
        History() = {"Page3,mainSplitter.right", c.entry};
        Run("r = GoBack();");
        EXPECT_EQ(Number("r"), 0) << c.entry;
        EXPECT_EQ(History(), std::vector<CStdStr>{"Page3,mainSplitter.right"}) << c.entry;
        EXPECT_EQ(splitter_->GetSecondPane() == page2_, c.shown) << c.entry;
        const ScriptLines logged = {
            {"ScriptAppFncts.cpp", "GoBack", "Problem with stored windows."}};
        EXPECT_EQ(TakeLines(), c.logged ? logged : ScriptLines()) << c.entry;
    }
}

// ---- WindowShow, WindowEnable ----

TEST_F(AppWindowFunctionsTest, WindowShowAndEnableActOnTheNamedWindow) {
    frame_->Show();
    // The frame is found through the application and not by a registered name, in whatever case
    // the script writes it.
    Run("a = WindowShow(\"mainframe\", \"false\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_FALSE(frame_->IsShown());
    Run("a = WindowShow(\"MAINFRAME\", \"True\"); b = WindowShow(\"Page2\", \"TRUE\");"
        "c = WindowEnable(\"page1\", \"no\");");
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_TRUE(page2_->IsShown());
    EXPECT_FALSE(page1_->IsEnabled());
    // An empty second argument hides the window, as does any word but "true".
    Run("a = WindowShow(\"Page2\", \"\"); b = WindowEnable(\"Page1\", \"true\");"
        "c = WindowEnable(\"MainFrame\", \"false\");");
    EXPECT_FALSE(page2_->IsShown());
    // IsThisEnabled looks at the page's own state. IsEnabled would also ask the parents, and the
    // same script has just disabled the frame.
    EXPECT_TRUE(page1_->IsThisEnabled());
    EXPECT_FALSE(frame_->IsEnabled());
    EXPECT_TRUE(Messages().empty());
}

// A refused call logs one line and changes nothing.
TEST_F(AppWindowFunctionsTest, RefusedCallsLogTheirLineAndChangeNothing) {
    struct Case {
        const char* call;
        int result;
        const char* line;
    };
    // 8255 is what the functions return for an empty name or one that finds no window; 87 here
    // answers a wrong number of arguments, which is refused before the function's own code runs.
    const Case cases[] = {
        {"WindowShow(\"Nope\", \"true\")", 8255, "Invalid Control/Window 'Nope' Passed"},
        {"WindowEnable(\"Nope\", \"false\")", 8255, "Invalid Control/Window 'Nope' Passed"},
        {"WindowEnable(\"\", \"true\")", 8255, "One of the required parameters passed is empty."},
        {"WindowShow(\"\", \"true\")", 8255, "One of the required parameters passed is empty."},
        {"WindowShow(\"Page2\")", 87, "Number of parameters passed is invalid."},
        {"WindowEnable(\"Page2\", \"true\", \"x\")", 87, "Number of parameters passed is invalid."},
        {"WindowChange(\"\", \"mainSplitter.right\")", 8255,
         "One of the required parameters passed is empty."},
        {"WindowChange(\"Page2\", \"\", \"capture\")", 8255,
         "One of the required parameters passed is empty."},
        {"WindowChange(\"Page2\")", 87, "Number of parameters passed is invalid."},
        {"WindowChange(\"Page2\", \"mainSplitter.right\", \"capture\", \"x\")", 87,
         "Number of parameters passed is invalid."},
        {"GoBack(\"x\")", 87, "Number of arguments is incorrect"},
    };
    // Gives the refused GoBack("x") something to undo: had it run, the entry would be gone and
    // Page2 in the pane.
    History() = {"Page2,mainSplitter.right"};
    for (const Case& c : cases) {
        Run(std::string("r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), c.result) << c.call;
        const ScriptLines lines = TakeLines();
        // An assertion that stops the test, because the lines below read the first element.
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_EQ(lines[0].file, "ScriptAppFncts.cpp") << c.call;
        EXPECT_EQ(lines[0].message, c.line) << c.call;
    }
    EXPECT_FALSE(page2_->IsShown());
    EXPECT_TRUE(page2_->IsEnabled());
    EXPECT_EQ(splitter_->GetSecondPane(), page1_);
    EXPECT_EQ(History(), std::vector<CStdStr>{"Page2,mainSplitter.right"});
}

// ---- ShowContextMenu ----

// A menu that counts its pop-ups instead of showing them.
class AppWindowCountingMenu : public DropdownMenu {
  public:
    using DropdownMenu::DropdownMenu;
    // ShowContextMenu calls through a DropdownMenu pointer, so this override is reached and no
    // real menu waits for the user.
    void ShowMenu() override { ++shown; }
    int shown = 0;
};

TEST_F(AppWindowFunctionsTest, ShowContextMenuPopsUpOnlyAMenu) {
    auto* menu = Add(new AppWindowCountingMenu(page_, Register("Menu1"), nullptr, wxPoint(5, 5),
                                               wxSize(10, 10), 0));
    Add(new wxListBox(page_, Register("List1")));
    // "List1" is a registered window but no menu and "Nope" is not registered; both end as a null
    // cast, with the same log line and 87.
    Run("a = ShowContextMenu(\"menu1\"); b = ShowContextMenu(\"List1\");"
        "c = ShowContextMenu(\"Nope\"); d = ShowContextMenu();");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(menu->shown, 1);
    EXPECT_EQ(Number("b"), 87);
    EXPECT_EQ(Number("c"), 87);
    EXPECT_EQ(Number("d"), 87);
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{
            {"ScriptAppFncts.cpp", "ShowContextMenu", "Invalid control 'List1' passed to function"},
            {"ScriptAppFncts.cpp", "ShowContextMenu", "Invalid control 'Nope' passed to function"},
            {"ScriptAppFncts.cpp", "ShowContextMenu", "Number of parameters passed is invalid."},
        }));
}

// ---- ExitApp ----

class AppWindowExitTest : public FunctionTest {
  protected:
    void SetUp() override {
        FunctionTest::SetUp();
        main_ = new FrameWindow(&App(), nullptr, "Main", wxDefaultPosition, wxSize(200, 100), 0);
        wxTheApp->SetTopWindow(main_);
        main_->Show();
    }
    // Whether the main frame is on its way out.
    bool Closed() const { return !main_ || wxTheApp->IsScheduledForDestruction(main_.get()); }

    // Weak, since the frame may be destroyed while the fixture still refers to it.
    wxWeakRef<FrameWindow> main_;
};

TEST_F(AppWindowExitTest, ExitAppWithoutArgumentsEndsWithoutAsking) {
    // Raised beforehand, so that the check below shows that ExitApp lowered it.
    RebootFlag::Raise();
    Run("r = ExitApp();");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_TRUE(App().IsClosing());
}

TEST_F(AppWindowExitTest, ExitAppWithPromptAsksFirst) {
    // Queued before the script runs, because the question is asked and answered inside the ExitApp
    // call.
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    Run("r = ExitApp(\"PROMPT\", \"Reboot\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
    EXPECT_FALSE(Closed());
    // The flag was raised before the question, so the answer no keeps the program open with the
    // flag still up.
    EXPECT_TRUE(RebootFlag::IsRaised());

    platform::QueueMessageBoxAnswer(platform::kIdYes);
    Run("r = ExitApp(\"prompt\", \"\");");
    // The count covers the whole test: one question for each of the two calls.
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 2u);
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(AppWindowExitTest, ExitAppWithRebootRaisesTheFlag) {
    Run("r = ExitApp(\"\", \"REBOOT\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(Closed());
}

// The restart is dropped, not the work an action left for it.
TEST_F(AppWindowExitTest, ExitAppLowersTheFlagAndLeavesScheduledReplacements) {
    ASSERT_TRUE(WriteFile("C:\\A\\new.dll", "new"));
    // The delayed move leaves "old.dll" to be replaced at the next start; this pending entry is
    // what has to outlast the lowered flag.
    ASSERT_TRUE(platform::MoveFileEx("C:\\A\\new.dll", "C:\\A\\old.dll",
                                     platform::kMoveFileDelayUntilReboot));
    RebootFlag::Raise();
    Run("r = ExitApp();");
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_EQ(platform::GetPendingFileRenames().size(), 1u);
}

TEST_F(AppWindowExitTest, ExitAppWithThreeArgumentsDoesNothing) {
    // With an empty second argument ExitApp would lower the flag, so a flag still raised shows
    // that its code did not run.
    RebootFlag::Raise();
    Run("r = ExitApp(\"\", \"\", \"\");");
    EXPECT_EQ(Number("r"), 87);
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_FALSE(Closed());
    EXPECT_FALSE(App().IsClosing());
    // ExitApp's line for a wrong count has its own wording, with "ERROR - " in front, unlike that
    // of the window functions.
    EXPECT_EQ(TakeLines(), (ScriptLines{{"ScriptAppFncts.cpp", "ExitApp",
                                         "ERROR - Number of parameters passed is invalid."}}));
}

}  // namespace
}  // namespace functiontest
