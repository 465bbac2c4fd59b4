/*
 * Drives real buttons in a frame with simulated pointer and key input and checks their flags,
 * captions, clicks and drawn pixels. A test builds its data and buttons through the fixture, shows
 * the frame where it needs input or focus, then acts and waits, since input takes effect only once
 * the event loop has handled it. Clicks are gathered by the panel that is the buttons' usual
 * parent. The frame tests instead paint on a bitmap in memory, which gives exact colours to
 * compare.
 */
#include "framework/controls/ExtButton.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/TextWindow.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// Holds a frame with one panel, the data of the buttons and the ids of the clicks that reached the
// panel.
class ExtButtonTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Buttons", wxDefaultPosition, wxSize(400, 120));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(wxColour(212, 208, 200));
        // The handler sits on the panel, where Click sends its event; the integer 1 is checked
        // with each click.
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            clicks_.push_back(event.GetId());
            EXPECT_EQ(event.GetInt(), 1);
        });
    }

    // Data kept for the life of the test, as the application keeps the templates' data.
    ButtonData& NewData(const CStdStr& caption) {
        // Held by pointer, so references handed out earlier stay valid when the vector grows.
        // Buttons keep a bare pointer to their data.
        data_.push_back(std::make_unique<ButtonData>());
        data_.back()->SetCaption(caption);
        return *data_.back();
    }

    ExtButton* Add(ControlData* data, int x, wxWindow* parent = nullptr) {
        // The id follows from the position: a button at x = 10 has the id 210, one at 150 the id
        // 350. Two buttons at the same x on different panels share an id.
        return new ExtButton(parent != nullptr ? parent : panel_, 200 + x, data, wxPoint(x, 10),
                             wxSize(80, 24), ExtButton::kDefaultStyle);
    }

    void ShowFrame() {
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    static void FocusOn(wxWindow& window) {
        window.SetFocus();
        // The focus may arrive only after events have been handled, so the call waits for it.
        ASSERT_TRUE(guitest::RunUntil([&] { return window.HasFocus(); }, "the focus"));
    }

    // What the caption window shows, once the pending paints are done.
    static std::string CaptionText(ExtButton& button) {
        // Paint is what puts the caption of the current state into the caption window; without
        // Update the text could be that of an earlier state.
        button.Update();
        return button.GetCaptionWindow().ToText().utf8_string();
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    // In the order of the clicks, so comparing the whole vector also catches a click too many.
    std::vector<int> clicks_;
    std::vector<std::unique_ptr<ButtonData>> data_;
};

// Covers both ends of a press dragged off the button: released there it does nothing, brought back
// first it clicks once.
TEST_F(ExtButtonTest, AClickIsAPressReleasedOverTheButton) {
    ExtButton* button = Add(&NewData("Next"), 10);
    ShowFrame();
    // The middle of the 80x24 button, which lies on the caption, so the press also goes through
    // the redirect handler.
    const wxPoint centre = button->GetScreenRect().GetPosition() + wxPoint(40, 12);
    // 72 pixels below the top of a button 24 high.
    const wxPoint off = centre + wxPoint(0, 60);
    wxUIActionSimulator input;

    // Down on the caption, off, up: no click.
    input.MouseMove(centre);
    input.MouseDown();
    ASSERT_TRUE(
        guitest::RunUntil([&] { return button->IsPressed() && button->IsInside(); }, "the press"));
    // onLeftDown takes the focus before it marks the button as pressed.
    EXPECT_TRUE(button->HasFocus());
    input.MouseMove(off);
    ASSERT_TRUE(guitest::RunUntil([&] { return !button->IsInside(); }, "the pointer off"));
    input.MouseUp();
    // A click that must not come cannot be waited for. Once the release has been handled, an empty
    // list is proof enough.
    ASSERT_TRUE(guitest::RunUntil([&] { return !button->IsPressed(); }, "the release"));
    EXPECT_TRUE(clicks_.empty());

    // Down, off, back on, up: one click. (Not where the first press was, which would make the
    // toolkit take the two presses for a double click.)
    input.MouseMove(centre + wxPoint(20, 0));
    input.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return button->IsPressed(); }, "the press"));
    input.MouseMove(off);
    ASSERT_TRUE(guitest::RunUntil([&] { return !button->IsInside(); }, "the pointer off"));
    input.MouseMove(centre + wxPoint(20, 0));
    ASSERT_TRUE(guitest::RunUntil([&] { return button->IsInside(); }, "the pointer back"));
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
    // 210 is 200 plus the button's x of 10.
    EXPECT_EQ(clicks_, std::vector<int>{210});
}

