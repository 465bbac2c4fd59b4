/*
 * Runs OSInfo against registries that the fixture prepares and compares every result with
 * hand-written tables. Detection happens inside the constructor, so a detection test first sets up
 * the registry, then creates the object, then queries it; changing the registry afterwards has no
 * effect on that object. Whole machine profiles cover the local and the named computer, single
 * registry values cover the parsing rules, and bare type codes cover the predicates with no
 * detection at all. The service-pack number has no getter, so the tests see it through the last
 * platform name. Expected log lines are part of the results too.
 */
#include "core/OSInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testsupport/SystemTestSupport.h"

namespace {

using machinetest::Windows;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The 9x key has priority: the case below that holds both 4.10.2222 here and 5.1 under the NT key
// is detected as 98 SE.
const char kWindowsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kWindowsNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// Compared with the logged line for equality, so a change of wording in OSInfo must be repeated
// here.
const char kCouldNotLocate[] = "OSInfo::initialize: could not locate version info in the registry!";

// Starts from an empty vector because GetPlatformNames appends. The order is kept, so comparisons
// also fix the sequence of the names, with the service-pack name last.
std::vector<std::string> Names(const OSInfo& os) {
    std::vector<CStdStr> names;
    os.GetPlatformNames(names);
    return std::vector<std::string>(names.begin(), names.end());
}

// One machine profile and what detection must make of it. Both the local and the named-computer
// table use this type, but the named-computer test does not read driverVersion or log.
struct DetectionCase {
    const char* label;
    Windows windows;
    // Written as a plain number, so the tables also pin the values of the type codes: renumbering
    // the constants in OSInfo breaks these rows.
    int type;
    uint32_t major;
    uint32_t minor;
    bool is64Bit;
    int driverVersion;
    // The whole list in order. The last entry carries the service pack: "2KSP4" for pack 4 on
    // Windows 2000, "VISTANOSP" for none, and a bare "NOSP" where the type has no prefix of its
    // own.
    std::vector<std::string> names;
    // The complete log of the case; an empty list means that detection must stay silent.
    std::vector<std::string> log;
};

// Detection on the local computer: NT 5 and 6 take the 64-bit flag from this 64-bit build.
const DetectionCase kLocalCases[] = {
    {"95", machinetest::kWin95, 0, 4, 0, false, 0, {"95", "9X", "X86", "NOSP"}, {}},
    {"98", machinetest::kWin98, 1, 4, 10, false, 0, {"98", "9X", "X86", "NOSP"}, {}},
    {"98 SE", machinetest::kWin98SE, 2, 4, 10, false, 0, {"98", "98SE", "9X", "X86", "NOSP"}, {}},
    {"ME", machinetest::kWinME, 3, 4, 90, false, 0, {"ME", "9X", "X86", "NOSP"}, {}},
    {"NT 4.0",
     machinetest::kNT4,
     4,
     4,
     0,
     false,
     2,
     {"NT", "NT_XP", "NT_VISTA", "X86", "NTSP6"},
     {}},
    {"2000",
     machinetest::kWin2000,
     5,
     5,
     0,
     true,
     3,
     {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2KSP4"},
     {}},
    {"XP",
     machinetest::kXP,
     7,
     5,
     1,
     true,
     3,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "XPX64", "XPSP3"},
     {}},
    {"XP x64",
     machinetest::kXPx64,
     7,
     5,
     2,
     true,
     3,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "XPX64", "XPSP2"},
     {}},
    {"2003",
     machinetest::k2003,
     6,
     5,
     2,
     true,
     3,
     {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "2K3X64", "2K3SP1"},
     {}},
    {"Vista",
     machinetest::kVista,
     9,
     6,
     0,
     true,
     3,
     {"VISTA", "NT_VISTA", "2K_VISTA", "VISTA64", "X64", "VISTANOSP"},
     {}},
    {"unknown NT 7.0",
     machinetest::kNT7,
     -1,
     7,
     0,
     false,
     0,
     {"NOSP"},
     {"OSInfo::initialize: invalid NT version (major: 7, minor 0)"}},
};

// Adds nothing to its base; it gives the tests their suite name and the registry and log helpers.
class OSInfoTest : public systemtest::SystemTest {};

