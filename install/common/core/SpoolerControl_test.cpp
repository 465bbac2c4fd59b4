/*
 * Drives SpoolerControl against seeded printers, scripted print jobs and injected spooler faults,
 * and compares elapsed clock time exactly. The fixture adds queues and reads back which of them
 * are paused, even while the spooler is stopped. Two parameterised suites vary the refusing fax
 * queue and the state of the current job; the remaining tests cover a full stop and start, undoing
 * a partial pause, skipped queues and a spooler that is slow or silent. Log lines are compared
 * whole, so a changed message text breaks these tests.
 */
#include "core/SpoolerControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Clock.h"
#include "platform/LastError.h"

namespace {

using platform::kServiceRunning;
using platform::kServiceStopped;
using servicetest::ServiceTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SpoolerControlTest : public ServiceTest {
  protected:
    // The local bit is added to whatever the caller passes because controlPrinters lists local
    // printers. A failed ASSERT in this void helper leaves the helper only; the test itself runs
    // on.
    static void AddPrinter(const std::string& name, uint32_t attributes = 0, uint32_t status = 0) {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.portName = "LPT1:";
        info.driverName = "Generic Driver";
        info.attributes = platform::kPrinterAttributeLocal | attributes;
        info.status = status;
        ASSERT_EQ(platform::SeedPrinter(info), 0u);
    }

    // The queues that are paused now, in registry order.
    static std::vector<std::string> PausedQueues() {
        std::vector<std::string> paused;
        const bool up = StateOf("Spooler") == kServiceRunning;
        // The queues are listed through the spooler, so a stopped one is brought up for the query.
        if (!up) {
            platform::SetServiceState("Spooler", kServiceRunning);
        }
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::PrinterInfo2> printers;
        // The size is given generously up front, which spares the usual query for the needed size.
        platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, 100000, &needed,
                               &returned);
        for (const platform::PrinterInfo2& printer : printers) {
            if ((printer.status & platform::kPrinterStatusPaused) != 0) {
                paused.push_back(printer.printerName);
            }
        }
        if (!up) {
            // Puts the service back as it was found, so a test can look at the queues between
            // StopPrinting and StartPrinting without disturbing what follows.
            platform::SetServiceState("Spooler", kServiceStopped);
        }
        return paused;
    }
};

TEST_F(SpoolerControlTest, StopPrintingPausesEveryQueueAndStopsTheSpooler) {
    AddPrinter("Fax", platform::kPrinterAttributeFax);
    AddPrinter("Laser");
    // Monitor depends on the spooler, so it has to go down with it and, further below, come back
    // with it.
    AddService("Monitor", "Spooler|");
    ASSERT_TRUE(platform::SetServiceState("Monitor", kServiceRunning));
    SpoolerControl spooler;
    // Neither queue has a job, so the two pauses of 500 ms are all the time that may pass;
    // stopping the services adds none.
    const uint64_t before = platform::Clock::TickCount();
    ASSERT_TRUE(spooler.StopPrinting());
    // 500 ms after each queue command.
    EXPECT_EQ(platform::Clock::TickCount() - before, 1000u);
    EXPECT_TRUE(SpoolerControl::IsPrintingStopped());
    EXPECT_EQ(StateOf("Spooler"), kServiceStopped);
    EXPECT_EQ(StateOf("Monitor"), kServiceStopped);
    EXPECT_THAT(PausedQueues(), ElementsAre("Fax", "Laser"));
    EXPECT_THAT(LogLines(),
                ElementsAre("SpoolerControl::StopPrinting: Printing has been stopped."));

    ASSERT_TRUE(spooler.StartPrinting());
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());
    EXPECT_EQ(StateOf("Spooler"), kServiceRunning);
    EXPECT_EQ(StateOf("Monitor"), kServiceRunning);
    EXPECT_THAT(PausedQueues(), IsEmpty());
    // The log is not emptied between the checks, hence the line of StopPrinting appears again.
    EXPECT_THAT(LogLines(),
                ElementsAre("SpoolerControl::StopPrinting: Printing has been stopped.",
                            "SpoolerControl::StartPrinting: Printing has been resumed."));
}

// One queue refusing a pause with code 87, and what should come of it.
struct FaxCase {
    const char* name;
    machinetest::Windows windows;
    uint32_t attributes;  // of the refusing queue
    // Stands for three expectations at once: the result of StopPrinting, the printing-stopped flag
    // and whether the spooler ends up stopped.
    bool stopped;
    std::vector<std::string> log;
};

