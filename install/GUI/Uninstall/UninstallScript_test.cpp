// The uninstaller's commands and references of line-based scripts.
#include "Uninstall/UninstallScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Uninstall/UninstallApp.h"
#include "Uninstall/testsupport/FakeEngine.h"
#include "Uninstall/testsupport/ProgressWindows.h"
#include "Uninstall/testsupport/UninstallTest.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "framework/controls/Tree.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/DeviceSetup.h"
#include "platform/KernelObjects.h"
#include "platform/MessageBox.h"
#include "platform/Spooler.h"
#include "script/DriversIni.h"

namespace {

using namespace uninstalltest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The labels the tree tests expect come from [Components]. The two captions tell the refusals of a
// chosen script apart: ScriptInvalidTitle for a file that is not there, SelectExistingScript for
// one that exists but is not accepted.
constexpr char kMessagesOfScripts[] =
    "[Global]\n"
    "SelectExistingScript=Select a script\n"
    "ScriptNoinstalloptions=It removes nothing.\n"
    "[Script]\n"
    "ScriptInvalidTitle=Invalid script\n"
    "ScriptInvalid=No such script.\n"
    "[Components]\n"
    "A=Component A\n"
    "B=Component B\n"
    "Printers=All printers\n"
    "Drivers=All drivers\n"
    "scanner=The scanner\n";

// The fixture does not create this file, so a test that needs it must write it first; the refusal
// test relies on its absence in its first case.
constexpr char kChosen[] = "C:\\Work\\own.isf";
// Compared as a whole line, so it must match the application's log text to the letter.
constexpr char kRunRefused[] = "UninstallApp::RunEngine: a run is already active.";

// Gives each test a running application, language texts and a shown frame. The commands are called
// on the extension directly; only the tests that write a main.cgf go through ScriptControl.
class UninstallScriptTest : public UninstallTest {
  protected:
    void SetUp() override {
        UninstallTest::SetUp();
        ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\NLS\\en.nls", kMessagesOfScripts));
        PathObject messages;
        messages.SetDir(std::string(kConfig) + "\\NLS");
        ASSERT_TRUE(NlsFile::InitializeFromFiles(messages, "en"));
        Make({});
        frame_ = new wxFrame(nullptr, wxID_ANY, "Script", wxDefaultPosition, wxSize(300, 300));
        frame_->Show();
    }

    UninstallScript& Extension() { return App().GetScriptExtension(); }

    // Calls the extension without the script parser, so the answer is the command's own: 1 to go
    // on, 0 to end the section, -1 for a name it does not know.
    int Run(const char* action, const std::vector<CStdStr>& arguments) {
        return Extension().RunScript(action, arguments);
    }

    // The variable's value; "(none)" when the variables have no such name.
    std::string Variable(const std::string& name) {
        // Looks the name up with find, because operator[] would create the variable and a test
        // could no longer tell a missing one from an empty one.
        const ScriptVariables& variables = App().GetVariables();
        const auto found = variables.find(name);
        return found == variables.end() ? "(none)" : found->second;
    }

    // Registers a window of the name holding the text, as the control factory registers its
    // controls; the window may be null.
    static int RegisterText(const char* name, const std::string& text, wxWindow* window = nullptr) {
        // A registered text is enough for "#name" references, so most callers leave the window
        // null. The id is returned for a test that unregisters the name itself.
        const int id = WindowRegistry::Register(name);
        WindowRegistry::SetText(id, text);
        WindowRegistry::SetWindow(id, window);
        return id;
    }

    // A Tree in the test's frame, registered under the name.
    Tree& MakeTree(const char* name) {
        const int id = WindowRegistry::Register(name);
        // The tree takes the id of its registered name, and SetWindow then ties the name to it,
        // which is how the commands find it. As a child of frame_ it is destroyed along with the
        // frame, so only a reference is handed out.
        auto* tree = new Tree(frame_, id, nullptr, wxPoint(0, 0), wxSize(280, 280),
                              CheckTree::kDefaultStyle);
        WindowRegistry::SetWindow(id, tree);
        return *tree;
    }

    static std::string Text(Tree& tree, const char* path) {
        const wxTreeItemId item = tree.FindItemByPath(path);
        return item.IsOk() ? FromWxString(tree.GetItemText(item)) : "(no item)";
    }

    // The printers P1 (idle) and P2 (a job waiting) of the driver.
    static void SeedPrinters(const std::string& driverName) {
        // The driver is seeded before the printers that name it. Both seed calls answer 0 for
        // success, whereas AddPrintJob answers a job number, so there 0 is the failure.
        platform::DriverInfo6 driver;
        driver.name = driverName;
        ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
        for (const char* name : {"P1", "P2"}) {
            platform::PrinterInfo2 printer;
            printer.printerName = name;
            printer.portName = "LPT1:";
            printer.driverName = driverName;
            printer.printProcessor = "winprint";
            ASSERT_EQ(platform::SeedPrinter(printer), 0u);
        }
        ASSERT_NE(platform::AddPrintJob("P2", platform::PrintJobScript()), 0u);
    }