TEST_F(ExtButtonTest, SpaceClicksOnReleaseEnterAtOnceAndAltNeither) {
    ExtButton* button = Add(&NewData("Next"), 10);
    ShowFrame();
    FocusOn(*button);
    wxUIActionSimulator input;

    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return button->IsPressed(); }, "the space bar down"));
    // The key-down has been handled by now, so a click made on the press would show here.
    EXPECT_TRUE(clicks_.empty());
    input.KeyUp(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return clicks_.size() == 1; }, "the click"));
    EXPECT_FALSE(button->IsPressed());

    // The second click is awaited before the key is let go, which shows that Enter acts on the
    // key-down.
    input.KeyDown(WXK_RETURN);
    ASSERT_TRUE(guitest::RunUntil([&] { return clicks_.size() == 2; }, "the click"));
    input.KeyUp(WXK_RETURN);

    // Tells that a key-up with Alt has arrived, as there is no click to wait for.
    bool altSeen = false;
    const auto seen = [&](wxKeyEvent& event) {
        altSeen = altSeen || event.AltDown();
        event.Skip();
    };
    // Handlers bound later run first, so this one sees the key before the button's own does, and
    // Skip hands it on.
    button->Bind(wxEVT_KEY_UP, seen);
    input.Char(WXK_RETURN, wxMOD_ALT);
    input.Char(WXK_SPACE, wxMOD_ALT);
    ASSERT_TRUE(guitest::RunUntil([&] { return altSeen; }, "the keys with Alt"));
    guitest::RunUntil([] { return true; }, "the rest");
    EXPECT_EQ(clicks_.size(), 2u);
    EXPECT_FALSE(button->IsPressed());
    // The lambda refers to a local variable while the button outlives this scope, so it has to be
    // unbound. Unbind needs the same object that was bound.
    button->Unbind(wxEVT_KEY_UP, seen);
}

// The two captions differ, so the text alone tells which state was painted.
TEST_F(ExtButtonTest, MouseOverFocusTakesTheFocusAndShowsTheNormalCaptionOnceOnLeave) {
    auto* other = Add(&NewData("Back"), 10);
    ButtonData& data = NewData("Normal");
    data.SetMouseOverFocus(true);
    data.SetCaption(ButtonData::kSelected, "Selected");
    ExtButton* button = Add(&data, 150);
    ShowFrame();
    // Puts the focus on another button, so that the one under test starts without it and has to
    // take it from the pointer.
    FocusOn(*other);
    EXPECT_EQ(CaptionText(*button), "Normal");

    wxUIActionSimulator input;
    // Onto the button's frame, beside its caption.
    input.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(2, 2));
    ASSERT_TRUE(guitest::RunUntil([&] { return button->HasFocus(); }, "the focus"));
    EXPECT_TRUE(guitest::RunUntil([&] { return CaptionText(*button) == "Selected"; }, "state 1"));

    // Moves 60 pixels down, past the bottom edge at 24, which leads to onLeave and its reset.
    input.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(2, 60));
    EXPECT_TRUE(guitest::RunUntil([&] { return CaptionText(*button) == "Normal"; }, "state 0"));
    // Leaving changes the caption but does not give the focus away.
    EXPECT_TRUE(button->HasFocus());
    // Paints alone keep it so; the pointer coming back shows the focus again.
    button->Refresh(false);
    // CaptionText runs the pending paint, so this proves that a paint does not end the leave
    // reset.
    EXPECT_EQ(CaptionText(*button), "Normal");
    // Coming back runs onEnter, which ends the reset even though the button has had the focus all
    // along.
    input.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(2, 3));
    EXPECT_TRUE(guitest::RunUntil([&] { return CaptionText(*button) == "Selected"; }, "state 1"));
}

// The selected caption is set to empty and the disabled one to a text, so both the fallback and a
// caption of its own are seen.
TEST_F(ExtButtonTest, AnEmptyStateCaptionShowsThePlainOne) {
    ButtonData& data = NewData("Plain");
    data.SetCaption(ButtonData::kSelected, "");
    data.SetCaption(ButtonData::kDisabled, "Off");
    ExtButton* button = Add(&data, 10);
    ShowFrame();
    FocusOn(*button);
    EXPECT_TRUE(guitest::RunUntil([&] { return CaptionText(*button) == "Plain"; }, "state 1"));
    // Paint looks at the enabled state before the focus, so the caption becomes that of the
    // disabled state whether or not the focus stays.
    button->Disable();
    // Enable passes the state on to the caption window.
    EXPECT_FALSE(button->GetCaptionWindow().IsEnabled());
    EXPECT_TRUE(guitest::RunUntil([&] { return CaptionText(*button) == "Off"; }, "state 4"));
    // The disabled caption is grey.
    EXPECT_NE(button->GetCaptionWindow().GetPage().Find("text=\"#808080\""), wxNOT_FOUND);
}

