/*
 * Checks that a registry value's earlier state survives the trip through the uninstall log and can
 * be put back. The tests capture the state, record it under a component, overwrite the value as an
 * install would, and restore it. The uninstall log and the registry are shared state, so the first
 * test clears both between its cases.
 */
#include "actions/RegistryRestore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/RegistryAction.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/Registry.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Registry.h"

namespace {

constexpr char kKey[] = "Software\\Restore";

class RegistryRestoreTest : public actiontest::ActionTest {};

// Takes each encodable kind through capture, record, save, load, overwrite and restore. The data
// lengths are explicit because the text includes its terminating zero, which a plain literal would
// drop.
TEST_F(RegistryRestoreTest, CapturedStatesSurviveTheLogFileAndComeBack) {
    const struct {
        uint32_t type;
        std::string data;   // empty: no value
        // Worked values: a blank and "a" are bytes 20 and 61, giving "2:2061"; the little-endian
        // bytes 07 01 00 00 are 7 + 256, giving "1:263".
        const char* state;  // the state, or its beginning for a text
    } cases[] = {
        {platform::kRegSz, std::string(" a=b \"c\"\r\n \0", 12), "2:2061"},
        {platform::kRegExpandSz, std::string("%X%\0", 4), "3:255825"},
        {platform::kRegDword, std::string("\x07\x01\0\0", 4), "1:263"},
        {0, "", "-"},
    };
    for (const auto& c : cases) {
        Registry registry;
        // The previous case leaves its restored value behind, and the "-" case needs the value to
        // be absent.
        registry.DeleteKey("HKLM", kKey);
        if (!c.data.empty()) {
            registrytest::SetValue(kKey, "v", c.type, c.data);
        }
        const CStdStr state = RegistryRestore::Capture("HKLM", kKey, "v");
        EXPECT_EQ(state.substr(0, std::string(c.state).size()), c.state);
        const CStdStr item = RegistryAction::MakeItem("HKLM", kKey, "v");
        RegistryRestore::Record({"Comp"}, item, state);
        ASSERT_TRUE(GetUninstallLog().Save());
        // Reading the log back makes Restore work from what the file gave, not from what Record
        // left in memory.
        ASSERT_TRUE(GetUninstallLog().Load(false, false));

        registrytest::SetValue(kKey, "v", platform::kRegSz, std::string("new\0", 4));
        EXPECT_TRUE(RegistryRestore::Restore("Comp", item));
        // Comparing the complete encodings checks the type digit as well as the data.
        EXPECT_EQ(RegistryRestore::Capture("HKLM", kKey, "v"), state) << c.state;
        // Each case uses the same item, and the first recorded state wins, so a leftover record
        // would hide the next case's state.
        GetUninstallLog().RemoveComponent("Comp", false);
        UninstallLog::ResetForTests();
    }
    // The absent value's key is gone with it.
    EXPECT_FALSE(Registry().KeyExists("HKLM", kKey));
}

TEST_F(RegistryRestoreTest, OnlyTheFirstStateIsKeptAndNothingRecordedMeansFalse) {
    const CStdStr item = RegistryAction::MakeItem("HKLM", kKey, "v");
    EXPECT_FALSE(RegistryRestore::Restore("Comp", item));
    // "-" must outlast both later calls: "2:41" (the text "A") comes second, and the empty state
    // records nothing.
    RegistryRestore::Record({"Comp"}, item, "-");
    RegistryRestore::Record({"Comp"}, item, "2:41");
    RegistryRestore::Record({"Comp"}, item, "");
    EXPECT_EQ(GetUninstallLog().GetSpecialValue("Comp", "PreviousValue:" + item), "-");

    // The second check looks under the name cut at "=", where a record split by the log file would
    // turn up.
    RegistryRestore::Record({"Comp"}, "HKLM,Software\\Restore,a=b", "-");
    EXPECT_EQ(GetUninstallLog().GetSpecialValue("Comp", "PreviousValue:HKLM,Software\\Restore,a"),
              "");
    EXPECT_TRUE(
        Logged("RegistryRestore::Record: cannot keep the value of "
               "HKLM,Software\\Restore,a=b; the uninstall will delete it."));

    // Written straight to the log, past Record. "2:4" has a single hexadecimal digit, half a byte,
    // so it cannot be decoded.
    GetUninstallLog().SetSpecialValue("Comp", "PreviousValue:" + item, "2:4");
    EXPECT_FALSE(RegistryRestore::Restore("Comp", item));
    EXPECT_TRUE(
        Logged("RegistryRestore::Restore: unreadable previous value of "
               "HKLM,Software\\Restore,v: 2:4"));
}

// The empty result is the one that Record ignores, so such a value has no state to restore and is
// deleted by the uninstall.
TEST_F(RegistryRestoreTest, AValueThatCannotBeWrittenBackIsNotCaptured) {
    registrytest::SetValue(kKey, "bin", platform::kRegBinary, "\x01\x02");
    EXPECT_EQ(RegistryRestore::Capture("HKLM", kKey, "bin"), "");
    EXPECT_TRUE(
        Logged("RegistryRestore::Capture: the value bin of key Software\\Restore cannot "
               "be kept; the uninstall will delete it."));
}

}  // namespace
