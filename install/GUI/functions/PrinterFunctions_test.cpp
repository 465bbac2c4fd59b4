/*
 * Runs short scripts that call the printer functions and checks three things: the result, the ref
 * variables and the exact script-log lines. A test first seeds printers and drivers into the
 * platform's spooler, optionally sets a fault there, and then passes the statements to Run. Number
 * and Text read the script variables back, while the spooler, the shell-call record or the host's
 * name lists show the side effects. The log is taken, not just read, so a test that runs several
 * scripts must take the lines in step with them. The driver list and the text file that the
 * fixture loads decide many of the expected strings.
 */
#include "functions/PrinterFunctions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NlsFile.h"
#include "framework/base/WxBridge.h"
#include "functions/ScriptHost.h"
#include "functions/testsupport/FunctionTest.h"
#include "functions/testsupport/TestScriptHost.h"
#include "platform/LastError.h"
#include "platform/MachineSnapshot.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "printing/PrinterOp.h"
#include "script/DriversIni.h"

namespace functiontest {
namespace {

using ::testing::ElementsAre;

// The driver list of the model tests: Laser One with a default stream, Ink Two without one, and
// on this machine (x64) the stream GDI of Laser Three is not supported.
constexpr char kPrinterFunctionsDrivers[] = R"([Manufacturer]
M1=Vantrel
M2=Other
[Vantrel]
P1=Laser One
P2=Ink Two
[Other]
P1=Laser Three
[Laser One]
Streams=PCL, PS
DefaultDriver=PS
PCLName=One PCL
PSName=One PS
[Ink Two]
Streams=PS, GDI
PSName=Two PS
GDIName=Two GDI
[Laser Three]
Streams=PCL, GDI
DefaultDriver=pcl
PCLName=Three PCL
GDIName=Three GDI
GDI.NOT.Supported.X64=1
)";

// WritePicture saves to this path, but the scripts spell it out themselves, with four backslashes:
// C++ halves them and the script's own string escape halves them again. Change both together.
constexpr char kPrinterFunctionsPicture[] = "C:\\Pictures\\page.bmp";

// Fixture for all tests here. It gives each test a loaded driver list, one text of the language
// file and an empty log; printers and drivers are left to the test, since many cases depend on
// exactly which ones exist.
class PrinterFunctionsTest : public FunctionTest {
  protected:
    // The base class goes first because the files written here belong to the environment it sets
    // up. Both files must be loaded before a script runs: the names and the model functions read
    // from them.
    void SetUp() override {
        FunctionTest::SetUp();
        // CopyString is the word in the names made for duplicates, such as "Office (Copy 1)".
        // Another text here would change the names expected below.
        ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\en.nls", "[Printer]\nCopyString=Copy\n"));
        NlsFile::LoadFile("C:\\A\\config\\nls\\en.nls", "en");
        ASSERT_TRUE(WriteFile("C:\\A\\config\\Drivers.ini", kPrinterFunctionsDrivers));
        ASSERT_TRUE(DriversIni::Initialize("C:\\A\\config\\Drivers.ini", nullptr));
        // Drops whatever the loading above logged. Tests compare complete lists of lines, and one
        // even expects no line at all, so a leftover would fail them.
        ClearLog();
    }
    void TearDown() override {
        // The replacement is set through a free function and would outlive the test object;
        // without this reset a later test would get the canned answer instead of a printed page.
        scriptfunctions::SetPicturePrinterForTests(nullptr);
        FunctionTest::TearDown();
    }

    // Seeds one local printer. The defaults suit tests that only need a printer to exist; share,
    // driver and port are given where a test looks at them. The assertion leaves only this helper,
    // so the calling test goes on after a failed seeding.
    static void AddPrinter(const std::string& name, const std::string& share = "",
                           const std::string& driver = "Vantrel Driver",
                           const std::string& port = "LPT1:", uint32_t attributes = 0) {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.shareName = share;
        info.portName = port;
        info.driverName = driver;
        info.printProcessor = "WinPrint";
        info.datatype = "RAW";
        // The shared bit follows from the share name, so a seeded record cannot contradict itself:
        // AddPrinter("Office", "OFFICE") is local and shared, AddPrinter("Ink") only local. The
        // local bit is needed because the lookup below lists local printers.
        info.attributes = platform::kPrinterAttributeLocal | attributes |
                          (share.empty() ? 0 : platform::kPrinterAttributeShared);
        ASSERT_EQ(platform::SeedPrinter(info), 0u) << name;
    }
    // Takes driver names, not model names: the values of the PCLName, PSName and GDIName entries
    // in the driver list. "One PS", for example, is the driver of the stream PS of Laser One.
    static void InstallDrivers(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            platform::DriverInfo6 info;
            info.name = name;
            info.driverPath = "unidrv.dll";
            ASSERT_EQ(platform::SeedPrinterDriver(info), 0u) << name;
        }
    }
    // The local printer's record; an empty one when there is no such printer.
    static platform::PrinterInfo2 Printer(const std::string& name) {
        // Reads the state back from the spooler, so a test sees what was really stored. The name
        // must match exactly, case included, unlike in the script functions; a failed listing also
        // ends in the empty record.
        std::vector<platform::PrinterInfo2> printers;
        PrinterOp::EnumLevel2Printers(platform::kPrinterEnumLocal, printers);
        const auto found = std::find_if(
            printers.begin(), printers.end(),
            [&](const platform::PrinterInfo2& printer) { return printer.printerName == name; });
        return found != printers.end() ? *found : platform::PrinterInfo2{};
    }
    // The size goes in as the room in the buffer. An empty answer means that the call failed, for
    // example because no default printer is set.
    static std::string DefaultPrinter() {
        char name[512] = {};
        uint32_t size = sizeof name;
        return platform::GetDefaultPrinter(name, &size) ? name : "";
    }
    // Writes a small real bitmap, for the tests in which the toolkit actually loads and prints the
    // file. The folder must exist before the image is saved.
    static void WritePicture() {
        ASSERT_TRUE(MakeDirs("C:\\Pictures"));
        wxImage image(40, 60);
        ASSERT_TRUE(image.SaveFile(ToWxPath(kPrinterFunctionsPicture), wxBITMAP_TYPE_BMP));
    }

