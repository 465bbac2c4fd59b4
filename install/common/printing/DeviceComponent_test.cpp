/*
 * Exercises DeviceComponent from construction to uninstall and checks the effects from outside:
 * files in the Windows INF folder, device nodes, spooler printers, log lines and progress steps.
 * Most tests build the component through the fixture's MakeDevice, attach printers, call Install
 * and compare what the shared trace and the sink recorded. Recording printers stand in where only
 * order and names matter; real PrinterComponent objects are used where records and options are
 * inspected. The trace and the sink belong to the fixture and collect across calls, so a test
 * clears them before checking a second step.
 */
#include "printing/DeviceComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionEffect.h"
#include "actions/testsupport/PrintActionTestSupport.h"
#include "platform/DeviceSetup.h"
#include "platform/FileSystem.h"
#include "platform/SystemFolders.h"
#include "platform/Winspool.h"
#include "printing/PrinterComponent.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kHardwareId[] = "USBPRINT\\VantrelModelA";
constexpr char kModel[] = "Vantrel Model A";
constexpr char kInf[] = "C:\\Pkg\\Drivers\\Win\\model.inf";
// The two PrintProcessor values differ on purpose: ModelA says Other and its DataSection ModelData
// says VntProc, so the value that arrives shows which section was read. The class Printer is what
// lets IsPrinterDevice answer true.
constexpr char kInfText[] =
    "[Version]\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\n"
    "[Manufacturer]\nVantrel=Models,NTamd64\n[Models.NTamd64]\n"
    "\"Vantrel Model A\"=ModelA,USBPRINT\\VantrelModelA\n"
    "[ModelA]\nCopyFiles=Files\nDataSection=ModelData\nPrintProcessor=Other,other.dll\n"
    "[ModelData]\nPrintProcessor=\"VntProc\",vntproc.dll\n"
    "[Strings]\nPrinter=\"Vantrel Model A PCL\"\n";

// A printer component that records its calls and, on Install, creates a printer in the spooler
// under the name it was told to end up with (as a real one uniquifies its name).
class RecordingPrinter : public InstallComponent {
  public:
    RecordingPrinter(std::string createdName, std::vector<std::string>* trace, bool succeeds = true)
        : createdName_(std::move(createdName)), trace_(trace), succeeds_(succeeds) {}
    // Does not show up in the device's own weight, which counts the file actions and its fixed
    // step only.
    unsigned int GetInstallWeight() override { return 5; }
    unsigned int GetUninstallWeight() override { return 5; }
    bool Install() override {
        trace_->push_back("install " + createdName_);
        // A failing printer still leaves its trace entry but creates nothing in the spooler, so a
        // test can tell "was called" from "was created".
        if (succeeds_) {
            platform::PrinterInfo2 info;
            info.printerName = createdName_;
            info.portName = "LPT1:";
            info.driverName = "Vantrel Model A PCL";
            info.attributes = platform::kPrinterAttributeLocal;
            EXPECT_EQ(platform::SeedPrinter(info), 0u);
        }
        return succeeds_;
    }
    bool Uninstall() override {
        trace_->push_back("uninstall " + createdName_);
        return true;
    }
    bool IsReady() override { return true; }
    void Add(std::unique_ptr<InstallComponent>) override {}
    InstallComponent* FindComponent(const CStdStr&, bool) override { return nullptr; }
    CStdStr GetName() override { return createdName_; }
    void LogComponent() override {}

  private:
    std::string createdName_;
    std::vector<std::string>* trace_;
    bool succeeds_;
};

// A file action of a fixed weight that records its run.
class WeightedAction : public Action {
  public:
    // The trace is borrowed and has to outlive the action; the fixture's member does, as the
    // devices are locals of the tests.
    WeightedAction(int weight, std::vector<std::string>* trace) : trace_(trace) {
        SetWeight(weight);
    }
    bool Perform() override {
        trace_->push_back("file");
        return true;
    }
    void DescribeEffect(ActionEffect& effect) const override { effect.AlwaysRuns(); }

  private:
    std::vector<std::string>* trace_;
};