// An unknown version still reports what was read: NT 7.0 gives type -1 but major 7, and one log
// line.
TEST_F(OSInfoTest, DetectsEveryProfileOfTheLocalComputer) {
    for (const DetectionCase& c : kLocalCases) {
        SCOPED_TRACE(c.label);
        UseWindows(c.windows);
        // Comes after the profile is set up, so LogLines at the end of the pass holds only what
        // this object caused.
        ClearLog();

        // Detection runs here, so the profile must already be in place.
        const OSInfo os;
        EXPECT_EQ(os.GetType(), c.type);
        EXPECT_EQ(os.GetMajorVersion(), c.major);
        EXPECT_EQ(os.GetMinorVersion(), c.minor);
        EXPECT_EQ(os.Is64Bit(), c.is64Bit);
        EXPECT_EQ(os.GetDriverVersion(), c.driverVersion);
        EXPECT_EQ(Names(os), c.names);
        EXPECT_EQ(LogLines(), c.log);
    }
}

// A named computer is 64-bit only when its registry has the installer key under Wow6432Node.
const DetectionCase kRemoteCases[] = {
    {"2003 x86",
     machinetest::k2003,
     6,
     5,
     2,
     false,
     3,
     {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2K3SP1"},
     {}},
    {"2003 x64",
     machinetest::k2003x64,
     6,
     5,
     2,
     true,
     3,
     {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "2K3X64", "2K3SP2"},
     {}},
    {"XP x86",
     machinetest::kXP,
     7,
     5,
     1,
     false,
     3,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "XPX86", "XPSP3"},
     {}},
    {"Vista x64",
     machinetest::kVista,
     9,
     6,
     0,
     true,
     3,
     {"VISTA", "NT_VISTA", "2K_VISTA", "VISTA64", "X64", "VISTANOSP"},
     {}},
    {"98 SE", machinetest::kWin98SE, 2, 4, 10, false, 0, {"98", "98SE", "9X", "X86", "NOSP"}, {}},
    {"NT 4.0",
     machinetest::kNT4,
     4,
     4,
     0,
     false,
     2,
     {"NT", "NT_XP", "NT_VISTA", "X86", "NTSP6"},
     {}},
};

// The 2003 x86 row is the sharpest check: it must come out as 32-bit although both this build and
// the local machine are 64-bit.
TEST_F(OSInfoTest, DetectsANamedComputerFromItsOwnRegistry) {
    // The local computer stays a Vista x64 machine throughout.
    UseWindows(machinetest::kVista);
    // Gives each case its own computer, SRV0 to SRV5, so no case can read values that an earlier
    // one left behind.
    int index = 0;
    for (const DetectionCase& c : kRemoteCases) {
        SCOPED_TRACE(c.label);
        const std::string name = "SRV" + std::to_string(index++);
        AddComputer(name, c.windows);
        // A mistaken read of the local registry would show as type 9 and version 6.0, which the
        // 2003, XP, 98 SE and NT 4.0 rows would reject.
        const OSInfo os(name.c_str());
        EXPECT_EQ(os.GetType(), c.type);
        EXPECT_EQ(os.GetMajorVersion(), c.major);
        EXPECT_EQ(os.GetMinorVersion(), c.minor);
        EXPECT_EQ(os.Is64Bit(), c.is64Bit);
        EXPECT_EQ(Names(os), c.names);
    }
    // The log is never cleared in the loop, so this one check covers all the cases together.
    EXPECT_THAT(LogLines(), IsEmpty());
}

// No computer of this name is added. The constructor must still finish and leave the object at its
// defaults: type unknown, versions 0, flag false.
TEST_F(OSInfoTest, AnUnreachableComputerIsUnknown) {
    const OSInfo os("NOWHERE");
    EXPECT_EQ(os.GetType(), OSInfo::kUnknown);
    EXPECT_EQ(os.GetMajorVersion(), 0u);
    EXPECT_EQ(os.GetMinorVersion(), 0u);
    EXPECT_FALSE(os.Is64Bit());
    EXPECT_EQ(Names(os), std::vector<std::string>{"NOSP"});
    const std::vector<std::string> log = LogLines();
    // Stops the test when the log is empty, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(log.empty());
    // Only the last line is fixed; a failed connection may log lines of its own before it.
    EXPECT_EQ(log.back(), kCouldNotLocate);
}

