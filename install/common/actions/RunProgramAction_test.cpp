/*
 * Checks how programs are started, waited for and reported, using simulated program behaviour and
 * a clock that the tests can compare exactly. The fixture sets a known current directory; each
 * test then builds an action, performs it and looks at the progress sink, the process records, the
 * log lines or the uninstall log. One test runs a real shell script, which swaps the uninstall log
 * file while the action waits.
 */
#include "actions/RunProgramAction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "platform/Advapi.h"
#include "platform/Clock.h"
#include "platform/FileInUse.h"
#include "platform/FileIo.h"
#include "platform/Process.h"
#include "platform/Safer.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Copies the uninstall log file ($1) to saved.ulf in its folder, then puts the prepared log ($2)
// in its place.
constexpr char kLogScript[] =
    "#!/bin/sh\n"
    "cp \"$1\" saved.ulf\n"
    "cp \"$2\" \"$1\"\n";

// Takes the fields by value because the constructor changes and empties them.
std::unique_ptr<RunProgramAction> Line(std::vector<CStdStr> fields, bool asUser = false) {
    return std::make_unique<RunProgramAction>(fields, asUser);
}

class RunProgramActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        // A current directory apart from the programs' folders lets a test see whether a launch
        // changed it.
        ASSERT_TRUE(MakeDirs("C:\\Start"));
        ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Start"));
    }
    // Makes the named program appear to run for the given number of milliseconds.
    static void Slow(std::string_view program, uint32_t durationMs) {
        platform::ProgramBehaviour behaviour;
        behaviour.durationMs = durationMs;
        ASSERT_TRUE(platform::SetProgramBehaviour(program, behaviour));
    }
};

// Ten seconds give nine ticks, as the program has ended by the tenth. Weight 20 therefore moves
// nine steps and leaves 11; weight 5 is used up after five ticks, and the later ones move nothing;
// weight 0 never moves.
TEST_F(RunProgramActionTest, AWaitedProgramMovesTheProgressOnceASecondOutOfItsWeight) {
    struct Case {
        int weight;
        std::vector<int> steps;
        int left;
    } const cases[] = {
        {5, {1, 1, 1, 1, 1}, 0},
        {20, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 11},
        {0, {}, 0},
    };
    Slow("msiexec.exe", 10000);
    for (const Case& c : cases) {
        sink_.steps.clear();
        auto action = Line({"msiexec.exe", "TRUE", std::to_string(c.weight), "/q"});
        EXPECT_EQ(action->GetWeight(), c.weight);
        const uint64_t start = platform::Clock::TickCount();
        EXPECT_TRUE(action->Perform());
        // The simulated clock moves by exactly the program's run time, which allows an exact
        // comparison.
        EXPECT_EQ(platform::Clock::TickCount() - start, 10000u);
        EXPECT_EQ(sink_.steps, c.steps) << c.weight;
        EXPECT_EQ(action->TakeProgressLeft(), c.left) << c.weight;
        // Steps are taken from the run's remaining share, not from the weight itself, so the
        // weight reads the same afterwards.
        EXPECT_EQ(action->GetWeight(), c.weight);
    }
    // Without a progress sink the ticks change nothing.
    GuiTransfer = nullptr;
    // With no sink no step is taken, so the whole weight of 5 is still left for the caller.
    auto action = Line({"msiexec.exe", "TRUE", "5", ""});
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(action->TakeProgressLeft(), 5);
}

// The set advances the progress by the weight once, partly during the run, and its weight is
// still what the line gave afterwards, as is that of a second run.
TEST_F(RunProgramActionTest, ARunLeavesTheWeightTheLineGave) {
    // Nine single steps during the wait and a last one of 11 from the set make 20.
    Slow("msiexec.exe", 10000);
    ActionSet set;
    set.Add(Line({"msiexec.exe", "TRUE", "20", "/q"}));
    EXPECT_EQ(set.GetWeight(), 20);
    // The second run shows that the remaining share starts again from the full weight; a share
    // left at zero would give a smaller sum.
    for (int run = 0; run < 2; ++run) {
        sink_.steps.clear();
        EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusDone);
        EXPECT_EQ(set.GetWeight(), 20);
        EXPECT_EQ(std::accumulate(sink_.steps.begin(), sink_.steps.end(), 0), 20) << run;
        EXPECT_EQ(sink_.steps.back(), 11) << run;
    }
}

