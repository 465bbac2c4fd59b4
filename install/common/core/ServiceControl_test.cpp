/*
 * Drives service control against the simulated services and clock of the platform layer. A test
 * adds services, sets their state and behaviour, such as a stop error or a start time, then checks
 * the result, the state afterwards and the exact log lines. Because waiting runs on that clock,
 * elapsed time is compared to the millisecond. Log lines gather over a whole test, so a later
 * check repeats the lines expected before. Dependencies are given as names each ended by a bar.
 */
#include "core/ServiceControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Advapi.h"
#include "platform/Clock.h"
#include "platform/LastError.h"

namespace {

using platform::kServiceRunning;
using platform::kServiceStopped;
using servicetest::ServiceTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Includes the create-service right that Create needs; the 0x34 used elsewhere leaves it out.
constexpr uint32_t kAllAccess = platform::kScManagerAllAccess;

class ServiceControlTest : public ServiceTest {
  protected:
    // Reads the program path from the service's registry key, where Windows keeps it, so the
    // stored text is checked and not the argument passed to Create.
    static std::string ImagePath(const std::string& name) {
        platform::RegKey key = platform::kNullRegKey;
        platform::OpenRegKey(platform::kHKeyLocalMachine,
                             "SYSTEM\\CurrentControlSet\\Services\\" + name, platform::kKeyRead,
                             &key);
        char data[300] = {};
        // One byte of the zero-filled buffer is held back, so the text stays terminated even if
        // the value fills the rest.
        uint32_t size = sizeof(data) - 1;
        platform::QueryRegValue(key, "ImagePath", nullptr, reinterpret_cast<uint8_t*>(data), &size);
        platform::CloseRegKey(key);
        return data;
    }
};

TEST_F(ServiceControlTest, MissingServiceLogsNothingAndOnlyCreateWorks) {
    ServiceControl control("Vendor Service", "", kAllAccess);
    // From here to waitOnService, each call meets the null service handle and returns before it
    // reaches a log line.
    EXPECT_FALSE(control.isRunning());
    EXPECT_FALSE(control.start());
    EXPECT_FALSE(control.stop(true));
    EXPECT_FALSE(control.Delete(false));
    EXPECT_FALSE(control.SetDescription("text"));
    EXPECT_EQ(control.waitOnService(kServiceRunning), 0u);
    EXPECT_THAT(LogLines(), IsEmpty());
    ASSERT_TRUE(control.Create("", "C:\\svc.exe", platform::kServiceAllAccess,
                               platform::kServiceWin32OwnProcess, platform::kServiceDemandStart,
                               nullptr));
    // Create stored the new handle in this object, so it can start the service without being made
    // again.
    EXPECT_TRUE(control.start());
    EXPECT_TRUE(control.isRunning());
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(ServiceControlTest, ProgramPathWithABlankIsStoredQuoted) {
    // A path that starts with a quote is stored as given, not quoted twice, and one without a
    // blank gets no quotes.
    struct Case {
        const char* given;
        const char* stored;
    } const cases[] = {
        {"C:\\Program Files\\Vendor\\svc.exe", "\"C:\\Program Files\\Vendor\\svc.exe\""},
        {"\"C:\\Program Files\\Vendor\\svc.exe\"", "\"C:\\Program Files\\Vendor\\svc.exe\""},
        {"C:\\Windows\\svc.exe", "C:\\Windows\\svc.exe"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A fresh name for each case, since Create refuses a service that exists.
        const std::string name = "Svc" + std::to_string(index++);
        ServiceControl control(name, "", kAllAccess);
        ASSERT_TRUE(control.Create("Display " + name, c.given, platform::kServiceAllAccess,
                                   platform::kServiceWin32OwnProcess, platform::kServiceDemandStart,
                                   nullptr))
            << c.given;
        EXPECT_EQ(ImagePath(name), c.stored) << c.given;
    }
}

TEST_F(ServiceControlTest, CreateFailuresAreLogged) {
    AddService("Existing");
    ServiceControl existing("Existing", "", kAllAccess);
    // Refused because the constructor already found the service; the manager is not asked.
    EXPECT_FALSE(existing.Create("", "x.exe", platform::kServiceAllAccess,
                                 platform::kServiceWin32OwnProcess, platform::kServiceDemandStart,
                                 nullptr));
    // Without the create-service right on the manager.
    ServiceControl limited("NewOne", "", 0x34);
    // The constructor logged nothing, as a missing service is no error there; the refusal comes
    // from the manager as code 5, access denied.
    EXPECT_FALSE(limited.Create("", "x.exe", platform::kServiceAllAccess,
                                platform::kServiceWin32OwnProcess, platform::kServiceDemandStart,
                                nullptr));
    EXPECT_THAT(
        LogLines(),
        ElementsAre("ServiceControl::Create: tried to create a service that already exists!",
                    "ServiceControl::Create: could not create service NewOne (Error 5)"));
}

TEST_F(ServiceControlTest, ConstructorFailuresAreLogged) {
    // No such computer exists, so the manager cannot be opened: code 1722, the RPC server is
    // unavailable.
    ServiceControl absent("Spooler", "\\\\NOWHERE", 0x34);
    // A slash is not allowed in a service name. That gives code 123, which differs from "does not
    // exist" and is therefore logged.
    ServiceControl badName("a/b", "", 0x34);
    // The null handle ends this call early, so it adds no third line.
    EXPECT_FALSE(absent.isRunning());
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::ctor: OpenSCManager failed with code 1722",
                            "ServiceControl::ctor: OpenService of a/b failed with code 123"));
}

TEST_F(ServiceControlTest, StartingARunningServiceLogsAndSucceeds) {
    ServiceControl spooler("spooler", "", 0x34);
    // StartService fails with 1056, already running, but the status query that follows decides the
    // result.
    EXPECT_TRUE(spooler.start());
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::start: StartService of spooler returned 1056"));
}

TEST_F(ServiceControlTest, FailedStartIsLoggedAndFalse) {
    AddService("Broken");
    platform::ServiceBehaviour broken;
    broken.startError = 1053;
    ASSERT_TRUE(platform::SetServiceBehaviour("Broken", broken));
    ServiceControl control("Broken", "", kAllAccess);
    // After the refused request there is no wait; the query finds the service not running, which
    // gives false without a second log line.
    EXPECT_FALSE(control.start());
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::start: StartService of Broken returned 1053"));
}

TEST_F(ServiceControlTest, DependentRefusingToStopLeavesEverythingRunning) {
    AddService("Base");
    AddService("First", "Base|");
    AddService("Second", "Base|");
    platform::ServiceBehaviour stubborn;
    // Second will answer the stop control with code 1052, while First stops normally and so has to
    // be brought back.
    stubborn.stopError = platform::kErrorInvalidServiceControl;
    ASSERT_TRUE(platform::SetServiceBehaviour("Second", stubborn));
    for (const char* name : {"Base", "First", "Second"}) {
        ASSERT_TRUE(platform::SetServiceState(name, kServiceRunning));
    }
    ServiceControl base("Base", "", 0x34);
    EXPECT_FALSE(base.stop(true));
    // First was stopped and is started again; Second refused and still runs, so its start only
    // logs; Base itself was not sent the stop control.
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::stop: failed to stop service Second",
                            "\tControlService returned code 1052",
                            "ServiceControl::start: StartService of Second returned 1056"));
    for (const char* name : {"Base", "First", "Second"}) {
        EXPECT_EQ(StateOf(name), kServiceRunning) << name;
    }
    // The table entry was emptied: the next start of Base restarts nothing.
    ASSERT_TRUE(platform::SetServiceState("First", kServiceStopped));
    // Base still runs, so this start is refused with 1056 and yet goes on to restartDependents,
    // which finds an empty list.
    EXPECT_TRUE(base.start());
    EXPECT_EQ(StateOf("First"), kServiceStopped);
}