// Gives each test a product.ini and a model INF on disk. The product key is needed by the copy
// step of a device that is not switched, which builds its media folder from it.
class DeviceComponentTest : public printactiontest::PrintActionTest {
  protected:
    void SetUp() override {
        PrintActionTest::SetUp();
        UseProductIni("[GENERAL]\nProductKey=Vantrel\nDriverDirX64=Drivers\\X64\n");
        ASSERT_TRUE(WriteFile(kInf, kInfText));
    }

    std::unique_ptr<DeviceComponent> MakeDevice(const CStdStr& inf = kInf, bool switched = false,
                                                const CStdStr& processor = "") {
        ActionSet actions;
        actions.Add(std::make_unique<WeightedAction>(7, &trace_));
        auto device = std::make_unique<DeviceComponent>(kModel, actions, inf, kHardwareId, switched,
                                                        processor);
        // The constructor must have emptied the set, as the component now owns the actions and the
        // local set is destroyed on return.
        EXPECT_EQ(actions.GetCount(), 0);
        // Set before any printer is attached, so Add is what hands the sink to the children in
        // these tests.
        device->SetTransfer(&sink_);
        return device;
    }
    static bool InInfFolder(const std::string& name) {
        return platform::GetFileAttributes(platform::GetWindowsDirectory() + "\\Inf\\" + name) !=
               platform::kInvalidFileAttributes;
    }
    // Looks the printer up by its exact name; an unknown name yields a default-constructed record,
    // whose texts are empty.
    static platform::PrinterInfo2 Printer(const std::string& name) {
        for (const platform::PrinterInfo2& printer : LocalPrinters()) {
            if (printer.printerName == name) {
                return printer;
            }
        }
        return {};
    }

    std::vector<std::string> trace_;
};

TEST_F(DeviceComponentTest, InstallRunsFilesCopiesTheInfInstallsTheDeviceOnce) {
    UseMessages("[Global]\nINSTALLING=Installing %s\n");
    auto device = MakeDevice();
    // 7 from the weighted file action plus the component's own 10.
    EXPECT_EQ(device->GetInstallWeight(), 17u);
    EXPECT_EQ(device->GetUninstallWeight(), 17u);
    EXPECT_TRUE(device->IsPrinterDevice());
    EXPECT_TRUE(device->Install());
    EXPECT_THAT(trace_, ElementsAre("file"));
    EXPECT_THAT(sink_.texts, ElementsAre("Installing Vantrel Model A"));
    // The 7 is reported for the file action and the 10 by the component at the end of Install;
    // together they fill the announced 17.
    EXPECT_THAT(sink_.steps, ElementsAre(7, 10));
    const std::string oem = device->GetOemInfName();
    // No OEM INF was there before, so the copy gets the number 0.
    EXPECT_EQ(oem, platform::GetWindowsDirectory() + "\\Inf\\oem0.inf");
    EXPECT_TRUE(InInfFolder("oem0.inf"));
    EXPECT_THAT(LogLines(),
                Contains("DeviceComponent::copyInf(): new " + oem + " was created for " + kInf));
    // The temporary root device is gone again.
    EXPECT_THAT(platform::ListDevices(), IsEmpty());

    // A second Install does nothing.
    trace_.clear();
    // The stored result is returned before the status text, the file actions or the progress are
    // touched, so the steps keep their two entries.
    EXPECT_TRUE(device->Install());
    EXPECT_THAT(trace_, IsEmpty());
    EXPECT_THAT(sink_.steps, ElementsAre(7, 10));
}

// A device whose install failed stays failed in a later pass, which installs nothing again.
TEST_F(DeviceComponentTest, AFailedDeviceAnswersItsFailureAgain) {
    // Makes the driver update fail, which is what turns the device install's result false.
    platform::SetDriverUpdateResult(5, false);
    auto device = MakeDevice();
    EXPECT_FALSE(device->Install());
    trace_.clear();
    EXPECT_FALSE(device->Install());
    EXPECT_THAT(trace_, IsEmpty());
    // The progress still reached its full 7 + 10 in the failed first pass, and the second pass
    // added nothing.
    EXPECT_THAT(sink_.steps, ElementsAre(7, 10));
}

