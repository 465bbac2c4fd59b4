/*
 * Runs the static script control against scripts written into the test's file area and checks what
 * reaches its partners. A test writes the script, calls Initialize, whose version value picks the
 * CGF or the line-based path, and then runs sections by name. For CGF the evidence is what the
 * recording driver was handed, or the symbols a real CGFControl holds afterwards; for line-based
 * scripts it is the waiting lines and the actions that RunScript offers to a recording extension.
 * The ChangeWindow tests build a real frame with splitters and look at panes, parents, visibility
 * and the window history. TakeLog hands over the log lines since its last call, so a test must
 * take them at the point where it compares them.
 */
#include "framework/scripts/ScriptControl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cgf/CGFControl.h"
#include "cgf/testsupport/CGFScriptTestSupport.h"
#include "core/DebugLogger.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/LineTreeHooks.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ChildWindow.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace {

using guitest::RecordingDriver;
using Parsed = RecordingDriver::Parsed;

// Base for the tests of both generations. Initialize keeps the pointer to the driver it is given,
// so driver_ is a member and lives as long as the test's sections may run.
class ScriptControlTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Must be set before Initialize, which derives the config folder from it: C:\A\B\prog.exe
        // drops B and gives C:\A\config, where the tests put their scripts.
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
    }

    // The cast is unchecked and relies on the test program's wxApp being a BaseApp.
    static BaseApp* App() { return static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Writes C:\A\config\main.cgf and initialises the script control with it.
    bool UseScript(const std::string& text) {
        // The empty file name stands for main.cgf. When the write fails, && skips Initialize, so
        // one ASSERT_TRUE around the call covers both steps.
        return WriteFile("C:\\A\\config\\main.cgf", text) &&
               ScriptControl::Initialize(App(), nullptr, "", &driver_, variables_);
    }

    // Keeps the lines and the keep flag of the sections handed to it in parsed, so a test can tell
    // that a section got there without running a script.
    RecordingDriver driver_;
    // Not empty on purpose: the version test compares this map with the one that the driver was
    // initialised with.
    std::map<CStdStr, CStdStr> variables_{{"LANGUAGE", "en"}};
};

// Prefix that makes a script CGF: "10.6.0" holds a "." and the part before it, 10, is above 0.
// Without it the version is 0 and the text is read as line-based. The closing line break lets a
// test append its sections directly.
constexpr char kCgf[] = "[Version]\nScriptVersion=10.6.0\n";

TEST_F(ScriptControlTest, TheScriptIsFoundBesideTheProgramsFolder) {
    // The folder is spelled "Config" here and "config" below, so the lookup must ignore case. The
    // text has no Version section, which makes it line-based; that does not matter for finding the
    // file.
    ASSERT_TRUE(WriteFile("C:\\A\\Config\\main.cgf", "[Main.Init]\nx=1;\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("main.init"), nullptr);

    // A bare name is taken in the config folder too.
    ASSERT_TRUE(WriteFile("C:\\A\\config\\other.cgf", "[Other]\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "other.cgf", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Other"), nullptr);
    // A second Initialize replaces the script and does not merge into it: the section of the first
    // file is gone.
    EXPECT_EQ(ScriptControl::GetScriptFile().FindSection("Main.Init"), nullptr);

    // A name with a folder part is used as it stands.
    ASSERT_TRUE(WriteFile("C:\\x.cgf", "[Root]\n"));
    EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "C:\\x.cgf", &driver_, variables_));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Root"), nullptr);
    // A section without lines, such as [Other], still counts as a section, so none of the three
    // loads logs that the script holds none.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScriptControlTest, AMissingScriptIsLoggedAndChangesNothing) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\kept.cgf", "[Kept]\n"));
    // Loaded first so that there is a script to lose when the next two calls fail.
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "kept.cgf", &driver_, {}));
    EXPECT_FALSE(ScriptControl::Initialize(App(), nullptr, "", &driver_, {}));
    EXPECT_FALSE(ScriptControl::Initialize(App(), nullptr, "sub\\x.cgf", &driver_, {}));
    // The second path shows the rule for names with a folder part: "sub\x.cgf" is looked for and
    // logged as given, not below the config folder.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "ScriptControl::Initialize: Script file does not exist:"
                             "C:\\A\\config\\main.cgf",
                             "ScriptControl::Initialize: Script file does not exist:sub\\x.cgf"}));
    EXPECT_NE(ScriptControl::GetScriptFile().FindSection("Kept"), nullptr);
}

// A file without a section (empty, only comments, binary data) is taken, and the log says that it
// holds no section, since no window of it will do anything.
TEST_F(ScriptControlTest, AScriptWithoutSectionsIsLogged) {
    std::string binary;
    for (int i = 0; i < 512; ++i) {
        // 7919 is odd, so 256 steps in a row reach each byte value once and the 512 bytes hold
        // each one twice, zero bytes, line breaks and brackets included. The formula is fixed, so
        // a failure repeats.
        binary += static_cast<char>((i * 7919 + 13) % 256);
    }
    // The failing case is named by its size, since the binary text is not printable: 0 for the
    // empty text, 12 for the comment, 512 for the binary data.
    for (const std::string& text : {std::string(), std::string("; a comment\n"), binary}) {
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", text));
        EXPECT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver_, {}));
        EXPECT_EQ(TakeLog(),
                  (std::vector<std::string>{"ScriptControl::Initialize: The script "
                                            "holds no section: C:\\A\\config\\main.cgf"}))
            << text.size();
    }
}

// A script text and the integer that GetScriptVersion must give for it; a value above 0 also means
// that the driver has to be initialised.
struct VersionCase {
    const char* script;
    int version;
};