    // The script-log lines so far, without the debug-log lines of the layers below.
    static ScriptLines TakeScriptLines() {
        // Taking empties the log, so each call gives only the lines since the call before. Lines
        // of the lower layers carry no script file name, and that is how they are told apart.
        ScriptLines lines = TakeLines();
        std::erase_if(lines, [](const ScriptLine& line) { return line.file.empty(); });
        return lines;
    }

    // The program's side: the printer-name and share-name lists.
    TestScriptHost host_;
};

// The group shows up in the log as a file name. The two functions that make names log under the
// first one, the others under the second, so moving a function to another group breaks the
// expected lines.
constexpr char kAppGroup[] = "ScriptAppFncts.cpp";
constexpr char kGroup[] = "ScriptFncts.cpp";

// ---- Printer and share names ----

TEST_F(PrinterFunctionsTest, MakePrinterNameHandsOutEachNameOnceUntilTheListIsCleaned) {
    // Nothing is installed here, so only the host's list can cause the clash: the first call puts
    // "Office" in it, and the second finds it there and moves on to "Office (Copy 1)".
    Run("a = MakePrinterName(\"Office\", ref n1, \"\");"
        "b = MakePrinterName(\"Office\", ref n2, \"\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(Text("n1"), "Office");
    EXPECT_EQ(Text("n2"), "Office (Copy 1)");
    EXPECT_THAT(host_.printerNames, ElementsAre("Office", "Office (Copy 1)"));
    EXPECT_TRUE(host_.shareNames.empty());

    // "cleanList" counts in the fourth position only.
    Run("c = MakePrinterName(\"Office\", ref n3, \"cleanList\");");
    EXPECT_EQ(Text("n3"), "Office (Copy 2)");
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"},
                     {kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"},
                     {kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"}}));
    // The keyword is accepted in any case. Clearing comes before the name is made, so "Office" is
    // free again and is afterwards the only entry; the order of the two log lines shows the same.
    Run("d = MakePrinterName(\"Office\", ref n4, \"\", \"CLEANLIST\");");
    EXPECT_EQ(Number("d"), 0);
    EXPECT_EQ(Text("n4"), "Office");
    EXPECT_THAT(host_.printerNames, ElementsAre("Office"));
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kAppGroup, "MakePrinterName", "Clearing list of printer names"},
                     {kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"}}));
}

// Checks what "useInstalled" adds to the host's lists. Both functions add printer names and share
// names alike, although each makes only one kind of name.
TEST_F(PrinterFunctionsTest, UseInstalledFillsBothListsInEitherFunction) {
    AddPrinter("Office", "OFFICE");
    AddPrinter("Ink");
    // The request differs from the installed "Office" only in case and still counts as taken. The
    // new name keeps the spelling of the request, hence the small "office (Copy 1)".
    Run("a = MakePrinterName(\"office\", ref n, \"useInstalled\");");
    EXPECT_EQ(Number("a"), 0);
    // The machine's printer keeps its name.
    EXPECT_EQ(Text("n"), "office (Copy 1)");
    // Office was seeded before Ink, yet Ink comes first: the machine's names arrive in name order,
    // and the name just made is added after them.
    EXPECT_THAT(host_.printerNames, ElementsAre("Ink", "Office", "office (Copy 1)"));
    // Ink is not shared, so it adds no entry; an empty share name is not put in the list.
    EXPECT_THAT(host_.shareNames, ElementsAre("OFFICE"));
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{
                  {kAppGroup, "MakePrinterName", "PrinterOp::GetInstalledPrinters was successful"},
                  {kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"}}));

    // MakeShareName adds the machine's names again, to both lists; "cleanList" empties only its
    // own list, before the names are added.
    Run("b = MakeShareName(\"Office\", ref s, \"UseInstalled\", \"cleanList\");");
    EXPECT_EQ(Number("b"), 0);
    // The share list was emptied and then got OFFICE back from the machine, so "Office" is taken
    // again, ignoring case. Share names count from .2, whereas printer names start with (Copy 1).
    EXPECT_EQ(Text("s"), "Office.2");
    // Names that are already listed are added once more, so the list may hold duplicates. That
    // does no harm to the search for a free name, but the size of the list is not the number of
    // printers.
    EXPECT_THAT(host_.printerNames,
                ElementsAre("Ink", "Office", "office (Copy 1)", "Ink", "Office"));
    EXPECT_THAT(host_.shareNames, ElementsAre("OFFICE", "Office.2"));
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kAppGroup, "MakeShareName", "Clearing list of share names"},
                     {kAppGroup, "MakeShareName", "PrinterOp::GetInstalledPrinters was successful"},
                     {kAppGroup, "MakeShareName", "PrinterOp::MakeShareName was successful"}}));
}

// The share name drops the blanks of the printer name and keeps eight characters: "Office Laser
// Printer" becomes "OfficeLa". A number follows only when that is taken; with OfficeLa and
// OfficeLa.2 on the machine, the first free one is OfficeLa.3.
TEST_F(PrinterFunctionsTest, ShareNamesAreMadeFromThePrinterNameAndKeptApart) {
    AddPrinter("Front", "OfficeLa");
    AddPrinter("Back", "OfficeLa.2");
    Run("a = MakeShareName(\"Office Laser Printer\", ref s1, \"useInstalled\");"
        "b = MakeShareName(\"Office Laser Printer\", ref s2, \"\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Text("s1"), "OfficeLa.3");
    // The second call does not ask for the installed names, but those of the first call are still
    // in the host's list, together with OfficeLa.3, so the count goes on to .4.
    EXPECT_EQ(Text("s2"), "OfficeLa.4");
    Run("c = MakeShareName(\"Office Laser Printer\", ref s3, \"\", \"cleanList\");");
    // Once the list is emptied and the installed names are not asked for, only the list counts.
    // The base name is handed out although the printer Front is shared under it.
    EXPECT_EQ(Text("s3"), "OfficeLa");
    EXPECT_THAT(host_.shareNames, ElementsAre("OfficeLa"));
    // These came in with the first call's "useInstalled"; the cleaning in MakeShareName left them
    // alone.
    EXPECT_THAT(host_.printerNames, ElementsAre("Back", "Front"));
}

// An empty name ends the call before either keyword takes effect. The script gets 0, so only its
// unchanged variable tells it that no name was made.
TEST_F(PrinterFunctionsTest, AnEmptyRequestedNameDoesNothing) {
    host_.printerNames = {"Kept"};
    for (const char* function : {"MakePrinterName", "MakeShareName"}) {
        Run(std::string("n = \"before\"; r = ") + function +
            "(\"\", ref n, \"useInstalled\", \"cleanList\");");
        EXPECT_EQ(Number("r"), 0) << function;
        EXPECT_EQ(Text("n"), "before") << function;
    }
    // TakeLines instead of TakeScriptLines, so that lines of the layers below are ruled out as
    // well.
    EXPECT_TRUE(TakeLines().empty());
    EXPECT_THAT(host_.printerNames, ElementsAre("Kept"));
    EXPECT_TRUE(host_.shareNames.empty());
}

// The listing and the making of the name are separate steps. The result tells of the failed
// listing, while the ref variable still gets a name that is unique only among the names already in
// the host's list.
TEST_F(PrinterFunctionsTest, AFailedPrinterListingIsReportedAndTheNameStillMade) {
    AddPrinter("Office");
    host_.printerNames = {"Office"};
    // The fault stays in force for both calls of the script below, so each function meets it on
    // its own.
    platform::InjectSpoolerFault("EnumPrinters", "", platform::kErrorAccessDenied);
    Run("a = MakePrinterName(\"Office\", ref n, \"useInstalled\");"
        "b = MakeShareName(\"Office\", ref s, \"useInstalled\");");
    EXPECT_EQ(Number("a"), scriptfunctions::kPrinterListingFailed);
    // The literal fixes the number scripts compare with, even if the constant were changed:
    // 0xE0000004 is 3758096388, and less 4294967296 that is -536870908.
    EXPECT_EQ(Number("a"), -536870908);
    EXPECT_EQ(Number("b"), -536870908);
    // "Office" comes from the list set by the test, not from the printer, since the listing
    // failed. The share list is empty, so the share name below needs no number.
    EXPECT_EQ(Text("n"), "Office (Copy 1)");
    EXPECT_EQ(Text("s"), "Office");
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kAppGroup, "MakePrinterName",
                      "ERROR - PrinterOp::GetInstalledPrinters was not successful"},
                     {kAppGroup, "MakePrinterName", "PrinterOp::MakePrinterName was successful"},
                     {kAppGroup, "MakeShareName",
                      "ERROR - PrinterOp::GetInstalledPrinters was not successful"},
                     {kAppGroup, "MakeShareName", "PrinterOp::MakeShareName was successful"}}));
}

