#include "framework/windows/FrameWindow.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/StyleTranslation.h"
#include "framework/controldata/ButtonData.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/ChildWindow.h"
#include "platform/MessageBox.h"
#include "platform/WindowStyles.h"

namespace {

using Sections = std::vector<std::string>;

// Caption, system menu, minimize and maximize boxes, a frame that can be resized.
constexpr uint32_t kStyle = 0x20000e40;

// The main frame with the splitter "mainSplitter" of the main template and the page "Page1" of
// "ROOT", which ChangeWindow puts in its left pane.
class FrameWindowTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        ASSERT_TRUE(UseSections({"Page1.Close", "Main.Close"}));
        auto* data = NewData<SplitterData>();
        data->SetSplitMode(SplitterData::kVertical);
        data->SetSashPosition(150);
        splitter_ = Template(18, "mainSplitter", wxRect(0, 0, 600, 400), data);
        SetTemplates(BaseApp::kRootTemplate, {PageTemplate("Page1", wxRect(0, 0, 150, 400))});
    }

    static void UseLanguage(const char* code) {
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    FrameWindow* MakeFrame(BaseApp* application) {
        auto* frame = new FrameWindow(application, &splitter_, "Uninstall", wxDefaultPosition,
                                      wxSize(620, 440), kStyle);
        if (application != nullptr) {
            ScriptControl::ChangeWindow(frame, "Page1", "mainSplitter.left", false);
        }
        return frame;
    }

    // Asks the frame to close, as the close box does, and runs what that leaves pending.
    static bool Closes(FrameWindow* frame) {
        const wxWeakRef<FrameWindow> alive(frame);
        frame->Close();
        dynamic_cast<guitest::HarnessApp&>(App()).DeletePending();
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
    ASSERT_TRUE(page);
    delete frame;
    EXPECT_FALSE(page);
    EXPECT_EQ(WindowRegistry::GetId("mainSplitter"), -1);
    EXPECT_EQ(WindowRegistry::GetId("Page1"), -1);
}

TEST_F(FrameWindowTest, ClosingRunsTheFirstPanesCloseThenMainCloseThenAsksTheUser) {
    FrameWindow* frame = MakeFrame(&App());
    TakeRan();
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_FALSE(Closes(frame));
    EXPECT_EQ(TakeRan(), (Sections{"Page1.Close", "Main.Close"}));
    ASSERT_EQ(platform::GetMessageBoxCalls().size(), 1u);

    platform::QueueMessageBoxAnswer(platform::kIdYes);
    EXPECT_TRUE(Closes(frame));
    EXPECT_EQ(TakeRan(), (Sections{"Page1.Close", "Main.Close"}));
}

TEST_F(FrameWindowTest, WhileTheApplicationExitsOnlyTheUserIsAsked) {
    FrameWindow* frame = MakeFrame(&App());
    App().SetTopWindow(frame);
    TakeRan();
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_FALSE(App().ExitApp(true));
    EXPECT_TRUE(TakeRan().empty());
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
    // Without prompting the frame closes at once.
    const wxWeakRef<FrameWindow> alive(frame);
    EXPECT_TRUE(App().ExitApp(false));
    dynamic_cast<guitest::HarnessApp&>(App()).DeletePending();
    EXPECT_FALSE(alive);
    EXPECT_EQ(platform::GetMessageBoxCalls().size(), 1u);
}

TEST_F(FrameWindowTest, AFrameWithoutApplicationClosesAtOnceAndMenuCommandOneClosesIt) {
    FrameWindow* bare = MakeFrame(nullptr);
    EXPECT_TRUE(Closes(bare));
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());

    FrameWindow* frame = MakeFrame(&App());
    const wxWeakRef<FrameWindow> alive(frame);
    platform::QueueMessageBoxAnswer(platform::kIdYes);
    wxCommandEvent command(wxEVT_MENU, FrameWindow::kCloseCommand);
    frame->GetEventHandler()->ProcessEvent(command);
    dynamic_cast<guitest::HarnessApp&>(App()).DeletePending();
    EXPECT_FALSE(alive);
}

TEST_F(FrameWindowTest, InARightToLeftLanguageTheFrameIsMirroredAndItsPageIsNot) {
    UseLanguage("he");
    FrameWindow* frame = MakeFrame(&App());
    EXPECT_EQ(GetExtendedStyle(*frame), platform::kWsExLayoutRtl | platform::kWsExNoInheritLayout);
    EXPECT_EQ(frame->GetLayoutDirection(), wxLayout_RightToLeft);
    EXPECT_EQ(frame->GetHost()->GetLayoutDirection(), wxLayout_LeftToRight);
    // The host fills the frame from the start, and the main control is mirrored in its width.
    EXPECT_EQ(frame->GetHost()->GetClientSize(), frame->GetClientSize());
    EXPECT_EQ(frame->GetMainControl()->GetPosition().x, frame->GetClientSize().x - 600);
}

