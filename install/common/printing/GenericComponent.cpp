/*
 * Takes one component and its children through the install and uninstall phases. The phases hand
 * their action set to runActionSet, where the set's stored status decides whether it starts,
 * resumes or only answers its earlier outcome. Most work on the component first and then go down
 * to the children; Uninstall goes the other way, so that children are gone before their parent.
 * The phases share the uninstall log: PreInstall enters the component, Install may take the entry
 * out again, and Uninstall removes the logged items and then the entry.
 */
#include "printing/GenericComponent.h"

#include <ostream>

#include "actions/Killer.h"
#include "core/CStdStringList.h"
#include "core/DebugLog.h"
#include "core/GuiEngineTransfer.h"
#include "core/NlsFile.h"
#include "platform/AsciiText.h"
#include "uninstalllog/UninstallLog.h"

GenericComponent::GenericComponent(const CStdStr& name, const CStdStr& version,
                                   const CStdStr& sourceLocation, const CStdStr& installDir,
                                   bool shared, const std::vector<CStdStr>& requiredComponents,
                                   const std::vector<CStdStr>& subComponents,
                                   const std::vector<CStdStr>& groupComponents,
                                   const std::vector<CStdStr>& templates)
    : name_(name),
      version_(version),
      sourceLocation_(sourceLocation),
      installDir_(installDir),
      shared_(shared),
      requiredComponents_(requiredComponents),
      subComponents_(subComponents),
      groupComponents_(groupComponents),
      templates_(templates) {}

// The body runs before any member is destroyed, so these four sets are emptied while the name and
// the children still exist. The install and uninstall sets belong to the base class.
GenericComponent::~GenericComponent() {
    cleanupSet_.Clear();
    preInstallSet_.Clear();
    postInstallSet_.Clear();
    finishInstallSet_.Clear();
}

// Children are held as InstallComponent, while phases such as PreInstall are declared by this
// class, hence the cast. A child of another type would be left out, and those phases would pass it
// over. The pointers stay owned by children_.
std::vector<GenericComponent*> GenericComponent::genericChildren() const {
    std::vector<GenericComponent*> children;
    for (const auto& child : children_) {
        if (auto* generic = dynamic_cast<GenericComponent*>(child.get())) {
            children.push_back(generic);
        }
    }
    return children;
}

// Reaches only the children present at the time of the call. Add does not pass the transfer on, so
// a child added later needs its own call.
void GenericComponent::SetTransfer(GuiEngineTransfer* transfer) {
    InstallComponent::SetTransfer(transfer);
    for (const auto& child : children_) {
        child->SetTransfer(transfer);
    }
}

unsigned int GenericComponent::GetInstallWeight() {
    unsigned int weight = installSet_.GetWeight() + preInstallSet_.GetWeight() +
                          postInstallSet_.GetWeight() + cleanupSet_.GetWeight() +
                          finishInstallSet_.GetWeight();
    for (const auto& child : children_) {
        weight += child->GetInstallWeight();
    }
    return weight;
}

unsigned int GenericComponent::GetUninstallWeight() {
    unsigned int weight = 0;
    // Mirrors Uninstall, which returns before a container's own set and items. The Killer here
    // only counts, so it gets no transfer to report to.
    if (!containerOnly_) {
        weight = uninstallSet_.GetWeight() + preInstallSet_.GetWeight() +
                 postInstallSet_.GetWeight() +
                 Killer(&GetUninstallLog(), name_, nullptr).CountLoggedItems();
    }
    for (const auto& child : children_) {
        weight += child->GetUninstallWeight();
    }
    return weight;
}

void GenericComponent::Add(std::unique_ptr<InstallComponent> child) {
    if (child != nullptr) {
        children_.push_back(std::move(child));
    }
}

