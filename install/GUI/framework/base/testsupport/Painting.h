// Checks of what a control draws on a memory DC, with the system colours fixed.
//
// On GTK a memory DC draws through cairo, with anti-aliasing: PaintOnMemory turns it off, so
// that the pixels of a shape away from its line ends are the shape's colours. UseTestPalette
// gives the display elements that the owner-drawn controls use colours of their own, none equal
// to a stock colour (white, black, grey 128, light grey 192), so that a pixel tells which element
// drew it.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <functional>

class wxDC;

namespace guitest {

// The colours of UseTestPalette.
inline const wxColour kTestButtonFace(200, 200, 210);
inline const wxColour kTestButtonText(20, 40, 160);
inline const wxColour kTestDarkShadow(90, 30, 30);
inline const wxColour kTestLight(230, 220, 150);
inline const wxColour kTestInactiveBorder(100, 170, 100);
inline const wxColour kTestGrayText(140, 120, 100);

// Sets the button face and text, the 3-D dark shadow and light, the inactive border and the grey
// text to the colours above (the layer's reset brings the scheme back).
void UseTestPalette();

// What paint draws on a memory DC of the size, without anti-aliasing, on a ground of the colour.
wxImage PaintOnMemory(const wxSize& size, const std::function<void(wxDC& dc)>& paint,
                      const wxColour& ground = *wxWHITE);

// The colour of the pixel.
wxColour PixelOf(const wxImage& image, int x, int y);
// How many pixels of the rectangle have the colour.
int CountInRect(const wxImage& image, const wxRect& rect, const wxColour& colour);

}  // namespace guitest
