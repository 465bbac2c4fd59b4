// WindowsMessageAction: a "WindowsMessage" line, a registered window message broadcast to every
// top-level window. Fields: "Broadcast" (any case) and the message's name. The one name known is
// "ShutdownApps" (any case): the message "UWM_SHUTDOWN_APP-{DA1BECB7-4D99-4c99-9445-224AD08104ED}"
// is sent to HWND_BROADCAST with both parameters 0, not waiting for windows that hang and at
// most 100 ms for each; the answers are not read. Another name sends nothing and succeeds.
// Another operation word is logged by the constructor and makes the action fail. Weight 0;
// nothing is logged in the uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"

class WindowsMessageAction : public Action {
  public:
    enum Operation { kInvalid = -1, kBroadcast = 1 };

    // From the line's fields (consumed).
    explicit WindowsMessageAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    // The operation and the message name (ignoring case).
    void DescribeEffect(ActionEffect& effect) const override;

  private:
    Operation operation_ = kInvalid;
    CStdStr messageName_;
};