TEST_F(ServiceControlTest, SpoolerStopAndStartBringTheDependentsBackInStopOrder) {
    // Zeta depends on Alpha, which depends on the spooler: Zeta must stop first.
    AddService("Alpha", "Spooler|");
    // Zeta names the spooler as well as Alpha, so it is a direct dependent of both.
    AddService("Zeta", "Alpha|Spooler|");
    for (const char* name : {"Alpha", "Zeta"}) {
        ASSERT_TRUE(platform::SetServiceState(name, kServiceRunning));
    }
    {
        // The block destroys this object before the start, leaving the table as the only link
        // between the two.
        ServiceControl spooler("spooler", "", 0x34);
        ASSERT_TRUE(spooler.stop(true));
    }
    for (const char* name : {"Spooler", "Alpha", "Zeta"}) {
        EXPECT_EQ(StateOf(name), kServiceStopped) << name;
    }
    EXPECT_THAT(LogLines(), IsEmpty());
    {
        // Another object: the table ties the stop to this start.
        ServiceControl spooler("SPOOLER", "", 0x34);
        // The other spelling of the name still finds the list, because the table key ignores case.
        ASSERT_TRUE(spooler.start());
    }
    for (const char* name : {"Spooler", "Alpha", "Zeta"}) {
        EXPECT_EQ(StateOf(name), kServiceRunning) << name;
    }
    // Zeta came back first, bringing Alpha, its dependency, with it; Alpha's own start then
    // finds it running.
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::start: StartService of Alpha returned 1056"));
    {
        ServiceControl spooler("spooler", "", 0x34);
        // The first start emptied the list, so this one adds just the spooler's own line; leftover
        // names would add lines for Zeta and Alpha.
        ASSERT_TRUE(spooler.start());
    }
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::start: StartService of Alpha returned 1056",
                            "ServiceControl::start: StartService of spooler returned 1056"));
}

