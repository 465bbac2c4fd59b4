// The conditions of line-based scripts: ScriptBlock::evalCondition and the named tests it runs.
//
// Arguments marked "resolved" below go through ScriptControl::ResolveScriptString (an argument
// that cannot be resolved is used as the extension left it, as written without an extension);
// "language" ones through NlsFile::Resolve; the others are used as written. The window text of a
// name is the text the window registry keeps for it (empty for a name that is not registered).
// A test that sets a script variable is false when the block has no variables map; one that
// needs the component map is false without one.
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "actions/Uncompress.h"
#include "core/DebugLog.h"
#include "core/FileFinder.h"
#include "core/FileOp.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/LanguageTable.h"
#include "core/Mutex.h"
#include "core/NlsFile.h"
#include "core/OSInfo.h"
#include "core/Registry.h"
#include "core/ServiceControl.h"
#include "core/StringSplit.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "core/WindowOP.h"
#include "core/WindowsUtilities.h"
#include "framework/base/MessageDialog.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ControlValues.h"
#include "framework/scripts/LineTreeHooks.h"
#include "framework/scripts/ScriptBlock.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/AsciiText.h"
#include "printing/Device.h"
#include "printing/PrinterOp.h"
#include "remote/NetComputer.h"
#include "script/DriversIni.h"

namespace {

// The service-manager access of IsServiceRunning: enumerate the services, query the lock status
// and change the boot configuration.
constexpr uint32_t kServiceManagerAccess = 0x34;
// How long CheckMutex waits for the mutex.
constexpr uint32_t kMutexWaitMs = 500;
// The button styles of PromptMessage.
constexpr long kYesNoStyle = wxYES | wxNO;
// wxNO_DEFAULT asks for No as the preselected button, so that a bare Enter does not answer yes.
constexpr long kYesNoQuestionStyle = wxYES | wxNO | wxNO_DEFAULT | wxICON_QUESTION;
constexpr long kOkCancelStyle = wxOK | wxCANCEL | wxCENTRE;

using Arguments = std::vector<CStdStr>;

// What a test reads and writes of its block.
struct Context {
    bool* rebootFlag;
    ScriptVariables* variables;
    const ComponentMap* components;
};

// The value starts as a copy of the text, so an output that the resolver does not write to still
// gives the text as written.
CStdStr Resolved(const CStdStr& text) {
    CStdStr value = text;
    ScriptControl::ResolveScriptString(text, value);
    return value;
}

CStdStr Upper(CStdStr text) {
    text.MakeUpper();
    return text;
}

// An id of -1 means that the name is not registered; mapping it to the empty text lets the tests
// treat a missing window like an empty one.
CStdStr WindowText(const CStdStr& name) {
    const int id = WindowRegistry::GetId(name);
    return id == -1 ? CStdStr() : WindowRegistry::GetText(id);
}

// strtoll stops at the first character that is no digit, so "12 MB" gives 12, a text without
// leading digits gives 0, and a number out of range is clamped.
long long Number(const CStdStr& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

unsigned long long UnsignedNumber(const CStdStr& text) {
    return std::strtoull(text.c_str(), nullptr, 10);
}

// Creates or overwrites the variable. The result is false just when there is no map, so a test can
// return it directly or join it to its own result with &&.
bool SetVariable(const Context& context, const CStdStr& name, const CStdStr& value) {
    if (context.variables == nullptr) {
        return false;
    }
    (*context.variables)[name] = value;
    return true;
}

// Null stands both for a missing map and for an unknown name. The name is put in upper case first
// because the map's keys are. The pointer refers into the application's map and is not owned.
const ComponentInfo* FindComponent(const Context& context, const CStdStr& name) {
    if (context.components == nullptr) {
        return nullptr;
    }
    const auto found = context.components->find(Upper(name));
    return found == context.components->end() ? nullptr : &found->second;
}

bool IsInstalledDriver(const CStdStr& driver) {
    std::vector<CStdStr> installed;
    PrinterOp::GetInstalledDrivers(installed);
    for (const CStdStr& name : installed) {
        if (EqualIgnoreCase(name, driver)) {
            return true;
        }
    }
    return false;
}

// A message text whose conversions ("#" written for "%") each take the next of the values as
// text, in order. The text is never a printf format: a conversion past the values becomes empty,
// "%%" becomes "%", and a "%" that starts no conversion stays.
CStdStr FillConversions(CStdStr text, const std::vector<CStdStr>& values) {
    // After this "#" and "%" are the same, so the loop looks for one character. "Drive #s has #lu
    // MB" with the values "C:" and "12" becomes "Drive C: has 12 MB".
    text.Replace('#', '%');
    CStdStr filled;
    size_t next = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            filled += text[at];
            continue;
        }
        if (at + 1 < text.size() && text[at + 1] == '%') {
            filled += '%';
            ++at;
            continue;
        }
        // Skips flags, width, precision and length letters to reach the conversion letter: in
        // "%-5lu" it lands on the "u".
        const size_t conversion = text.find_first_not_of("-+ #0123456789.*hlLqjzt", at + 1);
        // npos means that the text ended before a conversion letter. Just the "%" is copied here;
        // the characters after it go through the loop as ordinary text.
        if (conversion == CStdStr::npos ||
            CStdStr("diouxXeEfFgGaAcspn").find(text[conversion]) == CStdStr::npos) {
            filled += '%';
            continue;
        }
        if (next < values.size()) {
            filled += values[next++];
        }
        // Moves to the conversion letter, and the loop's increment then steps past it. This
        // happens even when the values have run out, so the conversion vanishes from the text.
        at = conversion;
    }
    return filled;
}

