/*
 * Compares actions, keeps count of the progress they advance, and spreads each logged item over
 * all components that need it. AddSharer fills the list that LogItem and RecordItem both walk
 * through forEachHolder, so the two reach the same components. AdvanceOwnProgress counts steps
 * during a Perform, and TakeProgressLeft hands out the rest and resets the count.
 */
#include "actions/Action.h"

#include <algorithm>
#include <typeinfo>

#include "actions/ActionEffect.h"
#include "core/GuiEngineTransfer.h"
#include "uninstalllog/UninstallLog.h"

bool Action::IsEqual(const Action& other) const {
    // The class is checked first because an effect lists only fields: two classes could list the
    // same ones for different work.
    if (typeid(other) != typeid(*this) || other.logIt_ != logIt_) {
        return false;
    }
    ActionEffect mine;
    ActionEffect theirs;
    DescribeEffect(mine);
    other.DescribeEffect(theirs);
    return mine.Matches(theirs);
}

int Action::TakeProgressLeft() {
    const int left = weight_ - ownSteps_;
    ownSteps_ = 0;
    return left;
}

void Action::AdvanceOwnProgress(int steps) {
    // Nothing is counted without a sink, so TakeProgressLeft still returns the full weight.
    if (GuiTransfer == nullptr) {
        return;
    }
    // With weight 5 and 3 steps already advanced, a request for 4 advances only 2.
    const int step = std::min(steps, weight_ - ownSteps_);
    if (step > 0) {
        GuiTransfer->AdvanceProgress(step);
        ownSteps_ += step;
    }
}

template <typename Use>
void Action::forEachHolder(const CStdStr& component, Use use) const {
    if (!logIt_) {
        return;
    }
    UninstallLog& log = GetUninstallLog();
    use(log, component);
    for (const CStdStr& sharer : sharers_) {
        use(log, sharer);
    }
}

void Action::LogItem(int kind, const CStdStr& component, const CStdStr& item) {
    forEachHolder(component, [&](UninstallLog& log, const CStdStr& holder) {
        log.AddItem(kind, holder, item);
    });
}

void Action::RecordItem(int kind, const CStdStr& component, const CStdStr& item) {
    forEachHolder(component, [&](UninstallLog& log, const CStdStr& holder) {
        log.RecordItem(kind, holder, item);
    });
}

void Action::AddSharer(const CStdStr& component) {
    if (component.empty()) {
        return;
    }
    bool known = std::any_of(sharers_.begin(), sharers_.end(), [&](const CStdStr& sharer) {
        return CompareIgnoreCase(sharer.c_str(), component.c_str()) == 0;
    });
    if (!known) {
        sharers_.push_back(component);
    }
}

bool Action::IsNotLogIt(const CStdStr& field) {
    return CompareIgnoreCase(field.c_str(), "NotLogIt") == 0;
}