// "0.9" fails because 0 is not above 0, "2" because it holds no ".", and both give 0, while "-1.0"
// keeps its -1 and is line-based too. Quotes, blanks around "=" and lower case are accepted, and
// "2.x" gives 2 because just the part before the first "." has to be a number.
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
        // A new driver for each case, so that a count of 1 belongs to this Initialize and is not
        // carried over from an earlier row.
        RecordingDriver driver;
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", c.script));
        ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, variables_));
        EXPECT_EQ(ScriptControl::GetScriptVersion(), c.version) << c.script;
        if (c.version > 0) {
            // An ASSERT, because the next check reads element 0 and must not run on an empty list.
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
    // The section is written in lower case and asked for as "Main.Next.ButtonClick", so the match
    // has to ignore case.
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[main.next.buttonclick]\nf(1);\ng(2);\n"));
    // False does not mean that nothing ran: a CGF section gives it also after its lines went to
    // the driver, which the next check proves.
    EXPECT_FALSE(ScriptControl::RunControlEvent("Main", "Next", "ButtonClick"));
    EXPECT_EQ(driver_.parsed, (std::vector<Parsed>{{{"f(1);", "g(2);"}, false}}));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), (std::vector<CStdStr>{"f(1);", "g(2);"}));
    // Two lines are still listed as current at this point, yet for CGF there is nothing left to
    // run, so RunScript answers true at once.
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
}

TEST_F(ScriptControlTest, ASectionWithoutLinesReachesNeitherTheDriverNorTheControlNames) {
    // The comment line is not kept, so the section exists but has no lines. It must behave like
    // the missing section below, and must not use up the one-time handing over of the control
    // names either.
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Main.Load]\n; nothing\n"));
    EXPECT_FALSE(ScriptControl::RunLoad("Main"));
    EXPECT_FALSE(ScriptControl::parseSection("Missing", true));
    EXPECT_TRUE(driver_.parsed.empty());
    EXPECT_TRUE(driver_.controlNames.empty());
}

// One call of a window runner with the section it must look up and the keep flag it must pass on.
// A plain function pointer is enough, since the runners are static and share one signature.
struct RunnerCase {
    bool (*run)(const CStdStr& window);
    const char* window;
    const char* section;
    bool keep;
};

// The first two rows show that Main and App are recognised in any case and switch keep off for
// Init, while Settings, as any other window, gets it on. RunClose is not in the table because for
// CGF it runs two sections, and the loop expects exactly one.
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
        // driver_ is shared by the rows, and the size check below counts the sections of this row
        // alone.
        driver_.parsed.clear();
        EXPECT_FALSE(c.run(c.window)) << c.section;
        ASSERT_EQ(driver_.parsed.size(), 1u) << c.section;
        // The expected lines come from the loaded script itself. The sections all hold different
        // lines, so a runner that took the wrong one would show here.
        EXPECT_EQ(driver_.parsed[0].lines,
                  ScriptControl::GetScriptFile().FindSection(c.section)->lines)
            << c.section;
        EXPECT_EQ(driver_.parsed[0].keep, c.keep) << c.section;
    }
}

// The sections that events and pages run start chains of section runs; RunSection's do not.
TEST_F(ScriptControlTest, WindowRunnersStartChainsAndParseSectionDoesNot) {
    // Main.Load goes through a runner and Other straight through parseSection, so the number of
    // parses and the number of chain starts must drift apart: two parses, one start.
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Main.Load]\nx = 1;\n[Other]\ny = 1;\n"));
    EXPECT_FALSE(ScriptControl::parseSection("Other", true));
    EXPECT_EQ(driver_.chainStarts, 0);
    EXPECT_FALSE(ScriptControl::RunLoad("Main"));
    EXPECT_EQ(driver_.chainStarts, 1);
    // No section, no parse: nothing is marked.
    EXPECT_FALSE(ScriptControl::RunControlEvent("Main", "Next", "ButtonClick"));
    EXPECT_EQ(driver_.chainStarts, 1);
    EXPECT_EQ(driver_.parsed.size(), 2u);
}

TEST_F(ScriptControlTest, WindowRunnersGivenNoWindowLookNothingUp) {
    // Sections with an empty window part exist on purpose: joining "" and ".Init" would find one.
    // The empty record at the end therefore proves that the runners return before any lookup, and
    // Main.Close that RunClose does not fall through to its second section.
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
    // Both sections arrive with keep off and the window's own first. This order is what lets a
    // page clean up before the general close section runs.
    EXPECT_EQ(driver_.parsed, (std::vector<Parsed>{{{"page;"}, false}, {{"main;"}, false}}));
}

TEST_F(ScriptControlTest, TheDriverGetsTheControlNamesOfTheTemplatesOnce) {
    // Builds a template list from names alone. The other fields keep their defaults, since the
    // control names are all that the test reads.
    auto controls = [](std::vector<const char*> names) {
        auto list = std::make_unique<ControlTemplateList>();
        for (const char* name : names) {
            ControlTemplate control;
            control.name = name;
            list->Add(control);
        }
        return list;
    };
    // The names in ROOT are those of windows and must not be handed over as control names. The
    // templates have to be in place before the first section with lines runs, because the names
    // are collected just once, at that moment.
    App()->SetWindowTemplate("ROOT", controls({"MAIN", "Settings"}));
    App()->SetWindowTemplate("MAIN", controls({"Next", "Back"}));
    App()->SetWindowTemplate("SETTINGS", controls({"Path"}));
    ASSERT_TRUE(UseScript(std::string(kCgf) + "[Main.Init]\na;\n[Main.Load]\nb;\n"));
    ScriptControl::RunInit("Main");
    ScriptControl::RunLoad("Main");
    // One inner list although two sections ran: the second run handed nothing.
    EXPECT_EQ(driver_.controlNames, (std::vector<std::vector<CStdStr>>{{"Next", "Back", "Path"}}));
    // A later call gives the number of names kept, 2 from MAIN and 1 from SETTINGS, and not the
    // driver's answer.
    EXPECT_EQ(ScriptControl::LoadControlNames(), 3);
}

// ---- Line-based scripts ----

