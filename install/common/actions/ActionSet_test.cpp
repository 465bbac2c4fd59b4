/*
 * Runs sets of scripted actions and checks the order of the calls, the progress sent to the
 * fixture's sink, the items in the uninstall log and the status that Thaw returns. The scripted
 * actions append their names to one trace, so a repeated, skipped or dropped action shows up
 * there. Tests change the answers of an action between two runs through the raw pointer that
 * AddScripted returns.
 */
#include "actions/ActionSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionEffect.h"
#include "actions/ActionOperator.h"
#include "actions/testsupport/ActionTestSupport.h"

namespace {

// An action that answers as scripted and records each Perform in a shared trace.
class ScriptedAction : public Action {
  public:
    // The trace is borrowed and must outlive the action; several actions write to the same one.
    ScriptedAction(std::string name, std::vector<std::string>* trace, int weight = 1)
        : name_(std::move(name)), trace_(trace) {
        SetWeight(weight);
    }
    bool Perform() override {
        trace_->push_back(name_);
        ++performed;
        // The empty component name stands for the log's current group, so the item lands under the
        // name given to Thaw. It is logged even when the action is set to fail.
        LogItem(kItemFile, "", "C:\\" + name_);
        return succeeds;
    }
    bool WantsFreeze() override { return freezes; }
    bool IsFatal() override { return fatal; }
    // The name is the only field, and as Data it compares byte for byte; the weight plays no part
    // in equality.
    void DescribeEffect(ActionEffect& effect) const override { effect.Data(name_); }

    bool succeeds = true;
    bool freezes = false;
    bool fatal = false;
    int performed = 0;

  private:
    std::string name_;
    std::vector<std::string>* trace_;
};

// Another class with the same fields: never equal to a ScriptedAction.
class OtherAction : public ScriptedAction {
  public:
    using ScriptedAction::ScriptedAction;
};

// An action whose class answers IsEqual with a fixed value.
class ConstantEqualAction : public Action {
  public:
    explicit ConstantEqualAction(bool answer) : answer_(answer) {}
    bool Perform() override { return true; }
    // Replaces the comparison by class and effect, so the result shows which of two actions was
    // asked.
    bool IsEqual(const Action&) const override { return answer_; }
    void DescribeEffect(ActionEffect& /*effect*/) const override {}

  private:
    bool answer_;
};

class ActionSetTest : public actiontest::ActionTest {
  protected:
    // The set owns the action; the returned pointer is valid until the set, or one that took it
    // over, destroys it.
    ScriptedAction* AddScripted(ActionSet& set, const std::string& name, int weight = 1) {
        auto action = std::make_unique<ScriptedAction>(name, &trace_, weight);
        ScriptedAction* raw = action.get();
        set.Add(std::move(action));
        return raw;
    }

    std::vector<std::string> trace_;
};

TEST_F(ActionSetTest, FreezeThenResumePerformsTheFrozenActionAgain) {
    ActionSet set;
    AddScripted(set, "a", 2);
    ScriptedAction* freezer = AddScripted(set, "b", 3);
    AddScripted(set, "c", 5);
    freezer->freezes = true;

    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);
    EXPECT_EQ(set.GetFrozenIndex(), 1);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b"}));
    // The steps of b are sent before the set freezes.
    EXPECT_EQ(sink_.steps, (std::vector<int>{2, 3}));

    // A resumed run that is asked to freeze again would end as failed.
    freezer->freezes = false;
    EXPECT_EQ(set.Thaw("Comp", true), ActionSet::kStatusDone);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b", "b", "c"}));
    // The 3 steps of b appear twice because the resumed run performs it again.
    EXPECT_EQ(sink_.steps, (std::vector<int>{2, 3, 3, 5}));
    // The item of b is listed once although both of its runs logged it.
    EXPECT_EQ(Items(kItemFile, "Comp"), (std::vector<std::string>{"C:\\a", "C:\\b", "C:\\c"}));
    set.Clear();
}

