#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/RemoteInfo.h"
#include "platform/Machine.h"
#include "platform/Process.h"
#include "platform/ServiceManager.h"
#include "platform/testsupport/MachineTest.h"

namespace {

namespace fs = std::filesystem;

// The computer PC1 with the service program in C:\instdir.tmp and a front end that notes how it
// was started (its arguments, its account, whether Remote.inf was still there).
class RemoteServiceTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        remote_ = Root() / "network" / "PC1";
        ASSERT_TRUE(platform::Machine::CreateImage(remote_, platform::MachineProfile()));
        const fs::path temp = remote_ / "drive_c" / "instdir.tmp";
        fs::create_directories(temp / "Install" / "x64");
        fs::copy_file(VANTREL_REMOTE_SERVICE, temp / "RemoteService.exe");
        std::ofstream frontEnd(temp / "Install" / "x64" / "Installgui.exe");
        frontEnd << "#!/bin/sh\n"
                    "dir=$(dirname \"$0\")\n"
                    "seen=gone; [ -e \"$dir/../../Remote.inf\" ] && seen=there\n"
                    "printf '%s|%s|%s' \"$*\" \"$VANTREL_ACCOUNT\" \"$seen\" > \"$dir/ran.txt\"\n"
                    "exit 7\n";
    }

    // Creates and starts PrinterInstall on PC1 and waits for its program to end.
    void RunService() {
        const platform::ScHandle manager =
            platform::OpenSCManager("PC1", "", platform::kScManagerAllAccess);
        const platform::ScHandle service = platform::CreateService(
            manager, "PrinterInstall", "PrinterInstall", platform::kServiceAllAccess,
            platform::kServiceWin32OwnProcess, platform::kServiceDemandStart,
            platform::kServiceErrorNormal, "C:\\instdir.tmp\\RemoteService.exe", nullptr, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(service, platform::kNullScHandle);
        EXPECT_TRUE(platform::StartService(service, 0, nullptr));
        EXPECT_TRUE(platform::WaitForServicePrograms(60000));
        platform::CloseServiceHandle(service);
        platform::CloseServiceHandle(manager);
    }

    std::string Ran() const {
        std::ifstream file(remote_ / "drive_c/instdir.tmp/Install/x64/ran.txt");
        std::string text;
        std::getline(file, text);
        return text;
    }

    fs::path remote_;
};

TEST_F(RemoteServiceTest, ReadsAndDeletesRemoteInfThenRunsTheInstallerAsLocalSystem) {
    RemoteInfo info;
    info.SetInstallerPath(
        "C:\\instdir.tmp\\Install\\x64\\Installgui.exe /I:C:\\instdir.tmp\\Install\\Remote.isf");
    info.SetUserName("admin");
    info.SetPassword("Secret#1");
    ASSERT_TRUE(info.Write("\\\\PC1\\C$\\instdir.tmp\\Remote.inf"));

    RunService();

    EXPECT_FALSE(fs::exists(remote_ / "drive_c/instdir.tmp/Remote.inf"));
    EXPECT_EQ(Ran(), "/I:C:\\instdir.tmp\\Install\\Remote.isf|SYSTEM|gone");
}

TEST_F(RemoteServiceTest, WithoutRemoteInfNothingRuns) {
    RunService();
    EXPECT_EQ(Ran(), "");
}

}  // namespace
