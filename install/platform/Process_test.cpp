#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Advapi.h"
#include "platform/Clock.h"
#include "platform/CommandInterpreter.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Safer.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/HostScripts.h"
#include "platform/testsupport/MachineTest.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace platform {
namespace {

// Keeps the helpers static, so they hold no state between calls; what one start leaves behind,
// such as records and configuration, lives in the machine folder and is seen by later calls in the
// same test.
class ProcessTest : public MachineTest {
  protected:
    // Writes bytes to a Windows path, creating its folders.
    static bool WriteBytes(std::string_view windowsPath, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path host = HostPath(windowsPath);
        // The bytes go straight to the host file, so the parent folders have to exist first.
        std::filesystem::create_directories(host.parent_path());
        return testsupport::WriteHostFile(host.string(), bytes);
    }

    // Starts and waits for the end; the exit code, or the start error with 1000 added.
    static uint32_t RunAndWait(std::string_view commandLine, std::string_view directory = "",
                               std::string_view application = "") {
        StartupInfo startup;
        ProcessInformation info;
        // With no application name the program is the first token of the command line, so quoting
        // in the tests decides which file runs.
        if (!CreateProcess(application, commandLine, 0, directory, startup, &info)) {
            // Error 5 comes back as 1005, which keeps it apart from an exit code of 5. Read the
            // last error here, before another call can replace it.
            return 1000 + GetLastError();
        }
        EXPECT_EQ(WaitForProcess(info.process, kInfinite), kWaitObject0);
        // The start value is one that no test expects, so an exit code that was never filled in
        // shows up as a mismatch.
        uint32_t exitCode = 0xdeadbeef;
        EXPECT_TRUE(GetExitCodeProcess(info.process, &exitCode));
        // The thread handle is separate from the process handle and needs its own close, even
        // though nothing here waits on it.
        EXPECT_TRUE(CloseProcessHandle(info.thread));
        EXPECT_TRUE(CloseProcessHandle(info.process));
        return exitCode;
    }
};

TEST_F(ProcessTest, HostScriptRunsWithItsArgumentsFolderAndExitCode) {
    ASSERT_TRUE(WriteFile("C:\\Tools\\args.sh", testsupport::kArgsScript));
    ASSERT_TRUE(MakeDirs("C:\\Work Dir"));
    // The command line reads "C:\Tools\args.sh" one "two words" a\"b. The single backslash before
    // the quote is the 2n+1 case with n = 0, so the last argument is a"b with no backslash. The 3
    // is the script's own exit status.
    EXPECT_EQ(RunAndWait("\"C:\\Tools\\args.sh\" one \"two words\" a\\\"b", "C:\\Work Dir"), 3u);
    // The script writes to a relative name, so finding the file in C:\Work Dir already shows the
    // current directory took effect; the last field repeats it as the host path.
    EXPECT_EQ(ReadFile("C:\\Work Dir\\args.txt"),
              "one|two words|a\"b|" + HostPath("C:\\Work Dir").string() + "\n");
    const std::vector<ProcessRecord> records = GetProcessRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, "C:\\Tools\\args.sh");
    EXPECT_EQ(records[0].currentDirectory, "C:\\Work Dir");
}

TEST_F(ProcessTest, AStartedProgramDoesNotTakeOverTheCallersProgramPath) {
    // The shell form with a plain "-" prints "unset" only when the variable is absent. A variable
    // passed on as an empty string would print an empty line and fail the test.
    ASSERT_TRUE(WriteFile("C:\\Tools\\program.sh",
                          "#!/bin/sh\necho \"${VANTREL_PROGRAM-unset}\" > program.txt\n"));
    ASSERT_TRUE(MakeDirs("C:\\Work"));
    ASSERT_EQ(::setenv("VANTREL_PROGRAM", "C:\\Package\\Uninstall.exe", 1), 0);
    // A non-fatal check, so that the variable is removed from the test process even when the run
    // fails and does not reach later tests.
    EXPECT_EQ(RunAndWait("C:\\Tools\\program.sh", "C:\\Work"), 0u);
    ::unsetenv("VANTREL_PROGRAM");
    EXPECT_EQ(ReadFile("C:\\Work\\program.txt"), "unset\n");
}

