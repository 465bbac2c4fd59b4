/*
 * Checks how script text becomes a PrinterComponent. The fixture's Make writes the given lines as
 * a [Printer] section, loads them through IniFile and runs the factory, and the tests then read
 * the component's record, its options and the debug log. SetUp gives DriversIni a small file
 * first, because a section with Model gets its driver name from there. One test goes on to Install
 * and compares the resulting printer with one that already holds the same name and share.
 */
#include "printing/PrinterFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/testsupport/PrintActionTestSupport.h"
#include "printing/PrinterComponent.h"

namespace {

using ::testing::ElementsAre;

// One model with two streams. Without a stream the default, PCL, leads to PCLName, "Vantrel Laser
// PCL"; with Stream=PS the driver is "Vantrel Laser PS".
constexpr char kDriversIni[] =
    "[Manufacturer]\nVantrel\n[Vantrel]\nLaser 1000\n"
    "[Laser 1000]\nDefaultDriver=PCL\nStreams=PCL,PS\nPCLName=Vantrel Laser PCL\n"
    "PSName=Vantrel Laser PS\n";

class PrinterFactoryTest : public printactiontest::PrintActionTest {
  protected:
    // The base fixture is set up first, and the file has to be written before Initialize is given
    // its path.
    void SetUp() override {
        PrintActionTest::SetUp();
        const std::string path = std::string(printactiontest::kConfigDir) + "\\Drivers.ini";
        ASSERT_TRUE(WriteFile(path, kDriversIni));
        ASSERT_TRUE(DriversIni::Initialize(path, nullptr));
    }

    // The component of section "Printer" of a script of these lines.
    static std::unique_ptr<PrinterComponent> Make(const std::string& lines, int NWLevel = 1) {
        // EXPECT is used because the ASSERT macros need a function returning void. Each call
        // writes the same path, so a table of cases can call this repeatedly.
        EXPECT_TRUE(WriteFile("C:\\Temp\\script.isf", "[Printer]\n" + lines));
        IniFile script("C:\\Temp\\script.isf", false);
        // The script and the factory end with this call while the component lives on; that works
        // because Make hands it a record and options of its own, not the script.
        return PrinterFactory(&script).Make("Printer", 0, NWLevel);
    }

