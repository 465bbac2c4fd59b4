/*
 * Exercises Registry and RegistryEnumerator and checks their results, the state they leave in the
 * registry and the debug-log lines they write. Data that WriteValue cannot produce is stored with
 * SetValue at the platform layer, and Raw and HklmKeyExists read back at that layer too, so
 * Registry is not checked only against itself. TakeLog hands over the lines written since it was
 * last called; a test therefore takes expected lines before its next step, or ends by checking
 * that nothing was logged. The tests go from values and roots through creating, deleting and
 * enumerating keys to a second process.
 */
#include "core/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RegistryEnumerator.h"
#include "core/testsupport/LogTestSupport.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Advapi.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/testsupport/ChildProcess.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using platform::RegKey;

using registrytest::AccessOf;
using registrytest::SetAccess;
// Writes raw value data under HKLM through the platform layer, creating the key.
using registrytest::SetValue;

class RegistryTest : public logtest::LogTest {
  protected:
    // The raw data of an HKLM value; "<missing>" when it cannot be read.
    static std::string Raw(const std::string& key, const std::string& name,
                           uint32_t* type = nullptr) {
        RegKey opened = platform::kNullRegKey;
        if (platform::OpenRegKey(platform::kHKeyLocalMachine, key, platform::kKeyRead, &opened)) {
            return "<missing>";
        }
        std::string data(1024, '\0');
        uint32_t size = 1024;
        // size goes in as the room in the buffer and comes back as the stored length, so the
        // result keeps its NULs: the REG_SZ "text" gives five bytes. type may stay null when the
        // caller does not ask for the stored type.
        uint32_t error = platform::QueryRegValue(opened, name, type,
                                                 reinterpret_cast<uint8_t*>(data.data()), &size);
        platform::CloseRegKey(opened);
        return error != 0 ? "<missing>" : data.substr(0, size);
    }

    // A failed open of any kind counts as an absent key, a refused one included. A locked key
    // checked with this must therefore still grant KEY_READ.
    static bool HklmKeyExists(const std::string& key) {
        RegKey opened = platform::kNullRegKey;
        if (platform::OpenRegKey(platform::kHKeyLocalMachine, key, platform::kKeyRead, &opened)) {
            return false;
        }
        platform::CloseRegKey(opened);
        return true;
    }

    // The type is taken as given, known or not, so that tests can also hand WriteValue codes it
    // must refuse, such as 7 and 0.
    static RegistryValue Text(int type, const char* text) {
        RegistryValue value;
        value.type = type;
        value.text = text;
        return value;
    }

    static RegistryValue Dword(uint32_t number) {
        RegistryValue value;
        value.type = RegistryValue::kDword;
        value.number = number;
        return value;
    }
};

// ---- Values ----

