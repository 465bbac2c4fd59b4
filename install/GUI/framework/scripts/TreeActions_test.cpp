/*
 * Drives the tree actions against a real Tree in a window and reads the outcome back from the
 * tree, the window registry and the recorded events. The fixture builds the same small tree for
 * each test, registers it as "T" and supplies a context whose callback notes window changes. A
 * script extension that puts brackets around references makes visible which arguments were
 * resolved. Since Run returns true even when an action does nothing, the tests look at the nodes
 * rather than rely on its result. The final test takes the longer way, through a script file and
 * the ScriptControl run loop.
 */
#include "framework/scripts/TreeActions.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/Tree.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/SystemFolders.h"

namespace {

// Resolves "#name" to "<name>"; "!bad" cannot be resolved; any other text stays.
class BracketExtension : public ScriptExtension {
  public:
    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return 2; }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        // The one input that fails, used to reach AddTreeItem's logging branch.
        if (input == "!bad") {
            return false;
        }
        // "@" counts like "#" because SetTreeItemText puts "@" before its reference: "@Disk" comes
        // back as "<Disk>". The std::string conversion gives both branches of the conditional one
        // type.
        output = !input.empty() && (input[0] == '#' || input[0] == '@')
                     ? "<" + input.substr(1) + ">"
                     : std::string(input);
        return true;
    }
};

// A window (the runner) with the tree T: Printers (Fax, Laser), Drivers (Fax), Ports0 (Fax),
// Ports1 (Fax), Ports3 (Fax).
class TreeActionsTest : public guitest::GuiTest {
  protected:
    // The order matters: Initialize is given no script path, so the module path and the script
    // file have to be in place before it. The tree needs its registered id when it is constructed,
    // and the registry can only be given the window afterwards.
    void SetUp() override {
        GuiTest::SetUp();
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Main.Init]\n"));
        ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "", nullptr, {}));
        // wxWidgets parents own their child windows, so the panel and the tree go with the frame
        // and the fixture deletes neither.
        frame_ = new wxFrame(nullptr, wxID_ANY, "Actions", wxDefaultPosition, wxSize(200, 300));
        runner_ = new wxPanel(frame_);
        // Catches events sent straight to the runner and those that travel up from the tree, in
        // order of arrival.
        runner_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
            selections_.emplace_back(event.GetId(), event.GetItem());
        });
        id_ = WindowRegistry::Register("T");
        tree_ = new Tree(runner_, id_, nullptr, wxDefaultPosition, wxSize(200, 300),
                         CheckTree::kDefaultStyle);
        WindowRegistry::SetWindow(id_, tree_);
        // findWindow stays empty, so the actions look "T" up in the window registry.
        context_.runner = runner_;
        context_.changeWindow = [this](wxWindow* runner, const CStdStr& window,
                                       const CStdStr& place) {
            EXPECT_EQ(runner, runner_);
            changes_.emplace_back(window, place);
        };
        // Parents come before their children, so each dotted path finds its parent. There is no
        // Ports2: that gap is where counting for "Ports#" ends.
        for (const char* path :
             {"Printers", "Printers.Fax", "Printers.Laser", "Drivers", "Drivers.Fax", "Ports0",
              "Ports0.Fax", "Ports1", "Ports1.Fax", "Ports3", "Ports3.Fax"}) {
            tree_->AddItem(path, path, "", true, false, false);
        }
    }

    // True means only that the name was recognised, not that something changed.
    bool Run(const char* action, std::vector<CStdStr> arguments) {
        return TreeActions::Run(action, arguments, context_);
    }
    // Hidden nodes are not found by path; the tests use this to see that hiding worked.
    wxTreeItemId Find(const CStdStr& path) { return tree_->FindItemByPath(path); }
    int State(const CStdStr& path) { return tree_->GetItemState(Find(path)); }
    TreeData* Data(const CStdStr& path) { return tree_->GetTreeData(Find(path)); }
    std::string Text(const CStdStr& path) { return FromWxString(tree_->GetItemText(Find(path))); }
    // Counts all levels but not the root itself: 11 nodes after SetUp, 5 at the top and 6 below
    // them.
    size_t Count() { return tree_->GetChildrenCount(tree_->GetRootItem(), true); }

    // A member because ScriptControl is handed its address in SetUp and resolves text through it
    // while the test runs.
    BracketExtension extension_;
    wxFrame* frame_ = nullptr;
    wxPanel* runner_ = nullptr;
    Tree* tree_ = nullptr;
    int id_ = 0;
    TreeActions::Context context_;
    // Id and node of each selection event the runner handled.
    std::vector<std::pair<int, wxTreeItemId>> selections_;
    // Window and place of each call to changeWindow.
    std::vector<std::pair<CStdStr, CStdStr>> changes_;
};

