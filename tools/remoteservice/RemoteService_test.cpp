#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "engine/RemoteInfo.h"
#include "platform/Machine.h"
#include "platform/Network.h"
#include "platform/Process.h"
#include "platform/ServiceManager.h"
#include "platform/testsupport/MachineTest.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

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

// ---- The whole remote install: this computer's Engine, PC1's service, front end and Engine ----

// A package below C:\Pkg (working folder C:\Pkg\Install\Win) whose service program is this
// RemoteService.exe and whose front end Installgui.exe starts vantrel-engine in its own folder.
class RemoteInstallTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        platform::MachineProfile profile;
        machinetest::ApplyWindows(profile, machinetest::kXPx64);
        profile.computerName = "PC1";
        profile.logonUser = "admin";
        profile.logonPassword = "Secret#1";
        profile.logonRequired = 1;
        remote_ = Root() / "network" / "PC1";
        ASSERT_TRUE(platform::Machine::CreateImage(remote_, profile));
        const std::string config = producttest::kConfigDir;
        ASSERT_TRUE(WriteFile(config + "\\product.ini", "[GENERAL]\nProductKey=Vnt\n"));
        ASSERT_TRUE(WriteFile(config + "\\install.map", "[Components]\nBase=base.cif\n"));
        ASSERT_TRUE(WriteFile(config + "\\Uninstall.cif", "[Uninstaller]\n"));
        ASSERT_TRUE(WriteFile(config + "\\base.cif", "[Base]\n"));
        ASSERT_TRUE(WriteFile(config + "\\nls\\en.nls", "[Global]\nREADY_TO_INSTALL=Ready\n"));
        for (const char* arch : {"x86", "x64"}) {
            const std::string folder = std::string("C:\\Pkg\\install\\") + arch;
            ASSERT_TRUE(WriteFile(folder + "\\Installgui.exe",
                                  std::string("#!/bin/sh\nexec '") + VANTREL_FRONT_END +
                                      "' --workdir \"$(dirname \"$0\")\" \"$@\"\n"));
            fs::copy_file(VANTREL_REMOTE_SERVICE, HostPath(folder + "\\RemoteService.exe"));
        }
    }

    // The local install of the script, then the wait for PC1's service program to end.
    bool InstallAndWait(const std::string& script) {
        EXPECT_TRUE(WriteFile("C:\\Pkg\\setup.isf", script));
        Engine engine("C:\\Pkg\\setup.isf", "", "C:\\Temp\\local.log");
        EXPECT_TRUE(engine.Initialize(false));
        engine.SetTransfer(nullptr);
        const bool installed = engine.install();
        EXPECT_TRUE(platform::WaitForServicePrograms(120000));
        return installed;
    }

    // The debug log of PC1's Engine, found below its drive C:.
    std::string RemoteLog() const {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(remote_ / "drive_c", error)) {
            if (entry.path().filename() == "install.log") {
                std::ifstream file(entry.path());
                return std::string(std::istreambuf_iterator<char>(file), {});
            }
        }
        return {};
    }

    bool ServiceOnPc1() const {
        platform::NetResource resource;
        resource.remoteName = "\\\\PC1";
        EXPECT_EQ(platform::WNetAddConnection2(resource, "Secret#1", "admin", 0), 0u);
        const platform::ScHandle manager =
            platform::OpenSCManager("PC1", "", platform::kScManagerConnect);
        const platform::ScHandle service =
            platform::OpenService(manager, "PrinterInstall", platform::kServiceQueryStatus);
        platform::CloseServiceHandle(service);
        platform::CloseServiceHandle(manager);
        platform::WNetCancelConnection2("\\\\PC1", 0, true);
        return service != platform::kNullScHandle;
    }

    fs::path remote_;
};

TEST_F(RemoteInstallTest, TheOtherComputersEngineInstallsAndRemovesServiceAndFolder) {
    const std::string script =
        "[Install]\nLanguage=en\nBase=1\n[Computer]\nFirst=1\nSecond=1\n"
        "[First]\nComputerName=PC2\nUserName=admin\nPassword=Secret#1\n"
        "[Second]\nComputerName=PC1\nUserName=admin\nPassword=Secret#1\n";

    EXPECT_FALSE(InstallAndWait(script)) << "PC2 is absent";

    const std::string local = ReadFile("C:\\Temp\\local.log");
    EXPECT_THAT(local, HasSubstr("Engine::handleRemoteInstall: Unable to connect to remote "
                                 "machine: PC2"));
    EXPECT_THAT(local, Not(HasSubstr("[--Cleanup")));
    EXPECT_THAT(local, Not(HasSubstr("Secret#1")));
    EXPECT_TRUE(platform::NetworkConnections().empty());

    const std::string remote = RemoteLog();
    EXPECT_THAT(remote, HasSubstr("[--Cleanup"));
    EXPECT_THAT(remote, HasSubstr("Installation Engine"));
    EXPECT_THAT(remote, Not(HasSubstr("Warning: we were told to remove")));
    EXPECT_THAT(remote, Not(HasSubstr("Secret#1")));
    EXPECT_FALSE(fs::exists(remote_ / "drive_c" / "instdir.tmp"));
    EXPECT_FALSE(ServiceOnPc1());
}

}  // namespace
