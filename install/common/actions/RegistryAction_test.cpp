/*
 * Runs registry actions built from field lists and checks their results in three places: the
 * stored type and bytes, the items in the uninstall log and the lines in the debug log. A typical
 * case builds the action with Line, calls Perform and looks at the value with Read, which goes to
 * the platform calls directly and so does not depend on the Registry class under the action. The
 * fixture names the component that logged items belong to. Table-driven tests run several cases
 * against one registry and clear what an earlier case left where it would matter.
 */
#include "actions/RegistryAction.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "actions/testsupport/ActionTestSupport.h"
#include "core/Registry.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Machine.h"
#include "platform/Registry.h"

namespace {

using platform::kHKeyLocalMachine;
using registrytest::SetValue;

// The default key for these tests. Cases in one loop share it, so a case that needs a known
// starting state has to delete it first.
constexpr char kKey[] = "Software\\Example";

// The type and bytes of an HKLM value; type "missing" when it cannot be read.
struct Stored {
    uint32_t type = 0;
    // Raw bytes as stored, so text includes its terminating null and a DWORD is four bytes, lowest
    // first.
    std::string data;
    bool operator==(const Stored&) const = default;
};

// No case stores this type, so an unreadable value cannot compare equal to an expected one.
const Stored kMissing{0xdeadbeef, "missing"};

Stored Read(std::string_view key, std::string_view name) {
    platform::RegKey opened = platform::kNullRegKey;
    // Starting from kMissing lets the early return report a key that does not open in the same way
    // as a missing value.
    Stored stored = kMissing;
    if (platform::OpenRegKey(kHKeyLocalMachine, key, platform::kKeyRead, &opened) != 0) {
        return stored;
    }
    uint8_t buffer[512];
    // Goes in as the buffer's capacity and comes back as the number of bytes stored. Values read
    // in these tests must fit into 512 bytes.
    uint32_t size = sizeof buffer;
    if (platform::QueryRegValue(opened, name, &stored.type, buffer, &size) == 0) {
        // Assigning with the size keeps null bytes inside the data, which matter for DWORD values
        // and terminators.
        stored.data.assign(reinterpret_cast<char*>(buffer), size);
    }
    platform::CloseRegKey(opened);
    return stored;
}

// Adds the terminator that is stored with registry text: "C:\A" is expected as five bytes.
std::string Sz(std::string_view text) {
    return std::string(text) + '\0';
}

bool KeyExists(std::string_view key) {
    Registry registry;
    return registry.KeyExists("HKLM", CStdStr(std::string(key)));
}

// Takes the list by value so that a test can pass a braced list, while the constructor, which
// needs a modifiable list and empties it, gets this copy.
std::unique_ptr<RegistryAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<RegistryAction>(fields);
}

class RegistryActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        // The base set-up runs first; the component is then chosen, so items logged by ADD can be
        // looked up under "Comp".
        actiontest::ActionTest::SetUp();
        GetUninstallLog().SetCurrentGroup("Comp");
    }
};

TEST_F(RegistryActionTest, AddWritesEachTypeAndLogsTheValue) {
    // Mixed-case words check that case is ignored. An odd count of hex digits is filled with a
    // zero at the end, so "ABC" is stored as AB C0. "DWORD", "0" and the empty word all take the
    // fallback to a number. Strings with null bytes need an explicit length, or they would end at
    // the first null.
    const struct {
        const char* type;
        const char* data;
        Stored stored;
    } cases[] = {
        {"STR", "C:\\x", {platform::kRegSz, Sz("C:\\x")}},
        {"strx", "%SystemRoot%", {platform::kRegExpandSz, Sz("%SystemRoot%")}},
        {"BINARY", "0A1B", {platform::kRegBinary, "\x0A\x1B"}},
        {"BINARY", "ABC", {platform::kRegBinary, "\xAB\xC0"}},
        {"DWORD", "12abc", {platform::kRegDword, std::string("\x0C\0\0\0", 4)}},
        {"0", "abc", {platform::kRegDword, std::string(4, '\0')}},
        {"", " -1", {platform::kRegDword, "\xFF\xFF\xFF\xFF"}},
    };
    for (const auto& c : cases) {
        auto action = Line({"add", "HKLM", kKey, "Value", c.type, c.data});
        EXPECT_EQ(action->GetWeight(), 1);
        EXPECT_TRUE(action->Perform()) << c.type << " " << c.data;
        EXPECT_EQ(Read(kKey, "Value"), c.stored) << c.type << " " << c.data;
    }
    // Seven successful writes to the same value leave a single item, so repeats do not pile up in
    // the log.
    EXPECT_EQ(Items(kItemRegValue, "Comp"),
              (std::vector<std::string>{"HKLM,Software\\Example,Value"}));
}

