/*
 * Checks the printer operations by their effect on a seeded spooler and registry: a test seeds
 * printers, drivers or user hives, calls one PrinterOp function, and reads the result back through
 * the platform calls. Refusals of the spooler are injected by call name and object name. Name
 * rules, model lookups and printer lookups run as tables of cases inside one test, so the loops
 * that install drivers or printers also have to remove them before the next case. The Windows
 * version is part of the setup, because naming and the test page depend on it.
 */
#include "printing/PrinterOp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/testsupport/PrintActionTestSupport.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/WindowMessages.h"
#include "script/DriversIni.h"

namespace {

using ::testing::ElementsAre;

// Base fixture for tests that need printers but no driver list; PrinterQueryTest builds on it and
// adds one.
class PrinterOpTest : public printactiontest::PrintActionTest {
  protected:
    void SetUp() override {
        PrintActionTest::SetUp();
        // The copy word has to be in place before a name is made: the same word is used to strip
        // an old " (Copy 4)" from a request and to build the new suffix.
        UseMessages("[Printer]\nCopyString=Copy\n");
    }

    // The local bit is always added, so callers pass only the extra attribute bits; 0 gives a
    // plain local printer. A failed ASSERT ends this helper only, and the calling test goes on
    // without the printer.
    static void AddPrinter(const std::string& name, const std::string& share, uint32_t attributes) {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.shareName = share;
        info.portName = "LPT1:";
        info.driverName = "Vantrel Driver";
        info.printProcessor = "WinPrint";
        info.datatype = "RAW";
        info.attributes = platform::kPrinterAttributeLocal | attributes;
        ASSERT_EQ(platform::SeedPrinter(info), 0u);
    }
    // Reads the record through the printer listing and not through GetPrinter, so a fault injected
    // into GetPrinter does not hide the printer from the test. The name must match in case.
    static platform::PrinterInfo2 Printer(const std::string& name) {
        std::vector<platform::PrinterInfo2> printers;
        uint32_t needed = 0;
        uint32_t returned = 0;
        // The first call passes no buffer and only learns the size; its result is ignored because
        // a size query is expected to fail for want of space. The second call hands that size back
        // as the buffer length.
        platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, nullptr, 0, &needed, &returned);
        platform::EnumPrinters(platform::kPrinterEnumLocal, "", 2, &printers, needed, &needed,
                               &returned);
        for (const platform::PrinterInfo2& printer : printers) {
            if (printer.printerName == name) {
                return printer;
            }
        }
        // An unknown name gives a record with empty names rather than a failure, so a missing
        // printer shows up in the comparison the caller makes.
        return {};
    }
};

TEST_F(PrinterOpTest, PrinterNamesPerSystem) {
    // Long enough to pass both Windows 98 limits. Without a suffix the name is cut to 31
    // characters. " (Copy 2)" takes 9, so within the limit of 30 the base keeps 21. The taken name
    // in that case is the 31-character one, because the cut comes before the comparison.
    const std::string forty(40, 'M');
    const struct {
        const char* title;
        machinetest::Windows windows;
        std::vector<CStdStr> existing;
        std::string requested;
        std::string expected;
    } cases[] = {
        {"free name, trimmed", machinetest::kXP, {"Other"}, "  Model  ", "Model"},
        {"XP starts at copy 1", machinetest::kXP, {"model"}, "Model", "Model (Copy 1)"},
        {"Server 2003 starts at copy 1", machinetest::k2003, {"Model"}, "Model", "Model (Copy 1)"},
        {"Vista starts at copy 1", machinetest::kVista, {"Model"}, "Model", "Model (Copy 1)"},
        {"2000 starts at copy 2", machinetest::kWin2000, {"Model"}, "Model", "Model (Copy 2)"},
        {"copies taken",
         machinetest::kXP,
         {"Model", "Model (Copy 1)", "MODEL (COPY 2)"},
         "Model",
         "Model (Copy 3)"},
        {"a copy suffix starts again from the base",
         machinetest::kXP,
         {"Model"},
         "Model (Copy 4)",
         "Model (Copy 1)"},
        {"9x: 31 characters without a suffix",
         machinetest::kWin98,
         {},
         forty,
         std::string(31, 'M')},
        {"9x: 30 characters with a suffix",
         machinetest::kWin98,
         {std::string(31, 'M')},
         forty,
         std::string(21, 'M') + " (Copy 2)"},
    };
    for (const auto& c : cases) {
        // The system must be set before the call, since it decides the first copy number and
        // whether the length limit applies.
        UseWindows(c.windows);
        CStdStr out;
        EXPECT_TRUE(PrinterOp::MakePrinterName(c.existing, c.requested, out));
        // The title identifies the failing row; EXPECT rather than ASSERT lets the remaining rows
        // run.
        EXPECT_EQ(out, c.expected) << c.title;
    }
}