// The uninstall removes the device nodes and the OEM INF this install created, never another
// oem*.inf that lists the same hardware id; the attached printers stay.
TEST_F(DeviceComponentTest, UninstallRemovesTheOemInfThisInstallCreated) {
    // The extra section makes this INF differ from the device's own while it lists the same
    // hardware id. Copied first, it takes oem0.inf, so the tested install gets oem1.inf and the
    // two can be told apart.
    ASSERT_TRUE(
        WriteFile("C:\\Other\\other.inf", std::string(kInfText) + "[Extra]\nKey=other package\n"));
    char name[260];
    ASSERT_TRUE(platform::SetupCopyOemInf("C:\\Other\\other.inf", nullptr, 1, 0, name, sizeof name,
                                          nullptr, nullptr));
    auto device = MakeDevice();
    device->Add(std::make_unique<RecordingPrinter>("P", &trace_));
    ASSERT_TRUE(device->Install());
    ASSERT_EQ(device->GetOemInfName(), platform::GetWindowsDirectory() + "\\Inf\\oem1.inf");
    // Install leaves no device node behind, so one with the hardware id is added here to give
    // Uninstall something to remove.
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\MODELA\\1", {kHardwareId}, false));
    sink_.steps.clear();
    trace_.clear();

    EXPECT_TRUE(device->Uninstall());
    EXPECT_FALSE(InInfFolder("oem1.inf"));
    EXPECT_FALSE(InInfFolder("oem1.PNF"));
    EXPECT_TRUE(InInfFolder("oem0.inf"));
    EXPECT_TRUE(InInfFolder("oem0.PNF"));
    EXPECT_THAT(platform::ListDevices(), IsEmpty());
    // The attached printer would have recorded "uninstall P" had its Uninstall been called.
    EXPECT_THAT(trace_, IsEmpty());
    // Only the component's own step is reported, since the file actions do not run on uninstall.
    EXPECT_THAT(sink_.steps, ElementsAre(10));
}

// An uninstall in a later run finds the OEM INF of the install in the uninstall log.
TEST_F(DeviceComponentTest, ALaterUninstallRemovesTheOemInfTheLogRecords) {
    ASSERT_TRUE(
        WriteFile("C:\\Other\\other.inf", std::string(kInfText) + "[Extra]\nKey=other package\n"));
    char name[260];
    ASSERT_TRUE(platform::SetupCopyOemInf("C:\\Other\\other.inf", nullptr, 1, 0, name, sizeof name,
                                          nullptr, nullptr));
    // The component is a temporary and is gone after this statement, and its remembered OEM INF
    // name with it; what remains is the log.
    ASSERT_TRUE(MakeDevice()->Install());
    ASSERT_TRUE(InInfFolder("oem1.inf"));

    // This one never installs, so its OEM INF name is empty and Uninstall has to search the log
    // under the same model name. It must find oem1.inf and leave oem0.inf, which the other package
    // brought.
    auto later = MakeDevice();
    EXPECT_TRUE(later->Uninstall());
    EXPECT_FALSE(InInfFolder("oem1.inf"));
    EXPECT_FALSE(InInfFolder("oem1.PNF"));
    EXPECT_TRUE(InInfFolder("oem0.inf"));
}

// Covers the form without a Device: first with no printers at all, then with printers that are
// attached after a first, empty Install.
TEST_F(DeviceComponentTest, TheExistingDriverFormOnlyInstallsItsPrintersOnce) {
    DeviceComponent empty("Some Driver", false);
    EXPECT_TRUE(empty.IsExistingDriver());
    // The constructor does not keep the driver name it is given.
    EXPECT_EQ(empty.GetName(), "");
    EXPECT_FALSE(empty.IsPrinterDevice());
    EXPECT_TRUE(empty.Install());
    EXPECT_TRUE(empty.Uninstall());

    DeviceComponent device("Some Driver", true);
    EXPECT_TRUE(device.IsSwitched());
    EXPECT_TRUE(device.Install());  // no printers yet: nothing is marked
    device.Add(std::make_unique<RecordingPrinter>("A", &trace_, false));
    device.Add(std::make_unique<RecordingPrinter>("B", &trace_));
    EXPECT_TRUE(device.Install());
    EXPECT_TRUE(device.Install());
    // Two Install calls give one entry for each printer. A reported failure, yet it neither stops
    // B nor gets a second try.
    EXPECT_THAT(trace_, ElementsAre("install A", "install B"));
    EXPECT_THAT(sink_.texts, IsEmpty());
}

