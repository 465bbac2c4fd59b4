/*
 * Backs the tests of script-running windows with a driver that reports success without
 * interpreting anything, and with helpers that write a script and build control templates. SetUp
 * fixes the program path first, because UseSections writes the script to the folder that belongs
 * to it and then hands driver_ to the script control. Sections that run afterwards arrive in Parse
 * and collect in the parsed list, which TakeRan turns into names and empties.
 */
#include "framework/scripts/testsupport/ScriptTest.h"

#include "framework/controldata/WindowData.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/SystemFolders.h"

namespace guitest {

bool RecordingDriver::SetControlNames(const std::vector<CStdStr>& names) {
    controlNames.push_back(names);
    return true;
}

bool RecordingDriver::Initialize(const std::map<CStdStr, CStdStr>& variables) {
    initialized.push_back(variables);
    return true;
}

std::optional<ScriptDriver::ParseFault> RecordingDriver::Parse(const std::vector<CStdStr>& lines,
                                                               bool keep) {
    // Recorded before the callback, so a section that onParse starts in turn is listed after the
    // one it was started from.
    parsed.push_back({lines, keep});
    if (onParse) {
        onParse(lines);
    }
    return std::nullopt;
}

void ScriptedTest::SetUp() {
    GuiTest::SetUp();
    platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
}

BaseApp& ScriptedTest::App() {
    return *static_cast<BaseApp*>(wxApp::GetInstance());
}

bool ScriptedTest::UseSections(const std::vector<std::string>& sections) {
    std::string script = "[Version]\nScriptVersion=10.6.0\n";
    for (const std::string& section : sections) {
        script += "[" + section + "]\n" + section + "\n";
    }
    // The script control is started only when the file could be written; false can mean that
    // either step failed.
    return WriteFile("C:\\A\\config\\main.cgf", script) &&
           ScriptControl::Initialize(&App(), nullptr, "", &driver_, {});
}

std::vector<std::string> ScriptedTest::TakeRan() {
    std::vector<std::string> ran;
    for (const RecordingDriver::Parsed& parsed : driver_.parsed) {
        // A run without lines still yields an empty name, so the number and order of runs are
        // kept.
        ran.push_back(parsed.lines.empty() ? std::string() : std::string(parsed.lines.front()));
    }
    driver_.parsed.clear();
    return ran;
}

ControlTemplate ScriptedTest::Template(uint32_t type, const char* name, const wxRect& place,
                                       ControlData* data) {
    ControlTemplate control;
    control.type = type;
    control.name = name;
    control.x = place.x;
    control.y = place.y;
    control.width = place.width;
    control.height = place.height;
    control.data = data != nullptr ? data : NewData<ControlData>();
    return control;
}

ControlTemplate ScriptedTest::PageTemplate(const char* name, const wxRect& place) {
    auto* data = NewData<WindowData>();
    data->SetWindowName(name);
    return Template(20, name, place, data);
}

void ScriptedTest::SetTemplates(const char* window, const std::vector<ControlTemplate>& controls) {
    auto list = std::make_unique<ControlTemplateList>();
    for (const ControlTemplate& control : controls) {
        list->Add(control);
    }
    App().SetWindowTemplate(window, std::move(list));
}

}  // namespace guitest
