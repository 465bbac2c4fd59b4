// The system colours (GetSysColor, SetSysColors).
//
// Windows keeps one colour for each element of its display (COLOR_WINDOW 5 the background of
// windows, COLOR_BTNFACE 15 the face of buttons, COLOR_GRAYTEXT 17 disabled text, ...), chosen by
// the user's colour scheme. GetSysColor gives an element's colour as a COLORREF (0x00bbggrr), and
// 0 for an index that names no element. SetSysColors changes elements for the rest of the session
// (the scheme kept in the user's profile is not touched) and tells the windows; it fails with 87
// when an index names no element, changing nothing.
//
// Here the colours are those of the scheme "Windows Standard" of Windows 2000 (buttons grey
// 212, 208, 200; highlight dark blue 10, 36, 106) until SetSysColors changes them; what the
// program draws therefore never depends on the desktop it runs on. Tests fix the colours they
// check with SetSysColors; the layer's reset brings the scheme back.
//
// Any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Display elements.
inline constexpr int kColorScrollbar = 0;
inline constexpr int kColorBackground = 1;
inline constexpr int kColorActiveCaption = 2;
inline constexpr int kColorInactiveCaption = 3;
inline constexpr int kColorMenu = 4;
inline constexpr int kColorWindow = 5;
inline constexpr int kColorWindowFrame = 6;
inline constexpr int kColorMenuText = 7;
inline constexpr int kColorWindowText = 8;
inline constexpr int kColorCaptionText = 9;
inline constexpr int kColorActiveBorder = 10;
inline constexpr int kColorInactiveBorder = 11;
inline constexpr int kColorAppWorkspace = 12;
inline constexpr int kColorHighlight = 13;
inline constexpr int kColorHighlightText = 14;
inline constexpr int kColorBtnFace = 15;
inline constexpr int kColorBtnShadow = 16;
inline constexpr int kColorGrayText = 17;
inline constexpr int kColorBtnText = 18;
inline constexpr int kColorInactiveCaptionText = 19;
inline constexpr int kColorBtnHighlight = 20;
inline constexpr int kColor3dDkShadow = 21;
inline constexpr int kColor3dLight = 22;
inline constexpr int kColorInfoText = 23;
inline constexpr int kColorInfoBk = 24;
inline constexpr int kColorHotLight = 26;
inline constexpr int kColorGradientActiveCaption = 27;
inline constexpr int kColorGradientInactiveCaption = 28;
inline constexpr int kColorMenuHilight = 29;
inline constexpr int kColorMenuBar = 30;

// A COLORREF: red in the low byte, then green, then blue.
using ColorRef = uint32_t;

constexpr ColorRef Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}
constexpr uint8_t RedOf(ColorRef color) {
    return static_cast<uint8_t>(color & 0xFF);
}
constexpr uint8_t GreenOf(ColorRef color) {
    return static_cast<uint8_t>((color >> 8) & 0xFF);
}
constexpr uint8_t BlueOf(ColorRef color) {
    return static_cast<uint8_t>((color >> 16) & 0xFF);
}

// The colour of the element; 0 for an index that names none (see above).
ColorRef GetSysColor(int index);

// Sets the elements to the colours, pair by pair (the two lists of the same length); false with
// last error 87, changing nothing, when an index names no element or the lists differ in length.
bool SetSysColors(const std::vector<int>& elements, const std::vector<ColorRef>& colors);

// Brings back the scheme (part of the layer's reset for tests).
void ResetSysColorsForTests();

}  // namespace platform
