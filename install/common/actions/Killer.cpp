#include "actions/Killer.h"

#include <ostream>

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

void Killer::removeLoggedFiles() {
    CStdStringList items(1);
    log_->GetItems(kItemFile, component_, items);
    for (const CStdStr& item : items) {
        if (item.empty()) {
            continue;
        }
        log_->RemoveItem(kItemFile, component_, item);
        if (log_->GetItemRefCount(kItemFile, item) == 0 && DependentFileMap::CanRemove(item, "")) {
            FileOp::Remove(PathObject(item), 0);
        } else {
            GetDebugLog() << "Killer::removeLoggedFiles: not yet removing shared file " << item
                          << std::endl;
        }
        advance();
    }
    CStdStringList folders(1);
    log_->GetItems(kItemDirectory, component_, folders);
    for (const CStdStr& item : folders) {
        if (item.empty()) {
            continue;
        }
        log_->RemoveItem(kItemDirectory, component_, item);
        if (log_->GetItemRefCount(kItemDirectory, item) == 0) {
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
    for (const CStdStr& item : values) {
        log_->RemoveItem(kItemRegValue, component_, item);
        if (log_->GetItemRefCount(kItemRegValue, item) != 0) {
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
    for (const CStdStr& item : keys) {
        log_->RemoveItem(kItemRegKey, component_, item);
        if (log_->GetItemRefCount(kItemRegKey, item) != 0) {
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
    for (const CStdStr& item : links) {
        log_->RemoveItem(kItemShortcut, component_, item);
        if (log_->GetItemRefCount(kItemShortcut, item) != 0) {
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
    for (const CStdStr& item : folders) {
        log_->RemoveItem(kItemStartFolder, component_, item);
        if (log_->GetItemRefCount(kItemStartFolder, item) != 0) {
            GetDebugLog() << "Killer::removeLoggedShortcuts: not yet removing shared folder "
                          << item << std::endl;
        } else if (!IsProtectedShellFolder(item) && RemoveEmptyDir(FolderPath(item), true)) {
            RemoveEmptyFolders(PathObject(item));
        }
        advance();
    }
}