// The number is looked for after the last dot only. "A.B" and ".X" have no number there and get
// ".2" appended, while "NAME." already ends in the dot and becomes "NAME.2". In "P.9x" the leading
// 9 counts and the x is dropped, giving "P.10". A clash that differs only in case still keeps the
// requested spelling: "share" taken turns "SHARE" into "SHARE.2".
TEST_F(PrinterOpTest, ShareNames) {
    const std::string ninety(90, 'S');
    const struct {
        std::vector<CStdStr> existing;
        std::string requested;
        std::string expected;
    } cases[] = {
        {{}, "SHARE", "SHARE"},
        {{"share"}, "SHARE", "SHARE.2"},
        {{"SHARE", "SHARE.2"}, "SHARE", "SHARE.3"},
        {{"A.B"}, "A.B", "A.B.2"},
        {{"NAME."}, "NAME.", "NAME.2"},
        {{".X"}, ".X", ".X.2"},
        {{"P.9x"}, "P.9x", "P.10"},
        {{}, ninety, std::string(76, 'S')},
    };
    for (const auto& c : cases) {
        CStdStr out;
        EXPECT_TRUE(PrinterOp::ValidateShareName(c.existing, c.requested, out));
        EXPECT_EQ(out, c.expected) << c.requested;
    }
}

// A request of 90 characters passes both limits in turn: being over 80 it is cut to 76 and the new
// name is logged, and those 76 are still over 12, which adds the MS-DOS line. The matcher fixes
// the number, order and exact text of the lines.
TEST_F(PrinterOpTest, LongShareNamesAreLogged) {
    CStdStr out;
    PrinterOp::ValidateShareName({}, std::string(90, 'S'), out);
    const std::string cut(76, 'S');
    EXPECT_THAT(LogLines(),
                ElementsAre("PrinterOp::ValidateShareName(): The share name exceeds 80 characters. "
                            "Truncating to accomodate Microsoft restrictions.",
                            "PrinterOp::ValidateShareName(): New Share name : " + cut,
                            "PrinterOp::ValidateShareName(): This sharename " + cut +
                                " is over 12 characters and may not be accessible from some MS-DOS "
                                "workstations."));
}

TEST_F(PrinterOpTest, ATakenShareNameAtTheLimitEnds) {
    // Every name the walk could reach is taken: the walk ends with the shortened name.
    std::vector<CStdStr> existing = {std::string(76, 'S')};
    // A suffix up to ".999" keeps the name within 76 + 4 = 80 characters. ".1000" makes 81, which
    // is over the limit and sends the walk back to the first 76 characters. Taking the numbers 2
    // to 1000 therefore leaves no free name on the way.
    for (int i = 2; i <= 1000; ++i) {
        existing.push_back(std::string(76, 'S') + "." + std::to_string(i));
    }
    CStdStr out;
    // The call has to return at all: going back to the shortened name must not start the count
    // afresh, or the walk would never end.
    EXPECT_TRUE(PrinterOp::ValidateShareName(existing, std::string(76, 'S'), out));
    EXPECT_EQ(out, std::string(76, 'S'));
}

