/*
 * Tests how Control sets, clears, saves and loads controls by name, and how it finds and closes
 * the new-device wizard. The first group registers real controls on one shared panel and compares
 * the control with the text in WindowRegistry. The wizard group declares running programs with
 * windows, calls Control and reads back the posted messages. There the order of calls counts: the
 * title must have been looked up before KillFNHW closes a window.
 */
#include "framework/Control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "core/DebugLogger.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/CheckBox.h"
#include "framework/RadioButton.h"
#include "framework/WindowRegistry.h"
#include "framework/testsupport/GuiTest.h"
#include "platform/MessageQueue.h"
#include "platform/Registry.h"
#include "platform/ResourceStrings.h"
#include "platform/Toolhelp.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class ControlTest : public guitest::GuiTest {
  protected:
    // Registers the name and makes its control with the new id.
    template <class Make>
    static auto* Add(const char* name, Make make) {
        // The id must exist first because the control is built with it; the finished window is
        // then stored under the same id.
        const int id = WindowRegistry::Register(name);
        auto* window = make(id);
        WindowRegistry::SetWindow(id, window);
        return window;
    }

    // The frame and panel are made at the first call and reused after it, so the controls of one
    // test share a parent and tests without controls open no window.
    wxPanel* Panel() {
        if (panel_ == nullptr) {
            panel_ = new wxPanel(new wxFrame(nullptr, wxID_ANY, "Controls"));
        }
        return panel_;
    }

    CheckBox* AddCheckBox(const char* name) {
        return Add(name, [this](int id) {
            return new CheckBox(Panel(), id, "Reboot", wxDefaultPosition, wxSize(150, 24));
        });
    }

    // Switches the script log on (category 1), so that its errors are written.
    static void UseScriptLog() {
        // These are the four bytes of the DWORD 1, lowest byte first. The length is passed along
        // because a plain C string would end at the first zero byte.
        const char on[4] = {1, 0, 0, 0};
        registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                               std::string_view(on, 4));
        // The reset follows the write, so that the logger starts over with the value already in
        // place.
        DebugLogger::ResetForTests();
    }

    wxPanel* panel_ = nullptr;
};

TEST_F(ControlTest, ACheckBoxTakesAnyOtherWordAsItsCaptionAsItStands) {
    CheckBox* check = AddCheckBox("Check");
    const int id = WindowRegistry::GetId("Check");
    // A known starting text, so that the later check shows that a change of caption leaves the
    // registered value alone.
    WindowRegistry::SetText(id, "false");
    Control::SetCtrlValue("Check", "maybe");
    EXPECT_EQ(check->GetCaption(), "maybe");
    EXPECT_FALSE(check->GetValue());
    EXPECT_EQ(WindowRegistry::GetText(id), "false");
    Control::SetCtrlValue("Check", "%Setup.Reboot%");
    EXPECT_EQ(check->GetCaption(), "%Setup.Reboot%");
    // An empty value is no caption: the one from the call before stays.
    Control::SetCtrlValue("Check", "");
    EXPECT_EQ(check->GetCaption(), "%Setup.Reboot%");
    // "1" is taken as a state and not as a caption. It checks the box, and the registry holds the
    // word "true" instead of the "1" passed in.
    Control::SetCtrlValue("Check", "1");
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(WindowRegistry::GetText(id), "true");
}

TEST_F(ControlTest, CaptionsGoToRadioButtonsAndCheckBoxesOnly) {
    CheckBox* check = AddCheckBox("Check");
    auto* radio = Add("Radio", [this](int id) {
        return new RadioButton(Panel(), id, "One", wxPoint(0, 30), wxSize(150, 24));
    });
    auto* text = Add("Text", [this](int id) { return new wxTextCtrl(Panel(), id, "kept"); });
    // The name is registered as "Check", so this call also shows that case is ignored.
    Control::SetCtrlCaption("check", "Checked");
    Control::SetCtrlCaption("Radio", "Chosen");
    Control::SetCtrlCaption("Text", "Not mine");
    Control::SetCtrlCaption("Missing", "Nobody");
    EXPECT_EQ(check->GetCaption(), "Checked");
    EXPECT_EQ(radio->GetCaption(), "Chosen");
    EXPECT_EQ(text->GetValue(), "kept");
}

TEST_F(ControlTest, ClearingATextControlEmptiesIt) {
    auto* text = Add("Text", [this](int id) { return new wxTextCtrl(Panel(), id, "some text"); });
    Control::ClearCtrl("Text");
    EXPECT_EQ(text->GetValue(), "");
    // There is nothing to compare here; the call only has to return for a name that has no window.
    Control::ClearCtrl("Missing");
}

TEST_F(ControlTest, SavingAndLoadingNeedARegisteredWindow) {
    EXPECT_FALSE(Control::SaveCtrl("Missing", "C:\\Temp\\list.txt"));
    EXPECT_FALSE(Control::LoadCtrl("Missing", "C:\\Temp\\list.txt"));
    AddCheckBox("Check");
    // A control that is no list saves an empty file, replacing what was there.
    ASSERT_TRUE(WriteFile("C:\\Temp\\list.txt", "old\r\n"));
    EXPECT_TRUE(Control::SaveCtrl("Check", "C:\\Temp\\list.txt"));
    EXPECT_EQ(ReadFile("C:\\Temp\\list.txt"), "");
    EXPECT_TRUE(Control::LoadCtrl("Check", "C:\\Temp\\list.txt"));
    // A file that cannot be written gives false.
    EXPECT_FALSE(Control::SaveCtrl("Check", "C:\\Temp\\No such folder\\list.txt"));
}