CStdStr Decimal(unsigned long long number) {
    return CStdStr(std::to_string(number));
}

// ---- The tests ----

bool AlwaysTrue(const Context&, const Arguments&) {
    return true;
}

// Takes a value, an operator and an operand. A first argument that starts with "#" is resolved as
// a script string; another one is a window name and stands for that window's text.
bool CheckValue(const Context&, const Arguments& args) {
    const CStdStr value = args[0].Left(1) == "#" ? Resolved(args[0]) : WindowText(args[0]);
    if (EqualIgnoreCase(args[1], "in") || EqualIgnoreCase(args[1], "notin")) {
        auto* list = dynamic_cast<wxListCtrl*>(WindowRegistry::FindWindow(args[2]));
        if (list == nullptr) {
            // Without the list both "in" and "notin" are false, so the two are opposites just as
            // long as the list exists.
            return false;
        }
        const bool found = FindListRow(*list, value) >= 0;
        // Compares two truths: for "notin" the left side is false, so the test holds when the row
        // was not found.
        return EqualIgnoreCase(args[1], "in") == found;
    }
    return ScriptBlock::compareStrings(value, args[1], Resolved(args[2]));
}

// Whether the window is showing at a place, which is either the name of its parent window or a
// splitter and one of its panes joined by a dot, such as "Split1.left".
bool IsWindowActive(const Context&, const Arguments& args) {
    wxWindow* window = WindowRegistry::FindWindow(args[0]);
    if (window == nullptr) {
        return false;
    }
    const CStdStr& place = args[1];
    const size_t dot = place.find('.');
    if (dot == CStdStr::npos) {
        wxWindow* holder = WindowRegistry::FindWindow(place);
        return holder != nullptr && window->IsShown() && holder->IsShown() &&
               window->GetParent() == holder;
    }
    const auto* splitter =
        dynamic_cast<const SplitterWindow*>(WindowRegistry::FindWindow(place.substr(0, dot)));
    if (splitter == nullptr || !splitter->IsShown()) {
        return false;
    }
    const CStdStr pane = place.substr(dot + 1);
    wxWindow* shown = nullptr;
    if (EqualIgnoreCase(pane, "left") || EqualIgnoreCase(pane, "top")) {
        shown = splitter->GetPane(true);
    } else if (EqualIgnoreCase(pane, "right") || EqualIgnoreCase(pane, "bottom")) {
        shown = splitter->GetPane(false);
    }
    // An unknown pane name leaves shown null. The window is not null, so the comparison fails
    // first and the null pointer is not followed.
    return shown == window && shown->IsShown();
}

// A block without a reboot flag counts as one where no reboot is set.
bool IsRebootSet(const Context& context, const Arguments&) {
    return context.rebootFlag != nullptr && *context.rebootFlag;
}

// The first argument selects which visible windows are listed; the second has to equal one of
// their titles in full, ignoring case, and not just be a part of it.
bool IsProcessActive(const Context&, const Arguments& args) {
    const CStdStr title = Resolved(args[1]);
    for (const CStdStr& shown : WindowOP::GetAllWindowsVisible(Resolved(args[0]))) {
        if (EqualIgnoreCase(shown, title)) {
            return true;
        }
    }
    return false;
}

bool IsServiceRunning(const Context&, const Arguments& args) {
    return ServiceControl(Resolved(args[0]), "", kServiceManagerAccess).isRunning();
}

bool CheckSize(const Context&, const Arguments& args) {
    return ScriptBlock::compareNumbers(GetControlItemCount(args[0]), args[1], Number(args[2]));
}

// Counts as CheckSize does, but resolves the number first, so that it can be given as a script
// reference.
bool CheckLength(const Context&, const Arguments& args) {
    return ScriptBlock::compareNumbers(GetControlItemCount(args[0]), args[1],
                                       Number(Resolved(args[2])));
}

// The tree of the name when the tree controls know it as one, else null.
wxWindow* FindTree(const CStdStr& name, LineTreeHooks*& hooks) {
    // hooks is written even when the result is null and may be null itself. Callers use it after
    // checking the returned tree, which is non-null just when the hooks exist.
    hooks = LineTreeHooks::Get();
    wxWindow* window = WindowRegistry::FindWindow(name);
    return hooks != nullptr && window != nullptr && hooks->IsTree(window) ? window : nullptr;
}