TEST_F(PrinterOpTest, InstalledPrintersAndSharing) {
    // Seeded in the opposite order to the expected listing, so the test can tell the spooler's
    // order from the order of creation.
    AddPrinter("Laser", "", 0);
    AddPrinter("Ink", "INK", platform::kPrinterAttributeShared);
    // An entry already in the list shows that names are appended and not replaced.
    std::vector<CStdStr> names = {"kept"};
    std::vector<CStdStr> shares;
    ASSERT_TRUE(PrinterOp::GetInstalledPrinters(names, shares));
    // The spooler lists its printers in registry order.
    EXPECT_THAT(names, ElementsAre("kept", "Ink", "Laser"));
    // Laser has no share name and adds nothing here, so the two lists differ in length and must
    // not be paired by index.
    EXPECT_THAT(shares, ElementsAre("INK"));

    EXPECT_TRUE(PrinterOp::sharePrinter("Laser", "LASER"));
    EXPECT_EQ(Printer("Laser").shareName, "LASER");
    // Setting the share name alone is not enough; the shared attribute has to be turned on in the
    // same record.
    EXPECT_NE(Printer("Laser").attributes & platform::kPrinterAttributeShared, 0u);
    EXPECT_FALSE(PrinterOp::sharePrinter("Missing", "X"));

    // A record that cannot be read leaves the printer as it is.
    platform::InjectSpoolerFault("GetPrinter", "Ink", platform::kErrorAccessDenied);
    // True here does not mean the share was changed: the unreadable record counts as nothing to
    // do, and the next check finds the old share name INK still there.
    EXPECT_TRUE(PrinterOp::sharePrinter("Ink", "OTHER"));
    EXPECT_EQ(Printer("Ink").shareName, "INK");
}

TEST_F(PrinterOpTest, AFailedPrinterListingIsAFailureAndNotAnEmptyList) {
    AddPrinter("Laser", "LASER", platform::kPrinterAttributeShared);
    std::vector<CStdStr> names = {"kept"};
    std::vector<CStdStr> shares;
    // The last argument limits the fault to one call, so it strikes the size query. That query
    // normally fails for lack of a buffer, and a real refusal has to be told apart from that.
    platform::InjectSpoolerFault("EnumPrinters", "", platform::kErrorAccessDenied, 1);
    EXPECT_FALSE(PrinterOp::GetInstalledPrinters(names, shares));
    EXPECT_THAT(names, ElementsAre("kept"));
    EXPECT_TRUE(shares.empty());
    // A stopped spooler does not list its printers either.
    std::vector<platform::PrinterInfo2> printers(1);
    platform::InjectSpoolerFault("EnumPrinters", "", platform::kErrorRpcServerUnavailable, 1);
    // The vector goes in with one element, so an empty result proves that the failing call cleared
    // it.
    EXPECT_FALSE(PrinterOp::EnumLevel2Printers(platform::kPrinterEnumLocal, printers));
    // Read directly after the call, before another platform call can replace the error.
    EXPECT_EQ(platform::GetLastError(), platform::kErrorRpcServerUnavailable);
    EXPECT_TRUE(printers.empty());
}

