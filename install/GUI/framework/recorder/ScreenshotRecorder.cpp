#include "framework/recorder/ScreenshotRecorder.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/DebugLog.h"
#include "framework/base/PictureHook.h"
#include "framework/base/ScreenGrab.h"
#include "framework/base/SystemMessageBox.h"
#include "framework/windows/ChildWindow.h"

namespace {

bool IsRecorded(const wxWindow& window) {
    return window.IsTopLevel() || dynamic_cast<const ChildWindow*>(&window) != nullptr;
}

// The names the toolkit gives windows that were not named.
bool IsDefaultName(const wxString& name) {
    return name.empty() || name == wxFrameNameStr || name == wxDialogNameStr ||
           name == wxPanelNameStr;
}

std::string SafeFileName(const std::string& text) {
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        safe += std::isalnum(byte) != 0 || c == '.' || c == '-' || c == '_' ? c : '_';
    }
    return safe.empty() ? "window" : safe;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(),
                       static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// How long TakePictures sleeps between two looks at the windows.
constexpr int kPollMs = 10;
// How long TakePictures waits for the first paint of a window shown: the window manager maps a
// window when it has placed it, and a window covered all over gets no paint at all.
constexpr auto kFirstPaintWait = std::chrono::seconds(1);

// Lets the windows lay themselves out and paint (the toolkit's drawing and the display's expose
// events) and nothing else: no input, timer or other event of the program runs meanwhile. The
// layout comes first: a splitter, for one, sizes its panes only when the program is idle.
void LetWindowsPaint() {
    if (wxTheApp != nullptr) {
        wxTheApp->ProcessIdle();
    }
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop != nullptr) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        return;
    }
    // Before the program's main loop (a window shown while the program starts).
    wxGUIEventLoop loop;
    loop.YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace

ScreenshotRecorder* ScreenshotRecorder::active_ = nullptr;

ScreenshotRecorder::ScreenshotRecorder(std::filesystem::path folder, int answerDelayMs,
                                       int settleDelayMs)
    : folder_(std::move(folder)), answerDelayMs_(answerDelayMs), settleDelayMs_(settleDelayMs) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    wxEvtHandler::AddFilter(this);
    active_ = this;
    PictureHook::Set(&ScreenshotRecorder::TakePictures);
}

ScreenshotRecorder::~ScreenshotRecorder() {
    if (active_ == this) {
        active_ = nullptr;
        PictureHook::Set(nullptr);
    }
    wxEvtHandler::RemoveFilter(this);
}

std::unique_ptr<ScreenshotRecorder> ScreenshotRecorder::FromEnvironment() {
    const char* folder = std::getenv("VANTREL_SCREENSHOTS");
    if (folder == nullptr || *folder == '\0') {
        return nullptr;
    }
    return std::make_unique<ScreenshotRecorder>(folder);
}

std::string ScreenshotRecorder::FileNameOf(int number, const wxWindow& window) {
    wxString name = window.GetName();
    if (IsDefaultName(name)) {
        name = window.IsTopLevel() ? static_cast<const wxTopLevelWindow&>(window).GetTitle()
                                   : window.GetLabel();
    }
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    return prefix + SafeFileName(name.utf8_string()) + ".png";
}

int ScreenshotRecorder::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_PAINT && type != wxEVT_DESTROY) {
        return Event_Skip;
    }
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window == nullptr) {
        return Event_Skip;
    }
    if (type == wxEVT_DESTROY) {
        painted_.erase(window);
        lastPictures_.erase(window);
        return Event_Skip;
    }
    if (IsRecorded(*window) && painted_.insert(window).second) {
        wxWeakRef<wxWindow> shown(window);
        pending_.push_back({shown, Clock::now() + std::chrono::milliseconds(settleDelayMs_)});
        after(settleDelayMs_, [this, shown] {
            if (shown) {
                takeIfPending(shown.get());
            }
        });
    }
    return Event_Skip;
}

void ScreenshotRecorder::TakePictures() {
    if (active_ != nullptr) {
        active_->takePending();
    }
}

bool ScreenshotRecorder::awaitsFirstPaint(const wxWindow& window) const {
    if (!window.IsShownOnScreen()) {
        return false;
    }
    if (IsRecorded(window) && painted_.count(&window) == 0) {
        return true;
    }
    for (const wxWindow* child : window.GetChildren()) {
        if (!child->IsTopLevel() && awaitsFirstPaint(*child)) {
            return true;
        }
    }
    return false;
}

bool ScreenshotRecorder::awaitsFirstPaint() const {
    for (const wxWindow* window : wxTopLevelWindows) {
        if (awaitsFirstPaint(*window)) {
            return true;
        }
    }
    return false;
}

void ScreenshotRecorder::takePending() {
    const Clock::time_point paintLimit = Clock::now() + kFirstPaintWait;
    while (awaitsFirstPaint() && Clock::now() < paintLimit) {
        LetWindowsPaint();
        wxMilliSleep(kPollMs);
    }
    for (;;) {
        LetWindowsPaint();
        std::erase_if(pending_, [](const Pending& pending) { return !pending.window; });
        const auto next = std::min_element(
            pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.due < b.due; });
        if (next == pending_.end()) {
            return;
        }
        if (Clock::now() < next->due) {
            wxMilliSleep(kPollMs);
            continue;
        }
        takeIfPending(next->window.get());
    }
}

void ScreenshotRecorder::takeIfPending(wxWindow* window) {
    const auto pending = std::find_if(pending_.begin(), pending_.end(), [window](const Pending& p) {
        return p.window.get() == window;
    });
    if (pending == pending_.end()) {
        return;
    }
    pending_.erase(pending);
    // A window hidden before its picture shows nothing of its own any more: what the display
    // holds at its place belongs to other windows.
    if (window != nullptr && window->IsShownOnScreen()) {
        record(*window);
    }
}

void ScreenshotRecorder::record(wxWindow& window) {
    const wxImage image = GrabWindowImage(window);
    wxImage& last = lastPictures_[wxGetTopLevelParent(&window)];
    if (!SamePixels(image, last)) {
        save(image, folder_ / FileNameOf(++recorded_, window));
        last = image;
    }
    if (dynamic_cast<SystemMessageBox*>(&window) != nullptr) {
        answerLater(window);
    }
}

void ScreenshotRecorder::save(const wxImage& image, const std::filesystem::path& file) {
    // NOTE: a box may show before the program loads the toolkit's image handlers (a refusal at
    // the start), and the toolkit reports a failed save in a box of its own, which nobody answers.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler());
    }
    const wxLogNull quiet;
    if (!image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) {
        GetDebugLog() << "ScreenshotRecorder::save: cannot write " << file.string() << std::endl;
    }
}

void ScreenshotRecorder::answerLater(wxWindow& box) {
    wxWeakRef<wxWindow> shown(&box);
    after(answerDelayMs_, [shown] {
        auto* dialog = dynamic_cast<wxDialog*>(shown.get());
        wxWindow* button = dialog != nullptr ? dialog->GetDefaultItem() : nullptr;
        if (dialog != nullptr && dialog->IsModal() && button != nullptr) {
            dialog->EndModal(button->GetId());
        }
    });
}

void ScreenshotRecorder::after(int delayMs, std::function<void()> action) {
    auto timer = std::make_unique<wxTimer>();
    timer->Bind(wxEVT_TIMER, [action = std::move(action)](wxTimerEvent&) { action(); });
    timer->StartOnce(delayMs);
    timers_.push_back(std::move(timer));
}
