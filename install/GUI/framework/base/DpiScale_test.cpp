/*
 * Checks the scale factor, its dead band and the scaling of single values with tables of cases.
 * The factor is read anew on each call, so one test can go through several resolutions by changing
 * the machine profile between calls.
 */
#include "framework/base/DpiScale.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/testsupport/MachineTest.h"

namespace {

class DpiScaleTest : public MachineTest {};

TEST_F(DpiScaleTest, TheFactorIsTheDesktopsDotsPerInchOver96) {
    // 100 dots per inch give about 1.042, which lies inside the dead band; 0 means no resolution
    // and gives 1.
    const struct {
        uint32_t dpi;
        float scale;
        bool scaled;
    } cases[] = {
        {96, 1.0f, false}, {100, 100.0f / 96, false}, {120, 1.25f, true},
        {144, 1.5f, true}, {72, 0.75f, true},         {0, 1.0f, false},
    };
    for (const auto& c : cases) {
        ChangeProfile([&](platform::MachineProfile& profile) { profile.dpi = c.dpi; });
        EXPECT_FLOAT_EQ(GetDpiScale(), c.scale) << c.dpi;
        EXPECT_EQ(IsDpiScaled(GetDpiScale()), c.scaled) << c.dpi;
    }
}

TEST_F(DpiScaleTest, TheDeadBandEndsAtItsBounds) {
    EXPECT_TRUE(IsDpiScaled(0.95f));
    EXPECT_TRUE(IsDpiScaled(1.05f));
    EXPECT_FALSE(IsDpiScaled(0.951f));
    EXPECT_FALSE(IsDpiScaled(1.049f));
}

// 10 times 1.25 is 12.5 and gives 12; -7 times 1.5 is -10.5 and gives -10, where rounding down
// would give -11.
TEST_F(DpiScaleTest, AScaledValueIsCutTowardZeroWithinTheRangeOfInt) {
    const struct {
        int value;
        float scale;
        int expected;
    } cases[] = {
        {200, 1.25f, 250},
        {10, 1.25f, 12},
        {-7, 1.5f, -10},
        {25, 1.25f, 31},
        {std::numeric_limits<int>::max(), 1.25f, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min(), 1.5f, std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleToDpi(c.value, c.scale), c.expected) << c.value << " " << c.scale;
    }
}

}  // namespace
