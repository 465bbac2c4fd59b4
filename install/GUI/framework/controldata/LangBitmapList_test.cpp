/*
 * Checks loading, lookup and drawing with small pictures that each test writes as BMP files. The
 * system colours are set to known values first, and the drawing goes onto a memory image prefilled
 * with a colour of its own, so that each pixel can be told apart as glyph, row background or
 * untouched. The drawing test works out the expected colour of every pixel from the same generated
 * pictures that were saved.
 */
#include "framework/controldata/LangBitmapList.h"

#include <gtest/gtest.h>
#include <wx/dc.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/base/testsupport/Painting.h"
#include "platform/SystemColors.h"

namespace {

// A picture whose glyph is every pixel with green 0: magenta and black ones on a white ground,
// and a pixel of green 1, which is ground.
wxImage Picture(int width, int height) {
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One pixel in three is glyph, moved one column per row: columns 0, 3, 6 in row 0,
            // then 1, 4, 7 in row 1. A picture drawn one pixel off therefore does not match.
            if ((x + 2 * y) % 3 == 0) {
                picture.SetRGB(x, y, 255, 0, 255);
            }
        }
    }
    // Both pixels would be white by the pattern. Black at (1, 0) is glyph although it is not
    // magenta; green 1 at (2, 0) is the nearest value that is not glyph.
    picture.SetRGB(1, 0, 0, 0, 0);
    picture.SetRGB(2, 0, 0, 1, 0);
    return picture;
}

bool IsGlyph(const wxImage& picture, int x, int y) {
    return picture.GetGreen(x, y) == 0;
}

// The five system colours all differ, so that a mixed-up text or background colour shows in the
// pixels.
const wxColour kWindow(200, 220, 240);
const wxColour kWindowText(10, 20, 30);
const wxColour kHighlight(0, 0, 128);
const wxColour kHighlightText(255, 255, 0);
const wxColour k3dLight(180, 180, 180);
// What the drawing leaves alone.
const wxColour kUntouched(1, 99, 1);

class LangBitmapListTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Images\\Lang"));
        const auto rgb = [](const wxColour& c) {
            return platform::Rgb(c.Red(), c.Green(), c.Blue());
        };
        // The indexes and the colours pair up by position, so both lists must keep the same order.
        platform::SetSysColors(
            {platform::kColorWindow, platform::kColorWindowText, platform::kColorHighlight,
             platform::kColorHighlightText, platform::kColor3dLight},
            {rgb(kWindow), rgb(kWindowText), rgb(kHighlight), rgb(kHighlightText), rgb(k3dLight)});
    }

    void Save(const char* name, const wxImage& picture) {
        ASSERT_TRUE(
            picture.SaveFile(HostPath(std::string("C:\\Images\\Lang\\") + name + ".bmp").string(),
                             wxBITMAP_TYPE_BMP));
    }

    // The three pictures a.bmp 20x10, b.bmp 30x8, c.bmp 10x14, loaded.
    void LoadThree(LangBitmapList& list) {
        // The widest picture is b and the tallest is c, so the two maxima must come from different
        // pictures.
        Save("a", Picture(20, 10));
        Save("b", Picture(30, 8));
        Save("c", Picture(10, 14));
        ASSERT_TRUE(list.LoadBitmaps("C:\\Images\\Lang", {"a", "b", "c"}));
    }
};

TEST_F(LangBitmapListTest, TheMaximaAreThoseOfTheWidestAndOfTheTallestPicture) {
    LangBitmapList list;
    EXPECT_EQ(list.GetMaxWidth(), -1);
    EXPECT_EQ(list.GetMaxHeight(), -1);
    LoadThree(list);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetMaxWidth(), 30);
    EXPECT_EQ(list.GetMaxHeight(), 14);
    EXPECT_EQ(list.FindName("B"), 1);
    EXPECT_EQ(list.GetName(2), "c");
    // Index 3 is the first one past the end.
    EXPECT_EQ(list.GetName(3), "");
    EXPECT_EQ(list.GetName(-1), "");
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(LangBitmapListTest, AMissingPictureEndsTheLoadingAndItsNamesAreNotFound) {
    // Only b.bmp is absent. Loading stops there, so c.bmp is not read although it exists: its
    // height of 14 leaves the maximum at 10, while the count still includes all three names.
    Save("a", Picture(20, 10));
    Save("c", Picture(10, 14));
    LangBitmapList list;
    EXPECT_FALSE(list.LoadBitmaps("C:\\Images\\Lang", {"a", "b", "c"}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"LangBitmapList::LoadBitmaps: cannot load the "
                                                   "picture C:\\Images\\Lang/b.bmp"});
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.FindName("A"), 0);
    EXPECT_EQ(list.FindName("b"), -1);
    EXPECT_EQ(list.FindName("c"), -1);
    EXPECT_EQ(list.GetMaxWidth(), 20);
    EXPECT_EQ(list.GetMaxHeight(), 10);

    // The pictures after it draw nothing.
    const wxImage drawn = guitest::PaintOnMemory(
        wxSize(40, 20),
        [&](wxDC& dc) {
            // Index 2 has a picture slot that was never loaded, while 7 lies beyond the slots;
            // both must return true without drawing.
            EXPECT_TRUE(list.DrawItem(2, dc, 0, 0, false, false));
            EXPECT_TRUE(list.DrawItem(7, dc, 0, 0, false, false));
        },
        kUntouched);
    EXPECT_EQ(guitest::CountInRect(drawn, wxRect(0, 0, 40, 20), kUntouched), 40 * 20);
}

