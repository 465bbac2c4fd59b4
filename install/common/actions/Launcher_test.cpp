/*
 * Launches scripts and programs through the platform layer and checks the start error, the exit
 * code, the current directory and the recorded command lines. The fixture starts each test in a
 * folder of its own and installs a script that writes its arguments and its working directory to
 * args.txt. Slow gives a program a run time on the platform clock, which lets the waiting tests
 * compare exact tick counts. The quoting and parameter rules are checked from tables, without
 * starting anything.
 */
#include "actions/Launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/SystemPath.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/Process.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/HostScripts.h"

namespace {

// A launcher that counts its wait ticks.
class CountingLauncher : public Launcher {
  public:
    void OnWaitTick() override { ++ticks; }
    int ticks = 0;
};

class LauncherTest : public actiontest::ActionTest {
  protected:
    // The current directory is C:\Start, which is neither the script's folder nor the output
    // folder. A test can therefore tell where a program ran and whether the caller's directory
    // came back.
    void SetUp() override {
        ActionTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Start"));
        ASSERT_TRUE(MakeDirs("C:\\Out"));
        ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Start"));
        ASSERT_TRUE(WriteFile("C:\\Tools\\args.sh", platform::testsupport::kArgsScript));
    }

    static void Slow(std::string_view program, uint32_t durationMs) {
        platform::ProgramBehaviour behaviour;
        behaviour.durationMs = durationMs;
        ASSERT_TRUE(platform::SetProgramBehaviour(program, behaviour));
    }

    static std::string System32() { return platform::GetSystemDirectory(); }
};

TEST_F(LauncherTest, ResultsOfTheLaunchTable) {
    struct Case {
        const char* commandLine;
        uint32_t error;
        uint32_t exitCode;
    } const cases[] = {
        {"", platform::kErrorInvalidParameter, 0},
        {"   ", platform::kErrorFileNotFound, 0},
        {"C:\\Tools\\missing.exe /q", platform::kErrorFileNotFound, 0},
        {"\"C:\\Tools\\args.sh\" one \"two words\"", 0, 3},
        {"C:\\Tools\\args.sh", 0, 3},
    };
    for (const Case& c : cases) {
        // The filler values show that LaunchProgram writes both results on every path, including
        // its early returns. The line of blanks differs from the empty one: it passes the first
        // check but yields no program token, hence error 2 and not 87.
        uint32_t error = 0xdeadbeef;
        uint32_t exitCode = 0xdeadbeef;
        Launcher launcher;
        launcher.LaunchProgram(c.commandLine, true, true, true, platform::kNullTokenHandle, 8,
                               Launcher::kActionCreationFlags, error, exitCode, false);
        EXPECT_EQ(error, c.error) << c.commandLine;
        EXPECT_EQ(exitCode, c.exitCode) << c.commandLine;
        EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\Start") << c.commandLine;
    }
}

TEST_F(LauncherTest, AHostScriptRunsInItsFolderAndTheCurrentDirectoryComesBack) {
    uint32_t exitCode = 0;
    EXPECT_EQ(Launcher::SpawnAndWait("\"C:\\Tools\\args.sh\" one \"two words\"", true, exitCode,
                                     true, platform::kNullTokenHandle, 8, 0x228, false),
              0u);
    EXPECT_EQ(exitCode, 3u);
    // The script puts a bar after each argument and then its directory, so "two words" shows up as
    // a single argument. The file lands in C:\Tools because that was the current directory during
    // the run.
    EXPECT_EQ(ReadFile("C:\\Tools\\args.txt"),
              "one|two words|" + HostPath("C:\\Tools").string() + "\n");
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\Start");
    // Without the program folder it runs in the caller's current directory.
    EXPECT_EQ(Launcher::SpawnAndWait("C:\\Tools\\args.sh x", false, exitCode, false,
                                     platform::kNullTokenHandle, 8, 0x228, false),
              0u);
    // The same script now writes into C:\Start, the caller's directory, since no folder change was
    // asked for.
    EXPECT_EQ(ReadFile("C:\\Start\\args.txt"), "x|" + HostPath("C:\\Start").string() + "\n");
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].commandLine, "\"C:\\Tools\\args.sh\" one \"two words\"");
    EXPECT_EQ(records[0].showWindow, 8u);
    EXPECT_EQ(records[0].creationFlags, 0x228u);
    // The program was given without quotes but is recorded with them, while the argument after it
    // is unchanged.
    EXPECT_EQ(records[1].commandLine, "\"C:\\Tools\\args.sh\" x");
}

