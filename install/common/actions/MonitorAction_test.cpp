/*
 * Checks monitor lines and the driver ownership questions against a spooler and machine that the
 * tests fill themselves. A test seeds drivers, printers, ports or log values, builds an action
 * with Line, performs it, and then compares the recorded spooler calls, the log text and the
 * records read back. Fixtures lays out the ini and INF files that the ownership tests share.
 * Because slots, the host-CD answer and the OEM list outlast a single call, some tests reset state
 * between cases.
 */
#include "actions/MonitorAction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/DriverOwnership.h"
#include "actions/testsupport/PrintActionTestSupport.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/TestReset.h"
#include "uninstalllog/UninstallLog.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kMonitor[] = "Vendor Monitor";

// Takes the fields by value because the constructor needs a modifiable vector and empties it;
// callers can pass a braced list.
std::unique_ptr<MonitorAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<MonitorAction>(fields);
}

// Drivers.ini: M1's PCL driver has an INF on this machine (64-bit XP), M2's has none.
constexpr char kDriversIni[] = R"([Printer]
1=M1
2=M2
[M1]
Streams=PCL
PCLName=Ini Driver
PCL.INF=m1.inf
NWLevel=1
[M2]
Streams=PCL
PCLName=Ini Driver No Inf
)";

// The installed product's DriverUnst.ini.
constexpr char kDriverUnst[] = R"([Printer]
1=U0
2=U1
[U0]
Streams=PCL
PCLName=Unst Level 0
NWLevel=0
[U1]
Streams=PCL
PCLName=Unst Level 1
NWLevel=1
)";

// One of the maker's OEM INF files (its provider holds the OEM name "vendor" in another case),
// and one of somebody else.
constexpr char kOemInf[] = R"([Version]
Provider=%Mfr%
[QK_DRV_DEFAULT]
QK_DRV_TYPE=PCL
[Manufacturer]
%Mfr%=Models,NTx86,NTamd64
[Models.NTamd64]
"Oem Level 1"=Install1,HWID1
"Oem Level 0"=Install0,HWID0
Oem No Section=Missing,HWID2
[Models]
"Oem Undecorated"=Install1
[Install1]
QK_DRV_NETSUPPORT=1
[Install0]
CopyFiles=x
[Strings]
Mfr="Big VENDOR Inc."
)";
constexpr char kForeignInf[] = R"([Version]
Provider=Someone
[QK_DRV_DEFAULT]
QK_DRV_TYPE=PCL
[Strings]
Someone=Someone Else
[Manufacturer]
X=Models
[Models]
"Foreign Driver"=Install1
)";

class MonitorActionTest : public printactiontest::PrintActionTest {
  protected:
    // The OEM name goes in after the base set-up; the OEM INF questions depend on it.
    void SetUp() override {
        PrintActionTest::SetUp();
        UseMessages("[Global]\nOEM=Vendor\n");
    }

    // The host-CD choice changes only the product key; the ini files, INF files and log entries
    // are the same either way.
    static void Fixtures(bool hostCd) {
        UseProductIni(hostCd ? "[GENERAL]\nProductKey=VNT_HostCD\n"
                             : "[GENERAL]\nProductKey=VNT\n");
        const std::string driversIni = std::string(printactiontest::kConfigDir) + "\\Drivers.ini";
        ASSERT_TRUE(WriteFile(driversIni, kDriversIni));
        ASSERT_TRUE(DriversIni::Initialize(driversIni.c_str(), nullptr));
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\DriverUnst.ini", kDriverUnst));
        ASSERT_TRUE(WriteFile("C:\\Windows\\Inf\\oem4.inf", kOemInf));
        ASSERT_TRUE(WriteFile("C:\\Windows\\Inf\\oem7.inf", kForeignInf));
        UninstallLog& log = GetUninstallLog();
        // The list name decides the group: entries of DriverList answer for group 0 and those of
        // DriverListNew for group 1. The value is not a group number: "1" and "2" count as listed,
        // while "0" and "many" do not.
        log.SetSpecialValue("DriverList", "Listed Old", "1");
        log.SetSpecialValue("DriverListNew", "Listed New", "2");
        log.SetSpecialValue("DriverListNew", "Listed Zero", "0");
        log.SetSpecialValue("DriverList", "Listed Text", "many");
    }

