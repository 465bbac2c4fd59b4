/*
 * Checks the product.ini accessors and InitDriversIni against small product files written by the
 * tests and simulated Windows versions. A test loads a text with UseProductIni, sets the system
 * with UseWindows where it matters, and compares results; rules with many cases run over tables.
 * Outputs are preset to a marker so that an untouched output can be told from an empty one. The
 * driver-list tests put Drivers.ini in the Config folder or register a recording builder, and then
 * ask DriversIni what it knows.
 */
#include "script/ProductIni.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/TestReset.h"
#include "script/DriversIni.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using machinetest::Windows;
using producttest::kConfigDir;
using producttest::ProductTest;
using ::testing::ElementsAre;

// No product text here holds this value, so finding it after a call proves that the output was not
// written, not even with an empty string.
constexpr char kSentinel[] = "untouched";

class ProductIniTest : public ProductTest {};

// --- Reading and the plain accessors ---

TEST_F(ProductIniTest, AccessorsReadTheirKeysAndLeaveOutputAloneWhenAbsent) {
    UseProductIni(
        "[GENERAL]\nProductKey=VantrelPrint\nOEMDisplay=Vantrel OEM\nLogName=vnt.log\n"
        "UninstCIF=Remove.cif\n[Devices]\nScanner1=scan.inf, USB\\VID_1\n");
    struct Case {
        const char* name;
        bool (*get)(CStdStr&);
        const char* expected;
    };
    // The four accessors share one signature, so the same table serves twice: first with their
    // keys present, then with a GENERAL section that has none of them.
    const Case cases[] = {
        {"ProductKey", ProductIni::GetProductKey, "VantrelPrint"},
        {"OEMDisplay", ProductIni::GetOEMDisplay, "Vantrel OEM"},
        {"LogName", ProductIni::GetLogName, "vnt.log"},
        {"UninstCIF", ProductIni::GetUninstCIF, "Remove.cif"},
    };
    for (const Case& c : cases) {
        CStdStr out = kSentinel;
        EXPECT_TRUE(c.get(out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
    CStdStr out = kSentinel;
    // The key is asked for in lower case though the file has "Scanner1", since key lookup ignores
    // case. The comma in the value is kept because this accessor does not split.
    EXPECT_TRUE(ProductIni::GetDevicesValue("scanner1", out));
    EXPECT_EQ(out, "scan.inf, USB\\VID_1");

    UseProductIni("[GENERAL]\nPlatform=XP\n");
    for (const Case& c : cases) {
        CStdStr missing = kSentinel;
        EXPECT_FALSE(c.get(missing)) << c.name;
        EXPECT_EQ(missing, kSentinel) << c.name;
    }
    CStdStr missing = kSentinel;
    // Here the whole Devices section is absent, whereas the loop above failed on missing keys
    // within an existing section. Both must leave the output alone.
    EXPECT_FALSE(ProductIni::GetDevicesValue("Scanner1", missing));
    EXPECT_FALSE(ProductIni::GetValue("NoSection", "Platform", missing));
    EXPECT_EQ(missing, kSentinel);
}

TEST_F(ProductIniTest, EveryAccessorFailsBeforeARead) {
    CStdStr out = kSentinel;
    std::vector<CStdStr> platforms = {"kept"};
    EXPECT_FALSE(ProductIni::GetProductKey(out));
    EXPECT_FALSE(ProductIni::GetDriverDirForOS(out, OSInfo(OSInfo::kWinXP)));
    EXPECT_FALSE(ProductIni::GetPlatforms(platforms));
    EXPECT_EQ(out, kSentinel);
    // GetPlatforms returns before it reaches the tokenizer when the key is missing, so the old
    // content survives. With a key present the vector is replaced.
    EXPECT_THAT(platforms, ElementsAre("kept"));
    EXPECT_TRUE(ProductIni::IsOSSupported());
}

TEST_F(ProductIniTest, TheLibrarysOneResetForgetsTheProduct) {
    UseProductIni("[GENERAL]\nProductKey=First\n");
    // This calls the resets that were registered with the platform layer. ProductIni registered
    // its own when UseProductIni first touched the model, so the test also fails if that
    // registration is lost.
    platform::ResetAllForTests();
    CStdStr out = kSentinel;
    EXPECT_FALSE(ProductIni::GetProductKey(out));
    platform::Machine::UseFolder(Root());
}

// A second product.ini replaces the first: keys of the first do not linger.
TEST_F(ProductIniTest, ReadReplacesTheModelAndAFailedReadKeepsIt) {
    UseProductIni("[GENERAL]\nProductKey=First\nPlatform=VISTA\n");
    EXPECT_FALSE(ProductIni::IsOSSupported());

    UseProductIni("[GENERAL]\nProductKey=Second\n");
    CStdStr key;
    EXPECT_TRUE(ProductIni::GetProductKey(key));
    EXPECT_EQ(key, "Second");
    // The second file has no Platform, so every system is supported. Had the first file's VISTA
    // lingered, the answer would still be false as above.
    EXPECT_TRUE(ProductIni::IsOSSupported());

    EXPECT_FALSE(ProductIni::Read(std::string(kConfigDir) + "\\missing.ini"));
    EXPECT_TRUE(ProductIni::GetProductKey(key));
    EXPECT_EQ(key, "Second");
}

TEST_F(ProductIniTest, GetPlatformsSplitsAtCommas) {
    UseProductIni("[GENERAL]\nPlatform=xp, 2K ,VISTA64\n");
    std::vector<CStdStr> platforms = {"old"};
    EXPECT_TRUE(ProductIni::GetPlatforms(platforms));
    EXPECT_THAT(platforms, ElementsAre("xp", "2K", "VISTA64"));

    // The key is present with an empty value: the call succeeds and removes the three names left
    // from the first call, rather than failing and keeping them.
    UseProductIni("[GENERAL]\nPlatform=\n");
    EXPECT_TRUE(ProductIni::GetPlatforms(platforms));
    EXPECT_TRUE(platforms.empty());
}

// --- The supported-OS test ---

struct OsCase {
    const char* product;  // product.ini text
    Windows windows;
    bool supported;
};

// The service-pack rows depend on the machines used: kXPx64 has service pack 2 and kXP service
// pack 3. So XPSP2 holds on the first and not on the second, and "xpsp3" holds on kXP once it is
// upper-cased.
const OsCase kOsCases[] = {
    // Names are upper-cased and blanks after commas dropped.
    {"[GENERAL]\nPlatform=xp, 2K\n", machinetest::kXP, true},
    {"[GENERAL]\nPlatform=xp, 2K\n", machinetest::kWin2000, true},
    {"[GENERAL]\nPlatform=xp, 2K\n", machinetest::kVista, false},
    {"[GENERAL]\nPlatform=Vista64\n", machinetest::kVista, true},
    {"[GENERAL]\nPlatform=X86\n", machinetest::kXPx64, false},
    // An empty value names no platform.
    {"[GENERAL]\nPlatform=\n", machinetest::kXP, false},
    // No key, or no GENERAL section: every OS.
    {"[GENERAL]\nProductKey=P\n", machinetest::kWin95, true},
    {"[Devices]\nA=b\n", machinetest::kVista, true},
    // A service-pack name matches only that service pack.
    {"[GENERAL]\nPlatform=XPSP2\n", machinetest::kXPx64, true},
    {"[GENERAL]\nPlatform=XPSP2\n", machinetest::kXP, false},
    {"[GENERAL]\nPlatform=xpsp3\n", machinetest::kXP, true},
};

TEST_F(ProductIniTest, IsOSSupportedOverTable) {
    for (const OsCase& c : kOsCases) {
        // IsOSSupported asks for the running system at the time of the call, so the Windows
        // version must be in place before it.
        UseWindows(c.windows);
        UseProductIni(c.product);
        EXPECT_EQ(ProductIni::IsOSSupported(), c.supported)
            << c.product << " on " << c.windows.major << "." << c.windows.minor << " "
            << c.windows.servicePack;
    }
}

// --- Driver folders ---

struct DriverDirCase {
    const char* keys;  // lines of GENERAL
    int type;
    bool result;
    // A row whose result is false expects the sentinel here, which checks that a failed lookup
    // leaves the output alone.
    const char* expected;
};

// The first seven rows offer all five keys, so only the OS type decides. Windows 2003 and Vista
// give "w2k" although DriverDirXP is present, because that key is read for XP alone.
const DriverDirCase kDriverDirCases[] = {
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWin98, true, "w9x"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWinNT4, true, "nt"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWin2000, true, "w2k"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWinXP, true, "wxp"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWin2003, true, "w2k"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWinVista, true, "w2k"},
    {"DriverDir9X=w9x\nDriverDirNT=nt\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n",
     OSInfo::kWin64, true, "x64"},
    // XP without the 64-bit flag: DriverDirXP even when empty; without it DriverDir2K.
    {"DriverDir2K=w2k\nDriverDirXP=\n", OSInfo::kWinXP, true, ""},
    {"DriverDir2K=w2k\n", OSInfo::kWinXP, true, "w2k"},
    // The chosen key missing: false, out untouched; no fallback to another family.
    {"DriverDir2K=w2k\n", OSInfo::kWin64, false, kSentinel},
    {"DriverDirXP=wxp\n", OSInfo::kWin2000, false, kSentinel},
};

TEST_F(ProductIniTest, GetDriverDirForOSOverTable) {
    for (const DriverDirCase& c : kDriverDirCases) {
        UseProductIni(std::string("[GENERAL]\n") + c.keys);
        CStdStr out = kSentinel;
        EXPECT_EQ(ProductIni::GetDriverDirForOS(out, OSInfo(c.type)), c.result)
            << c.keys << " type " << c.type;
        EXPECT_EQ(out, c.expected) << c.keys << " type " << c.type;
    }
}

TEST_F(ProductIniTest, GetDriverDirForOSFailsWithoutGeneral) {
    // The right key stands in the wrong section, so the lookup must not find it outside GENERAL.
    UseProductIni("[Other]\nDriverDirX64=x64\n");
    CStdStr out = kSentinel;
    EXPECT_FALSE(ProductIni::GetDriverDirForOS(out, OSInfo(OSInfo::kWin64)));
    EXPECT_EQ(out, kSentinel);
}

TEST_F(ProductIniTest, RunningX64SystemAlwaysGetsDriverDirX64) {
    const Windows x64Systems[] = {machinetest::kXPx64, machinetest::k2003x64, machinetest::kVista,
                                  machinetest::kXP};
    for (const Windows& windows : x64Systems) {
        UseWindows(windows);
        // DriverDirXP is offered as well, so the XP rounds show that the 64-bit test is made
        // before the XP test.
        UseProductIni("[GENERAL]\nDriverDir2K=w2k\nDriverDirXP=wxp\nDriverDirX64=x64\n");
        CStdStr out;
        EXPECT_TRUE(ProductIni::GetDriverDir(out)) << windows.major << "." << windows.minor;
        EXPECT_EQ(out, "x64") << windows.major << "." << windows.minor;
    }
    // The local computer of this build is 64-bit from Windows 2000 on; NT 4.0 is not.
    UseWindows(machinetest::kWin2000);
    CStdStr out;
    // The product.ini of the last loop round is still loaded. Its DriverDir2K would be the answer
    // if Windows 2000 were taken as 32-bit here.
    EXPECT_TRUE(ProductIni::GetDriverDir(out));
    EXPECT_EQ(out, "x64");
    UseWindows(machinetest::kNT4);
    // Both keys are present, so "nt" shows that the NT 4.0 system passed the 9x, 64-bit and 2000
    // tests and reached the last choice.
    UseProductIni("[GENERAL]\nDriverDirNT=nt\nDriverDirX64=x64\n");
    EXPECT_TRUE(ProductIni::GetDriverDir(out));
    EXPECT_EQ(out, "nt");
}

TEST_F(ProductIniTest, GetDriverFoldersResolvesAndRefusesDuplicates) {
    UseLanguage("en", "[Folders]\nW2K=Win2000\n");
    UseProductIni(
        "[GENERAL]\nDriverDir9X=Drivers\\Win9x\nDriverDirNT=Drivers\\WinNT\n"
        "DriverDir2K=Drivers\\%Folders.W2K%\nDriverDirXP=Drivers\\WinXP\n"
        "DriverDirX64=Drivers\\x64\n");
    SortedList<PathObject> folders(SortedList<PathObject>::kNoDuplicates);
    ProductIni::GetDriverFolders(folders);
    std::vector<CStdStr> dirs;
    for (const PathObject& folder : folders) {
        dirs.push_back(folder.GetFullPath());
    }
    // The order is that of the sorted list, not the order in which the kinds are added: Win2000
    // comes before Win9x because "2" sorts before "9". "%Folders.W2K%" has become "Win2000", and
    // Drivers\WinXP is absent because no kind asks for it.
    EXPECT_THAT(dirs, ElementsAre("C:\\Pkg\\Drivers\\Win2000", "C:\\Pkg\\Drivers\\Win9x",
                                  "C:\\Pkg\\Drivers\\WinNT", "C:\\Pkg\\Drivers\\x64"));

    // Without any key every kind stands for the package root: one folder.
    UseProductIni("[GENERAL]\nDriverDirXP=Drivers\\WinXP\n");
    // GetDriverFolders only adds, so the four folders of the first call would otherwise still be
    // in the list.
    folders.clear();
    ProductIni::GetDriverFolders(folders);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.front().GetFullPath(), "C:\\Pkg");
}

// --- Add/Remove-Programs information ---

struct ArpCase {
    const char* value;
    const char* expected;
};

// The keys resolve against the language file of the test below, where K=Vantrel and b=Bee stand in
// section Global. "%K%" and "%Global.K%" give the same text, so a key without a section is found
// in Global. "%%" is a pair around an empty key and gives nothing.
const ArpCase kArpCases[] = {
    {"%K% Printer Software", "Vantrel Printer Software"},
    {"%Missing% Printer Software", " Printer Software"},
    {"100%", "100"},
    {"a%b%c%d", "aBeec"},
    {"  plain text  ", "plain text"},
    {"x%Global.K%y%K%z", "xVantrelyVantrelz"},
    {"%%", ""},
    {"%", ""},
};

TEST_F(ProductIniTest, GetArpInformationExpandsMessagesOverTable) {
    UseLanguage("en", "[Global]\nK=Vantrel\nb=Bee\n");
    for (const ArpCase& c : kArpCases) {
        // The expected texts have no quotes, so reading the file removes them; GetArpInformation
        // itself only trims and expands.
        UseProductIni(std::string("[ARP_INFORMATION]\nDisplayName=\"") + c.value + "\"\n");
        NameValueMap map;
        EXPECT_TRUE(ProductIni::GetArpInformation(map)) << c.value;
        EXPECT_EQ(map["DisplayName"], c.expected) << c.value;
    }
}

TEST_F(ProductIniTest, GetArpInformationAddsToTheMapInFileOrder) {
    UseProductIni("[ARP_INFORMATION]\nDisplayName=Vantrel\nPublisher=Maker\nDisplayVersion=\n");
    // "PUBLISHER" differs from the file's "Publisher" in case only. It must be overwritten rather
    // than joined by a second entry, while "Other" must stay.
    NameValueMap map = {{"PUBLISHER", "old"}, {"Other", "kept"}};
    EXPECT_TRUE(ProductIni::GetArpInformation(map));
    // Two old entries and three from the file make four, because Publisher falls on PUBLISHER. The
    // size is checked before the map is indexed, since indexing a missing name would add it.
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map["DisplayName"], "Vantrel");
    EXPECT_EQ(map["Publisher"], "Maker");
    EXPECT_EQ(map["DisplayVersion"], "");
    EXPECT_EQ(map["Other"], "kept");
}