    wxFrame* frame_ = nullptr;
};

// --- References ---

struct ReferenceCase {
    const char* input;
    const char* output;
    // The answer expected from ResolveScriptString. In each row with false the output is the
    // input, unchanged.
    bool resolved;
};

// Window Path holds a path with "$" in it, window T an item path; variable v "val", dir a path
// with a system variable; the script [Uninstall] Printers=2.
const ReferenceCase kReferenceCases[] = {
    {"#Path", "C:\\a$b\\c$d", true},
    {"#path", "C:\\a$b\\c$d", true},
    {"#T:1", "Printers", true},
    {"#T:1.Name", "Printers.Name", true},
    {"#T:3", "", true},
    {"#T:", "Printers.P1", true},
    {"#Nope", "#Nope", false},
    {"@Uninstall.Printers", "2", true},
    {"@Uninstall.Nothing", "", true},
    {"@x", "@x", false},
    {"!v.word", "val.word", true},
    {"!dir", "C:\\WINDOWS\\x", true},
    {"%Components.A%", "Component A", true},
    {"plain $WINDOWS_DIR$", "plain C:\\WINDOWS", true},
    // Bad input: each gives its output and answer, and nothing breaks.
    {"#", "#", false},
    {"@", "@", false},
    {"!", "", true},
    {"@a..b", "", true},
    {"", "", true},
};

TEST_F(UninstallScriptTest, ReferencesGiveTheirTextsAndAnswers) {
    // The piece between the two dollar signs looks like a system variable, so this text would show
    // a wrong expansion of a window's text.
    RegisterText("Path", "C:\\a$b\\c$d");
    // With this text "#T:1" drops one dotted part and gives "Printers", "#T:1.Name" then adds the
    // suffix for "Printers.Name", and "#T:3" asks for more parts than the two there are and gives
    // an empty text.
    RegisterText("T", "Printers.P1");
    App().GetVariables()["v"] = "val";
    // The system variable sits in the variable's value, not in the argument, so "!dir" shows that
    // expansion comes after the lookup.
    App().GetVariables()["dir"] = "$WINDOWS_DIR$\\x";
    App().GetUninstallScript().SetValue("Uninstall", "Printers", "2");
    for (const ReferenceCase& c : kReferenceCases) {
        // Set anew for each row, so that a row expecting an empty output fails if the output is
        // not written at all.
        CStdStr output = "untouched";
        EXPECT_EQ(Extension().ResolveScriptString(c.input, output), c.resolved) << c.input;
        EXPECT_EQ(output, c.output) << c.input;
    }
    // Reading must not write: "@Uninstall.Nothing" and "@a..b" both answer true with an empty
    // text, yet neither may leave a key or a section behind.
    EXPECT_EQ(ulogtest::Dump(App().GetUninstallScript()), "[Uninstall]\nPrinters=2\n\n");
}

TEST_F(UninstallScriptTest, AMissingVariableIsMadeEmpty) {
    CStdStr output;
    EXPECT_TRUE(Extension().ResolveScriptString("!missing", output));
    EXPECT_EQ(output, "");
    // Variable would give "(none)" if the reference had only answered an empty text without
    // creating the entry.
    EXPECT_EQ(Variable("missing"), "");
}

TEST_F(UninstallScriptTest, AWindowTextIsNeverExpanded) {
    // What a user typed stays as typed, language references and system variables included.
    RegisterText("Typed", "%Components.A% in $WINDOWS_DIR$");
    CStdStr output;
    EXPECT_TRUE(Extension().ResolveScriptString("#Typed", output));
    // Expansion would have given "Component A in C:\WINDOWS".
    EXPECT_EQ(output, "%Components.A% in $WINDOWS_DIR$");
}

TEST_F(UninstallScriptTest, AReferenceToItselfEndsWithoutACrash) {
    // The variable's text is the very reference that reads it, so each resolution opens another
    // until the limit of kMaxNesting stops it. The test checks the log line, not the answer or the
    // output.
    App().GetVariables()["loop"] = "@!loop.k";
    CStdStr output;
    Extension().ResolveScriptString("@!loop.k", output);
    EXPECT_THAT(LogLines(), Contains(StartsWith("UninstallScript::ResolveScriptString: references "
                                                "nest too deep: ")));
}

// --- WriteToScript ---

TEST_F(UninstallScriptTest, WriteToScriptListsEachLevelAndWritesTheValueLast) {
    // The path is walked in pairs: [Uninstall] gets Printers=1 because a further level follows,
    // and only the last pair, [Printers] P1, takes the value. "false" is stored as 0 and "TRUE"
    // below as 1, whatever their case.
    EXPECT_EQ(Run("writetoscript", {"Uninstall.Printers.P1", "false"}), 1);
    EXPECT_EQ(Script(), "[Uninstall]\nPrinters=1\n\n[Printers]\nP1=0\n\n");
    EXPECT_EQ(Run("WriteToScript", {"Uninstall.Printers.P2", "TRUE"}), 1);
    // Without a value the last key is written empty, unlike a level on the way, which gets 1.
    EXPECT_EQ(Run("WriteToScript", {"Uninstall.Drivers"}), 1);
    EXPECT_EQ(Script(), "[Uninstall]\nPrinters=1\nDrivers=\n\n[Printers]\nP1=0\nP2=1\n\n");
}

// "#T" resolves to "Printers.P1", but a level must be a single name, so only "P1" is used: first
// as the key in [Uninstall], then as the section that receives Fax. A value other than true or
// false, such as "yes", is written as it is.
TEST_F(UninstallScriptTest, WriteToScriptTakesTheLastPartOfAResolvedLevel) {
    RegisterText("T", "Printers.P1");
    App().GetVariables()["name"] = "Fax";
    EXPECT_EQ(Run("WriteToScript", {"Uninstall.#T.!name", "yes"}), 1);
    EXPECT_EQ(Script(), "[Uninstall]\nP1=1\n\n[P1]\nFax=yes\n\n");
}

TEST_F(UninstallScriptTest, WriteToScriptLeavesOutWhatItCannotWriteWhole) {
    // An entry that is already there makes the comparison meaningful: a refused write must neither
    // add to the script nor change it.
    App().GetUninstallScript().SetValue("Uninstall", "A", "2");
    const std::string before = Script();
    struct BadWrite {
        std::vector<CStdStr> arguments;
        const char* line;  // null for none
    };
    // A line break, a key with "=" or a section in brackets would read back as something else:
    // "a=b=1" would become key "a" with value "b=1". In the "[x]" row the level [Uninstall] could
    // be written, but it must not be, since the rest cannot follow. An unknown window is logged
    // when it is the value and passed over silently when it is part of the path.
    const BadWrite cases[] = {
        {{}, "ScriptControl::RunScript:WriteToScript: Invalid parameters."},
        {{"Uninstall", "x"}, nullptr},
        {{"Uninstall.P1", "a\nb"},
         "ScriptControl::RunScript:WriteToScript: entry not written: "
         "Uninstall.P1"},
        {{"Uninstall.a=b", "1"},
         "ScriptControl::RunScript:WriteToScript: entry not written: "
         "Uninstall.a=b"},
        {{"Uninstall.[x].y", "1"},
         "ScriptControl::RunScript:WriteToScript: entry not written: "
         "Uninstall.[x].y"},
        {{"Uninstall.P1", "#Nope"},
         "ScriptControl::RunScript:WriteToScript: Unable to resolve "
         "script string : #Nope"},
        {{"Uninstall.#Nope.P1", "1"}, nullptr},
        {{".P1", "1"}, nullptr},
    };
    for (const BadWrite& c : cases) {
        // Empties the log before each row, because the check below expects exactly this row's line
        // or none.
        TakeLog();
        // A refused write still answers 1, so the section goes on with its next line.
        EXPECT_EQ(Run("WriteToScript", c.arguments), 1);
        EXPECT_EQ(Script(), before) << (c.arguments.empty() ? "" : c.arguments[0]);
        if (c.line != nullptr) {
            EXPECT_THAT(LogLines(), ElementsAre(c.line));
        } else {
            EXPECT_THAT(LogLines(), IsEmpty());
        }
    }
}

// --- Variables and texts ---

TEST_F(UninstallScriptTest, TheVariableCommands) {
    App().GetVariables()["v"] = "x";
    // The name "a" is the target, while the value is resolved: "!v" gives "x" and the further part
    // ".y" is added to it.
    EXPECT_EQ(Run("SetVariable", {"a", "!v.y"}), 1);
    EXPECT_EQ(Variable("a"), "x.y");
    // Every occurrence of the search text is replaced, and the replacement is resolved first, so
    // "a-b-a" becomes "x-b-x".
    EXPECT_EQ(Run("FormatString", {"a-b-a", "a", "!v", "f"}), 1);
    EXPECT_EQ(Variable("f"), "x-b-x");
    // An empty text leaves the variable alone.
    EXPECT_EQ(Run("FormatString", {"", "a", "b", "f"}), 1);
    EXPECT_EQ(Variable("f"), "x-b-x");
    // Wrong counts do nothing.
    EXPECT_EQ(Run("SetVariable", {"b"}), 1);
    EXPECT_EQ(Run("FormatString", {"a", "a", "b"}), 1);
    EXPECT_EQ(Variable("b"), "(none)");
}

// A script's format handed to printf would read arguments that do not exist, so only the %s forms
// are filled, one value to a piece. "%5s" pads "b" to five characters and "%.1s" cuts "long" to
// "l". "%d" comes out as text, and a piece without a value is dropped: "%d%n" with one value gives
// "%d", and "<%s>" with none gives an empty text. Spare values are ignored.
TEST_F(UninstallScriptTest, FormatStringExFillsEachPieceWithoutPrintf) {
    struct FormatCase {
        std::vector<CStdStr> arguments;
        const char* stored;
    };
    const FormatCase cases[] = {
        {{"%s and %5s%%", "a", "b", "out"}, "a and     b"},
        {{"%d%n", "a", "out"}, "%d"},
        {{"<%s>", "out"}, ""},
        {{"no conversion", "a", "out"}, "no conversion"},
        {{"%s", "a", "b", "c", "out"}, "a"},
        {{"x%-3s|%.1s", "!v", "long", "out"}, "xval|l"},
    };
    App().GetVariables()["v"] = "val";
    for (const FormatCase& c : cases) {
        // Tells an empty result, as for "<%s>", from a command that stored nothing.
        App().GetVariables()["out"] = "before";
        EXPECT_EQ(Run("FormatStringEx", c.arguments), 1);
        EXPECT_EQ(Variable("out"), c.stored) << c.arguments[0];
    }
    App().GetVariables()["out"] = "before";
    EXPECT_EQ(Run("FormatStringEx", {"%s"}), 1);
    EXPECT_EQ(Variable("out"), "before");
}

// The test binds its own handler to the frame and makes the frame the top window, since that is
// where the command sends its event.
TEST_F(UninstallScriptTest, ChangeLanguagePostsItsEventToTheTopWindow) {
    App().SetTopWindow(frame_);
    std::string language;
    frame_->Bind(kEvtChangeLanguage,
                 [&](wxCommandEvent& event) { language = FromWxString(event.GetString()); });
    EXPECT_EQ(Run("ChangeLanguage", {"de"}), 1);
    // Still empty, because the event is only queued: the handler runs when RunUntil below lets the
    // event loop work.
    EXPECT_EQ(language, "");
    EXPECT_TRUE(guitest::RunUntil([&] { return language == "de"; }, "the language event"));
}

TEST_F(UninstallScriptTest, AnActionOfAnotherNameIsNotTheExtensions) {
    // The answer -1 marks a command that is not the extension's, which differs from 1 for a known
    // command with wrong arguments.
    EXPECT_EQ(Run("SetText", {"a", "b"}), -1);
}

// --- Printers and actions ---

TEST_F(UninstallScriptTest, PrinterBusyAndRunUnInstallAction) {
    SeedPrinters("Vantrel Laser");
    // The printer argument is resolved, while the second argument is taken as the name of the
    // variable for the result.
    App().GetVariables()["p"] = "P2";
    EXPECT_EQ(Run("PrinterBusy", {"!p", "busy"}), 1);
    EXPECT_EQ(Variable("busy"), "true");
    EXPECT_EQ(Run("PrinterBusy", {"P1", "busy"}), 1);
    EXPECT_EQ(Variable("busy"), "false");
    // A printer that does not exist counts as not busy; the command stores "false" and raises no
    // error.
    EXPECT_EQ(Run("PrinterBusy", {"Gone", "busy"}), 1);
    EXPECT_EQ(Variable("busy"), "false");
    EXPECT_EQ(Run("PrinterBusy", {"P1"}), 1);
    EXPECT_THAT(LogLines(), Contains("ScriptControl::RunScript:PrinterBusy: Invalid parameters."));

    ASSERT_TRUE(WriteFile("C:\\pkg\\a.txt", "a"));
    App().GetVariables()["dst"] = "C:\\dst\\";
    // The first argument names the variable for the result, the rest are the action's keyword and
    // fields. "!dst" is resolved to a directory, and the copy keeps its file name there.
    EXPECT_EQ(Run("RunUnInstallAction", {"ok", "File", "Copy", "C:\\pkg\\a.txt", "!dst"}), 1);
    EXPECT_EQ(Variable("ok"), "true");
    EXPECT_EQ(ReadFile("C:\\dst\\a.txt"), "a");
    // An unknown keyword stores "false" in the variable, but the command still answers 1, so a
    // script has to test the variable to notice the failure.
    EXPECT_EQ(Run("RunUnInstallAction", {"ok", "Nope", "x"}), 1);
    EXPECT_EQ(Variable("ok"), "false");
    EXPECT_EQ(Run("RunUnInstallAction", {"ok", "File"}), 1);
    EXPECT_EQ(Variable("ok"), "false");
}

// --- The component tree ---

class ComponentTreeTest : public UninstallScriptTest {
  protected:
    // A with sub-component B, which Z needs; printers P1 (idle) and P2 (a job waiting); driver D.
    void SetUpComponents() {
        // The key names of [Uninstall], in this order, become the top-level items, and the
        // sections of those names supply their children. The values do not set the checks: P1 and
        // D hold 2 here and still start unchecked.
        IniFile& script = App().GetUninstallScript();
        script.SetValue("Uninstall", "A", "2");
        script.SetValue("Uninstall", "Printers", "2");
        script.SetValue("Uninstall", "Drivers", "2");
        script.SetValue("A", "B", "2");
        script.SetValue("Printers", "P1", "2");
        script.SetValue("Printers", "P2", "3");
        script.SetValue("Drivers", "D", "2");
        App().GetUninstallLog().AddRequiredBy("A", "Z");
        // The driver has the name listed in [Drivers], and both printers belong to it.
        SeedPrinters("D");
    }