TEST_F(PrinterFunctionsTest, NamesNeedTheProgramsLists) {
    // Takes away the host that the fixture provides. Without its lists a name could not be kept
    // apart from later ones, so the function gives 1 and leaves the variable as it was.
    ScriptHost::Set(nullptr);
    Run("n = \"before\"; r = MakePrinterName(\"Office\", ref n, \"\");");
    EXPECT_EQ(Number("r"), 1);
    EXPECT_EQ(Text("n"), "before");
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{{kAppGroup, "MakePrinterName",
                            "ERROR - No application keeps the names handed out."}}));
}

// Looks at the share names of the machine's printers. The 1 for a used name is an answer and not a
// failure, which is why its log line has no "ERROR - ".
TEST_F(PrinterFunctionsTest, ASharedNameIsValidWhenNoLocalPrinterUsesIt) {
    AddPrinter("Office", "OFFICE");
    // The names handed out to scripts play no part.
    host_.shareNames = {"Free"};
    Run("a = IsSharedNameValid(\"Free\"); b = IsSharedNameValid(\"office\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("b"), 1);
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{{kGroup, "IsSharedNameValid", "This is a valid share name."},
                           {kGroup, "IsSharedNameValid", "This is not a valid share name."}}));
}

// ---- Sharing, ports and the default printer ----