TEST_F(RegistryTest, WrittenValuesReadBackWithTheirType) {
    // asString is what ReadString must give. It shows a DWORD as signed, so 4294967295, stored as
    // four ff bytes, becomes "-1", while ReadValue still returns the unsigned number. Stored
    // numbers are little-endian: 42 is 2a 00 00 00. The lengths given to std::string keep the
    // terminating NUL, such as 15 for the 14 characters of %SystemRoot%\x.
    struct Case {
        RegistryValue value;
        uint32_t storedType;
        std::string stored;
        const char* asString;
    } cases[] = {
        {Dword(42), platform::kRegDword, std::string("\x2a\0\0\0", 4), "42"},
        {Dword(4294967295u), platform::kRegDword, std::string("\xff\xff\xff\xff", 4), "-1"},
        {Text(RegistryValue::kString, "text"), platform::kRegSz, std::string("text\0", 5), "text"},
        {Text(RegistryValue::kExpandString, "%SystemRoot%\\x"), platform::kRegExpandSz,
         std::string("%SystemRoot%\\x\0", 15), "%SystemRoot%\\x"},
    };
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Vantrel\\Test", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        // Each pass writes the same value name again, so a write must replace both the data and
        // the stored type of the one before.
        ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\Vantrel\\Test", "v", c.value));
        uint32_t type = 0;
        EXPECT_EQ(Raw("SOFTWARE\\Vantrel\\Test", "v", &type), c.stored);
        EXPECT_EQ(type, c.storedType);
        // A new object for each pass: the fields that a type does not use keep their defaults and
        // so compare equal to those of c.value.
        RegistryValue read;
        ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Vantrel\\Test", "v", read));
        EXPECT_EQ(read.type, c.value.type);
        EXPECT_EQ(read.number, c.value.number);
        EXPECT_EQ(read.text, c.value.text);
        // Root, key path and value name are spelled in another case than the one written, to show
        // that lookups ignore case.
        EXPECT_EQ(registry.ReadString("hklm", "software\\vantrel\\test", "V"), c.asString);
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, BinaryTextIsWrittenAsBytes) {
    // ABC has an odd length, so it becomes ABC0 and is stored as the two bytes AB C0. Empty text
    // is accepted and stores a binary value without data.
    struct Case {
        const char* text;
        std::string stored;
    } cases[] = {
        {"ABC", std::string("\xab\xc0", 2)},
        {"00ff10", std::string("\x00\xff\x10", 3)},
        {"", std::string()},
    };
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Bin", true));
    for (const Case& c : cases) {
        ASSERT_TRUE(
            registry.WriteValue("HKLM", "SOFTWARE\\Bin", "b", Text(RegistryValue::kBinary, c.text)))
            << c.text;
        uint32_t type = 0;
        // An empty value reads as "" and a missing one as "<missing>", so the last case also
        // proves that a value was written.
        EXPECT_EQ(Raw("SOFTWARE\\Bin", "b", &type), c.stored) << c.text;
        EXPECT_EQ(type, platform::kRegBinary);
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, RefusedWritesLogAndWriteNothing) {
    RegistryValue multi;
    multi.type = RegistryValue::kMultiString;
    multi.list = {"a"};
    // The first three cases are refused for their type. 12G4 has a type that can be written and
    // fails on the digit G; the check with Raw then shows that not even the valid leading 12 was
    // stored.
    struct Case {
        RegistryValue value;
        const char* line;
    } cases[] = {
        {multi, "Registry::WriteValue: unsupported registry type Reg_Multi_String"},
        {Text(7, "x"), "Registry::WriteValue: unsupported registry type 7"},
        {Text(0, "x"), "Registry::WriteValue: unsupported registry type 0"},
        {Text(RegistryValue::kBinary, "12G4"),
         "Registry::WriteValue: binary data of v is not hexadecimal: 12G4"},
    };
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Refused", true));
    for (const Case& c : cases) {
        EXPECT_FALSE(registry.WriteValue("HKLM", "SOFTWARE\\Refused", "v", c.value)) << c.line;
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.line});
        EXPECT_EQ(Raw("SOFTWARE\\Refused", "v"), "<missing>") << c.line;
    }
    // The key must exist; a missing one fails without a message.
    EXPECT_FALSE(registry.WriteValue("HKLM", "SOFTWARE\\NoSuchKey", "v", Dword(1)));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, MultiStringsReadAsTheirItems) {
    // The bytes are a, NUL, NUL, b, NUL, NUL. The empty item between the first two NULs is left
    // out and reading goes on to b, so a double NUL in the middle does not end the list.
    SetValue("SOFTWARE\\Multi", "m", platform::kRegMultiSz, std::string("a\0\0b\0\0", 6));
    // An unterminated last item is read up to the end of the data.
    SetValue("SOFTWARE\\Multi", "open", platform::kRegMultiSz, std::string("x\0yz", 4));
    Registry registry;
    RegistryValue value;
    ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Multi", "m", value));
    EXPECT_EQ(value.type, RegistryValue::kMultiString);
    EXPECT_EQ(value.list, (std::vector<CStdStr>{"a", "b"}));
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Multi", "m"), "|a|b");
    // value still holds the items a and b from the read above, so this also shows that a read
    // replaces the list and does not add to it.
    ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Multi", "open", value));
    EXPECT_EQ(value.list, (std::vector<CStdStr>{"x", "yz"}));
}

TEST_F(RegistryTest, OtherStoredTypesAreUnsupported) {
    SetValue("SOFTWARE\\Types", "q", platform::kRegQword, std::string(8, '\1'));
    SetValue("SOFTWARE\\Types", "b", platform::kRegBinary, std::string("\xab", 1));
    SetValue("SOFTWARE\\Types", "empty", platform::kRegBinary, std::string());
    Registry registry;
    for (const char* name : {"q", "b"}) {
        // Starting from a used value shows the difference between the two kinds of failure: an
        // unsupported type resets type to kNone, while an empty or missing value, further down,
        // leaves type and text as they were.
        RegistryValue value = Text(RegistryValue::kString, "old");
        EXPECT_FALSE(registry.ReadValue("HKLM", "SOFTWARE\\Types", name, value));
        EXPECT_EQ(value.type, RegistryValue::kNone);
        EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Types", name), "");
    }
    const std::string qword = "Registry::ReadValue: registry entry q had unsupported data type 11";
    const std::string binary = "Registry::ReadValue: registry entry b had unsupported data type 3";
    // Each name is read twice, once by ReadValue and once by ReadString, and each read logs its
    // own line. The numbers 11 and 3 are the stored type codes of REG_QWORD and REG_BINARY.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{qword, qword, binary, binary}));
    // An empty value, a missing value and a missing key fail silently and leave the value alone.
    for (const char* name : {"empty", "none"}) {
        RegistryValue value = Text(RegistryValue::kString, "old");
        EXPECT_FALSE(registry.ReadValue("HKLM", "SOFTWARE\\Types", name, value));
        EXPECT_EQ(value.type, RegistryValue::kString);
        EXPECT_EQ(value.text, "old");
    }
    RegistryValue value;
    EXPECT_FALSE(registry.ReadValue("HKLM", "SOFTWARE\\NoSuchKey", "x", value));
    EXPECT_TRUE(TakeLog().empty());
}

