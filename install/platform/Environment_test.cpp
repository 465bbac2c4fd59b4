/*
 * Checks how the variables of a Windows machine are put together: system values from the registry,
 * user values on top, then changes made by the process, and how %NAME% references are expanded.
 * SetRegText writes the registry values, and it runs before the first read in the test that uses
 * it. Get and Expanded read back through the platform calls and start from marker strings, so an
 * output left alone shows up as a mismatch. Names match ignoring case, which the tests exercise by
 * mixing spellings.
 */
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

// Key under HKEY_LOCAL_MACHINE for the machine-wide variables; the tests put per-user ones in the
// key Environment under HKEY_CURRENT_USER.
constexpr char kSystemKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

class EnvironmentTest : public MachineTest {
  protected:
    // Opens or creates the key and stores one string value. An ASSERT returns from this helper
    // only: if the key cannot be made the test is marked failed, but its body goes on.
    static void SetRegText(RegKey root, std::string_view key, std::string_view name,
                           std::string_view text, uint32_t type = kRegSz) {
        RegKey opened = kNullRegKey;
        ASSERT_EQ(CreateRegKey(root, key, kRegOptionNonVolatile, kKeyAllAccess, nullptr, &opened,
                               nullptr),
                  0u);
        // The stored size counts the terminating NUL: "D:\Scratch" has 10 characters and is
        // written as 11 bytes.
        const std::string data = std::string(text) + '\0';
        EXPECT_EQ(SetRegValue(opened, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<uint32_t>(data.size())),
                  0u);
        CloseRegKey(opened);
    }
    // An undefined name leaves the marker in value, so it cannot be mistaken for a variable
    // defined as empty.
    static std::string Get(std::string_view name) {
        std::string value = "<undefined>";
        GetEnvironmentVariable(name, &value);
        return value;
    }
    static std::string Expanded(std::string_view text) {
        std::string result = "<failed>";
        ExpandEnvironmentStrings(text, &result);
        return result;
    }
};

TEST_F(EnvironmentTest, TheLogonEnvironmentOfTheDefaultImage) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"SystemRoot", "C:\\WINDOWS"},
        {"SYSTEMDRIVE", "C:"},
        {"ComputerName", "VANTREL-PC"},
        {"username", "Admin"},
        {"USERPROFILE", "C:\\Documents and Settings\\Admin"},
        {"ALLUSERSPROFILE", "C:\\Documents and Settings\\All Users"},
        {"ProgramFiles", "C:\\Program Files"},
        {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
        {"windir", "C:\\WINDOWS"},  // expandable system value %SystemRoot%
        {"OS", "Windows_NT"},
        {"PROCESSOR_ARCHITECTURE", "AMD64"},
        {"Path", "C:\\WINDOWS\\system32;C:\\WINDOWS"},
        // The user's temporary folder wins over the system's %SystemRoot%\TEMP.
        {"TEMP", "C:\\Documents and Settings\\Admin\\Local Settings\\Temp"},
        {"TMP", "C:\\Documents and Settings\\Admin\\Local Settings\\Temp"},
    };
    // EXPECT goes on after a mismatch, and the streamed name tells which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.name), c.value) << c.name;
    }
}

TEST_F(EnvironmentTest, VistaProfileFolders) {
    // The image is chosen before the first read, so the values below come from it. The comparison
    // is exact: this image spells the folder "Windows", the default one "WINDOWS".
    UseWindows(machinetest::kVista);
    EXPECT_EQ(Get("USERPROFILE"), "C:\\Users\\Admin");
    EXPECT_EQ(Get("ALLUSERSPROFILE"), "C:\\ProgramData");
    EXPECT_EQ(Get("SystemRoot"), "C:\\Windows");
}

TEST_F(EnvironmentTest, UserVariablesFollowTheSystemOnesAndExtendThePath) {
    // Path is the special case: the user's value is joined behind the system's with a semicolon,
    // while a user TEMP simply replaces the system's.
    SetRegText(kHKeyCurrentUser, "Environment", "Path", "%USERPROFILE%\\bin", kRegExpandSz);
    SetRegText(kHKeyCurrentUser, "Environment", "TEMP", "D:\\Scratch");
    // The registry type decides about expansion, not the text: this REG_SZ keeps its percent
    // signs, the REG_EXPAND_SZ values around it are resolved.
    SetRegText(kHKeyCurrentUser, "Environment", "Editor", "%windir%\\notepad.exe", kRegSz);
    SetRegText(kHKeyLocalMachine, kSystemKey, "Tools", "%SystemDrive%\\Tools", kRegExpandSz);
    EXPECT_EQ(Get("Path"),
              "C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\Documents and Settings\\Admin\\bin");
    EXPECT_EQ(Get("TEMP"), "D:\\Scratch");
    EXPECT_EQ(Get("Editor"), "%windir%\\notepad.exe");  // a plain string is not expanded
    EXPECT_EQ(Get("TOOLS"), "C:\\Tools");
}