TEST_F(OSInfoTest, ANullOrEmptyNameIsTheLocalComputer) {
    UseWindows(machinetest::kXPx64);
    // The cast keeps the argument a pointer. A literal 0 would choose the constructor that takes a
    // type code and give a kWin95 object without any detection.
    EXPECT_EQ(OSInfo(static_cast<const char*>(nullptr)).GetType(), OSInfo::kWinXP);
    EXPECT_EQ(OSInfo("").GetType(), OSInfo::kWinXP);
    EXPECT_TRUE(OSInfo("").Is64Bit());
}

// The raw registry texts of one case, followed by the expected result. A null pointer leaves a
// value out of the registry, while an empty string writes an empty value.
struct ValueCase {
    const char* label;
    const char* versionNumber;     // 9x; nullptr: absent
    // Written only together with versionNumber, so it must not be null in a row that has one. The
    // text "A" separates 98 SE from 98 at version 4.10.
    const char* subVersionNumber;  // 9x
    const char* currentVersion;    // NT; nullptr: absent
    // Matters at version 5.2, where a name containing 2003 gives type 6 and another name gives
    // type 7.
    const char* productName;       // NT
    // The source of the service-pack number: "Service Pack 2" gives 2, a plain "3" gives 3, and
    // "Service Pack Beta" gives 0, which shows as NOSP.
    const char* csdVersion;        // NT; nullptr: absent
    int type;
    uint32_t major;
    uint32_t minor;
    bool is64Bit;
    std::vector<std::string> names;
    std::vector<std::string> log;
};

const ValueCase kValueCases[] = {
    {"98 SE with a lower-case a between blanks",
     "4.10.2222",
     " a ",
     nullptr,
     nullptr,
     nullptr,
     2,
     4,
     10,
     false,
     {"98", "98SE", "9X", "X86", "NOSP"},
     {}},
    {"98 with another sub-version",
     "4.10.1998",
     "B",
     nullptr,
     nullptr,
     nullptr,
     1,
     4,
     10,
     false,
     {"98", "9X", "X86", "NOSP"},
     {}},
    {"95",
     "4.00.950",
     "",
     nullptr,
     nullptr,
     nullptr,
     0,
     4,
     0,
     false,
     {"95", "9X", "X86", "NOSP"},
     {}},
    {"ME",
     "4.90.3000",
     "",
     nullptr,
     nullptr,
     nullptr,
     3,
     4,
     90,
     false,
     {"ME", "9X", "X86", "NOSP"},
     {}},
    {"9x of major 3",
     "3.95",
     "",
     nullptr,
     nullptr,
     nullptr,
     -1,
     3,
     95,
     false,
     {"NOSP"},
     {"OSInfo::initialize: invalid 9X version (major: 3, minor: 95)"}},
    {"9x version ahead of an NT version",
     "4.10.2222",
     "A",
     "5.1",
     "Microsoft Windows XP",
     "Service Pack 2",
     2,
     4,
     10,
     false,
     {"98", "98SE", "9X", "X86", "NOSP"},
     {}},
    {"5.2 without 2003 in the product name",
     nullptr,
     nullptr,
     "5.2",
     "Microsoft Windows XP",
     "Service Pack 2",
     7,
     5,
     2,
     true,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "XPX64", "XPSP2"},
     {}},
    {"2003 anywhere in the product name",
     nullptr,
     nullptr,
     "5.2",
     "Microsoft Windows Server 2003 R2",
     "",
     6,
     5,
     2,
     true,
     {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "2K3X64", "2K3NOSP"},
     {}},
    {"5.3 keeps the flag and the service pack",
     nullptr,
     nullptr,
     "5.3",
     "",
     "Service Pack 2",
     -1,
     5,
     3,
     true,
     {"SP2"},
     {}},
    {"7.0 reads no service pack",
     nullptr,
     nullptr,
     "7.0",
     "",
     "Service Pack 1",
     -1,
     7,
     0,
     false,
     {"NOSP"},
     {"OSInfo::initialize: invalid NT version (major: 7, minor 0)"}},
    {"a service pack with more text after a comma",
     nullptr,
     nullptr,
     "5.1",
     "",
     "Service Pack 1, v.1234",
     7,
     5,
     1,
     true,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "XPX64", "XPSP1"},
     {}},
    {"a service pack whose last word is no number",
     nullptr,
     nullptr,
     "5.0",
     "",
     "Service Pack Beta",
     5,
     5,
     0,
     true,
     {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2KNOSP"},
     {}},
    {"a service pack without a blank",
     nullptr,
     nullptr,
     "6.0",
     "",
     "3",
     9,
     6,
     0,
     true,
     {"VISTA", "NT_VISTA", "2K_VISTA", "VISTA64", "X64", "VISTASP3"},
     {}},
    {"no CSDVersion",
     nullptr,
     nullptr,
     "4.0",
     "",
     nullptr,
     4,
     4,
     0,
     false,
     {"NT", "NT_XP", "NT_VISTA", "X86", "NTNOSP"},
     {}},
    {"a version without a minor field",
     nullptr,
     nullptr,
     "6",
     "",
     nullptr,
     9,
     6,
     0,
     true,
     {"VISTA", "NT_VISTA", "2K_VISTA", "VISTA64", "X64", "VISTANOSP"},
     {}},
    {"no version at all",
     nullptr,
     nullptr,
     nullptr,
     "Microsoft Windows XP",
     "Service Pack 2",
     -1,
     0,
     0,
     false,
     {"NOSP"},
     {kCouldNotLocate}},
};

