/*
 * Checks which pane is first and which second for each mix of language and split mode, then the
 * focus, the removal of panes and the destruction. The fixture leaves the splitter without a
 * split, so a test splits or fills it itself. The language is state shared through NlsFile, which
 * is why the tests that depend on mirroring set it before they split.
 */
#include "framework/controls/SplitterWindow.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/WindowRegistry.h"

namespace {

class SplitterWindowTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Splitter", wxDefaultPosition, wxSize(640, 480));
        splitter_ = new SplitterWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(600, 400), 0);
        // Being a child does not make a panel a pane: the splitter holds no window until a split
        // or Initialize gives it one.
        a_ = new wxPanel(splitter_);
        b_ = new wxPanel(splitter_);
    }

    static void UseLanguage(const char* code) {
        // For "he" this loads C:\Config\nls\he.nls as the language he. The first piece is made a
        // CStdStr because two character pointers cannot be added.
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    wxFrame* frame_ = nullptr;
    SplitterWindow* splitter_ = nullptr;
    wxPanel* a_ = nullptr;
    wxPanel* b_ = nullptr;
};

TEST_F(SplitterWindowTest, InARightToLeftLanguageTheFirstPaneOfAVerticalSplitShowsOnTheRight) {
    UseLanguage("he");
    // The toolkit receives b_ as its first window and a_ as its second, so a_ lands on the right
    // while GetFirstPane still gives a_.
    ASSERT_TRUE(splitter_->SplitVertically(a_, b_, 200));
    EXPECT_TRUE(splitter_->IsMirrored());
    EXPECT_GT(a_->GetPosition().x, b_->GetPosition().x);
    EXPECT_EQ(splitter_->GetFirstPane(), a_);
    EXPECT_EQ(splitter_->GetSecondPane(), b_);
    // The sash is where it was asked for: the factory mirrors a template's sash.
    EXPECT_EQ(splitter_->GetSashPosition(), 200);
}

TEST_F(SplitterWindowTest, InALeftToRightLanguageTheFirstPaneShowsOnTheLeft) {
    UseLanguage("en");
    ASSERT_TRUE(splitter_->SplitVertically(a_, b_, 200));
    EXPECT_FALSE(splitter_->IsMirrored());
    EXPECT_LT(a_->GetPosition().x, b_->GetPosition().x);
    EXPECT_EQ(splitter_->GetFirstPane(), a_);
    EXPECT_EQ(splitter_->GetSecondPane(), b_);
}

TEST_F(SplitterWindowTest, AHorizontalSplitIsNeverMirrored) {
    // Arabic reads right to left, so only the horizontal mode keeps this split from being
    // mirrored.
    UseLanguage("ar");
    ASSERT_TRUE(splitter_->SplitHorizontally(a_, b_, 100));
    EXPECT_FALSE(splitter_->IsMirrored());
    EXPECT_LT(a_->GetPosition().y, b_->GetPosition().y);
    EXPECT_EQ(a_->GetPosition().x, b_->GetPosition().x);
    EXPECT_EQ(splitter_->GetFirstPane(), a_);
    EXPECT_EQ(splitter_->GetSecondPane(), b_);
}

TEST_F(SplitterWindowTest, AMirroredSplitterWithOnlyOneWindowGivesItAsFirstPaneOnlyByFallBack) {
    UseLanguage("he");
    // The toolkit's split mode is vertical by default, so the splitter counts as mirrored without
    // a split. Its first window is a_ and its second is null, which makes a_ the second pane and
    // the first only by fallBack.
    splitter_->Initialize(a_);
    EXPECT_EQ(splitter_->GetFirstPane(true), a_);
    EXPECT_EQ(splitter_->GetFirstPane(false), nullptr);
    EXPECT_EQ(splitter_->GetSecondPane(), a_);
    // The place a script names: the only window is the first pane.
    EXPECT_EQ(splitter_->GetPane(true), a_);
    EXPECT_EQ(splitter_->GetPane(false), nullptr);

    // Not mirrored, the only window is the first pane either way.
    UseLanguage("en");
    // The splitter itself was not touched; the change of language alone turns the answers round.
    EXPECT_EQ(splitter_->GetFirstPane(false), a_);
    EXPECT_EQ(splitter_->GetSecondPane(), nullptr);
    EXPECT_EQ(splitter_->GetPane(true), a_);
    EXPECT_EQ(splitter_->GetPane(false), nullptr);
}