TEST_F(TreeActionsTest, OnlyTreeActionsOnATreeAreRun) {
    // The name is not in the action table, so the result is false although the tree exists.
    EXPECT_FALSE(Run("ShowWindow", {"T", "true"}));
    // Action name and keyword both differ in case from the table and the code, and still match.
    EXPECT_TRUE(Run("checktreeitem", {"T", "Printers.Fax", "TRUE"}));
    EXPECT_EQ(State("Printers.Fax"), CheckTree::kChecked);

    // A tree control, another window, a missing one, no arguments: taken, nothing done.
    auto* control = new TreeControl(runner_, WindowRegistry::Register("C"), nullptr,
                                    wxDefaultPosition, wxDefaultSize, CheckTree::kDefaultStyle);
    WindowRegistry::SetWindow(control->GetId(), control);
    // The number of arguments is right, so it is the type of the window that stops the action.
    EXPECT_TRUE(Run("AddTreeItem", {"C", "X", "X", ""}));
    EXPECT_EQ(control->GetChildrenCount(control->GetRootItem()), 0u);
    WindowRegistry::SetWindow(WindowRegistry::Register("Panel"), runner_);
    EXPECT_TRUE(Run("AddTreeItem", {"Panel", "X", "X", ""}));
    EXPECT_TRUE(Run("AddTreeItem", {"Missing", "X", "X", ""}));
    // Even this action needs the tree's name. The count test returns before the first argument is
    // read.
    EXPECT_TRUE(Run("SelectTreeItem", {}));

    // The lookup of the run is used.
    context_.findWindow = [this](const CStdStr& name) -> wxWindow* {
        return name == "Other" ? tree_ : nullptr;
    };
    // "Other" is known only to the lookup set above, so the new node proves that the registry was
    // not asked.
    EXPECT_TRUE(Run("AddTreeItem", {"Other", "Y", "Y", ""}));
    EXPECT_TRUE(Find("Y").IsOk());
}

TEST_F(TreeActionsTest, AddTreeItemTakesFourToTenArguments) {
    const size_t before = Count();
    // Three arguments here and eleven in the next call lie just outside the accepted 4 to 10.
    EXPECT_TRUE(Run("AddTreeItem", {"T", "A", "A"}));
    EXPECT_TRUE(Run("AddTreeItem", {"T", "A", "A", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Count(), before);

    // The fourth argument is kept unsplit as the node's window name; ChangeTreeWindow divides it
    // later.
    ASSERT_TRUE(Run("AddTreeItem", {"T", "A", "#Name", "Page2;Main"}));
    EXPECT_EQ(Text("A"), "<Name>");
    EXPECT_EQ(State("A"), CheckTree::kUnchecked);
    EXPECT_EQ(Data("A")->GetWindowName(), "Page2;Main");

    // Eight arguments: "noImage" at index 7 is read, and as index 8 does not exist the parent
    // stays collapsed.
    Run("AddTreeItem", {"T", "A.B", "B", "", "x", "independent", "childIndep", "noImage"});
    EXPECT_EQ(State("A.B"), CheckTree::kNoCheckBox);
    EXPECT_TRUE(Data("A.B")->HasAttributes(TreeData::kIndependent | TreeData::kChildIndep));
    EXPECT_FALSE(tree_->IsExpanded(Find("A")));
    // The ninth argument opens A, the parent of the new node. The empty strings in between match
    // no keyword, which leaves only the check box attribute.
    Run("AddTreeItem", {"T", "A.C", "C", "", "", "", "", "", "expand"});
    EXPECT_TRUE(tree_->IsExpanded(Find("A")));
    EXPECT_EQ(Data("A.C")->GetAttributes(), TreeData::kHasCheckBox);

    // Empties the log first, so the comparison below sees only the line of the next action.
    TakeLog();
    Run("AddTreeItem", {"T", "D", "!bad", ""});
    EXPECT_FALSE(Find("D").IsOk());
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "ScriptControl::RunScript:AddTreeItem: Unable to resolve script "
                             "string : !bad"});
}