TEST_F(RegistryActionTest, TheLoggedItemQuotesFieldsTheCommaSplitWouldChange) {
    // Covers an empty value name, which leaves a trailing comma, a comma in either field, double
    // quotes inside a field and a leading blank.
    const struct {
        const char* key;
        const char* name;
        const char* item;
    } cases[] = {
        {"Software\\Example", "", "HKLM,Software\\Example,"},
        {"Software\\Example", "a,b", "HKLM,Software\\Example,\"a,b\""},
        {"Software\\A,B", "v", "HKLM,\"Software\\A,B\",v"},
        {"Software\\Example", "say \"x\", y", "HKLM,Software\\Example,'say \"x\", y'"},
        {"Software\\Example", " lead", "HKLM,Software\\Example,\" lead\""},
    };
    for (const auto& c : cases) {
        // Without the reset the items of earlier cases would still be listed and the exact
        // comparison below would fail. The component is chosen again for the fresh log.
        UninstallLog::ResetForTests();
        GetUninstallLog().SetCurrentGroup("Comp");
        ASSERT_TRUE(Line({"ADD", "HKLM", c.key, c.name, "STR", "x"})->Perform()) << c.item;
        EXPECT_EQ(Items(kItemRegValue, "Comp"), (std::vector<std::string>{c.item}));
        CStdStr root, key, name;
        // The round trip is the actual requirement: whatever the quoting, splitting must return
        // the key and value name that were written.
        RegistryAction::SplitItem(c.item, root, key, name);
        EXPECT_EQ(root, "HKLM");
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(RegistryActionTest, AddWithSpecialPermissionsLogsTheFlag) {
    // The empty seventh field holds the separator's place, so that the flag lands in the eighth.
    // The key must not exist yet, since addKey reads the flags only on its way to creating one.
    ASSERT_TRUE(
        Line({"ADD", "HKLM", "Software\\Open\\Sub", "v", "STR", "x", "", "sp_permit"})->Perform());
    // The log shows the flag in capitals although the line has it in lower case, because the code
    // logs its own spelling.
    EXPECT_TRUE(
        Logged("RegistryAction::addKey: Using specialFlag: SP_PERMIT. mKey= HKLM, "
               "mSubKey= Software\\Open\\Sub, mValueName= v."));
    EXPECT_EQ(Read("Software\\Open\\Sub", "v"), (Stored{platform::kRegSz, Sz("x")}));
}

TEST_F(RegistryActionTest, AddFailuresAreLogged) {
    // No key can be opened or created under an unknown root, so the action stops before it reaches
    // the value.
    auto badRoot = Line({"ADD", "HKXX", kKey, "v", "STR", "x"});
    EXPECT_FALSE(badRoot->Perform());
    EXPECT_TRUE(Logged("RegistryAction::addKey: Could not create key Software\\Example."));
    // This time the key can be created, and the failure comes from data that is not hexadecimal.
    auto multi = Line({"ADD", "HKLM", kKey, "v", "BINARY", "zz"});
    EXPECT_FALSE(multi->Perform());
    EXPECT_TRUE(
        Logged("RegistryAction::addKey: Could not write the value of key Software\\Example."));
    // Both failures happen before LogItem, so the uninstall finds no value to remove.
    EXPECT_TRUE(Items(kItemRegValue, "Comp").empty());
}

TEST_F(RegistryActionTest, AddLogsTheSameLinesWhicheverWayTheKeyOpens) {
    // The key may open for writing, only for reading, or not at all: each way gives its own
    // lines, and only those.
    const struct {
        const char* way;
        // Whether the key exists and whether the user is an administrator together select one of
        // the four routes through addKey.
        bool keyThere;
        bool administrator;
        bool added;
        // The complete list of expected debug lines; an extra line fails the case just as a
        // missing one does.
        std::vector<std::string> lines;
    } cases[] = {
        {"a key that opens for writing", true, true, true, {}},
        {"a missing key that can be made", false, true, true, {}},
        {"a key that opens only for reading",
         true,
         false,
         false,
         {"Registry::openKey: could not open key Software\\Example (error code 5)",
          "RegistryAction::addKey: Could not write the value of key Software\\Example."}},
        {"a missing key that cannot be made",
         false,
         false,
         false,
         {"Registry::CreateKey: RegCreteKeyEx of Example failed with code 5",
          "RegistryAction::addKey: Could not create key Software\\Example."}},
    };
    for (const auto& c : cases) {
        Registry registry;
        // Preparation needs administrator rights, so it comes before the group change below.
        registry.DeleteKey("HKLM", kKey);
        if (c.keyThere) {
            ASSERT_TRUE(registry.CreateKey("HKLM", kKey, true)) << c.way;
        }
        platform::Machine::Local().ChangeProfile([&](platform::MachineProfile& profile) {
            profile.groups = c.administrator
                                 ? std::vector<std::string>{"Everyone", "Administrators", "Users"}
                                 : std::vector<std::string>{"Everyone", "Users"};
        });
        // Taken after the preparation, so that only lines written by Perform itself are compared.
        const size_t before = LogLines().size();
        EXPECT_EQ(Line({"ADD", "HKLM", kKey, "v", "STR", "x"})->Perform(), c.added) << c.way;
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                           lines.end()),
                  c.lines)
            << c.way;
        EXPECT_EQ(Read(kKey, "v"), c.added ? (Stored{platform::kRegSz, Sz("x")}) : kMissing)
            << c.way;
        // Gives the rights back before the next case, which has to delete and create the key
        // again.
        platform::Machine::Local().ChangeProfile([&](platform::MachineProfile& profile) {
            profile.groups = {"Everyone", "Administrators", "Users"};
        });
    }
}

