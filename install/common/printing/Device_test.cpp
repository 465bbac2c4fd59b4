/*
 * Checks how Device installs, updates and removes a printer's device nodes and INF copies, and how
 * it answers questions about the devices listed in product.ini. The tests prepare nodes, update
 * results and unavailable functions through the platform layer, run one Device, and then read back
 * the node list, the files, the log and the reboot flag. Such conditions are set before the call
 * that depends on them; for the entry points that means before the constructor, which already
 * looks them up. The second fixture adds the product.ini list and its nodes to the first one's
 * INF.
 */
#include "printing/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "core/testsupport/LogTestSupport.h"
#include "platform/DeviceSetup.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Registry.h"
#include "platform/SetupApi.h"
#include "platform/SystemFolders.h"

namespace {

// The same id stands in the Models section of the INF that SetUp writes, which ties the test nodes
// to that INF.
constexpr char kHardwareId[] = "USBPRINT\\VantrelModelA";
constexpr char kInf[] = "C:\\Drv\\model.inf";

class DeviceTest : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        ASSERT_TRUE(WriteFile(kInf,
                              "[Version]\nClass=Printer\nClassGUID={4D36E979-E325-11CE-BFC1-"
                              "08002BE10318}\n[Manufacturer]\nVantrel=Models\n[Models]\n"
                              "\"Model A\"=ModelA,USBPRINT\\VantrelModelA\n"));
    }
    // Compares whole lines, so expected texts must match the log exactly, down to spelling and
    // trailing blanks.
    static bool HasLine(const std::string& line) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Copies the INF into the INF folder as Copy-INF does; the copy's path.
    static std::string CopyOemInf(const char* source) {
        // The setup library chooses the name of the copy, so its path comes back through this
        // buffer and tests must not assume one.
        char name[260];
        EXPECT_TRUE(
            platform::SetupCopyOemInf(source, nullptr, 1, 0, name, sizeof name, nullptr, nullptr));
        return name;
    }
};

TEST_F(DeviceTest, WithoutAnInfOnlyLeftOversAreCleared) {
    // Both nodes carry the hardware id and, apart from the instance number, differ only in the
    // last argument. Just the Unknown one is removed, so a working printer with the same id
    // survives.
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\MODELA\\1", {kHardwareId}, true, "Unknown"));
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\MODELA\\2", {kHardwareId}, true, "Printer"));
    Device device("", kHardwareId);
    // Stopping for lack of an INF counts as success, unlike stopping because the setup library is
    // unusable, which returns false.
    EXPECT_TRUE(device.install());
    EXPECT_TRUE(HasLine("Device::install: No inf for this device. Stop."));
    EXPECT_EQ(platform::ListDevices(), std::vector<std::string>{"USBPRINT\\MODELA\\2"});
    EXPECT_EQ(device.GetInfClass(), "");
}

TEST_F(DeviceTest, ARootDeviceCarriesTheDriverUpdateAndGoesAgain) {
    // The update succeeds and asks for a restart, which is what raises the reboot flag checked at
    // the end.
    platform::SetDriverUpdateResult(0, true);
    Device device(kInf, kHardwareId);
    device.SetInstalledInf(CopyOemInf(kInf));
    // Clearing the installed INF does not disturb the INF given to the constructor: the class is
    // still read and the install still runs.
    device.SetInstalledInf("");
    EXPECT_EQ(device.GetInfClass(), "Printer");
    EXPECT_TRUE(device.install());
    // No node existed before, so an empty list shows that the one made to carry the update has
    // been removed again.
    EXPECT_TRUE(platform::ListDevices().empty());
    EXPECT_TRUE(RebootFlag::IsRaised());
}

