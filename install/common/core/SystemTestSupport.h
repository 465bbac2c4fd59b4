// Helpers of the OS, system-folder and script-log tests: a test machine whose profile and
// registry values a test chooses, with its debug log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/DebugLogger.h"
#include "core/LogTestSupport.h"
#include "core/NlsFile.h"
#include "core/RegistryTestSupport.h"
#include "core/SystemPath.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace systemtest {

using logtest::kLogPath;

// The profile of a Windows: NT family unless platformId says otherwise.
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

inline void ApplyWindows(platform::MachineProfile& profile, const Windows& windows) {
    profile.platformId = windows.platformId;
    profile.osMajor = windows.major;
    profile.osMinor = windows.minor;
    profile.osBuild = windows.build;
    profile.servicePack = windows.servicePack;
    profile.productType = windows.productType;
    profile.architecture = windows.architecture;
}

class SystemTest : public logtest::LogTest {
  protected:
    void SetUp() override {
        LogTest::SetUp();
        SystemPath::ResetForTests();
        DebugLogger::ResetForTests();
    }
    void TearDown() override {
        SystemPath::ResetForTests();
        DebugLogger::ResetForTests();
        platform::SetModuleFileNameForTests("");
        LogTest::TearDown();
    }

    // Makes the local machine that Windows and writes its registry values again.
    static void UseWindows(const Windows& windows) {
        platform::Machine& machine = platform::Machine::Local();
        ApplyWindows(machine.Profile(), windows);
        ASSERT_TRUE(machine.SaveProfile());
        ASSERT_EQ(platform::SeedRegistry(machine), 0u);
    }

    // Creates the computer network/<name> with that Windows (its registry is seeded on first
    // use).
    void AddComputer(const std::string& name, const Windows& windows) {
        platform::MachineProfile profile;
        ApplyWindows(profile, windows);
        profile.computerName = name;
        ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network" / name, profile));
    }

    // Writes a value of the local HKLM (or another root), creating the key.
    static void SetValue(std::string_view key, std::string_view name, uint32_t type,
                         std::string_view data,
                         platform::RegKey root = platform::kHKeyLocalMachine) {
        registrytest::SetValue(key, name, type, data, root);
    }
    static void SetText(std::string_view key, std::string_view name, std::string_view text,
                        platform::RegKey root = platform::kHKeyLocalMachine) {
        SetValue(key, name, platform::kRegSz, std::string(text) + '\0', root);
    }
    static void SetDword(std::string_view key, std::string_view name, uint32_t number) {
        const char bytes[4] = {
            static_cast<char>(number & 0xFF), static_cast<char>((number >> 8) & 0xFF),
            static_cast<char>((number >> 16) & 0xFF), static_cast<char>((number >> 24) & 0xFF)};
        SetValue(key, name, platform::kRegDword, std::string_view(bytes, 4));
    }
    // Sets the script-log switches (the DWORD "Log" under HKLM\Software\Quill; no value when
    // hasValue is false), restarts the script logger so that it reads them, and empties the debug
    // log.
    static void UseScriptLog(bool hasValue, uint32_t value) {
        RemoveValue("SOFTWARE\\Quill", "Log");
        if (hasValue) {
            SetDword("SOFTWARE\\Quill", "Log", value);
        }
        DebugLogger::ResetForTests();
        ClearLog();
    }
    // Deletes a value of the local HKLM when it exists.
    static void RemoveValue(std::string_view key, std::string_view name) {
        platform::RegKey opened = platform::kNullRegKey;
        if (platform::OpenRegKey(platform::kHKeyLocalMachine, key, platform::kKeyAllAccess,
                                 &opened) == 0) {
            platform::DeleteRegValue(opened, name);
            platform::CloseRegKey(opened);
        }
    }
};

// A SystemTest whose language state (NlsFile) is reset before and after each test.
class LanguageTest : public SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        NlsFile::ResetForTests();
    }
    void TearDown() override {
        NlsFile::ResetForTests();
        SystemTest::TearDown();
    }
};

}  // namespace systemtest
