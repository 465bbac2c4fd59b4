#include "Uninstall/UninstallApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Uninstall/testsupport/UninstallTest.h"
#include "core/DebugLog.h"
#include "core/RebootFlag.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/testsupport/LogTestSupport.h"
#include "core/testsupport/MutexTestSupport.h"
#include "framework/controls/EditBox.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "functions/ScriptHost.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/KernelObjects.h"
#include "platform/MachineSnapshot.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Reboot.h"

namespace {

using namespace uninstalltest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr uint32_t kRefusalFlags =
    platform::kMbOk | platform::kMbIconExclamation | platform::kMbTaskModal;
constexpr uint32_t kNoticeFlags =
    platform::kMbOk | platform::kMbIconAsterisk | platform::kMbTaskModal;
constexpr uint32_t kQuestionFlags =
    platform::kMbYesNo | platform::kMbDefButton2 | platform::kMbTaskModal;
constexpr char kRunOnce[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The box that ends the GUI's start while the windows cannot be built.
const platform::MessageBoxCall kGuiStartBox{0, "The windows cannot be shown.", "Uninstall",
                                            kNoticeFlags};

// Holds the program's instance mutex on a thread of its own, as a first copy of the program does,
// until it is destroyed.
class FirstCopy : public mutextest::HeldMutex {
  public:
    FirstCopy() : HeldMutex(UninstallApp::kInstanceMutexName) {}
};

class UninstallAppTest : public UninstallTest {
  protected:
    // Answers the box that ends the GUI's start.
    static void AnswerGuiStart() { platform::QueueMessageBoxAnswer(platform::kIdOk); }

    static bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// --- The script functions ---

TEST_F(UninstallAppTest, TheProgramsDriverCarriesTheScriptFunctionsAndTheAppIsTheirHost) {
    UninstallApp& app = Make({});
    EXPECT_EQ(ScriptHost::Get(), &app);
    CGFControl& driver = app.GetCgfDriver();
    driver.Initialize({});
    for (const char* name : {"IsPrinterBusy", "ctrlgetsize", "GOBACK"}) {
        const TokenValue* symbol = driver.FindSymbol(name);
        ASSERT_NE(symbol, nullptr) << name;
        EXPECT_EQ(symbol->GetKind(), kTokenFnct) << name;
    }
    // The call trace hides the text of a password box.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Logon");
    new EditBox(frame, wxID_ANY, "hunter2", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD, "", 0);
    EXPECT_TRUE(driver.IsSecretArgument("hunter2"));
    EXPECT_FALSE(driver.IsSecretArgument("hunter"));
    End();
    EXPECT_EQ(ScriptHost::Get(), nullptr);
}

// A tree control's node shows its window in its place while the application exists.
TEST_F(UninstallAppTest, ATreeNodeShowsItsWindowThroughTheScriptFunctions) {
    // Selects a node whose window is Page2 in the place of Page1; whether Page2 came into view.
    const auto selectNode = [] {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
        const auto page = [&](const char* name) {
            auto* window = new wxPanel(frame, WindowRegistry::Register(name));
            WindowRegistry::SetWindow(window->GetId(), window);
            return window;
        };
        wxPanel* page1 = page("Page1");
        wxPanel* page2 = page("Page2");
        page2->Hide();
        auto* tree = new TreeControl(frame, wxID_ANY, nullptr, wxDefaultPosition, wxDefaultSize,
                                     CheckTree::kDefaultStyle);
        tree->SelectItem(tree->AddItem("Fax", "Fax", "Page2;Page1", true, false, false));
        const bool shown = page2->IsShown() && !page1->IsShown();
        frame->Destroy();
        return shown;
    };
    Make({});
    EXPECT_TRUE(selectNode());
    // Gone with the application.
    End();
    EXPECT_FALSE(selectNode());
}

// --- The command line ---

struct CommandLineCase {
    std::vector<std::string> arguments;
    bool silent;
    bool gui;
    bool multiple;
    const char* engineArguments;
    ScriptVariables variables;
};

const CommandLineCase kCommandLines[] = {
    {{"/s:"}, true, false, false, "", {}},
    {{"/S:xyz"}, true, false, false, "", {}},
    // A switch without its colon is ignored, but /M counts with anything after it.
    {{"/S"}, false, true, false, "", {}},
    {{"/M:"}, false, true, false, "", {}},
    {{"/Multi"}, false, true, true, "", {}},
    {{"/m"}, false, true, true, "", {}},
    {{"a=1", "a=2", "=x"}, false, true, false, "a=1\na=2\n=x\n", {{"a", "2"}, {"", "x"}}},
    {{"b", "/", "/x=1", ""}, false, true, false, "", {}},
    {{"/L:fr", "/R:setup", "/Q:z"}, false, true, false, "", {}},
};

TEST_F(UninstallAppTest, TheCommandLineSetsTheMembersLeftToRight) {
    for (const CommandLineCase& c : kCommandLines) {
        const std::string name = testing::PrintToString(c.arguments);
        UninstallApp& app = Make(c.arguments);
        EXPECT_TRUE(app.ParseCommandLine()) << name;
        EXPECT_EQ(app.IsSilent(), c.silent) << name;
        EXPECT_EQ(app.IsGui(), c.gui) << name;
        // What the program decides before the toolkit starts.
        EXPECT_EQ(UninstallApp::RunsWithoutWindow(
                      std::vector<CStdStr>(c.arguments.begin(), c.arguments.end())),
                  !c.gui)
            << name;
        EXPECT_EQ(app.AllowsMultipleInstances(), c.multiple) << name;
        EXPECT_EQ(app.GetEngineArguments(), c.engineArguments) << name;
        EXPECT_EQ(app.GetVariables(), c.variables) << name;
        EXPECT_TRUE(app.GetUninstallScript().GetFileName().empty()) << name;
        End();
    }
    UninstallApp& app = Make({"/L:fr", "/R:setup", "/l:de"});
    app.ParseCommandLine();
    EXPECT_EQ(app.GetLanguage(), "de");
    EXPECT_EQ(app.GetScriptBaseName(), "setup");
}

TEST_F(UninstallAppTest, AScriptFileIsTakenInTheWorkingFolderAndALogFileInTheCurrentOne) {
    ASSERT_TRUE(WriteFile(std::string(kWorkingFolder) + "\\script.isf", "[Uninstall]\nA=2\n"));
    ASSERT_TRUE(WriteFile("C:\\Work\\script.isf", "[Uninstall]\nB=2\n"));
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Work"));
    UninstallApp& app = Make({"/I:script.isf", "/O:run.log"});
    app.ParseCommandLine();
    EXPECT_FALSE(app.IsGui());
    EXPECT_TRUE(UninstallApp::RunsWithoutWindow({"/O:run.log", "/i:script.isf"}));
    EXPECT_FALSE(app.IsSilent());
    EXPECT_EQ(app.GetUninstallScript().GetFileName(), std::string(kWorkingFolder) + "\\script.isf");
    EXPECT_EQ(Script(), "[Uninstall]\nA=2\n\n");
    EXPECT_EQ(GetDebugLog().GetFileName(), "C:\\Work\\run.log");
    End();

    // A path with a folder is used as it stands.
    UninstallApp& other = Make({"/i:C:\\Work\\script.isf", "/o:C:\\Logs\\x.log"});
    other.ParseCommandLine();
    EXPECT_EQ(other.GetUninstallScript().GetFileName(), "C:\\Work\\script.isf");
    EXPECT_EQ(Script(), "[Uninstall]\nB=2\n\n");
    EXPECT_EQ(GetDebugLog().GetFileName(), "C:\\Logs\\x.log");
}

// --- The log, the product and the language ---

TEST_F(UninstallAppTest, TheLogOpensWithTheBannerInTheFileTheProductNames) {
    const struct {
        const char* product;  // product.ini; null: none
        std::vector<std::string> arguments;
        std::string logFile;
    } cases[] = {
        {"[GENERAL]\nProductKey=P\n", {}, TempFile("install.log")},
        {"[GENERAL]\nLogName=vnt.log\n", {}, TempFile("vnt.log")},
        {nullptr, {}, TempFile("install.log")},
        {"[GENERAL]\nLogName=vnt.log\n", {"/O:C:\\Logs\\run.log"}, "C:\\Logs\\run.log"},
    };
    ASSERT_TRUE(MakeDirs("C:\\Logs"));
    for (const auto& c : cases) {
        const std::string name = c.logFile + " " + (c.product ? c.product : "(none)");
        std::filesystem::remove(HostPath(kProductIni));
        if (c.product != nullptr) {
            ASSERT_TRUE(WriteFile(kProductIni, c.product));
        }
        DebugLog::ResetForTests();
        AnswerGuiStart();
        EXPECT_FALSE(Start(c.arguments)) << name;
        EXPECT_EQ(GetDebugLog().GetFileName(), c.logFile) << name;
        const std::vector<std::string> lines = logtest::SplitLogLines(ReadFile(c.logFile));
        ASSERT_GE(lines.size(), 8u) << name;
        EXPECT_EQ(lines[0], "*") << name;
        EXPECT_THAT(lines[2], StartsWith("| ")) << name;
        EXPECT_EQ(lines[3], std::string("| ") + kProgram) << name;
        EXPECT_EQ(lines[4], "| Version: 10.6.0") << name;
        EXPECT_EQ(lines[5], "| Uninstall GUI") << name;
        EXPECT_EQ(lines[6], "| Uninstaller interface. Gather uninstall info from user.") << name;
        End();
        std::filesystem::remove(HostPath(c.logFile));
    }
}

TEST_F(UninstallAppTest, CommandLineVariablesWinOverTheProducts) {
    ASSERT_TRUE(WriteFile(
        kProductIni, "[GENERAL]\nProductKey=P\n[Variables]\na=2\nb = 3 \nCurrentLanguage=x\n"));
    AnswerGuiStart();
    Start({"a=1", "/L:fr"});
    // No French message files: the language loaded is English.
    const ScriptVariables expected = {{"a", "1"}, {"b", "3"}, {"CurrentLanguage", "en"}};
    EXPECT_EQ(App().GetVariables(), expected);
    EXPECT_EQ(App().GetLanguage(), "en");
}

TEST_F(UninstallAppTest, WithoutProductIniTheStartGoesOn) {
    std::filesystem::remove(HostPath(kProductIni));
    AnswerGuiStart();
    EXPECT_FALSE(Start({}));
    const std::vector<std::string> lines = LogLines();
    const auto invalid = std::find(lines.begin(), lines.end(),
                                   "InstallGuiApp::OnInit:Initialize: invalid product.ini.");
    ASSERT_NE(invalid, lines.end());
    ASSERT_NE(invalid + 1, lines.end());
    EXPECT_EQ(invalid[1], "\t(path: C:\\Package\\install\\config\\product.ini)");
    // Any system is supported; the start reaches the GUI.
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{kGuiStartBox});
    EXPECT_EQ(App().GetUninstallScript().GetSections().size(), 1u);
}

// --- Refusals ---

TEST_F(UninstallAppTest, AnUnsupportedSystemIsRefused) {
    UseWindows(machinetest::kVista);
    ASSERT_TRUE(WriteFile(kProductIni, "[GENERAL]\nProductKey=P\nPlatform=XP\n"));
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(Start({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    EXPECT_TRUE(Logged("UninstallApp::OnInit: OS not supported. Halting GUI."));
    const platform::MessageBoxCall box{0, "This version of Windows is not supported.", "Error",
                                       kRefusalFlags};
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{box});
}

TEST_F(UninstallAppTest, ADenyOnlyAdministratorIsRefusedWithoutALogLine) {
    ChangeProfile([](platform::MachineProfile& profile) {
        profile.groups = {"Administrators", "Users"};
        profile.denyOnlyGroups = {"Administrators"};
    });
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    EXPECT_FALSE(Start({}));
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    const platform::MessageBoxCall box{0, "Only an administrator can uninstall.", "Uninstall Error",
                                       kRefusalFlags};
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{box});
    EXPECT_THAT(LinesStartingWith("UninstallApp::"), IsEmpty());
}

TEST_F(UninstallAppTest, ASecondCopyOfTheGuiIsRefusedAfterHalfASecond) {
    FirstCopy first;
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_FALSE(Start({}));
    EXPECT_EQ(platform::Clock::TickCount() - before, UninstallApp::kInstanceWaitMs);
    EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed);
    const platform::MessageBoxCall box{0, "The uninstaller is running already.", "Error",
                                       kRefusalFlags};
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{box});
}

TEST_F(UninstallAppTest, ASecondWindowlessCopyEndsSilentlyAndWritesNothing) {
    // The script that the first copy runs.
    const std::string firstScript = "[Uninstall]\nFirst=2\n\n[Version]\nScriptVersion=10.6.0\n\n";
    ASSERT_TRUE(WriteFile(TempFile("uninstall.isf"), firstScript));
    ASSERT_TRUE(WriteFile("C:\\Work\\own.isf", "[Uninstall]\nOwn=2\n"));
    FirstCopy first;
    // The first snapshot makes the machine's service and spooler data, which the layer makes on
    // first use.
    platform::MachineSnapshot before;
    std::string error;
    ASSERT_TRUE(platform::MachineSnapshot::Take(&before, &error)) << error;
    ASSERT_TRUE(platform::MachineSnapshot::Take(&before, &error)) << error;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/S:"}, std::vector<std::string>{"/I:C:\\Work\\own.isf"}}) {
        EXPECT_FALSE(Start(arguments)) << arguments[0];
        EXPECT_EQ(App().GetExitStatus(), UninstallApp::kExitFailed) << arguments[0];
        End();
        EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty()) << arguments[0];
        EXPECT_EQ(ReadFile(TempFile("uninstall.isf")), firstScript) << arguments[0];
        // Only the debug log has changed.
        platform::MachineSnapshot after;
        ASSERT_TRUE(platform::MachineSnapshot::Take(&after, &error)) << error;
        for (const std::string& change : platform::MachineSnapshot::Difference(before, after)) {
            EXPECT_NE(change.find("C:\\Temp\\debug.log"), std::string::npos) << change;
        }
    }
}