// The colours of the frame, each of its own.
const wxColour kFace(200, 200, 200);
const wxColour kFocus(0, 160, 0);
const wxColour kShadow(0, 0, 255);
const wxColour kOutline(255, 0, 0);

// Adds a button with four known colours and a second one that holds the focus, so that button_
// starts plain and raised.
class ExtButtonFrameTest : public ExtButtonTest {
  protected:
    void SetUp() override {
        ExtButtonTest::SetUp();
        ButtonData& data = NewData("Next");
        data.SetColour(ButtonData::kFaceColour, kFace);
        data.SetColour(ButtonData::kFocusColour, kFocus);
        data.SetColour(ButtonData::kShadowColour, kShadow);
        data.SetColour(ButtonData::kOutlineColour, kOutline);
        button_ = Add(&data, 10);
        elsewhere_ = Add(&NewData("Back"), 150);
        ShowFrame();
        // Without this, button_ might have the focus from the start and show the dotted rectangle.
        FocusOn(*elsewhere_);
    }

    // The face drawn on an 80x24 memory DC, without anti-aliasing.
    wxImage Face() const {
        // Paint takes its measures from the button's window, not from the DC, so the bitmap has to
        // be as large as the button.
        wxBitmap bitmap(80, 24);
        {
            // The DC must be gone before the bitmap is read, hence the inner block.
            wxMemoryDC dc(bitmap);
            // Smoothed lines would blend neighbouring colours and break the exact comparisons.
            dc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_NONE);
            // White is none of the four colours, so a pixel that Paint leaves out fails its check.
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // Painting also sets the text and the place of the real caption window, which the
            // pressed test relies on.
            button_->Paint(dc);
        }
        return bitmap.ConvertToImage();
    }

    struct Pixel {
        int x;
        int y;
        // A reference, so the colour must outlive the list; the tables use the constants above.
        const wxColour& colour;
    };

    // Checks the middle pixel of each line of the table.
    static void ExpectPixels(const wxImage& face, std::initializer_list<Pixel> pixels,
                             const char* what) {
        for (const Pixel& pixel : pixels) {
            const wxColour drawn(face.GetRed(pixel.x, pixel.y), face.GetGreen(pixel.x, pixel.y),
                                 face.GetBlue(pixel.x, pixel.y));
            EXPECT_EQ(drawn, pixel.colour) << what << " at " << pixel.x << "," << pixel.y;
        }
    }

    // How many pixels of the row, from x to x + count, have the colour.
    static int CountOnRow(const wxImage& face, int y, int x, int count, const wxColour& colour) {
        int found = 0;
        for (int i = x; i < x + count; ++i) {
            // The comparison counts as 1 or 0.
            found += wxColour(face.GetRed(i, y), face.GetGreen(i, y), face.GetBlue(i, y)) == colour;
        }
        return found;
    }

    ExtButton* button_ = nullptr;
    ExtButton* elsewhere_ = nullptr;
};

TEST_F(ExtButtonFrameTest, TheRaisedFrame) {
    const wxImage face = Face();
    // In an 80x24 face the outline is at the top and left edges, the shadow on row 22 and column
    // 78, and the focus colour on row 23 and column 79.
    ExpectPixels(face,
                 {{40, 0, kOutline},
                  {0, 12, kOutline},
                  {40, 22, kShadow},
                  {78, 12, kShadow},
                  {40, 23, kFocus},
                  {79, 12, kFocus},
                  {40, 12, kFace},
                  {3, 12, kFace}},
                 "raised");
    // Row 3, from x 3 to 75, is the top side of the dotted rectangle, which must be absent without
    // the focus.
    EXPECT_EQ(CountOnRow(face, 3, 3, 73, kFocus), 0);
}