// The application's side of a line-based script: it takes the actions that it is told to, with
// the answer given, and records every action it is offered; "#Password" is the text of the
// password box, "secret"; its blocks are plain ones.
class RecordingExtension : public ScriptExtension {
  public:
    // Records before it looks up the answer, so offered also lists the actions that it leaves to
    // others. X(a, b) is recorded as "X|a|b". The result steers RunScript: 0 ends the run with
    // true, 1 goes on with the next line, and kNotMine leaves the line to the built-in actions.
    int RunScript(const CStdStr& action, const std::vector<CStdStr>& arguments) override {
        CStdStr line = action;
        for (const CStdStr& argument : arguments) {
            line += "|" + argument;
        }
        offered.push_back(line);
        // find and not [], because [] would add a missing action with the answer 0, and 0 ends the
        // run.
        const auto answer = answers.find(action);
        return answer == answers.end() ? kNotMine : answer->second;
    }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        output = input == "#Password" ? CStdStr("secret") : input;
        return true;
    }

    // Neither 0 nor 1, the two answers by which an extension takes a line, so the line goes on to
    // the built-in actions.
    static constexpr int kNotMine = 2;
    // The answer for an action name. A name that is not listed gets kNotMine, so a test has to
    // list the actions that it wants taken without an "Action name is invalid" line.
    std::map<CStdStr, int> answers;
    std::vector<CStdStr> offered;
};

class LineScriptTest : public ScriptControlTest {
  protected:
    // Writes the line-based script and initialises the script control with it and extension_.
    bool UseLineScript(const std::string& sections) {
        // "2" holds no ".", so the version is 0 and the script is line-based. The extension is
        // given here by address and must outlive the runs, which is why it is a member.
        return WriteFile("C:\\A\\config\\main.cgf", "[Version]\nScriptVersion=2\n" + sections) &&
               ScriptControl::Initialize(App(), &extension_, "", &driver_, variables_);
    }

    // Runs the section and the lines it collected.
    bool Run(const char* section) {
        // EXPECT and not ASSERT, since ASSERT leaves the function without a value and this one
        // returns the result of the run. Parsing comes first because RunScript runs just what has
        // been collected so far.
        EXPECT_TRUE(ScriptControl::parseSection(section, true)) << section;
        return ScriptControl::RunScript(nullptr);
    }

    // Where RunScript looks for its action log. A run appends to an existing file and does not
    // create one, so a test that wants the log has to write the file first.
    static std::string ActionLogPath() { return SystemPath(22).GetDir() + "\\cgf.log"; }

    RecordingExtension extension_;
};

TEST_F(LineScriptTest, TheChosenLinesOfTwoSectionsWaitInCallOrder) {
    // The condition holds, so B is chosen, and neither the if line nor the braces are kept. "B(2,
    // 3)" is stored as "B,2, 3" with the blank before 3, and "C()" as "C" without a comma.
    ASSERT_TRUE(UseLineScript("[One]\nA(1)\nif true()\n{\nB(2, 3)\n}\n[Two]\nC()\n"));
    EXPECT_TRUE(ScriptControl::parseSection("ONE", false));
    EXPECT_TRUE(ScriptControl::parseSection("Two", true));
    // A missing section gives false and leaves the lines collected before it waiting.
    EXPECT_FALSE(ScriptControl::parseSection("Three", true));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), (std::vector<CStdStr>{"A,1", "B,2, 3", "C"}));
    EXPECT_TRUE(driver_.parsed.empty());
}

TEST_F(LineScriptTest, BreakEndsTheRunWithFalse) {
    ASSERT_TRUE(UseLineScript("[Main.Next]\nX(a, b)\nBreak()\nY()\n"));
    extension_.answers = {{"X", 1}, {"Y", 1}};
    EXPECT_FALSE(Run("Main.Next"));
    // Break is offered to the extension like any other action and ends the run when that leaves it
    // to the built-in ones. The argument "b" arrives without the blank that the script has before
    // it.
    EXPECT_EQ(extension_.offered, (std::vector<CStdStr>{"X|a|b", "Break"}));
    // Y was not run, yet it is gone: a broken run drops its remaining lines, so they cannot slip
    // into the next one.
    EXPECT_TRUE(ScriptControl::GetCurrentLines().empty());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(LineScriptTest, TheExtensionEndsTheRunWithTrue) {
    // An empty file is enough to switch the action log on.
    ASSERT_TRUE(WriteFile(ActionLogPath(), ""));
    // The two lines after Finish are traps: Break would turn the result to false, and Foo would
    // write a log line.
    ASSERT_TRUE(UseLineScript("[Main.Next]\nFinish()\nBreak()\nFoo()\n"));
    extension_.answers = {{"Finish", 0}};
    EXPECT_TRUE(Run("Main.Next"));
    EXPECT_EQ(extension_.offered, std::vector<CStdStr>{"Finish"});
    EXPECT_TRUE(TakeLog().empty());
    const std::string log = ReadFile(ActionLogPath());
    // This test sets no time of its own, so the comparison starts at the "]" that closes the time
    // stamp. Finish is in the file although it ended the run, because a line is written before it
    // runs.
    EXPECT_EQ(log.substr(log.find(']')), "] Finish()\r\n");
}

TEST_F(LineScriptTest, AnUnknownActionIsLoggedAndTheRunGoesOn) {
    // The extension leaves Foo alone and no built-in action has that name. The false result comes
    // from "break", which shows both that the run went on and that built-in names ignore case.
    ASSERT_TRUE(UseLineScript("[Main.Next]\nFoo(1)\nbreak()\n"));
    EXPECT_FALSE(Run("Main.Next"));
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"ScriptControl::RunScript: Action name is invalid: Foo"});
}

TEST_F(LineScriptTest, ABreakInASectionRunByRunSectionEndsTheOuterRun) {
    ASSERT_TRUE(
        UseLineScript("[Outer]\nX()\nRunSection(Inner)\nY()\n"
                      "[Inner]\nZ()\nBreak()\nW()\n"
                      "[Quiet]\nRunSection(Missing)\nRUNSECTION(Inner, extra)\nY()\n"));
    extension_.answers = {{"X", 1}, {"Y", 1}, {"Z", 1}, {"W", 1}};
    // The Break in Inner ends that run with false, RunSection passes it on, and the outer run ends
    // as well: W and Y are not offered.
    EXPECT_FALSE(Run("Outer"));
    EXPECT_EQ(extension_.offered, (std::vector<CStdStr>{"X", "RunSection|Inner", "Z", "Break"}));
    // A missing section and a wrong count change nothing.
    extension_.offered.clear();
    // Here nothing breaks the run: Missing has no section, and the call with two arguments does
    // not run Inner, so no Z is recorded and Y is reached.
    EXPECT_TRUE(Run("Quiet"));
    EXPECT_EQ(extension_.offered,
              (std::vector<CStdStr>{"RunSection|Missing", "RUNSECTION|Inner|extra", "Y"}));
}

