/*
 * Feeds driver INFs written onto an emulated Windows machine to DriverFactory and checks the
 * driver record, the staging actions and the log lines that come out. A test writes the INF text,
 * reads it into an InfFile and hands it to Make with a target system; the driver file name in the
 * record then tells which sections were chosen. Tests that call the smaller methods directly run
 * Make first, even where it returns null, because it sets the INF, strings and target they work
 * with. The running Windows, the loaded language, the log and the temporary file list outlive a
 * single factory, so the order of set-up calls matters. The last test goes on to install the made
 * driver and remove its staged copies.
 */
#include "printing/DriverFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/CabFileAction.h"
#include "actions/FileAction.h"
#include "core/FileOp.h"
#include "core/InfFile.h"
#include "core/LangIdToHex.h"
#include "core/SpoolerControl.h"
#include "core/SystemPath.h"
#include "platform/FileIo.h"
#include "platform/Machine.h"
#include "platform/ServiceManager.h"
#include "platform/Spooler.h"
#include "printing/DriverComponent.h"
#include "printing/testsupport/ComponentTestSupport.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The INF lies directly in kPackage, and source folders such as \x64 are taken relative to the
// INF's folder. Moving one of these two paths without the other leaves the package files unfound.
constexpr char kInfPath[] = "C:\\Pkg\\Drivers\\vnt.inf";
constexpr char kPackage[] = "C:\\Pkg\\Drivers";
constexpr char kSystemInf[] = "C:\\Windows\\Inf\\NTPRINT.INF";

// A driver INF as a printer maker writes one: comments after values, a continued CopyFiles line,
// several CopyFiles lines, a copy-list line that renames its source, per-platform SourceDisks
// sections, the system's printer INF included for the PostScript core files.
const char kDriverInf[] =
    "; Vantrel M1100 PostScript driver\r\n"
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Provider=%VNT%\r\n"
    "Class=Printer\r\n"
    "DriverVer=07/23/2007,3.0.2.15   ; release 3\r\n"
    "\r\n"
    "[Manufacturer]\r\n"
    "%VNT%=Vantrel,NTamd64,NTx86\r\n"
    "\r\n"
    "[Vantrel]\r\n"
    "\"Vantrel M1100 PS\" = M1100.x86,USBPRINT\\VantrelM1100\r\n"
    "[Vantrel.NTamd64]\r\n"
    "\"Vantrel M1100 PS\" = M1100,USBPRINT\\VantrelM1100\r\n"
    "\r\n"
    "[M1100]\r\n"
    "CopyFiles=@M1100.PPD       ; PPD file.\r\n"
    "CopyFiles=@UI.INI\r\n"
    "CopyFiles=VNT_FILES, \\\r\n"
    "          VNT_EXTRA    ; the renamed resource\r\n"
    "DataSection=PSCRIPT_DATA    ; PSCRIPT Data Section\r\n"
    "DataFile=M1100.PPD\r\n"
    "Include=NTPRINT.INF\r\n"
    "Needs=PSCRIPT.OEM\r\n"
    "PrintProcessor=\"VntProc,vntproc.dll\"\r\n"
    "\r\n"
    "[VNT_FILES]\r\n"
    "vntui.dll\r\n"
    "unidrv.dll\r\n"
    "[VNT_EXTRA]\r\n"
    "vntres.dll,vntres64.dll\r\n"
    "\r\n"
    "[PSCRIPT_DATA]\r\n"
    "DriverFile=PSCRIPT5.DLL\r\n"
    "ConfigFile=PS5UI.DLL\r\n"
    "HelpFile=PSCRIPT.HLP\r\n"
    "\r\n"
    "[SourceDisksNames.amd64]\r\n"
    "1 = %DISK1%,,,\\x64\r\n"
    "[SourceDisksNames]\r\n"
    "1 = \"Setup ; Disk\",,,\r\n"
    "[SourceDisksFiles.amd64]\r\n"
    "vntui.dll = 1\r\n"
    "vntres64.dll = 1\r\n"
    "unidrv.dll = 1\r\n"
    "[SourceDisksFiles]\r\n"
    "M1100.PPD = 1\r\n"
    "UI.INI = 1\r\n"
    "\r\n"
    "[OEM URLS]\r\n"
    "%VNT% = \"http://www.vantrel.example/drivers\"\r\n"
    "\r\n"
    "[Strings]\r\n"
    "VNT=\"Vantrel\"\r\n"
    "DISK1=\"Vantrel Driver Disk\"\r\n";

// The system's printer INF, as Windows ships it (UTF-16LE): the PostScript core files and a
// needed section without files.
const char kNtPrintInf[] =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "[PSCRIPT.OEM]\r\n"
    "CopyFiles=PSCRIPT   ; core files\r\n"
    "[NOFILES.OEM]\r\n"
    "DelFiles=PSCRIPT\r\n"
    "[PSCRIPT]\r\n"
    "PSCRIPT5.DLL\r\n"
    "PS5UI.DLL\r\n"
    "PSCRIPT.HLP\r\n"
    "PSCRIPT.NTF\r\n"
    "[PSCRIPT_NT]\r\n"
    "DriverFile=PSCRIPT5.DLL\r\n"
    "ConfigFile=PS5UI.DLL\r\n";

