/*
 * Removes what the uninstall log lists for one component: files and directories, then registry
 * values and keys, then shortcuts and start folders. Every kind goes through removeItems, which
 * takes the component's entries out of the log and calls the kind's own removal only for items
 * that no component holds any more. A removal answers 0, an error code or kKept. The first error
 * code is remembered and returned at the end, but it does not stop the remaining items.
 */
#include "actions/Killer.h"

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
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "uninstalllog/UninstallLog.h"

namespace {

// Sets the whole text as the folder, so that its last part is not taken for a file name.
PathObject FolderPath(const CStdStr& folder) {
    PathObject path;
    path.SetDir(folder);
    return path;
}

}  // namespace

Killer::Killer(UninstallLog* log, const CStdStr& component, GuiEngineTransfer* progress)
    : component_(component), log_(log), progress_(progress) {}

uint32_t Killer::RemoveLoggedItems() {
    removeLoggedFiles();
    removeLoggedRegistry();
    removeLoggedShortcuts();
    return failure_;
}

// Has to be called before RemoveLoggedItems, which takes the component's items out of the log. The
// loop relies on the item kinds being consecutive numbers from kItemFile to kItemStartFolder.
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

// Judges a failed removal by what is on the disk: a path that is gone counts as success, whatever
// the code says. If it is still there with a code of 0, access denied is returned, so that a
// leftover is not reported as removed. Callers read the last error before this call, because the
// attribute query may change it.
uint32_t Killer::fileLeft(const CStdStr& path, uint32_t code) {
    if (platform::GetFileAttributes(path) == platform::kInvalidFileAttributes) {
        return 0;
    }
    return code != 0 ? code : platform::kErrorAccessDenied;
}

template <typename Remove>
void Killer::removeItems(int kind, const char* sharedLine, Remove remove) {
    CStdStringList items(1);
    log_->GetItems(kind, component_, items);
    // The log's bookkeeping for all the items comes before any removal: the removals' system
    // calls push the log's index out of the processor caches, and each item's look-ups would
    // wait on memory again. The removals read nothing that this changes (a value's earlier state
    // is in the component's special section), so the outcome is that of handling the items one
    // by one.
    std::vector<bool> released;
    released.reserve(items.size());
    for (const CStdStr& item : items) {
        bool unheld = false;
        if (!item.empty()) {
            // The component's own entry must go before the count is read. An item held by two
            // components then counts 1 and is kept; one held by this component alone counts 0 and
            // is released.
            log_->RemoveItem(kind, component_, item);
            unheld = log_->GetItemRefCount(kind, item) == 0;
        }
        // Blank items get a slot too, since the second loop walks both lists in step.
        released.push_back(unheld);
    }
    auto next = released.begin();
    for (const CStdStr& item : items) {
        // Advances before the blank check below; skipping that step for a blank item would pair
        // every later item with the wrong flag.
        const bool unheld = *next++;
        if (item.empty()) {
            continue;
        }
        // kKept therefore has two sources: another component still holds the item, or the removal
        // itself declined.
        const uint32_t outcome = unheld ? remove(item) : kKept;
        if (outcome == kKept) {
            GetDebugLog() << sharedLine << item << std::endl;
        } else if (outcome != 0) {
            GetDebugLog() << "Killer::RemoveLoggedItems: could not remove " << item
                          << " (error code: " << outcome << ")" << std::endl;
            if (failure_ == 0) {
                failure_ = outcome;
            }
        }
        // Reached for removed, kept and failed items alike, so progress does not depend on the
        // outcome.
        advance();
    }
}

