// PostMessageAction: a "PostMessage" line, a text shown to the user through the progress sink,
// written to the debug log, or both. Fields: the mode ("DISPLAY", "LOG" or "DISPLAYLOG", any
// case), the title and the text. LOG writes "[<time>]<title>: <text>" (time as "%X"); DISPLAY
// shows a message box through the global progress sink and fails without one. Another mode word
// is logged by the constructor and makes the action fail. Weight 0; nothing is logged in the
// uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"

class PostMessageAction : public Action {
  public:
    enum Mode { kInvalid = -1, kDisplay = 0, kLog = 1, kDisplayLog = 2 };

    // From the line's fields (consumed).
    explicit PostMessageAction(std::vector<CStdStr>& fields);

    bool Perform() override { return postMessage(); }
    // The mode, and the title and text as they are shown and logged.
    void DescribeEffect(ActionEffect& effect) const override;

    bool postMessage();

  private:
    CStdStr title_;
    CStdStr text_;
    Mode mode_ = kInvalid;
};
