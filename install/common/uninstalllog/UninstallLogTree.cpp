// The component tree of UninstallLog: registration, moves, removal, walks and reference counts.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <ostream>
#include <string_view>
#include <unordered_set>

#include "core/DebugLog.h"
#include "uninstalllog/LogIndex.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr char kRoot[] = "Install";

// The built-in moves of components that older versions registered elsewhere: component, old
// parent, new parent, and "1" to remove an old parent left without children.
struct ParentMove {
    const char* component;
    const char* oldParent;
    const char* newParent;
    const char* removeOrphan;
};

// The row with an empty component name ends the table: the loops in parentMoveSections and
// FixParents stop there, so it has to stay last.
constexpr ParentMove kParentMoves[] = {
    {"FontTool", "Tools", "Install", "1"},
    {"", "", "", ""},
};

// Every suffix of a component's own sections: child list, items, special values, services.
constexpr const char* kOwnSuffixes[] = {"", "_Files", "_Reg", "_Start", "_Special", "_Service"};

}  // namespace

// Returns copies of the names, so a caller may remove entries from the section or walk it again
// while it goes through the result. A null section gives an empty list, which lets callers pass
// the result of GetSection unchecked.
std::vector<CStdStr> UninstallLog::sortedEntries(IniSection* section) {
    std::vector<CStdStr> entries;
    if (section == nullptr) {
        return entries;
    }
    CStdStr name;
    CStdStr value;
    for (bool more = section->First(); more && section->GetCurrentValue(name, value);
         section->Next()) {
        entries.push_back(name);
    }
    // The order and duplicate rule of a CStdStringList that refuses duplicates: ascending
    // ignoring case, the first of equal names kept.
    std::stable_sort(entries.begin(), entries.end(), [](const CStdStr& a, const CStdStr& b) {
        return CompareIgnoreCase(a.c_str(), b.c_str()) < 0;
    });
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const CStdStr& a, const CStdStr& b) { return EqualIgnoreCase(a, b); }),
        entries.end());
    return entries;
}

// Reads the unqualified special section directly, because InstalledBy belongs to shared
// components. A missing section or key means that no installer is listed.
bool UninstallLog::isInstalledBy(const CStdStr& component, const CStdStr& installer) const {
    const IniSection* special = GetSection(component + "_Special");
    CStdStr installers;
    if (special == nullptr || !special->GetValue("InstalledBy", installers)) {
        return false;
    }
    for (const CStdStr& name : splitList(installers)) {
        if (EqualIgnoreCase(name, installer)) {
            return true;
        }
    }
    return false;
}

// Picks the child list that the installer sees and turns its entries into component names. With
// all, the entries of every installer within that one section are taken, so "Foo,A" and "Foo,B" in
// the root give "Foo" twice.
std::vector<CStdStr> UninstallLog::childrenFor(const CStdStr& component, const CStdStr& installer,
                                               bool all) {
    std::vector<CStdStr> children;
    CStdStr name;
    CStdStr owner;
    for (const CStdStr& entry : sortedEntries(GetSection(sectionFor(0, component, installer)))) {
        // The whole entry is tested, not its name part. "Foo,Acme" would need a section
        // "Foo,Acme_Special" to pass as shared, while the special section of an unshared Foo is
        // "Foo_Special,Acme"; so qualified entries normally go on to splitEntry.
        if (IsShared(entry)) {
            if (all || isInstalledBy(entry, installer)) {
                children.push_back(entry);
            }
            continue;
        }
        splitEntry(entry, name, owner);
        // An unqualified entry that is not shared has an empty owner, so without all it is a child
        // for the empty installer name alone.
        if (all || EqualIgnoreCase(owner, installer)) {
            children.push_back(name);
        }
    }
    return children;
}

