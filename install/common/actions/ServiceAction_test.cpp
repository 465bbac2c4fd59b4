/*
 * Runs service lines against the service state, registry and log that the test support offers, and
 * checks the return value together with what the action left behind. Most tests build a line with
 * Line, perform it and then read the state back; those that need an existing service make it with
 * AddService, which itself goes through the Create operation. A broken Create therefore fails many
 * of the other tests as well. The log checks compare whole lists of lines, so an additional
 * message fails them too.
 */
#include "actions/ServiceAction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/ActionSet.h"
#include "actions/testsupport/PrintActionTestSupport.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/LastError.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Takes the fields by value because the constructor empties the vector it is given; the caller's
// copy stays intact, which the equality test needs when it prints c.a[0].
std::unique_ptr<ServiceAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<ServiceAction>(fields);
}

class ServiceActionTest : public printactiontest::PrintActionTest {
  protected:
    static uint32_t StateOf(const std::string& name) { return servicetest::ServiceState(name); }

    // The numbers are hexadecimal without "0x": type 10 is a process of its own, start type 3 is
    // start on demand. The fields left out mean no description and no dependencies. ASSERT_TRUE
    // leaves only this helper, not the calling test.
    static void AddService(const std::string& name) {
        ASSERT_TRUE(Line({"Create", name.c_str(), "F01FF", "10", "3", "C:\\svc.exe"})->Perform());
    }

    // An unknown printer gives false just like one that is not paused, so a caller has to add the
    // printer first.
    static bool Paused(const std::string& printer) {
        for (const platform::PrinterInfo2& p : LocalPrinters()) {
            if (p.printerName == printer) {
                return (p.status & platform::kPrinterStatusPaused) != 0;
            }
        }
        return false;
    }
};

TEST_F(ServiceActionTest, CreateWritesTheServiceAndItsDescription) {
    // The lower-case word, the "0x" prefixes and the blanks after both dependency names exercise
    // the constructor's tolerant reading in one line.
    const auto create =
        Line({"create", "VntSvc", "0x000F01FF", "0x10", "0x00000003",
              "C:\\Program Files\\Vnt\\svc.exe", "Vendor helper", "RpcSs  |Spooler "});
    EXPECT_EQ(create->GetWeight(), 10);
    EXPECT_TRUE(create->Perform());
    platform::ConfigKey key;
    ASSERT_EQ(
        key.OpenMachinePath("", "SYSTEM\\CurrentControlSet\\Services\\VntSvc", platform::kKeyRead),
        0u);
    uint32_t start = 0;
    uint32_t type = 0;
    EXPECT_TRUE(key.ReadDword("Start", &start));
    EXPECT_TRUE(key.ReadDword("Type", &type));
    // "0x00000003" arrives in the registry as Start 3 and "0x10" as Type 16.
    EXPECT_EQ(start, platform::kServiceDemandStart);
    EXPECT_EQ(type, platform::kServiceWin32OwnProcess);
    EXPECT_EQ(key.ReadText("DisplayName"), "VntSvc");
    EXPECT_EQ(key.ReadText("Description"), "Vendor helper");
    EXPECT_THAT(key.ReadMultiText("DependOnService"), ElementsAre("RpcSs", "Spooler"));

    // The service now exists, so performing the same action again fails and logs a single line.
    EXPECT_FALSE(create->Perform());
    EXPECT_THAT(LogWith("ServiceAction::"),
                ElementsAre("ServiceAction::createService: Could not create service VntSvc."));
}

TEST_F(ServiceActionTest, FieldReaders) {
    struct Hex {
        const char* field;
        uint32_t value;
    };
    // "0x0x10" loses both prefixes and reads as 16; "zz" has no hexadecimal digit and gives 0; the
    // last two rows show the upper cut and the signed reading.
    const Hex hexes[] = {
        {"0x000F01FF", 0xF01FF},  {"F01FF", 0xF01FF}, {"", 0}, {"zz", 0}, {"0x0x10", 0x10},
        {"FFFFFFFF", 0x7FFFFFFF}, {"-1", 0xFFFFFFFF},
    };
    for (const Hex& h : hexes) {
        EXPECT_EQ(ServiceAction::ParseHex(h.field), h.value) << h.field;
    }
    struct Deps {
        const char* field;
        std::string list;
    };
    // The lengths are given because a string built from the literal alone would end at the first
    // NUL. "A" needs 3 characters: the name, its NUL and the closing NUL.
    const Deps deps[] = {
        {"", ""},
        {"A", std::string("A\0\0", 3)},
        {"A  |B", std::string("A\0B\0\0", 5)},
    };
    for (const Deps& d : deps) {
        EXPECT_EQ(ServiceAction::ParseDependencies(d.field), d.list) << d.field;
    }
}

TEST_F(ServiceActionTest, StartIsSkippedWhileARebootIsPending) {
    AddService("VntSvc");
    RebootFlag::Raise();
    const auto start = Line({"Start", "VntSvc"});
    EXPECT_EQ(start->GetWeight(), 15);
    // True although nothing was started: a skipped start counts as done, and the stopped state and
    // the log line show that it was skipped.
    EXPECT_TRUE(start->Perform());
    EXPECT_EQ(StateOf("VntSvc"), platform::kServiceStopped);
    EXPECT_THAT(LogWith("ServiceAction::"),
                ElementsAre("ServiceAction::startService: Could not start service VntSvc due to "
                            "reboot."));
    // The flag is still raised, so only the third field makes the difference; its lower case shows
    // that the word is compared without case.
    EXPECT_TRUE(Line({"Start", "VntSvc", "false"})->Perform());
    EXPECT_EQ(StateOf("VntSvc"), platform::kServiceRunning);
}

