#include "actions/Killer.h"

#include <cstddef>
#include <ostream>
#include <vector>

#include "actions/DependentFileMap.h"
#include "actions/RegistryAction.h"
#include "actions/RegistryRestore.h"
#include "actions/Shortcut.h"
#include "core/CStdStringList.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/GuiEngineTransfer.h"
#include "core/Registry.h"
#include "uninstalllog/UninstallLog.h"

namespace {

PathObject FolderPath(const CStdStr& folder) {
    PathObject path;
    path.SetDir(folder);
    return path;
}

}  // namespace

Killer::Killer(UninstallLog* log, const CStdStr& component, GuiEngineTransfer* progress)
    : component_(component), log_(log), progress_(progress) {}

void Killer::RemoveLoggedItems() {
    removeLoggedFiles();
    removeLoggedRegistry();
    removeLoggedShortcuts();
}

int Killer::CountLoggedItems() {
    CStdStringList items(1);
    for (int kind = kItemFile; kind <= kItemStartFolder; ++kind) {
        log_->GetItems(kind, component_, items);
    }
    return static_cast<int>(items.size());
}

void Killer::splitRegEntry(const CStdStr& item, CStdStr& root, CStdStr& key, CStdStr& value) {
    root.clear();
    key.clear();
    value.clear();
    RegistryAction::SplitItem(item, root, key, value);
}

void Killer::advance() {
    if (progress_ != nullptr) {
        progress_->AdvanceProgress(1);
    }
}

std::vector<bool> Killer::releaseFromLog(int kind, const CStdStringList& items) {
    // The log's bookkeeping for all the items comes before any removal: the removals' system
    // calls push the log's index out of the processor caches, and each item's look-ups would
    // wait on memory again. The removals read nothing that this changes (a value's earlier state
    // is in the component's special section), so the outcome is that of handling the items one
    // by one.
    std::vector<bool> released;
    released.reserve(items.size());
    for (const CStdStr& item : items) {
        if (item.empty()) {
            released.push_back(false);
            continue;
        }
        log_->RemoveItem(kind, component_, item);
        released.push_back(log_->GetItemRefCount(kind, item) == 0);
    }
    return released;
}

void Killer::removeLoggedFiles() {
    CStdStringList items(1);
    log_->GetItems(kItemFile, component_, items);
    const std::vector<bool> releasedFiles = releaseFromLog(kItemFile, items);
    std::size_t next = 0;
    for (const CStdStr& item : items) {
        const bool released = releasedFiles[next++];
        if (item.empty()) {
            continue;
        }
        if (released && DependentFileMap::CanRemove(item, "")) {
            FileOp::Remove(PathObject(item), 0);
        } else {
            GetDebugLog() << "Killer::removeLoggedFiles: not yet removing shared file " << item
                          << std::endl;
        }
        advance();
    }
    CStdStringList folders(1);
    log_->GetItems(kItemDirectory, component_, folders);
    const std::vector<bool> releasedFolders = releaseFromLog(kItemDirectory, folders);
    next = 0;
    for (const CStdStr& item : folders) {
        const bool released = releasedFolders[next++];
        if (item.empty()) {
            continue;
        }
        if (released) {
            // Only what is empty once the logged files are gone: a user's files stay.
            RemoveEmptyDir(FolderPath(item), true);
        } else {
            GetDebugLog() << "Killer::removeLoggedFiles: not yet removing shared dir " << item
                          << std::endl;
        }
        advance();
    }
    const CStdStr base = log_->GetSpecialValue(component_, "BaseDir");
    if (base.empty() || !RemoveEmptyDir(FolderPath(base), true)) {
        return;
    }
    for (PathObject folder = PathObject::FolderOf(FolderPath(base).GetDir());
         folder.GetDir().Find('\\') >= 0; folder = PathObject::FolderOf(folder.GetDir())) {
        if (!RemoveEmptyDir(folder, false)) {
            break;
        }
    }
}

void Killer::removeLoggedRegistry() {
    Registry registry;
    CStdStringList values(1);
    log_->GetItems(kItemRegValue, component_, values);
    const std::vector<bool> releasedValues = releaseFromLog(kItemRegValue, values);
    std::size_t next = 0;
    for (const CStdStr& item : values) {
        if (!releasedValues[next++]) {
            GetDebugLog() << "Killer::removeLoggedFiles: not yet removing shared registry " << item
                          << std::endl;
        } else if (!RegistryRestore::Restore(component_, item)) {
            CStdStr root;
            CStdStr key;
            CStdStr value;
            splitRegEntry(item, root, key, value);
            if (!value.empty()) {
                registry.DeleteValueThenEmptyKey(root, key, value, true);
            } else {
                registry.DeleteEmptyKey(root, key, true);
            }
        }
        advance();
    }
    CStdStringList keys(1);
    log_->GetItems(kItemRegKey, component_, keys);
    const std::vector<bool> releasedKeys = releaseFromLog(kItemRegKey, keys);
    next = 0;
    for (const CStdStr& item : keys) {
        if (!releasedKeys[next++]) {
            GetDebugLog() << "Killer::removeLoggedFiles: not yet removing shared reg key " << item
                          << std::endl;
        } else {
            CStdStr root;
            CStdStr key;
            CStdStr value;
            splitRegEntry(item, root, key, value);
            if (!key.empty()) {
                registry.DeleteKey(root, key);
                registry.DeleteEmptyKey(root, key, true);
            }
        }
        advance();
    }
}

void Killer::removeLoggedShortcuts() {
    CStdStringList links(1);
    log_->GetItems(kItemShortcut, component_, links);
    const std::vector<bool> releasedLinks = releaseFromLog(kItemShortcut, links);
    std::size_t next = 0;
    for (const CStdStr& item : links) {
        if (!releasedLinks[next++]) {
            GetDebugLog() << "Killer::removeLoggedShortcuts: not yet removing shared shortcut "
                          << item << std::endl;
        } else {
            PathObject link(item);
            RemoveLink(link);
            link.SetName("");
            RemoveEmptyFolders(link);
        }
        advance();
    }
    CStdStringList folders(1);
    log_->GetItems(kItemStartFolder, component_, folders);
    const std::vector<bool> releasedFolders = releaseFromLog(kItemStartFolder, folders);
    next = 0;
    for (const CStdStr& item : folders) {
        if (!releasedFolders[next++]) {
            GetDebugLog() << "Killer::removeLoggedShortcuts: not yet removing shared folder "
                          << item << std::endl;
        } else if (!IsProtectedShellFolder(item) && RemoveEmptyDir(FolderPath(item), true)) {
            RemoveEmptyFolders(PathObject(item));
        }
        advance();
    }
}
