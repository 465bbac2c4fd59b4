/*
 * Lets tests run scripts without real script processing: UseSections writes a main script and
 * starts ScriptControl with a driver that only records its calls, and TakeRan tells which sections
 * reached it.
 */
#include "framework/testsupport/ScriptTest.h"

#include "framework/ScriptControl.h"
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

void RecordingDriver::Parse(const std::vector<CStdStr>& lines, bool keep) {
    parsed.push_back({lines, keep});
    // Recorded before the callback runs, so the callback already finds this call in the list.
    if (onParse) {
        onParse(lines);
    }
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
        // A section's only line is its own name, which is how TakeRan recognises it.
        script += "[" + section + "]\n" + section + "\n";
    }
    return WriteFile("C:\\A\\config\\main.cgf", script) &&
           ScriptControl::Initialize(&App(), nullptr, "", &driver_, {});
}

std::vector<std::string> ScriptedTest::TakeRan() {
    std::vector<std::string> ran;
    for (const RecordingDriver::Parsed& parsed : driver_.parsed) {
        // A call without lines still gives an entry, an empty one.
        ran.push_back(parsed.lines.empty() ? std::string() : std::string(parsed.lines.front()));
    }
    driver_.parsed.clear();
    return ran;
}

}  // namespace guitest
