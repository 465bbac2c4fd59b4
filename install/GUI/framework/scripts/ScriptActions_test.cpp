/*
 * Runs short line-based scripts through ScriptControl and checks what the built-in actions leave
 * behind: window state, list and grid data, log entries, and the calls that the platform layer
 * recorded. The tests hand their script lines to the RunLines of their fixture, which writes them
 * to a script file, initializes ScriptControl, parses the section and runs it, in that order. The
 * extension takes no action line itself, so the built-in actions get them, and it supplies the
 * values behind "#" arguments. One fixture offers plain panels, lists and grids; another builds a
 * splitter and page templates for the actions that change whole windows. State outside the script,
 * such as the log, the window history and the extension's values, carries over between runs within
 * a test, and several tests depend on that.
 */
#include "framework/scripts/ScriptActions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <map>
#include <string>
#include <vector>

#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "framework/base/WxBridge.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/TreeControlData.h"
#include "framework/controldata/WindowData.h"
#include "framework/controls/ComboBox.h"
#include "framework/controls/GridControl.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/Tree.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/controls/testsupport/ControlTestSupport.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/scripts/testsupport/ScriptTest.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ChildWindow.h"
#include "framework/windows/ControlType.h"
#include "framework/windows/PopupWindow.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Reboot.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"
#include "platform/WinHelp.h"

namespace {

using ::testing::ElementsAre;

// The application's resolution of script arguments: "#<name>" gives the value of that name, and a
// name it does not have cannot be resolved; any other text stands for itself.
class ArgumentResolver : public ScriptExtension {
  public:
    // Declines every action line, which is what lets the run loop go on to the built-in table.
    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return kNotMine; }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        // The test for empty text comes first because the first character is read right after it;
        // an empty argument resolves to empty text and counts as resolved.
        if (input.empty() || input[0] != '#') {
            output = input;
            return true;
        }
        // The keys are stored without the "#": with {"Text", "Ready"} the argument "#Text" gives
        // "Ready". The value found is not resolved again, so one that itself holds a "#" name
        // comes back as stored.
        const auto value = values.find(input.substr(1));
        if (value == values.end()) {
            // The output stays untouched here; the caller has only the result to tell an unknown
            // name from one whose value is empty.
            return false;
        }
        output = value->second;
        return true;
    }

    static constexpr int kNotMine = 2;
    // Looked up anew on each call, so a test may set or replace it at any time before the run that
    // needs it.
    std::map<CStdStr, CStdStr> values;
};

// Gives each test a frame to run the scripts and a panel inside it that is the parent of the
// windows the scripts address by name.
class ScriptActionsTest : public controltest::ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        // RunLines writes its script to C:\A\config, beside this program folder C:\A\B, so the two
        // paths have to be changed together.
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        frame_ = new wxFrame(nullptr, wxID_ANY, "Runner", wxDefaultPosition, wxSize(300, 200));
        // As a child of the frame the panel is destroyed with it by wxWidgets, so neither pointer
        // is deleted here.
        page_ = new wxPanel(frame_);
    }

    static BaseApp* App() { return static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Runs the line-based section "[Test]" made of the lines, with the frame as runner; the run's
    // result.
    bool RunLines(const std::string& lines) {
        // The order matters: the file must be there before the section is parsed, and RunScript
        // gets only the runner, so it runs whatever was parsed last. EXPECT is used because the
        // ASSERT macros cannot stand in a function that returns a value.
        EXPECT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Test]\n" + lines));
        EXPECT_TRUE(ScriptControl::Initialize(App(), &extension_, "", nullptr, {}));
        EXPECT_TRUE(ScriptControl::parseSection("Test", false));
        return ScriptControl::RunScript(frame_);
    }

    // A local printer of the name.
    static void SeedPrinter(const std::string& name) {
        platform::PrinterInfo2 printer;
        printer.printerName = name;
        printer.portName = "LPT1:";
        printer.driverName = "Driver";
        printer.attributes = platform::kPrinterAttributeLocal;
        // A failed ASSERT leaves only this helper; the calling test would go on without the
        // printer.
        ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    }

    // A child of the panel registered under the name.
    wxWindow* AddWindow(const char* name) {
        // The id comes first because the panel is created with it; SetWindow then ties the
        // finished window to the name. The size of 40 by 30 is part of the reckoning in the
        // MoveWindow test.
        const int id = WindowRegistry::Register(name);
        auto* window = new wxPanel(page_, id, wxPoint(10, 10), wxSize(40, 30));
        WindowRegistry::SetWindow(id, window);
        return window;
    }

    // ScriptControl is given the address of this member, so it has to live as long as scripts run.
    ArgumentResolver extension_;
    wxFrame* frame_ = nullptr;
    wxPanel* page_ = nullptr;
};

// One script line with the single log entry it must cause. The entry carries the action's own
// spelling: the line with "showwindow" is logged as "ShowWindow".
struct InvalidCase {
    const char* line;
    const char* logged;
};

