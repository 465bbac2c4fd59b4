// Test fixture for everything that touches files, the machine or the clock.
//
// SetUp makes a fresh machine folder under $TMPDIR (default /tmp), makes it the local machine
// (Machine::UseFolder, which resets the layer and creates the default image), and puts the clock
// in manual mode at kStartTime with the tick count at kStartTick. TearDown resets the layer and
// removes the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

// The fixture is in the global namespace, like the test suites deriving from it.
class MachineTest : public ::testing::Test {
  public:
    // 2009-06-15 12:00:00 UTC.
    static constexpr std::time_t kStartTime = 1245067200;
    static constexpr uint64_t kStartTick = 1'000'000;

  protected:
    void SetUp() override;
    void TearDown() override;

    // The machine folder of the test.
    const std::filesystem::path& Root() const { return root_; }
    // The host path of a Windows path (platform::HostPath).
    static std::filesystem::path HostPath(std::string_view windowsPath);
    // The Windows path of a host path (platform::WindowsPath).
    static std::string WinPath(const std::filesystem::path& hostPath);
    // Writes a file (creating its folders) at a Windows path; true on success.
    static bool WriteFile(std::string_view windowsPath, std::string_view content = {});
    // The whole content of the file at a Windows path; empty when it cannot be read.
    static std::string ReadFile(std::string_view windowsPath);
    // Creates a folder and its parents at a Windows path; true on success.
    static bool MakeDirs(std::string_view windowsPath);

  private:
    std::filesystem::path root_;
};
