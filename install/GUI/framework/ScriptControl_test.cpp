/*
 * Runs the script control over small script files written below C:\A and checks what reaches the
 * script driver. Most tests pass a recording driver, which keeps the lines, keep flags and control
 * names it is given; the last two pass a CGFControl, so that script functions really execute. The
 * script control is reached through static calls, so a test first initialises it with a script and
 * a driver and then runs sections by window or section name.
 */
#include "framework/ScriptControl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cgf/CGFControl.h"
#include "framework/BaseApp.h"
#include "framework/testsupport/GuiTest.h"
#include "framework/testsupport/ScriptTest.h"
#include "platform/SystemFolders.h"

namespace {

using guitest::RecordingDriver;
using Parsed = RecordingDriver::Parsed;

class ScriptControlTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The script folder is derived from this path: from the program's folder C:\A\B one level
        // up and into config, which gives C:\A\config.
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
    }

    // The cast is unchecked: it relies on the fixture's application object being a BaseApp.
    static BaseApp* App() { return static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Writes C:\A\config\main.cgf and initialises the script control with it.
    bool UseScript(const std::string& text) {
        // The empty name selects main.cgf. When the write fails, Initialize is not called, so a
        // test cannot go on with a script left from before.
        return WriteFile("C:\\A\\config\\main.cgf", text) &&
               ScriptControl::Initialize(App(), nullptr, "", &driver_, variables_);
    }

    RecordingDriver driver_;
    // Handed to the driver when it is initialised; the version test compares what arrived with
    // this map.
    std::map<CStdStr, CStdStr> variables_{{"LANGUAGE", "en"}};
};

// The 10 before the first dot is above zero, so sections go to the driver. Tests append their
// sections to this text, which is why it ends with a line break.
constexpr char kCgf[] = "[Version]\nScriptVersion=10.6.0\n";

TEST_F(ScriptControlTest, TheScriptIsFoundBesideTheProgramsFolder) {
    // The folder is spelt Config here and config in the default path, and the section is looked up
    // in lower case below: neither lookup depends on case.
    ASSERT_TRUE(WriteFile("C:\\A\\Config\\main.cgf", "[Main.Init]\nx=1;\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("main.init"), nullptr);

    // A bare name is taken in the config folder too.
    ASSERT_TRUE(WriteFile("C:\\A\\config\\other.cgf", "[Other]\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "other.cgf", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Other"), nullptr);
    // A successful Initialize replaces the former script; sections of the two files are not
    // merged.
    EXPECT_EQ(ScriptControl::GetScriptFile().FindSection("Main.Init"), nullptr);

    // A name with a folder part is used as it stands.
    ASSERT_TRUE(WriteFile("C:\\x.cgf", "[Root]\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "C:\\x.cgf", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Root"), nullptr);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScriptControlTest, AMissingScriptIsLoggedAndChangesNothing) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\kept.cgf", "[Kept]\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "kept.cgf", &driver_, {}));
    EXPECT_FALSE(ScriptControl::Initialize(App(), nullptr, "", &driver_, {}));
    // A name with a folder part is not looked for in the config folder, so the log shows it
    // unchanged, while the empty name is logged as the full default path.
    EXPECT_FALSE(ScriptControl::Initialize(App(), nullptr, "sub\\x.cgf", &driver_, {}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "ScriptControl::Initialize: Script file does not exist:"
                             "C:\\A\\config\\main.cgf",
                             "ScriptControl::Initialize: Script file does not exist:sub\\x.cgf"}));
    // The failed calls leave the script loaded before them in place.
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Kept"), nullptr);
}

struct VersionCase {
    const char* script;
    // The expected result of GetScriptVersion; a value above zero also means that the driver must
    // have been initialised.
    int version;
};

// The number before the first dot counts: "10.6.0" gives 10 and "2.x" gives 2, but "2" has no dot
// and gives 0, as does a script without the entry. Quotes and a leading space do not disturb the
// number.
const VersionCase kVersions[] = {
    {"[Main]\n", 0},
    {"[Version]\nScriptVersion=0.9\n", 0},
    {"[Version]\nScriptVersion=2\n", 0},
    {"[Version]\nScriptVersion=-1.0\n", -1},
    {"[version]\nscriptversion = \"1.0\"\n", 1},
    {"[Version]\nScriptVersion=10.6.0\n", 10},
    {"[Version]\nScriptVersion= 2.x\n", 2},
};

