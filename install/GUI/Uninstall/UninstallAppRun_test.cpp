// The engine runs of the Uninstall program, with the fake Engine library of testsupport sending
// its records through the real progress channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/gauge.h>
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
#include "framework/base/WxBridge.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/windows/PopupWindow.h"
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
constexpr char kInnerGauge[] = "InnerGauge";
constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kCommand[] = "C:\\WINDOWS\\system32\\rundll32.exe later.dll,Run";
constexpr char kBusy[] = "UninstallApp::RunEngine: a run is already active.";
constexpr char kChannelInUse[] = "UninstallApp::RunEngine: progress channel in use; run refused.";
constexpr char kFailed[] = "UninstallApp::RunEngine: engine run failed.";

// The fixture's templates: the progress window "Progress" with a status page (a static text), the
// gauges, a status box that takes a whole record's text and, in the page "Inner", a third gauge.
constexpr char kTemplates[] =
    "<GUI><Window ID=\"Progress\">"
    "<PROPERTIES><TITLE>%Uninstall.ProgressTitle%</TITLE><SIZE>320,200</SIZE>"
    "<BGCOLOR>255,255,255</BGCOLOR><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES>"
    "<StaticText ID=\"StatusPage\"><POSITION>10,10</POSITION><SIZE>300,40</SIZE></StaticText>"
    "<GAUGE ID=\"MainGauge\"><POSITION>10,60</POSITION><SIZE>300,20</SIZE></GAUGE>"
    "<GAUGE ID=\"StepGauge\"><POSITION>10,90</POSITION><SIZE>300,20</SIZE></GAUGE>"
    "<EditBox ID=\"StatusBox\"><POSITION>10,120</POSITION><SIZE>300,24</SIZE>"
    "<MAXSIZE>600</MAXSIZE></EditBox>"
    "<Window ID=\"Inner\"><PROPERTIES><POSITION>10,155</POSITION><SIZE>300,35</SIZE>"
    "<BGCOLOR>255,255,255</BGCOLOR><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES>"
    "<GAUGE ID=\"InnerGauge\"><POSITION>0,5</POSITION><SIZE>300,20</SIZE></GAUGE>"
    "</Window></Window></GUI>";

// The fixture's German texts.
constexpr char kGermanTexts[] =
    "[Uninstall]\n"
    "ProgressTitle=Deinstallation\n"
    "Removing=Die Software wird entfernt.\n";

// Gives null both for a name that is not registered and for a control of another type. Callers
// that use the result unchecked rely on the fixture's template having built that control.
template <typename Window>
Window* FindControl(const char* name) {
    return dynamic_cast<Window*>(WindowRegistry::FindWindow(name));
}

// Counts the PopupWindows shown.
class PopupWatch : public wxEventFilter {
  public:
    // The filter sees the events of the whole application while it is registered. wxWidgets keeps
    // the bare pointer, so the destructor has to take it out again, and a copy, which would not be
    // registered, is ruled out.
    PopupWatch() { wxEvtHandler::AddFilter(this); }
    ~PopupWatch() override { wxEvtHandler::RemoveFilter(this); }
    PopupWatch(const PopupWatch&) = delete;
    PopupWatch& operator=(const PopupWatch&) = delete;

    int FilterEvent(wxEvent& event) override {
        // wxEVT_SHOW is sent for hiding as well as for showing, so IsShown has to tell the two
        // apart. Without it one popup that opens and closes would count twice.
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown() &&
            dynamic_cast<PopupWindow*>(event.GetEventObject()) != nullptr) {
            ++shown;
        }
        return Event_Skip;
    }

    int shown = 0;
};

// Another program's end of the channel: it holds the channel's name.
class OtherFrontEnd : public IpcHandler {
  protected:
    // The overrides have nothing to do: the tests need just Initialize, which takes the channel's
    // name before the application can.
    bool WritePacket(int, const CStdStr&, int) override { return false; }
    bool OnMessage() override { return true; }
};

