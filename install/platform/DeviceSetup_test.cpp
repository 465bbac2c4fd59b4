#include "platform/DeviceSetup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/SystemFolders.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

class DeviceSetupTest : public MachineTest {
  protected:
    static std::string Inf(const std::string& name) {
        return GetWindowsDirectory() + "\\Inf\\" + name;
    }
};

TEST_F(DeviceSetupTest, CopyAndUninstallOemInf) {
    ASSERT_TRUE(WriteFile("C:\\Drv\\a.inf", "[Version]\nClass = \"Image\" ; scanners\n"));
    char name[8];
    uint32_t required = 0;
    EXPECT_FALSE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, name,
                                 sizeof name, &required, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(required, Inf("oem0.inf").size() + 1);

    char full[260];
    char* part = nullptr;
    ASSERT_TRUE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, full,
                                sizeof full, nullptr, &part));
    EXPECT_EQ(std::string(full), Inf("oem0.inf"));
    EXPECT_EQ(std::string(part), "oem0.inf");
    EXPECT_FALSE(SetupCopyOemInf("C:\\Drv\\a.inf", nullptr, kSpostPath, kSpCopyNoOverwrite, full,
                                 sizeof full, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    EXPECT_EQ(std::string(full), Inf("oem0.inf"));

    char className[32];
    ASSERT_TRUE(SetupDiGetInfClass(full, nullptr, className, sizeof className, nullptr));
    EXPECT_EQ(std::string(className), "Image");

    EXPECT_FALSE(SetupUninstallOemInf("a.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    ASSERT_TRUE(SetupUninstallOemInf("OEM0.INF", 0, nullptr));
    EXPECT_EQ(GetFileAttributes(Inf("oem0.inf")), kInvalidFileAttributes);
    EXPECT_EQ(GetFileAttributes(Inf("oem0.PNF")), kInvalidFileAttributes);
    EXPECT_FALSE(SetupUninstallOemInf("oem0.inf", 0, nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(DeviceSetupTest, DeviceSetsAndProperties) {
    ASSERT_TRUE(AddDevice("USB\\VID_1\\1", {"USB\\VID_1&PID_1", "X123"}));
    ASSERT_TRUE(AddDevice("USB\\VID_1\\2", {"X123"}, false));
    EXPECT_EQ(SetupDiGetClassDevs(nullptr, nullptr, nullptr, 0), kInvalidDeviceSet);
    const DeviceSet present =
        SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses | kDigcfPresent);
    SpDevInfoData data;
    EXPECT_TRUE(SetupDiEnumDeviceInfo(present, 0, &data));
    EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 1, &data));
    EXPECT_EQ(GetLastError(), kErrorNoMoreItems);
    data.cbSize = 28;
    EXPECT_FALSE(SetupDiEnumDeviceInfo(present, 0, &data));
    EXPECT_EQ(GetLastError(), kErrorInvalidUserBuffer);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(present));
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(present));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);

    const DeviceSet all = SetupDiGetClassDevs(nullptr, nullptr, nullptr, kDigcfAllClasses);
    SpDevInfoData device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 0, &device));
    uint32_t required = 0;
    uint32_t type = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryProperty(all, &device, kSpdrpHardwareId, &type, nullptr, 0,
                                                  &required));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    std::string ids(required, '?');
    ASSERT_TRUE(SetupDiGetDeviceRegistryProperty(all, &device, kSpdrpHardwareId, &type,
                                                 reinterpret_cast<uint8_t*>(ids.data()), required,
                                                 &required));
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(ids, std::string("USB\\VID_1&PID_1\0X123\0\0", 22));
    ASSERT_TRUE(SetupDiCallClassInstaller(kDifRemove, all, &device));
    EXPECT_EQ(ListDevices(), std::vector<std::string>{"USB\\VID_1\\2"});
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
}

}  // namespace
}  // namespace platform