TEST_F(PrinterFunctionsTest, SharePrinterSharesThePrinter) {
    AddPrinter("Office");
    // The printer is found ignoring case, but the log repeats the name as the script wrote it.
    // Both calls run before the checks, so the share name "S" found below also shows that the
    // refused second call changed nothing.
    Run("a = SharePrinter(\"office\", \"S\"); b = SharePrinter(\"Office\", \"\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Printer("Office").shareName, "S");
    // A share name alone does not share a printer; the attribute bit must be set in the same
    // record.
    EXPECT_NE(Printer("Office").attributes & platform::kPrinterAttributeShared, 0u);
    // 8255 is the result for an empty required argument. It is given before the spooler is asked,
    // so no line with a system text follows.
    EXPECT_EQ(Number("b"), 8255);
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{
            {kGroup, "SharePrinter", "Printer office shared successfully with share name S"},
            {kGroup, "SharePrinter", "ERROR - One or both of the required parameters is empty."}}));
}

TEST_F(PrinterFunctionsTest, SetPrinterPortSetsThePortAndClearsWorkOffline) {
    // The printer starts out offline, so that the check of the bit below can tell a cleared bit
    // from one that was never set.
    AddPrinter("Office", "", "Vantrel Driver", "LPT1:", platform::kPrinterAttributeWorkOffline);
    Run("a = SetPrinterPort(\"Office\", \"LPT2:\");");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Printer("Office").portName, "LPT2:");
    EXPECT_EQ(Printer("Office").attributes & platform::kPrinterAttributeWorkOffline, 0u);
    EXPECT_EQ(TakeScriptLines(), (ScriptLines{{kGroup, "SetPrinterPort",
                                               "Printer port changed successfully for Office to "
                                               "LPT2:"}}));
}

TEST_F(PrinterFunctionsTest, SetDefaultPrtSetsAndReportsTheDefaultPrinter) {
    AddPrinter("Ink");
    AddPrinter("Office");
    Run("a = SetDefaultPrt(\"office\");");
    EXPECT_EQ(Number("a"), 0);
    // The default is kept under the printer's own spelling, although the script asked for "office"
    // and the log line repeats that.
    EXPECT_EQ(DefaultPrinter(), "Office");
    // An empty name keeps the default there is, and the line names it.
    Run("b = SetDefaultPrt(\"\");");
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{
                  {kGroup, "SetDefaultPrt", "Successfully set the default printer to: office"},
                  {kGroup, "SetDefaultPrt", "Successfully set the default printer to: Office"}}));
}

// One failing statement with its result and its log. The lines are compared as a whole list, so an
// additional line fails the case just like a missing one.
struct PrinterFunctionsFailure {
    const char* statement;
    int result;
    ScriptLines lines;
};

// Each failure logs two lines, first the function's own with the names it was given, then the
// system's text of the code. The codes are those of Windows: 1801 for an invalid printer name, 87
// for an invalid parameter, 5 for denied access.
TEST_F(PrinterFunctionsTest, AFailedSpoolerCallGivesItsCodeAndTheSystemText) {
    AddPrinter("Office");
    const std::string invalid = "ERROR - The printer name is invalid.";
    const PrinterFunctionsFailure cases[] = {
        {"SharePrinter(\"Missing\", \"S\")",
         1801,
         {{kGroup, "SharePrinter", "ERROR - Could not share printer Missing with share name S"},
          {kGroup, "SharePrinter", invalid}}},
        {"SetPrinterPort(\"Missing\", \"LPT2:\")",
         1801,
         {{kGroup, "SetPrinterPort", "ERROR - Could not change printer port for Missing to LPT2:"},
          {kGroup, "SetPrinterPort", invalid}}},
        // Empty names are not refused: the spooler's answer decides (the empty name opens the
        // print server, which has no printer record).
        {"SetPrinterPort(\"\", \"\")",
         87,
         {{kGroup, "SetPrinterPort", "ERROR - Could not change printer port for  to "},
          {kGroup, "SetPrinterPort", "ERROR - The parameter is incorrect."}}},
        {"SetDefaultPrt(\"Missing\")",
         1801,
         {{kGroup, "SetDefaultPrt", "ERROR - Unable to set the default printer to: Missing"},
          {kGroup, "SetDefaultPrt", invalid}}},
    };
    for (const PrinterFunctionsFailure& c : cases) {
        Run(std::string("r = ") + c.statement + ";");
        EXPECT_EQ(Number("r"), c.result) << c.statement;
        EXPECT_EQ(TakeScriptLines(), c.lines) << c.statement;
    }
    // A refused change of the record gives the spooler's code of that call.
    platform::InjectSpoolerFault("SetPrinter", "Office", platform::kErrorAccessDenied);
    Run("a = SharePrinter(\"Office\", \"S\"); b = SetPrinterPort(\"Office\", \"LPT2:\");");
    EXPECT_EQ(Number("a"), 5);
    EXPECT_EQ(Number("b"), 5);
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{
            {kGroup, "SharePrinter", "ERROR - Could not share printer Office with share name S"},
            {kGroup, "SharePrinter", "ERROR - Access is denied."},
            {kGroup, "SetPrinterPort", "ERROR - Could not change printer port for Office to LPT2:"},
            {kGroup, "SetPrinterPort", "ERROR - Access is denied."}}));
    EXPECT_EQ(Printer("Office").shareName, "");
    // The port also proves that the record was found: the empty share name alone would fit the
    // empty record that Printer gives for an unknown name.
    EXPECT_EQ(Printer("Office").portName, "LPT1:");
}

