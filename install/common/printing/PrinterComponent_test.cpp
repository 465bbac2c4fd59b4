/*
 * Runs printer install, uninstall, default-printer and queue code against a seeded spooler,
 * registry and file system. A test picks a Windows version with UseWindows, seeds the driver and
 * any printers or jobs, builds a component and runs it. It then reads the outcome back from the
 * spooler's printer list, the log, the window messages sent and the transfer sink. The base
 * fixture starts on XP; a fixture or test that switches to another system has to seed the driver
 * again before it installs. The sink, log and spooler state build up within a test, so the order
 * of its steps matters.
 */
#include "printing/PrinterComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/testsupport/PrintActionTestSupport.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/Security.h"
#include "platform/WindowMessages.h"
#include "platform/Winspool.h"
#include "platform/testsupport/ChildProcess.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Record() names this driver and SeedDriver() registers it. The spooler refuses a record with an
// unregistered driver with code 1797, which the failure tests use.
constexpr char kDriver[] = "Vantrel Laser";
// Under HKCU. On NT its "Device" value holds the default printer as "<name>,winspool,<port>"; the
// tests both seed it and read it back.
constexpr char kUserWindowsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

class PrinterComponentTest : public printactiontest::PrintActionTest {
  protected:
    void SetUp() override {
        PrintActionTest::SetUp();
        // The system is chosen before the driver is seeded, because the driver goes into the
        // environment of the machine in use at that moment.
        UseWindows(machinetest::kXP);
        // The expected names and messages are built from these texts: "Copy" gives "Laser (Copy
        // 1)" and "Removing %s" gives "Removing Laser". A change here has to be carried into those
        // expectations.
        UseMessages(
            "[Global]\nUNINSTALLING=Removing %s\nERROR_TITLE=Error\n"
            "[Printer]\nCopyString=Copy\n"
            "[Errors]\nPrintObjectFailed=Could not create the printer %s.\n");
        SeedDriver();
    }

    // After UseWindows: the driver in the machine's environment.
    static void SeedDriver() {
        // The name is enough for the spooler to accept records that refer to the driver. ASSERT_EQ
        // returns from this helper alone, so after a failed seed the calling test is marked failed
        // but runs on.
        platform::DriverInfo6 driver;
        driver.name = kDriver;
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    }

    // A record the spooler accepts as it stands: unshared, with a seeded driver and the standard
    // processor. Tests change its fields before they hand it to Make, which takes ownership.
    static std::unique_ptr<platform::PrinterInfo2> Record(const std::string& name,
                                                          const std::string& port = "LPT1:") {
        auto record = std::make_unique<platform::PrinterInfo2>();
        record->printerName = name;
        record->portName = port;
        record->driverName = kDriver;
        record->printProcessor = "winprint";
        record->datatype = "RAW";
        return record;
    }

    std::unique_ptr<PrinterComponent> Make(std::unique_ptr<platform::PrinterInfo2> record,
                                           const PrinterOptions& options = {}) {
        // The component reports to the fixture's sink_, which outlives it. All components of one
        // test share that sink, so two installs leave the steps {5, 5}.
        auto component = std::make_unique<PrinterComponent>(std::move(record), options);
        component->SetTransfer(&sink_);
        return component;
    }

    static platform::PrinterInfo2 Find(const std::string& name) {
        for (platform::PrinterInfo2& printer : LocalPrinters()) {
            // Compared with case, unlike the component's own name lookups, so a test also sees
            // which spelling the spooler kept.
            if (printer.printerName == name) {
                return printer;
            }
        }
        // A printer that is not listed gives an empty record. A check that an attribute is clear
        // would then pass too, so tests assert that Install succeeded before they look.
        return {};
    }

    // Creates the key when it is absent. An empty text is written as an empty value, which the
    // tests use for a user without a default printer.
    static void SetDeviceValue(const std::string& text) {
        platform::ConfigKey key;
        ASSERT_EQ(
            key.CreatePath(platform::kHKeyCurrentUser, kUserWindowsKey, platform::kKeyAllAccess),
            0u);
        ASSERT_EQ(key.WriteText("Device", text), 0u);
    }