TEST_F(ProcessTest, StartFailuresGiveTheWindowsCodes) {
    // The file exists and is a Windows image, so the expected 193 comes from its format and not
    // from a failed lookup.
    ASSERT_TRUE(WriteBytes("C:\\Tools\\setup.exe",
                           testsupport::BuildPeImage(testsupport::PeResources::kNone)));
    ASSERT_TRUE(WriteFile("C:\\Tools\\readme.txt", "text"));
    // The two missing.exe rows differ only in the folder: C:\Tools exists, giving 2, while
    // C:\NoFolder does not, giving 3.
    struct Case {
        const char* commandLine;
        uint32_t error;
    } const cases[] = {
        {"C:\\Tools\\setup.exe /q", kErrorBadExeFormat},  // a Windows program
        {"C:\\Tools\\readme.txt", kErrorBadExeFormat},
        {"C:\\Tools\\missing.exe", kErrorFileNotFound},
        {"C:\\NoFolder\\missing.exe", kErrorPathNotFound},
        {"C:\\Tools", kErrorAccessDenied},
        {"nosuchprogram", kErrorFileNotFound},
        // Unquoted with a blank: the program is "C:\Program", never searched further.
        {"C:\\Program Files\\x.exe", kErrorFileNotFound},
    };
    for (const Case& c : cases) {
        // Clears the code left by the previous row; a failure that set no error would then return
        // 1000 and match no row.
        SetLastError(0);
        EXPECT_EQ(RunAndWait(c.commandLine), 1000 + c.error) << c.commandLine;
    }
    EXPECT_TRUE(GetProcessRecords().empty());
}

TEST_F(ProcessTest, StandInsLiveInTheSystemFolderAndAnswerAsConfigured) {
    const std::string msiexec = GetSystemDirectory() + "\\msiexec.exe";
    ASSERT_TRUE(std::filesystem::exists(HostPath(msiexec)));
    // The bare name has no folder and no extension, so it is found by adding ".exe" and looking in
    // the system folder. The record below shows the full path as the program but the command line
    // unchanged.
    EXPECT_EQ(RunAndWait("msiexec /i \"C:\\pkg.msi\" /q"), 0u);
    ProgramBehaviour reboot;
    reboot.hasExitCode = true;
    reboot.exitCode = 3010;
    ASSERT_TRUE(SetProgramBehaviour("MSIEXEC.EXE", reboot));
    EXPECT_EQ(RunAndWait("\"" + msiexec + "\" /x \"C:\\pkg.msi\""), 3010u);
    const std::vector<ProcessRecord> records = GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].program, msiexec);
    EXPECT_EQ(records[0].commandLine, "msiexec /i \"C:\\pkg.msi\" /q");
    EXPECT_EQ(records[1].commandLine, "\"" + msiexec + "\" /x \"C:\\pkg.msi\"");

    ProgramBehaviour refused;
    refused.startError = kErrorAccessDenied;
    ASSERT_TRUE(SetProgramBehaviour("rundll32.exe", refused));
    EXPECT_EQ(RunAndWait("rundll32.exe x.dll,Entry"), 1000 + kErrorAccessDenied);
}

