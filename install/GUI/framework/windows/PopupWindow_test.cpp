/*
 * Takes the popup dialog through construction, its modal loop and destruction, with a real frame
 * as parent, and compares the window registry before and after. SetUp stores the templates; a test
 * then lets the dialog make its content from them, or first creates a registered window that the
 * dialog borrows. ShowModal blocks, so the checks on a shown dialog are handed to
 * guitest::WhenReady beforehand, and that callback has to call EndModal or ShowModal would not
 * return.
 */
#include "framework/windows/PopupWindow.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "framework/controldata/WindowData.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/ChildWindow.h"

namespace {

// The template "Progress" (a page 240 by 120 titled "Working") is one of "ROOT".
class PopupWindowTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Main", wxDefaultPosition, wxSize(500, 400));
        ControlTemplate progress = PageTemplate("Progress", wxRect(0, 0, 240, 120));
        progress.data->SetCaption("Working");
        SetTemplates(BaseApp::kRootTemplate, {progress});
        SetTemplates("Progress", {Template(10, "Bar", wxRect(10, 10, 200, 20))});
    }

    wxFrame* frame_ = nullptr;
};

TEST_F(PopupWindowTest, ANameNeitherRegisteredNorInRootShowsNothing) {
    PopupWindow popup(frame_, "Nowhere", &App());
    EXPECT_FALSE(popup.IsValid());
    // Returns before a modal loop starts, so no callback is queued to end it.
    EXPECT_EQ(popup.ShowModal(), 0);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(WindowRegistry::GetId("NowherePopup"), -1);
}

TEST_F(PopupWindowTest, ATemplateOfRootIsMadeShownAndDeletedWithTheDialog) {
    // Made on the heap so that the test chooses the moment of destruction and can look at the
    // registry afterwards.
    auto* popup = new PopupWindow(frame_, "Progress", &App());
    ASSERT_TRUE(popup->IsValid());
    EXPECT_TRUE(popup->OwnsContent());
    // A weak reference turns null when its window is destroyed, so it can still be tested after
    // the delete.
    const wxWeakRef<wxWindow> content(popup->GetContent());
    EXPECT_EQ(WindowRegistry::FindWindow("Progress"), content.get());
    EXPECT_EQ(WindowRegistry::FindWindow("ProgressPopup"), popup);
    EXPECT_EQ(popup->GetTitle(), "Working");
    EXPECT_EQ(popup->GetClientSize(), wxSize(240, 120));

    guitest::WhenReady([&](wxTopLevelWindow& window) {
        EXPECT_EQ(&window, popup);
        EXPECT_EQ(content->GetParent(), popup);
        // The close box does nothing.
        window.Close();
        // The close request was vetoed and the loop still runs; EndModal is what ends it, and its
        // code becomes ShowModal's result.
        EXPECT_TRUE(popup->IsModal());
        popup->EndModal(5100);
    });
    EXPECT_EQ(popup->ShowModal(), 5100);
    delete popup;
    EXPECT_FALSE(content);
    for (const char* name : {"Progress", "Bar", "ProgressPopup"}) {
        EXPECT_EQ(WindowRegistry::GetId(name), -1) << name;
    }
}

TEST_F(PopupWindowTest, ABorrowedWindowGoesBackToItsParentAndPlace) {
    auto* holder = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 400));
    // The place (30, 40) differs from the (0, 0) the page has inside the dialog, so a page left
    // unmoved at the end would be noticed.
    ControlTemplate page = PageTemplate("Progress", wxRect(30, 40, 240, 120));
    wxWindow* content = page.CreateControl(holder, &App());
    ASSERT_NE(content, nullptr);
    {
        // The inner block ends the dialog's life before the checks below: the destructor is what
        // gives the page back.
        PopupWindow popup(frame_, "Progress", &App());
        ASSERT_TRUE(popup.IsValid());
        EXPECT_FALSE(popup.OwnsContent());
        guitest::WhenReady([&](wxTopLevelWindow&) {
            EXPECT_EQ(content->GetParent(), &popup);
            EXPECT_EQ(content->GetPosition(), wxPoint(0, 0));
            popup.EndModal(1);
        });
        EXPECT_EQ(popup.ShowModal(), 1);
    }
    EXPECT_EQ(WindowRegistry::FindWindow("Progress"), content);
    EXPECT_EQ(content->GetParent(), holder);
    EXPECT_EQ(content->GetPosition(), wxPoint(30, 40));
    EXPECT_EQ(WindowRegistry::GetId("ProgressPopup"), -1);
}

TEST_F(PopupWindowTest, AContentStyleAboveZeroBecomesTheDialogs) {
    ControlTemplate plain = PageTemplate("Plain", wxRect(0, 0, 100, 100));
    plain.style = 0x20000800;  // caption and system menu
    ControlTemplate page = PageTemplate("Page", wxRect(0, 0, 100, 100));
    SetTemplates(BaseApp::kRootTemplate, {plain, page});
    PopupWindow styled(frame_, "Plain", &App());
    // The content's style has no close box bit; the dialog gets the box from the style's
    // translation.
    EXPECT_EQ(styled.GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    EXPECT_NE(styled.GetWindowStyleFlag() & wxTAB_TRAVERSAL, 0);
    // A page's default style has its top bit set: the dialog keeps its own.
    PopupWindow kept(frame_, "Page", &App());
    EXPECT_EQ(kept.GetWindowStyleFlag() & PopupWindow::kStyle, PopupWindow::kStyle);
    // wxVSCROLL is that top bit itself, so a page style passed on to the dialog would show here.
    EXPECT_EQ(kept.GetWindowStyleFlag() & (wxVSCROLL | wxHSCROLL), 0);
}

// The progress popup of an uninstall as it looks.
TEST_F(PopupWindowTest, APopupLooksAsOnWindows) {
    auto* text = NewData<TextData>();
    text->SetCaption("Removing the printer driver...");
    // Set before the dialog is constructed, because the constructor already creates the content
    // and its controls.
    SetTemplates("Progress", {Template(21, "Status", wxRect(10, 10, 220, 20), text),
                              Template(10, "Bar", wxRect(10, 40, 220, 20))});
    PopupWindow popup(frame_, "Progress", &App());
    ASSERT_TRUE(popup.IsValid());
    auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::FindWindow("Bar"));
    ASSERT_NE(bar, nullptr);
    bar->SetValue(60);
    guitest::WhenReady([&](wxTopLevelWindow& window) {
        // Compared inside the modal loop, while the dialog is on the screen.
        EXPECT_TRUE(guitest::MatchesScreen(window, "popup"));
        popup.EndModal(5100);
    });
    EXPECT_EQ(popup.ShowModal(), 5100);
}

}  // namespace