// ---- Waiting follows the wait hint and the check point ----

struct WaitCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    // In milliseconds, as a service reports it; the poll interval is a tenth of it, held between
    // 1000 and 10000.
    uint32_t waitHint;
    // How long the service stays in the start-pending state before it runs.
    uint32_t startMs;
    // Time between two steps of the check point; the stuck case uses 0 and shows no progress.
    uint32_t checkPointMs;
    // A multiple of the poll interval, since a wait ends at a poll and not at the moment the state
    // changes.
    uint64_t waited;  // clock time the start took
    // The expected result of start().
    bool running;
};

class ServiceWaitTest : public ServiceControlTest,
                        public ::testing::WithParamInterface<WaitCase> {};

TEST_P(ServiceWaitTest, PollIntervalFollowsTheWaitHint) {
    const WaitCase& c = GetParam();
    AddService("Slow");
    platform::ServiceBehaviour slow;
    slow.waitHint = c.waitHint;
    slow.startMs = c.startMs;
    slow.checkPointMs = c.checkPointMs;
    ASSERT_TRUE(platform::SetServiceBehaviour("Slow", slow));
    ServiceControl control("Slow", "", kAllAccess);
    // Taken after the setup and the constructor, so that the difference covers start() alone.
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_EQ(control.start(), c.running);
    EXPECT_EQ(platform::Clock::TickCount() - before, c.waited);
}

