// The tree save of the script control (ScriptControl::SaveTree, ScriptControl::SaveTreeNode):
// the one part of the script control that knows the trees, kept apart from ScriptControl.cpp.
#include <algorithm>
#include <memory>

#include "core/DebugLog.h"
#include "core/IniFile.h"
#include "core/IniSyntax.h"
#include "framework/controls/CheckTree.h"
#include "framework/scripts/ScriptControl.h"

namespace {

// The section of the name; a new one, added to the model, when it has none.
IniSection& SectionOf(IniFile& script, const CStdStr& name) {
    if (IniSection* section = script.GetSection(name); section != nullptr) {
        return *section;
    }
    auto made = std::make_unique<IniSection>(name);
    IniSection& section = *made;
    script.AddSection(std::move(made));
    return section;
}

bool IsListed(const std::vector<CStdStr>& names, const CStdStr& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The section a node's line goes into: its virtual parent's when it has one.
IniSection& LineSection(IniFile& script, const TreeData& data, IniSection& own) {
    const CStdStr virtualParent = data.GetScriptKey();
    return virtualParent.empty() ? own : SectionOf(script, virtualParent);
}

// Sets the node's line, unless its key or value would not read back as that entry (a key
// holding "=" or a line break, or beginning with "[" or ";"; a value holding a line break).
void WriteLine(IniSection& section, const CStdStr& key, const CStdStr& value) {
    if (!inisyntax::IsWritableEntry(key, value)) {
        GetDebugLog() << "ScriptControl::SaveTree: entry not written: " << section.GetName() << "."
                      << key << std::endl;
        return;
    }
    section.SetValue(key, value);
}

const char* StateValue(int state, bool withPartial) {
    if (withPartial) {
        return state == CheckTree::kChecked ? "2" : state == CheckTree::kPartlyChecked ? "1" : "0";
    }
    return state == CheckTree::kChecked || state == CheckTree::kPartlyChecked ? "1" : "0";
}

}  // namespace

void ScriptControl::SaveTree(IniFile& script, CheckTree& tree, const wxTreeItemId& start,
                             const CStdStr& section, const std::vector<CStdStr>& sectionNames,
                             bool withPartial) {
    const TreeData* startData = tree.GetTreeData(start);
    if (startData != nullptr && (start == tree.GetRootItem() || tree.IsItemFullChecked(start))) {
        for (const std::unique_ptr<TreeData>& hidden : startData->GetHiddenChildren()) {
            SaveTreeNode(script, tree, *hidden, *startData, sectionNames, withPartial);
        }
    }
    if (!start.IsOk() || tree.GetChildrenCount(start, false) == 0) {
        return;
    }
    IniSection& own = SectionOf(script, section);
    const bool listed = IsListed(sectionNames, section);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(start, cookie); child.IsOk();
         child = tree.GetNextChild(start, cookie)) {
        const TreeData* data = tree.GetTreeData(child);
        if (data == nullptr) {
            continue;
        }
        const int state = tree.GetItemState(child);
        if (state != CheckTree::kNoCheckBox) {
            const CStdStr value = listed ? data->GetTextValue() : StateValue(state, withPartial);
            WriteLine(LineSection(script, *data, own), data->GetSaveKey(), value);
        }
        SaveTree(script, tree, child, data->GetSaveKey(), sectionNames, withPartial);
    }
}

void ScriptControl::SaveTreeNode(IniFile& script, CheckTree& tree, const TreeData& hidden,
                                 const TreeData& parent, const std::vector<CStdStr>& sectionNames,
                                 bool withPartial) {
    IniSection& own = SectionOf(script, parent.GetSaveKey());
    CStdStr value = "0";
    if (hidden.HasAttributes(TreeData::kManualFullCheck)) {
        value = withPartial ? "2" : "1";
    }
    if (IsListed(sectionNames, parent.GetName())) {
        value = hidden.GetTextValue();
    }
    WriteLine(LineSection(script, hidden, own), hidden.GetSaveKey(), value);
    for (const std::unique_ptr<TreeData>& child : hidden.GetHiddenChildren()) {
        SaveTreeNode(script, tree, *child, hidden, sectionNames, withPartial);
    }
}
