#include "framework/SystemColours.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The scheme "Windows Standard" of Windows 2000, by element number 0 to 30 (25 names no element
// and is black).
constexpr Rgb kStandardScheme[] = {
    {212, 208, 200},  // 0 scroll bar
    {58, 110, 165},   // 1 desktop
    {10, 36, 106},    // 2 active caption
    {128, 128, 128},  // 3 inactive caption
    {212, 208, 200},  // 4 menu
    {255, 255, 255},  // 5 window
    {0, 0, 0},        // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {255, 255, 255},  // 9 caption text
    {212, 208, 200},  // 10 active border
    {212, 208, 200},  // 11 inactive border
    {128, 128, 128},  // 12 application workspace
    {10, 36, 106},    // 13 highlight
    {255, 255, 255},  // 14 highlighted text
    {212, 208, 200},  // 15 button face
    {128, 128, 128},  // 16 button shadow
    {128, 128, 128},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {212, 208, 200},  // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {64, 64, 64},     // 21 3-D dark shadow
    {212, 208, 200},  // 22 3-D light
    {0, 0, 0},        // 23 tooltip text
    {255, 255, 225},  // 24 tooltip background
    {0, 0, 0},        // 25 none
    {0, 0, 128},      // 26 hot-tracked item
    {166, 202, 240},  // 27 active caption gradient
    {192, 192, 192},  // 28 inactive caption gradient
    {10, 36, 106},    // 29 highlighted menu item
    {212, 208, 200},  // 30 menu bar
};

}  // namespace

wxColour SystemColours::Get(int element) {
    if (element < 0 || static_cast<size_t>(element) >= std::size(kStandardScheme)) {
        return wxColour(0, 0, 0);
    }
    const Rgb& rgb = kStandardScheme[element];
    return wxColour(rgb.red, rgb.green, rgb.blue);
}