TEST_F(TreeActionsTest, ToggleTreeItemsSetsTheNamedNodesOppositeToTheNode) {
    for (const char* path :
         {"Printers.Fax", "Drivers.Fax", "Ports0.Fax", "Ports1.Fax", "Ports3.Fax"}) {
        // Checked without family updates, so each node starts checked independently of its
        // relatives.
        tree_->CheckItem(Find(path), true, false, false);
    }
    // Printers.Fax is checked, so the targets are unchecked. "Drivers" names one node; "Ports#" is
    // counted: 0 and 1 are found, 2 is not.
    Run("ToggleTreeItems", {"T", "Printers.Fax", "Drivers|Ports#"});
    EXPECT_EQ(State("Drivers.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Ports0.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Ports1.Fax"), CheckTree::kUnchecked);
    // Counting ends at the first missing node (Ports2).
    EXPECT_EQ(State("Ports3.Fax"), CheckTree::kChecked);
    EXPECT_EQ(State("Printers.Fax"), CheckTree::kChecked);

    // The node itself is skipped when its path comes round; the counting goes on past it.
    Run("ToggleTreeItems", {"T", "Ports0.Fax", "Ports#"});
    // Ports0.Fax was unchecked by the first toggle, so its opposite, checked, goes to Ports1.Fax,
    // while the node itself stays as it was.
    EXPECT_EQ(State("Ports0.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Ports1.Fax"), CheckTree::kChecked);
}