// For installer "Acme", registering Foo under "Install" sets "Foo,Acme" = 1 in [Install]. Shared,
// it sets "Foo" = 1 there, and [Foo_Special] gets Shared = 1 and Acme in InstalledBy. Registering
// again sets the same entries, so it does no harm to repeat.
bool UninstallLog::AddComponent(const CStdStr& component, const CStdStr& parent, bool shared) {
    const CStdStr name = orGroup(component);
    if (EqualIgnoreCase(name, parent)) {
        GetDebugLog() << "UninstallLog::AddComponent: " << name
                      << ": cannot be the same as its parent" << std::endl;
        return false;
    }
    if (parent.empty()) {
        return true;
    }
    CStdStr parentName(parent);
    // The child list of a shared parent, the root included, is one section for all installers; any
    // other parent has one for each installer.
    if (!IsShared(parent)) {
        qualifyName(parentName);
    }
    IniSection* parentSection = GetOrCreateSection(parentName);
    if (parentSection == nullptr) {
        GetDebugLog() << "UninstallLog::AddComponent: could not load or create parent section "
                      << parent << std::endl;
        return false;
    }
    CStdStr entry(name);
    if (shared) {
        // Shared has to be set before AddToSpecialList runs. That call finds the special section
        // through IsShared, and for a component not yet marked it would write InstalledBy to
        // "<component>_Special,<installer>". For the same reason the section is named here
        // directly.
        setRecorded(*GetOrCreateSection(name + "_Special"), "Shared", "1");
        AddToSpecialList(name, "InstalledBy", installer_);
    } else {
        qualifyName(entry);
    }
    setRecorded(*parentSection, entry, "1");
    return true;
}

// The entry leaves the old parent first, then the old parent is perhaps removed, and last
// AddComponent lists the component under the new parent. The component's own sections are not
// touched.
bool UninstallLog::ChangeComponent(const CStdStr& component, const CStdStr& oldParent,
                                   const CStdStr& newParent, bool removeOrphan) {
    const CStdStr name = orGroup(component);
    IniSection* oldSection = GetSection(getSection(kItemComponent, oldParent));
    // Read once before anything changes, as it decides both the spelling of the entry to remove
    // and the way the component is registered again.
    const bool shared = IsShared(name);
    if (oldSection == nullptr) {
        return false;
    }
    CStdStr entry(name);
    if (!shared) {
        qualifyName(entry);
    }
    CStdStr value;
    if (!oldSection->GetValue(entry, value)) {
        return false;
    }
    oldSection->RemoveValue(entry);
    // Asks for all children, so a shared old parent under which another product still lists a
    // component is kept.
    CStdStringList rest(CStdStringList::kNoDuplicates);
    GetSubComponents(oldParent, rest, true);
    if (rest.empty() && removeOrphan) {
        GetDebugLog() << "UninstallLog::ChangeComponent: need to remove " << oldParent << std::endl;
        // This can delete the old parent's child list, so oldSection must not be used after it.
        RemoveComponent(oldParent, false);
    }
    return AddComponent(name, newParent, shared);
}

// The walk removes the entry wherever the tree lists it, so a component registered under several
// parents disappears from each of them. Without a root section there is no tree, and nothing is
// deleted.
bool UninstallLog::RemoveComponent(const CStdStr& component, bool onlyThisInstaller) {
    GetDebugLog() << "- Component: " << component << std::endl;
    const CStdStr name = orGroup(component);
    if (onlyThisInstaller) {
        RemoveFromSpecialList(name, "InstalledBy", installer_);
        return true;
    }
    IniSection* root = GetSection(kRoot);
    if (root == nullptr) {
        return false;
    }
    // Has to be known before the removal, because the Shared value lies in one of the sections
    // that removeOwnSections deletes.
    const bool shared = IsShared(name);
    CStdStr entry(name);
    if (!shared) {
        qualifyName(entry);
    }
    // Breadth-first over every section that the tree reaches; each section once.
    std::deque<IniSection*> queue{root};
    std::unordered_set<const IniSection*> visited{root};
    bool found = false;
    CStdStr value;
    while (!queue.empty()) {
        IniSection* section = queue.front();
        queue.pop_front();
        for (const CStdStr& child : sortedEntries(section)) {
            // An entry's full text is also the name of that child's own child list: "Tools,Acme"
            // in the root leads to section [Tools,Acme]. So the walk crosses the trees of all
            // installers without knowing their names. A child without children has no such section
            // and is passed over.
            IniSection* childSection = GetSection(child);
            if (childSection != nullptr && visited.insert(childSection).second) {
                queue.push_back(childSection);
            }
        }
        // Comes after the children are queued, so the sections below the removed component are
        // still searched. The walk does not stop at the first match.
        if (section->GetValue(entry, value)) {
            section->RemoveValue(entry);
            found = true;
        }
    }
    if (!found) {
        return false;
    }
    // Only after the walk, since the queue holds plain pointers to sections, which a deletion in
    // between could leave dangling.
    removeOwnSections(name, shared);
    return true;
}

// The caller passes shared instead of having it looked up here: "_Special" is deleted before
// "_Service", and from then on IsShared would answer false and the service section would be sought
// under the qualified name.
void UninstallLog::removeOwnSections(const CStdStr& component, bool shared) {
    for (const char* suffix : kOwnSuffixes) {
        CStdStr name = component + suffix;
        if (!shared) {
            qualifyName(name);
        }
        // Repeats until no section of the name is left, so a name that occurs more than once in
        // the log goes completely.
        while (RemoveSection(name, true) != nullptr) {
        }
    }
}