// Sends unusual names through the functions that take a printer and compares the machine before
// and after, so that a change anywhere in the snapshot is noticed and not just one to the
// printers.
TEST_F(PrinterFunctionsTest, BadPrinterNamesGetTheSpoolersCodeAndChangeNothing) {
    AddPrinter("Office");
    AddPrinter("Ink");
    // A default printer is set beforehand, so a call that wrongly changed it would show up in the
    // comparison.
    ASSERT_TRUE(platform::SetDefaultPrinter("Ink"));
    WritePicture();
    platform::MachineSnapshot before;
    std::string error;
    // Taken only after the seeding and the writing of the picture; otherwise the test's own
    // preparations would count as changes.
    ASSERT_TRUE(platform::MachineSnapshot::Take(&before, &error)) << error;
    const std::string invalid = "ERROR - The printer name is invalid.";
    // The names are an overlong one, one that joins two existing printers with a comma, and one
    // with UTF-8 letters. The last literal is split before "cker" because a hex escape takes in
    // every hex digit after it: \xBC followed by c would be read as one number too large for a
    // char.
    for (const std::string& name : {std::string(300, 'P'), std::string("Office,Ink"),
                                    std::string("B\xC3\xBCro Dr\xC3\xBC"
                                                "cker")}) {
        const std::string quoted = "\"" + name + "\"";
        // Built anew for each name because the expected lines contain it. The statements can stay
        // the same since they use the script variable P, which is set just before each of them.
        const PrinterFunctionsFailure cases[] = {
            {"SetDefaultPrt(P)",
             1801,
             {{kGroup, "SetDefaultPrt", "ERROR - Unable to set the default printer to: " + name},
              {kGroup, "SetDefaultPrt", invalid}}},
            {"SharePrinter(P, \"S\")",
             1801,
             {{kGroup, "SharePrinter",
               "ERROR - Could not share printer " + name + " with share name S"},
              {kGroup, "SharePrinter", invalid}}},
            {"SetPrinterPort(P, \"LPT2:\")",
             1801,
             {{kGroup, "SetPrinterPort",
               "ERROR - Could not change printer port for " + name + " to LPT2:"},
              {kGroup, "SetPrinterPort", invalid}}},
            {"PrintTestPage(P)",
             1801,
             {{kGroup, "PrintTestPage",
               "ERROR - Unable to print test page.  The printer name is invalid."}}},
            {"PrintTestPage(P, \"C:\\\\Pictures\\\\page.bmp\")",
             1801,
             {{kGroup, "PrintTestPage",
               "ERROR - Unable to print test page.  The printer name is invalid."}}},
        };
        for (const PrinterFunctionsFailure& c : cases) {
            Run("P = " + quoted + "; r = " + c.statement + ";");
            // Only the first 20 characters go into the message, which keeps a failure with the
            // 300-character name readable.
            EXPECT_EQ(Number("r"), c.result) << c.statement << " " << name.substr(0, 20);
            EXPECT_EQ(TakeScriptLines(), c.lines) << c.statement << " " << name.substr(0, 20);
        }
    }
    platform::MachineSnapshot after;
    ASSERT_TRUE(platform::MachineSnapshot::Take(&after, &error)) << error;
    std::vector<std::string> changes = platform::MachineSnapshot::Difference(before, after);
    // The calls write to the debug log themselves, so its growth is expected and is left out of
    // the comparison.
    std::erase_if(changes, [](const std::string& change) {
        return change.find("debug.log") != std::string::npos;
    });
    EXPECT_THAT(changes, ::testing::IsEmpty());
    // The Windows test page is printed by a separate program, which the snapshot would not reveal;
    // the record of shell calls shows that none was started.
    EXPECT_TRUE(platform::ShellExecuteCalls().empty());
}

// ---- Test pages ----

TEST_F(PrinterFunctionsTest, AnUnknownPrinterIsAnsweredBeforeThePictureIsLookedAt) {
    // The checks run in a fixed order: empty printer name, unknown printer, empty picture name.
    // The first call has both an unknown printer and an empty picture name and gives 1801, the
    // printer's code; the second stops at its empty printer name with 8255.
    Run("a = PrintTestPage(\"Missing\", \"\"); b = PrintTestPage(\"\", \"x.bmp\");");
    EXPECT_EQ(Number("a"), 1801);
    EXPECT_EQ(Number("b"), 8255);
    AddPrinter("Office");
    Run("c = PrintTestPage(\"Office\", \"\");");
    EXPECT_EQ(Number("c"), 8255);
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kGroup, "PrintTestPage",
                      "ERROR - Unable to print test page.  The printer name is invalid."},
                     {kGroup, "PrintTestPage", "ERROR - The printer name is empty."},
                     {kGroup, "PrintTestPage", "ERROR - The test image file name is empty."}}));
}