// Data of any length is read whole: shorter than ReadValue's first query takes, just as long,
// and longer (read again with the length the first query gave).
TEST_F(RegistryTest, ValuesOfAnyLengthReadWhole) {
    Registry registry;
    for (const size_t length : {1u, 254u, 255u, 256u, 257u, 5000u}) {
        // The lengths leave out the NUL, so 255 characters take 256 bytes. The letter depends on
        // the length: 254 gives 'u' and 255 gives 'v'. All six lengths get different letters, so
        // text left over from an earlier pass would not compare equal.
        const std::string text(length, static_cast<char>('a' + length % 26));
        SetValue("SOFTWARE\\Long", "s", platform::kRegSz, text + '\0');
        RegistryValue value;
        ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Long", "s", value)) << length;
        EXPECT_EQ(value.type, RegistryValue::kString) << length;
        EXPECT_EQ(value.text, text) << length;

        // This value takes length + 4 bytes: the text with its NUL, then z, its NUL and the
        // closing NUL. Finding z behind the long item shows that the tail of the data was read
        // too.
        SetValue("SOFTWARE\\Long", "m", platform::kRegMultiSz, text + '\0' + "z" + '\0' + '\0');
        ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Long", "m", value)) << length;
        EXPECT_EQ(value.list, (std::vector<CStdStr>{text.c_str(), "z"})) << length;
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, ADwordShorterThanFourBytesIsReadWithoutOverrun) {
    // Only the bytes 34 12 are stored. The two that a full DWORD would have above them count as
    // zero, so the little-endian number is 0x1234.
    SetValue("SOFTWARE\\Short", "d", platform::kRegDword, std::string("\x34\x12", 2));
    Registry registry;
    RegistryValue value;
    ASSERT_TRUE(registry.ReadValue("HKLM", "SOFTWARE\\Short", "d", value));
    EXPECT_EQ(value.number, 0x1234u);
}

TEST_F(RegistryTest, ValueExistsNeedsData) {
    SetValue("SOFTWARE\\Exists", "full", platform::kRegSz, std::string("x\0", 2));
    SetValue("SOFTWARE\\Exists", "empty", platform::kRegBinary, "");
    Registry registry;
    // The same four lookups are put to ValueExists here and to HasValue below. Their answers
    // differ only for the value without data.
    EXPECT_TRUE(registry.ValueExists("HKLM", "SOFTWARE\\Exists", "full"));
    EXPECT_FALSE(registry.ValueExists("HKLM", "SOFTWARE\\Exists", "empty"));
    EXPECT_FALSE(registry.ValueExists("HKLM", "SOFTWARE\\Exists", "none"));
    EXPECT_FALSE(registry.ValueExists("HKLM", "SOFTWARE\\Nothing", "full"));
    // HasValue asks only whether the value is there, whatever its data.
    EXPECT_TRUE(registry.HasValue("HKLM", "SOFTWARE\\Exists", "full"));
    EXPECT_TRUE(registry.HasValue("HKLM", "SOFTWARE\\Exists", "empty"));
    EXPECT_FALSE(registry.HasValue("HKLM", "SOFTWARE\\Exists", "none"));
    EXPECT_FALSE(registry.HasValue("HKLM", "SOFTWARE\\Nothing", "full"));
    EXPECT_TRUE(registry.KeyExists("HKLM", "SOFTWARE\\Exists"));
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Nothing"));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, DeletingValues) {
    SetValue("SOFTWARE\\Del", "v", platform::kRegSz, std::string("x\0", 2));
    Registry registry;
    EXPECT_TRUE(registry.DeleteValue("HKLM", "SOFTWARE\\Del", "v"));
    EXPECT_EQ(Raw("SOFTWARE\\Del", "v"), "<missing>");
    // The key still opens but the value is gone, so the delete itself fails with 2, file not
    // found. Unlike a missing key, this is logged; the expected line has no space between "code"
    // and the number.
    EXPECT_FALSE(registry.DeleteValue("HKLM", "SOFTWARE\\Del", "v"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "Registry::DeleteValue: RegDeleteValue returned error code2"});
}

// ---- Roots and computers ----

TEST_F(RegistryTest, RootNames) {
    // Stored under HKLM and read below through HKCR, whose root is SOFTWARE\Classes of the same
    // computer. The empty name is the key's default value.
    SetValue("SOFTWARE\\Classes\\.prn", "", platform::kRegSz, std::string("prnfile\0", 8));
    Registry registry;
    EXPECT_EQ(registry.ReadString("HKCR", ".prn", ""), "prnfile");
    EXPECT_EQ(registry.ReadString("hkcr", ".PRN", ""), "prnfile");
    // This value and the two shell folders below are not written by the test; they belong to the
    // machine that the fixture sets up.
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                  "ProgramFilesDir"),
              "C:\\Program Files");
    EXPECT_EQ(registry.ReadString("HKU",
                                  ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                  "Explorer\\Shell Folders",
                                  "Desktop"),
              "C:\\Documents and Settings\\Admin\\Desktop");
    EXPECT_EQ(registry.ReadString(
                  "HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                  "SendTo"),
              "C:\\Documents and Settings\\Admin\\SendTo");
    // HKCC is a view of the current hardware profile, which lies in HKLM. The key made through it
    // must therefore appear under that profile's path as well.
    EXPECT_TRUE(registry.CreateKey("HKCC", "Display", true));
    EXPECT_TRUE(HklmKeyExists("SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Display"));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(registry.KeyExists("HKXX", "SOFTWARE"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"Registry::getRootKey: invalid root key HKXX"});
}

