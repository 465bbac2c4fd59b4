#include "platform/Display.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class DisplayTest : public MachineTest {};

TEST_F(DisplayTest, TheDesktopContextGivesTheProfilesDotsPerInch) {
    // GetDeviceCaps(LOGPIXELSX) of the desktop gives 96 at the normal font size.
    const WindowHandle desktop = GetDesktopWindow();
    ASSERT_NE(desktop, kNullWindow);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    DeviceContext context = GetWindowDC(desktop);
    ASSERT_NE(context, 0u);
    EXPECT_EQ(GetDeviceCaps(context, kLogPixelsX), 96);
    EXPECT_EQ(GetDeviceCaps(context, kLogPixelsY), 96);
    // An index the display does not answer gives 0.
    EXPECT_EQ(GetDeviceCaps(context, 12345), 0);
    EXPECT_EQ(ReleaseDC(desktop, context), 1);

    ChangeProfile([](MachineProfile& profile) { profile.dpi = 120; });
    context = GetWindowDC(desktop);
    EXPECT_EQ(GetDeviceCaps(context, kLogPixelsX), 120);
    EXPECT_EQ(ReleaseDC(desktop, context), 1);
}

TEST_F(DisplayTest, AContextIsReleasedOnceAndOnlyForItsWindow) {
    const WindowHandle desktop = GetDesktopWindow();
    const WindowHandle own = CreateMessageWindow([](const Message&) { return 0; });
    const DeviceContext context = GetWindowDC(own);
    ASSERT_NE(context, 0u);
    EXPECT_NE(GetWindowDC(desktop), context);
    // ReleaseDC returns 0 when the context was not released.
    EXPECT_EQ(ReleaseDC(desktop, context), 0);
    EXPECT_EQ(ReleaseDC(own, context), 1);
    EXPECT_EQ(ReleaseDC(own, context), 0);
    // A released context answers nothing.
    EXPECT_EQ(GetDeviceCaps(context, kLogPixelsX), 0);
    EXPECT_TRUE(DestroyWindow(own));
}

TEST_F(DisplayTest, AHandleThatNamesNoWindowGetsNoContext) {
    SetLastError(machinetest::kSentinel);
    // GetWindowDC returns NULL for an invalid window handle.
    EXPECT_EQ(GetWindowDC(0x7777776), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
}

}  // namespace
}  // namespace platform