TEST_F(ControlTest, LoadingAMissingFileIsLoggedToTheScriptLog) {
    UseScriptLog();
    AddCheckBox("Check");
    // Drops what the set-up may have logged, since ElementsAre below accepts exactly one entry.
    ClearLog();
    EXPECT_FALSE(Control::LoadCtrl("Check", "C:\\Temp\\missing.txt"));
    EXPECT_THAT(TakeLog(), ElementsAre(EndsWith(": Control:Control::LoadCtrl(680): Cannot load "
                                                "control from file 'C:\\Temp\\missing.txt'")));
}

// ---- The new-device wizard ----

class WizardTest : public ControlTest {
  protected:
    // Declares a program showing a dialog window with the title; the window's handle.
    static platform::WindowHandle Show(const std::string& program, const std::string& title,
                                       const std::string& windowClass = "#32770") {
        // Takes the part after the last backslash, here "rundll32.exe" from kRundll. Without a
        // backslash rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
        const uint32_t id = platform::DeclareRunningProgram(program.substr(program.rfind('\\') + 1),
                                                            {{title, true, windowClass}}, program);
        // Declaring a program gives just its process id, so the handle of its one window is looked
        // up in the list of running programs.
        for (const platform::RunningProgram& running : platform::GetRunningPrograms()) {
            if (running.processId == id) {
                return running.windowHandles.at(0);
            }
        }
        return platform::kNullWindow;
    }

    // The WM_COMMAND messages posted, as (window, command).
    static std::vector<std::pair<platform::WindowHandle, uint64_t>> Commands() {
        std::vector<std::pair<platform::WindowHandle, uint64_t>> commands;
        for (const platform::PostedMessage& posted : platform::GetPostedMessages()) {
            // In WM_COMMAND a control's notification carries the control's handle in lParam; zero
            // leaves those out.
            if (posted.message == platform::kWmCommand && posted.lParam == 0) {
                commands.emplace_back(posted.window, posted.wParam);
            }
        }
        return commands;
    }
};

constexpr char kRundll[] = "C:\\Windows\\System32\\rundll32.exe";

TEST_F(WizardTest, TheTitleComesFromTheLibraryOrItsLanguageFileOnVista) {
    UseWindows(machinetest::kXP);
    const platform::WindowHandle xp = Show(kRundll, "Found New Hardware Wizard");
    // Besides the check itself, this call makes the title known, which KillFNHW needs.
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_EQ(Commands(),
              (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{xp, 2}, {xp, 16}}));

    UseWindows(machinetest::kVista);
    // The XP wizard's window is still declared, but it no longer counts once the system is Vista.
    EXPECT_FALSE(Control::IsFNHWActive());
    const platform::WindowHandle vista =
        Show("C:\\Windows\\System32\\newdev.exe", "Found New Hardware");
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    // The messages posted on XP are still in the list, so only the last one is compared.
    EXPECT_EQ(Commands().back(), std::make_pair(vista, uint64_t{16}));
}

TEST_F(WizardTest, OnlyTheWizardsOwnWindowIsClosed) {
    UseWindows(machinetest::kXP);
    const char kTitle[] = "Found New Hardware Wizard";
    // The same title on a window of another class, and of another program or folder.
    Show(kRundll, kTitle, "Notepad");
    Show("C:\\Tools\\rundll32.exe", kTitle);
    Show("C:\\Windows\\System32\\notepad.exe", kTitle);
    // With the title looked up here, the empty list after KillFNHW shows that the class, folder
    // and program were refused, and not that the title was unknown.
    EXPECT_FALSE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    const platform::WindowHandle wizard = Show(kRundll, kTitle);
    EXPECT_TRUE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_EQ(Commands(), (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{wizard, 2},
                                                                                    {wizard, 16}}));
}

TEST_F(WizardTest, NothingIsClosedBeforeTheTitleIsKnown) {
    UseWindows(machinetest::kXP);
    Show(kRundll, "Found New Hardware Wizard");
    // A matching window is showing, yet nothing is posted: KillFNHW does not look the title up by
    // itself.
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    // A missing library or string leaves no title either.
    platform::SetResourceLibraryMissing("newdev.dll");
    EXPECT_FALSE(Control::GetFNHWTitle());
    Control::KillFNHW();
    EXPECT_TRUE(Commands().empty());
    // The library is put back before its string is emptied, so the second failure comes from the
    // empty string alone.
    platform::SetResourceLibraryMissing("newdev.dll", false);
    platform::SetResourceString("newdev.dll", platform::kNewDeviceWizardTitle, "");
    EXPECT_FALSE(Control::GetFNHWTitle());
}

TEST_F(WizardTest, ATitleWithAFullStopAlsoFindsTheWindowWithout) {
    UseWindows(machinetest::kXP);
    platform::SetResourceString("newdev.dll", platform::kNewDeviceWizardTitle, "New Hardware.");
    const platform::WindowHandle wizard = Show(kRundll, "New Hardware");
    // Active only with the title as the library has it.
    EXPECT_FALSE(Control::IsFNHWActive());
    Control::KillFNHW();
    EXPECT_EQ(Commands(), (std::vector<std::pair<platform::WindowHandle, uint64_t>>{{wizard, 2},
                                                                                    {wizard, 16}}));
}

}  // namespace