TEST_F(OSInfoTest, DetectionReadsTheVersionValues) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.label);
        // All five values are removed first, because a value left from the case before would
        // change the result: a leftover VersionNumber would turn every NT row into a 9x one.
        for (const char* name : {"VersionNumber", "SubVersionNumber"}) {
            RemoveValue(kWindowsKey, name);
        }
        for (const char* name : {"CurrentVersion", "ProductName", "CSDVersion"}) {
            RemoveValue(kWindowsNtKey, name);
        }
        // Both 9x values are written or neither is, which is why the NT rows can hold null for the
        // two of them.
        if (c.versionNumber != nullptr) {
            SetText(kWindowsKey, "VersionNumber", c.versionNumber);
            SetText(kWindowsKey, "SubVersionNumber", c.subVersionNumber);
        }
        if (c.currentVersion != nullptr) {
            SetText(kWindowsNtKey, "CurrentVersion", c.currentVersion);
        }
        if (c.productName != nullptr) {
            SetText(kWindowsNtKey, "ProductName", c.productName);
        }
        // Skipped for a null, so the "no CSDVersion" row tests a missing value and not an empty
        // one.
        if (c.csdVersion != nullptr) {
            SetText(kWindowsNtKey, "CSDVersion", c.csdVersion);
        }
        // Drops anything logged while the values were removed and written.
        ClearLog();

        const OSInfo os;
        EXPECT_EQ(os.GetType(), c.type);
        EXPECT_EQ(os.GetMajorVersion(), c.major);
        EXPECT_EQ(os.GetMinorVersion(), c.minor);
        EXPECT_EQ(os.Is64Bit(), c.is64Bit);
        EXPECT_EQ(Names(os), c.names);
        EXPECT_EQ(LogLines(), c.log);
    }
}

// A type code with the answers that follow from the code alone.
struct TypeCase {
    int type;
    // Code 8 is neither 9x nor NT and answers true only to Is64Bit. Code 9 is the reverse: Vista
    // and NT, but not 64-bit, because the flag is set by detection and not by the code.
    bool is9x, isNT, is2000OrLater, isXPOrLater, is64Bit, isVista;
    int driverVersion;
    // Without the flag the names take the 32-bit form: code 7 gives "X86" and "XPX86", where local
    // detection of XP gives "X64" and "XPX64".
    std::vector<std::string> names;
};