    // A scanner of the driver list, plugged in.
    static void PlugInScanner() {
        // The scanner item needs both halves: the driver list names the hardware id X123, and a
        // plugged-in device reports the same id.
        const std::string path = std::string(kConfig) + "\\Drivers.ini";
        ASSERT_TRUE(WriteFile(path, "[Scanners]\n1=X123\n"));
        ASSERT_TRUE(DriversIni::Initialize(path.c_str(), nullptr));
        ASSERT_TRUE(platform::AddDevice("USB\\VID_1\\1", {"X123"}));
    }

    // The texts of the item's children, in order.
    static std::vector<std::string> Children(Tree& tree, const wxTreeItemId& item) {
        std::vector<std::string> texts;
        wxTreeItemIdValue cookie;
        // Visits direct children only. The cookie holds the position of the walk, so the same one
        // must go from GetFirstChild to each GetNextChild.
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie)) {
            texts.push_back(FromWxString(tree.GetItemText(child)));
        }
        return texts;
    }
};

TEST_F(ComponentTreeTest, TheTreeShowsComponentsPrintersDriversAndTheScanner) {
    SetUpComponents();
    PlugInScanner();
    Tree& tree = MakeTree("T");
    // The items follow the order of the keys in [Uninstall], with the scanner after them. The
    // second argument becomes the window name of the items, sub-components included, as the check
    // on "A.B" shows.
    EXPECT_EQ(Run("PopulateUninstallTree", {"T", "Page"}), 1);

    EXPECT_THAT(Children(tree, tree.GetRootItem()),
                ElementsAre("Component A", "All printers", "All drivers", "The scanner"));
    EXPECT_THAT(Children(tree, tree.FindItemByPath("A")), ElementsAre("Component B"));
    EXPECT_THAT(tree.GetTreeData(tree.FindItemByPath("A"))->GetDependencies(), ElementsAre("Z"));
    EXPECT_EQ(tree.GetTreeData(tree.FindItemByPath("A.B"))->GetWindowName(), "Page");

    const wxTreeItemId printers = tree.FindItemByPath("Printers");
    EXPECT_THAT(Children(tree, printers), ElementsAre("P1", "P2"));
    EXPECT_TRUE(tree.IsExpanded(printers));
    wxTreeItemIdValue cookie;
    // The printers are fetched by position because their keys are numbered, not built from the
    // printer names; below, only the start of the key is checked.
    const wxTreeItemId p1 = tree.GetFirstChild(printers, cookie);
    const wxTreeItemId p2 = tree.GetNextChild(printers, cookie);
    EXPECT_EQ(tree.GetTreeData(p1)->GetSaveName(), "P1");
    EXPECT_EQ(tree.GetTreeData(p2)->GetSaveName(), "P2");
    EXPECT_EQ(tree.GetItemState(p1), CheckTree::kUnchecked);
    EXPECT_FALSE(tree.IsItemDisabled(p1));
    EXPECT_EQ(tree.GetItemState(p2), CheckTree::kDisabled);
    EXPECT_TRUE(tree.IsItemDisabled(p2));
    EXPECT_THAT(tree.GetTreeData(p1)->GetKey(), StartsWith("Printers.Printer"));

    // A driver is never tested as a printer.
    const wxTreeItemId d = tree.GetFirstChild(tree.FindItemByPath("Drivers"), cookie);
    EXPECT_EQ(FromWxString(tree.GetItemText(d)), "D");
    EXPECT_EQ(tree.GetTreeData(d)->GetSaveName(), "D");
    EXPECT_EQ(tree.GetItemState(d), CheckTree::kUnchecked);
    EXPECT_FALSE(tree.IsItemDisabled(d));
    EXPECT_THAT(LogLines(), Contains("UninstallScript::PopulateTree: scanner found."));

    // A second call adds the items again, once.
    EXPECT_EQ(Run("PopulateUninstallTree", {"T", "Page"}), 1);
    // Four items from each call make eight. Had the component list been kept and read on top of
    // itself, the second call would have added seven, for eleven in all.
    EXPECT_THAT(Children(tree, tree.GetRootItem()), SizeIs(8));
}

