/*
 * Checks what a click on the browse button does to its edit box, to the registry's value and to
 * the parent. Each test queues the dialog's answer first and clicks afterwards, because the answer
 * has to be waiting when the dialog is asked for. The fixture's panel records the click events, so
 * a test can tell a click that arrived from one that was lost, whatever the dialog answered.
 */
#include "framework/controls/FileBrowse.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BrowseButtonData.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/FileDialogs.h"

namespace {

class FileBrowseTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Browse", wxDefaultPosition, wxSize(300, 100));
        panel_ = new wxPanel(frame_);
        panel_->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent& event) { clicks_.push_back(event.GetId()); });
        boxId_ = WindowRegistry::Register("Path");
        box_ = new EditBox(panel_, boxId_, "old", wxPoint(10, 10), wxSize(150, 20), 0, "", 0);
        WindowRegistry::SetWindow(boxId_, box_);
        // The registry's value is checked apart from the box's own text, so both start as "old"
        // and a change to just one of them shows.
        WindowRegistry::SetText(boxId_, "old");
        // The box was registered as "Path"; the tests expect it to be found through "PATH", so the
        // lookup has to ignore case.
        data_.SetEditBoxId("PATH");
        data_.SetWildcard("Text (*.txt)|*.txt");
    }

    // Buttons made here share the id 300 and point to the same data_, so a test sets the edit
    // box's name in data_ before it calls this.
    FileBrowse* MakeButton(long style = FileBrowse::kDefaultDialogStyle) {
        return new FileBrowse(panel_, 300, &data_, "Open a file", wxPoint(170, 10), wxSize(80, 24),
                              style);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    EditBox* box_ = nullptr;
    int boxId_ = 0;
    BrowseButtonData data_;
    std::vector<int> clicks_;
};

TEST_F(FileBrowseTest, ACancelledDialogChangesNothingButTheClickIsDelivered) {
    FileBrowse* button = MakeButton();
    EXPECT_EQ(button->GetEditBox(), box_);
    EXPECT_EQ(button->GetClassInfo()->GetClassName(), wxString("ExtButton"));
    frame_->Show();
    ASSERT_TRUE(guitest::WaitUntilReady(*frame_));
    // An empty optional stands for a cancelled dialog, as opposed to a chosen path.
    platform::QueueFileDialogAnswer(std::nullopt);
    guitest::Click(*button);
    // The simulated click is handled by the event loop, hence the wait; the tests that call
    // Click() directly see its effects on return.
    ASSERT_TRUE(guitest::RunUntil([&] { return !clicks_.empty(); }, "the click"));
    EXPECT_EQ(clicks_, std::vector<int>{300});
    EXPECT_EQ(box_->GetText(), "old");
    EXPECT_EQ(WindowRegistry::GetText(boxId_), "old");
    EXPECT_EQ(button->GetChosenPath(), "");

    // The dialog: owned by the button's parent, titled, with the data's file types; the
    // template's style 65 opens a file without moving the current folder.
    const platform::FileDialogCall call{platform::FileDialogKind::kOpenFile, HandleOf(panel_),
                                        "Open a file", "Text (*.txt)|*.txt", wxFD_OPEN};
    // Comparing the whole list also proves that one click asked for one dialog.
    EXPECT_EQ(platform::GetFileDialogCalls(), std::vector<platform::FileDialogCall>{call});
}

TEST_F(FileBrowseTest, AChosenFileGoesToTheEditBoxAndItsValue) {
    FileBrowse* button = MakeButton();
    platform::QueueFileDialogAnswer("C:\\a.txt");
    button->Click();
    EXPECT_EQ(box_->GetText(), "C:\\a.txt");
    EXPECT_EQ(WindowRegistry::GetText(boxId_), "C:\\a.txt");
    EXPECT_EQ(button->GetChosenPath(), "C:\\a.txt");
    EXPECT_EQ(clicks_, std::vector<int>{300});
}

TEST_F(FileBrowseTest, WithoutItsEditBoxTheDialogStillOpensAndTheClickArrives) {
    const int otherId = WindowRegistry::Register("Label");
    auto* notABox = new wxPanel(panel_, otherId);
    // "Label" now leads to a live window that is no EditBox, while "Nowhere" was never registered;
    // both must give a null edit box.
    WindowRegistry::SetWindow(otherId, notABox);
    for (const char* name : {"Nowhere", "Label"}) {
        data_.SetEditBoxId(name);
        FileBrowse* button = MakeButton();
        EXPECT_EQ(button->GetEditBox(), nullptr) << name;
        platform::QueueFileDialogAnswer("C:\\a.txt");
        button->Click();
        EXPECT_EQ(button->GetChosenPath(), "") << name;
        button->Destroy();
    }
    // A box destroyed since the button was made is none either.
    data_.SetEditBoxId("Path");
    FileBrowse* button = MakeButton();
    // The button already exists here, so it must notice by itself that the box is gone; box_
    // dangles from now on.
    box_->Destroy();
    platform::QueueFileDialogAnswer("C:\\a.txt");
    button->Click();
    EXPECT_EQ(button->GetChosenPath(), "");
    EXPECT_EQ(WindowRegistry::GetText(boxId_), "old");
    // Two rounds of the loop and the click after them make three: a missing box suppresses neither
    // the dialog nor the click.
    EXPECT_EQ(platform::GetFileDialogCalls().size(), 3u);
    EXPECT_EQ(clicks_.size(), 3u);
}

}  // namespace
