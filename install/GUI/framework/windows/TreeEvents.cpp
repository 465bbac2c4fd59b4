/*
 * Turns a tree's selection and check-box events into runs of script sections, with the tree's text
 * in the window registry as the memory of the last selected key. Both handlers look the window up
 * by id and pass it through IsScriptTree, where a null window fails the cast and ends the matter.
 */
#include "framework/windows/TreeEvents.h"

#include "framework/base/WindowScripts.h"
#include "framework/controls/Tree.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "platform/AsciiText.h"

namespace TreeEvents {

bool IsScriptTree(const wxWindow* window) {
    if (WindowScripts::Get().GetScriptVersion() <= 0) {
        return dynamic_cast<const Tree*>(window) != nullptr;
    }
    return dynamic_cast<const TreeControl*>(window) != nullptr;
}

void OnSelectionChanged(int id, const SectionRunner& runSection) {
    wxWindow* window = WindowRegistry::GetWindow(id);
    if (!IsScriptTree(window)) {
        return;
    }
    const auto* tree = static_cast<const CheckTree*>(window);
    const TreeData* data = tree->GetTreeData(tree->GetSelection());
    if (data == nullptr) {
        return;
    }
    // A copy, because the key is used again after "TreeChanging" has run, when the node may be
    // gone.
    const CStdStr key = data->GetKey();
    const CStdStr stored = WindowRegistry::GetText(id);
    if (platform::EqualIgnoringCase(stored, key)) {
        return;
    }
    if (stored.empty()) {
        WindowRegistry::SetText(id, key);
    }
    if (!runSection("TreeChanging")) {
        return;
    }
    WindowRegistry::SetText(id, key);
    runSection("TreeChange");
}

void OnChecked(int id, const SectionRunner& runSection) {
    if (IsScriptTree(WindowRegistry::GetWindow(id))) {
        runSection("TreeChecked");
    }
}

}  // namespace TreeEvents
