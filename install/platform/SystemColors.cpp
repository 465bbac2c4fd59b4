#include "platform/SystemColors.h"

#include <array>
#include <mutex>

#include "platform/LastError.h"
#include "platform/TestReset.h"

namespace platform {

namespace {

constexpr int kElementCount = kColorMenuBar + 1;
// An index between the elements that names none.
constexpr int kNoElement = 25;

using Scheme = std::array<ColorRef, kElementCount>;

// "Windows Standard", element by element.
constexpr Scheme kWindowsStandard = {
    Rgb(212, 208, 200),  // scroll bar
    Rgb(58, 110, 165),   // desktop
    Rgb(10, 36, 106),    // active caption
    Rgb(128, 128, 128),  // inactive caption
    Rgb(212, 208, 200),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(0, 0, 0),        // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(255, 255, 255),  // caption text
    Rgb(212, 208, 200),  // active border
    Rgb(212, 208, 200),  // inactive border
    Rgb(128, 128, 128),  // application workspace
    Rgb(10, 36, 106),    // highlight
    Rgb(255, 255, 255),  // highlighted text
    Rgb(212, 208, 200),  // button face
    Rgb(128, 128, 128),  // button shadow
    Rgb(128, 128, 128),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(212, 208, 200),  // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(64, 64, 64),     // dark shadow
    Rgb(212, 208, 200),  // light
    Rgb(0, 0, 0),        // tooltip text
    Rgb(255, 255, 225),  // tooltip background
    0,                   // (no element)
    Rgb(0, 0, 128),      // hot-tracked item
    Rgb(166, 202, 240),  // active caption gradient
    Rgb(192, 192, 192),  // inactive caption gradient
    Rgb(10, 36, 106),    // highlighted menu item
    Rgb(212, 208, 200),  // menu bar
};

struct Colors {
    std::mutex mutex;
    Scheme scheme = kWindowsStandard;
};

Colors& TheColors() {
    static Colors colors;
    [[maybe_unused]] static const bool registered = RegisterTestReset(&ResetSysColorsForTests);
    return colors;
}

bool IsElement(int index) {
    return index >= 0 && index < kElementCount && index != kNoElement;
}

}  // namespace

ColorRef GetSysColor(int index) {
    if (!IsElement(index)) {
        return 0;
    }
    Colors& colors = TheColors();
    std::lock_guard<std::mutex> lock(colors.mutex);
    return colors.scheme[index];
}

bool SetSysColors(const std::vector<int>& elements, const std::vector<ColorRef>& colors) {
    bool valid = elements.size() == colors.size();
    for (const int element : elements) {
        valid = valid && IsElement(element);
    }
    if (!valid) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    Colors& state = TheColors();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (size_t i = 0; i < elements.size(); ++i) {
        state.scheme[elements[i]] = colors[i] & 0x00FFFFFF;
    }
    return true;
}

void ResetSysColorsForTests() {
    Colors& colors = TheColors();
    std::lock_guard<std::mutex> lock(colors.mutex);
    colors.scheme = kWindowsStandard;
}

}  // namespace platform
