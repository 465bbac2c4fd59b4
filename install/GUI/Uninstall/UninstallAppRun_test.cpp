// The engine runs of the Uninstall program, with the fake Engine library of testsupport sending
// its records through the real progress channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "Uninstall/testsupport/ProgressWindows.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "channel/IpcHandler.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/Registry.h"
#include "framework/WindowRegistry.h"
#include "platform/FileInUse.h"
#include "platform/KernelObjects.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Reboot.h"
#include "platform/Security.h"

namespace {

using namespace uninstalltest;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr char kProgressWindow[] = "Progress";
constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kCommand[] = "C:\\WINDOWS\\system32\\rundll32.exe later.dll,Run";
constexpr char kBusy[] = "UninstallApp::RunEngine: a run is already active.";
constexpr char kChannelInUse[] = "UninstallApp::RunEngine: progress channel in use; run refused.";
constexpr char kFailed[] = "UninstallApp::RunEngine: engine run failed.";

// Another program's end of the channel: it holds the channel's name.
class OtherFrontEnd : public IpcHandler {
  protected:
    bool WritePacket(int, const CStdStr&, int) override { return false; }
    bool OnMessage() override { return true; }
};

// A manual-reset event that a test sets to let the fake's run end.
class Gate {
  public:
    Gate() : event_(platform::CreateEvent(nullptr, true, false, "")) {}
    ~Gate() {
        Open();
        platform::CloseHandle(event_);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void Open() { platform::SetEvent(event_); }
    void Pass() { platform::WaitForSingleObject(event_, platform::kInfinite); }

  private:
    platform::KernelHandle event_;
};

class UninstallRunTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        fake_ = std::make_unique<FakeEngine>();
        ASSERT_TRUE(fake_->Install());
    }

    // The application first, then Engine's end of the channel, while the machine is there.
    void TearDown() override {
        if (HasApp()) {
            End();
        }
        fake_.reset();
        UninstallTest::TearDown();
    }

    // The application made from the arguments, its command line read, as the GUI's start leaves
    // it.
    UninstallApp& Ready(const std::vector<std::string>& arguments = {}) {
        UninstallApp& app = Make(arguments);
        app.ParseCommandLine();
        app.SetLanguage("de");
        app.GetUninstallScript().SetValue("Uninstall", "A", "2");
        return app;
    }

    // Runs shown in a progress window that the application makes as a dialog of the gauges,
    // directly in the dialog or in a panel of it.
    void UseProgressDialog(bool inPanel = false) {
        App().SetProgressWindowMaker([this, inPanel](wxWindow* parent, const CStdStr& name) {
            ++dialogsMade_;
            auto dialog = std::make_unique<wxDialog>(parent, wxID_ANY, ToWxString(name),
                                                     wxDefaultPosition, wxSize(240, 180));
            wxWindow* holder = dialog.get();
            if (inPanel) {
                holder = new wxPanel(dialog.get(), wxID_ANY, wxPoint(0, 0), wxSize(240, 180));
            }
            windows_ = std::make_unique<ProgressWindows>(holder);
            return std::unique_ptr<wxDialog>(std::move(dialog));
        });
    }

    // Waits on the GUI thread until the run has ended.
    bool RunEnds() {
        return guitest::RunUntil([this] { return !App().IsRunActive(); }, "the end of the run");
    }

    std::unique_ptr<FakeEngine> fake_;
    int dialogsMade_ = 0;
    std::unique_ptr<ProgressWindows> windows_;
};

// --- Records through the channel ---

