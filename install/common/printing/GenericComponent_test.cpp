/*
 * Drives GenericComponent through its phases with scripted actions and checks the order of runs,
 * both logs and the reported progress. New builds a component that may install and reports to
 * sink_, and AddAction puts a ScriptedAction into one of its sets. Each run appends the action's
 * name to the shared trace_, so one list shows the order across parent and child. PreInstall needs
 * the log's current group set beforehand: RunInstallRoad does this, and tests that call the phase
 * directly do it themselves. Tests that start at Uninstall enter components in the log by hand
 * where they need them.
 */
#include "printing/GenericComponent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/ActionEffect.h"
#include "platform/Machine.h"
#include "printing/testsupport/ComponentTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An action that counts its runs and answers as scripted.
class ScriptedAction : public Action {
  public:
    ScriptedAction(std::vector<std::string>* trace, std::string name, int weight = 1)
        : trace_(trace), name_(std::move(name)) {
        SetWeight(weight);
    }
    // The name is recorded before the outcome is known, so failed runs show in the trace too.
    bool Perform() override {
        trace_->push_back(name_);
        return succeed;
    }
    // Answers true exactly once after freezeOnce is set: the assignment clears the flag and yields
    // false, which the negation turns into true. Afterwards the left side is false and nothing is
    // assigned.
    bool WantsFreeze() override { return freezeOnce && !(freezeOnce = false); }
    bool IsFatal() override { return fatal; }
    // The name is the whole description of the effect, so two actions with the same name count as
    // duplicates when shared actions are merged.
    void DescribeEffect(ActionEffect& effect) const override { effect.Data(name_); }

    bool succeed = true;
    bool fatal = false;
    bool freezeOnce = false;

  private:
    // Borrowed from the fixture, so it must outlive the action.
    std::vector<std::string>* trace_;
    std::string name_;
};

