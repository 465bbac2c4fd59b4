/*
 * Puts environment-variable lines through their constructor and Perform, then checks the stored
 * value with its type, the broadcasts sent and the items in the uninstall log. Most tests loop
 * over both scopes, and the helpers reach the registry by the root handle or the root name that a
 * scope supplies. SetUp names the component before a line runs, because that is where UPDATE's log
 * items are expected. UninstallValues then plays the removal of that component, so a test can
 * compare the variable before the install, after it and after the uninstall.
 */
#include "actions/EnvVariableAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/RegistryRestore.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/Registry.h"
#include "core/testsupport/RegistryTestSupport.h"
#include "platform/Registry.h"
#include "platform/WindowMessages.h"

namespace {

constexpr char kSystemKey[] = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char kUserKey[] = "Environment";

// Carries the root twice: the handle serves the platform calls in Variable and SetVariable, the
// short name serves the Registry class.
struct Scope {
    const char* word;
    platform::RegKey root;
    const char* rootName;
    const char* key;
};
// The second word is in lower case on purpose, so each loop over the scopes also checks that the
// scope is matched in any case.
const Scope kScopes[] = {
    {"AllUsers", platform::kHKeyLocalMachine, "HKLM", kSystemKey},
    {"currentuser", platform::kHKeyCurrentUser, "HKCU", kUserKey},
};

// The type and text of a variable; "<missing>" when it does not exist.
std::string Variable(const Scope& scope, std::string_view name) {
    platform::RegKey opened = platform::kNullRegKey;
    if (platform::OpenRegKey(scope.root, scope.key, platform::kKeyRead, &opened) != 0) {
        return "<missing>";
    }
    uint32_t type = 0;
    char buffer[512];
    uint32_t size = sizeof buffer;
    const uint32_t error =
        platform::QueryRegValue(opened, name, &type, reinterpret_cast<uint8_t*>(buffer), &size);
    platform::CloseRegKey(opened);
    if (error != 0) {
        return "<missing>";
    }
    // The stored size counts the closing NUL, so "v" comes back with size 2 and one character is
    // kept. The test for zero stops the subtraction from wrapping on an empty value. A type other
    // than REG_EXPAND_SZ is shown as "sz:".
    return std::string(type == platform::kRegExpandSz ? "expand:" : "sz:") +
           std::string(buffer, size > 0 ? size - 1 : 0);
}

void SetVariable(const Scope& scope, std::string_view name, std::string_view text,
                 uint32_t type = platform::kRegSz) {
    // The NUL is added because registry text is stored with its terminator, which Variable takes
    // off again.
    registrytest::SetValue(scope.key, name, type, std::string(text) + '\0', scope.root);
}

// The broadcasts sent so far, as "message:text".
std::vector<std::string> Broadcasts() {
    // The list covers everything since the last reset, so a test that loops without resetting must
    // expect the sum over its rounds.
    std::vector<std::string> sent;
    for (const platform::SentMessage& message : platform::GetSentMessages()) {
        EXPECT_EQ(message.window, platform::kHwndBroadcast);
        EXPECT_EQ(message.flags, platform::kSmtoAbortIfHung);
        EXPECT_EQ(message.timeoutMs, 100u);
        sent.push_back(std::to_string(message.message) + ":" + message.text);
    }
    return sent;
}

// Takes the fields by value because the constructor needs a modifiable vector and consumes it;
// callers can then pass a braced list.
std::unique_ptr<EnvVariableAction> Line(std::vector<CStdStr> fields) {
    return std::make_unique<EnvVariableAction>(fields);
}

class EnvVariableActionTest : public actiontest::ActionTest {
  protected:
    void SetUp() override {
        actiontest::ActionTest::SetUp();
        GetUninstallLog().SetCurrentGroup("Comp");
    }

