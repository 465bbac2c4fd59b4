// ActionOperator: a visitor that ActionSet::Apply calls on each action of a set in order.
#pragma once

class Action;

class ActionOperator {
  public:
    virtual ~ActionOperator() = default;

    // Visits one action; false stops the walk.
    virtual bool operator()(Action* action) = 0;
};
