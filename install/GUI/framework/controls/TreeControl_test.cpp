/*
 * Checks what a selection or a key in the tree causes outside it. The fixture's hook records the
 * windows asked for in shown_, and handlers on the parent panel record the events that reach it. A
 * test selects a node or presses a key and compares these records; since the parent's events are
 * queued, Settle or a wait has to come before selections_ or checked_ is read.
 */
#include "framework/controls/TreeControl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/base/CustomEvents.h"
#include "framework/base/testsupport/GuiTest.h"

namespace {

// A tree with one branch, Pages, and two children, of which only Two has a window string with a
// ";".
class TreeControlTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        TreeControl::SetShowWindowHook([this](const CStdStr& window, const CStdStr& target) {
            shown_.emplace_back(window, target);
        });
        frame_ =
            new wxFrame(nullptr, wxID_ANY, "Tree control", wxDefaultPosition, wxSize(260, 200));
        panel_ = new wxPanel(frame_);
        // Counts changing events that get past the tree; the tree consumes them, so it should stay
        // 0.
        panel_->Bind(wxEVT_TREE_SEL_CHANGING, [this](wxTreeEvent&) { ++changing_; });
        panel_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
            // The queued event has to carry the id that the tree is made with below.
            EXPECT_EQ(event.GetId(), 160);
            selections_.push_back(event.GetItem());
        });
        panel_->Bind(kEvtTreeChecked, [this](wxCommandEvent&) { ++checked_; });
        tree_ = new TreeControl(panel_, 160, nullptr, wxPoint(0, 0), wxSize(260, 200),
                                CheckTree::kDefaultStyle);
        tree_->AddItem("Pages", "Pages", "", true, false, false);
        page2_ = tree_->AddItem("Pages.Two", "Two", "Page2;mainSplitter.right", true, false, false);
        tree_->AddItem("Pages.Plain", "Plain", "Page3", true, false, false);
    }

    // Handles the events queued so far.
    static void Settle() { wxTheApp->ProcessPendingEvents(); }

    // Not deleted by the fixture: the toolkit destroys child windows with their parent, the tree
    // with the panel and the panel with the frame.
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    TreeControl* tree_ = nullptr;
    wxTreeItemId page2_;
    std::vector<std::pair<CStdStr, CStdStr>> shown_;
    std::vector<wxTreeItemId> selections_;
    int changing_ = 0;
    int checked_ = 0;
};

// Two's string splits into "Page2" and "mainSplitter.right". The hook runs inside SelectItem, so
// shown_ is filled before Settle, while the parent's record is still empty.
TEST_F(TreeControlTest, ASelectedNodeShowsItsWindowAndTellsTheParentOnce) {
    tree_->SelectItem(page2_);
    EXPECT_EQ(shown_, (std::vector<std::pair<CStdStr, CStdStr>>{{"Page2", "mainSplitter.right"}}));
    // Queued, not sent.
    EXPECT_TRUE(selections_.empty());
    Settle();
    EXPECT_EQ(selections_, std::vector<wxTreeItemId>{page2_});
    EXPECT_EQ(changing_, 0);

    // A window string without ";" shows nothing; the parent hears of the selection all the same.
    tree_->SelectItem(tree_->FindItemByPath("Pages.Plain"));
    Settle();
    // Still the one call made for Two.
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_EQ(selections_.size(), 2u);
}

// An empty hook is tested before the call, as calling an empty std::function would throw. The
// parent's event does not depend on the hook.
TEST_F(TreeControlTest, WithoutAHookNothingIsShown) {
    TreeControl::SetShowWindowHook(nullptr);
    tree_->SelectItem(page2_);
    Settle();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(selections_, std::vector<wxTreeItemId>{page2_});
}

// Uses real key presses, so the frame has to be shown and the tree has to hold the focus first.
TEST_F(TreeControlTest, SpaceClicksTheSelectedNodesCheckBoxAndArrowsNavigate) {
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    tree_->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return tree_->HasFocus(); }, "the focus"));
    // Space acts on the selected node, so the selection comes before the key.
    tree_->SelectItem(page2_);
    guitest::PressKey(WXK_SPACE);
    ASSERT_TRUE(guitest::RunUntil([&] { return checked_ == 1; }, "the check"));
    EXPECT_EQ(tree_->GetItemState(page2_), CheckTree::kChecked);
    // The parent follows: one of its two children is checked.
    EXPECT_EQ(tree_->GetItemState(tree_->FindItemByPath("Pages")), CheckTree::kPartlyChecked);

    // The toolkit's navigation stays.
    guitest::PressKey(WXK_DOWN);
    // Down is skipped by the tree's key handler, so the toolkit moves from Two to its next
    // sibling, Plain.
    ASSERT_TRUE(guitest::RunUntil(
        [&] { return tree_->GetSelection() == tree_->FindItemByPath("Pages.Plain"); },
        "the next node"));
}

}  // namespace