// Uses two logs that differ in one item: the prepared file holds added.dll, the memory before.dll.
// Which item turns up where shows the order of save, run and load.
TEST_F(RunProgramActionTest, TheUninstallLogIsSavedBeforeAndReadBackAfterTheProgram) {
    ASSERT_TRUE(WriteFile("C:\\Tools\\addlog.sh", kLogScript));
    UninstallLog& log = GetUninstallLog();
    // The log the program will leave: the items before the run and one it adds.
    ASSERT_TRUE(log.AddItem(kItemFile, "Comp", "C:\\added.dll"));
    ASSERT_TRUE(log.SaveTo(PathObject(CStdStr("C:\\Tools\\prepared.ulf"))));
    // Taken out again so that added.dll can come back only through the file the script puts in
    // place.
    ASSERT_TRUE(log.RemoveItem(kItemFile, "Comp", "C:\\added.dll"));
    ASSERT_TRUE(log.AddItem(kItemFile, "Comp", "C:\\before.dll"));
    Slow("addlog.sh", 10000);

    // The script runs on the host, so the two log files are passed to it as host paths.
    auto action =
        Line({"C:\\Tools\\addlog.sh", "TRUE", "5",
              HostPath(UlfPath()).string() + " " + HostPath("C:\\Tools\\prepared.ulf").string()});
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(sink_.steps, (std::vector<int>{1, 1, 1, 1, 1}));
    // The script's copy shows the file as it was when the program ran: before.dll had been saved
    // already. The script writes to a relative name and the copy is found in C:\Tools, so the
    // program ran in its own folder.
    const std::string saved = ReadFile("C:\\Tools\\saved.ulf");
    EXPECT_NE(saved.find("C:\\before.dll"), std::string::npos);
    EXPECT_EQ(saved.find("C:\\added.dll"), std::string::npos);
    // before.dll is gone because the reload replaces the log in memory instead of merging the file
    // into it.
    EXPECT_EQ(Items(kItemFile, "Comp"), std::vector<std::string>{"C:\\added.dll"});
    // The program's working folder was set without moving the caller's current directory.
    EXPECT_EQ(platform::GetCurrentDirectory(), "C:\\Start");
}

// The file holds old.dll alone while the memory holds both items, so a reload after the failed
// save would lose new.dll.
TEST_F(RunProgramActionTest, AFailedSaveKeepsTheLogInMemory) {
    UninstallLog& log = GetUninstallLog();
    ASSERT_TRUE(log.AddItem(kItemFile, "Comp", "C:\\old.dll"));
    ASSERT_TRUE(log.Save());
    ASSERT_TRUE(log.AddItem(kItemFile, "Comp", "C:\\new.dll"));
    // 112 is the Windows code for a full disk.
    platform::InjectFileError(UlfPath(), platform::FileAccess::kWrite, 112, 100);
    auto action = Line({"msiexec.exe", "TRUE", "1", ""});
    // A failed save does not stop the program or fail the action.
    EXPECT_TRUE(action->Perform());
    platform::ClearInjectedFileErrors();
    EXPECT_EQ(Items(kItemFile, "Comp"), (std::vector<std::string>{"C:\\new.dll", "C:\\old.dll"}));
    EXPECT_TRUE(
        Logged("RunProgramAction::runProgram: could not save the uninstall log; the log "
               "in memory is kept."));
}