TEST_F(PrinterFunctionsTest, APrinterThatCannotBeOpenedGivesItsCode) {
    AddPrinter("Office");
    // The printer is known, so its name passes; it is opening it that fails. The function hands on
    // the code of that step, 5, rather than 1801.
    platform::InjectSpoolerFault("OpenPrinter", "Office", platform::kErrorAccessDenied, 1);
    Run("a = PrintTestPage(\"Office\");");
    EXPECT_EQ(Number("a"), 5);
    // A code without a system text ends the line after the two blanks.
    platform::InjectSpoolerFault("OpenPrinter", "Office", 9999, 1);
    Run("b = PrintTestPage(\"Office\", \"C:\\\\Pictures\\\\page.bmp\");");
    EXPECT_EQ(Number("b"), 9999);
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{{kGroup, "PrintTestPage",
                            "ERROR - Unable to print test page.  Access is denied."},
                           {kGroup, "PrintTestPage", "ERROR - Unable to print test page.  "}}));
    // The picture request failed at opening as well, before a job was started; the picture file
    // was never written and did not need to be.
    EXPECT_TRUE(platform::GetSpooledJobs("Office").empty());
}

TEST_F(PrinterFunctionsTest, TheWindowsTestPageGoesToThePrintDialogProgram) {
    AddPrinter("Office");
    Run("a = PrintTestPage(\"office\");");
    EXPECT_EQ(Number("a"), 0);
    ASSERT_EQ(platform::ShellExecuteCalls().size(), 1u);
    EXPECT_EQ(platform::ShellExecuteCalls()[0].file, "rundll32.exe");
    // The switch /k asks the Windows print dialogs for a test page and /n names the printer. The
    // quotes keep a name with blanks together as one argument.
    EXPECT_EQ(platform::ShellExecuteCalls()[0].parameters,
              "printui.dll,PrintUIEntry /k /n\"office\"");
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kGroup, "PrintTestPage", "Printing standard windows test page on office"}}));

    // Windows NT 4.0 has no such page; the answer is the same.
    UseWindows(machinetest::kNT4);
    Run("b = PrintTestPage(\"Office\");");
    EXPECT_EQ(Number("b"), 0);
    // Still the one call from before: on NT 4.0 no program is started, although the script gets 0.
    EXPECT_EQ(platform::ShellExecuteCalls().size(), 1u);
}

// The name is put between quotes on the command line, so a quote inside it would end the argument
// early: after "Lab " the rest, /x, would be read as a switch. Such a name gives 87 even though
// the printer exists, and no program is started.
TEST_F(PrinterFunctionsTest, APrinterNameWithADoubleQuoteIsRefusedForTheWindowsTestPage) {
    AddPrinter("Lab \" /x \"");
    Run("a = PrintTestPage(\"Lab \\\" /x \\\"\");");
    EXPECT_EQ(Number("a"), 87);
    EXPECT_TRUE(platform::ShellExecuteCalls().empty());
    // The refusal is logged by the layer below, so it is looked for in the full log and not among
    // the script lines.
    EXPECT_THAT(TakeLog(), ::testing::Contains(
                               "PrinterOp::PrintTestPage: printer name refused: Lab \" /x \""));
}

TEST_F(PrinterFunctionsTest, APictureTestPageIsAJobOnThePrinterAndTheDefaultStays) {
    AddPrinter("Office");
    AddPrinter("Other");
    // The default is the other printer, so a job sent to the default by mistake, or a default
    // switched for the printing and not put back, would be noticed.
    ASSERT_TRUE(platform::SetDefaultPrinter("Other"));
    WritePicture();
    // The paper follows the language of the machine's profile: the three North American ones get
    // Letter, and British English stands for the rest with A4.
    const struct {
        uint32_t languageId;
        int32_t paper;
    } cases[] = {
        {0x0409, platform::kPaperLetter},  // en_US
        {0x080A, platform::kPaperLetter},  // es_MX
        {0x0C0C, platform::kPaperLetter},  // fr_CA
        {0x0809, platform::kPaperA4},      // en_GB: the default paper
    };
    size_t queued = 0;
    for (const auto& c : cases) {
        ChangeProfile(
            [&](platform::MachineProfile& profile) { profile.languageId = c.languageId; });
        Run("r = PrintTestPage(\"Office\", \"C:\\\\Pictures\\\\page.bmp\");");
        EXPECT_EQ(Number("r"), 0) << c.languageId;
        const std::vector<platform::SpooledJob> jobs = platform::GetSpooledJobs("Office");
        // Jobs stay queued, so the count must grow by exactly one per case, from 1 to 4. This is
        // an assertion because back() below needs a job to be there.
        ASSERT_EQ(jobs.size(), ++queued) << c.languageId;
        EXPECT_EQ(jobs.back().document, "Office");
        EXPECT_EQ(jobs.back().paperSize, c.paper) << c.languageId;
        EXPECT_EQ(jobs.back().printQuality, -3);
        EXPECT_EQ(DefaultPrinter(), "Other");
        EXPECT_EQ(
            TakeScriptLines(),
            (ScriptLines{{kGroup, "PrintTestPage",
                          "Printing bitmap image: C:\\Pictures\\page.bmp  on printer: Office"},
                         {kGroup, "PrintTestPage", "Print was successful"}}));
    }
    EXPECT_TRUE(platform::GetSpooledJobs("Other").empty());
}