// A script of the main control (MAIN.Init) may show the frame at once: the frame has the inside
// it was asked for before the control is made, and its host fills it.
TEST_F(FrameWindowTest, AFrameSizedByItsInsideHasThatInsideBeforeItsMainControlIsMade) {
    auto* frame = new FrameWindow(&App(), &splitter_, "Uninstall", wxDefaultPosition,
                                  wxSize(600, 400), kStyle, FrameWindow::SizeOf::kInside);
    EXPECT_EQ(frame->GetClientSize(), wxSize(600, 400));
    // The host, which holds the main control, was made as large as the inside.
    EXPECT_EQ(frame->GetHost()->GetClientSize(), wxSize(600, 400));
    frame->Destroy();
}

struct ScreenCase {
    const char* language;
    const char* screen;
    const char* components;
    const char* remove;
    const char* progress;
    const char* folder;
};

const ScreenCase kScreens[] = {
    {"en", "frame-en", "Installed components", "Remove", "Progress", "C:\\Program Files\\Printer"},
    {"he", "frame-he", "רכיבים מותקנים", "הסר", "התקדמות", "C:\\Program Files\\Printer"},
};

// The uninstaller's main window as it looks: a page of components on the left of mainSplitter
// (on the right in Hebrew) and a page of details beside it.
TEST_F(FrameWindowTest, TheFrameWithItsSplitterAndPagesLooksAsOnWindows) {
    // The frame's client area is the splitter's 600 by 400 from the start, so that the
    // splitter is mirrored in that width: the frame's size is that and the window manager's
    // decoration, which the toolkit knows once it has shown a frame.
    auto* shown = new wxFrame(nullptr, wxID_ANY, "Decoration", wxDefaultPosition, wxSize(300, 200),
                              TranslateStyle(StyleKind::kTopLevel, kStyle));
    shown->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*shown));
    const wxSize decoration = shown->GetSize() - shown->GetClientSize();
    delete shown;
    for (const ScreenCase& c : kScreens) {
        UseLanguage(c.language);
        auto* components = NewData<TextData>();
        components->SetCaption(c.components);
        components->SetForceHtml(true);
        auto* remove = NewData<ButtonData>();
        remove->SetCaption(c.remove);
        auto* progress = NewData<ControlData>();
        progress->SetCaption(c.progress);
        auto* folder = NewData<ControlData>();
        folder->SetCaption(c.folder);
        SetTemplates("Home", {Template(21, "Components", wxRect(10, 10, 130, 40), components),
                              Template(2, "Remove", wxRect(10, 350, 100, 24), remove)});
        SetTemplates("Details", {Template(19, "ProgressBox", wxRect(10, 10, 420, 80), progress),
                                 Template(10, "Bar", wxRect(20, 40, 400, 20)),
                                 Template(8, "Folder", wxRect(10, 110, 300, 22), folder)});
        // Each page fits its pane, which the sash (5 pixels) makes a little smaller than the
        // splitter's side, so that neither shows scroll bars.
        SetTemplates(BaseApp::kRootTemplate, {PageTemplate("Home", wxRect(0, 0, 140, 400)),
                                              PageTemplate("Details", wxRect(0, 0, 440, 400))});
        auto* frame = new FrameWindow(&App(), &splitter_, "Uninstall", wxDefaultPosition,
                                      wxSize(600, 400) + decoration, kStyle);
        ASSERT_EQ(frame->GetClientSize(), wxSize(600, 400));
        ScriptControl::ChangeWindow(frame, "Home", "mainSplitter.left", false);
        ScriptControl::ChangeWindow(frame, "Details", "mainSplitter.right", false);
        auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::FindWindow("Bar"));
        ASSERT_NE(bar, nullptr);
        bar->SetValue(40);
        // The keyboard focus rests in a window of one pixel, so that no control shows it.
        auto* elsewhere = new wxWindow(frame->GetHost(), wxID_ANY, wxPoint(0, 0), wxSize(1, 1));
        frame->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame));
        elsewhere->SetFocus();
        ASSERT_TRUE(guitest::RunUntil([&] { return wxWindow::FindFocus() == elsewhere; }, "focus"));
        EXPECT_TRUE(guitest::MatchesScreen(*frame, c.screen));
        delete frame;
    }
}

}  // namespace
