// The fixture of the script function tests: a frame with a page, the script log on (errors and
// information; the call trace when asked), and the real CGF driver with the library's three
// registrars behind the script control, whose script is C:\A\config\main.cgf.
//
//   UseScript("[Main.Other]\nx = 5;\n");
//   auto* button = Add("Btn", new wxButton(page_, Register("Btn"), "OK"));
//   Run("r = WindowMove(\"Btn\", 10, 5);");
//   EXPECT_EQ(Number("r"), 0);
#pragma once

#include <wx/frame.h>
#include <wx/panel.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "cgf/CGFControl.h"
#include "core/DebugLogger.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/BaseApp.h"
#include "framework/ScriptControl.h"
#include "framework/WindowRegistry.h"
#include "framework/testsupport/GuiTest.h"
#include "functions/PasswordText.h"
#include "functions/ScriptFunctions.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace functiontest {

// One script-log line of category 0 or 1, taken apart.
struct ScriptLine {
    std::string file;
    std::string function;
    std::string message;
    bool operator==(const ScriptLine&) const = default;
};
using ScriptLines = std::vector<ScriptLine>;

inline std::ostream& operator<<(std::ostream& out, const ScriptLine& line) {
    return out << line.file << ":" << line.function << ": " << line.message;
}

// Switches of the script log's value "Log": category 1 (with the errors), the call trace.
inline constexpr uint32_t kLogInfo = 0x1;
inline constexpr uint32_t kLogTrace = 0x2;

class FunctionTest : public guitest::GuiTest {
  protected:
    FunctionTest() : driver_(ScriptFunctionRegistrars()) {}

    void SetUp() override {
        GuiTest::SetUp();
        UseLog(kLogInfo);
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        driver_.SetSecretTest(IsPasswordBoxText);
        frame_ = new wxFrame(nullptr, wxID_ANY, "Functions", wxDefaultPosition, wxSize(420, 300));
        page_ = new wxPanel(frame_, Register("Main"), wxDefaultPosition, wxSize(400, 260));
        WindowRegistry::SetWindow(page_->GetId(), page_);
        UseScript("");
    }

    // Sets the script log's value and starts the log afresh.
    void UseLog(uint32_t value) {
        const char bytes[4] = {static_cast<char>(value), 0, 0, 0};
        registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                               std::string_view(bytes, 4));
        DebugLogger::ResetForTests();
        ClearLog();
    }

    // Writes the CGF script of the sections and starts the script control on it.
    void UseScript(const std::string& sections) {
        ASSERT_TRUE(
            WriteFile("C:\\A\\config\\main.cgf", "[Version]\nScriptVersion=10.6.0\n" + sections));
        ASSERT_TRUE(ScriptControl::Initialize(&App(), nullptr, "", &driver_, {}));
        ClearLog();
    }

    // Runs the statements as a section of their own.
    void Run(const std::string& statements) { driver_.Parse({CStdStr(statements)}, false); }

    // A new id registered under the name; Add stores the window made with it.
    static int Register(const CStdStr& name) { return WindowRegistry::Register(name); }
    template <class Window>
    static Window* Add(Window* window) {
        WindowRegistry::SetWindow(window->GetId(), window);
        return window;
    }

    // The variable's number; -99999 when it is no number.
    int Number(const char* name) const {
        const TokenValue* symbol = driver_.FindSymbol(name);
        return symbol != nullptr && symbol->GetKind() == kTokenNumVar ? symbol->GetNumber()
                                                                      : -99999;
    }
    // The variable's text; "<none>" when it is no text.
    std::string Text(const char* name) const {
        const TokenValue* symbol = driver_.FindSymbol(name);
        return symbol != nullptr && symbol->GetKind() == kTokenStrVar ? *symbol->GetString()
                                                                      : "<none>";
    }

    // The lines logged so far (other lines: the whole line as message); the log starts anew.
    static ScriptLines TakeLines() {
        static const std::regex form("^.*?: ([^:]+):([A-Za-z:_]+)\\([0-9]+\\): (.*)$");
        ScriptLines lines;
        for (const std::string& text : TakeLog()) {
            std::smatch match;
            if (std::regex_match(text, match, form)) {
                lines.push_back({match[1], match[2], match[3]});
            } else {
                lines.push_back({"", "", text});
            }
        }
        return lines;
    }
    // The messages of TakeLines.
    static std::vector<std::string> Messages() {
        std::vector<std::string> messages;
        for (const ScriptLine& line : TakeLines()) {
            messages.push_back(line.message);
        }
        return messages;
    }

    static BaseApp& App() { return *static_cast<BaseApp*>(wxApp::GetInstance()); }

    CGFControl driver_;
    wxFrame* frame_ = nullptr;
    wxPanel* page_ = nullptr;
};

}  // namespace functiontest
