/*
 * Each test sets up the platform layer's machine (programs, services, mutexes, devices, accounts,
 * files), runs one of the system functions as a line of script and checks the result, the log
 * lines and what the call left behind. Call hands the result back through the script variable "r",
 * and Line builds the log line to compare with. Taking the log also empties it, so a check sees
 * what was logged since the last take and must follow its call before the next one runs. The
 * derived fixtures add a remote computer with its input boxes, and a program with a known run time
 * and exit code.
 */
#include "functions/SystemFunctions.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/testsupport/MutexTestSupport.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "functions/testsupport/FunctionTest.h"
#include "platform/Clock.h"
#include "platform/DeviceSetup.h"
#include "platform/Environment.h"
#include "platform/FileIo.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Network.h"
#include "platform/Process.h"
#include "platform/ServiceManager.h"
#include "platform/Shell.h"
#include "platform/SystemFolders.h"
#include "platform/Toolhelp.h"

namespace functiontest {
namespace {

namespace fs = std::filesystem;

// The source file that the group's log lines carry. Line puts it into the expected lines and
// FunctionLines filters by it, so both depend on the handlers logging from that file.
constexpr char kGroupFile[] = "ScriptFncts.cpp";

// The text as a CGF string literal: quotes and backslashes escaped.
std::string SystemLiteral(const std::string& text) {
    // C:\a becomes "C:\\a", which the script reads back as C:\a. Other characters go in unchanged,
    // so a line break stays a real one inside the literal.
    std::string literal = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            literal += '\\';
        }
        literal += c;
    }
    return literal + "\"";
}

class SystemFunctionsTest : public FunctionTest {
  protected:
    // The result of the call, run as "r = <call>;".
    int Call(const std::string& call) {
        // No test here expects -5, so a value already in "r" cannot pass for the answer of a call
        // that stored none.
        Run("r = -5; r = " + call + ";");
        return Number("r");
    }
    static ScriptLine Line(const char* function, const std::string& message) {
        return {kGroupFile, function, message};
    }
    // The lines of the group's functions in the log so far, without the call trace and the
    // lines of the library; the log starts anew.
    static ScriptLines FunctionLines() {
        // Taking comes before filtering, so the lines of other source files are gone from the log
        // as well; a test that wants to look at them must do so first.
        ScriptLines lines = TakeLines();
        std::erase_if(lines, [](const ScriptLine& line) { return line.file != kGroupFile; });
        return lines;
    }
};

// ---- IsProcessActive ----

struct SystemProcessCase {
    // The call as script source; its quotes are escaped for C++ only.
    const char* call;
    int result;
    const char* line;  // the information line, or null for none
};

// The results hold only for the programs that the test below declares before it walks this table.
// The titles differ in case from the declared ones only where a match is expected.
const SystemProcessCase kSystemProcessCases[] = {
    {"IsProcessActive(\"notepad.exe\")", 0, nullptr},
    {"IsProcessActive(\"NotePad.EXE\", \"untitled - NOTEPAD\")", 0, nullptr},
    // The second program's window counts as well.
    {"IsProcessActive(\"notepad.exe\", \"Notes.txt - Notepad\")", 0, nullptr},
    // The whole title, not a part of it.
    {"IsProcessActive(\"notepad.exe\", \"Untitled\")", 1,
     "Process <notepad.exe> with name of <Untitled> wasn't found in the task list."},
    // A hidden or untitled window is no sign of life.
    {"IsProcessActive(\"quiet.exe\")", 1, "Process <quiet.exe> wasn't found in the task list."},
    {"IsProcessActive(\"quiet.exe\", \"Quiet\")", 1,
     "Process <quiet.exe> with name of <Quiet> wasn't found in the task list."},
    // The whole file name: PAD.EXE is no notepad.exe, nor the other way round.
    {"IsProcessActive(\"ad.exe\")", 1, "Process <ad.exe> wasn't found in the task list."},
};