// Wrong counts and missing windows, as the actions that report them log them.
const InvalidCase kInvalidCases[] = {
    {"ShowMessage(a, b)", "ScriptControl::RunScript:ShowMessage: Invalid parameters."},
    {"SetValue()", "ScriptControl::RunScript:SetValue: Invalid parameters."},
    {"SetCaption(a)", "ScriptControl::RunScript:SetCaption: Invalid parameters passed"},
    {"EnableWindow(a)", "ScriptControl::RunScript:EnableWindow: Invalid parameters."},
    {"EnableWindow(Nope, true)", "ScriptControl::RunScript:EnableWindow: Window is invalid : Nope"},
    {"ShowWindow(a, b, c)", "ScriptControl::RunScript:ShowWindow: Invalid parameters."},
    {"showwindow(Nope, true)", "ScriptControl::RunScript:ShowWindow: Window is invalid : Nope"},
    {"SetFocus()", "ScriptControl::RunScript:SetFocus: Invalid parameters."},
    {"SetFocus(Nope)", "ScriptControl::RunScript:SetFocus: Control is invalid : Nope"},
    {"ClearControl(a, b)", "ScriptControl::RunScript:ClearControl: Invalid parameters."},
    {"RemoveData(a)", "ScriptControl::RunScript:RemoveData: Invalid parameters."},
    {"UpdateListValue(a, *, 1)", "ScriptControl::RunScript:UpdateListValue: Invalid parameters."},
    {"AddValue(a)", "ScriptControl::RunScript:AddValue: Invalid parameters."},
    {"ShowMenu(Nope)", "ScriptControl::RunScript:ShowMenu: Window is invalid : Nope"},
    {"SetValue(Edit, #Bad)",
     "ScriptControl::RunScript:SetValue: Unable to resolve script string "
     ": #Bad"},
};

TEST_F(ScriptActionsTest, WrongCountsAndMissingWindowsAreLoggedByTheirActions) {
    for (const InvalidCase& c : kInvalidCases) {
        // Emptied for each case so that ElementsAre proves exactly one entry from this line, with
        // nothing left over from the line before.
        ClearLog();
        // The result stays true in every case: a bad argument is logged but does not end the run.
        EXPECT_TRUE(RunLines(std::string(c.line) + "\n")) << c.line;
        EXPECT_THAT(TakeLog(), ElementsAre(c.logged)) << c.line;
    }
    // The other actions pass over a wrong count or a missing window silently.
    EXPECT_TRUE(
        RunLines("SetMaxSize(a)\nMoveWindow(Nope, 1, 2)\nExitApp()\nRunShell()\n"
                 "DeleteDir()\nPrintTestPage()\nOpenHelpFile(a)\nRunProgram()\n"));
    // MoveWindow has the right number of arguments here and fails on the unknown window; the other
    // lines fail on their count.
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(platform::GetMessageBoxCalls().empty());
}

TEST_F(ScriptActionsTest, ShowMessageShowsTheResolvedTextWithTheStyleOfItsKind) {
    // The caption argument %Box.Title% is looked up in this file, section Box and key Title, which
    // gives "Setup".
    ASSERT_TRUE(WriteFile("C:\\Config\\nls\\en.nls", "[Box]\r\nTitle=Setup\r\n"));
    NlsFile::LoadFile("C:\\Config\\nls\\en.nls", "en");
    extension_.values = {{"Text", "Ready"}};
    // One answer for each box that should appear. The script has four lines, but #Bad in the last
    // cannot be resolved, so that line shows no box.
    for (int answer = 0; answer < 3; ++answer) {
        platform::QueueMessageBoxAnswer(platform::kIdOk);
    }
    EXPECT_TRUE(
        RunLines("ShowMessage(#Text, %Box.Title%, Error)\nShowMessage(Plain, T, cancel)\n"
                 "ShowMessage(Plain, T, other)\nShowMessage(#Bad, T, Error)\n"));
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    // Fatal, because the checks below index the three boxes.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Ready");
    EXPECT_EQ(boxes[0].caption, "Setup");
    // The mask 0xF0 keeps only the icon bits. The mask 0xFF used for the other two boxes keeps the
    // button bits as well, so zero there means an OK button and no icon.
    EXPECT_EQ(boxes[0].flags & 0xF0u, 0x30u);  // MB_ICONEXCLAMATION
    // A Cancel button cannot stand alone in a message box: the box shows OK (MessageDialog).
    EXPECT_EQ(boxes[1].flags & 0xFFu, 0u);
    EXPECT_EQ(boxes[2].flags & 0xFFu, 0u);  // MB_OK
}

TEST_F(ScriptActionsTest, BreakStopsTheRunBeforeTheWindowsAfterIt) {
    wxWindow* a = AddWindow("A");
    wxWindow* b = AddWindow("B");
    // Both windows start hidden, so a window that is shown afterwards proves that its line ran.
    // IsShown tells the window's own state, so the frame itself need not be on the screen.
    a->Hide();
    b->Hide();
    // False is the mark of Break; the line after it is never reached, which leaves B hidden.
    EXPECT_FALSE(RunLines("ShowWindow(A, true)\nBreak()\nShowWindow(B, true)\n"));
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    // The name "a" finds the window registered as "A", and "FALSE" works in capitals. "no" hides
    // the window too, so the off value is not limited to the word false.
    EXPECT_TRUE(RunLines("EnableWindow(a, FALSE)\nShowWindow(A, no)\n"));
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->IsShown());
}

TEST_F(ScriptActionsTest, ExitAppSetsTheRebootFlagFromItsSecondArgument) {
    frame_->Show();
    // The two arguments act apart: "prompt" turns on the application's prompt, and "REBOOT",
    // accepted in capitals, raises the flag. The run still reports true, since only Break makes it
    // false.
    EXPECT_TRUE(RunLines("ExitApp(prompt, REBOOT)\n"));
    EXPECT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(App()->GetPrompt());
    EXPECT_TRUE(App()->IsClosing());
}