TEST_F(ProcessTest, AProgramLastsItsConfiguredTimeOnTheClock) {
    ProgramBehaviour slow;
    slow.durationMs = 10000;
    ASSERT_TRUE(SetProgramBehaviour("msiexec.exe", slow));
    StartupInfo startup;
    ProcessInformation info;
    ASSERT_TRUE(CreateProcess("", "msiexec /q", 0, "", startup, &info));
    // The exact difference checked below holds only while nothing but the waits moves the clock.
    const uint64_t start = Clock::TickCount();
    uint32_t exitCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.process, &exitCode));
    EXPECT_EQ(exitCode, kStillActive);
    int timeouts = 0;
    // Each wait that times out advances the clock by 1000. After nine of them it stands at 9000;
    // the tenth reaches 10000, where the process ends and the wait returns kWaitObject0, so it is
    // not counted.
    while (WaitForProcess(info.process, 1000) == kWaitTimeout) {
        ++timeouts;
    }
    EXPECT_EQ(timeouts, 9);
    EXPECT_EQ(Clock::TickCount() - start, 10000u);
    EXPECT_TRUE(GetExitCodeProcess(info.process, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    CloseProcessHandle(info.thread);
    CloseProcessHandle(info.process);
    // Windows: a closed handle is no handle any more.
    EXPECT_EQ(WaitForProcess(info.process, 0), kWaitFailed);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(ProcessTest, TheLimitedTokenIsRecordedOnTheProcess) {
    SaferLevelHandle level = 0;
    ASSERT_TRUE(SaferCreateLevel(kSaferScopeIdUser, kSaferLevelIdNormalUser, 0, &level, nullptr));
    TokenHandle token = kNullTokenHandle;
    ASSERT_TRUE(SaferComputeTokenFromLevel(level, kNullTokenHandle, &token, 0, nullptr));
    // The token stays usable after the level it was computed from is closed.
    ASSERT_TRUE(SaferCloseLevel(level));
    StartupInfo startup;
    // Without this flag the show-window code is ignored and recorded as 0.
    startup.flags = kStartfUseShowWindow;
    startup.showWindow = kSwShowNa;
    ProcessInformation info;
    // 0x228 is kCreateNewProcessGroup (0x200), kNormalPriorityClass (0x20) and kDetachedProcess
    // (0x8) together.
    ASSERT_TRUE(CreateProcessAsUser(token, "", "msiexec /q", 0x228, "", startup, &info));
    CloseProcessHandle(info.thread);
    CloseProcessHandle(info.process);
    ASSERT_TRUE(CloseTokenHandle(token));
    EXPECT_EQ(OpenTokenCount(), 0u);
    // Windows: a token that is not open cannot start a program.
    EXPECT_FALSE(CreateProcessAsUser(token, "", "msiexec /q", 0, "", startup, &info));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    const std::vector<ProcessRecord> records = GetProcessRecords();
    // One record only: the second start is refused for its closed token before anything is
    // written.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].tokenLevel, kSaferLevelIdNormalUser);
    EXPECT_EQ(records[0].showWindow, kSwShowNa);
    EXPECT_EQ(records[0].creationFlags, 0x228u);
    // The functions are reached through the ADVAPI32 lookup.
    AdvapiLibrary advapi;
    EXPECT_NE(advapi.GetProc("SaferComputeTokenFromLevel"), nullptr);
}

TEST_F(ProcessTest, AStartThatCannotBeRecordedFails) {
    // This start succeeds and leaves one record, the count that must still hold after the failed
    // start.
    ASSERT_EQ(RunAndWait("msiexec /q"), 0u);
    const std::string records = WinPath(Root() / "processes" / "started.txt");
    InjectFileError(records, FileAccess::kWrite, kErrorDiskFull);
    // The record is written before the program runs, so a full disk (112) stops the start itself
    // and the result is 1112.
    EXPECT_EQ(RunAndWait("msiexec /i x.msi"), 1000 + kErrorDiskFull);
    EXPECT_EQ(GetProcessRecords().size(), 1u);
    InjectFileError(WinPath(Root() / "processes" / "behaviour.ini"), FileAccess::kWrite,
                    kErrorDiskFull);
    // The values are a start error of 1, no run time and no exit code. Since the write fails,
    // reading the configuration back must give the default, not these values.
    EXPECT_FALSE(SetProgramBehaviour("msiexec.exe", ProgramBehaviour{1, 0, false, 0}));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    EXPECT_EQ(GetProgramBehaviour("msiexec.exe"), ProgramBehaviour());
}

// An empty line gives no arguments at all, trailing blanks add no empty argument, and an unclosed
// quote runs to the end of the line. The backslash rules differ for the program: in the last row
// its backslash stays and the quote still closes it.
TEST(CommandLineToArgvTest, FollowsTheRulesOfTheWindowsRuntime) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } const cases[] = {
        {"", {}},
        {"prog", {"prog"}},
        {"\"C:\\Program Files\\x.exe\" a b", {"C:\\Program Files\\x.exe", "a", "b"}},
        {"C:\\dir\\x.exe \"two words\"", {"C:\\dir\\x.exe", "two words"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},     // 3 backslashes and a quote: \ and "
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2 backslashes before a quote: one, quote acts
        {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},   // backslashes without a quote are literal
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p  \t x  ", {"p", "x"}},
        {"p \"unclosed arg", {"p", "unclosed arg"}},
        {"\"C:\\x\\\" y", {"C:\\x\\", "y"}},  // the program keeps its backslash
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandLineToArgv(c.line), c.args) << c.line;
    }
}

// ---- The command interpreter's stand-in ----

class CommandInterpreterTest : public ProcessTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the folder and batch file below are created
        // on the machine it prepares.
        ProcessTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Out"));
        // A batch file that writes its first argument to first.txt.
        ASSERT_TRUE(WriteFile("C:\\Tools\\first.bat",
                              "@echo off\r\necho %1>C:\\Out\\first.txt\r\nexit /b 4\r\n"));
    }
    // The text is appended after /C untouched, so a test that needs the outer pair of quotes that
    // the interpreter strips must supply it.
    static uint32_t Cmd(const std::string& text) {
        return RunAndWait("\"" + GetSystemDirectory() + "\\cmd.exe\" /C " + text);
    }
};

