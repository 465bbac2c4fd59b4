/*
 * Drives radio buttons on a panel, by SetValue and by simulated mouse and keyboard input, and
 * checks their values, registry texts, queued events and drawn look. The fixture's panel records
 * the kEvtRadioSelect events that reach it, so a selection can be seen both in a button's value
 * and in the recorded list. Simulated input arrives through the event loop: those tests show the
 * frame first and then wait for the button to reach a state before they check it or send the next
 * input.
 */
#include "framework/controls/RadioButton.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <utility>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// A radio button's event: its id and value.
using Selection = std::pair<int, int>;

// The buttons a test adds become children of the one panel, so the order of the Add calls is the
// sibling order that makes up the groups.
class RadioButtonTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ =
            new wxFrame(nullptr, wxID_ANY, "Radio buttons", wxDefaultPosition, wxSize(400, 200));
        panel_ = new wxPanel(frame_);
        // Bound before any button exists, so an event queued while a button is created would be
        // recorded too; the first test counts on that when it expects an empty list.
        panel_->Bind(kEvtRadioSelect, [this](wxCommandEvent& event) {
            selections_.emplace_back(event.GetId(), event.GetInt());
        });
    }

    // Button n at row n, with id 120 + n.
    RadioButton* Add(int n, long style = 0, const CStdStr& caption = "Printer") {
        // Rows are 26 pixels apart and buttons 24 high, so neighbours never overlap: button 2
        // covers y 62 to 86 and button 3 starts at 88.
        return new RadioButton(panel_, 120 + n, caption, wxPoint(10, 10 + 26 * n), wxSize(170, 24),
                               style);
    }

    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // The events queued so far, once handled; forgotten then.
    std::vector<Selection> TakeSelections() {
        // A button queues its event on the parent instead of calling it, so the list fills only
        // once the event loop has run. Without this wait a check for an empty list could pass
        // before an unwanted event arrives.
        guitest::RunUntil([] { return !wxTheApp->HasPendingEvents(); }, "the queued events");
        return std::exchange(selections_, {});
    }

    static std::vector<bool> Values(std::initializer_list<const RadioButton*> buttons) {
        std::vector<bool> values;
        for (const RadioButton* button : buttons) {
            values.push_back(button->GetValue());
        }
        return values;
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    std::vector<Selection> selections_;
};

TEST_F(RadioButtonTest, AGroupStartsAtItsFirstButtonWhichStartsSelected) {
    RadioButton* first = Add(0, RadioButton::kGroupStyle);
    RadioButton* second = Add(1);
    RadioButton* third = Add(2);
    // Another group, its group bit among other style bits.
    RadioButton* fourth = Add(3, RadioButton::kGroupStyle | wxWANTS_CHARS | wxTAB_TRAVERSAL);
    RadioButton* fifth = Add(4);
    EXPECT_EQ(Values({first, second, third, fourth, fifth}),
              (std::vector<bool>{true, false, false, true, false}));
    // Ids are 120 plus the row: 120 and 123 start a group, 121 follows in the first one.
    EXPECT_EQ(WindowRegistry::GetText(120), "true");
    EXPECT_EQ(WindowRegistry::GetText(121), "false");
    EXPECT_EQ(WindowRegistry::GetText(123), "true");
    EXPECT_TRUE(TakeSelections().empty());

    // Selecting one clears the others of its group only; SetValue queues nothing.
    third->SetValue(true);
    // Row 0 is cleared by the selection in row 2, while row 3 keeps its value because it starts
    // the next group.
    EXPECT_EQ(Values({first, second, third, fourth, fifth}),
              (std::vector<bool>{false, false, true, true, false}));
    // Row 4 has no group bit, so the clearing has to go back to row 3 and stop there: row 2 stays
    // selected.
    fifth->SetValue(true);
    EXPECT_EQ(Values({first, second, third, fourth, fifth}),
              (std::vector<bool>{false, false, true, false, true}));
    first->SetValue(true);
    EXPECT_EQ(Values({first, second, third, fourth, fifth}),
              (std::vector<bool>{true, false, false, false, true}));
    EXPECT_TRUE(TakeSelections().empty());
}

TEST_F(RadioButtonTest, AnotherKindOfWindowEndsAGroup) {
    RadioButton* first = Add(0, RadioButton::kGroupStyle);
    // Created between the two buttons, the text stands between them among the panel's children.
    // That order ends the run, not the place where the text is shown.
    new wxStaticText(panel_, wxID_ANY, "Or", wxPoint(200, 10));
    RadioButton* second = Add(1);
    // The first selection looks backwards from the later button, the next one forwards from the
    // earlier button; neither may reach across the text.
    second->SetValue(true);
    EXPECT_TRUE(first->GetValue());
    first->SetValue(true);
    EXPECT_TRUE(second->GetValue());
}

