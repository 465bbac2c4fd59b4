// ScriptControl: the one entry point through which the windows run their behaviour scripts.
//
// Initialize loads the GUI script once at start-up, from the folder "config" beside the program's
// working folder (C:\A\config for a program C:\A\B\prog.exe), and chooses the script's generation
// from the value ScriptVersion of its section Version: a value holding "." whose part before the
// first "." reads as a number above 0 selects the CGF language, anything else (no value, "0.9",
// "2") the older line-based form. Windows then ask it to run the sections of their events
// (RunControlEvent, RunInit, RunLoad, RunClose, RunEnableControls), script functions and timers
// any section (parseSection); section names are matched ignoring case.
//
// CGF: the section's lines go to the driver, which scans, parses and runs them; the first section
// with lines hands the driver the control names of the templates once (LoadControlNames). The
// driver's messages go to the script log, which may be switched off; a section that does not
// parse is named in the debug log all the same, at the file's line where its first fault is:
//   ScriptControl::parseSection: The script does not parse: <path>, line <n>, section <name>:
//   <the driver's message>   (one line)
// parseSection reports false for a CGF section also after it ran, so RunClose runs both the
// window's Close section and Main.Close, and a frame always goes on to the application's cancel
// confirmation.
//
// Line-based: the section becomes a block (CreateBlock, ScriptBlock.h), whose chosen lines, each an
// action name and its arguments separated by ",", are appended to the current lines; parseSection
// reports true for a section it parsed. RunScript then runs and consumes them: each line goes
// first to the extension's RunScript (0 ends the run with true, 1 goes on with the next line),
// then to the built-in actions (ScriptActions.h); a name that none has logs
// "ScriptControl::RunScript: Action name is invalid: " and the name. Break ends the run with
// false. Before it runs, every line is appended to the action log "cgf.log" in the temporary
// folder when that file exists (nothing creates it): "[MM/DD/YYYY HH:MM:SS] " on the layer's
// clock, the name, and the arguments as the script wrote them (a reference such as #Password,
// never its value) joined by "," in parentheses, in the file's own encoding. So RunClose runs
// "Main.Close" only when the window has no Close section (or its block failed).
//
// All state is static, set by Initialize and kept until the program ends; the application, the
// extension and the driver belong to the application, which keeps them alive as long. GUI thread
// only. A section may be run from inside a running one (a script function that runs a section):
// the driver gets a copy of the lines, so the inner run leaves the outer one's lines alone.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "cgf/ScriptDriver.h"
#include "core/CStdStr.h"
#include "framework/scripts/ScriptBlock.h"
#include "framework/scripts/ScriptExtension.h"
#include "framework/scripts/ScriptFile.h"

class BaseApp;
class CheckTree;
class IniFile;
class TreeData;
class wxTreeItemId;
class wxWindow;

class ScriptControl {
  public:
    ScriptControl() = delete;

    // Stores the application, the extension (may be null) and the driver, then loads the script
    // file: an empty name is "main.cgf" in the config folder, a name with a folder part is used
    // as it stands, any other name is taken in the config folder. A file that does not exist
    // logs "ScriptControl::Initialize: Script file does not exist:" and its path and gives false,
    // the script left as it was; a file that cannot be read gives false. With a CGF script the
    // driver is initialised with the variables, resolves the references to controls with
    // CellReference::Resolve and is marked initialised. True otherwise.
    static bool Initialize(BaseApp* application, ScriptExtension* extension,
                           const CStdStr& fileName, ScriptDriver* driver,
                           const std::map<CStdStr, CStdStr>& variables);

    // Runs the section of the name (see the top of this file). False when the script has no
    // such section, and for every CGF section. keep: the driver keeps what it needs of the
    // sections still running (see ScriptDriver::Parse). A line-based section whose block fails
    // to parse logs "ScriptControl::parseSection: Block parsing failed." and gives false; one
    // nested too deep gives false with the block's own line.
    static bool parseSection(const CStdStr& name, bool keep);
    // Runs and consumes the collected lines of a line-based script for the window (may be null):
    // true when every line ran or the extension ended the run, false when Break did. Lines that
    // the actions collect meanwhile wait for the next run. True at once for CGF.
    // A run started while ScriptDriver::kMaxSectionRuns runs run, each inside the one before (a
    // section that runs itself through RunSection, or through the window events its actions
    // raise), is refused with one category-0 line of the script log and gives false, which ends
    // the run of the RunSection that asked for it, and so on back to the run of the chain's first
    // section, the one that an event or a Load section started, which gives false too. So a
    // section that runs itself twice runs 200 times in all, not 2^200.
    static bool RunScript(wxWindow* window);

    // The extension's resolution of a script argument; false, the output untouched, without an
    // extension.
    static bool ResolveScriptString(const CStdStr& input, CStdStr& output);

