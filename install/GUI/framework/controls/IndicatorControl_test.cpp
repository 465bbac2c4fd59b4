/*
 * Tests what check boxes and radio buttons share and how each kind looks. The first fixture runs
 * its tests once per kind, made through a table of factory functions, and checks caption place,
 * class names and caption text. The second puts a control into a given state with real focus and
 * mouse input, paints it into an image and samples single pixels or counts colours in a rectangle.
 * A palette set before any control is made gives the system colours known values, and the pixel
 * positions are worked out from the measured indicator size, since that depends on the font.
 */
#include "framework/controls/IndicatorControl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/base/testsupport/Painting.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/RadioButton.h"
#include "framework/controls/TextWindow.h"

namespace {

using guitest::PixelOf;

// A kind of control with an indicator, as the factory makes it.
struct IndicatorKind {
    // The name in the toolkit's class info; it also becomes the suffix of the test's name, for
    // which GoogleTest takes letters, digits and underscores.
    const char* className;
    const char* name;
    std::function<IndicatorControl*(wxWindow* parent, const CStdStr& caption)> make;
};

// Both kinds get the same size, 170x24, on which the caption rectangle expected below is based.
const IndicatorKind kIndicatorKinds[] = {
    {"CheckBox", "check",
     [](wxWindow* parent, const CStdStr& caption) {
         return new CheckBox(parent, 200, caption, wxPoint(10, 10), wxSize(170, 24));
     }},
    {"RadioButton", "radioButton",
     [](wxWindow* parent, const CStdStr& caption) {
         return new RadioButton(parent, 200, caption, wxPoint(10, 10), wxSize(170, 24));
     }},
};

// SetUp leaves the frame hidden, as places and names can be read without it; the test that needs
// painting shows it itself.
class IndicatorControlTest : public guitest::GuiTest,
                             public ::testing::WithParamInterface<IndicatorKind> {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        guitest::UseTestPalette();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Indicators", wxDefaultPosition, wxSize(300, 100));
        panel_ = new wxPanel(frame_);
    }