TEST_F(PrinterOpTest, SetPrinterPortClearsOnlyTheOfflineBit) {
    AddPrinter("Laser", "",
               platform::kPrinterAttributeWorkOffline | platform::kPrinterAttributeShared |
                   platform::kPrinterAttributeEnableBidi);
    // Taken from the spooler and not from the arguments above, because AddPrinter also sets the
    // local bit. Comparing the whole mask later catches any other bit that was lost or gained.
    const uint32_t before = Printer("Laser").attributes;
    ASSERT_TRUE(PrinterOp::SetPrinterPort(0, "Laser", "IP_10.0.0.1"));
    const platform::PrinterInfo2 after = Printer("Laser");
    EXPECT_EQ(after.portName, "IP_10.0.0.1");
    EXPECT_EQ(after.attributes, before & ~platform::kPrinterAttributeWorkOffline);

    // A handle given stays open and is used.
    platform::PrinterDefaults defaults;
    defaults.desiredAccess = platform::kPrinterAllAccess;
    platform::PrinterHandle handle = 0;
    // Opened with full access because the port change writes the printer's record through this
    // handle.
    ASSERT_TRUE(platform::OpenPrinter("Laser", &handle, &defaults));
    // No printer is called "ignored", so success shows that the given handle was used and the name
    // was not opened.
    EXPECT_TRUE(PrinterOp::SetPrinterPort(handle, "ignored", "LPT2:"));
    EXPECT_EQ(Printer("Laser").portName, "LPT2:");
    // Closing succeeds only if SetPrinterPort has left the caller's handle open.
    EXPECT_TRUE(platform::ClosePrinter(handle));

    EXPECT_FALSE(PrinterOp::SetPrinterPort(0, "Missing", "LPT1:"));
    EXPECT_THAT(
        LogLines(),
        ::testing::Contains("PrinterOp::SetPrinterPort:Could not get handle to printer Missing"));
}

// Writes a text value under HKEY_USERS\<path>.
void SetUserText(const std::string& path, const std::string& name, const std::string& text) {
    platform::RegKey key = platform::kNullRegKey;
    ASSERT_EQ(platform::CreateRegKey(platform::kHKeyUsers, path, 0, platform::kKeyAllAccess,
                                     nullptr, &key, nullptr),
              0u);
    // The size includes the terminating zero, as registry text values expect; UserText relies on
    // it when it reads the bytes as a C string.
    ASSERT_EQ(platform::SetRegValue(key, name, platform::kRegSz,
                                    reinterpret_cast<const uint8_t*>(text.c_str()),
                                    static_cast<uint32_t>(text.size() + 1)),
              0u);
    platform::CloseRegKey(key);
}

// The text value under HKEY_USERS\<path>, or "(none)".
std::string UserText(const std::string& path, const std::string& name) {
    platform::RegKey key = platform::kNullRegKey;
    // A missing key and a missing value give the same "(none)", so a test can check for absence
    // without telling the two apart.
    if (platform::OpenRegKey(platform::kHKeyUsers, path, platform::kKeyRead, &key) != 0) {
        return "(none)";
    }
    char data[512] = {};
    // Passed in as the room in the buffer and overwritten with the size of the data, so it must be
    // set before the query.
    uint32_t size = sizeof data;
    uint32_t type = 0;
    const uint32_t error =
        platform::QueryRegValue(key, name, &type, reinterpret_cast<uint8_t*>(data), &size);
    platform::CloseRegKey(key);
    return error == 0 ? std::string(data) : "(none)";
}

TEST_F(PrinterOpTest, TheDefaultPrinterOfEveryUserWhoseDevicesListIt) {
    const std::string kDevices = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Devices";
    const std::string kWindows = "\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
    // The three hives cover the three outcomes: the first lists Laser and has a Device value to
    // replace, the second does not list Laser and must keep its default, and the third lists Laser
    // but has no Windows key to write to.
    SetUserText("S-1-5-21-1" + kDevices, "Laser", "winspool,Ne01:");
    SetUserText("S-1-5-21-1" + kWindows, "Device", "Old,winspool,LPT1:");
    SetUserText("S-1-5-21-2" + kDevices, "Other", "winspool,LPT1:");
    SetUserText("S-1-5-21-2" + kWindows, "Device", "Other,winspool,LPT1:");
    SetUserText("S-1-5-21-3" + kDevices, "Laser", "winspool,LPT2:");
    // Messages sent during setup may already be recorded, so the test compares against this count
    // instead of zero.
    const size_t sentBefore = platform::GetSentMessages().size();

    PrinterOp::SetDefaultPrinterAllUsers("Laser");
    // Built from the printer name, a comma and that user's own Devices value "winspool,Ne01:"; the
    // old port LPT1: must not survive.
    EXPECT_EQ(UserText("S-1-5-21-1" + kWindows, "Device"), "Laser,winspool,Ne01:");
    EXPECT_EQ(UserText("S-1-5-21-2" + kWindows, "Device"), "Other,winspool,LPT1:");
    // A hive without its Windows key is passed over.
    EXPECT_EQ(UserText("S-1-5-21-3" + kWindows, "Device"), "(none)");
    const std::vector<platform::SentMessage> sent = platform::GetSentMessages();
    ASSERT_EQ(sent.size(), sentBefore + 1);
    EXPECT_EQ(sent.back().window, platform::kHwndBroadcast);
    EXPECT_EQ(sent.back().message, platform::kWmWinIniChange);
    // The broadcast carries a time limit, so a window that does not answer cannot hold up the call
    // indefinitely.
    EXPECT_EQ(sent.back().timeoutMs, 500u);
}

