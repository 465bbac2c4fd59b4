/*
 * Runs the recorder against real windows and judges it by the PNG files it leaves in a folder made
 * for each test. The recorder learns of a window through its paint events, so the tests that use
 * one make it before they show the window. A picture then comes either from the recorder's own
 * timer, while the test runs the event loop, or from TakePictures, which waits for it. The number
 * in a file name carries part of the check: a picture wrongly saved would take a number and appear
 * as an additional file.
 */
#include "framework/recorder/ScreenshotRecorder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "framework/base/SystemMessageBox.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/windows/ChildWindow.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotRecorderTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        InstallMessageBoxPresenter();
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("vantrel-recorder-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A picture left by an earlier run would satisfy the exists checks at once. The folder is
        // not made again here, since the recorder's constructor makes it.
        fs::remove_all(folder_);
    }
    void TearDown() override {
        // The recorder is a local of the test body, so it is gone by now and writes nothing more
        // into the folder.
        GuiTest::TearDown();
        fs::remove_all(folder_);
    }

    // A frame named MAIN, filled by a panel of the colour; the panel.
    static wxPanel* MakeFrameWithPanel(const wxColour& colour) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(200, 120),
                                  wxDEFAULT_FRAME_STYLE, "MAIN");
        auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 120));
        panel->SetBackgroundColour(colour);
        return panel;
    }

    // The colour in the middle of the picture.
    static wxColour MiddleOf(const fs::path& file) {
        wxImage picture;
        if (!picture.LoadFile(file.string(), wxBITMAP_TYPE_PNG)) {
            // An unreadable picture thus compares unequal to the colours the tests expect, and the
            // test fails there instead of reading pixels of an empty image.
            return wxNullColour;
        }
        const int x = picture.GetWidth() / 2;
        const int y = picture.GetHeight() / 2;
        return {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)};
    }

    fs::path folder_;
};

// The title matters only where the name is empty or the toolkit's default.
struct RecorderNameCase {
    const char* name;
    const char* title;
    const char* file;
};

// The replacement works on UTF-8 bytes, not characters: after "Entfernen" come ":", a space, two
// bytes of "ä", "/" and two bytes of "ö", which makes seven underscores. With neither name nor
// title the text is empty and "window" stands in.
const RecorderNameCase kRecorderNames[] = {
    {"MAIN", "Remove Example Printer", "07-MAIN.png"},
    {wxFrameNameStr, "Remove Example Printer", "07-Remove_Example_Printer.png"},
    {wxFrameNameStr, "Entfernen: ä/ö", "07-Entfernen_______.png"},
    {"", "", "07-window.png"},
    {"a.b-c_d", "x", "07-a.b-c_d.png"},
};

TEST_F(ScreenshotRecorderTest, AWindowsPictureIsNamedByItsNameOrElseItsTitle) {
    for (const RecorderNameCase& c : kRecorderNames) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(c.title),
                                  wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                  c.name);
        // FileNameOf is static and depends only on its arguments, so no recorder is needed; 7 is
        // padded to "07".
        EXPECT_EQ(ScreenshotRecorder::FileNameOf(7, *frame), c.file) << c.name;
        frame->Destroy();
    }
}

TEST_F(ScreenshotRecorderTest, EachWindowIsSavedOnceAfterItsFirstPaintAndABoxIsAnswered) {
    // Answers a box 10 ms after its picture instead of 1000; the settle time stays at its default
    // of 250 ms.
    ScreenshotRecorder recorder(folder_, 10);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(200, 120),
                              wxDEFAULT_FRAME_STYLE, "MAIN");
    frame->SetBackgroundColour(*wxBLUE);
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    ASSERT_TRUE(guitest::RunUntil([&] { return fs::exists(folder_ / "01-MAIN.png"); },
                                  "the frame's picture"));
    // Forces another paint; the frame is already among the painted windows, so no new picture
    // becomes pending.
    frame->Refresh();
    guitest::RunFor([] { return false; }, 100);

    // The box is answered with its default button (No), without anyone pressing it.
    const platform::MessageBoxCall call{0, "Remove the printer?", "Question",
                                        platform::kMbYesNo | platform::kMbDefButton2};
    EXPECT_EQ(PresentMessageBox(call), platform::kIdNo);
    // The recorder saves a box's picture before it starts the answer timer, so an answered box
    // already has its file.
    ASSERT_TRUE(guitest::RunUntil([&] { return fs::exists(folder_ / "02-Question.png"); },
                                  "the box's picture"));

    wxImage picture;
    ASSERT_TRUE(picture.LoadFile((folder_ / "01-MAIN.png").string(), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(picture.GetSize(), frame->GetClientSize());
    EXPECT_EQ(picture.GetBlue(picture.GetWidth() / 2, picture.GetHeight() / 2), 255);
    // A repaint makes no second picture.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) {
        ++files;
    }
    // One file for the frame and one for the box.
    EXPECT_EQ(files, 2U);
}

// A window paints before the panels in it: the picture waits for them.
TEST_F(ScreenshotRecorderTest, AWindowsPictureShowsThePanelsInIt) {
    ScreenshotRecorder recorder(folder_, 10);
    wxWindow* frame = MakeFrameWithPanel(*wxGREEN)->GetParent();
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*static_cast<wxFrame*>(frame)));
    ASSERT_TRUE(guitest::RunUntil([&] { return fs::exists(folder_ / "01-MAIN.png"); },
                                  "the frame's picture"));
    // The frame's own background was not set, so green can only come from the panel.
    EXPECT_EQ(MiddleOf(folder_ / "01-MAIN.png"), *wxGREEN);
    frame->Destroy();
}

