/*
 * Checks the uninstall script that the program's start builds from what is installed. A test first
 * seeds the machine: components and the product's drivers go to the uninstall log, drivers and
 * printers to the platform's spooler. It then starts the application and compares the script in
 * memory as one text, so that the order of sections and entries counts as well as their values.
 * Seeding has to come before the start, because the script is filled there. The last test looks at
 * the file that a silent run hands to the engine instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "platform/MessageBox.h"
#include "platform/Spooler.h"
#include "uninstalllog/UninstallLog.h"

namespace {

using namespace uninstalltest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The product's key, under which its components are logged.
constexpr char kProduct[] = "VantrelPrint";

class UninstallComponentsTest : public UninstallTest {
  protected:
    // Logs the components, each "parent/child" pair as the product's component child under
    // parent ("Install" for a top component), and saves the uninstall log.
    static void LogComponents(const std::vector<std::pair<std::string, std::string>>& pairs,
                              const std::vector<std::string>& productDrivers = {}) {
        UninstallLog log(UninstallLog::kModeNoRead);
        log.SetInstaller(kProduct);
        for (const auto& [parent, child] : pairs) {
            ASSERT_TRUE(log.AddComponent(child, parent, false));
        }
        for (const std::string& driver : productDrivers) {
            // This entry makes a driver count as the product's. A driver that is seeded in the
            // spooler without it, such as "Other Driver", stays out of the script together with
            // its printers.
            log.SetSpecialValue("DriverList", driver, "1");
        }
        ASSERT_TRUE(log.Save());
    }

    static void SeedDriver(const std::string& name) {
        platform::DriverInfo6 driver;
        driver.name = name;
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    }

    static void SeedPrinter(const std::string& name, const std::string& driver, int jobs = 0) {
        platform::PrinterInfo2 printer;
        printer.printerName = name;
        printer.portName = "LPT1:";
        printer.driverName = driver;
        printer.printProcessor = "winprint";
        ASSERT_EQ(platform::SeedPrinter(printer), 0u);
        for (int i = 0; i < jobs; ++i) {
            ASSERT_NE(platform::AddPrintJob(name, platform::PrintJobScript()), 0u);
        }
    }

    // Runs the start-up up to the GUI, which ends it; the uninstall script in memory.
    std::string ScriptOfStart() {
        // The answer has to be queued before the start, which runs into a message box.
        platform::QueueMessageBoxAnswer(platform::kIdOk);
        Start({});
        return Script();
    }
};

// --- Components ---

TEST_F(UninstallComponentsTest, SubComponentsGoToTheSectionOfTheirDottedPath) {
    LogComponents({{"Install", "A"}, {"A", "B"}, {"B", "C"}});
    // The section is the whole path walked so far, while the lookup in the log uses its last part:
    // the path "A.B" looks up the children of "B" and writes C to [A.B].
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nA=2\n\n[A]\nB=2\n\n[A.B]\nC=2\n\n");
}

TEST_F(UninstallComponentsTest, OnlyTopComponentsReachUninstall) {
    // Z and A.D each follow an entry of their list whose sub-components were walked.
    LogComponents({{"Install", "A"}, {"Install", "Z"}, {"A", "B"}, {"A", "D"}, {"B", "C"}});
    // A's branch is walked to its end before Z is taken, yet Z still joins the [Uninstall] section
    // that A opened. B, D and C are met in the nested calls, which do not write there.
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nA=2\nZ=2\n\n[A]\nB=2\nD=2\n\n[A.B]\nC=2\n\n");
}

TEST_F(UninstallComponentsTest, TheUninstallerStaysOutOfUninstallButItsChildrenAreWritten) {
    LogComponents({{"Install", "Uninstaller"}, {"Uninstaller", "Cleanup"}, {"Install", "A"}});
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nA=2\n\n[Uninstaller]\nCleanup=2\n\n");
}

TEST_F(UninstallComponentsTest, AnotherProductsComponentIsLeftOut) {
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("OtherProduct");
    ASSERT_TRUE(log.AddComponent("Other", "Install", false));
    log.SetInstaller(kProduct);
    ASSERT_TRUE(log.AddComponent("Ours", "Install", false));
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nOurs=2\n\n");
}

TEST_F(UninstallComponentsTest, WithoutComponentsUninstallIsStillThere) {
    LogComponents({});
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\n\n");
}

TEST_F(UninstallComponentsTest, AComponentListedBelowItselfIsWalkedOnce) {
    // A damaged log: A holds B, which holds A again.
    ASSERT_TRUE(WriteFile(UninstallLog::GetLogPath().GetFullPath(),
                          "[Install]\nA,VantrelPrint=1\n[A,VantrelPrint]\nB,VantrelPrint=1\n"
                          "[B,VantrelPrint]\nA,VantrelPrint=1\n"));
    // The walk reaches the path "A.B" and finds A among the children of B. As A is already part of
    // that path it is skipped before a section is asked for, so there is no [A.B] either.
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nA=2\n\n[A]\nB=2\n\n");
    EXPECT_THAT(LogLines(),
                Contains("UninstallApp::AddComponentsToScript: A is listed below itself in A.B"));
}

// --- Printers and drivers ---

TEST_F(UninstallComponentsTest, PrintersOfTheProductsDriversWithTheirQueues) {
    LogComponents({}, {"Vantrel Laser"});
    SeedDriver("Vantrel Laser");
    SeedDriver("Other Driver");
    SeedPrinter("P1", "Vantrel Laser");
    SeedPrinter("P2", "Vantrel Laser", 1);
    SeedPrinter("Foreign", "Other Driver", 1);
    // P2 gets 3 for its waiting job and P1 gets 2. There is no [Drivers] section, because a driver
    // with printers is represented by them.
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nPrinters=2\n\n[Printers]\nP1=2\nP2=3\n\n");
}

TEST_F(UninstallComponentsTest, ADriversValueNeverComesFromAPrinterOfItsName) {
    LogComponents({{"Install", "A"}}, {"D"});
    SeedDriver("D");
    SeedDriver("Other Driver");
    // A printer that bears the unused driver's name and holds a job.
    SeedPrinter("D", "Other Driver", 1);
    // Drivers=2 stands before A=2 because printers and drivers are collected before the components
    // are walked.
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nDrivers=2\nA=2\n\n[Drivers]\nD=2\n\n");
}

TEST_F(UninstallComponentsTest, ANameThatWouldReadBackAsAnotherKeyIsLeftOut) {
    LogComponents({}, {"Vantrel Laser"});
    SeedDriver("Vantrel Laser");
    // The first five names each break one rule of the script's reader: an inner "=", a section
    // bracket, the two comment signs and a leading blank that trimming would lose. P1 shows that
    // one bad name does not hold back the others.
    for (const char* printer : {"Office=Laser", "[Lab]", ";Desk", "#2", " Hall", "P1"}) {
        SeedPrinter(printer, "Vantrel Laser");
    }
    EXPECT_EQ(ScriptOfStart(), "[Uninstall]\nPrinters=2\n\n[Printers]\nP1=2\n\n");
    for (const char* printer : {"Office=Laser", "[Lab]", ";Desk", "#2", " Hall"}) {
        EXPECT_THAT(LogLines(),
                    Contains(std::string("UninstallApp::CollectPrintersAndDrivers: name not "
                                         "written: ") +
                             printer));
    }
}

TEST_F(UninstallComponentsTest, ASilentRunHandsEngineTheScriptInTheTemporaryFolder) {
    FakeEngine fake;
    ASSERT_TRUE(fake.Install());
    LogComponents({{"Install", "A"}, {"A", "B"}}, {"Vantrel Laser"});
    SeedDriver("Vantrel Laser");
    // Start returns false here because the silent run is already over and no GUI is to follow.
    EXPECT_FALSE(Start({"/S:"}));
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
    EXPECT_EQ(App().GetUninstallScript().GetFileName(), TempFile("uninstall.isf"));
    EXPECT_THAT(
        fake.Scripts(),
        ElementsAre("[Uninstall]\r\nDrivers=2\r\nA=2\r\n\r\n[Drivers]\r\nVantrel "
                    "Laser=2\r\n\r\n[A]\r\nB=2\r\n\r\n[Version]\r\nScriptVersion=10.6.0\r\n\r\n"));
    // The run is over: its script is gone.
    EXPECT_FALSE(std::filesystem::exists(HostPath(TempFile("uninstall.isf"))));
}

}  // namespace