    // What the removal of the component's registry values does: each value item that no other
    // component holds is restored when a previous state was recorded, else deleted.
    static void UninstallValues(const CStdStr& component) {
        UninstallLog& log = GetUninstallLog();
        CStdStringList items(1);
        log.GetItems(kItemRegValue, component, items);
        for (const CStdStr& item : items) {
            // The item is removed before the count is read, so a count other than zero means that
            // another component still holds it. Restore is then not even tried, and the variable
            // stays as it is.
            log.RemoveItem(kItemRegValue, component, item);
            if (log.GetItemRefCount(kItemRegValue, item) != 0 ||
                RegistryRestore::Restore(component, item)) {
                continue;
            }
            CStdStr root, key, name;
            RegistryAction::SplitItem(item, root, key, name);
            Registry registry;
            registry.DeleteValue(root, key, name);
            registry.DeleteEmptyKey(root, key, true);
        }
    }
};

// The value carries its own leading separator. "C:\Windows" therefore becomes
// "C:\Windows;C:\Tools", a text that already ends in ";C:\Tools" stays unchanged, and a missing
// variable starts out as ";C:\Tools".
TEST_F(EnvVariableActionTest, AppendOnBothScopes) {
    const struct {
        const char* existing;  // null: no variable
        uint32_t type;
        const char* after;
    } cases[] = {
        {"C:\\Windows;C:\\Tools", platform::kRegSz, "sz:C:\\Windows;C:\\Tools"},
        {"C:\\Windows", platform::kRegSz, "sz:C:\\Windows;C:\\Tools"},
        {"C:\\Windows", platform::kRegExpandSz, "expand:C:\\Windows;C:\\Tools"},
        {nullptr, 0, "expand:;C:\\Tools"},
    };
    for (const Scope& scope : kScopes) {
        for (const auto& c : cases) {
            const std::string label =
                std::string(scope.word) + " " + (c.existing ? c.existing : "-");
            // Messages and variable are cleared for each case, since exactly one broadcast is
            // expected and the last row needs the variable to be absent.
            platform::ResetWindowMessagesForTests();
            Registry().DeleteValue(scope.rootName, scope.key, "ToolPath");
            if (c.existing != nullptr) {
                SetVariable(scope, "ToolPath", c.existing, c.type);
            }
            EXPECT_TRUE(Line({"append", "ToolPath", ";C:\\Tools", scope.word, ";"})->Perform())
                << label;
            EXPECT_EQ(Variable(scope, "ToolPath"), c.after) << label;
            // 26 is the number of WM_SETTINGCHANGE (0x1A).
            EXPECT_EQ(Broadcasts(), (std::vector<std::string>{"26:Environment"})) << label;
        }
    }
    EXPECT_TRUE(Items(kItemRegValue, "Comp").empty());
}

TEST_F(EnvVariableActionTest, UpdateSetsAnExpandableValueAndTheUninstallPutsBackWhatWasThere) {
    for (const Scope& scope : kScopes) {
        SCOPED_TRACE(scope.word);
        // The trailing blank and the plain REG_SZ type show that the uninstall brings back the
        // exact text and type, although UPDATE stores REG_EXPAND_SZ.
        SetVariable(scope, "Existing", "old value ");
        ASSERT_TRUE(Line({"UPDATE", "Existing", "%ProgramFiles%\\X", scope.word})->Perform());
        ASSERT_TRUE(Line({"update", "New", "v", scope.word})->Perform());
        EXPECT_EQ(Variable(scope, "Existing"), "expand:%ProgramFiles%\\X");
        EXPECT_EQ(Variable(scope, "New"), "expand:v");
        // A second change in the same install does not hide the state before the install.
        ASSERT_TRUE(Line({"UPDATE", "Existing", "second", scope.word})->Perform());

        UninstallValues("Comp");
        EXPECT_EQ(Variable(scope, "Existing"), "sz:old value ");
        EXPECT_EQ(Variable(scope, "New"), "<missing>");
        // Starts the second scope with an empty log; the reset makes it necessary to name the
        // component again.
        UninstallLog::ResetForTests();
        GetUninstallLog().SetCurrentGroup("Comp");
    }
    // Three updates in each of two scopes; neither the setup nor the simulated uninstall sends a
    // broadcast.
    EXPECT_EQ(Broadcasts().size(), 6u);
}

TEST_F(EnvVariableActionTest, UpdateLogsTheVariableForTheComponentAndItsSharers) {
    GetUninstallLog().AddComponent("Comp", "Install", false);
    GetUninstallLog().AddComponent("Other", "Install", false);
    auto action = Line({"UPDATE", "Shared", "v", "AllUsers"});
    action->AddSharer("Other");
    // The variable must exist before Perform, which is when its earlier state is recorded.
    SetVariable(kScopes[0], "Shared", "before");
    ASSERT_TRUE(action->Perform());
    const std::string item = std::string("HKLM,") + kSystemKey + ",Shared";
    EXPECT_EQ(Items(kItemRegValue, "Comp"), (std::vector<std::string>{item}));
    EXPECT_EQ(Items(kItemRegValue, "Other"), (std::vector<std::string>{item}));

    // The first component to go leaves the shared variable; the last puts it back.
    UninstallValues("Comp");
    EXPECT_EQ(Variable(kScopes[0], "Shared"), "expand:v");
    UninstallValues("Other");
    EXPECT_EQ(Variable(kScopes[0], "Shared"), "sz:before");
}

TEST_F(EnvVariableActionTest, ClearDeletesTheVariableOnBothScopes) {
    for (const Scope& scope : kScopes) {
        SCOPED_TRACE(scope.word);
        SetVariable(scope, "Gone", "x");
        SetVariable(scope, "Stays", "y");
        EXPECT_TRUE(Line({"CLEAR", "Gone", "", scope.word})->Perform());
        EXPECT_EQ(Variable(scope, "Gone"), "<missing>");
        EXPECT_EQ(Variable(scope, "Stays"), "sz:y");
        // Clearing a variable that never existed still succeeds and broadcasts, which makes two
        // broadcasts per scope and four in all. The failed deletion shows up only in the log.
        EXPECT_TRUE(Line({"Clear", "Never", "", scope.word})->Perform());
    }
    EXPECT_TRUE(Logged("RegistryAction::deleteKey: Could not delete the value Never."));
    EXPECT_EQ(Broadcasts().size(), 4u);
    EXPECT_TRUE(Items(kItemRegValue, "Comp").empty());
}

TEST_F(EnvVariableActionTest, AnUnknownScopeFailsAppendAndUpdateButNotClear) {
    EXPECT_FALSE(Line({"APPEND", "V", ";x", "Everyone", ";"})->Perform());
    EXPECT_TRUE(Logged("Could not append ;x to the variable V."));
    EXPECT_FALSE(Line({"UPDATE", "V", "x", "Everyone"})->Perform());
    EXPECT_TRUE(Logged("Could not update the value of the variable V."));
    // Both failures end before the broadcast, so the single message counted below comes from the
    // CLEAR line.
    EXPECT_TRUE(Broadcasts().empty());
    EXPECT_TRUE(Line({"CLEAR", "V", "", ""})->Perform());
    EXPECT_EQ(Broadcasts().size(), 1u);
    EXPECT_FALSE(Line({"SET", "V", "x", "AllUsers"})->Perform());
}

}  // namespace
