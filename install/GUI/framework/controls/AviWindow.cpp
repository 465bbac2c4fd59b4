/*
 * Plays an AVI file in a loop in a child video window, which it steers by messages. The
 * constructor copies colours and file name from the data and starts the first play; later shows go
 * through Play again, and hiding sends a stop. The handle video_ ties these together: while it is
 * 0, Play makes the video window, and afterwards it rewinds the one it has.
 */
#include "framework/controls/AviWindow.h"

#include "framework/base/WxBridge.h"
#include "framework/controldata/AviData.h"
#include "framework/controls/FocusHandler.h"
#include "platform/MessageQueue.h"
#include "platform/VideoWindow.h"

const uint32_t AviWindow::kVideoStyle = platform::kWsChild | platform::kWsVisible |
                                        platform::kMciWndfNoPlayBar | platform::kMciWndfNoMenu |
                                        platform::kMciWndfNoErrorDlg | platform::kMciWndfNoOpen;

AviWindow::AviWindow(wxWindow* parent, ControlData* data, const wxPoint& position,
                     const wxSize& size, long style)
    : wxWindow(parent, wxID_ANY, position, size, style, "panel") {
    if (const auto* window = dynamic_cast<const WindowData*>(data)) {
        SetForegroundColour(window->GetTextColour());
        SetBackgroundColour(window->GetBackgroundColour());
    }
    // A cast of its own, apart from the colours: data that is only a WindowData colours the window
    // but leaves hasAnimation_ false, which turns Play into a no-op.
    if (const auto* animation = dynamic_cast<const AviData*>(data)) {
        hasAnimation_ = true;
        file_ = animation->GetFile();
    }
    Play();
}

AviWindow::~AviWindow() {
    if (video_ != 0) {
        platform::SendMessage(video_, platform::kMciStop, 0, 0);
        platform::SendMessage(video_, platform::kWmClose, 0, 0);
    }
    RemoveFocusHandlers(*this);
}

void AviWindow::Play() {
    if (!hasAnimation_) {
        return;
    }
    if (video_ == 0) {
        video_ = platform::MCIWndCreateA(HandleOf(this), 0, kVideoStyle, file_);
    } else {
        // A stop leaves the animation where it was, for example at 400 ms, so it must be rewound
        // before it plays again. A new video window needs no rewinding.
        platform::SendMessage(video_, platform::kMciSeek, 0, platform::kMciWndStart);
    }
    const auto device =
        static_cast<uint32_t>(platform::SendMessage(video_, platform::kMciWndmGetDeviceId, 0, 0));
    // A file that did not open has no device: the play fails, silently.
    platform::mciSendCommandA(device, platform::kMciPlay, platform::kMciDgvPlayRepeat, 0);
}

bool AviWindow::Show(bool show) {
    const bool result = wxWindow::Show(show);
    // Depends on the argument and not on result, since the toolkit returns false when the window
    // was already shown, and the animation starts again even then.
    if (show) {
        Play();
    } else if (video_ != 0) {
        platform::SendMessage(video_, platform::kMciStop, 0, 0);
    }
    return result;
}