// Compares the tree's registered text, taken as the path of the selected item, with a wanted path.
// If the two are not equal as a whole, their parts between the dots are compared one by one.
bool IsTreeItemSelected(const Context&, const Arguments& args) {
    LineTreeHooks* hooks = nullptr;
    if (FindTree(args[0], hooks) == nullptr) {
        return false;
    }
    const CStdStr selection = WindowText(args[0]);
    const CStdStr& path = args[1];
    if (EqualIgnoreCase(selection, path)) {
        return true;
    }
    const std::vector<CStdStr> wanted = SplitAt(path, '.');
    std::vector<CStdStr> selected = SplitAt(selection, '.');
    // With "all" an item below the wanted one matches too: for the path "A.B" the selection
    // "A.B.C" is cut to "A.B". A selection that is too short is filled up with empty parts, which
    // an ordinary part does not match.
    if (args.size() == 3 && EqualIgnoreCase(args[2], "all")) {
        selected.resize(wanted.size());
    }
    if (selected.size() != wanted.size()) {
        return false;
    }
    for (size_t i = 0; i < wanted.size(); ++i) {
        const CStdStr& part = wanted[i];
        // A trailing "#" matches by prefix: "Tray#" accepts "Tray1" and "Tray2", and a lone "#"
        // accepts whatever stands in that place.
        if (!part.empty() && part.back() == '#') {
            const CStdStr prefix = part.substr(0, part.size() - 1);
            if (!EqualIgnoreCase(selected[i].substr(0, prefix.size()), prefix)) {
                return false;
            }
        } else if (!EqualIgnoreCase(selected[i], part)) {
            return false;
        }
    }
    return true;
}

// The shared lookup of the tree item tests. Without a second argument it asks for the item named
// by the tree's own text. A name that is not a tree gives kMissing, which makes the three tests
// built on it false.
LineTreeHooks::ItemState TreeItemState(const Arguments& args) {
    LineTreeHooks* hooks = nullptr;
    wxWindow* tree = FindTree(args[0], hooks);
    if (tree == nullptr) {
        return LineTreeHooks::ItemState::kMissing;
    }
    return hooks->GetItemState(tree, args.size() == 2 ? args[1] : WindowText(args[0]));
}

// An item in the partly checked state is enough here; IsTreeItemFullChecked is the strict form.
bool IsTreeItemChecked(const Context&, const Arguments& args) {
    const LineTreeHooks::ItemState state = TreeItemState(args);
    return state == LineTreeHooks::ItemState::kChecked ||
           state == LineTreeHooks::ItemState::kPartlyChecked;
}

bool IsTreeItemFullChecked(const Context&, const Arguments& args) {
    return TreeItemState(args) == LineTreeHooks::ItemState::kChecked;
}

// Takes a list such as "2K|XP" and holds when one entry is among the names of the running system.
bool CheckOS(const Context&, const Arguments& args) {
    std::vector<CStdStr> names;
    OSInfo().GetPlatformNames(names);
    for (const CStdStr& listed : SplitAt(Upper(args[0]), '|')) {
        for (const CStdStr& name : names) {
            // This comparison is exact. The script's side was put in upper case above and is
            // trimmed here, while the system's names are taken as they come.
            if (CStdStr(platform::TrimBlanks(listed)) == name) {
                return true;
            }
        }
    }
    return false;
}

// The table admits just two arguments for this test, so the fallback of TreeItemState to the
// selected item does not come into play.
bool DoesTreeNodeExists(const Context&, const Arguments& args) {
    return TreeItemState(args) != LineTreeHooks::ItemState::kMissing;
}

// An unknown tree gives false, so the test holds just for an existing tree without a checked top
// item.
bool TreeNotChecked(const Context&, const Arguments& args) {
    LineTreeHooks* hooks = nullptr;
    wxWindow* tree = FindTree(args[0], hooks);
    return tree != nullptr && !hooks->HasCheckedTopItem(tree);
}

// A variable that was not set is compared as the empty text, so CheckVariable(Name,eq,empty) holds
// for it. Without a map the result is false whatever the operator, "ne" included.
bool CheckVariable(const Context& context, const Arguments& args) {
    if (context.variables == nullptr) {
        return false;
    }
    const auto found = context.variables->find(args[0]);
    const CStdStr value = found == context.variables->end() ? CStdStr() : found->second;
    return ScriptBlock::compareStrings(value, args[1], Resolved(args[2]));
}

// The argument count sets how far the test goes: two ask for the key, three for a value in it as
// well, and four also store that value in a script variable.
bool RegExists(const Context& context, const Arguments& args) {
    Registry registry;
    const CStdStr key = Resolved(args[1]);
    if (!registry.KeyExists(args[0], key)) {
        return false;
    }
    if (args.size() == 2) {
        return true;
    }
    const CStdStr valueName = Resolved(args[2]);
    if (!registry.ValueExists(args[0], key, valueName)) {
        return false;
    }
    // The value is read just for the four-argument form, and after its existence is known. Without
    // a variables map that form is false even though the value exists.
    return args.size() == 3 ||
           SetVariable(context, args[3], registry.ReadString(args[0], key, valueName));
}

