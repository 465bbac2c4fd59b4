/*
 * Runs the makers of driver and device objects on small scripts and compares the lists they leave
 * in the engine, the requests they send to their factories and the lines they log. The fixture
 * writes the configuration files, and its Start then writes script and product.ini and initialises
 * an engine, which a test hands to the makers or drives through getInstallObjects. Recording
 * factories append to one shared list of calls, so the order across driver, device and printer
 * requests can be checked as well. Tests on the real factories need complete INF texts, while the
 * recording ones need little more than an existing file. The uninstall tests also seed the spooler
 * with drivers and printers and mark drivers in the driver map.
 */
#include "engine/DriverObjects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/InfFile.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "printing/DeviceComponent.h"
#include "printing/DeviceFactory.h"
#include "printing/DriverComponent.h"
#include "printing/DriverFactory.h"
#include "printing/PrintKiller.h"
#include "printing/PrinterComponent.h"
#include "printing/PrinterFactory.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using producttest::kConfigDir;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kScript[] = "C:\\Pkg\\setup.isf";
constexpr char kRunLog[] = "C:\\Logs\\run.log";

// Model A has two streams: PCL, which is also its default, and PS, which has no "PNPId" line.
// NWLevel=3 is the level the recorded driver and printer calls expect. Model B's INF is written by
// no test, so its entries take the "Inf not found" path.
constexpr char kDriversIni[] =
    "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Model A\nP2=Model B\n"
    "[Model A]\nStreams=PCL,PS\nDefaultDriver=PCL\nNWLevel=3\n"
    "PCLName=Vantrel A PCL\nPCL.INF=a_pcl.inf\nPCLINF.95=a_95.inf\nPCLINF.NT=a_nt.inf\n"
    "PCLPNPId=USBPRINT\\VantrelA_PCL\n"
    "PSName=Vantrel A PS\nPS.INF=a_ps.inf\n"
    "[Model B]\nStreams=PCL\nPCLName=Vantrel B PCL\nPCL.INF=b_missing.inf\n";

// The class line matters: devices from this INF get printers, while those from an INF of
// Class=Image get none. The hardware id equals the one in Model A's PCLPNPId line.
constexpr char kPrinterInf[] =
    "[Version]\nClass=Printer\n[Manufacturer]\nVantrel=Models\n[Models]\n"
    "\"Vantrel A\"=ModelA,USBPRINT\\VantrelA_PCL\n[Strings]\nPrinter=\"Vantrel A PCL\"\n";

// What a factory double was asked for.
struct Call {
    // The kind of request, with a detail appended for the "make" calls: the target system's type
    // for drivers, the hardware id for devices.
    std::string what;
    std::string name;
    // Full path of the INF handed over, or empty for requests that take none.
    std::string file;
    // The level for drivers and printers, the switched flag as 1 or 0 for devices, and 0 for the
    // requests that carry neither.
    int number;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Call.
// Without it a failed comparison would show raw bytes instead of the four fields.
void PrintTo(const Call& call, std::ostream* out) {
    *out << "{" << call.what << ", " << call.name << ", " << call.file << ", " << call.number
         << "}";
}

// Driver factory double: every request gives an INF-less component of the driver name.
class RecordingDriverFactory : public DriverFactory {
  public:
    // The list is borrowed from the RecordingMakers that creates the factory and has to outlive
    // it.
    explicit RecordingDriverFactory(std::vector<Call>* calls) : calls_(calls) {}
    std::unique_ptr<DriverComponent> MakeEmpty(const CStdStr& driverName) override {
        calls_->push_back({"empty", driverName, "", 0});
        return std::make_unique<DriverComponent>(driverName);
    }
    std::unique_ptr<DriverComponent> Make(const CStdStr& driverName, IniFile* inf,
                                          const OSInfo& target, int level) override {
        // The target type tells the systems apart: with Windows 2000 running, "make 5" is the
        // driver for the machine itself, "make 1" the Windows 98 one and "make 4" the NT 4.0 one.
        calls_->push_back(
            {"make " + std::to_string(target.GetType()), driverName, inf->GetFileName(), level});
        return std::make_unique<DriverComponent>(driverName);
    }

  private:
    std::vector<Call>* calls_;
};

class RecordingDeviceFactory : public DeviceFactory {
  public:
    explicit RecordingDeviceFactory(std::vector<Call>* calls) : calls_(calls) {}
    std::unique_ptr<DeviceComponent> MakeExisting(const CStdStr& driverName,
                                                  bool switched) override {
        calls_->push_back({"existing", driverName, "", switched ? 1 : 0});
        return std::make_unique<DeviceComponent>(driverName, switched);
    }
    std::unique_ptr<DeviceComponent> Make(const CStdStr& modelName, InfFile* inf,
                                          const CStdStr& hardwareId, bool switched) override {
        // The hardware id follows the blank directly, so a device without an id is recorded as
        // "make " with the blank at its end. Expected values must keep that blank.
        calls_->push_back({"make " + hardwareId, modelName, inf->GetFileName(), switched ? 1 : 0});
        ActionSet none;
        return std::make_unique<DeviceComponent>(modelName, none, inf->GetFileName(), hardwareId,
                                                 switched, "");
    }