TEST_F(ExtButtonFrameTest, TheDefaultFrameWithAndWithoutTheFocus) {
    button_->SetHighlight(true);
    // Paint draws the same frame for a highlighted and for a focused button; the second round
    // keeps the highlight and adds the focus, so the dots are the one difference.
    for (const bool focused : {false, true}) {
        if (focused) {
            FocusOn(*button_);
        }
        const wxImage face = Face();
        ExpectPixels(face,
                     {{40, 0, kFocus},
                      {0, 12, kFocus},
                      {40, 23, kFocus},
                      {79, 12, kFocus},
                      {40, 1, kOutline},
                      {1, 12, kOutline},
                      {40, 21, kShadow},
                      {77, 12, kShadow},
                      {40, 22, kFocus},
                      {78, 12, kFocus},
                      {40, 12, kFace}},
                     focused ? "focused" : "highlighted");
        // The dotted focus rectangle (3, 3, 73, 17): part of each side, only with the focus.
        const int dots = CountOnRow(face, 3, 5, 69, kFocus);
        if (focused) {
            // More than 10 but fewer than 69 of the 69 pixels means a broken line, without tying
            // the test to one dot pattern. Row 19 is the bottom side: 3 + 17 - 1.
            EXPECT_GT(dots, 10);
            EXPECT_LT(dots, 69);
            EXPECT_GT(CountOnRow(face, 19, 5, 69, kFocus), 10);
        } else {
            EXPECT_EQ(dots, 0);
        }
    }
}

TEST_F(ExtButtonFrameTest, ThePressedFrame) {
    // The key goes to the focused window, and the dots checked at the end need the focus too.
    FocusOn(*button_);
    wxUIActionSimulator input;
    // The space bar sets both pressed_ and inside_, so the pressed look can be held without the
    // pointer.
    input.KeyDown(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return button_->IsPressed(); }, "the press"));
    const wxImage face = Face();
    // The caption moves one pixel down and right.
    EXPECT_EQ(button_->GetCaptionWindow().GetPosition(), wxPoint(5, 5));
    // The image was taken while the key was down, so the checks that follow are not touched by the
    // release.
    input.KeyUp(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
    ExpectPixels(face,
                 {{40, 0, kFocus},
                  {0, 12, kFocus},
                  {40, 23, kFocus},
                  {79, 12, kFocus},
                  {40, 1, kShadow},
                  {1, 12, kShadow},
                  {40, 22, kShadow},
                  {78, 12, kShadow},
                  {40, 12, kFace}},
                 "pressed");
    // The dotted rectangle stays at (3, 3) when pressed; only the caption moves.
    EXPECT_GT(CountOnRow(face, 3, 5, 69, kFocus), 10);
}

// Runs Show through three cases: the highlight passed on, taken back, and left alone because of
// the focus.
TEST_F(ExtButtonTest, ShowingTheFirstDefaultButtonMovesTheHighlight) {
    ButtonData& data = NewData("OK");
    data.SetDefault(true);
    ExtButton* hidden = Add(&data, 10);  // first in the list
    // Shares its data with the button before it; the order of construction decides which of the
    // two is active.
    ExtButton* shown = Add(&data, 100);
    ExtButton* plain = Add(&NewData("Back"), 190);
    auto* otherPanel = new wxPanel(frame_, wxID_ANY, wxPoint(0, 60), wxSize(400, 50));
    ExtButton* otherWindows = Add(&NewData("Help"), 10, otherPanel);
    ShowFrame();
    // This button has another parent, so its focus does not stop the highlight from moving between
    // the buttons of the first panel.
    FocusOn(*otherWindows);

    // Hiding the active default button moves the highlight to the next.
    hidden->Hide();
    // Hiding ran Show(false), which found hidden active before the change and shown after it.
    EXPECT_EQ(WindowRegistry::FindActiveButton(), shown);
    EXPECT_TRUE(shown->IsHighlighted());
    EXPECT_FALSE(hidden->IsHighlighted());

    // Showing it again moves the highlight back, the focus being on a button of another window.
    hidden->Show();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), hidden);
    EXPECT_TRUE(hidden->IsHighlighted());
    EXPECT_FALSE(shown->IsHighlighted());

    // With the focus on another button of its window, that button stands for the default.
    hidden->Hide();
    // plain has the same parent as hidden, so the next Show returns before it touches the
    // highlight.
    FocusOn(*plain);
    hidden->Show();
    EXPECT_FALSE(hidden->IsHighlighted());
    // It was highlighted when hidden was hidden, and nothing has taken that away since.
    EXPECT_TRUE(shown->IsHighlighted());
}

// The frame is not shown here: a button is listed from its constructor on, not from its first
// appearance.
TEST_F(ExtButtonTest, ADefaultButtonLeavesTheListWhenDestroyed) {
    ButtonData& data = NewData("OK");
    data.SetDefault(true);
    ExtButton* first = Add(&data, 10);
    ExtButton* second = Add(&data, 100);
    EXPECT_EQ(WindowRegistry::FindActiveButton(), first);
    // A child window is deleted at once by Destroy, so the destructor has taken the button off the
    // list by the next line.
    first->Destroy();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), second);
    second->Destroy();
    EXPECT_EQ(WindowRegistry::FindActiveButton(), nullptr);
}