// The component's own name is not compared, so a search for the component itself gives null. The
// result stays owned by the tree.
InstallComponent* GenericComponent::FindComponent(const CStdStr& name, bool recursive) {
    for (const auto& child : children_) {
        if (platform::EqualIgnoringCase(child->GetName(), name)) {
            return child.get();
        }
        if (recursive) {
            if (InstallComponent* found = child->FindComponent(name, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

void GenericComponent::LogComponent() {
    GetDebugLog() << "\n-Component: " << name_ << std::endl;
}

void GenericComponent::GetRequiredComponents(SortedList<CStdStr>& list) {
    for (const CStdStr& required : requiredComponents_) {
        list.Add(required);
    }
    for (GenericComponent* child : genericChildren()) {
        child->GetRequiredComponents(list);
    }
}

CStdStr GenericComponent::GetDisplayName() {
    if (!templateMold_.empty()) {
        return name_;
    }
    return NlsFile::Resolve("%Components." + name_ + "%");
}

bool GenericComponent::runActionSet(ActionSet& set, const CStdStr& statusKey, bool announce) {
    // Done and failed are both final: the stored outcome comes back with no log line, status text
    // or progress.
    if (set.GetStatus() == ActionSet::kStatusDone) {
        return true;
    }
    if (set.GetStatus() == ActionSet::kStatusFailed) {
        return false;
    }
    // Read before Thaw, which changes the status as it runs the set.
    const bool resume = set.GetStatus() == ActionSet::kStatusFrozen;
    if (announce) {
        GetDebugLog() << (resume ? "\n[--Un-freezing " : "\n[--Installing ") << name_ << " : "
                      << GetTimeString("%X") << " --]" << std::endl;
    }
    // Phases that pass an empty key leave the status text and the progress alone.
    if (!statusKey.empty() && transfer_ != nullptr) {
        transfer_->SetStatusText(NlsFile::FillName(NlsFile::GetString(statusKey), GetDisplayName()),
                                 0);
        const bool uninstalling = platform::EqualIgnoringCase(statusKey, "UNINSTALLING");
        transfer_->StartSubProgress(
            static_cast<int>(uninstalling ? GetUninstallWeight() : GetInstallWeight()));
    }
    // A set that freezes again still counts as true, so the caller carries on and a later call
    // resumes it.
    return set.Thaw(name_, resume) != ActionSet::kStatusFailed;
}

bool GenericComponent::Cleanup() {
    runActionSet(cleanupSet_, CStdStr(), false);
    for (GenericComponent* child : genericChildren()) {
        child->Cleanup();
    }
    return true;
}

void GenericComponent::PreInstall() {
    UninstallLog& log = GetUninstallLog();
    // The entry is made even when the install is not allowed, and before the pre-install set runs,
    // so that items its actions log have a component to belong to.
    log.AddComponent(name_, log.GetCurrentGroup(), shared_);
    if (installAllowed_) {
        log.SetSpecialValue(name_, "BaseDir", installDir_);
        if (!version_.empty()) {
            log.SetSpecialValue(name_, "Version", version_);
        }
        if (!templateMold_.empty()) {
            log.SetSpecialValue(name_, "TemplateMold", templateMold_);
        }
        // The value goes on the entry of the required component: if Parent requires Base, Base
        // gets "Parent" in its RequiredBy.
        for (const CStdStr& required : requiredComponents_) {
            log.AddRequiredBy(required, name_);
        }
    }
    runActionSet(preInstallSet_, CStdStr(), false);
    for (GenericComponent* child : genericChildren()) {
        // Set anew before each child, because a child with children of its own leaves its own name
        // as the current group. Without this the next sibling would be logged under that child.
        log.SetCurrentGroup(name_);
        child->PreInstall();
    }
}

bool GenericComponent::Install() {
    if (installAllowed_) {
        // The outcome is dropped on purpose of the phase: children are installed whether or not
        // this set failed.
        runActionSet(installSet_, "INSTALLING", true);
    } else {
        GetDebugLog() << name_ << "Install: An newer version of the component already exists on "
                      << "the disk." << std::endl;
    }
    for (const auto& child : children_) {
        child->Install();
    }
    UninstallLog& log = GetUninstallLog();
    // PreInstall has already entered the component, so a component that is not to be logged is
    // taken out here, after its set and its children have run.
    if (!log_) {
        GetDebugLog() << "GenericComponent::Install: not logging component " << name_ << std::endl;
        log.RemoveComponent(name_, false);
    }
    if (placeHolder_ && children_.empty()) {
        GetDebugLog() << "GenericComponent::Install: Not logging component " << name_
                      << ". It has no subcomponents." << std::endl;
        // The log may list subcomponents that this object does not hold, so the entry goes only
        // when that list is empty too.
        CStdStringList subComponents(CStdStringList::kNoDuplicates);
        log.GetSubComponents(name_, subComponents, false);
        if (subComponents.empty()) {
            log.RemoveComponent(name_, false);
        }
    }
    return true;
}

bool GenericComponent::Uninstall() {
    bool result = true;
    // Each child is tried even after one has failed. A failure then ends the method before the
    // component's own set, items and entry are touched.
    for (const auto& child : children_) {
        if (!child->Uninstall()) {
            result = false;
        }
    }
    if (!result || containerOnly_) {
        return result;
    }
    GetDebugLog() << "\n[--Uninstalling: " << name_ << "--]" << std::endl;
    UninstallLog& log = GetUninstallLog();
    if (log.IsShared(name_)) {
        // While another installer still holds the component, its uninstall set and files are left
        // alone; passing true drops only this installer from the entry.
        if (log.HasOtherInstallers(name_)) {
            GetDebugLog() << "GenericComponent::Uninstall: Not removing shared component " << name_
                          << std::endl;
            log.RemoveComponent(name_, true);
            return result;
        }
        GetDebugLog() << "GenericComponent::Uninstall: Removing shared component " << name_
                      << std::endl;
    }
    // The set runs while the logged items are still in place. If it fails, the items and the entry
    // are kept.
    if (!runActionSet(uninstallSet_, "UNINSTALLING", false)) {
        GetDebugLog() << name_ << ": Failed to uninstall component!" << std::endl;
        return false;
    }
    if (Killer(&log, name_, transfer_).RemoveLoggedItems() != 0) {
        GetDebugLog() << name_ << ": Failed to uninstall component!" << std::endl;
        result = false;
    }
    log.RemoveComponent(name_, false);
    return result;
}

void GenericComponent::PostInstall() {
    runActionSet(postInstallSet_, CStdStr(), false);
    for (GenericComponent* child : genericChildren()) {
        child->PostInstall();
    }
    // Comes after the children's phase, so the saved log already holds what this set and the
    // children recorded.
    if (shared_) {
        UninstallLog& log = GetUninstallLog();
        log.Save();
        log.ShareComponent(name_);
    }
}

void GenericComponent::FinishInstall() {
    runActionSet(finishInstallSet_, CStdStr(), false);
    for (GenericComponent* child : genericChildren()) {
        child->FinishInstall();
    }
}

void GenericComponent::PreUninstall() {
    if (!containerOnly_) {
        // The uninstall road reuses the pre-install set here and the post-install set in
        // PostUninstall. A set that already ended in this object is not run again.
        runActionSet(preInstallSet_, CStdStr(), false);
    }
    for (GenericComponent* child : genericChildren()) {
        child->PreUninstall();
    }
}

void GenericComponent::PostUninstall() {
    if (!containerOnly_) {
        runActionSet(postInstallSet_, CStdStr(), false);
    }
    for (GenericComponent* child : genericChildren()) {
        child->PostUninstall();
    }
}

// The caller passes the same two shared sets to one component after another, and the first to
// bring an action keeps it; a parent therefore wins over its children. It has to run before the
// pre and post phases, or the duplicates would already have been performed.
void GenericComponent::MergeSharedActions(ActionSet& sharedPre, ActionSet& sharedPost) {
    preInstallSet_.RemoveDuplicates(sharedPre, name_);
    postInstallSet_.RemoveDuplicates(sharedPost, name_);
    for (GenericComponent* child : genericChildren()) {
        child->MergeSharedActions(sharedPre, sharedPost);
    }
}

bool GenericComponent::HasFailedActions() const {
    // The clean-up set is left out: it removes what an earlier install may have left, and what is
    // not there to remove is no failure.
    for (const ActionSet* set :
         {&installSet_, &uninstallSet_, &preInstallSet_, &postInstallSet_, &finishInstallSet_}) {
        // An action can fail without failing its set, so the count is checked as well as the
        // status.
        if (set->GetFailedCount() > 0 || set->GetStatus() == ActionSet::kStatusFailed) {
            return true;
        }
    }
    for (GenericComponent* child : genericChildren()) {
        if (child->HasFailedActions()) {
            return true;
        }
    }
    return false;
}
