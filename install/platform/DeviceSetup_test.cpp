/*
 * Drives the device-installation calls: INF copies and class lookup, device sets and their
 * properties, class-installer requests, driver updates, node status, entry points and install
 * waits. Tests seed files and devices through helpers such as WriteFile and AddDevice, make a
 * call, and read the last error right after an expected failure, before another call can change
 * it. A device set is opened or created first, its records are passed to the property and
 * installer calls, and the set is destroyed at the end. ListDevices reports what the machine has
 * registered, which separates a change in a set from a change in the machine.
 */
#include "platform/DeviceSetup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/KernelObjects.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/SetupApi.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class DeviceSetupTest : public MachineTest {
  protected:
    // Builds the full path where an installed INF is expected, asking for the Windows folder on
    // each call so that no test depends on a fixed location.
    static std::string Inf(const std::string& name) {
        return GetWindowsDirectory() + "\\Inf\\" + name;
    }
};

TEST_F(DeviceSetupTest, CopyAndUninstallOemInf) {
    ASSERT_TRUE(WriteFile("C:\\Drv\\a.inf", "[Version]\nClass = \"Image\" ; scanners\n"));
    // Too small on purpose: even the bare name "oem0.inf" takes 9 bytes with its NUL, and the call
    // returns the full path.
    char name[8];
    uint32_t required = 0;
    EXPECT_FALSE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, name,
                                 sizeof name, &required, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // The required size covers the whole destination path plus one byte for the NUL, not just the
    // file name.
    EXPECT_EQ(required, Inf("oem0.inf").size() + 1);

    char full[260];
    char* part = nullptr;
    // The refused call must not have left a copy or used up a number: this one runs with
    // kSpCopyNoOverwrite and still gets oem0.inf.
    ASSERT_TRUE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, full,
                                sizeof full, nullptr, &part));
    EXPECT_EQ(std::string(full), Inf("oem0.inf"));
    EXPECT_EQ(std::string(part), "oem0.inf");
    // Copying the same source again finds the existing copy. The call fails, yet the buffer must
    // still read as that copy's path, so a caller can go on to use it.
    EXPECT_FALSE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, full,
                                 sizeof full, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    EXPECT_EQ(std::string(full), Inf("oem0.inf"));

    char className[32];
    // The installed copy is read here, not the source. Its class line is `"Image" ; scanners`, so
    // the quotes and the trailing comment must both be dropped.
    ASSERT_TRUE(SetupDiGetInfClass(full, nullptr, className, sizeof className, nullptr));
    EXPECT_EQ(std::string(className), "Image");

    // The source's own name is refused as a parameter error; uninstalling takes the name that the
    // copy was given.
    EXPECT_FALSE(SetupUninstallOemInf("a.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    // The name is matched without regard to case: OEM0.INF removes oem0.inf.
    ASSERT_TRUE(SetupUninstallOemInf("OEM0.INF", 0, nullptr));
    EXPECT_EQ(GetFileAttributes(Inf("oem0.inf")), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes(Inf("oem0.PNF")), kInvalidFileAttributes);
    // The name is now well formed but its file is gone, so the error differs from the one for
    // a.inf.
    EXPECT_FALSE(SetupUninstallOemInf("oem0.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Printer makers ship INF files as UTF-16LE and as UTF-8 with a byte-order mark, too.
TEST_F(DeviceSetupTest, InfClassIsReadFromEveryTextForm) {
    // Plain ASCII text, so the UTF-8 case needs only the three mark bytes in front, while the
    // UTF-16LE case needs its mark and a conversion.
    const std::string ansi = "[Version]\r\nClass=Printer ; queues\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ansi.inf", ansi},
        {"utf16.inf", "\xFF\xFE" + AnsiToUtf16Le(ansi)},
        {"utf8.inf", "\xEF\xBB\xBF" + ansi},
    };
    for (const auto& c : cases) {
        // Names the text form in a failure message, since the loop runs the same assertions for
        // each.
        SCOPED_TRACE(c.name);
        const std::string path = std::string("C:\\Drv\\") + c.name;
        ASSERT_TRUE(WriteFile(path, c.bytes));
        char className[32] = {};
        ASSERT_TRUE(
            SetupDiGetInfClass(path.c_str(), nullptr, className, sizeof className, nullptr));
        EXPECT_EQ(std::string(className), "Printer");
    }
}

TEST_F(DeviceSetupTest, DeviceSetsAndProperties) {
    ASSERT_TRUE(AddDevice("USB\\VID_1\\1", {"USB\\VID_1&PID_1", "X123"}));
    // The last argument makes this device absent: it is left out of the kDigcfPresent set below
    // but stays in the registered list.
    ASSERT_TRUE(AddDevice("USB\\VID_1\\2", {"X123"}, false));
    // With neither a class nor kDigcfAllClasses there is nothing to select by, and the call gives
    // no set.
    EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, 0), kInvalidDeviceSet);
    const DeviceSet present =
        SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses | kDigcfPresent);
    SpDevInfoData data;
    EXPECT_TRUE(SetupDiEnumDeviceInfo(present, 0, &data));
    // Index 1 is already past the end, because the absent device was filtered out when the set was
    // built.
    EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 1, &data));
    EXPECT_EQ(GetLastError(), kErrorNoMoreItems);
    // Index 0 worked with the record's default cbSize, so the failure that follows comes from the
    // changed size alone.
    data.cbSize = 28;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 0, &data));
    EXPECT_EQ(GetLastError(), kErrorInvalidUserBuffer);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(present));
    // A destroyed set's handle is refused, not accepted a second time.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(present));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);

    const DeviceSet all = SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses);
    SpDevInfoData device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 0, &device));
    uint32_t required = 0;
    uint32_t type = 0;
    // A null buffer of size 0 asks for the size; the call reports failure but fills in required.
    EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(all, &device, kSpdrpHardwareId, &type, nullptr, 0,
                                                  &required));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // Filled with '?' so that a byte the call leaves unwritten shows up in the comparison.
    std::string ids(required, '?');
    ASSERT_TRUE(SetupDiGetDeviceRegistryProperty(all, &device, kSpdrpHardwareId, &type,
                                                 reinterpret_cast<uint8_t*>(ids.data()), required,
                                                 &required));
    EXPECT_EQ(type, 7u);
    // The explicit length keeps the embedded NULs, which a plain literal conversion would cut at:
    // 15 characters and a NUL, 4 characters and a NUL, then the closing NUL make 22.
    EXPECT_EQ(ids, std::string("USB\\VID_1&PID_1\0X123\0\0", 22));
    ASSERT_TRUE(SetupDiCallClassInstaller(kDifRemove, all, &device));
    // Removal reaches the machine's registered devices, not only the set, and leaves the absent
    // device alone.
    EXPECT_EQ(ListDevices(), std::vector<std::string>{"USB\\VID_1\\2"});
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
}

