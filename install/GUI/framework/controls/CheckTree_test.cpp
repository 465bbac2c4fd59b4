/*
 * Drives the node model through a Tree on a real frame and panel, so the toolkit's items, texts,
 * colours and queued events take part. A fixture builds the tree anew for a test, and its small
 * helpers look nodes up again by path, because hiding and moving delete toolkit items. The state
 * images are compared with pictures written as letters, one letter a pixel. The other tests build
 * a small tree from the top down, since a node needs its parent first, then change it and read
 * back states, keys, levels, texts and event counts.
 */
#include "framework/controls/CheckTree.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "framework/base/CustomEvents.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controls/Tree.h"

namespace {

// Holds one tree for a test. The panel and the tree are raw pointers because the toolkit's parent
// windows delete their children; data_ is a member, as the tree does not own it.
class CheckTreeTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Trees", wxDefaultPosition, wxSize(300, 300));
        panel_ = new wxPanel(frame_);
        // The handler sits on the panel, the tree's parent, because that is where a click queues
        // its event. Keeping the id lets a test tell both how many events came and from which
        // tree.
        panel_->Bind(kEvtTreeChecked,
                     [this](wxCommandEvent& event) { checkedEvents_.push_back(event.GetId()); });
        // The name has to be set before the tree is made: the root node is created and named with
        // the tree.
        data_.SetRootName("Components");
        tree_ = new Tree(panel_, 150, &data_, wxPoint(0, 0), wxSize(300, 300),
                         CheckTree::kDefaultStyle);
    }

    // With no text given, the node shows its whole path: Add("P.A") makes a node named "A" whose
    // text is "P.A". Both independence flags are false here, so tests that need one call AddItem
    // directly.
    wxTreeItemId Add(const CStdStr& path, bool checkBox = true, const CStdStr& text = "") {
        return tree_->AddItem(path, text.empty() ? path : text, "", checkBox, false, false);
    }
    // Looks the node up anew at each call, so the answer fits the tree as it is after a move or a
    // hide. A path that no longer matches by names may still be answered by a node's key.
    wxTreeItemId Find(const CStdStr& path) { return tree_->FindItemByPath(path); }
    int State(const CStdStr& path) { return tree_->GetItemState(Find(path)); }
    // Dereferences without a check, so the path must name an existing node with data. The
    // reference ends with the node: do not keep it across HideItem or ReparentItem.
    TreeData& Data(const CStdStr& path) { return *tree_->GetTreeData(Find(path)); }
    std::string Text(const wxTreeItemId& item) { return FromWxString(tree_->GetItemText(item)); }

    // The events kEvtTreeChecked that reached the panel, once the queued events are handled.
    const std::vector<int>& CheckedEvents() {
        // The click only queues its event, so the list would lag behind without this. The list is
        // not cleared between calls: a second click gives {150, 150}, not {150}.
        wxTheApp->ProcessPendingEvents();
        return checkedEvents_;
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    TreeControlData data_;
    Tree* tree_ = nullptr;
    std::vector<int> checkedEvents_;
};

// The pictures, one letter a pixel: R the red mask, o #808080, i #404040, l #D4D0C8, w white,
// g #C0C0C0, k black, d a #808080 dot.
// The 16 rows of a state image whose 9 interior rows are given.
std::vector<std::string> Box(const std::vector<std::string>& interior) {
    // Rows add up to 16: two of margin, two of upper edge, nine of interior, one of lower edge,
    // two of margin.
    std::vector<std::string> rows = {"RRRRRRRRRRRRRRRR", "RRRRRRRRRRRRRRRR", "RRooooooooooolRR",
                                     "RRoiiiiiiiiiilRR"};
    for (const std::string& row : interior) {
        // Columns add up the same way: 2 + 1 + 1 + 9 + 1 + 2 = 16. An interior row must therefore
        // have nine letters, and there must be nine of them, or the comparison by x and y goes out
        // of step.
        rows.push_back("RRoi" + row + "lRR");
    }
    rows.push_back("RRllllllllllllRR");
    rows.push_back("RRRRRRRRRRRRRRRR");
    rows.push_back("RRRRRRRRRRRRRRRR");
    return rows;
}

