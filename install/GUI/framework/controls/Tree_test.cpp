#include "framework/controls/Tree.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "framework/base/CustomEvents.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/WindowRegistry.h"

namespace {

// A shown tree of three branches: A (A1, A2), B (B1), C.
class TreeInputTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Tree", wxDefaultPosition, wxSize(260, 240));
        panel_ = new wxPanel(frame_);
        panel_->Bind(kEvtTreeChecked, [this](wxCommandEvent&) { ++checkedEvents_; });
        panel_->Bind(wxEVT_TREE_SEL_CHANGED,
                     [this](wxTreeEvent& event) { selections_.push_back(event.GetItem()); });
        id_ = WindowRegistry::Register("Components");
        tree_ = new Tree(panel_, id_, nullptr, wxPoint(0, 0), wxSize(260, 240),
                         CheckTree::kDefaultStyle);
        WindowRegistry::SetWindow(id_, tree_);
        for (const char* path : {"A", "A.A1", "A.A2", "B", "B.B1", "C"}) {
            tree_->AddItem(path, path, "", true, false, false);
        }
        frame_->Show();
        ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    }

    wxTreeItemId Find(const CStdStr& path) { return tree_->FindItemByPath(path); }

    // Screen points of a node: its state image, its expand button, its text.
    wxPoint StateImageOf(const wxTreeItemId& item, int dx = 0) { return At(item, -12 + dx); }
    wxPoint ButtonOf(const wxTreeItemId& item) {
        return At(item, -20 - static_cast<int>(tree_->GetSpacing()));
    }
    wxPoint TextOf(const wxTreeItemId& item) { return At(item, 10); }

    // Presses the left button at one point and releases it at another; returns when the release
    // has been handled.
    void Drag(const wxPoint& down, const wxPoint& up) {
        wxUIActionSimulator input;
        input.MouseMove(down);
        input.MouseDown();
        const wxTreeItemId pressed = HitAt(down);
        ASSERT_TRUE(
            guitest::RunUntil([&] { return tree_->GetLastPressedItem() == pressed; }, "the press"));
        bool released = false;
        const auto seen = [&](wxMouseEvent& event) {
            released = true;
            event.Skip();
        };
        tree_->Bind(wxEVT_LEFT_UP, seen);
        input.MouseMove(up);
        input.MouseUp();
        guitest::RunUntil([&] { return released; }, "the release");
        tree_->Unbind(wxEVT_LEFT_UP, seen);
        // The queued events of the click.
        wxTheApp->ProcessPendingEvents();
    }

    wxTreeItemId HitAt(const wxPoint& screen, int* flags = nullptr) {
        int ignored = 0;
        return tree_->HitTest(tree_->ScreenToClient(screen), flags != nullptr ? *flags : ignored);
    }

    // Presses and releases the key in the tree; returns when the release has been handled.
    void Press(int key) {
        bool released = false;
        const auto seen = [&](wxKeyEvent& event) {
            released = true;
            event.Skip();
        };
        tree_->Bind(wxEVT_KEY_UP, seen);
        guitest::PressKey(key);
        guitest::RunUntil([&] { return released; }, "the key " + std::to_string(key));
        tree_->Unbind(wxEVT_KEY_UP, seen);
        wxTheApp->ProcessPendingEvents();
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    Tree* tree_ = nullptr;
    int id_ = 0;
    int checkedEvents_ = 0;
    std::vector<wxTreeItemId> selections_;

  private:
    // The screen point dx pixels right of the start of the node's text, half-way down its line.
    wxPoint At(const wxTreeItemId& item, int dx) {
        wxRect text;
        EXPECT_TRUE(tree_->GetBoundingRect(item, text, true));
        return tree_->ClientToScreen(wxPoint(text.x + dx, text.y + text.height / 2));
    }
};

TEST_F(TreeInputTest, AClickActsOnTheNodeItWasPressedAndReleasedOver) {
    const wxTreeItemId a = Find("A");
    const wxTreeItemId b = Find("B");
    const wxTreeItemId c = Find("C");
    int flags = 0;
    ASSERT_EQ(HitAt(StateImageOf(c), &flags), c);
    ASSERT_NE(flags & wxTREE_HITTEST_ONITEMSTATEICON, 0);
    ASSERT_EQ(HitAt(ButtonOf(a), &flags), a);
    ASSERT_NE(flags & wxTREE_HITTEST_ONITEMBUTTON, 0);

    // Pressed on one node, released on another: nothing.
    Drag(StateImageOf(b), StateImageOf(c));
    EXPECT_FALSE(tree_->GetLastPressedItem().IsOk());
    EXPECT_EQ(tree_->GetItemState(b), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetItemState(c), CheckTree::kUnchecked);
    EXPECT_EQ(checkedEvents_, 0);
    EXPECT_TRUE(selections_.empty());

    // On the state image: the check box toggles, the node is selected, the window hears it.
    Drag(StateImageOf(c, 2), StateImageOf(c, 2));
    EXPECT_EQ(tree_->GetItemState(c), CheckTree::kChecked);
    EXPECT_EQ(tree_->GetLastPressedItem(), c);
    EXPECT_EQ(checkedEvents_, 1);
    EXPECT_EQ(selections_, std::vector<wxTreeItemId>{c});
    EXPECT_TRUE(tree_->HasFocus());

    // A disabled node's state image only selects it.
    tree_->EnableItem(b, false);
    Drag(StateImageOf(b, 1), StateImageOf(b, 1));
    EXPECT_EQ(tree_->GetItemState(b), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetSelection(), b);
    EXPECT_EQ(checkedEvents_, 1);

    // On the button: expands, then collapses.
    Drag(ButtonOf(a), ButtonOf(a));
    EXPECT_TRUE(tree_->IsExpanded(a));
    EXPECT_EQ(tree_->GetSelection(), b);

    // On the text: selects. (A click elsewhere between the two on the button: two clicks in a
    // row at one place would be a double click.)
    Drag(TextOf(c), TextOf(c));
    EXPECT_EQ(tree_->GetSelection(), c);
    EXPECT_EQ(tree_->GetItemState(c), CheckTree::kChecked);

    Drag(ButtonOf(a), ButtonOf(a));
    EXPECT_FALSE(tree_->IsExpanded(a));
}

