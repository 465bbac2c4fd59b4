/*
 * Carries out the uninstaller's own commands in a GUI script, working on the application's
 * variables, its uninstall script and its windows. RunScript finds the handler by name, and the
 * handlers turn references in their arguments into text through ResolveScriptString. Results
 * return to the script as variables, while choices are written to the uninstall script before
 * StartUninstall runs the engine. The tree is built in the other direction: PopulateUninstallTree
 * reads the component names from the uninstall script into components_ and makes the items from
 * them, so the script has to name the components before that command.
 */
#include "Uninstall/UninstallScript.h"

#include <wx/event.h>

#include <cstdlib>

#include "Uninstall/UninstallApp.h"
#include "actions/Action.h"
#include "actions/ScanAction.h"
#include "core/DebugLog.h"
#include "core/IniSection.h"
#include "core/IniSyntax.h"
#include "core/NlsFile.h"
#include "core/StringFormat.h"
#include "core/StringSplit.h"
#include "core/SystemPath.h"
#include "core/Tokenizer.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/Tree.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptBlock.h"
#include "framework/scripts/ScriptControl.h"
#include "printing/CustomFactory.h"
#include "printing/PrinterComponent.h"

namespace {

// The answers of RunScript: the section stops, goes on, or the action is none of these.
constexpr int kEndsSection = 0;
constexpr int kGoesOn = 1;
constexpr int kNotMine = -1;

constexpr char kLogPrefix[] = "ScriptControl::RunScript:";
// The keys of this section are the names of the components; their values are not looked at when
// the tree is filled.
constexpr char kUninstallSection[] = "Uninstall";
constexpr char kUninstallerKey[] = "Uninstaller";
// Put before a component's name to form the key of its text: "Utility" is shown with the text
// "Components.Utility".
constexpr char kComponentTexts[] = "Components.";
// In the sections "Printers" and "Drivers" the keys are names of devices and are shown as they
// are; keys of other components are looked up as texts.
constexpr char kPrinters[] = "Printers";
constexpr char kDrivers[] = "Drivers";
// Serves both as the item's path in the tree and, after "Components.", as the key of its text.
constexpr char kScannerItem[] = "scanner";
// The state image of a printer that a waiting job keeps from being chosen.
constexpr int kBusyPrinterState = 4;

void LogInvalidParameters(const char* command) {
    GetDebugLog() << kLogPrefix << command << ": Invalid parameters." << std::endl;
}

// What follows the text's last "."; the whole text without one.
CStdStr AfterLastDot(const CStdStr& text) {
    // "Uninstall.Drivers" gives "Drivers", and a text that ends in a dot gives an empty one.
    const int dot = text.ReverseFind('.');
    return dot < 0 ? text : text.Mid(dot + 1);
}

// The Tree registered under the name; null when the name finds none or another control.
Tree* FindTree(const CStdStr& name) {
    return dynamic_cast<Tree*>(WindowRegistry::FindWindow(name));
}

// The non-empty key names of the section, in file order.
std::vector<CStdStr> KeysOf(IniSection& section) {
    // The names are copied out first because the section keeps one current position, which First
    // and Next move. Callers can then read or change sections while they go through the names.
    std::vector<CStdStr> keys;
    CStdStr key;
    CStdStr value;
    // more just covers a section without a first entry; after that the loop ends when
    // GetCurrentValue finds no entry at the position Next moved to.
    for (bool more = section.First(); more && section.GetCurrentValue(key, value); section.Next()) {
        if (!key.empty()) {
            keys.push_back(key);
        }
    }
    return keys;
}

// A top-level item or sub-item of the component tree, with a check box.
wxTreeItemId AddComponentItem(Tree& tree, const CStdStr& path, const CStdStr& text,
                              const CStdStr& window) {
    return tree.AddItem(path, text, window, true, false, false);
}

}  // namespace