TEST_F(SystemFunctionsTest, IsProcessActiveLooksForAVisibleTitledWindowOfTheProgram) {
    // With only PAD.EXE running, a search that took the end of a name for the whole would find
    // notepad.exe here, so this question must come before the real one is declared.
    platform::DeclareRunningProgram("PAD.EXE", {{"Pad", true}});
    EXPECT_EQ(Call("IsProcessActive(\"notepad.exe\")"), 1);
    EXPECT_EQ(TakeLines(),
              ScriptLines{
                  Line("IsProcessActive", "Process <notepad.exe> wasn't found in the task list.")});

    // The two programs' names differ in case, and each has one visible titled window. A search
    // that stopped at the first program would miss "Notes.txt - Notepad".
    platform::DeclareRunningProgram("NOTEPAD.EXE", {{"Hidden", false}, {"Untitled - Notepad"}});
    platform::DeclareRunningProgram("notepad.exe", {{"Notes.txt - Notepad"}});
    // One window is titled but hidden, the other visible but untitled. Neither meets both
    // conditions, so the program counts as not active even though it runs.
    platform::DeclareRunningProgram("quiet.exe", {{"Quiet", false}, {""}});
    for (const SystemProcessCase& c : kSystemProcessCases) {
        EXPECT_EQ(Call(c.call), c.result) << c.call;
        // A null line means that the log must be empty, so a success that logs anything fails
        // here.
        const ScriptLines expected =
            c.line == nullptr ? ScriptLines{} : ScriptLines{Line("IsProcessActive", c.line)};
        EXPECT_EQ(TakeLines(), expected) << c.call;
    }
}

// ---- IsServiceRunning ----

TEST_F(SystemFunctionsTest, IsServiceRunningAnswersForRunningStoppedAndMissingServices) {
    // The service is set as "Spooler" and asked for as "spooler": names match in any case. RpcSs
    // exists but is stopped, Spooler2 does not exist, and both get the same answer and wording.
    ASSERT_TRUE(platform::SetServiceState("Spooler", platform::kServiceRunning));
    ASSERT_TRUE(platform::SetServiceState("RpcSs", platform::kServiceStopped));
    EXPECT_EQ(Call("IsServiceRunning(\"spooler\")"), 0);
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_EQ(Call("IsServiceRunning(\"RpcSs\")"), 1);
    EXPECT_EQ(Call("IsServiceRunning(\"Spooler2\")"), 1);
    EXPECT_EQ(TakeLines(),
              (ScriptLines{Line("IsServiceRunning", "Service <RpcSs> isn't running atm."),
                           Line("IsServiceRunning", "Service <Spooler2> isn't running atm.")}));
}

// ---- CheckMutex ----

struct SystemMutexCase {
    const char* state;
    bool held;  // a test thread holds "M" meanwhile
    int result;
};

// "exists" without a holder gives 1: the mutex that the call itself makes must not count as one
// that was there before. "unlocked" with a holder gives 1 because the holder keeps it for the
// whole wait.
const SystemMutexCase kSystemMutexCases[] = {
    {"locked", true, 0},    {"LOCKED", true, 0}, {"unlocked", true, 1}, {"locked", false, 1},
    {"Unlocked", false, 0}, {"exists", true, 0}, {"exists", false, 1},
};

