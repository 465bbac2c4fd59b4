/*
 * Runs the printer, processor and driver removals against a simulated machine and checks what is
 * left in its spooler, folders, registry and uninstall log. A typical test seeds drivers and
 * printers, writes their files, calls CreateDriverMap, removes something and then compares files,
 * log lines and spooler calls. The seeding has to come before CreateDriverMap, because the maps
 * are a snapshot and do not notice later changes. The machine is 64-bit XP unless a test switches
 * it with UseWindows, and the processor tests build on the driver tests' fixture.
 */
#include "printing/PrintKiller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/DependentFileMap.h"
#include "actions/Killer.h"
#include "actions/testsupport/PrintActionTestSupport.h"
#include "actions/testsupport/ZipTestSupport.h"
#include "core/RebootFlag.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "core/testsupport/ServiceTestSupport.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Spooler.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The driver's name is appended to get the key that RemoveDriver deletes by hand on 9x.
constexpr char kDrivers4[] =
    "System\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Drivers\\";

// The helpers seed the spooler and the log or read them back. An ASSERT that fails inside a helper
// ends that helper but not the test that called it, so later failures may be a consequence of the
// first.
class PrintKillerTest : public printactiontest::PrintActionTest {
  protected:
    // The folder of version 3 drivers on this machine (XP x64).
    static std::string DriverDir() { return SystemPath(12).GetDir(); }
    // Gives the full path that AddDependentFiles works out for a bare file name, so tests can
    // compare disk and map by the same string.
    static std::string DriverFile(const std::string& name) { return DriverDir() + "\\" + name; }

    // A driver of the machine's environment (or another) whose files are named without folders,
    // as an installer hands them to the spooler; every file is written.
    static void AddDriver(const std::string& name, const std::string& driverFile,
                          const std::vector<std::string>& dependent = {},
                          const std::string& environment = "") {
        platform::DriverInfo6 info;
        info.name = name;
        info.environment = environment;
        info.driverPath = driverFile;
        info.dependentFiles = dependent;
        ASSERT_EQ(platform::SeedPrinterDriver(info), 0u);
        for (const std::string& file : dependent) {
            // A dependent file given with a folder, such as C:\Vendor\vres.dll, is listed for the
            // driver but not written. A test that needs it on disk has to write it.
            if (file.find('\\') == std::string::npos) {
                ASSERT_TRUE(WriteFile(DriverFile(file), file));
            }
        }
        // The text written is the file's own name. A test that needs real contents, such as an
        // archive, has to overwrite the file after this call.
        ASSERT_TRUE(WriteFile(DriverFile(driverFile), driverFile));
    }

    // The default processor is a system one, so a printer added without naming another never shows
    // up in the processor map.
    static void AddLocalPrinter(const std::string& name, const std::string& driver,
                                const std::string& processor = "winprint",
                                const std::string& port = "LPT1:") {
        platform::PrinterInfo2 info;
        info.printerName = name;
        info.portName = port;
        info.driverName = driver;
        info.printProcessor = processor;
        info.datatype = "RAW";
        info.attributes = platform::kPrinterAttributeLocal;
        ASSERT_EQ(platform::SeedPrinter(info), 0u);
    }

    // An item of the printer's or driver's own component, logged without an installer.
    static void LogOwnItem(const std::string& component, int kind, const std::string& item) {
        UninstallLog& log = GetUninstallLog();
        // Set aside and restored just as PrintKiller does it, so the item lands under the same
        // component that RemoveLoggedItems later looks for, and the test's own installer stays in
        // force.
        const CStdStr installer = log.GetInstaller();
        log.SetInstaller("");
        log.AddComponent(component, "Install", false);
        log.AddItem(kind, component, item);
        log.SetInstaller(installer);
    }
    static std::vector<std::string> OwnItems(const std::string& component, int kind) {
        UninstallLog& log = GetUninstallLog();
        const CStdStr installer = log.GetInstaller();
        // The items have to be read with an empty installer as well, since that is how they were
        // logged.
        log.SetInstaller("");
        CStdStringList list(1);
        log.GetItems(kind, component, list);
        log.SetInstaller(installer);
        return std::vector<std::string>(list.begin(), list.end());
    }

    static bool Exists(const std::string& path) {
        // Folders have attributes too, so this is also true for a folder; the archive test uses it
        // that way.
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }
    static std::vector<std::string> DriverNames() {
        std::vector<std::string> names;
        // The names come in map order, which ignores case, so tests can compare them with
        // ElementsAre.
        for (const auto& [name, usage] : PrintKiller::GetDriverMap()) {
            names.push_back(name);
        }
        return names;
    }
    static std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> calls;
        for (const std::string& call : platform::SpoolerCalls()) {
            // A plain prefix match: "DeletePrinter" would also pick up the "DeletePrinterDriver"
            // calls. Refused deletions are not among the calls, as the test of a driver that stays
            // in use expects.
            if (call.starts_with(prefix)) {
                calls.push_back(call);
            }
        }
        return calls;
    }
    static std::string PortOf(const std::string& printer) {
        for (const platform::PrinterInfo2& info : LocalPrinters()) {
            if (info.printerName == printer) {
                return info.portName;
            }
        }
        // No port has this name, so one comparison tells a deleted printer from one on the wrong
        // port.
        return "(gone)";
    }
};