// Names are compared without regard to case. The handlers in the table return nothing, so a
// command with wrong arguments or without effect still lets the section go on; StartUninstall
// alone can end it. An unknown name gives kNotMine and changes nothing.
int UninstallScript::RunScript(const CStdStr& action, const std::vector<CStdStr>& arguments) {
    using Handler = void (UninstallScript::*)(const std::vector<CStdStr>&);
    struct Command {
        const char* name;
        Handler handler;
    };
    static constexpr Command kCommands[] = {
        {"WriteToScript", &UninstallScript::writeToScript},
        {"WriteTreeToScript", &UninstallScript::writeTreeToScript},
        {"FormatString", &UninstallScript::formatString},
        {"FormatStringEx", &UninstallScript::formatStringEx},
        {"ChangeLanguage", &UninstallScript::changeLanguage},
        {"TreeNodeCount", &UninstallScript::treeNodeCount},
        {"PrinterBusy", &UninstallScript::printerBusy},
        {"RunUnInstallAction", &UninstallScript::runUninstallAction},
        {"PopulateUninstallTree", &UninstallScript::populateUninstallTree},
    };
    if (EqualIgnoreCase(action, "StartUninstall")) {
        return startUninstall(arguments);
    }
    if (EqualIgnoreCase(action, "ClearScript")) {
        // This empties the uninstall script but not the variables, the tree or components_; the
        // component list is renewed by the next PopulateUninstallTree.
        app_.GetUninstallScript().Clear();
        return kGoesOn;
    }
    if (EqualIgnoreCase(action, "SetVariable")) {
        if (arguments.size() == 2) {
            // The name is stored without a mark and read back with "!": after
            // SetVariable("Copies", "2") the reference "!Copies" gives "2". The value is resolved
            // now, so later changes to what it referred to do not reach the variable.
            variable(arguments[0]) = resolved(arguments[1]);
        }
        return kGoesOn;
    }
    for (const Command& command : kCommands) {
        if (EqualIgnoreCase(action, command.name)) {
            (this->*command.handler)(arguments);
            return kGoesOn;
        }
    }
    return kNotMine;
}

// The block gets the addresses of the application's variables and reboot flag, not copies, so it
// works on the same values as the commands here.
std::unique_ptr<ScriptBlock> UninstallScript::CreateBlock(const ScriptSection& section) {
    return std::make_unique<ScriptBlock>(&section, -1, &app_.RebootAlertFlag(),
                                         &app_.GetVariables(), nullptr);
}

// --- References ---

bool UninstallScript::ResolveScriptString(const CStdStr& input, CStdStr& output) {
    return resolve(input, output, 0);
}

// The first character picks the kind of reference: "#" a window's text, "@" a value of the
// uninstall script, "!" a variable; other text is taken as it is. The parts of a reference come
// back here with depth one higher, which is what ends references that lead back to themselves.
bool UninstallScript::resolve(const CStdStr& input, CStdStr& output, int depth) {
    if (depth > kMaxNesting) {
        GetDebugLog() << "UninstallScript::ResolveScriptString: references nest too deep: " << input
                      << std::endl;
        // The caller still gets a text, namely the unresolved input, and learns of the failure
        // from the answer alone.
        output = input;
        return false;
    }
    if (!input.empty() && input[0] == '#') {
        // What a user typed or the system named is never expanded.
        return resolveWindowText(input, output);
    }
    bool ok = true;
    if (!input.empty() && input[0] == '@') {
        ok = resolveScriptValue(input, output, depth);
    } else if (!input.empty() && input[0] == '!') {
        ok = resolveVariable(input, output, depth);
    } else {
        output = input;
    }
    // System path variables are replaced first and NLS references after that, so text that comes
    // from a path variable is also searched for NLS references.
    output = NlsFile::Resolve(SystemPath::ResolveVariables(output));
    return ok;
}

// Reads "#name:count.suffix", where the count says how many endings to cut from the window's text.
// With the text "a.b.c", "#Path:1.txt" cuts ".c" and appends ".txt", which gives "a.b.txt".
// Without a colon the text is returned whole.
bool UninstallScript::resolveWindowText(const CStdStr& input, CStdStr& output) {
    CStdStr name = input.Mid(1);
    int cuts = 0;
    CStdStr suffix;
    // The last colon counts, so a name may itself contain colons as long as a count follows.
    if (const int colon = name.ReverseFind(':'); colon >= 0) {
        const CStdStr count = name.Mid(colon + 1);
        const int dot = count.Find('.');
        cuts = std::atoi(count.Left(dot < 0 ? count.GetLength() : dot).c_str());
        // The suffix keeps its dot, so it can be appended to the cut text directly.
        suffix = dot < 0 ? CStdStr() : count.Mid(dot);
        name = name.Left(colon);
    }
    const int id = WindowRegistry::GetId(name);
    if (id < 0) {
        // An unknown window leaves the reference itself as the output; the false answer is what
        // stops WriteToScript from storing it.
        output = input;
        return false;
    }
    CStdStr text = WindowRegistry::GetText(id);
    for (int i = 0; i < cuts && !text.empty(); ++i) {
        const int dot = text.ReverseFind('.');
        // When no dot is left, a further cut empties the text, and the loop then stops however
        // large the count is.
        text = dot < 0 ? CStdStr() : text.Left(dot);
    }
    output = text + suffix;
    return true;
}