  private:
    std::vector<Call>* calls_;
};

// Printer factory double: a printer named after the section, none for a section "NoPrinter".
class RecordingPrinterFactory : public PrinterFactory {
  public:
    // The base class gets no script, which works because both overrides build their result from
    // their arguments alone.
    explicit RecordingPrinterFactory(std::vector<Call>* calls)
        : PrinterFactory(nullptr), calls_(calls) {}
    // The second argument is left out of the record, so a change in what the makers pass there
    // goes unnoticed by these tests.
    std::unique_ptr<PrinterComponent> Make(const CStdStr& section, int, int level) override {
        calls_->push_back({"printer", section, "", level});
        if (section == "NoPrinter") {
            return nullptr;
        }
        return std::make_unique<PrinterComponent>("printer of " + section);
    }
    std::unique_ptr<PrinterComponent> MakeNamed(const CStdStr& printerName) override {
        calls_->push_back({"named", printerName, "", 0});
        return std::make_unique<PrinterComponent>(printerName);
    }

  private:
    std::vector<Call>* calls_;
};

// The logic under test stays that of DriverObjects; just the three factory hooks are replaced. All
// factories of one object share its list, so calls from several maker runs on the same object
// would add up.
class RecordingMakers : public DriverObjects {
  public:
    std::vector<Call> calls;