const std::vector<std::string> kEmptyInterior(9, "wwwwwwwww");
const std::vector<std::string> kTickInterior = {
    "wwwwwwwww", "wwwwwwwkw", "wwwwwwkkw", "wkwwwkkkw", "wkkwkkkww",
    "wkkkkkwww", "wwkkkwwww", "wwwkwwwww", "wwwwwwwww",
};
// The dots stand on the odd rows and odd columns of the interior, four by four. They have a letter
// of their own to be told from the edge in the picture, though the colour is the same.
const std::vector<std::string> kDotInterior = {
    "wwwwwwwww", "wdwdwdwdw", "wwwwwwwww", "wdwdwdwdw", "wwwwwwwww",
    "wdwdwdwdw", "wwwwwwwww", "wdwdwdwdw", "wwwwwwwww",
};

// Takes the rows by value, so the caller's picture stays as it was. Only white turns grey; the
// tick, the edges and the mask keep their letters.
std::vector<std::string> Grey(std::vector<std::string> rows) {
    for (std::string& row : rows) {
        for (char& c : row) {
            c = c == 'w' ? 'g' : c;
        }
    }
    return rows;
}

char Letter(const wxImage& image, int x, int y) {
    const unsigned r = image.GetRed(x, y);
    const unsigned g = image.GetGreen(x, y);
    const unsigned b = image.GetBlue(x, y);
    // Packs the three channels into one number for the switch: red 212, green 208 and blue 200
    // give 0xD4D0C8, the letter l.
    const unsigned rgb = (r << 16) | (g << 8) | b;
    switch (rgb) {
        case 0xFF0000:
            return 'R';
        case 0x808080:
            return 'o';
        case 0x404040:
            return 'i';
        case 0xD4D0C8:
            return 'l';
        case 0xFFFFFF:
            return 'w';
        case 0xC0C0C0:
            return 'g';
        case 0x000000:
            return 'k';
        default:
            // No expected picture holds a question mark, so a pixel of an unlisted colour makes
            // its row differ.
            return '?';
    }
}

TEST_F(CheckTreeTest, TheFiveStateImagesArePixelExact) {
    // Ordered by State, so the index picks both the image and its picture: kNoImage and kUnchecked
    // share the empty box, kPartlyChecked is the tick on grey, kDisabled the dots.
    const std::vector<std::string> expected[CheckTree::kStateCount] = {
        Box(kEmptyInterior),      Box(kEmptyInterior), Box(kTickInterior),
        Grey(Box(kTickInterior)), Box(kDotInterior),
    };
    for (int index = 0; index < CheckTree::kStateCount; ++index) {
        const wxImage image = CheckTree::StateImage(index);
        ASSERT_EQ(image.GetSize(), wxSize(16, 16));
        EXPECT_TRUE(image.HasMask());
        EXPECT_EQ(image.GetMaskRed(), 255);
        EXPECT_EQ(image.GetMaskGreen(), 0);
        for (int y = 0; y < 16; ++y) {
            std::string row;
            for (int x = 0; x < 16; ++x) {
                row += Letter(image, x, y);
            }
            // The dots are #808080 as the outer edge is.
            std::string want = expected[index][y];
            // Letter sees only the colour and can never answer d, so the expected dots are
            // rewritten before the comparison.
            for (char& c : want) {
                c = c == 'd' ? 'o' : c;
            }
            EXPECT_EQ(row, want) << "image " << index << ", row " << y;
        }
    }
    ASSERT_NE(tree_->GetStateImageList(), nullptr);
    // The list must hold an image for index 0 too, so that a State value can serve as the image
    // index without an offset.
    EXPECT_EQ(tree_->GetStateImageList()->GetImageCount(), CheckTree::kStateCount);
}

