/*
 * Runs the tree functions through script text and checks each outcome twice: in the script's
 * output variables and on the live TreeControl. Ids come from TreeAddItem or TreeItemIds::IdOf,
 * are pasted as digits into the next script line, and are resolved again through
 * TreeItemIds::ItemOf, so the id table is exercised along with the functions. Items are also
 * looked up by path, which needs no id and so serves as the independent answer. Many tests run
 * several calls on one tree, so later expectations build on the state that earlier calls left. Log
 * lines pile up until TakeLines takes them, which is why a test that counts lines empties them
 * first.
 */
#include "functions/TreeFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/controls/Tree.h"
#include "framework/controls/TreeControl.h"
#include "functions/TreeItemIds.h"
#include "functions/testsupport/FunctionTest.h"

namespace functiontest {
namespace {

using scriptfunctions::kTreeNotFound;

// The tree "T" on the page, and the script's view of it: items added through TreeAddItem, read
// back by their ids.
class TreeFunctionsTest : public FunctionTest {
  protected:
    // Each test starts with a tree "T" that holds nothing but its root, which is what the item
    // counts further down rely on.
    void SetUp() override {
        FunctionTest::SetUp();
        tree_ = Add(new TreeControl(page_, Register("T"), nullptr, wxPoint(0, 0), wxSize(300, 250),
                                    CheckTree::kDefaultStyle));
    }

    // TreeAddItem(T, path, text, ref id): the id stored.
    int AddItem(const std::string& path, const std::string& text = "") {
        // The path and text go into the script unescaped, so neither may hold a double quote. The
        // script variable "id" is overwritten by each call, so the value is returned before
        // another item is added.
        Run("r = TreeAddItem(\"T\", \"" + path + "\", \"" + text + "\", ref id);");
        EXPECT_EQ(Number("r"), 0) << path;
        return Stored("id");
    }
    // The output variable read as a number.
    int Stored(const char* name) const { return std::stoi(Text(name)); }
    // ItemOf hands out no id, so asking here never changes the tree's table; an id without an item
    // gives an invalid wxTreeItemId.
    wxTreeItemId Item(int id) const { return TreeItemIds::ItemOf(*tree_, id); }
    // Goes by the path alone, without the id table, so comparing it with Item() shows that an id
    // leads to the right item.
    wxTreeItemId Find(const char* path) const { return tree_->FindItemByPath(path); }
    int State(const char* path) const { return tree_->GetItemState(Find(path)); }
    std::string Label(const wxTreeItemId& item) const {
        return std::string(FromWxString(tree_->GetItemText(item)));
    }

    // Printers (Laser, Fax), Drivers (Fax), Ports0..Ports3 (Fax each).
    void AddComponents() {
        // Parents stand before their children, since an item cannot be added under a missing
        // parent. Ports2 is left out on purpose of the list: TreeToggleItems stops counting at
        // that gap. These are 11 items, the number that a later test compares with GetCount.
        for (const char* path :
             {"Printers", "Printers.Laser", "Printers.Fax", "Drivers", "Drivers.Fax", "Ports0",
              "Ports0.Fax", "Ports1", "Ports1.Fax", "Ports3", "Ports3.Fax"}) {
            AddItem(path, path);
        }
    }

