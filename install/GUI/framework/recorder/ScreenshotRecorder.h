// ScreenshotRecorder: leaves pictures of what the program shows, for unattended runs.
//
// While it lives, each top-level window, page (ChildWindow) and message box is saved after its
// first paint, once its controls have had the time to paint themselves too (kSettleDelayMs), as
// "NN-<name>.png" in a host folder, NN counting the pictures saved in the order the windows were
// first painted (01, 02, ...), the name being the window's name, or its title when the toolkit
// gave it only a default name, with every character but letters, digits, ".", "-" and "_" as "_".
// A message box (SystemMessageBox) is then answered with its default button after a delay, so
// that a run nobody watches never waits for an answer.
//
// A picture with the same pixels as the last one saved of its top-level window (a page that fills
// its frame or its popup, say) repeats it: it is not saved and takes no number.
//
// A program that goes on at once hides, covers or replaces a window before its picture is due:
// the window layer calls TakePictures (through PictureHook, which the recorder sets while it
// lives) before it shows a box or a popup over others, replaces a page, ends a popup or ends the
// program, so that each picture shows what the window showed.
//
// The program makes one when VANTREL_SCREENSHOTS names a folder. GUI thread only.
#pragma once

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class wxWindow;

class ScreenshotRecorder : public wxEventFilter {
  public:
    static constexpr int kAnswerDelayMs = 1000;
    // NOTE: a window's first paint comes before those of its pages and controls (each paints in
    // its own window of the X server): a picture taken at once shows them black.
    static constexpr int kSettleDelayMs = 250;

    // Records into the folder (made when missing), each window settleDelayMs after its first
    // paint; boxes are answered answerDelayMs after their picture.
    explicit ScreenshotRecorder(std::filesystem::path folder, int answerDelayMs = kAnswerDelayMs,
                                int settleDelayMs = kSettleDelayMs);
    ~ScreenshotRecorder() override;
    ScreenshotRecorder(const ScreenshotRecorder&) = delete;
    ScreenshotRecorder& operator=(const ScreenshotRecorder&) = delete;

    // The recorder that VANTREL_SCREENSHOTS asks for; null without it.
    static std::unique_ptr<ScreenshotRecorder> FromEnvironment();

    // The file name a window's picture gets as the number-th one.
    static std::string FileNameOf(int number, const wxWindow& window);

    int FilterEvent(wxEvent& event) override;

    // With a recorder at work: the windows shown paint, and the pictures not yet taken are taken
    // now, each once its settle time has passed (the program waits for it). Without one, nothing.
    static void TakePictures();

  private:
    using Clock = std::chrono::steady_clock;
    // A window painted whose picture is still to be taken.
    struct Pending {
        wxWeakRef<wxWindow> window;
        Clock::time_point due;
    };

    // Whether the window, or a window in it that gets a picture, is shown and not yet painted.
    bool awaitsFirstPaint(const wxWindow& window) const;
    bool awaitsFirstPaint() const;
    void takePending();
    // Takes the picture of the window when it still waits for one.
    void takeIfPending(wxWindow* window);
    // Saves the window's picture unless it repeats the last one of its top-level window (see
    // above); answers a box.
    void record(wxWindow& window);
    static void save(const wxImage& image, const std::filesystem::path& file);
    void answerLater(wxWindow& box);
    // Runs the action once, after the delay.
    void after(int delayMs, std::function<void()> action);

    std::filesystem::path folder_;
    int answerDelayMs_;
    int settleDelayMs_;
    int recorded_ = 0;
    // The windows painted so far; a window leaves the set when it is destroyed, so that a new
    // window at the same address is recorded again.
    std::set<const wxWindow*> painted_;
    // The last picture saved of each top-level window, until the window is destroyed.
    std::map<const wxWindow*, wxImage> lastPictures_;
    std::vector<Pending> pending_;
    std::vector<std::unique_ptr<wxTimer>> timers_;

    // The recorder at work, for TakePictures.
    static ScreenshotRecorder* active_;
};