  protected:
    std::unique_ptr<DriverFactory> NewDriverFactory() override {
        return std::make_unique<RecordingDriverFactory>(&calls);
    }
    std::unique_ptr<DeviceFactory> NewDeviceFactory() override {
        return std::make_unique<RecordingDeviceFactory>(&calls);
    }
    std::unique_ptr<PrinterFactory> NewPrinterFactory(IniFile*) override {
        return std::make_unique<RecordingPrinterFactory>(&calls);
    }
};

// Base of the tests here: it supplies a complete configuration folder, a way to start an engine
// and readers for its lists and log.
class DriverObjectsTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        ASSERT_TRUE(MakeDirs("C:\\Logs"));
        WriteConfig("Drivers.ini", kDriversIni);
        // Initialize fails without an install map. An install run reads install.map and an
        // uninstall run reads Uninstall.cif, so both are written and Start can serve either.
        WriteConfig("install.map", "[Components]\nBase=base.cif\n");
        WriteConfig("Uninstall.cif", "[Uninstaller]\n");
    }
    static void WriteConfig(const std::string& name, const std::string& text) {
        // ASSERT_TRUE needs a function returning void and leaves just this helper, so a caller
        // goes on after a failed write although the test is already marked as failed.
        ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\" + name, text));
    }
    // An initialised engine of the script (product.ini asks for Drivers.ini and names the
    // driver folders of every system below C:\Pkg\Drivers).
    std::unique_ptr<Engine> Start(const std::string& script, bool uninstall = false,
                                  const std::string& productExtra = "") {
        // EXPECT is used in place of ASSERT because the function returns a value, which the ASSERT
        // macros do not allow.
        EXPECT_TRUE(WriteFile(kScript, script));
        // This has to be on disk before Initialize, which reads it. The extra text comes last, so
        // it may open sections of its own, such as "[Devices]"; lines without a section header
        // would join [GENERAL].
        WriteConfig("product.ini",
                    "[GENERAL]\nProductKey=Vnt\nConvertOldLog=0\nUseDriversIni=1\n"
                    "DriverDir9X=Drivers\\9X\nDriverDirNT=Drivers\\NT\nDriverDir2K=Drivers\\2K\n"
                    "DriverDirX64=Drivers\\X64\n" +
                        productExtra);
        auto engine = std::make_unique<Engine>(kScript, "", kRunLog);
        EXPECT_TRUE(engine->Initialize(uninstall));
        return engine;
    }
    static std::vector<std::string> Names(
        const std::vector<std::unique_ptr<InstallComponent>>& list) {
        std::vector<std::string> names;
        for (const auto& component : list) {
            names.push_back(component->GetName());
        }
        return names;
    }
    // Picks the engine's messages out of the run log. A line starting with "Engine::" opens a
    // block, tabbed lines right after it belong to it, and any other line closes it, so a tabbed
    // line after a foreign message is dropped. "Value != 2, skip" has no such prefix and is
    // therefore matched as a whole.
    static std::vector<std::string> EngineLines() {
        std::vector<std::string> lines;
        bool inBlock = false;
        for (const std::string& line : logtest::SplitLogLines(ReadFile(kRunLog))) {
            inBlock = line.find("Engine::") == 0 || (inBlock && !line.empty() && line[0] == '\t');
            if (inBlock || line == "Value != 2, skip") {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Names of the printers attached to a driver or a device, in order of attachment. The
    // component's dynamic type picks the list; a null pointer or another type gives an empty
    // result.
    static std::vector<std::string> Printers(InstallComponent* component) {
        std::vector<std::string> names;
        if (auto* driver = dynamic_cast<DriverComponent*>(component)) {
            for (const auto& printer : driver->GetPrintObjects()) {
                names.push_back(printer->GetName());
            }
        }
        if (auto* device = dynamic_cast<DeviceComponent*>(component)) {
            for (const auto& printer : device->GetPrinters()) {
                names.push_back(printer->GetName());
            }
        }
        return names;
    }
};

// The log line looked for is the one callDriverMakers writes when the engine has no makers.
// "Drivers=1" is needed to reach that call, and the empty "Drivers" section leaves the makers
// nothing to do.
TEST_F(DriverObjectsTest, TheEngineHasTheseMakersByDefault) {
    auto engine = Start("[Install]\nDrivers=1\n[Drivers]\n");
    engine->getInstallObjects(engine->GetScript()->GetSection("Install"), false, false);
    EXPECT_THAT(ReadFile(kRunLog), Not(HasSubstr("no maker of driver and device objects")));
}

// Eight entries give three drivers. First and Second share one, and OldAgain names that same
// driver in capitals and joins it too. Off has count 0, NoStream asks for a stream Model A lacks,
// and NoInf asks for a model whose INF does not exist.
TEST_F(DriverObjectsTest, DriverEntriesMakeDriversWithTheirPrintersOnce) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", "[Version]\n"));
    auto engine = Start(
        "[Install]\nDrivers=1\n"
        "[Drivers]\nFirst=1\nSecond=2\nOff=0\nOld=1\nOldAgain=1\nBoth=1\nNoStream=1\nNoInf=1\n"
        "[First]\nModel=Model A\nStream=PCL\n[Second]\nModel=Model A\nStream=PCL\n"
        "[Off]\nModel=Model A\n"
        "[Old]\nExistingDriver=Installed Driver\n"
        "[OldAgain]\nExistingDriver=VANTREL A PCL\n"
        "[Both]\nExistingDriver=Other Driver\nModel=Model A\n"
        "[NoStream]\nModel=Model A\nStream=PCL6\n"
        "[NoInf]\nModel=Model B\nStream=PCL\n");
    RecordingMakers makers;
    makers.makeDriverObjects(*engine);

    EXPECT_THAT(Names(engine->GetDrivers()),
                ElementsAre("Vantrel A PCL", "Installed Driver", "Other Driver"));
    EXPECT_THAT(Printers(engine->GetDrivers()[0].get()),
                ElementsAre("printer of First", "printer of Second", "printer of OldAgain"));
    EXPECT_THAT(Printers(engine->GetDrivers()[1].get()), ElementsAre("printer of Old"));
    EXPECT_THAT(Printers(engine->GetDrivers()[2].get()), ElementsAre("printer of Both"));
    EXPECT_THAT(engine->GetAlternateDrivers(), IsEmpty());
    // Built through PathObject so that the text has the same form as the path the factory reports.
    const std::string inf = PathObject("C:\\Pkg\\Drivers\\X64\\a_pcl.inf").GetFullPath();
    // Second and OldAgain show no driver request, so the check for a duplicate comes before the
    // factory is asked. Both uses the existing driver, yet its printer still gets level 3 from
    // Model A, while Old and OldAgain name no model and get 0. NoInf still leads to a printer
    // request with level 0, but NoStream does not.
    EXPECT_THAT(
        makers.calls,
        ElementsAre(Call{"make 7", "Vantrel A PCL", inf, 3}, Call{"printer", "First", "", 3},
                    Call{"printer", "Second", "", 3}, Call{"empty", "Installed Driver", "", 0},
                    Call{"printer", "Old", "", 0}, Call{"printer", "OldAgain", "", 0},
                    Call{"empty", "Other Driver", "", 0}, Call{"printer", "Both", "", 3},
                    Call{"printer", "NoInf", "", 0}));
    // The failures checked below the log lines are named by what was known at that point: the
    // script's model name for the bad stream, the stream's driver name "Vantrel B PCL" once the
    // driver list had been consulted.
    EXPECT_THAT(
        EngineLines(),
        ElementsAre("Engine::makeDriverObjects: duplicate driver: Vantrel A PCL",
                    "Engine::makeDriverObjects: duplicate driver: VANTREL A PCL",
                    "Engine::makeDriverObjects: WARNING: both existing driver and model name are "
                    "specified.",
                    "\tDriver name: Model A", "\tExisting driver: Other Driver",
                    "\tThe existing driver name will be used.",
                    "Engine::makeDriverObjects: Invalid driver name or stream.",
                    "\tDriver name: Model A", "\tDriver stream: PCL6",
                    "Engine::makeDriverObjects: Inf not found for driver: Model B"));
    // Entries that asked for a driver that could not be made fail the run.
    EXPECT_THAT(engine->GetFailures(), ElementsAre("Model A", "Vantrel B PCL"));
}

// The engine's own makers with the real factories: two entries of one model and stream share one
// driver, which gets both printers.
TEST_F(DriverObjectsTest, TheEngineMakesOneDriverForTwoEntriesOfOneModel) {
    // The real driver factory reads this INF, so it needs the whole chain: manufacturer, the model
    // section for 64-bit systems, the install section and its data section with the driver's
    // files.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf",
                          "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n"
                          "[Manufacturer]\nVantrel=Vantrel,NTamd64\n"
                          "[Vantrel.NTamd64]\n\"Vantrel A PCL\"=ModelA,USBPRINT\\VantrelA_PCL\n"
                          "[ModelA]\nDataSection=ModelData\n"
                          "[ModelData]\nDriverFile=unidrv.dll\nConfigFile=unidrvui.dll\n"
                          "DataFile=a.gpd\n"));
    auto engine = Start(
        "[Install]\nDrivers=1\n[Drivers]\nFirst=1\nSecond=1\n"
        "[First]\nModel=Model A\nStream=PCL\nName=Front Desk\nPort=LPT1:\n"
        "[Second]\nModel=Model A\nStream=PCL\nName=Back Office\nPort=LPT2:\n");
    // Going through the engine also covers the choice of the maker: on a system that is not Vista,
    // "Drivers" leads to makeDriverObjects.
    engine->getInstallObjects(engine->GetScript()->GetSection("Install"), false, false);
    // The run log is printed on a mismatch, since the reason for a missing driver is found there.
    ASSERT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL")) << ReadFile(kRunLog);
    EXPECT_THAT(Printers(engine->GetDrivers()[0].get()), ElementsAre("Front Desk", "Back Office"));
    EXPECT_THAT(EngineLines(),
                Contains("Engine::makeDriverObjects: duplicate driver: Vantrel A PCL").Times(1));
}