TEST_F(CheckTreeTest, TheRootIsNamedByTheTemplateOrRoot) {
    const wxTreeItemId root = tree_->GetRootItem();
    EXPECT_EQ(tree_->GetTreeName(), "Components");
    EXPECT_EQ(Text(root), "Components");
    EXPECT_EQ(tree_->GetTreeData(root)->GetKey(), "Components");
    EXPECT_EQ(tree_->GetItemLevel(root), 0);
    // The root's name is not part of any path: a child P has the path "P", not "Components.P".
    EXPECT_EQ(tree_->GetItemPath(root), "");
    EXPECT_EQ(tree_->GetItemState(root), CheckTree::kNoCheckBox);
    EXPECT_EQ(tree_->GetName(), "treeCtrl");

    // Null data must be accepted and leads to the default name. The panel deletes this second tree
    // with its other children.
    auto* plain = new Tree(panel_, wxID_ANY, nullptr, wxDefaultPosition, wxDefaultSize, 0);
    EXPECT_EQ(plain->GetTreeName(), "Root");
    EXPECT_EQ(Text(plain->GetRootItem()), "Root");
}

TEST_F(CheckTreeTest, ATemplateTextShowsItsValue) {
    const wxTreeItemId disk = Add("Disk", true, "Disk %s");
    // The placeholder is cut out until a value is set, which leaves the blank before it at the end
    // of the text.
    EXPECT_EQ(Text(disk), "Disk ");
    EXPECT_EQ(Data("Disk").GetTextTemplate(), "Disk %s");
    tree_->SetNodeText(disk, "C:");
    EXPECT_EQ(Text(disk), "Disk C:");
    EXPECT_EQ(Data("Disk").GetTextValue(), "C:");

    // Without a template the text is shown as it is and no value is kept.
    const wxTreeItemId plain = Add("Plain");
    tree_->SetNodeText(plain, "Other");
    EXPECT_EQ(Text(plain), "Other");
    EXPECT_EQ(Data("Plain").GetTextValue(), "");
}

TEST_F(CheckTreeTest, NodesAreAddedByDottedPaths) {
    Add("P");
    Add("P.A");
    const wxTreeItemId b = Add("P.B", false);
    Add("P.C");
    // The root is level 0 and P level 1, which makes P.B level 2.
    EXPECT_EQ(tree_->GetItemLevel(b), 2);
    EXPECT_EQ(tree_->GetItemPath(b), "P.B");
    EXPECT_EQ(tree_->GetItemState(b), CheckTree::kNoCheckBox);
    EXPECT_EQ(State("P.A"), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetItemTextColour(b), wxColour(0, 0, 0));

    // "#" under a parent of three children is the fourth child's number.
    const wxTreeItemId added = Add("P.#");
    ASSERT_TRUE(added.IsOk());
    // When adding, "#" takes the number of children before the new one goes in: A, B and C are
    // numbers 0 to 2, so the name becomes "3".
    EXPECT_EQ(tree_->GetTreeData(added)->GetName(), "3");
    EXPECT_EQ(tree_->GetTreeData(added)->GetKey(), "P.3");
    // Found again, now that the parent has four children, as the last child's number.
    EXPECT_EQ(Find("P.#"), added);
    EXPECT_EQ(Find("P.3"), added);

    // A parent that does not exist adds nothing; neither does an empty path.
    EXPECT_FALSE(Add("Missing.X").IsOk());
    EXPECT_FALSE(Add("").IsOk());
    // Counted through all levels: P, A, B, C and the node named 3. The two refused adds left
    // nothing behind.
    EXPECT_EQ(tree_->GetChildrenCount(tree_->GetRootItem(), true), 5u);
}