TEST_F(UninstallRunTest, TheRecordsOfARunReachTheWindowsInOrder) {
    const ProgressWindows windows = ShowProgressFrame();
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    // The whole text field without a NUL: the text ends with the field, not in the value.
    const std::string full(512, 'x');
    for (const FakeRecord& record :
         {FakeRecord{0, "", 100}, FakeRecord{1, "", 40}, FakeRecord{2, "", 3},
          FakeRecord{4, "T\nM", -1}, FakeRecord{5, kCommand, -1}, FakeRecord{9, "other", 7},
          FakeRecord{3, full + "yyyy", 0x41414141}}) {
        fake_->AddRecord(record);
    }
    UninstallApp& app = Ready();
    // Neither a window nor a wait: the call returns while Engine runs.
    EXPECT_TRUE(app.RunEngine("", kMainGauge, kStatusBox, kStepGauge, false, true));
    ASSERT_TRUE(RunEnds());
    EXPECT_THAT(fake_->Answers(), ElementsAre(true, true, true, true, true, true, true));
    EXPECT_EQ(windows.main->GetRange(), 100);
    EXPECT_EQ(windows.main->GetValue(), 3);
    EXPECT_EQ(windows.step->GetRange(), 40);
    EXPECT_EQ(windows.step->GetValue(), 3);
    EXPECT_EQ(windows.Box(), full);
    // The box belongs to the application's top window, here the test's frame.
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_THAT(boxes, SizeIs(1));
    EXPECT_EQ(boxes[0].caption, "T");
    EXPECT_EQ(boxes[0].text, "\nM");
    EXPECT_EQ(boxes[0].flags & platform::kMbIconMask, platform::kMbIconAsterisk);
    // The command waits for the program's end.
    EXPECT_THAT(app.GetRunLaterCommands(), ElementsAre(kCommand));
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
}

TEST_F(UninstallRunTest, EachRecordIsAnsweredAtOnceAlsoWhileABoxIsUp) {
    const ProgressWindows windows = ShowProgressFrame();
    for (const FakeRecord& record :
         {FakeRecord{4, "Title\nPlease wait", -1}, FakeRecord{0, "", 50}, FakeRecord{2, "", 5}}) {
        fake_->AddRecord(record);
    }
    // The box stays up, its modal loop running, until Engine's later records are answered and
    // shown.
    bool seen = false;
    UninstallApp& app = Ready();
    platform::SetMessageBoxPresenter([&](const platform::MessageBoxCall& call) {
        EXPECT_EQ(call.caption, "Title");
        seen = guitest::RunUntil([&] { return fake_->AllSent() && windows.main->GetValue() == 5; },
                                 "the records");
        return platform::kIdOk;
    });
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", false, true));
    // NOTE: this wait ends only outside the box's loop.
    ASSERT_TRUE(guitest::RunUntil([&] { return seen && !app.IsRunActive(); },
                                  "the box closed and the run ended"));
    EXPECT_THAT(fake_->Answers(), ElementsAre(true, true, true));
    EXPECT_EQ(windows.main->GetRange(), 50);
}

// --- The progress window ---

struct EndCase {
    const char* name;
    bool libraryMissing;
    const char* mainGauge;
    bool gaugeInPanel;
};

// The last case takes the library away.
const EndCase kEndCases[] = {
    {"a run", false, kMainGauge, false},
    {"a wrong gauge name", false, "NoSuchGauge", false},
    {"the gauge in a child panel", false, kMainGauge, true},
    {"a library that cannot be loaded", true, kMainGauge, false},
};

TEST_F(UninstallRunTest, TheProgressWindowClosesWhenEngineReturns) {
    // One application for all runs, as Engine's end keeps the channel between them.
    UninstallApp& app = Ready();
    for (const EndCase& c : kEndCases) {
        if (c.libraryMissing) {
            std::filesystem::remove(HostPath(FakeEngine::kLibraryPath));
        }
        fake_->AddRecord({0, "", 10});
        UseProgressDialog(c.gaugeInPanel);
        dialogsMade_ = 0;
        const bool done = app.RunEngine(kProgressWindow, c.mainGauge, "", "", false, true);
        EXPECT_EQ(done, !c.libraryMissing) << c.name;
        EXPECT_EQ(dialogsMade_, 1) << c.name;
        EXPECT_FALSE(app.IsRunActive()) << c.name;
    }
}

