// The fixture of the script function tests: the scripted page "Main" of the control tests
// (registered under its name), the script log on (errors and information; the call trace when
// asked), and the real CGF driver with the library's three registrars and its secret test
// behind the script control.
//
//   UseScript("[Main.Other]\nx = 5;\n", {});
//   auto* button = Add(new wxButton(page_, Register("Btn"), "OK"));
//   Run("r = WindowMove(\"Btn\", 10, 5);");
//   EXPECT_EQ(Number("r"), 0);
#pragma once

#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "core/DebugLogger.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/controls/PasswordText.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/testsupport/ScriptedControlTest.h"
#include "functions/ScriptFunctions.h"
#include "platform/Registry.h"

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

// Switches of the script log's value "Log": category 1 (with the errors), the call trace, the
// token listing with the variables dump.
inline constexpr uint32_t kLogInfo = 0x1;
inline constexpr uint32_t kLogTrace = 0x2;
inline constexpr uint32_t kLogListing = 0x80;

class FunctionTest : public guitest::ScriptedControlTest {
  protected:
    FunctionTest() : ScriptedControlTest(ScriptFunctionRegistrars()) {}

    void SetUp() override {
        ScriptedControlTest::SetUp();
        driver_.SetSecretTest(IsPasswordBoxText);
        page_->SetId(Register("Main"));
        Add(page_);
        UseScript("", {});
        ClearLog();
    }

    // Sets the script log's value and starts the log afresh.
    void UseLog(uint32_t value) {
        const char bytes[4] = {static_cast<char>(value), 0, 0, 0};
        registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                               std::string_view(bytes, 4));
        DebugLogger::ResetForTests();
        ClearLog();
    }

    template <class Window>
    static Window* Add(Window* window) {
        return Registered(window);
    }

    // The lines logged so far (any other line: the whole line as the message); the log starts
    // anew.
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
};

}  // namespace functiontest