TEST_F(SystemFunctionsTest, CheckMutexTellsTheStateAndLeavesNoMutexBehind) {
    for (const SystemMutexCase& c : kSystemMutexCases) {
        const std::string call = std::string("CheckMutex(\"M\", \"") + c.state + "\")";
        {
            // The holder lives in the inner block so that its mutex is released and closed before
            // the check below that no mutex of the name is left.
            std::optional<mutextest::HeldMutex> holder;
            if (c.held) {
                holder.emplace("M");
            }
            // The exact comparison below needs a clock that moves by the waits alone and not by
            // the time the test takes to run.
            const uint64_t start = platform::Clock::TickCount();
            EXPECT_EQ(Call(call), c.result) << call;
            // "locked" and "unlocked" give the holder half a second; "exists" does not wait.
            const bool waits = std::string(c.state) != "exists";
            // A free mutex is taken at once, so "locked" and "unlocked" cost 0 ms without a
            // holder. With one, both run through the full 500 ms, whichever answer they give.
            EXPECT_EQ(platform::Clock::TickCount() - start, waits && c.held ? 500u : 0u) << call;
        }
        EXPECT_TRUE(TakeLines().empty()) << call;
        // Nothing of the call's is left: the holder's mutex went with it, and the call's own
        // mutex with the call.
        EXPECT_EQ(platform::OpenMutex(platform::kMutexAllAccess, false, "Global\\M"),
                  platform::kNullKernelHandle)
            << call;
    }
}

TEST_F(SystemFunctionsTest, CheckMutexRefusesAnUnknownStateWord) {
    // With the mutex held, "locked" and "exists" would both give 0, so the 1 shows that the
    // unknown word was not treated as either of them.
    mutextest::HeldMutex holder("M");
    EXPECT_EQ(Call("CheckMutex(\"M\", \"maybe\")"), 1);
    EXPECT_EQ(TakeLines(),
              ScriptLines{Line("CheckMutex",
                               "Mutex status parameter must be either locked/unlocked/exists.")});
}

// ---- Rights and devices ----

TEST_F(SystemFunctionsTest, IsAdminAnswersForTheUsersGroups) {
    const struct {
        std::vector<std::string> groups;
        // Groups the user belongs to but which can only deny access. Administrators listed here as
        // well gives no rights, so the second case answers 1 despite the membership.
        std::vector<std::string> denyOnly;
        int result;
        const char* line;
    } cases[] = {
        {{"Users", "Administrators"}, {}, 0, "User has administrator rights"},
        {{"Administrators", "Users"},
         {"Administrators"},
         1,
         "User does not have administrator rights."},
        {{"Users"}, {}, 1, "User does not have administrator rights."},
    };
    for (const auto& c : cases) {
        // Both lists are replaced for each case; otherwise the deny-only entry of the second case
        // would carry over into the third.
        ChangeProfile([&](platform::MachineProfile& profile) {
            profile.groups = c.groups;
            profile.denyOnlyGroups = c.denyOnly;
        });
        EXPECT_EQ(Call("IsAdmin()"), c.result) << c.line;
        EXPECT_EQ(TakeLines(), ScriptLines{Line("IsAdmin", c.line)});
    }
}

TEST_F(SystemFunctionsTest, IsDeviceConnectedLooksForTheListedDevice) {
    // The product of the running program C:\A\B\prog.exe.
    ASSERT_TRUE(WriteFile("C:\\A\\Config\\product.ini",
                          "[Devices]\n"
                          "Device0=USBPRINT\\VantrelZero\n"
                          "Device1=USBPRINT\\VantrelModelA, Model A\n"
                          "Device2=USBPRINT\\VantrelGone\n"));
    // The entry for Device1 reads "USBPRINT\VantrelModelA, Model A", yet the device bears only the
    // part before the comma. Argument 1 giving 0 shows that the text after the comma takes no part
    // in the match.
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\VANTRELMODELA\\1", {"USBPRINT\\VantrelModelA"}));
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\VANTRELZERO\\1", {"USBPRINT\\VantrelZero"}));
    // The last argument adds the device as not present. It is listed as Device2 and known to the
    // system, and still gives 1; argument 3 gives 1 because the list has no such entry.
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\VANTRELGONE\\1", {"USBPRINT\\VantrelGone"}, false));
    const struct {
        // Script source, so a text argument brings its own quotes. "1st" is read as 1 by its
        // leading digit, while "first" and -1 end up at device 0, which is present.
        const char* argument;
        int result;
    } cases[] = {
        {"1", 0},
        {"\"1st\"", 0},
        {"2", 1},
        {"3", 1},
        // No number: device 0.
        {"\"first\"", 0},
        {"-1", 0},
    };
    for (const auto& c : cases) {
        const std::string call = std::string("IsDeviceConnected(") + c.argument + ")";
        EXPECT_EQ(Call(call), c.result) << call;
        EXPECT_EQ(TakeLines(), ScriptLines{Line("IsDeviceConnected",
                                                c.result == 0 ? "The device is connected."
                                                              : "The device is not connected.")})
            << call;
    }
}