TEST_F(ServiceActionTest, RecycleStopsWaitsAndStartsEvenWhileARebootIsPending) {
    AddService("VntSvc");
    ASSERT_TRUE(platform::SetServiceState("VntSvc", platform::kServiceRunning));
    RebootFlag::Raise();
    // Taken before the action is built, so the difference covers the stop, the pause of 3000 ms
    // and the start.
    const uint64_t before = platform::Clock::TickCount();
    const auto recycle = Line({"Recycle", "VntSvc", "3000"});
    EXPECT_EQ(recycle->GetWeight(), 50);
    EXPECT_TRUE(recycle->Perform());
    EXPECT_GE(platform::Clock::TickCount() - before, 3000u);
    EXPECT_EQ(StateOf("VntSvc"), platform::kServiceRunning);
    // A skipped start would have returned true as well, but with a log line; the empty log rules
    // that out.
    EXPECT_THAT(LogWith("ServiceAction::"), IsEmpty());
}

TEST_F(ServiceActionTest, SpoolerGoesThroughSpoolerControl) {
    AddPrinter("Laser", "LPT1:");
    // The upper-case name has to reach SpoolerControl too; IsPrintingStopped would not change if
    // the service were stopped directly.
    EXPECT_TRUE(Line({"Stop", "SPOOLER"})->Perform());
    EXPECT_EQ(StateOf("Spooler"), platform::kServiceStopped);
    EXPECT_TRUE(SpoolerControl::IsPrintingStopped());
    EXPECT_TRUE(Line({"Start", "Spooler"})->Perform());
    EXPECT_EQ(StateOf("Spooler"), platform::kServiceRunning);
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());
    EXPECT_FALSE(Paused("Laser"));
}

// The third line equals the first apart from case, so two of the three remain. The service starts
// out running and must end running, which needs the Start to be kept and to run after the Stop.
TEST_F(ServiceActionTest, StopThenStartOfOneServiceInOneSetBothRun) {
    AddService("VntSvc");
    ASSERT_TRUE(platform::SetServiceState("VntSvc", platform::kServiceRunning));
    ActionSet set;
    set.Add(Line({"Stop", "VntSvc"}));
    set.Add(Line({"Start", "vntsvc"}));
    set.Add(Line({"Stop", "VNTSVC"}));  // a true duplicate
    ActionSet seen;
    set.RemoveDuplicates(seen, "Comp");
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusDone);
    EXPECT_EQ(StateOf("VntSvc"), platform::kServiceRunning);
    // One step for each action that ran, by its weight: 15 for the Stop and 15 for the Start.
    EXPECT_THAT(sink_.steps, ElementsAre(15, 15));
    set.Clear();
}

TEST_F(ServiceActionTest, DeleteAndDescription) {
    AddService("VntSvc");
    EXPECT_TRUE(Line({"SetDescription", "VntSvc", "New text"})->Perform());
    platform::ConfigKey key;
    ASSERT_EQ(
        key.OpenMachinePath("", "SYSTEM\\CurrentControlSet\\Services\\VntSvc", platform::kKeyRead),
        0u);
    EXPECT_EQ(key.ReadText("Description"), "New text");
    EXPECT_TRUE(Line({"Delete", "VntSvc"})->Perform());
    // Leaves only the four failures below in the log, and they are then compared in the order of
    // the calls.
    ClearLog();
    EXPECT_FALSE(Line({"Delete", "VntSvc"})->Perform());
    EXPECT_FALSE(Line({"SetDescription", "Nope", "x"})->Perform());
    EXPECT_FALSE(Line({"Stop", "Nope"})->Perform());
    EXPECT_FALSE(Line({"Start", "Nope"})->Perform());
    EXPECT_THAT(LogWith("ServiceAction::"),
                ElementsAre("ServiceAction::deleteService: Could not delete service VntSvc.",
                            "ServiceAction::setDesc: Failed to set the description for Nope "
                            "service.",
                            "ServiceAction::stopService: Could not stop service Nope.",
                            "ServiceAction::startService: Could not start service Nope."));
}

TEST_F(ServiceActionTest, InvalidOperationAndEquality) {
    const auto invalid = Line({"Pause", "VntSvc"});
    EXPECT_EQ(invalid->GetOperation(), ServiceAction::kNone);
    // No table entry matched, so the constructor set no weight.
    EXPECT_EQ(invalid->GetWeight(), 0);
    EXPECT_FALSE(invalid->Perform());
    EXPECT_THAT(LogWith("ctor"), ElementsAre("ServiceAction::ctor: Invalid operation: Pause"));
    struct Case {
        std::vector<CStdStr> a, b;
        bool equal;
    };
    // Equality follows the values given to DescribeEffect. In the third row the absent field
    // leaves skipStartOnReboot_ true and "FALSE" makes it false; in the fourth, waitMs_ is 10
    // against 20.
    const Case cases[] = {
        {{"Stop", "Svc"}, {"stop", "SVC"}, true},
        {{"Stop", "Svc"}, {"Start", "Svc"}, false},
        {{"Start", "Svc"}, {"Start", "Svc", "FALSE"}, false},
        {{"Recycle", "Svc", "10"}, {"Recycle", "Svc", "20"}, false},
        {{"Delete", "Svc"}, {"Delete", "Other"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Line(c.a)->IsEqual(*Line(c.b)), c.equal) << c.a[0] << "/" << c.b[0];
    }
}

}  // namespace