TEST_F(ProductIniTest, GetArpInformationFailsWithoutEntries) {
    // The first product has the section without entries, the second has no such section. These are
    // the two separate ways in which the call can fail.
    const char* products[] = {"[ARP_INFORMATION]\n[GENERAL]\nProductKey=P\n",
                              "[GENERAL]\nProductKey=P\n"};
    for (const char* product : products) {
        UseProductIni(product);
        NameValueMap map = {{"Kept", "1"}};
        EXPECT_FALSE(ProductIni::GetArpInformation(map)) << product;
        ASSERT_EQ(map.size(), 1u) << product;
    }
}

TEST_F(ProductIniTest, GetVariablesAppendsTheVariablesInFileOrder) {
    // The name b is given twice: it keeps its first place but takes the last value, 3. "a = x=y "
    // is split at the first "=" and loses its outer blanks, and a name with an empty value is
    // still listed.
    UseProductIni("[Variables]\nb=2\na = x=y \nempty=\nb=3\n[GENERAL]\nProductKey=P\n");
    std::vector<CStdStr> variables = {"kept=1"};
    ProductIni::GetVariables(variables);
    EXPECT_THAT(variables, ElementsAre("kept=1", "b=3", "a=x=y", "empty="));

    for (const char* product : {"[Variables]\n[GENERAL]\nProductKey=P\n", "[GENERAL]\nA=1\n"}) {
        UseProductIni(product);
        std::vector<CStdStr> none;
        ProductIni::GetVariables(none);
        EXPECT_TRUE(none.empty()) << product;
    }
}