// A manual-reset event that a test sets to let the fake's run end.
class Gate {
  public:
    // Created unset and with manual reset: once opened, the gate stays open, and a later run that
    // reaches Pass goes straight through.
    Gate() : event_(platform::CreateEvent(nullptr, true, false, "")) {}
    // Opens before closing the handle, so that a test that leaves its scope early does not keep a
    // run waiting in Pass.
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

// What a test reads of a progress window before it closes.
struct Shown {
    std::string title;
    // A gauge has no range or position of -1. A window that could not be read therefore fails the
    // comparison instead of passing for a gauge at 0.
    int mainRange = -1;
    int mainValue = -1;
    int stepRange = -1;
    int stepValue = -1;
    std::string page;
    std::string box;
};

// The fixture pairs one fake engine with the application under test. A test queues records on the
// fake, calls RunEngine and then looks at the windows, the answers the fake got, the calls it saw
// and the scripts it was given. Answers, calls and scripts add up over the runs of a test, so
// counts have to allow for earlier runs.
class UninstallRunTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        // Comes after the base's SetUp, because Install needs the test machine to put the library
        // on.
        fake_ = std::make_unique<FakeEngine>();
        ASSERT_TRUE(fake_->Install());
    }

    // The application first, then Engine's end of the channel, while the machine is there.
    void TearDown() override {
        // Some tests end the application themselves, so there may be none left to end here.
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
        // Gives the script one entry to carry. The tests that compare the engine's script expect
        // this A=2 in it.
        app.GetUninstallScript().SetValue("Uninstall", "A", "2");
        return app;
    }

    // Ready, in German, with the fixture's templates read.
    UninstallApp& ReadyWithTemplates(const std::vector<std::string>& arguments = {}) {
        // The order matters: the texts have to be on disk before the language is selected, and the
        // templates before buildTemplates reads them. The window's title comes from these texts,
        // so a wrong order would show there.
        EXPECT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\de.nls", kGermanTexts));
        InstallGuiApp::SelectLanguage("de", nullptr);
        EXPECT_TRUE(WriteFile(std::string(kConfig) + "\\uninstall.xml", kTemplates));
        UninstallApp& app = Ready(arguments);
        EXPECT_TRUE(app.buildTemplates());
        return app;
    }

    // Waits on the GUI thread until the run has ended.
    bool RunEnds() {
        return guitest::RunUntil([this] { return !App().IsRunActive(); }, "the end of the run");
    }

    // Holds each run at its end, once its records are answered, until the gate opens.
    void HoldRunsAt(Gate& gate) {
        // The fake keeps this function, and with it a reference to the gate, beyond this call. The
        // gate has to outlive the runs that use it, or the function has to be replaced before the
        // gate goes.
        fake_->SetDuringRun([&gate] {
            // The answers were counted on this thread: the GUI thread looks at them again.
            wxWakeUpIdle();
            gate.Pass();
        });
    }

    // Inside a run's progress window, the run held (HoldRunsAt): waits until the program has
    // answered the records that the fake has sent since the answers counted before and has
    // applied them.
    bool RecordsApplied(size_t answeredBefore, size_t records) {
        // Waits for a total, since the fake's answers are not cleared between runs. With 1 answer
        // from an earlier run and 4 records in this one, the wait ends at 5 answers.
        if (!guitest::RunUntil([&] { return fake_->Answers().size() >= answeredBefore + records; },
                               "the records")) {
            return false;
        }
        // Each record was handed to the GUI thread before its answer: what was queued before
        // this is done once it has run.
        bool flushed = false;
        wxTheApp->CallAfter([&flushed] { flushed = true; });
        return guitest::RunUntil([&flushed] { return flushed; }, "the records applied");
    }

    // Runs Engine sending the records, with the fixture's progress window and the status text of
    // the name; what the window shows once the records are applied.
    Shown RunShowing(UninstallApp& app, const std::vector<FakeRecord>& records,
                     const char* statusText) {
        // The fake is shared by the runs of a test, and records left from the previous case would
        // be sent again.
        fake_->ClearRecords();
        for (const FakeRecord& record : records) {
            fake_->AddRecord(record);
        }
        // Has to be read before the run starts. Read from inside the window, it could already
        // include answers of this run, and the wait would then expect more than can come.
        const size_t answeredBefore = fake_->Answers().size();
        // The window stays up until the test has read it.
        Gate gate;
        HoldRunsAt(gate);
        Shown shown;
        // Registered before RunEngine, because with a progress window RunEngine does not return
        // until the run is over. The function runs inside that call, once the window is up, and is
        // the one chance to read the controls before they are gone.
        guitest::WhenReady([&](wxTopLevelWindow& window) {
            shown.title = FromWxString(window.GetTitle());
            if (RecordsApplied(answeredBefore, records.size())) {
                shown.mainRange = FindControl<wxGauge>(kMainGauge)->GetRange();
                shown.mainValue = FindControl<wxGauge>(kMainGauge)->GetValue();
                shown.stepRange = FindControl<wxGauge>(kStepGauge)->GetRange();
                shown.stepValue = FindControl<wxGauge>(kStepGauge)->GetValue();
                shown.page = FromWxString(FindControl<TextWindow>(kStatusPage)->GetPage());
                shown.box = FromWxString(FindControl<wxTextCtrl>(kStatusBox)->GetValue());
            }
            // Stands outside the condition on purpose: if the records were not applied in time,
            // the run still has to be let go, or RunEngine would not come back and the test would
            // hang instead of failing.
            gate.Open();
        });
        EXPECT_TRUE(
            app.RunEngine(kProgressWindow, kMainGauge, statusText, kStepGauge, false, true));
        // The function set above refers to the local gate, which ends with this method. Left in
        // place, the next run would call it with a gate that no longer exists.
        fake_->SetDuringRun(nullptr);
        return shown;
    }

    std::unique_ptr<FakeEngine> fake_;
};

