/*
 * Checks the colours of the standard scheme, the packing of a colour value, and that changes last
 * until the reset while a refused change leaves the colours alone. The tests expect to start from
 * the standard scheme.
 */
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class SystemColorsTest : public MachineTest {};

struct ColorCase {
    int element;
    ColorRef color;
};

// The scheme "Windows Standard".
const ColorCase kScheme[] = {
    {kColorWindow, Rgb(255, 255, 255)},    {kColorWindowText, Rgb(0, 0, 0)},
    {kColorHighlight, Rgb(10, 36, 106)},   {kColorBtnFace, Rgb(212, 208, 200)},
    {kColorBtnShadow, Rgb(128, 128, 128)}, {kColorGrayText, Rgb(128, 128, 128)},
    {kColorBtnText, Rgb(0, 0, 0)},         {kColorBtnHighlight, Rgb(255, 255, 255)},
    {kColor3dDkShadow, Rgb(64, 64, 64)},   {kColorInfoBk, Rgb(255, 255, 225)},
    {kColorMenuBar, Rgb(212, 208, 200)},
};

TEST_F(SystemColorsTest, TheSchemeIsWindowsStandard) {
    for (const ColorCase& c : kScheme) {
        EXPECT_EQ(GetSysColor(c.element), c.color) << c.element;
    }
    // GetSysColor returns 0 for an index that names no element.
    EXPECT_EQ(GetSysColor(-1), 0u);
    // 25 is a gap inside the range of elements, and 31 lies one past the last, kColorMenuBar (30).
    EXPECT_EQ(GetSysColor(25), 0u);
    EXPECT_EQ(GetSysColor(31), 0u);
    // A COLORREF holds red in its low byte.
    EXPECT_EQ(Rgb(0x12, 0x34, 0xab), 0x00ab3412u);
    EXPECT_EQ(RedOf(0x00ab3412u), 0x12);
    EXPECT_EQ(GreenOf(0x00ab3412u), 0x34);
    EXPECT_EQ(BlueOf(0x00ab3412u), 0xab);
}

TEST_F(SystemColorsTest, SetSysColorsChangesElementsUntilTheReset) {
    ASSERT_TRUE(SetSysColors({kColorBtnFace, kColorHighlight}, {Rgb(1, 2, 3), Rgb(4, 5, 6)}));
    EXPECT_EQ(GetSysColor(kColorBtnFace), Rgb(1, 2, 3));
    EXPECT_EQ(GetSysColor(kColorHighlight), Rgb(4, 5, 6));
    // Called directly to show that the scheme comes back within a running test.
    ResetSysColorsForTests();
    EXPECT_EQ(GetSysColor(kColorBtnFace), Rgb(212, 208, 200));
}

TEST_F(SystemColorsTest, ABadElementChangesNothing) {
    // SetSysColors fails with ERROR_INVALID_PARAMETER for an index that names no element.
    SetLastError(kSentinel);
    // The good element stands before the bad one, so setting colours while still checking the list
    // would already have changed the button face.
    EXPECT_FALSE(SetSysColors({kColorBtnFace, 25}, {Rgb(1, 2, 3), Rgb(4, 5, 6)}));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(GetSysColor(kColorBtnFace), Rgb(212, 208, 200));
    // One element without a colour: lists of different lengths are refused too.
    EXPECT_FALSE(SetSysColors({kColorBtnFace}, {}));
}

}  // namespace
}  // namespace platform
