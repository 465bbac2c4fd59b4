/*
 * Runs short scripts against real windows and checks what the window, section, count and message
 * functions leave behind: script variables, window places and sizes, logged lines and message
 * boxes. The FunctionTest base supplies the page, the script runner and access to variables and
 * log lines, and the fixture here adds a button on a form of known width and a switch of language.
 * Many scripts set their result variable to a value such as -5 first, so that an expected 0 can
 * only come from the call. Boxes are answered from a queue that has to be filled before the script
 * runs.
 */
#include "functions/ScriptFncts.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "cgf/ScriptDriver.h"
#include "core/NlsFile.h"
#include "framework/controldata/WindowData.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/windows/ChildWindow.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/MessageBox.h"

namespace functiontest {
namespace {

using namespace platform;

class ScriptFnctsTest : public FunctionTest {
  protected:
    // A 100x30 button at (50, 40) on a 400-wide form of the page, registered as "Btn".
    wxButton* AddButton() {
        // The form is the button's parent, so its width of 400 is what WindowMove mirrors in. It
        // is a child of the page, which destroys it along with itself.
        auto* form = new wxPanel(page_, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
        return Add(new wxButton(form, Register("Btn"), "OK", wxPoint(50, 40), wxSize(100, 30)));
    }
    // The language is kept by NlsFile and not by the fixture, so a test that depends on it sets it
    // itself.
    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }
};

// ---- Windows ----

TEST_F(ScriptFnctsTest, IsWindowShownAnswersForShownHiddenAndMissingWindows) {
    auto* hidden = Add(new wxPanel(page_, Register("Page2")));
    hidden->Hide();
    frame_->Show();
    // The lower-case "main" also checks that names are found without regard to case.
    Run("a = IsWindowShown(\"main\"); b = IsWindowShown(\"Page2\"); c = IsWindowShown(\"Nope\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(Number("c"), 1);
    // Only two lines for three calls: a window that is shown is not logged.
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"ScriptFncts.cpp", "IsWindowShown", "Window 'Page2' is not shown"},
                           {"ScriptFncts.cpp", "IsWindowShown", "Window 'Nope' is not shown"}}));

    // The answer is information: without category 1 only errors are written.
    UseLog(kLogTrace);
    Run("b = IsWindowShown(\"Page2\"); d = IsWindowShown(\"\");");
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(Number("d"), 87);
    const ScriptLines lines = TakeLines();
    // Fatal on a mismatch, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], (ScriptLine{"ScriptFncts.cpp", "IsWindowShown",
                                    "One of the required parameters passed is empty."}));
}

