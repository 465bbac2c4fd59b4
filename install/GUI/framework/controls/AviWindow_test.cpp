/*
 * Checks the animation window against the platform layer's records of video windows, video calls
 * and message boxes. Each test sets up the data first and then makes the window, as the
 * constructor copies the file name and starts to play at once. Time moves by the platform clock,
 * so positions such as 400 are exact. The last test compares the window with a stored screen
 * picture.
 */
#include "framework/controls/AviWindow.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/AviData.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/VideoWindow.h"

namespace {

using platform::VideoCall;
using platform::VideoState;

// The states of a device in the calls' records.
constexpr VideoState kPlaying{true, true, true, 0};
constexpr VideoState kStoppedAtStart{true, false, false, 0};

class AviWindowTest : public guitest::GuiTest {
  protected:
    // The file holds just twelve bytes: four of RIFF, four of size and four of form type. Its
    // length is passed along because a string made from the bare literal would end at the first
    // zero byte.
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Animation", wxDefaultPosition, wxSize(240, 120));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(wxColour(212, 208, 200));
        // The first bytes of an AVI file.
        ASSERT_TRUE(WriteFile("C:\\Program\\search.avi", std::string("RIFF\x04\0\0\0AVI ", 12)));
        data_.SetFile("C:\\Program\\search.avi");
        data_.SetBackgroundColour(wxColour(255, 255, 255));
        data_.SetTextColour(wxColour(0, 0, 128));
    }

    // The panel owns the window and deletes it with itself, unless the test destroys it earlier.
    AviWindow* Add(ControlData* data) {
        return new AviWindow(panel_, data, wxPoint(20, 20), wxSize(120, 60));
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    AviData data_;
};

TEST_F(AviWindowTest, ItPlaysWhileShownAndStartsAgainFromTheFirstFrameOnEveryShow) {
    AviWindow* window = Add(&data_);
    const platform::WindowHandle video = window->GetVideoWindow();
    ASSERT_NE(video, 0u);
    const std::optional<platform::VideoWindowInfo> made = platform::GetVideoWindow(video);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->parent, HandleOf(window));
    // In hexadecimal 0x5000C00A: the child and visible styles give 0x50000000, the four video
    // window flags 0xC00A.
    EXPECT_EQ(made->style, 1342226442u);
    EXPECT_EQ(made->file, "C:\\Program\\search.avi");
    EXPECT_EQ(made->state, kPlaying);
    EXPECT_EQ(window->GetName(), "panel");
    EXPECT_EQ(window->GetForegroundColour(), wxColour(0, 0, 128));
    EXPECT_EQ(window->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_FALSE(window->AcceptsFocus());

    // Hidden after 400 ms: stopped there. Shown, and shown again: from the first frame each time.
    platform::Clock::Advance(400);
    window->Hide();
    EXPECT_EQ(platform::GetVideoWindow(video)->state, (VideoState{true, false, false, 400}));
    window->Show();
    platform::Clock::Advance(100);
    // The window is already visible and 100 ms into the animation. Position 0 in the check below
    // shows that this call rewound it all the same.
    window->Show();
    EXPECT_EQ(platform::GetVideoWindow(video)->state, kPlaying);

    // A child window is deleted at once, not at the next idle time, so its video window can be
    // checked right away.
    window->Destroy();
    EXPECT_FALSE(platform::IsWindow(video));
    const uint32_t getDevice = platform::kMciWndmGetDeviceId;
    // Each record holds the state after its call. The groups are: made (2 calls, no seek as the
    // video window is new), hidden (1), shown (3), shown again (3) and destroyed (2). The last
    // stop is at position 0 because the clock did not move after the last show.
    const std::vector<VideoCall> expected{
        {video, getDevice, kStoppedAtStart},
        {video, platform::kMciPlay, kPlaying},
        {video, platform::kMciStop, {true, false, false, 400}},
        {video, platform::kMciSeek, kStoppedAtStart},
        {video, getDevice, kStoppedAtStart},
        {video, platform::kMciPlay, kPlaying},
        {video, platform::kMciSeek, kStoppedAtStart},
        {video, getDevice, kStoppedAtStart},
        {video, platform::kMciPlay, kPlaying},
        {video, platform::kMciStop, kStoppedAtStart},
        {video, platform::kWmClose, {false, false, false, 0}},
    };
    EXPECT_EQ(platform::GetVideoCalls(), expected);
}

TEST_F(AviWindowTest, AFileThatDoesNotOpenShowsNothingAndSaysNothing) {
    // Must come before Add: the window keeps its own copy of the name.
    data_.SetFile("C:\\Program\\missing.avi");
    AviWindow* window = Add(&data_);
    const platform::WindowHandle video = window->GetVideoWindow();
    // The video window is made even though its file does not open, so the handle is no sign of a
    // playing animation.
    ASSERT_NE(video, 0u);
    EXPECT_EQ(platform::GetVideoWindow(video)->state, VideoState{});
    window->Hide();
    window->Show();
    EXPECT_EQ(platform::GetVideoWindow(video)->state, VideoState{});
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
    window->Destroy();
    EXPECT_FALSE(platform::IsWindow(video));
}

TEST_F(AviWindowTest, WithoutAnimationDataThereIsNoVideoWindow) {
    // Three ways to have no animation: data with colours only, data without even these, and no
    // data at all, where both casts give null.
    WindowData page;
    page.SetBackgroundColour(wxColour(1, 2, 3));
    ControlData plain;
    AviWindow* pageWindow = Add(&page);
    AviWindow* plainWindow = Add(&plain);
    AviWindow* none = Add(nullptr);
    for (AviWindow* window : {pageWindow, plainWindow, none}) {
        // Show calls Play as well, so a round of hiding and showing must not make a video window
        // either.
        window->Hide();
        window->Show();
        EXPECT_EQ(window->GetVideoWindow(), 0u);
    }
    // A page's data still gives its colours.
    EXPECT_EQ(pageWindow->GetBackgroundColour(), wxColour(1, 2, 3));
    EXPECT_TRUE(platform::GetVideoWindows().empty());
}

TEST_F(AviWindowTest, TheAnimationWindowShowsItsBackground) {
    Add(&data_);
    // Leaves a margin of 20 pixels on each side of the window, which covers 20 to 140 across and
    // 20 to 80 down.
    frame_->SetClientSize(160, 100);
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "aviwindow"));
}

}  // namespace