TEST_F(ScriptActionsTest, ExitAppNowClearsTheFlagButTheScheduledReplacementStays) {
    ASSERT_TRUE(WriteFile("C:\\Data\\new.dll", "new"));
    ASSERT_TRUE(WriteFile("C:\\Data\\old.dll", "old"));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\Data\\new.dll", "C:\\Data\\old.dll"));
    // Scheduling the replacement has raised the flag. Without this check, finding it down after
    // ExitApp would not prove that ExitApp cleared it.
    ASSERT_TRUE(RebootFlag::IsRaised());
    EXPECT_TRUE(RunLines("ExitApp(now)\n"));
    EXPECT_FALSE(RebootFlag::IsRaised());
    EXPECT_FALSE(App()->GetPrompt());
    // The pending replacement is kept apart from the flag, so the restart still puts "new" into
    // old.dll although the flag was cleared.
    platform::RebootMachine();
    EXPECT_EQ(ReadFile("C:\\Data\\old.dll"), "new");
}

TEST_F(ScriptActionsTest, MoveWindowKeepsTheSizeAndMirrorsForRightToLeft) {
    // The mirrored position is reckoned from the parent's width, so that width is fixed here: 300
    // - 20 - 40 gives x = 240 for a window 40 wide.
    page_->SetSize(300, 200);
    wxWindow* a = AddWindow("A");
    EXPECT_TRUE(RunLines("MoveWindow(A, 20, 30)\n"));
    EXPECT_EQ(a->GetPosition(), wxPoint(20, 30));
    EXPECT_EQ(a->GetSize(), wxSize(40, 30));
    // With no right-to-left language loaded, MoveWindowEx places the window just as MoveWindow
    // does. The new y of 35 makes the move visible, as x stays at 20.
    EXPECT_TRUE(RunLines("MoveWindowEx(A, 20, 35)\n"));
    EXPECT_EQ(a->GetPosition(), wxPoint(20, 35));
    ASSERT_TRUE(WriteFile("C:\\Config\\nls\\he.nls", "[Global]\r\nx=y\r\n"));
    // Loading Hebrew is what turns the mirroring on; the same script line now gives another x,
    // while y is unchanged.
    NlsFile::LoadFile("C:\\Config\\nls\\he.nls", "he");
    EXPECT_TRUE(RunLines("MoveWindowEx(A, 20, 35)\n"));
    // The parent's width less x less the window's width.
    EXPECT_EQ(a->GetPosition(), wxPoint(300 - 20 - 40, 35));
}

TEST_F(ScriptActionsTest, HelpShellAndDefaultPrinterActions) {
    SeedPrinter("Laser");
    // There is no value named "Empty", so RunShell(#Empty) cannot resolve its argument and starts
    // nothing. That is why a single shell call is expected below.
    extension_.values = {{"Help", "C:\\Help\\x.hlp"}, {"Doc", "C:\\Docs\\readme.txt"}};
    EXPECT_TRUE(
        RunLines("OpenHelpFile(#Help, 1, 42)\nRunShell(#Doc)\nRunShell(#Empty)\n"
                 "SetDefaultPrinter(Laser)\n"));
    EXPECT_EQ(platform::WinHelpCalls(),
              (std::vector<platform::WinHelpCall>{{0, "C:\\Help\\x.hlp", 1, 42}}));
    EXPECT_EQ(platform::ShellExecuteCalls(),
              (std::vector<platform::ShellExecuteCall>{
                  {false, 0, 0, "open", "C:\\Docs\\readme.txt", "", "", platform::kSwShowNormal}}));
    char name[64] = {};
    // On entry this is the room in the buffer, which the call needs in order to know how much it
    // may write.
    uint32_t size = sizeof name;
    ASSERT_TRUE(platform::GetDefaultPrinter(name, &size));
    EXPECT_STREQ(name, "Laser");
}

// ---- Lists ----

using controltest::ParameterBoxData;
using controltest::SourceGridData;
using guitest::TestBoxData;

// A script line and the rows that List1 must hold after it, always starting from kListItems.
struct UpdateCase {
    const char* line;
    std::vector<CStdStr> items;
};

// Each cell has a text of its own, so a value written to the wrong row or column shows up in the
// comparison.
const std::vector<CStdStr> kListItems = {"a|1|x1", "b|2|x2", "c|3|x3"};

// After the list's name come the row and the column, counted from 0, with "*" for all of them; the
// values then fill the chosen cells in turn. In the first case x and y go to column 1 of rows 0
// and 1, and row 2 keeps its 3 because the values have run out. In the second the row has three
// cells, so the s is dropped. The last case names a combo box and checks that List1 keeps its
// rows.
const UpdateCase kUpdateCases[] = {
    {"UpdateListValue(List1, *, 1, x|y)", {"a|x|x1", "b|y|x2", "c|3|x3"}},
    {"UpdateListValue(List1, 1, *, p|q|r|s)", {"a|1|x1", "p|q|r", "c|3|x3"}},
    {"UpdateListValue(List1, 2, 0, #Value)", {"a|1|x1", "b|2|x2", "new|3|x3"}},
    {"UpdateListValue(List1, *, *, v)", {"v|1|x1", "b|2|x2", "c|3|x3"}},
    // A row or a column outside the items, a negative number, no value: nothing.
    {"UpdateListValue(List1, 3, 0, z)", kListItems},
    {"UpdateListValue(List1, 0, 3, z)", kListItems},
    {"UpdateListValue(List1, -1, 0, z)", kListItems},
    {"UpdateListValue(List1, 0, 0, #Bad)", kListItems},
    {"UpdateListValue(Combo1, 0, 0, z)", kListItems},
};