TEST_F(RegistryTest, AnotherComputersRegistry) {
    platform::MachineProfile profile;
    profile.computerName = "PRINTSRV";
    // The image is set up as Windows Vista, which is where the version "6.0" read below comes
    // from.
    machinetest::ApplyWindows(profile, machinetest::kVista);
    ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network" / "PRINTSRV", profile));
    // The name is in lower case while the image is in upper case: computer names are matched
    // without regard to case.
    Registry remote("printsrv");
    EXPECT_EQ(remote.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                "CurrentVersion"),
              "6.0");
    ASSERT_TRUE(remote.CreateKey("HKLM", "SOFTWARE\\Vantrel\\Remote", true));
    // The new key must be in the HKLM of PRINTSRV alone; finding it here would mean that the write
    // went to the local machine.
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\Vantrel\\Remote"));
    // The current user and configuration exist on the local machine only: no message.
    EXPECT_FALSE(remote.KeyExists("HKCU", "Software"));
    EXPECT_FALSE(remote.CreateKey("HKCC", "X", true));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, AnAbsentComputerIsTriedAgainOnEachRequest) {
    Registry remote("FARAWAY");
    EXPECT_EQ(remote.ReadString("HKLM", "SOFTWARE", "x"), "");
    EXPECT_FALSE(remote.KeyExists("HKLM", "SOFTWARE"));
    const std::string line = "Registry::getRemoteKey: could not access computer FARAWAY (error 53)";
    // A failed connection is not remembered, so two requests give two equal lines. Error 53 is the
    // Windows code for a network path that was not found.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{line, line}));
    ASSERT_TRUE(
        platform::Machine::CreateImage(Root() / "network" / "FARAWAY", platform::MachineProfile()));
    // The same Registry object is used on purpose: now that the image exists, it must connect on
    // this request although its earlier ones failed.
    EXPECT_TRUE(remote.KeyExists("HKLM", "SOFTWARE"));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, AKeyThatDoesNotOpenForAnotherReasonIsLogged) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Closed", true));
    // The list gives administrators no right to read, so the open fails with 5, access denied. The
    // key does exist, and that is why the failure is logged; a missing key would fail without a
    // line.
    SetAccess("SOFTWARE\\Closed", "D:(A;;0x40000;;;S-1-5-32-544)");
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Closed"));
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{
                  "Registry::openKey: could not open key SOFTWARE\\Closed (error code 5)"});
}

// ---- Creating keys ----

