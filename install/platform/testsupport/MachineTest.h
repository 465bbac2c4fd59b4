// Test fixture for everything that touches files, the machine or the clock.
//
// SetUp resets every process-wide state of the library (platform::ResetAllForTests), makes a
// fresh machine folder under $TMPDIR (default /tmp) the local machine (Machine::UseFolder, which
// creates the default image), and puts the clock in manual mode at kStartTime with the tick count
// at kStartTick. TearDown resets every process-wide state again and removes the folder. Fixtures
// deriving from this one need no reset of their own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/MachineProfile.h"

namespace machinetest {

// What a test puts in an output before a call, so that "left untouched" is checked, not assumed.
inline constexpr uint32_t kSentinel = 0xdeadbeef;

// The version of a Windows: NT family unless platformId says otherwise.
struct Windows {
    uint32_t platformId;
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    const char* servicePack;  // CSDVersion on NT, SubVersionNumber on 9x
    uint32_t productType;
    uint32_t architecture;
};

inline constexpr Windows kWin95{platform::kPlatformWin32Windows, 4, 0, 950, "", 1,
                                platform::kArchitectureIntel};
inline constexpr Windows kWin98{platform::kPlatformWin32Windows, 4, 10, 1998, "", 1,
                                platform::kArchitectureIntel};
inline constexpr Windows kWin98SE{platform::kPlatformWin32Windows, 4, 10, 2222, " a ", 1,
                                  platform::kArchitectureIntel};
inline constexpr Windows kWinME{platform::kPlatformWin32Windows, 4, 90, 3000, "", 1,
                                platform::kArchitectureIntel};
inline constexpr Windows kNT4{platform::kPlatformWin32Nt,  4, 0, 1381, "Service Pack 6", 1,
                              platform::kArchitectureIntel};
inline constexpr Windows kWin2000{platform::kPlatformWin32Nt,  5, 0, 2195, "Service Pack 4", 1,
                                  platform::kArchitectureIntel};
inline constexpr Windows kXP{platform::kPlatformWin32Nt,  5, 1, 2600, "Service Pack 3", 1,
                             platform::kArchitectureIntel};
inline constexpr Windows kXPx64{platform::kPlatformWin32Nt,  5, 2, 3790, "Service Pack 2", 1,
                                platform::kArchitectureAmd64};
inline constexpr Windows k2003{platform::kPlatformWin32Nt,  5, 2, 3790, "Service Pack 1", 3,
                               platform::kArchitectureIntel};
inline constexpr Windows k2003x64{platform::kPlatformWin32Nt,  5, 2, 3790, "Service Pack 2", 3,
                                  platform::kArchitectureAmd64};
inline constexpr Windows kVista{platform::kPlatformWin32Nt,  6, 0, 6000, "", 1,
                                platform::kArchitectureAmd64};
inline constexpr Windows kNT7{platform::kPlatformWin32Nt,  7, 0, 7600, "", 1,
                              platform::kArchitectureAmd64};

// Sets the version fields of the profile to that Windows.
void ApplyWindows(platform::MachineProfile& profile, const Windows& windows);

}  // namespace machinetest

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

    // Makes the local machine that Windows: the profile's version fields, saved, and the
    // registry's version values written again.
    static void UseWindows(const machinetest::Windows& windows);
    // Changes the local machine's profile in memory (platform::Machine::ChangeProfile).
    static void ChangeProfile(const std::function<void(platform::MachineProfile&)>& change);

  private:
    std::filesystem::path root_;
};
