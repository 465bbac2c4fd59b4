#include "platform/WindowStyles.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

// A host of two windows that records what reaches it.
class WindowStylesTest : public MachineTest {
  protected:
    static constexpr WindowHandle kFirst = 0x7000'0000'0010;
    static constexpr WindowHandle kSecond = 0x7000'0000'0020;

    struct Change {
        WindowHandle window;
        uint32_t before;
        uint32_t after;
        bool operator==(const Change&) const = default;
    };

    void SetUp() override {
        MachineTest::SetUp();
        SetWindowStyleHost(WindowStyleHost{
            [this](WindowHandle window) { return windows_.count(window) != 0; },
            [this](WindowHandle window, uint32_t before, uint32_t after) {
                changes_.push_back({window, before, after});
            },
            [this](const WindowPlacement& placement) { placements_.push_back(placement); }});
    }

    void TearDown() override {
        SetWindowStyleHost({});
        MachineTest::TearDown();
    }

    std::set<WindowHandle> windows_{kFirst, kSecond};
    std::vector<Change> changes_;
    std::vector<WindowPlacement> placements_;
};

TEST_F(WindowStylesTest, EachWindowKeepsItsExtendedBits) {
    // A window starts without extended bits; SetWindowLongA returns the bits it replaced.
    EXPECT_EQ(GetWindowLongA(kFirst, kGwlExStyle), 0);
    EXPECT_EQ(SetWindowLongA(kFirst, kGwlExStyle, kWsExLayoutRtl | kWsExNoInheritLayout), 0);
    EXPECT_EQ(SetWindowLongA(kFirst, kGwlExStyle, kWsExLayoutRtl), 0x500000);
    EXPECT_EQ(SetWindowLongA(kSecond, kGwlExStyle, kWsExRtlReading), 0);
    EXPECT_EQ(GetWindowLongA(kFirst, kGwlExStyle), static_cast<int32_t>(kWsExLayoutRtl));
    EXPECT_EQ(GetWindowLongA(kSecond, kGwlExStyle), static_cast<int32_t>(kWsExRtlReading));
    // The host hears every change, with the bits before and after.
    const std::vector<Change> expected = {
        {kFirst, 0, 0x500000}, {kFirst, 0x500000, 0x400000}, {kSecond, 0, 0x2000}};
    EXPECT_EQ(changes_, expected);
}

TEST_F(WindowStylesTest, ANonWindowOrAnIndexNotKeptFails) {
    SetLastError(kSentinel);
    // GetWindowLong and SetWindowLong fail with ERROR_INVALID_WINDOW_HANDLE for a handle that
    // names no window...
    EXPECT_EQ(GetWindowLongA(0x4242, kGwlExStyle), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    SetLastError(kSentinel);
    EXPECT_EQ(SetWindowLongA(0x4242, kGwlExStyle, 1), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    // ... and with ERROR_INVALID_INDEX for an index they do not keep.
    SetLastError(kSentinel);
    EXPECT_EQ(SetWindowLongA(kFirst, kGwlStyle, 1), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidIndex);
    EXPECT_TRUE(changes_.empty());
    // A successful call leaves the last error alone.
    SetLastError(kSentinel);
    EXPECT_EQ(GetWindowLongA(kFirst, kGwlExStyle), 0);
    EXPECT_EQ(GetLastError(), kSentinel);
}

TEST_F(WindowStylesTest, AWindowThatIsGoneLosesItsBits) {
    SetWindowLongA(kFirst, kGwlExStyle, kWsExLayoutRtl);
    windows_.erase(kFirst);
    EXPECT_EQ(GetWindowLongA(kFirst, kGwlExStyle), 0);
    // A new window under the same handle starts afresh.
    windows_.insert(kFirst);
    EXPECT_EQ(GetWindowLongA(kFirst, kGwlExStyle), 0);

    SetWindowLongA(kSecond, kGwlExStyle, kWsExRight);
    ForgetWindowStyles(kSecond);
    EXPECT_EQ(GetWindowLongA(kSecond, kGwlExStyle), 0);
}

TEST_F(WindowStylesTest, SetWindowPosReachesTheHost) {
    const uint32_t flags = kSwpFrameChanged | kSwpNoMove | kSwpNoSize | kSwpNoZOrder;
    EXPECT_TRUE(SetWindowPos(kFirst, 0, 1, 2, 3, 4, flags));
    ASSERT_EQ(placements_.size(), 1u);
    EXPECT_EQ(placements_[0].window, kFirst);
    EXPECT_EQ(placements_[0].x, 1);
    EXPECT_EQ(placements_[0].height, 4);
    EXPECT_EQ(placements_[0].flags, flags);
    // SetWindowPos fails with ERROR_INVALID_WINDOW_HANDLE for a handle that names no window.
    SetLastError(kSentinel);
    EXPECT_FALSE(SetWindowPos(0x4242, 0, 0, 0, 0, 0, kSwpFrameChanged));
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    EXPECT_EQ(placements_.size(), 1u);
}

TEST_F(WindowStylesTest, AMessageWindowKeepsBitsWithoutAHost) {
    SetWindowStyleHost({});
    const WindowHandle window = CreateMessageWindow([](const Message&) { return 0; });
    EXPECT_EQ(SetWindowLongA(window, kGwlExStyle, kWsExLeftScrollbar), 0);
    EXPECT_EQ(GetWindowLongA(window, kGwlExStyle), static_cast<int32_t>(kWsExLeftScrollbar));
    EXPECT_TRUE(SetWindowPos(window, 0, 0, 0, 0, 0, kSwpFrameChanged));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(GetWindowLongA(window, kGwlExStyle), 0);
}

}  // namespace
}  // namespace platform
