// ActionSet: the actions of one action section, in line order, and their run.
//
// Thaw performs the actions one after the other under the component's name (the uninstall log's
// current group), advancing the progress sink by each action's weight (less what the action
// advanced itself while it ran). An action may ask the set to freeze after it; a later Thaw with
// resume performs that action again and goes on from there. Status: 0 never run, 1 done (failures
// of non-fatal actions do not count), 2 failed (a fatal action failed, or an action asked to freeze
// during a resumed run), 3 frozen.
//
// Ownership: a component's set owns the actions added with Add and destroys them in Clear or when
// it is destroyed. The engine's merge sets only refer to actions of component sets (they receive
// them through RemoveDuplicates) and never destroy them; such a set must not outlive the sets
// that own its actions' objects while it is still walked.
//
// One thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"

class Action;
class ActionOperator;

class ActionSet {
  public:
    static constexpr int kStatusNeverRun = 0;
    static constexpr int kStatusDone = 1;
    static constexpr int kStatusFailed = 2;
    static constexpr int kStatusFrozen = 3;

    ActionSet();
    ~ActionSet();
    ActionSet(const ActionSet&) = delete;
    ActionSet& operator=(const ActionSet&) = delete;

    // Appends the action at the end; the set owns it. A null action is ignored.
    void Add(std::unique_ptr<Action> action);
    // Destroys the actions the set owns and empties the list; frozen index and status stay.
    void Clear();
    // Takes over the other set's actions (with their ownership), frozen index, status and
    // failure count; the other set is left empty and never run.
    void TakeOver(ActionSet& other);
    // Calls the operator on each action from the first; stops after the first false.
    void Apply(ActionOperator& op);
    // Drops the actions of this set that equal an action of the seen set (the question is put to
    // this set's action, the seen set's actions in order) or an earlier action of this set, and
    // appends the others to the seen set, which refers to them without owning them. The equal
    // action that stays is told that the component also needs what it logs (Action::AddSharer),
    // so a dropped action's items are logged for both components. Dropped actions owned by this
    // set are destroyed.
    void RemoveDuplicates(ActionSet& seen, const CStdStr& component);
    // Runs the set for the component, from the first action or, with resume, from the frozen
    // index; returns the new status (1, 2 or 3).
    int Thaw(const CStdStr& component, bool resume);

    int GetCount() const { return static_cast<int>(actions_.size()); }
    // The sum of the weights of the actions as their lines gave them, before and after a run; 0
    // for an empty set.
    int GetWeight() const;
    // The action at the index; null when the index is out of range.
    Action* GetAt(int index) const;
    int GetStatus() const { return status_; }
    int GetFrozenIndex() const { return frozenIndex_; }
    // The actions whose Perform failed (fatal or not) since the set last ran from its first
    // action; a resumed run adds to the count.
    int GetFailedCount() const { return failedCount_; }

  private:
    // The actions in order; those in owned_ belong to this set.
    std::vector<Action*> actions_;
    std::vector<std::unique_ptr<Action>> owned_;
    int frozenIndex_ = 0;
    int status_ = kStatusNeverRun;
    int failedCount_ = 0;
};
