#include "printing/DriverComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/ActionEffect.h"
#include "actions/FileAction.h"
#include "actions/MonitorAction.h"
#include "core/SpoolerControl.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/SetupApi.h"
#include "platform/Spooler.h"
#include "platform/Winspool.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterComponent.h"
#include "printing/testsupport/ComponentTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Where the copy actions put the driver files before the add.
constexpr char kStaging[] = "C:\\WINDOWS\\system32\\spool\\drivers\\x64";
// Where the spooler keeps the files after the add. The last folder, 3, goes with the version 3
// that Record uses by default.
constexpr char kInstalled[] = "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3";
constexpr char kPackage[] = "C:\\Pkg\\Drivers";
constexpr char kDriver[] = "Vendor Laser";

// A printer that records what it is asked to do.
class RecordingPrinter : public InstallComponent {
  public:
    // The call list is not owned and has to outlive the printer; one list shared by several
    // printers shows the order in which they were called.
    RecordingPrinter(std::string name, std::vector<std::string>* calls, bool uninstallResult = true)
        : name_(std::move(name)), calls_(calls), uninstallResult_(uninstallResult) {}

    // The two weights differ, so a sum that mixed up install and uninstall would show.
    unsigned int GetInstallWeight() override { return 5; }
    unsigned int GetUninstallWeight() override { return 4; }
    bool Install() override {
        calls_->push_back("Install " + name_);
        // The failure is deliberate: a driver whose Install still returns true shows that it does
        // not take over the printers' results.
        return false;
    }
    bool Uninstall() override {
        calls_->push_back("Uninstall " + name_);
        return uninstallResult_;
    }
    bool IsReady() override { return true; }
    void Add(std::unique_ptr<InstallComponent>) override {}
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return name_; }
    void LogComponent() override {}

  private:
    std::string name_;
    std::vector<std::string>* calls_;
    bool uninstallResult_;
};

// A queue of the printer class, so that the driver hands it its print processor.
class RecordingQueue : public PrinterComponent {
  public:
    RecordingQueue(const std::string& name, std::vector<std::string>* calls)
        : PrinterComponent(Queue(name), PrinterOptions()), calls_(calls) {}
    // Notes the print processor it was given when it is installed.
    bool Install() override {
        // Name and file are written with a comma between them, so vproc,vproc.dll comes out
        // unchanged and a queue without a print processor leaves a lone comma.
        calls_->push_back("Install queue " + GetName() + " " + GetOptions().printProcessor + "," +
                          GetOptions().printProcessorFile);
        return true;
    }

  private:
    // Static, because it is called for the base class argument, before this object's own members
    // exist.
    static std::unique_ptr<platform::PrinterInfo2> Queue(const std::string& name) {
        auto record = std::make_unique<platform::PrinterInfo2>();
        record->printerName = name;
        return record;
    }

    std::vector<std::string>* calls_;
};

// A staging copy that fails (fatally) the first `failures` times, then copies its file.
class FlakyCopy : public Action {
  public:
    FlakyCopy(std::string source, std::string destination, int failures)
        : source_(std::move(source)), destination_(std::move(destination)), failures_(failures) {
        // Counted in the driver's install weight; the tests add it up as the separate 2.
        SetWeight(2);
    }
    bool Perform() override {
        // Failed runs count too, so the tests can tell how often copyFiles ran the action.
        ++runs;
        // With failures at 1, the first run returns false and the second copies the file.
        if (failures_ > 0) {
            --failures_;
            return false;
        }
        return platform::CopyFile(source_, destination_, false);
    }
    // Being fatal is what lets a failed run reach the driver as a failed staging.
    bool IsFatal() override { return true; }
    void DescribeEffect(ActionEffect& effect) const override { effect.AlwaysRuns(); }

    int runs = 0;

  private:
    std::string source_;
    std::string destination_;
    int failures_;
};