TEST_F(ComponentTreeTest, WithoutTheDeviceTheScannerIsNotShown) {
    SetUpComponents();
    Tree& tree = MakeTree("T");
    // One argument: the items name no window.
    EXPECT_EQ(Run("PopulateUninstallTree", {"T"}), 1);
    // Three items, one for each key of [Uninstall]: a scanner that is not plugged in gets no
    // greyed item either.
    EXPECT_THAT(Children(tree, tree.GetRootItem()),
                ElementsAre("Component A", "All printers", "All drivers"));
    EXPECT_THAT(LogLines(), Contains("UninstallScript::PopulateTree: scanner NOT found."));
}

TEST_F(ComponentTreeTest, NothingToChooseRemovesTheUninstaller) {
    Tree& tree = MakeTree("T");
    EXPECT_EQ(Run("PopulateUninstallTree", {"T", "Page"}), 1);
    // With an empty script there is no component to offer, so the command writes this entry itself
    // and adds nothing to the tree.
    EXPECT_EQ(Script(), "[Uninstall]\nUninstaller=1\n\n");
    EXPECT_EQ(tree.GetChildrenCount(tree.GetRootItem()), 0u);
    // More than two arguments: nothing.
    App().GetUninstallScript().Clear();
    EXPECT_EQ(Run("PopulateUninstallTree", {"T", "Page", "x"}), 1);
    EXPECT_EQ(Script(), "");
}

