// UninstallScript: the uninstaller's own commands of the line-based script form, the references
// that script arguments may hold, and the blocks that see the application's reboot alert and
// variables. The application owns one and registers it with the script control.
//
// Commands (names ignoring case; every command goes on with the next line, answer 1, unless said):
//   StartUninstall(window, gauge, status[, script window[, "wait"[, second gauge]]])
//       checks the script chosen in the script window (UninstallApp::UseChosenScript): a missing
//       or refused file ends the section (answer 0) without a run; then runs Engine with the
//       progress channel. "wait" counts only as the fifth of exactly five arguments.
//   ClearScript                  empties the uninstall script.
//   WriteToScript(path[, value]) writes the value at the dotted path (see WriteToScript below).
//   WriteTreeToScript(tree[, names])  the check states of the tree's items (ScriptControl::SaveTree
//       from the root, in the section of the tree's name; names: sections, separated by "|",
//       whose items write their text instead).
//   SetVariable(name, value)     FormatString(text, search, replacement, name)
//   FormatStringEx(format, values..., name)    ChangeLanguage(language)
//   TreeNodeCount(tree, path, name)            PrinterBusy(printer, name)
//   RunUnInstallAction(name, keyword, fields...)
//   PopulateUninstallTree([tree[, window]])  the component list read anew from [Uninstall]; when
//       it names nothing, [Uninstall] gets Uninstaller=1 (Engine then removes the uninstaller);
//       otherwise the tree's items are added (PopulateTree), again on every call.
// A wrong number of arguments does nothing; StartUninstall, WriteToScript and PrinterBusy log
// "ScriptControl::RunScript:<command>: Invalid parameters.".
//
// References (ResolveScriptString), by the first character of the argument:
//   #name[:n][.suffix]  the text the window registry holds for the window, less its last n dotted
//                       parts, then the suffix; given as it is, without expansion, since it is
//                       what a user typed or the system named. An unknown window: the input and
//                       false.
//   @section.key        the value of the uninstall script (each dotted part resolved first); the
//                       input and false without a dot.
//   !name[.word...]     the variable (made empty when missing), the further parts resolved.
//   anything else       the text itself.
// Every form but "#" then expands $system variables$ and %Section.Key% language texts. References
// nest at most kMaxNesting deep; a deeper one gives the input and false.
//
// GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "framework/base/CustomEvents.h"
#include "framework/scripts/ScriptExtension.h"

class IniSection;
class Tree;
class UninstallApp;

// Posted by ChangeLanguage to the application's top window, its string the language. No window
// handles it yet.
inline const CommandEventType kEvtChangeLanguage(8010);

class UninstallScript : public ScriptExtension {
  public:
    // How deep references may nest in one another before resolution gives up.
    static constexpr int kMaxNesting = 32;

    // The application whose script, variables, log and engine runs the commands use; it outlives
    // the extension.
    explicit UninstallScript(UninstallApp& app) : app_(app) {}

    int RunScript(const CStdStr& action, const std::vector<CStdStr>& arguments) override;
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override;
    // A block over the whole section with the application's reboot alert ("IsRebootSet") and
    // variables.
    std::unique_ptr<ScriptBlock> CreateBlock(const ScriptSection& section) override;

    // One top-level item per component of the list: its language text "Components.<name>", the
    // components that need it (the uninstall log's RequiredBy) as its dependencies, and the items
    // of the script's section of its name (PopulateTreeSection); then the item "scanner" when a
    // scanner of the driver list is plugged in.
    void PopulateTree(Tree& tree, const CStdStr& window);
    // The items of one component's section: for "Printers" and "Drivers" one item per printer or
    // driver ("Printers.Printer#", "Drivers.Driver#"), showing and saving its name, a printer with
    // a waiting job greyed (state image 4) and disabled; for any other component one item per
    // sub-component, and the items of the section named by its path. Each key's parent item is
    // expanded.
    void PopulateTreeSection(Tree& tree, IniSection& section, const CStdStr& component,
                             const CStdStr& window);
    // Appends the non-empty key names of the uninstall script's section to the component list, in
    // file order.
    void ReadComponentList(const CStdStr& section);
    const std::vector<CStdStr>& GetComponentList() const { return components_; }

  private:
    int startUninstall(const std::vector<CStdStr>& arguments);
    void writeToScript(const std::vector<CStdStr>& arguments);
    void writeTreeToScript(const std::vector<CStdStr>& arguments);
    void formatString(const std::vector<CStdStr>& arguments);
    void formatStringEx(const std::vector<CStdStr>& arguments);
    void changeLanguage(const std::vector<CStdStr>& arguments);
    void treeNodeCount(const std::vector<CStdStr>& arguments);
    void printerBusy(const std::vector<CStdStr>& arguments);
    void runUninstallAction(const std::vector<CStdStr>& arguments);
    void populateUninstallTree(const std::vector<CStdStr>& arguments);

    // ResolveScriptString at a nesting depth.
    bool resolve(const CStdStr& input, CStdStr& output, int depth);
    // The form of each first character, before the expansion.
    bool resolveWindowText(const CStdStr& input, CStdStr& output);
    bool resolveScriptValue(const CStdStr& input, CStdStr& output, int depth);
    bool resolveVariable(const CStdStr& input, CStdStr& output, int depth);
    // The argument resolved; its output whatever the answer.
    CStdStr resolved(const CStdStr& argument);
    // The variable of the name, made empty when missing.
    CStdStr& variable(const CStdStr& name);

    UninstallApp& app_;
    std::vector<CStdStr> components_;
};