TEST_F(PrintKillerTest, TheMapsDescribeDriversPrintersFilesAndProcessors) {
    // Both drivers list the shared file, in different case, while vres.dll has a folder of its
    // own. That gives one shared file, one private file and one outside the driver folder.
    AddDriver("Vendor Laser", "vlaser.dll", {"vshared.dll", "C:\\Vendor\\vres.dll"});
    AddDriver("Vendor Ink", "vink.dll", {"VSHARED.DLL"});
    ASSERT_EQ(platform::SeedPrintProcessor("", "VendorProc", "vproc.dll"), 0u);
    AddLocalPrinter("Office", "Vendor Laser", "VendorProc");
    // Driver and processor are spelled differently from the Office printer on purpose: both
    // printers must still end up in the same two records.
    AddLocalPrinter("Hall", "vendor laser", "VENDORPROC");
    AddLocalPrinter("Desk", "Vendor Ink", "WinPrint");
    ASSERT_EQ(platform::SeedPrinterConnection("FARAWAY", "Shared", "Vendor Ink"), 0u);

    PrintKiller::CreateDriverMap();
    const auto drivers = PrintKiller::GetDriverMap();
    ASSERT_EQ(drivers.size(), 2u);
    // One record per driver, whatever the case its printers name it in.
    EXPECT_EQ(drivers[0].first, "Vendor Ink");
    // The connection counts as a user of the driver just like the local printer, under its full
    // name with the server in front.
    EXPECT_THAT(drivers[0].second.printers, ElementsAre("Desk", "\\\\FARAWAY\\Shared"));
    EXPECT_EQ(drivers[1].first, "Vendor Laser");
    EXPECT_THAT(drivers[1].second.printers, UnorderedElementsAre("Office", "Hall"));
    EXPECT_FALSE(drivers[1].second.markedForUninstall);

    // A system processor is never listed; the others with their printers, sorted.
    const auto processors = PrintKiller::GetProcessorMap();
    ASSERT_EQ(processors.size(), 1u);
    // Compared ignoring case, because the key takes the spelling of whichever printer was
    // enumerated first, "VendorProc" or "VENDORPROC".
    EXPECT_EQ(CompareIgnoreCase(processors[0].first.c_str(), "VendorProc"), 0);
    // Office was added before Hall, so this order shows that the list was sorted.
    EXPECT_THAT(processors[0].second, ElementsAre("Hall", "Office"));
    EXPECT_TRUE(Logged(" -- associating VENDORPROC with printer Hall"));

    // Files named without a folder lie in the driver folder of their version.
    EXPECT_FALSE(PrintKiller::canRemoveDepFile(DriverFile("vlaser.dll"), ""));
    // The named driver's own listing does not count, and both the path and the driver are matched
    // ignoring case.
    EXPECT_TRUE(PrintKiller::canRemoveDepFile(DriverFile("VLASER.DLL"), "vendor laser"));
    // Vendor Ink lists this file as well, so naming Vendor Laser is not enough to free it.
    EXPECT_FALSE(PrintKiller::canRemoveDepFile(DriverFile("vshared.dll"), "Vendor Laser"));
    EXPECT_TRUE(PrintKiller::canRemoveDepFile("C:\\Vendor\\vres.dll", "Vendor Laser"));
    // A record without a help, data or configuration file adds nothing for them.
    EXPECT_TRUE(PrintKiller::canRemoveDepFile(DriverDir(), ""));
    // The folder is tried with and without its trailing backslash, since an empty name placed in
    // the folder could have been recorded in either form.
    EXPECT_TRUE(PrintKiller::canRemoveDepFile(DriverDir() + "\\", ""));
}