// --- Records on the progress window ---

// The gauges: range and position of each. A template's gauge starts at 0 of 100.
struct PopupGauges {
    int mainRange;
    int mainValue;
    int stepRange;
    int stepValue;
};

// A row of records for one run and the gauges they must leave behind. The cases share one
// application but get a new progress window each, so their gauges start afresh.
struct GaugeCase {
    const char* name;
    std::vector<FakeRecord> records;
    PopupGauges after;
};

// A record is its kind, its text and its value. Kind 0 sets the main range, kind 1 sets the step
// range and puts the step back to 0, and kind 2 advances both gauges. In the third case the main
// gauge goes 0, 25, 28, while the step gauge goes 0, 25, back to 0 with the new range of 40, and
// then 3.
const GaugeCase kGaugeCases[] = {
    {"range", {{0, "", 40}}, {40, 0, 100, 0}},
    {"a step starts at 0 of its range",
     {{0, "", 100}, {1, "", 30}, {2, "", 25}, {1, "", 40}},
     {100, 25, 40, 0}},
    {"an advance moves both",
     {{0, "", 100}, {1, "", 30}, {2, "", 25}, {1, "", 40}, {2, "", 3}},
     {100, 28, 40, 3}},
    {"another kind is answered and ignored", {{9, "other", 7}}, {100, 0, 100, 0}},
};

TEST_F(UninstallRunTest, TheRecordsMoveTheGaugesOfTheProgressWindow) {
    // One application for all runs, as Engine's end keeps the channel between them.
    UninstallApp& app = ReadyWithTemplates();
    for (const GaugeCase& c : kGaugeCases) {
        const Shown shown = RunShowing(app, c.records, kStatusBox);
        EXPECT_EQ(shown.title, "Deinstallation") << c.name;
        EXPECT_EQ(shown.mainRange, c.after.mainRange) << c.name;
        EXPECT_EQ(shown.mainValue, c.after.mainValue) << c.name;
        EXPECT_EQ(shown.stepRange, c.after.stepRange) << c.name;
        EXPECT_EQ(shown.stepValue, c.after.stepValue) << c.name;
        EXPECT_EQ(shown.box, "") << c.name;
    }
    // Covers the answers of the four runs together, the record of the unknown kind 9 included: the
    // engine must get its answer even for a record that changes nothing.
    EXPECT_THAT(fake_->Answers(), Each(true));
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    EXPECT_EQ(WindowRegistry::FindWindow("ProgressPopup"), nullptr);
}

struct StatusCase {
    const char* name;
    FakeRecord record;
    const char* statusText;
    // A part of the status page, and the status box's contents.
    const char* page;
    std::string box;
};

