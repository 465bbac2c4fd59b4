#include "framework/base/DpiScale.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Display.h"

namespace {

// The resolution that templates are drawn for.
constexpr uint32_t kTemplateDpi = 96;

// The horizontal dots per inch of the desktop window's device context (LOGPIXELSX); 0 without a
// desktop or its context. The one place that reads it for the templates.
uint32_t DesktopDpi() {
    const platform::WindowHandle desktop = platform::GetDesktopWindow();
    const platform::DeviceContext context = desktop != 0 ? platform::GetWindowDC(desktop) : 0;
    if (context == 0) {
        return 0;
    }
    const int dpi = platform::GetDeviceCaps(context, platform::kLogPixelsX);
    platform::ReleaseDC(desktop, context);
    return dpi > 0 ? static_cast<uint32_t>(dpi) : 0;
}

}  // namespace

float GetDpiScale() {
    const uint32_t dpi = DesktopDpi();
    if (dpi == 0) {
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