TEST_F(ScriptActionsTest, UpdateListValueFillsTheCellsRowByRow) {
    extension_.values = {{"Value", "new"}};
    for (const UpdateCase& c : kUpdateCases) {
        // Every pass registers List1 and Combo1 anew, so the names of the previous pass have to go
        // first.
        WindowRegistry::ResetForTests();
        TestBoxData data;
        data.AddColumn({"Name", 60});
        data.AddColumn({"Number", 60});
        data.AddColumn({"Other", 60});
        data.SetItems(kListItems);
        ListBox* list = AddList("List1", &data);
        TestBoxData comboData;
        AddCombo("Combo1", &comboData)->Hide();
        EXPECT_TRUE(RunLines(std::string(c.line) + "\n")) << c.line;
        EXPECT_EQ(data.GetItems(), c.items) << c.line;
        // The list works on data, which ends with this pass of the loop, so the list is destroyed
        // before it.
        list->Destroy();
    }
}

TEST_F(ScriptActionsTest, AFieldInQuotesKeepsItsBarWhenAnotherFieldChanges) {
    TestBoxData data;
    // These are three fields, though a split at every bar would give five pieces. Column 1 is
    // therefore the 1 and column 2 the whole of 'c|d'; a bar is protected by either kind of quote.
    data.SetItems({"\"a|b\"|1|'c|d'"});
    AddList("List1", &data);
    EXPECT_TRUE(RunLines("UpdateListValue(List1, 0, 1, 2)\nUpdateListValue(List1, 0, 2, 'e')\n"));
    // The quotes belong to the stored text: the untouched first field keeps them, and the new
    // value 'e' is stored with its own.
    EXPECT_EQ(data.GetItems(), std::vector<CStdStr>{"\"a|b\"|2|'e'"});
}

TEST_F(ScriptActionsTest, AddValueResolvesEachPartAndMayTakeOutBlanks) {
    extension_.values = {{"Name", "Office Laser"}, {"Port", "IP_10.0.0.1"}};
    TestBoxData data;
    ListBox* list = AddList("List1", &data);
    EXPECT_TRUE(
        RunLines("AddValue(List1, #Name|#Port)\nAddValue(List1, #Name|a b, x, trimSpace)\n"
                 "AddValue(List1, #Missing|c, softRefresh)\n"));
    // trimSpace takes out the blanks inside the values too, giving "OfficeLaser" and "ab". A part
    // that cannot be resolved stays as written and the row is still added, unlike in
    // UpdateListValue, where it stops the change.
    EXPECT_EQ(data.GetItems(),
              (std::vector<CStdStr>{"Office Laser|IP_10.0.0.1", "OfficeLaser|ab", "#Missing|c"}));
    // The data and the control are checked apart, since rows held by the data alone would not yet
    // be visible to the user.
    EXPECT_EQ(Rows(*list).size(), 3u);
    // RemoveData runs on a list that is empty by then and has to leave it so.
    EXPECT_TRUE(RunLines("ClearControl(List1)\nRemoveData(List1, x)\n"));
    EXPECT_TRUE(data.GetItems().empty());
}

TEST_F(ScriptActionsTest, BoxParametersGoToTheDataWhichRefillsAsAsked) {
    // #Both is resolved in two steps: first to "#Maker|Color", then each part of that by itself,
    // giving HP and Color. The resolver makes one step for each call, so the second step is the
    // action's work.
    extension_.values = {{"Maker", "HP"}, {"Both", "#Maker|Color"}};
    ParameterBoxData data;
    data.SetSource({"model"});
    ListBox* list = AddList("List1", &data);
    // Taken after the list is made, so that a fill during its creation does not count.
    const int fills = data.GetFillCount();
    // "none" stores the parameters without a refill; softRefresh below refills exactly once.
    EXPECT_TRUE(RunLines("SetBoxParameters(List1, #Both, none)\n"));
    EXPECT_EQ(data.GetParameters(), (std::vector<CStdStr>{"HP", "Color"}));
    EXPECT_EQ(data.GetFillCount(), fills);
    EXPECT_TRUE(RunLines("SetBoxParameters(List1, Mono, softRefresh)\n"));
    EXPECT_EQ(data.GetParameters(), std::vector<CStdStr>{"Mono"});
    EXPECT_EQ(data.GetFillCount(), fills + 1);
    EXPECT_EQ(Rows(*list), std::vector<std::string>{"model"});
}

TEST_F(ScriptActionsTest, RefreshGridRefillsTheGridsData) {
    SourceGridData data({"old;1"});
    data.AddColumn({"Component", 80});
    data.AddColumn({"Language", 80});
    // The source differs from the rows the grid starts with, so the rows tell whether a refill
    // took place.
    data.SetSource({"new;2", "more;3"});
    GridControl* grid = AddGrid("Grid1", &data);
    // A second argument that the action does not know leaves the grid as it is, while
    // langmismatch, or no second argument at all, refills it.
    EXPECT_TRUE(RunLines("RefreshGrid(Grid1, Other)\n"));
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"old;1"});
    EXPECT_TRUE(RunLines("RefreshGrid(Grid1, langmismatch)\n"));
    EXPECT_EQ(Rows(*grid), (std::vector<std::string>{"new;2", "more;3"}));
    data.SetSource({"last;4"});
    EXPECT_TRUE(RunLines("RefreshGrid(Grid1)\n"));
    EXPECT_EQ(Rows(*grid), std::vector<std::string>{"last;4"});
}

// ---- Windows of templates ----