// The kind of control named as status text decides how the text appears: as the page of a text
// window or as the contents of an edit box. In the last case the 512 x fill the text field and
// neither the y nor the value may follow them. The template's box takes 600 characters, so a
// longer text would show and not be cut off by the box itself.
const StatusCase kStatusCases[] = {
    {"the text as the page",
     {3, "%Uninstall.Removing%", 0},
     kStatusPage,
     "Die Software wird entfernt.",
     ""},
    {"the text as the box's contents",
     {3, "%Uninstall.Removing% (2)", 0},
     kStatusBox,
     "",
     "Die Software wird entfernt. (2)"},
    // The whole text field without a NUL: the text ends with the field, not in the value.
    {"a text that fills its field",
     {3, std::string(512, 'x') + "yyyy", 0x41414141},
     kStatusBox,
     "",
     std::string(512, 'x')},
};

TEST_F(UninstallRunTest, AStatusTextShowsInTheLanguageAsPageOrAsContents) {
    UninstallApp& app = ReadyWithTemplates();
    for (const StatusCase& c : kStatusCases) {
        const Shown shown = RunShowing(app, {c.record}, c.statusText);
        // The page is searched for the text rather than compared, and an empty expectation matches
        // whatever the page holds. In those cases the box's contents decide.
        EXPECT_THAT(shown.page, HasSubstr(c.page)) << c.name;
        EXPECT_EQ(shown.box, c.box) << c.name;
    }
}

TEST_F(UninstallRunTest, EngineMessagesAreBoxesTitledByTheirFirstLine) {
    UninstallApp& app = ReadyWithTemplates();
    // One answer for each of the two messages, queued before the run because the boxes come up
    // while RunEngine is still busy.
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    RunShowing(app, {{4, "T\nM", -1}, {4, "Only a message", -1}}, kStatusBox);
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_THAT(boxes, SizeIs(2));
    EXPECT_EQ(boxes[0].caption, "T");
    // The line break stays with the text: "T\nM" is cut in front of the break, which gives "T" and
    // "\nM". A message without a break has no title and is shown whole.
    EXPECT_EQ(boxes[0].text, "\nM");
    EXPECT_EQ(boxes[1].caption, "");
    EXPECT_EQ(boxes[1].text, "Only a message");
    EXPECT_THAT(boxes, Each(testing::Field(
                           &platform::MessageBoxCall::flags, testing::Truly([](uint32_t flags) {
                               // Compares just the icon bits, so that buttons and other flags in
                               // the same number do not matter.
                               return (flags & platform::kMbIconMask) == platform::kMbIconAsterisk;
                           }))));
}

TEST_F(UninstallRunTest, ACommandOfTheRunWaitsForTheProgramsEnd) {
    UninstallApp& app = ReadyWithTemplates();
    RunShowing(app, {{5, kCommand, -1}}, kStatusBox);
    // The command is kept and not started, since the run's end decides what becomes of it: the
    // windowless tests below see it started when no restart is needed and registered when one is.
    EXPECT_THAT(app.GetRunLaterCommands(), ElementsAre(kCommand));
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
}

TEST_F(UninstallRunTest, EachRecordIsAnsweredAtOnceAlsoWhileABoxIsUp) {
    for (const FakeRecord& record :
         {FakeRecord{4, "Title\nPlease wait", -1}, FakeRecord{0, "", 50}, FakeRecord{2, "", 5}}) {
        fake_->AddRecord(record);
    }
    // The box stays up, its modal loop running, until Engine's later records are answered and
    // shown on the progress window.
    bool seen = false;
    UninstallApp& app = ReadyWithTemplates();
    // The presenter takes the place of the queued answers and runs while the box is up. AllSent
    // can become true in here only if the message's own answer did not wait for the box to close.
    // Otherwise the fake could not send its two later records and the wait would fail.
    platform::SetMessageBoxPresenter([&](const platform::MessageBoxCall& call) {
        EXPECT_EQ(call.caption, "Title");
        seen = guitest::RunUntil(
            [&] {
                const auto* gauge = FindControl<wxGauge>(kMainGauge);
                // Both numbers are needed: 50 comes from the second record and 5 from the third,
                // so together they show that the later records were applied and not just answered.
                // The gauge may not be there yet when the box comes up.
                return fake_->AllSent() && gauge != nullptr && gauge->GetValue() == 5 &&
                       gauge->GetRange() == 50;
            },
            "the records");
        return platform::kIdOk;
    });
    EXPECT_TRUE(app.RunEngine(kProgressWindow, kMainGauge, "", "", false, true));
    EXPECT_TRUE(seen);
    EXPECT_THAT(fake_->Answers(), ElementsAre(true, true, true));
}