TEST_F(ScriptFnctsTest, WindowResizeGivesTheSizeAndKeepsThePlace) {
    wxButton* button = AddButton();
    Run("r = WindowResize(\"btn\", 120, 45);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(button->GetPosition(), wxPoint(50, 40));
    EXPECT_EQ(button->GetSize(), wxSize(120, 45));
    // -1 keeps that side.
    Run("r = WindowResize(\"Btn\", -1, 20);");
    // The width of 120 comes from the first call; only the height changed.
    EXPECT_EQ(button->GetSize(), wxSize(120, 20));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScriptFnctsTest, WindowResizeOfAPageSetsOnlyItsScrollableArea) {
    auto* page = new ChildWindow(page_, nullptr, &App(), wxPoint(0, 0), wxSize(200, 150));
    // The id ties the page to the name that the script uses to find it.
    page->SetId(Register("Page1"));
    Add(page);
    // Ordinary, negative, non-numeric and overlong sizes all have to succeed and leave the page
    // itself at 200x150.
    for (const char* size : {"600, 400", "\"-5\", \"abc\"", "\"99999999999999999999\", 300"}) {
        Run(std::string("r = WindowResize(\"Page1\", ") + size + ");");
        EXPECT_EQ(Number("r"), 0) << size;
        EXPECT_EQ(page->GetSize(), wxSize(200, 150)) << size;
    }
    // The loop has already set 600x400 once, so the virtual size is put back to a small value
    // first; otherwise the check below could pass on an old result.
    page->SetVirtualSize(10, 10);
    Run("r = WindowResize(\"Page1\", 600, 400);");
    // GetVirtualSize never reports less than the client area, so the expected size has to be
    // larger than the page's 200x150 to be seen exactly.
    EXPECT_EQ(page->GetVirtualSize(), wxSize(600, 400));
    EXPECT_TRUE(Messages().empty());
}

// One move of the button, which starts at (50, 40) with a size of 100x30 inside the 400-wide form.
struct MoveCase {
    const char* language;
    const char* call;
    // The expected place within the form, after any mirroring.
    wxPoint position;
};

const MoveCase kMoves[] = {
    {"en", "WindowMove(\"Btn\", 10, 5)", {10, 5}},
    // Mirrored in the 400-wide page: 400 - 100 - 10.
    {"ar", "WindowMove(\"Btn\", 10, 5)", {290, 5}},
    {"he", "WindowMove(\"Btn\", 0, 0)", {300, 0}},
    // Numbers as atoi reads them; -1 keeps the place (20 digits read as -1).
    {"en", "WindowMove(\"Btn\", \"abc\", \"-5\")", {0, -5}},
    {"en", "WindowMove(\"Btn\", \" 12px\", \"+7\")", {12, 7}},
    {"en", "WindowMove(\"Btn\", \"99999999999999999999\", 7)", {50, 7}},
    {"en", "WindowMove(\"Btn\", -1, -1)", {50, 40}},
};

TEST_F(ScriptFnctsTest, WindowMoveMovesMirroredInRightToLeftLanguages) {
    wxButton* button = AddButton();
    for (const MoveCase& c : kMoves) {
        UseLanguage(c.language);
        // Each case starts from the same place: the moves before it have shifted the button, and
        // the cases with -1 expect to find it at (50, 40).
        button->SetSize(50, 40, 100, 30);
        Run(std::string("r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call << " " << c.language;
        EXPECT_EQ(button->GetPosition(), c.position) << c.call << " " << c.language;
        EXPECT_EQ(button->GetSize(), wxSize(100, 30)) << c.call << " " << c.language;
    }
    EXPECT_TRUE(Messages().empty());
}

// A frame without a parent leaves WindowMove no width to mirror in, so the script's x cancels out:
// 10 - width - 10. The y of 20 plays no part in the check.
TEST_F(ScriptFnctsTest, AWindowWithoutParentWidthIsMirroredToMinusItsWidth) {
    UseLanguage("ar");
    auto* top =
        Add(new wxFrame(nullptr, Register("Top"), "Top", wxPoint(30, 30), wxSize(200, 100)));
    Run("r = WindowMove(\"Top\", 10, 20);");
    EXPECT_EQ(Number("r"), 0);
    // Compared with the client width and not with the 200 of the constructor, which includes the
    // frame's borders.
    EXPECT_EQ(top->GetPosition().x, -top->GetClientSize().x);
}

// The long name shows that the line is not cut, and the one with %s and %d that a name is never
// used as a format. The literal of that name is split because the letters b and e are hex digits
// and would be read as part of the escape before them.
TEST_F(ScriptFnctsTest, AMissingWindowIsLoggedWithItsNameWhateverTheName) {
    // An empty name is no window either (no required-argument check here).
    const std::vector<std::string> names = {"Nope", "", std::string(3000, 'x'),
                                            "\xC3\x9C"
                                            "ber %s %d"};
    for (const std::string& name : names) {
        // Both functions share the lookup step, so their lines differ only in the function name.
        Run("r = WindowMove(\"" + name + "\", 1, 2); s = WindowResize(\"" + name + "\", 1, 2);");
        EXPECT_EQ(Number("r"), 87);
        EXPECT_EQ(Number("s"), 87);
        const std::string line = "Invalid Control/Window '" + name + "' Passed";
        EXPECT_EQ(TakeLines(), (ScriptLines{{"ScriptFncts.cpp", "WindowMove", line},
                                            {"ScriptFncts.cpp", "WindowResize", line}}));
    }
}

TEST_F(ScriptFnctsTest, RunSectionRunsTheSectionAndTheCallerGoesOn) {
    UseScript("[Main.Other]\nx = 5;\n", {});
    // The sum can only be 1 + 5 = 6 if the section has finished before the next statement and its
    // x is visible to the caller. The name in lower case finds the section too.
    Run("a = 1; r = RunSection(\"main.other\"); b = a + x;");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("b"), 6);
    // A section that does not exist: nothing runs, still 0.
    Run("r = -5; r = RunSection(\"Main.Missing\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(Messages().empty());
    // One argument too many: the call is refused with 1, the failure result given in the spec of
    // RunSection.
    Run("r = RunSection(\"Main.Other\", \"b\");");
    EXPECT_EQ(Number("r"), 1);
}

// A section run as an event runs it, which runs itself twice: 200 runs, the refusal's line, and
// no statement after the refusal; each RunSection ended so gives 0.
TEST_F(ScriptFnctsTest, ASectionThatRunsItselfEndsAfter200Runs) {
    // With two calls in the section, runs would multiply if only the deepest one were refused.
    // Since the refusal ends the whole chain, no level reaches its second call or the last
    // statement, and n counts one run per level.
    UseScript(
        "[Main.Self]\nn = n + 1;\nr = RunSection(\"Main.Self\");\n"
        "r = RunSection(\"Main.Self\");\nafter = 1;\n",
        {});
    // The variables are set in a script of their own, so that the chain below starts with the
    // section itself as its first run.
    Run("n = 0; r = -1; after = 0;");
    ScriptControl::parseSection("Main.Self", false);
    EXPECT_EQ(Number("n"), ScriptDriver::kMaxSectionRuns);
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("after"), 0);
    // A single line for the whole chain: the levels that end with the refused run log nothing
    // themselves.
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{{"CGFControl.cpp", "CGFControl::Parse", ScriptDriver::kSectionRunsTooDeep}}));
}

