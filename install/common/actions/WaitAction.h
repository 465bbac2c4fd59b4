// WaitAction: a "Wait" line, which stops a component's action list while a service is not
// running. Fields: "SERVICE" (any case) and the service's name ("Spooler" is the print spooler).
// When the service is not running (or does not exist), the action asks the set to freeze after
// it; the rest of the list runs when the set is resumed. Another operation word is logged by the
// constructor and makes the action fail. Weight 0; nothing is logged in the uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "actions/ActionEffect.h"
#include "core/CStdStr.h"

class WaitAction : public Action {
  public:
    enum Operation { kInvalid = -1, kService = 1 };

    // From the line's fields (consumed).
    explicit WaitAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    bool WantsFreeze() override { return freeze_; }
    // Every Wait line runs: each stops its own set.
    void DescribeEffect(ActionEffect& effect) const override { effect.AlwaysRuns(); }

  private:
    Operation operation_ = kInvalid;
    CStdStr serviceName_;
    bool freeze_ = false;
};