TEST_F(ActionSetTest, ATakenOverSetResumesWhereTheOtherFroze) {
    ActionSet set;
    AddScripted(set, "a");
    ScriptedAction* freezer = AddScripted(set, "b");
    freezer->freezes = true;
    ASSERT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);

    ActionSet owner;
    owner.TakeOver(set);
    EXPECT_EQ(set.GetCount(), 0);
    set.Clear();  // the actions belong to the new owner now
    EXPECT_EQ(owner.GetCount(), 2);
    EXPECT_EQ(owner.GetStatus(), ActionSet::kStatusFrozen);
    // The pointer still works because TakeOver moved the ownership without recreating the action.
    freezer->freezes = false;
    EXPECT_EQ(owner.Thaw("Comp", true), ActionSet::kStatusDone);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(ActionSetTest, FreezeDuringResumeIsLoggedFailsAndGoesOn) {
    ActionSet set;
    AddScripted(set, "a");
    AddScripted(set, "b")->freezes = true;
    AddScripted(set, "c");
    ASSERT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);
    // Discards the lines logged so far, so that the check below sees only those of the resumed
    // run.
    TakeLog();

    // Here b still asks to freeze. The run reports failure but performs c all the same.
    EXPECT_EQ(set.Thaw("Comp", true), ActionSet::kStatusFailed);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b", "b", "c"}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "ActionSet::Thaw: Cannot freeze an action while it is thawing.",
                              "\tComponent name: Comp", "\tAction number: 1"}));
}

// A set that takes over a frozen set resumes where the other one froze; the other set is empty
// and no longer owns the actions.
TEST_F(ActionSetTest, TakeOverCarriesActionsFrozenIndexAndStatus) {
    ActionSet factorySet;
    AddScripted(factorySet, "a");
    ScriptedAction* freezer = AddScripted(factorySet, "b");
    // An action behind the frozen one shows that the new owner also carries on past it.
    AddScripted(factorySet, "c");
    freezer->freezes = true;
    ASSERT_EQ(factorySet.Thaw("Comp", false), ActionSet::kStatusFrozen);

    ActionSet owner;
    owner.TakeOver(factorySet);
    EXPECT_EQ(factorySet.GetCount(), 0);
    EXPECT_EQ(factorySet.GetStatus(), ActionSet::kStatusNeverRun);
    // Clearing the emptied set must not touch the actions, which the new owner runs below.
    factorySet.Clear();
    EXPECT_EQ(owner.GetCount(), 3);
    EXPECT_EQ(owner.GetStatus(), ActionSet::kStatusFrozen);
    EXPECT_EQ(owner.GetFrozenIndex(), 1);
    freezer->freezes = false;
    EXPECT_EQ(owner.Thaw("Comp", true), ActionSet::kStatusDone);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b", "b", "c"}));
}

TEST_F(ActionSetTest, FatalFailureStopsAtOnceWithoutProgress) {
    ActionSet set;
    AddScripted(set, "a", 2);
    ScriptedAction* fatal = AddScripted(set, "b", 3);
    fatal->succeeds = false;
    fatal->fatal = true;
    AddScripted(set, "c");

    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFailed);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b"}));
    // Only the 2 steps of a arrive; the run returns before the 3 of b are sent.
    EXPECT_EQ(sink_.steps, (std::vector<int>{2}));
}

TEST_F(ActionSetTest, NonFatalFailureAdvancesAndGoesOn) {
    ActionSet set;
    AddScripted(set, "a", 2)->succeeds = false;
    AddScripted(set, "b", 3);
    GuiTransfer = nullptr;  // no sink: nothing to advance, the run still completes
    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusDone);
    GuiTransfer = &sink_;
    // Seeing b in the trace shows that the failure of a did not stop the run.
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(sink_.steps.empty());
}

// Failures are counted, fatal or not; a resumed run adds to the count, a new run starts it anew.
TEST_F(ActionSetTest, FailedActionsAreCountedPerRun) {
    ActionSet set;
    AddScripted(set, "a")->succeeds = false;
    ScriptedAction* freezer = AddScripted(set, "b");
    freezer->freezes = true;
    freezer->succeeds = false;
    EXPECT_EQ(set.GetFailedCount(), 0);
    ASSERT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);
    // Both a and b failed, and b is counted although the set froze after it.
    EXPECT_EQ(set.GetFailedCount(), 2);
    freezer->freezes = false;
    EXPECT_EQ(set.Thaw("Comp", true), ActionSet::kStatusDone);
    // The resumed run performs b again, which fails again: 2 + 1 = 3.
    EXPECT_EQ(set.GetFailedCount(), 3);
    freezer->succeeds = true;
    EXPECT_EQ(set.Thaw("Comp", false), ActionSet::kStatusDone);
    // A run from the first action resets the count, and now only a fails.
    EXPECT_EQ(set.GetFailedCount(), 1);
}

TEST_F(ActionSetTest, EmptySetIsDoneAndSetsTheCurrentGroup) {
    ActionSet set;
    EXPECT_EQ(set.GetStatus(), ActionSet::kStatusNeverRun);
    EXPECT_EQ(set.Thaw("Printer Tools", false), ActionSet::kStatusDone);
    // The group is set before the loop, so it changes even when there is nothing to perform.
    EXPECT_EQ(GetUninstallLog().GetCurrentGroup(), "Printer Tools");
}