// ---- Printer queries ----

// The driver list of the queries: models of one or more streams; on this machine (XP x64) the
// stream GDI of Ink Three is not supported.
constexpr char kQueryDrivers[] = R"([Manufacturer]
M1=Vantrel
M2=Other
[Vantrel]
P1=Laser One
P2=Laser Two
P3=Ink Three
[Other]
P1=Laser Four
P2=Ink Five
[Laser One]
Streams=PCL, PS
DefaultDriver=PS
PCLName=One PCL
PSName=One PS
[Laser Two]
Streams=PCL
PCLName=Two PCL
[Ink Three]
Streams=PS, GDI
DefaultDriver=GDI
PSName=Three PS
GDIName=Three GDI
GDI.NOT.Supported.X64=1
[Laser Four]
Streams=PCL
PCLName=Four PCL
[Ink Five]
Streams=PCL, PS
DefaultDriver=XL
PCLName=Five PCL
PSName=Five PS
)";

// Adds the driver list above to the fixture. No driver is installed at the start, so each test
// decides which of the listed models are present.
class PrinterQueryTest : public PrinterOpTest {
  protected:
    void SetUp() override {
        PrinterOpTest::SetUp();
        const std::string path = std::string(printactiontest::kConfigDir) + "\\Drivers.ini";
        ASSERT_TRUE(WriteFile(path, kQueryDrivers));
        // The file has to be written first, since the model lookups answer from what is loaded
        // here.
        ASSERT_TRUE(DriversIni::Initialize(path, nullptr));
    }

    static void InstallDrivers(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            platform::DriverInfo6 info;
            info.name = name;
            info.driverPath = "unidrv.dll";
            ASSERT_EQ(platform::SeedPrinterDriver(info), 0u) << name;
        }
    }
    // Needed between the rows of a table: the rows of one test share a spooler, and a driver left
    // behind would count as installed for the next row.
    static void RemoveDrivers(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            EXPECT_TRUE(platform::DeletePrinterDriver("", "", name)) << name;
        }
    }
    // Unlike AddPrinter, lets the test choose driver and port, the two fields the printer queries
    // match on and report. The driver name is not checked here against the installed drivers.
    static void AddLocal(const std::string& name, const std::string& driver,
                         const std::string& port) {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.driverName = driver;
        info.portName = port;
        info.printProcessor = "WinPrint";
        info.attributes = platform::kPrinterAttributeLocal;
        ASSERT_EQ(platform::SeedPrinter(info), 0u) << name;
    }
};