// Shared ground for the tests: product settings, texts and package files, plus helpers that build
// a driver and read the spooler back.
class DriverComponentTest : public componenttest::ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        UseProductIni(std::string("[GENERAL]\nProductKey=") + componenttest::kProductKey +
                      "\nDriverDirX64=Drivers\\X64\nDriverDir2K=Drivers\\2K\n");
        // The tests compare whole messages built from these texts, and OEM also feeds the media
        // path of the INF copy.
        UseLanguage("en",
                    "[Global]\nINSTALLING=Installing %s\nUNINSTALLING=Removing %s\n"
                    "ERROR_TITLE=Setup error\nOEM=Vendor\n[Errors]\n"
                    "DriverFailed=The driver %s could not be installed.\n");
        for (const char* file : {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp",
                                 "vlaser.ini", "vlaser.inf"}) {
            // Each file holds its own name as content, so reading a copy back tells which file it
            // came from.
            ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\" + file, file));
        }
        // The stopped mark and the monitor associations are static and would otherwise carry over
        // from one test to the next.
        SpoolerControl::ResetForTests();
        MonitorAction::ResetForTests();
    }
    void TearDown() override {
        platform::ResetSetupApiFaults();
        SpoolerControl::ResetForTests();
        MonitorAction::ResetForTests();
        ComponentTest::TearDown();
    }

    // Names without a folder, so the component has to place them itself. Version 3 suits the
    // fixture's default Windows; other versions make an alternate driver there.
    static std::unique_ptr<platform::DriverInfo6> Record(uint32_t version = 3) {
        auto record = std::make_unique<platform::DriverInfo6>();
        record->name = kDriver;
        record->version = version;
        record->driverPath = "vlaser.dll";
        record->dataFile = "vlaser.ppd";
        record->configFile = "vlaserui.dll";
        record->helpFile = "vlaser.hlp";
        record->dependentFiles = {"vlaser.ini"};
        record->mfgName = "Vendor";
        return record;
    }

    // The INF form whose file actions stage the five driver files from the package; the last
    // staging copy fails `failures` times first.
    std::unique_ptr<DriverComponent> Make(int failures = 0, uint32_t version = 3,
                                          int monitorGroup = -1,
                                          const std::string& processor = "") {
        ActionSet actions;
        for (const char* file : {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp"}) {
            // The destination ends in a backslash, which makes it a folder: each file keeps its
            // own name there.
            std::vector<CStdStr> fields = {"COPY", std::string(kPackage) + "\\" + file,
                                           std::string(kStaging) + "\\"};
            actions.Add(std::make_unique<FileAction>(fields));
        }
        auto flaky = std::make_unique<FlakyCopy>(std::string(kPackage) + "\\vlaser.ini",
                                                 std::string(kStaging) + "\\vlaser.ini", failures);
        // A plain pointer to an action that the driver will own. It is valid only while that
        // driver lives, and the next Make replaces it.
        flaky_ = flaky.get();
        actions.Add(std::move(flaky));
        auto driver = std::make_unique<DriverComponent>(Record(version), 6, actions,
                                                        std::string(kPackage) + "\\vlaser.inf",
                                                        monitorGroup, processor);
        // The constructor has to empty the set it was given.
        EXPECT_EQ(actions.GetCount(), 0);
        // Set before a test adds its printers, so only the driver itself reports to the sink.
        driver->SetTransfer(&sink_);
        return driver;
    }

    static std::vector<platform::DriverInfo6> Installed() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::DriverInfo6> drivers;
        // A buffer size of 1048576 bytes makes the usual first call for the size unnecessary. If
        // the call fails, the list comes back empty.
        platform::EnumPrinterDrivers("", "", 6, &drivers, 1 << 20, &needed, &returned);
        return drivers;
    }

    static void SetSpooler(bool running) {
        // Changes the service directly, not through SpoolerControl, so printing is not marked as
        // stopped. A mark found later was set by the driver.
        ASSERT_TRUE(platform::SetServiceState(
            "Spooler", running ? platform::kServiceRunning : platform::kServiceStopped));
    }

    static void SeedDriver(const std::string& name, const std::string& monitor) {
        platform::DriverInfo6 driver;
        driver.name = name;
        // A file name that differs from those in Record, so a seeded driver cannot be taken for
        // the one that Make installs.
        driver.driverPath = "other.dll";
        driver.monitorName = monitor;
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    }

    std::vector<std::string> calls_;
    FlakyCopy* flaky_ = nullptr;
};