TEST_F(PrintKillerTest, DriverRecordsAreKeptByNameIgnoringCase) {
    // Asking for a driver the map does not hold leaves an empty record behind.
    EXPECT_FALSE(PrintKiller::IsDriverInUse("Vendor Laser"));
    // The question itself created this record; nothing has been seeded in the spooler yet.
    EXPECT_THAT(DriverNames(), ElementsAre("Vendor Laser"));
    EXPECT_FALSE(PrintKiller::IsAnyDriverMarkedForUninstall());

    AddDriver("Vendor Laser", "vlaser.dll");
    AddLocalPrinter("Office", "Vendor Laser");
    AddLocalPrinter("Hall", "Vendor Laser");
    PrintKiller::CreateDriverMap();
    // The mark is set under another spelling. If the key took case into account, this would add a
    // second record and the list of names below would have two entries.
    PrintKiller::MarkDriverForUninstall("VENDOR LASER");
    EXPECT_TRUE(PrintKiller::IsAnyDriverMarkedForUninstall());
    EXPECT_THAT(DriverNames(), ElementsAre("Vendor Laser"));
    PrintKiller::DetachPrinter("vendor laser", "OFFICE");
    // Hall is still on the list. Only the second detach empties it, and the driver stops being in
    // use while its record remains.
    EXPECT_TRUE(PrintKiller::IsDriverInUse("Vendor Laser"));
    PrintKiller::DetachPrinter("Vendor Laser", "hall");
    EXPECT_FALSE(PrintKiller::IsDriverInUse("Vendor Laser"));
    // A new map forgets the marks.
    PrintKiller::CreateDriverMap();
    // The driver is still installed and back in the map, so it is the mark that went and not the
    // record.
    EXPECT_FALSE(PrintKiller::IsAnyDriverMarkedForUninstall());
}