// An answer of the toolkit, the result the script must get for it, and the second of the two log
// lines.
struct PrinterFunctionsPrintAnswer {
    wxPrinterError answer;
    int result;
    ScriptLine line;
};

// Kept outside the test because the replacement is a plain function pointer: a lambda converts to
// one only if it captures nothing, so it cannot reach the loop's case.
wxPrinterError gPrinterFunctionsAnswer = wxPRINTER_NO_ERROR;

// Covers answers that a real print run rarely gives. A cancelled job counts as success, with 0.
// The cast value 3 lies beyond the toolkit's own answers and must end in the unknown-error branch.
// The picture is not written, as the replacement never opens it.
TEST_F(PrinterFunctionsTest, TheToolkitsAnswerDecidesTheResult) {
    AddPrinter("Office");
    scriptfunctions::SetPicturePrinterForTests(
        [](const CStdStr&, const CStdStr&) { return gPrinterFunctionsAnswer; });
    const PrinterFunctionsPrintAnswer cases[] = {
        {wxPRINTER_ERROR,
         -536870911,
         {kGroup, "PrintTestPage", "ERROR - Printer not setup properly"}},
        {wxPRINTER_CANCELLED, 0, {kGroup, "PrintTestPage", "Print job was cancelled"}},
        {static_cast<wxPrinterError>(3),
         -536870910,
         {kGroup, "PrintTestPage", "ERROR - An unknown print error has occurred"}},
    };
    for (const PrinterFunctionsPrintAnswer& c : cases) {
        gPrinterFunctionsAnswer = c.answer;
        Run("r = PrintTestPage(\"Office\", \"C:\\\\Pictures\\\\page.bmp\");");
        EXPECT_EQ(Number("r"), c.result) << c.answer;
        const ScriptLines lines = TakeScriptLines();
        // The first line announces the printing and comes before the answer is known. The size is
        // asserted since lines[1] is read next.
        ASSERT_EQ(lines.size(), 2u) << c.answer;
        EXPECT_EQ(lines[1], c.line);
    }
}

// Reaches the toolkit's error answer through the real printing code instead of a replacement, so
// it also checks that a job that cannot be written comes back as -536870911.
TEST_F(PrinterFunctionsTest, AJobThatCannotBeQueuedIsAPrinterError) {
    AddPrinter("Office");
    WritePicture();
    // The spooler's folder of page files is taken by a file: the job cannot be written.
    const std::string folder = "C:\\Windows\\System32\\spool\\PRINTERS";
    // The folder has to go first, since a file cannot take the name of an existing folder.
    std::filesystem::remove_all(HostPath(folder));
    ASSERT_TRUE(WriteFile(folder, "taken"));
    Run("r = PrintTestPage(\"Office\", \"C:\\\\Pictures\\\\page.bmp\");");
    EXPECT_EQ(Number("r"), -536870911);
    EXPECT_EQ(TakeScriptLines().back(),
              (ScriptLine{kGroup, "PrintTestPage", "ERROR - Printer not setup properly"}));
    EXPECT_TRUE(platform::GetSpooledJobs("Office").empty());
}

// ---- Models and drivers ----

struct PrinterFunctionsModelItem {
    const char* model;
    const char* what;
    const char* value;
    // The line logged for the chosen request. The blank at its end belongs to the text: the
    // Streams and Model lines have one, the Driver line does not.
    const char* caseLine;
};

TEST_F(PrinterFunctionsTest, GetModelItemGivesStreamsDriversAndModels) {
    // The default stream comes first, then the others in list order without it: "PCL, PS" with the
    // default PS gives PS|PCL. Driver puts each stream's driver name in its place. For Laser Three
    // the default keeps its spelling "pcl", PCL is dropped as the same stream and GDI as not
    // supported, which leaves "pcl" alone.
    const PrinterFunctionsModelItem cases[] = {
        {"Laser One", "Streams", "PS|PCL", "Case whatInfo=Streams "},
        {"laser one", "streams", "PS|PCL", "Case whatInfo=Streams "},
        {"Laser One", "DRIVER", "One PS|One PCL", "Case whatInfo=Driver"},
        // Without a default stream the value begins with the separator.
        {"Ink Two", "Streams", "|PS|GDI", "Case whatInfo=Streams "},
        {"Ink Two", "Driver", "|Two PS|Two GDI", "Case whatInfo=Driver"},
        // Streams this system does not support are left out; the default compares ignoring case.
        {"Laser Three", "Streams", "pcl", "Case whatInfo=Streams "},
        {"Laser Three", "Driver", "Three PCL", "Case whatInfo=Driver"},
        // "All" is a model name like any other here.
        {"All", "Streams", "", "Case whatInfo=Streams "},
        {"all", "Model", "Laser One|Ink Two|Laser Three", "Case whatInfo=Model and modelName=All "},
    };
    for (const PrinterFunctionsModelItem& c : cases) {
        // The variable starts as "before", so the empty value expected for "All" with "Streams"
        // proves that it was written. The log names the script's variable, here v, before the
        // value.
        Run(std::string("v = \"before\"; r = GetModelItem(\"") + c.model + "\", \"" + c.what +
            "\", ref v);");
        EXPECT_EQ(Number("r"), 0) << c.model << " " << c.what;
        EXPECT_EQ(Text("v"), c.value) << c.model << " " << c.what;
        EXPECT_EQ(TakeScriptLines(),
                  (ScriptLines{{kGroup, "GetModelItem", c.caseLine},
                               {kGroup, "GetModelItem", std::string("Returning - v: ") + c.value}}))
            << c.model << " " << c.what;
    }
}

