/*
 * Checks the system-information functions by changing the local machine's profile and comparing
 * what they then report. Outputs and buffers are filled with a marker beforehand, which shows
 * whether a call wrote to them, and the failure tests also compare the thread's last error. The
 * free-space tests need folders on the host as well as profile entries, because a listed drive
 * holds a disc only when its folder exists.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class SystemInfoTest : public MachineTest {};

TEST_F(SystemInfoTest, ComputerNameIsTheUpperCaseNetBiosName) {
    const struct {
        const char* profileName;
        const char* expected;
    } cases[] = {
        {"vantrel-pc", "VANTREL-PC"},
        {"Office-Computer-Two", "OFFICE-COMPUTER"},  // cut to 15 characters
        {"", ""},
    };
    for (const auto& c : cases) {
        ChangeProfile([&](auto& profile) { profile.computerName = c.profileName; });
        // Exactly the longest NetBIOS name of 15 characters and its NUL, so the cut name in the
        // second case just fits.
        char buffer[16];
        // No byte is zero beforehand, so the NUL that ends the text must come from the call, also
        // for the empty name.
        std::memset(buffer, 'x', sizeof buffer);
        uint32_t size = sizeof buffer;
        ASSERT_TRUE(GetComputerName(buffer, &size)) << c.profileName;
        // GetComputerName: on success the size is the name's length without the NUL.
        EXPECT_EQ(size, std::strlen(c.expected)) << c.profileName;
        EXPECT_STREQ(buffer, c.expected) << c.profileName;
    }
}

TEST_F(SystemInfoTest, ComputerNameThatDoesNotFitReportsTheSizeNeeded) {
    ChangeProfile([&](auto& profile) { profile.computerName = "VANTREL-PC"; });
    // One character short: the ten letters of the name fit, but not the NUL after them.
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t size = sizeof buffer;
    SetLastError(0);
    // The name and its NUL need 11 characters: ERROR_BUFFER_OVERFLOW with the size needed.
    EXPECT_FALSE(GetComputerName(buffer, &size));
    EXPECT_EQ(GetLastError(), kErrorBufferOverflow);
    EXPECT_EQ(size, 11u);
    // Compared by length, since the untouched buffer has no NUL to stop at.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
    // The size would be large enough, so the null buffer alone causes the failure.
    uint32_t noBuffer = 16;
    EXPECT_FALSE(GetComputerName(nullptr, &noBuffer));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

TEST_F(SystemInfoTest, UserNameSizeCountsTheNul) {
    ChangeProfile([&](auto& profile) { profile.userName = "J. Smith"; });
    char buffer[514];
    uint32_t size = sizeof buffer;
    ASSERT_TRUE(GetUserName(buffer, &size));
    // GetUserName: on success the size counts the characters copied with the NUL.
    EXPECT_EQ(size, 9u);
    EXPECT_STREQ(buffer, "J. Smith");

    // The boundary again: the name has 8 characters and needs 9 with its NUL.
    char small[8];
    std::memset(small, 'x', sizeof small);
    size = sizeof small;
    EXPECT_FALSE(GetUserName(small, &size));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, 'x'));
}

TEST_F(SystemInfoTest, MemoryAndArchitectureComeFromTheProfile) {
    ChangeProfile([&](auto& profile) {
        // 3 GiB is 3,221,225,472 bytes, beyond a signed 32-bit number; the ull suffix makes the
        // shift a 64-bit one.
        profile.memoryBytes = 3ull << 30;
        profile.architecture = kArchitectureIa64;
    });
    MemoryStatus memory;
    memory.totalPhys = kSentinel;
    GlobalMemoryStatus(&memory);
    EXPECT_EQ(memory.totalPhys, 3ull << 30);
    EXPECT_EQ(memory.availPhys, 3ull << 30);
    SystemInfo info;
    info.processorArchitecture = 0xdeadbeef;
    GetSystemInfo(&info);
    EXPECT_EQ(info.processorArchitecture, kArchitectureIa64);
}

TEST_F(SystemInfoTest, DriveTypesOfRoots) {
    ChangeProfile([&](auto& profile) {
        // This replaces the whole drive list, so E: below is a letter that the profile does not
        // know.
        profile.drives = {{'C', kDriveFixed}, {'D', kDriveCdrom}, {'Z', kDriveRemote}};
    });
    // Only a bare root counts. A folder on a listed drive, a digit before the colon and a network
    // path, which has no colon in second place, all give the same answer as an unlisted letter.
    const struct {
        const char* root;
        uint32_t type;
    } cases[] = {
        {"C:\\", kDriveFixed},
        {"c:\\", kDriveFixed},
        {"C:", kDriveFixed},
        {"D:/", kDriveCdrom},
        {"z:\\", kDriveRemote},
        {"E:\\", kDriveNoRootDir},
        {"C:\\WINDOWS", kDriveNoRootDir},
        {"", kDriveNoRootDir},
        {"1:\\", kDriveNoRootDir},
        {"\\\\PC\\C$\\", kDriveNoRootDir},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDriveType(c.root), c.type) << c.root;
    }
}

TEST_F(SystemInfoTest, FreeSpaceOfADriveWithADisc) {
    // 5 GiB does not fit in 32 bits, so a figure cut to that width would show.
    ChangeProfile([&](auto& profile) { profile.diskFreeBytes = 5ull << 30; });
    // The last path also relies on folder names being found whatever their case.
    for (const char* folder : {"C:", "C:\\", "c:\\windows"}) {
        uint64_t available = kSentinel;
        uint64_t total = kSentinel;
        uint64_t totalFree = kSentinel;
        ASSERT_TRUE(GetDiskFreeSpaceEx(folder, &available, &total, &totalFree)) << folder;
        EXPECT_EQ(available, 5ull << 30) << folder;
        EXPECT_EQ(total, 5ull << 30) << folder;
        EXPECT_EQ(totalFree, 5ull << 30) << folder;
    }
    // Creating the drive's root folder is what puts a disc into the listed CD-ROM drive.
    ASSERT_TRUE(MakeDirs("D:\\"));
    uint64_t available = kSentinel;
    ASSERT_TRUE(GetDiskFreeSpaceEx("D:\\", &available, nullptr, nullptr));
    EXPECT_EQ(available, 0u);  // a CD-ROM has no free space
}

TEST_F(SystemInfoTest, ADriveMayHaveAFreeSpaceOfItsOwn) {
    ChangeProfile([&](auto& profile) {
        profile.diskFreeBytes = 5ull << 30;
        // C: has 100 MiB of its own, while E: names no figure and so falls back to the profile's 5
        // GiB.
        profile.drives = {{'C', kDriveFixed, 100ull << 20}, {'E', kDriveRemovable}};
    });
    ASSERT_TRUE(MakeDirs("E:\\"));
    uint64_t available = kSentinel;
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\Windows", &available, nullptr, nullptr));
    EXPECT_EQ(available, 100ull << 20);
    ASSERT_TRUE(GetDiskFreeSpaceEx("E:", &available, nullptr, nullptr));
    EXPECT_EQ(available, 5ull << 30);
}

TEST_F(SystemInfoTest, FreeSpaceFailures) {
    // Equal errors come from different steps: E: and the path without a letter stop at the profile
    // lookup, while the missing folder passes both drive checks and fails at the folder itself.
    const struct {
        const char* folder;
        uint32_t error;
    } cases[] = {
        {"E:\\", kErrorPathNotFound},  // drive not listed
        {"C:\\No Such Folder", kErrorPathNotFound},
        {"WINDOWS", kErrorPathNotFound},  // no drive letter
        {"D:\\", kErrorNotReady},         // listed CD-ROM drive without a disc
    };
    for (const auto& c : cases) {
        uint64_t available = kSentinel;
        // Cleared for each case, so that an error left by the case before cannot pass for this
        // one.
        SetLastError(0);
        EXPECT_FALSE(GetDiskFreeSpaceEx(c.folder, &available, nullptr, nullptr)) << c.folder;
        EXPECT_EQ(GetLastError(), c.error) << c.folder;
        EXPECT_EQ(available, kSentinel) << c.folder;
    }
}

}  // namespace
}  // namespace platform