// Works in steps like RegExists: two arguments ask for the section, three for a key in it, and
// four also store the key's value in a variable.
bool IniSectionKeyExists(const Context& context, const Arguments& args) {
    const IniFile file(Resolved(args[0]), false);
    const IniSection* section = file.GetSection(args[1]);
    if (section == nullptr) {
        return false;
    }
    if (args.size() == 2) {
        return true;
    }
    CStdStr value;
    // An empty key name counts as missing without a lookup. The value fetched here just proves
    // that the key exists.
    if (args[2].empty() || !section->GetValue(args[2], value)) {
        return false;
    }
    return args.size() == 3 ||
           SetVariable(context, args[3], file.GetValue(Resolved(args[1]), Resolved(args[2])));
}

// The arguments are window names, not the data itself. What the user entered is read from the
// registered texts, and a name that is not registered passes on an empty text.
bool ValidateComputer(const Context&, const Arguments& args) {
    return NetComputer(WindowText(args[0]), WindowText(args[1]), WindowText(args[2]))
        .TestConnection();
}

bool CheckMutex(const Context&, const Arguments& args) {
    const CStdStr& state = args[1];
    // Rejects an unknown word before the mutex object is made, so a mistyped state does not touch
    // the mutex.
    if (!EqualIgnoreCase(state, "locked") && !EqualIgnoreCase(state, "unlocked") && !EqualIgnoreCase(state, "exists")) {
        return false;
    }
    Mutex mutex(args[0]);
    if (EqualIgnoreCase(state, "exists")) {
        return mutex.AlreadyExisted();
    }
    // The answer "locked" can take the full wait of half a second, and this runs on the GUI
    // thread.
    const bool owned = mutex.Wait(kMutexWaitMs);
    if (owned) {
        // The mutex was taken just to learn its state; it is given back at once so that the
        // question itself does not lock out others.
        mutex.Release();
    }
    // "unlocked" holds when the wait succeeded (true == true), "locked" when it did not (false ==
    // false).
    return EqualIgnoreCase(state, "unlocked") == owned;
}

// Stores a folder and tells whether it is the component's own. A known component without a folder
// stores the default from the second argument and still gives false; an unknown component leaves
// the variable as it was.
bool LookupDir(const Context& context, const Arguments& args) {
    const ComponentInfo* component = FindComponent(context, Resolved(args[0]));
    if (component == nullptr) {
        return false;
    }
    if (!component->baseFolder.empty()) {
        return SetVariable(context, args[2], component->baseFolder);
    }
    SetVariable(context, args[2], NlsFile::Resolve(SystemPath::ResolveVariables(args[1])));
    return false;
}

bool IsModelInstalled(const Context& context, const Arguments& args) {
    if (context.variables == nullptr) {
        return false;
    }
    CStdStr model;
    const bool found = PrinterOp::IsModelInstalled(model);
    // SetVariable has to stand first: with found on the left, && would skip the store when no
    // model was found, and the variable would keep its old text.
    return SetVariable(context, args[0], model) && found;
}

// The first stream of the model whose driver is installed decides; later streams are not tried.
// The test holds when exactly one printer uses that driver, and it stores that printer's key in
// the map.
bool IsAbleToSetADefault(const Context& context, const Arguments& args) {
    if (context.variables == nullptr) {
        return false;
    }
    const CStdStr model = Resolved(args[0]);
    std::vector<CStdStr> streams;
    DriversIni::GetStreamsForCurrentOS(model, streams);
    for (const CStdStr& stream : streams) {
        CStdStr driver;
        if (!DriversIni::GetDriverName(model, stream, driver) || !IsInstalledDriver(driver)) {
            continue;
        }
        PrinterOp::PrinterPortMap printers;
        PrinterOp::GetPrintersUsingDrivers(printers, {driver});
        // The size is checked first, which also keeps begin() from being read on an empty map.
        return printers.size() == 1 && SetVariable(context, args[1], printers.begin()->first);
    }
    return false;
}

// Asks the user while the conditions are evaluated. A third argument other than "YesNo" or
// "OkCancel" is accepted and leaves the plain yes and no buttons.
bool PromptMessage(const Context&, const Arguments& args) {
    long style = kYesNoStyle;
    if (args.size() == 3 && EqualIgnoreCase(args[2], "YesNo")) {
        style = kYesNoQuestionStyle;
    } else if (args.size() == 3 && EqualIgnoreCase(args[2], "OkCancel")) {
        style = kOkCancelStyle;
    }
    MessageDialog dialog(nullptr, NlsFile::Resolve(args[0]), NlsFile::Resolve(args[1]), style);
    const int answer = dialog.ShowModal();
    // Yes and OK both count as agreement, since the style decides which of them is shown. Other
    // answers, such as No or Cancel, are false.
    return answer == wxID_YES || answer == wxID_OK;
}

