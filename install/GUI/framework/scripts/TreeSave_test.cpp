// ScriptControl::SaveTree and SaveTreeNode: the tree's states written into the script model.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "core/IniFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controls/Tree.h"
#include "framework/scripts/ScriptControl.h"

namespace {

// Components (hidden root; hidden: Extras, marked)
//   Printers       partly checked (hidden: Old, marked)
//     HP           checked, saved as "HP LaserJet"
//     Fax          unchecked
//   Drivers        checked (hidden: Legacy, marked; Gone)
//     D1           checked
//   Ports          partly checked
//     P1           checked, virtual parent Network
//     P2           unchecked
//   Info           no check box
//     Version      unchecked, text value 1.2
class TreeSaveTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Save", wxDefaultPosition, wxSize(200, 200));
        data_.SetRootName("Components");
        tree_ = new Tree(frame_, wxID_ANY, &data_, wxDefaultPosition, wxSize(200, 200),
                         CheckTree::kDefaultStyle);
        for (const char* path :
             {"Extras", "Printers", "Printers.HP", "Printers.Fax", "Printers.Old", "Drivers",
              "Drivers.D1", "Drivers.Legacy", "Drivers.Gone", "Ports", "Ports.P1", "Ports.P2"}) {
            tree_->AddItem(path, path, "", true, false, false);
        }
        tree_->AddItem("Info", "Info", "", false, false, false);
        tree_->SetNodeText(tree_->AddItem("Info.Version", "Version %s", "", true, false, false),
                           "1.2");
        tree_->HideItem(Find("Extras"), true);
        tree_->HideItem(Find("Printers.Old"), true);
        tree_->HideItem(Find("Drivers.Legacy"), true);
        tree_->HideItem(Find("Drivers.Gone"), false);
        tree_->GetTreeData(Find("Printers.HP"))->SetSaveName("HP LaserJet");
        tree_->GetTreeData(Find("Ports.P1"))->SetVirtualParent("Network");
        for (const char* path : {"Printers.HP", "Drivers.D1", "Ports.P1"}) {
            tree_->CheckItem(Find(path), true, true, false);
        }
    }

    wxTreeItemId Find(const CStdStr& path) { return tree_->FindItemByPath(path); }

    // The text of the model the tree was saved into, with the flag.
    std::string Saved(bool withPartial) {
        IniFile script;
        ScriptControl::SaveTree(script, *tree_, tree_->GetRootItem(), tree_->GetTreeName(),
                                {"Info"}, withPartial);
        EXPECT_TRUE(script.Write("C:\\Temp\\saved.ini"));
        return ReadFile("C:\\Temp\\saved.ini");
    }

    wxFrame* frame_ = nullptr;
    TreeControlData data_;
    Tree* tree_ = nullptr;
};

TEST_F(TreeSaveTest, TheStatesAreWrittenFullPartlyAndUnchecked) {
    ASSERT_EQ(tree_->GetItemState(Find("Printers")), CheckTree::kPartlyChecked);
    ASSERT_EQ(tree_->GetItemState(Find("Drivers")), CheckTree::kChecked);
    EXPECT_EQ(Saved(true),
              "[Components]\r\nExtras=2\r\nPrinters=1\r\nDrivers=2\r\nPorts=1\r\n\r\n"
              "[Printers]\r\nHP LaserJet=2\r\nFax=0\r\n\r\n"
              "[Drivers]\r\nLegacy=2\r\nGone=0\r\nD1=2\r\n\r\n"
              "[Ports]\r\nP2=0\r\n\r\n"
              "[Network]\r\nP1=2\r\n\r\n"
              "[Info]\r\nVersion=1.2\r\n\r\n");
}

TEST_F(TreeSaveTest, WithoutTheFlagCheckedIsOne) {
    EXPECT_EQ(Saved(false),
              "[Components]\r\nExtras=1\r\nPrinters=1\r\nDrivers=1\r\nPorts=1\r\n\r\n"
              "[Printers]\r\nHP LaserJet=1\r\nFax=0\r\n\r\n"
              "[Drivers]\r\nLegacy=1\r\nGone=0\r\nD1=1\r\n\r\n"
              "[Ports]\r\nP2=0\r\n\r\n"
              "[Network]\r\nP1=1\r\n\r\n"
              "[Info]\r\nVersion=1.2\r\n\r\n");
}

TEST_F(TreeSaveTest, HiddenNodesTakeTheirParentsListedSection) {
    // A hidden node whose parent is listed writes its text value.
    tree_->GetTreeData(Find("Drivers"))->GetHiddenChildren()[1]->SetTextValue("kept");
    IniFile script;
    script.SetValue("Drivers", "D1", "old");
    ScriptControl::SaveTree(script, *tree_, Find("Drivers"), "Drivers", {"Drivers"}, true);
    ASSERT_TRUE(script.Write("C:\\Temp\\saved.ini"));
    // D1 was there already: its value is replaced where it stands.
    EXPECT_EQ(ReadFile("C:\\Temp\\saved.ini"), "[Drivers]\r\nD1=\r\nLegacy=\r\nGone=kept\r\n\r\n");
}

}  // namespace