// On Windows 2000 an entry asking for the NT 4.0 and the 98 driver gets both, the 98 one first,
// from the product's driver folders of those systems, never from the pre-installed folder.
TEST_F(DriverObjectsTest, AlternateDriversOnWindows2000) {
    // The simulated system is set before the engine starts, because the choice of alternate
    // drivers depends on it.
    UseWindows(machinetest::kWin2000);
    // This library is a 64-bit build: the local driver folder is the 64-bit one.
    for (const char* file :
         {"C:\\Pkg\\Drivers\\X64\\a_pcl.inf", "C:\\Pkg\\Drivers\\9X\\a_95.inf",
          "C:\\Pkg\\Drivers\\NT\\a_nt.inf", "C:\\Pre\\a_95.inf", "C:\\Pre\\a_nt.inf"}) {
        ASSERT_TRUE(WriteFile(file, "[Version]\n"));
    }
    // The pre-installed folder holds files of the same names as decoys. Had the makers looked
    // there, the recorded paths would begin with C:\Pre.
    SetText("SOFTWARE\\Vantrel\\Install", "DriverPreInstallDir", "C:\\Pre");
    // The script lists the NT request before the 98 one to show that its order does not matter.
    // Alt2000Drv has no effect while Windows 2000 itself is running, and Old gets no alternate
    // driver, as it names an existing driver and no model.
    auto engine = Start(
        "[Install]\nDrivers=1\n[Drivers]\nA=1\nOld=1\n"
        "[A]\nModel=Model A\nStream=PCL\nAltNTDrv=1\nAlt9xDrv=1\nAlt2000Drv=1\n"
        "[Old]\nExistingDriver=Installed Driver\nAlt9xDrv=1\n");
    RecordingMakers makers;
    makers.makeDriverObjects(*engine);
    EXPECT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL", "Installed Driver"));
    // Two components of one name are right here: they are the same driver for two systems, so
    // alternate drivers are not merged by name as the main ones are.
    EXPECT_THAT(Names(engine->GetAlternateDrivers()),
                ElementsAre("Vantrel A PCL", "Vantrel A PCL"));
    // Alternate drivers are requested with level -1 where the main driver gets Model A's 3, and
    // they come before the entry's printer.
    EXPECT_THAT(makers.calls,
                ElementsAre(Call{"make 5", "Vantrel A PCL", "C:\\Pkg\\Drivers\\X64\\a_pcl.inf", 3},
                            Call{"make 1", "Vantrel A PCL", "C:\\Pkg\\Drivers\\9X\\a_95.inf", -1},
                            Call{"make 4", "Vantrel A PCL", "C:\\Pkg\\Drivers\\NT\\a_nt.inf", -1},
                            Call{"printer", "A", "", 3}, Call{"empty", "Installed Driver", "", 0},
                            Call{"printer", "Old", "", 0}));
}