// A kind of button of its own, as the browse buttons are.
class DerivedButton : public ExtButton {
  public:
    using ExtButton::ExtButton;
};

TEST_F(ExtButtonTest, TheToolkitKnowsItAndItsSubclassesAsExtButton) {
    // The subclass declares no class information of its own and so reports that of ExtButton. It
    // gets null data, which also runs the constructor with the default data.
    ExtButton* button = Add(&NewData("Next"), 10);
    auto* derived = new DerivedButton(panel_, 300, nullptr, wxPoint(100, 10), wxSize(80, 24),
                                      ExtButton::kDefaultStyle);
    for (const wxWindow* window :
         {static_cast<wxWindow*>(button), static_cast<wxWindow*>(derived)}) {
        EXPECT_EQ(window->GetClassInfo()->GetClassName(), wxString("ExtButton"));
        // The name comes from the class macro and differs from the C++ base, wxControl.
        EXPECT_EQ(window->GetClassInfo()->GetBaseClassName1(), wxString("wxWindow"));
        EXPECT_TRUE(window->IsKindOf(wxCLASSINFO(ExtButton)));
    }
    EXPECT_EQ(button->GetName(), "control");
}

TEST_F(ExtButtonTest, PicturesAreWindowsBitmapsAndAMissingOneIsLogged) {
    // 70x14 is the size of the caption window in an 80x24 button, ten pixels less each way.
    wxImage picture(70, 14);
    picture.SetRGB(wxRect(0, 0, 70, 14), 0, 255, 0);
    ASSERT_TRUE(MakeDirs("C:\\Config\\Image"));
    ASSERT_TRUE(
        picture.SaveFile(HostPath("C:\\Config\\Image\\up.bmp").string(), wxBITMAP_TYPE_BMP));
    ButtonData& data = NewData("Next");
    // The file was saved as up.bmp and is asked for in capitals, so the path has to be matched
    // without regard to case.
    data.SetImage(ButtonData::kUpImage, "C:\\Config\\Image\\UP.BMP");
    data.SetImage(ButtonData::kFocusImage, "C:\\Config\\Image\\missing.bmp");
    ExtButton* button = Add(&data, 10);
    // Pictures are loaded in the constructor, so the line is there before the frame is shown. A
    // single line also means that the up picture was found.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"ExtButton::ExtButton: cannot load the image "
                                                   "C:\\Config\\Image\\missing.bmp"});
    ShowFrame();
    // The focus picture is missing, so the focused button shows the up picture.
    FocusOn(*button);
    EXPECT_TRUE(guitest::RunUntil(
        [&] {
            button->Update();
            return button->GetCaptionWindow().GetBackgroundBitmap().IsOk();
        },
        "the picture"));
    // The width identifies the up picture, since the missing one left no bitmap behind.
    EXPECT_EQ(button->GetCaptionWindow().GetBackgroundBitmap().GetWidth(), 70);
}

// Puts four looks side by side in one frame and compares them with a picture.
TEST_F(ExtButtonTest, NormalDefaultPressedAndDisabledButtonsLookAsOnWindows) {
    ButtonData& ok = NewData("<center>OK</center>");
    ok.SetDefault(true);
    ExtButton* normal = Add(&NewData("<center>&lt; Back</center>"), 10);
    ExtButton* highlighted = Add(&ok, 100);
    ExtButton* pressed = Add(&NewData("<center>Next &gt;</center>"), 190);
    ExtButton* disabled = Add(&NewData("<center>Cancel</center>"), 280);
    disabled->Disable();
    // Set by hand, as nothing here calls Show on the button, which is what moves the highlight.
    highlighted->SetHighlight(true);
    // The last button ends at 280 + 80 = 360 and the row at 10 + 24 = 34, so this leaves a margin
    // of 10 at the right and bottom.
    frame_->SetClientSize(370, 44);
    ShowFrame();
    (void)normal;
    wxUIActionSimulator input;
    input.MouseMove(pressed->GetScreenRect().GetPosition() + wxPoint(40, 12));
    // The mouse stays down until after the comparison, because the release would raise the button
    // again.
    input.MouseDown();
    // The paint of the pressed button moves its caption, which then paints at its new place.
    // The toolkit places the moved caption at its next layout, so the wait is for the caption's
    // place on the screen, not for the position the window keeps.
    ASSERT_TRUE(guitest::RunUntil(
        [&] {
            frame_->Update();
            return pressed->GetCaptionWindow().GetScreenPosition() ==
                   pressed->GetScreenPosition() + wxPoint(5, 5);
        },
        "the pressed caption"));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "buttons"));
    input.MouseUp();
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
}

}  // namespace