// The text as UTF-16LE with its byte-order mark.
std::string Utf16(const std::string& text) {
    // Each character becomes its own byte followed by a zero byte, low byte first. This is right
    // for ASCII text alone; a character above 0x7F would need a real conversion.
    std::string bytes = "\xFF\xFE";
    for (const char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Each test gets a new fixture and so a new factory_, but the loops inside a test reuse it for
// several INFs. Those loops therefore also check that a Make starts afresh, without strings or
// staged files of the Make before it.
class DriverFactoryTest : public producttest::ProductTest {
  protected:
    // Writes the INF text and reads it as the engine does.
    std::unique_ptr<InfFile> UseInf(const std::string& text, const std::string& path = kInfPath) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. A later call with the same path replaces the earlier INF
        // text.
        EXPECT_TRUE(WriteFile(path, text));
        // The caller owns the INF and has to keep it while the factory works with it: the factory
        // stores a plain pointer, which findIncludeInf and addCopyFiles may still need after Make
        // has returned.
        return std::make_unique<InfFile>(path);
    }
    // Writes the package files of the driver INF.
    static void WritePackage() {
        // The INF lists unidrv.dll, but the package holds it under the compressed name unidrv.dl_.
        // The tests expect a File action for it, so the source search has to accept the compressed
        // name as well.
        for (const char* file :
             {"M1100.PPD", "UI.INI", "x64\\vntui.dll", "x64\\vntres64.dll", "x64\\unidrv.dl_"}) {
            // A file's content is its own path within the package, for example x64\vntres64.dll.
            // Reading a staged copy back therefore tells which source it came from, even after a
            // rename.
            ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\" + file, file));
        }
        // The system INF is written as UTF-16LE while the package INF is plain bytes, so the tests
        // that use both cover both encodings.
        ASSERT_TRUE(WriteFile(kSystemInf, Utf16(kNtPrintInf)));
    }
    static std::string DriverDir() { return SystemPath(11).GetDir(); }
    static std::string InDriverDir(const std::string& name) { return DriverDir() + "\\" + name; }

    // Compares whole lines, so leading tabs and trailing blanks count: "\t(Section name: Inst )"
    // matches with its tab and its inner blank and in no shorter form.
    static bool Logged(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // "File <destination>" or "Cab <destination>" for each action of the set.
    static std::vector<std::string> Describe(const ActionSet& set) {
        std::vector<std::string> items;
        for (int i = 0; i < set.GetCount(); ++i) {
            // The order of the set is kept, so a comparison with the result also checks the order
            // in which the actions will run.
            if (const auto* file = dynamic_cast<const FileAction*>(set.GetAt(i))) {
                items.push_back("File " + file->GetFileName());
            } else if (dynamic_cast<const CabFileAction*>(set.GetAt(i)) != nullptr) {
                // A cabinet action is described by its kind alone. Where its destination matters,
                // the tests look at the factory's file list instead.
                items.push_back("Cab");
            } else {
                // An action of another kind gives an item that no expectation contains, so it
                // fails the comparison instead of being passed over.
                items.push_back("?");
            }
        }
        return items;
    }

    DriverFactory factory_;
};

// Follows one INF through all steps: %VNT% resolves to Vantrel, the line's NTamd64 leads to
// [Vantrel.NTamd64], its entry to [M1100], and DataSection from there to [PSCRIPT_DATA].
TEST_F(DriverFactoryTest, MakesTheLevelSixRecordOfAPackagedDriver) {
    WritePackage();
    std::unique_ptr<InfFile> inf = UseInf(kDriverInf);
    std::unique_ptr<DriverComponent> component =
        factory_.Make("Vantrel M1100 PS", inf.get(), OSInfo(), 2);
    ASSERT_NE(component, nullptr) << ::testing::PrintToString(LogLines());
    EXPECT_EQ(component->GetLevel(), 6);
    const platform::DriverInfo6& record = *component->GetRecord();
    EXPECT_EQ(record.version, 3u);
    EXPECT_EQ(record.name, "Vantrel M1100 PS");
    EXPECT_EQ(record.environment, "Windows x64");
    EXPECT_EQ(record.driverPath, "PSCRIPT5.DLL");
    // The data file stands in the install section itself, while the driver, config and help files
    // come from [PSCRIPT_DATA]. The record has to be gathered from both sections.
    EXPECT_EQ(record.dataFile, "M1100.PPD");
    EXPECT_EQ(record.configFile, "PS5UI.DLL");
    EXPECT_EQ(record.helpFile, "PSCRIPT.HLP");
    // The INF sets no data type, so this is the factory's default.
    EXPECT_EQ(record.defaultDataType, "RAW");
    EXPECT_EQ(record.mfgName, "Vantrel");
    EXPECT_EQ(record.oemUrl, "http://www.vantrel.example/drivers");
    EXPECT_EQ(record.monitorName, "");
    // The four files of the record are not dependent files of a version 3 driver.
    EXPECT_THAT(record.dependentFiles,
                ElementsAre("UI.INI", "vntui.dll", "unidrv.dll", "vntres.dll", "PSCRIPT.NTF"));
    platform::SystemTime date;
    date.year = 2007;
    date.month = 7;
    date.day = 23;
    uint64_t fileTime = 0;
    // DriverVer is written month first, so 07/23/2007 is 23 July. The expected value goes through
    // the same system conversion as a file time, which avoids a long constant here.
    ASSERT_TRUE(platform::SystemTimeToFileTime(date, &fileTime));
    EXPECT_EQ(record.driverDate, fileTime);
    EXPECT_EQ(record.driverVersion, 0x0003000000020000ull | 15);

    // Every file of the three CopyFiles lines and of the needed system section is staged.
    std::vector<std::string> staged;
    // The order is that of the CopyFiles lines, with the needed section's files after them. The
    // renamed file appears as vntres.dll, its destination name, and not as vntres64.dll, its
    // source name.
    for (const char* name : {"M1100.PPD", "UI.INI", "vntui.dll", "unidrv.dll", "vntres.dll",
                             "PSCRIPT5.DLL", "PS5UI.DLL", "PSCRIPT.HLP", "PSCRIPT.NTF"}) {
        staged.push_back(InDriverDir(name));
    }
    EXPECT_THAT(factory_.GetFileList(), ElementsAreArray(staged));
    // The nine paths differ, so dropping duplicates changes nothing and both lists have the same
    // length. The temporary list is shared by the process, so a different path left in it by
    // another test would break this count.
    EXPECT_EQ(DriverFactory::GetTempFiles().size(), staged.size());
    // The component takes over the copies from the package and the cabinet expansions of the
    // system files the package lacks.
    std::vector<std::string> actions;
    for (size_t i = 0; i < staged.size(); ++i) {
        // Indexes 0 to 4 are the files of the package's own CopyFiles lists. Indexes 5 to 8 are
        // the PostScript files of the system INF, which WritePackage does not put into the
        // package.
        actions.push_back(i < 5 ? "File " + staged[i] : "Cab");
    }
    EXPECT_THAT(Describe(component->GetFileActions()), ElementsAreArray(actions));
}

TEST_F(DriverFactoryTest, StagesEachFileFromItsSourceInThePackage) {
    WritePackage();
    std::unique_ptr<InfFile> inf = UseInf(kDriverInf);
    // Make has to come first: it leaves the INF's strings, the target and the driver version in
    // the factory, and the source search and destination folder used by addCopyFiles depend on
    // them.
    ASSERT_NE(factory_.Make("Vantrel M1100 PS", inf.get(), OSInfo(), 0), nullptr);
    ActionSet set;
    // Without the cabinet fall-back a file that is not found yields no action. Five File actions
    // therefore show that every entry was found in the package, with the continued CopyFiles line
    // read as one list of two sections.
    factory_.addCopyFiles(set, "M1100", false, *inf);
    EXPECT_THAT(Describe(set),
                ElementsAre("File " + InDriverDir("M1100.PPD"), "File " + InDriverDir("UI.INI"),
                            "File " + InDriverDir("vntui.dll"), "File " + InDriverDir("unidrv.dll"),
                            "File " + InDriverDir("vntres.dll")));
    // The renamed resource comes from its source name, the PPD from the plain disk (the INF's
    // folder).
    for (int i : {0, 4}) {
        // Making an action copies nothing; the file appears in the driver folder when Perform
        // runs. The assertion stops the test before it reads a file that was not copied.
        ASSERT_TRUE(set.GetAt(i)->Perform());
    }
    EXPECT_EQ(ReadFile(InDriverDir("vntres.dll")), "x64\\vntres64.dll");
    EXPECT_EQ(ReadFile(InDriverDir("M1100.PPD")), "M1100.PPD");
    // The copies are not recorded in the uninstall log.
    EXPECT_FALSE(set.GetAt(0)->GetLogFlag());
}

// The decoration has to be offered by the manufacturer line and also fit the running Windows. A
// models section that merely exists in the INF is not enough.
TEST_F(DriverFactoryTest, TheModelsSectionDecoratedForTheRunningWindows) {
    // Each models section installs the model with a driver file named after it.
    std::string models;
    for (const char* section :
         {"Vantrel", "Vantrel.NTamd64", "Vantrel.NTamd64.6.0", "Vantrel.NTx86"}) {
        // Install sections named without dots, so that none is another's decorated form.
        std::string id = section;
        std::replace(id.begin(), id.end(), '.', '_');
        // The driver file is named after the models section, so the record shows which section was
        // used. For Vantrel.NTamd64.6.0 the chain is I_Vantrel_NTamd64_6_0, then
        // D_Vantrel_NTamd64_6_0, then Vantrel.NTamd64.6.0.dll.
        models += std::string("[") + section + "]\r\n\"Vantrel M1\" = I_" + id + "\r\n[I_" + id +
                  "]\r\nDataSection=D_" + id + "\r\n[D_" + id + "]\r\nDriverFile=" + section +
                  ".dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n";
    }
    // The system's order decides, not the line's: Vista takes NTamd64.6.0 although NTamd64 stands
    // before it. With NTx86 as the sole offer, 64-bit Vista falls back to the plain section. The
    // third case has blanks around the decorations, which are trimmed before comparing.
    const struct {
        const machinetest::Windows* windows;
        const char* manufacturerLine;
        const char* driverFile;
    } cases[] = {
        // The first decoration of the system's list that the line offers wins.
        {&machinetest::kVista, "Vantrel,NTamd64,NTamd64.6.0", "Vantrel.NTamd64.6.0.dll"},
        {&machinetest::kVista, "Vantrel,NTx86", "Vantrel.dll"},
        {&machinetest::kXPx64, "Vantrel, NT.5 , NTamd64", "Vantrel.NTamd64.dll"},
        {&machinetest::kXPx64, "Vantrel", "Vantrel.dll"},
        // Before Windows XP decorations are not looked at.
        {&machinetest::kWin2000, "Vantrel,NTamd64,NTx86", "Vantrel.dll"},
    };
    for (const auto& c : cases) {
        UseWindows(*c.windows);
        std::unique_ptr<InfFile> inf = UseInf(std::string("[Manufacturer]\r\nVantrel=") +
                                              c.manufacturerLine + "\r\n" + models);
        // The factory is made after UseWindows because a new one takes the running system as its
        // target. The OSInfo passed to Make is likewise built after the switch.
        DriverFactory factory;
        std::unique_ptr<DriverComponent> component =
            factory.Make("Vantrel M1", inf.get(), OSInfo(), 0);
        ASSERT_NE(component, nullptr) << c.manufacturerLine;
        EXPECT_EQ(component->GetRecord()->driverPath, c.driverFile) << c.manufacturerLine;
    }
}

TEST_F(DriverFactoryTest, ModelEntriesAndInstallSections) {
    // [Data64] is reached through the decorated install section that one case adds, so x64.dll in
    // a record proves that this section was used. The other cases that succeed end at plain.dll.
    const char kData[] =
        "[Inst]\r\nDataSection=Data\r\n"
        "[Data]\r\nDriverFile=plain.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n"
        "[Data64]\r\nDriverFile=x64.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n";
    // Some cases test more than their name says. The .NTamd64 case writes the model in lower case,
    // so model names match without regard to case, and the quoted manufacturer has blanks around
    // its equals sign. Where the manufacturer has no value, its key serves as the name of the
    // models section.
    const struct {
        const char* name;
        std::string inf;
        const char* driverFile;  // empty: no component
        const char* logLine;     // written when there is no component
        const char* manufacturer;
    } cases[] = {
        {"a manufacturer without value names its models section",
         std::string("[Manufacturer]\r\n\"Vantrel Printers\"\r\n[Vantrel Printers]\r\n"
                     "\"Vantrel M1\"=Inst\r\n") +
             kData,
         "plain.dll", "", "Vantrel Printers"},
        {"a model name without quotes is not found",
         std::string("[Manufacturer]\r\nV=Models\r\n[Models]\r\nVantrel M1=Inst\r\n") + kData, "",
         "DriverFactor::Make: No entry in the inf for driver: Vantrel M1", ""},
        {"a blank before the comma stays in the section name",
         std::string("[Manufacturer]\r\nV=Models\r\n[Models]\r\n"
                     "\"Vantrel M1\"=Inst ,USBPRINT\\VantrelM1\r\n") +
             kData,
         "", "\t(Section name: Inst )", ""},
        {"an entry that starts with a comma is the section name whole",
         std::string("[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=,Inst\r\n") + kData,
         "", "\t(Section name: ,Inst)", ""},
        {"the .NTamd64 install section replaces the section when it has values",
         std::string("[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"vantrel m1\"=Inst\r\n"
                     "[Inst.NTamd64]\r\nDataSection=Data64\r\n") +
             kData,
         "x64.dll", "", "V"},
        {"an empty .NTamd64 install section is not used",
         std::string("[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
                     "[Inst.NTamd64]\r\n") +
             kData,
         "plain.dll", "", "V"},
        {"an empty Manufacturer section",
         std::string("[Manufacturer]\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n") + kData, "",
         "DriverFactor::Make: Inf missing 'Manufacturer' section, inf: C:\\Pkg\\Drivers\\vnt.inf",
         ""},
        {"a quoted manufacturer is named without its quotes",
         std::string("[Manufacturer]\r\n\"Vantrel Inc\" = Models\r\n[Models]\r\n"
                     "\"Vantrel M1\"=Inst\r\n") +
             kData,
         "plain.dll", "", "Vantrel Inc"},
        {"no data section",
         "[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
         "[Inst]\r\nDataSection=Missing\r\n",
         "", "DriverFactory::GetDriverInfo: Missing Data Section: Missing", ""},
        {"no DataSection key",
         "[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n[Inst]\r\nX=1\r\n", "",
         "DriverFactory::GetDriverInfo: Missing DataSection key.", ""},
    };
    for (const auto& c : cases) {
        // Without this, a line logged by an earlier case could satisfy the check of a later one.
        ClearLog();
        std::unique_ptr<InfFile> inf = UseInf(c.inf);
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", inf.get(), OSInfo(), 0);
        // An empty driver file marks a case that must fail. Such a case has to name its log line,
        // since the null result alone would not show at which step Make gave up.
        if (*c.driverFile == '\0') {
            EXPECT_EQ(component, nullptr) << c.name;
            EXPECT_TRUE(Logged(c.logLine)) << c.name << ::testing::PrintToString(LogLines());
            continue;
        }
        ASSERT_NE(component, nullptr) << c.name << ::testing::PrintToString(LogLines());
        EXPECT_EQ(component->GetRecord()->driverPath, c.driverFile) << c.name;
        EXPECT_EQ(component->GetRecord()->mfgName, c.manufacturer) << c.name;
    }
}

// This decoration follows the target passed to Make, while the models section follows the running
// Windows. The emulated machine stays the same here and the target alone changes.
TEST_F(DriverFactoryTest, TheInstallSectionDecoratedForTheTarget) {
    std::string sections;
    for (const char* suffix : {"", ".NTamd64", ".NTx86", ".NT"}) {
        const std::string name = std::string("Inst") + suffix;
        // Each install section leads to its own data section, so [Inst.NTx86] gives DInst.NTx86
        // and the driver file Inst.NTx86.dll.
        sections += "[" + name + "]\r\nDataSection=D" + name + "\r\n[D" + name +
                    "]\r\nDriverFile=" + name + ".dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n";
    }
    const std::string models = "[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n";
    // A 32-bit NT target tries .NTx86, then .NT, then the plain section. The 64-bit target goes
    // from .NTamd64 straight to the plain section: the second case expects Inst.dll although
    // [Inst.NT] is in the INF.
    const struct {
        OSInfo target;
        const char* without;  // a decorated section left out of the INF
        const char* driverFile;
    } cases[] = {
        {OSInfo(), "", "Inst.NTamd64.dll"},
        {OSInfo(), ".NTamd64", "Inst.dll"},
        {OSInfo(OSInfo::kWinXP), "", "Inst.NTx86.dll"},
        {OSInfo(OSInfo::kWinXP), ".NTx86", "Inst.NT.dll"},
        {OSInfo(OSInfo::kWin2000), ".NT", "Inst.NTx86.dll"},
        // Windows 9x reads no decorations.
        {OSInfo(OSInfo::kWin98), "", "Inst.dll"},
    };
    for (const auto& c : cases) {
        std::string text = models + sections;
        if (*c.without != '\0') {
            // The closing bracket belongs to the search text: "[Inst.NT]" must not match the start
            // of "[Inst.NTamd64]" or "[Inst.NTx86]", which stand earlier in the text. The keys
            // stay in place, but under a section name that nothing refers to.
            const std::string header = std::string("[Inst") + c.without + "]";
            text.replace(text.find(header), header.size(), "[Unused]");
        }
        std::unique_ptr<InfFile> inf = UseInf(text);
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", inf.get(), c.target, 0);
        ASSERT_NE(component, nullptr) << c.driverFile;
        EXPECT_EQ(component->GetRecord()->driverPath, c.driverFile) << c.without;
    }
}

TEST_F(DriverFactoryTest, TheOemUrlOfTheManufacturer) {
    const std::string models =
        "[Manufacturer]\r\n\"Vantrel Inc\"=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
        "[Inst]\r\nDataSection=Data\r\n"
        "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n"
        "[Strings]\r\nMFG=\" vantrel inc \"\r\n";
    // Keys are compared with the manufacturer after resolving strings, trimming blanks and
    // ignoring case, so %MFG% with the value " vantrel inc " matches Vantrel Inc. The first match
    // wins, as the second case shows, and the mere beginning Vantrel does not match. Without a
    // match the URL is empty and the driver is still made.
    const struct {
        const char* urls;
        const char* url;
    } cases[] = {
        {"[OEM URLS]\r\nOther=http://other\r\n%MFG%=\"http://vantrel\"   ; site\r\n",
         "http://vantrel"},
        {"[OEM URLS]\r\n\"Vantrel Inc\"=http://quoted\r\nVantrel Inc=http://second\r\n",
         "http://quoted"},
        {"[OEM URLS]\r\nVantrel=http://other\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<InfFile> inf = UseInf(models + c.urls);
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", inf.get(), OSInfo(), 0);
        ASSERT_NE(component, nullptr) << c.urls;
        EXPECT_EQ(component->GetRecord()->oemUrl, c.url) << c.urls;
    }
}

// The INF is checked before anything is read from it, so a failed load that is passed on as null
// ends in a log line and not in a crash.
TEST_F(DriverFactoryTest, ANullInfGivesNoComponent) {
    EXPECT_EQ(factory_.Make("Vantrel M1", nullptr, OSInfo(), 0), nullptr);
    EXPECT_TRUE(Logged("DriverFactory::Make: Inf is invalid."));
}

TEST_F(DriverFactoryTest, DependentFilesOfVersionThreeAndTwoDrivers) {
    // One CopyFiles line carries six single-file entries. The file extra.dll stands there twice on
    // purpose, to show where duplicates are kept and where they are dropped.
    const std::string inf =
        "[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
        "[Inst]\r\nCopyFiles=@drv.dll,@ui.dll,@m1.ppd,@help.hlp,@extra.dll,@extra.dll\r\n"
        "DataSection=Data\r\n"
        "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\nHelpFile=help."
        "hlp\r\n"
        "[SourceDisksNames]\r\n1=Disk\r\n"
        "[SourceDisksFiles]\r\ndrv.dll=1\r\nui.dll=1\r\nm1.ppd=1\r\nhelp.hlp=1\r\nextra.dll=1\r\n";
    for (const char* file : {"drv.dll", "ui.dll", "m1.ppd", "help.hlp", "extra.dll"}) {
        ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\" + file, file));
    }
    std::unique_ptr<InfFile> model = UseInf(inf);
    // From version 3 on, the four files with fields of their own leave the dependent list, so six
    // entries shrink to the two extra.dll. A version 2 driver keeps all six. Neither list drops
    // the duplicate.
    const struct {
        OSInfo target;
        uint32_t version;
        const char* environment;
        std::vector<std::string> dependentFiles;
    } cases[] = {
        {OSInfo(), 3, "Windows x64", {"extra.dll", "extra.dll"}},
        {OSInfo(OSInfo::kWinNT4),
         2,
         "Windows NT x86",
         {"drv.dll", "ui.dll", "m1.ppd", "help.hlp", "extra.dll", "extra.dll"}},
    };
    for (const auto& c : cases) {
        // Both targets are made from the same loaded INF, so Make has to leave the INF usable for
        // another call.
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", model.get(), c.target, 0);
        ASSERT_NE(component, nullptr) << c.version;
        EXPECT_EQ(component->GetRecord()->version, c.version);
        EXPECT_EQ(component->GetRecord()->environment, c.environment);
        EXPECT_EQ(component->GetRecord()->dependentFiles, c.dependentFiles) << c.version;
        // A version 2 driver is added with a level 3 structure, although the factory fills the
        // larger level 6 record for it too.
        EXPECT_EQ(component->GetLevel(), c.version == 3 ? 6 : 3);
    }
    // A file named twice is staged twice but is one temporary file.
    EXPECT_EQ(factory_.GetFileList().size(), 6u);
    // The two Makes staged twelve entries to the same folder, which come down to five different
    // paths. The file list above holds six because it starts anew with each Make.
    EXPECT_EQ(DriverFactory::GetTempFiles().size(), 5u);
}

TEST_F(DriverFactoryTest, DriverVerSetsTheRecordsDateAndVersion) {
    const struct {
        const char* driverVer;
        uint16_t year, month, day;  // year 0: no date
        uint64_t version;
        bool dateFails;
    } cases[] = {
        {"1/2/2003", 2003, 1, 2, 0, false},
        // An empty date does not convert.
        {",1.2", 0, 0, 0, 0x0001000200000000ull, true},
        {"\"12/31/2010\", 4.5.6.7 ; quoted", 2010, 12, 31, 0x0004000500060007ull, false},
        {"", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        ClearLog();
        std::unique_ptr<InfFile> inf =
            UseInf(std::string("[Version]\r\nDriverVer=") + c.driverVer +
                   "\r\n[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
                   "[Inst]\r\nDataSection=Data\r\n"
                   "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n");
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", inf.get(), OSInfo(), 0);
        ASSERT_NE(component, nullptr) << c.driverVer;
        // Stays 0 for the cases without a year, which is what the record holds when no date was
        // set.
        uint64_t date = 0;
        if (c.year != 0) {
            platform::SystemTime time;
            time.year = c.year;
            time.month = c.month;
            time.day = c.day;
            ASSERT_TRUE(platform::SystemTimeToFileTime(time, &date));
        }
        EXPECT_EQ(component->GetRecord()->driverDate, date) << c.driverVer;
        EXPECT_EQ(component->GetRecord()->driverVersion, c.version) << c.driverVer;
        // Compared in both directions: the line has to be there in the one failing case and absent
        // in the others. The date text after the colon is empty because that case has no date
        // before its comma.
        EXPECT_EQ(Logged("\tDriver Date: "), c.dateFails) << c.driverVer;
    }
}

TEST_F(DriverFactoryTest, LaterStringsSectionsOverrideEarlierOnes) {
    const std::string models =
        "[Manufacturer]\r\n%MFG%=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
        "[Inst]\r\nDataSection=Data\r\n"
        "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nDataFile=m1.ppd\r\n";
    // For zh the id is 0804, so the low byte adds [Strings.0004] and the full id [Strings.0804].
    // The first two cases hold the same sections in opposite order and both give C: the reading
    // order decides, not the place in the INF. The key mfg also replaces MFG. An undefined %MFG%
    // stays as written.
    const struct {
        const char* language;  // empty: none loaded
        const char* sections;
        const char* manufacturer;
    } cases[] = {
        {"zh", "[Strings]\r\nMFG=A\r\n[Strings.0004]\r\nMFG=B\r\n[Strings.0804]\r\nmfg=C\r\n", "C"},
        {"zh", "[Strings.0804]\r\nMFG=C\r\n[Strings.0004]\r\nMFG=B\r\n[Strings]\r\nMFG=A\r\n", "C"},
        {"zh", "[Strings]\r\nMFG=A\r\n[Strings.0004]\r\nMFG=B\r\n", "B"},
        // English is language 0009: [Strings.0409] is not read.
        {"en", "[Strings]\r\nMFG=A\r\n[Strings.0409]\r\nMFG=D\r\n", "A"},
        {"", "[Strings]\r\nMFG=A\r\n[Strings.0009]\r\nMFG=B\r\n", "A"},
        {"", "", "%MFG%"},
        // A string that refers to itself stays as written inside its expansion.
        {"", "[Strings]\r\nMFG=\"Vantrel %MFG%\"\r\n", "Vantrel %MFG%"},
    };
    for (const auto& c : cases) {
        // The loaded language is shared state. Without the reset, the cases that load none would
        // still run with the language of the case before them.
        NlsFile::ResetForTests();
        if (*c.language != '\0') {
            UseLanguage(c.language);
        }
        std::unique_ptr<InfFile> inf = UseInf(models + c.sections);
        std::unique_ptr<DriverComponent> component =
            factory_.Make("Vantrel M1", inf.get(), OSInfo(), 0);
        ASSERT_NE(component, nullptr) << c.sections;
        EXPECT_EQ(component->GetRecord()->mfgName, c.manufacturer) << c.sections;
    }
}

TEST_F(DriverFactoryTest, GetLangIdTextIsTheLoadedLanguagesId) {
    // No language is loaded yet, which gives an empty text and not 0000.
    EXPECT_EQ(GetLangIdText(), "");
    UseLanguage("de");
    EXPECT_EQ(GetLangIdText(), "0007");
}

TEST_F(DriverFactoryTest, NeededSystemFilesThePackageLacksComeFromTheCabinets) {
    WritePackage();
    std::unique_ptr<InfFile> inf = UseInf(kDriverInf);
    // Prepares the factory for the direct calls below. The source search then runs with the driver
    // INF's strings and the 64-bit target.
    ASSERT_NE(factory_.Make("Vantrel M1100 PS", inf.get(), OSInfo(), 0), nullptr);
    // A needed section without CopyFiles is no error and adds nothing. Both keys have to be
    // present, otherwise the result is false. An include that leads out of the system INF folder
    // by its path is refused and gives no actions, yet the result stays true because both keys
    // were there.
    const struct {
        const char* install;
        bool result;
        size_t actions;
    } cases[] = {
        {"Include=NTPRINT.INF\r\nNeeds=PSCRIPT.OEM, NOFILES.OEM\r\n", true, 4},
        {"Include=ntprint.inf\r\nNeeds=NOFILES.OEM\r\n", true, 0},
        {"Include=NTPRINT.INF\r\n", false, 0},
        {"Needs=PSCRIPT.OEM\r\n", false, 0},
        {"Include=..\\..\\Pkg\\Drivers\\vnt.inf\r\nNeeds=M1100\r\n", true, 0},
    };
    for (const auto& c : cases) {
        ClearLog();
        std::unique_ptr<InfFile> install =
            UseInf(std::string("[I]\r\n") + c.install, "C:\\Pkg\\Drivers\\install.inf");
        ActionSet set;
        // The section belongs to the INF held by install, which therefore has to live until the
        // call is over.
        EXPECT_EQ(factory_.findIncludeInf(*install->GetSection("I"), set), c.result) << c.install;
        ASSERT_EQ(static_cast<size_t>(set.GetCount()), c.actions) << c.install;
        for (int i = 0; i < set.GetCount(); ++i) {
            EXPECT_EQ(Describe(set)[i], "Cab") << c.install;
        }
    }
    // The log is emptied at the start of each case, so after the loop it holds the lines of the
    // last one, the refused include.
    EXPECT_TRUE(
        Logged("DriverFactory::findIncludeInf: refused include ..\\..\\Pkg\\Drivers\\vnt.inf"));
    ClearLog();
    ActionSet set;
    // Runs the package INF's own install section again, so the fall-back line can be checked for a
    // file that the package lacks.
    factory_.findIncludeInf(*inf->GetSection("M1100"), set);
    EXPECT_TRUE(
        Logged("DriverFactory::makeFileAction: Couldnt find system driver file "
               "PSCRIPT.NTF source in package, getting from cab."));
}

TEST_F(DriverFactoryTest, TheDataSectionMayComeFromTheIncludedInf) {
    WritePackage();
    std::string text = kDriverInf;
    // The 24 characters are the length of "DataSection=PSCRIPT_DATA"; the INF comment behind them
    // stays. [PSCRIPT_NT] exists in the system INF alone, so a record can be made only if the
    // search goes on into the include INFs.
    text.replace(text.find("DataSection=PSCRIPT_DATA"), 24, "DataSection=PSCRIPT_NT");
    std::unique_ptr<InfFile> inf = UseInf(text);
    std::unique_ptr<DriverComponent> component =
        factory_.Make("Vantrel M1100 PS", inf.get(), OSInfo(), 0);
    ASSERT_NE(component, nullptr) << ::testing::PrintToString(LogLines());
    EXPECT_EQ(component->GetRecord()->driverPath, "PSCRIPT5.DLL");
    EXPECT_EQ(component->GetRecord()->configFile, "PS5UI.DLL");
    EXPECT_EQ(component->GetRecord()->dataFile, "M1100.PPD");
    // [PSCRIPT_NT] names no help file. PSCRIPT.HLP is still staged through the needed section, but
    // a staged file does not fill the field.
    EXPECT_EQ(component->GetRecord()->helpFile, "");
}

TEST_F(DriverFactoryTest, SourceSectionsOfTheTargetPlatform) {
    // Four disk numbers lead to four folders. The SourceDisksFiles section that is used gives the
    // number, and the folder in the resulting path reveals which section that was.
    const std::string disks =
        "[SourceDisksNames]\r\n1=Disk,,,\\plain\r\n2=Disk,,,\\x86\r\n3=Disk,,,\\vista\r\n"
        "4=Disk,,,\\x64\r\n[SourceDisksFiles]\r\nf.dll=1\r\n";
    for (const char* folder : {"plain", "x86", "vista", "x64"}) {
        // The file exists in all four folders, so the choice rests on the sections and not on
        // which copy happens to be there.
        ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\" + folder + "\\f.dll", folder));
    }
    const char kX86[] = "[SourceDisksFiles.x86]\r\nf.dll=2\r\n";
    const char kVista[] = "[SourceDisksFiles.NTx86.6.0]\r\nf.dll=3\r\n";
    const char kAmd64[] = "[SourceDisksFiles.amd64]\r\nf.dll=4\r\n";
    // For a 32-bit Vista target .x86 goes before .NTx86.6.0, as the first two cases show. Windows
    // XP passes over the 6.0 section and uses the plain one. The 64-bit target takes .amd64 and,
    // without it, the plain section, not one for x86.
    const struct {
        OSInfo target;
        std::string sections;
        const char* folder;
    } cases[] = {
        {OSInfo(OSInfo::kWinVista), std::string(kVista) + kX86 + kAmd64, "x86"},
        {OSInfo(OSInfo::kWinVista), std::string(kVista) + kAmd64, "vista"},
        {OSInfo(OSInfo::kWinXP), std::string(kVista) + kAmd64, "plain"},
        {OSInfo(), std::string(kVista) + kX86 + kAmd64, "x64"},
        {OSInfo(), std::string(kVista) + kX86, "plain"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<InfFile> inf = UseInf(disks + c.sections);
        // The INF has no [Manufacturer], so no driver can be made. The call is needed all the
        // same, because it sets the target whose sections getFileSource looks for.
        ASSERT_EQ(factory_.Make("x", inf.get(), c.target, 0), nullptr);
        // Goes in as the bare name and comes back as the full path, so each case has to start with
        // a new value.
        CStdStr file = "f.dll";
        ASSERT_TRUE(factory_.getFileSource(file, *inf)) << c.sections;
        EXPECT_EQ(file, std::string(kPackage) + "\\" + c.folder + "\\f.dll") << c.sections;
    }
}

TEST_F(DriverFactoryTest, OnVistaTheSystemPrinterInfComesFromTheDriverStore) {
    // Comes before the paths below are asked for, so that they are those of the Vista machine.
    UseWindows(machinetest::kVista);
    const std::string store = SystemPath(19).GetDir() + "\\DriverStore\\FileRepository";
    const std::string systemInf = SystemPath(20).GetDir() + "\\NTPRINT.INF";
    const std::string storeFolder = store + "\\ntprint.inf_amd64_neutral_0123";
    // Each case gets one step further: no store, a file in place of the folder, a folder without
    // the INF, and the INF itself. The first three fall back to the system INF folder and log
    // their own reason.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> logLines;
        std::string path;
    } cases[] = {
        {"no driver store folder",
         [] {},
         {"Couldn't locate any ntprint.inf** directory in the \\DriverStore\\FileRepository."},
         systemInf},
        {"a file where the folder should be",
         [&] { ASSERT_TRUE(WriteFile(store + "\\ntprint.inf_x", "x")); },
         {"Couldn't locate an ntprint.inf** directory in the DriverStore."},
         systemInf},
        {"a store folder without the INF",
         [&] { ASSERT_TRUE(MakeDirs(storeFolder)); },
         {"Can't locate system driver Include : NTPRINT.INF",
          "There is no NTPRINT.INF file inside the : " + storeFolder + "directory"},
         systemInf},
        {"the INF in the store",
         [&] { ASSERT_TRUE(WriteFile(storeFolder + "\\NtPrint.inf", Utf16(kNtPrintInf))); },
         {},
         storeFolder + "\\NTPRINT.INF"},
    };
    const std::string install = "[I]\r\nInclude=NTPRINT.INF\r\nNeeds=PSCRIPT.OEM\r\n";
    for (const auto& c : cases) {
        // Removes what the previous case put there. Otherwise the file or folder of one case would
        // decide the outcome of the next.
        std::filesystem::remove_all(HostPath(store));
        c.arrange();
        ClearLog();
        std::unique_ptr<InfFile> inf = UseInf(install);
        // A factory keeps its include INFs loaded, so a new one for each case makes the INF be
        // looked up and read again.
        DriverFactory factory;
        ASSERT_EQ(factory.Make("x", inf.get(), OSInfo(), 0), nullptr);
        ActionSet set;
        // True even in the fall-back cases, where this test has put no INF at the system path: the
        // result tells that Include and Needs were present, not that files were found.
        EXPECT_TRUE(factory.findIncludeInf(*inf->GetSection("I"), set));
        for (const std::string& line : c.logLines) {
            EXPECT_TRUE(Logged(line)) << c.name << ": " << line;
        }
        // The logged path ends with the name as the Include line writes it, NTPRINT.INF, although
        // the file in the store was written as NtPrint.inf. The lookup ignores case.
        EXPECT_TRUE(Logged("OS::VISTA, Using NTPRINT.INF @ : " + c.path))
            << c.name << ::testing::PrintToString(LogLines());
        // Only the INF in the store gives the needed files.
        EXPECT_EQ(set.GetCount(), c.path == systemInf ? 0 : 4) << c.name;
    }
}

TEST_F(DriverFactoryTest, RemoveTempFilesDeletesTheStagedFilesOfEveryFactory) {
    WritePackage();
    std::unique_ptr<InfFile> inf = UseInf(kDriverInf);
    ASSERT_NE(factory_.Make("Vantrel M1100 PS", inf.get(), OSInfo(), 0), nullptr);
    const size_t count = DriverFactory::GetTempFiles().size();
    ASSERT_EQ(count, 9u);
    for (const PathObject& path : DriverFactory::GetTempFiles()) {
        // Make has recorded the paths but copied nothing, so the files are put there by hand to
        // give RemoveTempFiles something to delete.
        ASSERT_TRUE(WriteFile(path.GetFullPath(), "staged"));
    }
    // Lies in the same folder but is not on the list. It shows that the removal goes by recorded
    // path and does not empty the driver folder.
    ASSERT_TRUE(WriteFile(InDriverDir("other.dll"), "kept"));
    DriverFactory::RemoveTempFiles();
    for (const PathObject& path : DriverFactory::GetTempFiles()) {
        EXPECT_FALSE(FileOp::FileExists(path)) << path.GetFullPath();
    }
    EXPECT_TRUE(FileOp::FileExists(PathObject(InDriverDir("other.dll"))));
    // The list keeps its paths; a second call tries them again.
    EXPECT_EQ(DriverFactory::GetTempFiles().size(), count);
    // The files are gone by now, so this call checks that missing files do no harm.
    DriverFactory::RemoveTempFiles();
}

TEST_F(DriverFactoryTest, OnWindows9xStagedFilesAreNotTemporary) {
    // The fixture's factory was built before this switch. The target still comes out right because
    // Make gets an OSInfo built afterwards.
    UseWindows(machinetest::kWin98);
    ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\m1.ppd", "ppd"));
    std::unique_ptr<InfFile> inf = UseInf(
        "[Manufacturer]\r\nV=Models\r\n[Models]\r\n\"Vantrel M1\"=Inst\r\n"
        "[Inst]\r\nCopyFiles=@m1.ppd\r\nDataSection=Data\r\n"
        "[Data]\r\nDriverFile=drv.drv\r\nDataFile=m1.ppd\r\n"
        "[SourceDisksNames]\r\n1=Disk\r\n[SourceDisksFiles]\r\nm1.ppd=1\r\n");
    std::unique_ptr<DriverComponent> component =
        factory_.Make("Vantrel M1", inf.get(), OSInfo(), 0);
    ASSERT_NE(component, nullptr);
    // A Windows 9x driver: its configuration file is its data file.
    EXPECT_EQ(component->GetRecord()->environment, "Windows 4.0");
    EXPECT_EQ(component->GetRecord()->configFile, "m1.ppd");
    EXPECT_EQ(component->GetLevel(), 3);
    // The destination is the system folder and not a printer driver folder.
    EXPECT_THAT(factory_.GetFileList(), ElementsAre(SystemPath(19).GetDir() + "\\m1.ppd"));
    // The spooler makes no version copies of these files, so the staged ones are those the driver
    // runs from. Deleting them after the install would break the driver.
    EXPECT_TRUE(DriverFactory::GetTempFiles().empty());
}

TEST_F(DriverFactoryTest, MakeExistingAndMakeEmpty) {
    std::unique_ptr<DriverComponent> existing = factory_.MakeExisting("Vantrel M1", -1);
    ASSERT_NE(existing->GetRecord(), nullptr);
    EXPECT_EQ(existing->GetRecord()->name, "Vantrel M1");
    // The version field is unsigned, so -1, which stands for any version, is stored as 0xFFFFFFFF.
    // Code that compares versions has to expect this value.
    EXPECT_EQ(existing->GetRecord()->version, 0xFFFFFFFFu);
    EXPECT_EQ(existing->GetRecord()->environment, "");
    EXPECT_EQ(existing->GetLevel(), 6);
    std::unique_ptr<DriverComponent> empty = factory_.MakeEmpty("Vantrel M1");
    EXPECT_EQ(empty->GetName(), "Vantrel M1");
    // A component for an installed driver has a name but no record, so callers have to check
    // GetRecord for null before using it.
    EXPECT_EQ(empty->GetRecord(), nullptr);
}

// The whole road: the component made from a packaged INF adds its driver, and the staged copies
// are temporary.
class DriverFactoryInstallTest : public componenttest::ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // Runs after the base SetUp, which prepares the machine. The texts are those an install
        // may show, with %s taking a name.
        UseLanguage("en", "[Global]\nINSTALLING=Installing %s\nERROR_TITLE=Setup error\n");
        SpoolerControl::ResetForTests();
    }
    void TearDown() override {
        // The spooler control state is shared by the process. It is reset on both sides of a test,
        // and here before the base class takes down its part.
        SpoolerControl::ResetForTests();
        ComponentTest::TearDown();
    }
};

TEST_F(DriverFactoryInstallTest, TheMadeDriverInstallsAndItsStagedCopiesAreRemoved) {
    for (const char* file : {"drv.dll", "ui.dll", "m1.ppd", "help.hlp"}) {
        // All files go to x64, the PPD too, because this INF lists every one of them in its .amd64
        // source section.
        ASSERT_TRUE(WriteFile(std::string(kPackage) + "\\x64\\" + file, file));
    }
    const std::string inf =
        "[Manufacturer]\r\n%V%=Models,NTamd64\r\n[Models.NTamd64]\r\n\"Vantrel M1\"=Inst\r\n"
        "[Inst]\r\nCopyFiles=@m1.ppd,FILES\r\nDataSection=Data\r\n"
        "[FILES]\r\ndrv.dll\r\nui.dll\r\nhelp.hlp\r\n"
        "[Data]\r\nDriverFile=drv.dll\r\nConfigFile=ui.dll\r\nHelpFile=help.hlp\r\n"
        "[SourceDisksNames.amd64]\r\n1=%DISK%,,,\\x64\r\n"
        "[SourceDisksFiles.amd64]\r\ndrv.dll=1\r\nui.dll=1\r\nm1.ppd=1\r\nhelp.hlp=1\r\n"
        "[Strings]\r\nV=Vantrel\r\nDISK=\"Vantrel Disk\"\r\n";
    ASSERT_TRUE(WriteFile(kInfPath, inf));
    InfFile model(kInfPath);
    DriverFactory factory;
    std::unique_ptr<DriverComponent> driver = factory.Make("Vantrel M1", &model, OSInfo(), -1);
    ASSERT_NE(driver, nullptr) << ::testing::PrintToString(LogLines());
    // Set before Install, which copies files and so needs its transfer sink.
    driver->SetTransfer(&sink_);
    ASSERT_TRUE(driver->Install()) << ::testing::PrintToString(LogLines());

    uint32_t needed = 0;
    uint32_t returned = 0;
    std::vector<platform::DriverInfo6> drivers;
    // The buffer size of 1 << 20, one mebibyte, leaves ample room for a single driver, so one call
    // is enough and needed is not used for a second one.
    platform::EnumPrinterDrivers("", "", 6, &drivers, 1 << 20, &needed, &returned);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].name, "Vantrel M1");
    EXPECT_EQ(drivers[0].environment, "Windows x64");
    EXPECT_EQ(drivers[0].mfgName, "Vantrel");
    const std::string staged = SystemPath(11).GetDir();
    // Adding the driver copied the staged file into the version folder 3. The content shows that
    // it is the package's file.
    EXPECT_EQ(ReadFile(staged + "\\3\\drv.dll"), "drv.dll");

    // Must follow Install: the staged files are the source from which the spooler fills its
    // version folder. Deleted earlier, they would be missing when the driver is added.
    DriverFactory::RemoveTempFiles();
    for (const char* file : {"drv.dll", "ui.dll", "m1.ppd", "help.hlp"}) {
        EXPECT_FALSE(FileOp::FileExists(PathObject(staged + "\\" + file))) << file;
        // The copies in the version folder are not on the temporary list, so the installed driver
        // keeps its files.
        EXPECT_TRUE(FileOp::FileExists(PathObject(staged + "\\3\\" + file))) << file;
    }
}

}  // namespace
