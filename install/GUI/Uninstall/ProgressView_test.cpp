/*
 * Checks ProgressView against real windows by feeding it records directly, without a channel or a
 * listener thread. Gauge records run from a table of states before and after; status texts and
 * wrong names are tried on the same frame of windows. Message boxes are compared through the calls
 * that the platform layer records, answered either from a queue filled beforehand or by a key
 * press inside the box's modal loop.
 */
#include "Uninstall/ProgressView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Uninstall/testsupport/ProgressWindows.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "framework/base/SystemMessageBox.h"
#include "platform/MessageBox.h"

namespace {

using namespace uninstalltest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Engine's boxes: OK, the information icon, modal to the whole task.
constexpr uint32_t kEngineBoxFlags =
    platform::kMbOk | platform::kMbIconAsterisk | platform::kMbTaskModal;

// One call of Apply, its fields in the order of the arguments.
struct Record {
    int kind;
    const char* text;
    int value;
};

// The gauges as a test sets them before the records: range and position of each.
struct Gauges {
    int mainRange;
    int mainValue;
    int stepRange;
    int stepValue;
};

// The records are applied in order and the gauges compared once, after the last of them; the name
// tells which row failed.
struct RecordCase {
    const char* name;
    Gauges before;
    std::vector<Record> records;
    Gauges after;
};

// In "advance stops at the range" 98 + 10 is cut to 100 and 25 + 10 to 30, each gauge by its own
// range. In "a negative range is 0" the main position falls from 10 to 0 along with the range,
// while the step gauge keeps 30 and 25.
const RecordCase kRecordCases[] = {
    {"range", {50, 10, 30, 25}, {{0, "", 100}}, {100, 10, 30, 25}},
    {"a step starts at 0", {100, 10, 30, 25}, {{1, "", 40}}, {100, 10, 40, 0}},
    {"advance moves both", {100, 10, 40, 0}, {{2, "", 3}}, {100, 13, 40, 3}},
    {"step, then advance", {100, 0, 30, 25}, {{1, "", 40}, {2, "", 3}}, {100, 3, 40, 3}},
    {"advance stops at the range", {100, 98, 30, 25}, {{2, "", 10}}, {100, 100, 30, 30}},
    {"advance back stops at 0", {100, 2, 30, 1}, {{2, "", -5}}, {100, 0, 30, 0}},
    {"a negative range is 0", {100, 10, 30, 25}, {{0, "", -1}}, {0, 0, 30, 25}},
    {"other kinds change nothing",
     {100, 10, 30, 25},
     {{9, "x", 1}, {-1, "", 5}},
     {100, 10, 30, 25}},
};

class ProgressViewTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        // Written before the language is selected, because SelectLanguage is what loads the
        // message files.
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\de.nls",
                              "[Uninstall]\nRemoving=Die Software wird entfernt.\n"));
        InstallGuiApp::SelectLanguage("de", nullptr);
        // The boxes that no answer was queued for are shown on the screen.
        InstallMessageBoxPresenter();
        // A new view has empty names and would change nothing, so every test starts with the page
        // as its status window.
        view_.SetNames(kMainGauge, kStatusPage, kStepGauge);
    }

    // The range goes first: after a row that left the range at 0, a position of 10 would not fit
    // until the new range is set.
    static void Set(const ProgressWindows& windows, const Gauges& gauges) {
        windows.main->SetRange(gauges.mainRange);
        windows.main->SetValue(gauges.mainValue);
        windows.step->SetRange(gauges.stepRange);
        windows.step->SetValue(gauges.stepValue);
    }

    ProgressView view_;
};

TEST_F(ProgressViewTest, RecordsMoveTheGauges) {
    const ProgressWindows windows = ShowProgressFrame();
    for (const RecordCase& c : kRecordCases) {
        // All rows share one frame, so both gauges are set afresh and no row depends on the one
        // before.
        Set(windows, c.before);
        for (const Record& record : c.records) {
            view_.Apply(record.kind, record.text, record.value);
        }
        EXPECT_EQ(windows.main->GetRange(), c.after.mainRange) << c.name;
        EXPECT_EQ(windows.main->GetValue(), c.after.mainValue) << c.name;
        EXPECT_EQ(windows.step->GetRange(), c.after.stepRange) << c.name;
        EXPECT_EQ(windows.step->GetValue(), c.after.stepValue) << c.name;
    }
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
}

