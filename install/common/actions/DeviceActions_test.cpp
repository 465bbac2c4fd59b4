// The Copy-INF and Scan actions over the emulated device installation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/CopyInfAction.h"
#include "actions/ScanAction.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "platform/DeviceSetup.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SetupApi.h"
#include "script/DriversIni.h"

namespace {

constexpr char kInf[] = "C:\\Drv\\scan.inf";
constexpr char kInfText[] =
    "[Version]\nSignature=\"$Windows NT$\"\nClass=Image\n"
    "CatalogFile=scan.cat\n";

// Each test starts with the scanner INF on disk but without its catalog file, which matters only
// to actions that ask for the catalog check.
class DeviceActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        ASSERT_TRUE(WriteFile(kInf, kInfText));
    }

    static std::string InfDir() { return SystemPath(20).GetDir(); }
    static bool Exists(const std::string& path) {
        return platform::GetFileAttributes(path) != platform::kInvalidFileAttributes;
    }

    // The fields are taken by value because the action's constructor needs a vector it can change,
    // and it empties that vector.
    static std::unique_ptr<CopyInfAction> CopyInf(std::vector<CStdStr> fields) {
        return std::make_unique<CopyInfAction>(fields);
    }
    static std::unique_ptr<ScanAction> Scan(const char* word = "UNINSTALL") {
        std::vector<CStdStr> fields = {word};
        return std::make_unique<ScanAction>(fields);
    }

    // A failed assertion in here leaves only this helper, not the test that called it. The list
    // holds lines of the form "1=X123", one hardware ID to a key.
    static void UseScanners(const char* list) {
        const std::string path = "C:\\Pkg\\Drivers.ini";
        ASSERT_TRUE(WriteFile(path, std::string("[Scanners]\n") + list));
        ASSERT_TRUE(DriversIni::Initialize(path.c_str(), nullptr));
    }
};

TEST_F(DeviceActionTest, CopyInfLogsTheOemInfAndItsPnf) {
    auto action = CopyInf({kInf});
    // The group is set before Perform because the items are looked up under "Comp" afterwards.
    GetUninstallLog().SetCurrentGroup("Comp");
    ASSERT_TRUE(action->Perform());
    const std::string oem = InfDir() + "\\oem0.inf";
    EXPECT_EQ(action->GetInfName(), oem);
    EXPECT_EQ(ReadFile(oem), kInfText);
    EXPECT_TRUE(Exists(InfDir() + "\\oem0.PNF"));
    // The expected name is built the way logCopy does it, wholly in lower case, although the file
    // on disk is checked as "oem0.PNF".
    CStdStr pnf = oem;
    pnf.MakeLower();
    pnf.Replace(".inf", ".pnf");
    // Each path is expected once, even though Perform hands both over twice, ahead of the copy and
    // after it.
    EXPECT_EQ(Items(kItemFile, "Comp"), (std::vector<std::string>{oem, pnf}));
    EXPECT_TRUE(
        Logged("CopyInfAction::Perform: SetupCopyOemInf of C:\\Drv\\scan.inf ended with "
               "code 0"));

    // The same INF again: the existing copy's name, no second copy.
    auto again = CopyInf({kInf});
    // The copy call now reports that the file exists, which Perform takes as success, and the name
    // it filled in is that of the first copy.
    ASSERT_TRUE(again->Perform());
    EXPECT_EQ(again->GetInfName(), oem);
    EXPECT_FALSE(Exists(InfDir() + "\\oem1.inf"));

    // Another INF takes the next number.
    ASSERT_TRUE(WriteFile("C:\\Drv\\other.inf", "[Version]\nClass=Printer\n"));
    auto other = CopyInf({"C:\\Drv\\other.inf"});
    ASSERT_TRUE(other->Perform());
    EXPECT_EQ(other->GetInfName(), InfDir() + "\\oem1.inf");
}

// The second action meets the existing copy on its first call and repeats the call in replace
// mode. It therefore ends with code 0 and the same oem0.inf, not with a new number.
TEST_F(DeviceActionTest, ReplaceExistingCopyWritesOverIt) {
    ASSERT_TRUE(CopyInf({kInf})->Perform());
    auto replace = CopyInf({kInf});
    replace->SetReplaceExistingCopy(true);
    ASSERT_TRUE(replace->Perform());
    EXPECT_TRUE(
        Logged("CopyInfAction::Perform: SetupCopyOemInf of C:\\Drv\\scan.inf ended with "
               "code 0"));
    EXPECT_EQ(replace->GetInfName(), InfDir() + "\\oem0.inf");
}

// On Windows Vista neither Perform touches the uninstall log, and the repeated one leaves the
// action's name empty while still returning true.
TEST_F(DeviceActionTest, IdenticalInfOnVistaGivesAnEmptyName) {
    UseWindows(machinetest::kVista);
    ASSERT_TRUE(CopyInf({kInf})->Perform());
    GetUninstallLog().SetCurrentGroup("Comp");
    auto again = CopyInf({kInf});
    ASSERT_TRUE(again->Perform());
    EXPECT_EQ(again->GetInfName(), "");
    EXPECT_TRUE(Items(kItemFile, "Comp").empty());
}