// An alternate driver asked for whose INF the package lacks fails the run.
TEST_F(DriverObjectsTest, AMissingAlternateDriverIsAFailure) {
    UseWindows(machinetest::kWin2000);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", "[Version]\n"));
    // The section names no stream, so the model's DefaultDriver, PCL, is used. Its Windows 98 INF,
    // a_95.inf, is not in the package.
    auto engine = Start("[Install]\nDrivers=1\n[Drivers]\nA=1\n[A]\nModel=Model A\nAlt9xDrv=1\n");
    RecordingMakers makers;
    makers.makeDriverObjects(*engine);
    // The main driver is made all the same; the missing alternate costs just itself and adds the
    // driver's name to the failures.
    EXPECT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL"));
    EXPECT_THAT(engine->GetAlternateDrivers(), IsEmpty());
    EXPECT_THAT(engine->GetFailures(), ElementsAre("Vantrel A PCL"));
}

// On Windows 98 the entry's own driver already comes from the 9X folder, the one folder filled
// here, and the request for a 98 alternate is ignored.
TEST_F(DriverObjectsTest, NoAlternateDriversOffTheNtFamily) {
    UseWindows(machinetest::kWin98);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\9X\\a_95.inf", "[Version]\n"));
    auto engine = Start("[Install]\nDrivers=1\n[Drivers]\nA=1\n[A]\nModel=Model A\nAlt9xDrv=1\n");
    RecordingMakers makers;
    makers.makeDriverObjects(*engine);
    EXPECT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL"));
    EXPECT_THAT(engine->GetAlternateDrivers(), IsEmpty());
}

// On Vista the "Drivers" entries are Plug-and-Play printers: switched devices with the stream's
// hardware id and the entry's printer.
TEST_F(DriverObjectsTest, SwitchedDevicesOnVista) {
    UseWindows(machinetest::kVista);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", kPrinterInf));
    // Class=Image makes this a device that is no printer, so the Ps entry must end up without one.
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_ps.inf", "[Version]\nClass=Image\n"));
    // A leaves the stream to the default and Again spells it out, so both mean PCL and share one
    // device. Bad and NoInf fail as they do for plain drivers, and Both shows that the existing
    // driver wins over the model.
    auto engine = Start(
        "[Install]\nDrivers=1\n"
        "[Drivers]\nA=1\nAgain=1\nPs=1\nOld=1\nBoth=1\nBad=1\nNoInf=1\n"
        "[A]\nModel=Model A\n[Again]\nModel=Model A\nStream=PCL\n"
        "[Ps]\nModel=Model A\nStream=PS\n"
        "[Old]\nExistingDriver=Installed Driver\n"
        "[Both]\nExistingDriver=Other Driver\nModel=Model A\n"
        "[Bad]\nModel=Model A\nStream=PCL6\n[NoInf]\nModel=Model B\nStream=PCL\n");
    RecordingMakers makers;
    makers.makeSwitchedDeviceObjects(*engine);

    // Devices for existing drivers have an empty component name. Two of them stand side by side,
    // so an empty name does not count as a duplicate, and position is what tells them apart.
    EXPECT_THAT(Names(engine->GetDevices()), ElementsAre("Vantrel A PCL", "Vantrel A PS", "", ""));
    EXPECT_THAT(Printers(engine->GetDevices()[0].get()),
                ElementsAre("printer of A", "printer of Again"));
    EXPECT_THAT(Printers(engine->GetDevices()[1].get()), IsEmpty());  // not of class Printer
    EXPECT_THAT(Printers(engine->GetDevices()[2].get()), ElementsAre("printer of Old"));
    EXPECT_THAT(Printers(engine->GetDevices()[3].get()), ElementsAre("printer of Both"));
    for (const auto& device : engine->GetDevices()) {
        EXPECT_TRUE(dynamic_cast<DeviceComponent*>(device.get())->IsSwitched());
    }
    const std::string pcl = PathObject("C:\\Pkg\\Drivers\\X64\\a_pcl.inf").GetFullPath();
    const std::string ps = PathObject("C:\\Pkg\\Drivers\\X64\\a_ps.inf").GetFullPath();
    // The PS device is requested with an empty hardware id, as Drivers.ini has none for that
    // stream. Unlike in the driver maker, printer requests carry level 0 although Model A has
    // level 3, and neither Ps nor NoInf leads to a printer request.
    EXPECT_THAT(
        makers.calls,
        ElementsAre(Call{"make USBPRINT\\VantrelA_PCL", "Vantrel A PCL", pcl, 1},
                    Call{"printer", "A", "", 0}, Call{"printer", "Again", "", 0},
                    Call{"make ", "Vantrel A PS", ps, 1},
                    Call{"existing", "Installed Driver", "", 1}, Call{"printer", "Old", "", 0},
                    Call{"existing", "Other Driver", "", 1}, Call{"printer", "Both", "", 0}));
    EXPECT_THAT(
        EngineLines(),
        ElementsAre("Engine::makeSwitchedDeviceObjects: duplicate device: Vantrel A PCL",
                    "Engine::makeSwitchedDeviceObjects: WARNING: both existing device and "
                    "model name are specified.",
                    "\tModel name: Model A", "\tExisting device: Other Driver",
                    "\tThe existing device name will be used.",
                    "Engine::makeSwitchedDeviceObjects: Invalid driver name or stream.",
                    "\tModel name: Model A", "\tDriver stream: PCL6",
                    "Engine::makeSwitchedDeviceObjects: Inf not found for driver: Model B"));
    // The same two names as for plain drivers: the model where the stream is unknown, the driver
    // name where the INF is missing.
    EXPECT_THAT(engine->GetFailures(), ElementsAre("Model A", "Vantrel B PCL"));
}