// The same record goes to a page and then to a text box, the two classes that Apply accepts. The
// first half also shows that the box stays empty while the page is named; the second, that text
// around the reference, " (2)", is kept.
TEST_F(ProgressViewTest, AStatusTextShowsInTheLanguageAsPageOrAsContents) {
    const ProgressWindows windows = ShowProgressFrame();
    view_.Apply(ProgressView::kStatus, "%Uninstall.Removing%", 0);
    EXPECT_THAT(windows.Page(), HasSubstr("Die Software wird entfernt."));
    EXPECT_EQ(windows.Box(), "");

    view_.SetNames(kMainGauge, kStatusBox, kStepGauge);
    view_.Apply(ProgressView::kStatus, "%Uninstall.Removing% (2)", 0);
    EXPECT_EQ(windows.Box(), "Die Software wird entfernt. (2)");
}

// In the first set each name finds a window, but of the wrong class, so the casts give null. In
// the second set two names are unknown and the last is empty, which Find answers without asking
// the registry.
TEST_F(ProgressViewTest, NamesThatFindNoWindowOfTheirKindChangeNothing) {
    const ProgressWindows windows = ShowProgressFrame();
    Set(windows, {100, 10, 30, 25});
    const wxString page = windows.page->GetPage();
    // A gauge's name for the text, the text's for the gauges, and names nobody bears.
    for (const auto& names : {std::vector<const char*>{kStatusPage, kMainGauge, kStatusBox},
                              std::vector<const char*>{"Nobody", "Nothing", ""}}) {
        view_.SetNames(names[0], names[1], names[2]);
        view_.Apply(ProgressView::kRange, "", 7);
        view_.Apply(ProgressView::kStep, "", 7);
        view_.Apply(ProgressView::kAdvance, "", 7);
        view_.Apply(ProgressView::kStatus, "text", 0);
    }
    EXPECT_EQ(windows.main->GetRange(), 100);
    EXPECT_EQ(windows.main->GetValue(), 10);
    EXPECT_EQ(windows.step->GetRange(), 30);
    EXPECT_EQ(windows.step->GetValue(), 25);
    EXPECT_EQ(windows.page->GetPage(), page);
    EXPECT_EQ(windows.Box(), "");
}

TEST_F(ProgressViewTest, AMessageIsABoxTitledByItsFirstLine) {
    // The answers are queued beforehand because Apply does not return until its box is closed.
    for (int i = 0; i < 3; ++i) {
        platform::QueueMessageBoxAnswer(platform::kIdOk);
    }
    view_.Apply(ProgressView::kMessage, "T\nM", -1);
    view_.Apply(ProgressView::kMessage, "Only a message", -1);
    // The split is at the first line feed alone: the title is "T", and the message keeps that line
    // feed and the two after it.
    view_.Apply(ProgressView::kMessage, "T\n\nM\nN", -1);
    EXPECT_THAT(platform::GetMessageBoxCalls(),
                ElementsAre(platform::MessageBoxCall{0, "\nM", "T", kEngineBoxFlags},
                            platform::MessageBoxCall{0, "Only a message", "", kEngineBoxFlags},
                            platform::MessageBoxCall{0, "\n\nM\nN", "T", kEngineBoxFlags}));
}

TEST_F(ProgressViewTest, BoxesAreShownOneAfterAnotherAndActionsWaitForThem) {
    bool ended = false;
    // This runs inside the first box's modal loop, the one moment when a second message can meet a
    // box that is still up.
    guitest::WhenReady([&](wxTopLevelWindow& box) {
        // A second message and an action while the first box is up: both wait for it.
        view_.Apply(ProgressView::kMessage, "Second", -1);
        view_.AfterBoxes([&] { ended = true; });
        EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
        EXPECT_TRUE(view_.IsShowingBoxes());
        EXPECT_FALSE(ended);
        // This answer is for the second box. The first is already on the screen and is closed by
        // the key press that follows.
        platform::QueueMessageBoxAnswer(platform::kIdOk);
        guitest::PressKey(WXK_RETURN);
    });
    // Returns once both boxes are closed and the waiting action has run, so the checks below need
    // no further event loop.
    view_.Apply(ProgressView::kMessage, "First", -1);
    EXPECT_THAT(platform::GetMessageBoxCalls(),
                ElementsAre(platform::MessageBoxCall{0, "First", "", kEngineBoxFlags},
                            platform::MessageBoxCall{0, "Second", "", kEngineBoxFlags}));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(view_.IsShowingBoxes());
    // Without a box up an action runs at once.
    bool now = false;
    view_.AfterBoxes([&] { now = true; });
    EXPECT_TRUE(now);
}

}  // namespace
