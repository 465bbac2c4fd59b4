/*
 * Checks the driver list lookups against one small fixture list, mostly through tables of cases
 * that name the system, the language and the expected value. Before a test runs, SetUp writes that
 * list to the configuration directory and reads it into the global list, so calls with a null list
 * or no list argument see it. Tests that need a private list fill an IniFile or a DriversIni
 * object of their own. The simulated Windows version and the loaded language are shared state that
 * a lookup reads when it is called, so a case has to set both before it asks.
 */
#include "script/DriversIni.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/testsupport/ProductTestSupport.h"

namespace {

using machinetest::Windows;
using producttest::kConfigDir;
using producttest::ProductTest;
using ::testing::ElementsAre;

// Stored in an out parameter before a call, so that "left untouched" can be told from "written as
// empty"; no value in the fixture list equals it.
constexpr char kSentinel[] = "untouched";

// The fixture list. The default machine is a 64-bit XP (platform token X64).
constexpr char kDriversIni[] = R"([Manufacturer]
M1=Vantrel
M2=Other
M3=NoSuchSection

[Vantrel]
P1=Model A
P2=Model B
P3=Fall

[Other]
P1=Model C

[Model A]
Streams=PCL, PS ,XL,GDI
DefaultDriver=PCL
DefaultDriver.0007.X64=PS
DefaultDriver.X64=PCL
PCLName=Vantrel A PCL
PCLName.X64=Vantrel A PCL x64
PSName=Vantrel A PS
OldName.PSName.X64=Old A PS
OldName.PSName.NT=Old A PS NT
XLName=Vantrel A XL
XL.NOT.Supported=1
GDI.NOT.Supported.X64=01
PCLINF.X64=a_pcl64.inf
PCL.INF=a_pcl.inf
PSInf.X64=a_ps64.inf
XL.INF=a_xl.inf
NWLevel=3

[Model B]
Streams=PS
DefaultDriver.X64=
PSName=Vantrel B PS
Name.X64=Vantrel B x64
Name=Vantrel B
PSINF=b_ps_no_platform.inf
PCL.INF=b_pcl.inf

[Fall]
A.0007.X64=a-de-x64
A.X64=a-x64
A.0007=a-de
A=a
A.NT=a-nt
B.X64=
B=b
C.0007=c-de
H.NOT.Supported.0007.2K=1
H.NOT.Supported.2K=0
H.NOT.Supported.0007=1
H.NOT.Supported=0
E.NOT.Supported.2K=
E.NOT.Supported=1

[Model C]
PCLName=Other C PCL

[Scanners]
S1=" X123 "
S2=Scanner 2
)";

class DriversIniTest : public ProductTest {
  protected:
    // The base SetUp runs first because the file and the list are set up on top of it. The ASSERT
    // macros end SetUp at the first failure, so a file that was not written is not read as well.
    void SetUp() override {
        ProductTest::SetUp();
        path_ = std::string(kConfigDir) + "\\Drivers.ini";
        ASSERT_TRUE(WriteFile(path_, kDriversIni));
        ASSERT_TRUE(DriversIni::Initialize(path_, nullptr));
    }

    // Full path of the fixture list, kept so that tests can compare it with the list's file name
    // or read the list again after clearing it.
    std::string path_;
};

// --- Reading ---

TEST_F(DriversIniTest, InitializeNamesTheListAfterThePath) {
    EXPECT_EQ(DriversIni::GetGlobalList().GetFileName(), path_);
    IniFile own(false);
    EXPECT_TRUE(DriversIni::Initialize(path_, &own));
    EXPECT_EQ(own.GetFileName(), path_);
    EXPECT_NE(own.GetSection("Model A"), nullptr);
}

TEST_F(DriversIniTest, InitializeOfAMissingFileLogsAndKeepsTheList) {
    ClearLog();
    // This file is not written by the fixture, so the read must fail. The two checks at the end
    // show that neither the sections nor the file name of the earlier list were replaced.
    const std::string missing = std::string(kConfigDir) + "\\DriverUnst.ini";
    EXPECT_FALSE(DriversIni::Initialize(missing, nullptr));
    EXPECT_THAT(LogLines(),
                ::testing::Contains("DriversIni::Initialize: could not read file " + missing));
    EXPECT_NE(DriversIni::GetGlobalList().GetSection("Model A"), nullptr);
    EXPECT_EQ(DriversIni::GetGlobalList().GetFileName(), path_);
}