void Killer::removeLoggedFiles() {
    removeItems(kItemFile, "Killer::removeLoggedFiles: not yet removing shared file ",
                [](const CStdStr& item) -> uint32_t {
                    if (!DependentFileMap::CanRemove(item, "")) {
                        return kKept;  // a driver still uses it
                    }
                    if (FileOp::Remove(PathObject(item), 0)) {
                        return 0;
                    }
                    return fileLeft(item, platform::GetLastError());
                });
    removeItems(kItemDirectory, "Killer::removeLoggedFiles: not yet removing shared dir ",
                [](const CStdStr& item) -> uint32_t {
                    // Only what is empty once the logged files are gone: a user's files stay.
                    RemoveEmptyDir(FolderPath(item), true);
                    return 0;
                });
    const CStdStr base = log_->GetSpecialValue(component_, "BaseDir");
    if (base.empty() || !RemoveEmptyDir(FolderPath(base), true)) {
        return;
    }
    // Climbs from the base folder towards the drive and stops at the first folder that cannot be
    // removed, or at a path without a backslash such as C:.
    for (PathObject folder = PathObject::FolderOf(FolderPath(base).GetDir());
         folder.GetDir().Find('\\') >= 0; folder = PathObject::FolderOf(folder.GetDir())) {
        if (!RemoveEmptyDir(folder, false)) {
            break;
        }
    }
}

void Killer::removeLoggedRegistry() {
    Registry registry;
    removeItems(
        kItemRegValue, "Killer::removeLoggedFiles: not yet removing shared registry ",
        [&](const CStdStr& item) -> uint32_t {
            // When the earlier state of the value is put back, the handling ends here; going on
            // would delete the value just restored.
            if (RegistryRestore::Restore(component_, item)) {
                return 0;
            }
            CStdStr root;
            CStdStr key;
            CStdStr value;
            splitRegEntry(item, root, key, value);
            // Without a value name the item stands for the key alone, which goes only if it is
            // empty.
            if (value.empty()) {
                registry.DeleteEmptyKey(root, key, true);
                return 0;
            }
            if (registry.DeleteValueThenEmptyKey(root, key, value, true)) {
                return 0;
            }
            // The deletion failed, so the registry decides: a value still present is an error, and
            // one already missing under an existing key is not.
            if (registry.KeyExists(root, key)) {
                return registry.ValueExists(root, key, value) ? platform::kErrorAccessDenied : 0;
            }
            // The key went already: so do the keys above it that it alone kept.
            for (int slash = key.ReverseFind('\\'); slash > 0; slash = key.ReverseFind('\\')) {
                key = key.Left(slash);
                if (registry.KeyExists(root, key)) {
                    registry.DeleteEmptyKey(root, key, true);
                    break;
                }
            }
            return 0;
        });
    removeItems(kItemRegKey, "Killer::removeLoggedFiles: not yet removing shared reg key ",
                [&](const CStdStr& item) -> uint32_t {
                    CStdStr root;
                    CStdStr key;
                    CStdStr value;
                    splitRegEntry(item, root, key, value);
                    if (key.empty()) {
                        return 0;
                    }
                    registry.DeleteKey(root, key);
                    registry.DeleteEmptyKey(root, key, true);
                    // Success is read from whether the key still exists, not from the results of
                    // the two calls above.
                    return registry.KeyExists(root, key) ? platform::kErrorAccessDenied : 0;
                });
}

void Killer::removeLoggedShortcuts() {
    removeItems(kItemShortcut, "Killer::removeLoggedShortcuts: not yet removing shared shortcut ",
                [](const CStdStr& item) -> uint32_t {
                    PathObject link(item);
                    const bool removed = RemoveLink(link);
                    // The last error is read before the folder clean-up below, whose own calls
                    // could replace it.
                    const uint32_t code = removed ? 0 : fileLeft(item, platform::GetLastError());
                    link.SetName("");
                    RemoveEmptyFolders(link);
                    return code;
                });
    removeItems(kItemStartFolder, "Killer::removeLoggedShortcuts: not yet removing shared folder ",
                [](const CStdStr& item) -> uint32_t {
                    // The parents are tried only once the folder itself is gone. PathObject(item)
                    // takes the last part as a name, so the clean-up starts at the folder above.
                    if (!IsProtectedShellFolder(item) && RemoveEmptyDir(FolderPath(item), true)) {
                        RemoveEmptyFolders(PathObject(item));
                    }
                    return 0;
                });
}