bool UninstallScript::resolveScriptValue(const CStdStr& input, CStdStr& output, int depth) {
    output = input;
    std::vector<CStdStr> parts;
    // The "@" is skipped, and the parts are resolved one by one, so that a part may itself be a
    // reference such as "!Name".
    Tokenizer(input.c_str() + 1, '.', 0).GetAllTokens(parts);
    for (CStdStr& part : parts) {
        CStdStr value;
        resolve(part, value, depth + 1);
        part = value;
    }
    // A part may have turned into text with dots of its own, so the parts are joined and divided
    // again at the last dot, now into section and key.
    const CStdStr joined = JoinWith(parts, '.');
    const int dot = joined.ReverseFind('.');
    if (dot < 0) {
        return false;
    }
    CStdStr section;
    CStdStr key;
    if (resolve(joined.Left(dot), section, depth + 1) &&
        resolve(joined.Mid(dot + 1), key, depth + 1)) {
        // Sections have flat names: "@Uninstall.Drivers.Laser" reads the key "Laser" in the
        // section [Drivers]. WriteToScript stores values the same way, so a path written there can
        // be read back here.
        output = app_.GetUninstallScript().GetValue(AfterLastDot(section), key);
    }
    return true;
}

bool UninstallScript::resolveVariable(const CStdStr& input, CStdStr& output, int depth) {
    std::vector<CStdStr> parts = SplitAt(input, '.');
    // Without a dot the text after "!" is a variable's name. With dots each part is resolved alone
    // and the results are joined again, so with A = "x" the reference "!A.b" gives "x.b".
    if (parts.size() == 1) {
        output = variable(input.Mid(1));
        return true;
    }
    for (CStdStr& part : parts) {
        CStdStr value;
        resolve(part, value, depth + 1);
        part = value;
    }
    output = JoinWith(parts, '.');
    return true;
}

// For callers that can use the text even when a reference fails: the answer of ResolveScriptString
// is dropped and its output returned as it is.
CStdStr UninstallScript::resolved(const CStdStr& argument) {
    CStdStr output;
    ResolveScriptString(argument, output);
    return output;
}

// Returns the entry itself, so that handlers both read a variable and assign to it through this
// one function.
CStdStr& UninstallScript::variable(const CStdStr& name) {
    return app_.GetVariables()[name];
}

// --- Commands ---

int UninstallScript::startUninstall(const std::vector<CStdStr>& arguments) {
    if (arguments.size() < 2 || arguments.size() > 6) {
        LogInvalidParameters("StartUninstall");
        return kGoesOn;
    }
    const CStdStr scriptWindow = arguments.size() >= 4 ? arguments[3] : CStdStr();
    const bool wait = arguments.size() == 5 && EqualIgnoreCase(arguments[4], "wait");
    const CStdStr secondGauge = arguments.size() >= 6 ? arguments[5] : CStdStr();
    // The chosen script has to be in place before the engine runs. If it is missing or refused,
    // the section ends here, so the script lines after StartUninstall are not reached.
    const ScriptHost::ChosenScript chosen = app_.UseChosenScript(scriptWindow);
    if (chosen == ScriptHost::ChosenScript::kMissing ||
        chosen == ScriptHost::ChosenScript::kRefused) {
        return kEndsSection;
    }
    // A run refused because one is active is logged there; the section goes on.
    app_.RunEngine(arguments[0], arguments[1], arguments[2], secondGauge, wait, true);
    return kGoesOn;
}