// --- Platform tokens ---

TEST_F(DriversIniTest, GetPlatformKeyOfTypeCodes) {
    // These systems are built from a type code, so the simulated machine plays no part. XP and
    // 2003 by code give "2K", and x64 has a code of its own.
    struct Case {
        int type;
        const char* token;
    };
    const Case cases[] = {
        {OSInfo::kWin95, "95"},     {OSInfo::kWin98, "95"},  {OSInfo::kWin98SE, "95"},
        {OSInfo::kWinME, "95"},     {OSInfo::kWinNT4, "NT"}, {OSInfo::kWin2000, "2K"},
        {OSInfo::kWin2003, "2K"},   {OSInfo::kWinXP, "2K"},  {OSInfo::kWin64, "X64"},
        {OSInfo::kWinVista, "V32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriversIni::GetPlatformKey(OSInfo(c.type)), c.token) << c.type;
    }
}

// OSInfo() without a code describes the simulated system, so UseWindows has to come first in each
// round. The result can differ from the type code table: XP gives "2K" there and "X64" here.
TEST_F(DriversIniTest, GetPlatformKeyOfDetectedSystems) {
    struct Case {
        Windows windows;
        const char* token;
    };
    const Case cases[] = {
        {machinetest::kXPx64, "X64"},
        {machinetest::k2003x64, "X64"},
        {machinetest::kVista, "V64"},
        // The local computer of this 64-bit build is 64-bit from Windows 2000 on.
        {machinetest::kXP, "X64"},
        {machinetest::kWin2000, "X64"},
        {machinetest::kNT4, "NT"},
        {machinetest::kWinME, "95"},
    };
    for (const Case& c : cases) {
        UseWindows(c.windows);
        EXPECT_EQ(DriversIni::GetPlatformKey(OSInfo()), c.token)
            << c.windows.major << "." << c.windows.minor;
    }
}

// --- Fall-back A ---

struct FallbackACase {
    Windows windows;
    const char* language;  // empty: no language loaded
    const char* key;
    const char* expected;
};

// The language id of "de" is 0007 in the fixture keys. On Vista the token is V64, so key A with
// "de" tries A.0007.V64 and A.V64, finds neither, and takes A.0007, which is "a-de". With "fr"
// that key does not match either, and plain A gives "a".
const FallbackACase kFallbackACases[] = {
    {machinetest::kXPx64, "de", "A", "a-de-x64"},
    {machinetest::kXPx64, "en", "A", "a-x64"},
    {machinetest::kXPx64, "", "A", "a-x64"},
    {machinetest::kVista, "de", "A", "a-de"},
    {machinetest::kVista, "fr", "A", "a"},
    {machinetest::kNT4, "en", "A", "a-nt"},
    // A present key ends the fall-back, even with an empty value.
    {machinetest::kXPx64, "de", "B", ""},
    {machinetest::kVista, "de", "B", "b"},
    // Keys with a language are not found while no language is loaded.
    {machinetest::kXPx64, "", "C", ""},
    {machinetest::kXPx64, "de", "C", "c-de"},
    {machinetest::kXPx64, "de", "Missing", ""},
};

TEST_F(DriversIniTest, GetValueFollowsFallbackA) {
    for (const FallbackACase& c : kFallbackACases) {
        // A language loaded by the previous row would otherwise still be in force, and the rows
        // with an empty language would then test the wrong keys.
        NlsFile::ResetForTests();
        if (*c.language != '\0') {
            UseLanguage(c.language);
        }
        UseWindows(c.windows);
        EXPECT_EQ(DriversIni::GetValue("Fall", c.key), c.expected)
            << c.key << " language " << c.language << " on " << c.windows.major << "."
            << c.windows.minor;
    }
    // A missing model section gives the same empty text as a missing key, so a caller cannot tell
    // the two apart from the result.
    EXPECT_EQ(DriversIni::GetValue("No Model", "A"), "");
}

// Fall-back A for a given OSInfo, seen through stream support: 1 hides.
TEST_F(DriversIniTest, IsStreamSupportedFollowsFallbackAForTheGivenSystem) {
    struct Case {
        int type;
        const char* language;
        const char* stream;
        bool supported;
    };
    // For H on Windows 2000 with "de", the key ending in .0007.2K holds 1 and hides the stream;
    // with "en" the next match is .2K with 0, so it is supported. On Win64 there is no X64 key, so
    // "de" reaches .0007 with 1 and "en" reaches the plain key with 0.
    const Case cases[] = {
        {OSInfo::kWin2000, "de", "H", false},
        {OSInfo::kWin2000, "en", "H", true},
        {OSInfo::kWin2000, "", "H", true},
        {OSInfo::kWin64, "de", "H", false},
        {OSInfo::kWin64, "en", "H", true},
        {OSInfo::kWinXP, "de", "H", false},
        // A present empty key ends the fall-back and reads as 0.
        {OSInfo::kWin2000, "de", "E", true},
        {OSInfo::kWin64, "de", "E", false},
    };
    for (const Case& c : cases) {
        NlsFile::ResetForTests();
        if (*c.language != '\0') {
            UseLanguage(c.language);
        }
        EXPECT_EQ(DriversIni::IsStreamSupported("Fall", c.stream, OSInfo(c.type)), c.supported)
            << c.stream << " language " << c.language << " type " << c.type;
    }
}

// On the default machine "de" finds DefaultDriver.0007.X64, which is PS. "fr" has no key of its
// own and goes on to DefaultDriver.X64, which is PCL.
TEST_F(DriversIniTest, DefaultStreamByLanguage) {
    UseLanguage("de");
    EXPECT_EQ(DriversIni::GetDefaultStream("Model A"), "PS");
    UseLanguage("fr");
    EXPECT_EQ(DriversIni::GetDefaultStream("Model A"), "PCL");
}

// The model exists in the private list alone, so the empty answer of the second call shows that
// setting a value there does not reach the global list.
TEST_F(DriversIniTest, GetValueReadsTheGivenList) {
    IniFile own(false);
    own.SetValue("Own Model", "NWLevel", "7");
    EXPECT_EQ(DriversIni::GetValue("Own Model", "NWLevel", &own), "7");
    EXPECT_EQ(DriversIni::GetValue("Own Model", "NWLevel"), "");
}

// --- Stream support and streams ---

TEST_F(DriversIniTest, NotSupportedValueOneHidesTheStream) {
    struct Case {
        const char* value;
        bool supported;
    };
    // The value is read as a number, not compared as text: "01" and " 1" count as 1, while "yes"
    // and the empty text do not. A number other than 1, such as 2 or -1, leaves the stream
    // supported.
    const Case cases[] = {{"1", false}, {"01", false}, {" 1", false}, {"2", true},
                          {"0", true},  {"yes", true}, {"", true},    {"-1", true}};
    for (const Case& c : cases) {
        // The plain key is enough because Model A has no PCL.NOT.Supported key with a platform or
        // language, so the fall-back ends here. OnGlobalListChanged is not needed, since stream
        // support does not use the driver-name cache.
        DriversIni::GetGlobalList().SetValue("Model A", "PCL.NOT.Supported", c.value);
        EXPECT_EQ(DriversIni::IsStreamSupported("Model A", "PCL", OSInfo(OSInfo::kWin2000)),
                  c.supported)
            << "'" << c.value << "'";
    }
    EXPECT_TRUE(DriversIni::IsStreamSupported("No Model", "PCL", OSInfo(OSInfo::kWin2000)));
}

TEST_F(DriversIniTest, GetStreamsSkipsHiddenStreamsPerPlatform) {
    // The old entry shows that the vector is emptied before streams are added. The fixture value
    // "PCL, PS ,XL,GDI" also checks that blanks around a name are dropped.
    std::vector<CStdStr> streams = {"old"};
    // GDI is hidden only on X64, XL everywhere.
    EXPECT_TRUE(DriversIni::GetStreams("Model A", streams, OSInfo(OSInfo::kWin64)));
    EXPECT_THAT(streams, ElementsAre("PCL", "PS"));
    EXPECT_TRUE(DriversIni::GetStreams("Model A", streams, OSInfo(OSInfo::kWin2000)));
    EXPECT_THAT(streams, ElementsAre("PCL", "PS", "GDI"));

    streams = {"old"};
    // Model C has a section but no Streams key, which gives false just as a missing model does.
    // The vector is emptied even then, so a caller must not expect its former content after a
    // failure.
    EXPECT_FALSE(DriversIni::GetStreams("Model C", streams, OSInfo(OSInfo::kWin64)));
    EXPECT_TRUE(streams.empty());
    EXPECT_FALSE(DriversIni::GetStreams("No Model", streams, OSInfo(OSInfo::kWin64)));
}

TEST_F(DriversIniTest, GetStreamsForCurrentOSFiltersForTheRunningSystem) {
    std::vector<CStdStr> streams = {"old"};
    EXPECT_TRUE(DriversIni::GetStreamsForCurrentOS("Model A", streams));
    EXPECT_THAT(streams, ElementsAre("PCL", "PS"));
    // GDI is hidden on the x64 editions of XP only.
    UseWindows(machinetest::kVista);
    EXPECT_TRUE(DriversIni::GetStreamsForCurrentOS("Model A", streams));
    EXPECT_THAT(streams, ElementsAre("PCL", "PS", "GDI"));
    // The vector still holds three streams from the call before, so finding it empty proves that a
    // missing model clears it too.
    EXPECT_FALSE(DriversIni::GetStreamsForCurrentOS("No Model", streams));
    EXPECT_TRUE(streams.empty());
}

// --- Fall-back B ---

struct FallbackBCase {
    const char* model;
    const char* stream;
    int type;
    const char* keyWord;
    bool result;
    const char* expected;
};

// PCL on Win64 finds PCLINF.X64. On Windows 2000 PCLINF.2K is missing, so PCL.INF is read. PS on
// Windows 2000 has neither PSINF.2K nor PS.INF: the stream is supported, so out is written, but
// empty, and the result is false.
const FallbackBCase kFallbackBCases[] = {
    // Stream and key word run together with the platform, else joined by a dot without it.
    {"Model A", "PCL", OSInfo::kWin64, "INF", true, "a_pcl64.inf"},
    {"Model A", "PCL", OSInfo::kWin2000, "INF", true, "a_pcl.inf"},
    // Key names ignore case: the catalogue's "PSInf.X64" is found for "INF".
    {"Model A", "PS", OSInfo::kWin64, "INF", true, "a_ps64.inf"},
    {"Model A", "PS", OSInfo::kWin2000, "INF", false, ""},
    // The default stream stands in for an empty one.
    {"Model A", "", OSInfo::kWin64, "INF", true, "a_pcl64.inf"},
    // S+K without the platform is never read.
    {"Model B", "PS", OSInfo::kWin64, "INF", false, ""},
    // A hidden stream, or a missing model, leaves out untouched.
    {"Model A", "XL", OSInfo::kWin2000, "INF", false, kSentinel},
    {"Model A", "GDI", OSInfo::kWin64, "INF", false, kSentinel},
    {"No Model", "PCL", OSInfo::kWin64, "INF", false, kSentinel},
};

TEST_F(DriversIniTest, GetStreamValueFollowsFallbackB) {
    for (const FallbackBCase& c : kFallbackBCases) {
        // Set anew for each row, because a value left by the previous row could hide a call that
        // wrote nothing.
        CStdStr out = kSentinel;
        EXPECT_EQ(DriversIni::GetStreamValue(c.model, c.stream, out, OSInfo(c.type), c.keyWord),
                  c.result)
            << c.model << " " << c.stream << " type " << c.type;
        EXPECT_EQ(out, c.expected) << c.model << " " << c.stream << " type " << c.type;
    }
}

TEST_F(DriversIniTest, GetInfNameUsesTheDefaultStreamOfTheLocalMachine) {
    CStdStr out;
    EXPECT_TRUE(DriversIni::GetInfName("Model A", "", out));
    EXPECT_EQ(out, "a_pcl64.inf");
    // NT4 has no DefaultDriver.NT, so the plain DefaultDriver gives PCL again. PCLINF.NT is
    // missing as well, which leads to PCL.INF and "a_pcl.inf".
    UseWindows(machinetest::kNT4);
    EXPECT_TRUE(DriversIni::GetInfName("Model A", "", out));
    EXPECT_EQ(out, "a_pcl.inf");
    out = kSentinel;
    EXPECT_FALSE(DriversIni::GetInfName("Model A", "XL", out));
    EXPECT_EQ(out, kSentinel);
}

// --- Fall-back C ---

struct FallbackCCase {
    Windows windows;
    const char* model;
    const char* stream;
    bool result;
    const char* expected;
};

// GDI is listed in Streams but has neither GDIName.X64 nor GDIName, so out is written as empty and
// the result is false. A missing model also gives false but keeps the sentinel. Model B has an
// empty DefaultDriver.X64 and no plain DefaultDriver, so the default stream is empty on both
// systems tested.
const FallbackCCase kFallbackCCases[] = {
    {machinetest::kXPx64, "Model A", "PCL", true, "Vantrel A PCL x64"},
    {machinetest::kNT4, "Model A", "PCL", true, "Vantrel A PCL"},
    {machinetest::kXPx64, "Model A", "", true, "Vantrel A PCL x64"},
    // Stream support is not consulted.
    {machinetest::kXPx64, "Model A", "XL", true, "Vantrel A XL"},
    {machinetest::kXPx64, "Model A", "GDI", false, ""},
    // An empty default stream: "Name." + P, then "Name".
    {machinetest::kXPx64, "Model B", "", true, "Vantrel B x64"},
    {machinetest::kNT4, "Model B", "", true, "Vantrel B"},
    {machinetest::kXPx64, "No Model", "PCL", false, kSentinel},
};

TEST_F(DriversIniTest, GetDriverNameFollowsFallbackC) {
    for (const FallbackCCase& c : kFallbackCCases) {
        UseWindows(c.windows);
        CStdStr out = kSentinel;
        EXPECT_EQ(DriversIni::GetDriverName(c.model, c.stream, out), c.result)
            << c.model << " '" << c.stream << "' on " << c.windows.major << "." << c.windows.minor;
        EXPECT_EQ(out, c.expected) << c.model << " '" << c.stream << "'";
    }
}

TEST_F(DriversIniTest, GetOldDriverNameIsPerPlatform) {
    const IniSection* section = DriversIni::GetGlobalList().GetSection("Model A");
    // The section is passed by reference below, so a missing one has to end the test here instead
    // of being dereferenced.
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(DriversIni::GetOldDriverName(*section, "PS"), "Old A PS");
    EXPECT_EQ(DriversIni::GetOldDriverName(*section, "PCL"), "");
    // The same section now answers from OldName.PSName.NT, since the platform is taken at the time
    // of the call and not when the section was fetched.
    UseWindows(machinetest::kNT4);
    EXPECT_EQ(DriversIni::GetOldDriverName(*section, "PS"), "Old A PS NT");
}

// --- Manufacturers, models, scanners ---

TEST_F(DriversIniTest, GetModelsWalksTheManufacturers) {
    // NoSuchSection is reported as a manufacturer although it has no section; in the model list
    // below it adds nothing and causes no failure. Models come in the order of the manufacturers,
    // then in the order within each section.
    std::vector<CStdStr> manufacturers;
    DriversIni::GetManufacturers(manufacturers);
    EXPECT_THAT(manufacturers, ElementsAre("Vantrel", "Other", "NoSuchSection"));

    std::vector<CStdStr> models = {"old"};
    DriversIni::GetModels(models, "");
    EXPECT_THAT(models, ElementsAre("Model A", "Model B", "Fall", "Model C"));
    DriversIni::GetModels(models, "other");
    EXPECT_THAT(models, ElementsAre("Model C"));
    DriversIni::GetModels(models, "Nobody");
    EXPECT_TRUE(models.empty());
}

TEST_F(DriversIniTest, AListWithoutManufacturerListsSectionPrinter) {
    IniFile own(false);
    own.SetValue("Printer", "NewPrinter1", "Model X");
    // Section Other is here to be ignored. Without a Manufacturer section nothing names it, so
    // Model Y must not appear among the models.
    own.SetValue("Other", "NewPrinter1", "Model Y");
    std::vector<CStdStr> manufacturers;
    DriversIni::GetManufacturers(manufacturers, &own);
    EXPECT_THAT(manufacturers, ElementsAre("Printer"));
    std::vector<CStdStr> models;
    DriversIni::GetModels(models, "", &own);
    EXPECT_THAT(models, ElementsAre("Model X"));
}

TEST_F(DriversIniTest, IsScannerComparesTrimmedNamesIgnoringCase) {
    struct Case {
        const char* model;
        bool scanner;
    };
    // The blanks are trimmed from the value in the list and not from the argument, which is why "
    // X123 " is no match while "x123" is. "X12" shows that the start of a name is not enough.
    const Case cases[] = {{"x123", true}, {"X123", true},    {"scanner 2", true},
                          {"X12", false}, {" X123 ", false}, {"Model A", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DriversIni::IsScanner(c.model), c.scanner) << "'" << c.model << "'";
    }
    DriversIni::ClearGlobalList();
    EXPECT_FALSE(DriversIni::IsScanner("x123"));
}

// --- Driver names of the list ---

TEST_F(DriversIniTest, IsOurDriverKnowsDriverNamesAndFormerNames) {
    struct Case {
        const char* name;
        bool ours;
    };
    // "Vantrel A XL" counts although XL is marked as not supported, so the cache must not be
    // limited to supported streams. Stream GDI of Model A has no driver name, and the empty name
    // must still not be taken as ours.
    const Case cases[] = {
        {"Vantrel A PCL x64", true}, {"vantrel a ps", true},
        {"Old A PS", true},          {"Vantrel A XL", true},
        {"Other C PCL", false},    // Model C has no Streams
        {"Vantrel A PCL", false},  // not the name on this platform
        {"Old A PS NT", false},      {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriversIni::IsOurDriver(c.name, nullptr, nullptr), c.ours) << c.name;
    }
}

TEST_F(DriversIniTest, DriverNameCacheFollowsReloadsOfTheList) {
    DriversIni::ClearGlobalList();
    EXPECT_FALSE(DriversIni::IsOurDriver("Vantrel A PS", nullptr, nullptr));

    ASSERT_TRUE(DriversIni::Initialize(path_, nullptr));
    EXPECT_TRUE(DriversIni::IsOurDriver("Vantrel A PS", nullptr, nullptr));

    const std::string other = std::string(kConfigDir) + "\\Other.ini";
    ASSERT_TRUE(WriteFile(other, "[Printer]\nP=Model Z\n[Model Z]\nStreams=PS\nPSName=Z PS\n"));
    // Reading a file merges it into the list, so without this call the Vantrel models would stay
    // and the last check on "Vantrel A PS" would fail.
    DriversIni::ClearGlobalList();
    ASSERT_TRUE(DriversIni::Initialize(other, nullptr));
    EXPECT_TRUE(DriversIni::IsOurDriver("Z PS", nullptr, nullptr));
    EXPECT_FALSE(DriversIni::IsOurDriver("Vantrel A PS", nullptr, nullptr));

    // A list filled by other means announces the change.
    DriversIni::GetGlobalList().SetValue("Model Z", "PCLName", "Z PCL");
    DriversIni::GetGlobalList().SetValue("Model Z", "Streams", "PS,PCL");
    // The cache was filled by the lookups above and is rebuilt only when empty. Without this call
    // "Z PCL" would be looked up in the names collected before the two SetValue calls.
    DriversIni::OnGlobalListChanged();
    EXPECT_TRUE(DriversIni::IsOurDriver("Z PCL", nullptr, nullptr));
}

TEST_F(DriversIniTest, ObjectReadsItsOwnList) {
    const std::string unst = std::string(kConfigDir) + "\\DriverUnst.ini";
    ASSERT_TRUE(WriteFile(unst,
                          "[Printer]\nP=Model U\n[Model U]\nStreams=PCL\n"
                          "PCLName=Unst PCL\nNWLevel=2\n"));
    DriversIni own(unst);
    EXPECT_TRUE(own.IsOurDriver("unst pcl"));
    EXPECT_FALSE(own.IsOurDriver("Vantrel A PS"));
    EXPECT_EQ(own.GetNWLevel("Unst PCL"), 2);
    // The global list and cache are not touched.
    EXPECT_FALSE(DriversIni::IsOurDriver("Unst PCL", nullptr, nullptr));

    // A reload of the object's list is followed by its cache.
    const std::string more = std::string(kConfigDir) + "\\More.ini";
    ASSERT_TRUE(WriteFile(more,
                          "[Printer]\nP=Model U\nQ=Model V\n[Model V]\nStreams=PS\n"
                          "PSName=More PS\n"));
    // The earlier lookups have filled the object's cache from the first file. "More PS" can be
    // found only if this read drops that cache; Model U remains in the list because the files are
    // merged.
    EXPECT_TRUE(own.Initialize(more));
    EXPECT_TRUE(own.IsOurDriver("More PS"));
}

TEST_F(DriversIniTest, ObjectOfAMissingFileIsUsableAndEmpty) {
    ClearLog();
    const std::string missing = std::string(kConfigDir) + "\\Nope.ini";
    DriversIni own(missing);
    EXPECT_THAT(LogLines(),
                ::testing::Contains("DriversIni::Initialize: could not read file " + missing));
    EXPECT_FALSE(own.IsOurDriver("Vantrel A PS"));
    // Model A does have an NWLevel in the global list, so -1 shows that an object with an empty
    // list does not fall back to the global one.
    EXPECT_EQ(own.GetNWLevel("Model A"), -1);
}

TEST_F(DriversIniTest, GetNWLevelOfModelAndDriverNames) {
    struct Case {
        const char* name;
        int level;
    };
    // "Vantrel B PS" does match Model B, but the model has no NWLevel, and the result is the same
    // -1 as for a name that matches nothing.
    const Case cases[] = {
        {"model a", 3},        // a model name
        {"Vantrel A PS", 3},   // a driver name
        {"Old A PS", 3},       // a former driver name
        {"Vantrel B PS", -1},  // a model without NWLevel
        {"Nobody", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriversIni::GetNWLevel(c.name, nullptr), c.level) << c.name;
    }
}

TEST_F(DriversIniTest, HasDriverInfNeedsAnInfOfTheMatchingStream) {
    struct Case {
        const char* name;
        bool hasInf;
    };
    // A matching name alone is not enough. XL has the key XL.INF, yet it is hidden and its INF
    // value is not read. Model B has PSINF, which is neither PSINF.X64 nor PS.INF, so it counts as
    // having none.
    const Case cases[] = {
        {"Vantrel A PCL x64", true},  // PCLINF.X64
        {"Old A PS", true},           // PSInf.X64
        {"Vantrel A XL", false},      // XL is hidden
        {"Vantrel B PS", false},      // only PSINF without platform
        {"Nobody", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriversIni::HasDriverInf(c.name), c.hasInf) << c.name;
    }
}

TEST_F(DriversIniTest, HasDriverInfReadsTheGivenList) {
    IniFile own(false);
    own.SetValue("Printer", "P", "Own");
    own.SetValue("Own", "Streams", "PCL");
    own.SetValue("Own", "PCLName", "Own PCL");
    own.SetValue("Own", "PCL.INF", "own.inf");
    // Both the name and the INF value must come from the given list: PCLINF.X64 is missing there,
    // so PCL.INF supplies "own.inf". The same name is unknown to the global list.
    EXPECT_TRUE(DriversIni::HasDriverInf("Own PCL", &own));
    EXPECT_FALSE(DriversIni::HasDriverInf("Own PCL"));
}

}  // namespace