bool DoesFileExists(const Context&, const Arguments& args) {
    const PathObject path(Resolved(args[0]));
    // Looks for wildcards in the file name alone; one in the folder part does not start a search.
    if (path.GetName().find_first_of("*?") == CStdStr::npos) {
        return FileOp::FileExists(path);
    }
    for (FileFinder finder(path); finder.HasEntry(); finder.Next()) {
        // The entries "." and ".." do not count, or else a pattern such as "*" would hold for an
        // empty folder.
        if (!finder.IsDots()) {
            return true;
        }
    }
    return false;
}

// The copy is made when the condition is asked, that is during GetLines and before the chosen
// lines are handed back, and the test gives its success.
bool CopyFile(const Context&, const Arguments& args) {
    return FileOp::Copy(PathObject(Resolved(args[0])), PathObject(Resolved(args[1])), 0);
}

// The root of the folder path (a drive with its colon, or a network server and share).
CStdStr RootOf(const CStdStr& folder) {
    CStdStr root;
    CStdStr rest;
    PathObject path;
    path.SetDir(folder);
    path.SplitRoot(root, rest);
    return root;
}

// With one argument the test asks just whether the folder is usable. With three it also checks
// that there is room for the components in the second argument, separated by "|", and stores the
// reason for a failure in the variable named by the third.
bool IsDirectoryValid(const Context& context, const Arguments& args) {
    const bool withNeeds = args.size() == 3;
    // Both maps are checked before the disk is touched, so the code below may use them without
    // further tests.
    if (withNeeds && (context.variables == nullptr || context.components == nullptr)) {
        return false;
    }
    CStdStr folder = Resolved(args[0]);
    // empty() has to come first, because back() is undefined on an empty string.
    if (folder.empty() || folder.back() != '\\') {
        folder += '\\';
    }
    PathObject path;
    path.SetDir(folder);
    const CStdStr root = RootOf(folder);
    // A path without a root fails before DirExists is called. The message is stored just for the
    // form that names a variable.
    if (root.empty() || !FileOp::DirExists(path, true)) {
        if (withNeeds) {
            SetVariable(context, args[2], NlsFile::GetString("INVALID_DIR"));
        }
        return false;
    }
    if (!withNeeds) {
        return true;
    }
    unsigned long long diskNeed = 0;
    unsigned long long tempNeed = 0;
    // A name that is not in the component map adds nothing to either sum and does not fail the
    // test.
    for (const CStdStr& name : SplitAt(args[1], '|')) {
        if (const ComponentInfo* component = FindComponent(context, Resolved(name))) {
            diskNeed += component->diskSpaceMb;
            tempNeed += component->tempSpaceMb;
        }
    }
    const CStdStr windowsDrive = SystemPath::GetSystemVariable("WINDOWS_DRIVE");
    const auto minimum = context.variables->find("SYSREQ_SPACEMIN");
    const unsigned long long systemMinimum =
        minimum == context.variables->end() ? 0 : UnsignedNumber(minimum->second);
    // The system minimum counts just on the Windows drive. With a WINDOWS_DRIVE of "C:", a need of
    // 200 and a minimum of 500, "C:" has to offer 700 and "D:" 200.
    const auto withMinimum = [&](const CStdStr& onRoot, unsigned long long need) {
        return EqualIgnoreCase(onRoot, windowsDrive) ? need + systemMinimum : need;
    };
    const unsigned long long need = withMinimum(root, diskNeed);
    const unsigned long long free = GetDiskFreeMB(root);
    // Stores the filled-in message and gives false, so a caller can return it in one step. The
    // order of the values has to follow the conversions in the language text.
    const auto fail = [&](const char* key, std::vector<CStdStr> values) {
        SetVariable(context, args[2], FillConversions(NlsFile::GetString(key), values));
        return false;
    };
    // Exactly as much free space as needed is enough.
    if (free < need) {
        return fail("Failed_PerComp_DiskSpace", {root, Decimal(free), Decimal(need)});
    }
    if (tempNeed == 0) {
        return true;
    }
    const CStdStr tempRoot = RootOf(SystemPath(SystemPath::kTempFolder).GetDir());
    // On a shared drive both needs come out of the same space. With 900 free, a need of 700 passes
    // the check above, but a temporary need of 300 makes it 1000 and the test fails.
    if (EqualIgnoreCase(tempRoot, root)) {
        if (free < tempNeed + need) {
            return fail("Failed_PerComp_DiskSpace",
                        {root, Decimal(free), Decimal(tempNeed + need)});
        }
        return true;
    }
    const unsigned long long tempFree = GetDiskFreeMB(tempRoot);
    // The two drives differ here, so the system minimum goes into one of the two totals at most
    // and is not asked for twice.
    const unsigned long long tempTotal = withMinimum(tempRoot, tempNeed);
    if (tempFree < tempTotal) {
        return fail("Failed_PerComp_TempSpace", {Decimal(tempFree), Decimal(tempTotal)});
    }
    return true;
}