// What the user sees while Engine works.
TEST_F(UninstallRunTest, TheProgressWindowShowsTheGaugesAndTheStatusText) {
    for (const FakeRecord& record :
         {FakeRecord{0, "", 100}, FakeRecord{2, "", 60}, FakeRecord{1, "", 40},
          FakeRecord{2, "", 30}, FakeRecord{3, "%Uninstall.Removing%", 0}}) {
        fake_->AddRecord(record);
    }
    Gate gate;
    HoldRunsAt(gate);
    UninstallApp& app = ReadyWithTemplates();
    guitest::WhenReady([&](wxTopLevelWindow& window) {
        if (RecordsApplied(0, 5)) {
            // The main gauge adds both advances, 60 + 30 = 90. The step gauge was put back to 0 by
            // the step record between them and holds just the 30.
            EXPECT_EQ(FindControl<wxGauge>(kMainGauge)->GetValue(), 90);
            EXPECT_EQ(FindControl<wxGauge>(kStepGauge)->GetValue(), 30);
            EXPECT_TRUE(guitest::MatchesScreen(window, "progress-window-de"));
        }
        gate.Open();
    });
    EXPECT_TRUE(app.RunEngine(kProgressWindow, kMainGauge, kStatusPage, kStepGauge, false, true));
}

// --- The progress window's end ---

struct EndCase {
    const char* name;
    bool libraryMissing;
    const char* mainGauge;
};

// The last case takes the library away.
const EndCase kEndCases[] = {
    {"a run", false, kMainGauge},
    {"a wrong gauge name", false, "NoSuchGauge"},
    {"the gauge in a child page", false, kInnerGauge},
    {"a library that cannot be loaded", true, kMainGauge},
};

TEST_F(UninstallRunTest, TheProgressWindowClosesWhenEngineReturns) {
    // One application for all runs, as Engine's end keeps the channel between them.
    UninstallApp& app = ReadyWithTemplates();
    fake_->AddRecord({0, "", 10});
    for (const EndCase& c : kEndCases) {
        if (c.libraryMissing) {
            // The file is not put back, so a case placed after this one would find no library
            // either.
            std::filesystem::remove(HostPath(FakeEngine::kLibraryPath));
        }
        // Made anew for each case, so that its count starts at 0 and the expected 1 holds for
        // every run. It also has to exist before RunEngine, which opens and closes the window
        // within the call.
        const PopupWatch watch;
        const bool done = app.RunEngine(kProgressWindow, c.mainGauge, "", "", false, true);
        EXPECT_EQ(done, !c.libraryMissing) << c.name;
        EXPECT_EQ(watch.shown, 1) << c.name;
        EXPECT_FALSE(app.IsRunActive()) << c.name;
        // The window's controls have to leave the registry too, including the gauge inside the
        // child page. A name left behind would be found by the next run, which builds the same
        // names again.
        for (const char* window : {"ProgressPopup", kProgressWindow, kMainGauge, kInnerGauge}) {
            EXPECT_EQ(WindowRegistry::FindWindow(window), nullptr) << c.name << ": " << window;
        }
    }
    // A gauge name that matches nothing does not cost the run its window. This line is reserved
    // for a window name that matches nothing.
    EXPECT_THAT(LinesStartingWith("UninstallApp::RunEngine: no progress window"), IsEmpty());
}

TEST_F(UninstallRunTest, AWindowNameOfNoWindowRunsWithoutOne) {
    fake_->AddRecord({0, "", 10});
    UninstallApp& app = ReadyWithTemplates();
    const PopupWatch watch;
    EXPECT_TRUE(app.RunEngine("Nowhere", kMainGauge, "", "", false, true));
    // Without a window and without waiting, RunEngine returns while the run may still be going on.
    // The calls and log lines below are complete only after this wait.
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(watch.shown, 0);
    // The engine is asked for the restart alert after the uninstall call, so finding this call
    // shows that the run got through to its end.
    EXPECT_THAT(fake_->Calls(), Contains("GetRebootAlert"));
    EXPECT_THAT(LinesStartingWith("UninstallApp::"),
                ElementsAre("UninstallApp::RunEngine: no progress window Nowhere; the run goes "
                            "on without it."));
}

