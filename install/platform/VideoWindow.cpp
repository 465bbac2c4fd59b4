/*
 * Simulates video windows without showing a picture: it keeps the play state of each window and
 * records the calls made on it. MCIWndCreateA makes a message window and its entry; seek, stop and
 * close then arrive as messages at VideoWindowProcedure, while play arrives at mciSendCommandA
 * under the device number. A playing position is not updated by a timer but worked out from the
 * clock when asked for. One mutex guards the entries and the device counter, and it is released
 * before a call is recorded or a window destroyed.
 */
#include "platform/VideoWindow.h"

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/AnsweredCalls.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/MessageQueue.h"

namespace platform {

namespace {

// A video window with what its state needs: where its play began.
struct Entry {
    // While the video plays, the position stored in info.state is out of date; StateNow works out
    // the current one from the two members below.
    VideoWindowInfo info;
    uint64_t playStartTick = 0;
    uint64_t playStartPosition = 0;
};

struct VideoWindows {
    std::mutex mutex;
    std::vector<Entry> entries;  // in the order made
    uint32_t nextDevice = 1;
};

VideoWindows& Videos() {
    static VideoWindows videos;
    return videos;
}

// The calls are recorded as calls that nobody answers.
AnsweredCalls<VideoCall, bool>& Calls() {
    static AnsweredCalls<VideoCall, bool> calls;
    return calls;
}

// Closed entries stay in the list but are skipped here, so a closed window no longer answers
// messages. The pointer is good only while the mutex is held, since a new entry can move the
// vector's storage.
Entry* FindVideoWindow(VideoWindows& videos, WindowHandle window) {
    for (Entry& entry : videos.entries) {
        if (entry.info.window == window && !entry.info.closed) {
            return &entry;
        }
    }
    return nullptr;
}

// Device 0 marks a window that opened no file, so it must never match; otherwise a command for 0
// could reach such an entry.
Entry* FindVideoDevice(VideoWindows& videos, uint32_t device) {
    for (Entry& entry : videos.entries) {
        if (device != 0 && entry.info.device == device && entry.info.state.open) {
            return &entry;
        }
    }
    return nullptr;
}

// The entry's state with the position it has reached now.
VideoState StateNow(const Entry& entry) {
    VideoState state = entry.info.state;
    if (state.playing) {
        // A play begun at tick 1000 from position 200 stands at 200 + (1500 - 1000) = 700 at tick
        // 1500.
        state.position = entry.playStartPosition + (Clock::TickCount() - entry.playStartTick);
    }
    return state;
}

void StopAt(Entry& entry, uint64_t position) {
    entry.info.state.playing = false;
    entry.info.state.repeat = false;
    entry.info.state.position = position;
}

// Whether the file exists and begins as an AVI file: "RIFF", a 32-bit length, "AVI ".
bool IsAviFile(std::string_view file) {
    const std::string host = HostPath(file);
    if (host.empty()) {
        return false;
    }
    std::ifstream in(host, std::ios::binary);
    char head[12] = {};
    // A file shorter than 12 bytes fails the read and does not count as an AVI file.
    if (!in.read(head, sizeof head)) {
        return false;
    }
    return std::string_view(head, 4) == "RIFF" && std::string_view(head + 8, 4) == "AVI ";
}

// The window procedure of every video window: the messages of the header.
int64_t VideoWindowProcedure(const Message& message) {
    VideoWindows& videos = Videos();
    int64_t answer = 0;
    VideoCall call{message.window, message.message, {}};
    bool close = false;
    {
        std::lock_guard lock(videos.mutex);
        Entry* entry = FindVideoWindow(videos, message.window);
        if (entry == nullptr) {
            // The window has no entry yet while MCIWndCreateA is still making it, and no open one
            // after a close; messages at those times get 0.
            return 0;
        }
        VideoWindowInfo& info = entry->info;
        switch (message.message) {
            case kMciWndmGetDeviceId:
                answer = info.state.open ? info.device : 0;
                break;
            case kMciSeek:
                if (!info.state.open) {
                    answer = kMciErrInvalidDeviceId;
                } else {
                    const int64_t to = message.lParam == kMciWndStart ? 0 : message.lParam;
                    // A negative target is raised to 0 before the cast, which would otherwise turn
                    // it into a huge position.
                    StopAt(*entry, static_cast<uint64_t>(std::max<int64_t>(to, 0)));
                }
                break;
            case kMciStop:
                if (!info.state.open) {
                    answer = kMciErrInvalidDeviceId;
                } else {
                    // The position is worked out before StopAt clears the playing flag, so the
                    // video stays where it had got to.
                    StopAt(*entry, StateNow(*entry).position);
                }
                break;
            case kWmClose:
                StopAt(*entry, StateNow(*entry).position);
                info.state.open = false;
                info.closed = true;
                close = true;
                break;
            default:
                // Other messages leave here and are not recorded. A seek or stop without an open
                // device does go on and is recorded.
                return 0;
        }
        call.state = StateNow(*entry);
    }
    Calls().Record(call);
    if (close) {
        // The lock is already released: should destroying the window call this procedure again on
        // the same thread, locking the mutex a second time would be an error.
        DestroyWindow(message.window);
    }
    return answer;
}

}  // namespace

WindowHandle MCIWndCreateA(WindowHandle parent, uint64_t /*instance*/, uint32_t style,
                           std::string_view file) {
    // A missing or different file does not stop the window from being made; it only stays without
    // a device. The file is read before the lock is taken.
    const bool opens = IsAviFile(file);
    const WindowHandle window = CreateMessageWindow(&VideoWindowProcedure);
    if (window == kNullWindow) {
        return kNullWindow;
    }
    VideoWindows& videos = Videos();
    std::lock_guard lock(videos.mutex);
    Entry entry;
    entry.info.window = window;
    entry.info.parent = parent;
    entry.info.style = style;
    entry.info.file = std::string(file);
    if (opens) {
        // Numbers start at 1, which leaves 0 free to mean no device.
        entry.info.device = videos.nextDevice++;
        entry.info.state.open = true;
    }
    videos.entries.push_back(std::move(entry));
    return window;
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, uint64_t /*params*/) {
    VideoWindows& videos = Videos();
    VideoCall call;
    {
        std::lock_guard lock(videos.mutex);
        Entry* entry = FindVideoDevice(videos, device);
        if (entry == nullptr) {
            return kMciErrInvalidDeviceId;
        }
        if (command != kMciPlay) {
            return kMciErrUnrecognizedCommand;
        }
        // The position is taken before the start values change. Playing again at 700 therefore
        // goes on from 700, whether the video was stopped or still running.
        const VideoState now = StateNow(*entry);
        entry->playStartTick = Clock::TickCount();
        entry->playStartPosition = now.position;
        entry->info.state.playing = true;
        entry->info.state.repeat = (flags & kMciDgvPlayRepeat) != 0;
        call = VideoCall{entry->info.window, command, StateNow(*entry)};
    }
    Calls().Record(call);
    return 0;
}

// Unlike FindVideoWindow this also finds closed windows, so their last state can still be read.
std::optional<VideoWindowInfo> GetVideoWindow(WindowHandle window) {
    VideoWindows& videos = Videos();
    std::lock_guard lock(videos.mutex);
    for (const Entry& entry : videos.entries) {
        if (entry.info.window == window) {
            VideoWindowInfo info = entry.info;
            info.state = StateNow(entry);
            return info;
        }
    }
    return std::nullopt;
}

std::vector<VideoWindowInfo> GetVideoWindows() {
    VideoWindows& videos = Videos();
    std::lock_guard lock(videos.mutex);
    std::vector<VideoWindowInfo> windows;
    for (const Entry& entry : videos.entries) {
        windows.push_back(entry.info);
        windows.back().state = StateNow(entry);
    }
    return windows;
}

std::vector<VideoCall> GetVideoCalls() {
    return Calls().Calls();
}

void ResetVideoWindowsForTests() {
    VideoWindows& videos = Videos();
    {
        std::lock_guard lock(videos.mutex);
        videos.entries.clear();
        // Device numbers start at 1 again, so a number from before the reset may be given to a new
        // window.
        videos.nextDevice = 1;
    }
    Calls().Reset();
}

}  // namespace platform