TEST_F(DriverComponentTest, InstallAddsTheDriverAndThenItsPrinters) {
    auto driver = Make();
    driver->Add(std::make_unique<RecordingPrinter>("Office", &calls_));
    driver->Add(std::make_unique<RecordingPrinter>("Lobby", &calls_));
    // 10 for the driver, 4 for the four file copies, 2 for the flaky copy and 5 for each printer
    // make 26. The uninstall sum is 10 + 4 + 4 = 18, without the copies.
    EXPECT_EQ(driver->GetInstallWeight(), 10u + 4u + 2u + 5u + 5u);
    EXPECT_EQ(driver->GetUninstallWeight(), 10u + 4u + 4u);

    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFinished);
    ASSERT_EQ(Installed().size(), 1u);
    // The record held a plain name; the spooler lists the file with its full path in the version
    // folder.
    EXPECT_EQ(Installed()[0].dataFile, std::string(kInstalled) + "\\vlaser.ppd");
    EXPECT_EQ(ReadFile(std::string(kInstalled) + "\\vlaser.ini"), "vlaser.ini");
    EXPECT_THAT(calls_, ElementsAre("Install Office", "Install Lobby"));
    EXPECT_THAT(sink_.texts, ElementsAre("Installing Vendor Laser"));
    EXPECT_EQ(sink_.steps.back(), 10);
    // The recording printers make no spooler calls, so the add is the last one.
    EXPECT_EQ(platform::SpoolerCalls().back(), "AddPrinterDriver Vendor Laser");
    // The INF went into the system; the staged files were logged for no installer.
    EXPECT_EQ(GetUninstallLog().GetInstaller(), componenttest::kProductKey);

    // Finished: a second call does nothing more.
    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(DriverComponentTest, ADriverForAnInstalledDriverInstallsItsPrintersOnce) {
    DriverComponent driver("Vendor Laser");
    driver.Add(std::make_unique<RecordingPrinter>("Office", &calls_));
    driver.Add(std::make_unique<RecordingPrinter>("Lobby", &calls_));
    EXPECT_TRUE(driver.Install());
    // The printers were installed by the first call, and printersInstalled_ keeps the second from
    // repeating them.
    EXPECT_TRUE(driver.Install());
    EXPECT_THAT(calls_, ElementsAre("Install Office", "Install Lobby"));

    // Without printers both calls succeed and leave the spooler's list empty.
    DriverComponent bare("Vendor Laser");
    EXPECT_TRUE(bare.Install());
    EXPECT_TRUE(bare.Install());
    EXPECT_TRUE(Installed().empty());
}

TEST_F(DriverComponentTest, AStoppedSpoolerFreezesTheDriverUntilTheSecondPass) {
    auto driver = Make();
    driver->Add(std::make_unique<RecordingPrinter>("Office", &calls_));
    // The copies themselves succeed in this test; the stopped service alone causes the freeze.
    SetSpooler(false);
    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFrozen);
    EXPECT_TRUE(Logged("DriverComponent::Install: Freezing driver object Vendor Laser"));
    // Printing is marked as stopped, so the engine restarts it and runs the second pass.
    EXPECT_TRUE(SpoolerControl::IsPrintingStopped());
    EXPECT_THAT(calls_, IsEmpty());

    ASSERT_TRUE(SpoolerControl().StartPrinting());
    // The same object is called again, as the engine's second pass would do. Only now does the
    // spooler get the driver, and the printer follows it.
    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFinished);
    EXPECT_EQ(Installed().size(), 1u);
    EXPECT_THAT(calls_, ElementsAre("Install Office"));
    // The files were staged once.
    EXPECT_EQ(flaky_->runs, 1);
}

TEST_F(DriverComponentTest, AFrozenDriverFailsWhenTheSpoolerIsStillStopped) {
    auto driver = Make();
    SetSpooler(false);
    EXPECT_TRUE(driver->Install());
    // The spooler was not started between the two calls. The result is false, but the driver stays
    // frozen, so one more pass could still add it.
    EXPECT_FALSE(driver->Install());
    EXPECT_TRUE(
        Logged("DriverComponent::Install: We are trying to un-freeze, but the spooler is "
               "still not running."));
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFrozen);
    EXPECT_TRUE(Installed().empty());
}

TEST_F(DriverComponentTest, FilesThatCannotBeStagedStopPrintingAndAreCopiedAgain) {
    // One failure: the first run fails, the driver stops printing, and the second run within the
    // same Install copies the file.
    auto driver = Make(1);
    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(flaky_->runs, 2);
    EXPECT_TRUE(Logged("SpoolerControl::StopPrinting: Printing has been stopped."));
    // The spooler is down: the driver waits for the engine's second pass.
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFrozen);
    EXPECT_TRUE(SpoolerControl::IsPrintingStopped());

    ASSERT_TRUE(SpoolerControl().StartPrinting());
    EXPECT_TRUE(driver->Install());
    // Still two: the second pass finds the files staged and goes straight to the add.
    EXPECT_EQ(flaky_->runs, 2);
    EXPECT_EQ(Installed().size(), 1u);
}