    static void AddDriver(const std::string& name, const std::string& monitor = "") {
        platform::DriverInfo6 driver;
        driver.name = name;
        driver.driverPath = "drv.dll";
        driver.monitorName = monitor;
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    }

    static std::string MonitorOf(const std::string& driver) {
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::DriverInfo6> drivers;
        // One buffer size of 1,048,576 bytes replaces the usual size query.
        platform::EnumPrinterDrivers("", "", 6, &drivers, 1 << 20, &needed, &returned);
        for (const platform::DriverInfo6& d : drivers) {
            if (d.name == driver) {
                return d.monitorName;
            }
        }
        // Differs from the empty text, which means that the driver exists but names no monitor.
        return "<none>";
    }

    static uint32_t AttributesOf(const std::string& printer) {
        for (const platform::PrinterInfo2& p : LocalPrinters()) {
            if (p.printerName == printer) {
                return p.attributes;
            }
        }
        // All bits are set, so a check that some attribute is off fails for a printer that does
        // not exist.
        return 0xFFFFFFFF;
    }
};

TEST_F(MonitorActionTest, SlotListGrowsWithEmptySlots) {
    // Index 3 creates slots 0 to 3, so the cases cover empty slots below it, the slot itself,
    // indexes past the end, and one below zero.
    MonitorAction::SetAssociatedMonitor(3, "M");
    struct Case {
        int index;
        const char* monitor;
    };
    const Case cases[] = {{0, ""}, {2, ""}, {3, "M"}, {4, ""}, {7, ""}, {-1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorAction::GetAssociatedMonitor(c.index), c.monitor) << c.index;
    }
    MonitorAction::SetAssociatedMonitor(1, "N");
    // Emptying the last slot must leave the others alone, so slot 1 still answers "N" afterwards.
    MonitorAction::SetAssociatedMonitor(3, "");
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(1), "N");
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(3), "");
    MonitorAction::SetAssociatedMonitor(-2, "X");  // no slot below 0
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(-2), "");
}

TEST_F(MonitorActionTest, CreateAddsOnlyAMissingMonitor) {
    struct Case {
        const char* name;
        bool result;
        std::vector<std::string> calls;
    };
    // The order matters: the second case installs the monitor, and the third finds it and makes no
    // call.
    const Case cases[] = {
        {"Local Port", true, {}},
        {kMonitor, true, {"AddMonitor Vendor Monitor"}},
        {kMonitor, true, {}},
        // The test is case-sensitive; the spooler then refuses the name (logged below).
        {"local port", false, {}},
    };
    for (const Case& c : cases) {
        // Clears the recorded calls but keeps installed monitors, which the third case relies on.
        platform::ResetSpoolerForTests();
        const auto action = Line({"create", c.name, "vendmon.dll", ""});
        EXPECT_EQ(action->GetWeight(), 5);
        EXPECT_EQ(action->Perform(), c.result) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
    }
    // One log line over four cases: two find the monitor installed, one adds it, and only the last
    // is refused.
    EXPECT_THAT(LogWith("AddMonitor failed"),
                ElementsAre("MonitorAction::Perform: Call to AddMonitor failed. Error Code: 3006"));
    EXPECT_TRUE(MonitorAction::monitorExists(kMonitor));
    EXPECT_FALSE(MonitorAction::monitorExists("vendor monitor"));
}