void UninstallLog::GetSubComponents(const CStdStr& component, CStdStringList& list, bool all) {
    for (CStdStr& child : childrenFor(orGroup(component), installer_, all)) {
        list.push_back(std::move(child));
    }
}

// Depth-first over childrenFor. The candidate is compared before the visited check, so a parent
// that a cycle lists below itself counts as its own subcomponent. An empty candidate is not
// replaced by the current group; IsComponentLogged does that for its callers.
bool UninstallLog::IsSubComponent(const CStdStr& parent, const CStdStr& candidate,
                                  bool onlyThisInstaller) {
    const CStdStr start = orGroup(parent);
    std::vector<CStdStr> stack{start};
    std::unordered_set<std::string> visited{LogIndex::Fold(start)};
    while (!stack.empty()) {
        const CStdStr current = std::move(stack.back());
        stack.pop_back();
        for (CStdStr& child : childrenFor(current, installer_, !onlyThisInstaller)) {
            if (EqualIgnoreCase(child, candidate)) {
                return true;
            }
            // Folded names make spellings that differ in case one component, so a cycle through
            // "Foo" and "foo" also ends.
            if (visited.insert(LogIndex::Fold(child)).second) {
                stack.push_back(std::move(child));
            }
        }
    }
    return false;
}

bool UninstallLog::IsComponentLogged(const CStdStr& component, bool onlyThisInstaller) {
    return IsSubComponent(kRoot, orGroup(component), onlyThisInstaller);
}

bool UninstallLog::HasComponents() {
    IniSection* root = GetSection(kRoot);
    return root != nullptr && root->First();
}

// The same walk as IsSubComponent, but it returns the component whose child list matched. The
// root's own children are compared first. When several deeper components list the name, the last
// one pushed is searched first: with A and B under the root and X under both, the answer is B.
CStdStr UninstallLog::FindParent(const CStdStr& component) {
    const CStdStr name = orGroup(component);
    std::vector<CStdStr> stack{CStdStr(kRoot)};
    std::unordered_set<std::string> visited{LogIndex::Fold(kRoot)};
    while (!stack.empty()) {
        const CStdStr current = std::move(stack.back());
        stack.pop_back();
        for (CStdStr& child : childrenFor(current, installer_, false)) {
            if (EqualIgnoreCase(child, name)) {
                return current;
            }
            if (visited.insert(LogIndex::Fold(child)).second) {
                stack.push_back(std::move(child));
            }
        }
    }
    return CStdStr();
}

// Looks at the root's entries alone: a shared entry adds the empty name, and installers that
// appear just in its InstalledBy are not found here. GetItemRefCount therefore gathers its own
// set.
void UninstallLog::GetInstallers(CStdStringList& list) {
    list = CStdStringList(CStdStringList::kNoDuplicates);
    CStdStr name;
    CStdStr installer;
    for (const CStdStr& entry : sortedEntries(GetSection(kRoot))) {
        splitEntry(entry, name, installer);
        list.Add(installer);
    }
}

// Follows raw entries as section names, as RemoveComponent does, so it sees every installer's
// tree. A name that one installer lists under two parents is appended twice.
void UninstallLog::collectInstallers(const CStdStr& section, const CStdStr& component,
                                     CStdStringList& list) {
    // Depth-first in entry order, each section once.
    std::unordered_set<std::string> visited;
    struct Frame {
        std::vector<CStdStr> entries;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    visited.insert(LogIndex::Fold(section));
    stack.push_back({sortedEntries(GetSection(section))});
    CStdStr name;
    CStdStr installer;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            continue;
        }
        // Copied, not referenced: the push_back below can move the frames, after which neither
        // frame nor a reference into it is valid.
        const CStdStr entry = frame.entries[frame.next++];
        splitEntry(entry, name, installer);
        if (EqualIgnoreCase(name, component) && !installer.empty()) {
            list.push_back(installer);
        }
        // The visited set holds whole entries, so "Foo,A" and "Foo,B" are each entered, as they
        // name different child lists.
        if (visited.insert(LogIndex::Fold(entry)).second) {
            stack.push_back({sortedEntries(GetSection(entry))});
        }
    }
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// splitEntry on a folded entry: the name before the first comma, right-trimmed, and the
// installer between the first and a second comma, trimmed.
void SplitFolded(std::string_view entry, std::string& name, std::string& installer) {
    const size_t comma = entry.find(',');
    if (comma == std::string_view::npos) {
        std::string_view whole = entry;
        while (!whole.empty() && IsBlank(whole.back())) {
            whole.remove_suffix(1);
        }
        name.assign(whole);
        installer.clear();
        return;
    }
    std::string_view head = entry.substr(0, comma);
    while (!head.empty() && IsBlank(head.back())) {
        head.remove_suffix(1);
    }
    name.assign(head);
    std::string_view rest = entry.substr(comma + 1);
    installer.assign(Trimmed(rest.substr(0, rest.find(','))));
}

