// Action: one line of a component's action section, able to carry itself out.
//
// Each class derived from Action handles one keyword of the action lines. An action knows how
// much progress it stands for (its weight), what it does on the machine (DescribeEffect, from
// which IsEqual tells whether another action would do the same work), and records what it
// installed in the uninstall log through LogItem, so that its removal touches only that.
//
// An action that was found equal to the action of another component (see
// ActionSet::RemoveDuplicates) runs only once, in the first component; the components whose
// copy was dropped are remembered as sharers, and every item the action logs is logged for them
// too, so that removing one of the components keeps what the others still need.
//
// Actions run on the thread that called into Engine; nothing is locked.
#pragma once

#include <vector>

#include "core/CStdStr.h"

class ActionEffect;

class Action {
  public:
    Action() = default;
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Carries the action out; true on success. A failure writes its own debug-log line.
    virtual bool Perform() = 0;
    // Asked after Perform: true asks the set to stop after this action and to perform it again
    // when the set resumes.
    virtual bool WantsFreeze() { return false; }
    // Asked only after a failed Perform: true makes the whole set fail at once.
    virtual bool IsFatal() { return false; }
    // True when this action would do the same work as the other one: exactly the same class, the
    // same log flag, and effects (DescribeEffect) that match. Classes describe their effect
    // rather than replacing this.
    virtual bool IsEqual(const Action& other) const;
    // Lists the fields of the action that decide what it does on the machine (see ActionEffect).
    virtual void DescribeEffect(ActionEffect& effect) const = 0;

    // Records an installed item of the kind (an UninstallItemKind) in the engine's uninstall log
    // when the log flag is set: for the component (empty: the log's current group) and for every
    // sharer. Not virtual: every class logs through this one body.
    void LogItem(int kind, const CStdStr& component, const CStdStr& item);
    // Puts the item that the action is about to make on the uninstall log's record of the run,
    // for the same components as LogItem (UninstallLog::RecordItem), so that the uninstall of a
    // run killed while it makes the item removes it. Called right before the change, once the
    // action has decided to make it; LogItem follows when it is made.
    void RecordItem(int kind, const CStdStr& component, const CStdStr& item);

    // Progress steps that this action stands for, as its line gave them; a run leaves it as it is.
    int GetWeight() const { return weight_; }
    // The steps of the weight that the last Perform did not advance the progress by itself (see
    // AdvanceOwnProgress); whoever runs the action advances the progress by them. Asking starts
    // the count of the next Perform afresh.
    int TakeProgressLeft();
    // Whether LogItem writes to the uninstall log.
    bool GetLogFlag() const { return logIt_; }
    void SetLogFlag(bool logIt) { logIt_ = logIt; }

    // Remembers a component whose equal action was dropped in favour of this one; its items are
    // logged for that component too. An empty name or one already known is ignored.
    void AddSharer(const CStdStr& component);
    const std::vector<CStdStr>& GetSharers() const { return sharers_; }

    // True for the field "NotLogIt" (any case), which turns logging off for a line.
    static bool IsNotLogIt(const CStdStr& field);

  protected:
    void SetWeight(int weight) { weight_ = weight; }
    // For a Perform that moves the progress while it works: advances the progress sink by at most
    // the steps, never beyond the weight in one Perform. Nothing without a sink.
    void AdvanceOwnProgress(int steps);

  private:
    // Calls use(log, name) with the engine's uninstall log for the component and for every
    // sharer, when the log flag is set.
    template <typename Use>
    void forEachHolder(const CStdStr& component, Use use) const;

    int weight_ = 0;
    // Steps the running Perform has advanced by itself.
    int ownSteps_ = 0;
    bool logIt_ = true;
    std::vector<CStdStr> sharers_;
};