TEST_F(CommandInterpreterTest, QuotedOperatorsAreTextAndUnquotedOnesRunCommands) {
    // Windows: "&" inside double quotes is part of the argument.
    EXPECT_EQ(Cmd("\"\"C:\\Tools\\first.bat\" \"a&echo x>C:\\Out\\second.txt\"\""), 4u);
    // %1 keeps the quotes of the argument, so they are part of the echoed text; the ">" inside
    // them is text too and redirects nothing.
    EXPECT_EQ(ReadFile("C:\\Out\\first.txt"), "\"a&echo x>C:\\Out\\second.txt\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Out\\second.txt")));
    // "^" escapes an operator outside quotes.
    EXPECT_EQ(Cmd("echo a^&b>C:\\Out\\caret.txt"), 0u);
    EXPECT_EQ(ReadFile("C:\\Out\\caret.txt"), "a&b\r\n");
    // Unquoted, "&" runs a second command; "&&" and "||" depend on the first one's result.
    EXPECT_EQ(Cmd("echo one>C:\\Out\\a.txt&echo two>C:\\Out\\b.txt"), 0u);
    EXPECT_EQ(ReadFile("C:\\Out\\b.txt"), "two\r\n");
    // Deleting a file that is not there counts as a failure here, so the "&&" command is skipped
    // and the "||" command runs. The final 0 is the result of that last echo.
    EXPECT_EQ(Cmd("del C:\\Out\\none.txt && echo no>C:\\Out\\and.txt || echo yes>C:\\Out\\or.txt"),
              0u);
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Out\\and.txt")));
    EXPECT_EQ(ReadFile("C:\\Out\\or.txt"), "yes\r\n");
    // The interpreter itself starts normally; 9009 is its exit code for a command it cannot find,
    // not a start error.
    EXPECT_EQ(Cmd("nosuchcommand"), 9009u);
}

TEST_F(CommandInterpreterTest, ABatchRunsItsProgramsUnderTheSameToken) {
    // %~1 drops the quotes around the argument, which is why the recorded msiexec line has C:\a
    // b.msi unquoted. The md line needs to create the folder in between as well, and rd /s removes
    // both.
    ASSERT_TRUE(WriteFile("C:\\Tools\\install.bat",
                          "@echo off\r\nrem start the installer\r\nmsiexec /i %~1 /q\r\n"
                          "md C:\\Out\\Made\\Deep\r\nrd /s /q C:\\Out\\Made\r\n"));
    SaferLevelHandle level = 0;
    TokenHandle token = kNullTokenHandle;
    ASSERT_TRUE(SaferCreateLevel(kSaferScopeIdUser, kSaferLevelIdNormalUser, 0, &level, nullptr));
    ASSERT_TRUE(SaferComputeTokenFromLevel(level, kNullTokenHandle, &token, 0, nullptr));
    StartupInfo startup;
    ProcessInformation info;
    ASSERT_TRUE(CreateProcessAsUser(token, GetSystemDirectory() + "\\cmd.exe",
                                    "cmd.exe /C \"\"C:\\Tools\\install.bat\" \"C:\\a b.msi\"\"", 0,
                                    "", startup, &info));
    CloseProcessHandle(info.thread);
    CloseProcessHandle(info.process);
    SaferCloseLevel(level);
    CloseTokenHandle(token);
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Out\\Made")));
    const std::vector<ProcessRecord> records = GetProcessRecords();
    // The interpreter's start is recorded before it runs, so it is entry 0 and the msiexec it
    // starts is entry 1.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].commandLine, "msiexec /i C:\\a b.msi /q");
    EXPECT_EQ(records[1].tokenLevel, kSaferLevelIdNormalUser);
}

TEST_F(CommandInterpreterTest, ABatchThatStartsTheInterpreterOnItselfEnds) {
    ASSERT_TRUE(WriteFile("C:\\Tools\\loop.bat", "cmd.exe /C C:\\Tools\\loop.bat\r\n"));
    // Every start runs nested inside the one before, so only a limit on the depth lets this call
    // return.
    EXPECT_EQ(Cmd("C:\\Tools\\loop.bat"), 1u);
    // Eight interpreters run; the ninth start is recorded and ends at once.
    EXPECT_EQ(GetProcessRecords().size(), 9u);
}

