/*
 * Gives each test a machine folder of its own and process-wide state that starts from a reset.
 * SetUp creates the folder, resets, attaches the local machine to the folder and takes over the
 * clock; TearDown resets again before it deletes the folder. The file helpers turn Windows paths
 * into host paths and then work through the standard library.
 */
#include "MachineTest.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/TestReset.h"

void MachineTest::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The pattern must be a writable string, because mkdtemp
    // replaces the X's in place.
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp " << pattern;
    // Stored before the later checks, so that TearDown removes the folder even if one of them
    // fails.
    root_ = pattern;
    platform::ResetAllForTests();
    ASSERT_TRUE(platform::Machine::UseFolder(root_)) << root_;
    platform::Clock::SetManual(true);
    platform::Clock::SetManualTime(kStartTime, kStartTick);
}

void MachineTest::TearDown() {
    platform::ResetAllForTests();
    // Empty when mkdtemp failed, as TearDown runs even after a failed SetUp.
    if (!root_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
}

std::filesystem::path MachineTest::HostPath(std::string_view windowsPath) {
    return platform::HostPath(windowsPath);
}

std::string MachineTest::WinPath(const std::filesystem::path& hostPath) {
    return platform::WindowsPath(hostPath.string());
}

bool MachineTest::WriteFile(std::string_view windowsPath, std::string_view content) {
    const std::filesystem::path host = HostPath(windowsPath);
    if (host.empty()) {
        return false;
    }
    std::error_code error;
    // If the folders cannot be made, opening the file fails and the result is false.
    std::filesystem::create_directories(host.parent_path(), error);
    std::ofstream stream(host, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(stream);
}

std::string MachineTest::ReadFile(std::string_view windowsPath) {
    std::ifstream stream(HostPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool MachineTest::MakeDirs(std::string_view windowsPath) {
    const std::filesystem::path host = HostPath(windowsPath);
    std::error_code error;
    std::filesystem::create_directories(host, error);
    // The error is tested rather than the return value, which is also false for a folder that
    // already exists.
    return !host.empty() && !error;
}

void MachineTest::UseWindows(const machinetest::Windows& windows) {
    platform::Machine& machine = platform::Machine::Local();
    machine.ChangeProfile(
        [&](platform::MachineProfile& profile) { machinetest::ApplyWindows(profile, windows); });
    // Seeding comes after the profile change, so that the registry gets the new version values. A
    // failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(machine.SaveProfile());
    ASSERT_EQ(platform::SeedRegistry(machine), 0u);
}

void MachineTest::ChangeProfile(const std::function<void(platform::MachineProfile&)>& change) {
    platform::Machine::Local().ChangeProfile(change);
}

namespace machinetest {

// Touches only the version fields in memory; saving the profile and seeding the registry are left
// to the caller, as UseWindows does.
void ApplyWindows(platform::MachineProfile& profile, const Windows& windows) {
    profile.platformId = windows.platformId;
    profile.osMajor = windows.major;
    profile.osMinor = windows.minor;
    profile.osBuild = windows.build;
    profile.servicePack = windows.servicePack;
    profile.productType = windows.productType;
    profile.architecture = windows.architecture;
}

}  // namespace machinetest