// A text property of a record; empty when the call fails.
std::string Property(DeviceSet set, SpDevInfoData* device, uint32_t property) {
    // A value longer than 256 bytes fails the call and so comes back empty, just like a property
    // that cannot be read.
    uint8_t buffer[256];
    uint32_t required = 0;
    if (!SetupDiGetDeviceRegistryProperty(set, device, property, nullptr, buffer, sizeof buffer,
                                          &required)) {
        return {};
    }
    // The length is the byte count from the call, so the terminating NUL stays in the result.
    // Callers therefore compare with strings of explicit length, such as 8 for "Printer".
    return std::string(reinterpret_cast<char*>(buffer), required);
}

TEST_F(DeviceSetupTest, RootDeviceIsCreatedRegisteredAndRemoved) {
    ASSERT_TRUE(WriteFile("C:\\Drv\\p.inf",
                          "[Version]\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-"
                          "08002BE10318}\n"));
    uint8_t guid[16];
    char className[32];
    uint32_t required = 0;
    ASSERT_TRUE(SetupDiGetInfClass("C:\\Drv\\p.inf", guid, className, sizeof className, &required));
    EXPECT_STREQ(className, "Printer");
    // The first GUID field is stored low byte first: 4D36E979 becomes 79 E9 36 4D, which puts 0x79
    // at index 0 and 0x4D at index 3.
    EXPECT_EQ(guid[0], 0x79);
    EXPECT_EQ(guid[3], 0x4D);

    const DeviceSet set = SetupDiCreateDeviceInfoList(guid, nullptr);
    SpDevInfoData device;
    // With kDicdGenerateId the name is only the middle part of the instance ID; the ROOT prefix
    // and the number are added, giving ROOT\PRINTER\0000.
    ASSERT_TRUE(
        SetupDiCreateDeviceInfo(set, "Printer", guid, nullptr, nullptr, kDicdGenerateId, &device));
    // A backslash would add a level to the generated ID, so the name is refused. The call gets the
    // same record as before, and later steps still use it for the first device, so a failure must
    // leave it intact.
    EXPECT_FALSE(
        SetupDiCreateDeviceInfo(set, "A\\B", guid, nullptr, nullptr, kDicdGenerateId, &device));
    EXPECT_EQ(GetLastError(), kErrorInvalidDevinstName);
    // Six characters, the NUL that ends the string and the NUL that ends the list make 8 bytes.
    const std::string ids("PRN\\X1\0\0", 8);
    ASSERT_TRUE(SetupDiSetDeviceRegistryProperty(set, &device, kSpdrpHardwareId,
                                                 reinterpret_cast<const uint8_t*>(ids.data()),
                                                 static_cast<uint32_t>(ids.size())));
    const uint32_t flags = kConfigFlagManualInstall;
    EXPECT_TRUE(SetupDiSetDeviceRegistryProperty(set, &device, kSpdrpConfigFlags,
                                                 reinterpret_cast<const uint8_t*>(&flags), 4));
    // Until kDifRegisterDevice runs, the new device exists only in the set, even with its
    // properties already written.
    EXPECT_TRUE(ListDevices().empty());
    ASSERT_TRUE(SetupDiCallClassInstaller(kDifRegisterDevice, set, &device));
    EXPECT_EQ(ListDevices(), std::vector<std::string>{"ROOT\\PRINTER\\0000"});
    // The ID was written as PRN\X1, so this also checks that hardware IDs match without regard to
    // case.
    EXPECT_TRUE(HasHardwareId("ROOT\\PRINTER\\0000", "prn\\x1"));
    EXPECT_EQ(Property(set, &device, kSpdrpClass), std::string("Printer\0", 8));
    EXPECT_EQ(Property(set, &device, kSpdrpEnumeratorName), std::string("ROOT\0", 5));
    // An unknown property code is reported as such, even though no buffer is given.
    EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(set, &device, 99, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidRegProperty);

    // A second root device of the class takes the next number.
    SpDevInfoData second;
    ASSERT_TRUE(
        SetupDiCreateDeviceInfo(set, "printer", guid, nullptr, nullptr, kDicdGenerateId, &second));
    // Without kDicdGenerateId the name is taken as a complete instance ID, so it collides with the
    // device registered above.
    EXPECT_FALSE(
        SetupDiCreateDeviceInfo(set, "ROOT\\PRINTER\\0000", guid, nullptr, nullptr, 0, &second));
    EXPECT_EQ(GetLastError(), kErrorDevinstAlreadyExists);

    ASSERT_TRUE(SetupDiCallClassInstaller(kDifRemove, set, &device));
    // The list is empty although the second device was created, because that one was never
    // registered.
    EXPECT_TRUE(ListDevices().empty());
    // The record outlives its device, so a repeated removal must fail with an error of its own.
    EXPECT_FALSE(SetupDiCallClassInstaller(kDifRemove, set, &device));
    EXPECT_EQ(GetLastError(), kErrorNoSuchDevinst);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceSetupTest, EnumKeysRefuseDeletionUntilTheirListChanges) {
    ASSERT_TRUE(AddDevice("USBPRINT\\MODELA\\7&1", {"USBPRINT\\MODELA"}, true, "Printer"));
    const std::string path = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\MODELA\\7&1";
    // The key's initial access list refuses deletion; the rest of the test changes that list and
    // nothing else.
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, path), kErrorAccessDenied);
    RegKey key = kNullRegKey;
    // Opening for kWriteDac must succeed even while deletion is denied, or the list could not be
    // replaced.
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, path, kWriteDac, &key), 0u);
    SecurityDescriptor descriptor;
    Acl acl;
    InitializeSecurityDescriptor(&descriptor, kSecurityDescriptorRevision);
    // Two allow entries, for the Administrators group and the Local System account; CI passes both
    // on to sub-keys.
    ASSERT_TRUE(SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)(A;CI;0xf003f;;;S-1-5-18)", &acl));
    SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
    ASSERT_EQ(SetRegKeySecurity(key, kDaclSecurityInformation, descriptor), 0u);
    CloseRegKey(key);
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, path), 0u);
    // The registered list follows the Enum keys: deleting the instance key removes the device
    // without any setup call.
    EXPECT_TRUE(ListDevices().empty());
}