TEST_F(DriverComponentTest, FilesThatCannotBeStagedAtAllLeaveTheDriverOut) {
    // The spooler cannot be stopped: a queue refuses to pause.
    platform::PrinterInfo2 queue;
    queue.printerName = "Office";
    queue.portName = "LPT1:";
    queue.driverName = "Generic";
    queue.attributes = platform::kPrinterAttributeLocal;
    ASSERT_EQ(platform::SeedPrinter(queue), 0u);
    // Pausing this queue is refused with access denied, code 5, so StopPrinting fails and the code
    // appears in the log line checked below.
    platform::InjectSpoolerFault("SetPrinter", "Office", platform::kErrorAccessDenied);

    auto driver = Make(5);
    EXPECT_FALSE(driver->Install());
    // The second copy run comes only after a successful stop, so there is one run although the
    // action would have failed five times.
    EXPECT_EQ(flaky_->runs, 1);
    EXPECT_TRUE(Logged("DriverComponent::Install: Could not stop the spooler. Error code: 5"));
    EXPECT_TRUE(
        Logged("DriverComponent::Install: Unable to copy all files for driver Vendor Laser"));
    // Neither finished nor frozen: a further Install would start with the copies again.
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kReady);
    EXPECT_TRUE(Installed().empty());
    EXPECT_FALSE(SpoolerControl::IsPrintingStopped());
}

TEST_F(DriverComponentTest, ARefusedDriverIsReportedAndFinished) {
    auto driver = Make();
    driver->Add(std::make_unique<RecordingPrinter>("Office", &calls_));
    platform::InjectSpoolerFault("AddPrinterDriver", kDriver, platform::kErrorAccessDenied, 1);
    EXPECT_FALSE(driver->Install());
    // The text from the language file with the driver's name filled in, then on a new line the
    // system's text for code 5 and the code in brackets.
    const std::string message = "The driver Vendor Laser could not be installed.\n" +
                                std::string(GetSystemErrorText(5).c_str()) + " (5)";
    EXPECT_THAT(sink_.messages, ElementsAre("Setup error\n" + message));
    EXPECT_TRUE(
        Logged("DriverComponent::Install: The driver Vendor Laser could not be "
               "installed."));
    EXPECT_EQ(sink_.steps.back(), 10);
    EXPECT_THAT(calls_, IsEmpty());
    EXPECT_EQ(driver->GetInstallState(), DriverComponent::kFinished);
    // A later pass (printing stopped and started again) adds nothing and keeps the failure.
    EXPECT_FALSE(driver->Install());
    EXPECT_THAT(sink_.messages, SizeIs(1));
}

TEST_F(DriverComponentTest, AMissingStagedFileIsRefusedBySpooler) {
    // The staging copies do not fail the component; the spooler's refusal does.
    ActionSet none;
    DriverComponent driver(Record(), 6, none, std::string(kPackage) + "\\vlaser.inf", -1, "");
    // No actions means that nothing reaches the staging folder, yet copyFiles reports success. The
    // spooler then misses the record's files and refuses with code 2. SetTransfer was not called
    // here, so the message arrives through the global transfer.
    EXPECT_FALSE(driver.Install());
    EXPECT_THAT(sink_.messages, ElementsAre(::testing::HasSubstr("(2)")));
}

TEST_F(DriverComponentTest, AlternateDriversPerSystemAndVersion) {
    // Windows 98 takes both versions tried, NT 4.0 only version 2, and Windows 2000 and later only
    // version 3.
    const struct {
        machinetest::Windows windows;
        uint32_t version;
        bool alternate;
    } cases[] = {
        {machinetest::kWin98, 0, false},  {machinetest::kWin98, 3, false},
        {machinetest::kNT4, 2, false},    {machinetest::kNT4, 3, true},
        {machinetest::kNT4, 0, true},     {machinetest::kWin2000, 3, false},
        {machinetest::kWin2000, 2, true}, {machinetest::kXPx64, 3, false},
        {machinetest::kXPx64, 0, true},   {machinetest::kVista, 3, false},
        {machinetest::kVista, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windows.major) + "." + std::to_string(c.windows.minor) +
                     " version " + std::to_string(c.version));
        UseWindows(c.windows);
        ActionSet none;
        // The record form is enough here, as the answer depends on the record and the running
        // system alone.
        DriverComponent driver(Record(c.version), 6, none);
        EXPECT_EQ(driver.IsAlternateDriver(), c.alternate);
        if (c.alternate) {
            EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(*Record(c.version), 6));
            EXPECT_TRUE(
                Logged("UpdatePrinterDriver: not updating alt driver Vendor Laser (version " +
                       std::to_string(c.version) + "): wrong OS"));
            // An alternate driver returns true before any spooler work, so success here does not
            // mean that it was updated.
            EXPECT_TRUE(platform::SpoolerCalls().empty());
        }
    }
    // Without a record there is no version to compare, so the answer is false.
    EXPECT_FALSE(DriverComponent("Vendor Laser").IsAlternateDriver());
}

