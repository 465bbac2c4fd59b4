// Helpers of the OS, system-folder and script-log tests: a test machine whose profile and
// registry values a test chooses, with its debug log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/DebugLogger.h"
#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/testsupport/LogTestSupport.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"

namespace systemtest {

using logtest::kLogPath;

class SystemTest : public logtest::LogTest {
  protected:
    // Creates the computer network/<name> with that Windows, registry included.
    void AddComputer(const std::string& name, const machinetest::Windows& windows) {
        platform::MachineProfile profile;
        machinetest::ApplyWindows(profile, windows);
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

// A SystemTest of the language state (NlsFile), which MachineTest resets with the rest.
using LanguageTest = SystemTest;

}  // namespace systemtest