// Every refusal gives 8255, so only the log tells the reasons apart. "Model" is a known request
// but goes with the model name "All" alone, and the line therefore blames the model name.
TEST_F(PrinterFunctionsTest, GetModelItemRefusesEmptyAndUnknownRequests) {
    const struct {
        const char* arguments;
        std::string line;
    } cases[] = {
        {"\"\", \"Streams\"", "ERROR - One or both of the required parameters is empty."},
        {"\"Laser One\", \"\"", "ERROR - One or both of the required parameters is empty."},
        {"\"Laser One\", \"Model\"",
         "ERROR - The modelName parameter does not contain a valid value: Laser One"},
        {"\"Laser One\", \"Colour\"",
         "ERROR - The whatInfo parameter does not contain a valid value: Colour"},
    };
    for (const auto& c : cases) {
        Run(std::string("v = \"before\"; r = GetModelItem(") + c.arguments + ", ref v);");
        EXPECT_EQ(Number("r"), 8255) << c.arguments;
        EXPECT_EQ(Text("v"), "before") << c.arguments;
        EXPECT_EQ(TakeScriptLines(), (ScriptLines{{kGroup, "GetModelItem", c.line}}))
            << c.arguments;
    }
}

TEST_F(PrinterFunctionsTest, IsModelInstalledNamesTheInstalledModel) {
    Run("m = \"before\"; a = IsModelInstalled(ref m);");
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Text("m"), "before");
    // Goes from the driver back to the model: "Two PS" is the driver of one stream of Ink Two. One
    // installed driver is enough; "Two GDI" is missing here.
    InstallDrivers({"Two PS"});
    Run("b = IsModelInstalled(ref m);");
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(Text("m"), "Ink Two");
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{{kGroup, "IsModelInstalled", "Model was not detected"},
                           {kGroup, "IsModelInstalled", "Model was detected: m: Ink Two"}}));
}

// Walks through none, one and two matching printers. Only exactly one gives a name; with two there
// is no telling which is meant, and the result is the same code as for none.
TEST_F(PrinterFunctionsTest, GetDefaultPrtGivesTheOnePrinterOfTheModel) {
    // Both drivers are installed, so the default stream PS decides: printers that use "One PS"
    // count, and the one using "One PCL" does not.
    InstallDrivers({"One PS", "One PCL"});
    Run("p = \"before\"; a = GetDefaultPrt(\"Laser One\", ref p);");
    EXPECT_EQ(Number("a"), -536870909);
    EXPECT_EQ(Text("p"), "before");
    AddPrinter("Front", "", "One PS");
    // A printer of another stream's driver does not count when the default stream's is there.
    AddPrinter("Side", "", "One PCL");
    Run("b = GetDefaultPrt(\"laser one\", ref p);");
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(Text("p"), "Front");
    AddPrinter("Back", "", "One PS");
    Run("c = GetDefaultPrt(\"Laser One\", ref p);");
    EXPECT_EQ(Number("c"), -536870909);
    EXPECT_EQ(
        TakeScriptLines(),
        (ScriptLines{{kGroup, "GetDefaultPrt", "ERROR - Could not find default printer object."},
                     {kGroup, "GetDefaultPrt", "Printer Object was found - p: Front"},
                     {kGroup, "GetDefaultPrt", "ERROR - Could not find default printer object."}}));
}

TEST_F(PrinterFunctionsTest, IsDriverInstalledGivesThePortOfTheFirstPrinterByName) {
    InstallDrivers({"One PS", "Two PS"});
    // Zed is seeded first and Alpha second, so the expected port USB001 can only come from the
    // order by name. The driver name is matched ignoring case.
    AddPrinter("Zed", "", "One PS", "LPT2:");
    AddPrinter("Alpha", "", "One PS", "USB001");
    Run("p = \"before\"; a = IsDriverInstalled(\"one ps\", ref p);");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Text("p"), "USB001");
    // Installed, but no printer uses it: no output.
    Run("q = \"before\"; b = IsDriverInstalled(\"Two PS\", ref q);"
        "c = IsDriverInstalled(\"Three PCL\", ref q);");
    // 0 only says that the driver is there. A script that needs the port must also check whether
    // its variable was filled, since a driver without a printer leaves it unchanged.
    EXPECT_EQ(Number("b"), 0);
    EXPECT_EQ(Number("c"), 1);
    EXPECT_EQ(Text("q"), "before");
    EXPECT_EQ(TakeScriptLines(),
              (ScriptLines{{kGroup, "IsDriverInstalled", "The driver is installed."},
                           {kGroup, "IsDriverInstalled", "The driver is installed."},
                           {kGroup, "IsDriverInstalled", "The driver is not installed."}}));
}

}  // namespace
}  // namespace functiontest