// The mode words are written here in other cases than the parser's own, which also checks that
// case is ignored.
TEST_F(RunProgramActionTest, NoWaitAndRunLaterModes) {
    Slow("msiexec.exe", 10000);
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_TRUE(Line({"msiexec.exe", "false", "3", "/i x.msi"})->Perform());
    // The program would take ten seconds, so an unchanged clock proves that nobody waited for it.
    EXPECT_EQ(platform::Clock::TickCount(), start);
    EXPECT_TRUE(sink_.steps.empty());

    EXPECT_TRUE(Line({"C:\\Program Files\\Tool\\tool.exe", "RUNLATER", "1", ""})->Perform());
    // The packet reads as kind, command line and value. The blank before ":-1" is the one that
    // joins the command to its empty arguments.
    EXPECT_EQ(sink_.packets,
              std::vector<std::string>{"5:\"C:\\Program Files\\Tool\\tool.exe\" :-1"});
    // The one record belongs to the no-wait program; run-later started no process.
    EXPECT_EQ(platform::GetProcessRecords().size(), 1u);
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    EXPECT_EQ(records[0].commandLine, "\"msiexec.exe\" /i x.msi");
}

TEST_F(RunProgramActionTest, FailuresAndUnknownModesAreLogged) {
    EXPECT_FALSE(Line({"C:\\Tools\\missing.exe", "TRUE", "1", ""})->Perform());
    EXPECT_TRUE(Logged("RunProgramAction::Perform: could not run missing.exe."));
    auto unknown = Line({"msiexec.exe", "MAYBE", "1", ""});
    // Checked before Perform because the constructor writes this line.
    EXPECT_TRUE(Logged("RunProgramAction::ctor: Invalid operation: MAYBE"));
    EXPECT_FALSE(unknown->Perform());
    // Neither the missing program nor the unknown mode left a process behind.
    EXPECT_TRUE(platform::GetProcessRecords().empty());
    // The exit code is not looked at.
    platform::ProgramBehaviour failing;
    // A program that starts and then ends with a failure code still counts as run.
    failing.hasExitCode = true;
    failing.exitCode = 1603;
    ASSERT_TRUE(platform::SetProgramBehaviour("msiexec.exe", failing));
    EXPECT_TRUE(Line({"msiexec.exe", "TRUE", "1", ""})->Perform());
}

// Covers the limited token with and without waiting, then a plain start, where level 0 stands for
// the caller's own token.
TEST_F(RunProgramActionTest, AsUserStartsUnderALimitedTokenAndClosesIt) {
    EXPECT_TRUE(Line({"msiexec.exe", "TRUE", "1", "/q"}, true)->Perform());
    EXPECT_TRUE(Line({"msiexec.exe", "FALSE", "1", "/q"}, true)->Perform());
    EXPECT_TRUE(Line({"msiexec.exe", "TRUE", "1", "/q"}, false)->Perform());
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].tokenLevel, platform::kSaferLevelIdNormalUser);
    EXPECT_EQ(records[1].tokenLevel, platform::kSaferLevelIdNormalUser);
    EXPECT_EQ(records[2].tokenLevel, 0u);
    // The token is closed on the waiting path and on the no-wait path, so none stays open.
    EXPECT_EQ(platform::OpenTokenCount(), 0u);

    // Without the Safer functions the program runs as the caller.
    platform::SetMissingAdvapiFunction("SaferComputeTokenFromLevel");
    // The null result comes with a log line naming the function that could not be found.
    EXPECT_EQ(RunProgramAction::GetLimitedUserToken(), platform::kNullTokenHandle);
    EXPECT_TRUE(
        Logged("RunProgramAction::GetLimitedUserToken(): cannot get "
               "SaferComputeTokenFromLevel function!"));
}

// The quotes belong to the command only; the name is taken from the bare path, so it carries none
// into the log messages.
TEST_F(RunProgramActionTest, TheCommandIsTheQuotedPathAndTheNameItsFileName) {
    auto action = Line({"C:\\Tools\\Setup.exe", "TRUE", "5", "/Q"});
    EXPECT_EQ(action->GetCommand(), "\"C:\\Tools\\Setup.exe\"");
    EXPECT_EQ(action->GetProgramName(), "Setup.exe");
}

}  // namespace
