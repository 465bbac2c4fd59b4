// The GUI test harness.
//
// Every test program of a GUI library is one ctest test (label "gui"): give the library's
// vantrel_library call GUI_TESTS. ctest runs it with scripts/run-gui-tests.sh on a desktop of its
// own: Xvfb at 1024x768, 24 bits, 96 dpi, with openbox, so that a shown frame is activated and
// takes the keyboard focus as on a desktop; the GTK theme Adwaita with the small CSS of
// testsupport/desktop/gtk-3.0 (entries and buttons take the templates' Windows sizes); the DejaVu
// fonts through testsupport/desktop/fontconfig. The program's main (RunTests) starts the toolkit
// once, with a TestAppOf the application class as the application, and then runs every test: the
// toolkit's own class (testsupport/main/GuiTestMain.cpp), or the GUI's BaseApp for the programs
// whose tests need the template store or the scripts (GUI_APP_TESTS of vantrel_library).
//
// A test derives its fixture from GuiTest: a machine folder of its own with its debug log
// (logtest::LogTest), every process-wide state reset before and after, and every window that the
// test left destroyed after it. Nothing here sleeps: the waits run the toolkit's events until what
// they wait for has happened, and give up with a failure only after kPatience.
//
//   auto* frame = new wxFrame(nullptr, wxID_ANY, "Title");
//   ... controls ...
//   frame->Show();
//   ASSERT_TRUE(guitest::WaitUntilReady(*frame));          // active, focused, painted
//   guitest::Click(*button);                               // a real click, through the X server
//   ASSERT_TRUE(guitest::RunUntil([&] { return clicked; }, "the click"));
//   EXPECT_TRUE(guitest::MatchesScreen(*frame, "frame-name"));
//
// A modal window runs its own loop: arrange what the test does in it before it is shown.
//
//   guitest::WhenReady([](wxTopLevelWindow& box) {
//       EXPECT_TRUE(guitest::MatchesScreen(box, "box-name"));
//       guitest::PressKey(WXK_RETURN);
//   });
//   const int answer = dialog.ShowModal();
//
// Screenshots (Screenshot.h) are compared with testdata/screens/<name>.png of the library's
// folder; `make screens` writes the references anew from what the tests show. Look at each new
// reference before committing it.
#pragma once

#include <wx/app.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>

#include "core/testsupport/LogTestSupport.h"
#include "framework/base/testsupport/EventWait.h"
#include "framework/base/testsupport/Screenshot.h"

namespace guitest {

// How long a wait may take before it fails (the program is stuck, not slow), in milliseconds.
inline constexpr int kPatience = 20000;

// What the harness does in the application of a GUI test program.
// Starts the harness (the application's OnInit). From then on a failed check of the toolkit, and a
// warning or critical message of GLib, GTK or GDK, fail the test that caused it, whatever the
// application in use, instead of a dialog that would wait for a user.
void StartHarness();
// Tells the harness of an event before the application filters it: top-level windows activated
// and painted, keys released.
void WatchEvent(wxEvent& event);

// The harness's side of the application, whatever its class.
class HarnessApp {
  public:
    // Deletes the windows and objects whose destruction is pending.
    virtual void DeletePending() = 0;

  protected:
    ~HarnessApp() = default;
};

// The application of a GUI test program: the Application class (wxApp or one derived from it)
// with the harness in it.
template <class Application>
class TestAppOf final : public Application, public HarnessApp {
  public:
    bool OnInit() override {
        StartHarness();
        return true;
    }
    int FilterEvent(wxEvent& event) override {
        WatchEvent(event);
        return Application::FilterEvent(event);
    }
    void DeletePending() override { this->DeletePendingObjects(); }
};

// Starts the toolkit with a TestAppOf<Application>, runs the tests, ends the toolkit: the whole
// main of a GUI test program. A program without a display fails with a line that says so.
int RunTestsWith(wxAppConsole* application, int argc, char** argv);
template <class Application>
int RunTests(int argc, char** argv) {
    return RunTestsWith(new TestAppOf<Application>(), argc, argv);
}

// Runs the toolkit's events until the condition holds, testing it whenever the toolkit has
// handled what was pending. False, with a test failure that names what was awaited, when it does
// not hold within kPatience. RunFor (EventWait.h) is the same without the failure.
bool RunUntil(const std::function<bool()>& condition, const std::string& what);

// Whether the window is ready for input and screenshots: shown, active (it has the keyboard
// focus) and painted since it became active.
bool IsReady(const wxTopLevelWindow& window);
// RunUntil the window is ready.
bool WaitUntilReady(wxTopLevelWindow& window);

// Runs the action, once, with the next top-level window that becomes ready from now on, after
// its paint; also inside a modal window's own loop. When none becomes ready within kPatience the
// test fails and every modal dialog is ended with wxID_CANCEL, so that the test goes on.
void WhenReady(std::function<void(wxTopLevelWindow& window)> action);

// Gives the window the keyboard focus and RunUntil it has it.
bool FocusOn(wxWindow& window);

// Input as a user gives it, through the X server: the events arrive when the toolkit's events
// run next (RunUntil, or the modal loop that the caller is in).
// Moves the pointer to the centre of the window and clicks the left button.
void Click(const wxWindow& window);
// Presses and releases a key (a wxKeyCode such as WXK_RETURN, or a character) in the focused
// window.
void PressKey(int key);
// Types the ASCII text into the focused window.
void TypeText(const std::string& text);
// PressKey with the modifiers (wxMOD_SHIFT, ...) held, then RunUntil a window (the focused one,
// which the key may have changed) has seen the key's release, so that each key is handled before
// the next.
bool PressKeyAndWait(int key, int modifiers = wxMOD_NONE);

// Destroys every top-level window, and deletes them at once when the harness is a HarnessApp.
void DestroyWindows(wxAppConsole* harness);

// Runs what the toolkit has pending, its idle handling included, until nothing is left; call it
// before a test makes an application of its own. NOTE: the toolkit's idle source belongs to the
// application that asked for it, but runs the idle handling of whichever application is the
// toolkit's then: a source still pending when a test's application takes over would be ended
// under it, leaving the harness's application a source it no longer has (its later wake-ups then
// wake nothing, and the toolkit's clean-up removes the source a second time).
void FinishIdleWork();

class GuiTest : public logtest::LogTest {
  protected:
    void TearDown() override;
};

}  // namespace guitest