TEST_F(DriverComponentTest, AnAlternateDriverRefusesPrintersAndSkipsItsInf) {
    // Version 0 does not suit the default machine, which makes this an alternate driver.
    auto driver = Make(0, 0);
    ASSERT_TRUE(driver->IsAlternateDriver());
    driver->Add(std::make_unique<RecordingPrinter>("Office", &calls_));
    EXPECT_TRUE(driver->GetPrintObjects().empty());
    EXPECT_TRUE(
        Logged("DriverComponent::Add: cannot add print objects to alternate "
               "drivers."));
    EXPECT_TRUE(Logged("\tDriver name: Vendor Laser"));
    EXPECT_TRUE(Logged("\tPrinter name: Office"));

    // Added for point-and-print clients of another Windows, without its INF in this system.
    auto record = Record(0);
    // The environment decides which driver folder and which driver list the spooler uses, so both
    // are asked for by this name below.
    record->environment = "Windows 4.0";
    std::string folder;
    ASSERT_TRUE(platform::GetPrinterDriverDirectory("", "Windows 4.0", 1, &folder));
    for (const char* file :
         {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp", "vlaser.ini"}) {
        // Written straight into the folder for that environment, because the component gets no
        // copy actions.
        ASSERT_TRUE(WriteFile(folder + "\\" + file, file));
    }
    ActionSet none;
    DriverComponent alternate(std::move(record), 6, none, std::string(kPackage) + "\\vlaser.inf",
                              -1, "");
    EXPECT_TRUE(alternate.Install());
    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<platform::DriverInfo6> drivers;
    ASSERT_TRUE(
        platform::EnumPrinterDrivers("", "Windows 4.0", 6, &drivers, 1 << 20, &needed, &returned));
    EXPECT_EQ(drivers.size(), 1u);
    platform::FindData found;
    // No INF of that pattern in the system folder shows that copyInf was skipped.
    EXPECT_EQ(platform::FindFirstFile("C:\\WINDOWS\\Inf\\oem*.inf", &found),
              platform::kInvalidFindHandle);
    // recordDriverFiles leaves alternate drivers out, and with no actions to run nothing else is
    // logged under the driver's group.
    EXPECT_TRUE(SubComponents("Driver Vendor Laser").empty());
}

TEST_F(DriverComponentTest, TheMonitorIsTheGroupsOrTheInstalledDriversWhenInstalled) {
    // Only Vendor Monitor is added. Local Port is expected to exist on the simulated machine
    // already, and Gone Monitor does not exist.
    ASSERT_TRUE(platform::AddMonitor("", 2, {"Vendor Monitor", "", "vendmon.dll"}));
    const struct {
        const char* title;
        const char* associated;
        const char* installedDriverMonitor;  // null: no installed driver of the name
        const char* expected;
    } cases[] = {
        {"associated and installed", "Vendor Monitor", nullptr, "Vendor Monitor"},
        {"associated, not installed: none", "Gone Monitor", nullptr, ""},
        {"the installed driver's", "Gone Monitor", "Local Port", "Local Port"},
        {"no association: the installed driver's", "", "Vendor Monitor", "Vendor Monitor"},
        {"nothing", "", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MonitorAction::ResetForTests();
        MonitorAction::SetAssociatedMonitor(2, c.associated);
        // The driver added in the previous round would otherwise offer its monitor to the next
        // one. Where there is no driver to delete, the result does not matter.
        platform::DeletePrinterDriver("", "", kDriver);
        if (c.installedDriverMonitor != nullptr) {
            SeedDriver(kDriver, c.installedDriverMonitor);
        }
        // The last argument is the monitor group and has to match the 2 used in
        // SetAssociatedMonitor.
        auto driver = Make(0, 3, 2);
        ASSERT_TRUE(driver->Install());
        EXPECT_EQ(driver->GetRecord()->monitorName, c.expected);
        // A seeded driver of the same name is replaced by the add, not listed beside it.
        ASSERT_EQ(Installed().size(), 1u);
        EXPECT_EQ(Installed()[0].monitorName, c.expected);
    }
}

TEST_F(DriverComponentTest, AnInstalledDriversMonitorThatIsGoneIsDropped) {
    platform::DriverInfo6 seeded;
    seeded.name = kDriver;
    seeded.driverPath = "other.dll";
    seeded.monitorName = "Gone Monitor";
    ASSERT_EQ(platform::SeedPrinterDriver(seeded), 0u);
    auto driver = Make();
    ASSERT_TRUE(driver->Install());
    // No monitor was associated in this test, so the name came from the seeded driver. It names a
    // monitor that is not installed, and the second check in chooseMonitor clears it.
    EXPECT_EQ(Installed()[0].monitorName, "");
}

TEST_F(DriverComponentTest, AFailedInfCopyAddsAPlainCopyNamedAfterTheMaker) {
    // Without the setup library the regular INF copy fails, which leads copyInf to its plain copy.
    platform::SetSetupApiLibraryMissing(true);
    auto driver = Make();
    EXPECT_TRUE(driver->Install());
    EXPECT_EQ(ReadFile("C:\\WINDOWS\\Inf\\Vendorvlaser.inf"), "vlaser.inf");
    // Four file copies, the flaky copy and the added INF copy.
    EXPECT_EQ(driver->GetFileActions().GetCount(), 6);
}

TEST_F(DriverComponentTest, ThePrintProcessorGoesToPrinterQueuesOnly) {
    auto driver = Make(0, 3, -1, "vproc,vproc.dll");
    driver->Add(std::make_unique<RecordingQueue>("Office", &calls_));
    driver->Add(std::make_unique<RecordingPrinter>("Lobby", &calls_));
    EXPECT_TRUE(driver->Install());
    // Both printers are installed in the order they were added, but only the queue is a
    // PrinterComponent and receives the print processor.
    EXPECT_THAT(calls_, ElementsAre("Install queue Office vproc,vproc.dll", "Install Lobby"));

    // Without a print processor the queue keeps its own.
    calls_.clear();
    auto plain = Make();
    plain->Add(std::make_unique<RecordingQueue>("Hall", &calls_));
    // Removes the driver left by the first half, so the second add starts without one.
    platform::DeletePrinterDriver("", "", kDriver);
    EXPECT_TRUE(plain->Install());
    EXPECT_THAT(calls_, ElementsAre("Install queue Hall ,"));
}

// Starts from an installed driver with printers in the spooler and hands the tests the component
// that removes it.
class DriverUninstallTest : public DriverComponentTest {
  protected:
    // The driver installed with the spooler printers of the names, the removal maps read from the
    // machine as an uninstall starts, and the component the uninstall road makes for the driver.
    std::unique_ptr<DriverComponent> Installed(const std::vector<std::string>& printers) {
        // The component made here is destroyed at once, while its driver stays in the spooler.
        // flaky_ must not be used after this.
        EXPECT_TRUE(Make()->Install());
        for (const std::string& name : printers) {
            platform::PrinterInfo2 printer;
            printer.printerName = name;
            printer.portName = "LPT1:";
            printer.driverName = kDriver;
            printer.attributes = platform::kPrinterAttributeLocal;
            EXPECT_EQ(platform::SeedPrinter(printer), 0u);
        }
        // The map is read from the machine, so it has to be made after the printers are seeded;
        // IsDriverInUse would otherwise not know them.
        PrintKiller::CreateDriverMap();
        ActionSet none;
        auto driver = std::make_unique<DriverComponent>(Record(), 6, none);
        driver->SetTransfer(&sink_);
        // The install above also reported to the sink; clearing it leaves only what the uninstall
        // reports.
        sink_.texts.clear();
        sink_.steps.clear();
        return driver;
    }

    // A printer whose uninstall deletes its spooler printer, or fails.
    class RemovedPrinter : public RecordingPrinter {
      public:
        RemovedPrinter(const std::string& name, std::vector<std::string>* calls, bool removed)
            : RecordingPrinter(name, calls, removed), removed_(removed) {}
        // With removed set, the spooler printer is really deleted before success is reported, so
        // nothing in the spooler holds the driver when its turn comes. Otherwise the printer stays
        // and the result is false.
        bool Uninstall() override {
            if (removed_) {
                platform::PrinterDefaults defaults;
                // Deleting a printer needs administrative rights on the handle, which default
                // access does not give.
                defaults.desiredAccess = platform::kPrinterAllAccess;
                platform::PrinterHandle handle = platform::kNullPrinterHandle;
                EXPECT_TRUE(platform::OpenPrinter(GetName().c_str(), &handle, &defaults));
                EXPECT_TRUE(platform::DeletePrinter(handle));
                platform::ClosePrinter(handle);
            }
            return RecordingPrinter::Uninstall();
        }

      private:
        bool removed_;
    };

    // The name is qualified because Installed in this class hides the base fixture's list of
    // drivers.
    bool DriverInstalled() { return !DriverComponentTest::Installed().empty(); }
};

TEST_F(DriverUninstallTest, ThePrintersGoFirstThenTheDriver) {
    auto driver = Installed({"Office", "Lobby"});
    driver->Add(std::make_unique<RemovedPrinter>("Office", &calls_, true));
    driver->Add(std::make_unique<RemovedPrinter>("Lobby", &calls_, true));
    EXPECT_TRUE(driver->Uninstall());
    EXPECT_THAT(calls_, ElementsAre("Uninstall Office", "Uninstall Lobby"));
    EXPECT_TRUE(Logged("Uninstalling driver: Vendor Laser"));
    // The status text is set only when the driver is really removed, so it shows that the
    // uninstall got past the check for use.
    EXPECT_THAT(sink_.texts, ElementsAre("Removing Vendor Laser"));
    EXPECT_EQ(sink_.steps.back(), 10);
    EXPECT_FALSE(DriverInstalled());
}

TEST_F(DriverUninstallTest, APrinterThatStaysKeepsTheDriver) {
    auto driver = Installed({"Office", "Lobby"});
    driver->Add(std::make_unique<RemovedPrinter>("Office", &calls_, true));
    driver->Add(std::make_unique<RemovedPrinter>("Lobby", &calls_, false));
    // Lobby failed and was not detached, so the driver counts as in use. Keeping it is a success
    // for the driver component.
    EXPECT_TRUE(driver->Uninstall());
    EXPECT_TRUE(PrintKiller::IsDriverInUse(kDriver));
    EXPECT_FALSE(Logged("Uninstalling driver: Vendor Laser"));
    EXPECT_THAT(sink_.texts, IsEmpty());
    // The driver's own 10 steps are reported although it stays, so the overall progress still adds
    // up.
    EXPECT_THAT(sink_.steps, ElementsAre(10));
    EXPECT_TRUE(DriverInstalled());
}

TEST_F(DriverUninstallTest, ADriverTheSpoolerKeepsFailsWithItsCode) {
    // With no printers the driver is not in use, so the removal is tried and meets the injected
    // refusal.
    auto driver = Installed({});
    platform::InjectSpoolerFault("DeletePrinterDriver", kDriver, platform::kErrorAccessDenied);
    EXPECT_FALSE(driver->Uninstall());
    EXPECT_TRUE(
        Logged("DriverComponent::Uninstall: removal of driver Vendor Laser failed.  Error "
               "code 5"));
    EXPECT_TRUE(DriverInstalled());
}

TEST_F(DriverUninstallTest, ADriverThatWasThereBeforeStays) {
    // Called for its effect on the machine; the component it returns is dropped.
    Installed({"Hall"});
    DriverComponent existing(kDriver);
    existing.Add(std::make_unique<RemovedPrinter>("Hall", &calls_, true));
    // Its last printer goes, but a component without a record returns before it looks at the
    // driver.
    EXPECT_TRUE(existing.Uninstall());
    EXPECT_THAT(calls_, ElementsAre("Uninstall Hall"));
    EXPECT_FALSE(Logged("Uninstalling driver: Vendor Laser"));
    EXPECT_TRUE(DriverInstalled());
}

// Starts from an installed driver whose staged files are gone, so a staged file found later was
// put there by the update or by the test.
class UpdatePrinterDriverTest : public DriverComponentTest {
  protected:
    // An installed driver as the spooler lists it.
    platform::DriverInfo6 InstalledDriver() {
        auto driver = Make();
        EXPECT_TRUE(driver->Install());
        for (const char* file :
             {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp", "vlaser.ini"}) {
            // Only the staging copies are deleted; those in the version folder remain as the
            // source for the update.
            EXPECT_TRUE(platform::DeleteFile(std::string(kStaging) + "\\" + file));
        }
        platform::ClearSpoolerFaults();
        // Lines from the install would otherwise satisfy the checks on what the update logs.
        ClearLog();
        // The record read back carries full paths into the version folder, unlike the plain names
        // in Record.
        return Installed()[0];
    }

    static std::vector<std::string> Staged() {
        std::vector<std::string> staged;
        for (const char* file :
             {"vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp", "vlaser.ini"}) {
            // An empty file counts as absent. The result follows the order of this list, not the
            // order of copying.
            if (!ReadFile(std::string(kStaging) + "\\" + file).empty()) {
                staged.push_back(file);
            }
        }
        return staged;
    }
};

TEST_F(UpdatePrinterDriverTest, TheFilesAreStagedAgainAndTheDriverReAdded) {
    platform::DriverInfo6 record = InstalledDriver();
    ASSERT_TRUE(platform::AddMonitor("", 2, {"Vendor Monitor", "", "vendmon.dll"}));
    record.monitorName = "Vendor Monitor";
    // A file already staged is not copied again.
    ASSERT_TRUE(WriteFile(std::string(kStaging) + "\\vlaser.ppd", "staged"));

    EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(record, 6));
    EXPECT_THAT(Staged(), ElementsAre("vlaser.dll", "vlaser.ppd", "vlaserui.dll", "vlaser.hlp",
                                      "vlaser.ini"));
    EXPECT_EQ(ReadFile(std::string(kStaging) + "\\vlaser.ppd"), "staged");
    EXPECT_EQ(Installed()[0].monitorName, "Vendor Monitor");
    EXPECT_TRUE(
        Logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for "
               "Driver name: Vendor Laser"));
    EXPECT_EQ(platform::SpoolerCalls().back(), "AddPrinterDriverEx Vendor Laser");
}

TEST_F(UpdatePrinterDriverTest, LevelThreeStagesTheDependentFilesOnly) {
    platform::DriverInfo6 record = InstalledDriver();
    record.dependentFiles = {"vlaser.ini"};  // a plain name lives in the version folder
    // Below level 6 the help, configuration, data and driver files are not looked at, so only the
    // dependent file comes back.
    EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(record, 3));
    EXPECT_THAT(Staged(), ElementsAre("vlaser.ini"));

    const std::vector<PathObject> files = DriverComponent::getDriverFiles(record, 6);
    std::vector<std::string> paths;
    for (const PathObject& file : files) {
        paths.push_back(file.GetFullPath().c_str());
    }
    record.helpFile.clear();
    // One dependent file and three of the four named files; the emptied help file is skipped.
    EXPECT_EQ(DriverComponent::getDriverFiles(record, 6).size(), 4u);
    // The dependent file comes first, completed with the version folder, and the driver file comes
    // last with the path it already had.
    EXPECT_EQ(paths.front(), std::string(kInstalled) + "\\vlaser.ini");
    EXPECT_EQ(paths.back(), std::string(kInstalled) + "\\vlaser.dll");
}