TEST_F(RegistryTest, NewKeysTakeTheirParentsAccessList) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Parent", true));
    // The Users entry has no CI flag, so ordinary inheritance would not pass it on to sub-keys,
    // while the two entries with CI would go down. Finding all three on a new key proves that the
    // list was copied.
    SetAccess(
        "SOFTWARE\\Parent",
        "D:(A;;0x20019;;;S-1-5-32-545)(A;CI;0xf003f;;;S-1-5-32-544)(A;CI;0xf003f;;;S-1-5-18)");
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Parent\\Kept", true));
    // Kept now has another list than Parent. The lists of New and Deeper below therefore tell
    // whether each key copied from the one directly above it or from one further up.
    SetAccess("SOFTWARE\\Parent\\Kept", "D:(A;;0xf003f;;;S-1-5-32-544)");
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Parent\\Kept\\New\\Deeper", true));
    // The new keys carry a copy of their parent's list, the Users entry that is not inherited
    // included; the existing key keeps its own.
    EXPECT_EQ(AccessOf("SOFTWARE\\Parent\\Kept"), "D:(A;;0xf003f;;;S-1-5-32-544)");
    EXPECT_EQ(AccessOf("SOFTWARE\\Parent\\Kept\\New"), "D:(A;;0xf003f;;;S-1-5-32-544)");
    EXPECT_EQ(AccessOf("SOFTWARE\\Parent\\Kept\\New\\Deeper"), "D:(A;;0xf003f;;;S-1-5-32-544)");
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Parent\\Other", true));
    EXPECT_EQ(AccessOf("SOFTWARE\\Parent\\Other"), AccessOf("SOFTWARE\\Parent"));
    // Creating keys that all exist changes nothing, whatever the flag.
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Parent\\Kept", false));
    EXPECT_EQ(AccessOf("SOFTWARE\\Parent\\Kept"), "D:(A;;0xf003f;;;S-1-5-32-544)");
    EXPECT_TRUE(registry.CreateKey("HKLM", "", true));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, WithTheFlagClearEveryoneMayWriteTheNewKeys) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Open\\Sub", false));
    for (const char* key : {"SOFTWARE\\Open", "SOFTWARE\\Open\\Sub"}) {
        const std::string list = AccessOf(key);
        // The first 25 characters are "D:", the whole entry for Everyone and the bracket that
        // opens the next entry; what follows is not compared. The mask 0x2001f is KEY_READ,
        // 0x20019, combined with KEY_WRITE, 0x20006.
        EXPECT_EQ(list.substr(0, 25), "D:(A;;0x2001f;;;S-1-1-0)(") << key;
    }
    // Everyone may read and set values, but not change the list.
    platform::Acl acl;
    ASSERT_TRUE(platform::SddlToAcl(AccessOf("SOFTWARE\\Open\\Sub"), &acl));
    // A token that holds only Everyone makes sure that the rights found do not come from another
    // entry of the list.
    const std::vector<platform::Sid> everyone = {
        platform::MakeWellKnownSid(platform::WellKnownSid::kEveryone)};
    uint32_t granted = 0;
    EXPECT_TRUE(
        platform::AccessCheck(acl, everyone, platform::kKeyRead | platform::kKeyWrite, &granted));
    EXPECT_FALSE(platform::AccessCheck(acl, everyone, platform::kWriteDac, &granted));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, WithoutAdvapiTheSpecialKeyIsNotCreated) {
    Registry registry;
    platform::SetAdvapiLibraryMissing(true);
    EXPECT_FALSE(registry.CreateKey("HKLM", "SOFTWARE\\Special\\Sub", false));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "Registry::CreateKey: Can't find ADVAPI32.dll on the system.  Can't "
                             "create key with special permission. "});
    // Clears the first fault so that the next call meets only the second one. The two failures
    // differ in their trace: a missing library is logged, while a library without SetEntriesInAclA
    // makes CreateKey fail without a line.
    platform::ResetAdvapiFaults();
    platform::SetMissingAdvapiFunction("SetEntriesInAclA");
    EXPECT_FALSE(registry.CreateKey("HKLM", "SOFTWARE\\Special\\Sub", false));
    EXPECT_TRUE(TakeLog().empty());
    // Nothing was made, neither at the path nor under the parent.
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\Special"));
    // Had the walk gone on from SOFTWARE after Special failed, the last part of the path would
    // have been created here.
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\Sub"));
    // Existing keys need no special permission.
    EXPECT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Quill", false));
}

TEST_F(RegistryTest, ACreationThatFailsIsLogged) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\ReadOnly", true));
    // The parent now gives administrators only KEY_READ, so creating a key under it is refused
    // with 5, access denied. The expected line names only the part that failed, Child, and not the
    // whole path.
    SetAccess("SOFTWARE\\ReadOnly", "D:(A;;0x20019;;;S-1-5-32-544)");
    EXPECT_FALSE(registry.CreateKey("HKLM", "SOFTWARE\\ReadOnly\\Child", true));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "Registry::CreateKey: RegCreteKeyEx of Child failed with code 5"});
}

// ---- Deleting keys ----

TEST_F(RegistryTest, DeleteEmptyKeyWalksUpWhileKeysHoldNothing) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\A\\B\\C", true));
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\A\\Other", true));
    // C goes first, which leaves B empty, so B goes as well. The walk ends at A because that key
    // still has Other below it.
    EXPECT_TRUE(registry.DeleteEmptyKey("HKLM", "SOFTWARE\\A\\B\\C", true));
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\A\\B"));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\A"));

    // Without walking up only the key goes.
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\D\\E", true));
    EXPECT_TRUE(registry.DeleteEmptyKey("HKLM", "SOFTWARE\\D\\E", false));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\D"));
    // A key that holds something stays, and nothing is reported deleted.
    EXPECT_FALSE(registry.DeleteEmptyKey("HKLM", "SOFTWARE\\A", true));
    EXPECT_FALSE(registry.DeleteEmptyKey("HKLM", "SOFTWARE\\Missing", true));
    // An empty path stands for the root itself and must count as not deleted. The check at the end
    // confirms that SOFTWARE is still there after these calls.
    EXPECT_FALSE(registry.DeleteEmptyKey("HKLM", "", true));
    EXPECT_FALSE(registry.DeleteEmptyKey("HKXX", "SOFTWARE\\D", true));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE"));
}

