// The script function StartEngine in the Uninstall program, with the fake Engine library: the
// script chosen in a script control is checked before the run as the program checks it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "core/NlsFile.h"
#include "framework/controls/WindowRegistry.h"
#include "functions/ScriptAppFncts.h"
#include "platform/MessageBox.h"

namespace {

using namespace uninstalltest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Appended to kMessages, so the leading line feed puts the section header on a line of its own.
// UseChosenScript resolves the texts for a missing file with their section, and asks for those of
// a refused file by bare key, hence the two sections.
constexpr char kStartEngineMessages[] =
    "\n[Script]\n"
    "ScriptInvalidTitle=Script\n"
    "ScriptInvalid=The script file does not exist.\n"
    "[Global]\n"
    "SelectExistingScript=Select a script\n"
    "ScriptNoinstalloptions=The script has nothing to uninstall.\n";

constexpr char kChosenScript[] = "C:\\Work\\chosen.isf";
// Holds "Chosen" but no "A", so a test can tell this script from the one that SetUp gives the
// program.
constexpr char kChosenText[] = "[Uninstall]\r\nChosen=2\r\n";

// Each test calls StartEngine through the script function table and then looks at three things:
// the result, the calls that reached the fake Engine, and the boxes shown.
class StartEngineTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\en.nls",
                              std::string(kMessages) + kStartEngineMessages));
        // The fake library is installed before the program is made, so that whatever loads Engine
        // later finds the fake.
        fake_ = std::make_unique<FakeEngine>();
        ASSERT_TRUE(fake_->Install());
        UninstallApp& app = Make({});
        app.ParseCommandLine();
        NlsFile::LoadFile(std::string(kConfig) + "\\NLS\\en.nls", "en");
        // Marks the program's own script. UseScriptFile clears the model before it reads, so "A"
        // survives just as long as no chosen file has been taken over.
        app.GetUninstallScript().SetValue("Uninstall", "A", "2");
    }

    // The program ends before the fake library goes, because its destructor may still wait for a
    // worker that is calling Engine. A SetUp that stopped at a failed assertion may have left no
    // program, hence the test.
    void TearDown() override {
        if (HasApp()) {
            End();
        }
        fake_.reset();
        UninstallTest::TearDown();
    }

    // StartEngine's handler with the arguments, as a script calls it.
    static int StartEngine(std::vector<CStdStr> args) {
        for (const scriptfunctions::FunctionEntry& entry : ScriptAppFnctsTable()) {
            if (std::string(entry.spec->name) == "StartEngine") {
                std::map<CStdStr, CStdStr> outArgs;
                const int result = entry.handler(args, outArgs);
                // StartEngine hands nothing back through its output arguments; the result number
                // is all that a script gets.
                EXPECT_TRUE(outArgs.empty());
                return result;
            }
        }
        ADD_FAILURE() << "StartEngine is not registered";
        // No test expects -1, so a missing function also fails the comparison in the caller.
        return -1;
    }

    // A shown frame with the edit box "ScriptPath" holding the path, as the user typed it.
    wxTextCtrl* ScriptControl(const CStdStr& path) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Script", wxDefaultPosition, wxSize(300, 120));
        // A second control to hold the focus at first, so that focus on the edit box later can
        // come from the check alone.
        auto* other = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(200, 30));
        const int id = WindowRegistry::Register("ScriptPath");
        auto* edit = new wxTextCtrl(frame, id, "", wxPoint(0, 40), wxSize(200, 30));
        // Ties the registered name to the control: UseChosenScript reads the path by the name's id
        // and finds the window to focus by the name.
        WindowRegistry::SetWindow(id, edit);
        WindowRegistry::SetText(id, path);
        frame->Show();
        EXPECT_TRUE(guitest::WaitUntilReady(*frame));
        EXPECT_TRUE(guitest::FocusOn(*other));
        return edit;
    }

    // Compares the start of each recorded call, as the arguments after the bracket differ from run
    // to run.
    bool Ran() const {
        const std::vector<std::string> calls = fake_->Calls();
        return std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("DoUninstallA(", 0) == 0;
        });
    }

    std::unique_ptr<FakeEngine> fake_;
};

TEST_F(StartEngineTest, ThreeArgumentsStartTheRunAtOnce) {
    // Without window, gauges and status the run goes straight to Engine.
    EXPECT_EQ(StartEngine({"", "", ""}), 0);
    // With all three names empty RunEngine calls Engine on this thread, so the call is already
    // recorded when StartEngine returns.
    EXPECT_TRUE(Ran());
    EXPECT_THAT(fake_->Calls(), Not(Contains(StartsWith("ValidateScriptA"))));
    // An empty script control checks nothing either.
    EXPECT_EQ(StartEngine({"", "", "", ""}), 0);
    // UseChosenScript returns kNone for an empty control name before it looks at any file, so
    // Engine is not asked to validate.
    EXPECT_THAT(fake_->Calls(), Not(Contains(StartsWith("ValidateScriptA"))));
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
}

// A missing file gives 2, a refused one 1, so a script can tell the two apart.
TEST_F(StartEngineTest, AMissingChosenFileIsToldAndFocusedAndStartsNoRun) {
    wxTextCtrl* edit = ScriptControl("C:\\Work\\missing.isf");
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_EQ(StartEngine({"", "", "", "ScriptPath"}), 2);
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Script");
    EXPECT_EQ(boxes[0].text, "The script file does not exist.");
    // Just the button and icon bits are compared; other flags of the box do not matter here.
    EXPECT_EQ(boxes[0].flags & (platform::kMbTypeMask | platform::kMbIconMask),
              platform::kMbOk | platform::kMbIconHand);
    // The event loop runs until the focus has moved, since the change may not have arrived when
    // the call returns.
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == edit; }, "the focus"));
    EXPECT_FALSE(Ran());
    // Not even ValidateScriptA is called: the file's existence is checked before Engine is loaded.
    EXPECT_THAT(fake_->Calls(), IsEmpty());
}