TEST_F(UninstallRunTest, AWaitedRunShowsNoWindowAndReturnsAfterIt) {
    UninstallApp& app = Ready();
    UseProgressDialog();
    fake_->SetResult(false);
    EXPECT_FALSE(app.RunEngine(kProgressWindow, kMainGauge, "", "", true, true));
    EXPECT_EQ(dialogsMade_, 0);
    EXPECT_FALSE(app.IsRunActive());
    EXPECT_THAT(fake_->Calls(), Contains("GetRebootAlert"));
    EXPECT_THAT(LogLines(), Contains(kFailed));
}

TEST_F(UninstallRunTest, DuringARunASecondRunAndACloseAreRefusedAndTheRunGoesOn) {
    Gate gate;
    fake_->AddRecord({0, "", 20});
    fake_->AddRecord({2, "", 4});
    fake_->SetDuringRun([&] { gate.Pass(); });
    UninstallApp& app = Ready();
    UseProgressDialog();
    bool refused = false;
    bool closeRefused = false;
    guitest::WhenReady([&](wxTopLevelWindow&) {
        // As a script section that the progress window runs would ask.
        refused = !app.RunEngine(kProgressWindow, kMainGauge, "", "", false, true);
        closeRefused = !app.ConfirmCancel();
        EXPECT_TRUE(guitest::RunUntil([&] { return windows_->main->GetValue() == 4; },
                                      "the first run's records"));
        gate.Open();
    });
    EXPECT_TRUE(app.RunEngine(kProgressWindow, kMainGauge, "", "", false, true));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(dialogsMade_, 1);
    EXPECT_THAT(LinesStartingWith("UninstallApp::"),
                ElementsAre(kBusy,
                            "UninstallApp::ConfirmCancel: an engine run is active; the "
                            "program stays open."));
    EXPECT_THAT(fake_->Calls(), SizeIs(5));
    EXPECT_THAT(LinesStartingWith("* Finished"), IsEmpty());
}

TEST_F(UninstallRunTest, TheApplicationEndsAfterItsWorker) {
    for (int i = 0; i < 20; ++i) {
        fake_->AddRecord({2, "", 1});
    }
    EXPECT_TRUE(Ready().RunEngine("", kMainGauge, "", "", false, true));
    End();
    EXPECT_THAT(fake_->Calls(), Contains("GetRebootAlert"));
    EXPECT_THAT(fake_->Answers(), SizeIs(20));
    EXPECT_FALSE(std::filesystem::exists(HostPath(TempFile("uninstall.isf"))));
}

// --- The script that Engine gets ---

TEST_F(UninstallRunTest, EachRunWritesTheModelAnewForItsUserAndRemovesItAfterwards) {
    const std::string script = TempFile("uninstall.isf");
    // A file left in the way, which another user could read.
    ASSERT_TRUE(WriteFile(script, "[Uninstall]\r\nOld=2\r\n"));
    std::vector<uint32_t> otherUser;
    std::vector<uint32_t> owner;
    fake_->SetDuringRun([&] {
        owner.push_back(platform::CheckFileAccess(script, platform::FileAccess::kRead));
        platform::ImpersonateUser("Guest", {"Users"});
        otherUser.push_back(platform::CheckFileAccess(script, platform::FileAccess::kRead));
        platform::RevertToSelf();
    });
    UninstallApp& app = Ready({"a=1"});
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_FALSE(std::filesystem::exists(HostPath(script)));
    app.GetUninstallScript().SetValue("Uninstall", "B", "2");
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_FALSE(std::filesystem::exists(HostPath(script)));

    const std::string first = "[Uninstall]\r\nA=2\r\n\r\n[Version]\r\nScriptVersion=10.6.0\r\n\r\n";
    const std::string second =
        "[Uninstall]\r\nA=2\r\nB=2\r\n\r\n[Version]\r\nScriptVersion=10.6.0\r\n\r\n";
    EXPECT_THAT(fake_->Scripts(), ElementsAre(first, second));
    EXPECT_THAT(owner, ElementsAre(0u, 0u));
    EXPECT_THAT(otherUser, ElementsAre(5u, 5u));
    EXPECT_EQ(app.GetUninstallScript().GetFileName(), script);
    const std::string call = "DoUninstallA(" + script + "|a=1\n|" + logtest::kLogPath + ")";
    EXPECT_THAT(
        fake_->Calls(),
        ElementsAre("SetupGuiIpc", "SetLanguageA(de)", "SetTestMode(1)", call, "GetRebootAlert",
                    "SetupGuiIpc", "SetLanguageA(de)", "SetTestMode(1)", call, "GetRebootAlert"));
}