// Two different errors meet here. Entering the folder fails with 2, which is only logged; the
// start itself then fails with path not found, and that is the code returned.
TEST_F(LauncherTest, AFolderThatCannotBeEnteredIsLoggedAndTheStartIsTriedAnyway) {
    uint32_t exitCode = 0;
    EXPECT_EQ(Launcher::SpawnAndWait("C:\\Nowhere\\x.exe", true, exitCode, true,
                                     platform::kNullTokenHandle, 8, 0x228, false),
              platform::kErrorPathNotFound);
    EXPECT_TRUE(Logged("Launch:LaunchProgram: could not change dirs to C:\\Nowhere"));
    EXPECT_TRUE(Logged("\tError code 2"));
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\Start");
}

TEST_F(LauncherTest, SpawnDoesNotWait) {
    Slow("msiexec.exe", 10000);
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_EQ(Launcher::Spawn("msiexec.exe /i x.msi", true, platform::kNullTokenHandle, 0, 0x228),
              0u);
    // The program would run for 10000 ms, but the clock has not moved, so Spawn returned without
    // waiting. The waiting launch below moves it by exactly that amount.
    EXPECT_EQ(platform::Clock::TickCount(), start);
    uint32_t exitCode = 0xdeadbeef;
    EXPECT_EQ(Launcher::SpawnAndWait("msiexec.exe /i x.msi", false, exitCode, true,
                                     platform::kNullTokenHandle, 0, 0x228, false),
              0u);
    EXPECT_EQ(platform::Clock::TickCount(), start + 10000);
    EXPECT_EQ(exitCode, 0u);
    // Show-window 0 starts the program with SW_SHOWNA.
    EXPECT_EQ(platform::GetProcessRecords().at(0).showWindow, 8u);
}

TEST_F(LauncherTest, ABatchFileRunsThroughTheInterpreterAndAnAmpersandIsText) {
    // The batch file writes its first parameter to first.txt and ends with code 5, so the test
    // sees both what the interpreter passed on and whether the exit code comes through.
    ASSERT_TRUE(WriteFile("C:\\Tools\\setup.BAT",
                          "@echo off\r\necho %1>C:\\Out\\first.txt\r\nexit /b 5\r\n"));
    Slow("cmd.exe", 3000);
    uint32_t exitCode = 0;
    const uint64_t start = platform::Clock::TickCount();
    // The caller asks not to wait: the interpreter is started like any other program.
    EXPECT_EQ(Launcher::Spawn("\"C:\\Tools\\setup.BAT\" a&echo x>C:\\Out\\second.txt", true,
                              platform::kNullTokenHandle, 0, 0x228),
              0u);
    EXPECT_EQ(platform::Clock::TickCount(), start);
    // The interpreter leaves the added quotes on %1, so they appear in the output as well.
    EXPECT_EQ(ReadFile("C:\\Out\\first.txt"), "\"a&echo\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Out\\second.txt")));
    // One argument arrives quoted and must stay as it is, while s^t has to gain quotes. Both forms
    // are checked in the second record below.
    EXPECT_EQ(Launcher::SpawnAndWait("C:\\Tools\\setup.BAT \"q|r\" s^t", true, exitCode, true,
                                     platform::kNullTokenHandle, 8, 0x228, false),
              0u);
    EXPECT_EQ(exitCode, 5u);
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    const std::string cmd = System32() + "\\cmd.exe";
    EXPECT_EQ(records[0].program, cmd);
    EXPECT_EQ(records[0].commandLine, "\"" + cmd +
                                          "\" /C \"\"C:\\Tools\\setup.BAT\" \"a&echo\" "
                                          "\"x>C:\\Out\\second.txt\"\"");
    EXPECT_EQ(records[1].commandLine,
              "\"" + cmd + "\" /C \"\"C:\\Tools\\setup.BAT\" \"q|r\" \"s^t\"\"");
    // A name that only contains ".bat" is no batch file.
    ASSERT_TRUE(WriteFile("C:\\Tools\\setup.bat.exe", "MZ"));
    // The error for a bad program format shows that the file was started directly; through the
    // interpreter the start would have succeeded.
    EXPECT_EQ(Launcher::SpawnAndWait("C:\\Tools\\setup.bat.exe", true, exitCode, true,
                                     platform::kNullTokenHandle, 8, 0x228, false),
              platform::kErrorBadExeFormat);
}

