// The video window (MCIWndCreateA) and the multimedia command that plays its device
// (mciSendCommandA).
//
// Windows behaviour reproduced:
// - MCIWndCreateA(parent, instance, style, file) creates a video window with the window styles
//   (WS_CHILD, WS_VISIBLE) and video-window flags (MCIWNDF_NOPLAYBAR 0x2, MCIWNDF_NOMENU 0x8,
//   MCIWNDF_NOERRORDLG 0x4000, MCIWNDF_NOOPEN 0x8000) of the style, as a child of the parent, and
//   opens the file on a multimedia device, positioned at the first frame. A file that cannot be
//   opened leaves the window without a device; with MCIWNDF_NOERRORDLG no error box says so. The
//   window is returned either way.
// - Messages sent to the window (SendMessage of MessageQueue.h): MCIWNDM_GETDEVICEID
//   (WM_USER + 100) answers the id of the open device, 0 when none is open; MCI_SEEK (0x0807)
//   stops the play and moves to lParam, MCIWND_START (-1) being the first frame; MCI_STOP (0x0808)
//   stops the play where it is; WM_CLOSE (0x0010) closes the device and destroys the window. The
//   commands answer 0, or MCIERR_INVALID_DEVICE_ID (257) when no device is open.
// - mciSendCommandA(device, MCI_PLAY 0x0806, flags, params) plays the device from where it stands;
//   with MCI_DGV_PLAY_REPEAT (0x00010000) the play starts again at the end, until stopped. 0 on
//   success; 257 for an id that names no open device; MCIERR_UNRECOGNIZED_COMMAND (261) for any
//   other command.
//
// Here nothing is decoded, played or drawn (the window's parent shows its own background): a
// device is the record of its state. A file opens when it exists and begins as an AVI file does
// ("RIFF", a length, "AVI "). The position is the time played, in milliseconds of the layer's
// clock (Clock.h); the file's length is not known, so a repeating play never wraps. Every message
// and command that reaches a video window is recorded per machine folder with the state it left.
//
// The window belongs to the thread that created it, as every window of MessageQueue.h. All
// functions may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

// Window styles.
inline constexpr uint32_t kWsChild = 0x40000000;
// Video-window flags.
inline constexpr uint32_t kMciWndfNoPlayBar = 0x0002;
inline constexpr uint32_t kMciWndfNoMenu = 0x0008;
inline constexpr uint32_t kMciWndfNoErrorDlg = 0x4000;
inline constexpr uint32_t kMciWndfNoOpen = 0x8000;

// Messages of a video window.
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kMciWndmGetDeviceId = 0x0400 + 100;
inline constexpr uint32_t kMciPlay = 0x0806;
inline constexpr uint32_t kMciSeek = 0x0807;
inline constexpr uint32_t kMciStop = 0x0808;
// MCI_SEEK's lParam for the first frame.
inline constexpr int64_t kMciWndStart = -1;
// MCI_PLAY's flag that loops the play.
inline constexpr uint32_t kMciDgvPlayRepeat = 0x00010000;

// Answers of the multimedia commands.
inline constexpr uint32_t kMciErrInvalidDeviceId = 257;
inline constexpr uint32_t kMciErrUnrecognizedCommand = 261;

// What a video window's device is doing.
struct VideoState {
    // A device is open on the file.
    bool open = false;
    bool playing = false;
    // The play loops (MCI_DGV_PLAY_REPEAT).
    bool repeat = false;
    // Milliseconds from the first frame.
    uint64_t position = 0;
    bool operator==(const VideoState&) const = default;
};

// A video window as it was made, and its device now.
struct VideoWindowInfo {
    WindowHandle window = 0;
    WindowHandle parent = 0;
    uint32_t style = 0;
    std::string file;
    // The device's id; 0 when the file did not open.
    uint32_t device = 0;
    // WM_CLOSE destroyed the window.
    bool closed = false;
    VideoState state;
};

// A message to a video window (MCIWNDM_GETDEVICEID, MCI_SEEK, MCI_STOP, WM_CLOSE), or MCI_PLAY
// to its device, with the state the window was left in.
struct VideoCall {
    WindowHandle window = 0;
    uint32_t message = 0;
    VideoState state;
    bool operator==(const VideoCall&) const = default;
};

// Creates the video window and opens the file (see above); instance is not used. kNullWindow only
// when no window handle can be had.
WindowHandle MCIWndCreateA(WindowHandle parent, uint64_t instance, uint32_t style,
                           std::string_view file);

// Sends the multimedia command to the device (see above); params is not used.
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, uint64_t params);

// The video window of the handle, also after it was closed; nothing for any other handle.
std::optional<VideoWindowInfo> GetVideoWindow(WindowHandle window);
// Every video window made since the last reset, in order.
std::vector<VideoWindowInfo> GetVideoWindows();
// Every message and command that reached a video window of this machine folder since the last
// reset, in order.
std::vector<VideoCall> GetVideoCalls();

// Forgets the video windows, their devices and the calls (part of the layer's reset for tests).
void ResetVideoWindowsForTests();

}  // namespace platform