// --- Busy-program lists ---

TEST_F(ProductIniTest, BusyProgramListsAreTheOtherKeysOfGeneral) {
    UseProductIni(
        "[GENERAL]\nProductKey=P\nStreams=PCL,PS\nPrintApps=WINWORD.EXE,EXCEL.EXE\n"
        "[Variables]\nPrintApps2=x.exe\n");
    struct Case {
        const char* key;
        bool found;
        const char* expected;
    };
    // Streams and ProductKey have values but are refused as reserved keys. PrintApps2 exists only
    // in section Variables, so it counts as missing, and "printapps" shows that case does not
    // matter.
    const Case cases[] = {
        {"PrintApps", true, "WINWORD.EXE,EXCEL.EXE"},
        {"printapps", true, "WINWORD.EXE,EXCEL.EXE"},
        {"Streams", false, kSentinel},
        {"ProductKey", false, kSentinel},
        {"PrintApps2", false, kSentinel},
        {"Missing", false, kSentinel},
    };
    for (const Case& c : cases) {
        CStdStr out = kSentinel;
        EXPECT_EQ(ProductIni::GetBusyProgramList(c.key, out), c.found) << c.key;
        EXPECT_EQ(out, c.expected) << c.key;
    }
}

// --- The driver list ---

constexpr char kDriversIni[] =
    "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Model A\n[Model A]\nStreams=PCL\n"
    "PCLName=Vantrel A PCL\n";