struct DrawCase {
    const char* language;
    int index;  // of a (20x10) or c (10x14); the list is 30 wide
    bool selected;
    bool focused;
    const wxColour& text;
    const wxColour& background;
    int glyphX;  // where the picture is drawn, given x 4
};

// The first four rows go through the selection and focus combinations. In the right-to-left rows,
// picture a gives 30 - 20 = 10, which stays, and picture c gives 30 - 10 = 20, which drops to 0;
// the x of 4 passed in plays no part.
const DrawCase kDrawCases[] = {
    {"en", 0, false, false, kWindowText, kWindow, 4},
    {"en", 0, false, true, kWindowText, kWindow, 4},
    {"en", 0, true, true, kHighlightText, kHighlight, 4},
    {"en", 0, true, false, kWindowText, k3dLight, 4},
    // Right to left: towards the right edge, 20 pixels less when that is more than 19.
    {"he", 0, false, false, kWindowText, kWindow, 10},
    {"he", 2, true, true, kHighlightText, kHighlight, 0},
    {"ar", 2, false, false, kWindowText, kWindow, 0},
};

TEST_F(LangBitmapListTest, DrawItemSetsTheGlyphPixelsInTheTextColourOnTheRowsBackground) {
    LangBitmapList list;
    LoadThree(list);
    const wxImage pictures[] = {Picture(20, 10), Picture(30, 8), Picture(10, 14)};
    // Not 0, so that a drawing that ignores y fails.
    constexpr int kTop = 3;
    for (const DrawCase& c : kDrawCases) {
        // Set before painting, because DrawItem asks for the current language itself.
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + c.language + ".nls", c.language);
        const wxImage drawn = guitest::PaintOnMemory(
            wxSize(40, 20),
            [&](wxDC& dc) {
                EXPECT_TRUE(list.DrawItem(c.index, dc, 4, kTop, c.selected, c.focused));
                EXPECT_FALSE(dc.GetBrush().IsOk());
                EXPECT_FALSE(dc.GetPen().IsOk());
            },
            kUntouched);
        const wxImage& picture = pictures[c.index];
        int wrong = 0;
        for (int y = 0; y < drawn.GetHeight(); ++y) {
            for (int x = 0; x < drawn.GetWidth(); ++x) {
                // The pixel's place within the picture; it is negative to the left of the glyph or
                // above the row.
                const int j = x - c.glyphX;
                const int i = y - kTop;
                wxColour expected = kUntouched;
                // The background must reach from column 0 to 29 whatever the picture's own x; the
                // ten columns beyond, and the rows above and below, must stay untouched.
                if (i >= 0 && i < picture.GetHeight() && x < list.GetMaxWidth()) {
                    expected = j >= 0 && j < picture.GetWidth() && IsGlyph(picture, j, i)
                                   ? c.text
                                   : c.background;
                }
                const wxColour pixel = guitest::PixelOf(drawn, x, y);
                // The counter rises only for a wrong pixel, and only the first three of each case
                // are reported, so one shift does not flood the output with hundreds of failures.
                if (pixel != expected && ++wrong <= 3) {
                    ADD_FAILURE() << c.language << " " << c.index << " " << c.selected << c.focused
                                  << ": at " << x << "," << y << " "
                                  << pixel.GetAsString(wxC2S_HTML_SYNTAX) << " instead of "
                                  << expected.GetAsString(wxC2S_HTML_SYNTAX);
                }
            }
        }
    }
}

}  // namespace