// A frame holding the splitter "mainSplitter" (vertical, sash 150), made by the factory; the pages
// Home, Page1 and Page2 are templates of "ROOT". The line-based script runs with the frame as
// runner.
class WindowActionsTest : public guitest::ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Pages", wxDefaultPosition, wxSize(640, 480));
        std::vector<ControlTemplate> root;
        for (const char* name : {"Home", "Page1", "Page2"}) {
            root.push_back(PageTemplate(name, wxRect(0, 0, 300, 200)));
        }
        // The scripts can name a page that has no window yet, because its template stands here
        // under the root.
        SetTemplates(BaseApp::kRootTemplate, root);
        auto* data = NewData<SplitterData>();
        data->SetSplitMode(SplitterData::kVertical);
        data->SetSashPosition(150);
        splitter_ =
            dynamic_cast<SplitterWindow*>(Template(18, "mainSplitter", wxRect(0, 0, 600, 400), data)
                                              .CreateControl(frame_, &App()));
        // A fatal failure in SetUp keeps the test body from running, so the tests use splitter_
        // without checking it.
        ASSERT_NE(splitter_, nullptr);
    }

    // Runs the lines with the runner, the frame when none is given.
    bool RunLines(const std::string& lines, wxWindow* runner = nullptr) {
        // The file is rewritten and parsed again on each call, while the windows and the window
        // history stay. That lets a test change windows in one script and go back in the next.
        EXPECT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Test]\n" + lines));
        EXPECT_TRUE(ScriptControl::Initialize(&App(), &extension_, "", nullptr, {}));
        EXPECT_TRUE(ScriptControl::parseSection("Test", false));
        return ScriptControl::RunScript(runner != nullptr ? runner : frame_);
    }

    // Asked again at each use because the pages come into being during the scripts; a name without
    // a window gives null.
    static wxWindow* Find(const char* name) { return WindowRegistry::FindWindow(name); }

    ArgumentResolver extension_;
    wxFrame* frame_ = nullptr;
    SplitterWindow* splitter_ = nullptr;
};

TEST_F(WindowActionsTest, GoBackShowsTheWindowThatACapturingChangeReplaced) {
    // An empty history: nothing.
    EXPECT_TRUE(RunLines("GoBack()\n"));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(
        RunLines("ChangeWindow(Home, mainSplitter.left)\n"
                 "ChangeWindow(Page1, mainSplitter.right)\n"
                 "ChangeWindow(Page2, mainSplitter.right, Capture)\n"));
    EXPECT_EQ(splitter_->GetSecondPane(), Find("Page2"));
    // An entry is the replaced window and its place, joined by a comma, which is what GoBack needs
    // to put Page1 back. The two changes before it were made without Capture and left no entry.
    EXPECT_EQ(App().GetWindowHistory(), std::vector<CStdStr>{"Page1,mainSplitter.right"});
    EXPECT_TRUE(RunLines("GoBack()\n"));
    EXPECT_EQ(splitter_->GetSecondPane(), Find("Page1"));
    EXPECT_TRUE(Find("Page1")->IsShown());
    // The replaced page is hidden and not destroyed, so it can still be found and asked.
    EXPECT_FALSE(Find("Page2")->IsShown());
    EXPECT_TRUE(App().GetWindowHistory().empty());
    // A change without capture is not remembered.
    EXPECT_TRUE(RunLines("ChangeWindow(Page2, mainSplitter.right, keep)\n"));
    EXPECT_TRUE(App().GetWindowHistory().empty());
}

TEST_F(WindowActionsTest, ChangeTreeWindowShowsTheSelectedNodesWindowWithoutRemembering) {
    const int id = WindowRegistry::Register("T");
    auto* tree =
        new Tree(frame_, id, nullptr, wxPoint(0, 400), wxSize(200, 60), CheckTree::kDefaultStyle);
    WindowRegistry::SetWindow(id, tree);
    // The last argument of AddTreeItem joins the window and its place with a semicolon, since a
    // comma would begin another argument. Page1 stands on the right first, so that the change to
    // Page2 can be seen.
    EXPECT_TRUE(
        RunLines("ChangeWindow(Home, mainSplitter.left)\n"
                 "ChangeWindow(Page1, mainSplitter.right)\n"
                 "AddTreeItem(T, Page, Page, Page2;mainSplitter.right)\n"));
    tree->SelectItem(tree->FindItemByPath("Page"));
    EXPECT_TRUE(RunLines("ChangeTreeWindow(T)\n"));
    EXPECT_EQ(splitter_->GetSecondPane(), Find("Page2"));
    EXPECT_TRUE(App().GetWindowHistory().empty());
}

// A script line that ends on the node which is selected already.
struct ReselectCase {
    const char* line;
    const char* selected;  // the node the user selected before
};

// The last line names no path and ends on "Printers", the first node, so that node is the one
// selected before it.
const ReselectCase kReselects[] = {
    {"SaveTree(T)", "Printers.Laser"},
    {"SelectTreeItem(T, Printers.Laser)", "Printers.Laser"},
    {"SelectTreeItem(T)", "Printers"},
};