TEST_F(PrinterQueryTest, InstalledDriversAreAppendedInTheSpoolersOrder) {
    std::vector<CStdStr> drivers = {"kept"};
    // No driver data at all.
    EXPECT_FALSE(PrinterOp::GetInstalledDrivers(drivers));
    EXPECT_THAT(drivers, ElementsAre("kept"));
    // Installed in reverse of the expected listing, and added behind the entry the list already
    // holds.
    InstallDrivers({"Two PCL", "One PS"});
    EXPECT_TRUE(PrinterOp::GetInstalledDrivers(drivers));
    EXPECT_THAT(drivers, ElementsAre("kept", "One PS", "Two PCL"));
    // A spooler that refuses the listing reports no data.
    platform::InjectSpoolerFault("EnumPrinterDrivers", "", platform::kErrorAccessDenied);
    EXPECT_FALSE(PrinterOp::GetInstalledDrivers(drivers));
    // Neither the empty listing nor the refused one may leave a log line.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(PrinterQueryTest, PrintersUsingTheDriversWithTheirPorts) {
    AddLocal("Front", "One PCL", "LPT1:");
    AddLocal("Back", "One PS", "USB001");
    AddLocal("Hall", "Two PCL", "IP_10.0.0.7");
    // Hall starts with an outdated port that must be overwritten, and Kept is no local printer at
    // all and must survive, which shows that the map is added to and not rebuilt.
    PrinterOp::PrinterPortMap printers = {{"Hall", "old"}, {"Kept", "FILE:"}};
    // "one pcl" finds Front although the driver is "One PCL". Back stays out because its driver
    // "One PS" is not asked for, even though both drivers belong to the same model.
    EXPECT_TRUE(PrinterOp::GetPrintersUsingDrivers(printers, {"one pcl", "Two PCL"}));
    EXPECT_EQ(printers, (PrinterOp::PrinterPortMap{
                            {"Front", "LPT1:"}, {"Hall", "IP_10.0.0.7"}, {"Kept", "FILE:"}}));
    PrinterOp::PrinterPortMap none;
    EXPECT_FALSE(PrinterOp::GetPrintersUsingDrivers(none, {"Three PS"}));
    EXPECT_TRUE(none.empty());
}

// The result and the name are held apart because several models can be found without one being
// named: found is then true and model empty.
struct InstalledModelCase {
    std::vector<std::string> installed;
    bool found;
    const char* model;
};

// Models are tried in driver list order, whatever the order of installation. With "Three PS" and
// "Four PCL", Ink Three is found by PS while nothing else is, then Laser Four by PCL; each has one
// usable stream, since GDI is not supported here, so none is named. With "Two PCL" and "Three PS",
// Laser Two comes first, the PS driver is no longer looked at, and Laser Two is the only model.
TEST_F(PrinterQueryTest, AnInstalledModelIsFoundByItsPclDriverFirst) {
    const InstalledModelCase cases[] = {
        {{}, false, ""},
        {{"Two PCL"}, true, "Laser Two"},
        // Of several, the first with more than one stream for this system.
        {{"Two PCL", "Five PCL", "One PCL"}, true, "Laser One"},
        // Several with one stream each: found, but none named.
        {{"Two PCL", "Four PCL"}, true, ""},
        // PS counts only as long as no model is found at all.
        {{"Three PS"}, true, "Ink Three"},
        {{"One PS", "Three PS"}, true, "Laser One"},
        {{"Three PS", "Five PS"}, true, "Ink Three"},
        {{"Three PS", "Four PCL"}, true, ""},
        {{"Two PCL", "Three PS"}, true, "Laser Two"},
        {{"One Other"}, false, ""},
    };
    for (const InstalledModelCase& c : cases) {
        InstallDrivers(c.installed);
        // A text that no row expects shows that the function empties model itself when it names
        // none.
        CStdStr model = "untouched";
        EXPECT_EQ(PrinterOp::IsModelInstalled(model), c.found)
            << testing::PrintToString(c.installed);
        EXPECT_EQ(model, c.model) << testing::PrintToString(c.installed);
        RemoveDrivers(c.installed);
    }
}

// An empty printer means that the lookup must fail and leave its output alone; the test derives
// both expectations from this one field.
struct ModelPrinterCase {
    const char* model;
    std::vector<std::string> installed;
    std::vector<std::pair<std::string, std::string>> printers;  // name, driver
    const char* printer;                                        // empty: not found
};