// The program hides or replaces a window at once: the picture is taken before, and shows it.
TEST_F(ScreenshotRecorderTest, TakePicturesSavesAWindowBeforeTheProgramChangesIt) {
    ScreenshotRecorder recorder(folder_, 10);
    wxPanel* panel = MakeFrameWithPanel(*wxBLUE);
    wxWindow* frame = panel->GetParent();
    frame->Show();
    // Not one turn of the event loop since the window was shown.
    ScreenshotRecorder::TakePictures();
    // No waiting is needed: TakePictures lets the frame paint, sits out the settle time and
    // returns once nothing is pending.
    ASSERT_TRUE(fs::exists(folder_ / "01-MAIN.png"));
    // From here on the window looks different and then vanishes, so a picture taken late could not
    // be blue.
    panel->SetBackgroundColour(*wxRED);
    panel->Refresh();
    frame->Hide();
    // Longer than the 250 ms settle time, so the timer started at the first paint fires too. It
    // finds the frame no longer pending and must save nothing.
    guitest::RunFor([] { return false; }, 400);

    EXPECT_EQ(MiddleOf(folder_ / "01-MAIN.png"), *wxBLUE);
    EXPECT_FALSE(fs::exists(folder_ / "02-MAIN.png"));
    frame->Destroy();
}

// A page that fills its frame repeats the frame's picture: it takes none, nor a number. A page
// that shows something else in its place gets the next one.
TEST_F(ScreenshotRecorderTest, APictureThatRepeatsTheLastOneOfItsWindowIsNotSaved) {
    ScreenshotRecorder recorder(folder_, 10);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(200, 120),
                              wxDEFAULT_FRAME_STYLE, "MAIN");
    const auto page = [&](const wxColour& colour) {
        // The page covers the whole client area, so its picture has the same pixels as the
        // frame's. It has no name of its own, hence "window" in the file names below.
        auto* window =
            new ChildWindow(frame, nullptr, nullptr, wxPoint(0, 0), frame->GetClientSize(), 0);
        window->SetBackgroundColour(colour);
        return window;
    };
    ChildWindow* first = page(*wxBLUE);
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    // Both the frame and the page are pending. The frame painted first and is saved as 01; the
    // page then matches the last picture kept for their common top-level window and is dropped.
    ScreenshotRecorder::TakePictures();
    ASSERT_TRUE(fs::exists(folder_ / "01-MAIN.png"));
    EXPECT_FALSE(fs::exists(folder_ / "02-window.png"));

    first->Hide();
    // A new window has its first paint still to come, so it gets a picture of its own. Green
    // differs from the blue kept for the frame, and as the dropped picture did not raise the
    // count, this one is 02.
    page(*wxGREEN)->Show();
    ScreenshotRecorder::TakePictures();
    EXPECT_EQ(MiddleOf(folder_ / "01-MAIN.png"), *wxBLUE);
    EXPECT_EQ(MiddleOf(folder_ / "02-window.png"), *wxGREEN);
    EXPECT_FALSE(fs::exists(folder_ / "03-window.png"));
    frame->Destroy();
}

// A window hidden before its picture is due leaves none: the display holds other windows there.
TEST_F(ScreenshotRecorderTest, AWindowHiddenBeforeItsPictureLeavesNone) {
    // A settle time of a whole second leaves room to hide the frame after its first paint but
    // before its picture is due.
    ScreenshotRecorder recorder(folder_, 10, 1000);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(200, 120),
                              wxDEFAULT_FRAME_STYLE, "MAIN");
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    frame->Hide();
    // Outlasts the 1000 ms settle time, so the recorder's timer fires while the frame is hidden
    // and drops the pending entry.
    guitest::RunFor([] { return false; }, 1300);
    // Must neither save the hidden frame nor wait for it, since only windows shown on screen count
    // as awaiting a paint.
    ScreenshotRecorder::TakePictures();
    EXPECT_FALSE(fs::exists(folder_ / "01-MAIN.png"));
    frame->Destroy();
}

// A refusal box shows before the program loads the toolkit's image handlers.
TEST_F(ScreenshotRecorderTest, APictureIsSavedBeforeTheImageHandlersAreLoaded) {
    wxImage::RemoveHandler("PNG file");
    // Without this check the test could pass with the handler still loaded and prove nothing.
    ASSERT_EQ(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
    ScreenshotRecorder recorder(folder_, 10);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(200, 120),
                              wxDEFAULT_FRAME_STYLE, "MAIN");
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    ASSERT_TRUE(guitest::RunUntil(
        [&] {
            // An empty file does not count yet, so the wait goes on until the picture has content.
            return fs::exists(folder_ / "01-MAIN.png") && fs::file_size(folder_ / "01-MAIN.png");
        },
        "the frame's picture"));
    wxImage picture;
    // Loading needs the PNG handler as well. The test does not add it back, so this also shows
    // that the recorder did while saving.
    EXPECT_TRUE(picture.LoadFile((folder_ / "01-MAIN.png").string(), wxBITMAP_TYPE_PNG));
    frame->Destroy();
}

}  // namespace