// A section that runs itself twice: 200 runs, one category-0 line, and every run of the chain
// ends there, the first with false.
TEST_F(LineScriptTest, ASectionRunNestedDeeperThan200RunsEndsTheWholeChain) {
    // The registry number 1 as its four bytes, lowest first; it switches the script log on,
    // without which the refusal would leave no line to check.
    const char logOn[4] = {1, 0, 0, 0};
    registrytest::SetValue("SOFTWARE\\Quill", "Log", platform::kRegDword,
                           std::string_view(logOn, 4));
    // After the value is written, so that the logger starts again with the setting in place.
    DebugLogger::ResetForTests();
    ASSERT_TRUE(
        UseLineScript("[Self]\nX()\nRunSection(Self)\nRunSection(Self)\nY()\n"
                      "[Other]\nX()\n"));
    extension_.answers = {{"X", 1}, {"Y", 1}};
    EXPECT_FALSE(Run("Self"));
    // X is offered once per run, so its count is the number of runs. Run 200 asks for one more, is
    // refused, and its false ends run 200, then 199, and so on to the first. The second RunSection
    // of the section is therefore not reached in any of them, and neither is Y.
    EXPECT_EQ(std::count(extension_.offered.begin(), extension_.offered.end(), "X"),
              ScriptDriver::kMaxSectionRuns);
    EXPECT_EQ(std::count(extension_.offered.begin(), extension_.offered.end(), "Y"), 0);
    EXPECT_EQ(cgftest::ScriptMessages(TakeLog()),
              std::vector<std::string>{ScriptDriver::kSectionRunsTooDeep});
    EXPECT_TRUE(ScriptControl::GetCurrentLines().empty());
    // The next run runs as usual.
    extension_.offered.clear();
    // The count of nested runs is back at zero after the refusal, or this plain section would be
    // refused too.
    EXPECT_TRUE(Run("Other"));
    EXPECT_EQ(extension_.offered, std::vector<CStdStr>{"X"});
}

TEST_F(LineScriptTest, ASectionNestedTooDeepIsRefusedWithOneLine) {
    std::string opening;
    std::string closing;
    // A hundred times the limit of 1000 levels. Code that followed each level by recursion without
    // a limit could run out of stack here. Each condition is true(), so the depth is not avoided
    // by skipping a branch.
    for (int i = 0; i < 100000; ++i) {
        opening += "if true()\n{\n";
        closing += "}\n";
    }
    const std::string deep = opening + "X()\n" + closing;
    ASSERT_TRUE(UseLineScript("[Deep]\n" + deep));
    EXPECT_FALSE(ScriptControl::parseSection("Deep", false));
    EXPECT_TRUE(ScriptControl::GetCurrentLines().empty());
    // Exactly one line: the block reports the depth itself, and parseSection does not add its
    // general "Block parsing failed." line.
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{
                  "ScriptBlock::Parse: Section nested deeper than 1000 levels; it is not run."});
}

// The Load section of a page shown by a run starts a chain of its own: when it runs itself, its
// chain ends, and the run that showed the page goes on.
TEST_F(LineScriptTest, AChainThatALoadSectionStartsEndsThereAndTheRunAroundItGoesOn) {
    ASSERT_TRUE(
        UseLineScript("[Outer]\nX()\nShowWindow(Page1,true)\nY()\n"
                      "[Page1.Load]\nZ()\nRunSection(Page1.Load)\nRunSection(Page1.Load)\n"));
    extension_.answers = {{"X", 1}, {"Y", 1}, {"Z", 1}};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Pages");
    std::vector<std::unique_ptr<ControlData>> owned;
    owned.push_back(std::make_unique<WindowData>());
    auto* data = static_cast<WindowData*>(owned.back().get());
    // The name from which the page's section "Page1.Load" is formed.
    data->SetWindowName("Page1");
    // The application takes over the data. The raw pointer taken before stays valid, because
    // moving a unique_ptr does not move the object it points to.
    App()->AdoptControlData(std::move(owned));
    auto* page = new ChildWindow(frame, data, App(), wxPoint(0, 0), wxSize(100, 100));
    // Hidden first, so that the later IsShown check proves that ShowWindow showed it.
    page->Hide();
    // ShowWindow gets a name and not a pointer, so the page has to be registered under it.
    WindowRegistry::SetWindow(WindowRegistry::Register("Page1"), page);
    EXPECT_TRUE(Run("Outer"));
    EXPECT_TRUE(page->IsShown());
    // The outer run is still going and counts as one of the 200 nested runs, so the Load section
    // gets 199. The next start is refused.
    EXPECT_EQ(std::count(extension_.offered.begin(), extension_.offered.end(), "Z"),
              ScriptDriver::kMaxSectionRuns - 1);
    // The refusal ended the chain of the Load section and no more: the outer run went on to its
    // last line.
    EXPECT_EQ(extension_.offered.back(), "Y");
}

// 2009-03-07 14:05:09 in the local time zone.
std::time_t ActionLogTime() {
    std::tm local{};
    local.tm_year = 2009 - 1900;
    // Months count from 0, so 2 is March, and years count from 1900.
    local.tm_mon = 2;
    local.tm_mday = 7;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    // -1 lets mktime find out whether daylight saving applies, so the log shows 14:05:09 whatever
    // time zone the test runs in.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST_F(LineScriptTest, TheActionLogHoldsEveryLineAsTheScriptWroteIt) {
    platform::Clock::SetManualTime(ActionLogTime(), kStartTick);
    // An earlier line, to show that a run appends and leaves what is there.
    ASSERT_TRUE(WriteFile(ActionLogPath(), "earlier\r\n"));
    // The blanks in "Show( a , b)" are not kept in the log. After() must be missing from it, since
    // Break ends the run before that line comes up.
    ASSERT_TRUE(
        UseLineScript("[Main.Next]\nSetValue(Edit1,#Password)\nShow( a , b)\nBreak()\n"
                      "After()\n"));
    extension_.answers = {{"SetValue", 1}};
    EXPECT_FALSE(Run("Main.Next"));
    EXPECT_EQ(ReadFile(ActionLogPath()),
              "earlier\r\n"
              "[03/07/2009 14:05:09] SetValue(Edit1,#Password)\r\n"
              "[03/07/2009 14:05:09] Show(a,b)\r\n"
              "[03/07/2009 14:05:09] Break()\r\n");
    // The extension would resolve #Password to "secret". The log is written from the script's own
    // text, so the value must not appear.
    EXPECT_EQ(ReadFile(ActionLogPath()).find("secret"), std::string::npos);
}