// The driver is settled before the printers are looked at, with no way back. Laser One with both
// drivers installed settles on "One PS", its default, so a lone printer on "One PCL" is not found.
// With only "One PCL" installed that printer is found. Two printers on the chosen driver are
// ambiguous and also fail. Ink Five's default XL is not one of its streams, so its two installed
// drivers leave no choice.
TEST_F(PrinterQueryTest, ThePrinterOfAModel) {
    const ModelPrinterCase cases[] = {
        {"Laser One", {"One PS"}, {{"Back", "One PS"}}, "Back"},
        // The default stream's driver wins over the other installed one.
        {"Laser One", {"One PCL", "One PS"}, {{"Front", "One PCL"}, {"Back", "One PS"}}, "Back"},
        {"Laser One", {"One PCL", "One PS"}, {{"Front", "One PCL"}}, ""},
        {"Laser One", {"One PS"}, {{"Back", "One PS"}, {"Side", "One PS"}}, ""},
        {"Laser One", {"One PCL"}, {{"Front", "One PCL"}}, "Front"},
        // A driver of a stream this system does not support does not count.
        {"Ink Three", {"Three PS", "Three GDI"}, {{"Ink", "Three PS"}}, "Ink"},
        {"Ink Three", {"Three GDI"}, {{"Ink", "Three GDI"}}, ""},
        // Two installed drivers, neither the default stream's: no single candidate.
        {"Ink Five", {"Five PCL", "Five PS"}, {{"Five", "Five PCL"}}, ""},
        {"No Model", {"One PS"}, {{"Back", "One PS"}}, ""},
    };
    // Goes into the printer names, so "Back" is Back0 in the first row and Back1 in the second,
    // and a printer of one row cannot pass for that of another.
    int round = 0;
    for (const ModelPrinterCase& c : cases) {
        InstallDrivers(c.installed);
        std::vector<std::string> names;
        for (const auto& [name, driver] : c.printers) {
            names.push_back(name + std::to_string(round));
            AddLocal(names.back(), driver, "LPT1:");
        }
        CStdStr printer = "untouched";
        // On failure the output must still hold its starting text; otherwise the row's name gets
        // the same number as the seeded printer.
        const std::string expected =
            *c.printer == '\0' ? "untouched" : c.printer + std::to_string(round);
        EXPECT_EQ(PrinterOp::FindPrinterForModel(c.model, printer), *c.printer != '\0')
            << c.model << " " << round;
        EXPECT_EQ(printer, expected) << c.model << " " << round;
        for (const std::string& name : names) {
            platform::PrinterHandle handle = 0;
            // Deleting a printer needs administrative rights on the handle, and the handle still
            // has to be closed afterwards.
            const platform::PrinterDefaults all{nullptr, platform::kPrinterAllAccess};
            ASSERT_TRUE(platform::OpenPrinter(name, &handle, &all)) << name;
            EXPECT_TRUE(platform::DeletePrinter(handle)) << name;
            platform::ClosePrinter(handle);
        }
        // Only after the printers are gone: the spooler refuses to delete a driver that a printer
        // still uses.
        RemoveDrivers(c.installed);
        ++round;
    }
}