TEST(LauncherQuoteTest, ArgumentsWithInterpreterCharactersAreQuoted) {
    struct Case {
        const char* arguments;
        const char* quoted;
    } const cases[] = {
        {"", ""},
        {"/q /s", "/q /s"},
        {"a&b", "\"a&b\""},
        {"x  y|z", "x  \"y|z\""},
        {"\"already & quoted\"", "\"already & quoted\""},
        {"a\"b\"&c", "a\"b\"^&c"},
        {"^ < >", "\"^\" \"<\" \">\""},
    };
    // Quoting works per argument: in "x  y|z" only the second one is wrapped and the two blanks
    // stay, and "^ < >" becomes three quoted arguments. The row with a"b"&c is the one that takes
    // the caret, because it already holds quotes.
    for (const Case& c : cases) {
        EXPECT_EQ(Launcher::QuoteForInterpreter(c.arguments), c.quoted) << c.arguments;
    }
}

// Unlike QuoteForInterpreter, this check ignores quotes, so "a|b" in quotes is refused as well.
// Only the last four characters of the program count, which is why clean.bat.txt may take a&b.
TEST_F(LauncherTest, ABatchFileTakesNoParametersThatTheInterpreterWouldRun) {
    struct Case {
        const char* program;
        const char* parameters;
        bool accepted;
    } const cases[] = {
        {"C:\\Tools\\setup.exe", "a & b | c > d %PATH%", true},
        {"C:\\Tools\\clean.bat", "/q /s \"C:\\Program Files\\x\"", true},
        {"C:\\Tools\\clean.bat", "", true},
        {"C:\\Tools\\clean.BAT", "a & del x", false},
        {"C:\\Tools\\clean.cmd", "\"a|b\"", false},
        {"clean.Cmd", "<in", false},
        {"C:\\Tools\\clean.bat", "x>y", false},
        {"C:\\Tools\\clean.bat", "^", false},
        {"C:\\Tools\\clean.bat", "%TEMP%", false},
        {"C:\\Tools\\clean.bat", "a\nb", false},
        {"C:\\Tools\\clean.bat", "a\rb", false},
        {"C:\\Tools\\clean.bat.txt", "a&b", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Launcher::AcceptsParameters(c.program, c.parameters), c.accepted)
            << c.program << c.parameters;
        // The log is emptied in each round. The last row depends on it: it expects no lines
        // although the row before it was refused.
        const std::vector<std::string> log = TakeLog();
        if (c.accepted) {
            EXPECT_TRUE(log.empty()) << c.program;
        } else {
            EXPECT_EQ(log, std::vector<std::string>{
                               std::string("RunProgram: parameters refused for a batch file: ") +
                               c.program});
        }
    }
}

TEST_F(LauncherTest, PumpingTicksOncePerSecondAndPaintOnlyDropsOtherMessages) {
    std::vector<uint32_t> dispatched;
    const platform::WindowHandle window =
        platform::CreateMessageWindow([&](const platform::Message& message) {
            dispatched.push_back(message.message);
            return 0;
        });
    // Both messages are queued before the launch, so the first pumping pass finds them together
    // and has to tell them apart.
    ASSERT_TRUE(platform::PostMessage(window, platform::kWmUser, 0, 0));
    ASSERT_TRUE(platform::PostMessage(window, platform::kWmPaint, 0, 0));
    Slow("msiexec.exe", 2500);
    CountingLauncher launcher;
    uint32_t error = 0;
    uint32_t exitCode = 0;
    launcher.LaunchProgram("msiexec.exe", true, true, true, platform::kNullTokenHandle, 8, 0x228,
                           error, exitCode, true);
    EXPECT_EQ(error, 0u);
    // The waits time out at 1000 and 2000 ms and the third sees the program end at 2500, which
    // makes two ticks.
    EXPECT_EQ(launcher.ticks, 2);
    EXPECT_EQ(dispatched, std::vector<uint32_t>{platform::kWmPaint});
    platform::Message message;
    // The queue is empty, so the user message was taken off and dropped, not left for a later
    // loop.
    EXPECT_FALSE(platform::PeekMessage(&message, platform::kNullWindow, 0, 0, platform::kPmRemove));

    // A program that ends within the first second is never ticked.
    Slow("msiexec.exe", 999);
    CountingLauncher quick;
    quick.LaunchProgram("msiexec.exe", true, true, true, platform::kNullTokenHandle, 8, 0x228,
                        error, exitCode, false);
    EXPECT_EQ(quick.ticks, 0);
}

}  // namespace