TEST_F(UpdatePrinterDriverTest, AMissingFileFailsTheUpdate) {
    platform::DriverInfo6 record = InstalledDriver();
    // The file is now missing from both folders. The update stops there and returns false before
    // it asks the spooler.
    ASSERT_TRUE(platform::DeleteFile(std::string(kInstalled) + "\\vlaser.hlp"));
    EXPECT_FALSE(DriverComponent::UpdatePrinterDriver(record, 6));
    EXPECT_TRUE(Logged("DriverComponent::UpdatePrinterDriver: dependent file not found: " +
                       std::string(kInstalled) + "\\vlaser.hlp"));
}

TEST_F(UpdatePrinterDriverTest, SpoolerFailuresAndAMissingFunction) {
    platform::DriverInfo6 record = InstalledDriver();
    platform::InjectSpoolerFault("AddPrinterDriverEx", kDriver, 1795, 1);
    EXPECT_FALSE(DriverComponent::UpdatePrinterDriver(record, 6));
    EXPECT_TRUE(
        Logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx failed with "
               "code 1795"));
    EXPECT_FALSE(
        Logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for Driver name: "
               "Vendor Laser"));
    EXPECT_TRUE(Logged("\tDriver name: Vendor Laser"));

    // Without the function the driver is left as it is.
    const size_t calls = platform::SpoolerCalls().size();
    platform::SetMissingWinspoolFunction("AddPrinterDriverExA");
    EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(record, 6));
    // The library missing altogether gives the same result as the single function missing.
    platform::SetWinspoolLibraryMissing(true);
    EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(record, 6));
    EXPECT_EQ(platform::SpoolerCalls().size(), calls);
    platform::ResetWinspoolFaults();

    // Before Windows 2000 the plain call re-adds it.
    UseWindows(machinetest::kNT4);
    // Version 3 would be an alternate driver on NT 4.0, and the update would return true without
    // the call under test.
    record.version = 2;
    ClearLog();
    platform::InjectSpoolerFault("AddPrinterDriver", kDriver, platform::kErrorAccessDenied, 1);
    EXPECT_FALSE(DriverComponent::UpdatePrinterDriver(record, 6));
    EXPECT_TRUE(
        Logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriver failed with code 5"));
}

TEST_F(UpdatePrinterDriverTest, TheMonitorActionUsesTheRegisteredUpdater) {
    InstalledDriver();
    // Has to come before Perform: the action knows nothing of DriverComponent and reaches the
    // update only through the registered function.
    DriverComponent::RegisterDriverUpdater();
    GetUninstallLog().SetSpecialValue("DriverList", kDriver, "1");
    ASSERT_TRUE(platform::AddMonitor("", 2, {"Vendor Monitor", "", "vendmon.dll"}));
    std::vector<CStdStr> fields = {"Associate", "Vendor Monitor", "0"};
    MonitorAction action(fields);
    EXPECT_TRUE(action.Perform());
    EXPECT_EQ(Installed()[0].monitorName, "Vendor Monitor");
    // The updater staged the files again before re-adding the driver.
    EXPECT_EQ(Staged().size(), 5u);
    EXPECT_TRUE(
        Logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for "
               "Driver name: Vendor Laser"));
}

}  // namespace
