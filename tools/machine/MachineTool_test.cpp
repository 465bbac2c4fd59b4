// The machine tool against the library: a machine folder made by "create" is the machine a first
// use of the library makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Machine.h"
#include "platform/MachineSnapshot.h"
#include "platform/Reboot.h"
#include "platform/Spooler.h"
#include "platform/TestReset.h"
#include "platform/Token.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using ::testing::IsEmpty;
using ::testing::MatchesRegex;

class MachineToolTest : public MachineTest {
  protected:
    void TearDown() override {
        if (saved_) {
            ::setenv("VANTREL_MACHINE", saved_->c_str(), 1);
        } else {
            ::unsetenv("VANTREL_MACHINE");
        }
        MachineTest::TearDown();
    }

    // Makes the folder the machine of a first use: VANTREL_MACHINE names it, and the layer opens
    // the local machine afresh.
    void FirstUse(const std::filesystem::path& folder) {
        if (const char* value = std::getenv("VANTREL_MACHINE"); value != nullptr) {
            saved_ = value;
        }
        ::setenv("VANTREL_MACHINE", folder.c_str(), 1);
        platform::ResetAllForTests();
        EXPECT_EQ(platform::Machine::Local().Root(), folder);
    }

    // Runs the tool with the arguments (quoted for the shell) on the machine of VANTREL_MACHINE:
    // what it printed on stdout; its exit code in *status.
    static std::string RunTool(const std::string& arguments, int* status) {
        const std::string command =
            std::string(VANTREL_MACHINE_TOOL) + " " + arguments + " 2>/dev/null";
        std::string output;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            *status = -1;
            return output;
        }
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int result = ::pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }

    static platform::MachineSnapshot Take() {
        platform::MachineSnapshot snapshot;
        std::string error;
        EXPECT_TRUE(platform::MachineSnapshot::Take(&snapshot, &error)) << error;
        return snapshot;
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(MachineToolTest, AMachineMadeOnFirstUseIsTheOneTheToolMakes) {
    const std::filesystem::path byTool = Root() / "by-tool";
    const std::string command =
        std::string(VANTREL_MACHINE_TOOL) + " create '" + byTool.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::filesystem::path firstUse = Root() / "first-use";
    FirstUse(firstUse);
    const platform::MachineSnapshot made = Take();
    ASSERT_TRUE(platform::Machine::UseFolder(byTool));
    EXPECT_THAT(platform::MachineSnapshot::Difference(Take(), made), IsEmpty());

    // What a Windows computer has from its setup, whoever made the folder.
    const struct {
        const char* section;
        const char* item;
    } image[] = {
        {"monitors", "Local Port"},
        {"monitors", "Standard TCP/IP Port"},
        {"ports", "LPT1:"},
        {"ports", "COM1:"},
        {"ports", "FILE:"},
        {"services", "RpcSs"},
        {"services", "Spooler"},
        {"files", "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\"},
        {"files", "C:\\Windows\\System32\\spool\\drivers\\w32x86\\3\\"},
        {"registry",
         "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows "
         "x64\\Drivers\\Version-3]"},
        {"registry",
         "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows "
         "NT x86\\Drivers\\Version-3]"},
        {"registry", "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers]"},
    };
    for (const auto& item : image) {
        EXPECT_EQ(made.SectionItems(item.section).count(item.item), 1u)
            << item.section << ": " << item.item;
    }
}

// The demo queues a job on a printer to show a printer that cannot be removed, and restarts the
// machine only when a program asked Windows to.
TEST_F(MachineToolTest, QueueAndRestartRequestsShowWhatTheMachineHolds) {
    FirstUse(Root() / "machine");
    platform::PrinterInfo2 printer;
    printer.printerName = "Laser";
    printer.portName = "LPT1:";
    printer.driverName = "Laser Driver";
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);

    // One step after the other on the same machine; the output as a pattern (the spooler numbers
    // the jobs).
    const struct {
        const char* arguments;
        int status;
        const char* output;
    } steps[] = {
        {"queue Laser", 0, "Laser: no jobs\n"},
        {"queue Laser add 'Quarterly report'", 0,
         "Laser: job [0-9]+ \"Quarterly report\", 1 page\\(s\\)\n"},
        {"queue laser", 0, "laser: job [0-9]+ \"Quarterly report\", 1 page\\(s\\)\n"},
        {"queue Laser purge", 0, "Laser: no jobs\n"},
        {"queue Nowhere add Report", 1, ""},
        {"queue Nowhere purge", 1, ""},
        {"queue Laser add", 2, ""},
        {"queue Laser pause", 2, ""},
        {"restart-requests", 0, "no restart requested\n"},
    };
    for (const auto& step : steps) {
        int status = -1;
        EXPECT_THAT(RunTool(step.arguments, &status), MatchesRegex(step.output)) << step.arguments;
        EXPECT_EQ(status, step.status) << step.arguments;
    }

    // A program with the shutdown privilege enabled asks for a restart (ExitWindowsEx).
    platform::TokenHandle token = platform::kNullTokenHandle;
    ASSERT_TRUE(platform::OpenProcessToken(platform::kTokenAdjustPrivileges, &token));
    platform::Luid shutdown = 0;
    ASSERT_TRUE(platform::LookupPrivilegeValue("", platform::kSeShutdownName, &shutdown));
    ASSERT_TRUE(
        platform::AdjustTokenPrivileges(token, false, {{shutdown, platform::kSePrivilegeEnabled}}));
    platform::CloseTokenHandle(token);
    ASSERT_TRUE(platform::ExitWindowsEx(platform::kEwxReboot, platform::kShtdnReasonFlagPlanned));
    int status = -1;
    EXPECT_EQ(RunTool("restart-requests", &status),
              "requested: ExitWindowsEx flags 0x2 reason 0x80000000\n");
    EXPECT_EQ(status, 0);
}

}  // namespace