TEST_F(MonitorActionTest, AssociateReAddsTheGroupsDriversAndEnablesBidiOnLocalPrinters) {
    ASSERT_TRUE(platform::AddMonitor("", 2, {kMonitor, "", "vendmon.dll"}));
    GetUninstallLog().SetSpecialValue("DriverListNew", "Group One", "1");
    GetUninstallLog().SetSpecialValue("DriverListNew", "Group One Done", "1");
    GetUninstallLog().SetSpecialValue("DriverList", "Group Zero", "1");
    AddDriver("Group One");
    // Names the monitor already, so Associate must not re-add it, while Disassociate must.
    AddDriver("Group One Done", kMonitor);
    AddDriver("Group Zero");
    AddPrinter("Laser", "LPT1:", "Group One");
    AddPrinter("Other", "LPT2:", "Group Zero");
    // The connection uses a driver of the group, so only its server name keeps it out of the
    // SetPrinter calls.
    ASSERT_EQ(platform::SeedPrinterConnection("FARAWAY", "Shared", "Group One"), 0u);
    // Drops the calls made by the set-up, so the lists below hold only what the line itself did.
    platform::ResetSpoolerForTests();

    EXPECT_TRUE(Line({"Associate", kMonitor, "1"})->Perform());
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(1), kMonitor);
    EXPECT_EQ(MonitorOf("Group One"), kMonitor);
    EXPECT_EQ(MonitorOf("Group Zero"), "");
    // Shows the order too: drivers are re-added before printers are changed.
    EXPECT_THAT(Calls(), ElementsAre("AddPrinterDriverEx Group One", "SetPrinter Laser"));
    EXPECT_NE(AttributesOf("Laser") & platform::kPrinterAttributeEnableBidi, 0u);
    EXPECT_EQ(AttributesOf("Other") & platform::kPrinterAttributeEnableBidi, 0u);
    EXPECT_THAT(LogWith("checkBidi"), IsEmpty());

    platform::ResetSpoolerForTests();
    EXPECT_TRUE(Line({"Disassociate", kMonitor, "1"})->Perform());
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(1), "");
    EXPECT_EQ(MonitorOf("Group One"), "");
    EXPECT_EQ(MonitorOf("Group One Done"), "");
    // No SetPrinter call appears, because Disassociate leaves the printers' bidirectional setting
    // as it is.
    EXPECT_THAT(Calls(),
                ElementsAre("AddPrinterDriverEx Group One", "AddPrinterDriverEx Group One Done"));
}

