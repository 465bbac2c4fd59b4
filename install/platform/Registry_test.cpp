/*
 * Checks a registry that is kept in files under the test machine's root folder, through calls
 * shaped like the Win32 registry API. A typical test gets a handle from Create or OpenRegKey,
 * changes the key through it, then reads the result back by path with Text, which goes through
 * Query. Those two readers turn a failure into text such as "<error 2>", so one comparison covers
 * both the data and the error code. Output variables are often preset to kSentinel to show that a
 * refused call left them alone. Several tests switch the profile, the thread's user or a key's
 * access list midway, so their statements depend on the order they stand in.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/Security.h"
#include "platform/testsupport/ChildProcess.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using machinetest::kSentinel;

// Holds the helpers the tests share. They are static and keep no state, so a lambda without
// captures, such as the one run by the child process near the end, can call them too. Handles
// returned by Create belong to the caller.
class RegistryApiTest : public MachineTest {
  protected:
    // Creates (or opens) the key with all access; fails the test when it cannot.
    static RegKey Create(RegKey parent, std::string_view path, uint32_t* disposition = nullptr) {
        // EXPECT is used because ASSERT_EQ returns without a value and so cannot stand in a
        // function that returns a RegKey. After a failure the test goes on with the handle it was
        // given, normally kNullRegKey.
        RegKey key = kNullRegKey;
        EXPECT_EQ(CreateRegKey(parent, path, kRegOptionNonVolatile, kKeyAllAccess, nullptr, &key,
                               disposition),
                  0u)
            << path;
        return key;
    }

    // Stores the text with its terminating NUL, which counts towards the size: "12345" becomes 6
    // bytes. The error code is returned unchecked, so a test can expect a refusal as well as a
    // success.
    static uint32_t SetText(RegKey key, std::string_view name, std::string_view text,
                            uint32_t type = kRegSz) {
        std::string data(text);
        data += '\0';
        return SetRegValue(key, name, type, reinterpret_cast<const uint8_t*>(data.data()),
                           static_cast<uint32_t>(data.size()));
    }

    // The value's bytes; "<error N>" when it cannot be read.
    static std::string Query(RegKey key, std::string_view name, uint32_t* type = nullptr) {
        // The first call passes no buffer and only learns the size; the second fills a string of
        // that size. The bytes come back whole, including any NUL at the end.
        uint32_t size = 0;
        if (uint32_t error = QueryRegValue(key, name, nullptr, nullptr, &size)) {
            return "<error " + std::to_string(error) + ">";
        }
        std::string data(size, '\0');
        // Only this second call receives the caller's type pointer, so the type stays as it was
        // when the first call already failed.
        if (uint32_t error =
                QueryRegValue(key, name, type, reinterpret_cast<uint8_t*>(data.data()), &size)) {
            return "<error " + std::to_string(error) + ">";
        }
        return data;
    }

    // The text of a string value at a path under a root.
    static std::string Text(RegKey root, std::string_view path, std::string_view name) {
        // A key that cannot be opened and a value that cannot be read give the same kind of text,
        // so "<error 2>" alone does not tell which of the two was missing.
        RegKey key = kNullRegKey;
        if (uint32_t error = OpenRegKey(root, path, kKeyRead, &key)) {
            return "<error " + std::to_string(error) + ">";
        }
        std::string data = Query(key, name);
        CloseRegKey(key);
        // Takes off one NUL at most, undoing what SetText added. The error texts do not end in NUL
        // and pass through unchanged.
        if (!data.empty() && data.back() == '\0') {
            data.pop_back();
        }
        return data;
    }

    static std::vector<std::string> SubKeyNames(RegKey key) {
        std::vector<std::string> names;
        // Room for the longest key name, 255 characters, and its NUL.
        char name[256];
        for (uint32_t i = 0;; ++i) {
            // Must be set again on each pass: the call replaces the buffer size with the length of
            // the name it found, which would be too small for a longer name next time.
            uint32_t size = sizeof name;
            uint32_t error = EnumRegKey(key, i, name, &size);
            if (error == kErrorNoMoreItems) {
                break;
            }
            EXPECT_EQ(error, 0u);
            // The loop has no upper bound of its own, so an unexpected error has to end it here;
            // the expectation above only records the failure.
            if (error != 0) {
                break;
            }
            names.emplace_back(name, size);
        }
        return names;
    }

    static Acl ListOf(RegKey key) {
        SecurityDescriptor descriptor;
        // The call needs to be told how much room there is. A list that needs more than this fails
        // the expectation, and the caller then gets the empty descriptor's list.
        uint32_t size = 4096;
        EXPECT_EQ(GetRegKeySecurity(key, kDaclSecurityInformation, &descriptor, &size), 0u);
        return descriptor.dacl;
    }

    // Replaces the key's access list with the one described in SDDL. The handle itself needs the
    // right to change the list, and the error code is returned so that the caller can judge it.
    static uint32_t SetList(RegKey key, std::string_view sddl) {
        SecurityDescriptor descriptor;
        Acl acl;
        EXPECT_TRUE(SddlToAcl(sddl, &acl)) << sddl;
        SetSecurityDescriptorDacl(&descriptor, true, &acl, false);
        return SetRegKeySecurity(key, kDaclSecurityInformation, descriptor);
    }
};

// ---- The default image ----

TEST_F(RegistryApiTest, TheImageHoldsTheProfilesVersionAndFolders) {
    const char* windowsNt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const char* windows = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "CurrentVersion"), "5.2");
    EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "CSDVersion"), "Service Pack 2");
    EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "ProductName"), "Microsoft Windows XP");
    // The NT profile has no such value; the next test shows it appearing for a profile of the
    // Windows 9x platform.
    EXPECT_EQ(Text(kHKeyLocalMachine, windows, "VersionNumber"), "<error 2>");
    EXPECT_EQ(Text(kHKeyLocalMachine, windows, "ProgramFilesDir"), "C:\\Program Files");
    EXPECT_EQ(Text(kHKeyLocalMachine, windows, "CommonFilesDir"),
              "C:\\Program Files\\Common Files");
    EXPECT_EQ(Text(kHKeyLocalMachine, std::string(windows) + "\\Explorer\\Shell Folders",
                   "Common AppData"),
              "C:\\Documents and Settings\\All Users\\Application Data");
    EXPECT_EQ(
        Text(kHKeyCurrentUser,
             "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "SendTo"),
        "C:\\Documents and Settings\\Admin\\SendTo");
    EXPECT_EQ(Text(kHKeyUsers,
                   ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                   "Folders",
                   "Desktop"),
              "C:\\Documents and Settings\\Admin\\Desktop");
    RegKey cpu = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                         kKeyRead, &cpu),
              0u);
    uint32_t type = kSentinel;
    // The bytes are a little-endian number: 60 09 00 00 is 0x960, or 2400. The length 4 is given
    // explicitly because the string would otherwise end at the first zero byte.
    EXPECT_EQ(Query(cpu, "~MHz", &type), std::string("\x60\x09\0\0", 4));
    EXPECT_EQ(type, kRegDword);
    RegKey quill = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Quill", kKeyRead, &quill), 0u);
    // The key was opened just above, so this error can only mean that the value is missing.
    EXPECT_EQ(Query(quill, "Log"), "<error 2>");
    EXPECT_TRUE(fs::exists(Root() / "registry" / "HKLM.journal"));
}

// Walks one machine through three Windows versions. After each switch the values of the new
// version must be there and those that belong only to the previous one must be gone, which is why
// absent values are listed as "<error 2>" and not skipped.
TEST_F(RegistryApiTest, SeedingAgainFollowsAChangedProfile) {
    const char* windowsNt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const char* windows = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    struct Case {
        machinetest::Windows windows;
        const char* currentVersion;
        const char* productName;
        const char* versionNumber;
        const char* subVersion;
        const char* commonAppData;
        bool wow64Installer;
    } cases[] = {
        {{kPlatformWin32Windows, 4, 10, 2222, " A ", kProductWorkstation, kArchitectureIntel},
         "<error 2>",
         "<error 2>",
         "4.10.2222",
         " A ",
         "C:\\Documents and Settings\\All Users\\Application Data",
         false},
        {{kPlatformWin32Nt, 5, 2, 3790, "Service Pack 1", kProductServer, kArchitectureAmd64},
         "5.2",
         "Microsoft Windows Server 2003",
         "<error 2>",
         "<error 2>",
         "C:\\Documents and Settings\\All Users\\Application Data",
         true},
        {{kPlatformWin32Nt, 6, 0, 6002, "", kProductWorkstation, kArchitectureIntel},
         "6.0",
         "Windows Vista (TM) Business",
         "<error 2>",
         "<error 2>",
         "C:\\ProgramData",
         false},
    };
    for (const Case& c : cases) {
        UseWindows(c.windows);
        // The build number names the failing case in the output: 2222, 3790 or 6002.
        SCOPED_TRACE(c.windows.build);
        EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "CurrentVersion"), c.currentVersion);
        EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "ProductName"), c.productName);
        // The service pack text is expected here only when it is not empty and the platform is NT.
        // So 3790 gives "Service Pack 1", 6002 with its empty text gives "<error 2>", and the " A
        // " of 2222 is found under SubVersionNumber instead.
        EXPECT_EQ(Text(kHKeyLocalMachine, windowsNt, "CSDVersion"),
                  *c.windows.servicePack && c.windows.platformId == kPlatformWin32Nt
                      ? c.windows.servicePack
                      : "<error 2>");
        EXPECT_EQ(Text(kHKeyLocalMachine, windows, "VersionNumber"), c.versionNumber);
        EXPECT_EQ(Text(kHKeyLocalMachine, windows, "SubVersionNumber"), c.subVersion);
        EXPECT_EQ(Text(kHKeyLocalMachine, std::string(windows) + "\\Explorer\\Shell Folders",
                       "Common AppData"),
                  c.commonAppData);
        RegKey key = kNullRegKey;
        // Compares whether the key could be opened, not the error code. Of the three cases only
        // the Amd64 one has the Wow6432Node branch.
        EXPECT_EQ(OpenRegKey(kHKeyLocalMachine,
                             "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Installer",
                             kKeyRead, &key) == 0,
                  c.wow64Installer);
        CloseRegKey(key);
    }
}

// Writes through a view root and reads through the real root it stands for. Each case stores its
// own path as the data, so a view that leads to another case's place shows up as the wrong text.
TEST_F(RegistryApiTest, TheViewRootsAreKeysOfTheMachineRoots) {
    struct Case {
        RegKey view;
        RegKey root;
        std::string path;
    } cases[] = {
        {kHKeyClassesRoot, kHKeyLocalMachine, "SOFTWARE\\Classes"},
        {kHKeyCurrentUser, kHKeyUsers, SidToString(CurrentUserSid())},
        {kHKeyCurrentConfig, kHKeyLocalMachine,
         "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current"},
    };
    for (const Case& c : cases) {
        RegKey made = Create(c.view, "Made\\Here");
        EXPECT_EQ(SetText(made, "v", c.path), 0u);
        CloseRegKey(made);
        // The key path is in lower case and the value name in upper case, unlike when they were
        // written, so this also needs lookups that ignore case.
        EXPECT_EQ(Text(c.root, c.path + "\\made\\here", "V"), c.path);
    }
}

// ---- Keys ----

TEST_F(RegistryApiTest, CreatingReportsWhetherTheKeyWasNew) {
    uint32_t disposition = kSentinel;
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Install", &disposition);
    // RegCreateKeyEx: REG_CREATED_NEW_KEY, then REG_OPENED_EXISTING_KEY.
    EXPECT_EQ(disposition, kRegCreatedNewKey);
    CloseRegKey(key);
    disposition = kSentinel;
    // Differs from the first path in case and by one backslash at the end; both must still lead to
    // the key that exists.
    key = Create(kHKeyLocalMachine, "software\\VANTREL\\install\\", &disposition);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    RegKey software = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE", kKeyRead, &software), 0u);
    std::vector<std::string> names = SubKeyNames(software);
    // The name keeps the spelling of its first creation, although the key was opened as "VANTREL"
    // in between.
    EXPECT_NE(std::find(names.begin(), names.end(), "Vantrel"), names.end());
}

// Opening and creating have to agree on which paths are malformed, and neither may touch the
// caller's handle variable when it refuses. A well-formed path to a missing key is a different
// error, checked further down.
TEST_F(RegistryApiTest, BadPathsAreRefused) {
    struct Case {
        const char* path;
        uint32_t error;
    } cases[] = {
        // A leading backslash or an empty name in the middle is a bad path name.
        {"\\SOFTWARE", kErrorBadPathname},
        {"SOFTWARE\\\\Quill", kErrorBadPathname},
        {"\\", kErrorBadPathname},
        {"SOFTWARE\\Line\nBreak", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        // Any value a refused call stored would replace the sentinel and fail the check at the end
        // of the loop.
        RegKey key = kSentinel;
        EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, c.path, kKeyRead, &key), c.error) << c.path;
        EXPECT_EQ(CreateRegKey(kHKeyLocalMachine, c.path, 0, kKeyAllAccess, nullptr, &key, nullptr),
                  c.error)
            << c.path;
        EXPECT_EQ(key, kSentinel) << c.path;
    }
    RegKey key = kSentinel;
    // Key names are limited to 255 characters.
    EXPECT_EQ(CreateRegKey(kHKeyLocalMachine, std::string(256, 'k'), 0, kKeyAllAccess, nullptr,
                           &key, nullptr),
              kErrorInvalidParameter);
    EXPECT_EQ(key, kSentinel);
    // Opening does not create the missing parent on the way; it reports the key as not found.
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "NoSuchKey\\Below", kKeyRead, &key),
              kErrorFileNotFound);
    EXPECT_EQ(key, kSentinel);
    // This number was not returned by any open call, so even an empty path, which would mean the
    // key itself, is refused.
    EXPECT_EQ(OpenRegKey(0x1234, "", kKeyRead, &key), kErrorInvalidHandle);
    EXPECT_EQ(CloseRegKey(0x1234), kErrorInvalidHandle);
}

TEST_F(RegistryApiTest, SubKeysEnumerateInOrderOfTheirNames) {
    RegKey parent = Create(kHKeyLocalMachine, "SOFTWARE\\Order");
    // Created out of order on purpose, with mixed case. Compared in upper case, '_' (0x5F) sorts
    // after 'C' (0x43); compared in lower case it would come before 'a' (0x61), so "_x" in last
    // place tells the two apart.
    for (const char* name : {"b", "A", "c", "_x", "B2"}) {
        CloseRegKey(Create(parent, name));
    }
    // Sub-keys are kept sorted by their upper-case names.
    EXPECT_EQ(SubKeyNames(parent), (std::vector<std::string>{"A", "b", "B2", "c", "_x"}));

    // The marks show whether a failed call wrote a part of the name. Index 2 is "B2", which needs
    // 3 bytes with its NUL.
    char name[3] = {'#', '#', '#'};
    uint32_t size = 2;
    // RegEnumKeyEx returns ERROR_MORE_DATA when the name and its NUL do not fit.
    EXPECT_EQ(EnumRegKey(parent, 2, name, &size), kErrorMoreData);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(std::string(name, 3), "###");
    // The size goes in as 3, the whole buffer, and comes back as 2, the length without the NUL.
    size = 3;
    EXPECT_EQ(EnumRegKey(parent, 2, name, &size), 0u);
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(name, "B2");
    // ERROR_NO_MORE_ITEMS past the last sub-key; nothing is written.
    size = kSentinel;
    // Five sub-keys have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(EnumRegKey(parent, 5, name, &size), kErrorNoMoreItems);
    EXPECT_EQ(size, kSentinel);
}

TEST_F(RegistryApiTest, KeyInfoGivesCountsAndLongestNames) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Info");
    CloseRegKey(Create(key, "short"));
    CloseRegKey(Create(key, "longest"));
    // The empty name is the key's default value. It counts as one of the two values, and its 13
    // characters plus NUL give the longest data, 14 bytes.
    SetText(key, "", "default value");
    SetText(key, "name", "x");
    RegKeyInfo info;
    ASSERT_EQ(QueryRegKeyInfo(key, &info), 0u);
    EXPECT_EQ(info.subKeys, 2u);
    // Name lengths count characters without the NUL; value lengths count bytes.
    EXPECT_EQ(info.maxSubKeyLength, 7u);
    EXPECT_EQ(info.values, 2u);
    EXPECT_EQ(info.maxValueNameLength, 4u);
    EXPECT_EQ(info.maxValueLength, 14u);
    EXPECT_EQ(info.securityDescriptorLength, 20 + AclUsedBytes(ListOf(key)));
    // The counts alone are the same; a handle without the right to query gets 5 from both.
    uint32_t subKeys = kSentinel;
    uint32_t values = kSentinel;
    ASSERT_EQ(QueryRegKeyCounts(key, &subKeys, &values), 0u);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(values, 2u);
    // Both count pointers are required; a null one is refused even on a handle with every right.
    EXPECT_EQ(QueryRegKeyCounts(key, nullptr, &values), kErrorInvalidParameter);
    RegKey enumerateOnly = kNullRegKey;
    // The right to enumerate sub-keys does not include the right to query, which both calls need
    // even for the sub-key count.
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Info", kKeyEnumerateSubKeys, &enumerateOnly),
              0u);
    EXPECT_EQ(QueryRegKeyInfo(enumerateOnly, &info), kErrorAccessDenied);
    EXPECT_EQ(QueryRegKeyCounts(enumerateOnly, &subKeys, &values), kErrorAccessDenied);
    CloseRegKey(enumerateOnly);
}

// Deleting a value and counting what the key holds afterwards in one call: the counts are those
// of QueryRegKeyCounts after the deletion, also when the value was missing; a handle without the
// right to query gets no counts, one without the right to set values deletes nothing.
TEST_F(RegistryApiTest, DeletingAValueGivesTheCountsLeft) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Left");
    CloseRegKey(Create(key, "sub"));
    SetText(key, "a", "1");
    SetText(key, "b", "2");
    uint32_t subKeys = kSentinel;
    uint32_t values = kSentinel;
    bool counted = false;
    // "b" is what remains, so the call reports one value, next to the one sub-key.
    EXPECT_EQ(DeleteRegValueAndCount(key, "a", &subKeys, &values, &counted), 0u);
    EXPECT_TRUE(counted);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(DeleteRegValueAndCount(key, "a", &subKeys, &values, &counted), kErrorFileNotFound);
    EXPECT_TRUE(counted);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(DeleteRegValueAndCount(key, "a", nullptr, &values, &counted), kErrorInvalidParameter);

    RegKey setOnly = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Left", kKeySetValue, &setOnly), 0u);
    // Set back to sentinels so that the next call, which may delete but not query, can be seen to
    // leave both counts unwritten while the deletion itself succeeds.
    subKeys = values = kSentinel;
    EXPECT_EQ(DeleteRegValueAndCount(setOnly, "b", &subKeys, &values, &counted), 0u);
    EXPECT_FALSE(counted);
    EXPECT_EQ(subKeys, kSentinel);
    EXPECT_EQ(values, kSentinel);
    CloseRegKey(setOnly);

    // "b" is gone by now, so "c" is the only value. The count of 1 after the refused call below
    // proves that it was not deleted.
    SetText(key, "c", "3");
    RegKey queryOnly = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Left", kKeyQueryValue, &queryOnly), 0u);
    EXPECT_EQ(DeleteRegValueAndCount(queryOnly, "c", &subKeys, &values, &counted),
              kErrorAccessDenied);
    EXPECT_TRUE(counted);
    EXPECT_EQ(values, 1u);
    CloseRegKey(queryOnly);

    CloseRegKey(Create(key, "gone"));
    // Opens the key again and holds the handle while the key is deleted through its parent.
    // Neither the deletion nor the count can then be done, so counted has to turn false.
    RegKey gone = Create(key, "gone");
    ASSERT_EQ(DeleteRegKey(key, "gone"), 0u);
    EXPECT_EQ(DeleteRegValueAndCount(gone, "x", &subKeys, &values, &counted), kErrorKeyDeleted);
    EXPECT_FALSE(counted);
    CloseRegKey(gone);
    CloseRegKey(key);
}

TEST_F(RegistryApiTest, AKeyWithSubKeysIsNotDeleted) {
    RegKey a = Create(kHKeyLocalMachine, "SOFTWARE\\A");
    CloseRegKey(Create(a, "B"));
    // RegDeleteKey refuses a key that has sub-keys with ERROR_ACCESS_DENIED.
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, "SOFTWARE\\A"), kErrorAccessDenied);
    // Sub-keys have to go first: "A" can be deleted only once "B" is gone, and a second deletion
    // of "B" finds nothing.
    EXPECT_EQ(DeleteRegKey(a, "B"), 0u);
    EXPECT_EQ(DeleteRegKey(a, "B"), kErrorFileNotFound);
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, "SOFTWARE\\A"), 0u);
    // The roots themselves cannot be deleted.
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, ""), kErrorAccessDenied);
    // The current user's root is a view of a key under HKEY_USERS, yet it is protected like a root
    // and not deleted as a sub-key.
    EXPECT_EQ(DeleteRegKey(kHKeyCurrentUser, ""), kErrorAccessDenied);
}

// The handle stays open while its key is deleted by path. Calls that need the key then fail, while
// the handle itself must still be closed by its owner.
TEST_F(RegistryApiTest, AHandleToADeletedKeyFails) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Gone");
    ASSERT_EQ(DeleteRegKey(kHKeyLocalMachine, "SOFTWARE\\Gone"), 0u);
    // Calls on a handle whose key was deleted give ERROR_KEY_DELETED.
    EXPECT_EQ(SetText(key, "v", "x"), kErrorKeyDeleted);
    uint32_t size = kSentinel;
    EXPECT_EQ(QueryRegValue(key, "v", nullptr, nullptr, &size), kErrorKeyDeleted);
    EXPECT_EQ(size, kSentinel);
    // A key created again under the same name is a new key.
    CloseRegKey(Create(kHKeyLocalMachine, "SOFTWARE\\Gone"));
    EXPECT_EQ(SetText(key, "v", "x"), 0u);
    EXPECT_EQ(CloseRegKey(key), 0u);
    // A handle can be closed once; after that its number is no longer valid.
    EXPECT_EQ(CloseRegKey(key), kErrorInvalidHandle);
}

// ---- Values ----

TEST_F(RegistryApiTest, ValuesKeepTypeAndBytes) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Values");
    // The data strings are built with explicit lengths because several contain NULs, which must be
    // stored and returned like other bytes. The list also has a type number outside the named
    // ones, a value of no bytes and the unnamed default value.
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
    } cases[] = {
        {"text", kRegSz, std::string("abc\0", 4)},
        {"expand", kRegExpandSz, std::string("%SystemRoot%\0", 13)},
        {"binary", kRegBinary, std::string("\xab\xc0", 2)},
        {"dword", kRegDword, std::string("\xff\xff\xff\xff", 4)},
        {"multi", kRegMultiSz, std::string("a\0\0b\0\0", 6)},
        {"qword", kRegQword, std::string("\1\2\3\4\5\6\7\x8", 8)},
        {"odd", 0x12345, std::string("x", 1)},
        {"empty", kRegBinary, std::string()},
        {"", kRegSz, std::string("default\0", 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetRegValue(key, c.name, c.type, reinterpret_cast<const uint8_t*>(c.data.data()),
                              static_cast<uint32_t>(c.data.size())),
                  0u);
    }
    ResetRegistryForTests();  // read back from the files
    RegKey again = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\VALUES", kKeyRead, &again), 0u);
    // The index serves both as the position in the table and as the enumeration index. This works
    // because the values were set in table order, and it fails if reading back from the files
    // reorders them.
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint32_t type = kSentinel;
        EXPECT_EQ(Query(again, cases[i].name, &type), cases[i].data) << cases[i].name;
        EXPECT_EQ(type, cases[i].type) << cases[i].name;
        // Values enumerate in the order they were first set.
        char name[16];
        uint32_t nameSize = sizeof name;
        EXPECT_EQ(EnumRegValue(again, static_cast<uint32_t>(i), name, &nameSize, nullptr, nullptr,
                               nullptr),
                  0u);
        EXPECT_STREQ(name, cases[i].name);
    }
}

// Covers the three ways to ask: size only, a buffer that is too small and one that fits. The size
// variable is input and output at once, so it is set again before each call that passes a buffer.
TEST_F(RegistryApiTest, QueryingFollowsTheBufferRules) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Query");
    ASSERT_EQ(SetText(key, "v", "12345"), 0u);
    // With lpData NULL, lpcbData receives the size of the data.
    uint32_t type = kSentinel, size = kSentinel;
    EXPECT_EQ(QueryRegValue(key, "v", &type, nullptr, &size), 0u);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(size, 6u);
    // A buffer too small: ERROR_MORE_DATA and the size needed in lpcbData.
    uint8_t buffer[8];
    // A known fill byte shows that a call that reports too little room has not begun to copy.
    std::memset(buffer, 0xEE, sizeof buffer);
    // One byte short: "12345" takes 6 bytes with its NUL.
    size = 5;
    EXPECT_EQ(QueryRegValue(key, "v", nullptr, buffer, &size), kErrorMoreData);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 0xEE);
    // lpcbData may be NULL only when lpData is NULL.
    EXPECT_EQ(QueryRegValue(key, "v", nullptr, buffer, nullptr), kErrorInvalidParameter);
    size = sizeof buffer;
    EXPECT_EQ(QueryRegValue(key, "V", nullptr, buffer, &size), 0u);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "12345");
    // A missing value (the default value included, until it is set) is ERROR_FILE_NOT_FOUND.
    type = size = kSentinel;
    EXPECT_EQ(QueryRegValue(key, "", &type, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(QueryRegValue(key, "w", &type, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(type, kSentinel);
    EXPECT_EQ(size, kSentinel);
}

TEST_F(RegistryApiTest, DeletingAValue) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Delete");
    ASSERT_EQ(SetText(key, "v", "x"), 0u);
    EXPECT_EQ(DeleteRegValue(key, "V"), 0u);
    EXPECT_EQ(DeleteRegValue(key, "v"), kErrorFileNotFound);
    EXPECT_EQ(Query(key, "v"), "<error 2>");
    // A line break is refused in value names just as it is in key paths.
    EXPECT_EQ(SetText(key, "a\nb", "x"), kErrorInvalidParameter);
    // A null data pointer with a size of 1 is refused, as there is no byte to read.
    EXPECT_EQ(SetRegValue(key, "n", kRegBinary, nullptr, 1), kErrorInvalidParameter);
}

// ---- Access ----

TEST_F(RegistryApiTest, AHandleOnlyDoesWhatItsAccessAllows) {
    CloseRegKey(Create(kHKeyLocalMachine, "SOFTWARE\\Access"));
    RegKey reader = kNullRegKey;
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Access", kKeyQueryValue, &reader), 0u);
    // Operations need their right in the handle's access mask.
    EXPECT_EQ(SetText(reader, "v", "x"), kErrorAccessDenied);
    // No value "v" exists, yet the answer is access denied and not "file not found": the handle's
    // rights are checked before the value is looked up.
    EXPECT_EQ(DeleteRegValue(reader, "v"), kErrorAccessDenied);
    char name[8];
    uint32_t size = sizeof name;
    EXPECT_EQ(EnumRegKey(reader, 0, name, &size), kErrorAccessDenied);
    // Creating a sub-key asks the parent key's list, not the handle: RegCreateKeyEx under a
    // handle opened for reading works for a caller the key lets create sub-keys.
    RegKey child = kNullRegKey;
    EXPECT_EQ(CreateRegKey(reader, "child", 0, kKeyAllAccess, nullptr, &child, nullptr), 0u);
    CloseRegKey(child);
    uint32_t descriptorSize = 0;
    EXPECT_EQ(GetRegKeySecurity(reader, kDaclSecurityInformation, nullptr, &descriptorSize),
              kErrorAccessDenied);
}

// The list lets everyone read (0x20019) and gives the Administrators only the right to change the
// list (0x40000). Full access, deletion and new sub-keys are therefore refused until the list
// itself is replaced.
TEST_F(RegistryApiTest, AProtectedKeyRefusesDeletionUntilItsListGrantsIt) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked");
    ASSERT_EQ(SetList(key, "D:(A;;0x20019;;;S-1-1-0)(A;;0x40000;;;S-1-5-32-544)"), 0u);
    // Opening asks the key's DACL: rights it does not grant are ERROR_ACCESS_DENIED.
    RegKey other = kSentinel;
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked", kKeyAllAccess, &other),
              kErrorAccessDenied);
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked"), kErrorAccessDenied);
    RegKey child = kSentinel;
    EXPECT_EQ(CreateRegKey(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked\\Child", 0, kKeyRead,
                           nullptr, &child, nullptr),
              kErrorAccessDenied);
    EXPECT_EQ(child, kSentinel);
    // Asks for nothing but the right to change the list, since a request for more than the list
    // grants is refused as a whole. Through this handle the Administrators get full access, and
    // the deletion then succeeds.
    ASSERT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked", kWriteDac, &other), 0u);
    ASSERT_EQ(SetList(other, "D:(A;;0xf003f;;;S-1-5-32-544)"), 0u);
    EXPECT_EQ(DeleteRegKey(kHKeyLocalMachine, "SOFTWARE\\Vantrel\\Locked"), 0u);
}

TEST_F(RegistryApiTest, AUserWithoutAdministratorsCannotWriteUnderTheMachineRoot) {
    // Leaves the user in no group but Users, so rights that the machine root gives to
    // Administrators no longer apply.
    ChangeProfile([&](auto& profile) { profile.groups = {"Users"}; });
    RegKey key = kSentinel;
    EXPECT_EQ(
        CreateRegKey(kHKeyLocalMachine, "SOFTWARE\\Mine", 0, kKeyAllAccess, nullptr, &key, nullptr),
        kErrorAccessDenied);
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE", kKeyWrite, &key), kErrorAccessDenied);
    EXPECT_EQ(key, kSentinel);
    // Reading stays allowed, which shows that the refusals above come from the rights asked for
    // and not from the key being closed to the user.
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE", kKeyRead, &key), 0u);
    // The user's own key is the user's.
    CloseRegKey(Create(kHKeyCurrentUser, "Software\\Mine"));
}

// Opens the same key for writing after each change of identity. Every answer differs from the one
// before it, except that none is expected to carry over: the steps build on each other and cannot
// be reordered.
TEST_F(RegistryApiTest, AccessFollowsEveryChangeOfTheThreadsToken) {
    // Each step changes the token after the previous one was used: a token kept past any of
    // these changes gives the previous step's answer.
    struct Step {
        const char* change;
        std::function<void()> apply;
        uint32_t writeUnderSoftware;
    };
    // Builds a step that sets the profile's groups. The names are captured by value because the
    // step runs later, when the argument of this call no longer exists.
    const auto groups = [](std::vector<std::string> names) {
        return [names] { ChangeProfile([&](auto& profile) { profile.groups = names; }); };
    };
    const Step steps[] = {
        {"the process's own token", [] {}, 0},
        {"impersonating a user", [] { ImpersonateUser("guest", {"Users"}); }, kErrorAccessDenied},
        {"reverting", [] { RevertToSelf(); }, 0},
        {"the profile losing the Administrators", groups({"Everyone", "Users"}),
         kErrorAccessDenied},
        {"impersonating an administrator",
         [] { ImpersonateUser("admin", {"Administrators"}); }, 0},
        {"reverting to the changed profile", [] { RevertToSelf(); }, kErrorAccessDenied},
        {"the profile getting them back", groups({"Administrators"}), 0},
    };
    // While a thread impersonates someone, that user's groups decide and the profile's do not: the
    // administrator gets in although the profile has lost the group, and reverting brings the
    // refusal back.
    for (const Step& step : steps) {
        step.apply();
        RegKey key = kNullRegKey;
        EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE", kKeyWrite, &key),
                  step.writeUnderSoftware)
            << step.change;
        CloseRegKey(key);
    }

    // Another thread's user is that thread's own.
    std::thread([] { ImpersonateUser("guest", {"Users"}); }).join();
    RegKey key = kNullRegKey;
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE", kKeyWrite, &key), 0u);
    CloseRegKey(key);
}

TEST_F(RegistryApiTest, NewKeysInheritAndTakeTheGivenList) {
    RegKey parent = Create(kHKeyLocalMachine, "SOFTWARE\\Parent");
    // Only the last two entries carry CI, the mark that passes them on to sub-keys. The entry for
    // everyone lacks it and so must be missing from the new key's list.
    ASSERT_EQ(SetList(parent,
                      "D:(A;;0x20019;;;S-1-1-0)(A;CI;0xf003f;;;S-1-5-32-544)"
                      "(A;CI;0xf003f;;;S-1-5-18)"),
              0u);
    RegKey plain = Create(parent, "Plain");
    // A new key inherits the container-inherit entries of its parent, marked inherited.
    EXPECT_EQ(AclToSddl(ListOf(plain)),
              "D:(A;CIID;0xf003f;;;S-1-5-32-544)(A;CIID;0xf003f;;;S-1-5-18)");

    Acl given;
    // 0x10000000 is the generic right to everything; stored on a key it has to become the
    // registry's own full access, 0xf003f.
    ASSERT_TRUE(SddlToAcl("D:(A;;0x10000000;;;S-1-1-0)", &given));
    SecurityDescriptor descriptor;
    SetSecurityDescriptorDacl(&descriptor, true, &given, false);
    SecurityAttributes attributes{&descriptor, false};
    RegKey special = kNullRegKey;
    uint32_t disposition = 0;
    ASSERT_EQ(
        CreateRegKey(parent, "Special", 0, kKeyAllAccess, &attributes, &special, &disposition), 0u);
    // The descriptor's entries come first (generic rights mapped), then the inherited ones.
    EXPECT_EQ(AclToSddl(ListOf(special)),
              "D:(A;;0xf003f;;;S-1-1-0)(A;CIID;0xf003f;;;S-1-5-32-544)"
              "(A;CIID;0xf003f;;;S-1-5-18)");
}

TEST_F(RegistryApiTest, SecurityIsReadInTwoSteps) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Secure");
    const Acl acl = ListOf(key);
    // RegGetKeySecurity with a buffer too small: ERROR_INSUFFICIENT_BUFFER and the size needed.
    uint32_t size = 0;
    EXPECT_EQ(GetRegKeySecurity(key, kDaclSecurityInformation, nullptr, &size),
              kErrorInsufficientBuffer);
    EXPECT_EQ(size, 20 + AclUsedBytes(acl));
    SecurityDescriptor descriptor;
    // A marker to show that a call with too little room leaves the descriptor alone.
    descriptor.revision = 0xEE;
    // One byte less than needed. The refused call writes the needed size back into the variable,
    // and the successful call further down relies on that, since nothing sets it again in between.
    size -= 1;
    EXPECT_EQ(GetRegKeySecurity(key, kDaclSecurityInformation, &descriptor, &size),
              kErrorInsufficientBuffer);
    EXPECT_EQ(descriptor.revision, 0xEE);
    EXPECT_EQ(GetRegKeySecurity(key, kDaclSecurityInformation, &descriptor, &size), 0u);
    EXPECT_TRUE(descriptor.daclPresent);
    EXPECT_EQ(descriptor.dacl, acl);
    EXPECT_EQ(GetRegKeySecurity(key, kDaclSecurityInformation, &descriptor, nullptr),
              kErrorInvalidParameter);
    // Without a list there is nothing to set.
    SecurityDescriptor none;
    EXPECT_EQ(SetRegKeySecurity(key, kDaclSecurityInformation, none), kErrorInvalidParameter);
}

// ---- Other computers and processes ----

TEST_F(RegistryApiTest, ConnectingReachesTheComputersMachineFolder) {
    fs::create_directories(Root() / "network" / "Server7");
    {
        // The inner block closes the file before the connection is made, so the profile is fully
        // written when it is read. Its version 6.0 differs from the local 5.2, which tells the two
        // registries apart.
        std::ofstream profile(Root() / "network" / "Server7" / "profile.ini");
        profile << "OsMajor=6\nOsMinor=0\nComputerName=SERVER7\n";
    }
    RegKey remote = kNullRegKey;
    // The computer is addressed with two leading backslashes and in lower case, and still leads to
    // the folder "Server7".
    ASSERT_EQ(ConnectRegistry("\\\\server7", kHKeyLocalMachine, &remote), 0u);
    EXPECT_EQ(Text(remote, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion"),
              "6.0");
    // A key made through the connected root has to land in that computer's own files; the local
    // root is then asked for it and must not find it.
    RegKey made = Create(remote, "SOFTWARE\\OnlyThere");
    CloseRegKey(made);
    EXPECT_TRUE(fs::exists(Root() / "network" / "Server7" / "registry" / "HKLM.journal"));
    RegKey local = kNullRegKey;
    EXPECT_EQ(OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\OnlyThere", kKeyRead, &local),
              kErrorFileNotFound);
    EXPECT_EQ(CloseRegKey(remote), 0u);

    // The computer's own name and the empty name reach the local registry.
    for (const char* name : {"", "vantrel-pc"}) {
        RegKey self = kNullRegKey;
        ASSERT_EQ(ConnectRegistry(name, kHKeyLocalMachine, &self), 0u) << name;
        EXPECT_EQ(Text(self, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion"),
                  "5.2");
        CloseRegKey(self);
    }
}

TEST_F(RegistryApiTest, AnAbsentComputerIsUnreachableUntilItAppears) {
    RegKey remote = kSentinel;
    // RegConnectRegistry to a computer that cannot be reached: ERROR_BAD_NETPATH.
    EXPECT_EQ(ConnectRegistry("NOWHERE", kHKeyLocalMachine, &remote), kErrorBadNetPath);
    EXPECT_EQ(remote, kSentinel);
    // Only HKLM and HKU can be connected.
    EXPECT_EQ(ConnectRegistry("", kHKeyCurrentUser, &remote), kErrorInvalidHandle);
    // An empty folder is enough to make the computer reachable, even without a profile in it, and
    // the earlier failure must not be remembered.
    fs::create_directories(Root() / "network" / "NOWHERE");
    EXPECT_EQ(ConnectRegistry("NOWHERE", kHKeyUsers, &remote), 0u);
    CloseRegKey(remote);
}

// Parent and child share only the registry files, so each must notice what the other wrote.
// Requests and replies are single characters.
TEST_F(RegistryApiTest, AnotherProcessSeesAValueRightAfterItWasWritten) {
    RegKey key = Create(kHKeyLocalMachine, "SOFTWARE\\Shared");
    // The child reads the value when asked with '?', and writes one of its own when asked '!'.
    testsupport::ChildProcess child([](char request) {
        if (request == '!') {
            RegKey own = kNullRegKey;
            bool ok = OpenRegKey(kHKeyLocalMachine, "SOFTWARE\\Shared", kKeySetValue, &own) == 0 &&
                      SetText(own, "fromChild", "yes") == 0;
            return ok ? '+' : '-';
        }
        std::string seen = Text(kHKeyLocalMachine, "SOFTWARE\\Shared", "v");
        // Anything but a single character, an error text included, becomes '?', which matches none
        // of the letters the parent expects.
        return seen.size() == 1 ? seen[0] : '?';
    });
    // A new letter each round: a child that kept the value it read before would answer with the
    // previous letter.
    for (char c = 'a'; c <= 'e'; ++c) {
        ASSERT_EQ(SetText(key, "v", std::string(1, c)), 0u);
        EXPECT_EQ(child.Ask('?'), c);
    }
    EXPECT_EQ(child.Ask('!'), '+');
    // The other direction: the parent, which has used this key all along, must find the value the
    // child has just written.
    EXPECT_EQ(Text(kHKeyLocalMachine, "SOFTWARE\\Shared", "fromChild"), "yes");
    EXPECT_TRUE(child.Finish());
}

}  // namespace
}  // namespace platform