TEST_F(RadioButtonTest, AClickSelectsAtTheReleaseOverTheButton) {
    RadioButton* first = Add(0, RadioButton::kGroupStyle);
    Add(1);
    RadioButton* third = Add(2);
    ShowFrame();
    // A point in the caption window, in the screen coordinates that the simulator takes, so this
    // press tests the caption and not the circle.
    const wxPoint caption =
        third->GetCaptionWindow().GetScreenRect().GetPosition() + wxPoint(30, 8);
    wxUIActionSimulator input;

    // Down, off, up: nothing.
    input.MouseMove(caption);
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return third->IsPressed(); }, "the press"));
    EXPECT_FALSE(third->GetValue());
    // The button is 24 pixels high, so 100 pixels down is off it wherever the caption lies inside.
    input.MouseMove(caption + wxPoint(0, 100));
    ASSERT_TRUE(guitest::RunUntil([&] { return !third->IsInside(); }, "the pointer off"));
    input.MouseUp();
    // The release has to reach the button even with the pointer elsewhere, or it would stay
    // pressed; it ends the press without a selection.
    ASSERT_TRUE(guitest::RunUntil([&] { return !third->IsPressed(); }, "the release"));
    EXPECT_FALSE(third->GetValue());
    EXPECT_TRUE(TakeSelections().empty());

    // A click on the button: selected at the release, with the focus, and told once.
    input.MouseMove(third->GetScreenPosition() + wxPoint(6, 10));
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return third->IsPressed(); }, "the press"));
    EXPECT_FALSE(third->GetValue());
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return third->GetValue(); }, "the selection"));
    EXPECT_FALSE(first->GetValue());
    EXPECT_TRUE(third->HasFocus());
    // One entry for id 122, row 2: clearing the first button queues no event of its own.
    EXPECT_EQ(TakeSelections(), (std::vector<Selection>{{122, 1}}));
}

TEST_F(RadioButtonTest, TheSpaceBarSelectsAtItsReleaseAndEnterAltAndTabPassOn) {
    RadioButton* first = Add(0, RadioButton::kGroupStyle);
    RadioButton* second = Add(1);
    ShowFrame();
    // Key events go to the window with the focus, so it has to be on the button before any key is
    // sent.
    ASSERT_TRUE(guitest::FocusOn(*second));
    wxUIActionSimulator input;
    // Down and up are sent apart so that the state between them, pressed but not yet selected, can
    // be checked.
    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return second->IsPressed(); }, "the space bar down"));
    EXPECT_FALSE(second->GetValue());
    input.KeyUp(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return second->GetValue(); }, "the selection"));
    EXPECT_FALSE(first->GetValue());
    EXPECT_EQ(TakeSelections(), (std::vector<Selection>{{121, 1}}));

    // A key that the button takes at its press makes no character; one it passes on does.
    std::vector<int> characters;
    // Skip lets the character travel on, so that listening here does not change how it is handled.
    second->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) {
        characters.push_back(event.GetKeyCode());
        event.Skip();
    });
    input.Char('x');
    input.Char(WXK_RETURN);
    input.Char(WXK_SPACE, wxMOD_ALT);
    // The 'x' is sent first, so if it made a character it would stand at the front of the list and
    // fail the comparison below.
    ASSERT_TRUE(guitest::RunUntil([&] { return characters.size() == 2; }, "Enter, Alt"));
    EXPECT_EQ(characters, (std::vector<int>{WXK_RETURN, WXK_SPACE}));
    guitest::PressKey(WXK_TAB);
    ASSERT_TRUE(guitest::RunUntil([&] { return !second->HasFocus(); }, "the focus to move on"));
    // The button is already selected, so a space with Alt wrongly taken as a selection would show
    // only as an event here.
    EXPECT_TRUE(TakeSelections().empty());
}

TEST_F(RadioButtonTest, ARadioGroupInEachStateLooksAsOnWindows) {
    panel_->SetBackgroundColour(wxColour(212, 208, 200));
    RadioButton* selected = Add(0, RadioButton::kGroupStyle, "Local printer");
    RadioButton* focused = Add(1, 0, "Network printer");
    RadioButton* pressed = Add(2, 0, "Printer <b>share</b>");
    // The group bit makes this button start selected and keeps it apart from the first group,
    // whose own selection stays in the picture.
    RadioButton* disabledSelected = Add(3, RadioButton::kGroupStyle, "All users");
    RadioButton* disabled = Add(4, 0, "This user");
    disabledSelected->Enable(false);
    disabled->Enable(false);
    (void)selected;
    frame_->SetClientSize(190, 140);
    ShowFrame();
    ASSERT_TRUE(guitest::FocusOn(*focused));
    wxUIActionSimulator input;
    input.MouseMove(pressed->GetScreenPosition() + wxPoint(6, 10));
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return pressed->IsPressed(); }, "the press"));
    // Paints what is still waiting to be repainted, so that the pressed look is on the screen when
    // it is compared.
    frame_->Update();
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "radiobuttons"));
    // The press ends off the button, which leaves the simulated mouse button up and selects
    // nothing.
    input.MouseMove(pressed->GetScreenPosition() + wxPoint(6, 100));
    ASSERT_TRUE(guitest::RunUntil([&] { return !pressed->IsInside(); }, "the pointer off"));
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return !pressed->IsPressed(); }, "the release"));
}

}  // namespace