TEST_F(DeviceSetupTest, DriverUpdateAndNodeStatus) {
    ASSERT_TRUE(WriteFile("C:\\Drv\\p.inf", "[Version]\nClass=Printer\n"));
    // The class "Unknown" leaves this present device with an install problem, which the driver
    // update later clears.
    ASSERT_TRUE(AddDevice("USBPRINT\\MODELA\\1", {"USBPRINT\\MODELA"}, true, "Unknown"));
    ASSERT_TRUE(AddDevice("LPTENUM\\MODELA\\1", {"USBPRINT\\MODELA"}, false));
    const DeviceSet set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses);
    SpDevInfoData lpt;
    SpDevInfoData usb;
    // Enumeration does not follow the order of adding: the LPTENUM device was added second but
    // comes first.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &lpt));
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &usb));
    EXPECT_EQ(Property(set, &usb, kSpdrpEnumeratorName), std::string("USBPRINT\0", 9));
    uint32_t status = 0;
    uint32_t problem = 0;
    EXPECT_EQ(CmGetDevNodeStatus(&status, &problem, usb.devInst, 0), 0u);
    EXPECT_EQ(problem, kCmProbFailedInstall);
    // An absent device can be enumerated and has a devInst, but no live node to ask about.
    EXPECT_EQ(CmGetDevNodeStatus(&status, &problem, lpt.devInst, 0), kCrNoSuchDevnode);

    // A value that the successful update must overwrite, so the final check for 1 cannot pass by
    // accident.
    int reboot = -1;
    // The INF exists here, so the failure can only come from the hardware ID that no device has.
    EXPECT_FALSE(UpdateDriverForPlugAndPlayDevices(nullptr, "OTHER", "C:\\Drv\\p.inf", 0, &reboot));
    EXPECT_EQ(GetLastError(), kErrorNoSuchDevinst);
    // The ID matches despite its case, which leaves the missing INF as the cause.
    EXPECT_FALSE(UpdateDriverForPlugAndPlayDevices(nullptr, "usbprint\\modela", "C:\\Drv\\no.inf",
                                                   0, &reboot));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    for (const uint32_t code : {kErrorCancelled, kErrorUnknownPort}) {
        // Presets the outcome of the update, and the chosen code must come back as the last error.
        SetDriverUpdateResult(code, false);
        EXPECT_FALSE(UpdateDriverForPlugAndPlayDevices(nullptr, "usbprint\\modela",
                                                       "C:\\Drv\\p.inf", 0, &reboot));
        EXPECT_EQ(GetLastError(), code);
    }
    SetDriverUpdateResult(0, true);
    ASSERT_TRUE(UpdateDriverForPlugAndPlayDevices(nullptr, "usbprint\\modela", "C:\\Drv\\p.inf", 0,
                                                  &reboot));
    EXPECT_EQ(reboot, 1);
    // The set was opened before the update yet shows the new class, so properties are read from
    // the machine's current state and not from a copy taken at opening.
    EXPECT_EQ(Property(set, &usb, kSpdrpClass), std::string("Printer\0", 8));
    EXPECT_EQ(CmGetDevNodeStatus(&status, &problem, usb.devInst, 0), 0u);
    EXPECT_EQ(status, kDnDriverLoaded | kDnStarted);
    // The node is live, so the null status pointer alone causes this code.
    EXPECT_EQ(CmGetDevNodeStatus(nullptr, &problem, usb.devInst, 0), kCrInvalidPointer);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceSetupTest, EntryPointsCanBeMissing) {
    const char* const names[] = {"SetupDiEnumDeviceInfo",
                                 "SetupDiGetINFClassA",
                                 "SetupDiGetClassDevsA",
                                 "SetupDiDestroyDeviceInfoList",
                                 "SetupDiCallClassInstaller",
                                 "SetupDiGetDeviceRegistryPropertyA",
                                 "SetupDiCreateDeviceInfoA",
                                 "SetupDiCreateDeviceInfoList",
                                 "SetupDiSetDeviceRegistryPropertyA",
                                 "SetupOpenInfFileA",
                                 "SetupCloseInfFile",
                                 "SetupDiOpenDevRegKey",
                                 "CMP_WaitNoPendingInstallEvents"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SetupApiLibrary library;
        EXPECT_NE(library.GetProc(name), nullptr);
        // The function is marked missing after the library object exists, so GetProc must consult
        // the mark on each lookup and not only on loading.
        SetMissingSetupApiFunction(name);
        EXPECT_EQ(library.GetProc(name), nullptr);
        EXPECT_EQ(GetLastError(), 127u);
        // Restores the function, so that each turn runs with a single entry point missing.
        SetMissingSetupApiFunction(name, false);
    }
    SetMissingNewDevFunction("UpdateDriverForPlugAndPlayDevicesA");
    EXPECT_EQ(NewDevLibrary().GetProc("UpdateDriverForPlugAndPlayDevicesA"), nullptr);
    SetCfgMgrLibraryMissing(true);
    // A missing library gives 126, whereas a missing function in a loaded library gives 127.
    EXPECT_FALSE(CfgMgrLibrary().IsLoaded());
    EXPECT_EQ(GetLastError(), 126u);
}