TEST_F(DeviceTest, APresentDeviceIsUpdatedWithoutARootDevice) {
    // The match is on the second id of the node and in lower case, so the search must go past the
    // first id and ignore case.
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\MODELA\\1", {"other", "usbprint\\vantrelmodela"}));
    Device device(kInf, kHardwareId);
    EXPECT_TRUE(device.install());
    // The unchanged list shows both that the present node was kept and that no extra root node was
    // left behind.
    EXPECT_EQ(platform::ListDevices(), std::vector<std::string>{"USBPRINT\\MODELA\\1"});
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(DeviceTest, DriverUpdateFailures) {
    struct Case {
        uint32_t code;
        bool result;
        const char* line;
    };
    // One code is logged and still counts as success; the other two make install return false,
    // each with its own log line.
    const Case cases[] = {
        {1796, true, "UpdatePnP returned code 1796. Ingnore it."},
        {1223, false, "User has cancelled the UpdatePnP and uninstaller will be launched. "},
        // A failed update is a failure of the device, though the run may go on.
        {5, false, "UpdatePnP failed with error 5. Installation will continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ClearLog();
        platform::SetDriverUpdateResult(c.code, false);
        Device device(kInf, kHardwareId);
        EXPECT_EQ(device.install(), c.result);
        EXPECT_TRUE(HasLine(c.line));
        // The node list is empty after each code, so the cleanup must also run on the paths where
        // the update fails.
        EXPECT_TRUE(platform::ListDevices().empty());
    }
}

TEST_F(DeviceTest, EachMissingEntryPointIsLoggedAndMakesTheDeviceUnusable) {
    // The first name is the function made unavailable, the second the name the log gives it. They
    // differ in several pairs, for example SetupDiCreateDeviceInfoA is logged with a W, so neither
    // can be derived from the other.
    const std::pair<const char*, const char*> entries[] = {
        {"SetupDiEnumDeviceInfo", "SetupDiEnumDeviceInfo"},
        {"SetupDiGetINFClassA", "SetupDiGetINFClassA"},
        {"SetupDiGetClassDevsA", "SetupDiGetClassDevsA"},
        {"SetupDiDestroyDeviceInfoList", "SetupDiDestroyDeviceInfoListA"},
        {"SetupDiCallClassInstaller", "SetupDiCallClassInstallerA"},
        {"SetupDiGetDeviceRegistryPropertyA", "SetupDiGetDeviceRegistryPropertyA"},
        {"SetupDiCreateDeviceInfoA", "SetupDiCreateDeviceInfoW"},
        {"SetupDiCreateDeviceInfoList", "SetupDiCreateDeviceInfoList"},
        {"SetupDiSetDeviceRegistryPropertyA", "SetupDiSetDeviceRegistryProperty"},
        {"SetupOpenInfFileA", "SetupOpenInfFile"},
        {"SetupCloseInfFile", "SetupCloseInfFile"},
        {"SetupDiOpenDevRegKey", "SetupDiOpenDevRegKey"},
        {"CMP_WaitNoPendingInstallEvents", "CMP_WaitNoPendingInstallEvents"},
    };
    for (const auto& [name, logName] : entries) {
        SCOPED_TRACE(name);
        ClearLog();
        platform::SetMissingSetupApiFunction(name);
        Device device(kInf, kHardwareId);
        EXPECT_FALSE(device.IsUsable());
        EXPECT_TRUE(HasLine(std::string("Device::ctor: no ") + logName + " function!"));
        EXPECT_FALSE(device.install());
        EXPECT_TRUE(HasLine("Device::install: SetupAPI library was not loaded. Stop."));
        // Made available again before the next round, so that each pass has exactly one absent
        // function and its log line can be tied to that name.
        platform::SetMissingSetupApiFunction(name, false);
    }
    ClearLog();
    // Without the library the constructor logs a line of its own instead of naming a function, and
    // the device is unusable in the same way.
    platform::SetSetupApiLibraryMissing(true);
    Device device(kInf, kHardwareId);
    EXPECT_FALSE(device.IsUsable());
    EXPECT_TRUE(HasLine("Device::ctor: Could not load SetupApi.dll!"));
}

TEST_F(DeviceTest, RemovalTakesEveryNodeAndOnlyTheOemInfOfThisInstall) {
    ASSERT_TRUE(WriteFile("C:\\Other\\model.inf",
                          "[Version]\nClass=Printer\n[Models]\n"
                          "\"Model A\"=ModelA,USBPRINT\\VantrelModelA\n"));
    // Both INFs are called model.inf and list the same hardware id. Only the path handed to
    // SetInstalledInf tells them apart, so a search by name or id would also delete the foreign
    // copy.
    const std::string foreign = CopyOemInf("C:\\Other\\model.inf");
    const std::string ours = CopyOemInf(kInf);
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\MODELA\\1", {kHardwareId}));
    // False marks a node that is not present. It must go as well, since it has the hardware id,
    // while MODELB stays because its id differs.
    ASSERT_TRUE(platform::AddDevice("LPTENUM\\MODELA\\1", {kHardwareId}, false));
    ASSERT_TRUE(platform::AddDevice("LPTENUM\\MODELB\\1", {"other"}, false));
    Device device(kInf, kHardwareId);
    device.SetInstalledInf(ours);
    // The result is false although the nodes and files are gone, so callers must not read it as a
    // failed removal.
    EXPECT_FALSE(device.removeOemInf());
    EXPECT_EQ(platform::ListDevices(), std::vector<std::string>{"LPTENUM\\MODELB\\1"});
    EXPECT_TRUE(HasLine("Device was removed successfully: USBPRINT\\VantrelModelA"));
    // Windows keeps a precompiled PNF beside an INF under the same base name. Cutting the four
    // characters of .inf and adding .PNF gives its path, and it must not stay behind.
    const std::string oursPnf = ours.substr(0, ours.size() - 4) + ".PNF";
    EXPECT_EQ(platform::GetFileAttributes(ours), platform::kInvalidFileAttributes);
    EXPECT_EQ(platform::GetFileAttributes(oursPnf), platform::kInvalidFileAttributes);
    EXPECT_NE(platform::GetFileAttributes(foreign), platform::kInvalidFileAttributes);
}

TEST_F(DeviceTest, OnVistaTheSetupLibraryUninstallsTheOemInf) {
    UseWindows(machinetest::kVista);
    const std::string ours = CopyOemInf(kInf);
    // The log line carries the bare file name, so the folder up to the last backslash is cut off.
    const std::string name = ours.substr(ours.rfind('\\') + 1);
    Device device(kInf, kHardwareId);
    device.SetInstalledInf(ours);
    EXPECT_FALSE(device.removeOemInf());
    EXPECT_TRUE(HasLine("OEM inf was removed: " + name));
    EXPECT_EQ(platform::GetFileAttributes(ours), platform::kInvalidFileAttributes);

    // Without an INF of this install no file is touched.
    const std::string again = CopyOemInf(kInf);
    Device other(kInf, kHardwareId);
    EXPECT_FALSE(other.removeOemInf());
    EXPECT_NE(platform::GetFileAttributes(again), platform::kInvalidFileAttributes);
}

// ---- Listed devices ----

class ListedDeviceTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The product.ini below is found from this folder: one level up from Win, then into
        // Config.
        SystemPath::SetWorkingDir("C:\\Pkg\\Install\\Win");
        ASSERT_TRUE(WriteFile("C:\\Pkg\\Install\\Config\\product.ini",
                              "[Devices]\n"
                              "Device1 = usbprint\\vantrelmodela , Model A\n"
                              "Device2=\n"
                              "Device3=,USBPRINT\\VantrelModelA\n"
                              "Device4=ROOT\\VantrelFax\n"
                              "Device5=USBPRINT\\VantrelGone\n"));
        // The listed id is the second one of this node and differs in case from the entry Device1,
        // which also has blanks around its comma; all of this must still match.
        ASSERT_TRUE(platform::AddDevice("USBPRINT\\VANTRELMODELA\\1", {"Other", kHardwareId}));
        ASSERT_TRUE(platform::AddDevice("ROOT\\PRINTER\\0000", {"ROOT\\VantrelFax"}));
        ASSERT_TRUE(
            platform::AddDevice("USBPRINT\\VANTRELGONE\\1", {"USBPRINT\\VantrelGone"}, false));
    }
};