// A script that selects the node that is selected already, run by the page of the tree: the
// tree's text, emptied by the action, is the node's key again.
TEST_F(WindowActionsTest, SelectingTheSelectedNodeAgainStoresItsKey) {
    // Initializes ScriptControl with the extension before the page and its tree are made; the
    // section has no lines.
    EXPECT_TRUE(RunLines(""));
    SetTemplates("Components", {Template(control_type::kTree, "T", wxRect(0, 0, 200, 150),
                                         NewData<TreeControlData>())});
    auto* page = dynamic_cast<ChildWindow*>(
        PageTemplate("Components", wxRect(0, 0, 300, 200)).CreateControl(frame_, &App()));
    ASSERT_NE(page, nullptr);
    auto* tree = dynamic_cast<Tree*>(Find("T"));
    ASSERT_NE(tree, nullptr);
    // The parent is added before its child: the dot in "Printers.Laser" separates the levels of
    // the tree.
    for (const char* path : {"Printers", "Printers.Laser"}) {
        tree->AddItem(path, path, "", true, false, false);
    }
    const int id = tree->GetId();
    for (const ReselectCase& c : kReselects) {
        // Two cases select the same node. Without this step the second would begin with no change
        // of selection and with whatever text the case before it left.
        tree->UnselectAll();
        tree->SelectItem(tree->FindItemByPath(c.selected));
        // The text must hold the key before the script runs; otherwise the same text afterwards
        // would prove nothing.
        ASSERT_EQ(WindowRegistry::GetText(id), c.selected) << c.line;
        // The page that holds the tree is the runner here, not the frame.
        EXPECT_TRUE(RunLines(std::string(c.line) + "\n", page)) << c.line;
        EXPECT_EQ(tree->GetSelection(), tree->FindItemByPath(c.selected)) << c.line;
        EXPECT_EQ(WindowRegistry::GetText(id), c.selected) << c.line;
    }
}

TEST_F(WindowActionsTest, AStoredWindowWithoutNameOrPlaceIsReported) {
    // GoBack takes entries from the end, so "Page1," without a place comes first and
    // ",mainSplitter.right" without a name second. Both are removed although they fail, which is
    // how the third GoBack reaches Home.
    App().GetWindowHistory() = {"Home,mainSplitter.left", ",mainSplitter.right", "Page1,"};
    EXPECT_TRUE(RunLines("GoBack()\nGoBack()\n"));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "ScriptControl::RunScript:GoBack: Problem with stored windows.",
                             "ScriptControl::RunScript:GoBack: Problem with stored windows."}));
    EXPECT_TRUE(RunLines("GoBack()\n"));
    EXPECT_EQ(splitter_->GetWindow1(), Find("Home"));
}

TEST_F(WindowActionsTest, ChangeWindowTakesTwoOrThreeArguments) {
    EXPECT_TRUE(RunLines("ChangeWindow(Home)\nChangeWindow(Home, mainSplitter.left, a, b)\n"));
    // The same entry twice: once for the line with one argument, once for the line with four.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>(
                             2, "ScriptControl::RunScript:ChangeWindow: Invalid parameters.")));
    EXPECT_EQ(splitter_->GetWindow1(), nullptr);
}

TEST_F(WindowActionsTest, APopupShowsItsTemplateModallyAndGoes) {
    bool shown = false;
    // Has to be set up before the script runs: the popup is modal, so RunLines does not return
    // until this callback has ended the dialog.
    guitest::WhenReady([&](wxTopLevelWindow& window) {
        shown = dynamic_cast<PopupWindow*>(&window) != nullptr;
        static_cast<wxDialog&>(window).EndModal(wxID_OK);
    });
    EXPECT_TRUE(RunLines("PopupWindow(Page2)\n"));
    EXPECT_TRUE(shown);
    // The popup is registered under its template's name with "Popup" added, and that name must be
    // free again once it has closed.
    EXPECT_EQ(WindowRegistry::FindWindow("Page2Popup"), nullptr);
    EXPECT_TRUE(RunLines("PopupWindow()\n"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "ScriptControl::RunScript:PopupWindow: Invalid parameters."});
}

TEST_F(WindowActionsTest, ResizeGivesAPageItsScrollableAreaAndOtherWindowsTheirSize) {
    EXPECT_TRUE(
        RunLines("ChangeWindow(Home, mainSplitter.left)\nResizeWindow(Home, 800, 900)\n"
                 "ResizeWindow(mainSplitter, 500, 300)\n"));
    // Only a ChildWindow gets the size as its scrollable area, so the type is checked first. The
    // splitter is another kind of window and takes 500 by 300 as its real size, staying where it
    // was.
    ASSERT_NE(dynamic_cast<ChildWindow*>(Find("Home")), nullptr);
    EXPECT_EQ(Find("Home")->GetVirtualSize(), wxSize(800, 900));
    EXPECT_EQ(splitter_->GetSize(), wxSize(500, 300));
    EXPECT_EQ(splitter_->GetPosition(), wxPoint(0, 0));
}