// The default printer and the share go to the printer the attached component really created,
// not to a printer named like the model or the product.
TEST_F(DeviceComponentTest, DefaultAndShareGoToThePrinterReallyCreated) {
    auto device = MakeDevice();
    ASSERT_TRUE(device->SetShareName("VNTA"));
    // Failing comes first so that the choice cannot rest on position alone: its false result
    // leaves the name open, the second printer fills it, and Third is installed without replacing
    // it.
    device->Add(std::make_unique<RecordingPrinter>("Failing", &trace_, false));
    device->Add(std::make_unique<RecordingPrinter>("Vantrel Model A (Copy 1)", &trace_));
    device->Add(std::make_unique<RecordingPrinter>("Third", &trace_));
    ASSERT_TRUE(device->Install());
    EXPECT_THAT(trace_, ElementsAre("file", "install Failing", "install Vantrel Model A (Copy 1)",
                                    "install Third"));
    EXPECT_EQ(Printer("Vantrel Model A (Copy 1)").shareName, "VNTA");
    EXPECT_EQ(Printer("Third").shareName, "");
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Vantrel Model A (Copy 1)");
}

// The whole road: the printer made from the INF's "Printer" text gets a copy number beside a
// printer of that name, and that copy becomes the default and is shared.
TEST_F(DeviceComponentTest, ThePrinterFromTheInfIsCreatedSharedAndMadeTheDefault) {
    UseMessages("[Printer]\nCopyString=Copy\n");
    ASSERT_TRUE(WriteFile("C:\\Drv\\winprint.inf",
                          "[Version]\nClass=Printer\n[Manufacturer]\nVantrel=Models,NTamd64\n"
                          "[Models.NTamd64]\n\"Vantrel Model A\"=ModelA,USBPRINT\\VantrelModelA\n"
                          "[ModelA]\nPrintProcessor=winprint,localspl.dll\n"
                          "[Strings]\nPrinter=\"Vantrel Model A PCL\"\n"));
    // The INF's "Printer" text serves as both printer name and driver name, so a driver of that
    // name is put in place for the real PrinterComponent.
    platform::DriverInfo6 driver;
    driver.name = "Vantrel Model A PCL";
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    // Occupies the plain name, which forces the new printer to become "Vantrel Model A PCL (Copy
    // 1)". Its different port, LPT2:, keeps the two apart.
    AddPrinter("Vantrel Model A PCL", "LPT2:", "Vantrel Model A PCL");
    auto device = MakeDevice("C:\\Drv\\winprint.inf");
    // Has to precede addPrinter for the record itself to carry the share name; Install then shares
    // the printer under the name it ended up with.
    ASSERT_TRUE(device->SetShareName("VNTA"));
    ASSERT_TRUE(device->addPrinter("LPT1:"));
    EXPECT_TRUE(device->Install());
    const platform::PrinterInfo2 created = Printer("Vantrel Model A PCL (Copy 1)");
    EXPECT_EQ(created.portName, "LPT1:");
    EXPECT_EQ(created.shareName, "VNTA");
    EXPECT_NE(created.attributes & platform::kPrinterAttributeShared, 0u);
    // The older printer must not pick up the share, although it bears exactly the name the INF
    // asked for.
    EXPECT_EQ(Printer("Vantrel Model A PCL").shareName, "");
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Vantrel Model A PCL (Copy 1)");
}

