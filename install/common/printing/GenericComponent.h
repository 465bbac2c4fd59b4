// GenericComponent: a software component described by a component section of a CIF file, with
// the six action sets read from its action sections, its children, and its record in the
// uninstall log.
//
// The engine drives it through InstallComponent and the phase operations, in this order on the
// install road: Cleanup, MergeSharedActions, PreInstall, Install, PostInstall, FinishInstall; on
// the uninstall road: MergeSharedActions, PreUninstall, Uninstall, PostUninstall. Each phase runs
// one set of the component and then the same phase of every child. A set runs at most once to
// its end: a set that is done or failed answers its stored outcome, a frozen set resumes at the
// action that froze it ("Un-freezing" in the debug log when the phase announces).
//
// While a set runs, the component is the uninstall log's current group, so that the items its
// actions log are recorded under it. PreInstall registers the component under the current group
// (the engine sets "Install" for top-level components; a parent sets itself for its children).
// The bookkeeping values (BaseDir, Version, TemplateMold, RequiredBy) are recorded only when the
// install is allowed, so that an older component that is skipped never writes its version over
// that of the newer one installed.
//
// Ownership: the component owns its six sets with their actions and its children. One thread.
#pragma once

#include <memory>
#include <vector>

#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "core/SortedList.h"
#include "printing/InstallComponent.h"

class GenericComponent : public InstallComponent {
  public:
    GenericComponent(const CStdStr& name, const CStdStr& version, const CStdStr& sourceLocation,
                     const CStdStr& installDir, bool shared,
                     const std::vector<CStdStr>& requiredComponents,
                     const std::vector<CStdStr>& subComponents,
                     const std::vector<CStdStr>& groupComponents,
                     const std::vector<CStdStr>& templates);
    ~GenericComponent() override;

    void SetTransfer(GuiEngineTransfer* transfer) override;
    // Install, pre-install, post-install, cleanup and finish-install sets plus every child's.
    unsigned int GetInstallWeight() override;
    // Unless container only: uninstall, pre-install and post-install sets plus the logged items;
    // always plus every child's.
    unsigned int GetUninstallWeight() override;
    // Always true: a failed install set is logged by its actions and does not stop the install.
    bool Install() override;
    // False when a child or the uninstall set failed; the component's log entry then stays.
    bool Uninstall() override;
    bool IsReady() override { return true; }
    void Add(std::unique_ptr<InstallComponent> child) override;
    // Depth first, a parent before its descendants.
    InstallComponent* FindComponent(const CStdStr& name, bool recursive) override;
    CStdStr GetName() override { return name_; }
    CStdStr GetSourceLocation() override { return sourceLocation_; }
    void LogComponent() override;
    // Adds every required component's name, then every child's, to the list.
    virtual void GetRequiredComponents(SortedList<CStdStr>& list);

    std::vector<CStdStr> GetSubComponents() const { return subComponents_; }
    std::vector<CStdStr> GetGroupComponents() const { return groupComponents_; }
    std::vector<CStdStr> GetTemplates() const { return templates_; }
    // The name for a component molded from a template, else the language text of
    // "%Components.<name>%".
    CStdStr GetDisplayName();

    // Phases; see the class comment. Cleanup always answers true.
    bool Cleanup();
    void PreInstall();
    void PostInstall();
    void FinishInstall();
    void PreUninstall();
    void PostUninstall();
    // Drops from the pre-install and post-install sets (and the children's) the actions that an
    // earlier component already has; the dropped ones are destroyed.
    void MergeSharedActions(ActionSet& sharedPre, ActionSet& sharedPost);
    // True when an action of a set of this component or of a descendant (the clean-up set
    // aside) failed in the set's last run (ActionSet::GetFailedCount), or such a set failed.
    bool HasFailedActions() const;

    ActionSet& GetCleanupSet() { return cleanupSet_; }
    ActionSet& GetPreInstallSet() { return preInstallSet_; }
    ActionSet& GetPostInstallSet() { return postInstallSet_; }
    ActionSet& GetFinishInstallSet() { return finishInstallSet_; }

    CStdStr GetVersion() const { return version_; }
    bool IsShared() const { return shared_; }
    void SetContainerOnly(bool containerOnly) { containerOnly_ = containerOnly; }
    bool IsContainerOnly() const { return containerOnly_; }
    void SetTemplateMold(const CStdStr& mold) { templateMold_ = mold; }
    CStdStr GetTemplateMold() const { return templateMold_; }
    void SetInstallAllowed(bool allowed) { installAllowed_ = allowed; }
    bool IsInstallAllowed() const { return installAllowed_; }
    void SetLog(bool log) { log_ = log; }
    bool GetLog() const { return log_; }
    void SetPlaceHolder(bool placeHolder) { placeHolder_ = placeHolder; }
    bool IsPlaceHolder() const { return placeHolder_; }
    const std::vector<CStdStr>& GetRequired() const { return requiredComponents_; }
    int GetChildCount() const { return static_cast<int>(children_.size()); }
    // The child at index (0 .. GetChildCount() - 1), in the order they were added.
    InstallComponent* GetChild(int index) const {
        return children_.at(static_cast<size_t>(index)).get();
    }

  protected:
    // Runs the set unless it already ended (done: true, failed: false); a frozen set resumes.
    // A non-empty status key shows its language text (with "%s" as the display name) and starts
    // a sub-progress of the uninstall weight ("UNINSTALLING") or the install weight. True unless
    // the set failed.
    bool runActionSet(ActionSet& set, const CStdStr& statusKey, bool announce);

  private:
    // The children as general components (every child is one).
    std::vector<GenericComponent*> genericChildren() const;

    ActionSet cleanupSet_;
    ActionSet preInstallSet_;
    ActionSet postInstallSet_;
    ActionSet finishInstallSet_;
    CStdStr name_;
    CStdStr version_;
    CStdStr sourceLocation_;
    CStdStr installDir_;
    bool shared_ = false;
    bool containerOnly_ = false;
    CStdStr templateMold_;
    bool installAllowed_ = false;
    bool log_ = true;
    bool placeHolder_ = false;
    std::vector<CStdStr> requiredComponents_;
    std::vector<CStdStr> subComponents_;
    std::vector<CStdStr> groupComponents_;
    std::vector<CStdStr> templates_;
    std::vector<std::unique_ptr<InstallComponent>> children_;
};