// The folder of files named without one, by system and driver version.
TEST_F(PrintKillerTest, DriverFilesWithoutAFolderLieInTheFolderOfTheirSystemAndVersion) {
    // One system and driver version, with the folder where a bare file name has to end up.
    struct Case {
        machinetest::Windows windows;
        uint32_t version;
        const char* folder;
    };
    // The rows cover each branch of the folder choice for supported systems. Version 1 on NT 4
    // stands for a version without a folder of its own and falls back to system32, and 9x gives
    // the same folder for versions 0 and 3.
    const Case cases[] = {
        {machinetest::kWin98, 0, "C:\\WINDOWS\\SYSTEM"},
        {machinetest::kWin98, 3, "C:\\WINDOWS\\SYSTEM"},
        {machinetest::kNT4, 0, "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0"},
        {machinetest::kNT4, 2, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2"},
        {machinetest::kNT4, 3, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"},
        {machinetest::kNT4, 1, "C:\\WINDOWS\\system32"},
        {machinetest::kXP, 0, "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0"},
        {machinetest::kXP, 2, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2"},
        {machinetest::kXP, 3, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3"},
        {machinetest::kXPx64, 3, "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"},
        {machinetest::kVista, 2, "C:\\Windows\\system32\\spool\\drivers\\x64\\2"},
    };
    for (const Case& c : cases) {
        UseWindows(c.windows);
        // Without this, entries of an earlier row would satisfy a later one: the two Windows 98
        // rows share a folder, and the help file has the same path in all rows.
        PrintKiller::ResetForTests();
        platform::DriverInfo6 record;
        record.name = "Vendor Laser";
        record.version = c.version;
        record.driverPath = "vlaser.drv";
        // Given with a folder, so it must stay where it is in every row, while the other two names
        // follow the system and version.
        record.helpFile = "C:\\Help\\vlaser.hlp";
        record.dependentFiles = {"vres.dll"};
        PrintKiller::AddDependentFiles(record);
        const std::string folder = c.folder;
        const std::string label = folder + " v" + std::to_string(c.version);
        // A file may not be removed while a driver lists it, so "false" here shows that the file
        // was recorded under exactly this path.
        EXPECT_FALSE(PrintKiller::canRemoveDepFile(folder + "\\vlaser.drv", "")) << label;
        // Naming a driver that does not list the file makes no difference, and neither does the
        // case of the path.
        EXPECT_FALSE(PrintKiller::canRemoveDepFile(folder + "\\VRES.DLL", "Other")) << label;
        EXPECT_FALSE(PrintKiller::canRemoveDepFile("C:\\Help\\vlaser.hlp", "")) << label;
    }
}

TEST_F(PrintKillerTest, AFileOfTwoDriversGoesWithTheSecond) {
    AddDriver("Vendor Laser", "vlaser.dll", {"vshared.dll"});
    AddDriver("Vendor Ink", "vink.dll", {"vshared.dll"});
    PrintKiller::CreateDriverMap();

    // After this the shared file is listed by Vendor Ink alone. DropDriver does not hand it back,
    // so it stays on disk while vlaser.dll goes.
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vlaser.dll")));
    EXPECT_TRUE(Exists(DriverFile("vshared.dll")));
    EXPECT_THAT(DriverNames(), ElementsAre("Vendor Ink"));

    // Now nobody else lists the shared file. The driver is named in lower case here, so files and
    // record must also be found that way.
    EXPECT_EQ(PrintKiller::RemoveDriver("vendor ink"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vink.dll")));
    EXPECT_FALSE(Exists(DriverFile("vshared.dll")));
    EXPECT_THAT(DriverNames(), IsEmpty());
}

// Only the files the spooler lists go: files of the same names in the folder above the driver's
// folder and in the system folder belong to someone else.
TEST_F(PrintKillerTest, ASameNamedFileAboveTheDriverFolderOrInTheSystemFolderIsNeverTouched) {
    AddDriver("Vendor Laser", "vlaser.dll", {"vres.dll"});
    // The two decoys carry the names of one dependent file and of the driver file, so a search by
    // name instead of by full path would hit them.
    const std::string above = SystemPath(11).GetDir() + "\\vres.dll";
    const std::string system = SystemPath(19).GetDir() + "\\vlaser.dll";
    ASSERT_TRUE(WriteFile(above, "other"));
    ASSERT_TRUE(WriteFile(system, "other"));
    PrintKiller::CreateDriverMap();
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vlaser.dll")));
    EXPECT_FALSE(Exists(DriverFile("vres.dll")));
    // Comparing the contents shows that the file was neither deleted nor written anew.
    EXPECT_EQ(ReadFile(above), "other");
    EXPECT_EQ(ReadFile(system), "other");
}

TEST_F(PrintKillerTest, AFileALoggedComponentHoldsStaysButLeavesTheMap) {
    AddDriver("Vendor Laser", "vlaser.dll", {"vres.dll"});
    GetUninstallLog().AddComponent("Tools", "Install", false);
    // Logged in upper case while the driver lists vres.dll in lower case, so the count of holders
    // has to ignore case as well.
    GetUninstallLog().AddItem(kItemFile, "Tools", DriverFile("VRES.DLL"));
    PrintKiller::CreateDriverMap();
    // While the driver lists the file, removing the component that logged it keeps it.
    GetUninstallLog().AddComponent("Other", "Install", false);
    GetUninstallLog().AddItem(kItemFile, "Other", DriverFile("vlaser.dll"));
    // The removal of logged items consults the same file map, so the driver's listing protects
    // vlaser.dll here although the log would let it go.
    Killer(&GetUninstallLog(), "Other", nullptr).RemoveLoggedItems();
    EXPECT_TRUE(Exists(DriverFile("vlaser.dll")));

    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vlaser.dll")));
    EXPECT_TRUE(Exists(DriverFile("vres.dll")));
    // The message shows the path in lower case because that is how it comes out of the file map.
    EXPECT_TRUE(Logged("PrintKiller::removeDepFiles: not yet removing shared file " +
                       std::string(CStdStr(DriverFile("vres.dll")).MakeLower())));
    // The file is still on disk but no driver lists it any more, so a later removal of the Tools
    // component is free to delete it.
    EXPECT_TRUE(PrintKiller::canRemoveDepFile(DriverFile("vres.dll"), ""));
}

TEST_F(PrintKillerTest, AZipArchiveTakesTheFilesItHoldsAlong) {
    AddDriver("Vendor Laser", "vlaser.dll", {"vpack.zip"});
    AddDriver("Vendor Ink", "vink.dll", {"vkept.dat"});
    // Has to follow AddDriver, which wrote a plain text file under this name. The entries stand
    // for four cases: free to go, held by the log, listed by another driver, and a folder.
    ASSERT_TRUE(ziptest::WriteZip(
        HostPath(DriverFile("vpack.zip")),
        {{"vone.dat", "1"}, {"VTWO.DAT", "2"}, {"vkept.dat", "3"}, {"sub/", ""}}));
    // The archive's files are laid out beside it as if unpacked. The last one is not in the
    // archive and shows that the folder is not simply emptied.
    for (const char* file : {"vone.dat", "vtwo.dat", "vkept.dat", "other.dat"}) {
        ASSERT_TRUE(WriteFile(DriverFile(file), file));
    }
    ASSERT_TRUE(MakeDirs(DriverFile("sub")));
    GetUninstallLog().AddComponent("Tools", "Install", false);
    // Logged in lower case while the archive spells the entry VTWO.DAT; it must still count as the
    // same file.
    GetUninstallLog().AddItem(kItemFile, "Tools", DriverFile("vtwo.dat"));
    PrintKiller::CreateDriverMap();

    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vpack.zip")));
    EXPECT_FALSE(Exists(DriverFile("vone.dat")));
    // Each file of the archive passes the same tests: logged by a component, listed by another
    // driver, or a folder: it stays.
    EXPECT_TRUE(Exists(DriverFile("vtwo.dat")));
    EXPECT_TRUE(Exists(DriverFile("vkept.dat")));
    EXPECT_TRUE(Exists(DriverFile("sub")));
    EXPECT_TRUE(Exists(DriverFile("other.dat")));
}

// An archive is a package's file: an entry name that leads out of the archive's folder names no
// companion of it.
TEST_F(PrintKillerTest, AZipEntryLeadingOutOfTheArchivesFolderIsNeverDeleted) {
    AddDriver("Vendor Laser", "vlaser.dll", {"vpack.zip"});
    // The two entries climb one and two folders, once with a slash and once with backslashes, so
    // both ways of writing the separator are tried.
    ASSERT_TRUE(ziptest::WriteZip(HostPath(DriverFile("vpack.zip")),
                                  {{"../vlaser.ini", "1"}, {"..\\..\\vlaser.ini", "2"}}));
    const std::string above = SystemPath(11).GetDir() + "\\vlaser.ini";
    const std::string twoAbove = SystemPath(16).GetDir() + "\\vlaser.ini";
    // These files exist so that a deletion outside the archive's folder would be noticed; without
    // them a wrong path would simply find nothing.
    ASSERT_TRUE(WriteFile(above, "keep"));
    ASSERT_TRUE(WriteFile(twoAbove, "keep"));
    PrintKiller::CreateDriverMap();
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    // Refusing the entries does not spare the archive, which the driver lists itself.
    EXPECT_FALSE(Exists(DriverFile("vpack.zip")));
    EXPECT_EQ(ReadFile(above), "keep");
    EXPECT_EQ(ReadFile(twoAbove), "keep");
}

TEST_F(PrintKillerTest, APpdFileTakesItsCompiledFormAlong) {
    AddDriver("Vendor PS", "pscript5.dll", {"VENDOR.PPD"});
    ASSERT_TRUE(WriteFile(DriverFile("vendor.bpd"), "compiled"));
    // A near miss: it shares the base name with the PPD file, but only the .bpd form is derived
    // from it.
    ASSERT_TRUE(WriteFile(DriverFile("vendor.bud"), "other"));
    PrintKiller::CreateDriverMap();
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor PS"), 0u);
    EXPECT_FALSE(Exists(DriverFile("vendor.ppd")));
    // The driver names the file VENDOR.PPD. The path is lowered and its ending replaced, which
    // leads to vendor.bpd.
    EXPECT_FALSE(Exists(DriverFile("vendor.bpd")));
    EXPECT_TRUE(Exists(DriverFile("vendor.bud")));
}

// On a 64-bit system the driver goes from "Windows x64", then from "Windows 4.0"; its
// Plug-and-Play entries and its logged items go after it.
TEST_F(PrintKillerTest, A64BitDriverGoesFromBothEnvironmentsThenItsLogItems) {
    AddDriver("Vendor Laser", "vlaser.dll");
    // The same name in a second environment. Both share one record in the driver map, and one
    // RemoveDriver call has to clear both.
    AddDriver("Vendor Laser", "vlaser.drv", {}, "Windows 4.0");
    ASSERT_TRUE(WriteFile("C:\\Vendor\\tool.exe", "x"));
    LogOwnItem("Driver Vendor Laser", kItemFile, "C:\\Vendor\\tool.exe");
    // Set after the item was logged without an installer, so the last check can tell whether
    // RemoveDriver put the caller's installer back.
    GetUninstallLog().SetInstaller("Prod");
    PrintKiller::CreateDriverMap();

    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_THAT(Calls("DeletePrinterDriver"),
                ElementsAre("DeletePrinterDriver Windows x64 Vendor Laser",
                            "DeletePrinterDriver Windows 4.0 Vendor Laser"));
    // Deleting once more is the test for absence: the spooler must answer that it does not know
    // the driver.
    EXPECT_FALSE(platform::DeletePrinterDriver("", "Windows 4.0", "Vendor Laser"));
    EXPECT_EQ(platform::GetLastError(), platform::kErrorUnknownPrinterDriver);
    // The driver does not list this file, so it can only have gone through the driver's log
    // component.
    EXPECT_FALSE(Exists("C:\\Vendor\\tool.exe"));
    EXPECT_THAT(OwnItems("Driver Vendor Laser", kItemFile), IsEmpty());
    EXPECT_EQ(GetUninstallLog().GetInstaller(), "Prod");
}

TEST_F(PrintKillerTest, ADriverInUseIsRetriedOnceAfterTheSpoolerWasRecycled) {
    AddDriver("Vendor Laser", "vlaser.dll");
    PrintKiller::CreateDriverMap();
    // One fault only: the first deletion is refused with error 3001 and the second, after the
    // restart, goes through.
    platform::InjectSpoolerFault("DeletePrinterDriver", "Vendor Laser",
                                 platform::kErrorPrinterDriverInUse, 1);
    const uint64_t before = platform::Clock::TickCount();
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    // The pause is measured on the platform clock that RecycleSpooler sleeps on, and 5000 is its
    // waiting time in milliseconds.
    EXPECT_GE(platform::Clock::TickCount() - before, 5000u);
    EXPECT_TRUE(
        Logged("PrintKiller::RemoveDriver:DeletePrinterDriver() failed with error 3001. "
               "Recycling spooler and trying again."));
    EXPECT_THAT(LogLines(), Contains("SpoolerControl::StopPrinting: Printing has been stopped."));
    // A recycle has to leave the service running, not just stop it.
    EXPECT_EQ(servicetest::ServiceState("Spooler"), platform::kServiceRunning);
    EXPECT_FALSE(Exists(DriverFile("vlaser.dll")));
}

TEST_F(PrintKillerTest, ADriverStillInUseAfterTheRetryKeepsEverything) {
    AddDriver("Vendor Laser", "vlaser.dll");
    // A real printer keeps the driver in use, so unlike an injected fault this outlasts the
    // restart and the retry is refused as well.
    AddLocalPrinter("Office", "Vendor Laser");
    ASSERT_TRUE(WriteFile("C:\\Vendor\\tool.exe", "x"));
    LogOwnItem("Driver Vendor Laser", kItemFile, "C:\\Vendor\\tool.exe");
    PrintKiller::CreateDriverMap();

    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), platform::kErrorPrinterDriverInUse);
    EXPECT_EQ(Calls("DeletePrinterDriver").size(), 0u);
    EXPECT_TRUE(
        Logged("PrintKiller::RemoveDriver: DeletePrinterDriver failed. (Driver: Vendor "
               "Laser  Error: 3001)"));
    EXPECT_TRUE(Exists(DriverFile("vlaser.dll")));
    EXPECT_TRUE(Exists("C:\\Vendor\\tool.exe"));
    // RemoveDriver puts the driver's files on record before it tries the deletion, yet they do not
    // show up among these items; the component still lists just what the test logged.
    EXPECT_THAT(OwnItems("Driver Vendor Laser", kItemFile), ElementsAre("C:\\Vendor\\tool.exe"));
    EXPECT_THAT(DriverNames(), ElementsAre("Vendor Laser"));
}

TEST_F(PrintKillerTest, OnWindows9xADriverTheSpoolerKeepsIsTakenOutByHand) {
    UseWindows(machinetest::kWin98);
    Registry registry;
    // The driver exists as a registry key only and the spooler does not know it, so its deletion
    // fails and the manual path is taken.
    ASSERT_TRUE(registry.CreateKey("HKLM", std::string(kDrivers4) + "Vendor Laser", true));
    ASSERT_TRUE(WriteFile("C:\\WINDOWS\\SYSTEM\\vlaser.drv", "x"));
    ASSERT_TRUE(WriteFile("C:\\WINDOWS\\SYSTEM\\usbmon.dll", "x"));
    platform::DriverInfo6 record;
    record.name = "Vendor Laser";
    record.version = 0;
    record.driverPath = "vlaser.drv";
    record.dependentFiles = {"usbmon.dll"};
    // Called directly instead of CreateDriverMap, since the spooler has no such driver to
    // enumerate.
    PrintKiller::AddDependentFiles(record);

    // Success although the spooler refused: on 9x the manual removal takes the place of the failed
    // call.
    EXPECT_EQ(PrintKiller::RemoveDriver("Vendor Laser"), 0u);
    EXPECT_TRUE(Logged("\t\tDeleting the driver manually from the registry."));
    EXPECT_FALSE(registry.KeyExists("HKLM", std::string(kDrivers4) + "Vendor Laser"));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_FALSE(Exists("C:\\WINDOWS\\SYSTEM\\vlaser.drv"));
    // Listed by the driver and present on disk, yet kept, while vlaser.drv from the same folder is
    // deleted.
    EXPECT_TRUE(Exists("C:\\WINDOWS\\SYSTEM\\usbmon.dll"));
    EXPECT_TRUE(
        Logged("PrintKiller::removeDepFiles: usbmon.dll in dependent file list. NOT "
               "uninstalling."));
}

TEST_F(PrintKillerTest, AConnectionIsDeletedWithoutBeingOpened) {
    ASSERT_EQ(platform::SeedPrinterConnection("FARAWAY", "Shared", "Vendor Ink"), 0u);
    // Makes opening a printer fail, so a result of 0 proves that the connection was deleted
    // without being opened. The same fault gives the second attempt its error.
    platform::InjectSpoolerFault("OpenPrinter", "", platform::kErrorAccessDenied);
    // No map was built: RemovePrinter asks the spooler itself whether the name is a connection.
    // The name differs in case from the seeded one.
    EXPECT_EQ(PrintKiller::RemovePrinter("\\\\faraway\\shared"), 0u);
    EXPECT_TRUE(Logged("PrintKiller::RemovePrinter: \\\\faraway\\shared is a connection object."));
    EXPECT_FALSE(PrintKiller::isConnection("\\\\FARAWAY\\Shared"));
    // A connection the spooler does not know is no connection: it is opened, and that fails.
    EXPECT_EQ(PrintKiller::RemovePrinter("\\\\FARAWAY\\Shared"), platform::kErrorAccessDenied);
    EXPECT_TRUE(
        Logged("PrintKiller::RemovePrinter: OpenPrinter failed. (Printer: "
               "\\\\FARAWAY\\Shared  Error: 5)"));
}

TEST_F(PrintKillerTest, ALocalPrinterIsMovedToFileThenDeletedThenItsLogItemsGo) {
    AddDriver("Vendor Laser", "vlaser.dll");
    AddLocalPrinter("Office", "Vendor Laser");
    ASSERT_TRUE(WriteFile("C:\\Vendor\\office.cfg", "x"));
    LogOwnItem("Printer Office", kItemFile, "C:\\Vendor\\office.cfg");
    EXPECT_EQ(PrintKiller::RemovePrinter("Office"), 0u);
    // The complete list of calls in order: the port has to be changed before the deletion, and
    // nothing else in the spooler is touched.
    EXPECT_THAT(platform::SpoolerCalls(), ElementsAre("SetPrinter Office", "DeletePrinter Office"));
    EXPECT_EQ(PortOf("Office"), "(gone)");
    EXPECT_FALSE(Exists("C:\\Vendor\\office.cfg"));
    EXPECT_THAT(OwnItems("Printer Office", kItemFile), IsEmpty());
}

TEST_F(PrintKillerTest, APrinterTheSpoolerKeepsGetsItsPortBackAndKeepsItsLogItems) {
    AddDriver("Vendor Laser", "vlaser.dll");
    // LPT2: is not the helper's default port, so finding it again later means that the printer's
    // own port was restored.
    AddLocalPrinter("Office", "Vendor Laser", "winprint", "LPT2:");
    // A queued job is what makes the spooler refuse the deletion with error 3009, after the
    // printer has already been moved to "FILE:".
    ASSERT_NE(platform::AddPrintJob("Office", {}), 0u);
    ASSERT_TRUE(WriteFile("C:\\Vendor\\office.cfg", "x"));
    LogOwnItem("Printer Office", kItemFile, "C:\\Vendor\\office.cfg");

    EXPECT_EQ(PrintKiller::RemovePrinter("Office"), platform::kErrorPrinterHasJobsQueued);
    EXPECT_TRUE(
        Logged("PrintKiller::RemovePrinter: DeletePrinter failed. (Printer: Office  "
               "Error: 3009)"));
    EXPECT_EQ(PortOf("Office"), "LPT2:");
    EXPECT_TRUE(Exists("C:\\Vendor\\office.cfg"));
    // The log keeps its entry along with the file, so a later attempt can still clean up.
    EXPECT_THAT(OwnItems("Printer Office", kItemFile), ElementsAre("C:\\Vendor\\office.cfg"));
}

// Adds one driver and one print processor that is not a system one; the tests then choose the
// printers that use it.
class PrintKillerProcessorTest : public PrintKillerTest {
  protected:
    void SetUp() override {
        // The base class has to run first, because the seeding below needs its simulated machine.
        PrintKillerTest::SetUp();
        AddDriver("Vendor Laser", "vlaser.dll");
        ASSERT_EQ(platform::SeedPrintProcessor("", "VendorProc", "vproc.dll"), 0u);
    }
    static std::vector<std::string> Processors() {
        uint32_t needed = 0;
        uint32_t returned = 0;
        std::vector<platform::PrintProcessorInfo1> found;
        // Asks once with a fixed size of 4096 instead of asking for the size first; the result is
        // not checked, so a failure would show as an empty list.
        platform::EnumPrintProcessors("", "", 1, &found, 4096, &needed, &returned);
        std::vector<std::string> names;
        for (const auto& processor : found) {
            names.push_back(processor.name);
        }
        return names;
    }
};

TEST_F(PrintKillerProcessorTest, AProcessorOfTwoPrintersGoesWithTheSecond) {
    AddLocalPrinter("Office", "Vendor Laser", "VendorProc");
    AddLocalPrinter("Hall", "Vendor Laser", "VendorProc");
    PrintKiller::CreateDriverMap();

    ASSERT_EQ(PrintKiller::RemovePrinter("Office"), 0u);
    // RemovePrinter does not touch the map, so this call takes Office off the processor's list.
    // Hall is left, and the answer is 0 without any deletion.
    EXPECT_EQ(PrintKiller::RemovePrintProcessor("Office"), 0u);
    EXPECT_TRUE(
        Logged("PrintKiller::RemovePrintProcessor: cannot remove processor because it is "
               "still in use."));
    EXPECT_TRUE(Logged("\tProcessor name:VendorProc"));
    EXPECT_THAT(Processors(), ElementsAre("winprint", "VendorProc"));

    ASSERT_EQ(PrintKiller::RemovePrinter("Hall"), 0u);
    // The printer is named in upper case while the map holds "Hall". It is the last on the list,
    // so this time the processor itself is deleted.
    EXPECT_EQ(PrintKiller::RemovePrintProcessor("HALL"), 0u);
    EXPECT_TRUE(Logged(" -- found processor VendorProc for printer HALL"));
    EXPECT_TRUE(Logged(
        "PrintKiller::RemovePrintProcessor: Successfully deleted print processor VendorProc"));
    EXPECT_THAT(Processors(), ElementsAre("winprint"));
}

TEST_F(PrintKillerProcessorTest, TheSystemProcessorIsNeverListedNorDeleted) {
    AddLocalPrinter("Office", "Vendor Laser", "WINPRINT");
    PrintKiller::CreateDriverMap();
    // System processors are filtered out while the map is built, so the removal below finds no
    // processor at all and never gets as far as its own check for system names.
    EXPECT_THAT(PrintKiller::GetProcessorMap(), IsEmpty());
    EXPECT_EQ(PrintKiller::RemovePrintProcessor("Office"), 0u);
    EXPECT_TRUE(Logged("  info - no processor to kill"));
    EXPECT_THAT(Calls("DeletePrintProcessor"), IsEmpty());
    for (const char* name : {"winprint", "SfmPsPrt", "WINPRINT"}) {
        EXPECT_TRUE(PrintKiller::isSystemProcessor(name)) << name;
    }
    EXPECT_FALSE(PrintKiller::isSystemProcessor("VendorProc"));
}

// ERROR_CAN_NOT_COMPLETE: the spooler holds the processor; it is recycled and asked once more.
TEST_F(PrintKillerProcessorTest, AProcessorTheSpoolerHoldsIsRetriedAfterARecycle) {
    // How many deletions in a row fail, and the result and log line that follow from it.
    struct Case {
        int faults;
        uint32_t result;
        const char* line;
    };
    // One fault is used up by the first attempt, so the retry succeeds. Two faults also hit the
    // retry, and its error is returned, which shows that there is no third attempt.
    const Case cases[] = {
        {1, 0,
         "PrintKiller::RemovePrintProcessor: PrintProcessor was deleted after spooler restart: "
         "VendorProc"},
        {2, platform::kErrorCanNotComplete,
         "PrintKiller::RemovePrintProcessor: Spooler was restarted but still failed to delete "
         "print processor -- error 1003"},
    };
    for (const Case& c : cases) {
        // Seeded again in each round, because the first round ends with the processor deleted.
        ASSERT_EQ(platform::SeedPrintProcessor("", "VendorProc", "vproc.dll"), 0u);
        AddLocalPrinter("Office", "Vendor Laser", "VendorProc");
        PrintKiller::CreateDriverMap();
        ASSERT_EQ(PrintKiller::RemovePrinter("Office"), 0u);
        platform::InjectSpoolerFault("DeletePrintProcessor", "VendorProc",
                                     platform::kErrorCanNotComplete, c.faults);
        const uint64_t before = platform::Clock::TickCount();
        EXPECT_EQ(PrintKiller::RemovePrintProcessor("Office"), c.result) << c.faults;
        EXPECT_GE(platform::Clock::TickCount() - before, 5000u) << c.faults;
        // Expected in both rounds, since the first failure is logged before the spooler is
        // restarted.
        EXPECT_TRUE(Logged("\tError code: 1003")) << c.faults;
        EXPECT_TRUE(Logged(c.line)) << c.faults;
        EXPECT_EQ(servicetest::ServiceState("Spooler"), platform::kServiceRunning) << c.faults;
        // Faults are removed so that one round cannot influence the next.
        platform::ClearSpoolerFaults();
    }
}

TEST_F(PrintKillerProcessorTest, OnWindows9xTheProcessorsKeyIsDeleted) {
    AddLocalPrinter("Office", "Vendor Laser", "VendorProc");
    // Built before the switch to Windows 98. The map survives the switch, and RemovePrintProcessor
    // looks up the system anew when it is called, so it takes the 9x branch.
    PrintKiller::CreateDriverMap();
    UseWindows(machinetest::kWin98);
    const std::string key =
        "System\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Print "
        "Processors\\VendorProc";
    ASSERT_EQ(platform::SeedPrintProcessor("Windows 4.0", "VendorProc", "vproc.dll"), 0u);
    EXPECT_EQ(PrintKiller::RemovePrintProcessor("Office"), 0u);
    EXPECT_FALSE(Registry().KeyExists("HKLM", key));
    EXPECT_TRUE(Logged("PrintKiller::RemovePrintProcessor: deleting registry keys for VendorProc"));
}

}  // namespace