class SpoolerFaxTest : public SpoolerControlTest, public ::testing::WithParamInterface<FaxCase> {};

TEST_P(SpoolerFaxTest, VistaFaxQueueRefusingWith87IsSkipped) {
    const FaxCase& c = GetParam();
    UseWindows(c.windows);
    AddPrinter("Fax", c.attributes);
    AddPrinter("Laser");
    // Given without a count, the fault stays in force for every command sent to this queue.
    platform::InjectSpoolerFault("SetPrinter", "Fax", platform::kErrorInvalidParameter);
    SpoolerControl spooler;
    EXPECT_EQ(spooler.StopPrinting(), c.stopped);
    EXPECT_EQ(SpoolerControl::IsPrintingStopped(), c.stopped);
    EXPECT_EQ(StateOf("Spooler"), c.stopped ? kServiceStopped : kServiceRunning);
    // In the failing cases the refusing queue comes first, so nothing was paused before it and no
    // resume is attempted or logged.
    EXPECT_EQ(LogLines(), c.log);
}

// The first case meets every condition for skipping the queue. Each of the others drops one, the
// Windows version or the fax attribute, and the same code 87 then makes StopPrinting fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpoolerFaxTest,
    ::testing::Values(
        FaxCase{"VistaFax",
                machinetest::kVista,
                platform::kPrinterAttributeFax,
                true,
                {"SpoolerControl::controlPrinters: SetPrinter of Fax failed with code 87. Its a "
                 "Fax printer(Vista) proceed with rest of the printers.",
                 "SpoolerControl::StopPrinting: Printing has been stopped."}},
        FaxCase{"XpFax",
                machinetest::kXPx64,
                platform::kPrinterAttributeFax,
                false,
                {"SpoolerControl::controlPrinters: SetPrinter of Fax failed with code 87"}},
        FaxCase{"VistaNotFax",
                machinetest::kVista,
                0,
                false,
                {"SpoolerControl::controlPrinters: SetPrinter of Fax failed with code 87"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpoolerControlTest, FailedPauseResumesTheQueuesPausedSoFar) {
    // Alpha was paused by the user before; Bravo is paused by the walk; Charlie refuses; Delta
    // is never reached.
    AddPrinter("Alpha", 0, platform::kPrinterStatusPaused);
    AddPrinter("Bravo");
    AddPrinter("Charlie");
    AddPrinter("Delta");
    // The count of 1 limits the fault to a single refusal, which the pause walk uses up.
    platform::InjectSpoolerFault("SetPrinter", "Charlie", platform::kErrorAccessDenied, 1);
    SpoolerControl spooler;
    EXPECT_FALSE(spooler.StopPrinting());
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());
    EXPECT_EQ(StateOf("Spooler"), kServiceRunning);
    // Bravo was noted as changed and is running again. Alpha was already paused when the walk
    // reached it, so it was not noted and keeps its state.
    EXPECT_THAT(PausedQueues(), ElementsAre("Alpha"));
    EXPECT_THAT(LogLines(),
                ElementsAre("SpoolerControl::controlPrinters: SetPrinter of Charlie failed with "
                            "code 5"));
}

TEST_F(SpoolerControlTest, QueueThatCannotBeOpenedIsSkipped) {
    AddPrinter("Alpha");
    AddPrinter("Bravo");
    platform::InjectSpoolerFault("OpenPrinter", "Alpha", platform::kErrorAccessDenied, 1);
    SpoolerControl spooler;
    // A failed open leaves the result true and the walk goes on, unlike a refused command, which
    // ends it.
    EXPECT_TRUE(spooler.controlPrinters(platform::kPrinterControlPause));
    EXPECT_THAT(PausedQueues(), ElementsAre("Bravo"));
    EXPECT_THAT(LogLines(), ElementsAre("SpoolerControl::controlPrinters: OpenPrinter of Alpha "
                                        "failed with code 5"));
}

TEST_F(SpoolerControlTest, NoPrintersIsSuccessWithoutWaiting) {
    SpoolerControl spooler;
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_TRUE(spooler.controlPrinters(platform::kPrinterControlPause));
    // The size query succeeds at once when there are no printers, so the method returns before any
    // command or sleep.
    EXPECT_EQ(platform::Clock::TickCount(), before);
    EXPECT_THAT(LogLines(), IsEmpty());
}

// A current job, how it reacts to the pause of its queue, and the time and log output that should
// follow.
struct JobCase {
    const char* name;
    uint32_t status;
    // Clock time from the pause of the queue until the job shows as paused; kJobNeverPauses keeps
    // it from ever doing so.
    uint32_t pauseDelayMs;
    uint64_t waited;  // clock time of the pause command, its job wait and the 500 ms after it
    bool logged;
};

class SpoolerJobTest : public SpoolerControlTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(SpoolerJobTest, PauseWaitsForTheCurrentJob) {
    const JobCase& c = GetParam();
    AddPrinter("Laser");
    platform::PrintJobScript job;
    job.status = c.status;
    job.pauseDelayMs = c.pauseDelayMs;
    ASSERT_NE(platform::AddPrintJob("Laser", job), 0u);
    SpoolerControl spooler;
    const uint64_t before = platform::Clock::TickCount();
    // True in every case, the one that times out included: a job that will not pause does not make
    // the pause of its queue fail.
    EXPECT_TRUE(spooler.controlPrinters(platform::kPrinterControlPause));
    EXPECT_EQ(platform::Clock::TickCount() - before, c.waited);
    if (c.logged) {
        EXPECT_THAT(LogLines(), ElementsAre("SpoolerControl::waitOnCurrentJob: Job could not be "
                                            "paused on printer Laser"));
    } else {
        EXPECT_THAT(LogLines(), IsEmpty());
    }
}

// A job pausing after 300 ms is found settled after the third poll, so 3 x 100 + 500 = 800 ms. One
// that never pauses costs 51 x 100 + 500 = 5600 ms. The settled ones cost just the 500 ms after
// the command.
INSTANTIATE_TEST_SUITE_P(
    Jobs, SpoolerJobTest,
    ::testing::Values(JobCase{"PausesAtOnce", platform::kJobStatusPrinting, 0, 500, false},
                      JobCase{"PausesAfter300ms", platform::kJobStatusPrinting, 300, 800, false},
                      // A job in error or with no status needs no wait.
                      JobCase{"InError", platform::kJobStatusError, platform::kJobNeverPauses, 500,
                              false},
                      JobCase{"NoStatus", 0, platform::kJobNeverPauses, 500, false},
                      // 51 polls of 100 ms, then the line.
                      JobCase{"NeverPauses", platform::kJobStatusPrinting,
                              platform::kJobNeverPauses, 5600, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpoolerControlTest, StartPrintingFailsWhenTheSpoolerNeverAnswers) {
    AddPrinter("Laser");
    SpoolerControl spooler;
    ASSERT_TRUE(spooler.StopPrinting());
    // Injected only after StopPrinting, which lists the printers with the same function and would
    // otherwise find no queue to pause.
    platform::InjectSpoolerFault("EnumPrinters", "", platform::kErrorRpcServerUnavailable);
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_FALSE(spooler.StartPrinting());
    // One hundred sleeps of 100 ms; the ask made at exactly 10000 ms fails too, and the limit
    // counts as reached at equality.
    EXPECT_EQ(platform::Clock::TickCount() - before, 10000u);
    // PausedQueues lists the printers itself, so the fault has to be lifted before it is called.
    platform::ClearSpoolerFaults();
    // The queues stay paused and printing stays stopped.
    EXPECT_TRUE(SpoolerControl::IsPrintingStopped());
    EXPECT_THAT(PausedQueues(), ElementsAre("Laser"));
}

TEST_F(SpoolerControlTest, StartPrintingWaitsUntilTheSpoolerAnswers) {
    AddPrinter("Laser");
    SpoolerControl spooler;
    ASSERT_TRUE(spooler.StopPrinting());
    // The first three asks find the spooler not yet answering.
    platform::InjectSpoolerFault("EnumPrinters", "", platform::kErrorRpcServerUnavailable, 3);
    const uint64_t before = platform::Clock::TickCount();
    // The fourth ask gets through. With a printer present it reports an insufficient buffer, which
    // StartPrinting takes as an answer, and the listing for the resume then meets no fault.
    EXPECT_TRUE(spooler.StartPrinting());
    // Three pauses between the asks, then 500 ms after resuming the one queue.
    EXPECT_EQ(platform::Clock::TickCount() - before, 300u + 500u);
    EXPECT_THAT(PausedQueues(), IsEmpty());
}

}  // namespace