TEST_F(DeviceActionTest, CopyInfFailures) {
    // The source file does not exist, so the copy call itself fails, and its error code 2 appears
    // in the log.
    EXPECT_FALSE(CopyInf({"C:\\Drv\\none.inf"})->Perform());
    EXPECT_TRUE(
        Logged("CopyInfAction::Perform: SetupCopyOemInf of C:\\Drv\\none.inf failed with "
               "code 2"));
    // A catalog whose first line is empty is no real catalog.
    ASSERT_TRUE(WriteFile("C:\\Drv\\scan.cat", "\n"));
    // The catalog check fails before the setup library is loaded, so no copy is attempted. The
    // same INF without the "1" would not have its catalog looked at.
    EXPECT_FALSE(CopyInf({kInf, "1"})->Perform());
    ASSERT_TRUE(WriteFile("C:\\Drv\\scan.cat", "signed catalog\n"));
    // A first line with text other than the "DummyCATString" message is enough to pass; the
    // content is not examined further.
    EXPECT_TRUE(CopyInf({kInf, "1"})->Perform());

    // The library still loads here, but the lookup of the copy function gives null, which ends
    // Perform before any copy.
    platform::SetMissingSetupApiFunction("SetupCopyOEMInfA");
    EXPECT_FALSE(CopyInf({kInf})->Perform());
    // Windows 98 is turned away by the first check in Perform, ahead of the catalog and the
    // library.
    UseWindows(machinetest::kWin98);
    EXPECT_FALSE(CopyInf({kInf})->Perform());
}

// The list entry "  X123  " has to match both "x123" and "X123", so blanks around it and letter
// case must not count. Matching looks beyond a device's first ID: the first device carries "x123"
// as its second one.
TEST_F(DeviceActionTest, ScanRemovesScannersOnly) {
    UseScanners("1=  X123  \n");
    ASSERT_TRUE(platform::AddDevice("USB\\VID_1\\1", {"USB\\VID_1&PID_1", "x123"}));
    ASSERT_TRUE(platform::AddDevice("USB\\VID_2\\1", {"USB\\VID_2&PID_2"}));
    ASSERT_TRUE(platform::AddDevice("USB\\VID_1\\2", {"X123"}, false));
    auto scan = Scan();
    ASSERT_TRUE(scan->IsReady());
    EXPECT_TRUE(scan->HasMatchingDevice());
    // Asking for a matching device must not remove anything, so all three are still there.
    EXPECT_EQ(platform::ListDevices().size(), 3u);
    EXPECT_TRUE(scan->Perform());
    // Both matching devices are gone, including the one added with false as its last argument; the
    // device whose ID is not in the list stays.
    EXPECT_EQ(platform::ListDevices(), std::vector<std::string>{"USB\\VID_2\\1"});
    EXPECT_TRUE(Logged("ScanAction::uninstallCallback: Successfully removed device."));
    EXPECT_FALSE(scan->HasMatchingDevice());
    EXPECT_TRUE(scan->Perform());  // none matched
}

// The device matches but is set to refuse removal, and that one failure makes the whole action
// fail.
TEST_F(DeviceActionTest, ScanFailsWhenARemovalFails) {
    UseScanners("1=X123\n");
    ASSERT_TRUE(platform::AddDevice("USB\\VID_1\\1", {"X123"}));
    platform::SetDeviceRemovalFails("USB\\VID_1\\1", true);
    EXPECT_FALSE(Scan()->Perform());
    EXPECT_TRUE(Logged("ScanAction::uninstallCallback: Failed to remove device."));
}

TEST_F(DeviceActionTest, ScanWithoutTheLibraryOrWithAnotherWord) {
    UseScanners("1=X123\n");
    ASSERT_TRUE(platform::AddDevice("USB\\VID_1\\1", {"X123"}));
    // The word is judged by Perform, not by the device query: with "INSTALL" the action removes
    // nothing and returns false, yet HasMatchingDevice still finds the scanner.
    auto other = Scan("INSTALL");
    EXPECT_FALSE(other->Perform());
    EXPECT_TRUE(Logged("ScanAction::Perform: Unknown action type."));
    EXPECT_TRUE(other->HasMatchingDevice());
    EXPECT_EQ(platform::ListDevices().size(), 1u);

    // Without the class installer function the action is not ready, and HasMatchingDevice answers
    // false although the scanner is still installed.
    platform::SetMissingSetupApiFunction("SetupDiCallClassInstaller");
    auto missing = Scan();
    EXPECT_FALSE(missing->IsReady());
    EXPECT_FALSE(missing->HasMatchingDevice());
    EXPECT_TRUE(Logged("ScanAction::ctor: no SetupDiCallClassInstallerA function!"));
    // A missing library is logged with its own message, distinct from that of a missing function.
    platform::SetSetupApiLibraryMissing(true);
    EXPECT_FALSE(Scan()->Perform());
    EXPECT_TRUE(Logged("ScanAction::ctor: Could not load SetupApi.dll!"));
}

// On Windows 98 a successful removal also has to leave the reboot flag raised.
TEST_F(DeviceActionTest, ScanOn9xRaisesTheRebootFlag) {
    UseWindows(machinetest::kWin98);
    UseScanners("1=X123\n");
    ASSERT_TRUE(platform::AddDevice("ROOT\\IMAGE\\0000", {"X123"}));
    EXPECT_TRUE(Scan()->Perform());
    EXPECT_TRUE(RebootFlag::IsRaised());
}

}  // namespace