TEST_F(UninstallRunTest, AWaitedRunShowsNoWindowAndReturnsAfterIt) {
    UninstallApp& app = ReadyWithTemplates();
    fake_->SetResult(false);
    const PopupWatch watch;
    // The fifth argument makes the caller wait, and it wins over the window name, which is given
    // here but opens nothing. The engine's own result comes back as the return value.
    EXPECT_FALSE(app.RunEngine(kProgressWindow, kMainGauge, "", "", true, true));
    EXPECT_EQ(watch.shown, 0);
    EXPECT_FALSE(app.IsRunActive());
    EXPECT_THAT(fake_->Calls(), Contains("GetRebootAlert"));
    EXPECT_THAT(LogLines(), Contains(kFailed));
}

TEST_F(UninstallRunTest, DuringARunASecondRunAndACloseAreRefusedAndTheRunGoesOn) {
    Gate gate;
    fake_->AddRecord({0, "", 20});
    fake_->AddRecord({2, "", 4});
    // A plain wait at the gate is enough here, because the test watches the gauge and not the
    // answers that are counted on the run's thread.
    fake_->SetDuringRun([&] { gate.Pass(); });
    UninstallApp& app = ReadyWithTemplates();
    const PopupWatch watch;
    bool refused = false;
    bool closeRefused = false;
    guitest::WhenReady([&](wxTopLevelWindow&) {
        // As a script section that the progress window runs would ask.
        refused = !app.RunEngine(kProgressWindow, kMainGauge, "", "", false, true);
        closeRefused = !app.ConfirmCancel();
        EXPECT_TRUE(
            guitest::RunUntil([&] { return FindControl<wxGauge>(kMainGauge)->GetValue() == 4; },
                              "the first run's records"));
        gate.Open();
    });
    EXPECT_TRUE(app.RunEngine(kProgressWindow, kMainGauge, "", "", false, true));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(watch.shown, 1);
    EXPECT_THAT(LinesStartingWith("UninstallApp::"),
                ElementsAre(kBusy,
                            "UninstallApp::ConfirmCancel: an engine run is active; the "
                            "program stays open."));
    // One run makes five calls: the channel, the language, the test mode, the uninstall itself and
    // the restart alert. A second run that got through would raise the number.
    EXPECT_THAT(fake_->Calls(), SizeIs(5));
    EXPECT_THAT(LinesStartingWith("* Finished"), IsEmpty());
}

