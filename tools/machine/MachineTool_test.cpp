// The machine tool against the library: a machine folder made by "create" is the machine a first
// use of the library makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Machine.h"
#include "platform/MachineSnapshot.h"
#include "platform/TestReset.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using ::testing::IsEmpty;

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

}  // namespace