    // The whole line has to match, so the expected strings repeat the component's wording, spacing
    // and leading tabs exactly.
    static bool Logged(std::string_view line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The WM_WININICHANGE broadcasts sent so far, as "<timeout>:<text>".
    static std::vector<std::string> IniChanges() {
        std::vector<std::string> sent;
        for (const platform::SentMessage& message : platform::GetSentMessages()) {
            if (message.window == platform::kHwndBroadcast &&
                message.message == platform::kWmWinIniChange) {
                // The text part tells the systems apart: the tests expect "1000:" on XP and
                // "1000:windows" on Windows 98.
                sent.push_back(std::to_string(message.timeoutMs) + ":" + message.text);
            }
        }
        return sent;
    }
};

// ---- Install ----

TEST_F(PrinterComponentTest, WithoutARecordNothingIsInstalled) {
    PrinterComponent component("Laser");
    component.SetTransfer(&sink_);
    EXPECT_FALSE(component.Install());
    EXPECT_TRUE(
        Logged("PrinterComponent::Install: Invalid printer info object. Aborting install."));
    EXPECT_THAT(sink_.steps, IsEmpty());
    EXPECT_TRUE(LocalPrinters().empty());
}

// "LASER" is already there and the record asks for "Laser", so the clash is found without regard
// to case. The first copy number is 1 on XP and Vista but 2 on Windows 2000.
TEST_F(PrinterComponentTest, ATakenNameGetsACopyNumberPerSystem) {
    const struct {
        const char* title;
        machinetest::Windows windows;
        const char* expected;
    } cases[] = {
        {"XP", machinetest::kXP, "Laser (Copy 1)"},
        {"Vista", machinetest::kVista, "Laser (Copy 1)"},
        {"2000", machinetest::kWin2000, "Laser (Copy 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        UseWindows(c.windows);
        SeedDriver();
        AddPrinter("LASER", "LPT2:", kDriver);
        auto component = Make(Record("Laser"));
        ASSERT_TRUE(component->Install());
        EXPECT_EQ(component->GetName(), c.expected);
        EXPECT_EQ(component->GetRecord()->printerName, c.expected);
        // The existing printer is on LPT2:, so finding LPT1: shows that the copy was made from the
        // record and not from the printer whose name was taken.
        EXPECT_EQ(Find(c.expected).portName, "LPT1:");
        // Deleting a printer needs a handle opened with administrative access; the default access
        // would not be enough.
        platform::PrinterDefaults all{nullptr, platform::kPrinterAllAccess};
        // Both printers go, so that the next row's copy number depends on that row's own "LASER"
        // and not on copies left from this one.
        for (const std::string name : {"LASER", c.expected}) {
            platform::PrinterHandle handle = 0;
            ASSERT_TRUE(platform::OpenPrinter(name, &handle, &all));
            ASSERT_TRUE(platform::DeletePrinter(handle));
            platform::ClosePrinter(handle);
        }
    }
}

TEST_F(PrinterComponentTest, SharedRecordsGetAFreeShareNameAndUnsharedOnesNone) {
    platform::PrinterInfo2 office;
    office.printerName = "Office";
    office.shareName = "LASER";
    office.portName = "LPT2:";
    office.driverName = kDriver;
    office.attributes = platform::kPrinterAttributeShared | platform::kPrinterAttributeLocal;
    // Seeded from a full record because the share name matters here. The printer name "Office"
    // does not clash, so only the share name has to be changed.
    ASSERT_EQ(platform::SeedPrinter(office), 0u);

    auto record = Record("Laser");
    record->attributes = platform::kPrinterAttributeShared;
    record->shareName = "laser";
    auto shared = Make(std::move(record));
    ASSERT_TRUE(shared->Install());
    // The share name "laser" collides with "LASER" when case is ignored and gets the suffix ".2".
    // The printer name, which was free, stays "Laser".
    EXPECT_EQ(Find("Laser").shareName, "laser.2");
    EXPECT_NE(Find("Laser").attributes & platform::kPrinterAttributeShared, 0u);

    auto unshared = Make(Record("Plain"));
    ASSERT_TRUE(unshared->Install());
    EXPECT_EQ(Find("Plain").shareName, "");
    EXPECT_EQ(Find("Plain").attributes & platform::kPrinterAttributeShared, 0u);
    EXPECT_THAT(sink_.steps, ElementsAre(5, 5));
}

TEST_F(PrinterComponentTest, AnAssociatedMonitorMakesThePrinterBidirectional) {
    // The association is made for number 2 before either install. The component whose NWLevel is 2
    // finds the monitor and gets the bidirectional attribute; the one with 1 finds none.
    MonitorAction::SetAssociatedMonitor(2, "Vantrel Monitor");
    PrinterOptions level2;
    level2.NWLevel = 2;
    ASSERT_TRUE(Make(Record("Bidi"), level2)->Install());
    PrinterOptions level1;
    level1.NWLevel = 1;
    ASSERT_TRUE(Make(Record("Plain"), level1)->Install());
    EXPECT_NE(Find("Bidi").attributes & platform::kPrinterAttributeEnableBidi, 0u);
    EXPECT_EQ(Find("Plain").attributes & platform::kPrinterAttributeEnableBidi, 0u);
}

TEST_F(PrinterComponentTest, TheUtilityConfigurationIsWrittenUnderTheUniqueName) {
    // Takes the name "Laser", so that the printer's final name differs from the one in the record
    // and the test can tell which of them names the registry key.
    AddPrinter("Laser", "LPT2:", kDriver);
    PrinterOptions options;
    options.configFile = "laser.cfg";
    options.configEntry = "Laser 1000";
    auto component = Make(Record("Laser"), options);
    ASSERT_TRUE(component->Install());
    Registry registry;
    const CStdStr key = "SOFTWARE\\Vantrel\\DrvCfg\\Laser (Copy 1)";
    EXPECT_EQ(registry.ReadString("HKLM", key, "DCDConfigFile"), "laser.cfg");
    EXPECT_EQ(registry.ReadString("HKLM", key, "DCDShortDesc"), "Laser 1000");
    // On NT the flag reads back as the text "1"; the 9x test below finds the same flag stored as a
    // four-byte number.
    EXPECT_EQ(registry.ReadString("HKLM", key, "DCDConfigInstall"), "1");
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Vantrel\\DrvCfg\\Laser"));

    // Either text missing: nothing is written.
    options.configEntry = "";
    ASSERT_TRUE(Make(Record("Other"), options)->Install());
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Vantrel\\DrvCfg\\Other"));
}

TEST_F(PrinterComponentTest, AFailedCreationIsShownLoggedAndCounted) {
    auto record = Record("Laser");
    // No such driver is seeded, so the spooler refuses the printer with 1797, the system's code
    // for an unknown printer driver.
    record->driverName = "Missing Driver";
    auto component = Make(std::move(record));
    EXPECT_FALSE(component->Install());
    // The message shown is the translated text with the name filled in, then on a new line the
    // system's text for the error and its code in brackets.
    const std::string message = "Could not create the printer Laser.\n" +
                                std::string(GetSystemErrorText(1797).c_str()) + " (1797)";
    EXPECT_THAT(sink_.messages, ElementsAre("Error\n" + message));
    EXPECT_FALSE(LogWith("PrinterComponent::Install: Could not create the printer Laser.").empty());
    // A failed creation still advances the progress by 5, so the bar can reach its end. A missing
    // record, tested above, advances nothing.
    EXPECT_THAT(sink_.steps, ElementsAre(5));
}

TEST_F(PrinterComponentTest, ATranslatedErrorTextIsNeverUsedAsAFormat) {
    // %s is the one placeholder to be replaced. Had the text been used as a printf format, %d and
    // %n would have consumed arguments that were never passed, and %n would write through one.
    UseMessages("[Errors]\nPrintObjectFailed=%d %s %n failed\n");
    auto record = Record("Laser");
    record->driverName = "Missing Driver";
    EXPECT_FALSE(Make(std::move(record))->Install());
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_THAT(sink_.messages[0], ::testing::HasSubstr("%d Laser %n failed\n"));
}

// ---- Ports ----

TEST_F(PrinterComponentTest, MoveModeOnlyMovesAnExistingPrinter) {
    // NT looks for the port in the spooler's list before it moves the printer, so LPT9: leaves the
    // printer on LPT1: with no progress. Windows 98 does not look and accepts the same port.
    const struct {
        const char* title;
        machinetest::Windows windows;
        const char* port;
        const char* expectedPort;
        std::vector<int> steps;
        const char* logged;
    } cases[] = {
        {"NT, port exists", machinetest::kXP, "LPT3:", "LPT3:", {5}, nullptr},
        {"NT, port missing",
         machinetest::kXP,
         "LPT9:",
         "LPT1:",
         {},
         "PrinterComponent::Install: portName LPT9: does not exist. Quit trying to "
         "MoveExistingPrinterToPort"},
        {"9x, port not checked", machinetest::kWin98, "LPT9:", "LPT9:", {5}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        UseWindows(c.windows);
        platform::PrinterInfo2 existing;
        existing.printerName = "Laser";
        existing.portName = "LPT1:";
        existing.driverName = kDriver;
        existing.attributes =
            platform::kPrinterAttributeLocal | platform::kPrinterAttributeWorkOffline;
        ASSERT_EQ(platform::SeedPrinter(existing), 0u);
        // The sink is shared by all rows; without this the steps of earlier rows would be compared
        // with this row's.
        sink_.steps.clear();
        PrinterOptions options;
        options.moveExisting = true;
        // A move never reports success, and creates nothing.
        EXPECT_FALSE(Make(Record("laser", c.port), options)->Install());
        EXPECT_EQ(LocalPrinters().size(), 1u);
        // The record says "laser" and the printer is "Laser": the printer to move is found without
        // regard to case and keeps its own spelling.
        EXPECT_EQ(Find("Laser").portName, c.expectedPort);
        EXPECT_EQ(sink_.steps, c.steps);
        if (c.logged != nullptr) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
}

TEST_F(PrinterComponentTest, AMissingPrinterCannotBeMoved) {
    PrinterOptions options;
    options.moveExisting = true;
    // No printer was seeded, so there is nothing to move. Move mode does not fall back to creating
    // the printer, and no progress is reported.
    EXPECT_FALSE(Make(Record("Laser", "LPT2:"), options)->Install());
    EXPECT_TRUE(
        Logged("PrinterComponent::Install: Can't MoveExistingPrinterToPort,Printer Name= LaserPort "
               "Name= LPT2:"));
    EXPECT_THAT(sink_.steps, IsEmpty());
}

TEST_F(PrinterComponentTest, TheMonitorsDialogMakesThePort) {
    PrinterOptions options;
    options.createPort = true;
    options.monitor = "Local Port";
    // Scripts one answer, which the first install uses up. The second install below therefore
    // meets an unanswered dialog, which counts as cancelled.
    platform::ScriptAddPortAnswer("Local Port", "\\\\server\\queue");
    auto made = Make(Record("Made"), options);
    ASSERT_TRUE(made->Install());
    // The record asked for LPT1:. The dialog's port replaces it because it is listed after the
    // dialog and was not listed before.
    EXPECT_EQ(Find("Made").portName, "\\\\server\\queue");

    // No answer: the user cancelled the dialog, and the record's port is used.
    auto cancelled = Make(Record("Cancelled", "LPT2:"), options);
    // A cancelled dialog, reported as error 1223, does not stop the installation; the printer is
    // created on the port the record already had.
    ASSERT_TRUE(cancelled->Install());
    EXPECT_EQ(cancelled->GetRecord()->portName, "LPT2:");
    EXPECT_EQ(Find("Cancelled").portName, "LPT2:");
    EXPECT_TRUE(Logged("PrinterComponent::createPort: Call to AddPort() failed. Error Code: 1223"));
}

// ---- Print processors ----

// On a 64-bit machine, as the engine always runs as a 64-bit program.
class PrinterComponentProcessorTest : public PrinterComponentTest {
  protected:
    // The base SetUp provides the messages but seeds the driver for XP, so the driver is seeded
    // again once Vista is in use.
    void SetUp() override {
        PrinterComponentTest::SetUp();
        UseWindows(machinetest::kVista);
        SeedDriver();
    }

    // Both name and file are set, because the component tries to install a processor only when it
    // has the two of them.
    static PrinterOptions WithProcessor() {
        PrinterOptions options;
        options.printProcessor = "VntProc";
        options.printProcessorFile = "vntproc.dll";
        return options;
    }
    // Where the component copies the file from. A test that writes nothing here makes the copy
    // fail.
    static std::string DriverFolderFile() {
        return std::string(SystemPath(12).GetFullPath().c_str()) + "\\vntproc.dll";
    }
    static std::string ProcessorFolderFile() {
        return std::string(SystemPath(13).GetFullPath().c_str()) + "\\vntproc.dll";
    }
};

TEST_F(PrinterComponentProcessorTest, TheProcessorIsCopiedRegisteredAndUsed) {
    ASSERT_TRUE(WriteFile(DriverFolderFile(), "processor"));
    auto component = Make(Record("Laser"), WithProcessor());
    ASSERT_TRUE(component->Install());
    // The file's content is compared, which proves that it was copied to the processor folder and
    // not merely registered by name.
    EXPECT_EQ(ReadFile(ProcessorFolderFile()), "processor");
    EXPECT_EQ(component->GetRecord()->printProcessor, "VntProc");
    EXPECT_EQ(Find("Laser").printProcessor, "VntProc");
}

TEST_F(PrinterComponentProcessorTest, AnInstalledProcessorIsUsedWhenItsFileCannotBeCopied) {
    // Registered beforehand in lower case, with no file in the driver folder. The copy fails, but
    // the name is still found among the installed processors, ignoring case, and the printer gets
    // the option's spelling "VntProc".
    ASSERT_EQ(platform::SeedPrintProcessor("", "vntproc", "vntproc.dll"), 0u);
    auto component = Make(Record("Laser"), WithProcessor());
    ASSERT_TRUE(component->Install());
    EXPECT_EQ(ReadFile(ProcessorFolderFile()), "");
    EXPECT_EQ(Find("Laser").printProcessor, "VntProc");
}

TEST_F(PrinterComponentProcessorTest, WithoutTheProcessorThePrinterKeepsItsOwn) {
    // Neither the file nor a registered processor exists. Install still succeeds, because a
    // processor that cannot be installed leaves the record's "winprint" in place.
    auto component = Make(Record("Laser"), WithProcessor());
    ASSERT_TRUE(component->Install());
    EXPECT_EQ(Find("Laser").printProcessor, "winprint");
    // Only a name without a file: nothing is tried.
    PrinterOptions nameOnly;
    nameOnly.printProcessor = "winprint";
    auto other = Make(Record("Other"), nameOnly);
    ASSERT_TRUE(other->Install());
    EXPECT_EQ(Find("Other").printProcessor, "winprint");
}

// ---- Options on the new printer ----

TEST_F(PrinterComponentTest, TheDefaultOptionMakesTheNewPrinterTheDefault) {
    PrinterOptions options;
    options.defaultPrinter = true;
    // Occupies the name, so the default has to be set under the unique name "Laser (Copy 1)";
    // using the record's first name would pick this older printer.
    AddPrinter("Laser", "LPT2:", kDriver);
    auto component = Make(Record("Laser"), options);
    ASSERT_TRUE(component->Install());
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Laser (Copy 1)");
    EXPECT_THAT(IniChanges(), ElementsAre("1000:"));

    // Without this function XP cannot change the default. The failure is logged, but Install still
    // returns true, since the printer itself was created.
    platform::SetMissingWinspoolFunction("SetDefaultPrinterA");
    ASSERT_TRUE(Make(Record("Other"), options)->Install());
    EXPECT_TRUE(Logged("PrinterComponent::Install: unable to set printer 'Other' as default."));
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Laser (Copy 1)");
}

TEST_F(PrinterComponentTest, OnNt4TheFirstPrinterBecomesTheDefault) {
    UseWindows(machinetest::kNT4);
    SeedDriver();
    // The default-printer option is not set. On NT 4.0 the component makes the new printer the
    // default anyway when the user has none.
    ASSERT_TRUE(Make(Record("First"))->Install());
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "First");
    EXPECT_EQ(Registry().ReadString("HKCU", kUserWindowsKey, "Device"), "First,winspool,LPT1:");
    // Once there is a default printer, a printer without the option leaves it.
    ASSERT_TRUE(Make(Record("Second"))->Install());
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "First");
}

TEST_F(PrinterComponentTest, OnNt4ADefaultPrinterThatCannotBeWrittenIsAFailure) {
    UseWindows(machinetest::kNT4);
    SeedDriver();
    // Makes sure that the key exists, so it can be opened below, and that it names no default
    // printer, so the install will try to set one.
    SetDeviceValue("");
    // The user's Windows key can be read but not written.
    platform::RegKey key = platform::kNullRegKey;
    // Replacing a key's access list needs the right to write the DACL, so the key is opened with
    // just that.
    ASSERT_EQ(platform::OpenRegKey(platform::kHKeyCurrentUser, kUserWindowsKey, platform::kWriteDac,
                                   &key),
              0u);
    platform::Acl acl;
    // A single entry allowing everyone (S-1-1-0) 0x20019, which is the read right for registry
    // keys. What the list does not allow is refused, so "Device" can be read but not written.
    ASSERT_TRUE(platform::SddlToAcl("D:(A;;0x20019;;;S-1-1-0)", &acl));
    platform::SecurityDescriptor descriptor;
    platform::SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
    ASSERT_EQ(platform::SetRegKeySecurity(key, platform::kDaclSecurityInformation, descriptor), 0u);
    platform::CloseRegKey(key);

    ASSERT_TRUE(Make(Record("First"))->Install());
    EXPECT_TRUE(Logged("PrinterComponent::Install: unable to set printer 'First' as default."));
    // The change is announced only after the value has been written; a refused write must not tell
    // other programs that the default changed.
    EXPECT_THAT(IniChanges(), IsEmpty());
}

TEST_F(PrinterComponentTest, PublishingIsAskedForOnWindows2000AndLater) {
    PrinterOptions options;
    options.published = true;
    ASSERT_TRUE(Make(Record("Laser"), options)->Install());
    EXPECT_NE(Find("Laser").attributes & platform::kPrinterAttributePublished, 0u);

    // Hits the later SetPrinter call for this printer and not its creation, so Install succeeds
    // and only the publishing fails with 1722.
    platform::InjectSpoolerFault("SetPrinter", "Refused", 1722);
    ASSERT_TRUE(Make(Record("Refused"), options)->Install());
    EXPECT_THAT(LogWith("PrinterComponent::addOtherOptions: Could not publish"),
                ElementsAre("PrinterComponent::addOtherOptions: Could not publish in "
                            "ActiveDirectory."));
    EXPECT_TRUE(Logged("\tPrinter name: Refused"));
    EXPECT_TRUE(Logged("\tError code: 1722"));

    UseWindows(machinetest::kNT4);
    SeedDriver();
    // The same option is passed over on NT 4.0, which has no Active Directory to publish in: the
    // printer is created without the published attribute.
    ASSERT_TRUE(Make(Record("Old"), options)->Install());
    EXPECT_EQ(Find("Old").attributes & platform::kPrinterAttributePublished, 0u);
}

class PrinterComponent9xTest : public PrinterComponentTest {
  protected:
    void SetUp() override {
        PrinterComponentTest::SetUp();
        UseWindows(machinetest::kWin98);
        SeedDriver();
    }

    // The raw bytes of one value, including a text's closing null, or "<code>" when it cannot be
    // read; "<2>" means that the value does not exist.
    static std::string PrinterData(const std::string& printer, const char* name) {
        platform::PrinterHandle handle = 0;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(platform::OpenPrinter(printer, &handle, nullptr));
        uint8_t data[64] = {};
        uint32_t type = 0;
        uint32_t needed = 0;
        const uint32_t code =
            platform::GetPrinterData(handle, name, &type, data, sizeof data, &needed);
        platform::ClosePrinter(handle);
        return code == 0 ? std::string(reinterpret_cast<const char*>(data), needed)
                         : "<" + std::to_string(code) + ">";
    }

    static PrinterOptions Configured() {
        PrinterOptions options;
        options.configFile = "laser.cfg";
        options.configEntry = "Laser 1000";
        return options;
    }
};

TEST_F(PrinterComponent9xTest, TheUtilityConfigurationIsPrinterData) {
    ASSERT_TRUE(Make(Record("Laser"), Configured())->Install());
    // The lengths count the closing null: "laser.cfg" has 9 characters and is stored as 10 bytes,
    // "Laser 1000" as 11. The install flag is the number 1 in four bytes, lowest first.
    EXPECT_EQ(PrinterData("Laser", "DCDConfigFile"), std::string("laser.cfg", 10));
    EXPECT_EQ(PrinterData("Laser", "DCDShortDesc"), std::string("Laser 1000", 11));
    EXPECT_EQ(PrinterData("Laser", "DCDConfigInstall"), std::string("\x01\0\0\0", 4));
    EXPECT_FALSE(Registry().KeyExists("HKLM", "SOFTWARE\\Vantrel\\DrvCfg\\Laser"));
}

TEST_F(PrinterComponent9xTest, AHeldUtilityMutexIsWaitedForTenSeconds) {
    // The mutex has to be held by another process: a thread that already owns a mutex gets it
    // again at once, so holding it in the test would cause no wait. The request 'o' takes the
    // mutex, any other releases it.
    platform::testsupport::ChildProcess utility([](char request) {
        // Static, so that the handle opened by the first request is still there when the second
        // one releases it.
        static platform::KernelHandle held = platform::kNullKernelHandle;
        if (request == 'o') {
            held = platform::CreateMutex(nullptr, true, "VntdrvinApp_MUTEX");
            return held != platform::kNullKernelHandle ? 'y' : 'n';
        }
        platform::ReleaseMutex(held);
        platform::CloseHandle(held);
        return 'y';
    });
    ASSERT_EQ(utility.Ask('o'), 'y');
    // Taken after the child has answered 'y', so the mutex is already held and the whole wait
    // falls within the measurement.
    const uint64_t start = platform::Clock::TickCount();
    // The printer is made all the same, without the data.
    ASSERT_TRUE(Make(Record("Laser"), Configured())->Install());
    const uint64_t waited = platform::Clock::TickCount() - start;
    EXPECT_GE(waited, 10000u);
    // The upper bound of 100 ms over the ten seconds shows that the component waits once, and not
    // once for each of the three values.
    EXPECT_LT(waited, 10100u);
    EXPECT_TRUE(Logged("PrinterComponent: timed out waiting for post install utility mutex."));
    EXPECT_TRUE(Logged("\tPrinter name: Laser"));
    // The data is written only with the mutex in hand, so after the timeout the value is absent.
    EXPECT_EQ(PrinterData("Laser", "DCDConfigFile"), "<2>");
    ASSERT_EQ(utility.Ask('r'), 'y');
    EXPECT_TRUE(utility.Finish());
}

TEST_F(PrinterComponent9xTest, TheDefaultPrinterIsMarkedInItsRecord) {
    PrinterOptions options;
    options.defaultPrinter = true;
    ASSERT_TRUE(Make(Record("Laser"), options)->Install());
    EXPECT_NE(Find("Laser").attributes & platform::kPrinterAttributeDefault, 0u);
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Laser");
    // On 9x the broadcast carries the name of the WIN.INI section that changed, where XP sends an
    // empty text.
    EXPECT_THAT(IniChanges(), ElementsAre("1000:windows"));
}

TEST_F(PrinterComponent9xTest, ResettingTheDefaultPrinterTakesTheFirst) {
    AddPrinter("First", "LPT1:", kDriver);
    // On 9x the default is read from this line. "Gone" is not an installed printer, so the reset
    // has to choose the first one listed.
    ASSERT_TRUE(WriteFile("C:\\WINDOWS\\WIN.INI", "[windows]\r\ndevice=Gone,GONE,LPT1:\r\n"));
    PrinterComponent::ResetDefaultPrinter();
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "First");
    EXPECT_NE(Find("First").attributes & platform::kPrinterAttributeDefault, 0u);
}

// ---- Uninstall ----

TEST_F(PrinterComponentTest, APrinterWithQueuedJobsStays) {
    AddPrinter("Laser", "LPT1:", kDriver);
    // AddPrintJob returns the job's number, and 0 would mean failure. This one job is enough to
    // keep the printer.
    ASSERT_NE(platform::AddPrintJob("Laser", {}), 0u);
    PrinterComponent component("Laser");
    component.SetTransfer(&sink_);
    EXPECT_FALSE(component.Uninstall());
    EXPECT_TRUE(Logged("Uninstalling printer: Laser"));
    EXPECT_TRUE(
        Logged("PrinterComponent::Uninstall: Printer Laser still has jobs in its queue "
               "and cannot be removed."));
    EXPECT_THAT(sink_.texts, ElementsAre("Removing Laser"));
    // Progress advances even though the printer stays, as it does when the removal fails or
    // succeeds.
    EXPECT_THAT(sink_.steps, ElementsAre(5));
    EXPECT_EQ(LocalPrinters().size(), 1u);
}

TEST_F(PrinterComponentTest, AnEmptyQueueLetsThePrinterBeRemoved) {
    AddPrinter("Laser", "LPT1:", kDriver);
    AddPrinter("Other", "LPT2:", kDriver);
    PrinterComponent component("Laser");
    component.SetTransfer(&sink_);
    EXPECT_TRUE(component.Uninstall());
    ASSERT_EQ(LocalPrinters().size(), 1u);
    // The second printer shows that the removal goes by name and leaves the others alone.
    EXPECT_EQ(LocalPrinters()[0].printerName, "Other");
    EXPECT_THAT(sink_.texts, ElementsAre("Removing Laser"));
    EXPECT_THAT(sink_.steps, ElementsAre(5));
}

TEST_F(PrinterComponentTest, APrinterThatCannotBeOpenedIsStillTriedToBeRemoved) {
    // A connection does not open here: its queue counts as empty, and the connection goes.
    ASSERT_EQ(platform::SeedPrinterConnection("SRV", "Shared", kDriver), 0u);
    PrinterComponent connection("\\\\SRV\\Shared");
    connection.SetTransfer(&sink_);
    // OpenPrinter fails with 1801, an invalid printer name, and the queue test then reports an
    // empty queue. Were it to report jobs instead, such a connection could never be removed.
    EXPECT_TRUE(connection.Uninstall());
    EXPECT_TRUE(Logged("PrinterComponent::IsQueueEmpty: OpenPrinter returned 1801"));
    std::vector<platform::PrinterInfo2> printers;
    uint32_t needed = 0;
    uint32_t returned = 0;
    // The list of local printers does not contain connections, so they are listed separately to
    // confirm that this one is gone.
    ASSERT_TRUE(platform::EnumPrinters(platform::kPrinterEnumConnections, "", 2, &printers, 1 << 16,
                                       &needed, &returned));
    EXPECT_EQ(returned, 0u);

    // A printer that is not there cannot be removed either.
    PrinterComponent missing("Missing");
    missing.SetTransfer(&sink_);
    EXPECT_FALSE(missing.Uninstall());
    EXPECT_TRUE(
        Logged("PrinterComponent::Uninstall: removal of printer Missing failed.  Error "
               "code 1801"));
    EXPECT_THAT(sink_.steps, ElementsAre(5, 5));
}

TEST_F(PrinterComponentTest, QueueTest) {
    AddPrinter("Laser", "LPT1:", kDriver);
    EXPECT_TRUE(PrinterComponent::IsQueueEmpty("Laser"));
    ASSERT_NE(platform::AddPrintJob("Laser", {}), 0u);
    ASSERT_NE(platform::AddPrintJob("Laser", {}), 0u);
    // The printer is "Laser", so its queue is found without regard to case.
    EXPECT_FALSE(PrinterComponent::IsQueueEmpty("laser"));
    // A printer that cannot be opened counts as empty.
    EXPECT_TRUE(PrinterComponent::IsQueueEmpty("Missing"));
    EXPECT_TRUE(Logged("PrinterComponent::IsQueueEmpty: OpenPrinter returned 1801"));
    // Jobs that cannot be listed count as none.
    platform::InjectSpoolerFault("EnumJobs", "Laser", 5, 1);
    // The two jobs are still queued, but listing them fails with error 5, so the result is the
    // same as for an empty queue.
    EXPECT_TRUE(PrinterComponent::IsQueueEmpty("Laser"));
}

// ---- The default printer ----

TEST_F(PrinterComponentTest, TheDefaultPrinterIsReadAsEachSystemKeepsIt) {
    // The rows differ in how they treat the comma. NT 4.0 needs one with a name before it,
    // otherwise the result is empty. Windows 98 cuts at a comma after the first character and
    // otherwise returns the whole text, so ",x" comes back unchanged.
    const struct {
        const char* title;
        machinetest::Windows windows;
        const char* device;  // the registry's "Device" value (NT)
        const char* winIni;  // WIN.INI (9x)
        const char* expected;
    } cases[] = {
        {"XP", machinetest::kXP, "Laser,winspool,LPT1:", nullptr, "Laser"},
        {"XP, none", machinetest::kXP, nullptr, nullptr, ""},
        {"NT 4.0", machinetest::kNT4, "Laser,winspool,LPT1:", nullptr, "Laser"},
        {"NT 4.0 without a comma", machinetest::kNT4, "Laser", nullptr, ""},
        {"NT 4.0, comma first", machinetest::kNT4, ",winspool,LPT1:", nullptr, ""},
        {"98", machinetest::kWin98, nullptr, "[windows]\r\ndevice=Laser,LASER.DRV,LPT1:\r\n",
         "Laser"},
        {"98 without a comma", machinetest::kWin98, nullptr, "[windows]\r\ndevice=Laser\r\n",
         "Laser"},
        {"98, comma first", machinetest::kWin98, nullptr, "[windows]\r\ndevice=,x\r\n", ",x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        UseWindows(c.windows);
        // Both stores are rewritten for each row, with an empty text where the row has none, so
        // nothing from an earlier row can be read.
        SetDeviceValue(c.device != nullptr ? c.device : "");
        ASSERT_TRUE(WriteFile("C:\\WINDOWS\\WIN.INI", c.winIni != nullptr ? c.winIni : ""));
        EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), c.expected);
    }
    UseWindows(machinetest::kXP);
    SetDeviceValue("Laser,winspool,LPT1:");
    // "Device" still names Laser, yet the result is empty: XP's answer comes through the winspool
    // library and not from reading the value directly.
    platform::SetWinspoolLibraryMissing(true);
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "");
}