TEST_F(UninstallAppTest, MultiStartsBesideAFirstCopy) {
    FirstCopy first;
    AnswerGuiStart();
    const uint64_t before = platform::Clock::TickCount();
    Start({"/Multi"});
    EXPECT_EQ(platform::Clock::TickCount(), before);
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{kGuiStartBox});
}

// --- Bad input ---

TEST_F(UninstallAppTest, UnreadableFilesAreReportedByTheirReadersAndTheStartGoesOn) {
    // No script file, and a folder where the uninstall log should be.
    ASSERT_TRUE(MakeDirs(UninstallLog::GetLogPath().GetFullPath()));
    EXPECT_FALSE(Start({"/I:C:\\Work\\missing.isf"}));
    const std::vector<std::string> lines = TakeLog();
    EXPECT_THAT(lines, Contains("UninstallApp::UseScriptFile: could not read the script "
                                "C:\\Work\\missing.isf"));
    EXPECT_THAT(lines, Contains(StartsWith("UninstallLog::")));
    EXPECT_THAT(lines, Contains("Gui bypassed by script file input."));
}

// --- Closing ---

class UninstallClosingTest : public UninstallAppTest {
  protected:
    void SetUp() override {
        UninstallAppTest::SetUp();
        InstallGuiApp::SelectLanguage("en", nullptr);
        UninstallApp& app = Make({});
        app.GetRunLaterCommands() = {"C:\\WINDOWS\\system32\\rundll32.exe first.dll,Run",
                                     "C:\\WINDOWS\\system32\\rundll32.exe second.dll,Run"};
    }