// The file exists, but the fake does not accept scripts until SetValidScripts(true), so the check
// gets as far as Engine and stops there.
TEST_F(StartEngineTest, ARefusedFileIsToldAndStartsNoRun) {
    ASSERT_TRUE(WriteFile(kChosenScript, kChosenText));
    wxTextCtrl* edit = ScriptControl(kChosenScript);
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_EQ(StartEngine({"", "", "", "ScriptPath"}), 1);
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Select a script");
    EXPECT_EQ(boxes[0].text, "The script has nothing to uninstall.");
    EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == edit; }, "the focus"));
    // The whole list is compared: one validation with the full path, and no run after it.
    EXPECT_THAT(fake_->Calls(), ElementsAre(std::string("ValidateScriptA(") + kChosenScript + ")"));
    // The uninstall script is the one the program had.
    EXPECT_EQ(App().GetUninstallScript().GetValue("Uninstall", "A"), "2");
    EXPECT_EQ(App().GetUninstallScript().GetValue("Uninstall", "Chosen"), "");
}

// The last argument makes RunEngine join the worker before it returns, and no progress window is
// made even though one is named. The chosen file is run in place: prepareScript makes no temporary
// copy and sets no ScriptVersion, and endRun has nothing to delete.
TEST_F(StartEngineTest, AnAcceptedFileRunsUnchangedAndWaitReturnsAfterTheRun) {
    ASSERT_TRUE(WriteFile(kChosenScript, kChosenText));
    fake_->SetValidScripts(true);
    ScriptControl(kChosenScript);
    EXPECT_EQ(StartEngine({"Progress", "Gauge", "Status", "ScriptPath", "WAIT"}), 0);
    EXPECT_FALSE(App().IsRunActive());
    EXPECT_THAT(fake_->Calls(), Contains(StartsWith(std::string("DoUninstallA(") + kChosenScript)));
    // The text that Engine saw and the file left on the disk are both compared with what was
    // written, so a change before or after the run would show.
    EXPECT_THAT(fake_->Scripts(), ElementsAre(kChosenText));
    EXPECT_EQ(ReadFile(kChosenScript), kChosenText);
    // The model holds the chosen file only.
    EXPECT_EQ(App().GetUninstallScript().GetValue("Uninstall", "Chosen"), "2");
    // "A" is gone because UseScriptFile empties the model before it reads the chosen file; the two
    // scripts are not merged.
    EXPECT_EQ(App().GetUninstallScript().GetValue("Uninstall", "A"), "");
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
}

// A refused second call must neither start Engine again nor wait in a queue for the first run to
// end.
TEST_F(StartEngineTest, DuringARunASecondCallGivesOne) {
    // A run with a gauge and no window returns at once and ends later on the GUI thread.
    EXPECT_EQ(StartEngine({"", "Gauge", ""}), 0);
    // However fast the fake is, the run is still active here: its end is posted with CallAfter and
    // needs the GUI thread's event loop, which first runs in RunUntil below.
    ASSERT_TRUE(App().IsRunActive());
    EXPECT_EQ(StartEngine({"", "", ""}), 1);
    EXPECT_TRUE(guitest::RunUntil([&] { return !App().IsRunActive(); }, "the end of the run"));
    const std::vector<std::string> calls = fake_->Calls();
    // Counted after the first run has ended, so a second run started late would be seen too.
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(),
                      [](const std::string& call) { return call.rfind("DoUninstallA(", 0) == 0; }),
        1);
}

// keepRunResult writes the variable after good and bad runs alike, so the run that succeeds at the
// end must turn "1" back into "0".
TEST_F(StartEngineTest, AFailedRunGivesOneAndTheScriptsLearnIt) {
    fake_->SetResult(false);
    EXPECT_EQ(StartEngine({"", "", ""}), 1);
    EXPECT_EQ(App().GetVariables()[UninstallApp::kRunFailedVariable], "1");
    CStdStr resolved;
    // The same value is read once from the variables and once as a script would refer to it.
    EXPECT_TRUE(App().GetScriptExtension().ResolveScriptString("!EngineRunFailed", resolved));
    EXPECT_EQ(resolved, "1");
    fake_->SetResult(true);
    EXPECT_EQ(StartEngine({"", "", ""}), 0);
    EXPECT_EQ(App().GetVariables()[UninstallApp::kRunFailedVariable], "0");
}

TEST_F(StartEngineTest, EnginesBoxesShowInOrderOnceARunWithoutWindowsReturns) {
    // The run holds the GUI thread: the boxes wait for its end, then show before the result.
    fake_->AddRecord({4, "First\nThe printer is in use.", -1});
    fake_->AddRecord({4, "Second", -1});
    std::vector<platform::MessageBoxCall> duringRun;
    // Looks at the boxes from inside the run, when IpcGui has to keep them: the GUI thread is held
    // by the Engine call and could not show them.
    fake_->SetDuringRun([&] { duringRun = platform::GetMessageBoxCalls(); });
    // Both answers are needed before the call, because endRun shows the kept boxes one by one
    // before StartEngine returns.
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_EQ(StartEngine({"", "", ""}), 0);
    EXPECT_THAT(duringRun, IsEmpty());
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "First");
    // The kept text passes through the same split as a live one, so the message begins with the
    // line feed that ended the title.
    EXPECT_EQ(boxes[0].text, "\nThe printer is in use.");
    EXPECT_EQ(boxes[1].caption, "");
    EXPECT_EQ(boxes[1].text, "Second");
}

}  // namespace