TEST_F(DeviceComponentTest, OnlyAPrinterDeviceThatIsNotSwitchedSetsTheDefault) {
    ASSERT_TRUE(WriteFile("C:\\Drv\\image.inf", "[Version]\nClass=Image\n"));
    // Each case breaks one condition alone: the first has the wrong class but is not switched, the
    // second has the class Printer but is switched. The printer's own install succeeds in both, so
    // a created name is available and only the condition holds the default back.
    const struct {
        const char* inf;
        bool switched;
    } cases[] = {{"C:\\Drv\\image.inf", false}, {kInf, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inf);
        auto device = MakeDevice(c.inf, c.switched);
        device->Add(std::make_unique<RecordingPrinter>(std::string("P ") + c.inf, &trace_));
        ASSERT_TRUE(device->Install());
        EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "");
    }
}

TEST_F(DeviceComponentTest, ASwitchedDeviceSharesNothingItself) {
    auto device = MakeDevice(kInf, true, "VntProc,vntproc.dll");
    ASSERT_TRUE(device->SetShareName("VNTA"));
    device->Add(std::make_unique<RecordingPrinter>("P", &trace_));
    // The printer is created and its name is known, so the switched flag is all that keeps the
    // share name from being applied.
    ASSERT_TRUE(device->Install());
    EXPECT_EQ(Printer("P").shareName, "");
}

// A switched device hands its print processor to each attached printer before installing it; a
// device that is not switched never does.
TEST_F(DeviceComponentTest, OnlyASwitchedDeviceHandsOnItsPrintProcessor) {
    for (const bool switched : {true, false}) {
        SCOPED_TRACE(switched);
        auto device = MakeDevice(kInf, switched, "VntProc,vntproc.dll");
        auto record = std::make_unique<platform::PrinterInfo2>();
        record->printerName = "P";
        // The outcome of the install is left unchecked. What counts is that the options were
        // filled in before the printer's own Install was called.
        record->driverName = "Missing Driver";
        record->portName = "LPT1:";
        auto printer = std::make_unique<PrinterComponent>(std::move(record), PrinterOptions{});
        // Ownership moves to the device in the next statement; the raw pointer stays valid because
        // the device keeps the printer for the rest of this pass.
        PrinterComponent* attached = printer.get();
        device->Add(std::move(printer));
        device->Install();
        // The text "VntProc,vntproc.dll" is split at the comma into processor and file; without
        // switching, both options stay empty although the device was given the same text.
        EXPECT_EQ(attached->GetOptions().printProcessor, switched ? "VntProc" : "");
        EXPECT_EQ(attached->GetOptions().printProcessorFile, switched ? "vntproc.dll" : "");
    }
}

TEST_F(DeviceComponentTest, AddPrinterBuildsTheRecordFromTheDeviceInf) {
    auto device = MakeDevice();
    // An empty port counts as success but attaches nothing; only the log line shows the call.
    EXPECT_TRUE(device->addPrinter(""));
    EXPECT_THAT(device->GetPrinters(), IsEmpty());
    EXPECT_THAT(LogLines(), Contains("DeviceComponent::addPrinter. Port name is: "));

    // The share name is set between the two calls, so the USB001 record stays unshared and the
    // LPT1: record gets VNTA with the shared attribute, 0x8.
    ASSERT_TRUE(device->addPrinter("USB001"));
    ASSERT_TRUE(device->SetShareName("VNTA"));
    ASSERT_TRUE(device->addPrinter("LPT1:"));
    ASSERT_EQ(device->GetPrinters().size(), 2u);
    struct Expected {
        const char* port;
        const char* share;
        uint32_t attributes;
    };
    const Expected expected[] = {{"USB001", "", 0}, {"LPT1:", "VNTA", 0x8}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* printer = dynamic_cast<PrinterComponent*>(device->GetPrinters()[i].get());
        ASSERT_NE(printer, nullptr);
        // MakeDevice had already set the sink, so Add passed it on.
        EXPECT_EQ(printer->GetTransfer(), &sink_);
        const platform::PrinterInfo2* record = printer->GetRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->printerName, "Vantrel Model A PCL");
        EXPECT_EQ(record->driverName, "Vantrel Model A PCL");
        EXPECT_EQ(record->portName, expected[i].port);
        EXPECT_EQ(record->datatype, "QEMF");
        // Comes from ModelData and not from ModelA, whose value is Other; the quotes are removed.
        EXPECT_EQ(record->printProcessor, "VntProc");
        EXPECT_EQ(record->shareName, expected[i].share);
        EXPECT_EQ(record->attributes, expected[i].attributes);
        EXPECT_EQ(record->comment, "");
        EXPECT_TRUE(printer->GetOptions().defaultPrinter);
    }
}