// With a hint of 30 s the polls fall at 3, 6, 9 and 12 s, so a service running after 10 s is seen
// at 12. A hint of 200 s would give 20 s but is held to 10, so 11 s of starting is seen at 20. A
// hint of 5 s gives half a second, raised to one, so 2.5 s is seen at 3. In the last case the
// check point first moves after 5 s, but the poll at 1 s already gives up.
INSTANTIATE_TEST_SUITE_P(Hints, ServiceWaitTest,
                         ::testing::Values(
                             // No hint: every second.
                             WaitCase{"NoHint", 0, 10000, 1000, 10000, true},
                             // A tenth of the hint: 30 s polls every 3 s.
                             WaitCase{"Hint30s", 30000, 10000, 1000, 12000, true},
                             // At most every 10 s, at least every second.
                             WaitCase{"Hint200s", 200000, 11000, 1000, 20000, true},
                             WaitCase{"Hint5s", 5000, 2500, 1000, 3000, true},
                             // Progress keeps the wait going well past the hint.
                             WaitCase{"LongerThanHint", 30000, 60000, 1000, 60000, true},
                             // No progress over one interval ends the wait in the pending state.
                             WaitCase{"Stuck", 30000, platform::kServiceNeverEnds, 0, 3000, false},
                             // Progress slower than the poll interval looks like no progress.
                             WaitCase{"TooSlowSteps", 0, 10000, 5000, 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceControlTest, StoppingWaitsForTheStopPendingState) {
    AddService("Slow");
    ASSERT_TRUE(platform::SetServiceState("Slow", kServiceRunning));
    platform::ServiceBehaviour slow;
    slow.stopMs = 4000;
    // Gives a poll every 2000 ms, so the stop that takes 4000 ms is seen at the second poll.
    slow.waitHint = 20000;
    ASSERT_TRUE(platform::SetServiceBehaviour("Slow", slow));
    ServiceControl control("Slow", "", kAllAccess);
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_TRUE(control.stop(false));
    EXPECT_EQ(platform::Clock::TickCount() - before, 4000u);
    // A stopped service cannot be stopped again.
    EXPECT_TRUE(control.stop(false));
    EXPECT_THAT(LogLines(), ElementsAre("ServiceControl::stop: failed to stop service Slow",
                                        "\tControlService returned code 1062"));
}

// ---- Delete and description ----

TEST_F(ServiceControlTest, DeleteStopsARunningServiceFirst) {
    AddService("Running");
    ASSERT_TRUE(platform::SetServiceState("Running", kServiceRunning));
    ServiceControl control("Running", "", kAllAccess);
    EXPECT_TRUE(control.Delete(false));
    EXPECT_THAT(
        LogLines(),
        ElementsAre("ServiceControl::Delete: this service is running, first we will stop it."));
    // The handle is closed: the service is gone.
    EXPECT_FALSE(control.isRunning());
    // 0 means that no such service was found, as the Windows service states begin at 1.
    EXPECT_EQ(StateOf("Running"), 0u);
}

TEST_F(ServiceControlTest, DeleteKeepsAServiceThatDoesNotStop) {
    AddService("Stubborn");
    ASSERT_TRUE(platform::SetServiceState("Stubborn", kServiceRunning));
    platform::ServiceBehaviour stubborn;
    stubborn.stopError = platform::kErrorInvalidServiceControl;
    ASSERT_TRUE(platform::SetServiceBehaviour("Stubborn", stubborn));
    ServiceControl control("Stubborn", "", kAllAccess);
    // The refusal keeps the handle open, which is why the same object can try again with force
    // below.
    EXPECT_FALSE(control.Delete(false));
    EXPECT_THAT(
        LogLines(),
        ElementsAre("ServiceControl::Delete: this service is running, first we will stop it.",
                    "ServiceControl::stop: failed to stop service Stubborn",
                    "\tControlService returned code 1052",
                    "ServiceControl: not deleting service Stubborn becuase it is still running."));
    // With force it is marked for deletion while it runs.
    EXPECT_TRUE(control.Delete(true));
    // Marking for deletion does not stop the service; it runs on until something stops it.
    EXPECT_EQ(StateOf("Stubborn"), kServiceRunning);
}

TEST_F(ServiceControlTest, SetDescriptionGoesThroughTheAdvapiLookup) {
    AddService("Described");
    ServiceControl control("Described", "", kAllAccess);
    EXPECT_TRUE(control.SetDescription("Prints things"));
    // A missing library or function fails without a log line.
    platform::SetMissingAdvapiFunction("ChangeServiceConfig2A");
    EXPECT_FALSE(control.SetDescription("x"));
    // The first fault is lifted before the next is set, so that the missing library is tested by
    // itself.
    platform::ResetAdvapiFaults();
    platform::SetAdvapiLibraryMissing(true);
    EXPECT_FALSE(control.SetDescription("x"));
    // Both faults must be gone here, or the last call would fail silently before reaching the
    // function.
    platform::ResetAdvapiFaults();
    EXPECT_THAT(LogLines(), IsEmpty());
    // A failed call is logged: another object marked the service for deletion.
    ServiceControl other("Described", "", kAllAccess);
    // This closes the handle of other, while control still holds its own. The marked service
    // therefore remains, and changing it gives code 1072, marked for deletion.
    ASSERT_TRUE(other.Delete(true));
    EXPECT_FALSE(control.SetDescription("x"));
    EXPECT_THAT(LogLines(),
                ElementsAre("ServiceControl::SetDescription: ChangeServiceConfig2() failed with "
                            "error code 1072"));
}

// ---- Another computer ----

TEST_F(ServiceControlTest, RemoteStopHandlesTheRemoteDependents) {
    // The remote machine's image has to exist before services can be added to it.
    ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network" / "PRINTSRV",
                                               platform::MachineProfile()));
    AddService("Base", "", "PRINTSRV");
    AddService("Dependent", "Base|", "PRINTSRV");
    platform::Machine* remote = platform::Machine::Remote("PRINTSRV");
    ASSERT_NE(remote, nullptr);
    for (const char* name : {"Base", "Dependent"}) {
        ASSERT_TRUE(platform::SetServiceState(name, kServiceRunning, remote));
    }
    // The computer name is handed on to the dependents' objects. Looked up on the local machine,
    // Dependent would not be found, its stop would return false and Base would be left running.
    ServiceControl control("Base", "PRINTSRV", kAllAccess);
    EXPECT_TRUE(control.stop(true));
    EXPECT_EQ(StateOf("Dependent", "PRINTSRV"), kServiceStopped);
    // The same object starts Base again, and the names noted by its stop are started on the remote
    // computer too.
    EXPECT_TRUE(control.start());
    EXPECT_EQ(StateOf("Dependent", "PRINTSRV"), kServiceRunning);
    EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