// The engine's own makers with the real factories: on Vista the entry becomes a switched device
// with its printer from the entry's printer section.
TEST_F(DriverObjectsTest, TheEngineMakesSwitchedDevicesWithTheirPrintersOnVista) {
    UseWindows(machinetest::kVista);
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\X64\\a_pcl.inf", kPrinterInf));
    auto engine = Start(
        "[Install]\nDrivers=1\n[Drivers]\nA=1\n"
        "[A]\nModel=Model A\nName=Office Printer\nPort=USB001\nShare=1\nShareName=OFFICE\n");
    engine->getInstallObjects(engine->GetScript()->GetSection("Install"), false, false);
    ASSERT_THAT(Names(engine->GetDevices()), ElementsAre("Vantrel A PCL"));
    // The cast gives access to the device's own getters; the check of the names above has already
    // ensured that the list holds an element.
    auto* device = dynamic_cast<DeviceComponent*>(engine->GetDevices()[0].get());
    EXPECT_TRUE(device->IsSwitched());
    EXPECT_TRUE(device->IsPrinterDevice());
    EXPECT_EQ(device->GetHardwareId(), "USBPRINT\\VantrelA_PCL");
    // On Vista the engine sends "Drivers" to the maker of switched devices, so the driver list
    // stays empty.
    EXPECT_THAT(engine->GetDrivers(), IsEmpty());
    // ASSERT stops the test here, since the next statement indexes the list.
    ASSERT_EQ(device->GetPrinters().size(), 1u);
    const auto* record =
        dynamic_cast<PrinterComponent*>(device->GetPrinters()[0].get())->GetRecord();
    EXPECT_EQ(record->printerName, "Office Printer");
    EXPECT_EQ(record->driverName, "Vantrel A PCL");
    EXPECT_EQ(record->portName, "USB001");
    EXPECT_EQ(record->shareName, "OFFICE");
}