TEST_F(TreeActionsTest, CheckEntireTreeChecksEveryNodeButTheRoot) {
    tree_->SetWindowStyleFlag(wxTR_HAS_BUTTONS);  // the root shown
    const wxTreeItemId root = tree_->GetRootItem();
    // Gives the root a check box and a known state; otherwise a check that wrongly reached it
    // could go unnoticed.
    tree_->GetTreeData(root)->SetAttributes(TreeData::kHasCheckBox, false);
    tree_->SetItemState(root, CheckTree::kUnchecked);
    // Parent and child are both disabled, so neither may change until the check is forced.
    tree_->EnableItem(Find("Drivers"), false);
    tree_->EnableItem(Find("Drivers.Fax"), false);

    // The empty third argument is needed to reach the required count of three, and leaves the
    // check unforced.
    EXPECT_TRUE(Run("CheckEntireTree", {"T", "true", ""}));
    EXPECT_EQ(State("Printers.Laser"), CheckTree::kChecked);
    EXPECT_EQ(State("Drivers"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Drivers.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetItemState(root), CheckTree::kUnchecked);

    // Forcing also enables the nodes it checks, as the assertions on IsItemDisabled show.
    Run("CheckEntireTree", {"T", "true", "ignoreDisabled"});
    EXPECT_EQ(State("Drivers"), CheckTree::kChecked);
    EXPECT_FALSE(tree_->IsItemDisabled(Find("Drivers")));
    EXPECT_EQ(State("Drivers.Fax"), CheckTree::kChecked);
    EXPECT_FALSE(tree_->IsItemDisabled(Find("Drivers.Fax")));
    EXPECT_EQ(tree_->GetItemState(root), CheckTree::kUnchecked);

    Run("CheckEntireTree", {"T", "false", ""});
    EXPECT_EQ(State("Ports3.Fax"), CheckTree::kUnchecked);
    // Two arguments: nothing.
    Run("CheckEntireTree", {"T", "true"});
    EXPECT_EQ(State("Ports3.Fax"), CheckTree::kUnchecked);
}

TEST_F(TreeActionsTest, SelectTreeItemSelectsAsAUserWould) {
    // A known text makes it visible whether the action emptied it. A missing path returns before
    // that step, so the text survives.
    WindowRegistry::SetText(id_, "Printers");
    Run("SelectTreeItem", {"T", "Missing"});
    EXPECT_TRUE(selections_.empty());
    EXPECT_EQ(WindowRegistry::GetText(id_), "Printers");

    Run("SelectTreeItem", {"T", "Drivers.Fax"});
    const wxTreeItemId fax = Find("Drivers.Fax");
    EXPECT_EQ(tree_->GetSelection(), fax);
    // The text is emptied before the selection, and the runner's handler only records events, so
    // nothing fills it again.
    EXPECT_EQ(WindowRegistry::GetText(id_), "");
    // The toolkit's own event of the selection, then the one the runner is given.
    ASSERT_FALSE(selections_.empty());
    // Only the last event is compared, as the toolkit's own may precede it.
    EXPECT_EQ(selections_.back(), std::make_pair(id_, fax));

    // Without a path: the first node under the hidden root.
    selections_.clear();
    // The root is hidden in the default style, so its first child is taken.
    Run("SelectTreeItem", {"T"});
    EXPECT_EQ(tree_->GetSelection(), Find("Printers"));
    EXPECT_EQ(selections_.back(), std::make_pair(id_, Find("Printers")));
}

TEST_F(TreeActionsTest, ReparentTreeItemMovesPhysicallyOrVirtually) {
    const wxTreeItemId fax = Find("Ports0.Fax");
    // The node keeps its place and is still found under the old path; only its key names the new
    // parent.
    Run("ReparentTreeItem", {"T", "Ports0.Fax", "Drivers", "virtual"});
    EXPECT_EQ(Find("Ports0.Fax"), fax);
    EXPECT_EQ(tree_->GetTreeData(fax)->GetKey(), "Drivers.Fax");
    EXPECT_EQ(tree_->GetTreeData(fax)->GetScriptKey(), "Drivers");
    // "root" matches the tree's name ignoring case, so the key has no parent part.
    Run("ReparentTreeItem", {"T", "Ports1.Fax", "root", "virtual"});
    EXPECT_EQ(Data("Ports1.Fax")->GetKey(), "Fax");

    Run("ReparentTreeItem", {"T", "Printers.Laser", "Drivers", "physical"});
    EXPECT_FALSE(Find("Printers.Laser").IsOk());
    ASSERT_NE(Data("Drivers.Laser"), nullptr);
    EXPECT_EQ(Data("Drivers.Laser")->GetKey(), "Drivers.Laser");
    // With "keepPath" place and key part ways: the node is found under Ports3 but keeps the key
    // "Drivers.Laser".
    Run("ReparentTreeItem", {"T", "Drivers.Laser", "Ports3", "PHYSICAL", "keepPath"});
    ASSERT_NE(Data("Ports3.Laser"), nullptr);
    EXPECT_EQ(Data("Ports3.Laser")->GetKey(), "Drivers.Laser");
    EXPECT_EQ(Data("Ports3.Laser")->GetScriptKey(), "Drivers");

    // A missing new parent: nothing, unless a sixth argument asks to hide.
    Run("ReparentTreeItem", {"T", "Ports3.Laser", "Missing", "physical", ""});
    Run("ReparentTreeItem", {"T", "Ports3.Laser", "Missing", "physical"});
    // Three arguments are below the minimum of four, so nothing moves even though Drivers exists.
    Run("ReparentTreeItem", {"T", "Ports3.Laser", "Drivers"});
    EXPECT_TRUE(Find("Ports3.Laser").IsOk());
    // Six arguments with the keyword last, an existing node and a missing parent: the one
    // combination that hides.
    Run("ReparentTreeItem", {"T", "Ports3.Laser", "Missing", "physical", "", "hideOnFail"});
    EXPECT_FALSE(Find("Ports3.Laser").IsOk());
    // The hidden node leaves the tree but its data is kept with the former parent.
    ASSERT_EQ(Data("Ports3")->GetHiddenChildren().size(), 1u);
    EXPECT_TRUE(Data("Ports3")->GetHiddenChildren()[0]->HasAttributes(TreeData::kHidden |
                                                                      TreeData::kManualFullCheck));
}

TEST_F(TreeActionsTest, HideAndAttributeActionsMarkTheNode) {
    Run("HideTreeItem", {"T", "Drivers.Fax"});
    EXPECT_FALSE(Find("Drivers.Fax").IsOk());
    ASSERT_EQ(Data("Drivers")->GetHiddenChildren().size(), 1u);
    EXPECT_TRUE(Data("Drivers")->GetHiddenChildren()[0]->HasAttributes(TreeData::kManualFullCheck));
    // "false" still hides the node; it only leaves out the manual-full-check attribute.
    Run("HideTreeItem", {"T", "Ports0.Fax", "false"});
    ASSERT_EQ(Data("Ports0")->GetHiddenChildren().size(), 1u);
    EXPECT_FALSE(Data("Ports0")->GetHiddenChildren()[0]->HasAttributes(TreeData::kManualFullCheck));

    Run("SetTreeItemAttrib", {"T", "Printers", "other"});
    EXPECT_EQ(Data("Printers")->GetAttributes(), TreeData::kHasCheckBox);
    // The attribute joins the check box one instead of replacing it.
    Run("SetTreeItemAttrib", {"T", "Printers", "ManualFullCheck"});
    EXPECT_EQ(Data("Printers")->GetAttributes(), TreeData::kHasCheckBox | 16u);

    Run("SetTreeItemDep", {"T", "Printers.Fax", "Laser"});
    EXPECT_EQ(Data("Printers.Fax")->GetDependencies(), std::vector<CStdStr>{"Laser"});
}

TEST_F(TreeActionsTest, NodeActionsChangeTheNamedNode) {
    // The "%s" is where SetTreeItemText's value goes. The node keeps the pattern, so the later
    // "C:" replaces "<Disk>" and is not appended to it.
    Run("AddTreeItem", {"T", "Disk", "Disk %s", ""});
    Run("SetTreeItemText", {"T", "Disk"});
    EXPECT_EQ(Text("Disk"), "Disk <Disk>");
    // Resolves to "<Missing>", which names no node, so the action returns without a change.
    Run("SetTreeItemText", {"T", "#Missing"});
    Run("SetTreeItemText", {"T", "Disk", "C:"});
    EXPECT_EQ(Text("Disk"), "Disk <C:>");
    EXPECT_EQ(Data("Disk")->GetTextValue(), "<C:>");

    Run("EnableTreeItem", {"T", "Printers", "false"});
    EXPECT_TRUE(tree_->IsItemDisabled(Find("Printers")));
    // Enabling comes first, which lets the unforced check succeed; the child Fax follows its
    // parent.
    Run("EnableTreeItem", {"T", "Printers", "true", "check"});
    EXPECT_EQ(State("Printers.Fax"), CheckTree::kChecked);
    Run("EnableTreeItem", {"T", "Drivers", "true", "unavailable"});
    EXPECT_EQ(State("Drivers"), CheckTree::kDisabled);
    // Drivers was set to the disabled state just before, the only state that "available" turns to
    // unchecked.
    Run("EnableTreeItem", {"T", "Drivers", "true", "available"});
    EXPECT_EQ(State("Drivers"), CheckTree::kUnchecked);

    Run("ExpandTreeItem", {"T", "Printers", "true"});
    EXPECT_TRUE(tree_->IsExpanded(Find("Printers")));
    // Any word but "true" collapses.
    Run("ExpandTreeItem", {"T", "Printers", "no"});
    EXPECT_FALSE(tree_->IsExpanded(Find("Printers")));

    // The node's children and parents follow it.
    Run("CheckTreeItem", {"T", "Ports0", "true"});
    EXPECT_EQ(State("Ports0"), CheckTree::kChecked);
    EXPECT_EQ(State("Ports0.Fax"), CheckTree::kChecked);
    // Ports1 has no other child, so checking this one checks the parent.
    Run("CheckTreeItem", {"T", "Ports1.Fax", "true"});
    EXPECT_EQ(State("Ports1"), CheckTree::kChecked);

    Run("DeleteTreeItem", {"T", "Ports0"});
    EXPECT_FALSE(Find("Ports0").IsOk());
    EXPECT_FALSE(Find("Ports0.Fax").IsOk());
    // The root stays: deleting it empties the tree.
    Run("DeleteTreeItem", {"T", "Root"});
    EXPECT_EQ(Count(), 0u);
    // A node can be added to the emptied tree, so the root is still usable.
    EXPECT_TRUE(Run("AddTreeItem", {"T", "Again", "Again", ""}));
    EXPECT_TRUE(Find("Again").IsOk());
}

TEST_F(TreeActionsTest, WindowActionsUseTheSelectedNode) {
    Run("AddTreeItem", {"T", "Page", "Page", "Page2;mainSplitter.right"});
    Run("ChangeTreeWindow", {"T"});
    // Nothing is selected yet, so there is no node data to read a window from.
    EXPECT_TRUE(changes_.empty());
    tree_->SelectItem(Find("Page"));
    Run("ChangeTreeWindow", {"T"});
    EXPECT_EQ(changes_,
              (std::vector<std::pair<CStdStr, CStdStr>>{{"Page2", "mainSplitter.right"}}));
    // This node has an empty window name, hence no ";" to split at, and the callback is not called
    // again.
    tree_->SelectItem(Find("Printers"));
    Run("ChangeTreeWindow", {"T"});
    EXPECT_EQ(changes_.size(), 1u);

    // SaveTree selects the node that is selected already: the text is emptied and the selection
    // stays.
    WindowRegistry::SetText(id_, "Printers");
    Run("SaveTree", {"T"});
    EXPECT_EQ(WindowRegistry::GetText(id_), "");
    EXPECT_EQ(tree_->GetSelection(), Find("Printers"));
}

}  // namespace

