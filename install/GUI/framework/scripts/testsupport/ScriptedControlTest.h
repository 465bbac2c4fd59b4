// The fixture of the control tests that run CGF sections: a frame holding a ScriptedPage of the
// window "Main", the script log's errors switched on, and the real CGF driver behind the script
// control, with the names of the controls in the application's templates so that the scripts
// can write them as control references.
//
//   UseScript("[Main.List1.DataFinished]\nn = n + 1;\n", {"List1"});
//   ... a control registered as List1 on page_ ...
//   EXPECT_EQ(Number("n"), 1);
#pragma once

#include <wx/frame.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cgf/CGFControl.h"
#include "cgf/testsupport/CGFScriptTestSupport.h"
#include "core/DebugLogger.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/scripts/ScriptExtension.h"
#include "framework/scripts/testsupport/ScriptedPage.h"
#include "framework/windows/BaseApp.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace guitest {

class ScriptedControlTest : public GuiTest {
  protected:
    // registrars: the script functions of the driver (none by default).
    explicit ScriptedControlTest(std::vector<ScriptRegistrar> registrars = {})
        : driver_(std::move(registrars)) {}

    void SetUp() override {
        GuiTest::SetUp();
        // Category 0 (errors) of the script log is written whenever logging is on.
        const char on[4] = {1, 0, 0, 0};
        registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                               std::string_view(on, 4));
        DebugLogger::ResetForTests();
        ClearLog();
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Controls", wxDefaultPosition, wxSize(420, 300));
        page_ = new ScriptedPage(frame_, "Main");
    }

    // Writes the CGF script of the sections and starts the script control on it, with the
    // control names in the window Main's templates.
    void UseScript(const std::string& sections, const std::vector<CStdStr>& controls,
                   ScriptExtension* extension = nullptr) {
        auto templates = std::make_unique<ControlTemplateList>();
        for (const CStdStr& name : controls) {
            ControlTemplate control;
            control.name = name;
            templates->Add(control);
        }
        App().SetWindowTemplate("Main", std::move(templates));
        ASSERT_TRUE(
            WriteFile("C:\\A\\config\\main.cgf", "[Version]\nScriptVersion=10.6.0\n" + sections));
        ASSERT_TRUE(ScriptControl::Initialize(&App(), extension, "", &driver_, {}));
        // What the first section run does: the driver learns the control names.
        ScriptControl::LoadControlNames();
    }

    // Runs the statements as a section of their own.
    void Run(const std::string& statements) { driver_.Parse({CStdStr(statements)}, false); }

    // Registers the name; the control made with the id is stored with SetWindow.
    static int Register(const CStdStr& name) { return WindowRegistry::Register(name); }
    template <class Control>
    static Control* Registered(Control* control) {
        WindowRegistry::SetWindow(control->GetId(), control);
        return control;
    }

    int Number(const char* name) const { return cgftest::NumberOf(driver_, name); }
    std::string Text(const char* name) const { return cgftest::TextOf(driver_, name); }
    // The messages of the script log's lines so far, without time and source; the log starts
    // anew.
    static std::vector<std::string> Messages() { return cgftest::ScriptMessages(TakeLog()); }

    static BaseApp& App() { return *static_cast<BaseApp*>(wxApp::GetInstance()); }

    wxFrame* frame_ = nullptr;
    ScriptedPage* page_ = nullptr;
    CGFControl driver_;
};

}  // namespace guitest