TEST_F(UninstallRunTest, TheApplicationEndsAfterItsWorker) {
    for (int i = 0; i < 20; ++i) {
        fake_->AddRecord({2, "", 1});
    }
    EXPECT_TRUE(Ready().RunEngine("", kMainGauge, "", "", false, true));
    // Ends the application right after the start of a run that nobody has waited for. That all 20
    // records are answered and the last engine call is made shows that End waits for the worker
    // and does not cut it off.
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
    // Looks at the file from inside the run, the one time it exists. The first check is made as
    // the running user and the second as a guest, and the impersonation is undone before the run
    // goes on, since it applies to the thread.
    fake_->SetDuringRun([&] {
        owner.push_back(platform::CheckFileAccess(script, platform::FileAccess::kRead));
        platform::ImpersonateUser("Guest", {"Users"});
        otherUser.push_back(platform::CheckFileAccess(script, platform::FileAccess::kRead));
        platform::RevertToSelf();
    });
    UninstallApp& app = Ready({"a=1"});
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_FALSE(std::filesystem::exists(HostPath(script)));
    // Changes the model between the runs. B=2 in the second script proves that the file is written
    // from the model again and not kept from the first run.
    app.GetUninstallScript().SetValue("Uninstall", "B", "2");
    EXPECT_TRUE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_FALSE(std::filesystem::exists(HostPath(script)));

    const std::string first = "[Uninstall]\r\nA=2\r\n\r\n[Version]\r\nScriptVersion=10.6.0\r\n\r\n";
    const std::string second =
        "[Uninstall]\r\nA=2\r\nB=2\r\n\r\n[Version]\r\nScriptVersion=10.6.0\r\n\r\n";
    // Old=2 from the file left in the way appears in neither script: the file is replaced, not
    // added to. The [Version] section is added to what the engine gets.
    EXPECT_THAT(fake_->Scripts(), ElementsAre(first, second));
    EXPECT_THAT(owner, ElementsAre(0u, 0u));
    // 5 is the Windows code for access denied and 0 means granted, so the file is closed to the
    // other user in both runs, although the first one found a file in its place.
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
    // The comments and the repeated key would be lost or changed if the file were read into the
    // model and written again. Finding the same text in the engine's hands shows that the file
    // itself was passed on.
    const std::string text = "; mine\r\n[Uninstall]\r\nOwn=2 ; kept\r\nOwn=3\r\n";
    ASSERT_TRUE(WriteFile(chosen, text));
    UninstallApp& app = Ready();
    app.UseScriptFile(chosen);
    // A change of the model after the choice must reach neither the engine nor the chosen file.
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

// The missing file is paired with a check that would succeed, so its answer can come only from the
// file's absence. In the same way the refused file exists, which leaves the engine's check as the
// reason.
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
    // Takes the focus before each case. Without a second control the path could hold the focus
    // from the start, and the later check would prove nothing.
    auto* other = new wxTextCtrl(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(200, 24));
    auto* path = new wxTextCtrl(frame, WindowRegistry::Register("ScriptPath"), "", wxPoint(10, 50),
                                wxSize(200, 24));
    // Ties the control to the id registered for "ScriptPath", so that the application can find it
    // by name and read the path from it. The lookup below writes the name in lower case and still
    // has to find it.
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
        // Puts the model back to a known state for each case, so that an unchanged model can be
        // told from one that the chosen script has replaced.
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
        // The focus may move only once events are handled, so the test waits for it instead of
        // looking once.
        EXPECT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == path; },
                                      "the focus on the script window"))
            << c.name;
    }
    // No window named: nothing is checked.
    EXPECT_EQ(app.UseChosenScript(""), ScriptHost::ChosenScript::kNone);
    // Two calls for three cases: a missing file is reported without asking the engine, and so is
    // the empty window name.
    EXPECT_THAT(fake_->Calls(), ElementsAre("ValidateScriptA(C:\\Work\\own.isf)",
                                            "ValidateScriptA(C:\\Work\\own.isf)"));
}

// --- The result of a run ---

// A form of run: its window and gauge, and whether the caller waits.
struct RunForm {
    const char* name;
    const char* window;
    const char* mainGauge;
    bool wait;
};

// The window name, the gauge name and the wait flag together select the form. With neither window
// nor wait, a gauge name lets the run go on beside the GUI, while an empty one keeps it on the GUI
// thread.
const RunForm kRunForms[] = {
    {"waited", "", kMainGauge, true},
    {"with the progress window", kProgressWindow, kMainGauge, false},
    {"without windows, on the GUI thread", "", "", false},
    {"going on while the GUI does", "", kMainGauge, false},
};

TEST_F(UninstallRunTest, EveryFormOfRunKeepsItsResultForTheScripts) {
    // A value from the command line is the run's once a run ended.
    UninstallApp& app = ReadyWithTemplates({"EngineRunFailed=7"});
    ASSERT_EQ(app.GetVariables()[UninstallApp::kRunFailedVariable], "7");
    for (const RunForm& form : kRunForms) {
        // Failure comes first and success second, so the variable has to change in both directions
        // and a failure must not stick. It goes from 7 to 1 in the first run, then to 0, and back
        // to 1 with the next form.
        for (const bool done : {false, true}) {
            fake_->SetResult(done);
            app.RunEngine(form.window, form.mainGauge, "", "", form.wait, true);
            // The last form returns before its run is over. For the others the run has ended
            // already and the wait is met at once.
            ASSERT_TRUE(RunEnds()) << form.name;
            EXPECT_EQ(app.WasLastRunFailed(), !done) << form.name;
            EXPECT_EQ(app.GetVariables()[UninstallApp::kRunFailedVariable], done ? "0" : "1")
                << form.name;
        }
    }
}