// ---- ValidateComputer ----

constexpr char kSystemPassword[] = "Secret#1";

// PC1 takes the account admin / Secret#1; the page holds the three boxes of a remote install.
class SystemComputerTest : public SystemFunctionsTest {
  protected:
    void SetUp() override {
        SystemFunctionsTest::SetUp();
        platform::MachineProfile profile;
        profile.computerName = "PC1";
        profile.logonUser = "admin";
        profile.logonPassword = kSystemPassword;
        profile.logonRequired = 1;
        // The image lies below Root(), so the account's password is in a file that FilesHolding
        // searches. This is why the test compares with a list taken beforehand and does not expect
        // an empty one.
        ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network/PC1", profile));
        Fill("Computer", "PC1");
        Fill("User", "admin");
        password_ = Add(new wxTextCtrl(page_, Register("Password"), "", wxDefaultPosition,
                                       wxDefaultSize, wxTE_PASSWORD));
    }

    // A box of the page with the text, stored as the scripts see it.
    wxTextCtrl* Fill(const char* name, const std::string& text) {
        auto* box = Add(new wxTextCtrl(page_, Register(name), text));
        // The function reads the stored values and not the boxes, so the text has to be stored
        // here as well as shown.
        WindowRegistry::SetText(box->GetId(), text);
        return box;
    }
    void TypePassword(const std::string& text) {
        // ChangeValue sends no text event, so no handler could store the text; the next line does
        // it directly.
        password_->ChangeValue(text);
        WindowRegistry::SetText(password_->GetId(), text);
    }

    // The files of the machine folder, the debug log among them, that hold the text.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root())) {
            if (!entry.is_regular_file()) {
                continue;
            }
            // Binary mode leaves line ends and control bytes as they are, so the search sees the
            // bytes that were written.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content{std::istreambuf_iterator<char>(in), {}};
            if (content.find(text) != std::string::npos) {
                files.push_back(entry.path().string());
            }
        }
        return files;
    }

    wxTextCtrl* password_ = nullptr;
};