// Objects made from a type code: no flag, service pack 0.
const TypeCase kTypeCases[] = {
    {-1, false, false, false, false, false, false, 0, {"NOSP"}},
    {0, true, false, false, false, false, false, 0, {"95", "9X", "X86", "NOSP"}},
    {1, true, false, false, false, false, false, 0, {"98", "9X", "X86", "NOSP"}},
    {2, true, false, false, false, false, false, 0, {"98", "98SE", "9X", "X86", "NOSP"}},
    {3, true, false, false, false, false, false, 0, {"ME", "9X", "X86", "NOSP"}},
    {4, false, true, false, false, false, false, 2, {"NT", "NT_XP", "NT_VISTA", "X86", "NTNOSP"}},
    {5,
     false,
     true,
     true,
     false,
     false,
     false,
     3,
     {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2KNOSP"}},
    {6,
     false,
     true,
     true,
     true,
     false,
     false,
     3,
     {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2K3NOSP"}},
    {7,
     false,
     true,
     true,
     true,
     false,
     false,
     3,
     {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "XPX86", "XPNOSP"}},
    {8, false, false, false, false, true, false, 0, {"X64", "X64NOSP"}},
    {9,
     false,
     true,
     true,
     true,
     false,
     true,
     3,
     {"VISTA", "NT_VISTA", "2K_VISTA", "X86", "VISTANOSP"}},
    {10, false, false, false, false, false, false, 0, {"NOSP"}},
};

// Also covers codes outside the known range: 10 is returned by GetType unchanged but otherwise
// behaves like kUnknown.
TEST_F(OSInfoTest, ObjectsMadeFromATypeCodeDetectNothing) {
    for (const TypeCase& c : kTypeCases) {
        SCOPED_TRACE(c.type);
        const OSInfo os(c.type);
        EXPECT_EQ(os.GetType(), c.type);
        EXPECT_EQ(os.Is9x(), c.is9x);
        EXPECT_EQ(os.IsNT(), c.isNT);
        EXPECT_EQ(os.Is2000OrLater(), c.is2000OrLater);
        EXPECT_EQ(os.IsXPOrLater(), c.isXPOrLater);
        EXPECT_EQ(os.Is64Bit(), c.is64Bit);
        EXPECT_EQ(os.IsVista(), c.isVista);
        EXPECT_EQ(os.GetDriverVersion(), c.driverVersion);
        // Versions stay 0 even for a code such as 7, since they come from the registry and never
        // from the type.
        EXPECT_EQ(os.GetMajorVersion(), 0u);
        EXPECT_EQ(os.GetMinorVersion(), 0u);
        EXPECT_EQ(Names(os), c.names);
    }
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(OSInfoTest, PlatformNamesAreAppended) {
    // The entry put in beforehand must survive in first place; it would be lost if the vector were
    // cleared.
    std::vector<CStdStr> names = {"FIRST"};
    OSInfo(OSInfo::kWin64).GetPlatformNames(names);
    EXPECT_THAT(names, ElementsAreArray({"FIRST", "X64", "X64NOSP"}));
}

// Copy construction and assignment treat the service pack and versions differently, and callers
// rely on the second form to override the kind of a detected object.
TEST_F(OSInfoTest, CopiesCarryTheKindButAssignmentKeepsTheTargetsVersions) {
    UseWindows(machinetest::kXPx64);
    const OSInfo detected;
    // Makes sure that the source really has pack 2; otherwise the XPNOSP of the copy below would
    // prove nothing.
    ASSERT_EQ(Names(detected).back(), "XPSP2");

    // The new object starts with pack 0 and versions 0, and only the kind and the flag are carried
    // over.
    const OSInfo copy(detected);
    EXPECT_EQ(copy.GetType(), OSInfo::kWinXP);
    EXPECT_TRUE(copy.Is64Bit());
    EXPECT_EQ(copy.GetMajorVersion(), 0u);
    EXPECT_EQ(Names(copy).back(), "XPNOSP");

    // Detects XP x64 first, so it holds 5.2 and pack 2 before the assignment.
    OSInfo overridden;
    overridden = OSInfo(OSInfo::kWinNT4);
    EXPECT_EQ(overridden.GetType(), OSInfo::kWinNT4);
    EXPECT_FALSE(overridden.Is64Bit());
    EXPECT_EQ(overridden.GetMajorVersion(), 5u);
    EXPECT_EQ(overridden.GetMinorVersion(), 2u);
    // A mix of both objects: the NT prefix follows the assigned type, while the 2 is the pack this
    // object detected itself.
    EXPECT_EQ(Names(overridden).back(), "NTSP2");
}

TEST_F(OSInfoTest, EachObjectDetectsAnew) {
    UseWindows(machinetest::kXPx64);
    EXPECT_EQ(OSInfo().GetType(), OSInfo::kWinXP);
    // The machine changes between two objects in one process; a result kept in a static variable
    // would still say XP.
    UseWindows(machinetest::kVista);
    EXPECT_EQ(OSInfo().GetType(), OSInfo::kWinVista);
}

// Needs no fixture, since the answer is fixed at compile time. The local tables above depend on it
// for their 64-bit flags.
TEST(IsBuild64BitTest, ThisBuildIs64Bit) {
    EXPECT_TRUE(IsBuild64Bit());
}

}  // namespace
