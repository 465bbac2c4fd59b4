#include "MachineTest.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Clock.h"
#include "platform/FileInUse.h"
#include "platform/Machine.h"

void MachineTest::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/vantrel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp " << pattern;
    root_ = pattern;
    platform::Machine::UseFolder(root_);
    platform::Clock::SetManual(true);
    platform::Clock::SetManualTime(kStartTime, kStartTick);
}

void MachineTest::TearDown() {
    platform::ResetForTests();
    platform::ClearInjectedFileErrors();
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
    return !host.empty() && !error;
}