bool IsCompInstallable(const Context& context, const Arguments& args) {
    const ComponentInfo* component = FindComponent(context, Resolved(args[0]));
    if (component == nullptr) {
        return false;
    }
    if (component->installable) {
        return true;
    }
    // The reason is stored just for a component that cannot be installed; otherwise the variable
    // keeps whatever it held before.
    if (args.size() == 2) {
        SetVariable(context, args[1], component->statusText);
    }
    return false;
}

bool IsAdmin(const Context&, const Arguments&) {
    return IsAdministrator();
}

// The value starts empty, unlike in Resolved, so a reference that the resolver leaves unwritten
// counts as 0. A limit of 0 is met by whatever space there is.
unsigned long long ResolvedNumber(const char* reference) {
    CStdStr value;
    ScriptControl::ResolveScriptString(reference, value);
    return UnsignedNumber(value);
}

bool ListHolds(const std::vector<CStdStr>& list, const CStdStr& name) {
    for (const CStdStr& listed : list) {
        if (EqualIgnoreCase(listed, name)) {
            return true;
        }
    }
    return false;
}

// Without arguments the test gives the overall result of the product. With two it judges the
// requirement named first and stores the verdict in the variable named second.
bool IsReqSatisfied(const Context& context, const Arguments& args) {
    const ComponentInfo* product = FindComponent(context, ScriptBlock::kProductEntry);
    if (product == nullptr) {
        return false;
    }
    if (args.empty()) {
        return !product->requirementsFailed;
    }
    // "success" is written up front and replaced below when a check fails, so the variable does
    // not keep a verdict from an earlier call. It also ends the test when there is no map.
    if (!SetVariable(context, args[1], "success")) {
        return false;
    }
    const CStdStr& requirement = args[0];
    if (EqualIgnoreCase(requirement, "DiskSpace")) {
        const unsigned long long space = ResolvedNumber("$SYSTEM_SPACE$");
        const unsigned long long minimum = ResolvedNumber("!SYSREQ_SPACEMIN");
        const unsigned long long accepted = ResolvedNumber("!SYSREQ_SPACEACCEPT");
        const unsigned long long wanted = ResolvedNumber("!SYSREQ_SPACE");
        if (space >= minimum && space >= accepted && space >= wanted) {
            return true;
        }
        // The hardest limit is tested first. With a minimum of 100, accepted 200 and wanted 300, a
        // space of 50 gives "failed", 150 "warning2" and 250 "warning"; 300 has already returned
        // true above.
        const char* verdict = space < minimum    ? "failed"
                              : space < accepted ? "warning2"
                                                 : "warning";
        SetVariable(context, args[1], verdict);
        return false;
    }
    // The order of the rows matters: a name that stands in several lists gets the verdict of the
    // first. A name that is in none of them counts as satisfied.
    const std::pair<const std::vector<CStdStr>*, const char*> lists[] = {
        {&product->failedRequirements, "failed"},
        {&product->warningRequirements, "warning"},
        {&product->secondWarningRequirements, "warning2"},
    };
    for (const auto& [list, verdict] : lists) {
        if (ListHolds(*list, requirement)) {
            SetVariable(context, args[1], verdict);
            return false;
        }
    }
    return true;
}

bool IsLangSupported(const Context&, const Arguments& args) {
    return !MatchLanguage(NlsFile::GetAvailableLanguages(), Resolved(args[0])).empty();
}

bool IsDeviceConnected(const Context&, const Arguments& args) {
    // A text without leading digits becomes device number 0.
    const auto number = static_cast<unsigned>(UnsignedNumber(args[0]));
    if (args.size() == 1) {
        return Device().IsListedDeviceConnected(number);
    }
    // With a second argument the question is whether the device is ready, not just connected, and
    // an empty argument is false without asking the device.
    return !args[1].empty() && Device().IsListedDeviceReady(number, args[1]);
}

// Holds as soon as the driver is installed, even when no printer uses it; the variable is then
// left unchanged.
bool DoesDriverExists(const Context& context, const Arguments& args) {
    const CStdStr driver = Resolved(args[0]);
    if (context.variables == nullptr || !IsInstalledDriver(driver)) {
        return false;
    }
    PrinterOp::PrinterPortMap printers;
    if (PrinterOp::GetPrintersUsingDrivers(printers, {driver})) {
        // This stores the mapped value of the first printer, while IsAbleToSetADefault stores the
        // key.
        SetVariable(context, args[1], printers.begin()->second);
    }
    return true;
}

