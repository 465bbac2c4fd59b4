// BidiUnstAction: a "BidiUnst" line, the printer bidirectional-communication component
// uninstalled through its library, whose full path is the one field.
//
// The library's exports are called in turn: "BceRegisterApp" with -1 gives a 16-bit handle,
// "BceUninstallQCS" with the handle, 0 and 0 gives 0 when the component was uninstalled, and
// "BceUnregisterApp" with the handle ends the session. A library without the first two exports
// counts as a refusal (code -1). After a success the service "vntbces" is stopped (best effort),
// with a pause of a second before and two seconds after (on the layer's clock). On Windows 9x a
// local printer on a port whose name begins with "USB" blocks the uninstall. A failure is fatal
// for the component's action list. Weight 20; nothing is written to the uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class BidiUnstAction : public Action {
  public:
    // From the line's fields (consumed).
    explicit BidiUnstAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    bool IsFatal() override { return failed_; }
    // The library (path ignoring case): a set keeps one uninstall per library, and never drops it
    // for an action of another kind.
    void DescribeEffect(ActionEffect& effect) const override;

    // The name of the first local printer on a port beginning with "USB" (any case); empty when
    // there is none or the printers cannot be listed.
    static CStdStr findUsbPrinter();

  private:
    PathObject library_;
    bool failed_ = false;
};
