/*
 * Clicks the browse button against prepared answers of the network browser and checks the edit
 * box, the click at the parent and the recorded browser call. The answer has to be queued before
 * the click, because the browser runs inside Click. The fixture supplies a network of one computer
 * with one shared printer, and an edit box that the button finds by its registered name.
 */
#include "framework/controls/SHBrowse.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BrowseButtonData.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/ConfigKey.h"
#include "platform/Machine.h"
#include "platform/ShellBrowse.h"
#include "platform/Spooler.h"

namespace {

class SHBrowseTest : public guitest::GuiTest {
  protected:
    // The computer PC1 of the network, which shares the printer "Laser".
    void SetUp() override {
        GuiTest::SetUp();
        platform::MachineProfile profile;
        profile.computerName = "PC1";
        // The computer is made before its registry is written, since CreateMachinePath addresses
        // it by the name PC1.
        ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network/PC1", profile));
        platform::ConfigKey printer;
        ASSERT_EQ(printer.CreateMachinePath(
                      "PC1", "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Laser",
                      platform::kKeyAllAccess),
                  0u);
        printer.WriteText("Share Name", "Laser");
        printer.WriteDword("Attributes", platform::kPrinterAttributeShared);

        frame_ = new wxFrame(nullptr, wxID_ANY, "Browse");
        panel_ = new wxPanel(frame_);
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        // The name Target ties the button to the box: it yields the id the box is created with,
        // the window is recorded under that id, and the button's data carries the name.
        boxId_ = WindowRegistry::Register("Target");
        box_ = new EditBox(panel_, boxId_, "", wxPoint(10, 10), wxSize(150, 20), 0, "", 0);
        WindowRegistry::SetWindow(boxId_, box_);
        data_.SetEditBoxId("Target");
    }

    SHBrowse* MakeButton(int kind) {
        // The button is handed the address of data_, which is why the data is a member of the
        // fixture and not a local of this function.
        return new SHBrowse(panel_, 300, &data_, "Pick", kind, wxPoint(170, 10), wxSize(80, 24), 0);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    EditBox* box_ = nullptr;
    int boxId_ = 0;
    BrowseButtonData data_;
    std::vector<int> clicks_;
};

TEST_F(SHBrowseTest, AChosenComputerGoesToTheEditBoxOnly) {
    SHBrowse* button = MakeButton(SHBrowse::kComputers);
    platform::QueueNetworkBrowseAnswer("PC1");
    // The checks follow with no run of the event loop: the text is written and the parent is told
    // before Click returns.
    button->Click();
    EXPECT_EQ(box_->GetText(), "PC1");
    // The value is the box's own change handling's to store.
    EXPECT_EQ(WindowRegistry::GetText(boxId_), "");
    EXPECT_EQ(clicks_, std::vector<int>{300});
    ASSERT_EQ(platform::GetNetworkBrowseCalls().size(), 1u);
    const platform::NetworkBrowseCall call = platform::GetNetworkBrowseCalls()[0];
    EXPECT_EQ(call.owner, HandleOf(panel_));
    EXPECT_EQ(call.title, "Pick");
    // Compares the whole value, so it fails if one of the Vista flags is set as well.
    EXPECT_EQ(call.flags, platform::kBifBrowseForComputer);
}

TEST_F(SHBrowseTest, APrinterHasNoPathSoNothingIsWritten) {
    // A text put in beforehand tells a box left alone from one overwritten with an empty text.
    box_->SetText("before");
    SHBrowse* button = MakeButton(SHBrowse::kPrinters);
    platform::QueueNetworkBrowseAnswer("\\\\PC1\\Laser");
    button->Click();
    EXPECT_EQ(box_->GetText(), "before");
    EXPECT_EQ(clicks_, std::vector<int>{300});
    ASSERT_EQ(platform::GetNetworkBrowseCalls().size(), 1u);
    EXPECT_EQ(platform::GetNetworkBrowseCalls()[0].flags, platform::kBifBrowseForPrinter);
    EXPECT_EQ(platform::GetNetworkBrowseCalls()[0].items.size(), 1u);
}

TEST_F(SHBrowseTest, OnVistaTheBrowserHasItsNewStyleAndACancelWritesNothing) {
    // The click asks for the system's version, so the switch has to be made before Click.
    UseWindows(machinetest::kVista);
    SHBrowse* button = MakeButton(SHBrowse::kComputers);
    // An empty optional stands for a cancel: the browser gives back no item, yet the parent still
    // gets its click.
    platform::QueueNetworkBrowseAnswer(std::nullopt);
    button->Click();
    EXPECT_EQ(box_->GetText(), "");
    EXPECT_EQ(clicks_, std::vector<int>{300});
    ASSERT_EQ(platform::GetNetworkBrowseCalls().size(), 1u);
    EXPECT_EQ(platform::GetNetworkBrowseCalls()[0].flags, platform::kBifBrowseForComputer |
                                                              platform::kBifNewDialogStyle |
                                                              platform::kBifNoNewFolderButton);
}

}  // namespace