TEST_F(ScriptControlTest, TheVersionChoosesTheGenerationAndInitialisesTheDriverOnce) {
    for (const VersionCase& c : kVersions) {
        // A new driver for each row, so that the count of initialisations starts at zero.
        RecordingDriver driver;
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", c.script));
        ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, variables_));
        EXPECT_EQ(ScriptControl::GetScriptVersion(), c.version) << c.script;
        // Zero and negative versions leave the driver untouched, even though Initialize itself
        // succeeds.
        if (c.version > 0) {
            ASSERT_EQ(driver.initialized.size(), 1u) << c.script;
            EXPECT_EQ(driver.initialized[0], variables_) << c.script;
            EXPECT_TRUE(driver.initializedFlag) << c.script;
        } else {
            EXPECT_TRUE(driver.initialized.empty()) << c.script;
            EXPECT_FALSE(driver.initializedFlag) << c.script;
        }
    }
}

TEST_F(ScriptControlTest, AControlEventRunsItsSectionWithKeepOffAndReportsFalse) {
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[main.next.buttonclick]\nf(1);\ng(2);\n"));
    // The three names are joined with dots and match the lower-case section. The result is false
    // although both lines reach the driver, so false does not mean that nothing ran.
    EXPECT_FALSE(ScriptControl::RunControlEvent("Main", "Next", "ButtonClick"));
    EXPECT_EQ(driver_.parsed, (std::vector<Parsed>{{{"f(1);", "g(2);"}, false}}));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), (std::vector<CStdStr>{"f(1);", "g(2);"}));
    // The same call reports false for a line-based script, as a later test shows.
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
}

TEST_F(ScriptControlTest, ASectionWithoutLinesReachesNeitherTheDriverNorTheControlNames) {
    // The comment does not count as a line, so this section exists but is empty; "Missing" below
    // covers the section that does not exist at all.
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Main.Load]\n; nothing\n"));
    EXPECT_FALSE(ScriptControl::RunLoad("Main"));
    EXPECT_FALSE(ScriptControl::parseSection("Missing", true));
    EXPECT_TRUE(driver_.parsed.empty());
    EXPECT_TRUE(driver_.controlNames.empty());
}

struct RunnerCase {
    // A plain function pointer is enough because the runners are static members.
    bool (*run)(const CStdStr& window);
    const char* window;
    const char* section;
    bool keep;
};

// Init runs with keep off for Main and App, in whatever case they are written, and with keep on
// for another window such as Settings. The load and enable rows expect keep on, for Main too.
const RunnerCase kRunners[] = {
    {ScriptControl::RunInit, "MAIN", "MAIN.Init", false},
    {ScriptControl::RunInit, "app", "app.Init", false},
    {ScriptControl::RunInit, "Settings", "Settings.Init", true},
    {ScriptControl::RunLoad, "Settings", "Settings.Load", true},
    {ScriptControl::RunEnableControls, "Main", "Main.EnableControls", true},
};

TEST_F(ScriptControlTest, WindowRunnersRunTheirSectionWithTheirKeepFlag) {
    ASSERT_TRUE(UseScript(std::string(kCgf) +
                          "[Main.Init]\ninit;\n[App.Init]\napp;\n[Settings.Init]\nsettings;\n"
                          "[Settings.Load]\nload;\n[Main.EnableControls]\nenable;\n"));
    for (const RunnerCase& c : kRunners) {
        // Without this the lines of earlier rows would add up and the size check would fail from
        // the second row on.
        driver_.parsed.clear();
        EXPECT_FALSE(c.run(c.window)) << c.section;
        ASSERT_EQ(driver_.parsed.size(), 1u) << c.section;
        EXPECT_EQ(driver_.parsed[0].lines,
                  ScriptControl::GetScriptFile().FindSection(c.section)->lines)
            << c.section;
        EXPECT_EQ(driver_.parsed[0].keep, c.keep) << c.section;
    }
}

TEST_F(ScriptControlTest, WindowRunnersGivenNoWindowLookNothingUp) {
    // These sections are named as an empty window name plus the suffix would be, so a runner that
    // joined the two without checking would find one. Main.Close is there because RunClose goes on
    // to it after a window's own section.
    ASSERT_TRUE(UseScript(std::string(kCgf) +
                          "[.Init]\na;\n[.Load]\nb;\n[.Close]\nc;\n[.EnableControls]\nd;\n"
                          "[Main.Close]\ne;\n"));
    for (bool (*run)(const CStdStr&) :
         {ScriptControl::RunInit, ScriptControl::RunLoad, ScriptControl::RunClose,
          ScriptControl::RunEnableControls}) {
        EXPECT_FALSE(run(""));
    }
    EXPECT_TRUE(driver_.parsed.empty());
}

TEST_F(ScriptControlTest, CloseRunsTheWindowsCloseSectionAndThenMainClose) {
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Page.Close]\npage;\n[Main.Close]\nmain;\n"));
    EXPECT_FALSE(ScriptControl::RunClose("Page"));
    // The order matters: the page's own section comes first, and both run with keep off.
    EXPECT_EQ(driver_.parsed, (std::vector<Parsed>{{{"page;"}, false}, {{"main;"}, false}}));
}

