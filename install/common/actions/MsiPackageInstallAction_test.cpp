#include "actions/MsiPackageInstallAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/RebootFlag.h"
#include "platform/Process.h"
#include "platform/SystemFolders.h"

namespace {

std::unique_ptr<MsiPackageInstallAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<MsiPackageInstallAction>(fields);
}

class MsiPackageInstallActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        RebootFlag::Lower();
        // The redistributable: a stand-in program of the package.
        ASSERT_TRUE(WriteFile("C:\\Pkg Dir\\InstMsi.exe", "VANTREL-STANDIN rundll32.exe\r\n"));
    }
    void TearDown() override {
        RebootFlag::Lower();
        ActionTest::TearDown();
    }
    static void Answer(std::string_view program, uint32_t exitCode) {
        platform::ProgramBehaviour behaviour;
        behaviour.hasExitCode = true;
        behaviour.exitCode = exitCode;
        ASSERT_TRUE(platform::SetProgramBehaviour(program, behaviour));
    }
    static std::string Msiexec() { return platform::GetSystemDirectory() + "\\msiexec.exe"; }
};

TEST_F(MsiPackageInstallActionTest, APackageAloneRunsMsiexecQuietly) {
    auto action = Line({"C:\\Pkg Dir\\driver.msi"});
    EXPECT_EQ(action->GetWeight(), 1);
    EXPECT_TRUE(action->Perform());
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, Msiexec());
    EXPECT_EQ(records[0].commandLine, "\"" + Msiexec() + "\" /i \"C:\\Pkg Dir\\driver.msi\" /q");
    EXPECT_FALSE(RebootFlag::IsRaised());
}

TEST_F(MsiPackageInstallActionTest, TheRebootFlagFollowsEitherRun) {
    struct Case {
        uint32_t redistributable;
        uint32_t package;
        bool result;
        bool reboot;
    } const cases[] = {
        {0, 0, true, false},     {0, 3010, true, true},   {3010, 0, true, true},
        {1603, 0, false, false}, {0, 1603, false, false},
    };
    for (const Case& c : cases) {
        RebootFlag::Lower();
        Answer("InstMsi.exe", c.redistributable);
        Answer("msiexec.exe", c.package);
        EXPECT_EQ(Line({"C:\\Pkg Dir\\InstMsi.exe", "C:\\Pkg Dir\\driver.msi"})->Perform(),
                  c.result)
            << c.redistributable << " " << c.package;
        EXPECT_EQ(RebootFlag::IsRaised(), c.reboot) << c.redistributable << " " << c.package;
    }
    EXPECT_TRUE(
        Logged("! Reboot Required: Due to MSI installation. Inside "
               "MsiPackageInstallAction::Perform."));
    EXPECT_TRUE(Logged("Failed to install Windows Installer (error code 1603)"));
    EXPECT_TRUE(Logged("Failed to install driver.msi (error code 1603)"));
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].commandLine, "\"C:\\Pkg Dir\\InstMsi.exe\" /c:\"msiinst /delayrebootq\"");
    // A failed redistributable ends the action before the package: 9 runs for 5 lines.
    EXPECT_EQ(records.size(), 9u);
}

TEST_F(MsiPackageInstallActionTest, AMissingMsiexecIsAStartFailure) {
    std::filesystem::remove(HostPath(Msiexec()));
    EXPECT_FALSE(Line({"C:\\Pkg Dir\\driver.msi"})->Perform());
    EXPECT_TRUE(Logged("Failed to install driver.msi (error code 2)"));
    EXPECT_FALSE(Line({"C:\\Pkg Dir\\driver.msi"})->IsEqual(*Line({"C:\\Pkg Dir\\driver.msi"})));
}

}  // namespace
