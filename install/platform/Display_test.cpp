#include "platform/Display.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class DisplayTest : public MachineTest {};

TEST_F(DisplayTest, TheDesktopsResolutionIsTheProfilesDpi) {
    for (const uint32_t dpi : {96u, 120u, 144u}) {
        ChangeProfile([&](MachineProfile& profile) { profile.dpi = dpi; });
        const WindowHandle desktop = GetDesktopWindow();
        // GetDesktopWindow gives one handle for the whole session.
        EXPECT_EQ(desktop, GetDesktopWindow());
        const DeviceContext context = GetWindowDC(desktop);
        ASSERT_NE(context, 0u);
        EXPECT_EQ(GetDeviceCaps(context, kLogPixelsX), static_cast<int>(dpi));
        EXPECT_EQ(GetDeviceCaps(context, kLogPixelsY), static_cast<int>(dpi));
        // An index the display does not answer gives 0.
        EXPECT_EQ(GetDeviceCaps(context, 8), 0);
        EXPECT_EQ(ReleaseDC(desktop, context), 1);
    }
}

TEST_F(DisplayTest, AContextIsReleasedOnceAndOnlyByItsWindow) {
    const WindowHandle desktop = GetDesktopWindow();
    const DeviceContext context = GetWindowDC(desktop);
    // ReleaseDC returns 0 when the context was not the window's.
    EXPECT_EQ(ReleaseDC(desktop + 2, context), 0);
    EXPECT_EQ(ReleaseDC(desktop, context), 1);
    EXPECT_EQ(ReleaseDC(desktop, context), 0);
    // A context that is not open answers nothing.
    EXPECT_EQ(GetDeviceCaps(context, kLogPixelsX), 0);
}

TEST_F(DisplayTest, AWindowWithoutContextsGivesNone) {
    SetLastError(machinetest::kSentinel);
    // GetWindowDC fails with ERROR_INVALID_WINDOW_HANDLE for a handle that names no window.
    EXPECT_EQ(GetWindowDC(0x4242), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
}

}  // namespace
}  // namespace platform