TEST_F(SystemComputerTest, ValidateComputerTestsTheAccountOfTheBoxes) {
    // Only PC1's own account holds its password before.
    const std::vector<std::string> before = FilesHolding(kSystemPassword);
    // An empty list would mean that the search cannot even find the password where it is known to
    // be, and the comparison after the call would prove nothing.
    ASSERT_FALSE(before.empty());
    // The trace has to be on before the call: it records calls, which makes it the likeliest place
    // for an argument's value to turn up.
    UseLog(kLogInfo | kLogTrace);
    TypePassword(kSystemPassword);
    // The control is registered as "Computer" and asked for as "computer", so control names match
    // in any case.
    EXPECT_EQ(Call("ValidateComputer(\"computer\", \"User\", \"Password\")"), 0);
    // No line of the debug log, the call trace among them, and no other file of the machine
    // holds the password.
    EXPECT_FALSE(LogLines().empty());
    EXPECT_EQ(FilesHolding(kSystemPassword), before);
    EXPECT_EQ(FunctionLines(), ScriptLines{Line("ValidateComputer", "Computer did validate")});
    // The connection made for the test must be gone again after a success, and likewise after the
    // failure below.
    EXPECT_TRUE(platform::NetworkConnections().empty());

    TypePassword("Wrong#pw");
    EXPECT_EQ(Call("ValidateComputer(\"Computer\", \"User\", \"Password\")"), 1326);
    EXPECT_FALSE(LogLines().empty());
    // This text was never part of an account, so here no file at all may hold it.
    EXPECT_EQ(FilesHolding("Wrong#pw"), std::vector<std::string>{});
    EXPECT_EQ(FunctionLines(),
              ScriptLines{Line("ValidateComputer",
                               "ERROR - Computer PC1 did not validate with user name admin")});
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

TEST_F(SystemComputerTest, ValidateComputerTriesEmptyValuesForUnknownControls) {
    // The three names belong to no control, so computer, user and password are all empty. The
    // message keeps its fixed words, which leaves two spaces after "Computer" and one at the end.
    EXPECT_EQ(Call("ValidateComputer(\"Nope1\", \"Nope2\", \"\")"), 1326);
    EXPECT_EQ(FunctionLines(),
              ScriptLines{
                  Line("ValidateComputer", "ERROR - Computer  did not validate with user name ")});
}

// ---- RunProgram ----

// msiexec.exe of the system folder, a stand-in that runs five seconds and ends with 3.
class SystemRunTest : public SystemFunctionsTest {
  protected:
    void SetUp() override {
        SystemFunctionsTest::SetUp();
        platform::ProgramBehaviour behaviour;
        // The run time makes waiting visible on the clock, and the exit code is not 0 so that a
        // function passing it on would be noticed.
        behaviour.durationMs = 5000;
        behaviour.hasExitCode = true;
        behaviour.exitCode = 3;
        ASSERT_TRUE(platform::SetProgramBehaviour("msiexec.exe", behaviour));
        program_ = platform::GetSystemDirectory() + "\\msiexec.exe";
        quoted_ = "\"" + program_ + "\"";
    }

    std::string program_;
    std::string quoted_;
};

TEST_F(SystemRunTest, RunProgramStartsInTheProgramsFolderWithOrWithoutWaiting) {
    const std::string program = SystemLiteral(program_);
    const struct {
        std::string call;
        bool waits;
        uint16_t show;
        std::string commandLine;
    } cases[] = {
        {"RunProgram(" + program + ")", false, platform::kSwShowNa, quoted_},
        {"RunProgram(" + program + ", \"noWait\", \"/i a.msi\")", false, platform::kSwShowNa,
         quoted_ + " /i a.msi"},
        {"RunProgram(" + program + ", \"other\", \"\", \"x\", \"y\")", false, platform::kSwShowNa,
         quoted_},
        // The exit code 3 is not looked at.
        {"RunProgram(" + program + ", \"WAIT\", \"/x b.msi\")", true, platform::kSwShowNa,
         quoted_ + " /x b.msi"},
    };
    for (const auto& c : cases) {
        const uint64_t start = platform::Clock::TickCount();
        EXPECT_EQ(Call(c.call), 0) << c.call;
        // The comparison works both ways: a waiting call must let at least 5000 ms pass, and one
        // that does not wait must return before that.
        EXPECT_EQ(platform::Clock::TickCount() - start >= 5000, c.waits) << c.call;
        const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
        ASSERT_FALSE(records.empty()) << c.call;
        // Records pile up over the cases with the newest last. Empty parameters must leave the
        // command line as the quoted program alone, with no space after it.
        EXPECT_EQ(records.back(),
                  (platform::ProcessRecord{program_, c.commandLine, platform::GetSystemDirectory(),
                                           c.show, 0x228, 0}))
            << c.call;
        EXPECT_TRUE(TakeLines().empty()) << c.call;
    }
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
}

TEST_F(SystemRunTest, RunProgramReportsFailuresAndShowsTheBoxOnlyWithSevenArguments) {
    const std::string line = quoted_ + " /i a.msi";
    platform::ProgramBehaviour refusing;
    // This replaces the behaviour from SetUp: the program exists but its start fails with 5, which
    // separates a refused start from a missing file.
    refusing.startError = 5;
    ASSERT_TRUE(platform::SetProgramBehaviour("msiexec.exe", refusing));
    const std::string refused =
        "Error code '5' was returned when running the program <" + line + ">.";
    // The path is reported in its full form: C:\Tools\..\none.exe appears in the log as
    // C:\none.exe, the same as the case that names it directly.
    const std::string missing = "Invalid Command Path 'C:\\none.exe'";
    const struct {
        std::string call;
        int result;
        std::string line;
        bool box;
    } cases[] = {
        {"RunProgram(" + SystemLiteral(program_) + ", \"wait\", \"/i a.msi\")", 5, refused, false},
        {"RunProgram(" + SystemLiteral(program_) +
             ", \"\", \"/i a.msi\", \"\", \"\", \"Setup\", "
             "\"Failed\")",
         5, refused, true},
        {"RunProgram(\"C:\\\\Tools\\\\..\\\\none.exe\")", 2, missing, false},
        {"RunProgram(\"C:\\\\none.exe\", \"wait\", \"\", \"\", \"\", \"Setup\", \"Failed\")", 2,
         missing, true},
        {"RunProgram(\"\")", 2, "Invalid Command Path ''", false},
    };
    for (const auto& c : cases) {
        // The recorded boxes are cleared for each case, so the count below belongs to this call
        // alone.
        platform::ResetMessageBoxesForTests();
        if (c.box) {
            // The answer has to be waiting before the call, because the box opens and closes
            // inside it.
            platform::QueueMessageBoxAnswer(platform::kIdOk);
        }
        EXPECT_EQ(Call(c.call), c.result) << c.call;
        EXPECT_EQ(TakeLines(), ScriptLines{Line("RunProgram", c.line)}) << c.call;
        const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
        // A fatal check, since boxes[0] is read next and must exist.
        ASSERT_EQ(boxes.size(), c.box ? 1u : 0u) << c.call;
        if (c.box) {
            EXPECT_EQ(boxes[0].text, "Failed");
            EXPECT_EQ(boxes[0].caption, "Setup");
            // Only the bits for the buttons and the icon are compared; other flags may be set
            // without failing the test.
            EXPECT_EQ(boxes[0].flags & (platform::kMbTypeMask | platform::kMbIconMask),
                      platform::kMbOk | platform::kMbIconHand);
        }
    }
    // Title and text come only as a pair, so six arguments are refused with 87. A missing file
    // would give 2, which shows that the count is judged before the program is looked for.
    EXPECT_EQ(Call("RunProgram(\"a\", \"b\", \"c\", \"d\", \"e\", \"f\")"), 87);
    EXPECT_TRUE(platform::GetProcessRecords().empty());
}

TEST_F(SystemRunTest, RunProgramThroughTheShellLogsItsAnswerAndOffersOpenAs) {
    // Seven arguments, so a positive error would open a box. The parameters appear in the logged
    // command line but not in the expected shell calls, which carry empty ones.
    const std::string call = "RunProgram(" + SystemLiteral(program_) +
                             ", \"Shell\", \"/i a.msi\", \"\", \"\", \"Setup\", \"Failed\")";
    const std::string logged =
        "RunProgramShell: Real Error code '%d' was returned by <" + quoted_ + " /i a.msi>";
    const platform::ShellExecuteCall open{false,    0,  0,  "open",
                                          program_, "", "", platform::kSwShowNormal};
    const platform::ShellExecuteCall openAs{
        true, platform::kSeeMaskNoAsync, 0, "openas", platform::GetShortPathName(program_), "",
        "",   platform::kSwShowNormal};
    // 42 is above the limit of 32 and counts as success. Only the answer for a missing association
    // leads to the second call, "openas" with the short path; 2 fails without it.
    const struct {
        int answer;
        int result;
        std::vector<platform::ShellExecuteCall> calls;
    } cases[] = {
        {42, 0, {open}},
        {platform::kSeErrNoAssoc, -1, {open, openAs}},
        {2, -1, {open}},
    };
    for (const auto& c : cases) {
        platform::ResetShellExecuteForTests();
        // The same answer is given to both calls, so the "openas" attempt fails too and the result
        // stays -1.
        platform::SetShellExecuteAnswer(c.answer);
        EXPECT_EQ(Call(call), c.result) << c.answer;
        std::string line = logged;
        line.replace(line.find("%d"), 2, std::to_string(c.answer));
        ScriptLines expected{Line("RunProgram", line)};
        // A failure logs two lines: first the shell's own answer, such as '2', then the launcher's
        // line with '-1', the value the script gets.
        if (c.result != 0) {
            expected.push_back(Line("RunProgram",
                                    "Error code '-1' was returned when running the "
                                    "program <" +
                                        quoted_ + " /i a.msi>."));
        }
        EXPECT_EQ(TakeLines(), expected) << c.answer;
        EXPECT_EQ(platform::ShellExecuteCalls(), c.calls) << c.answer;
    }
    // -1 is no error to show.
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
    EXPECT_TRUE(platform::GetProcessRecords().empty());
}

TEST_F(SystemRunTest, RunProgramRefusesBatchFileParametersTheInterpreterWouldRun) {
    // The files must exist, because a missing one would give 2 and never reach the check of the
    // parameters.
    ASSERT_TRUE(WriteFile("C:\\Tools\\clean.bat", "@echo off\r\n"));
    ASSERT_TRUE(WriteFile("C:\\Tools\\clean.cmd", "@echo off\r\n"));
    for (const char* file : {"C:\\Tools\\clean.bat", "C:\\Tools\\clean.cmd"}) {
        // Each text holds something the command interpreter acts on: a command separator, a
        // variable reference, a line break and a redirection.
        for (const char* parameters : {"a & del x", "%PATH%", "a\nb", "x > C:\\boot.ini"}) {
            const std::string call = "RunProgram(" + SystemLiteral(file) + ", \"wait\", " +
                                     SystemLiteral(parameters) + ")";
            EXPECT_EQ(Call(call), 87) << call;
            // The whole log is compared, so the refusal must be its only line. It names the file
            // but leaves out the refused parameters.
            EXPECT_EQ(
                TakeLog(),
                std::vector<std::string>{std::string("RunProgram: parameters refused for a batch "
                                                     "file: ") +
                                         file})
                << call;
        }
    }
    EXPECT_TRUE(platform::GetProcessRecords().empty());
    // Plain parameters pass, and other programs get theirs as written.
    EXPECT_EQ(Call("RunProgram(\"C:\\\\Tools\\\\clean.bat\", \"noWait\", \"/q\")"), 0);
    // The same "&" that is refused for a batch file passes here, because no command interpreter
    // reads this program's command line.
    EXPECT_EQ(Call("RunProgram(" + SystemLiteral(program_) + ", \"noWait\", \"a & b\")"), 0);
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    // Exactly two: the refused calls left no record, so records[1] is the start of the second
    // program.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].commandLine, quoted_ + " a & b");
}

// ---- ReadEnv ----

TEST_F(SystemFunctionsTest, ReadEnvExpandsTheSetVariablesAndLeavesTheOthers) {
    std::string temp = platform::GetTempPath();
    // GetTempPath ends in a backslash and the value of %TEMP% is expected without one, so it is
    // cut off before the two are compared.
    if (!temp.empty() && temp.back() == '\\') {
        temp.pop_back();
    }
    EXPECT_EQ(Call("ReadEnv(\"%TEMP%\\\\x;%NOPE%\", ref v)"), 0);
    EXPECT_EQ(Text("v"), temp + "\\x;%NOPE%");
    // An empty text is a success, and it must overwrite what the call before left in "v".
    EXPECT_EQ(Call("ReadEnv(\"\", ref v)"), 0);
    EXPECT_EQ(Text("v"), "");
    EXPECT_TRUE(TakeLines().empty());
}

TEST_F(SystemFunctionsTest, ReadEnvHandsBackTheTextWhenTheExpansionIsTooLong) {
    // One %BIG% fits with its 20000 characters, two make 40000 and exceed the limit of 32767. The
    // failure therefore comes from the expanded length and not from the short text in the script.
    const std::string big(20000, 'b');
    ASSERT_TRUE(platform::SetEnvironmentVariable("BIG", big.c_str()));
    EXPECT_EQ(Call("ReadEnv(\"%BIG%%BIG%\", ref v)"), 1);
    EXPECT_EQ(Text("v"), "%BIG%%BIG%");
    EXPECT_EQ(TakeLines(), ScriptLines{Line("ReadEnv",
                                            "ReadEnv: a(some)environment-variable string(s) for "
                                            "%BIG%%BIG% couldn't be retrieved")});
    // 32766 characters and the NUL fill the buffer; one more does not fit.
    const std::string rest(32766 - big.size(), 'r');
    EXPECT_EQ(Call("ReadEnv(\"%BIG%" + rest + "\", ref v)"), 0);
    EXPECT_EQ(Text("v").size(), 32766u);
    EXPECT_EQ(Call("ReadEnv(\"%BIG%" + rest + "r\", ref v)"), 1);
}

// ---- Bad names ----

TEST_F(SystemFunctionsTest, BadNamesGiveAnAnswerAndOneLineAndChangeNothing) {
    // A running service is there so that a badly named call that touched services would show in
    // its state at the end.
    ASSERT_TRUE(platform::SetServiceState("Spooler", platform::kServiceRunning));
    // The names are too long, empty, outside ASCII with format characters, and holding a
    // backslash. The third literal is split because "b" and "e" are hex digits and would otherwise
    // be read as part of the escape \x9C.
    const std::vector<std::string> names = {std::string(10000, 'n'), "",
                                            "\xC3\x9C"
                                            "berwachung %s %n",
                                            "a\\b"};
    // The "%" marks where the name goes, as a complete script literal with its quotes.
    const std::vector<std::string> calls = {
        "IsProcessActive(%)",        "IsProcessActive(%, %)",     "IsServiceRunning(%)",
        "CheckMutex(%, \"exists\")", "CheckMutex(%, \"locked\")", "CheckMutex(%, \"unlocked\")",
    };
    for (const std::string& name : names) {
        for (std::string call : calls) {
            // The search goes on behind the inserted literal. The third name holds "%" itself, so
            // starting again at the same place would replace inside the name and never come to an
            // end.
            for (size_t at = call.find('%'); at != std::string::npos; at = call.find('%', at)) {
                const std::string literal = SystemLiteral(name);
                call.replace(at, 1, literal);
                at += literal.size();
            }
            const int result = Call(call);
            // Cut short for the failure messages, as a call may hold a name of 10000 characters
            // once or twice.
            const std::string shown = call.substr(0, 40);
            // Both answers are allowed because the third name is a usable mutex name: asking
            // whether it is "unlocked" gives 0, while the other names give 1.
            EXPECT_TRUE(result == 0 || result == 1) << shown << " gave " << result;
            EXPECT_LE(TakeLog().size(), 1u) << shown;
        }
    }
    EXPECT_TRUE(platform::GetProcessRecords().empty());
    EXPECT_EQ(servicetest::ServiceState("Spooler"), platform::kServiceRunning);
    // Of the four names only this one can belong to a mutex, so it is the one that a call could
    // have left open.
    EXPECT_EQ(platform::OpenMutex(platform::kMutexAllAccess, false,
                                  "Global\\\xC3\x9C"
                                  "berwachung %s %n"),
              platform::kNullKernelHandle);
}

}  // namespace
}  // namespace functiontest
