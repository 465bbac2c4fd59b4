// The harness's own promises: a shown frame is activated and takes the keyboard focus, simulated
// keys and clicks reach its controls, entries and buttons take the templates' Windows sizes, and
// screenshots compare as documented.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "framework/base/testsupport/GuiTest.h"

namespace {

using GuiHarnessTest = guitest::GuiTest;

TEST_F(GuiHarnessTest, AShownFrameTakesTheFocusAndGetsKeysAndClicks) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Harness", wxDefaultPosition, wxSize(300, 120));
    auto* panel = new wxPanel(frame);
    // An edit box and a button of the templates' sizes at 96 dpi.
    auto* edit = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 20));
    auto* button = new wxButton(panel, wxID_ANY, "Next", wxPoint(10, 40), wxSize(75, 23));
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    EXPECT_TRUE(frame->IsActive());

    EXPECT_EQ(edit->GetRect(), wxRect(10, 10, 120, 20));
    EXPECT_EQ(button->GetRect(), wxRect(10, 40, 75, 23));
    // The theme asks for no more room than that.
    EXPECT_LE(edit->GetBestSize().y, 20);
    EXPECT_LE(wxButton(panel, wxID_ANY, "Next", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT)
                  .GetBestSize()
                  .y,
              23);

    edit->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == edit; }, "the focus"));
    guitest::TypeText("ab1");
    ASSERT_TRUE(guitest::RunUntil([&] { return edit->GetValue() == "ab1"; }, "the typed text"));

    guitest::Click(*button);
    ASSERT_TRUE(guitest::RunUntil([&] { return clicks == 1; }, "the click"));
}

// An image of the size, all of one colour, with the first count pixels of another.
wxImage Image(int width, int height, unsigned char grey, int count = 0, unsigned char other = 0) {
    wxImage image(width, height);
    for (int i = 0; i < width * height; ++i) {
        const unsigned char value = i < count ? other : grey;
        image.SetRGB(i % width, i / width, value, value, value);
    }
    return image;
}

TEST_F(GuiHarnessTest, ImagesMatchUpToOnePercentOfPixelsBeyondTheTolerance) {
    const wxImage reference = Image(20, 10, 100);
    // Within the tolerance everywhere.
    EXPECT_EQ(guitest::CountDifferingPixels(reference, Image(20, 10, 148), nullptr), 0);
    EXPECT_EQ(guitest::CountDifferingPixels(reference, Image(20, 10, 149), nullptr), 200);
    // Two pixels of two hundred differ: exactly one percent.
    wxImage diff;
    EXPECT_EQ(guitest::CountDifferingPixels(reference, Image(20, 10, 100, 2, 0), &diff), 2);
    EXPECT_EQ(diff.GetRed(0, 0), 255);
    EXPECT_EQ(diff.GetGreen(0, 0), 0);
    EXPECT_EQ(diff.GetRed(5, 5), diff.GetGreen(5, 5));  // grey elsewhere
}

}  // namespace