TEST_F(ProductIniTest, InitDriversIniReadsDriversIniOfTheConfigFolder) {
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\Drivers.ini", kDriversIni));
    EXPECT_TRUE(InitDriversIni(true));
    EXPECT_EQ(DriversIni::GetGlobalList().GetFileName(), std::string(kConfigDir) + "\\Drivers.ini");
    EXPECT_TRUE(DriversIni::IsOurDriver("vantrel a pcl", nullptr, nullptr));
}

TEST_F(ProductIniTest, InitDriversIniWithoutTheFileLogsAndSucceeds) {
    // The missing file does not change the return value. A caller can tell only from the empty
    // list and the log line.
    EXPECT_TRUE(InitDriversIni(true));
    EXPECT_TRUE(DriversIni::GetGlobalList().GetSections().empty());
    EXPECT_THAT(LogLines(),
                ::testing::Contains(std::string("DriversIni::Initialize: could not read file ") +
                                    kConfigDir + "\\Drivers.ini"));
}

// While no driver catalogue is registered the file is read on both roads.
TEST_F(ProductIniTest, InitDriversIniWithoutBuilderReadsTheFile) {
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\Drivers.ini", kDriversIni));
    // The argument asks for the builder road, but with no builder registered the call falls back
    // to Drivers.ini, as the section read from the file shows.
    EXPECT_TRUE(InitDriversIni(false));
    EXPECT_NE(DriversIni::GetGlobalList().GetSection("Model A"), nullptr);
}