// Whether a folded section name is the item section of a printer's or a printer driver's
// pseudo-component ("Driver <name>" with the suffix, never qualified). Those components are
// never listed in the tree, so no walk from the root reaches them.
bool IsPrinterOrDriverSection(std::string_view name, std::string_view suffix) {
    if (suffix.empty() || name.size() < suffix.size() ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return false;
    }
    return name.rfind("driver ", 0) == 0 || name.rfind("printer ", 0) == 0;
}

}  // namespace

// First finds the sections that hold the item, then counts how many of them each installer's view
// of the tree reaches. Entry values are not looked at, so the two kinds that share a section give
// the same count. A shared component with A and B in InstalledBy counts twice, once in each view.
int UninstallLog::GetItemRefCount(int kind, const CStdStr& item) {
    if (kind < kItemComponent || kind > kItemService) {
        getSection(kind, CStdStr());  // logs the invalid kind
        return 0;
    }
    if (!index_) {
        index_ = std::make_unique<LogIndex>();
    }
    // Brings the index up to date with the model; the section pointers and facts used below rest
    // on it.
    index_->Sync(*this);

    // The holders: the sections of the kind's suffix that hold the item. An item with bytes
    // outside ASCII is looked up in each such section, whose comparison may fold more than ASCII.
    const std::string suffix = LogIndex::Fold(kindSuffix(kind));
    std::unordered_set<std::string> holders;
    const bool ascii = std::all_of(item.begin(), item.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        if (const auto* sections = index_->Holders(LogIndex::Fold(item))) {
            for (const IniSection* section : *sections) {
                const std::string& name = index_->FactsOf(section).name;
                // A rough filter: the suffix may stand anywhere, because ",<installer>" can follow
                // it, and the empty suffix of kind 0 lets every section through. countInView
                // compares exact names, so a section that passes wrongly adds nothing there.
                if (name.find(suffix) != std::string::npos) {
                    holders.insert(name);
                }
            }
        }
    } else {
        CStdStr value;
        for (const auto& section : GetSections()) {
            const std::string& name = index_->FactsOf(section.get()).name;
            if (name.find(suffix) != std::string::npos && section->GetValue(item, value)) {
                holders.insert(name);
            }
        }
    }
    if (holders.empty()) {
        return 0;
    }

    // Every installer that the log names: in the root's entries and in the InstalledBy lists,
    // so that an item of a shared component that only other products use still counts.
    std::unordered_set<std::string> installers;
    std::string name;
    std::string installer;
    if (const IniSection* root = index_->Find(LogIndex::Fold(kRoot))) {
        for (const std::string& entry : index_->FactsOf(root).items) {
            SplitFolded(entry, name, installer);
            installers.insert(installer);
        }
    }
    installers.insert(index_->ListedInstallers().begin(), index_->ListedInstallers().end());
    // A printer driver's items (its staged INF file, which drivers of one INF share) count for
    // as long as the driver's own section holds them.
    int count = static_cast<int>(
        std::count_if(holders.begin(), holders.end(), [&](const std::string& holder) {
            return IsPrinterOrDriverSection(holder, suffix);
        }));
    for (const std::string& each : installers) {
        count += countInView(kind, holders, each);
    }
    return count;
}