// Lets ValidateShareName work out a valid name, given the existing shares, and holds when the
// result is the wanted name again, apart from case.
bool IsSharedNameValid(const Context&, const Arguments& args) {
    const CStdStr share = Resolved(args[0]);
    std::vector<CStdStr> printers;
    std::vector<CStdStr> shares;
    PrinterOp::GetInstalledPrinters(printers, shares);
    CStdStr valid;
    PrinterOp::ValidateShareName(shares, share, valid);
    return EqualIgnoreCase(valid, share);
}

// Compares the versions of two files, then tests the resulting number, turned into text, with the
// operator and operand in the last two arguments. Compressed files are expanded into the temporary
// folder first.
bool CompareFileVer(const Context&, const Arguments& args) {
    CStdStr files[2] = {Resolved(args[0]), Resolved(args[1])};
    // Each file gets a folder of its own, so that two compressed files of the same name do not
    // overwrite each other.
    const char* folders[2] = {"LZ1", "LZ2"};
    for (const CStdStr& file : files) {
        if (!FileOp::FileExists(PathObject(file))) {
            return false;
        }
    }
    std::vector<PathObject> expanded;
    bool ready = true;
    // Stops at the first expansion that fails; what was expanded before it is still in the list
    // and gets removed below.
    for (int i = 0; i < 2 && ready; ++i) {
        if (Uncompress::IsCompressedName(PathObject(files[i]))) {
            // On success files[i] now names the expanded copy, so the list built here holds copies
            // and not the script's own files.
            ready = ScriptBlock::uncompressToTemp(files[i], folders[i]);
            if (ready) {
                expanded.emplace_back(files[i]);
            }
        }
    }
    int comparison = 0;
    if (ready) {
        comparison = FileOp::IsNewerVersion(PathObject(files[0]), PathObject(files[1]));
    }
    // Runs after the comparison, which still reads the copies, and before the return, so that they
    // go on failure too. The two folders stay.
    for (const PathObject& copy : expanded) {
        FileOp::RemoveFile(copy, FileOp::kRemoveFailAtOnce);
    }
    return ready &&
           ScriptBlock::compareStrings(CStdStr(std::to_string(comparison)), args[2], args[3]);
}

// Ignores case by putting both texts in upper case. An empty second text is found in whatever the
// first one holds.
bool FindSubstring(const Context&, const Arguments& args) {
    return Upper(Resolved(args[0])).find(Upper(Resolved(args[1]))) != CStdStr::npos;
}

// The argument counts a test takes: bit n for n arguments.
using Counts = unsigned;
// Has the bits for 0 to 31 arguments set, as far as an unsigned of 32 bits reaches.
constexpr Counts kAnyCount = ~0u;
constexpr Counts Count(int n) {
    return 1u << n;
}
// Recurses over the range: CountRange(2, 4) is 4 | 8 | 16, which is 28.
constexpr Counts CountRange(int low, int high) {
    return low > high ? 0 : Count(low) | CountRange(low + 1, high);
}

// One row of the table. evalCondition checks counts before it calls test, and the tests rely on
// that: they index args without looking at its size, so a row must not admit fewer arguments than
// its test reads.
struct Condition {
    const char* name;
    Counts counts;
    bool (*test)(const Context& context, const Arguments& args);
};

// The tests in the order they are matched.
constexpr Condition kConditions[] = {
    {"true", kAnyCount, AlwaysTrue},
    {"CheckValue", Count(3), CheckValue},
    {"IsWindowActive", Count(2), IsWindowActive},
    {"IsRebootSet", kAnyCount, IsRebootSet},
    {"IsProcessActive", Count(2), IsProcessActive},
    {"IsServiceRunning", Count(1), IsServiceRunning},
    {"CheckSize", Count(3), CheckSize},
    {"CheckLength", Count(3), CheckLength},
    {"IsTreeItemSelected", CountRange(2, 3), IsTreeItemSelected},
    {"IsTreeItemChecked", CountRange(1, 2), IsTreeItemChecked},
    {"IsTreeItemFullChecked", CountRange(1, 2), IsTreeItemFullChecked},
    {"CheckOS", Count(1), CheckOS},
    {"DoesTreeNodeExists", Count(2), DoesTreeNodeExists},
    {"TreeNotChecked", Count(1), TreeNotChecked},
    {"CheckVariable", Count(3), CheckVariable},
    {"RegExists", CountRange(2, 4), RegExists},
    {"IniSectionKeyExists", CountRange(2, 4), IniSectionKeyExists},
    {"ValidateComputer", Count(3), ValidateComputer},
    {"CheckMutex", Count(2), CheckMutex},
    {"LookupDir", Count(3), LookupDir},
    {"IsModelInstalled", Count(1), IsModelInstalled},
    {"IsAbleToSetADefault", Count(2), IsAbleToSetADefault},
    {"PromptMessage", CountRange(2, 3), PromptMessage},
    {"DoesFileExists", Count(1), DoesFileExists},
    {"CopyFile", Count(2), CopyFile},
    {"IsDirectoryValid", Count(1) | Count(3), IsDirectoryValid},
    {"IsCompInstallable", CountRange(1, 2), IsCompInstallable},
    {"IsAdmin", kAnyCount, IsAdmin},
    {"IsReqSatisfied", Count(0) | Count(2), IsReqSatisfied},
    {"IsLangSupported", Count(1), IsLangSupported},
    {"IsDeviceConnected", CountRange(1, 2), IsDeviceConnected},
    {"DoesDriverExists", Count(2), DoesDriverExists},
    {"IsSharedNameValid", Count(1), IsSharedNameValid},
    {"CompareFileVer", Count(4), CompareFileVer},
    {"FindSubstring", Count(2), FindSubstring},
};

}  // namespace

