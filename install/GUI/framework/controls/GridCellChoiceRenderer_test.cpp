/*
 * Draws a choice cell into a memory bitmap and compares single pixels with the expected colours.
 * The fixture first sets the four system button colours to values that differ from each other and
 * from the white background, so a pixel's colour tells which part of the button painted it. A real
 * grid with one row supplies the value and the attributes that Draw needs.
 */
#include "framework/controls/GridCellChoiceRenderer.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include <initializer_list>

#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/GridData.h"
#include "framework/controls/GridControl.h"
#include "platform/SystemColors.h"

namespace {

// The colours of the button, each of its own.
const wxColour kButtonFace(200, 200, 200);
const wxColour kButtonText(0, 0, 255);
const wxColour kButtonShadow(255, 0, 0);
const wxColour kButtonLight(0, 160, 0);

class GridCellChoiceRendererTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // A ColorRef holds red in its lowest byte: kButtonShadow (255, 0, 0) becomes 0x0000FF and
        // kButtonText (0, 0, 255) becomes 0xFF0000.
        const auto colorRef = [](const wxColour& c) {
            return static_cast<platform::ColorRef>(c.Red() | (c.Green() << 8) | (c.Blue() << 16));
        };
        ASSERT_TRUE(
            platform::SetSysColors({platform::kColorBtnFace, platform::kColorBtnText,
                                    platform::kColorBtnShadow, platform::kColorBtnHighlight},
                                   {colorRef(kButtonFace), colorRef(kButtonText),
                                    colorRef(kButtonShadow), colorRef(kButtonLight)}));
        data_.AddColumn({"Language", 80});
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Grid");
        grid_ = new GridControl(frame, 140, &data_, wxPoint(0, 0), wxSize(200, 100),
                                GridControl::kStyle);
        ASSERT_TRUE(grid_->BuildGrid());
        grid_->AddRow("en|fr");
    }

    // The cell drawn in the rectangle of a 120x40 memory DC, without anti-aliasing.
    wxImage Draw(const wxRect& cell) {
        wxBitmap bitmap(120, 40);
        {
            // The inner block destroys the DC, and so releases the bitmap, before the bitmap is
            // converted to an image.
            wxMemoryDC dc(bitmap);
            // Smoothing would blend the one-pixel lines with their neighbours, and the exact
            // comparisons would fail.
            dc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_NONE);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            const wxGridCellAttrPtr attr = grid_->GetOrCreateCellAttrPtr(0, 0);
            GridCellChoiceRenderer().Draw(*grid_, *attr, dc, cell, 0, 0, false);
        }
        return bitmap.ConvertToImage();
    }

    struct Pixel {
        int x;
        int y;
        // A reference, so the colour must outlive the list; the tests pass the constants above or
        // the toolkit's white.
        const wxColour& colour;
    };

    static void ExpectPixels(const wxImage& image, std::initializer_list<Pixel> pixels) {
        for (const Pixel& pixel : pixels) {
            const wxColour drawn(image.GetRed(pixel.x, pixel.y), image.GetGreen(pixel.x, pixel.y),
                                 image.GetBlue(pixel.x, pixel.y));
            // The coordinates in the message tell which pixel of a list differed, as all of them
            // go through this one line.
            EXPECT_EQ(drawn, pixel.colour) << "at " << pixel.x << "," << pixel.y;
        }
    }

    GridData data_;
    GridControl* grid_ = nullptr;
};

TEST_F(GridCellChoiceRendererTest, AButtonWithItsEdgesAndArrowRightOfTheValue) {
    const wxRect cell(20, 10, 80, 16);
    const wxRect button = GridCellChoiceRenderer::ButtonOf(cell);
    // min(80, 16) - 2 = 14 is the side; x = 20 + 80 - 14 - 2 = 84 and y = 10 + 1 = 11.
    EXPECT_EQ(button, wxRect(84, 11, 14, 14));
    const int bx = button.x;
    const int by = button.y;
    // Points lie mostly near the middle of an edge, away from the corners where two colours meet.
    // The arrow is probed in its top row and one row below, and the face just under its tip at by
    // + 8.
    ExpectPixels(Draw(cell), {
                                 // The face, inside the edges and around the arrow.
                                 {bx + 5, by + 3, kButtonFace},
                                 {bx + 10, by + 10, kButtonFace},
                                 {bx + 2, by + 7, kButtonFace},
                                 {bx + 6, by + 9, kButtonFace},
                                 // Lower and right edges, then the shadow one pixel in.
                                 {bx + 7, by + 13, kButtonText},
                                 {bx + 13, by + 7, kButtonText},
                                 {bx + 7, by + 12, kButtonShadow},
                                 {bx + 12, by + 7, kButtonShadow},
                                 // Upper and left edges one pixel in.
                                 {bx + 6, by + 1, kButtonLight},
                                 {bx + 1, by + 6, kButtonLight},
                                 // The arrow (bx + 3, by + 5), (bx + 9, by + 5), (bx + 6, by + 8).
                                 {bx + 6, by + 5, kButtonText},
                                 {bx + 6, by + 6, kButtonText},
                                 {bx + 5, by + 6, kButtonText},
                                 {bx + 7, by + 6, kButtonText},
                                 // Left of the button, the cell's background.
                                 {bx - 1, by + 7, *wxWHITE},
                             });
}

TEST_F(GridCellChoiceRendererTest, ACellTooLowGetsNoButton) {
    const wxRect cell(20, 10, 80, 5);
    // min(80, 5) - 2 = 3 is below kSmallestButton: ButtonOf still reports the square, and it is
    // Draw that leaves it out.
    EXPECT_EQ(GridCellChoiceRenderer::ButtonOf(cell).width, 3);
    const wxImage image = Draw(cell);
    // Covers the cell's last 16 columns over its full height, more than the 3x3 square at (95, 11)
    // that would have been the button.
    for (int x = 84; x < 100; ++x) {
        for (int y = 10; y < 15; ++y) {
            ExpectPixels(image, {{x, y, *wxWHITE}});
        }
    }
}

}  // namespace