// The text as UTF-16LE bytes (ASCII only).
std::string Utf16(const std::string& text) {
    // An ASCII character in UTF-16LE is its own byte followed by a zero byte.
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST_F(LineScriptTest, TheActionLogKeepsItsEncoding) {
    platform::Clock::SetManualTime(ActionLogTime(), kStartTick);
    // FF FE at the start marks the file as UTF-16LE. The new line has to be appended in two-byte
    // characters and without a second mark, or the file would become unreadable from there on.
    const std::string start = "\xFF\xFE" + Utf16("x\r\n");
    ASSERT_TRUE(WriteFile(ActionLogPath(), start));
    ASSERT_TRUE(UseLineScript("[Main.Next]\nBreak()\n"));
    EXPECT_FALSE(Run("Main.Next"));
    EXPECT_EQ(ReadFile(ActionLogPath()), start + Utf16("[03/07/2009 14:05:09] Break()\r\n"));
}

TEST_F(LineScriptTest, WithoutTheActionLogNothingIsWritten) {
    ASSERT_TRUE(UseLineScript("[Main.Next]\nBreak()\n"));
    EXPECT_FALSE(Run("Main.Next"));
    // std::filesystem knows nothing of the test's C: paths, so the path is first turned into the
    // real one.
    EXPECT_FALSE(std::filesystem::exists(HostPath(ActionLogPath())));
}

TEST_F(LineScriptTest, AWindowsCloseSectionTakesOverTheClose) {
    ASSERT_TRUE(UseLineScript("[Page.Close]\nPage()\n[Main.Close]\nMain()\n"));
    // Unlike CGF, a parsed line-based section reports true, so RunClose stops at Page.Close and
    // the lines of Main.Close are not collected.
    EXPECT_TRUE(ScriptControl::RunClose("Page"));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), std::vector<CStdStr>{"Page"});
    extension_.answers = {{"Page", 1}, {"Main", 1}};
    // RunClose just collects. This run consumes "Page"; without it the last check would find
    // "Page" and "Main" together.
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    // A window without one runs Main.Close.
    EXPECT_TRUE(ScriptControl::RunClose("Other"));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), std::vector<CStdStr>{"Main"});
}

// The tree controls' side of the run loop: records the tree actions handed to it.
class RecordingTreeHooks : public LineTreeHooks {
  public:
    // Records the action with its arguments joined by "|" and, at the same index, the window it
    // ran for.
    bool RunAction(wxWindow* runner, const CStdStr& action,
                   const std::vector<CStdStr>& arguments) override {
        CStdStr line = action;
        for (const CStdStr& argument : arguments) {
            line += "|" + argument;
        }
        actions.push_back(line);
        runners.push_back(runner);
        return true;
    }
    // The three queries give neutral answers, because no section of the test asks about a tree in
    // a condition.
    bool IsTree(wxWindow*) override { return false; }
    ItemState GetItemState(wxWindow*, const CStdStr&) override { return ItemState::kMissing; }
    bool HasCheckedTopItem(wxWindow*) override { return false; }

    std::vector<CStdStr> actions;
    std::vector<wxWindow*> runners;
};

TEST_F(LineScriptTest, TreeActionsGoToTheTreeControls) {
    ASSERT_TRUE(
        UseLineScript("[Main.Next]\nAddTreeItem(T, a, Text, W)\nselecttreeitem(T)\n"
                      "SetTreeItemAttrib(T, a, manualfullcheck)\nToggleTreeItems()\n"));
    // Without tree controls they do nothing, and are no unknown actions.
    EXPECT_TRUE(Run("Main.Next"));
    EXPECT_TRUE(TakeLog().empty());

    RecordingTreeHooks hooks;
    // The hooks are set by pointer to a local object, so they are taken out again at the end,
    // before the object goes.
    LineTreeHooks::Set(&hooks);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Runner");
    // Parsed again because the first run consumed its lines.
    ASSERT_TRUE(ScriptControl::parseSection("Main.Next", false));
    EXPECT_TRUE(ScriptControl::RunScript(frame));
    // Action names are handed on in the script's spelling, "selecttreeitem" included, although
    // they are matched ignoring case.
    EXPECT_EQ(hooks.actions,
              (std::vector<CStdStr>{"AddTreeItem|T|a|Text|W", "selecttreeitem|T",
                                    "SetTreeItemAttrib|T|a|manualfullcheck", "ToggleTreeItems"}));
    EXPECT_EQ(hooks.runners, std::vector<wxWindow*>(4, frame));
    LineTreeHooks::Set(nullptr);
}

// The extension's blocks: their own tests decide, also in nested chains.
class NamedTruthBlock : public ScriptBlock {
  public:
    using ScriptBlock::ScriptBlock;
    // Answers Yes() itself and leaves other conditions to the base class, which logs a name that
    // it does not know and takes it as false.
    bool evalCondition(const CStdStr& condition) override {
        return condition == "Yes()" || ScriptBlock::evalCondition(condition);
    }
};

class BlockExtension : public RecordingExtension {
  public:
    std::unique_ptr<ScriptBlock> CreateBlock(const ScriptSection& section) override {
        return std::make_unique<NamedTruthBlock>(&section, -1, nullptr, nullptr, nullptr);
    }
};