TEST_F(RegistryActionTest, AppendAddsAnEntryOnlyWhenTheListLacksIt) {
    // Each case appends ";C:\Tools" with type word STRX. A match ignores case but not a trailing
    // blank, so "C:\Tools " does not count as present and the entry is added. An existing plain
    // string keeps its type; only a value created by the action becomes an expandable one.
    const struct {
        const char* existing;  // null: no value
        uint32_t type;
        const char* separator;
        const char* flags;
        // True also when the entry was already there, so the stored bytes are what tells the
        // outcomes apart.
        bool result;
        Stored stored;
    } cases[] = {
        {"C:\\A;C:\\Tools",
         platform::kRegSz,
         ";",
         "",
         true,
         {platform::kRegSz, Sz("C:\\A;C:\\Tools")}},
        {"C:\\A;c:\\TOOLS",
         platform::kRegSz,
         ";",
         "",
         true,
         {platform::kRegSz, Sz("C:\\A;c:\\TOOLS")}},
        {"C:\\A;C:\\Tools ",
         platform::kRegSz,
         ";",
         "",
         true,
         {platform::kRegSz, Sz("C:\\A;C:\\Tools ;C:\\Tools")}},
        {"C:\\A", platform::kRegSz, ";", "", true, {platform::kRegSz, Sz("C:\\A;C:\\Tools")}},
        {"C:\\A;C:\\Tools",
         platform::kRegSz,
         "",
         "",
         true,
         {platform::kRegSz, Sz("C:\\A;C:\\Tools;C:\\Tools")}},
        {"C:\\A",
         platform::kRegExpandSz,
         ";",
         "",
         true,
         {platform::kRegExpandSz, Sz("C:\\A;C:\\Tools")}},
        {nullptr, 0, ";", "", true, {platform::kRegExpandSz, Sz(";C:\\Tools")}},
        {"C:\\A",
         platform::kRegSz,
         ";",
         "SP_APPEND_NOT_CREATE",
         true,
         {platform::kRegSz, Sz("C:\\A;C:\\Tools")}},
        {nullptr, 0, ";", "SP_APPEND_NOT_CREATE", false, kMissing},
        // A list cannot be written back: the write fails and the value stays.
        {"a", platform::kRegMultiSz, ";", "", false, {platform::kRegMultiSz, Sz("a")}},
        {"\x05\0\0\0",
         platform::kRegDword,
         ";",
         "",
         false,
         {platform::kRegDword, std::string("\x05\0\0\0", 4)}},
    };
    for (const auto& c : cases) {
        Registry registry;
        // Cases without an existing value thereby start without the key as well, and go through
        // its creation unless the flag forbids it.
        registry.DeleteKey("HKLM", kKey);
        if (c.existing != nullptr) {
            // A DWORD is passed as exactly four bytes because its nulls would cut it short; text
            // gets its terminator.
            SetValue(kKey, "Path", c.type,
                     c.type == platform::kRegDword ? std::string(c.existing, 4) : Sz(c.existing));
        }
        auto action =
            Line({"APPEND", "HKLM", kKey, "Path", "STRX", ";C:\\Tools", c.separator, c.flags});
        const std::string label = std::string(c.existing ? c.existing : "<none>") + " " + c.flags;
        EXPECT_EQ(action->Perform(), c.result) << label;
        EXPECT_EQ(Read(kKey, "Path"), c.stored) << label;
    }
    // Checked once after the loop: each message has to come from at least one of the cases above.
    EXPECT_TRUE(
        Logged("RegistryAction::appendValue(Environment variable): Value already exists "
               "under the key Path."));
    EXPECT_TRUE(
        Logged("RegistryAction::appendKey: Using specialFlag: SP_APPEND_NOT_CREATE. mKey= "
               "HKLM, mSubKey= Software\\Example, mValueName= Path."));
    EXPECT_TRUE(
        Logged("RegistryAction::appendValue(Environment variable): Could not write the "
               "value of key Software\\Example."));
    // Appending never logs an item, whether it succeeds or fails.
    EXPECT_TRUE(Items(kItemRegValue, "Comp").empty());
}