TEST_F(CheckTreeTest, PathsAreFoundByNamesThenByKeys) {
    Add("Printers");
    const wxTreeItemId fax = Add("Printers.Fax");
    Add("Drivers");
    EXPECT_EQ(Find(""), tree_->GetRootItem());
    EXPECT_EQ(Find("Printers.Fax"), fax);
    // The key fallback ignores case.
    EXPECT_EQ(Find("printers.FAX"), fax);
    EXPECT_FALSE(Find("Printers.Missing").IsOk());
    // A longer path never gives the node of its first part.
    EXPECT_FALSE(Find("Printers.Fax.Deeper").IsOk());
    EXPECT_FALSE(Find("Printers.Missing.Fax").IsOk());

    // A node moved virtually keeps its path and is found by its new key too.
    Data("Printers.Fax").SetKey("Drivers.Fax");
    // SetKey changes neither the node's name nor its place. The walk reaches Drivers, finds no
    // child Fax there and falls back to the key, while the old path still succeeds by names alone.
    EXPECT_EQ(Find("Drivers.Fax"), fax);
    EXPECT_EQ(Find("Printers.Fax"), fax);
    // Adding under it by its key finds it as the parent.
    const wxTreeItemId page = Add("Drivers.Fax.Page");
    ASSERT_TRUE(page.IsOk());
    // The walk stops at Fax, before the last component, so the parent is sought by the key
    // "Drivers.Fax", which belongs to the node still standing under Printers.
    EXPECT_EQ(tree_->GetItemParent(page), fax);
    EXPECT_EQ(tree_->GetTreeData(page)->GetKey(), "Drivers.Fax.Page");
}

TEST_F(CheckTreeTest, AddingAPathThatExistsAddsUnderTheNodeOfThatKey) {
    Add("P");
    const wxTreeItemId first = Add("P.A");
    // The walk finds the whole path this time, so the node with that key becomes the parent. The
    // key stays "P.A" as written, while the path built from the names is "P.A.A"; keys are
    // therefore not unique.
    const wxTreeItemId second = Add("P.A");
    ASSERT_TRUE(second.IsOk());
    EXPECT_NE(second, first);
    EXPECT_EQ(tree_->GetItemParent(second), first);
    EXPECT_EQ(tree_->GetTreeData(second)->GetKey(), "P.A");
    EXPECT_EQ(tree_->GetItemPath(second), "P.A.A");
    // Both nodes now have the key "P.A", but the walk by names comes first and ends at the upper
    // one.
    EXPECT_EQ(Find("P.A"), first);
}

TEST_F(CheckTreeTest, FindItemDataFindsVisibleNodesAndHiddenCopies) {
    Add("A");
    const wxTreeItemId b = Add("A.B");
    Add("A.B.C");
    wxTreeItemId out;
    EXPECT_EQ(tree_->FindItemData(tree_->GetRootItem(), "B", out), tree_->GetTreeData(b));
    EXPECT_EQ(out, b);
    // Names compare case-sensitively.
    EXPECT_EQ(tree_->FindItemData(tree_->GetRootItem(), "b", out), nullptr);
    // The same variable held a valid item from the lookup before, so a failed search must reset
    // it.
    EXPECT_FALSE(out.IsOk());

    // Deletes the toolkit's items of B and C, so b must not be used from here on. C goes into B's
    // hidden list first, then a copy of B with that list goes into A's.
    tree_->HideItem(b, false);
    EXPECT_FALSE(Find("A.B").IsOk());
    EXPECT_FALSE(Find("A.B.C").IsOk());
    const TreeData* hidden = tree_->FindItemData(tree_->GetRootItem(), "B", out);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(out.IsOk());
    EXPECT_TRUE(hidden->HasAttributes(TreeData::kHidden));
    EXPECT_FALSE(hidden->HasAttributes(TreeData::kManualFullCheck));
    // The hidden node keeps its hidden child.
    ASSERT_EQ(hidden->GetHiddenChildren().size(), 1u);
    EXPECT_EQ(hidden->GetHiddenChildren()[0]->GetName(), "C");
    // One entry, not two: C hangs in the hidden B and is not listed beside it.
    ASSERT_EQ(Data("A").GetHiddenChildren().size(), 1u);
}