TEST_F(WindowActionsTest, SetStyleAppliesNothingWhenTheFirstNameIsUnknown) {
    EXPECT_TRUE(RunLines("ChangeWindow(Home, mainSplitter.left)\n"));
    wxWindow* home = Find("Home");
    const long before = home->GetWindowStyleFlag();
    // SIMPLE_BORDER is a known name, but it stands after an unknown one, so the whole line has no
    // effect.
    EXPECT_TRUE(RunLines("SetStyle(Home, NOT_A_STYLE|SIMPLE_BORDER)\n"));
    EXPECT_EQ(home->GetWindowStyleFlag(), before);
    // An unknown name after the first is passed over, and neither the blanks around a name nor its
    // case matter.
    EXPECT_TRUE(RunLines("SetStyle(Home, simple_border| nope |  TE_READONLY)\n"));
    // The whole style is compared, so the line replaces the old style instead of adding to it.
    EXPECT_EQ(home->GetWindowStyleFlag(), wxBORDER_SIMPLE | 0x10);
    // The main frame is the top window; a frame's style is a top-level window's.
    frame_->Show();
    App().SetTopWindow(frame_);
    EXPECT_TRUE(RunLines("SetStyle(mainframe, CAPTION|SYSTEM_MENU)\n"));
    // The mask limits the check to these three bits, as a frame may carry others. The close box is
    // expected although the line names only the caption and the system menu.
    EXPECT_EQ(frame_->GetWindowStyleFlag() & (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    EXPECT_TRUE(RunLines("SetStyle(Home)\n"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "ScriptControl::RunScript:SetStyle: Invalid parameters passed"});
}

// ---- RunProgram ----

class RunProgramTest : public ScriptActionsTest {
  protected:
    void SetUp() override {
        ScriptActionsTest::SetUp();
        // The stand-in runs five seconds.
        platform::ProgramBehaviour behaviour;
        behaviour.durationMs = 5000;
        // The behaviour is set for the bare file name, while the scripts use the full path built
        // below.
        ASSERT_TRUE(platform::SetProgramBehaviour("msiexec.exe", behaviour));
        program_ = platform::GetSystemDirectory() + "\\msiexec.exe";
        extension_.values = {{"Program", program_}, {"Parameters", "/i a.msi"}};
    }

    std::string program_;
};

TEST_F(RunProgramTest, ProgramsStartInTheirFolderWithOrWithoutWaiting) {
    // The program lasts 5000 ms. Less than that since this moment means the run did not wait for
    // it; at least that means it did.
    const uint64_t start = platform::Clock::TickCount();
    EXPECT_TRUE(RunLines("RunProgram(#Program)\n"));
    EXPECT_LT(platform::Clock::TickCount() - start, 5000u);
    EXPECT_TRUE(RunLines("RunProgram(#Program, Wait, #Parameters)\n"));
    EXPECT_GE(platform::Clock::TickCount() - start, 5000u);
    const std::vector<platform::ProcessRecord> records = platform::GetProcessRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const platform::ProcessRecord& record : records) {
        EXPECT_EQ(record.program, program_);
        // The working folder is the one the program lies in, here the system directory, and not
        // the script's.
        EXPECT_EQ(record.currentDirectory, platform::GetSystemDirectory());
        EXPECT_EQ(record.creationFlags, 0x228u);
        EXPECT_EQ(record.showWindow, platform::kSwShowNa);
    }
    // The path is quoted even when it holds no blank; parameters follow after one blank, just as
    // the script gave them.
    EXPECT_EQ(records[0].commandLine, "\"" + program_ + "\"");
    EXPECT_EQ(records[1].commandLine, "\"" + program_ + "\" /i a.msi");
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(RunProgramTest, ParametersStayWithThreeArgumentsOrMore) {
    platform::ProgramBehaviour refusing;
    // Replaces the behaviour from SetUp: the program now fails to start with error 5.
    refusing.startError = 5;
    ASSERT_TRUE(platform::SetProgramBehaviour("msiexec.exe", refusing));
    platform::QueueMessageBoxAnswer(platform::kIdOk);
    // "other" is not a known way of running, yet the third argument still reaches the command
    // line. The fourth and fifth are the text and the caption of the box shown on failure.
    EXPECT_TRUE(RunLines("RunProgram(#Program, other, #Parameters, Failed, Setup)\n"));
    const std::string line = "\"" + program_ + "\" /i a.msi";
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"ScriptControl::RunScript:RunProgram-"
                                                  "RunProgramAsUser: Error code '5' was returned "
                                                  "when running the program " +
                                                  line});
    const std::vector<platform::MessageBoxCall> boxes = platform::GetMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed");
    EXPECT_EQ(boxes[0].caption, "Setup");
    EXPECT_EQ(boxes[0].flags & 0xF0u, 0x10u);  // MB_ICONHAND
}

TEST_F(RunProgramTest, AMissingProgramIsLoggedWithItsFullPath) {
    // The path is made full before it is reported, so C:\Tools\..\none.exe appears as C:\none.exe.
    // The second line still runs after the first has failed, and both actions log under the same
    // prefix.
    EXPECT_TRUE(RunLines("RunProgram(C:\\Tools\\..\\none.exe)\nRunProgramAsUser(C:\\x.exe)\n"));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                             "ScriptControl::RunScript:RunProgram-RunProgramAsUser: Invalid "
                             "Command Path 'C:\\none.exe'",
                             "ScriptControl::RunScript:RunProgram-RunProgramAsUser: Invalid "
                             "Command Path 'C:\\x.exe'"}));
    EXPECT_TRUE(platform::GetProcessRecords().empty());
}

TEST_F(RunProgramTest, AProgramWithoutAssociationIsOfferedOpenAsThroughTheShell) {
    // The shell answers that no program is associated with the file, which is error 31 in the log.
    // The action then asks the shell a second time with "openas" and the short path, and reports
    // its own code -1 as the result.
    platform::SetShellExecuteAnswer(platform::kSeErrNoAssoc);
    EXPECT_TRUE(RunLines("RunProgram(#Program, shell, #Parameters)\n"));
    const std::string line = "\"" + program_ + "\" /i a.msi";
    EXPECT_EQ(
        TakeLog(),
        (std::vector<std::string>{
            "ScriptControl::RunScript:RunProgramShell: Real Error code '31' was returned by " +
                line,
            "ScriptControl::RunScript:RunProgram-RunProgramAsUser: Error code '-1' was "
            "returned when running the program " +
                line}));
    EXPECT_EQ(platform::ShellExecuteCalls(),
              (std::vector<platform::ShellExecuteCall>{
                  {false, 0, 0, "open", program_, "", "", platform::kSwShowNormal},
                  {true, platform::kSeeMaskNoAsync, 0, "openas",
                   platform::GetShortPathName(program_), "", "", platform::kSwShowNormal}}));
    EXPECT_TRUE(platform::GetProcessRecords().empty());
}

