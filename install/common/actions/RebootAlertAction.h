// RebootAlertAction: the "Reboot" line of an action section, which tells the caller that Windows
// must be restarted to finish the install (raises RebootFlag). Fields after the keyword are
// ignored; weight 0. Any two are equal, so a restart asked by several components is asked once.
#pragma once

#include "actions/Action.h"

class RebootAlertAction : public Action {
  public:
    RebootAlertAction() = default;

    // Logs the request, raises the reboot flag; true.
    bool Perform() override;
    // Nothing: any two Reboot lines ask for the same restart.
    void DescribeEffect(ActionEffect& /*effect*/) const override {}
};
