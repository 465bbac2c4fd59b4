#include "framework/DpiScale.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Machine.h"

namespace {

// The resolution that templates are drawn for.
constexpr uint32_t kTemplateDpi = 96;

// The desktop's LOGPIXELSX: the screen's dots per inch, which the machine profile holds (0 when
// it gives none). The one place that reads it for the templates.
uint32_t DesktopDpi() {
    return platform::Machine::Local().Profile().dpi;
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
