/*
 * Runs the style functions on real toolkit windows and checks both sides: the bits that the
 * platform layer keeps, and the direction or place that the toolkit window took. The fixture
 * installs the host before it makes its windows, and each test starts with a panel inside a frame.
 * The cases go from single bits through SetWindowPos and destruction to the layout passed from
 * parent to child.
 */
#include "framework/base/ExtendedStyle.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/LastError.h"
#include "platform/WindowStyles.h"

namespace {

using namespace platform;

class ExtendedStyleTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        InstallWindowStyleHost();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Styles", wxDefaultPosition, wxSize(300, 200));
        panel_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(ExtendedStyleTest, TheBitsAreKeptInThePlatformLayerAndLayoutRtlMirrorsTheWindow) {
    const WindowHandle handle = HandleOf(panel_);
    EXPECT_EQ(GetWindowLongA(handle, kGwlExStyle), 0);
    AddExtendedStyle(*panel_, 0);
    EXPECT_EQ(GetExtendedStyle(*panel_), 0u);
    // Two calls, so that the check below fails if the second replaces the bits of the first.
    AddExtendedStyle(*panel_, kWsExRtlReading);
    AddExtendedStyle(*panel_, kWsExLayoutRtl);
    EXPECT_EQ(GetWindowLongA(handle, kGwlExStyle),
              static_cast<int32_t>(kWsExRtlReading | kWsExLayoutRtl));
    EXPECT_EQ(panel_->GetLayoutDirection(), wxLayout_RightToLeft);

    // SetWindowLongA, as any caller makes it, takes the layout away again.
    SetWindowLongA(handle, kGwlExStyle, static_cast<int32_t>(kWsExRtlReading));
    EXPECT_EQ(panel_->GetLayoutDirection(), wxLayout_LeftToRight);
}

TEST_F(ExtendedStyleTest, SetWindowPosMovesAndSizesAToolkitWindow) {
    const WindowHandle handle = HandleOf(panel_);
    EXPECT_TRUE(SetWindowPos(handle, 0, 5, 6, 70, 80, kSwpNoZOrder));
    EXPECT_EQ(panel_->GetRect(), wxRect(5, 6, 70, 80));
    // The size arguments are 0 but masked by the no-size flag, so the panel keeps 70 by 80; the
    // next call masks its position in the same way.
    EXPECT_TRUE(SetWindowPos(handle, 0, 9, 9, 0, 0, kSwpNoSize | kSwpFrameChanged));
    EXPECT_EQ(panel_->GetRect(), wxRect(9, 9, 70, 80));
    EXPECT_TRUE(SetWindowPos(handle, 0, 0, 0, 30, 40, kSwpNoMove));
    EXPECT_EQ(panel_->GetRect(), wxRect(9, 9, 30, 40));
}

TEST_F(ExtendedStyleTest, ADestroyedWindowIsNoWindowAndItsBitsAreGone) {
    AddExtendedStyle(*panel_, kWsExLayoutRtl);
    // Taken while the window exists; deleting the panel then sends the destroy event on which its
    // bits are forgotten.
    const WindowHandle handle = HandleOf(panel_);
    delete panel_;
    // Set to another value first, so that the error read below can only come from the failed call.
    SetLastError(0xdeadbeef);
    // GetWindowLong fails with ERROR_INVALID_WINDOW_HANDLE for a handle that names no window.
    EXPECT_EQ(GetWindowLongA(handle, kGwlExStyle), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    // A new window, even at the same address, starts without bits.
    auto* again = new wxPanel(frame_);
    EXPECT_EQ(GetExtendedStyle(*again), 0u);
}

// The bits put on the parent, then the bits and the direction that the child must have after
// FollowParentLayout; the grandchild must take the same direction.
struct LayoutCase {
    uint32_t parentBits;
    uint32_t childBits;
    wxLayoutDirection child;
};

const LayoutCase kLayouts[] = {
    // Mirrored layout is passed on...
    {kWsExLayoutRtl, kWsExLayoutRtl, wxLayout_RightToLeft},
    // ... unless the parent keeps it to itself, as the right-to-left layout of the windows does.
    {kWsExLayoutRtl | kWsExNoInheritLayout, 0, wxLayout_LeftToRight},
    {kWsExRtlReading | kWsExRight, 0, wxLayout_LeftToRight},
    {0, 0, wxLayout_LeftToRight},
};

TEST_F(ExtendedStyleTest, AWindowFollowsTheLayoutItsParentPassesOn) {
    for (const LayoutCase& c : kLayouts) {
        auto* parent = new wxPanel(frame_);
        AddExtendedStyle(*parent, c.parentBits);
        // Made after the parent has its bits, so that in the second case the toolkit has already
        // mirrored both windows and FollowParentLayout must undo it.
        auto* child = new wxPanel(parent);
        auto* grandchild = new wxPanel(child);
        FollowParentLayout(*child);
        EXPECT_EQ(GetExtendedStyle(*child), c.childBits) << c.parentBits;
        EXPECT_EQ(child->GetLayoutDirection(), c.child) << c.parentBits;
        EXPECT_EQ(grandchild->GetLayoutDirection(), c.child) << c.parentBits;
        delete parent;
    }
}

// The panel keeps its mirrored layout to itself, so the page turns left-to-right; the walk down
// from the page stops at the inner panel, whose own bits mirror it.
TEST_F(ExtendedStyleTest, ALeftToRightWindowKeepsTheMirroredLayoutOfItsOwnDescendants) {
    AddExtendedStyle(*panel_, kWsExLayoutRtl | kWsExNoInheritLayout);
    auto* page = new wxPanel(panel_);
    auto* mirrored = new wxPanel(page);
    AddExtendedStyle(*mirrored, kWsExLayoutRtl | kWsExNoInheritLayout);
    FollowParentLayout(*page);
    EXPECT_EQ(page->GetLayoutDirection(), wxLayout_LeftToRight);
    EXPECT_EQ(mirrored->GetLayoutDirection(), wxLayout_RightToLeft);
}

}  // namespace
