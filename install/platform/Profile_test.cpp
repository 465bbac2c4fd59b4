/*
 * Runs the profile functions on a simulated machine, once as Windows 98 and once as XP, to show
 * that the same section is kept in the file on one and in the registry on the other. Each test
 * selects the system before it touches files or settings, then checks both the values returned and
 * what was stored.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ConfigKey.h"
#include "platform/LastError.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class ProfileTest : public MachineTest {
  protected:
    // The size must not exceed the 64 characters of the buffer. A call that writes nothing leaves
    // "sentinel" there, which matches neither the default nor a stored value.
    static std::string Get(const char* section, const char* key, uint32_t size = 64) {
        char buffer[64] = "sentinel";
        const uint32_t copied = GetProfileString(section, key, "dflt", buffer, size);
        EXPECT_EQ(copied, std::string(buffer).size());
        return buffer;
    }
};

TEST_F(ProfileTest, NineXKeepsTheWindowsSectionInWinIni) {
    UseWindows(machinetest::kWin98);
    // Section "Ports" has the same key with another value, so a search that ignored sections would
    // return "other".
    ASSERT_TRUE(WriteFile("C:\\WINDOWS\\win.ini",
                          "; comment=no\r\n[Ports]\r\ndevice=other\r\n[ windows ]\r\n"
                          "  DEVICE = Laser,LASERDRV,LPT1:  \r\n"));
    // GetProfileString matches section and key ignoring case and blanks.
    EXPECT_EQ(Get("Windows", "device"), "Laser,LASERDRV,LPT1:");
    EXPECT_EQ(Get("windows", "missing"), "dflt");
    EXPECT_EQ(Get("absent", "device"), "dflt");
    // A text that does not fit is cut to size - 1 characters.
    EXPECT_EQ(Get("windows", "device", 6), "Laser");

    // The three writes cover a key that is replaced, a key added to a present section and a new
    // section.
    ASSERT_TRUE(WriteProfileString("windows", "device", "Ink,INKDRV,LPT2:"));
    ASSERT_TRUE(WriteProfileString("windows", "Spooler", "yes"));
    ASSERT_TRUE(WriteProfileString("Fonts", "Sans", "sans.ttf"));
    EXPECT_EQ(
        ReadFile("C:\\WINDOWS\\WIN.INI"),
        "; comment=no\r\n[Ports]\r\ndevice=other\r\n[ windows ]\r\ndevice=Ink,INKDRV,LPT2:\r\n"
        "Spooler=yes\r\n[Fonts]\r\nSans=sans.ttf\r\n");
}

TEST_F(ProfileTest, NtMapsTheWindowsSectionToTheUsersRegistry) {
    UseWindows(machinetest::kXP);
    ASSERT_TRUE(WriteFile("C:\\WINDOWS\\win.ini", "[windows]\r\ndevice=FromFile,x,LPT1:\r\n"));
    // The file does hold a "device", so getting the default proves that it is not consulted.
    EXPECT_EQ(Get("windows", "device"), "dflt");
    ASSERT_TRUE(WriteProfileString("windows", "Device", "Laser,winspool,LPT1:"));
    ConfigKey key;
    ASSERT_EQ(key.OpenPath(kHKeyCurrentUser,
                           "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", kKeyRead),
              kErrorSuccess);
    EXPECT_EQ(key.ReadText("Device"), "Laser,winspool,LPT1:");
    EXPECT_EQ(Get("WINDOWS", "device"), "Laser,winspool,LPT1:");
    // The file is left alone.
    EXPECT_EQ(ReadFile("C:\\WINDOWS\\win.ini"), "[windows]\r\ndevice=FromFile,x,LPT1:\r\n");
    // No buffer: nothing copied.
    EXPECT_EQ(GetProfileString("windows", "device", "", nullptr, 10), 0u);
}

}  // namespace
}  // namespace platform
