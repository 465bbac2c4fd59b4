/*
 * Exercises the focus handler on real controls: Enter in an edit box, Enter on a button, a click
 * that destroys the box, and focus events on their way to the parent. The fixture registers each
 * control before pushing a handler onto it, because the handler finds its control through the
 * registry by the event's id. Clicks are recorded at the panel and Enter keys at the box itself,
 * behind the handler, which shows whether an event was acted on, passed on, or both.
 */
#include "framework/controls/FocusHandler.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/ExtButton.h"
#include "framework/controls/WindowRegistry.h"

namespace {

class FocusHandlerTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Focus", wxDefaultPosition, wxSize(300, 120));
        panel_ = new wxPanel(frame_);
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        defaultData_.SetCaption("OK");
        defaultData_.SetDefault(true);
        plainData_.SetCaption("Back");
    }

    // Registers the control under the name and pushes a focus handler onto it, as the control
    // factory does.
    template <typename Control, typename... Args>
    Control* Make(const char* name, Args&&... args) {
        const int id = WindowRegistry::Register(name);
        auto* control = new Control(panel_, id, std::forward<Args>(args)...);
        WindowRegistry::SetWindow(id, control);
        // The pushed handler comes first in the control's chain, so it sees each event before
        // anything bound to the control itself.
        control->PushEventHandler(FocusHandler::Create());
        return control;
    }

    EditBox* MakeEditBox() {
        EditBox* box = Make<EditBox>("Name", "", wxPoint(10, 10), wxSize(120, 20), 0, "", 0);
        // Bound to the box, so it counts just the Enter keys that the focus handler passed on.
        box->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == WXK_RETURN) {
                ++entersInBox_;
            }
            event.Skip();
        });
        return box;
    }

    ExtButton* MakeButton(const char* name, ButtonData& data, int x) {
        return Make<ExtButton>(name, &data, wxPoint(x, 50), wxSize(80, 24),
                               ExtButton::kDefaultStyle);
    }

    // The ASSERT macros need a void function, and a failure leaves this helper alone, not the test
    // that called it.
    void ShowAndFocus(wxWindow& window) {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
        window.SetFocus();
        ASSERT_TRUE(guitest::RunUntil([&] { return window.HasFocus(); }, "the focus"));
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    ButtonData defaultData_;
    ButtonData plainData_;
    std::vector<int> clicks_;
    int entersInBox_ = 0;
};

TEST_F(FocusHandlerTest, EnterInAnEditBoxClicksTheActiveDefaultButtonAndReachesTheBox) {
    EditBox* box = MakeEditBox();
    ExtButton* ok = MakeButton("OK", defaultData_, 10);
    ShowAndFocus(*box);
    guitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
    EXPECT_EQ(clicks_, std::vector<int>{ok->GetId()});
    // The handler clicks the button first and then passes the same key event on, so the box, which
    // survived the click, gets Enter once.
    EXPECT_EQ(entersInBox_, 1);
    EXPECT_TRUE(ok->HasFocus());
}

TEST_F(FocusHandlerTest, WithoutAnEnabledDefaultButtonOnlyTheBoxGetsEnter) {
    EditBox* box = MakeEditBox();
    ExtButton* ok = MakeButton("OK", defaultData_, 10);
    // Neither a disabled default button nor, further down, a destroyed one may be clicked or take
    // the focus; Enter simply goes on to the box.
    ok->Disable();
    ShowAndFocus(*box);
    guitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return entersInBox_ == 1; }, "Enter in the box"));
    // None at all.
    ok->Destroy();
    guitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return entersInBox_ == 2; }, "Enter in the box"));
    EXPECT_TRUE(clicks_.empty());
    EXPECT_TRUE(box->HasFocus());
}

TEST_F(FocusHandlerTest, EnterOnAButtonIsTheButtonsOwn) {
    MakeButton("OK", defaultData_, 10);
    ExtButton* back = MakeButton("Back", plainData_, 100);
    ShowAndFocus(*back);
    guitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
    guitest::RunUntil([] { return true; }, "the rest");
    // The handler leaves Enter alone when its control is an ExtButton; otherwise the id of "OK",
    // the active default button, would turn up here too.
    EXPECT_EQ(clicks_, std::vector<int>{back->GetId()});
}

// Destroying the box takes the handler off its chain in the middle of ProcessEvent. The handler
// then finds its next handler gone or changed and returns true without passing Enter on, so the
// box's counter stays at 0.
TEST_F(FocusHandlerTest, AClickThatDestroysTheBoxEndsTheEnter) {
    EditBox* box = MakeEditBox();
    MakeButton("OK", defaultData_, 10);
    // Handlers bound later run first, so this one destroys the box before the fixture's recorder,
    // reached through Skip, notes the click. Setting box to null keeps a second click from
    // destroying it again and is also what the test waits for.
    panel_->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (box != nullptr) {
            box->Destroy();
            box = nullptr;
        }
        event.Skip();
    });
    ShowAndFocus(*box);
    guitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return box == nullptr; }, "the click"));
    EXPECT_EQ(entersInBox_, 0);
}

TEST_F(FocusHandlerTest, AFocusEventReachesTheParent) {
    EditBox* box = MakeEditBox();
    ExtButton* ok = MakeButton("OK", defaultData_, 10);
    std::vector<int> focused;
    // The toolkit does not propagate focus events to parents, so one that carries a child's id can
    // come here only through the child's handler.
    panel_->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
        focused.push_back(event.GetId());
        event.Skip();
    });
    ShowAndFocus(*ok);
    box->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return box->HasFocus(); }, "the focus"));
    guitest::RunUntil([] { return true; }, "the rest");
    ASSERT_FALSE(focused.empty());
    // The box took the focus last, so its id ends the list; the id of "OK" has to be somewhere
    // before it.
    EXPECT_EQ(focused.back(), box->GetId());
    EXPECT_NE(std::find(focused.begin(), focused.end(), ok->GetId()), focused.end());
}

TEST_F(FocusHandlerTest, AControlsFocusReachesItsParentOnceAndGoesNoFurther) {
    // The parent carries a focus handler of its own, as a page made by the factory does.
    panel_->PushEventHandler(FocusHandler::Create());
    EditBox* box = MakeEditBox();
    int atPanel = 0;
    int atFrame = 0;
    panel_->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
        // The panel may get focus events of its own; the id singles out the box's.
        atPanel += event.GetId() == box->GetId() ? 1 : 0;
        event.Skip();
    });
    frame_->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
        atFrame += event.GetId() == box->GetId() ? 1 : 0;
        event.Skip();
    });
    // A hand-made event moves no real focus, so the counts can be exact.
    wxFocusEvent focus(wxEVT_SET_FOCUS, box->GetId());
    // Sent to the head of the box's chain; calling ProcessEvent on the box itself would bypass the
    // pushed handler.
    box->GetEventHandler()->ProcessEvent(focus);
    EXPECT_EQ(atPanel, 1);
    EXPECT_EQ(atFrame, 0);
    // A plain wxPanel does not take the handler off in its destructor, and the toolkit requires it
    // gone before the window is destroyed.
    RemoveFocusHandlers(*panel_);
}

}  // namespace