TEST_F(ComponentTreeTest, AClearedScriptShowsNoneOfItsOldComponents) {
    SetUpComponents();
    Tree& tree = MakeTree("T");
    EXPECT_EQ(Run("PopulateUninstallTree", {"T"}), 1);
    // Populating only adds items, so the old ones must go first, or the final count of 0 could not
    // show that the second call added none.
    tree.DeleteChildren(tree.GetRootItem());
    EXPECT_EQ(Run("ClearScript", {}), 1);
    EXPECT_EQ(Run("PopulateUninstallTree", {"T"}), 1);
    // The list of the first call is not reused: after ClearScript the section names nothing, and
    // the command falls back to removing the uninstaller.
    EXPECT_EQ(Script(), "[Uninstall]\nUninstaller=1\n\n");
    EXPECT_EQ(tree.GetChildrenCount(tree.GetRootItem()), 0u);
}

TEST_F(ComponentTreeTest, WriteTreeToScriptWritesTheChecksOfEveryItem) {
    SetUpComponents();
    Tree& tree = MakeTree("T");
    ASSERT_EQ(Run("PopulateUninstallTree", {"T"}), 1);
    // Only A is checked here, and its sub-component B follows, so the saved script has B=2 as
    // well.
    tree.CheckItem(tree.FindItemByPath("A"), true, true, false);
    wxTreeItemIdValue cookie;
    tree.CheckItem(tree.GetFirstChild(tree.FindItemByPath("Printers"), cookie), true, true, false);
    const std::string before = Script();
    // An unknown tree and a call with three arguments both write nothing and still answer 1.
    EXPECT_EQ(Run("WriteTreeToScript", {"Nope"}), 1);
    EXPECT_EQ(Run("WriteTreeToScript", {"T", "a", "b"}), 1);
    EXPECT_EQ(Script(), before);

    // P2 cannot be chosen: with P1 checked, Printers is fully checked.
    EXPECT_EQ(Run("WriteTreeToScript", {"t"}), 1);
    // The states of the top-level items go to [Root], not to [Uninstall], which keeps its old
    // values: Drivers stays 2 there and is 0 in [Root]. P2 held 3 before and is now 0, since
    // saving overwrites the entries of the component sections.
    EXPECT_EQ(Script(),
              "[Uninstall]\nA=2\nPrinters=2\nDrivers=2\n\n"
              "[A]\nB=2\n\n"
              "[Printers]\nP1=2\nP2=0\n\n"
              "[Drivers]\nD=0\n\n"
              "[Root]\nA=2\nPrinters=2\nDrivers=0\n\n");
}