    TreeControl* tree_ = nullptr;
};

// ---- Adding, labels, errors ----

TEST_F(TreeFunctionsTest, TreeAddItemGivesAnIdThatNamesTheNewUncheckedItem) {
    const int disk = AddItem("A", "Disk %s");
    // Ids of items below the root start at 1, because 0 is kept for the root.
    ASSERT_GT(disk, 0);
    const wxTreeItemId item = Item(disk);
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(item, Find("A"));
    // The text holds "%s", so it becomes the label template and is shown with nothing in that
    // place: "Disk %s" gives "Disk " with the blank kept.
    EXPECT_EQ(Label(item), "Disk ");
    EXPECT_EQ(tree_->GetItemState(item), CheckTree::kUnchecked);
    EXPECT_EQ(tree_->GetTreeData(item)->GetAttributes(), TreeData::kHasCheckBox);

    const int child = AddItem("A.B", "Bee");
    EXPECT_NE(child, disk);
    EXPECT_EQ(Item(child), Find("A.B"));
    EXPECT_EQ(tree_->GetItemParent(Item(child)), item);
    EXPECT_TRUE(Messages().empty());
}

// The two failures differ in their output. With the tree found but the parent missing, the output
// is set to -1; with no tree, it is not written, which the value "untouched" put there beforehand
// makes visible.
TEST_F(TreeFunctionsTest, AFailedAddLogsAndStoresMinusOne) {
    Run("r = TreeAddItem(\"T\", \"Missing.B\", \"x\", ref id);");
    EXPECT_EQ(Number("r"), kTreeNotFound);
    EXPECT_EQ(Text("id"), "-1");
    Run("id = \"untouched\"; r = TreeAddItem(\"Nope\", \"A\", \"x\", ref id);");
    EXPECT_EQ(Number("r"), kTreeNotFound);
    EXPECT_EQ(Text("id"), "untouched");
    EXPECT_EQ(TakeLines(),
              (ScriptLines{
                  {"ScriptFncts.cpp", "TreeAddItem", "Cannot create the node in the given path."},
                  {"ScriptFncts.cpp", "TreeAddItem", "Cannot find the tree."}}));
    // Neither failure leaves a half-made item behind, nor is the missing parent created on the
    // way.
    EXPECT_EQ(tree_->GetChildrenCount(tree_->GetRootItem()), 0u);
}

TEST_F(TreeFunctionsTest, TheTreeOfLineBasedScriptsIsNoTree) {
    // The name is registered, so this shows that a known name is not enough: the control behind it
    // must be a TreeControl.
    Add(new Tree(page_, Register("Old"), nullptr, wxPoint(0, 0), wxSize(50, 50),
                 CheckTree::kDefaultStyle));
    Run("r = TreeGetItemByName(\"Old\", \"A\", ref id);");
    EXPECT_EQ(Number("r"), kTreeNotFound);
    EXPECT_EQ(TakeLines(),
              (ScriptLines{{"ScriptFncts.cpp", "TreeGetItemByName", "Cannot find the tree."}}));
}

// The replacement is not searched again for "%s". Setting "a %s b" puts the whole text in place of
// its own "%s", giving "a " + "a %s b" + " b", that is "a a %s b b", while reading gives the
// template "a %s b" back.
TEST_F(TreeFunctionsTest, ItemTextGoesThroughTheLabelTemplate) {
    struct Case {
        const char* created;
        const char* set;
        const char* shown;
        const char* read;
    };
    // The text set becomes the template: each "%s" in it shows the whole text.
    const Case cases[] = {
        {"Disk %s", "C:", "C:", "C:"},
        {"Plain", "C:", "C:", "C:"},
        {"Plain", "a %s b", "a a %s b b", "a %s b"},
        {"%s (%s)", "x", "x", "x"},
        {"Disk %s", "", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new path for each case, because "Plain" is used twice and each case must start from
        // its own fresh item.
        const std::string path = "Item" + std::to_string(n++);
        const int id = AddItem(path, c.created);
        // The setter gets the id as a bare number and the getter as a quoted string; both must
        // name the same item.
        Run("r = TreeSetItemText(\"T\", " + std::to_string(id) + ", \"" + c.set +
            "\"); g = TreeGetItemText(\"T\", \"" + std::to_string(id) + "\", ref text);");
        EXPECT_EQ(Number("r"), 0) << c.created;
        EXPECT_EQ(Number("g"), 0) << c.created;
        EXPECT_EQ(Label(Item(id)), c.shown) << c.created;
        EXPECT_EQ(Text("text"), c.read) << c.created;
    }
}

// An id that names no item makes the six functions of an item's data log and fail; the others
// leave the tree alone. atoi reads "abc" as 0, the root, which has data.
TEST_F(TreeFunctionsTest, IdsThatNameNoItemFailTheItemDataFunctions) {
    const int kept = AddItem("A", "A");
    // This id is handed out and then its item deleted, so it was valid once. The delete event
    // removes it from the table, and it has to fail just like an id that never existed.
    const int gone = AddItem("Gone", "Gone");
    Run("r = TreeDeleteItem(\"T\", " + std::to_string(gone) + ");");
    const std::vector<std::string> functions = {
        "TreeSetItemText(\"T\", ID, \"x\")",        "TreeGetItemText(\"T\", ID, ref out)",
        "TreeSetItemWindow(\"T\", ID, \"x\")",      "TreeGetItemWindow(\"T\", ID, ref out)",
        "TreeSetItemAttrib(\"T\", ID, \"Hidden\")", "TreeGetItemAttrib(\"T\", ID, ref out)",
    };
    // A negative number, one too large for an int, one never handed out, the id for no item, and
    // the id of the deleted item.
    const std::vector<std::string> badIds = {"\"-7\"", "\"99999999999\"", "4711", "-1",
                                             std::to_string(gone)};
    for (const std::string& id : badIds) {
        // Each call is taken by value, since the replacement below changes it and the next bad id
        // needs the "ID" in it again.
        for (std::string call : functions) {
            call.replace(call.find("ID"), 2, id);
            // Empties the log, so that the one line expected below can only come from this call.
            TakeLines();
            Run("out = \"untouched\"; r = " + call + ";");
            EXPECT_EQ(Number("r"), kTreeNotFound) << call;
            EXPECT_EQ(Text("out"), "untouched") << call;
            const ScriptLines lines = TakeLines();
            ASSERT_EQ(lines.size(), 1u) << call;
            EXPECT_EQ(lines[0].message, "Cannot retrieve itemData for the node.") << call;
        }
    }
    // The root's attributes are 0: unlike an item added by a script, it does not carry the check
    // box bit.
    Run("r = TreeGetItemAttrib(\"T\", \"abc\", ref out);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Text("out"), "0");
    // The existing item still has its check box bit alone, so none of the failing "Hidden" calls
    // landed on it.
    EXPECT_EQ(tree_->GetTreeData(Item(kept))->GetAttributes(), TreeData::kHasCheckBox);
}

TEST_F(TreeFunctionsTest, TheOtherFunctionsLeaveAMissingItemAlone) {
    AddComponents();
    // Besides missing ids, the last two calls name the root, for which expanding and selecting
    // also do nothing and give 0.
    for (const char* call :
         {"TreeDeleteItem(\"T\", 4711)", "TreeSetItemDep(\"T\", 4711, \"Drivers\")",
          "TreeEnableItem(\"T\", 4711, \"false\")", "TreeExpandItem(\"T\", -1, \"true\")",
          "TreeCheckItem(\"T\", 4711, \"true\", \"recursive\")", "TreeSelectItem(\"T\", -1)",
          "TreeHideItem(\"T\", 4711)", "TreeReparentItem(\"T\", 4711, 0, \"physical\")",
          "TreeToggleItems(\"T\", 4711, \"Printers\")", "TreeIsItemChecked(\"T\", 4711, ref s)",
          "TreeExpandItem(\"T\", 0, \"true\")", "TreeSelectItem(\"T\", 0)"}) {
        Run(std::string("r = ") + call + ";");
        EXPECT_EQ(Number("r"), 0) << call;
    }
    // TreeIsItemChecked writes its output even for a missing item, unlike the item data functions,
    // which leave theirs as it was.
    EXPECT_EQ(Text("s"), "0");
    // The 11 items of AddComponents; the root is not counted.
    EXPECT_EQ(tree_->GetCount(), 11u);
    EXPECT_EQ(State("Printers.Fax"), CheckTree::kUnchecked);
    // No selection and a selection of the root both count as nothing selected.
    EXPECT_FALSE(tree_->GetSelection().IsOk() && tree_->GetSelection() != tree_->GetRootItem());
    EXPECT_TRUE(Messages().empty());
}

// ---- Checking ----

TEST_F(TreeFunctionsTest, TreeCheckItemTakesItsWordsByPosition) {
    // The columns hold the expected states, 1 for unchecked and 2 for checked. "P3" and "PR" stand
    // for ids that are known only once the items exist and are put in before each run.
    struct Case {
        const char* args;
        int laser;
        int driversFax;  // disabled
        int ports3;      // ChildIndep
        int ports3Fax;
    };
    const Case cases[] = {
        // Item 0 alone: the root itself is never checked.
        {"0, \"true\"", 1, 1, 1, 1},
        {"0, \"TRUE\", \"Recursive\"", 2, 1, 2, 2},
        {"0, \"true\", \"recursive\", \"ignoreDisabled\"", 2, 2, 2, 2},
        // "1" is not "true": unchecks.
        {"0, \"1\", \"recursive\", \"ignoreDisabled\"", 1, 1, 1, 1},
        {"0, \"true\", \"ignoreDisabled\", \"recursive\"", 1, 1, 1, 1},
        {"0, \"true\", \"\", \"ignoreDisabled\"", 1, 1, 1, 1},
        // One item: its children follow unless it is ChildIndep.
        {"P3, \"true\"", 1, 1, 2, 1},
        {"PR, \"true\"", 2, 1, 2, 1},
    };
    AddComponents();
    const std::string p3 = std::to_string(TreeItemIds::IdOf(*tree_, Find("Ports3")));
    const std::string pr = std::to_string(TreeItemIds::IdOf(*tree_, Find("Printers")));
    tree_->GetTreeData(Find("Ports3"))->SetAttributes(TreeData::kChildIndep, false);
    tree_->EnableItem(Find("Drivers.Fax"), false);
    // The tree is not reset between cases, so a row shows what all rows up to it have left. The
    // "1" row clears everything that the row before had checked, and the two rows with misplaced
    // words then change nothing. In the last row Ports3 is still 2 from the row before, although
    // that call names Printers alone. Reordering the rows would change their expected values.
    for (const Case& c : cases) {
        std::string args = c.args;
        if (args.starts_with("P3")) {
            args.replace(0, 2, p3);
        } else if (args.starts_with("PR")) {
            args.replace(0, 2, pr);
        }
        Run("r = TreeCheckItem(\"T\", " + args + ");");
        EXPECT_EQ(Number("r"), 0) << c.args;
        EXPECT_EQ(State("Printers.Laser"), c.laser) << c.args;
        EXPECT_EQ(State("Drivers.Fax"), c.driversFax) << c.args;
        EXPECT_EQ(State("Ports3"), c.ports3) << c.args;
        EXPECT_EQ(State("Ports3.Fax"), c.ports3Fax) << c.args;
    }
    // The forced check enabled the disabled item again.
    EXPECT_FALSE(tree_->IsItemDisabled(Find("Drivers.Fax")));
}

TEST_F(TreeFunctionsTest, TreeIsItemCheckedAnswersTwoOneOrZero) {
    AddComponents();
    // Asks through the script for the state of an item; IdOf hands the item an id if it has none
    // yet.
    const auto ask = [&](const wxTreeItemId& item) {
        Run("r = TreeIsItemChecked(\"T\", " + std::to_string(TreeItemIds::IdOf(*tree_, item)) +
            ", ref s);");
        EXPECT_EQ(Number("r"), 0);
        return Stored("s");
    };
    Run("r = TreeIsItemChecked(\"T\", 0, ref s);");
    EXPECT_EQ(Stored("s"), 0);
    tree_->CheckItem(Find("Printers.Laser"), true, true, false);
    // Laser is checked and its sibling Fax is not, so the parent is partly checked.
    EXPECT_EQ(ask(Find("Printers")), 1);
    EXPECT_EQ(ask(Find("Printers.Laser")), 2);
    EXPECT_EQ(ask(Find("Drivers")), 0);
    // Item 0: a checked or partly checked item of the first level.
    Run("r = TreeIsItemChecked(\"T\", 0, ref s);");
    // Printers is partly checked, which is enough for item 0 to answer 1.
    EXPECT_EQ(Stored("s"), 1);
    tree_->SetItemState(Find("Drivers"), CheckTree::kNoImage);
    tree_->GetTreeData(Find("Drivers"))->SetAttributes(0, true);
    // An item without a check box image is neither checked nor partly checked, so it falls under
    // 0.
    EXPECT_EQ(ask(Find("Drivers")), 0);
}

// "#" stands for 0, 1, 2 and so on until a parent is missing. "Ports#" therefore reaches Ports0
// and Ports1 and ends at the missing Ports2, so Ports3 is never reached. The gap ends that entry
// and not the list: Drivers, which follows it, is still handled.
TEST_F(TreeFunctionsTest, TreeToggleItemsCountsToTheFirstGapAndSkipsTheItem) {
    AddComponents();
    const int fax = TreeItemIds::IdOf(*tree_, Find("Ports0.Fax"));
    Run("r = TreeToggleItems(\"T\", " + std::to_string(fax) + ", \"Ports#|Drivers\");");
    EXPECT_EQ(Number("r"), 0);
    // Ports0.Fax is unchecked: the others get checked, up to the gap at Ports2.
    EXPECT_EQ(State("Ports0.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Ports1.Fax"), CheckTree::kChecked);
    EXPECT_EQ(State("Ports3.Fax"), CheckTree::kUnchecked);
    EXPECT_EQ(State("Drivers.Fax"), CheckTree::kChecked);
    // Printers has a Fax too, but is not in the list.
    EXPECT_EQ(State("Printers.Fax"), CheckTree::kUnchecked);
    // Without family updates.
    EXPECT_EQ(State("Ports1"), CheckTree::kUnchecked);
}

// ---- Shape ----

TEST_F(TreeFunctionsTest, TreeHideItemKeepsMarkedCopies) {
    AddComponents();
    // Both ids are taken before hiding, because afterwards the paths find nothing to take them
    // from. Hiding Printers leaves the id of Drivers valid for the second call.
    const std::string printers = std::to_string(TreeItemIds::IdOf(*tree_, Find("Printers")));
    const std::string drivers = std::to_string(TreeItemIds::IdOf(*tree_, Find("Drivers")));
    Run("a = TreeHideItem(\"T\", " + printers + "); b = TreeHideItem(\"T\", " + drivers +
        ", \"false\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    EXPECT_FALSE(Find("Printers").IsOk());
    EXPECT_FALSE(Find("Drivers").IsOk());
    EXPECT_FALSE(Item(std::stoi(printers)).IsOk());
    // The copies are kept in the data of the parent they were taken from, here the root, in the
    // order of hiding.
    const auto& hidden = tree_->GetTreeData(tree_->GetRootItem())->GetHiddenChildren();
    ASSERT_EQ(hidden.size(), 2u);
    // With the bit values used further down this is 1 + 2 + 16 = 19. The "false" given for Drivers
    // leaves out the 16, so its copy has 1 + 2 = 3.
    EXPECT_EQ(hidden[0]->GetAttributes(),
              TreeData::kHasCheckBox | TreeData::kHidden | TreeData::kManualFullCheck);
    EXPECT_EQ(hidden[1]->GetAttributes(), TreeData::kHasCheckBox | TreeData::kHidden);
}

TEST_F(TreeFunctionsTest, TreeReparentItemMovesOrRenames) {
    AddComponents();
    // Looks the path up at the moment of the call, so a path that an earlier step has moved would
    // give -1.
    const auto id = [&](const char* path) {
        return std::to_string(TreeItemIds::IdOf(*tree_, Find(path)));
    };
    const std::string fax = id("Ports0.Fax");
    // Virtual, in any case: the item stays and takes the parent's name.
    Run("r = TreeReparentItem(\"T\", " + fax + ", " + id("Drivers") + ", \"VirTual\");");
    EXPECT_EQ(Number("r"), 0);
    const TreeData* data = tree_->GetTreeData(Item(std::stoi(fax)));
    ASSERT_NE(data, nullptr);
    // The key is put together from the new parent's name and the item's short name, "Drivers" and
    // "Fax", while the position in the tree stays under Ports0.
    EXPECT_EQ(data->GetKey(), "Drivers.Fax");
    EXPECT_EQ(data->GetScriptKey(), "Drivers");
    EXPECT_EQ(tree_->GetItemParent(Item(std::stoi(fax))), Find("Ports0"));
    // Under the root: the short name alone.
    Run("r = TreeReparentItem(\"T\", " + fax + ", 0, \"virtual\");");
    EXPECT_EQ(tree_->GetTreeData(Item(std::stoi(fax)))->GetKey(), "Fax");

    // Another mode word: nothing.
    Run("r = TreeReparentItem(\"T\", " + id("Ports1") + ", " + id("Drivers") + ", \"move\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_TRUE(Find("Ports1.Fax").IsOk());
    // Physical, keeping the path: the old id names nothing, the item is found under its parent.
    const std::string ports1 = id("Ports1");
    Run("r = TreeReparentItem(\"T\", " + ports1 + ", " + id("Drivers") +
        ", \"physical\", \"keepPath\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(Item(std::stoi(ports1)).IsOk());
    const wxTreeItemId moved = Find("Drivers.Ports1");
    ASSERT_TRUE(moved.IsOk());
    // With "keepPath" the position and the key part ways: the item is found as "Drivers.Ports1",
    // yet its key is still "Ports1" and its script key "Root".
    EXPECT_EQ(tree_->GetTreeData(moved)->GetKey(), "Ports1");
    EXPECT_EQ(tree_->GetTreeData(moved)->GetScriptKey(), "Root");
    EXPECT_TRUE(Find("Drivers.Ports1.Fax").IsOk());

    // A new parent of -1: hidden only with "hideOnFail" in the sixth place.
    const std::string ports3 = id("Ports3");
    // The empty fifth argument only holds the place, so that the next call can put its word in the
    // sixth.
    Run("r = TreeReparentItem(\"T\", " + ports3 + ", -1, \"physical\", \"\");");
    EXPECT_TRUE(Find("Ports3").IsOk());
    Run("r = TreeReparentItem(\"T\", " + ports3 + ", -1, \"physical\", \"\", \"hideonfail\");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(Find("Ports3").IsOk());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TreeFunctionsTest, TreeDeleteItemOfZeroDeletesTheRootWithEverything) {
    AddComponents();
    // The id must be handed out before the deletion, otherwise there would be no entry to see
    // disappear. Laser is deleted along with Printers, and its own id has to go too.
    const int laser = TreeItemIds::IdOf(*tree_, Find("Printers.Laser"));
    Run("r = TreeDeleteItem(\"T\", " + std::to_string(TreeItemIds::IdOf(*tree_, Find("Printers"))) +
        ");");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(Find("Printers").IsOk());
    EXPECT_FALSE(Item(laser).IsOk());
    Run("r = TreeDeleteItem(\"T\", 0);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_FALSE(tree_->GetRootItem().IsOk());
    EXPECT_EQ(tree_->GetCount(), 0u);
    // A tree without root: nothing can be added, nothing found.
    Run("r = TreeAddItem(\"T\", \"A\", \"A\", ref id); g = TreeGetItemByName(\"T\", \"A\", ref f);"
        "s = TreeGetSelectedItem(\"T\", ref sel);");
    // The parent of "A" is the root, which is gone, so adding fails as for any missing parent. The
    // look-ups still write their values for nothing found: -1 for the item by name, 0 for the
    // selection.
    EXPECT_EQ(Number("r"), kTreeNotFound);
    EXPECT_EQ(Text("id"), "-1");
    EXPECT_EQ(Text("f"), "-1");
    EXPECT_EQ(Text("sel"), "0");
}

// ---- Looking up, the item's own values ----

TEST_F(TreeFunctionsTest, LookUpsGiveIdsOfTheItems) {
    AddComponents();
    Run("r = TreeGetItemByName(\"T\", \"Printers.Fax\", ref a); s = TreeGetSelectedItem(\"T\", ref "
        "sel); m = TreeGetItemByName(\"T\", \"Printers.Nope\", ref b);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Item(Stored("a")), Find("Printers.Fax"));
    EXPECT_EQ(Text("sel"), "0");
    // A path that finds no item is an answer and not an error: the result is 0 and the output -1.
    EXPECT_EQ(Number("m"), 0);
    EXPECT_EQ(Text("b"), "-1");
    // The same item gives the same id.
    Run("r = TreeGetItemByName(\"T\", \"printers.fax\", ref c);");
    // Paths compare ignoring case, and IdOf gives the id already in the table instead of a new
    // one.
    EXPECT_EQ(Text("c"), Text("a"));

    Run("r = TreeSelectItem(\"T\", " + Text("a") + "); s = TreeGetSelectedItem(\"T\", ref sel);");
    EXPECT_EQ(tree_->GetSelection(), Find("Printers.Fax"));
    EXPECT_EQ(Text("sel"), Text("a"));
}

TEST_F(TreeFunctionsTest, EachSetterChangesWhatItNamesAndNothingElse) {
    AddComponents();
    const int fax = TreeItemIds::IdOf(*tree_, Find("Printers.Fax"));
    const std::string f = std::to_string(fax);
    // A copy of the data as it was; the reference below follows the live item, so a change shows
    // in that one alone.
    const TreeData before = *tree_->GetTreeData(Item(fax));
    const TreeData& data = *tree_->GetTreeData(Item(fax));

    Run("r = TreeSetItemWindow(\"T\", " + f +
        ", \"Page2;mainSplitter.right\"); g = "
        "TreeGetItemWindow(\"T\", " +
        f + ", ref w);");
    EXPECT_EQ(Text("w"), "Page2;mainSplitter.right");
    EXPECT_EQ(data.GetAttributes(), before.GetAttributes());

    struct AttributeCase {
        const char* word;
        unsigned expected;
    };
    // The rows add up on one item that starts with 1, the check box: 1 + 4 = 5, then 13, 15 and
    // 31. An unknown word leaves 31 and still gives 0 as its result. "noImage" clears all bits at
    // once, so it has to come last.
    const AttributeCase attributes[] = {
        {"independent", 1 | 4},        {"CHILDINDEP", 1 | 4 | 8},
        {"Hidden", 1 | 2 | 4 | 8},     {"ManualFullCheck", 1 | 2 | 4 | 8 | 16},
        {"bogus", 1 | 2 | 4 | 8 | 16}, {"noImage", 0},
    };
    for (const AttributeCase& c : attributes) {
        Run("r = TreeSetItemAttrib(\"T\", " + f + ", \"" + c.word +
            "\"); g = TreeGetItemAttrib(\"T\", " + f + ", ref bits);");
        EXPECT_EQ(Number("r"), 0) << c.word;
        EXPECT_EQ(Stored("bits"), static_cast<int>(c.expected)) << c.word;
    }
    EXPECT_EQ(tree_->GetItemState(Item(fax)), CheckTree::kNoCheckBox);
    // Taking the check box away clears the attributes but not the window set at the start.
    EXPECT_EQ(data.GetWindowName(), "Page2;mainSplitter.right");

    const int laser = TreeItemIds::IdOf(*tree_, Find("Printers.Laser"));
    const std::string l = std::to_string(laser);
    Run("r = TreeSetItemDep(\"T\", " + l + ", \"Drivers\"); r = TreeSetItemDep(\"T\", " + l +
        ", \"Drivers\");");
    // Setting the same dependency twice stores it twice; duplicates are not dropped.
    EXPECT_EQ(tree_->GetTreeData(Item(laser))->GetDependencies(),
              (std::vector<CStdStr>{"Drivers", "Drivers"}));
    Run("r = TreeEnableItem(\"T\", " + l + ", \"False\");");
    EXPECT_TRUE(tree_->IsItemDisabled(Item(laser)));
    // Disabling leaves the check state as it was.
    EXPECT_EQ(tree_->GetItemState(Item(laser)), CheckTree::kUnchecked);
    Run("r = TreeEnableItem(\"T\", " + l + ", \"TRUE\");");
    EXPECT_FALSE(tree_->IsItemDisabled(Item(laser)));

    const std::string printers = std::to_string(TreeItemIds::IdOf(*tree_, Find("Printers")));
    Run("r = TreeExpandItem(\"T\", " + printers + ", \"true\");");
    EXPECT_TRUE(tree_->IsExpanded(Find("Printers")));
    EXPECT_FALSE(tree_->IsExpanded(Find("Drivers")));
    // "yes" is not "true", so it collapses the item that was just expanded.
    Run("r = TreeExpandItem(\"T\", " + printers + ", \"yes\");");
    EXPECT_FALSE(tree_->IsExpanded(Find("Printers")));
    EXPECT_EQ(tree_->GetSelection().IsOk() ? tree_->GetSelection() : tree_->GetRootItem(),
              tree_->GetRootItem());
    EXPECT_TRUE(Messages().empty());
}

// Selecting through the script is a user's selection: the tree shows the item's window through
// its hook.
TEST_F(TreeFunctionsTest, TreeSelectItemShowsTheItemsWindow) {
    std::vector<std::string> shown;
    // The hook belongs to the class and not to one tree. It records each call as one string, so
    // the list shows the number of calls as well as their arguments.
    TreeControl::SetShowWindowHook([&](const CStdStr& window, const CStdStr& target) {
        shown.push_back(window + " in " + target);
    });
    const int id = AddItem("A", "A");
    // The window is set before the selection, since selecting is what shows it.
    Run("r = TreeSetItemWindow(\"T\", " + std::to_string(id) +
        ", \"Page2;mainSplitter.right\"); r = TreeSelectItem(\"T\", " + std::to_string(id) + ");");
    // The window name is split at the semicolon: "Page2" is the window and "mainSplitter.right"
    // the place it goes to. One selection calls the hook once.
    EXPECT_EQ(shown, std::vector<std::string>{"Page2 in mainSplitter.right"});
}

TEST_F(TreeFunctionsTest, OddNamesWorkOrGiveTheirLine) {
    Add(new TreeControl(page_, Register("Bäume 1.x"), nullptr, wxPoint(0, 0), wxSize(50, 50),
                        CheckTree::kDefaultStyle));
    // Names with umlauts, blanks and dots. The tree is found in another case ("bäume 1.x"), but
    // not by the first part of its name ("Bäume"). An empty path adds nothing.
    Run("r = TreeAddItem(\"bäume 1.x\", \"Größe\", \"Grüße %s\", ref a);"
        "s = TreeAddItem(\"Bäume 1.x\", \"Größe.zwei drei\", \"Zwei\", ref b);"
        "t = TreeGetItemByName(\"Bäume 1.x\", \"Größe.zwei drei\", ref c);"
        "u = TreeAddItem(\"Bäume\", \"A\", \"A\", ref d);"
        "v = TreeAddItem(\"Bäume 1.x\", \"..\", \"A\", ref e);"
        "w = TreeAddItem(\"Bäume 1.x\", \"\", \"A\", ref f);");
    EXPECT_EQ(Number("r"), 0);
    EXPECT_EQ(Number("s"), 0);
    EXPECT_EQ(Text("c"), Text("b"));
    EXPECT_EQ(Number("u"), kTreeNotFound);
    EXPECT_EQ(Text("f"), "-1");
    EXPECT_EQ(Number("w"), kTreeNotFound);
    // The result for the path ".." is not pinned down; what is required is that any line logged is
    // one of the two known messages.
    for (const ScriptLine& line : TakeLines()) {
        EXPECT_TRUE(line.message == "Cannot find the tree." ||
                    line.message == "Cannot create the node in the given path.")
            << line;
    }
}

// ---- Ids ----

// Ids are small numbers of the tree's own: on a 64-bit build they fit the script's "%d" text, and
// an id of a deleted item never names another, also when the toolkit reuses the item's memory.
TEST_F(TreeFunctionsTest, IdsOfManyItemsReadBackAndDeletedOnesNameNothing) {
    constexpr int kItems = 5000;
    std::vector<int> ids;
    std::vector<wxTreeItemId> items;
    for (int n = 0; n < kItems; ++n) {
        // Added directly on the tree; asking for each id at once gives 1 to 5000 in the order of
        // adding.
        const wxTreeItemId item =
            tree_->AddItem("N" + std::to_string(n), "x", "", true, false, false);
        items.push_back(item);
        ids.push_back(TreeItemIds::IdOf(*tree_, item));
    }
    // Deletes the items at even indexes, 2500 of them, and with them the ids 1, 3, 5 and so on.
    for (int n = 0; n < kItems; n += 2) {
        tree_->Delete(items[n]);
    }
    // New items, which may take the memory of the deleted ones.
    std::vector<int> newIds;
    for (int n = 0; n < kItems / 2; ++n) {
        newIds.push_back(TreeItemIds::IdOf(
            *tree_, tree_->AddItem("M" + std::to_string(n), "x", "", true, false, false)));
    }
    // Runs after the new items exist, because a reused address could make an old id name a new
    // item only from then on.
    for (int n = 0; n < kItems; ++n) {
        ASSERT_GT(ids[n], 0);
        if (n % 2 == 0) {
            EXPECT_FALSE(TreeItemIds::ItemOf(*tree_, ids[n]).IsOk()) << n;
        } else {
            EXPECT_EQ(TreeItemIds::ItemOf(*tree_, ids[n]), items[n]) << n;
        }
        // Indexes 1, 51, 101 up to 4951, so 100 of the surviving items are also read through a
        // script.
        if (n % 2 == 1 && n % 50 == 1) {
            // Through the script's text and atoi.
            Run("r = TreeGetItemText(\"T\", \"" + std::to_string(ids[n]) + "\", ref t);");
            ASSERT_EQ(Number("r"), 0) << n;
        }
    }
    // The counter goes on after 5000 and does not fill the numbers freed by deletion.
    for (int id : newIds) {
        EXPECT_GT(id, kItems);
    }
    // The root and an invalid item have fixed ids and take no number from the counter.
    EXPECT_EQ(TreeItemIds::IdOf(*tree_, tree_->GetRootItem()), TreeItemIds::kRoot);
    EXPECT_EQ(TreeItemIds::IdOf(*tree_, wxTreeItemId()), TreeItemIds::kNone);
}

TEST_F(TreeFunctionsTest, EachTreeHasItsOwnIds) {
    auto* other = Add(new TreeControl(page_, Register("U"), nullptr, wxPoint(0, 0), wxSize(50, 50),
                                      CheckTree::kDefaultStyle));
    const int a = AddItem("A", "A");
    Run("r = TreeAddItem(\"U\", \"B\", \"B\", ref id);");
    // Both trees count from 1, so the first item of each gets the same number; an id has a meaning
    // only together with its tree.
    EXPECT_EQ(Stored("id"), a);
    EXPECT_EQ(TreeItemIds::ItemOf(*other, a), other->FindItemByPath("B"));
    EXPECT_EQ(Item(a), Find("A"));
    // A destroyed tree's ids go with it.
    other->Destroy();
    // The destroy event removes the table of its own tree alone, so the same number still works in
    // "T".
    EXPECT_EQ(Item(a), Find("A"));
}

}  // namespace
}  // namespace functiontest