// The path's last part is the key and the parts before it are sections, each listed in the one
// before. WriteToScript("Uninstall.Drivers.Laser", "true") writes Drivers=1 in [Uninstall] and
// Laser=1 in [Drivers].
void UninstallScript::writeToScript(const std::vector<CStdStr>& arguments) {
    if (arguments.empty()) {
        LogInvalidParameters("WriteToScript");
        return;
    }
    // The path is resolved as a whole first, so that one reference may supply several parts; each
    // part is resolved again below.
    const std::vector<CStdStr> parts = SplitAt(resolved(arguments[0]), '.');
    if (parts.size() < 2) {
        return;
    }
    // Every part and the value are resolved and checked before anything is written, so that a
    // path that fails half-way leaves the script as it was.
    std::vector<CStdStr> sections;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        CStdStr part;
        if (!ResolveScriptString(parts[i], part)) {
            return;
        }
        // A part was split at the dots before it was resolved, so a dot in it now comes from its
        // reference, and the last piece is the section's name.
        sections.push_back(AfterLastDot(part));
    }
    CStdStr value;
    if (!ResolveScriptString(arguments.size() > 1 ? arguments[1] : CStdStr(), value)) {
        GetDebugLog() << kLogPrefix << "WriteToScript: Unable to resolve script string : "
                      << (arguments.size() > 1 ? arguments[1] : CStdStr()) << std::endl;
        return;
    }
    // The words become "1" and "0", so the state of a check box and a written-out truth value look
    // the same in the script.
    if (EqualIgnoreCase(value, "true")) {
        value = "1";
    } else if (EqualIgnoreCase(value, "false")) {
        value = "0";
    }
    CStdStr key;
    if (!ResolveScriptString(parts.back(), key)) {
        return;
    }
    IniFile& script = app_.GetUninstallScript();
    for (const CStdStr& name : sections) {
        // An empty name is accepted if the script already has such a section, but none is created
        // for it.
        if (name.empty() && script.GetSection(name) == nullptr) {
            return;
        }
    }
    // Each level lists the next with "1"; the first names a section only.
    bool writable = sections[0].find_first_of("]\r\n") == CStdStr::npos;
    for (size_t i = 1; i < sections.size() && writable; ++i) {
        writable = inisyntax::IsWritableEntry(sections[i], "1");
    }
    // The checks cover the complete path before the first write, since an entry refused later
    // would leave the sections above it changed.
    if (!writable || !inisyntax::IsWritableEntry(key, value)) {
        CStdStr path = JoinWith(sections, '.') + "." + key;
        GetDebugLog() << kLogPrefix << "WriteToScript: entry not written: " << path << std::endl;
        return;
    }
    IniSection* section = nullptr;
    for (const CStdStr& name : sections) {
        // The first section has none above it to be listed in. From the second on, the name is
        // entered in the section above before section moves down.
        if (section != nullptr) {
            section->SetValue(name, "1");
        }
        section = script.GetOrCreateSection(name);
    }
    // section is not null here: a path of fewer than two parts was turned away at the start, so
    // the loop ran at least once.
    section->SetValue(key, value);
}

void UninstallScript::writeTreeToScript(const std::vector<CStdStr>& arguments) {
    if (arguments.empty() || arguments.size() > 2) {
        return;
    }
    Tree* tree = FindTree(arguments[0]);
    if (tree == nullptr) {
        return;
    }
    std::vector<CStdStr> names;
    // The optional second argument is a list of names divided by "|". Without it SaveTree gets an
    // empty list.
    if (arguments.size() == 2) {
        Tokenizer(arguments[1].c_str(), '|', 0).GetAllTokens(names);
    }
    ScriptControl::SaveTree(app_.GetUninstallScript(), *tree, tree->GetRootItem(),
                            tree->GetTreeName(), names, true);
}

// The first and third arguments are resolved, the text to be replaced is taken literally:
// FormatString("Remove NAME?", "NAME", "!Printer", "Text") with Printer = "Laser" sets Text to
// "Remove Laser?".
void UninstallScript::formatString(const std::vector<CStdStr>& arguments) {
    if (arguments.size() != 4) {
        return;
    }
    CStdStr text = resolved(arguments[0]);
    // An empty text returns before the assignment, so the variable keeps its earlier value.
    if (text.empty()) {
        return;
    }
    text.Replace(arguments[1].c_str(), resolved(arguments[2]).c_str());
    variable(arguments[3]) = text;
}