TEST_F(ComponentTreeTest, ATreeKeyThatWouldNotReadBackIsLeftOut) {
    Tree& tree = MakeTree("T");
    tree.AddItem("Good", "Good", "", true, false, false);
    // Written out, this key would give "Bad=Key=0", which reads back as key "Bad" with value
    // "Key=0". Only this entry is left out; its neighbour is still saved.
    tree.AddItem("Bad=Key", "Bad", "", true, false, false);
    EXPECT_EQ(Run("WriteTreeToScript", {"T"}), 1);
    EXPECT_EQ(Script(), "[Root]\nGood=0\n\n");
    EXPECT_THAT(LogLines(), Contains("ScriptControl::SaveTree: entry not written: Root.Bad=Key"));
}

TEST_F(ComponentTreeTest, TreeNodeCountCountsDirectChildren) {
    SetUpComponents();
    MakeTree("T");
    ASSERT_EQ(Run("PopulateUninstallTree", {"T"}), 1);
    EXPECT_EQ(Run("TreeNodeCount", {"T", "Printers", "n"}), 1);
    EXPECT_EQ(Variable("n"), "2");
    // A path without an item stores "0", whereas an unknown tree leaves the variable untouched.
    // The last call uses the fresh name "m" because "n" already exists and could not show that.
    EXPECT_EQ(Run("TreeNodeCount", {"T", "Nowhere.Else", "n"}), 1);
    EXPECT_EQ(Variable("n"), "0");
    EXPECT_EQ(Run("TreeNodeCount", {"Nope", "A", "m"}), 1);
    EXPECT_EQ(Variable("m"), "(none)");
}

