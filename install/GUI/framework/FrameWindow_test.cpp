/*
 * Tests the life of the main frame: what it holds when built, what closing it runs and asks, and
 * how it is laid out in a right-to-left language. The fixture supplies a splitter template and a
 * page, and MakeFrame joins them. Closing tests queue the user's answer first, then close, then
 * compare the sections that ran and the number of message boxes. Whether a frame is gone is read
 * from a weak reference after pending deletions have run.
 */
#include "framework/FrameWindow.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/ChildWindow.h"
#include "framework/ExtendedStyle.h"
#include "framework/ScriptControl.h"
#include "framework/SplitterWindow.h"
#include "framework/WindowData.h"
#include "framework/WindowRegistry.h"
#include "framework/testsupport/ScriptTest.h"
#include "platform/MessageBox.h"
#include "platform/WindowStyles.h"

namespace {

using Sections = std::vector<std::string>;

// The main frame with the splitter "mainSplitter" of the main template and the page "Page1" of
// "ROOT", which ChangeWindow puts in its left pane.
class FrameWindowTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        ASSERT_TRUE(UseSections({"Page1.Close", "Main.Close"}));
        auto* data = NewData<SplitterData>();
        data->SetSplitMode(SplitterData::kVertical);
        // The sash stands at 150, the width of the page's rectangle, so the page fits the left
        // pane.
        data->SetSashPosition(150);
        splitter_ = Template(18, "mainSplitter", wxRect(0, 0, 600, 400), data);
        SetTemplates(BaseApp::kRootTemplate, {PageTemplate("Page1", wxRect(0, 0, 150, 400))});
    }

    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    FrameWindow* MakeFrame(BaseApp* application) {
        auto* frame = new FrameWindow(application, &splitter_, "Uninstall", wxDefaultPosition,
                                      wxSize(620, 440), 0x20000e40);
        // A frame without an application gets no page, so that test sees just what the constructor
        // makes.
        if (application != nullptr) {
            ScriptControl::ChangeWindow(frame, "Page1", "mainSplitter.left", false);
        }
        return frame;
    }

    // Asks the frame to close, as the close box does, and runs what that leaves pending.
    static bool Closes(FrameWindow* frame) {
        // A closed top-level window is deleted later and not inside Close. The weak reference
        // turns null once DeletePending has really destroyed the frame, so it can be tested
        // without touching a dead object.
        const wxWeakRef<FrameWindow> alive(frame);
        frame->Close();
        dynamic_cast<guitest::TestApp&>(App()).DeletePending();
        return !alive;
    }

    ControlTemplate splitter_;
};

TEST_F(FrameWindowTest, ItHoldsThePageAndTheMainControlOfTheTemplate) {
    FrameWindow* frame = MakeFrame(&App());
    ASSERT_NE(frame->GetHost(), nullptr);
    EXPECT_EQ(frame->GetHost()->GetParent(), frame);
    EXPECT_EQ(frame->GetHost()->GetWindowName(), "");
    auto* splitter = dynamic_cast<SplitterWindow*>(frame->GetMainControl());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetParent(), frame->GetHost());
    EXPECT_EQ(WindowRegistry::FindWindow("mainSplitter"), splitter);
    EXPECT_EQ(frame->GetTitle(), "Uninstall");
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_NE(frame->GetWindowStyleFlag() & wxCLOSE_BOX, 0);

    // Destroying the frame destroys the main control, its panes and their entries.
    const wxWeakRef<wxWindow> page(WindowRegistry::FindWindow("Page1"));
    // Without this check the test after the delete would also pass if the page had never been
    // made.
    ASSERT_TRUE(page);
    delete frame;
    EXPECT_FALSE(page);
    // An id of -1 means that the name is no longer registered.
    EXPECT_EQ(WindowRegistry::GetId("mainSplitter"), -1);
    EXPECT_EQ(WindowRegistry::GetId("Page1"), -1);
}

TEST_F(FrameWindowTest, ClosingRunsTheFirstPanesCloseThenMainCloseThenAsksTheUser) {
    FrameWindow* frame = MakeFrame(&App());
    // Discards the sections that ran while the frame was built, so that the next call returns
    // those of the closing alone.
    TakeRan();
    // The answer has to be queued before Close, because the question is asked during that call.
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_FALSE(Closes(frame));
    // Both sections run before the question, so they have run even though the user said no. The
    // second attempt below runs them again.
    EXPECT_EQ(TakeRan(), (Sections{"Page1.Close", "Main.Close"}));
    ASSERT_EQ(platform::GetMessageBoxCalls().size(), 1u);

    platform::QueueMessageBoxAnswer(platform::kIdYes);
    EXPECT_TRUE(Closes(frame));
    EXPECT_EQ(TakeRan(), (Sections{"Page1.Close", "Main.Close"}));
}

TEST_F(FrameWindowTest, WhileTheApplicationExitsOnlyTheUserIsAsked) {
    FrameWindow* frame = MakeFrame(&App());
    // ExitApp is given no window, so the frame is made the application's top window first.
    App().SetTopWindow(frame);
    TakeRan();
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_FALSE(App().ExitApp(true));
    EXPECT_TRUE(TakeRan().empty());
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
    // Without prompting the frame closes at once.
    const wxWeakRef<FrameWindow> alive(frame);
    EXPECT_TRUE(App().ExitApp(false));
    dynamic_cast<guitest::TestApp&>(App()).DeletePending();
    EXPECT_FALSE(alive);
    // The count is still 1, from the refused exit: the second exit asked nothing.
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
}

TEST_F(FrameWindowTest, AFrameWithoutApplicationClosesAtOnceAndMenuCommandOneClosesIt) {
    FrameWindow* bare = MakeFrame(nullptr);
    EXPECT_TRUE(Closes(bare));
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());

    FrameWindow* frame = MakeFrame(&App());
    const wxWeakRef<FrameWindow> alive(frame);
    platform::QueueMessageBoxAnswer(platform::kIdYes);
    // The menu command takes the same way as the close box and needs the queued yes.
    wxCommandEvent command(wxEVT_MENU, FrameWindow::kCloseCommand);
    frame->GetEventHandler()->ProcessEvent(command);
    dynamic_cast<guitest::TestApp&>(App()).DeletePending();
    EXPECT_FALSE(alive);
}

TEST_F(FrameWindowTest, InARightToLeftLanguageTheFrameIsMirroredAndItsPageIsNot) {
    // The language is loaded first, so that the frame is created under it.
    UseLanguage("he");
    FrameWindow* frame = MakeFrame(&App());
    // The second bit stops the mirrored layout from passing to child windows, which is why the
    // host below is still left to right.
    EXPECT_EQ(GetExtendedStyle(*frame), platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout);
    EXPECT_EQ(frame->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_EQ(frame->GetHost()->GetLayoutDirection(), wxLayout_LeftToRight);
}

}  // namespace