TEST_F(PrinterComponentTest, SettingTheDefaultPrinterNeedsAHandle) {
    EXPECT_FALSE(PrinterComponent::SetDefaultPrinter(platform::kNullPrinterHandle, "Laser"));
    EXPECT_THAT(IniChanges(), IsEmpty());
}

TEST_F(PrinterComponentTest, ResettingTheDefaultPrinterTakesTheFirstWhenTheDefaultIsGone) {
    // No printers: nothing to choose from.
    SetDeviceValue("Gone,winspool,LPT1:");
    // With no printers listed, the stale default is left as it is and nothing is broadcast.
    PrinterComponent::ResetDefaultPrinter();
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "Gone");
    EXPECT_THAT(IniChanges(), IsEmpty());

    AddPrinter("First", "LPT1:", kDriver);
    AddPrinter("Second", "LPT2:", kDriver);
    PrinterComponent::ResetDefaultPrinter();
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "First");

    // A default printer that exists (ignoring case) stays.
    SetDeviceValue("SECOND,winspool,LPT2:");
    // "SECOND" matches the printer "Second", so the default keeps its own spelling.
    PrinterComponent::ResetDefaultPrinter();
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "SECOND");
    // One broadcast for three resets: only the second call, which replaced "Gone" with "First",
    // changed anything.
    EXPECT_THAT(IniChanges(), ElementsAre("1000:"));
}