TEST_F(CheckTreeTest, NamesAreFoundInTheTreeAsItIsNow) {
    Add("A");
    wxTreeItemId out;
    // This failed lookup matters: it makes the tree store its order of nodes, without B. If adding
    // a node did not drop that order, the next lookup would miss B.
    EXPECT_EQ(tree_->FindItemData(tree_->GetRootItem(), "B", out), nullptr);
    // Nodes added, given other data or deleted since the last lookup count.
    const wxTreeItemId b = Add("A.B");
    EXPECT_NE(tree_->FindItemData(tree_->GetRootItem(), "B", out), nullptr);
    EXPECT_EQ(out, b);
    // Goes in before A through the toolkit's own call, without TreeData. Once it is given the name
    // B, pre-order meets it before A.B, so the answer has to change although only its data did.
    const wxTreeItemId first = tree_->PrependItem(tree_->GetRootItem(), "first");
    tree_->SetItemData(first, new TreeData("B", "B", "", "", 1));
    EXPECT_EQ(tree_->FindItemData(tree_->GetRootItem(), "B", out), tree_->GetTreeData(first));
    // The stored order holds pointers to the nodes' data, and this deletes one of them; a lookup
    // through the old order would read freed memory.
    tree_->Delete(first);
    tree_->FindItemData(tree_->GetRootItem(), "B", out);
    EXPECT_EQ(out, b);
}

TEST_F(CheckTreeTest, HidingANodeWhoseChildHasNoDataEnds) {
    const wxTreeItemId a = Add("A");
    const wxTreeItemId b = Add("A.B");
    // Placed first on purpose: a node without data cannot be moved into a hidden list, so a loop
    // that takes the first child until none is left would stay on it forever unless it is removed.
    tree_->PrependItem(b, "no data");
    Add("A.B.C");
    tree_->HideItem(b, true);
    EXPECT_EQ(tree_->GetChildrenCount(a, true), 0u);
    ASSERT_EQ(Data("A").GetHiddenChildren().size(), 1u);
    const TreeData& hidden = *Data("A").GetHiddenChildren()[0];
    EXPECT_TRUE(hidden.HasAttributes(TreeData::kHidden | TreeData::kManualFullCheck));
    // Only C was kept; the child without data is gone. The mark given for B has been passed on to
    // C as well.
    ASSERT_EQ(hidden.GetHiddenChildren().size(), 1u);
    EXPECT_TRUE(hidden.GetHiddenChildren()[0]->HasAttributes(TreeData::kManualFullCheck));
}

// The check table: what checking a node does to its children and parents.
TEST_F(CheckTreeTest, CheckingAParentChecksItsEnabledChildren) {
    Add("P");
    Add("P.A");
    Add("P.A.A1");
    // P.I itself follows its parent, but its flag stops the check there, so I1 below stays
    // unchecked.
    tree_->AddItem("P.I", "I", "", true, false, true);  // child independent
    Add("P.I.I1");
    Add("P.D");
    Add("P.D.D1");
    tree_->EnableItem(Find("P.D"), false);

    tree_->CheckItem(Find("P"), true, true, false);
    EXPECT_EQ(State("P.A"), CheckTree::kChecked);
    EXPECT_EQ(State("P.A.A1"), CheckTree::kChecked);
    EXPECT_EQ(State("P.I"), CheckTree::kChecked);
    EXPECT_EQ(State("P.I.I1"), CheckTree::kUnchecked);
    // A disabled child keeps its state; its children are reached.
    EXPECT_EQ(State("P.D"), CheckTree::kUnchecked);
    EXPECT_EQ(State("P.D.D1"), CheckTree::kChecked);
    // P stays fully checked although P.D below it is unchecked.
    EXPECT_EQ(State("P"), CheckTree::kChecked);
}