// Everything here is folded: the holders, the installer and the index's names, so plain string
// comparison does. The child rule is that of childrenFor without all, and a change to one has to
// be made in the other, or the count no longer fits the tree that GetSubComponents shows.
int UninstallLog::countInView(int kind, const std::unordered_set<std::string>& holders,
                              const std::string& installer) {
    const std::string qualifier = installer.empty() ? std::string() : "," + installer;
    const std::string suffix = LogIndex::Fold(kindSuffix(kind));
    const std::string root = LogIndex::Fold(kRoot);
    int count = 0;
    std::vector<std::string> stack{root};
    std::unordered_set<std::string> visited{root};
    std::string child;
    std::string owner;
    std::string name;
    while (!stack.empty()) {
        const std::string current = std::move(stack.back());
        stack.pop_back();
        const LogIndex::Facts* special = index_->Special(current);
        // The root counts as shared without a special section, so an item in its own section is
        // counted once for each installer.
        const bool shared = current == root || (special != nullptr && special->shared);
        const std::string_view own = shared ? std::string_view() : std::string_view(qualifier);
        name.assign(current).append(suffix).append(own);
        if (holders.count(name) != 0) {
            ++count;
        }
        name.assign(current).append(own);
        const IniSection* childList = index_->Find(name);
        if (childList == nullptr) {
            continue;
        }
        // The children as GetSubComponents lists them for the installer, in section order.
        for (const std::string& entry : index_->FactsOf(childList).items) {
            const LogIndex::Facts* entrySpecial = index_->Special(entry);
            if (entry == root || (entrySpecial != nullptr && entrySpecial->shared)) {
                // A root entry without a special section has no InstalledBy to name the installer
                // and is skipped like a shared component that the installer does not use.
                if (entrySpecial == nullptr ||
                    std::find(entrySpecial->installedBy.begin(), entrySpecial->installedBy.end(),
                              installer) == entrySpecial->installedBy.end()) {
                    continue;
                }
                child = entry;
            } else {
                SplitFolded(entry, child, owner);
                if (owner != installer) {
                    continue;
                }
            }
            // Counting each component once per view needs this check: one listed under two parents
            // would otherwise be counted twice, and a cycle would not end.
            if (!child.empty() && visited.insert(child).second) {
                stack.push_back(child);
            }
        }
    }
    return count;
}

// The component should already be marked Shared: nothing here sets that value, and
// AddToSpecialList and GetSpecialValue choose the special section by it. An empty name is not
// replaced by the current group in the search for installers.
void UninstallLog::ShareComponent(const CStdStr& component) {
    const std::vector<CStdStr> listed = splitList(GetSpecialValue(component, "InstalledBy"));
    CStdStringList installers(0);
    collectInstallers(kRoot, component, installers);
    for (const CStdStr& installer : installers) {
        const bool known = std::any_of(listed.begin(), listed.end(), [&](const CStdStr& name) {
            return EqualIgnoreCase(name, installer);
        });
        // Installers already in InstalledBy are done, except this one: AddComponent puts it on the
        // list without joining its qualified sections, so being listed does not show that the work
        // was done.
        if (known && !EqualIgnoreCase(installer, installer_)) {
            continue;
        }
        AddToSpecialList(component, "InstalledBy", installer);
        // One kind for each section: files and directories, registry values and keys, shortcuts
        // and folders lie together, so the other kinds need no turn of their own. The child list
        // is not joined.
        for (int kind : {kItemFile, kItemRegValue, kItemShortcut, kItemSpecial, kItemService}) {
            mergeQualifiedSection(kind, component, installer);
        }
        const CStdStr parent = FindParent(component);
        if (EqualIgnoreCase(parent, kRoot)) {
            if (IniSection* root = GetSection(kRoot)) {
                root->RemoveValue(component + "," + installer);
            }
        } else if (EqualIgnoreCase(parent, "Tools")) {
            CStdStr toolsName("Tools");
            qualifyName(toolsName);
            CStdStr qualified(component);
            qualifyName(qualified);
            IniSection* tools = GetSection(toolsName);
            CStdStr value;
            // The qualified entry goes only when the unqualified one is there too, so that Tools
            // still lists the component afterwards.
            if (tools != nullptr && tools->GetValue(qualified, value) &&
                tools->GetValue(component, value)) {
                tools->RemoveValue(qualified);
            }
        }
    }
}

// Gives unqualified names, which are enough while the installer name is empty, since qualifyName
// then adds nothing. It has to follow what ChangeComponent looks at first: the old parent's Shared
// value and child list.
void UninstallLog::parentMoveSections(std::vector<CStdStr>& sections) {
    for (const ParentMove* move = kParentMoves; move->component[0] != '\0'; ++move) {
        sections.push_back(move->oldParent);
        sections.push_back(CStdStr(move->oldParent) + kindSuffix(kItemSpecial));
    }
}

// Can run on every load: once a component has moved, its old parent no longer lists it and
// ChangeComponent returns false, which is ignored here. If [Tools] holds just FontTool, FontTool
// goes to [Install] and Tools, left without children, is removed.
void UninstallLog::FixParents() {
    for (const ParentMove* move = kParentMoves; move->component[0] != '\0'; ++move) {
        ChangeComponent(move->component, move->oldParent, move->newParent,
                        EqualIgnoreCase(move->removeOrphan, "1"));
    }
}
