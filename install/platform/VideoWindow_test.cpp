#include "platform/VideoWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

// The style of an animation window: child, visible, no play bar, no menu, no error box, no open
// command.
constexpr uint32_t kAnimationStyle = kWsChild | kWsVisible | kMciWndfNoPlayBar | kMciWndfNoMenu |
                                     kMciWndfNoErrorDlg | kMciWndfNoOpen;
constexpr WindowHandle kParent = 0x7f0010;

// The first bytes of an AVI file.
const std::string kAviHead = std::string("RIFF\x10\0\0\0AVI LIST", 16);

class VideoWindowTest : public MachineTest {};

TEST_F(VideoWindowTest, ThePlayOfAnOpenFileLoopsStopsAndStartsAgainFromTheFirstFrame) {
    ASSERT_TRUE(WriteFile("C:\\Anim\\Logo.avi", kAviHead));
    EXPECT_EQ(kAnimationStyle, 1342226442u);
    const WindowHandle window = MCIWndCreateA(kParent, 0, kAnimationStyle, "c:\\anim\\LOGO.AVI");
    ASSERT_NE(window, kNullWindow);
    EXPECT_TRUE(IsWindow(window));

    // MCIWNDM_GETDEVICEID answers the device the file was opened on.
    const auto device = static_cast<uint32_t>(SendMessage(window, kMciWndmGetDeviceId, 0, 0));
    EXPECT_NE(device, 0u);
    EXPECT_EQ(mciSendCommandA(device, kMciPlay, kMciDgvPlayRepeat, 0), 0u);
    Clock::Advance(250);
    const std::optional<VideoWindowInfo> playing = GetVideoWindow(window);
    ASSERT_TRUE(playing.has_value());
    EXPECT_EQ(playing->parent, kParent);
    EXPECT_EQ(playing->style, kAnimationStyle);
    EXPECT_EQ(playing->file, "c:\\anim\\LOGO.AVI");
    EXPECT_EQ(playing->device, device);
    EXPECT_EQ(playing->state, (VideoState{true, true, true, 250}));

    // MCI_STOP stops where the play is; MCI_SEEK to the start goes back to the first frame.
    EXPECT_EQ(SendMessage(window, kMciStop, 0, 0), 0);
    Clock::Advance(100);
    EXPECT_EQ(GetVideoWindow(window)->state, (VideoState{true, false, false, 250}));
    EXPECT_EQ(mciSendCommandA(device, kMciPlay, kMciDgvPlayRepeat, 0), 0u);
    Clock::Advance(50);
    EXPECT_EQ(SendMessage(window, kMciSeek, 0, kMciWndStart), 0);
    EXPECT_EQ(GetVideoWindow(window)->state, (VideoState{true, false, false, 0}));

    // WM_CLOSE closes the device and destroys the window.
    EXPECT_EQ(SendMessage(window, kWmClose, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(GetVideoWindow(window)->closed);
    EXPECT_FALSE(GetVideoWindow(window)->state.open);
    EXPECT_EQ(mciSendCommandA(device, kMciPlay, 0, 0), kMciErrInvalidDeviceId);

    const std::vector<VideoCall> expected{
        {window, kMciWndmGetDeviceId, {true, false, false, 0}},
        {window, kMciPlay, {true, true, true, 0}},
        {window, kMciStop, {true, false, false, 250}},
        {window, kMciPlay, {true, true, true, 250}},
        {window, kMciSeek, {true, false, false, 0}},
        {window, kWmClose, {false, false, false, 0}},
    };
    EXPECT_EQ(GetVideoCalls(), expected);
}

struct OpenCase {
    const char* file;     // the path given; the machine holds C:\Anim\x.avi
    const char* content;  // of C:\Anim\x.avi
    size_t size;
    bool opens;
};

const OpenCase kOpenCases[] = {
    {"C:\\Anim\\x.avi", "RIFF\x04\0\0\0AVI ", 12, true},
    {"C:\\Anim\\x.avi", "RIFF\x04\0\0\0WAVE", 12, false},
    {"C:\\Anim\\x.avi", "RIFF\x04\0\0\0AV", 10, false},
    {"C:\\Anim\\x.avi", "", 0, false},
    {"C:\\Anim\\missing.avi", "RIFF\x04\0\0\0AVI ", 12, false},
    {"", "RIFF\x04\0\0\0AVI ", 12, false},
};

TEST_F(VideoWindowTest, OnlyAnAviFileOpensAndWithoutItTheWindowStaysEmptyAndSilent) {
    for (const OpenCase& c : kOpenCases) {
        ASSERT_TRUE(WriteFile("C:\\Anim\\x.avi", std::string(c.content, c.size)));
        const WindowHandle window = MCIWndCreateA(kParent, 0, kAnimationStyle, c.file);
        ASSERT_NE(window, kNullWindow) << c.file;
        const int64_t device = SendMessage(window, kMciWndmGetDeviceId, 0, 0);
        EXPECT_EQ(device != 0, c.opens) << c.file << " " << c.size;
        if (c.opens) {
            continue;
        }
        // No device: the play fails, and so do the window's commands, without a box.
        EXPECT_EQ(mciSendCommandA(0, kMciPlay, kMciDgvPlayRepeat, 0), kMciErrInvalidDeviceId);
        EXPECT_EQ(SendMessage(window, kMciSeek, 0, kMciWndStart), kMciErrInvalidDeviceId);
        EXPECT_EQ(SendMessage(window, kMciStop, 0, 0), kMciErrInvalidDeviceId);
        EXPECT_EQ(GetVideoWindow(window)->state, VideoState{}) << c.file;
        EXPECT_EQ(SendMessage(window, kWmClose, 0, 0), 0);
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_EQ(GetVideoWindows().size(), std::size(kOpenCases));
}

TEST_F(VideoWindowTest, APlayWithoutRepeatAndAnotherCommandToTheDevice) {
    ASSERT_TRUE(WriteFile("C:\\x.avi", kAviHead));
    const WindowHandle window = MCIWndCreateA(kParent, 0, kAnimationStyle, "C:\\x.avi");
    const auto device = static_cast<uint32_t>(SendMessage(window, kMciWndmGetDeviceId, 0, 0));
    EXPECT_EQ(mciSendCommandA(device, kMciStop, 0, 0), kMciErrUnrecognizedCommand);
    EXPECT_EQ(mciSendCommandA(device, kMciPlay, 0, 0), 0u);
    EXPECT_EQ(GetVideoWindow(window)->state, (VideoState{true, true, false, 0}));
    // A second window gets a device of its own.
    const WindowHandle second = MCIWndCreateA(kParent, 0, kAnimationStyle, "C:\\x.avi");
    EXPECT_NE(SendMessage(second, kMciWndmGetDeviceId, 0, 0), device);
    // Other messages are the window's default answer and not recorded.
    EXPECT_EQ(SendMessage(window, kWmPaint, 0, 0), 0);
    EXPECT_EQ(GetVideoCalls().size(), 3u);
}

}  // namespace
}  // namespace platform