struct KeyCase {
    const char* selected;
    bool expandA;  // A expanded before the key (B is collapsed)
    int key;
    const char* expected;
    const char* watched;  // whose expansion is checked afterwards
    bool expandedAfter;
};

const KeyCase kKeyCases[] = {
    {"A", false, WXK_RIGHT, "A", "A", true},    // a collapsed node expands
    {"A", true, WXK_RIGHT, "A.A1", "A", true},  // an expanded one goes to its first child
    {"C", false, WXK_RIGHT, "C", "C", false},   // a leaf does nothing
    {"A.A1", true, WXK_DOWN, "A.A2", "A", true},
    {"A.A2", true, WXK_DOWN, "B", "A", true},  // after the last child: the parent's next
    {"B", true, WXK_UP, "A.A2", "A", true},    // before: the expanded sibling's last child
    {"A.A1", true, WXK_UP, "A", "A", true},
    {"A.A1", true, WXK_LEFT, "A", "A", true},  // a leaf goes to its parent
    {"A", true, WXK_LEFT, "A", "A", false},    // a top-level node collapses
    {"A", false, WXK_UP, "A", "A", false},     // nothing before it: stays
    {"C", false, WXK_DOWN, "C", "C", false},   // nothing after it: stays
};

TEST_F(TreeInputTest, KeysMoveAsTheTableSays) {
    tree_->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return tree_->HasFocus(); }, "the focus"));
    for (const KeyCase& test : kKeyCases) {
        const wxTreeItemId a = Find("A");
        if (test.expandA) {
            tree_->Expand(a);
        } else {
            tree_->Collapse(a);
        }
        tree_->Collapse(Find("B"));
        tree_->SelectItem(Find(test.selected));
        Press(test.key);
        EXPECT_EQ(tree_->GetSelection(), Find(test.expected))
            << test.selected << ", key " << test.key;
        EXPECT_EQ(tree_->IsExpanded(Find(test.watched)), test.expandedAfter)
            << test.selected << ", key " << test.key;
    }
}

TEST_F(TreeInputTest, TabMovesTheFocusOn) {
    auto* next = new wxButton(panel_, wxID_ANY, "Next", wxPoint(10, 210), wxSize(75, 23));
    tree_->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return tree_->HasFocus(); }, "the focus"));
    guitest::PressKey(WXK_TAB);
    EXPECT_TRUE(guitest::RunUntil([&] { return next->HasFocus(); }, "the focus on the button"));
}

TEST_F(TreeInputTest, SpaceClicksTheSelectedNodesCheckBox) {
    tree_->SetFocus();
    ASSERT_TRUE(guitest::RunUntil([&] { return tree_->HasFocus(); }, "the focus"));
    tree_->SelectItem(Find("B"));
    Press(WXK_SPACE);
    EXPECT_EQ(tree_->GetItemState(Find("B")), CheckTree::kChecked);
    EXPECT_EQ(tree_->GetItemState(Find("B.B1")), CheckTree::kChecked);
    EXPECT_EQ(checkedEvents_, 1);
}

TEST_F(TreeInputTest, ARightClickOnEmptySpaceSelectsTheStoredNode) {
    WindowRegistry::SetText(id_, "B");
    wxUIActionSimulator input;
    input.MouseMove(tree_->ClientToScreen(wxPoint(100, 200)));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(
        guitest::RunUntil([&] { return tree_->GetSelection() == Find("B"); }, "the selection"));

    // Over a node: swallowed.
    WindowRegistry::SetText(id_, "C");
    bool overNode = false;
    tree_->Bind(wxEVT_RIGHT_UP, [&](wxMouseEvent& event) {
        overNode = true;
        event.Skip();
    });
    input.MouseMove(TextOf(Find("A")));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(guitest::RunUntil([&] { return overNode; }, "the right click over A"));
    EXPECT_EQ(tree_->GetSelection(), Find("B"));
}

// The five state images as they are drawn, in a tree that hides its root.
TEST_F(TreeInputTest, TheStatesAsShown) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "States", wxDefaultPosition, wxSize(200, 130));
    auto* tree = new Tree(new wxPanel(frame), wxID_ANY, nullptr, wxPoint(0, 0), wxSize(200, 130),
                          CheckTree::kDefaultStyle);
    const char* names[] = {"No image", "Unchecked", "Checked", "Partly checked", "Disabled"};
    for (int state = 0; state < CheckTree::kStateCount; ++state) {
        const wxTreeItemId node = tree->AddItem(names[state], names[state], "", true, false, false);
        tree->SetItemState(node, state);
    }
    frame_->Hide();
    frame->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame));
    EXPECT_TRUE(guitest::MatchesScreen(*frame, "tree-states"));
}

}  // namespace