// Each join is the operator that follows the command, empty for the last one. Argument tokens keep
// their double quotes, but a redirection target loses them. An empty line still yields one command
// without tokens, and a leading "@" or a trailing "^" is dropped.
TEST(ParseCommandTextTest, SplitsAtOperatorsOutsideQuotesAndTakesTheRedirections) {
    struct Case {
        const char* line;
        std::vector<std::vector<std::string>> tokens;
        std::vector<std::string> joins;
        std::vector<std::string> outputs;
    } const cases[] = {
        {"", {{}}, {""}, {""}},
        {"a & b", {{"a"}, {"b"}}, {"&", ""}, {"", ""}},
        {"a&&b||c|d", {{"a"}, {"b"}, {"c"}, {"d"}}, {"&&", "||", "|", ""}, {"", "", "", ""}},
        {"\"x & y\" z", {{"\"x & y\"", "z"}}, {""}, {""}},
        {"echo a^&b>>\"C:\\o u t.txt\"", {{"echo", "a&b"}}, {""}, {"C:\\o u t.txt"}},
        {"@copy a b > nul", {{"copy", "a", "b"}}, {""}, {"nul"}},
        {"unclosed \"quote & more", {{"unclosed", "\"quote & more"}}, {""}, {""}},
        {"trailing ^", {{"trailing"}}, {""}, {""}},
    };
    for (const Case& c : cases) {
        const std::vector<ParsedCommand> commands = ParseCommandText(c.line);
        // Stops here on a wrong count, since the loop uses the same index for the expected lists.
        ASSERT_EQ(commands.size(), c.tokens.size()) << c.line;
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].tokens, c.tokens[i]) << c.line;
            EXPECT_EQ(commands[i].join, c.joins[i]) << c.line;
            EXPECT_EQ(commands[i].output, c.outputs[i]) << c.line;
        }
    }
}

// ---- The expand program's stand-in ----

TEST_F(ProcessTest, ExpandTakesOneFileOutOfACabinet) {
    ASSERT_TRUE(
        WriteFile("C:\\Cabs\\driver.cab",
                  testsupport::BuildCabinet({{"unidrv.dll", "UNIDRV"}, {"PSCRIPT5.DLL", "PSCRIPT"}},
                                            testsupport::CabCompression::kMsZip)));
    ASSERT_TRUE(MakeDirs("C:\\Dest"));
    const std::string expand = "\"" + GetSystemDirectory() + "\\expand.exe\"";
    // The filter is lower case and the stored name upper case; they match, and the file is written
    // under the name stored in the cabinet.
    EXPECT_EQ(RunAndWait(expand + " \"C:\\Cabs\\driver.cab\" -F:pscript5.dll \"C:\\Dest\""), 0u);
    EXPECT_EQ(ReadFile("C:\\Dest\\PSCRIPT5.DLL"), "PSCRIPT");
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Dest\\unidrv.dll")));
    EXPECT_EQ(RunAndWait(expand + " \"C:\\Cabs\\driver.cab\" -F:missing.dll \"C:\\Dest\""), 1u);
    EXPECT_EQ(RunAndWait(expand + " \"C:\\Cabs\\none.cab\" -F:unidrv.dll \"C:\\Dest\""), 1u);
    // A cabinet cut short is refused, not half read.
    const std::string whole = ReadFile("C:\\Cabs\\driver.cab");
    // Dropping the last 4 bytes leaves the beginning of the cabinet intact, so the damage lies
    // only at its end.
    ASSERT_TRUE(WriteFile("C:\\Cabs\\cut.cab", whole.substr(0, whole.size() - 4)));
    EXPECT_EQ(RunAndWait(expand + " \"C:\\Cabs\\cut.cab\" -F:PSCRIPT5.DLL \"C:\\Cut\""), 1u);
}

TEST_F(ProcessTest, ExpandRefusesNamesThatLeaveTheFolder) {
    ASSERT_TRUE(
        WriteFile("C:\\Cabs\\evil.cab",
                  testsupport::BuildCabinet({{"..\\..\\evil.dll", "EVIL"}, {"good.dll", "GOOD"}},
                                            testsupport::CabCompression::kStored)));
    ASSERT_TRUE(MakeDirs("C:\\Dest\\Sub"));
    const std::string expand = "\"" + GetSystemDirectory() + "\\expand.exe\"";
    // The name is taken without its folders: evil.dll lands in the destination folder.
    EXPECT_EQ(RunAndWait(expand + " \"C:\\Cabs\\evil.cab\" -F:* \"C:\\Dest\\Sub\""), 0u);
    EXPECT_EQ(ReadFile("C:\\Dest\\Sub\\evil.dll"), "EVIL");
    // Two folders up from C:\Dest\Sub is C:\, so this is where the stored name would lead if its
    // folders were followed.
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\evil.dll")));
}

}  // namespace
}  // namespace platform