// --- Blocks ---

TEST_F(UninstallScriptTest, BlocksSeeTheRebootAlertAndTheVariables) {
    // The section sets its variable only inside the block, so the variable shows whether the
    // condition saw the application's alert.
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\main.cgf",
                          "[Version]\nScriptVersion=2\n"
                          "[Check]\nif IsRebootSet()\n{\nSetVariable(r, yes)\n}\n"));
    // The script control must know the application and the extension before a section is parsed,
    // as the block and SetVariable are both reached through them.
    ASSERT_TRUE(ScriptControl::Initialize(&App(), &Extension(), "", &App().GetCgfDriver(), {}));
    // The order matters: the run without the alert comes first, because nothing removes "r" once
    // the other run has set it.
    for (const bool alert : {false, true}) {
        App().SetRebootAlert(alert);
        ASSERT_TRUE(ScriptControl::parseSection("Check", true));
        EXPECT_TRUE(ScriptControl::RunScript(nullptr));
        EXPECT_EQ(Variable("r"), alert ? "yes" : "(none)");
    }
}

// --- StartUninstall ---

class StartUninstallTest : public UninstallScriptTest {
  protected:
    // Puts a fake Engine in place, so a run is recorded rather than carried out. The entry A=2 is
    // the application's own script, which a refused file must leave as it is.
    void SetUp() override {
        UninstallScriptTest::SetUp();
        fake_ = std::make_unique<FakeEngine>();
        ASSERT_TRUE(fake_->Install());
        App().SetLanguage("en");
        App().GetUninstallScript().SetValue("Uninstall", "A", "2");
    }

    void TearDown() override {
        // The application ends before the fake Engine is freed, because its runs call into that
        // Engine.
        if (HasApp()) {
            End();
        }
        fake_.reset();
        UninstallScriptTest::TearDown();
    }

    std::vector<std::string> Runs() const {
        std::vector<std::string> runs;
        for (const std::string& call : fake_->Calls()) {
            // With start position 0, rfind can match only at the beginning, so this is a prefix
            // test. It keeps the runs and passes over other calls to the Engine, such as those
            // that check a script.
            if (call.rfind("DoUninstallA(", 0) == 0) {
                runs.push_back(call);
            }
        }
        return runs;
    }

    std::unique_ptr<FakeEngine> fake_;
};

TEST_F(StartUninstallTest, AWrongCountIsLoggedAndRunsNothing) {
    EXPECT_EQ(Run("StartUninstall", {"Progress"}), 1);
    EXPECT_EQ(Run("StartUninstall", {"a", "b", "c", "d", "e", "f", "g"}), 1);
    EXPECT_THAT(LogLines(),
                ElementsAre("ScriptControl::RunScript:StartUninstall: Invalid parameters.",
                            "ScriptControl::RunScript:StartUninstall: Invalid parameters."));
    // Checks all calls and not just the runs: with a wrong count the Engine is not touched at all.
    EXPECT_THAT(fake_->Calls(), IsEmpty());
}

TEST_F(StartUninstallTest, ARefusedScriptEndsTheSectionWithoutARun) {
    const int id = RegisterText("ScriptPath", kChosen);
    struct RefusalCase {
        bool exists;
        const char* caption;
    };
    // The case without a file must come first, since the file written for the second case stays.
    // That one is refused because the fake Engine has not been told to accept scripts.
    for (const RefusalCase& c :
         {RefusalCase{false, "Invalid script"}, RefusalCase{true, "Select a script"}}) {
        platform::ResetMessageBoxesForTests();
        // The answer has to be queued before the command, as the message box opens while the
        // command is running.
        platform::QueueMessageBoxAnswer(platform::kIdOk);
        if (c.exists) {
            ASSERT_TRUE(WriteFile(kChosen, "[Uninstall]\nOwn=2\n"));
        }
        EXPECT_EQ(Run("StartUninstall", {"", kMainGauge, "", "ScriptPath"}), 0) << c.caption;
        const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
        ASSERT_THAT(boxes, SizeIs(1));
        EXPECT_EQ(boxes[0].caption, c.caption);
        // A refused file does not replace the script the application already holds.
        EXPECT_EQ(Script(), "[Uninstall]\nA=2\n\n");
    }
    EXPECT_THAT(Runs(), IsEmpty());
    WindowRegistry::Unregister(id);
}