// DeleteValueThenEmptyKey does what DeleteValue and then DeleteEmptyKey do: the same result,
// keys and values left, and log lines, in every case of the key and the value.
TEST_F(RegistryTest, DeleteValueThenEmptyKeyIsDeleteValueThenDeleteEmptyKey) {
    constexpr char kReadOnly[] = "D:(A;;0x20019;;;S-1-5-32-544)";
    struct Case {
        const char* name;
        const char* root;
        bool key;                         // the key exists
        std::vector<std::string> values;  // of the key; "" the default value without data
        bool subKey;
        const char* access;  // of the key, or null for the inherited one
    };
    // Named values get data and "" gets none, so a key with v and "" counts as holding nothing
    // once v is gone. The checks at the end of the test pick cases 0, 1 and 8 by index: a case
    // added before one of them, or a new order, changes what those checks mean.
    const Case cases[] = {
        {"another value stays", "HKLM", true, {"v", "w"}, false, nullptr},
        {"the last value", "HKLM", true, {"v"}, false, nullptr},
        {"an empty default value is nothing", "HKLM", true, {"v", ""}, false, nullptr},
        {"a sub-key stays", "HKLM", true, {"v"}, true, nullptr},
        {"missing value", "HKLM", true, {"w"}, false, nullptr},
        {"missing value, empty key", "HKLM", true, {}, false, nullptr},
        {"missing key", "HKLM", false, {}, false, nullptr},
        {"invalid root", "HKXX", true, {"v"}, false, nullptr},
        {"read-only key", "HKLM", true, {"v"}, false, kReadOnly},
    };
    // Everything on which the two runs are compared. The defaulted comparison covers each member,
    // so a member added here becomes part of the check without further code.
    struct Outcome {
        bool result;
        std::vector<std::string> log;
        bool parent;
        bool key;
        std::string values;  // + for each value left, - for each gone
        bool operator==(const Outcome&) const = default;
    };
    // Each run on a key of its own (a read-only key cannot be deleted afterwards).
    int runs = 0;
    // combined chooses between the one call and the pair; the rest is the same for both. The
    // parent holds nothing but K, so when K is deleted the walk up must take the parent too, and
    // it then ends at SOFTWARE, which still holds other keys.
    const auto run = [&](const Case& c, bool combined) {
        const std::string parent = "SOFTWARE\\P" + std::to_string(++runs);
        const std::string key = parent + "\\K";
        Registry registry;
        if (c.key) {
            EXPECT_TRUE(registry.CreateKey("HKLM", key, true));
        }
        for (const std::string& name : c.values) {
            SetValue(key, name, platform::kRegSz,
                     name.empty() ? std::string() : std::string("x\0", 2));
        }
        if (c.subKey) {
            EXPECT_TRUE(registry.CreateKey("HKLM", key + "\\Sub", true));
        }
        if (c.access != nullptr) {
            // The restrictive list has to come last: under a read-only list the values and the
            // sub-key above could no longer be written.
            SetAccess(key, c.access);
        }
        // Drops what the setup may have logged, so that the outcome holds only the lines of the
        // deletion.
        TakeLog();
        Outcome outcome;
        if (combined) {
            outcome.result = registry.DeleteValueThenEmptyKey(c.root, key, "v", true);
        } else {
            outcome.result = registry.DeleteValue(c.root, key, "v");
            registry.DeleteEmptyKey(c.root, key, true);
        }
        for (std::string line : TakeLog()) {
            // The lines as they would read on one key for both runs.
            for (size_t at = line.find(parent); at != std::string::npos; at = line.find(parent)) {
                // With the parent SOFTWARE\P3, the path SOFTWARE\P3\K becomes SOFTWARE\P\K. Each
                // replacement makes the line shorter, so the search, which starts from the
                // beginning each time, comes to an end.
                line.replace(at, parent.size(), "SOFTWARE\\P");
            }
            outcome.log.push_back(line);
        }
        outcome.parent = HklmKeyExists(parent);
        outcome.key = HklmKeyExists(key);
        for (const std::string& name : c.values) {
            // Adds one sign for each value of the case in its order: v and w with only v deleted
            // give "-+". When the whole key is gone, Raw reads nothing and each sign is "-".
            outcome.values += Raw(key, name) != "<missing>" ? "+" : "-";
        }
        return outcome;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c, true), run(c, false)) << c.name;
    }
    // The cases reach each way out: a key kept, a key deleted with its parent, a logged failure.
    EXPECT_TRUE(run(cases[0], true).key);
    EXPECT_FALSE(run(cases[1], true).parent);
    EXPECT_FALSE(run(cases[8], true).log.empty());
}