TEST_F(LineScriptTest, TheExtensionsBlocksDecideTheConditions) {
    BlockExtension extension;
    // No Version section, so the script is line-based. The inner Yes() checks the nested blocks:
    // if they were plain ones, it would be unknown there, A would be lost, and a second line would
    // be logged.
    ASSERT_TRUE(
        WriteFile("C:\\A\\config\\main.cgf",
                  "[Main.Next]\nif Yes()\n{\nif Yes()\n{\nA()\n}\n}\nif No()\n{\nB()\n}\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), &extension, "", &driver_, variables_));
    EXPECT_TRUE(ScriptControl::parseSection("Main.Next", false));
    EXPECT_EQ(ScriptControl::GetCurrentLines(), std::vector<CStdStr>{"A"});
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"ScriptBlock::evalCondition: Action name is invalid: No"});
}

// ---- With the CGF driver ----

// The registrar of the test functions: f stores "set:<first argument>" under its second
// argument (a ref variable) and runs the section named by a third one, when given.
int F(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    // Too few arguments give a result other than 0 and set no variable.
    if (args.size() < 2) {
        return 87;
    }
    // The section runs before this call stores its own result, so the inner run falls right into
    // the middle of the outer one.
    if (args.size() > 2) {
        ScriptControl::parseSection(args[2], true);
    }
    // For a ref argument args holds the variable's name: f("a", ref X) comes in as "a" and "X" and
    // gives out["X"] = "set:a".
    out[args[1]] = "set:" + args[0];
    return 0;
}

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
    // An ASSERT, since the next line reads through the pointer. Finding X at all shows that the
    // section ran, although RunControlEvent gave false.
    ASSERT_NE(driver.FindSymbol("X"), nullptr);
    EXPECT_EQ(*driver.FindSymbol("X")->GetString(), "set:a");
    // r holds the function's own result, 0, as a number, while the ref variable holds text.
    EXPECT_EQ(driver.FindSymbol("r")->GetNumber(), 0);
}

TEST_F(ScriptControlTest, ASectionRunFromInsideAFunctionLeavesTheOuterOneIntact) {
    CGFControl driver({RegisterTestFunctions});
    // Outer has two statements left when its first call runs Inner, and Inner calls f again. If
    // the inner run replaced the outer one's lines, "after" and Z would not be set.
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf",
                          std::string(kCgf) +
                              "[Outer]\nf(\"outer\", ref X, \"Inner\");\nafter = \"done\";\n"
                              "f(\"again\", ref Z);\n"
                              "[Inner]\nf(\"inner\", ref Y);\ninner = 1;\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, {}));
    EXPECT_FALSE(ScriptControl::parseSection("Outer", false));
    // Z is set by the last statement of Outer, so its presence means that the outer section ran to
    // its end.
    ASSERT_NE(driver.FindSymbol("Z"), nullptr);
    EXPECT_EQ(*driver.FindSymbol("X")->GetString(), "set:outer");
    EXPECT_EQ(*driver.FindSymbol("Y")->GetString(), "set:inner");
    EXPECT_EQ(*driver.FindSymbol("Z")->GetString(), "set:again");
    EXPECT_EQ(*driver.FindSymbol("after")->GetString(), "done");
    EXPECT_EQ(driver.FindSymbol("inner")->GetNumber(), 1);
    // Neither run, the inner one included, may leave parse nodes behind.
    EXPECT_EQ(driver.GetNodeCount(), 0u);
}

// With the script log off the driver's messages are not written: the debug log still names the
// file and the line where a section does not parse.
TEST_F(ScriptControlTest, ASectionThatDoesNotParseIsNamedWhateverTheScriptLog) {
    CGFControl driver;
    ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf",
                          std::string(kCgf) +
                              "; the pages\n\n[Main.Init]\nx = 1;\ny = \"open;\n[Main.Load]\n"
                              "if (x == 1) {\nx = 2;\n"));
    ASSERT_TRUE(ScriptControl::Initialize(App(), nullptr, "", &driver, {}));
    const std::string prefix =
        "ScriptControl::parseSection: The script does not parse: C:\\A\\config\\main.cgf, line ";
    EXPECT_FALSE(ScriptControl::RunInit("Main"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             prefix + "7, section Main.Init: Double quotes not found to match an "
                                      "open double quotes"});
    EXPECT_FALSE(ScriptControl::RunLoad("Main"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             prefix + "10, section Main.Load: syntax error, unexpected $end"});
}

// A frame holding the splitter "mainSplitter" (vertical, sash 150, 600 wide), made by the
// factory; the pages Home, Page1, Page2 and Page3 are templates of "ROOT".
class ChangeWindowTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        // Makes the script control ready with no sections, so that making pages runs no script
        // unless a test supplies one.
        ASSERT_TRUE(UseSections({}));
        frame_ = new wxFrame(nullptr, wxID_ANY, "Change", wxDefaultPosition, wxSize(640, 480));
        std::vector<ControlTemplate> root;
        // Just templates at this point: a page becomes a window when ChangeWindow first asks for
        // it.
        for (const char* name : {"Home", "Page1", "Page2", "Page3"}) {
            root.push_back(PageTemplate(name, wxRect(0, 0, 300, 200)));
        }
        SetTemplates(BaseApp::kRootTemplate, root);
    }

    static void UseLanguage(const char* code) {
        // The first part is made a CStdStr because two character pointers cannot be added.
        NlsFile::LoadFile(CStdStr("C:\\Config\\nls\\") + code + ".nls", code);
    }

    SplitterWindow* MakeSplitter(const char* name = "mainSplitter") {
        auto* data = NewData<SplitterData>();
        data->SetSplitMode(SplitterData::kVertical);
        data->SetSashPosition(150);
        const ControlTemplate control = Template(18, name, wxRect(0, 0, 600, 400), data);
        // Gives null when the factory made no splitter, so callers check the result before they
        // use it.
        return dynamic_cast<SplitterWindow*>(control.CreateControl(frame_, &App()));
    }

    // The splitter with Home on the left and Page1 on the right, none of it remembered.
    SplitterWindow* MakeSplitWindow() {
        // The order matters: Home enters the empty splitter as its only window, and Page1 then
        // splits it. With capture off, a test starts with an empty history.
        SplitterWindow* splitter = MakeSplitter();
        Change("Home", "mainSplitter.left", false);
        Change("Page1", "mainSplitter.right", false);
        return splitter;
    }

    // The frame is the runner, under which a page that does not exist yet is made. Capture is on
    // unless a test says otherwise.
    void Change(const char* window, const char* place, bool capture = true) {
        ScriptControl::ChangeWindow(frame_, window, place, capture);
    }

    static wxWindow* Find(const char* name) { return WindowRegistry::FindWindow(name); }
    // A reference to the application's own list, so a test can also empty it.
    static std::vector<CStdStr>& History() { return App().GetWindowHistory(); }

    wxFrame* frame_ = nullptr;
};

