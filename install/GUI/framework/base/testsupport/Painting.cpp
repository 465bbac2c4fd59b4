/*
 * Lets a test paint into a bitmap and then ask for exact colours, one pixel at a time or counted
 * over a rectangle. The test palette must be set before the painting that is to use it.
 */
#include "framework/base/testsupport/Painting.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "platform/SystemColors.h"

namespace guitest {

namespace {

platform::ColorRef RefOf(const wxColour& colour) {
    return platform::Rgb(colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace

void UseTestPalette() {
    // The two lists are paired by position: the first element gets the first colour, and so on.
    platform::SetSysColors(
        {platform::kColorBtnFace, platform::kColorBtnText, platform::kColor3dDkShadow,
         platform::kColor3dLight, platform::kColorInactiveBorder, platform::kColorGrayText},
        {RefOf(kTestButtonFace), RefOf(kTestButtonText), RefOf(kTestDarkShadow), RefOf(kTestLight),
         RefOf(kTestInactiveBorder), RefOf(kTestGrayText)});
}

wxImage PaintOnMemory(const wxSize& size, const std::function<void(wxDC& dc)>& paint,
                      const wxColour& ground) {
    wxBitmap bitmap(size);
    {
        // The DC holds the bitmap while it lives; the block ends it before the bitmap is converted
        // to an image.
        wxMemoryDC dc(bitmap);
        dc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_NONE);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        paint(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour PixelOf(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

int CountInRect(const wxImage& image, const wxRect& rect, const wxColour& colour) {
    int found = 0;
    // GetBottom and GetRight are inclusive: top 2 and height 3 give bottom 4, hence rows 2 to 4.
    for (int y = rect.GetTop(); y <= rect.GetBottom(); ++y) {
        for (int x = rect.GetLeft(); x <= rect.GetRight(); ++x) {
            found += PixelOf(image, x, y) == colour;
        }
    }
    return found;
}

}  // namespace guitest
