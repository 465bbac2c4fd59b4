// MsiPackageInstallAction: an "MsiPackage" line, a Windows Installer package installed quietly.
//
// Fields after the keyword (cut to two): with two fields, the Windows Installer redistributable
// program and the package; with one, the package alone. The redistributable runs first as
// "<program>" /c:"msiinst /delayrebootq"; then the system folder's msiexec.exe runs as
// "<msiexec>" /i "<package>" /q. Each run waits for the program (window messages keep flowing)
// and counts as failed when it does not start or ends with a code other than 0 and 3010; a failed
// redistributable ends the action before the package. An exit code of 3010 of either run raises
// the reboot flag. MsiPackage lines are never merged as duplicates. Nothing is written to the
// uninstall log.
#pragma once

#include <vector>

#include "actions/Action.h"
#include "actions/ActionEffect.h"
#include "core/CStdStr.h"

class MsiPackageInstallAction : public Action {
  public:
    // From the line's fields (consumed).
    explicit MsiPackageInstallAction(std::vector<CStdStr>& fields);
    ~MsiPackageInstallAction() override = default;

    bool Perform() override;
    // MsiPackage lines are never merged: each one runs.
    void DescribeEffect(ActionEffect& effect) const override { effect.AlwaysRuns(); }

  private:
    CStdStr redistributable_;
    CStdStr package_;
    bool packageOnly_ = false;
};