void UninstallScript::formatStringEx(const std::vector<CStdStr>& arguments) {
    if (arguments.size() < 2) {
        return;
    }
    // The format is split before each "%" but its first; each value fills one piece.
    CStdStr format = arguments[0];
    CStdStr result;
    const int first = format.Find('%');
    // The search starts after the first "%", so each piece holds at most one. For "%s on %s" the
    // pieces are "%s on " and "%s"; the values "Laser" and "LPT1" give "Laser on LPT1".
    int start = first < 0 ? 0 : first + 1;
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        const int end = format.Find('%', start);
        const CStdStr piece = end < 0 ? format : format.Left(end);
        result += FormatWithString(piece, resolved(arguments[i]));
        format = end < 0 ? CStdStr() : format.Mid(end);
        // The rest begins with the "%" that ended the last piece, so the next search has to start
        // behind it.
        start = 1;
    }
    // What the format holds beyond the piece of the last value is left out of the result.
    variable(arguments.back()) = result;
}

void UninstallScript::changeLanguage(const std::vector<CStdStr>& arguments) {
    if (arguments.size() != 1) {
        return;
    }
    wxWindow* top = app_.GetTopWindow();
    if (top == nullptr) {
        return;
    }
    // wxQueueEvent takes ownership of the event, so it must be on the heap and must not be deleted
    // here. It is handled later in the event loop, so script lines that follow may still run in
    // the old language.
    auto* event = new wxCommandEvent(kEvtChangeLanguage, 0);
    event->SetString(ToWxString(resolved(arguments[0])));
    wxQueueEvent(top, event);
}

void UninstallScript::treeNodeCount(const std::vector<CStdStr>& arguments) {
    if (arguments.size() != 3) {
        return;
    }
    Tree* tree = FindTree(arguments[0]);
    if (tree == nullptr) {
        return;
    }
    const wxTreeItemId item = tree->FindItemByPath(arguments[1]);
    // The false counts direct children and not their descendants. A path that finds no item gives
    // 0, whereas an unknown tree returned earlier and left the variable unchanged.
    const size_t count = item.IsOk() ? tree->GetChildrenCount(item, false) : 0;
    CStdStr text;
    text.Format("%u", static_cast<unsigned>(count));
    variable(arguments[2]) = text;
}

void UninstallScript::printerBusy(const std::vector<CStdStr>& arguments) {
    if (arguments.size() != 2) {
        LogInvalidParameters("PrinterBusy");
        return;
    }
    // A printer that cannot be opened counts as idle, so that it can still be removed.
    variable(arguments[1]) =
        PrinterComponent::IsQueueEmpty(resolved(arguments[0])) ? "false" : "true";
}

// The arguments are the variable for the result, the action's keyword, and then its fields. The
// keyword and the variable's name are used unresolved.
void UninstallScript::runUninstallAction(const std::vector<CStdStr>& arguments) {
    if (arguments.size() < 3) {
        return;
    }
    const CStdStr& keyword = arguments[1];
    std::vector<CStdStr> fields;
    for (size_t i = 2; i < arguments.size(); ++i) {
        fields.push_back(resolved(arguments[i]));
    }
    if (EqualIgnoreCase(keyword, "RunLibFunction")) {
        // The library function's argument text holds several values, each resolved on its own.
        std::vector<CStdStr> pieces = SplitAt(arguments.back(), '|');
        for (CStdStr& piece : pieces) {
            piece = resolved(piece);
        }
        fields.back() = JoinWith(pieces, '|');
    }
    CustomFactory factory(nullptr);
    const std::unique_ptr<Action> action = factory.createAction(keyword, fields);
    // A keyword for which the factory makes no action and an action that fails both give "false",
    // so a script cannot tell them apart.
    variable(arguments[0]) = action != nullptr && action->Perform() ? "true" : "false";
}

// The steps depend on their order: the list is emptied, read anew from the uninstall script, and
// then turned into items. With an empty list the tree is not touched.
void UninstallScript::populateUninstallTree(const std::vector<CStdStr>& arguments) {
    if (arguments.size() > 2) {
        return;
    }
    // The list is what the script names now: a script cleared since the last call shows none of
    // its old components.
    components_.clear();
    ReadComponentList(kUninstallSection);
    if (components_.empty()) {
        // Nothing left to choose: Engine removes the uninstaller itself.
        app_.GetUninstallScript()
            .GetOrCreateSection(kUninstallSection)
            ->SetValue(kUninstallerKey, "1");
        return;
    }
    Tree* tree = FindTree(arguments.empty() ? CStdStr() : arguments[0]);
    if (tree != nullptr) {
        PopulateTree(*tree, arguments.size() > 1 ? arguments[1] : CStdStr());
    }
}

// --- The component tree ---