TEST_F(CheckTreeTest, ParentsFollowTheirChildren) {
    Add("P");
    Add("P.A");
    Add("P.B");
    tree_->CheckItem(Find("P"), true, true, false);

    // One of two children is left checked, hence partly checked; unchecking the second then leaves
    // none, and the parent ends unchecked.
    tree_->CheckItem(Find("P.A"), false, true, false);
    EXPECT_EQ(State("P"), CheckTree::kPartlyChecked);
    tree_->CheckItem(Find("P.B"), false, true, false);
    EXPECT_EQ(State("P"), CheckTree::kUnchecked);

    // With every child checked a ManualFullCheck parent shows partly checked.
    Data("P").SetAttributes(TreeData::kManualFullCheck, false);
    tree_->CheckItem(Find("P.A"), true, true, false);
    tree_->CheckItem(Find("P.B"), true, true, false);
    EXPECT_EQ(State("P"), CheckTree::kPartlyChecked);

    // An independent parent is checked by a checked child but not unchecked by it.
    tree_->AddItem("Q", "Q", "", true, true, false);
    Add("Q.A");
    Add("Q.B");
    tree_->CheckItem(Find("Q.A"), true, true, false);
    // Q.B is still unchecked, so an ordinary parent would be partly checked here. An independent
    // one goes straight to checked, and stays so when Q.A is unchecked again.
    EXPECT_EQ(State("Q"), CheckTree::kChecked);
    tree_->CheckItem(Find("Q.A"), false, true, false);
    EXPECT_EQ(State("Q"), CheckTree::kChecked);
}

TEST_F(CheckTreeTest, AParentWhoseChildrenHaveNoCheckBoxBecomesChecked) {
    Add("P");
    Add("P.Group", false);
    Add("P.Group.Leaf");
    Add("P.Fixed");
    tree_->SetItemState(Find("P.Fixed"), CheckTree::kDisabled);
    // Neither child of P can count as checked or unchecked: Group has no check box and Fixed is
    // disabled by state. The change of the leaf still climbs past Group and leaves P checked.
    tree_->CheckItem(Find("P.Group.Leaf"), true, true, false);
    EXPECT_EQ(State("P"), CheckTree::kChecked);
    EXPECT_EQ(tree_->GetItemTextColour(Find("P.Fixed")), wxColour(128, 128, 128));
    // A node in state kDisabled cannot be checked, also with force.
    tree_->CheckItem(Find("P.Fixed"), true, false, true);
    EXPECT_EQ(State("P.Fixed"), CheckTree::kDisabled);
}

TEST_F(CheckTreeTest, ARequiredNodeIsCheckedAndGreyUntilTheLastRequiringNodeIsUnchecked) {
    Add("Apps");
    Add("Apps.A");
    Add("Apps.B");
    Add("Lib");
    Add("Lib.Core");
    Add("Lib.Core.Part");
    // A dependency is a node's name, not its path: "Core" is searched from the root and found
    // under Lib.
    tree_->AddItemDependency(Find("Apps.A"), "Core");
    tree_->AddItemDependency(Find("Apps.B"), "Core");

    tree_->CheckItem(Find("Apps.A"), true, true, false);
    EXPECT_EQ(State("Lib.Core"), CheckTree::kChecked);
    EXPECT_TRUE(tree_->IsItemDisabled(Find("Lib.Core")));
    EXPECT_EQ(tree_->GetItemTextColour(Find("Lib.Core")), wxColour(128, 128, 128));
    // Required with it: its children, and its parent follows.
    EXPECT_EQ(State("Lib.Core.Part"), CheckTree::kChecked);
    EXPECT_TRUE(tree_->IsItemDisabled(Find("Lib.Core.Part")));
    // Core is the only child of Lib, so its check makes Lib fully checked.
    EXPECT_EQ(State("Lib"), CheckTree::kChecked);
    EXPECT_EQ(Data("Lib.Core").GetRequiredCount(), 1u);

    tree_->CheckItem(Find("Apps.B"), true, true, false);
    EXPECT_EQ(Data("Lib.Core").GetRequiredCount(), 2u);
    // The count goes from 2 to 1, so B alone still holds Core. Unchecking B brings it to 0, and
    // only then is Core enabled and its text black again.
    tree_->CheckItem(Find("Apps.A"), false, true, false);
    EXPECT_TRUE(tree_->IsItemDisabled(Find("Lib.Core")));
    tree_->CheckItem(Find("Apps.B"), false, true, false);
    EXPECT_FALSE(tree_->IsItemDisabled(Find("Lib.Core")));
    EXPECT_EQ(tree_->GetItemTextColour(Find("Lib.Core")), wxColour(0, 0, 0));
    // Releasing a node gives back the choice but does not undo the check: Core stays checked until
    // someone unchecks it.
    EXPECT_EQ(State("Lib.Core"), CheckTree::kChecked);
    EXPECT_EQ(Data("Lib.Core").GetRequiredCount(), 0u);
}

