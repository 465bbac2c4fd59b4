// Tests of windows that run script sections.
//
// RecordingDriver stands for the CGF interpreter: it records the lines of every section that the
// script control hands it (and, for tests that act from inside a section, calls onParse).
// ScriptedTest runs the script control on such a driver with a CGF script whose sections each hold
// one line, the section's own name, so that a test reads which sections ran, in order:
//
//   ASSERT_TRUE(UseSections({"Main.Init", "Main.Next.ButtonClick"}));
//   ... make and use the windows ...
//   EXPECT_EQ(TakeRan(), (std::vector<std::string>{"Main.Init"}));
//
// The program file is C:\A\B\prog.exe, so the script is C:\A\config\main.cgf.
#pragma once

#include <wx/gdicmn.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cgf/ScriptDriver.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlTemplate.h"

namespace guitest {

class RecordingDriver : public ScriptDriver {
  public:
    struct Parsed {
        std::vector<CStdStr> lines;
        bool keep;
        bool operator==(const Parsed&) const = default;
    };

    bool SetControlNames(const std::vector<CStdStr>& names) override;
    bool Initialize(const std::map<CStdStr, CStdStr>& variables) override;
    std::optional<ParseFault> Parse(const std::vector<CStdStr>& lines, bool keep) override;
    void StartChain() override { ++chainStarts; }
    void SetReferenceResolver(ReferenceResolver) override {}
    void SetInitialized(bool value) override { initializedFlag = value; }

    std::vector<std::vector<CStdStr>> controlNames;
    std::vector<std::map<CStdStr, CStdStr>> initialized;
    std::vector<Parsed> parsed;
    bool initializedFlag = false;
    int chainStarts = 0;
    // Called with the lines of each section after they are recorded.
    std::function<void(const std::vector<CStdStr>& lines)> onParse;
};

class ScriptedTest : public GuiTest {
  protected:
    void SetUp() override;

    // The application of the test program.
    static BaseApp& App();

    // Writes the CGF script with one section per name (see above) and initialises the script
    // control with it, the application and the driver.
    bool UseSections(const std::vector<std::string>& sections);
    // The names of the sections run since the last call, in order.
    std::vector<std::string> TakeRan();

    // New data that the application keeps, as it keeps the templates' data.
    template <typename Data>
    static Data* NewData() {
        std::vector<std::unique_ptr<ControlData>> owned;
        owned.push_back(std::make_unique<Data>());
        auto* data = static_cast<Data*>(owned.back().get());
        App().AdoptControlData(std::move(owned));
        return data;
    }
    // A template of the type and name at the place, with the data (new ControlData when null).
    static ControlTemplate Template(uint32_t type, const char* name, const wxRect& place,
                                    ControlData* data = nullptr);
    // A page's template (type 20) of the name at the place, with a WindowData of that name.
    static ControlTemplate PageTemplate(const char* name, const wxRect& place);
    // Stores the window's template list in the application.
    static void SetTemplates(const char* window, const std::vector<ControlTemplate>& controls);

    RecordingDriver driver_;
};

}  // namespace guitest
