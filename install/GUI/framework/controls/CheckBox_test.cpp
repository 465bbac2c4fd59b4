/*
 * Drives real check boxes on a frame with simulated mouse and keyboard input and compares the
 * events their parent receives with the expected id and value pairs. The fixture's panel records
 * each kEvtCheckboxCheck, and TakeChecks waits for the queue to empty, then hands over the record
 * and clears it. Tests that are not about the first event call TakeChecks once after making a box,
 * since each new box queues one.
 */
#include "framework/controls/CheckBox.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <utility>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// A check box's event: its id and value.
using Check = std::pair<int, int>;

class CheckBoxTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Check boxes", wxDefaultPosition, wxSize(400, 160));
        panel_ = new wxPanel(frame_);
        panel_->Bind(kEvtCheckboxCheck, [this](wxCommandEvent& event) {
            checks_.emplace_back(event.GetId(), event.GetInt());
        });
    }

    CheckBox* Add(int id, int y, const CStdStr& caption = "Keep the settings") {
        return new CheckBox(panel_, id, caption, wxPoint(10, y), wxSize(170, 24));
    }

    void ShowFrame() {
        frame_->Show();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // The events queued so far, once handled; forgotten then.
    std::vector<Check> TakeChecks() {
        guitest::RunUntil([] { return !wxTheApp->HasPendingEvents(); }, "the queued events");
        // The exchange leaves an empty record, so each call reports only what came since the last
        // one.
        return std::exchange(checks_, {});
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<Check> checks_;
};

// Only the exact text "true" checks a box: "TRUE", "1" and the empty text leave it unchecked. The
// ids run from 200 to 204, so the comparison also proves the order of the events.
TEST_F(CheckBoxTest, ANewBoxStartsAsTheRegistrySaysAndTellsItOnce) {
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"false", false}, {"", false}, {"TRUE", false}, {"1", false}};
    std::vector<Check> expected;
    int id = 200;
    for (const auto& [text, checked] : cases) {
        // The text must be in the registry before the box is made, because the constructor reads
        // it there.
        WindowRegistry::SetText(id, text);
        EXPECT_EQ(Add(id, 10)->GetValue(), checked) << text;
        expected.emplace_back(id++, checked ? 1 : 0);
    }
    EXPECT_EQ(TakeChecks(), expected);
}

TEST_F(CheckBoxTest, APressTogglesAtOnceAndTheReleaseQueuesNothing) {
    CheckBox* box = Add(200, 10);
    ShowFrame();
    TakeChecks();
    const wxPoint indicator = box->GetScreenPosition() + wxPoint(box->GetIndicatorSize() / 2, 10);
    const wxPoint caption = box->GetCaptionWindow().GetScreenRect().GetPosition() + wxPoint(30, 8);
    // The box is 24 pixels high, so a point 80 pixels below the caption lies outside it.
    const wxPoint off = caption + wxPoint(0, 80);
    wxUIActionSimulator input;

    // On the box and on the caption: one event each, at the press.
    input.MouseMove(indicator);
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return box->IsPressed(); }, "the press"));
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(box->HasFocus());
    EXPECT_EQ(TakeChecks(), (std::vector<Check>{{200, 1}}));
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return !box->IsPressed(); }, "the release"));
    input.MouseMove(caption);
    input.MouseClick();
    ASSERT_TRUE(guitest::RunUntil([&] { return !box->GetValue(); }, "the click on the caption"));
    EXPECT_EQ(TakeChecks(), (std::vector<Check>{{200, 0}}));

    // Down, off, up: changed at the press, nothing more. Down, off, back on, up: the same.
    for (const bool back : {false, true}) {
        // The presses fall on different points, since a quick second press on the same spot can
        // arrive as a double click, which the toolkit reports as another event than a left-button
        // press.
        input.MouseMove(caption + wxPoint(back ? 20 : 40, 0));
        input.MouseDown();
        ASSERT_TRUE(guitest::RunUntil([&] { return box->IsPressed(); }, "the press"));
        input.MouseMove(off);
        ASSERT_TRUE(guitest::RunUntil([&] { return !box->IsInside(); }, "the pointer off"));
        if (back) {
            input.MouseMove(caption);
            ASSERT_TRUE(guitest::RunUntil([&] { return box->IsInside(); }, "the pointer back"));
        }
        input.MouseUp();
        ASSERT_TRUE(guitest::RunUntil([&] { return !box->IsPressed(); }, "the release"));
        // The box is unchecked when the loop starts, so the first pass checks it and the second
        // unchecks it again, wherever the pointer is at the release.
        EXPECT_EQ(TakeChecks(), (std::vector<Check>{{200, back ? 0 : 1}})) << back;
    }
    EXPECT_FALSE(box->GetValue());
}