    // Compares whole lines, so an expected detail line must include its leading tab.
    static bool Logged(std::string_view line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Sets each key that Make reads except ExistingDriver. Stream=PS and level 3 differ from the
// defaults, so a value that was not passed on would show.
TEST_F(PrinterFactoryTest, ARecordIsMadeFromTheSection) {
    auto component = Make(
        "Name=Laser\nPort=LPT1:\nModel=Laser 1000\nStream=PS\nLocation=Hall\nComment=Mine\n"
        "CreatePort=1\nMonitor=Local Port\nMoveExistingPrinterToPort=1\nDefault=1\n"
        "Published=1\nCfgFile=laser.cfg\nCfgEntry=Laser\nShare=1\nShareName=LASER\n",
        3);
    ASSERT_NE(component, nullptr);
    const platform::PrinterInfo2& record = *component->GetRecord();
    EXPECT_EQ(component->GetName(), "Laser");
    EXPECT_EQ(record.printerName, "Laser");
    EXPECT_EQ(record.portName, "LPT1:");
    EXPECT_EQ(record.driverName, "Vantrel Laser PS");
    EXPECT_EQ(record.location, "Hall");
    EXPECT_EQ(record.comment, "Mine");
    EXPECT_EQ(record.shareName, "LASER");
    EXPECT_EQ(record.attributes, platform::kPrinterAttributeShared);
    EXPECT_EQ(record.printProcessor, "winprint");
    EXPECT_EQ(record.datatype, "RAW");
    // Make does not assign these fields, so they must still be empty; the same goes for the two
    // print processor options at the end.
    EXPECT_EQ(record.serverName, "");
    EXPECT_EQ(record.sepFile, "");
    EXPECT_EQ(record.parameters, "");
    const PrinterOptions& options = component->GetOptions();
    EXPECT_EQ(options.NWLevel, 3);
    EXPECT_TRUE(options.createPort);
    EXPECT_EQ(options.monitor, "Local Port");
    EXPECT_TRUE(options.moveExisting);
    EXPECT_TRUE(options.defaultPrinter);
    EXPECT_TRUE(options.published);
    EXPECT_EQ(options.configFile, "laser.cfg");
    EXPECT_EQ(options.configEntry, "Laser");
    EXPECT_EQ(options.printProcessor, "");
    EXPECT_EQ(options.printProcessorFile, "");
}

// The seeded printer already holds both "Laser" and "LASER", so Install has to find a new name and
// a new share. Copies count from 1 on Windows XP, which gives "Laser (Copy 1)", while a taken
// share goes straight to "LASER.2".
TEST_F(PrinterFactoryTest, ASectionWithModelAndStreamInstallsAUniqueSharedPrinter) {
    UseWindows(machinetest::kXP);
    // Supplies the word that appears in "(Copy 1)".
    UseMessages("[Printer]\nCopyString=Copy\n");
    platform::DriverInfo6 driver;
    driver.name = "Vantrel Laser PS";
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    platform::PrinterInfo2 taken;
    taken.printerName = "Laser";
    taken.shareName = "LASER";
    taken.portName = "LPT2:";
    taken.driverName = "Vantrel Laser PS";
    taken.attributes = platform::kPrinterAttributeShared | platform::kPrinterAttributeLocal;
    ASSERT_EQ(platform::SeedPrinter(taken), 0u);
    // The 2 is the same number that Make gets as NWLevel below.
    MonitorAction::SetAssociatedMonitor(2, "Vantrel Monitor");

    auto component =
        Make("Name=Laser\nPort=LPT1:\nModel=Laser 1000\nStream=PS\nShare=1\nShareName=LASER\n", 2);
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(component->Install());
    EXPECT_EQ(component->GetName(), "Laser (Copy 1)");
    const std::vector<platform::PrinterInfo2> printers = LocalPrinters();
    // The seeded printer is listed first, so the new one is at index 1.
    ASSERT_EQ(printers.size(), 2u);
    const platform::PrinterInfo2& made = printers[1];
    EXPECT_EQ(made.printerName, "Laser (Copy 1)");
    EXPECT_EQ(made.shareName, "LASER.2");
    EXPECT_EQ(made.portName, "LPT1:");
    EXPECT_EQ(made.driverName, "Vantrel Laser PS");
    EXPECT_EQ(made.printProcessor, "winprint");
    EXPECT_EQ(made.datatype, "RAW");
    // Only the two named bits are compared, so other attributes on the installed printer do not
    // matter here.
    EXPECT_EQ(made.attributes &
                  (platform::kPrinterAttributeShared | platform::kPrinterAttributeEnableBidi),
              platform::kPrinterAttributeShared | platform::kPrinterAttributeEnableBidi);
}

// The third case has both keys and shows that ExistingDriver wins over Model.
TEST_F(PrinterFactoryTest, TheDriverNameComesFromExistingDriverOrTheModel) {
    const struct {
        const char* lines;
        const char* driver;
    } cases[] = {
        {"Model=Laser 1000\n", "Vantrel Laser PCL"},
        {"Model=Laser 1000\nStream=PS\n", "Vantrel Laser PS"},
        {"ExistingDriver=Other Driver\nModel=Laser 1000\n", "Other Driver"},
        // Present but empty: an empty driver name, the model not consulted.
        {"ExistingDriver=\nModel=Unknown\n", ""},
    };
    for (const auto& c : cases) {
        auto component = Make(std::string("Name=Laser\nPort=LPT1:\n") + c.lines);
        ASSERT_NE(component, nullptr) << c.lines;
        EXPECT_EQ(component->GetRecord()->driverName, c.driver) << c.lines;
    }
}

// Both conditions are needed: a number above zero and a share name that is not empty. Otherwise
// the attributes stay 0 and the share name stays empty, even if the script gives one.
TEST_F(PrinterFactoryTest, SharingNeedsANumberAboveZeroAndAShareName) {
    const struct {
        const char* lines;
        bool shared;
    } cases[] = {
        {"Share=1\nShareName=LASER\n", true},
        {"Share=2\nShareName=LASER\n", true},
        {"Share=1\n", false},
        {"Share=0\nShareName=LASER\n", false},
        {"Share=yes\nShareName=LASER\n", false},
        {"ShareName=LASER\n", false},
        {"Share=1\nShareName=\n", false},
    };
    for (const auto& c : cases) {
        auto component = Make(std::string("Name=Laser\nPort=LPT1:\nModel=Laser 1000\n") + c.lines);
        ASSERT_NE(component, nullptr) << c.lines;
        EXPECT_EQ(component->GetRecord()->attributes,
                  c.shared ? platform::kPrinterAttributeShared : 0u)
            << c.lines;
        EXPECT_EQ(component->GetRecord()->shareName, c.shared ? "LASER" : "") << c.lines;
    }
}

// Values such as "yes", "true" and "2" leave a flag off. With CreatePort=0 the Monitor key is not
// read, so the monitor stays empty although the script has one.
TEST_F(PrinterFactoryTest, FlagsCountOnlyAsOne) {
    auto component = Make(
        "Name=Laser\nPort=LPT1:\nModel=Laser 1000\nDefault=yes\nPublished=true\n"
        "MoveExistingPrinterToPort=2\nCreatePort=0\nMonitor=Local Port\n");
    ASSERT_NE(component, nullptr);
    const PrinterOptions& options = component->GetOptions();
    EXPECT_FALSE(options.defaultPrinter);
    EXPECT_FALSE(options.published);
    EXPECT_FALSE(options.moveExisting);
    EXPECT_FALSE(options.createPort);
    EXPECT_EQ(options.monitor, "");
}

// Two messages are expected, one from logGetValue for the key and one from Make with the section
// and the driver.
TEST_F(PrinterFactoryTest, CreatePortWithoutAMonitorMakesThePrinterWithoutAPort) {
    auto component = Make("Name=Laser\nPort=LPT1:\nModel=Laser 1000\nCreatePort=1\n");
    ASSERT_NE(component, nullptr);
    EXPECT_FALSE(component->GetOptions().createPort);
    EXPECT_TRUE(
        Logged("PrinterFactory::logGetValue: Script missing 'Monitor' in printer section."));
    EXPECT_TRUE(
        Logged("PrinterFactory::Make: Create Port was specified, but no monitor was specified."));
    EXPECT_TRUE(Logged("\tPrinter: Printer"));
    EXPECT_TRUE(Logged("\tDriver: Vantrel Laser PCL"));
}

// Make checks Name, Port and Model in that order, so each case keeps the earlier keys valid to
// reach the check it is about. A Name of blanks counts as missing.
TEST_F(PrinterFactoryTest, MissingKeysGiveNoComponent) {
    const struct {
        const char* lines;
        std::vector<std::string> logged;
    } cases[] = {
        {"Port=LPT1:\nModel=Laser 1000\n",
         {"PrinterFactory::logGetValue: Script missing 'Name' in printer section."}},
        {"Name=   \nPort=LPT1:\nModel=Laser 1000\n",
         {"PrinterFactory::logGetValue: Script missing 'Name' in printer section."}},
        {"Name=Laser\nModel=Laser 1000\n",
         {"PrinterFactory::logGetValue: Script missing 'Port' in printer section."}},
        {"Name=Laser\nPort=LPT1:\n",
         {"PrinterFactory::logGetValue: Script missing 'Model' in printer section."}},
        {"Name=Laser\nPort=LPT1:\nModel=Unknown\nStream=PCL\n",
         {"PrinterFactory::Make: Driver not found in Drivers.ini.", "\tName: Unknown",
          "\tStream: PCL"}},
    };
    for (const auto& c : cases) {
        // Several cases expect the same line, so without clearing, a message left by an earlier
        // case would satisfy a later one.
        ClearLog();
        EXPECT_EQ(Make(c.lines), nullptr) << c.lines;
        for (const std::string& line : c.logged) {
            EXPECT_TRUE(Logged(line)) << c.lines << line;
        }
    }
}

// The two failures have different messages: a null script is caught before any lookup, while a
// script object without the section fails at the lookup.
TEST_F(PrinterFactoryTest, AMissingScriptOrSectionGivesNoComponent) {
    EXPECT_EQ(PrinterFactory(nullptr).Make("Printer", 0, 1), nullptr);
    EXPECT_TRUE(Logged("PrinterFactory::Make: Script file is invalid."));
    IniFile script(false);
    EXPECT_EQ(PrinterFactory(&script).Make("Laser", 0, 1), nullptr);
    EXPECT_TRUE(Logged("PrinterFactory::Make: Script file missing section for printer: Laser"));
}

// A null script is enough here, since MakeNamed does not read it. Level -1 marks options that no
// section has filled in.
TEST_F(PrinterFactoryTest, ANamedComponentHasNoRecord) {
    std::unique_ptr<PrinterComponent> component = PrinterFactory(nullptr).MakeNamed("Laser");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetName(), "Laser");
    EXPECT_EQ(component->GetRecord(), nullptr);
    EXPECT_EQ(component->GetOptions().NWLevel, -1);
}

}  // namespace