TEST_F(EnvironmentTest, ProcessChangesOverrideAndDelete) {
    ASSERT_TRUE(SetEnvironmentVariable("windir", "X:\\Win"));
    ASSERT_TRUE(SetEnvironmentVariable("Mine", "1"));
    EXPECT_EQ(Get("WINDIR"), "X:\\Win");
    EXPECT_EQ(Get("mine"), "1");
    // A null value deletes the variable, even one that comes from the registry such as OS.
    // Deleting a name that was never defined succeeds too.
    ASSERT_TRUE(SetEnvironmentVariable("MINE", nullptr));
    ASSERT_TRUE(SetEnvironmentVariable("OS", nullptr));
    ASSERT_TRUE(SetEnvironmentVariable("NeverDefined", nullptr));
    std::string value = "untouched";
    // Cleared first, so the code checked below must come from the failing read.
    SetLastError(0);
    EXPECT_FALSE(GetEnvironmentVariable("Mine", &value));
    EXPECT_EQ(GetLastError(), kErrorEnvvarNotFound);
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(GetEnvironmentVariable("OS", &value));

    // Drops the process's own changes: the overridden windir and the deleted OS both return to
    // their registry values.
    ResetEnvironmentForTests();
    EXPECT_EQ(Get("windir"), "C:\\WINDOWS");
    EXPECT_EQ(Get("OS"), "Windows_NT");
}

TEST_F(EnvironmentTest, InvalidNamesAreRefused) {
    for (const char* name : {"", "A=B", "="}) {
        SetLastError(0);
        EXPECT_FALSE(SetEnvironmentVariable(name, "x")) << name;
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter) << name;
    }
}

TEST_F(EnvironmentTest, Expansion) {
    ASSERT_TRUE(SetEnvironmentVariable("Ref", "%SystemDrive%"));
    ASSERT_TRUE(SetEnvironmentVariable("Empty", ""));
    // In "%NoSuch%SystemDrive%" the unknown reference is copied with both its percent signs. What
    // remains, "SystemDrive%", has a single percent sign and so no reference.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%SystemDrive%\\I386", "C:\\I386"},
        {"%systemdrive%\\I386", "C:\\I386"},
        {"no reference", "no reference"},
        {"%NoSuch%\\x", "%NoSuch%\\x"},
        {"%NoSuch%SystemDrive%", "%NoSuch%SystemDrive%"},  // the scan goes on behind %NoSuch%
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"%", "%"},
        {"a%SystemDrive%%SystemDrive%b", "aC:C:b"},
        {"%Ref%", "%SystemDrive%"},  // a value is not expanded again
        {"[%Empty%]", "[]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string result = "<failed>";
        // "C:\I386" has 7 characters and returns 8; the empty text returns 1, so 0 is left to mean
        // failure.
        const uint32_t length = ExpandEnvironmentStrings(c.text, &result);
        EXPECT_EQ(result, c.expected) << c.text;
        // ExpandEnvironmentStrings counts the terminating NUL.
        EXPECT_EQ(length, result.size() + 1) << c.text;
    }
}

TEST_F(EnvironmentTest, AnExpansionLongerThanTheLimitFails) {
    // One copy of 20000 characters fits and two, 40000, do not, so the limit lies between them.
    const std::string big(20000, 'a');
    ASSERT_TRUE(SetEnvironmentVariable("Big", big.c_str()));
    EXPECT_EQ(Expanded("%Big%"), big);
    std::string result = "untouched";
    SetLastError(0);
    EXPECT_EQ(ExpandEnvironmentStrings("%Big%%Big%", &result), 0u);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(result, "untouched");
    // Without an output string the call fails as well. Its code differs from the one before, so it
    // must have been set anew.
    EXPECT_EQ(ExpandEnvironmentStrings("x", nullptr), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

}  // namespace
}  // namespace platform