TEST_F(ChangeWindowTest, AnEmptySplitterTakesTheWindowThenSplitsAtItsSash) {
    SplitterWindow* splitter = MakeSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(Find("Home"), nullptr);
    // A template of "ROOT" not made yet is made under the runner, then moves.
    Change("Home", "mainSplitter.left");
    wxWindow* home = Find("Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetParent(), splitter);
    EXPECT_EQ(splitter->GetWindow1(), home);
    EXPECT_FALSE(splitter->IsSplit());

    Change("Page1", "mainSplitter.right");
    wxWindow* page1 = Find("Page1");
    ASSERT_NE(page1, nullptr);
    EXPECT_TRUE(splitter->IsSplit());
    // The sash position that MakeSplitter put into the splitter's data.
    EXPECT_EQ(splitter->GetSashPosition(), 150);
    EXPECT_EQ(splitter->GetFirstPane(), home);
    EXPECT_EQ(splitter->GetSecondPane(), page1);
    // No pane was there before either change.
    EXPECT_TRUE(History().empty());
}

TEST_F(ChangeWindowTest, AWindowTakesThePlaceOfAPaneThatHidesAndIsRemembered) {
    SplitterWindow* splitter = MakeSplitWindow();
    ASSERT_NE(splitter, nullptr);
    wxWindow* home = Find("Home");
    wxWindow* page1 = Find("Page1");

    Change("Page2", "mainSplitter.right");
    wxWindow* page2 = Find("Page2");
    ASSERT_NE(page2, nullptr);
    EXPECT_FALSE(page1->IsShown());
    EXPECT_TRUE(page2->IsShown());
    EXPECT_EQ(splitter->GetSecondPane(), page2);
    // The entry names the window that had the place, not the one that came, so that it can be put
    // back. The place is kept as the caller wrote it.
    EXPECT_EQ(History(), std::vector<CStdStr>{"Page1,mainSplitter.right"});

    Change("Page3", "mainSplitter.LEFT", false);
    EXPECT_FALSE(home->IsShown());
    EXPECT_EQ(splitter->GetFirstPane(), Find("Page3"));
    // With capture off the replaced Home is not remembered, and the history still has its one
    // entry.
    EXPECT_EQ(History().size(), 1u);

    // The window that is there already stays, and is remembered.
    Change("Page2", "mainSplitter.Bottom");
    // Old and new window are the same here, so hiding the old one must not leave the pane empty.
    // ".Bottom" means the same pane as ".right".
    EXPECT_TRUE(page2->IsShown());
    EXPECT_EQ(History().back(), "Page2,mainSplitter.Bottom");
}

TEST_F(ChangeWindowTest, InARightToLeftLanguageTheOnlyWindowIsStillTheFirstPane) {
    UseLanguage("he");
    SplitterWindow* splitter = MakeSplitter();
    ASSERT_NE(splitter, nullptr);
    Change("Home", "mainSplitter.left");
    wxWindow* home = Find("Home");
    // A mirrored splitter holds its only window as the toolkit's first, which is the second pane
    // by GetSecondPane: still the window splits it, and takes no one's place.
    Change("Page1", "mainSplitter.right");
    wxWindow* page1 = Find("Page1");
    ASSERT_TRUE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetFirstPane(), home);
    EXPECT_EQ(splitter->GetSecondPane(), page1);
    // Mirrored, the first pane lies on the right, so Home has the larger x although it is still
    // the first pane.
    EXPECT_GT(home->GetPosition().x, page1->GetPosition().x);
    EXPECT_TRUE(History().empty());
}

TEST_F(ChangeWindowTest, AWindowTakesAnotherWindowsSizeParentAndPlace) {
    // A parent other than the runner frame, so that the parent check below proves the move.
    auto* holder = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 400));
    const int id = WindowRegistry::Register("Old");
    // Larger than the page's area, which shows no scroll bars then.
    auto* old = new wxPanel(holder, id, wxPoint(20, 30), wxSize(320, 240));
    WindowRegistry::SetWindow(id, old);
    Change("Page1", "Old");
    wxWindow* page1 = Find("Page1");
    ASSERT_NE(page1, nullptr);
    EXPECT_FALSE(old->IsShown());
    EXPECT_TRUE(page1->IsShown());
    EXPECT_EQ(page1->GetParent(), holder);
    // The page's template is 300 by 200; it takes over the outer size of Old as its client size.
    EXPECT_EQ(page1->GetClientSize(), wxSize(320, 240));
    // Capture is on, but the place is a window and not a pane of a splitter, so nothing is
    // remembered.
    EXPECT_TRUE(History().empty());
}

// The frame registered as Main holds the splitter, whose left pane Home holds the panel Inner.
TEST_F(ChangeWindowTest, AWindowIsNotMovedIntoItselfOrAWindowInsideIt) {
    SplitterWindow* splitter = MakeSplitWindow();
    ASSERT_NE(splitter, nullptr);
    WindowRegistry::SetWindow(WindowRegistry::Register("Main"), frame_);
    wxWindow* home = Find("Home");
    const int innerId = WindowRegistry::Register("Inner");
    WindowRegistry::SetWindow(innerId, new wxPanel(home, innerId));
    // The windows nest as Main, mainSplitter, Home, Inner. Taking a window's place means becoming
    // a child of its parent, so in the rows without a pane word the new parent counts as well:
    // Home in the place of Inner would become its own child, and Main in the place of Home would
    // go into the splitter that it contains.
    const struct {
        const char* window;
        const char* place;
    } moves[] = {
        {"mainSplitter", "mainSplitter.left"},
        {"Main", "mainSplitter.right"},
        {"Main", "Home"},
        {"Home", "Home"},
        {"Home", "Inner"},
        {"mainSplitter", "Inner"},
    };
    for (const auto& move : moves) {
        Change(move.window, move.place);
        // An ASSERT, because the later rows assume that the layout is still untouched.
        ASSERT_EQ(TakeLog(),
                  std::vector<std::string>{
                      std::string("ScriptControl::ChangeWindow: Window cannot move into "
                                  "itself or a window inside it: ") +
                      move.window + " into " + move.place})
            << move.window << " into " << move.place;
        EXPECT_EQ(splitter->GetParent(), frame_);
        EXPECT_EQ(home->GetParent(), splitter);
        EXPECT_EQ(splitter->GetFirstPane(), home);
        EXPECT_EQ(splitter->GetSecondPane(), Find("Page1"));
        EXPECT_TRUE(home->IsShown());
        EXPECT_TRUE(History().empty());
    }
}