    // The extension's block for the section when it gives one, else a plain block for the whole
    // section without reboot flag, variables or component map.
    static std::unique_ptr<ScriptBlock> CreateBlock(const ScriptSection& section);

    // Hands the driver the names of the controls of every window template but the root one, the
    // first time: returns the driver's answer then (1 for true), and the number of names kept on
    // every later call, which hands nothing.
    static int LoadControlNames();

    // The event runners; each returns the result of the last parseSection it makes, and each
    // section run so starts a chain of section runs for the driver (ScriptDriver::StartChain).
    // All but RunControlEvent return false at once for an empty window name.
    // "<window>.<control>.<event>", keep off.
    static bool RunControlEvent(const CStdStr& window, const CStdStr& control,
                                const CStdStr& event);
    // "<window>.Init", keep off for the windows "App" and "Main" (any case), else on.
    static bool RunInit(const CStdStr& window);
    // "<window>.Load", keep on.
    static bool RunLoad(const CStdStr& window);
    // "<window>.Close", keep off; when that reports false, "Main.Close", keep off.
    static bool RunClose(const CStdStr& window);
    // "<window>.EnableControls", keep on.
    static bool RunEnableControls(const CStdStr& window);

    // Shows the window (registered under the name, else made under the runner from the template
    // of that name in "ROOT") in a place:
    // - another window's name: that window hides, and the window takes its outer size as client
    //   size, its parent, and shows;
    // - "<splitter>.left" or ".top" (any case): the window moves into the splitter (a
    //   SplitterWindow); an empty splitter takes it as its only window, at its sash position
    //   again; else it takes the place of the first pane (GetFirstPane, which is the only window
    //   of a splitter that is not split), which hides;
    // - "<splitter>.right" or ".bottom": the window moves into the splitter; a splitter that is
    //   not split splits with it as second pane (vertically when its mode is vertical) at its sash
    //   position, an empty one takes it as its only window; else it takes the place of the second
    //   pane (GetSecondPane), which hides.
    // A window that moves from one pane of the splitter to the other takes the place of the
    // other pane's window, which hides, and the splitter holds it alone; a window that leaves a
    // pane of another splitter is taken out of that one (SplitterWindow::RemovePane).
    // Nothing happens when a window or the splitter is missing, or for another pane word; a move
    // into the window itself or a window inside it (its own splitter, the window whose place it
    // would take) is refused with the log line "ScriptControl::ChangeWindow: Window cannot move
    // into itself or a window inside it: <window> into <place>". With capture, the pane window
    // that was in the place before (even the window itself) is remembered in the application's
    // window history as "<its registered name>,<place>".
    static void ChangeWindow(wxWindow* runner, const CStdStr& window, const CStdStr& place,
                             bool capture);

    // Writes the check states of the start node's subtree into the script model (the uninstall
    // script), as value lines "<node key>=<state>" in sections named after the parents' keys: the
    // given section for the start node's children, each child's key for its own children. A
    // node's key is its save name, else its name; a node with a virtual parent writes its line
    // into the section of that name instead. The state is "2" fully checked, "1" partly checked,
    // "0" otherwise (withPartial); without withPartial "1" for checked or partly checked, else "0".
    // In a section whose name is in sectionNames the node's text value stands for its state. A
    // node without a check box writes no line, but its children do. When the start node is the
    // root or fully checked, its hidden nodes are written first (SaveTreeNode). A value that is
    // there already is replaced; nothing is written to disk (the caller saves the model). Each
    // section that gets a line is created when missing, and so is the section of a start node
    // with children. A line whose key holds "=" or a line break or begins with "[" or ";", or whose
    // value holds a line break, would not read back as written: it is left out with the log line
    // "ScriptControl::SaveTree: entry not written: <section>.<key>".
    static void SaveTree(IniFile& script, CheckTree& tree, const wxTreeItemId& start,
                         const CStdStr& section, const std::vector<CStdStr>& sectionNames,
                         bool withPartial);
    // Writes a hidden node into the section of its parent's key: "2" (withPartial) or "1" when
    // it was hidden with the mark kManualFullCheck, else "0"; its text value when the parent's
    // name is in sectionNames. Then its own hidden nodes, with it as their parent.
    static void SaveTreeNode(IniFile& script, CheckTree& tree, const TreeData& hidden,
                             const TreeData& parent, const std::vector<CStdStr>& sectionNames,
                             bool withPartial);

    // The application given to Initialize; null before.
    static BaseApp* GetApplication();
    // The integer part of ScriptVersion: 0 or less line-based, 1 or more CGF.
    static int GetScriptVersion();
    static const ScriptFile& GetScriptFile();
    // Line-based: the lines collected and not yet run; CGF: the lines of the section handed to
    // the driver last.
    static const std::vector<CStdStr>& GetCurrentLines();

    // Forgets everything Initialize set, the script and the lists (part of the library's reset
    // for tests).
    static void ResetForTests();
};
