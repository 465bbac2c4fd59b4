#include "framework/DpiScale.h"

#include <cmath>
#include <limits>

#include "platform/Display.h"

namespace {

// The resolution that templates are drawn for.
constexpr int kTemplateDpi = 96;

}  // namespace

float GetDpiScale() {
    const platform::WindowHandle desktop = platform::GetDesktopWindow();
    if (desktop == 0) {
        return 1.0f;
    }
    const platform::DeviceContext context = platform::GetWindowDC(desktop);
    if (context == 0) {
        return 1.0f;
    }
    const int dpi = platform::GetDeviceCaps(context, platform::kLogPixelsX);
    platform::ReleaseDC(desktop, context);
    if (dpi <= 0) {
        return 1.0f;
    }
    return static_cast<float>(dpi) / static_cast<float>(kTemplateDpi);
}

bool IsDpiScaled(float scale) {
    return scale <= 0.95f || scale >= 1.05f;
}

int ScaleToDpi(int value, float scale) {
    const double scaled = std::trunc(static_cast<double>(value) * static_cast<double>(scale));
    if (!(scaled >= std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (scaled > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(scaled);
}