TEST_F(RegistryTest, ADefaultValueWithoutDataIsNothingButOneWithDataIsData) {
    // Of these cases only a default REG_SZ with no bytes or with a lone NUL lets the key be
    // deleted. Four zero bytes of a DWORD are data, and a named value keeps its key even when it
    // is empty.
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
        bool deleted;
    } cases[] = {
        {"", platform::kRegSz, std::string(), true},
        {"", platform::kRegSz, std::string("\0", 1), true},
        {"", platform::kRegSz, std::string("txtfile\0", 8), false},
        {"", platform::kRegDword, std::string("\0\0\0\0", 4), false},
        {"named", platform::kRegSz, std::string(), false},
    };
    Registry registry;
    for (const Case& c : cases) {
        ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Classes\\.tst", true));
        SetValue("SOFTWARE\\Classes\\.tst", c.name, c.type, c.data);
        // The key was set up through HKLM and is deleted through HKCR, where the same key is just
        // .tst. With walkUp false, its parent is not looked at.
        EXPECT_EQ(registry.DeleteEmptyKey("HKCR", ".tst", false), c.deleted) << c.data.size();
        EXPECT_EQ(HklmKeyExists("SOFTWARE\\Classes\\.tst"), !c.deleted) << c.data.size();
        // Removes the key that a case left in place, so that the next one does not find an old
        // value in it. After a case that deleted the key this finds nothing and must not log.
        registry.DeleteKey("HKCR", ".tst");
    }
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, CleanKeyKeepsKeysWithValuesAndTheirParents) {
    Registry registry;
    for (const char* key : {"SOFTWARE\\T\\A\\A1", "SOFTWARE\\T\\A\\A2\\Leaf", "SOFTWARE\\T\\B",
                            "SOFTWARE\\T\\C\\C1"}) {
        ASSERT_TRUE(registry.CreateKey("HKLM", key, true));
    }
    ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\T\\A\\A2\\Leaf", "keep", Dword(1)));
    // A1, B and C1 are empty and go at once; C becomes empty only after C1 is gone, so the tree
    // has to be worked from the bottom up. The value in Leaf keeps Leaf, and a key with a sub-key
    // is not empty, so A2, A and T stay too.
    registry.CleanKey("HKLM", "SOFTWARE\\T");
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\T\\A\\A2\\Leaf"));
    for (const char* gone : {"SOFTWARE\\T\\A\\A1", "SOFTWARE\\T\\B", "SOFTWARE\\T\\C"}) {
        EXPECT_FALSE(HklmKeyExists(gone)) << gone;
    }
    // Emptied, the whole tree goes, the key itself included.
    ASSERT_TRUE(registry.DeleteValue("HKLM", "SOFTWARE\\T\\A\\A2\\Leaf", "keep"));
    registry.CleanKey("HKLM", "SOFTWARE\\T");
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\T"));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeTree) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Vantrel\\UnstLog\\Sub\\Deep", true));
    ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\Vantrel\\UnstLog\\Sub", "v", Dword(1)));
    registry.DeleteKey("HKLM", "SOFTWARE\\Vantrel\\UnstLog");
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\Vantrel\\UnstLog"));
    // Deleting a tree does not walk up: the parent stays although the test left nothing else in
    // it.
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\Vantrel"));
    // Deleting a key that no longer exists must end without a log line, as the check below shows.
    registry.DeleteKey("HKLM", "SOFTWARE\\Vantrel\\UnstLog");
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, AKeyThatRefusesDeletionIsLogged) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Prot\\Locked", true));
    // A key that does not open for all access is left alone; its parent then cannot go.
    SetAccess("SOFTWARE\\Prot\\Locked", "D:(A;;0x20019;;;S-1-5-32-544)");
    registry.DeleteKey("HKLM", "SOFTWARE\\Prot");
    // The order of the lines follows the work from the bottom up. Locked is tried first and does
    // not open; Prot then still has a sub-key, and Windows answers its deletion with 5, access
    // denied.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{
                  "Registry::openKey: could not open key SOFTWARE\\Prot\\Locked (error code 5)",
                  "Registry::cleanHelper: RegDeleteKey of HKLM\\SOFTWARE\\Prot failed (error 5)"}));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\Prot\\Locked"));
}

TEST_F(RegistryTest, AnEmptyPathNeverCleansOrDeletesTheRoot) {
    Registry registry;
    registry.DeleteKey("HKLM", "");
    registry.CleanKey("HKU", "");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "Registry::DeleteKey: refusing to delete the whole root HKLM",
                             "Registry::CleanKey: refusing to clean the whole root HKU"}));
    // One key under each of the two roots named above is read back, to show that neither tree was
    // touched before the refusal.
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"));
    EXPECT_EQ(registry.ReadString("HKU",
                                  ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                  "Explorer\\Shell Folders",
                                  "Desktop"),
              "C:\\Documents and Settings\\Admin\\Desktop");
}