// A page shown by a section runs its Load section, which starts a chain of its own: when that
// section runs itself, its chain ends, and the section that showed the page goes on.
TEST_F(ScriptFnctsTest, AChainThatALoadSectionStartsEndsThereAndTheSectionAroundItGoesOn) {
    UseScript(
        "[Page1.Load]\nn = n + 1;\nr = RunSection(\"Page1.Load\");\n"
        "r = RunSection(\"Page1.Load\");\nafter = 1;\n",
        {});
    std::vector<std::unique_ptr<ControlData>> owned;
    owned.push_back(std::make_unique<WindowData>());
    auto* data = static_cast<WindowData*>(owned.back().get());
    // The name ties the page to its section Page1.Load.
    data->SetWindowName("Page1");
    // The application owns the data from here on, and the plain pointer taken before the move goes
    // to the page.
    App().AdoptControlData(std::move(owned));
    auto* page = new ChildWindow(page_, data, &App(), wxPoint(0, 0), wxSize(200, 150));
    // The page has to start hidden, so that WindowShow has something to show and the Load section
    // runs.
    page->Hide();
    page->SetId(Register("Page1"));
    Add(page);
    Run("n = 0; after = 0; s = WindowShow(\"Page1\", \"true\"); outer = 1;");
    EXPECT_TRUE(page->IsShown());
    // One run fewer than in the test before, where the repeating section was the outermost one;
    // here the script that calls WindowShow is running around it.
    EXPECT_EQ(Number("n"), ScriptDriver::kMaxSectionRuns - 1);
    EXPECT_EQ(Number("after"), 0);
    EXPECT_EQ(Number("s"), 0);
    // Set by the statement after WindowShow, so the refusal did not end the outer script.
    EXPECT_EQ(Number("outer"), 1);
    EXPECT_EQ(
        TakeLines(),
        (ScriptLines{{"CGFControl.cpp", "CGFControl::Parse", ScriptDriver::kSectionRunsTooDeep}}));
}

// ---- Outputs ----