TEST_F(UninstallRunTest, AChosenFileRunsAsItIsAndStaysUnchanged) {
    const std::string chosen = "C:\\Work\\own.isf";
    const std::string text = "; mine\r\n[Uninstall]\r\nOwn=2 ; kept\r\nOwn=3\r\n";
    ASSERT_TRUE(WriteFile(chosen, text));
    UninstallApp& app = Ready();
    app.UseScriptFile(chosen);
    app.GetUninstallScript().SetValue("Uninstall", "Changed", "2");
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_THAT(fake_->Scripts(), ElementsAre(text, text));
    EXPECT_EQ(ReadFile(chosen), text);
    EXPECT_FALSE(std::filesystem::exists(HostPath(TempFile("uninstall.isf"))));
    EXPECT_THAT(fake_->Calls(), Contains(StartsWith("DoUninstallA(C:\\Work\\own.isf|")));
}

// The check of a script that the user chose in a script window, before a run.
struct ChosenCase {
    const char* name;
    bool exists;
    bool valid;
    ScriptHost::ChosenScript answer;
    const char* caption;  // of the box shown; null for none
};

const ChosenCase kChosenCases[] = {
    {"missing", false, true, ScriptHost::ChosenScript::kMissing, "Invalid script"},
    {"refused", true, false, ScriptHost::ChosenScript::kRefused, "Select a script"},
    {"accepted", true, true, ScriptHost::ChosenScript::kAccepted, nullptr},
};

TEST_F(UninstallRunTest, AChosenScriptIsCheckedBeforeItReplacesTheModel) {
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\en.nls",
                          "[Global]\nSelectExistingScript=Select a script\n"
                          "ScriptNoinstalloptions=It removes nothing.\n"
                          "[Script]\nScriptInvalidTitle=Invalid script\n"
                          "ScriptInvalid=No such script.\n"));
    PathObject messages;
    messages.SetDir(std::string(kConfig) + "\\NLS");
    ASSERT_TRUE(NlsFile::InitializeFromFiles(messages, "en"));
    const std::string chosen = "C:\\Work\\own.isf";
    UninstallApp& app = Ready();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Script", wxDefaultPosition, wxSize(240, 120));
    auto* other = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 24));
    auto* path = new wxTextCtrl(frame, WindowRegistry::Register("ScriptPath"), "", wxPoint(10, 50),
                                wxSize(200, 24));
    WindowRegistry::SetWindow(path->GetId(), path);
    WindowRegistry::SetText(path->GetId(), chosen);
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));

    for (const ChosenCase& c : kChosenCases) {
        platform::ResetMessageBoxesForTests();
        platform::QueueMessageBoxAnswer(platform::kIdOk);
        std::filesystem::remove(HostPath(chosen));
        if (c.exists) {
            ASSERT_TRUE(WriteFile(chosen, "[Uninstall]\r\nOwn=2\r\n"));
        }
        fake_->SetValidScripts(c.valid);
        app.GetUninstallScript().Clear();
        app.GetUninstallScript().SetValue("Uninstall", "A", "2");
        ASSERT_TRUE(guitest::FocusOn(*other)) << c.name;

        EXPECT_EQ(app.UseChosenScript("scriptpath"), c.answer) << c.name;
        const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
        if (c.caption == nullptr) {
            EXPECT_THAT(boxes, IsEmpty()) << c.name;
            EXPECT_EQ(Script(), "[Uninstall]\nOwn=2\n\n") << c.name;
            continue;
        }
        ASSERT_THAT(boxes, SizeIs(1)) << c.name;
        EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        EXPECT_EQ(boxes[0].flags & platform::kMbIconMask, platform::kMbIconHand) << c.name;
        EXPECT_EQ(boxes[0].flags & platform::kMbTypeMask, platform::kMbOk) << c.name;
        EXPECT_EQ(Script(), "[Uninstall]\nA=2\n\n") << c.name;
        EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == path; },
                                      "the focus on the script window"))
            << c.name;
    }
    // No window named: nothing is checked.
    EXPECT_EQ(app.UseChosenScript(""), ScriptHost::ChosenScript::kNone);
    EXPECT_THAT(fake_->Calls(), ElementsAre("ValidateScriptA(C:\\Work\\own.isf)",
                                            "ValidateScriptA(C:\\Work\\own.isf)"));
}

