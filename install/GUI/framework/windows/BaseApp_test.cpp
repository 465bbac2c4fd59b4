/*
 * Tests the application object through the instance the toolkit holds: the store of window
 * templates, the listing of control names, the exit and cancel prompts, the logging of failed
 * toolkit checks and the ownership of adopted data. The fixture supplies the cast to BaseApp and
 * builds template lists, which each test moves into the store and reads back through raw pointers.
 * Message box answers are queued before the call that needs them, and the recorded calls are
 * compared afterwards.
 */
#include "framework/windows/BaseApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/testsupport/GuiTest.h"
#include "platform/MessageBox.h"

namespace {

class BaseAppTest : public guitest::GuiTest {
  protected:
    // The cast is unchecked, so the tests need a running application object that really is a
    // BaseApp.
    static BaseApp& App() { return *static_cast<BaseApp*>(wxApp::GetInstance()); }

    // A window's list of controls of those names.
    static std::unique_ptr<ControlTemplateList> Controls(std::vector<const char*> names) {
        auto list = std::make_unique<ControlTemplateList>();
        for (const char* name : names) {
            ControlTemplate control;
            // One type does for all, since these tests look only at names and counts.
            control.type = 8;
            control.name = name;
            list->Add(control);
        }
        return list;
    }
};

TEST_F(BaseAppTest, TemplatesAreStoredAndFoundByWindowNameInAnyCase) {
    App().SetWindowTemplate("ROOT", Controls({"MAIN", "Setup"}));
    App().SetWindowTemplate("Setup", Controls({"Path", "Browse"}));
    EXPECT_EQ(App().GetTemplateStore().count("SETUP"), 1u);
    ASSERT_NE(App().GetWindowTemplate("setup"), nullptr);
    EXPECT_EQ(App().GetWindowTemplate("setup")->GetCount(), 2u);
    EXPECT_EQ(App().GetWindowTemplate("Missing"), nullptr);

    ControlTemplate* browse = App().GetControlTemplate("SETUP", "browse");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->name, "Browse");
    // A top-level window is a control of ROOT.
    ASSERT_NE(App().GetControlTemplate("root", "main"), nullptr);
    EXPECT_EQ(App().GetControlTemplate("Setup", "Missing"), nullptr);
    EXPECT_EQ(App().GetControlTemplate("Missing", "Path"), nullptr);

    // A window stored again replaces its list; a null list removes it.
    App().SetWindowTemplate("SETUP", Controls({"Other"}));
    // Path was only in the replaced list; finding it would mean that the two lists had been
    // merged.
    EXPECT_EQ(App().GetControlTemplate("Setup", "Path"), nullptr);
    App().SetWindowTemplate("setup", nullptr);
    EXPECT_EQ(App().GetWindowTemplate("Setup"), nullptr);
}

TEST_F(BaseAppTest, ControlNamesComeWindowByWindowWithoutTheRoot) {
    // The entry put in beforehand shows that GetControlNames appends and leaves what the vector
    // already holds.
    std::vector<CStdStr> names{"kept"};
    App().GetControlNames(names);
    EXPECT_EQ(names, std::vector<CStdStr>{"kept"});

    App().SetWindowTemplate("ROOT", Controls({"MAIN", "Setup"}));
    App().SetWindowTemplate("Setup", Controls({"Path", "Next"}));
    // Main is stored after Setup but its controls are expected first, so the order comes from the
    // window names and not from the order of storing.
    App().SetWindowTemplate("Main", Controls({"Next", "List"}));
    App().GetControlNames(names);
    // MAIN before SETUP; a name of two windows comes twice.
    EXPECT_EQ(names, (std::vector<CStdStr>{"kept", "Next", "List", "Path", "Next"}));
}

TEST_F(BaseAppTest, ExitAppWithoutATopWindowStoresThePromptOnly) {
    EXPECT_FALSE(App().ExitApp(false));
    EXPECT_FALSE(App().GetPrompt());
    EXPECT_FALSE(App().IsClosing());
}

TEST_F(BaseAppTest, ExitAppClosesTheTopWindowAndThenConfirmsWithoutAsking) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->Show();
    bool closeAsked = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        closeAsked = true;
        // Skip lets the toolkit's own close handling go on, which destroys the frame. Without it
        // the event would count as handled and the frame would stay.
        event.Skip();
    });
    EXPECT_TRUE(App().ExitApp(false));
    EXPECT_TRUE(closeAsked);
    EXPECT_FALSE(App().GetPrompt());
    EXPECT_TRUE(App().IsClosing());

    // No answer is queued here, so the true must come without a question.
    EXPECT_TRUE(App().ConfirmCancel());
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
}

TEST_F(BaseAppTest, ExitAppReportsAWindowThatRefusesToClose) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->Show();
    // A veto makes the frame's Close return false, which is what ExitApp passes on.
    frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) { event.Veto(); });
    EXPECT_FALSE(App().ExitApp(true));
    // The refusal does not take the closing state back.
    EXPECT_TRUE(App().IsClosing());
}

TEST_F(BaseAppTest, ConfirmCancelAsksYesOrNoWithNoAsTheDefault) {
    ASSERT_TRUE(WriteFile("C:\\Config\\nls\\en.nls",
                          "[Global]\nCancelRusureTitle=Uninstall\nCancelRusure=Stop now?\n"));
    NlsFile::LoadFile("C:\\Config\\nls\\en.nls", "en");
    // Answers are used in the order they are queued: yes for the first call, no for the second.
    platform::QueueMessageBoxAnswer(platform::kIdYes);
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_TRUE(App().ConfirmCancel());
    EXPECT_FALSE(App().ConfirmCancel());

    const platform::MessageBoxCall call{
        0, "Stop now?", "Uninstall",
        platform::kMbYesNo | platform::kMbDefButton2 | platform::kMbTaskModal};
    EXPECT_EQ(platform::GetMessageBoxCalls(), (std::vector<platform::MessageBoxCall>{call, call}));
}

TEST_F(BaseAppTest, AFailedCheckOfTheToolkitIsLoggedAndShowsNothing) {
    App().OnAssertFailure(wxT("list.cpp"), 12, wxT("SetItem"), wxT("row >= 0"),
                          wxT("invalid row"));
    // A check without a message arrives with a null pointer; the log line then ends after the
    // colon.
    App().OnAssertFailure(wxT("tree.cpp"), 3, wxT("Expand"), wxT("item.IsOk()"), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "BaseApp::OnAssertFailure: the toolkit's check row >= 0 failed in "
                              "SetItem (list.cpp, line 12): invalid row",
                              "BaseApp::OnAssertFailure: the toolkit's check item.IsOk() failed in "
                              "Expand (tree.cpp, line 3): "}));
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
    // A dialog of the toolkit itself would not be among the recorded message boxes, but it would
    // be a top-level window.
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

TEST_F(BaseAppTest, AdoptedDataLivesUntilTheReset) {
    // A data object that tells when it is destroyed.
    struct Watched : ControlData {
        explicit Watched(bool& gone) : gone_(gone) {}
        ~Watched() override { gone_ = true; }
        bool& gone_;
    };
    // Declared before the data that refers to it, so the flag is still there when the destructor
    // sets it.
    bool gone = false;
    std::vector<std::unique_ptr<ControlData>> data;
    data.push_back(std::make_unique<Watched>(gone));
    App().AdoptControlData(std::move(data));
    App().GetWindowHistory().push_back("Setup,MainSplitter.right");
    EXPECT_FALSE(gone);
    BaseApp::ResetForTests();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(App().GetWindowHistory().empty());
}

}  // namespace