    // The question before closing.
    static platform::MessageBoxCall Question() {
        return {0, "Stop the uninstall?", "Uninstall", kQuestionFlags};
    }

    static std::vector<std::string> RunOnceCommands() {
        Registry registry;
        std::vector<std::string> commands;
        for (const char* name : {"VntUninstCmd001", "VntUninstCmd002", "VntUninstCmd003"}) {
            commands.push_back(registry.ReadString("HKLM", kRunOnce, name));
        }
        return commands;
    }
};

TEST_F(UninstallClosingTest, NoKeepsTheProgramAndStartsNothing) {
    platform::QueueMessageBoxAnswer(platform::kIdNo);
    EXPECT_FALSE(App().ConfirmCancel());
    EXPECT_EQ(platform::GetMessageBoxCalls(), std::vector<platform::MessageBoxCall>{Question()});
    EXPECT_THAT(LinesStartingWith("* Finished"), IsEmpty());
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
}

TEST_F(UninstallClosingTest, YesStartsTheRunLaterCommandsInOrder) {
    platform::QueueMessageBoxAnswer(platform::kIdYes);
    EXPECT_TRUE(App().ConfirmCancel());
    EXPECT_THAT(LinesStartingWith("* Finished Uninstallation GUI : "), testing::SizeIs(1));
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].program, "C:\\WINDOWS\\system32\\rundll32.exe");
        // In the program's folder; show-window value 0, which the launcher gives as SW_SHOWNA;
        // DETACHED_PROCESS | NORMAL_PRIORITY_CLASS | CREATE_NEW_PROCESS_GROUP.
        EXPECT_EQ(records[i].currentDirectory, "C:\\WINDOWS\\system32");
        EXPECT_EQ(records[i].showWindow, platform::kSwShowNa);
        EXPECT_EQ(records[i].creationFlags, 0x228u);
    }
    EXPECT_THAT(records[0].commandLine, testing::HasSubstr("first.dll,Run"));
    EXPECT_THAT(records[1].commandLine, testing::HasSubstr("second.dll,Run"));
    EXPECT_THAT(platform::GetShutdownRequests(), IsEmpty());
}

