// UninstallerComponent: the component of the CIF section "Uninstaller", which installs the
// uninstaller program and the engine library, and removes them last.
//
// Install adds the product's Add/Remove Programs entry (registry actions appended to the install
// set, so the values are logged and removed like any other) when the log holds components of this
// installer. Uninstall removes the uninstaller only when nothing else of the product remains; the
// uninstaller's own files, in use while it runs, go to a hidden batch file that deletes them once
// they are free. The batch file has a new unique name, tries each file a bounded number of times
// with a pause in between and then gives up: what it could not delete is also scheduled for
// deletion at the next start of Windows, and the reboot flag stays raised.
#pragma once

#include <vector>

#include "actions/ActionOperator.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "printing/GenericComponent.h"

// Finds the first File action whose destination names a program (".exe" after its first
// character); the walk stops there.
class FindExeOperator : public ActionOperator {
  public:
    bool operator()(Action* action) override;
    const CStdStr& GetPath() const { return path_; }

  private:
    CStdStr path_;
};

class UninstallerComponent : public GenericComponent {
  public:
    using GenericComponent::GenericComponent;

    // Nothing when the log lists no component of this installer under "Install"; otherwise
    // addToRemovePrograms, then GenericComponent::Install.
    bool Install() override;
    // Always true; see the class comment.
    bool Uninstall() override;

    // Appends the registry actions of the Add/Remove Programs entry to the install set; nothing
    // (logged) without ARP_INFORMATION, a product key, a display name or the uninstaller's path.
    void addToRemovePrograms();
    // Writes and starts the batch file for the zombie list; true when it started.
    bool deleteWithBatchFile();

    // Attempts of the batch file per file, with a pause of about two seconds between them.
    static constexpr int kBatchAttempts = 10;
    // The batch text for the zombie entries (files have a name part) and the batch's own path.
    static CStdStr MakeBatchText(const std::vector<PathObject>& entries, const CStdStr& batchPath);
};