// --- Bad input ---

TEST_F(UninstallRunTest, AnotherHolderOfTheChannelRefusesTheRun) {
    OtherFrontEnd other;
    ASSERT_TRUE(other.Initialize(IpcHandler::kCreator));
    ClearLog();
    UninstallApp& app = Ready();
    EXPECT_FALSE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_THAT(LogLines(), Contains(kChannelInUse));
    EXPECT_THAT(fake_->Calls(), IsEmpty());
    EXPECT_FALSE(app.IsRunActive());
    End();

    // The windowless run too.
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_THAT(LinesStartingWith(kChannelInUse), SizeIs(2));
    EXPECT_THAT(fake_->Calls(), IsEmpty());
}

// --- The run without a window ---

TEST_F(UninstallRunTest, AWindowlessRunKeepsOnlyTheCommandsAndStartsThemAtItsEnd) {
    for (const FakeRecord& record : {FakeRecord{0, "", 100}, FakeRecord{3, "Removing", 0},
                                     FakeRecord{4, "T\nM", -1}, FakeRecord{5, kCommand, -1}}) {
        fake_->AddRecord(record);
    }
    EXPECT_FALSE(Start({"/S:", "a=1"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitDone);
    EXPECT_THAT(fake_->Answers(), Each(true));
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    const std::vector<platform::ProcessRecord> started = platform::GetProcessRecords();
    ASSERT_THAT(started, SizeIs(1));
    EXPECT_THAT(started[0].commandLine, HasSubstr("later.dll,Run"));
    const std::string script = TempFile("uninstall.isf");
    EXPECT_THAT(LogLines(),
                testing::IsSupersetOf({std::string("Gui bypassed by script file input."),
                                       "Calling engine with script : " + script,
                                       std::string("Output log file: ") + logtest::kLogPath}));
    EXPECT_THAT(LogLines(), Contains(StartsWith("* Finished Uninstallation GUI : ")));
    EXPECT_FALSE(std::filesystem::exists(HostPath(script)));
}

TEST_F(UninstallRunTest, AFailedWindowlessRunEndsWithStatusOne) {
    fake_->SetResult(false);
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_THAT(LogLines(), Contains(kFailed));
}

TEST_F(UninstallRunTest, AWindowlessRunThatNeedsARestartRegistersTheCommandsAndRestartsNothing) {
    fake_->SetRebootAlert(true);
    fake_->AddRecord({5, kCommand, -1});
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitRestartNeeded);
    EXPECT_TRUE(App().GetRebootAlert());
    EXPECT_EQ(Registry().ReadString("HKLM", kRunOnceKey, "VntUninstCmd001"), kCommand);
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
    EXPECT_THAT(platform::GetShutdownRequests(), IsEmpty());
}

}  // namespace