struct ListedCase {
    unsigned number;
    bool connected;
};

// Only the first element of a value is compared. Device3 shows it: the id of a present device
// stands after the comma, yet the answer is false.
TEST_F(ListedDeviceTest, AListedDeviceIsConnectedWhenAPresentDeviceHasItsHardwareId) {
    const ListedCase cases[] = {
        {1, true},  {2, false},  // an empty value
        {3, false},              // an empty first element
        {4, false},              // only a device that setup created under ROOT
        {5, false},              // a device that is not present
        {6, false},              // no such value
    };
    Device device;
    for (const ListedCase& c : cases) {
        EXPECT_EQ(device.IsListedDeviceConnected(c.number), c.connected) << c.number;
        // With NOW readiness equals being connected, whatever the entry looks like.
        EXPECT_EQ(device.IsListedDeviceReady(c.number, "NOW"), c.connected) << c.number;
    }
    // Empty, absent and unmatched entries are ordinary answers, so the queries log nothing for
    // them.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ListedDeviceTest, WaitingForAReadyDeviceWhileAnInstallIsPending) {
    Device device;
    EXPECT_FALSE(device.IsInstallPending());
    EXPECT_TRUE(device.IsListedDeviceReady(1, "WAIT"));
    platform::SetDeviceInstallPending(true);
    EXPECT_TRUE(device.IsInstallPending());
    // With WAIT a connected device is ready only once no installation is pending, whereas NOW and
    // the plain connection query ignore the pending state. The mode word is accepted in either
    // case.
    EXPECT_FALSE(device.IsListedDeviceReady(1, "wait"));
    EXPECT_TRUE(device.IsListedDeviceReady(1, "now"));
    EXPECT_TRUE(device.IsListedDeviceConnected(1));
}

}  // namespace
