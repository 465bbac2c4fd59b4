/*
 * Keeps two lists per set: the order in which actions are walked, and the objects that the set
 * must destroy. A merge set fills only the first, which is how it can refer to actions of several
 * components. Duplicates are removed before a run, since a dropped action must pass its component
 * on to the one that stays before that one logs anything. Thaw leaves its position and status in
 * the set, and a resumed Thaw or TakeOver picks them up.
 */
#include "actions/ActionSet.h"

#include <algorithm>

#include "actions/Action.h"
#include "actions/ActionOperator.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"
#include "uninstalllog/UninstallLog.h"

ActionSet::ActionSet() = default;

ActionSet::~ActionSet() = default;

void ActionSet::Add(std::unique_ptr<Action> action) {
    if (!action) {
        return;
    }
    // The raw pointer is taken first, because the move below empties the unique_ptr.
    actions_.push_back(action.get());
    owned_.push_back(std::move(action));
}

void ActionSet::Clear() {
    actions_.clear();
    owned_.clear();
}

void ActionSet::TakeOver(ActionSet& other) {
    // Without this check the clearing below would destroy the set's own actions.
    if (&other == this) {
        return;
    }
    actions_ = std::move(other.actions_);
    // The actions that this set owned until now are destroyed here.
    owned_ = std::move(other.owned_);
    frozenIndex_ = other.frozenIndex_;
    status_ = other.status_;
    failedCount_ = other.failedCount_;
    other.actions_.clear();
    other.owned_.clear();
    other.frozenIndex_ = 0;
    other.status_ = kStatusNeverRun;
    other.failedCount_ = 0;
}

void ActionSet::Apply(ActionOperator& op) {
    for (Action* action : actions_) {
        if (!op(action)) {
            return;
        }
    }
}

Action* ActionSet::GetAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return actions_[static_cast<size_t>(index)];
}

// The seen set grows during the walk, so a kept action is a candidate for the later ones of the
// same set. With A seen and A, B, B in this set, the first B stays, seen becomes A, B, and only A
// gains the component as a sharer.
void ActionSet::RemoveDuplicates(ActionSet& seen, const CStdStr& component) {
    std::vector<Action*> keep;
    std::vector<Action*> dropped;
    for (Action* action : actions_) {
        if (action == nullptr) {
            continue;
        }
        Action* equal = nullptr;
        for (Action* candidate : seen.actions_) {
            if (candidate != nullptr && action->IsEqual(*candidate)) {
                equal = candidate;
                break;
            }
        }
        if (equal == nullptr) {
            keep.push_back(action);
            seen.actions_.push_back(action);
            continue;
        }
        // The action that stays logs for this component too, unless it is this component's own.
        if (std::find(keep.begin(), keep.end(), equal) == keep.end()) {
            equal->AddSharer(component);
        }
        // Sharers that the dropped action had gathered move along; otherwise its items would no
        // longer be logged for them.
        for (const CStdStr& sharer : action->GetSharers()) {
            equal->AddSharer(sharer);
        }
        dropped.push_back(action);
    }
    // The list is replaced before the owners are erased, so it never holds a pointer to a
    // destroyed action.
    actions_ = std::move(keep);
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [&dropped](const std::unique_ptr<Action>& own) {
                                    return std::find(dropped.begin(), dropped.end(), own.get()) !=
                                           dropped.end();
                                }),
                 owned_.end());
}

int ActionSet::Thaw(const CStdStr& component, bool resume) {
    status_ = kStatusDone;
    if (!resume) {
        failedCount_ = 0;
    }
    // Must precede the first Perform: items logged under an empty component name go to this group.
    GetUninstallLog().SetCurrentGroup(component);
    for (int index = resume ? frozenIndex_ : 0; index < GetCount(); ++index) {
        Action* action = actions_[static_cast<size_t>(index)];
        if (action == nullptr) {
            continue;
        }
        const bool performed = action->Perform();
        // What the action did not advance itself while it ran.
        const int stepsLeft = action->TakeProgressLeft();
        // A fatal failure returns before its remaining steps are sent; any other failure is only
        // counted and still advances the progress.
        if (!performed) {
            ++failedCount_;
            if (action->IsFatal()) {
                status_ = kStatusFailed;
                return status_;
            }
        }
        if (GuiTransfer != nullptr) {
            GuiTransfer->AdvanceProgress(stepsLeft);
        }
        if (action->WantsFreeze()) {
            if (!resume) {
                frozenIndex_ = index;
                status_ = kStatusFrozen;
                return status_;
            }
            GetDebugLog() << "ActionSet::Thaw: Cannot freeze an action while it is thawing."
                          << std::endl
                          << "\tComponent name: " << component << std::endl
                          << "\tAction number: " << index << std::endl;
            // The loop goes on, so the later actions still run; nothing in it sets the status back
            // to done.
            status_ = kStatusFailed;
        }
    }
    return status_;
}

int ActionSet::GetWeight() const {
    int weight = 0;
    for (const Action* action : actions_) {
        if (action != nullptr) {
            // A frozen action counts once here but advances the progress again on resume: weights
            // 2, 3, 5 give 10, while freezing at the second advances 13 in total.
            weight += action->GetWeight();
        }
    }
    return weight;
}
