/*
 * Tests the text form of the machine profile and its way through a file. Profiles go out through
 * ToText or Save, come back through ApplyText or Load, and are compared as whole values, so a
 * field lost on either side shows as a difference. Malformed input and missing paths are tried as
 * well, to show that the old values stay.
 */
#include "platform/MachineProfile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

// The exact text that ToText must give for a default profile, key order and empty lists included;
// a new field or a changed default needs its line here too.
constexpr char kDefaultText[] =
    "; Machine profile\n"
    "OsMajor=5\n"
    "OsMinor=2\n"
    "OsBuild=3790\n"
    "PlatformId=2\n"
    "ServicePackMajor=2\n"
    "ServicePackMinor=0\n"
    "ServicePack=Service Pack 2\n"
    "ProductType=1\n"
    "Architecture=9\n"
    "ComputerName=VANTREL-PC\n"
    "UserName=Admin\n"
    "LanguageId=1033\n"
    "CodePage=65001\n"
    "MemoryBytes=2147483648\n"
    "CpuMhz=2400\n"
    "Drives=C:fixed,D:cdrom\n"
    "Dpi=96\n"
    "Groups=Everyone,Administrators,Users\n"
    "DenyOnlyGroups=\n"
    "DiskFreeBytes=21474836480\n"
    "WmiAvailable=1\n"
    "LogonRequired=0\n"
    "LogonUser=\n"
    "LogonPassword=\n"
    "Ipv4Addresses=192.168.0.10\n"
    "Hosts=\n";

TEST(MachineProfileTest, DefaultsDescribeAnEnglishXpX64Sp2Workstation) {
    EXPECT_EQ(MachineProfile().ToText(), kDefaultText);
}

TEST(MachineProfileTest, TextRoundTrip) {
    MachineProfile vista;
    // Values other than the defaults, since a field that was not written would otherwise read back
    // as equal.
    vista.osMajor = 6;
    vista.osMinor = 0;
    vista.osBuild = 6002;
    vista.servicePack = "";
    vista.computerName = "OFFICE";
    vista.codePage = 1252;
    vista.memoryBytes = 8ull << 30;
    vista.drives = {{'C', kDriveFixed, 100ull << 20}, {'E', kDriveRemovable}, {'Z', kDriveRemote}};
    vista.groups = {"Users", "Administrators"};
    vista.denyOnlyGroups = {"Administrators"};
    MachineProfile read;
    read.ApplyText(vista.ToText());
    EXPECT_EQ(read, vista);
}

TEST(MachineProfileTest, ApplyTextTakesKnownKeysAndKeepsDefaultsForTheRest) {
    MachineProfile profile;
    profile.ApplyText(
        "[Profile]\r\n"
        "  osmajor = 6 \r\n"
        "; OsMinor=9\n"
        "# OsBuild=9\n"
        "Unknown=1\n"
        "no equals sign\n"
        "OsBuild=12x\n"
        "CpuMhz=-5\n"
        "Drives=c:3, d:CDROM ,x:ramdisk : 1048576\n"
        "Groups=Administrators, Power Users,,\n"
        "UserName=J. Smith\n");
    MachineProfile expected;
    // Rejected values keep their defaults: "12x" leaves the build at 3790 and "-5" leaves 2400
    // MHz. A drive type may be a number, so "c:3" is a fixed drive C, and empty group entries are
    // dropped.
    expected.osMajor = 6;
    expected.drives = {{'C', kDriveFixed}, {'D', kDriveCdrom}, {'X', kDriveRamdisk, 1048576}};
    expected.groups = {"Administrators", "Power Users"};
    expected.userName = "J. Smith";
    EXPECT_EQ(profile, expected);
}

TEST(MachineProfileTest, DrivesThatDoNotParseLeaveTheList) {
    for (const char* text : {"Drives=C", "Drives=C:floppy", "Drives=1:fixed", "Drives=CC:fixed",
                             "Drives=C:fixed:", "Drives=C:fixed:-1", "Drives=C:fixed:1:2"}) {
        MachineProfile profile;
        profile.ApplyText(text);
        EXPECT_EQ(profile.drives, MachineProfile().drives) << text;
    }
}

class MachineProfileFileTest : public MachineTest {};

TEST_F(MachineProfileFileTest, SaveWritesTheTextAndLoadReadsItBack) {
    MachineProfile profile;
    profile.userName = "Tester";
    const std::filesystem::path file = Root() / "copy.ini";
    ASSERT_TRUE(profile.Save(file));
    MachineProfile read;
    ASSERT_TRUE(read.Load(file));
    EXPECT_EQ(read, profile);
    // Save goes through a temporary file in this same folder, so a leftover would be found here.
    for (const auto& entry : std::filesystem::directory_iterator(Root())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary file left: " << entry.path();
    }
}

TEST_F(MachineProfileFileTest, LoadOfAMissingFileKeepsTheValues) {
    MachineProfile profile;
    profile.dpi = 120;
    EXPECT_FALSE(profile.Load(Root() / "missing.ini"));
    EXPECT_EQ(profile.dpi, 120u);
}

// Save does not create the parent folder.
TEST_F(MachineProfileFileTest, SaveIntoAMissingFolderFails) {
    EXPECT_FALSE(MachineProfile().Save(Root() / "no" / "profile.ini"));
}

}  // namespace
}  // namespace platform