    IndicatorControl* Make(const CStdStr& caption = "Keep the settings") {
        return GetParam().make(panel_, caption);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_P(IndicatorControlTest, TheCaptionStandsBesideTheIndicatorAndLeftOfItRightToLeft) {
    for (const char* language : {"en", "he"}) {
        // The language has to be current before the control is made, because the constructor reads
        // the direction once.
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + language + ".nls", language);
        IndicatorControl* control = Make();
        const int m = control->GetIndicatorSize();
        // Right to left the caption begins at M - 8, which must stay inside the control.
        EXPECT_GT(m, 8);
        const wxRect caption = control->GetCaptionWindow().GetRect();
        // With M = 13 the caption stands at x 19, or at x 5 right to left, and is 147x21 in both
        // cases.
        const int x = std::string(language) == "he" ? m - 8 : m + 6;
        EXPECT_EQ(caption, wxRect(x, 1, 170 - m - 10, 24 - 3)) << language;
        EXPECT_TRUE(control->GetCaptionWindow().IsShown());
        control->Destroy();
    }
}

TEST_P(IndicatorControlTest, TheToolkitKnowsTheClassByItsName) {
    IndicatorControl* control = Make();
    EXPECT_EQ(control->GetClassInfo()->GetClassName(), wxString(GetParam().className));
    // The class info names wxWindow as the base, although the C++ class derives from wxControl.
    EXPECT_EQ(control->GetClassInfo()->GetBaseClassName1(), wxString("wxWindow"));
    EXPECT_EQ(control->GetName(), GetParam().name);
}

TEST_P(IndicatorControlTest, DisablingGreysTheCaptionAndSetCaptionShowsANewOne) {
    IndicatorControl* control = Make("<b>Keep</b>");
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    // ToText gives the text without its markup.
    EXPECT_EQ(control->GetCaptionWindow().ToText(), "Keep");
    control->Enable(false);
    EXPECT_FALSE(control->GetCaptionWindow().IsEnabled());
    // The page is built anew at each paint, in the grey text colour (140, 120, 100).
    EXPECT_TRUE(guitest::RunUntil(
        [&] {
            // Update carries out a pending repaint at once, and it is the repaint that builds the
            // grey page.
            control->Update();
            // 140, 120 and 100 are 8c, 78 and 64 in hexadecimal.
            return control->GetCaptionWindow().GetPage().Find("text=\"#8c7864\"") != wxNOT_FOUND;
        },
        "the grey caption"));
    control->Enable(true);
    // SetCaption builds the page itself, so the lines below need no wait; the control is enabled
    // again before, so the grey is gone.
    control->SetCaption("Remove <i>all</i>");
    EXPECT_EQ(control->GetCaption(), "Remove <i>all</i>");
    EXPECT_EQ(control->GetCaptionWindow().ToText(), "Remove all");
    EXPECT_EQ(control->GetCaptionWindow().GetPage().Find("#8c7864"), wxNOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndicatorControlTest, ::testing::ValuesIn(kIndicatorKinds),
                         [](const ::testing::TestParamInfo<IndicatorKind>& info) {
                             return std::string(info.param.className);
                         });

// The state in which a face is drawn.
struct FaceState {
    bool value;  // checked, selected
    bool enabled;
    bool focused;
    bool pressed;  // the left button held down on the control
    const char* caption;
};

// The faces are drawn in colours of their own (guitest::UseTestPalette).
class IndicatorFaceTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        guitest::UseTestPalette();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Faces", wxDefaultPosition, wxSize(300, 100));
        panel_ = new wxPanel(frame_);
        // The keyboard focus rests in a window of one pixel while no control has it.
        elsewhere_ = new wxWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
        // Focus and simulated mouse input need a window on the screen, so here the frame is shown
        // for every test.
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    // The face of the control, made in the panel at (10, 10), 170x24, in the state, drawn on a
    // memory DC. A press is ended after the drawing with the pointer off the control, so that it
    // changes nothing more.
    wxImage FaceOf(IndicatorControl& control, const FaceState& state) {
        // The focus is first taken away, so that a state without focus does not inherit it from an
        // earlier step.
        EXPECT_TRUE(guitest::FocusOn(*elsewhere_));
        control.SetValue(state.value);
        control.Enable(state.enabled);
        if (state.focused) {
            EXPECT_TRUE(guitest::FocusOn(control));
        }
        wxUIActionSimulator input;
        if (state.pressed) {
            // (5, 8) lies on the indicator itself, not on the caption window.
            input.MouseMove(control.GetScreenPosition() + wxPoint(5, 8));
            input.MouseDown();
            // Simulated input arrives through the event loop; painting before the press is handled
            // would show the face at rest.
            EXPECT_TRUE(guitest::RunUntil([&] { return control.IsPressed(); }, "the press"));
        }
        // Calls Paint directly, so the image shows the flags as they stand now, whatever is on the
        // screen.
        const wxImage face =
            guitest::PaintOnMemory(control.GetSize(), [&](wxDC& dc) { control.Paint(dc); });
        if (state.pressed) {
            // 100 is far below the control, which is 24 high. The wait matters: the button may go
            // up only after the control has noticed that the pointer left, or the release would
            // still count as one over it.
            input.MouseMove(control.GetScreenPosition() + wxPoint(5, 100));
            EXPECT_TRUE(guitest::RunUntil([&] { return !control.IsInside(); }, "the pointer off"));
            input.MouseUp();
            EXPECT_TRUE(guitest::RunUntil([&] { return !control.IsPressed(); }, "the release"));
        }
        return face;
    }

    // The dots of the focus rectangle's top row, right of the caption's left edge.
    static int FocusDots(const wxImage& face, const IndicatorControl& control) {
        // Row 0 lies above the indicator, so its dark shadow pixels come from the focus rectangle.
        // With M = 13 the count takes in columns 19 to 167, leaving out the rectangle's corners at
        // 18 and 168.
        const int x = control.GetCaptionWindow().GetPosition().x;
        return guitest::CountInRect(face, wxRect(x, 0, control.GetSize().x - x - 2, 1),
                                    guitest::kTestDarkShadow);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    wxWindow* elsewhere_ = nullptr;
};

const wxColour kStockGrey(128, 128, 128);

// The colours are held by reference and pointer, so they must name objects that outlive the table.
// The test compares tick by address, not by colour.
struct CheckFaceCase {
    const char* name;
    FaceState state;
    const wxColour& inside;  // the box's inside, at (4, 6)
    const wxColour* tick;    // the tick's colour; null for none
    bool focusRect;
};

// The flags in the inner braces are, in order, value, enabled, focused and pressed.
const CheckFaceCase kCheckFaces[] = {
    {"unchecked", {false, true, false, false, "Keep"}, *wxWHITE, nullptr, false},
    {"checked", {true, true, false, false, "Keep"}, *wxWHITE, &guitest::kTestButtonText, false},
    // The press unchecks the box; pressed, with the pointer inside, it shows the press highlight
    // and the tick all the same, and no focus rectangle.
    {"pressed",
     {true, true, true, true, "Keep"},
     guitest::kTestLight,
     &guitest::kTestButtonText,
     false},
    {"focused", {false, true, true, false, "Keep"}, *wxWHITE, nullptr, true},
    {"focused without caption", {false, true, true, false, ""}, *wxWHITE, nullptr, false},
    {"disabled",
     {false, false, false, false, "Keep"},
     guitest::kTestInactiveBorder,
     nullptr,
     false},
    {"disabled and checked",
     {true, false, false, false, "Keep"},
     guitest::kTestInactiveBorder,
     &kStockGrey,
     false},
};

TEST_F(IndicatorFaceTest, EachStateOfACheckBoxDrawsTheShapesOfItsLook) {
    for (const CheckFaceCase& c : kCheckFaces) {
        auto* box = new CheckBox(panel_, 200, c.state.caption, wxPoint(10, 10), wxSize(170, 24));
        const wxImage face = FaceOf(*box, c.state);
        // The box fills columns 1 to M and rows 3 to M + 2. Each edge is two pixels thick and is
        // sampled near its middle, at M / 2 across and M / 2 + 3 down.
        const int m = box->GetIndicatorSize();
        // The sunken frame: dark shadow and black at the top and left, light grey and white at
        // the bottom and right.
        EXPECT_EQ(PixelOf(face, m / 2, 3), guitest::kTestDarkShadow) << c.name;
        EXPECT_EQ(PixelOf(face, 1, m / 2 + 3), guitest::kTestDarkShadow) << c.name;
        EXPECT_EQ(PixelOf(face, m / 2, 4), *wxBLACK) << c.name;
        EXPECT_EQ(PixelOf(face, 2, m / 2 + 3), *wxBLACK) << c.name;
        EXPECT_EQ(PixelOf(face, m - 1, m / 2 + 3), *wxLIGHT_GREY) << c.name;
        EXPECT_EQ(PixelOf(face, m / 2, m + 1), *wxLIGHT_GREY) << c.name;
        EXPECT_EQ(PixelOf(face, m, m / 2 + 3), *wxWHITE) << c.name;
        EXPECT_EQ(PixelOf(face, m / 2, m + 2), *wxWHITE) << c.name;
        // Close to the upper left corner of the inside, clear of the tick.
        EXPECT_EQ(PixelOf(face, 4, 6), c.inside) << c.name;

        // The inside without its two-pixel frame: with M = 13, columns 3 to 11 and rows 5 to 13.
        const wxRect inside(3, 5, m - 4, m - 4);
        const int ticks = guitest::CountInRect(face, inside, guitest::kTestButtonText);
        const int greyTicks = guitest::CountInRect(face, inside, kStockGrey);
        // A tick has to show more than 4 pixels of its colour, and each colour is counted for
        // itself, so a tick in the wrong one fails both lines.
        EXPECT_EQ(ticks > 4, c.tick == &guitest::kTestButtonText) << c.name << " " << ticks;
        EXPECT_EQ(greyTicks > 4, c.tick == &kStockGrey) << c.name << " " << greyTicks;

        // Dotted: a dot every other pixel.
        const int dots = FocusDots(face, *box);
        // With M = 13 the row has 149 pixels, so a dotted line gives about 75. More than 20 means
        // that a line is there, and fewer than 170 - 40 = 130 that it is not solid.
        EXPECT_EQ(dots > 20, c.focusRect) << c.name << " " << dots;
        EXPECT_LT(dots, box->GetSize().x - 40) << c.name;
        box->Destroy();
    }
}

// A dot is there when the two colours differ; where they are equal, the middle looks like the rest
// of the circle.
struct RadioFaceCase {
    const char* name;
    FaceState state;
    const wxColour& dot;     // the middle of the circle
    const wxColour& ground;  // the circle between its ring and its dot
    bool focusRect;
};

// In the pressed row both colours are the press highlight: holding the button down on an
// unselected control draws no dot yet.
const RadioFaceCase kRadioFaces[] = {
    {"not selected", {false, true, false, false, "Printer"}, *wxWHITE, *wxWHITE, false},
    {"selected", {true, true, false, false, "Printer"}, guitest::kTestButtonText, *wxWHITE, false},
    {"pressed",
     {false, true, false, true, "Printer"},
     guitest::kTestLight,
     guitest::kTestLight,
     false},
    {"focused", {false, true, true, false, "Printer"}, *wxWHITE, *wxWHITE, true},
    {"focused without caption", {false, true, true, false, ""}, *wxWHITE, *wxWHITE, false},
    {"disabled",
     {false, false, false, false, "Printer"},
     guitest::kTestInactiveBorder,
     guitest::kTestInactiveBorder,
     false},
    {"disabled and selected",
     {true, false, false, false, "Printer"},
     kStockGrey,
     guitest::kTestInactiveBorder,
     false},
};

TEST_F(IndicatorFaceTest, EachStateOfARadioButtonDrawsTheShapesOfItsLook) {
    for (const RadioFaceCase& c : kRadioFaces) {
        auto* button =
            new RadioButton(panel_, 200, c.state.caption, wxPoint(10, 10), wxSize(170, 24));
        const wxImage face = FaceOf(*button, c.state);
        // With M = 13, r is 5 and d is 2: the ring is sampled at (9, 4) and (4, 9), the middle at
        // (10, 10).
        const int r = button->GetIndicatorSize() / 2 - 1;
        const int d = r / 2;
        // The ring, dark at the top and left.
        EXPECT_EQ(PixelOf(face, 4 + r, 4), guitest::kTestDarkShadow) << c.name;
        EXPECT_EQ(PixelOf(face, 4, 4 + r), guitest::kTestDarkShadow) << c.name;
        EXPECT_EQ(PixelOf(face, r + 5, r + 5), c.dot) << c.name;
        // Halfway between the ring and the dot: for r = 5 and d = 2, row 5 + 4 / 2 = 7.
        EXPECT_EQ(PixelOf(face, r + 5, 5 + (r - d + 1) / 2), c.ground) << c.name;
        const int dots = FocusDots(face, *button);
        EXPECT_EQ(dots > 20, c.focusRect) << c.name << " " << dots;
        EXPECT_LT(dots, button->GetSize().x - 40) << c.name;
        button->Destroy();
    }
}

TEST_F(IndicatorFaceTest, TheFocusRectangleOfARightToLeftCaptionBeginsRightOfTheIndicator) {
    for (const char* language : {"en", "he"}) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + language + ".nls", language);
        auto* box = new CheckBox(panel_, 200, "Keep", wxPoint(10, 10), wxSize(170, 24));
        // The focus rectangle shows only when the control has the focus and a caption and is not
        // pressed, hence this state.
        const wxImage face = FaceOf(*box, {false, true, true, false, "Keep"});
        const int m = box->GetIndicatorSize();
        // The left edge: (caption x - 1), or (caption x + 12) right to left.
        const int left = std::string(language) == "he" ? m - 8 + 12 : m + 6 - 1;
        // The columns on either side are counted as well, so a line that is off by one pixel
        // fails.
        for (const int x : {left - 1, left, left + 1}) {
            const int dots =
                guitest::CountInRect(face, wxRect(x, 2, 1, 24 - 5), guitest::kTestDarkShadow);
            EXPECT_EQ(dots > 4, x == left) << language << " " << x << " " << dots;
        }
        box->Destroy();
    }
}

}  // namespace
