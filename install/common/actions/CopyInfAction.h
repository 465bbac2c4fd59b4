// CopyInfAction: the "CopyInf" line of an action section. It copies a driver INF into the
// system's INF folder under a name that the setup library chooses (oemN.inf), records the copy
// and its precompiled form (.pnf) in the uninstall log, and keeps the copy's name for the device
// and driver components that build and run such actions themselves.
//
// Fields after the keyword (padded with empty fields to four, cut to four):
//   0 full path of the INF
//   1 "1": copy only an INF whose catalog is real (its first line is not the language text
//     "DummyCATString")
//   2 "1": kept, read by nothing
//   3 the source media path given to the setup library (default: the INF's folder)
//
// An INF that the system already holds counts as copied and yields the existing copy's name;
// with ReplaceExistingCopy set that copy is written over. On Windows Vista an INF already there
// yields success with an empty name and records nothing. Needs Windows 2000 or later.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"

class CopyInfAction : public Action {
  public:
    explicit CopyInfAction(std::vector<CStdStr>& fields);

    bool Perform() override;
    // The INF (ignoring case), the catalog check, the source media path the setup library
    // records (the INF's folder when the line gives none) and whether an existing copy is replaced.
    // The second flag is read by nothing.
    void DescribeEffect(ActionEffect& effect) const override;

    // The full path of the copy in the INF folder; empty before a successful Perform.
    virtual CStdStr GetInfName() const { return oemInfName_; }
    void SetReplaceExistingCopy(bool replace) { replaceExistingCopy_ = replace; }

  private:
    bool hasRealCatalog() const;
    // The copy and its precompiled form (".pnf", in lower case) as items: logged, or with ahead
    // put on the uninstall log's record before the copy is made. Nothing for an empty name.
    void logCopy(const CStdStr& copy, bool ahead);

    bool checkCatalog_ = false;
    PathObject inf_;
    bool secondFlag_ = false;
    CStdStr oemInfName_;
    CStdStr sourceMediaPath_;
    bool replaceExistingCopy_ = false;
};