// Brings the condition into its comma form and splits it at the commas: "CheckValue(Edit1,eq,x)"
// becomes the name "CheckValue" and three arguments. The name picks a row of the table, and that
// row's test gets the block's shared data.
bool ScriptBlock::evalCondition(const CStdStr& condition) {
    CStdStr action;
    if (!parseAction(condition, action)) {
        GetDebugLog() << "ScriptBlock::evalCondition: parseAction failed for : " << condition
                      << std::endl;
        return false;
    }
    std::vector<CStdStr> tokens;
    Tokenizer(action.c_str(), ',', 0).GetAllTokens(tokens);
    const CStdStr name = tokens.empty() ? CStdStr() : tokens.front();
    // The guard keeps begin() + 1 from passing the end when there are no tokens.
    const Arguments arguments(tokens.begin() + (tokens.empty() ? 0 : 1), tokens.end());
    for (const Condition& row : kConditions) {
        if (!EqualIgnoreCase(name, row.name)) {
            continue;
        }
        // The size test has to come first, since shifting a 32-bit value by 32 or more is
        // undefined. It also refuses such a count for the rows that otherwise take every number.
        if (arguments.size() >= 32 ||
            (row.counts & Count(static_cast<int>(arguments.size()))) == 0) {
            // A wrong count ends the search without a message; just an unknown name is logged.
            return false;
        }
        return row.test({rebootFlag_, variables_, components_}, arguments);
    }
    GetDebugLog() << "ScriptBlock::evalCondition: Action name is invalid: " << name << std::endl;
    return false;
}

bool ScriptBlock::compareStrings(CStdStr value, const CStdStr& op, CStdStr operand) {
    // Just the operand has this special word. A value that reads "empty" stays an ordinary text
    // and so does not equal the operand "empty".
    if (EqualIgnoreCase(operand, "empty")) {
        operand.clear();
    }
    value.TrimLeft();
    value.TrimRight();
    operand.TrimLeft();
    operand.TrimRight();
    if (EqualIgnoreCase(op, "eq")) {
        return EqualIgnoreCase(value, operand);
    }
    if (EqualIgnoreCase(op, "ne")) {
        return !EqualIgnoreCase(value, operand);
    }
    if (EqualIgnoreCase(op, "lt")) {
        return CompareIgnoreCase(value.c_str(), operand.c_str()) < 0;
    }
    if (EqualIgnoreCase(op, "gt")) {
        return CompareIgnoreCase(value.c_str(), operand.c_str()) > 0;
    }
    if (EqualIgnoreCase(op, "includes")) {
        // An empty operand is found in every value, and it passes "begins" and "ends" below as
        // well.
        return value.find(operand) != CStdStr::npos;
    }
    if (EqualIgnoreCase(op, "begins")) {
        // A value shorter than the operand is compared with the length it has and comes out
        // unequal.
        return value.compare(0, operand.size(), operand) == 0;
    }
    if (EqualIgnoreCase(op, "ends")) {
        // Without the size test the subtraction below would wrap round for a short value, and
        // compare would throw for a position past the end.
        return value.size() >= operand.size() &&
               value.compare(value.size() - operand.size(), operand.size(), operand) == 0;
    }
    return false;
}

bool ScriptBlock::compareNumbers(long long left, const CStdStr& op, long long right) {
    if (EqualIgnoreCase(op, "eq")) {
        return left == right;
    }
    if (EqualIgnoreCase(op, "ne")) {
        return left != right;
    }
    if (EqualIgnoreCase(op, "lt")) {
        return left < right;
    }
    if (EqualIgnoreCase(op, "gt")) {
        return left > right;
    }
    return false;
}

// The path is replaced as the last step, so after a failure the caller still has the name of the
// compressed file.
bool ScriptBlock::uncompressToTemp(CStdStr& path, const CStdStr& name) {
    PathObject folder = SystemPath(SystemPath::kTempFolder);
    folder.AppendDir(name);
    if (!FileOp::DirExists(folder, true)) {
        return false;
    }
    // Goes into the call as the target folder and is read afterwards as the full path of the
    // expanded file.
    PathObject expanded = folder;
    CStdStr copiedTo;
    if (!Uncompress::UncompressFile(PathObject(path), expanded, copiedTo, false)) {
        return false;
    }
    path = expanded.GetFullPath();
    return true;
}