TEST_F(StartUninstallTest, AnAcceptedScriptRunsAsItIs) {
    RegisterText("ScriptPath", kChosen);
    // The CRLF line ends and the trailing comment would not survive reading the script and saving
    // it again, so they show that the Engine gets the file's text unaltered.
    const std::string text = "[Uninstall]\r\nOwn=2 ; mine\r\n";
    ASSERT_TRUE(WriteFile(kChosen, text));
    fake_->SetValidScripts(true);
    // Exactly five arguments with "wait": the command returns after the run.
    EXPECT_EQ(Run("StartUninstall", {"", kMainGauge, "", "ScriptPath", "WAIT"}), 1);
    // Checked straight after the command, without running the event loop: "WAIT", in any case, has
    // made it return only once the run is over.
    EXPECT_FALSE(App().IsRunActive());
    EXPECT_THAT(fake_->Scripts(), ElementsAre(text));
    EXPECT_THAT(Runs(), ElementsAre(StartsWith("DoUninstallA(C:\\Work\\own.isf|")));
    EXPECT_THAT(platform::GetMessageBoxCalls(), IsEmpty());
}

TEST_F(StartUninstallTest, WaitCountsOnlyAsTheFifthOfFiveArguments) {
    // Six arguments: "wait" is not honoured, and the command returns while Engine runs.
    EXPECT_EQ(Run("StartUninstall", {"", kMainGauge, "", "", "wait", kStepGauge}), 1);
    EXPECT_TRUE(App().IsRunActive());
    EXPECT_TRUE(guitest::RunUntil([&] { return !App().IsRunActive(); }, "the end of the run"));
    EXPECT_THAT(Runs(), SizeIs(1));
}

// A second StartUninstall from a section that the progress window runs during a run: its line is
// logged and the section goes on, while the first run's records still reach the window.
TEST_F(StartUninstallTest, ASecondStartDuringARunIsRefusedAndItsSectionGoesOn) {
    ASSERT_TRUE(WriteFile(std::string(kConfig) + "\\main.cgf",
                          "[Version]\nScriptVersion=2\n"
                          "[Progress.Init]\nStartUninstall(Progress, MainGauge, StatusBox)\n"
                          "SetVariable(after, yes)\n"));
    ASSERT_TRUE(ScriptControl::Initialize(&App(), &Extension(), "", &App().GetCgfDriver(), {}));
    // A manual-reset event that starts unsignalled. It holds the first run inside the Engine until
    // the second start has been tried and checked.
    const platform::KernelHandle gate = platform::CreateEvent(nullptr, true, false, "");
    fake_->AddRecord({0, "", 20});
    // The 4 in this record is the value the main gauge must reach, which the test waits for below
    // while the run is still held.
    fake_->AddRecord({2, "", 4});
    // The wait has no time limit, so the run can end only after SetEvent below.
    fake_->SetDuringRun([&] { platform::WaitForSingleObject(gate, platform::kInfinite); });
    std::unique_ptr<ProgressWindows> windows;
    // The dialog passes to the caller, while the helper with its gauges stays in the outer
    // variable, where the callback below can read them during the run.
    App().SetProgressWindowMaker([&](wxWindow* parent, const CStdStr& name) {
        auto dialog = std::make_unique<wxDialog>(parent, wxID_ANY, ToWxString(name),
                                                 wxDefaultPosition, wxSize(240, 180));
        windows = std::make_unique<ProgressWindows>(dialog.get());
        return std::unique_ptr<wxDialog>(std::move(dialog));
    });
    bool ranOn = false;
    // Registered before the command, which returns only when the run is over; the callback is thus
    // the one place where the test can act during the run.
    guitest::WhenReady([&](wxTopLevelWindow&) {
        ASSERT_TRUE(ScriptControl::parseSection("Progress.Init", true));
        ranOn = ScriptControl::RunScript(nullptr);
        EXPECT_TRUE(guitest::RunUntil([&] { return windows->main->GetValue() == 4; },
                                      "the first run's records"));
        platform::SetEvent(gate);
    });
    EXPECT_EQ(Run("StartUninstall", {"Progress", kMainGauge, kStatusBox}), 1);
    EXPECT_TRUE(ranOn);
    // SetVariable stands after StartUninstall in the section, so this value proves that the
    // refused start did not end it.
    EXPECT_EQ(Variable("after"), "yes");
    // The refusal is the application's only log line, and the single run below shows that the
    // second start never reached the Engine.
    EXPECT_THAT(LinesStartingWith("UninstallApp::"), ElementsAre(kRunRefused));
    EXPECT_THAT(Runs(), SizeIs(1));
    EXPECT_FALSE(App().IsRunActive());
    // Closed only now, when no run is active, because the Engine waits on it during the run.
    platform::CloseHandle(gate);
}

}  // namespace