TEST_F(CheckTreeTest, ReleasingANodeNothingRequiresChangesNothing) {
    Add("A");
    Add("D");
    tree_->CheckItem(Find("A"), true, true, false);
    // The dependency comes after A was checked: D was never required.
    tree_->AddItemDependency(Find("A"), "D");
    // Unchecking A releases D, whose count is already 0. It must stay there: a count driven past
    // zero would upset later requirements.
    tree_->CheckItem(Find("A"), false, true, false);
    EXPECT_EQ(Data("D").GetRequiredCount(), 0u);
    EXPECT_FALSE(tree_->IsItemDisabled(Find("D")));
    EXPECT_EQ(State("D"), CheckTree::kUnchecked);
}

TEST_F(CheckTreeTest, AClickOnANodeWithARequiredChildChangesNothingButIsHeard) {
    Add("App");
    Add("Lib");
    Add("Lib.Core");
    tree_->AddItemDependency(Find("App"), "Core");
    tree_->OnStateClick(Find("App"));
    // The rest needs this state: Lib is checked only because its child Core is required by App.
    ASSERT_EQ(State("Lib"), CheckTree::kChecked);
    ASSERT_EQ(CheckedEvents(), std::vector<int>{150});

    // Unchecking Lib would uncheck Core while App needs it, so the states stay. The event is
    // queued all the same, which is why a second 150 is expected: a listener must not take the
    // event as proof of a change.
    tree_->OnStateClick(Find("Lib"));
    EXPECT_EQ(State("Lib"), CheckTree::kChecked);
    EXPECT_EQ(State("Lib.Core"), CheckTree::kChecked);
    EXPECT_EQ(State("App"), CheckTree::kChecked);
    EXPECT_EQ(CheckedEvents(), (std::vector<int>{150, 150}));

    // Nodes without a check box, or disabled by state, are not heard.
    Add("Plain", false);
    tree_->OnStateClick(Find("Plain"));
    EXPECT_EQ(CheckedEvents().size(), 2u);
}

TEST_F(CheckTreeTest, AStateClickTogglesSelectsAndCarriesTheBranch) {
    tree_->AddItem("P", "P", "", true, false, true);  // child independent
    Add("P.A");
    tree_->OnStateClick(Find("P"));
    EXPECT_EQ(State("P"), CheckTree::kChecked);
    EXPECT_EQ(State("P.A"), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetSelection(), Find("P"));

    // Partly checked: the children follow also below a child-independent node.
    tree_->SetItemState(Find("P"), CheckTree::kPartlyChecked);
    tree_->OnStateClick(Find("P"));
    EXPECT_EQ(State("P.A"), CheckTree::kChecked);
    // P is fully checked now, so its independence from its children counts again: P is unchecked
    // and P.A keeps its check. From partly checked, the click before carried the child along.
    tree_->OnStateClick(Find("P"));
    EXPECT_EQ(State("P"), CheckTree::kUnchecked);
    EXPECT_EQ(State("P.A"), CheckTree::kChecked);
}

