/*
 * Clicks a folder button twice with queued dialog answers, first a path and then a cancel, and
 * checks the edit box, the registry, the click events and the recorded dialog calls.
 */
#include "framework/controls/DirBrowse.h"

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BrowseButtonData.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/FileDialogs.h"

namespace {

using DirBrowseTest = guitest::GuiTest;

TEST_F(DirBrowseTest, AChosenFolderGoesToTheEditBoxAndACancelKeepsIt) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Browse");
    auto* panel = new wxPanel(frame);
    std::vector<int> clicks;
    // Button events travel up to the parent, so the panel sees the clicks.
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    const int boxId = WindowRegistry::Register("Folder");
    auto* box = new EditBox(panel, boxId, "", wxPoint(10, 10), wxSize(150, 20), 0, "", 0);
    WindowRegistry::SetWindow(boxId, box);
    BrowseButtonData data;
    // The box was registered as "Folder": the path arrives only if the lookup ignores case.
    data.SetEditBoxId("folder");
    auto* button = new DirBrowse(panel, 300, &data, "Choose a folder", wxPoint(170, 10),
                                 wxSize(80, 24), DirBrowse::kDefaultDialogStyle);

    platform::QueueFileDialogAnswer("C:\\Drivers");
    button->Click();
    EXPECT_EQ(box->GetText(), "C:\\Drivers");
    EXPECT_EQ(WindowRegistry::GetText(boxId), "C:\\Drivers");

    // An answer without a value stands for a cancel.
    platform::QueueFileDialogAnswer(std::nullopt);
    button->Click();
    EXPECT_EQ(box->GetText(), "C:\\Drivers");
    // The cancel empties the chosen path, while the box keeps its text.
    EXPECT_EQ(button->GetChosenPath(), "");
    EXPECT_EQ(clicks, (std::vector<int>{300, 300}));

    const platform::FileDialogCall call{platform::FileDialogKind::kFolder, HandleOf(panel),
                                        "Choose a folder", "", wxDD_DEFAULT_STYLE};
    // Both calls are equal: the first choice does not carry over into the second dialog.
    EXPECT_EQ(platform::GetFileDialogCalls(), (std::vector<platform::FileDialogCall>{call, call}));
}

}  // namespace