// ---- Enumerating ----

// Records every sub-key it is given and deletes it.
class DeletingEnumerator : public RegistryEnumerator {
  public:
    // Deletes through the registry and the key names that Enumerate stored before the walk. This
    // works because sub-keys come last first: removing the last one does not move the index of
    // those still to be visited.
    bool OnKey(const CStdStr& subKeyName) override {
        seen.push_back(subKeyName);
        registry_->DeleteKey(rootName_, keyPath_ + "\\" + subKeyName);
        // A stopAfter of 0 sets no limit. Otherwise the call that reaches the limit returns false,
        // after its own sub-key was deleted: with 2 and the keys a, b and c, c and b go and a
        // stays.
        return stopAfter == 0 || seen.size() < stopAfter;
    }
    // Not cleared between walks, so an enumerator used twice keeps the names of its first walk.
    std::vector<CStdStr> seen;
    size_t stopAfter = 0;
};

TEST_F(RegistryTest, AnEnumeratorThatDeletesItsSubKeySeesEveryOneOnce) {
    Registry registry;
    // "three\inner" makes a sub-key that has one of its own. The walk must report only three, and
    // deleting it has to take the tree below.
    for (const char* name : {"one", "Two", "three\\inner", "four"}) {
        ASSERT_TRUE(registry.CreateKey("HKLM", CStdStr("SOFTWARE\\Enum\\") + name, true));
    }
    DeletingEnumerator enumerator;
    registry.Enumerate("HKLM", "SOFTWARE\\Enum", enumerator);
    EXPECT_EQ(enumerator.GetRegistry(), &registry);
    EXPECT_EQ(enumerator.GetRootName(), "HKLM");
    EXPECT_EQ(enumerator.GetKeyPath(), "SOFTWARE\\Enum");
    // Sorted without regard to case the names are four, one, three, Two; the walk gives them from
    // the last to the first, whatever order they were created in.
    EXPECT_EQ(enumerator.seen, (std::vector<CStdStr>{"Two", "three", "one", "four"}));
    EXPECT_FALSE(HklmKeyExists("SOFTWARE\\Enum\\one"));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\Enum"));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RegistryTest, AnEnumeratorStopsWhenItSaysSo) {
    Registry registry;
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(registry.CreateKey("HKLM", CStdStr("SOFTWARE\\Stop\\") + name, true));
    }
    DeletingEnumerator enumerator;
    enumerator.stopAfter = 2;
    registry.Enumerate("HKLM", "SOFTWARE\\Stop", enumerator);
    EXPECT_EQ(enumerator.seen, (std::vector<CStdStr>{"c", "b"}));
    EXPECT_TRUE(HklmKeyExists("SOFTWARE\\Stop\\a"));
    // A key that does not open is not walked, but the enumerator learns of it.
    registry.Enumerate("HKLM", "SOFTWARE\\Missing", enumerator);
    EXPECT_EQ(enumerator.GetKeyPath(), "SOFTWARE\\Missing");
    // These are still the two names of the first walk: OnKey was not called for the missing key.
    EXPECT_EQ(enumerator.seen.size(), 2u);
}

TEST_F(RegistryTest, SetCurrentKeyTakesNullAsEmpty) {
    DeletingEnumerator enumerator;
    // Real names go in first, so the empty results below show that null clears a field and does
    // not leave the old text there.
    enumerator.SetCurrentKey("HKLM", "X");
    enumerator.SetCurrentKey(nullptr, nullptr);
    EXPECT_EQ(enumerator.GetRootName(), "");
    EXPECT_EQ(enumerator.GetKeyPath(), "");
}

// ---- Other processes ----

TEST_F(RegistryTest, ASecondProcessSeesAValueRightAfterTheFirstWroteIt) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Vantrel\\Install", true));
    // Runs in the child process for each question and ignores the character asked. A new Registry
    // is made each time, so the answer does not depend on handles kept from an earlier question.
    // Any text that is not exactly one character long gives '?'.
    platform::testsupport::ChildProcess child([](char) {
        CStdStr seen = Registry().ReadString("HKLM", "SOFTWARE\\Vantrel\\Install", "State");
        return seen.size() == 1 ? seen[0] : '?';
    });
    // Each digit differs from the one before, so a child that still saw the previous write would
    // answer with the wrong character and fail at that step.
    for (char c : std::string("0123456789")) {
        ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\Vantrel\\Install", "State",
                                        Text(RegistryValue::kString, std::string(1, c).c_str())));
        EXPECT_EQ(child.Ask('?'), c);
    }
    EXPECT_TRUE(child.Finish());
}

}  // namespace