TEST_F(UninstallRunTest, ARefusedRunCountsAsFailedUnlessAnotherRunIsActive) {
    // Another run active: its result stands.
    Gate gate;
    fake_->SetDuringRun([&] { gate.Pass(); });
    UninstallApp& app = Ready();
    ASSERT_TRUE(app.RunEngine("", kMainGauge, "", "", false, true));
    EXPECT_FALSE(app.RunEngine("", "", "", "", false, true));
    EXPECT_FALSE(app.WasLastRunFailed());
    // Uses count because reading with [] would create the entry. The refused call must not have
    // set the variable at all, as the run that is still active will report its own result.
    EXPECT_EQ(app.GetVariables().count(UninstallApp::kRunFailedVariable), 0u);
    gate.Open();
    ASSERT_TRUE(RunEnds());
    EXPECT_FALSE(app.WasLastRunFailed());
    fake_->SetDuringRun(nullptr);

    // The private script cannot be written: a folder stands in its place.
    std::filesystem::create_directories(HostPath(TempFile("uninstall.isf")));
    EXPECT_FALSE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_TRUE(app.WasLastRunFailed());
    EXPECT_EQ(app.GetVariables()[UninstallApp::kRunFailedVariable], "1");
    // The five calls belong to the first run. Neither the refused call nor the one whose script
    // could not be written got as far as the engine.
    EXPECT_THAT(fake_->Calls(), SizeIs(5));
}

TEST_F(UninstallRunTest, AChannelHeldByAnotherProcessCountsAsAFailedRun) {
    OtherFrontEnd other;
    // Takes the channel before the application asks for it, in the role the application needs
    // itself.
    ASSERT_TRUE(other.Initialize(IpcHandler::kCreator));
    UninstallApp& app = Ready();
    EXPECT_FALSE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_TRUE(app.WasLastRunFailed());
    EXPECT_EQ(app.GetVariables()[UninstallApp::kRunFailedVariable], "1");
}

// --- Bad input ---

TEST_F(UninstallRunTest, AnotherHolderOfTheChannelRefusesTheRun) {
    OtherFrontEnd other;
    ASSERT_TRUE(other.Initialize(IpcHandler::kCreator));
    // The log is counted at the end of this test, so lines from before the application must not be
    // in it.
    ClearLog();
    UninstallApp& app = Ready();
    EXPECT_FALSE(app.RunEngine("", kMainGauge, "", "", true, true));
    EXPECT_THAT(LogLines(), Contains(kChannelInUse));
    EXPECT_THAT(fake_->Calls(), IsEmpty());
    EXPECT_FALSE(app.IsRunActive());
    // The first application has to be gone before Start makes the next one. The other holder
    // stays, so the second attempt meets the same obstacle.
    End();

    // The windowless run too.
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_THAT(LinesStartingWith(kChannelInUse), SizeIs(2));
    EXPECT_THAT(fake_->Calls(), IsEmpty());
}

// --- The run without a window ---

TEST_F(UninstallRunTest, AWindowlessRunKeepsOnlyTheCommandsAndStartsThemAtItsEnd) {
    // One record of each sort that would need a window, and one command. The first three are
    // answered, so that the engine goes on, but they have nowhere to appear; the message in
    // particular must not open a box that nobody could close.
    for (const FakeRecord& record : {FakeRecord{0, "", 100}, FakeRecord{3, "Removing", 0},
                                     FakeRecord{4, "T\nM", -1}, FakeRecord{5, kCommand, -1}}) {
        fake_->AddRecord(record);
    }
    EXPECT_FALSE(Start({"/S:", "a=1"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitDone);
    EXPECT_THAT(fake_->Answers(), Each(true));
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    const std::vector<platform::ProcessRecord> started = platform::GetProcessRecords();
    // No restart is needed here, so the kept command is started once the run is over.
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
    // The status is how the failure reaches whoever started the program, since a silent run shows
    // no message.
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_THAT(LogLines(), Contains(kFailed));
}

TEST_F(UninstallRunTest, AWindowlessRunThatNeedsARestartRegistersTheCommandsAndRestartsNothing) {
    fake_->SetRebootAlert(true);
    fake_->AddRecord({5, kCommand, -1});
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitRestartNeeded);
    EXPECT_TRUE(App().GetRebootAlert());
    // With a restart pending the command goes to the RunOnce key, from which Windows runs it once
    // after the restart, and it is not started now as well.
    EXPECT_EQ(Registry().ReadString("HKLM", kRunOnceKey, "VntUninstCmd001"), kCommand);
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
    // The silent run reports the need for a restart by its exit status and leaves the restart
    // itself to its caller.
    EXPECT_THAT(platform::GetShutdownRequests(), IsEmpty());
}

}  // namespace