TEST_F(PrinterOpTest, TheWindowsTestPageIsPrintedByThePrinterUserInterface) {
    EXPECT_TRUE(PrinterOp::PrintTestPage("Office Laser"));
    // The quoted name follows the switch /n directly.
    EXPECT_EQ(platform::ShellExecuteCalls(),
              (std::vector<platform::ShellExecuteCall>{
                  {false, 0, 0, "open", "rundll32.exe",
                   "printui.dll,PrintUIEntry /k /n\"Office Laser\"", "", platform::kSwHide}}));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(PrinterOpTest, APrinterNameWithADoubleQuoteIsRefusedForTheTestPage) {
    // NT 4.0 would print nothing anyway, so running both systems shows that the name is checked
    // before the system is.
    for (const machinetest::Windows windows : {machinetest::kXP, machinetest::kNT4}) {
        UseWindows(windows);
        EXPECT_FALSE(PrinterOp::PrintTestPage("Laser\" /x \"Other"));
        EXPECT_TRUE(platform::ShellExecuteCalls().empty());
        // Exactly one line per round is expected, which relies on TakeLog removing the lines of
        // the round before.
        EXPECT_THAT(TakeLog(), ::testing::ElementsAre("PrinterOp::PrintTestPage: printer name "
                                                      "refused: Laser\" /x \"Other"));
    }
}

TEST_F(PrinterOpTest, WindowsNt4HasNoTestPageOfItsOwn) {
    UseWindows(machinetest::kNT4);
    // Having no test page to print counts as success; false is kept for a refused name.
    EXPECT_TRUE(PrinterOp::PrintTestPage("Office Laser"));
    EXPECT_TRUE(platform::ShellExecuteCalls().empty());
}

// Blanks go first, then the cut: "Office Laser Printer" becomes "OfficeLaserPrinter" and then
// "OfficeLa". The suffix comes on top of the 8 characters, so "OfficeLa.2" has 10. A tab is not a
// blank and stays. A name of blanks only leaves an empty base, which is accepted if free and
// otherwise numbered like any other, here up to ".3".
TEST_F(PrinterOpTest, UniqueShareNamesFromThePrinterName) {
    const struct {
        std::vector<CStdStr> existing;
        std::string printer;
        std::string expected;
    } cases[] = {
        {{}, "Office Laser Printer", "OfficeLa"},
        {{"OfficeLa", "OfficeLa.2"}, "Office Laser Printer", "OfficeLa.3"},
        // Names in use compare ignoring case; the first copy is ".2".
        {{"officela"}, "Office Laser Printer", "OfficeLa.2"},
        {{"OfficeLa.2"}, "Office Laser Printer", "OfficeLa"},
        {{"INK"}, " I n k ", "Ink.2"},
        {{}, "Laser\tJet", "Laser\tJe"},
        {{}, "", ""},
        {{"", ".2"}, "   ", ".3"},
    };
    for (const auto& c : cases) {
        // Tells an empty share name that was really written from an output that was never set.
        CStdStr out = "untouched";
        EXPECT_TRUE(PrinterOp::MakeUniqueShareName(c.existing, c.printer, out));
        EXPECT_EQ(out, c.expected) << c.printer;
    }
}

TEST_F(PrinterOpTest, TheLastErrorCodeIsTheFailedSpoolerCallsCode) {
    AddPrinter("Laser", "", 0);
    EXPECT_FALSE(PrinterOp::sharePrinter("Missing", "X"));
    EXPECT_EQ(PrinterOp::GetLastErrorCode(), platform::kErrorInvalidPrinterName);
    // Opening and reading still work, so the failure comes from the write and its code must
    // replace the one left by the failed open.
    platform::InjectSpoolerFault("SetPrinter", "Laser", platform::kErrorAccessDenied, 1);
    EXPECT_FALSE(PrinterOp::sharePrinter("Laser", "X"));
    EXPECT_EQ(PrinterOp::GetLastErrorCode(), platform::kErrorAccessDenied);
    EXPECT_FALSE(PrinterOp::SetPrinterPort(0, "Missing", "LPT2:"));
    EXPECT_EQ(PrinterOp::GetLastErrorCode(), platform::kErrorInvalidPrinterName);
    platform::InjectSpoolerFault("SetPrinter", "Laser", platform::kErrorDiskFull, 1);
    EXPECT_FALSE(PrinterOp::SetPrinterPort(0, "Laser", "LPT2:"));
    EXPECT_EQ(PrinterOp::GetLastErrorCode(), platform::kErrorDiskFull);
    // A success keeps the code of the failure before.
    EXPECT_TRUE(PrinterOp::SetPrinterPort(0, "Laser", "LPT2:"));
    // The code therefore says nothing about whether the latest call succeeded; it has meaning only
    // after a false result.
    EXPECT_EQ(PrinterOp::GetLastErrorCode(), platform::kErrorDiskFull);
}

}  // namespace