// A second run finds the entry the first one added: the action keeps its own data.
TEST_F(RegistryActionTest, AppendingTwiceAddsTheEntryOnce) {
    SetValue(kKey, "Path", platform::kRegSz, Sz("C:\\A"));
    auto action = Line({"APPEND", "HKLM", kKey, "Path", "STRX", ";C:\\Tools", ";"});
    EXPECT_TRUE(action->Perform());
    // The first run stores "C:\A;C:\Tools". The second splits that text, finds "C:\Tools" and
    // returns without writing.
    EXPECT_TRUE(action->Perform());
    EXPECT_EQ(Read(kKey, "Path"), (Stored{platform::kRegSz, Sz("C:\\A;C:\\Tools")}));
    // Had the joined text been put into data_, the second run would have searched for the whole
    // list and appended it.
    EXPECT_EQ(action->GetData(), ";C:\\Tools");
}

TEST_F(RegistryActionTest, DeleteRemovesTheValueAndOnlyTheKeysItEmptied) {
    SetValue("Software\\Vendor\\Product", "v", platform::kRegSz, Sz("x"));
    SetValue("Software\\Vendor\\Product\\Empty", "", platform::kRegSz, "");
    // This sibling keeps Software\Vendor from becoming empty when Single is removed.
    SetValue("Software\\Vendor\\Other", "keep", platform::kRegSz, Sz("y"));
    SetValue("Software\\Vendor\\Single", "v", platform::kRegSz, Sz("x"));

    // A key with an (unrelated) empty sub-key stays; the sub-key stays too.
    EXPECT_TRUE(Line({"DELETE", "HKLM", "Software\\Vendor\\Product", "v"})->Perform());
    EXPECT_EQ(Read("Software\\Vendor\\Product", "v"), kMissing);
    EXPECT_TRUE(KeyExists("Software\\Vendor\\Product\\Empty"));

    // A key left empty goes; its parent still holds another key and stays.
    EXPECT_TRUE(Line({"delete", "HKLM", "Software\\Vendor\\Single", "v"})->Perform());
    EXPECT_FALSE(KeyExists("Software\\Vendor\\Single"));
    EXPECT_TRUE(KeyExists("Software\\Vendor\\Other"));

    // A missing value is logged and still succeeds.
    EXPECT_TRUE(Line({"DELETE", "HKLM", "Software\\Vendor\\Other", "gone"})->Perform());
    // The failed deletion shows only in the log. The key still holds "keep", so the tidying that
    // follows leaves it alone.
    EXPECT_TRUE(Logged("RegistryAction::deleteKey: Could not delete the value gone."));
    EXPECT_EQ(Read("Software\\Vendor\\Other", "keep"), (Stored{platform::kRegSz, Sz("y")}));
}

TEST_F(RegistryActionTest, DeleteWalksUpThroughParentsItEmptied) {
    // B is the only content of A, and A the only content of Lone, so removing one value empties
    // all three in turn.
    SetValue("Software\\Lone\\A\\B", "v", platform::kRegSz, Sz("x"));
    EXPECT_TRUE(Line({"DELETE", "HKLM", "Software\\Lone\\A\\B", "v"})->Perform());
    EXPECT_FALSE(KeyExists("Software\\Lone"));
    EXPECT_TRUE(KeyExists("Software"));
}

TEST_F(RegistryActionTest, WipeOutRemovesTheTreeAndAcceptsAMissingKey) {
    SetValue("Software\\Wipe\\Sub", "v", platform::kRegSz, Sz("x"));
    EXPECT_TRUE(Line({"WIPEOUT", "HKLM", "Software\\Wipe"})->Perform());
    EXPECT_FALSE(KeyExists("Software\\Wipe"));
    // The key is gone by now, and wiping it out again still succeeds. Both lines give only three
    // fields and rely on the padding to eight.
    EXPECT_TRUE(Line({"WIPEOUT", "HKLM", "Software\\Wipe"})->Perform());
}

TEST_F(RegistryActionTest, AnUnknownOperationDoesNothing) {
    auto action = Line({"REPLACE", "HKLM", kKey, "v", "STR", "x"});
    EXPECT_EQ(action->GetOperation(), RegistryAction::kNoOperation);
    EXPECT_FALSE(action->Perform());
    // Perform returns before any registry access, so not even the key is created.
    EXPECT_FALSE(KeyExists(kKey));
    // An action without fields has no operation either and fails in the same way, but its weight
    // stays 0.
    RegistryAction empty;
    EXPECT_EQ(empty.GetWeight(), 0);
    EXPECT_FALSE(empty.Perform());
}

}  // namespace
