// A CGF script that builds a shown component tree through the tree functions and checks its
// items, as a window's section would, with a screenshot of the tree afterwards.
#include <gtest/gtest.h>

#include <string>

#include "framework/base/WxBridge.h"
#include "framework/controls/TreeControl.h"
#include "functions/TreeItemIds.h"
#include "functions/testsupport/FunctionTest.h"

namespace functiontest {
namespace {

// The tree of an uninstall: two printers, a driver that the fax requires, the ports, one of them
// disabled; then the checks of a user's choice.
constexpr char kTreeScript[] = R"([Main.Build]
r = TreeAddItem("T", "Printers", "Printers", ref printers);
r = TreeAddItem("T", "Printers.Laser", "Laser on %s", ref laser);
r = TreeAddItem("T", "Printers.Fax", "Fax", ref fax);
r = TreeAddItem("T", "Drivers", "Drivers", ref drivers);
r = TreeAddItem("T", "Drivers.FaxDriver", "Fax driver", ref faxDriver);
r = TreeAddItem("T", "Ports", "Ports", ref ports);
r = TreeAddItem("T", "Ports.LPT1", "LPT1", ref lpt1);
r = TreeAddItem("T", "Ports.USB001", "USB001", ref usb);
r = TreeAddItem("T", "Ports.Nope.X", "X", ref bad);
r = TreeSetItemText("T", laser, "Laser on LPT1");
r = TreeSetItemDep("T", fax, "FaxDriver");
r = TreeEnableItem("T", usb, "false");
r = TreeSetItemAttrib("T", ports, "Independent");
r = TreeExpandItem("T", printers, "true");
r = TreeExpandItem("T", drivers, "true");
r = TreeExpandItem("T", ports, "true");
[Main.Check]
r = TreeCheckItem("T", 0, "true", "recursive");
r = TreeCheckItem("T", laser, "1");
r = TreeIsItemChecked("T", printers, ref printersState);
r = TreeIsItemChecked("T", ports, ref portsState);
r = TreeIsItemChecked("T", usb, ref usbState);
r = TreeIsItemChecked("T", 0, ref anyState);
r = TreeGetItemByName("T", "Printers.Fax", ref found);
r = TreeSelectItem("T", found);
r = TreeGetSelectedItem("T", ref selected);
r = TreeGetItemText("T", laser, ref laserText);
)";

class TreeFixtureTest : public FunctionTest {};

TEST_F(TreeFixtureTest, AScriptBuildsAndChecksAShownTree) {
    auto* tree = Add(new TreeControl(page_, Register("T"), nullptr, wxPoint(10, 10),
                                     wxSize(300, 230), CheckTree::kDefaultStyle));
    UseScript(kTreeScript, {});
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));

    ScriptControl::parseSection("Main.Build", false);
    EXPECT_EQ(Text("bad"), "-1");
    const wxTreeItemId laser = TreeItemIds::ItemOf(*tree, std::stoi(Text("laser")));
    EXPECT_EQ(FromWxString(tree->GetItemText(laser)), "Laser on LPT1");

    ScriptControl::parseSection("Main.Check", false);
    // Everything that may change is checked but the laser printer; the fax requires its driver,
    // which stays checked and grey; the disabled port is left alone, and the ports, independent
    // of their children, stay checked.
    EXPECT_EQ(Text("printersState"), "1");
    EXPECT_EQ(Text("portsState"), "2");
    EXPECT_EQ(Text("usbState"), "0");
    EXPECT_EQ(Text("anyState"), "1");
    EXPECT_EQ(Text("selected"), Text("found"));
    EXPECT_EQ(Text("laserText"), "Laser on LPT1");
    EXPECT_TRUE(tree->IsItemDisabled(tree->FindItemByPath("Drivers.FaxDriver")));
    EXPECT_EQ(TakeLines(), (ScriptLines{{"ScriptFncts.cpp", "TreeAddItem",
                                         "Cannot create the node in the given path."}}));
    EXPECT_TRUE(guitest::MatchesScreen(*frame_, "tree-script-checked"));
}

}  // namespace
}  // namespace functiontest