TEST_F(RunProgramTest, ABatchFileIsRefusedParametersTheInterpreterWouldRun) {
    // The file has to exist: a missing program is reported as an invalid command path, and this
    // test is about the parameters.
    ASSERT_TRUE(WriteFile("C:\\Tools\\clean.bat", "@echo off\r\n"));
    // The command interpreter takes "&" as the start of another command, so the del would run by
    // itself after the batch file.
    extension_.values = {{"Parameters", "x & del C:\\*.*"}};
    EXPECT_TRUE(RunLines("RunProgram(C:\\Tools\\clean.bat, wait, #Parameters)\n"));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"RunProgram: parameters refused for a batch "
                                                  "file: C:\\Tools\\clean.bat"});
    EXPECT_TRUE(platform::GetProcessRecords().empty());
}

// ---- DeleteDir ----

TEST_F(ScriptActionsTest, DeleteDirRefusesRootsAndTheSystemsOwnFolders) {
    const std::string windows = SystemPath(SystemPath::kWindowsFolder).GetDir();
    const std::string programFiles = SystemPath(SystemPath::kProgramFilesFolder).GetDir();
    const std::string temp = SystemPath(SystemPath::kTempFolder).GetDir();
    // Unlike an unknown name, #Empty does resolve, to empty text, so the action gets an empty
    // folder and must refuse it.
    extension_.values = {{"Empty", ""}};
    const std::vector<std::string> refused = {"#Empty",
                                              "C:\\",
                                              "C:\\Windows\\..\\",
                                              "c:",
                                              windows,
                                              windows + "\\",
                                              windows + "\\system32",
                                              programFiles,
                                              programFiles + " (x86)",
                                              temp + "\\.",
                                              "\\\\server\\share",
                                              "\\\\server\\share\\"};
    std::string lines;
    for (const std::string& folder : refused) {
        lines += "DeleteDir(" + folder + ")\n";
    }
    // All folders are tried in one run, since a refusal does not stop it; the log then holds one
    // entry for each, in the same order.
    EXPECT_TRUE(RunLines(lines));
    std::vector<std::string> expected;
    for (const std::string& folder : refused) {
        // The entry quotes the folder as the script gave it, not its normalized form; for #Empty
        // that is the resolved, empty text.
        expected.push_back("ScriptControl::RunScript:DeleteDir: Refused to delete folder '" +
                           (folder == "#Empty" ? std::string() : folder) + "'");
    }
    EXPECT_EQ(TakeLog(), expected);
    // The log alone would not show that nothing was deleted, so the folder itself is looked up;
    // MakeDirs or WriteFile is not needed for it here.
    EXPECT_TRUE(std::filesystem::exists(HostPath(windows + "\\System32")));
}

TEST_F(ScriptActionsTest, DeleteDirEmptiesAndRemovesAnyOtherFolder) {
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Vendor\\Tool\\a.txt", "a"));
    ASSERT_TRUE(WriteFile("C:\\Program Files\\Vendor\\Tool\\sub\\b.txt", "b"));
    // Program Files itself is refused, but a folder below it is not. The other case and the
    // trailing backslash still lead to the same folder.
    EXPECT_TRUE(RunLines("DeleteDir(C:\\program files\\Vendor\\Tool\\)\n"));
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Program Files\\Vendor\\Tool")));
    // Vendor held nothing but Tool and is empty now, yet it stays: only the named folder and its
    // contents go.
    EXPECT_TRUE(std::filesystem::exists(HostPath("C:\\Program Files\\Vendor")));
}

// ---- Test pages ----

TEST_F(ScriptActionsTest, PrintTestPagePrintsThePrintersOwnPageOrAPicture) {
    SeedPrinter("P");
    ASSERT_TRUE(MakeDirs("C:\\Pictures"));
    // A small real bitmap, because the picture is loaded from the file when the test page is
    // printed.
    ASSERT_TRUE(wxImage(40, 60).SaveFile(ToWxPath("C:\\Pictures\\page.bmp"), wxBITMAP_TYPE_BMP));
    EXPECT_TRUE(
        RunLines("PrintTestPage(P)\nPrintTestPage(P, C:\\Pictures\\page.bmp)\n"
                 "PrintTestPage(Nowhere, C:\\Pictures\\page.bmp)\n"));
    // Only the line without a picture goes through the shell; the lines with one print directly or
    // fail before a job is made.
    ASSERT_EQ(platform::ShellExecuteCalls().size(), 1u);
    EXPECT_EQ(platform::ShellExecuteCalls()[0].parameters, "printui.dll,PrintUIEntry /k /n\"P\"");
    const std::vector<platform::SpooledJob> jobs = platform::GetSpooledJobs("P");
    ASSERT_EQ(jobs.size(), 1u);
    // The job takes the printer's name as its document name.
    EXPECT_EQ(jobs[0].document, "P");
    // Contains instead of an exact list: the test asks only that the unknown printer is reported,
    // whatever else may be logged.
    EXPECT_THAT(TakeLog(), testing::Contains("ScriptControl::RunScript:PrintImageTestPage: "
                                             "Printer not setup properly"));
}

}  // namespace