TEST_F(CheckTreeTest, APhysicalMoveRebuildsTheBranchUnderTheNewParent) {
    Add("Old");
    Add("New");
    const wxTreeItemId disk = Add("Old.Disk", true, "Disk %s");
    Add("Old.Disk.Part");
    tree_->SetNodeText(disk, "C:");
    Data("Old.Disk").SetSaveName("Saved");

    // The node is rebuilt, not relinked: disk names a deleted item afterwards, so the new one is
    // found by path. Data such as the save name and the text value comes along, while the check
    // state starts over.
    tree_->ReparentItem(disk, Find("New"), false);
    EXPECT_FALSE(Find("Old.Disk").IsOk());
    const wxTreeItemId moved = Find("New.Disk");
    ASSERT_TRUE(moved.IsOk());
    const TreeData& data = *tree_->GetTreeData(moved);
    EXPECT_EQ(data.GetKey(), "New.Disk");
    EXPECT_EQ(data.GetSaveName(), "Saved");
    EXPECT_EQ(data.GetTextTemplate(), "Disk %s");
    EXPECT_EQ(data.GetTextValue(), "C:");
    EXPECT_EQ(Text(moved), "Disk C:");
    EXPECT_EQ(tree_->GetItemState(moved), CheckTree::kUnchecked);
    ASSERT_TRUE(Find("New.Disk.Part").IsOk());
    EXPECT_EQ(Data("New.Disk.Part").GetKey(), "New.Disk.Part");
    // New is level 1 and Disk level 2, so Part is level 3: levels are worked out again for the
    // whole branch.
    EXPECT_EQ(Data("New.Disk.Part").GetLevel(), 3);

    // Keeping the key: the old key, and the old parent as virtual parent.
    tree_->ReparentItem(Find("New.Disk.Part"), tree_->GetRootItem(), true);
    // Found by its name below the root, since its key is still the old "New.Disk.Part".
    const wxTreeItemId part = Find("Part");
    ASSERT_TRUE(part.IsOk());
    EXPECT_EQ(tree_->GetItemParent(part), tree_->GetRootItem());
    EXPECT_EQ(tree_->GetTreeData(part)->GetKey(), "New.Disk.Part");
    EXPECT_EQ(tree_->GetTreeData(part)->GetScriptKey(), "Disk");

    // Never into its own subtree.
    tree_->ReparentItem(Find("New"), moved, false);
    // The item is the same as before, which shows that the refused move did not even rebuild the
    // branch.
    EXPECT_EQ(Find("New.Disk"), moved);
}

// A node of the same name under the new parent (the node itself, moved under its own parent)
// does not take the moved node's branch.
TEST_F(CheckTreeTest, AMovedBranchStaysWithItsNodeBesideANodeOfTheSameName) {
    Add("P");
    Add("P.A");
    Add("P.A.X");
    Add("P.B");
    // For a while the old and the new node both have the key "P.A". Children placed by looking up
    // that path would land under the old node and be deleted with it, so they must follow the item
    // itself.
    tree_->ReparentItem(Find("P.A"), Find("P"), false);
    // Taken as the last child, not by path, because a moved node is appended; it now stands after
    // B.
    const wxTreeItemId moved = tree_->GetLastChild(Find("P"));
    EXPECT_EQ(tree_->GetTreeData(moved)->GetKey(), "P.A");
    // B, the moved A and its X: nothing was lost and no copy of the old node remains.
    EXPECT_EQ(tree_->GetChildrenCount(Find("P"), true), 3u);
    EXPECT_EQ(tree_->GetChildrenCount(moved, false), 1u);
    EXPECT_EQ(Find("P.A.X"), tree_->GetLastChild(moved));

    Add("Q");
    const wxTreeItemId other = Add("Q.A");
    // Here the node of the same name is a stranger that stays. X must go to the new node and not
    // to other, which comes first under Q and also has the key "Q.A".
    tree_->ReparentItem(moved, Find("Q"), false);
    EXPECT_EQ(tree_->GetChildrenCount(other, false), 0u);
    const wxTreeItemId again = tree_->GetLastChild(Find("Q"));
    EXPECT_NE(again, other);
    ASSERT_EQ(tree_->GetChildrenCount(again, false), 1u);
    // The child's key is rebuilt from its new parent's path, though two nodes now share that path.
    EXPECT_EQ(tree_->GetTreeData(tree_->GetLastChild(again))->GetKey(), "Q.A.X");
}

}  // namespace