TEST_F(UninstallClosingTest, ARestartWaitsForTheRunLaterCommandsAndForcesNothing) {
    // A command an earlier run left for the next start stays.
    RegistryValue earlier;
    earlier.type = RegistryValue::kString;
    earlier.text = "earlier.exe";
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", kRunOnce, true));
    ASSERT_TRUE(registry.WriteValue("HKLM", kRunOnce, "VntUninstCmd001", earlier));
    RebootFlag::Raise();
    // Without the prompt flag nobody is asked.
    EXPECT_FALSE(App().ExitApp(false));
    EXPECT_TRUE(App().IsFinished());
    EXPECT_TRUE(App().ConfirmCancel());
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    EXPECT_THAT(LinesStartingWith("* Finished Uninstallation GUI : "), testing::SizeIs(1));
    EXPECT_THAT(platform::GetProcessRecords(), IsEmpty());
    EXPECT_THAT(RunOnceCommands(),
                ElementsAre("earlier.exe", "C:\\WINDOWS\\system32\\rundll32.exe first.dll,Run",
                            "C:\\WINDOWS\\system32\\rundll32.exe second.dll,Run"));
    // EWX_REBOOT alone, a planned restart of an installation.
    const std::vector<platform::ShutdownRequest> expected = {{platform::kEwxReboot, 0x80040002}};
    EXPECT_EQ(platform::GetShutdownRequests(), expected);
}

}  // namespace