// Each entry's INF and hardware id come from the product.ini line of the same name, while the
// script gives model, port and share. The id may be quoted or follow a blank, as in A. Old needs
// no such line because it names an existing driver. Share=1 turns the share name on, but Share=yes
// does not, so Scan's stays empty.
TEST_F(DriverObjectsTest, DeviceEntriesMakeDevicesWithShareAndPrinter) {
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\dev_a.inf", kPrinterInf));
    ASSERT_TRUE(WriteFile("C:\\Pkg\\Drivers\\scan.inf", "[Version]\nClass=Image\n"));
    auto engine = Start(
        "[Install]\nDevices=1\n"
        "[Devices]\nA=1\nAgain=1\nScan=1\nOld=1\nOff=0\n"
        "[A]\nModel=Vantrel A\nPort=USB001\nShare=1\nShareName=VNTA\n"
        "[Again]\nModel=VANTREL A\nPort=USB002\n"
        "[Scan]\nModel=Vantrel Scan\nPort=USB003\nShare=yes\nShareName=SCAN\n"
        "[Old]\nExistingDriver=Installed Driver\n[Off]\nModel=Off\n",
        false,
        "[Devices]\nA=C:\\Pkg\\Drivers\\dev_a.inf, \"USBPRINT\\VantrelA_PCL\"\n"
        "Again=C:\\Pkg\\Drivers\\dev_a.inf,USBPRINT\\VantrelA_PCL\n"
        "Scan=C:\\Pkg\\Drivers\\scan.inf,USB\\Scan\n");
    // The real factories run here, so the printer class is read from the INF files themselves.
    DriverObjects makers;
    makers.makeDeviceObjects(*engine);

    ASSERT_THAT(Names(engine->GetDevices()), ElementsAre("Vantrel A", "Vantrel Scan", ""));
    auto* a = dynamic_cast<DeviceComponent*>(engine->GetDevices()[0].get());
    auto* scan = dynamic_cast<DeviceComponent*>(engine->GetDevices()[1].get());
    EXPECT_FALSE(a->IsSwitched());
    EXPECT_EQ(a->GetShareName(), "VNTA");
    EXPECT_EQ(scan->GetShareName(), "");
    // The second printer comes from Again, whose model differs from A's in case alone; it keeps
    // its own port although the device is shared.
    ASSERT_EQ(a->GetPrinters().size(), 2u);
    const auto* first = dynamic_cast<PrinterComponent*>(a->GetPrinters()[0].get())->GetRecord();
    const auto* second = dynamic_cast<PrinterComponent*>(a->GetPrinters()[1].get())->GetRecord();
    EXPECT_EQ(first->portName, "USB001");
    EXPECT_EQ(first->shareName, "VNTA");
    EXPECT_EQ(second->portName, "USB002");
    EXPECT_THAT(scan->GetPrinters(), IsEmpty());
    EXPECT_THAT(EngineLines(), Contains("Engine::makeDeviceObjects: duplicate device: VANTREL A"));
}

// Here a count of 1 is skipped and 2 selects. The number in a default name counts the devices made
// so far: Skipped uses none, First becomes Device0, Named takes its model name but still uses up
// 1, and Third becomes Device2.
TEST_F(DriverObjectsTest, UninstallDevicesTakeCountsOfTwoWithDefaultNames) {
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched);
        // A new engine for each pass starts with an empty device list; otherwise the second pass
        // would meet the devices of the first.
        auto engine = Start(
            "[Uninstall]\nDevices=1\n[Devices]\nSkipped=1\nFirst=2\nNamed=2\nThird=2\n"
            "[Named]\nModel=Vantrel A\n",
            true,
            "[Devices]\nSkipped=a.inf,x\nFirst=a.inf,USBPRINT\\One\nNamed=a.inf,USBPRINT\\Two\n"
            "Third=a.inf,USBPRINT\\Three\n");
        RecordingMakers makers;
        makers.readDevices(*engine, switched);
        EXPECT_THAT(Names(engine->GetDevices()), ElementsAre("Device0", "Vantrel A", "Device2"));
        const int flag = switched ? 1 : 0;
        // The empty file name shows that the INF object passed along is not tied to the a.inf of
        // the product.ini line; the hardware id is what identifies the device.
        EXPECT_THAT(makers.calls, ElementsAre(Call{"make USBPRINT\\One", "Device0", "", flag},
                                              Call{"make USBPRINT\\Two", "Vantrel A", "", flag},
                                              Call{"make USBPRINT\\Three", "Device2", "", flag}));
        EXPECT_THAT(EngineLines(), Contains("Value != 2, skip"));
    }
}

// Counts of 1 and 2 both select a driver here, unlike in readDevices. The name is the key itself,
// and the first spelling stays.
TEST_F(DriverObjectsTest, UninstallDriverNamesAreMadeOnce) {
    auto engine = Start(
        "[Uninstall]\nDrivers=1\n[Drivers]\nVantrel A PCL=1\nvantrel a pcl=1\n"
        "Off=0\nOther=2\n",
        true);
    DriverObjects makers;
    makers.readDriverNames(*engine);
    // The second run must add nothing: duplicates are looked for in the engine's list, not just
    // within one call.
    makers.readDriverNames(*engine);
    EXPECT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL", "Other"));
}

}  // namespace