// A page whose Init asks for the page itself while it is made (as MAIN.Init moving MAIN into its
// own splitter): the page is not made again inside itself, which would run its Init again without
// end; one line, and the page made once takes its place.
TEST_F(ChangeWindowTest, APageThatAsksForItselfWhileItIsMadeIsNotMadeAgain) {
    ASSERT_TRUE(UseSections({"Page2.Init"}));
    SplitterWindow* splitter = MakeSplitWindow();
    ASSERT_NE(splitter, nullptr);
    int inits = 0;
    // A section is recognised by its first line, which here is its own name. The hook runs while
    // Page2 is being made and asks for the same change again.
    driver_.onParse = [this, &inits](const std::vector<CStdStr>& lines) {
        if (!lines.empty() && lines.front() == "Page2.Init") {
            ++inits;
            Change("Page2", "mainSplitter.right");
        }
    };
    Change("Page2", "mainSplitter.right");
    // The hook refers to the local inits, so it is taken out before that goes out of scope.
    driver_.onParse = nullptr;
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"ControlTemplate::CreateControl: A window cannot "
                                                  "be made inside itself: Page2"});
    wxWindow* page2 = Find("Page2");
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(splitter->GetSecondPane(), page2);
    EXPECT_TRUE(page2->IsShown());
}

// Home on the left, Page1 on the right: each move to the other pane leaves one window in the
// splitter, and the splitter goes with both.
TEST_F(ChangeWindowTest, AWindowMovedToTheOtherPaneTakesItsPlaceAndTheSplitterStaysSound) {
    const struct {
        const char* window;
        const char* place;
        const char* hidden;
    } moves[] = {{"Page1", "mainSplitter.left", "Home"}, {"Home", "mainSplitter.right", "Page1"}};
    for (const auto& move : moves) {
        // A new splitter for each row, since the row before destroyed its own together with Home
        // and Page1; both pages are made again.
        SplitterWindow* splitter = MakeSplitWindow();
        ASSERT_NE(splitter, nullptr);
        wxWindow* window = Find(move.window);
        wxWindow* hidden = Find(move.hidden);
        Change(move.window, move.place);
        // Page1 going left first leaves the right pane, then takes the place of Home, which hides.
        // No second window is left to split with.
        EXPECT_FALSE(splitter->IsSplit()) << move.place;
        EXPECT_EQ(splitter->GetWindow1(), window) << move.place;
        EXPECT_TRUE(window->IsShown()) << move.place;
        EXPECT_FALSE(hidden->IsShown()) << move.place;
        EXPECT_EQ(History(), std::vector<CStdStr>{CStdStr(move.hidden) + "," + move.place});
        // The next row compares the whole list, so the entry of this one must go.
        History().clear();
        // The splitter destroys its one window, and the other window as its child.
        splitter->Destroy();
        // The registry forgets a destroyed window. That both names are gone shows that the hidden
        // page was still a child of the splitter and was not left behind.
        EXPECT_EQ(Find("Home"), nullptr);
        EXPECT_EQ(Find("Page1"), nullptr);
        EXPECT_TRUE(TakeLog().empty());
    }
}

// A window that goes from a pane of one splitter elsewhere leaves that splitter without it.
TEST_F(ChangeWindowTest, AWindowThatLeavesASplitterIsNoLongerItsPane) {
    SplitterWindow* splitter = MakeSplitWindow();
    ASSERT_NE(splitter, nullptr);
    SplitterWindow* other = MakeSplitter("otherSplitter");
    ASSERT_NE(other, nullptr);
    wxWindow* home = Find("Home");
    wxWindow* page1 = Find("Page1");
    // Moving away must also free the old pane, or two splitters would hold the same window.
    Change("Page1", "otherSplitter.left");
    EXPECT_FALSE(splitter->IsSplit());
    EXPECT_EQ(splitter->GetWindow1(), home);
    EXPECT_EQ(other->GetWindow1(), page1);
    EXPECT_TRUE(page1->IsShown());
    // Home takes Page1's place beside it, outside any pane.
    Change("Home", "Page1");
    EXPECT_EQ(splitter->GetWindow1(), nullptr);
    // The parent of Page1 is the other splitter, so Home becomes its child as well, yet not one of
    // its panes.
    EXPECT_EQ(home->GetParent(), other);
    EXPECT_EQ(other->GetWindow1(), page1);
    EXPECT_TRUE(home->IsShown());
    // Each splitter destroys what it holds.
    splitter->Destroy();
    // Page1 now belongs to the other splitter and outlives the first one.
    EXPECT_EQ(Find("Page1"), page1);
    other->Destroy();
    EXPECT_EQ(Find("Page1"), nullptr);
}

TEST_F(ChangeWindowTest, AMissingWindowSplitterOrPaneChangesNothing) {
    SplitterWindow* splitter = MakeSplitter();
    ASSERT_NE(splitter, nullptr);
    // The four calls fail for different reasons: no window or template of that name, no such
    // splitter, an unknown pane word, and no window at the place.
    Change("Nowhere", "mainSplitter.left");
    Change("Home", "otherSplitter.left");
    Change("Page1", "mainSplitter.middle");
    Change("Page2", "Nowhere");
    EXPECT_EQ(splitter->GetWindow1(), nullptr);
    EXPECT_TRUE(History().empty());
    // The splitter is empty and GetWindow1 null, so this says that Home exists: it was made from
    // its template although the splitter it should go to is missing.
    EXPECT_NE(Find("Home"), splitter->GetWindow1());
}

}  // namespace
