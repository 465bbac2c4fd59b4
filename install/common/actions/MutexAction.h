// MutexAction: a "Mutex" line, a named system-wide mutex held for a while. Fields: "Create" (any
// case), the mutex's name and the hold time in milliseconds (decimal; text that is no number
// gives 0). The mutex is opened (made when missing, not owned), waited for up to 500 ms and, when
// owned, held for the hold time, then released and closed; when another program holds it longer,
// it is closed at once and the action still succeeds. Another operation word is logged by the
// constructor and makes the action fail. Weight 0; nothing is logged in the uninstall log. The
// hold blocks the caller's thread (on the layer's clock).
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"

class MutexAction : public Action {
  public:
    enum Operation { kInvalid = -1, kCreate = 0 };

    // From the line's fields (consumed).
    explicit MutexAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    // The operation, the mutex name (ignoring case) and the hold time.
    void DescribeEffect(ActionEffect& effect) const override;

  private:
    Operation operation_ = kInvalid;
    CStdStr name_;
    int holdMs_ = 0;
};