class GenericComponentTest : public componenttest::ComponentTest {
  protected:
    std::unique_ptr<GenericComponent> New(const CStdStr& name, std::vector<CStdStr> required = {},
                                          const CStdStr& version = "1.0", bool shared = false) {
        auto component = std::make_unique<GenericComponent>(
            name, version, "", "C:\\Program Files\\Vantrel\\" + name, shared, required,
            std::vector<CStdStr>{}, std::vector<CStdStr>{}, std::vector<CStdStr>{});
        // Installs are not allowed by default in the class; a test of the skipped case turns this
        // off again.
        component->SetInstallAllowed(true);
        component->SetTransfer(&sink_);
        return component;
    }
    // The set owns the action. The returned pointer lets a test script it afterwards and is valid
    // only while the set keeps the action.
    ScriptedAction* AddAction(ActionSet& set, const std::string& name, int weight = 1) {
        auto action = std::make_unique<ScriptedAction>(&trace_, name, weight);
        ScriptedAction* raw = action.get();
        set.Add(std::move(action));
        return raw;
    }
    // Every phase of the install road, as the engine calls them.
    static void RunInstallRoad(GenericComponent& component) {
        component.Cleanup();
        // Set on every run, because PreInstall of a component with children leaves that
        // component's name as the current group.
        GetUninstallLog().SetCurrentGroup("Install");
        component.PreInstall();
        component.Install();
        component.PostInstall();
        component.FinishInstall();
    }
    // Searching backwards from position 0 can match only at the start of a line. A prefix is
    // needed because the announcing lines end in the time of day.
    static bool LoggedWithPrefix(const std::string& prefix) {
        const std::vector<std::string> lines = LogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Lives in the fixture and so outlasts the components, which are local to the test bodies.
    std::vector<std::string> trace_;
};

TEST_F(GenericComponentTest, ThePhasesRunEachSetOnceAndThenTheChildren) {
    auto parent = New("Parent");
    auto child = New("Child");
    AddAction(parent->GetCleanupSet(), "p.cleanup");
    AddAction(parent->GetPreInstallSet(), "p.pre");
    AddAction(parent->GetInstallSet(), "p.install");
    AddAction(parent->GetPostInstallSet(), "p.post");
    AddAction(parent->GetFinishInstallSet(), "p.finish");
    AddAction(parent->GetUninstallSet(), "p.uninstall");
    AddAction(child->GetPreInstallSet(), "c.pre");
    AddAction(child->GetInstallSet(), "c.install");
    // The child has no cleanup, post or finish actions. Its "c.pre" still comes before
    // "p.install", since a phase covers the whole tree before the next one starts.
    parent->Add(std::move(child));

    RunInstallRoad(*parent);
    // The second pass adds nothing to the trace, because the sets are done by then. "p.uninstall"
    // stays out as no install phase touches that set.
    RunInstallRoad(*parent);
    EXPECT_THAT(trace_, ElementsAre("p.cleanup", "p.pre", "c.pre", "p.install", "c.install",
                                    "p.post", "p.finish"));
}

TEST_F(GenericComponentTest, AFrozenSetResumesWithTheUnfreezingLine) {
    auto component = New("Tool");
    AddAction(component->GetInstallSet(), "first");
    // The action is performed before it is asked about freezing, and again on resuming, so "wait"
    // appears twice in the trace and "first" only once.
    AddAction(component->GetInstallSet(), "wait")->freezeOnce = true;
    AddAction(component->GetInstallSet(), "last");

    // Install answers true even though its set stopped halfway.
    EXPECT_TRUE(component->Install());
    EXPECT_EQ(component->GetInstallSet().GetStatus(), ActionSet::kStatusFrozen);
    EXPECT_TRUE(LoggedWithPrefix("[--Installing Tool : "));
    EXPECT_FALSE(LoggedWithPrefix("[--Un-freezing Tool : "));

    EXPECT_TRUE(component->Install());
    EXPECT_TRUE(LoggedWithPrefix("[--Un-freezing Tool : "));
    EXPECT_EQ(component->GetInstallSet().GetStatus(), ActionSet::kStatusDone);
    EXPECT_THAT(trace_, ElementsAre("first", "wait", "wait", "last"));

    // Without clearing, the lines of the first two calls would match the check below.
    ClearLog();
    EXPECT_TRUE(component->Install());
    EXPECT_FALSE(LoggedWithPrefix("[--"));
    EXPECT_THAT(trace_, ElementsAre("first", "wait", "wait", "last"));
}

TEST_F(GenericComponentTest, AFailedSetIsNotRunAgain) {
    auto component = New("Tool");
    ScriptedAction* broken = AddAction(component->GetUninstallSet(), "broken");
    broken->succeed = false;
    // The action must be fatal as well as failing, so that the whole set ends as failed.
    broken->fatal = true;
    GetUninstallLog().AddComponent("Tool", "Install", false);

    EXPECT_FALSE(component->Uninstall());
    EXPECT_TRUE(Logged("Tool: Failed to uninstall component!"));
    // The second call answers from the stored status: the trace still holds one run, and the log
    // entry is still there.
    EXPECT_FALSE(component->Uninstall());
    EXPECT_THAT(trace_, ElementsAre("broken"));
    EXPECT_THAT(SubComponents("Install"), ElementsAre("Tool"));
}

TEST_F(GenericComponentTest, InstallShowsItsStatusAndSizesItsProgress) {
    UseLanguage("en", "[Global]\nINSTALLING=Installing %s\n[Components]\nTool=Vantrel Tool\n");
    auto component = New("Tool");
    AddAction(component->GetInstallSet(), "a", 2);
    AddAction(component->GetPreInstallSet(), "b", 3);
    // Only the install set runs, so the one step reported is its weight of 2. The pre-install
    // weight of 3 counts towards the sub-progress total of 5 but is not stepped here.
    component->Install();
    EXPECT_THAT(sink_.texts, ElementsAre("Installing Vantrel Tool"));
    EXPECT_THAT(sink_.steps, ElementsAre(2));
}

TEST_F(GenericComponentTest, PreInstallRecordsTheComponentUnderTheCurrentGroup) {
    auto parent = New("Parent", {"Base", "Fonts"}, "2.1");
    parent->SetTemplateMold("Group.Tool#Parent");
    // The empty version must leave no Version value, and the mold set on the parent must not reach
    // the child.
    auto child = New("Child", {"Base"}, "");
    parent->Add(std::move(child));

    GetUninstallLog().SetCurrentGroup("Install");
    parent->PreInstall();

    UninstallLog& log = GetUninstallLog();
    EXPECT_THAT(SubComponents("Install"), ElementsAre("Parent"));
    EXPECT_THAT(SubComponents("Parent"), ElementsAre("Child"));
    EXPECT_EQ(log.GetSpecialValue("Parent", "BaseDir"), "C:\\Program Files\\Vantrel\\Parent");
    EXPECT_EQ(log.GetSpecialValue("Parent", "Version"), "2.1");
    EXPECT_EQ(log.GetSpecialValue("Parent", "TemplateMold"), "Group.Tool#Parent");
    EXPECT_EQ(log.GetSpecialValue("Child", "Version"), "");
    EXPECT_EQ(log.GetSpecialValue("Child", "TemplateMold"), "");
    // The parent records its requirements before it goes down to the child, which gives this
    // order.
    EXPECT_EQ(log.GetSpecialValue("Base", "RequiredBy"), "Parent,Child");
    EXPECT_EQ(log.GetSpecialValue("Fonts", "RequiredBy"), "Parent");
}

TEST_F(GenericComponentTest, AnOlderComponentRecordsNothingAndInstallsOnlyItsChildren) {
    UninstallLog& log = GetUninstallLog();
    // Stands for the newer component already installed. PreInstall adds the same name again, and
    // the values set here have to survive that.
    log.AddComponent("Tool", "Install", false);
    log.SetSpecialValue("Tool", "Version", "3.0");
    log.SetSpecialValue("Tool", "BaseDir", "C:\\Newer");

    auto component = New("Tool", {"Base"}, "2.0");
    component->SetInstallAllowed(false);
    AddAction(component->GetInstallSet(), "own");
    auto child = New("Child");
    AddAction(child->GetInstallSet(), "child");
    component->Add(std::move(child));

    log.SetCurrentGroup("Install");
    component->PreInstall();
    EXPECT_TRUE(component->Install());
    EXPECT_EQ(log.GetSpecialValue("Tool", "Version"), "3.0");
    EXPECT_EQ(log.GetSpecialValue("Tool", "BaseDir"), "C:\\Newer");
    EXPECT_EQ(log.GetSpecialValue("Base", "RequiredBy"), "");
    EXPECT_TRUE(
        Logged("ToolInstall: An newer version of the component already exists on the disk."));
    // The component's own set is skipped, but its child is installed and logged under it all the
    // same.
    EXPECT_THAT(trace_, ElementsAre("child"));
    EXPECT_THAT(SubComponents("Tool"), ElementsAre("Child"));
}

TEST_F(GenericComponentTest, LogFalseAndPlaceHolderRemoveTheEntryAfterInstall) {
    // An entry is kept only if logging is on and the component is not a placeholder without
    // children. The last row shows that switched-off logging wins even when a placeholder has a
    // child.
    const struct {
        bool log;
        bool placeHolder;
        bool withChild;
        bool kept;
    } cases[] = {
        {true, false, false, true}, {false, false, false, false}, {true, true, false, false},
        {true, true, true, true},   {false, true, true, false},
    };
    for (const auto& c : cases) {
        // The log is shared by the whole process, so each row starts from a fresh one and has to
        // name the installer again.
        UninstallLog::ResetForTests();
        GetUninstallLog().SetInstaller(componenttest::kProductKey);
        auto component = New("Tool");
        component->SetLog(c.log);
        component->SetPlaceHolder(c.placeHolder);
        if (c.withChild) {
            component->Add(New("Child"));
        }
        GetUninstallLog().SetCurrentGroup("Install");
        component->PreInstall();
        component->Install();
        EXPECT_EQ(SubComponents("Install") == std::vector<std::string>{"Tool"}, c.kept)
            << c.log << c.placeHolder << c.withChild;
    }
}

TEST_F(GenericComponentTest, ASharedComponentHeldByAnotherInstallerOnlyDropsThisInstaller) {
    UninstallLog& log = GetUninstallLog();
    // Entering the component under two installers is what makes HasOtherInstallers true for the
    // product's own key.
    log.SetInstaller("Other");
    log.AddComponent("Tool", "Install", true);
    log.SetInstaller(componenttest::kProductKey);
    log.AddComponent("Tool", "Install", true);

    auto component = New("Tool", {}, "1.0", true);
    AddAction(component->GetUninstallSet(), "uninstall");
    const std::string file = "C:\\Program Files\\Vantrel\\shared.dll";
    ASSERT_TRUE(WriteFile(file, "x"));
    // Logged under the component, so the file would be removed if Uninstall went as far as the
    // logged items.
    log.AddItem(kItemFile, "Tool", file);

    EXPECT_TRUE(component->Uninstall());
    EXPECT_TRUE(Logged("GenericComponent::Uninstall: Not removing shared component Tool"));
    EXPECT_THAT(trace_, IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(HostPath(file)));
    EXPECT_EQ(log.GetSpecialValue("Tool", "InstalledBy"), "Other");
}

TEST_F(GenericComponentTest, UninstallRunsItsSetRemovesTheLoggedItemsAndTheComponent) {
    const std::string files[] = {"C:\\Program Files\\Vantrel\\Tool\\a.dll",
                                 "C:\\Program Files\\Vantrel\\Tool\\b.dll"};
    for (const std::string& file : files) {
        ASSERT_TRUE(WriteFile(file, "x"));
        GetUninstallLog().AddItem(kItemFile, "Tool", file);
    }
    GetUninstallLog().AddItem(kItemRegValue, "Tool", "HKLM,SOFTWARE\\Vantrel,Tool");
    auto component = New("Tool");
    AddAction(component->GetUninstallSet(), "uninstall", 2);
    AddAction(component->GetPreInstallSet(), "pre", 1);
    AddAction(component->GetInstallSet(), "install", 5);
    // The uninstall weight checked next is 2 + 1 + 3 = 6. The install weight is also 6, but from 5
    // + 1: the uninstall set is not part of it.
    GetUninstallLog().AddComponent("Tool", "Install", false);
    // Uninstall and pre-install sets, and the three logged items.
    EXPECT_EQ(component->GetUninstallWeight(), 6u);
    EXPECT_EQ(component->GetInstallWeight(), 6u);

    EXPECT_TRUE(component->Uninstall());
    EXPECT_TRUE(Logged("[--Uninstalling: Tool--]"));
    // Uninstall alone does not run the pre-install set, although that set counts in the weight;
    // PreUninstall would run it.
    EXPECT_THAT(trace_, ElementsAre("uninstall"));
    for (const std::string& file : files) {
        EXPECT_FALSE(std::filesystem::exists(HostPath(file))) << file;
    }
    // The set's weight, then one step per removed item.
    EXPECT_THAT(sink_.steps, ElementsAre(2, 1, 1, 1));
    EXPECT_THAT(SubComponents("Install"), IsEmpty());
}

TEST_F(GenericComponentTest, AContainerOnlyComponentUninstallsOnlyItsChildren) {
    auto parent = New("Parent");
    AddAction(parent->GetUninstallSet(), "p.uninstall", 3);
    AddAction(parent->GetPreInstallSet(), "p.pre");
    auto child = New("Child");
    AddAction(child->GetUninstallSet(), "c.uninstall", 2);
    parent->Add(std::move(child));
    parent->SetContainerOnly(true);
    GetUninstallLog().AddComponent("Parent", "Install", false);
    GetUninstallLog().AddComponent("Child", "Parent", false);

    // Only the child's weight of 2 counts; the parent's own 3 and 1 are left out.
    EXPECT_EQ(parent->GetUninstallWeight(), 2u);
    parent->PreUninstall();
    EXPECT_TRUE(parent->Uninstall());
    parent->PostUninstall();
    EXPECT_THAT(trace_, ElementsAre("c.uninstall"));
    // The container's entry stays in the log, while the child's entry below it is gone.
    EXPECT_THAT(SubComponents("Install"), ElementsAre("Parent"));
    EXPECT_THAT(SubComponents("Parent"), IsEmpty());
}

TEST_F(GenericComponentTest, AFailedChildKeepsTheParent) {
    auto parent = New("Parent");
    AddAction(parent->GetUninstallSet(), "p.uninstall");
    auto child = New("Child");
    // The child's fatal failure ends the parent's Uninstall before its own set, so "p.uninstall"
    // never reaches the trace.
    ScriptedAction* broken = AddAction(child->GetUninstallSet(), "c.uninstall");
    broken->succeed = false;
    broken->fatal = true;
    parent->Add(std::move(child));
    GetUninstallLog().AddComponent("Parent", "Install", false);

    EXPECT_FALSE(parent->Uninstall());
    EXPECT_THAT(trace_, ElementsAre("c.uninstall"));
    EXPECT_THAT(SubComponents("Install"), ElementsAre("Parent"));
}

TEST_F(GenericComponentTest, FindComponentWalksDepthFirstIgnoringCase) {
    auto root = New("Root");
    auto a = New("A");
    a->Add(New("Deep"));
    root->Add(std::move(a));
    root->Add(New("B"));
    EXPECT_EQ(root->FindComponent("b", false)->GetName(), "B");
    EXPECT_EQ(root->FindComponent("deep", false), nullptr);
    EXPECT_EQ(root->FindComponent("DEEP", true)->GetName(), "Deep");
    // The search covers descendants only, so the root does not find itself.
    EXPECT_EQ(root->FindComponent("Root", true), nullptr);
}

TEST_F(GenericComponentTest, SharedActionsRunInTheFirstComponentOnly) {
    auto first = New("First");
    AddAction(first->GetPreInstallSet(), "shared");
    auto second = New("Second");
    AddAction(second->GetPreInstallSet(), "shared");
    AddAction(second->GetPostInstallSet(), "own");
    // Both start empty and are passed to each component in turn. The first call leaves "shared"
    // known to them, and the second call then drops it from the other component, whose "own"
    // action has no earlier match and stays.
    ActionSet sharedPre;
    ActionSet sharedPost;
    first->MergeSharedActions(sharedPre, sharedPost);
    second->MergeSharedActions(sharedPre, sharedPost);
    EXPECT_EQ(first->GetPreInstallSet().GetCount(), 1);
    EXPECT_EQ(second->GetPreInstallSet().GetCount(), 0);
    EXPECT_EQ(second->GetPostInstallSet().GetCount(), 1);
}

TEST_F(GenericComponentTest, ASharedComponentIsSharedInTheLogAfterPostInstall) {
    auto component = New("Tool", {}, "1.0", true);
    GetUninstallLog().SetCurrentGroup("Install");
    component->PreInstall();
    // PreInstall has to come first, since it makes the entry that is shared here.
    component->PostInstall();
    EXPECT_TRUE(GetUninstallLog().IsShared("Tool"));
}

TEST_F(GenericComponentTest, TheDisplayNameOfAMoldedComponentIsItsName) {
    UseLanguage("en", "[Components]\nTool=Vantrel Tool\n");
    auto component = New("Tool");
    EXPECT_EQ(component->GetDisplayName(), "Vantrel Tool");
    // The language text for Tool still exists; the mold alone switches the result to the plain
    // name.
    component->SetTemplateMold("Group.Base#Tool");
    EXPECT_EQ(component->GetDisplayName(), "Tool");
}

}  // namespace