TEST_F(ScriptControlTest, TheDriverGetsTheControlNamesOfTheTemplatesOnce) {
    auto controls = [](std::vector<const char*> names) {
        auto list = std::make_unique<ControlTemplateList>();
        for (const char* name : names) {
            ControlTemplate control;
            control.name = name;
            list->Add(control);
        }
        return list;
    };
    // ROOT lists the windows, and each window's own template lists its controls. The driver gets
    // the controls of the windows, 2 + 1 = 3 names, without the window names themselves.
    App()->SetWindowTemplate("ROOT", controls({"MAIN", "Settings"}));
    App()->SetWindowTemplate("MAIN", controls({"Next", "Back"}));
    App()->SetWindowTemplate("SETTINGS", controls({"Path"}));
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Main.Init]\na;\n[Main.Load]\nb;\n"));
    ScriptControl::RunInit("Main");
    ScriptControl::RunLoad("Main");
    // One list although two sections ran: the second run does not pass the names again.
    EXPECT_EQ(driver_.controlNames, (std::vector<std::vector<CStdStr>>{{"Next", "Back", "Path"}}));
    EXPECT_EQ(ScriptControl::LoadControlNames(), 3);
}

TEST_F(ScriptControlTest, LineBasedSectionsAreFoundButNotRunYet) {
    // "2" has no dot, so the version is 0 and the script counts as line-based.
    ASSERT_TRUE(UseScript("[Version]\nScriptVersion=2\n[Main.Init]\nShowWindow Main\n"));
    EXPECT_FALSE(ScriptControl::RunInit("Main"));
    EXPECT_FALSE(ScriptControl::RunScript(nullptr));
    EXPECT_TRUE(driver_.parsed.empty());
}

// ---- With the CGF driver ----

// The registrar of the test functions: f stores "set:<first argument>" under its second
// argument (a ref variable) and runs the section named by a third one, when given.
int F(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    // Without a second argument there is no name to store the result under.
    if (args.size() < 2) {
        return 87;
    }
    // The inner section runs before the result is stored, so arguments and output of the outer
    // call must survive a complete nested run.
    if (args.size() > 2) {
        ScriptControl::parseSection(args[2], true);
    }
    // With the arguments "a" and "X", X becomes "set:a".
    out[args[1]] = "set:" + args[0];
    return 0;
}

// Given to the CGFControl constructor by the tests below, so that scripts can call F as f.
bool RegisterTestFunctions(ScriptFunctionMap& functions) {
    functions.insert({"f", F});
    return true;
}

TEST_F(ScriptControlTest, ACgfSectionCallsAFunctionThatSetsARefVariable) {
    CGFControl driver({RegisterTestFunctions});
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf",
                          std::string(kCgf) + "[Main.Next.ButtonClick]\nr = f(\"a\", ref X);\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, {}));
    EXPECT_TRUE(driver.IsInitialized());
    EXPECT_FALSE(ScriptControl::RunControlEvent("Main", "Next", "ButtonClick"));
    // Checked before the dereference below, since a symbol that was not set is null.
    ASSERT_NE(driver.FindSymbol("X"), nullptr);
    EXPECT_EQ(*driver.FindSymbol("X")->GetString(), "set:a");
    // The call's own value is the 0 that F returns; the text travels through the ref variable.
    EXPECT_EQ(driver.FindSymbol("r")->GetNumber(), 0);
}

TEST_F(ScriptControlTest, ASectionRunFromInsideAFunctionLeavesTheOuterOneIntact) {
    CGFControl driver({RegisterTestFunctions});
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf",
                          std::string(kCgf) +
                              "[Outer]\nf(\"outer\", ref X, \"Inner\");\nafter = \"done\";\n"
                              "f(\"again\", ref Z);\n"
                              "[Inner]\nf(\"inner\", ref Y);\ninner = 1;\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, {}));
    // The first line of Outer calls f, which runs Inner (setting Y and inner) and then stores X.
    // Outer must then go on with its second and third lines, which set after and Z.
    EXPECT_FALSE(ScriptControl::parseSection("Outer", false));
    ASSERT_NE(driver.FindSymbol("Z"), nullptr);
    EXPECT_EQ(*driver.FindSymbol("X")->GetString(), "set:outer");
    EXPECT_EQ(*driver.FindSymbol("Y")->GetString(), "set:inner");
    EXPECT_EQ(*driver.FindSymbol("Z")->GetString(), "set:again");
    EXPECT_EQ(*driver.FindSymbol("after")->GetString(), "done");
    EXPECT_EQ(driver.FindSymbol("inner")->GetNumber(), 1);
    // No nodes of either section are left once the outer run has ended.
    EXPECT_EQ(driver.GetNodeCount(), 0u);
}

}  // namespace