TEST_F(ScriptFnctsTest, CtrlGetSizeStoresTheCountAsText) {
    auto* list = Add(
        new wxListCtrl(page_, Register("List1"), wxDefaultPosition, wxSize(200, 100), wxLC_REPORT));
    list->InsertColumn(0, "Name");
    for (const char* row : {"a", "b", "c"}) {
        // The current count is the index just past the last row, so each row is appended and the
        // order stays a, b, c.
        list->InsertItem(list->GetItemCount(), row);
    }
    // A number before, a text after.
    Run("n = 1; m = 1; r = CtrlGetSize(\"List1\", ref n); s = CtrlGetSize(\"Nope\", ref m);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Text("n"), "3");
    EXPECT_EQ(Number("s"), 0);
    // The old value 1 is overwritten even though no control has that name, so a script never keeps
    // a stale count.
    EXPECT_EQ(Text("m"), "0");
    EXPECT_TRUE(Messages().empty());

    // Without ref the output reaches no variable; the result still counts.
    Run("k = 9; r = -5; r = CtrlGetSize(\"List1\", k);");
    EXPECT_EQ(Number("k"), 9);
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The number of output args for CGF Function <CtrlGetSize> is <1> "
                              "and number of output args expected is <0>."});
}

// ---- ShowMessage ----

struct MessageCase {
    const char* call;
    int answer;          // queued for the box
    uint32_t box;        // the buttons and icon of the box
    const char* stored;  // the text v holds afterwards ("<none>": still the number 0)
};

// The rows cover a style word in two spellings, the other known words, an unknown and an empty
// one, and the call without an output. The stored texts are toolkit button ids, not the platform
// ids that are queued.
const MessageCase kMessages[] = {
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"yesno\", ref v)", kIdYes, kMbYesNo, "5103"},
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"YESNO\", ref v)", kIdNo, kMbYesNo, "5104"},
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"Error\", ref v)", kIdOk, kMbOk | kMbIconExclamation,
     "5100"},
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"OkCancel\", ref v)", kIdCancel, kMbOkCancel,
     "5101"},
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"other\", ref v)", kIdOk, kMbOk, "5100"},
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"\", ref v)", kIdOk, kMbOk, "5100"},
    // Three arguments store nothing.
    {"ShowMessage(\"Remove?\", \"Uninstall\", \"YesNo\")", kIdYes, kMbYesNo, "<none>"},
};

TEST_F(ScriptFnctsTest, ShowMessageShowsTheBoxOfTheStyleAndStoresTheButton) {
    for (const MessageCase& c : kMessages) {
        // The boxes are recorded across calls, so without this the count of one box per case would
        // fail from the second case on.
        ResetMessageBoxesForTests();
        QueueMessageBoxAnswer(c.answer);
        // v starts as the number 0, which is how the case with three arguments can show that
        // nothing was stored.
        Run(std::string("v = 0; r = -5; r = ") + c.call + ";");
        EXPECT_EQ(Number("r"), 0) << c.call;
        EXPECT_EQ(Text("v"), c.stored) << c.call;
        const std::vector<MessageBoxCall> calls = GetMessageBoxCalls();
        ASSERT_EQ(calls.size(), 1u) << c.call;
        EXPECT_EQ(calls[0].text, "Remove?");
        EXPECT_EQ(calls[0].caption, "Uninstall");
        // The mask leaves only buttons and icon, so other flags that the dialog adds do not matter
        // here.
        EXPECT_EQ(calls[0].flags & (kMbTypeMask | kMbIconMask), c.box) << c.call;
    }
}

TEST_F(ScriptFnctsTest, ShowMessageLogLogsTheTextAsWrittenAndShowsNothing) {
    // Once with three arguments and once with an output and the style word in lower case; both
    // have to behave the same.
    for (const char* call : {"ShowMessage(\"50% done %s\", \"x\", \"Log\")",
                             "ShowMessage(\"50% done %s\", \"x\", \"log\", ref v)"}) {
        Run(std::string("v = 7; r = -5; r = ") + call + ";");
        EXPECT_EQ(Number("r"), 0) << call;
        // Still the number set before the call: with Log there is no button to report, even where
        // ref v is passed.
        EXPECT_EQ(Number("v"), 7) << call;
        EXPECT_EQ(TakeLines(), (ScriptLines{{"ScriptFncts.cpp", "ShowMessage", "50% done %s"}}))
            << call;
    }
    EXPECT_TRUE(GetMessageBoxCalls().empty());
}

}  // namespace
}  // namespace functiontest