TEST_F(ActionSetTest, TheWeightIsTheSumOfTheActionsWeights) {
    ActionSet set;
    EXPECT_EQ(set.GetWeight(), 0);
    AddScripted(set, "a", 2);
    AddScripted(set, "b", 0);
    AddScripted(set, "c", 5);
    EXPECT_EQ(set.GetWeight(), 7);
}

TEST_F(ActionSetTest, ResumeBeyondTheEndPerformsNothing) {
    ActionSet set;
    AddScripted(set, "a");
    AddScripted(set, "b")->freezes = true;
    ASSERT_EQ(set.Thaw("Comp", false), ActionSet::kStatusFrozen);
    // Clear leaves the frozen index at 1, while the one action added next sits at index 0.
    set.Clear();
    AddScripted(set, "x");  // the frozen index 1 now lies beyond the end
    EXPECT_EQ(set.Thaw("Comp", true), ActionSet::kStatusDone);
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ActionSetTest, ApplyStopsAtTheFirstFalse) {
    struct CountingOperator : ActionOperator {
        bool operator()(Action*) override {
            ++visits;
            return false;
        }
        int visits = 0;
    };
    ActionSet set;
    AddScripted(set, "a");
    AddScripted(set, "b");
    CountingOperator op;
    set.Apply(op);
    // The visit is counted before the operator returns false, so b is never reached.
    EXPECT_EQ(op.visits, 1);
}

// Two components' sets share a seen set; the equal action runs in the first only, and what it
// logs is logged for the second component as well.
TEST_F(ActionSetTest, RemoveDuplicatesDropsEqualActionsAndLogsForBoth) {
    ActionSet first;
    ActionSet second;
    ActionSet seen;
    AddScripted(first, "shared");
    AddScripted(first, "only-first");
    AddScripted(second, "shared");
    AddScripted(second, "only-second");
    AddScripted(second, "only-second");  // equal to an earlier action of the same set
    // Has the same name as an action of the first set but another class, so it is not equal and
    // stays.
    second.Add(std::make_unique<OtherAction>("only-first", &trace_));

    first.RemoveDuplicates(seen, "First");
    second.RemoveDuplicates(seen, "Second");

    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(second.GetCount(), 2);
    // Two kept actions from each set. The seen set lists them in the order in which they were
    // kept, so index 3 is the second set's last one.
    EXPECT_EQ(seen.GetCount(), 4);
    EXPECT_EQ(seen.GetAt(0), first.GetAt(0));
    EXPECT_EQ(seen.GetAt(3), second.GetAt(1));

    first.Thaw("First", false);
    second.Thaw("Second", false);
    EXPECT_EQ(trace_,
              (std::vector<std::string>{"shared", "only-first", "only-second", "only-first"}));
    EXPECT_EQ(Items(kItemFile, "First"),
              (std::vector<std::string>{"C:\\only-first", "C:\\shared"}));
    // The second set no longer holds "shared"; its item comes from the first set's run, which logs
    // it for the sharer too. The item "only-first" comes from the second set's own OtherAction.
    EXPECT_EQ(Items(kItemFile, "Second"),
              (std::vector<std::string>{"C:\\only-first", "C:\\only-second", "C:\\shared"}));
    first.Clear();
    second.Clear();
}

TEST_F(ActionSetTest, RemoveDuplicatesAsksThisSetsAction) {
    ActionSet seen;
    ActionSet always;
    ActionSet never;
    AddScripted(seen, "a");
    // Asked the other way round, the scripted action "a" would find a different class and answer
    // false, and this action would stay.
    always.Add(std::make_unique<ConstantEqualAction>(true));
    never.Add(std::make_unique<ConstantEqualAction>(false));
    never.Add(std::make_unique<ConstantEqualAction>(false));
    ActionSet merge;
    seen.RemoveDuplicates(merge, "Seen");
    always.RemoveDuplicates(merge, "Always");
    never.RemoveDuplicates(merge, "Never");
    EXPECT_EQ(always.GetCount(), 0);
    // The second action is also compared with the first, which the seen set holds by then; both
    // answer false, so both stay.
    EXPECT_EQ(never.GetCount(), 2);
    // One from the first set, none from the second and two from the third.
    EXPECT_EQ(merge.GetCount(), 3);
}

TEST_F(ActionSetTest, NotLogItLogsNothing) {
    ActionSet set;
    ScriptedAction* action = AddScripted(set, "quiet");
    // The action still performs and calls LogItem, which returns without writing because the flag
    // is off.
    action->SetLogFlag(false);
    EXPECT_TRUE(Action::IsNotLogIt("notlogit"));
    set.Thaw("Comp", false);
    EXPECT_TRUE(Items(kItemFile, "Comp").empty());
}

}  // namespace