TEST_F(DeviceSetupTest, InfFilesOpenAndDeviceParameters) {
    uint32_t line = 9;
    EXPECT_EQ(SetupOpenInfFile("C:\\none.inf", nullptr, 2, &line), kInvalidInfHandle);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    ASSERT_TRUE(WriteFile("C:\\Drv\\p.inf", "[Version]\n"));
    const InfHandle inf = SetupOpenInfFile("C:\\Drv\\p.inf", nullptr, 2, &line);
    EXPECT_NE(inf, kInvalidInfHandle);
    SetupCloseInfFile(inf);

    ASSERT_TRUE(AddDevice("ROOT\\IMAGE\\0000", {"X"}));
    const DeviceSet set = SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses);
    SpDevInfoData device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &device));
    // The same call with kDiregDev succeeds below, so only the kind of key is at fault. Failure is
    // kInvalidDevRegKey, which callers must test for.
    EXPECT_EQ(SetupDiOpenDevRegKey(set, &device, 1, 0, 2, kKeyRead), kInvalidDevRegKey);
    const RegKey key = SetupDiOpenDevRegKey(set, &device, 1, 0, kDiregDev, kKeyAllAccess);
    ASSERT_NE(key, kInvalidDevRegKey);
    CloseRegKey(key);
    // The removal takes the instance's sub-keys and the emptied device key with it.
    ASSERT_TRUE(SetupDiCallClassInstaller(kDifRemove, set, &device));
    EXPECT_TRUE(ListDevices().empty());
    RegKey image = kNullRegKey;
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\IMAGE",
                         kKeyRead, &image),
              kErrorFileNotFound);
    EXPECT_EQ(CmpWaitNoPendingInstallEvents(1000), 0u);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceSetupTest, AWaitForInstallsRunsOutWhileOneIsPending) {
    SetDeviceInstallPending(true);
    const uint64_t start = Clock::TickCount();
    // WAIT_TIMEOUT once the time given has passed.
    EXPECT_EQ(CmpWaitNoPendingInstallEvents(1000), kWaitTimeout);
    // Exact equality: the wait must move the clock by the full timeout and by nothing more.
    EXPECT_EQ(Clock::TickCount() - start, 1000u);
    SetDeviceInstallPending(false);
    EXPECT_EQ(CmpWaitNoPendingInstallEvents(1000), kWaitObject0);
}

}  // namespace
}  // namespace platform