namespace {

// Adds an installed state to uninstall from: two drivers, with three printers on the first and one
// on the second.
class DriverObjectsUninstallTest : public DriverObjectsTest {
  protected:
    void SetUp() override {
        DriverObjectsTest::SetUp();
        // PrintKiller keeps its driver map beyond a single test, so it is cleared before and after
        // each one; a leftover mark would change what readPrinters finds.
        PrintKiller::ResetForTests();
        for (const char* driver : {"Vantrel A PCL", "Other Driver"}) {
            platform::DriverInfo6 info;
            info.name = driver;
            info.driverPath = "unidrv.dll";
            ASSERT_EQ(platform::SeedPrinterDriver(info), 0u);
        }
        // The printers are seeded after the drivers because each of them refers to one by name.
        for (const auto& [printer, driver] :
             {std::pair<const char*, const char*>{"Front", "Vantrel A PCL"},
              {"Back", "Vantrel A PCL"},
              {"Lobby", "Vantrel A PCL"},
              {"Other", "Other Driver"}}) {
            platform::PrinterInfo2 info;
            info.printerName = printer;
            info.portName = "LPT1:";
            info.driverName = driver;
            info.printProcessor = "winprint";
            info.attributes = platform::kPrinterAttributeLocal;
            ASSERT_EQ(platform::SeedPrinter(info), 0u);
        }
    }
    void TearDown() override {
        PrintKiller::ResetForTests();
        DriverObjectsTest::TearDown();
    }
};

// A driver marked for removal gets the printers of it that the script's "Printers" section
// counts above 0; a driver not marked is left alone.
TEST_F(DriverObjectsUninstallTest, AMarkedDriverGetsTheCountedPrinters) {
    // Just Front passes both conditions. Back has count 0, Lobby is not listed, and Other is
    // counted but belongs to a driver without a mark.
    auto engine = Start("[Uninstall]\nPrinters=1\n[Printers]\nFront=1\nBack=0\nOther=1\n", true);
    // The order is map, mark, reader: the mark is set on a driver in the map, and readPrinters
    // works from the marked ones.
    PrintKiller::CreateDriverMap();
    PrintKiller::MarkDriverForUninstall("VANTREL A PCL");
    DriverObjects makers;
    makers.readPrinters(*engine);
    // The mark was given in capitals, yet the component has the spelling of the installed driver.
    ASSERT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL"));
    auto* driver = dynamic_cast<DriverComponent*>(engine->GetDrivers()[0].get());
    // The printer reader fills in the running system's driver version, which the last test uses to
    // recognise its component.
    EXPECT_EQ(driver->GetRecord()->version, static_cast<uint32_t>(OSInfo().GetDriverVersion()));
    EXPECT_THAT(Printers(driver), ElementsAre("Front"));
}

// The driver-name reader leaves out a driver that the printer reader made already.
TEST_F(DriverObjectsUninstallTest, TheDriverNameReaderSkipsADriverMadeForItsPrinters) {
    // The script spells the driver in lower case, so the check against the component already there
    // must ignore case. Lobby=2 shows that a count above 1 selects a printer too.
    auto engine = Start(
        "[Uninstall]\nPrinters=1\nDrivers=1\n[Drivers]\nvantrel a pcl=1\nOther Driver=1\n"
        "[Printers]\nFront=1\nLobby=2\n",
        true);
    PrintKiller::CreateDriverMap();
    PrintKiller::MarkDriverForUninstall("Vantrel A PCL");
    DriverObjects makers;
    makers.readPrinters(*engine);
    makers.readDriverNames(*engine);
    ASSERT_THAT(Names(engine->GetDrivers()), ElementsAre("Vantrel A PCL", "Other Driver"));
    EXPECT_THAT(Printers(engine->GetDrivers()[0].get()), ElementsAre("Front", "Lobby"));
}

// The driver-name reader coming first: the printer reader's component takes the place of the
// one it made, so the driver is removed once, with its printers.
TEST_F(DriverObjectsUninstallTest, ThePrinterReaderReplacesTheDriverNameReadersComponent) {
    auto engine = Start(
        "[Uninstall]\nDrivers=1\nPrinters=1\n[Drivers]\nOther Driver=1\nvantrel a pcl=1\n"
        "[Printers]\nFront=1\n",
        true);
    PrintKiller::CreateDriverMap();
    PrintKiller::MarkDriverForUninstall("Vantrel A PCL");
    DriverObjects makers;
    makers.readDriverNames(*engine);
    makers.readPrinters(*engine);
    // The position stays that of the name reader's component, second after Other Driver, while the
    // spelling changes from the script's to the installed one. Both show a replacement in place,
    // not an addition.
    ASSERT_THAT(Names(engine->GetDrivers()), ElementsAre("Other Driver", "Vantrel A PCL"));
    auto* driver = dynamic_cast<DriverComponent*>(engine->GetDrivers()[1].get());
    EXPECT_EQ(driver->GetRecord()->version, static_cast<uint32_t>(OSInfo().GetDriverVersion()));
    EXPECT_THAT(Printers(driver), ElementsAre("Front"));
}

}  // namespace