TEST_F(CheckBoxTest, TheSpaceBarTogglesAtItsPressAndAltPassesItOn) {
    CheckBox* box = Add(200, 10);
    ShowFrame();
    ASSERT_TRUE(guitest::FocusOn(*box));
    TakeChecks();
    wxUIActionSimulator input;
    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return box->GetValue(); }, "the space bar down"));
    EXPECT_EQ(TakeChecks(), (std::vector<Check>{{200, 1}}));
    input.KeyUp(WXK_SPACE);
    // The release leaves the value alone, so the test watches IsInside, which onKeyUp clears.
    ASSERT_TRUE(guitest::RunUntil([&] { return !box->IsInside(); }, "the space bar up"));
    EXPECT_TRUE(TakeChecks().empty());

    // A key that the box takes at its press makes no character; one it passes on does.
    bool altSeen = false;
    box->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) {
        altSeen = altSeen || event.AltDown();
        event.Skip();
    });
    // The character event proves that the key travelled on, so the unchanged value below is not
    // just a key still on its way.
    input.Char(WXK_SPACE, wxMOD_ALT);
    ASSERT_TRUE(guitest::RunUntil([&] { return altSeen; }, "Alt with space"));
    EXPECT_TRUE(box->GetValue());
    EXPECT_TRUE(TakeChecks().empty());
}

TEST_F(CheckBoxTest, SettingTheValueItHasQueuesNothing) {
    CheckBox* box = Add(200, 10);
    TakeChecks();
    // The box starts unchecked, so this repeats its value; of the two calls with true further
    // down, only the first is a change.
    box->SetValue(false);
    EXPECT_TRUE(TakeChecks().empty());
    box->SetValue(true);
    box->SetValue(true);
    EXPECT_EQ(TakeChecks(), (std::vector<Check>{{200, 1}}));
}

// Compares one picture of six boxes: plain, checked, with markup in its caption, disabled, checked
// and disabled, and held down.
TEST_F(CheckBoxTest, CheckBoxesInEachStateLookAsOnWindows) {
    panel_->SetBackgroundColour(wxColour(212, 208, 200));
    const char* const captions[] = {"Printer driver", "Port monitor", "Status <b>utility</b>",
                                    "Scanner",        "Fonts",        "Help files"};
    std::vector<CheckBox*> boxes;
    for (int i = 0; i < 6; ++i) {
        // The last box starts at 6 + 24 * 5 = 126 and ends at 150, inside the client height of 152
        // set below.
        boxes.push_back(Add(200 + i, 6 + 24 * i, captions[i]));
    }
    boxes[1]->SetValue(true);
    boxes[3]->Enable(false);
    boxes[4]->SetValue(true);
    boxes[4]->Enable(false);
    frame_->SetClientSize(190, 152);
    ShowFrame();
    ASSERT_TRUE(guitest::FocusOn(*boxes[2]));
    // The last one pressed, with the pointer on it.
    wxUIActionSimulator input;
    input.MouseMove(boxes[5]->GetScreenPosition() + wxPoint(5, 8));
    // The button stays down while the picture is compared, because the pressed look ends with the
    // release. The press also toggles this box, so it shows a tick.
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return boxes[5]->IsPressed(); }, "the press"));
    frame_->Update();
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "checkboxes"));
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return !boxes[5]->IsPressed(); }, "the release"));
}

}  // namespace