TEST_F(PrinterComponentTest, APrinterConnectionCountsAsAPrinterThatExists) {
    AddPrinter("First", "LPT1:", kDriver);
    ASSERT_EQ(platform::SeedPrinterConnection("SRV", "Shared", kDriver), 0u);
    // The default is a connection, which is not among the local printers. If the reset looked only
    // at those, it would take the connection for gone and switch to "First".
    SetDeviceValue("\\\\SRV\\Shared,winspool,Ne00:");
    PrinterComponent::ResetDefaultPrinter();
    EXPECT_EQ(PrinterComponent::GetDefaultPrinter(), "\\\\SRV\\Shared");
}

// ---- Print processor text ----

TEST_F(PrinterComponentTest, APrintProcessorIsGivenAsNameAndFile) {
    // The text is split at the first comma, so "VntProc,a,b" gives the file "a,b". Blanks and
    // quotes are stripped from the ends, and blanks around the comma too. When either part is
    // empty, neither option is set.
    const struct {
        const char* text;
        const char* processor;
        const char* file;
    } cases[] = {
        {"VntProc,vntproc.dll", "VntProc", "vntproc.dll"},
        {"  \" VntProc , vntproc.dll \"  ", "VntProc", "vntproc.dll"},
        {"VntProc,a,b", "VntProc", "a,b"},
        {"VntProc", "", ""},
        {"VntProc,", "", ""},
        {",vntproc.dll", "", ""},
    };
    for (const auto& c : cases) {
        auto component = Make(Record("Laser"));
        component->SetPrintProcessor(c.text);
        EXPECT_EQ(component->GetOptions().printProcessor, c.processor) << c.text;
        EXPECT_EQ(component->GetOptions().printProcessorFile, c.file) << c.text;
    }
    // A component without a record takes none.
    PrinterComponent named("Laser");
    // Such a component exists only to be uninstalled, so the processor text is ignored even though
    // it is well formed.
    named.SetPrintProcessor("VntProc,vntproc.dll");
    EXPECT_EQ(named.GetOptions().printProcessor, "");
}

}  // namespace