void UninstallScript::ReadComponentList(const CStdStr& name) {
    // The names are appended, so the caller has to empty components_ first. A missing section adds
    // nothing, which leads to the same result as an empty one.
    if (IniSection* section = app_.GetUninstallScript().GetSection(name)) {
        for (CStdStr& key : KeysOf(*section)) {
            components_.push_back(std::move(key));
        }
    }
}

void UninstallScript::PopulateTree(Tree& tree, const CStdStr& window) {
    IniFile& script = app_.GetUninstallScript();
    UninstallLog& log = app_.GetUninstallLog();
    for (const CStdStr& name : components_) {
        const wxTreeItemId item =
            AddComponentItem(tree, name, NlsFile::GetString(kComponentTexts + name), window);
        if (item.IsOk()) {
            // The log names the components that need this one, and each is entered as a dependency
            // of the item. Items that could not be added are passed over.
            CStdStringList requiredBy(0);
            log.GetRequiredBy(name, requiredBy);
            for (const CStdStr& requirer : requiredBy) {
                tree.AddItemDependency(item, requirer);
            }
        }
        // A section with the component's own name lists what goes below its item; a component
        // without such a section stays a single item.
        if (IniSection* section = script.GetSection(name)) {
            PopulateTreeSection(tree, *section, name, window);
        }
    }
    std::vector<CStdStr> noFields;
    ScanAction scan(noFields);
    // The scanner's item depends on a device being found, not on the uninstall script, so it can
    // appear without being in components_.
    if (scan.HasMatchingDevice()) {
        AddComponentItem(tree, kScannerItem,
                         NlsFile::GetString(kComponentTexts + CStdStr(kScannerItem)), window);
        GetDebugLog() << "UninstallScript::PopulateTree: scanner found." << std::endl;
    } else {
        GetDebugLog() << "UninstallScript::PopulateTree: scanner NOT found." << std::endl;
    }
}

void UninstallScript::PopulateTreeSection(Tree& tree, IniSection& section, const CStdStr& component,
                                          const CStdStr& window) {
    IniFile& script = app_.GetUninstallScript();
    const bool printers = component.EqualsNoCase(kPrinters);
    const bool devices = printers || component.EqualsNoCase(kDrivers);
    // The keys were copied out by KeysOf, so the look at a further section inside the loop does
    // not disturb this walk.
    for (const CStdStr& key : KeysOf(section)) {
        CStdStr path;
        wxTreeItemId item;
        if (devices) {
            // Every printer (driver) item has the short name "Printer#" ("Driver#"), numbered
            // as it is added; it shows and saves the printer's (driver's) own name.
            path = component + (printers ? ".Printer#" : ".Driver#");
            item = AddComponentItem(tree, path, key, window);
            if (TreeData* data = tree.GetTreeData(item)) {
                // Items of this kind share a numbered short name, so without the save name the
                // script would receive that in place of the device's name.
                data->SetSaveName(key);
            }
            // Only a printer has a queue; a driver of the same name stays free to choose.
            if (item.IsOk() && printers && !PrinterComponent::IsQueueEmpty(key)) {
                tree.SetItemState(item, kBusyPrinterState);
                // The state sets the picture and this call blocks the choice; both are needed for
                // a busy printer to look and act locked.
                tree.EnableItem(item, false);
            }
        } else {
            // This path also names the section for the next level: the key "Tools" of "Utility"
            // gives "Utility.Tools", and the keys of [Utility.Tools] become its sub-items.
            path = component + "." + key;
            item = AddComponentItem(tree, path, NlsFile::GetString(kComponentTexts + key), window);
        }
        // Moves on to the newest sub-item, if there are any. Its parent is then this key's item;
        // without sub-items the parent is the component's item.
        wxTreeItemId last = item;
        if (IniSection* sub = script.GetSection(path)) {
            for (const CStdStr& subKey : KeysOf(*sub)) {
                last = AddComponentItem(tree, path + "." + subKey,
                                        NlsFile::GetString(kComponentTexts + subKey), window);
            }
        }
        // NOTE: the root is hidden and cannot be expanded.
        if (const wxTreeItemId parent = last.IsOk() ? tree.GetItemParent(last) : wxTreeItemId();
            parent.IsOk() && parent != tree.GetRootItem()) {
            // Expanding comes after the items are added, because an item without children has
            // nothing to expand.
            tree.Expand(parent);
        }
    }
}