TEST_F(DeviceComponentTest, AddPrinterReadsTheProcessorOfTheInstallSectionWithoutDataSection) {
    // ModelA has no DataSection here, so the processor is read from the install section itself.
    // The blanks around Plain and the second element must both disappear.
    ASSERT_TRUE(WriteFile("C:\\Drv\\plain.inf",
                          "[Version]\nClass=Printer\n[Manufacturer]\nVantrel=Models,NTamd64\n"
                          "[Models.NTamd64]\n\"Vantrel Model A\"=ModelA,USBPRINT\\VantrelModelA\n"
                          "[ModelA]\nPrintProcessor=  Plain ,plain.dll\n"));
    auto device = MakeDevice("C:\\Drv\\plain.inf");
    ASSERT_TRUE(device->addPrinter("USB001"));
    auto* printer = dynamic_cast<PrinterComponent*>(device->GetPrinters()[0].get());
    ASSERT_NE(printer, nullptr);
    // No "Printer" text: the names stay empty.
    EXPECT_EQ(printer->GetRecord()->printerName, "");
    EXPECT_EQ(printer->GetRecord()->printProcessor, "Plain");
}

// A path with ".." is folded against its own root, or against the package root when relative;
// the INF is copied from the folded path, which the device then reads.
TEST_F(DeviceComponentTest, AnInfPathWithDotDotIsCanonicalisedNotStripped) {
    // The rows run from no ".." (unchanged) through one and two steps up in an absolute path to
    // relative paths. The last row climbs out of the package root C:\Pkg and back in, which works
    // because the root is joined before folding.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Pkg\\Drivers\\Win\\model.inf", "C:\\Pkg\\Drivers\\Win\\model.inf"},
        {"C:\\Pkg\\Install\\..\\Drivers\\Win\\model.inf", "C:\\Pkg\\Drivers\\Win\\model.inf"},
        {"C:\\Pkg\\Drivers\\X\\..\\..\\Drivers\\Win\\model.inf",
         "C:\\Pkg\\Drivers\\Win\\model.inf"},
        {"Drivers\\X\\..\\Win\\model.inf", "C:\\Pkg\\Drivers\\Win\\model.inf"},
        {"..\\Pkg\\Drivers\\Win\\model.inf", "C:\\Pkg\\Drivers\\Win\\model.inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceComponent::CanonicalInfPath(c.path), c.expected) << c.path;
    }

    // The folded path differs from the given one, so copyInf replaces the Device. The log line
    // shows the folded source, and the OEM INF name has to survive the exchange.
    auto device = MakeDevice("C:\\Pkg\\Install\\..\\Drivers\\Win\\model.inf");
    ASSERT_TRUE(device->Install());
    EXPECT_THAT(LogLines(), Contains("DeviceComponent::copyInf(): new " + device->GetOemInfName() +
                                     " was created for C:\\Pkg\\Drivers\\Win\\model.inf"));
    EXPECT_FALSE(device->GetOemInfName().empty());
    // The class is now read by the new Device through the folded path.
    EXPECT_TRUE(device->IsPrinterDevice());
}

TEST_F(DeviceComponentTest, AFailedCopyLogsAnEmptyNameAndTheDeviceStillInstalls) {
    auto device = MakeDevice("C:\\Missing\\model.inf");
    // With no INF to read, the class is empty and so is not "Printer".
    EXPECT_FALSE(device->IsPrinterDevice());
    // The result is left open; the checks below only need Install to run past the failed copy,
    // which leaves the name empty and so puts two blanks in a row in the log line.
    device->Install();
    EXPECT_EQ(device->GetOemInfName(), "");
    EXPECT_THAT(
        LogLines(),
        Contains("DeviceComponent::copyInf(): new  was created for C:\\Missing\\model.inf"));
}

}  // namespace