TEST_F(SplitterWindowTest, ItTakesTheFocusWhenShownEnabledAndAChildTakesIt) {
    // A splitter of its own, because the fixture's has panels as children, and an empty panel can
    // take the focus itself.
    SplitterWindow* splitter =
        new SplitterWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(200, 100), 0);
    splitter->Initialize(new wxStaticText(splitter, wxID_ANY, "Text"));
    EXPECT_FALSE(splitter->AcceptsFocus());
    // The button is a child but no pane, which is enough, since the children are asked.
    new wxButton(splitter, wxID_ANY, "Go");
    EXPECT_TRUE(splitter->AcceptsFocus());
    // Each condition is taken away alone: first hidden but enabled, then shown again but disabled.
    splitter->Hide();
    EXPECT_FALSE(splitter->AcceptsFocus());
    splitter->Show();
    splitter->Disable();
    EXPECT_FALSE(splitter->AcceptsFocus());
}

TEST_F(SplitterWindowTest, ARemovedPaneHidesAndLeavesTheOtherAlone) {
    UseLanguage("he");
    ASSERT_TRUE(splitter_->SplitVertically(a_, b_, 200));
    // A child that is no pane changes nothing.
    auto* other = new wxPanel(splitter_);
    splitter_->RemovePane(other);
    EXPECT_TRUE(splitter_->IsSplit());
    EXPECT_TRUE(other->IsShown());

    // Mirrored, a_ is the toolkit's second window; the unsplit leaves b_ as the first.
    splitter_->RemovePane(a_);
    EXPECT_FALSE(splitter_->IsSplit());
    EXPECT_EQ(splitter_->GetWindow1(), b_);
    EXPECT_FALSE(a_->IsShown());
    // With no split left, this takes the other path of RemovePane, which empties the splitter by
    // hand.
    splitter_->RemovePane(b_);
    EXPECT_EQ(splitter_->GetWindow1(), nullptr);
    EXPECT_FALSE(b_->IsShown());
    // The panels stay the splitter's children, and go with it.
    const wxWeakRef<wxPanel> a(a_);
    // A child window is deleted at once by Destroy, and the weak reference turns null when its
    // panel goes.
    splitter_->Destroy();
    EXPECT_FALSE(a);
}

TEST_F(SplitterWindowTest, DestroyingItUnregistersItselfAndDestroysAndUnregistersItsPanes) {
    UseLanguage("he");
    const int splitterId = WindowRegistry::Register("mainSplitter");
    const int aId = WindowRegistry::Register("A");
    const int bId = WindowRegistry::Register("B");
    const int otherId = WindowRegistry::Register("Other");
    // The windows were created with wxID_ANY, so they are given the registered ids afterwards; the
    // destructor unregisters by window id.
    splitter_->SetId(splitterId);
    a_->SetId(aId);
    b_->SetId(bId);
    ASSERT_TRUE(splitter_->SplitVertically(a_, b_, 200));
    const wxWeakRef<wxPanel> a(a_);
    const wxWeakRef<wxPanel> b(b_);
    delete splitter_;
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    for (const char* name : {"mainSplitter", "A", "B"}) {
        EXPECT_EQ(WindowRegistry::GetId(name), -1) << name;
    }
    // An entry that belongs to none of the three windows has to survive.
    EXPECT_EQ(WindowRegistry::GetId("Other"), otherId);
}

}  // namespace