TEST_F(MonitorActionTest, AssociateUsesTheRegisteredDriverUpdater) {
    // The updater is a plain function pointer, so the lambda cannot capture; a static vector can
    // be reached without that. It is cleared first because it outlives the test body.
    static std::vector<std::string> updated;
    updated.clear();
    MonitorAction::SetDriverUpdater([](platform::DriverInfo6& record, int level) {
        updated.push_back(record.name + "|" + record.monitorName + "|" + std::to_string(level));
        return true;
    });
    GetUninstallLog().SetSpecialValue("DriverList", "Group Zero", "1");
    AddDriver("Group Zero");
    EXPECT_TRUE(Line({"Associate", kMonitor, "0"})->Perform());
    // The updater receives the record with the new monitor already filled in, and 6 as the level
    // of this machine.
    EXPECT_THAT(updated, ElementsAre("Group Zero|Vendor Monitor|6"));
    // With an updater registered the built-in re-add is not used, and there is no printer that
    // would cause a SetPrinter call.
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(MonitorActionTest, DeleteKeepsPortsThatAPrinterUses) {
    ASSERT_TRUE(platform::AddMonitor("", 2, {kMonitor, "", "vendmon.dll"}));
    for (const char* port : {"V1:", "V2:", "V3:"}) {
        // The scripted answer supplies the port name that the following AddPort creates, so it has
        // to be set first.
        platform::ScriptAddPortAnswer(kMonitor, port);
        ASSERT_TRUE(platform::AddPort("", 0, kMonitor));
    }
    // The space and the lower case check that the port field is split, trimmed and compared
    // without regard to case. V1: comes before the used port and is deleted; V3: comes after it
    // and stays.
    AddPrinter("Pooled", "LPT1:, v2:");
    EXPECT_TRUE(Line({"Delete", kMonitor})->Perform());
    EXPECT_THAT(PortsOf(kMonitor), ElementsAre("V2:", "V3:"));
    EXPECT_TRUE(MonitorAction::monitorExists(kMonitor));

    // The pooled printer now uses only LPT1:, so both remaining ports are free and the monitor can
    // go as well.
    AddPrinter("Pooled", "LPT1:");
    EXPECT_TRUE(Line({"Delete", kMonitor})->Perform());
    EXPECT_THAT(PortsOf(kMonitor), IsEmpty());
    EXPECT_FALSE(MonitorAction::monitorExists(kMonitor));
    // A monitor that is gone counts as deleted.
    ClearLog();
    // deletePortMonitor is called directly because Perform returns true for Delete whatever
    // happened. The constructor needs a vector it can modify, and the temporary one lives until
    // the construction is complete.
    MonitorAction action(
        *std::make_unique<std::vector<CStdStr>>(std::vector<CStdStr>{"Delete", kMonitor}));
    EXPECT_TRUE(action.deletePortMonitor());
    EXPECT_THAT(LogWith("MonitorAction::"), IsEmpty());
}

TEST_F(MonitorActionTest, DeleteLogsAFailedPortDeletion) {
    ASSERT_TRUE(platform::AddMonitor("", 2, {kMonitor, "", "vendmon.dll"}));
    platform::ScriptAddPortAnswer(kMonitor, "V1:");
    ASSERT_TRUE(platform::AddPort("", 0, kMonitor));
    // The injected error is the 5 expected in the log. The failed deletion ends the port loop, so
    // DeleteMonitor is not reached and the monitor is still there at the end.
    platform::InjectSpoolerFault("DeletePort", "V1:", platform::kErrorAccessDenied, 1);
    EXPECT_TRUE(Line({"Delete", kMonitor})->Perform());
    EXPECT_THAT(LogWith("deletePortMonitor"),
                ElementsAre("MonitorAction::deletePortMonitor: DeletePort of port V1: failed with "
                            "error code 5"));
    EXPECT_TRUE(MonitorAction::monitorExists(kMonitor));
}

TEST_F(MonitorActionTest, InvalidOperationFails) {
    const auto action = Line({"Install", kMonitor});
    EXPECT_EQ(action->GetOperation(), MonitorAction::kNone);
    EXPECT_FALSE(action->Perform());
    EXPECT_THAT(LogWith("ctor"), ElementsAre("MonitorAction::ctor: Invalid operation: Install"));
    // Even two lines with the same fields are not equal.
    EXPECT_FALSE(Line({"Delete", kMonitor})->IsEqual(*Line({"Delete", kMonitor})));
    // Text that is no number gives group 0. In the Create line below, "3" is taken as the DLL
    // name, so the index stays -1.
    EXPECT_EQ(Line({"Associate", kMonitor, "x"})->GetGroupIndex(), 0);
    EXPECT_EQ(Line({"Create", kMonitor, "3"})->GetGroupIndex(), -1);
}

TEST_F(MonitorActionTest, DriverStillUsedOverTheProductsLists) {
    struct Case {
        const char* driver;
        bool used;    // not a host-CD install
        bool usedCd;  // a host-CD install
        bool byZero;
        bool byOne;
        bool byMinusOne;
    };
    // The product and OEM rows are used only on a host CD, while the group columns ignore that.
    // "Ini Driver No Inf" shows the INF rule: unused for the product, used for any group asked. In
    // the level rows, -1 gives the same answers as group 0. "Oem No Section" names a missing
    // install section and matches only without a filter.
    const Case cases[] = {
        {"Listed Old", true, true, true, false, true},
        {"Listed New", true, true, false, true, true},
        {"Listed Zero", false, false, false, false, false},
        {"Listed Text", false, false, false, false, false},
        {"Ini Driver", true, true, true, true, true},
        {"Ini Driver No Inf", false, false, true, true, true},
        {"Unst Level 0", false, true, true, false, true},
        {"Unst Level 1", false, true, false, true, false},
        {"Oem Level 1", false, true, false, true, false},
        {"Oem Level 0", false, true, true, false, true},
        {"oem level 0", false, false, false, false, false},  // OEM names compare exactly
        {"Oem No Section", false, true, false, false, false},
        {"Oem Undecorated", false, false, false, false, false},
        {"Foreign Driver", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        for (const bool hostCd : {false, true}) {
            // isHostCDInstall keeps its first answer, so without a reset the second round would
            // still see the first product key. The messages are set again because the reset comes
            // after SetUp.
            ResetState();
            UseMessages("[Global]\nOEM=Vendor\n");
            Fixtures(hostCd);
            EXPECT_EQ(isHostCDInstall(), hostCd);
            EXPECT_EQ(isDriverStillUsed(c.driver, GetUninstallLog()), hostCd ? c.usedCd : c.used)
                << hostCd;
        }
        // These questions run on the fixtures of the last round, the host-CD one, which makes no
        // difference to isDriverStillUsedBy.
        const struct {
            int group;
            bool expected;
        } groups[] = {{0, c.byZero}, {1, c.byOne}, {-1, c.byMinusOne}};
        for (const auto& g : groups) {
            // The OEM list is built with the filter of its first question.
            DriverOwnership::ResetForTests();
            EXPECT_EQ(isDriverStillUsedBy(c.driver, g.group), g.expected) << g.group;
        }
    }
}

TEST_F(MonitorActionTest, TheLibrarysOneResetEmptiesTheSlotList) {
    // Touching the slot list also registers MonitorAction's reset hook, through which the general
    // reset below reaches it.
    MonitorAction::SetAssociatedMonitor(1, "Vendor Monitor");
    platform::ResetAllForTests();
    EXPECT_EQ(MonitorAction::GetAssociatedMonitor(1), "");
    platform::Machine::UseFolder(Root());
}

TEST_F(MonitorActionTest, HostCdAnswerIsKept) {
    // The lower-case key gives false. The second key would give true if it were read, so the
    // repeated false proves that the answer is kept.
    UseProductIni("[GENERAL]\nProductKey=VNT_hostcd\n");
    EXPECT_FALSE(isHostCDInstall());
    UseProductIni("[GENERAL]\nProductKey=VNT_HostCD\n");
    EXPECT_FALSE(isHostCDInstall());
}

TEST_F(MonitorActionTest, DriverListedModes) {
    Fixtures(false);
    UninstallLog& log = GetUninstallLog();
    // Group 0 finds only the first list, -1 finds an entry of the second one too, and group 2 has
    // no list that holds it.
    EXPECT_TRUE(DriverOwnership::IsDriverListed("Listed Old", log, 0));
    EXPECT_FALSE(DriverOwnership::IsDriverListed("Listed Old", log, 1));
    EXPECT_TRUE(DriverOwnership::IsDriverListed("Listed New", log, -1));
    EXPECT_FALSE(DriverOwnership::IsDriverListed("Listed New", log, 2));
}

TEST_F(MonitorActionTest, ModelsSectionTakesTheLastMatchingDecoration) {
    struct Case {
        const char* value;
        const char* section;
    };
    // In the first value the later decoration wins over the more specific one before it. A space
    // before the decoration keeps it from matching, a decoration for another platform leaves the
    // plain name, and a value without a name before the comma comes back unchanged.
    const Case cases[] = {
        {"Models,NTamd64.5.2,NTamd64", "Models.NTamd64"},
        {"Models, NTamd64", "Models"},
        {"Models", "Models"},
        {"Models,NTx86", "Models"},
        {",NTamd64", ",NTamd64"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverOwnership::GetModelsSection(c.value), c.section) << c.value;
    }
}

}  // namespace