namespace {

// The run loop of line-based scripts reaches the trees without hooks of its own: the actions and
// the tree conditions work on the Tree of the window registry. (A section's conditions are
// decided when it is read, before its actions run.)
TEST_F(TreeActionsTest, LineBasedScriptsActOnTheTreesAndAskThem) {
    // Set before the section is parsed, because that is when its condition is decided.
    tree_->CheckItem(Find("Printers.Fax"), true, false, false);
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf",
                          "[Main.Next]\n"
                          "CheckTreeItem(T, Ports3, true)\n"
                          "if IsTreeItemChecked(T, Printers.Fax)\n{\n"
                          "CheckTreeItem(T, Drivers, true)\n}\n"
                          "if IsTreeItemChecked(T, Ports0)\n{\n"
                          "CheckTreeItem(T, Ports1, true)\n}\n"));
    // Initialized again so that the script file just rewritten replaces the one read in SetUp.
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "", nullptr, {}));
    ASSERT_TRUE(ScriptControl::parseSection("Main.Next", false));
    EXPECT_TRUE(ScriptControl::RunScript(runner_));
    EXPECT_EQ(State("Ports3"), CheckTree::kChecked);
    EXPECT_EQ(State("Drivers"), CheckTree::kChecked);
    // Ports0 was unchecked when the section was parsed, so the block for Ports1 was left out.
    EXPECT_EQ(State("Ports1"), CheckTree::kUnchecked);
}

}  // namespace