// DriverListBuilder is a plain function pointer and cannot carry state, so the recording builder
// leaves its arguments in globals. "not called" tells a builder that never ran from one that was
// given an empty path.
std::vector<CStdStr> g_builtFolders;
CStdStr g_builtPath = "not called";

void RecordingBuilder(const SortedList<PathObject>& folders, const CStdStr& listPath,
                      IniFile& list) {
    g_builtFolders.clear();
    for (const PathObject& folder : folders) {
        g_builtFolders.push_back(folder.GetFullPath());
    }
    g_builtPath = listPath;
    // The values form the same chain as the Drivers.ini text above: Manufacturer names the section
    // Built, Built names Model B, and the section Model B holds the driver name that IsOurDriver
    // is asked for.
    list.SetValue("Manufacturer", "NewM1", "Built");
    list.SetValue("Built", "NewPrinter1", "Model B");
    list.SetValue("Model B", "Streams", "PS");
    list.SetValue("Model B", "PSName", "Built B PS");
}

TEST_F(ProductIniTest, InitDriversIniBuildsFromTheDriverFoldersThroughTheBuilder) {
    ASSERT_TRUE(WriteFile(std::string(kConfigDir) + "\\Drivers.ini", kDriversIni));
    UseProductIni("[GENERAL]\nDriverDir2K=w2k\nDriverDirX64=x64\n");
    ASSERT_TRUE(InitDriversIni(true));
    // Builds the driver-name cache from the list as read.
    ASSERT_FALSE(DriversIni::IsOurDriver("Built B PS", nullptr, nullptr));

    SetDriverListBuilder(RecordingBuilder);
    g_builtPath = "not called";
    EXPECT_TRUE(InitDriversIni(false));
    EXPECT_EQ(g_builtPath, "");
    // Windows 98 and NT 4.0 have no key here, so both give the package root, which the list
    // accepts once. With w2k and x64 that makes three folders from four kinds.
    EXPECT_THAT(g_builtFolders, ElementsAre("C:\\Pkg", "C:\\Pkg\\w2k", "C:\\Pkg\\x64"));
    // The built models join the list, and the cache follows them.
    EXPECT_TRUE(DriversIni::IsOurDriver("Built B PS", nullptr, nullptr));
    // The driver from the file is still known, because the builder adds to the list read earlier
    // and InitDriversIni does not empty it first.
    EXPECT_TRUE(DriversIni::IsOurDriver("Vantrel A PCL", nullptr, nullptr));

    // The file road still reads the file.
    g_builtPath = "not called";
    // The builder is still registered, so this shows that useFile takes precedence over it.
    EXPECT_TRUE(InitDriversIni(true));
    EXPECT_EQ(g_builtPath, "not called");
}

}  // namespace
