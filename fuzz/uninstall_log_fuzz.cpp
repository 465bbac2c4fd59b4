// Fuzz target of the uninstall-log reader: any bytes as VntFiles.ulf (the log that every product
// installed through Engine shares, so another product or a hand edit may have written it), loaded
// as Engine loads it, then walked as the uninstaller walks it: installers, the component tree
// (whose cycles the walks must survive), the bookkeeping lists and the reference counts; then
// written to another file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/IniSection.h"
#include "core/PathObject.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr char kCopyPath[] = "C:\\Fuzz\\copy.ulf";
// Bounds the work of one input: each component walks the tree.
constexpr size_t kMaxComponents = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(UninstallLog::GetLogPath().GetFullPath(), data, size)) {
        return 0;
    }
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("Vantrel");
    log.SetCurrentGroup("Install");
    if (!log.Load(false, false)) {
        return 0;
    }

    CStdStringList installers(CStdStringList::kNoDuplicates);
    log.GetInstallers(installers);
    std::vector<CStdStr> components = {"Install"};
    CStdStringList children(CStdStringList::kNoDuplicates);
    log.GetSubComponents("Install", children, true);
    for (const CStdStr& child : children) {
        if (components.size() < kMaxComponents) {
            components.push_back(child);
        }
    }
    (void)log.HasComponents();
    CStdStr name;
    CStdStr value;
    for (const CStdStr& component : components) {
        CStdStringList list(CStdStringList::kNoDuplicates);
        log.GetSubComponents(component, list, false);
        (void)log.IsComponentLogged(component, true);
        (void)log.IsComponentLogged(component, false);
        (void)log.FindParent(component);
        (void)log.HasOtherInstallers(component);
        (void)log.IsShared(component);
        log.GetRequiredBy(component, list);
        for (int kind = kItemFile; kind <= kItemService; ++kind) {
            CStdStringList items(CStdStringList::kNoDuplicates);
            log.GetItems(kind, component, items);
            if (!items.empty()) {
                (void)log.GetItemRefCount(kind, items.front());
            }
        }
    }
    log.SaveTo(PathObject(kCopyPath));
    return 0;
}
