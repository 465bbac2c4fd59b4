/*
 * Feeds condition strings to ScriptBlock::evalCondition and compares the answer, the variable it
 * may set and the debug log with what a table row expects. The fixture first prepares the machine:
 * drives, configuration and language files, named windows, tree hooks, components and script
 * variables. Names starting with "!" or "#" are resolved through an extension that reads the same
 * variables map as the blocks do. The rows of a table run in order on one block and one fixture,
 * so what a row changes stays in force for the rows below it. Tests for mutexes and message boxes
 * use tables of their own, as they check the waiting time or the box that was shown.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/Uncompress.h"
#include "core/LanguageTable.h"
#include "core/NlsFile.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "core/testsupport/MutexTestSupport.h"
#include "framework/base/testsupport/GuiTest.h"
#include "framework/controldata/BoxData.h"
#include "framework/controls/ListBox.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/LineTreeHooks.h"
#include "framework/scripts/ScriptBlock.h"
#include "framework/scripts/ScriptControl.h"
#include "platform/Clock.h"
#include "platform/DeviceSetup.h"
#include "platform/KernelObjects.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Network.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"
#include "platform/Toolhelp.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/PeImageBuilder.h"
#include "script/DriversIni.h"

namespace {

// Used both to take the mutex and inside the condition text. It may hold blanks, but a comma would
// split it into two arguments.
constexpr char kMutexName[] = "Vantrel Setup Lock";

// The application's resolution: "!name" is a script variable, "#name" a window text, anything
// else gets its system variables.
class ResolvingExtension : public ScriptExtension {
  public:
    // Keeps a reference and not a copy, so a value that a test or a condition stores later is seen
    // at the next resolution. The map must outlive this object.
    explicit ResolvingExtension(ScriptVariables& variables) : variables_(variables) {}

    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return 2; }
    // Only the first character picks the source: with the fixture's values "!Ten" gives "10" and
    // "#Value" gives "abab". An unknown variable returns false and leaves the output untouched.
    // Empty input skips both prefix tests, which would otherwise index into an empty string, and
    // goes to the system variables.
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        if (!input.empty() && input[0] == '!') {
            const auto found = variables_.find(input.substr(1));
            if (found == variables_.end()) {
                return false;
            }
            output = found->second;
        } else if (!input.empty() && input[0] == '#') {
            output = WindowRegistry::GetText(WindowRegistry::GetId(input.substr(1)));
        } else {
            output = SystemPath::ResolveVariables(input);
        }
        return true;
    }

  private:
    ScriptVariables& variables_;
};

// The tree controls as the conditions see them: one tree, with the states of its items by path
// (a path that it lacks is missing) and whether an item right below its root is checked.
class OneTreeHooks : public LineTreeHooks {
  public:
    // The window serves only as an identity to compare with, so any window can play the tree; the
    // fixture passes its frame.
    explicit OneTreeHooks(wxWindow* tree) : tree_(tree) {}
    bool RunAction(wxWindow*, const CStdStr&, const std::vector<CStdStr>&) override {
        return false;
    }
    bool IsTree(wxWindow* window) override { return window == tree_; }
    // Ignores which window is asked about, as there is one tree. It uses find and not the index
    // operator, so asking for a missing path does not add it to the map.
    ItemState GetItemState(wxWindow*, const CStdStr& path) override {
        const auto found = states.find(path);
        return found == states.end() ? ItemState::kMissing : found->second;
    }
    // Answers from its own flag and does not look at the states map. A test that checks items
    // there must set the flag too if it wants a checked top item.
    bool HasCheckedTopItem(wxWindow*) override { return topItemChecked; }

    std::map<CStdStr, ItemState> states;
    bool topItemChecked = false;

  private:
    wxWindow* tree_;
};

// One row of a table: the condition text, the expected answer, and what to prepare and check
// around it.
struct ConditionCase {
    const char* condition;
    bool holds;
    // Runs just before the condition. Nothing undoes it afterwards, so a row that hides a window
    // or changes the machine belongs after the rows that need the old state.
    std::function<void()> arrange;  // may be empty
    const char* variable;           // null: none to check
    const char* value;
    // The exact lines, in order, that the row must add to the debug log. An empty list is a check
    // as well: the condition must then log nothing.
    std::vector<std::string> log;
};

class ScriptConditionsTest : public guitest::GuiTest {
  protected:
    // Prepares the state that the tables share. The base class goes first, the drives are declared
    // before a folder is made on E:, and main.cgf exists before ScriptControl starts.
    void SetUp() override {
        GuiTest::SetUp();
        ChangeProfile([](platform::MachineProfile& profile) {
            // Sizes are in bytes, and a shift by 20 turns megabytes into bytes: C: gets 100 MB and
            // E: 1000 MB. The expected messages and limits in the tables depend on these two
            // numbers.
            profile.drives = {{'C', platform::kDriveFixed, 100ull << 20},
                              {'D', platform::kDriveCdrom},
                              {'E', platform::kDriveFixed, 1000ull << 20}};
        });
        ASSERT_TRUE(MakeDirs("E:\\"));
        // The program sits in C:\A\B, and the config folder lies next to B under C:\A. The files
        // below are written there.
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Main]\n"));
        ASSERT_TRUE(ScriptControl::Initialize(App(), &extension_, "", nullptr, {}));
        // The placeholders are filled from left to right. For C: with 150 MB wanted, the disk
        // message becomes "C: holds 100 MB (%), 150 MB needed .": "#%" leaves a bare percent sign
        // and the second "#s" is empty.
        ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\en.nls",
                              "[Global]\nINVALID_DIR=The folder is not valid.\n"
                              "Failed_PerComp_DiskSpace=#s holds #u MB (#%), #d MB needed #s.\n"
                              "Failed_PerComp_TempSpace=Temporary files: #lu MB of #lu MB.\n"));
        PathObject languages;
        languages.SetDir("C:\\A\\config\\nls");
        NlsFile::InitializeFromFiles(languages, "en");
        // Drops what the start-up logged, since the first row compares the whole log with its own
        // list.
        TakeLog();

        frame_ = new wxFrame(nullptr, wxID_ANY, "Conditions");
        // Two blanks and not an empty text, so the rows on Edit1 show that blanks count as empty.
        Register("Edit1", "  ");
        Register("Value", "abab");
        // The registered text is empty while the control holds ten characters. The size rows can
        // therefore only get their 10 from the control.
        Register("Size", "", new wxTextCtrl(frame_, wxID_ANY, "0123456789"));
        // The text of the tree's name is the path of its selected item, and its window is the
        // frame that the hooks take for a tree.
        Register("T", "a.item12", frame_);
        hooks_ = std::make_unique<OneTreeHooks>(frame_);
        // Only the raw pointer is handed over. The fixture keeps ownership, so the hooks must stay
        // alive while conditions are evaluated.
        LineTreeHooks::Set(hooks_.get());

        // 150 MB is more than the free space of C: and less than that of E:, so the same component
        // fails on one drive and fits on the other.
        components_["APP"].diskSpaceMb = 150;
        // The bare index expression is enough to insert an entry with default values.
        components_[ScriptBlock::kProductEntry];
        variables_["Ten"] = "10";
    }

    // The cast is unchecked and relies on the running application being a BaseApp.
    static BaseApp* App() { return static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Gives a name its text and its window in one step. Without a window the name has a text only,
    // which is how "Value" serves as something that is neither a tree nor a list.
    static void Register(const char* name, const char* text, wxWindow* window = nullptr) {
        const int id = WindowRegistry::Register(name);
        WindowRegistry::SetText(id, text);
        WindowRegistry::SetWindow(id, window);
    }

    // Evaluates each case's condition with the block after its arrangement, and checks the
    // result, the variable and the debug log.
    void ExpectConditions(ScriptBlock& block, const std::vector<ConditionCase>& cases) {
        // Failures are reported with the condition's text and do not stop the loop, so one wrong
        // row does not hide the results of the others.
        for (const ConditionCase& c : cases) {
            if (c.arrange) {
                c.arrange();
            }
            EXPECT_EQ(block.evalCondition(c.condition), c.holds) << c.condition;
            // The index operator adds an empty entry when the condition set nothing, so a variable
            // left unset shows up as a mismatch with the expected text.
            if (c.variable != nullptr) {
                EXPECT_EQ(variables_[c.variable], c.value) << c.condition;
            }
            // Takes the log after each row, so lines cannot spill over into the next comparison.
            // Lines written by the arrangement count as well.
            EXPECT_EQ(TakeLog(), c.log) << c.condition;
        }
    }

    // Must be declared before extension_, which binds a reference to it during construction.
    // Blocks get a pointer to the same map, so values they store can be read back here.
    ScriptVariables variables_;
    ComponentMap components_;
    // Blocks hold a pointer to this flag, so setting it between two rows changes the answer of a
    // block that already exists.
    bool reboot_ = false;
    ResolvingExtension extension_{variables_};
    wxFrame* frame_ = nullptr;
    std::unique_ptr<OneTreeHooks> hooks_;
};

// Covers conditions that ask about the system, registry, files, processes, disk space and the
// user's rights. The registry value, files and running program made first are the ones that the
// table names.
TEST_F(ScriptConditionsTest, ConditionsOverTheMachine) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Vantrel\\Test", false));
    RegistryValue path;
    path.type = RegistryValue::kString;
    path.text = "C:\\Data";
    ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\Vantrel\\Test", "Path", path));
    ASSERT_TRUE(WriteFile("C:\\Temp\\a.ini", "[Sect]\nKey=1\n"));
    ASSERT_TRUE(WriteFile("C:\\Data\\one.dat", "x"));
    platform::DeclareRunningProgram("PAD.EXE", {{"Pad", true}});
    // Builds an arrangement that runs later, after this call has returned. The inner lambda
    // therefore copies the three pointers; references to the parameters would dangle. The pointers
    // stay good because the table passes string literals.
    const auto space = [&](const char* minimum, const char* accepted, const char* wanted) {
        return [=, this] {
            variables_["SYSREQ_SPACEMIN"] = minimum;
            variables_["SYSREQ_SPACEACCEPT"] = accepted;
            variables_["SYSREQ_SPACE"] = wanted;
        };
    };
    // The button is copied for the same reason. The answer has to be queued before the condition
    // opens its box.
    const auto answer = [](int button) { return [=] { platform::QueueMessageBoxAnswer(button); }; };

    // With 100 MB free on C:, the space rows step through the limits: a minimum of 200 gives
    // "failed", an accepted size of 200 "warning2", a wanted size of 200 "warning". A limit of
    // exactly 100 is still met. In CheckOS the bar separates alternatives, while a system given
    // after a comma does not count. Case matters for "includes" but not for "eq".
    const std::vector<ConditionCase> cases = {
        {"true()", true, {}, nullptr, nullptr, {}},
        {"TRUE(any, count)", true, {}, nullptr, nullptr, {}},
        {"true",
         false,
         {},
         nullptr,
         nullptr,
         {"ScriptBlock::evalCondition: parseAction failed for : true"}},
        {"Unknown(x)",
         false,
         {},
         nullptr,
         nullptr,
         {"ScriptBlock::evalCondition: Action name is invalid: Unknown"}},
        // The machine is Windows XP x64.
        {"CHECKOS(2K_XP|XPX64)", true, {}, nullptr, nullptr, {}},
        {"CheckOS(vista64|nt4)", false, {}, nullptr, nullptr, {}},
        {"CheckOS(2K_XP, XPX64)", false, {}, nullptr, nullptr, {}},
        // Window texts: Edit1 holds blanks, Value "abab".
        {"CheckValue(Edit1, eq, empty)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(Edit1, ne, EMPTY)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Value, ends, ab)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(Value, begins, ba)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Value, includes, BA)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Value, lt, abac)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(#Value, eq, ABAB)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(Missing, eq, empty)", true, {}, nullptr, nullptr, {}},
        // Size holds ten characters: numbers compare as numbers.
        {"CheckSize(Size, lt, 9)", false, {}, nullptr, nullptr, {}},
        {"CheckSize(Size, gt, 9)", true, {}, nullptr, nullptr, {}},
        {"CheckLength(Size, eq, !Ten)", true, {}, nullptr, nullptr, {}},
        {"RegExists(HKLM, Software\\Vantrel\\Test, Path, RegPath)",
         true,
         {},
         "RegPath",
         "C:\\Data",
         {}},
        {"RegExists(HKLM, Software\\Vantrel\\Test)", true, {}, nullptr, nullptr, {}},
        {"RegExists(HKLM, Software\\Vantrel\\Test, Missing)", false, {}, nullptr, nullptr, {}},
        {"RegExists(HKLM, Software\\Vantrel\\Missing)", false, {}, nullptr, nullptr, {}},
        {"IniSectionKeyExists(C:\\Temp\\a.ini, Sect)", true, {}, nullptr, nullptr, {}},
        {"IniSectionKeyExists(C:\\Temp\\a.ini, Sect, Missing)", false, {}, nullptr, nullptr, {}},
        {"IniSectionKeyExists(C:\\Temp\\a.ini, sect, KEY, IniValue)",
         true,
         {},
         "IniValue",
         "1",
         {}},
        // C:\Data holds one file.
        {"DoesFileExists(C:\\Data\\*.*)", true, {}, nullptr, nullptr, {}},
        {"DoesFileExists(C:\\Data\\*.txt)", false, {}, nullptr, nullptr, {}},
        {"DoesFileExists(C:\\Data\\ONE.dat)", true, {}, nullptr, nullptr, {}},
        // PAD.EXE shows the window Pad.
        {"IsProcessActive(NOTEPAD.EXE, Pad)", false, {}, nullptr, nullptr, {}},
        {"IsProcessActive(pad.exe, PAD)", true, {}, nullptr, nullptr, {}},
        {"IsServiceRunning(Spooler)", true, {}, nullptr, nullptr, {}},
        {"IsServiceRunning(NoSuchService)", false, {}, nullptr, nullptr, {}},
        // The tree T has the item a.item12 selected.
        {"IsTreeItemSelected(T, a.item#)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemSelected(T, A.ITEM12)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemSelected(T, a.other#)", false, {}, nullptr, nullptr, {}},
        {"IsTreeItemSelected(T, a)", false, {}, nullptr, nullptr, {}},
        {"IsTreeItemSelected(T, a, all)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemSelected(Value, abab)", false, {}, nullptr, nullptr, {}},
        // Drive C has 100 MB free.
        {"IsDirectoryValid(C:\\Program Files\\App, App, Message)",
         false,
         {},
         "Message",
         "C: holds 100 MB (%), 150 MB needed .",
         {}},
        {"IsDirectoryValid(C:\\Program Files\\App)", true, {}, nullptr, nullptr, {}},
        {"IsDirectoryValid(relative\\App, App, Message)",
         false,
         {},
         "Message",
         "The folder is not valid.",
         {}},
        {"IsReqSatisfied(DiskSpace, Req)", false, space("200", "0", "0"), "Req", "failed", {}},
        {"IsReqSatisfied(DiskSpace, Req)", false, space("50", "200", "0"), "Req", "warning2", {}},
        {"IsReqSatisfied(DiskSpace, Req)", false, space("50", "50", "200"), "Req", "warning", {}},
        {"IsReqSatisfied(diskspace, Req)", true, space("50", "100", "100"), "Req", "success", {}},
        {"PromptMessage(Remove it?, Uninstall)",
         true,
         answer(platform::kIdYes),
         nullptr,
         nullptr,
         {}},
        {"PromptMessage(Remove it?, Uninstall)",
         false,
         answer(platform::kIdNo),
         nullptr,
         nullptr,
         {}},
        {"IsAdmin()", true, {}, nullptr, nullptr, {}},
        {"IsAdmin()",
         false,
         [] {
             // Changes the profile of the whole machine and leaves it so, which is why this row
             // comes last.
             ChangeProfile([](platform::MachineProfile& profile) {
                 profile.denyOnlyGroups = {"Administrators"};
             });
         },
         nullptr,
         nullptr,
         {}},
    };
    // The block receives the addresses of the fixture's flag and maps. This is what lets the table
    // check the variables that a condition sets.
    ScriptBlock block(nullptr, -1, &reboot_, &variables_, &components_);
    ExpectConditions(block, cases);
}

// One row of the mutex table: the state asked for, whether the mutex is taken, the expected answer
// and the expected wait.
struct MutexCase {
    const char* state;
    bool held;  // by another thread
    bool holds;
    // Compared for equality and not as an upper limit, so a row with 0 fails if the condition
    // waits at all.
    uint64_t waitedMs;
};

// Only "locked" and "unlocked" wait, and only while the mutex is held: they give up after 500 ms.
// A free mutex is answered at once. "exists" does not wait even for a held one, and the unknown
// state "open" is false without waiting.
TEST_F(ScriptConditionsTest, CheckMutexWaitsHalfASecondForAMutexHeldElsewhere) {
    const MutexCase cases[] = {
        {"locked", true, true, 500},  {"unlocked", true, false, 500}, {"LOCKED", false, false, 0},
        {"unlocked", false, true, 0}, {"exists", true, true, 0},      {"exists", false, false, 0},
        {"open", true, false, 0},
    };
    // All three pointers are null, as CheckMutex needs no reboot flag, variables or components.
    ScriptBlock block(nullptr, -1, nullptr, nullptr, nullptr);
    for (const MutexCase& c : cases) {
        // Declared inside the loop, so the mutex is released at the end of each row. The rows that
        // expect a free mutex depend on that.
        std::unique_ptr<mutextest::HeldMutex> holder;
        if (c.held) {
            holder = std::make_unique<mutextest::HeldMutex>(kMutexName);
        }
        const CStdStr condition = CStdStr("CheckMutex(") + kMutexName + ", " + c.state + ")";
        // Read after the mutex has been taken, so that only the time spent in the condition is
        // measured.
        const uint64_t before = platform::Clock::TickCount();
        EXPECT_EQ(block.evalCondition(condition), c.holds) << condition << " held " << c.held;
        EXPECT_EQ(platform::Clock::TickCount() - before, c.waitedMs) << condition;
    }
    EXPECT_TRUE(TakeLog().empty());
}

// Covers whether one window is active inside another, and the state of tree items.
TEST_F(ScriptConditionsTest, ConditionsOverWindowsListsAndTrees) {
    // The page lies inside the holder, so swapping the two names must turn the answer to false.
    // The fixture does not show the frame, and a wxFrame starts hidden, so the first row needs a
    // test of the page's own state and not of what is visible on the screen.
    auto* holder = new wxPanel(frame_);
    auto* page = new wxPanel(holder);
    Register("Holder", "", holder);
    Register("Page", "", page);
    using State = LineTreeHooks::ItemState;
    // T has a.item12 selected.
    hooks_->states = {
        {"a.item12", State::kChecked}, {"a.b", State::kPartlyChecked}, {"a.c", State::kUnchecked}};

    // A partly checked item counts as checked but not as fully checked, and an unchecked one still
    // exists. A name without a tree gives false even for TreeNotChecked, so that answer is not
    // simply the opposite of "something is checked". Hiding the page lasts, so it comes after the
    // other window rows.
    const std::vector<ConditionCase> cases = {
        {"IsWindowActive(Page, Holder)", true, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Holder, Page)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Page, Missing)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Page, Holder.left)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Page, Holder)", false, [page] { page->Hide(); }, nullptr, nullptr, {}},
        // One argument: the selected item.
        {"IsTreeItemChecked(T)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemFullChecked(T)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemChecked(T, a.b)", true, {}, nullptr, nullptr, {}},
        {"IsTreeItemFullChecked(T, a.b)", false, {}, nullptr, nullptr, {}},
        {"IsTreeItemChecked(T, a.c)", false, {}, nullptr, nullptr, {}},
        {"DoesTreeNodeExists(T, a.c)", true, {}, nullptr, nullptr, {}},
        {"DoesTreeNodeExists(T, a.d)", false, {}, nullptr, nullptr, {}},
        {"DoesTreeNodeExists(Value, a.c)", false, {}, nullptr, nullptr, {}},
        {"TreeNotChecked(T)", true, {}, nullptr, nullptr, {}},
        {"TreeNotChecked(T)",
         false,
         [this] { hooks_->topItemChecked = true; },
         nullptr,
         nullptr,
         {}},
        {"TreeNotChecked(Value)", false, {}, nullptr, nullptr, {}},
    };
    ScriptBlock block(nullptr, -1, nullptr, &variables_, nullptr);
    ExpectConditions(block, cases);
}

// A PE image whose version resource gives the version ("2,0,0,0").
std::string VersionedImage(const std::string& version) {
    platform::testsupport::VersionResourceSpec spec;
    // The version is given as a FileVersion string in a single string table.
    spec.tables = {{"040904b0", {{"FileVersion", version}}}};
    const std::vector<uint8_t> bytes =
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kVersion, spec);
    // Built from the range and not from a C string, because the image contains zero bytes that
    // would cut it short.
    return std::string(bytes.begin(), bytes.end());
}

// Covers components, variables, languages, copying and file versions. APP keeps its default
// installable state and has no base folder, while TOOLS gets both, so each condition has one
// component to accept and one to refuse.
TEST_F(ScriptConditionsTest, ConditionsOverComponentsVariablesAndFiles) {
    components_["APP"].statusText = "Needs Windows XP";
    components_["TOOLS"].baseFolder = "E:\\Tools";
    components_["TOOLS"].installable = true;
    ASSERT_TRUE(WriteFile("C:\\Data\\one.dat", "x"));
    // A compressed file of version 2.0 and a plain one of version 1.0.
    ASSERT_TRUE(WriteFile("C:\\Data\\new.dl_",
                          platform::testsupport::BuildSzdd(VersionedImage("2,0,0,0"), 'l')));
    ASSERT_TRUE(WriteFile("C:\\Data\\old.dll", VersionedImage("1,0,0,0")));
    // Done before the table, whose version rows have to expand new.dl_, and before the log is
    // emptied, so nothing it logs reaches the first row.
    Uncompress::LoadSetupApi();
    TakeLog();

    // CheckVariable compares as text: "10" is less than "9" because "1" sorts before "9", unlike
    // CheckSize. LookupDir stores the fallback even when it answers false, and the row for a
    // missing component expects that stored value again. CompareFileVer gives 1 when the first
    // file is newer and -1 when it is older; with a missing file it is false even for "ne, 5". The
    // row after CopyFile looks for the copy.
    const std::vector<ConditionCase> cases = {
        {"CheckVariable(Ten, eq, !Ten)", true, {}, nullptr, nullptr, {}},
        {"CheckVariable(Ten, lt, 9)", true, {}, nullptr, nullptr, {}},
        {"CheckVariable(Missing, eq, empty)", true, {}, nullptr, nullptr, {}},
        {"FindSubstring(Uninstall Tool, tOOL)", true, {}, nullptr, nullptr, {}},
        {"FindSubstring(Tool, Tools)", false, {}, nullptr, nullptr, {}},
        {"LookupDir(tools, C:\\Fallback, Dir)", true, {}, "Dir", "E:\\Tools", {}},
        {"LookupDir(App, $WINDOWS_DIR$\\App, Dir)", false, {}, "Dir", "C:\\WINDOWS\\App", {}},
        // A component the map lacks leaves the variable.
        {"LookupDir(Missing, C:\\Fallback, Dir)", false, {}, "Dir", "C:\\WINDOWS\\App", {}},
        {"IsCompInstallable(Tools)", true, {}, nullptr, nullptr, {}},
        {"IsCompInstallable(App, Why)", false, {}, "Why", "Needs Windows XP", {}},
        {"IsCompInstallable(Missing)", false, {}, nullptr, nullptr, {}},
        {"IsRebootSet()", false, {}, nullptr, nullptr, {}},
        {"IsRebootSet(any)", true, [this] { reboot_ = true; }, nullptr, nullptr, {}},
        {"IsLangSupported(en_US)", true, {}, nullptr, nullptr, {}},
        {"IsLangSupported(ja)", false, {}, nullptr, nullptr, {}},
        {"CopyFile(C:\\Data\\one.dat, C:\\Data\\two.dat)", true, {}, nullptr, nullptr, {}},
        {"DoesFileExists(C:\\Data\\two.dat)", true, {}, nullptr, nullptr, {}},
        // The compressed file is compared as the file it expands to.
        {"CompareFileVer(C:\\Data\\new.dl_, C:\\Data\\old.dll, eq, 1)",
         true,
         {},
         nullptr,
         nullptr,
         {}},
        {"CompareFileVer(C:\\Data\\old.dll, C:\\Data\\new.dl_, eq, -1)",
         true,
         {},
         nullptr,
         nullptr,
         {}},
        {"CompareFileVer(C:\\Data\\old.dll, C:\\Data\\gone.dll, ne, 5)",
         false,
         {},
         nullptr,
         nullptr,
         {}},
    };
    ScriptBlock block(nullptr, -1, &reboot_, &variables_, &components_);
    ExpectConditions(block, cases);
    // The expanded copies are gone again.
    for (const char* folder : {"LZ1", "LZ2"}) {
        // The folders themselves must still exist: is_empty throws for a path that is missing.
        const std::string expanded = SystemPath(22).GetDir() + "\\" + folder;
        EXPECT_TRUE(std::filesystem::is_empty(HostPath(expanded))) << folder;
    }
}

// Sets up a chain from model to printer: Drivers.ini gives Laser One the driver "Laser PCL", and
// the printer Front uses that driver on LPT1:. Laser Two is listed, but its driver is not
// installed, so it supplies the negative rows.
TEST_F(ScriptConditionsTest, ConditionsOverPrintersDevicesAndComputers) {
    ASSERT_TRUE(WriteFile("C:\\A\\config\\Drivers.ini",
                          "[Manufacturer]\nM1=Vantrel\n[Vantrel]\nP1=Laser One\nP2=Laser Two\n"
                          "[Laser One]\nStreams=PCL\nPCLName=Laser PCL\n"
                          "[Laser Two]\nStreams=PCL\nPCLName=Two PCL\n"));
    ASSERT_TRUE(DriversIni::Initialize("C:\\A\\config\\Drivers.ini", nullptr));
    // The driver is seeded before the printer that refers to it by name.
    platform::DriverInfo6 driver;
    driver.name = "Laser PCL";
    driver.driverPath = "unidrv.dll";
    ASSERT_EQ(platform::SeedPrinterDriver(driver), 0u);
    platform::PrinterInfo2 printer;
    printer.printerName = "Front";
    printer.driverName = "Laser PCL";
    printer.portName = "LPT1:";
    printer.printProcessor = "WinPrint";
    // This share name makes "FRONT" invalid in the table, as the comparison ignores case, while
    // "Back" is still free.
    printer.shareName = "Front";
    printer.attributes = platform::kPrinterAttributeLocal | platform::kPrinterAttributeShared;
    ASSERT_EQ(platform::SeedPrinter(printer), 0u);
    // Ties number 1 to a hardware id and a model. There is no Device2, so asking for device 2 is
    // false.
    ASSERT_TRUE(WriteFile("C:\\A\\config\\product.ini",
                          "[Devices]\nDevice1=USBPRINT\\VantrelLaser,Laser One\n"));
    ASSERT_TRUE(platform::AddDevice("USBPRINT\\VANTRELLASER\\1", {"USBPRINT\\VantrelLaser"}));
    // A second machine on the network, which asks for a user and password when something connects
    // to it.
    platform::MachineProfile computer;
    computer.computerName = "PC1";
    computer.logonUser = "admin";
    computer.logonPassword = "Secret#1";
    computer.logonRequired = 1;
    ASSERT_TRUE(platform::Machine::CreateImage(Root() / "network/PC1", computer));
    // ValidateComputer takes names of windows and not the values themselves, so the computer, the
    // user and both passwords are registered as window texts.
    Register("Computer", "PC1");
    Register("User", "admin");
    Register("Password", "Secret#1");
    Register("Wrong", "Wrong#1");
    TakeLog();

    // The failing IsAbleToSetADefault row expects "Front" because a false answer leaves the
    // variable as the row above set it. The wrong password must give false and also log exactly
    // these four lines.
    const std::vector<ConditionCase> cases = {
        {"IsModelInstalled(Model)", true, {}, "Model", "Laser One", {}},
        {"IsAbleToSetADefault(Laser One, Printer)", true, {}, "Printer", "Front", {}},
        {"IsAbleToSetADefault(Laser Two, Printer)", false, {}, "Printer", "Front", {}},
        {"DoesDriverExists(laser pcl, Port)", true, {}, "Port", "LPT1:", {}},
        {"DoesDriverExists(Two PCL, Port)", false, {}, nullptr, nullptr, {}},
        {"IsSharedNameValid(FRONT)", false, {}, nullptr, nullptr, {}},
        {"IsSharedNameValid(Back)", true, {}, nullptr, nullptr, {}},
        {"IsDeviceConnected(1)", true, {}, nullptr, nullptr, {}},
        {"IsDeviceConnected(2)", false, {}, nullptr, nullptr, {}},
        {"IsDeviceConnected(1, now)", true, {}, nullptr, nullptr, {}},
        // An empty mode.
        {"IsDeviceConnected(1,,)", false, {}, nullptr, nullptr, {}},
        {"ValidateComputer(Computer, User, Password)", true, {}, nullptr, nullptr, {}},
        {"ValidateComputer(Computer, User, Wrong)",
         false,
         {},
         nullptr,
         nullptr,
         {"NetComputer::Connect: Could not connect to remote machine.", "\tShare name: \\\\PC1",
          "\tComputer name: PC1", "\tError code: 1326"}},
    };
    ScriptBlock block(nullptr, -1, nullptr, &variables_, nullptr);
    ExpectConditions(block, cases);
    // The connection test leaves no connection behind.
    EXPECT_TRUE(platform::NetworkConnections().empty());
}

// Works through the sums behind the messages. On C: the folder and the temporary files share a
// drive, so Small needs 10 + 120 = 130 MB. On E: its 10 MB fit, but the temporary files still need
// 120 MB on C:, which has 100.
TEST_F(ScriptConditionsTest, FreeSpaceMessagesTakeTheirValuesInOrderAndAreNoFormats) {
    components_["SMALL"].diskSpaceMb = 10;
    components_["SMALL"].tempSpaceMb = 120;
    // The value stays set for later rows. With a minimum of 50, the temporary files need 120 + 50
    // = 170 MB, and the next row, without an arrangement of its own, expects 10 + 120 + 50 = 180.
    // The last row sets it back to 0.
    const auto minimum = [this](const char* megabytes) {
        return [this, megabytes] { variables_["SYSREQ_SPACEMIN"] = megabytes; };
    };
    // C: (the Windows drive, which holds the temporary folder) has 100 MB free, E: 1000 MB.
    const std::vector<ConditionCase> cases = {
        {"IsDirectoryValid(C:\\Program Files\\App, Small, Message)",
         false,
         {},
         "Message",
         "C: holds 100 MB (%), 130 MB needed .",
         {}},
        {"IsDirectoryValid(E:\\App, Small, Message)",
         false,
         {},
         "Message",
         "Temporary files: 100 MB of 120 MB.",
         {}},
        {"IsDirectoryValid(E:\\App, App, Message)", true, {}, nullptr, nullptr, {}},
        // The system's minimum adds to what the Windows drive needs.
        {"IsDirectoryValid(E:\\App, App|Small, Message)",
         false,
         minimum("50"),
         "Message",
         "Temporary files: 100 MB of 170 MB.",
         {}},
        {"IsDirectoryValid(C:\\Program Files\\App, Small, Message)",
         false,
         {},
         "Message",
         "C: holds 100 MB (%), 180 MB needed .",
         {}},
        {"IsDirectoryValid(C:\\Program Files\\App, App, Message)",
         false,
         minimum("0"),
         "Message",
         "C: holds 100 MB (%), 150 MB needed .",
         {}},
    };
    ScriptBlock block(nullptr, -1, nullptr, &variables_, &components_);
    ExpectConditions(block, cases);
}

// One row of the prompt table: the condition, the button pressed, the complete style of the box
// and the expected answer.
struct PromptCase {
    const char* condition;
    int answer;
    uint32_t flags;
    bool holds;
};

// Yes and OK make the condition true, No and Cancel false. Naming YESNO is not the same as leaving
// the style out: it adds the question icon and makes the second button the default.
TEST_F(ScriptConditionsTest, PromptMessageAsksWithTheButtonsItNames) {
    using namespace platform;
    const PromptCase cases[] = {
        {"PromptMessage(Go on?, Setup)", kIdYes, kMbYesNo | kMbTaskModal, true},
        {"PromptMessage(Go on?, Setup, YESNO)", kIdNo,
         kMbYesNo | kMbDefButton2 | kMbIconQuestion | kMbTaskModal, false},
        {"PromptMessage(Go on?, Setup, OkCancel)", kIdOk, kMbOkCancel | kMbTaskModal, true},
        {"PromptMessage(Go on?, Setup, OkCancel)", kIdCancel, kMbOkCancel | kMbTaskModal, false},
        // Any other third argument takes the two-argument style.
        {"PromptMessage(Go on?, Setup, Later)", kIdYes, kMbYesNo | kMbTaskModal, true},
    };
    ScriptBlock block(nullptr, -1, nullptr, nullptr, nullptr);
    for (const PromptCase& c : cases) {
        // Clears the recorded boxes first, so that the list read below holds this row's box alone.
        // The answer is queued after that.
        ResetMessageBoxesForTests();
        QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(block.evalCondition(c.condition), c.holds) << c.condition;
        const MessageBoxCall call{0, "Go on?", "Setup", c.flags};
        // Comparing with a list of one call also checks that the box appeared exactly once.
        EXPECT_EQ(GetMessageBoxCalls(), std::vector<MessageBoxCall>{call}) << c.condition;
    }
}

// A condition that is asked to store a result in X has nowhere to put it here. It must answer
// false and not write through the null pointer.
TEST_F(ScriptConditionsTest, TestsThatSetAVariableAreFalseWithoutAVariablesMap) {
    ScriptBlock block(nullptr, -1, nullptr, nullptr, &components_);
    for (const char* condition :
         {"RegExists(HKLM, Software\\Microsoft\\Windows NT\\CurrentVersion, SystemRoot, X)",
          "IsDirectoryValid(C:\\Windows, App, X)", "IsReqSatisfied(DiskSpace, X)",
          "IsModelInstalled(X)"}) {
        EXPECT_FALSE(block.evalCondition(condition)) << condition;
    }
    // The other way round: variables are present, but the components and the reboot flag are null.
    // IsRebootSet then reads as not set.
    ScriptBlock bare(nullptr, -1, nullptr, &variables_, nullptr);
    EXPECT_FALSE(bare.evalCondition("IsReqSatisfied()"));
    EXPECT_FALSE(bare.evalCondition("IsRebootSet()"));
    // Set before the last block is made. That block is given the address of the flag and so
    // answers true, though it has neither variables nor components.
    reboot_ = true;
    EXPECT_TRUE(
        ScriptBlock(nullptr, -1, &reboot_, nullptr, nullptr).evalCondition("IsRebootSet()"));
}

// A vertical splitter and a list in the language of the parameter: "en", or "he", in which the
// splitter shows its first pane on the right and the list the first field of its items in its
// last column. The conditions answer alike in both.
class ScriptConditionsLanguageTest : public ScriptConditionsTest,
                                     public testing::WithParamInterface<const char*> {};

// The whole test runs once for each language, with identical expectations.
TEST_P(ScriptConditionsLanguageTest, PanesAndTheFirstFieldsOfAListAnswerAlikeInBothDirections) {
    // The same English file is loaded under both language codes, so only the language differs
    // between the runs. This comes before the splitter and the list are created.
    NlsFile::LoadFile("C:\\A\\config\\nls\\en.nls", GetParam());
    auto* splitter = new SplitterWindow(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 200), 0);
    // Both panes are children of the splitter, as wxWidgets requires of windows that are passed to
    // a split.
    auto* first = new wxPanel(splitter);
    auto* second = new wxPanel(splitter);
    ASSERT_TRUE(splitter->SplitVertically(first, second));
    Register("Split", "", splitter);
    Register("First", "", first);
    Register("Second", "", second);
    BoxData data;
    data.AddColumn({"Printer", 100});
    data.AddColumn({"Port", 80});
    // The bar separates the fields: "Laser" goes under Printer and "LPT1:" under Port.
    data.AddItem("Laser|LPT1:");
    data.AddItem("Ink|USB001");
    // The list needs its id when it is constructed, so the name is registered first and the window
    // attached afterwards; the Register helper would need the finished window.
    const int listId = WindowRegistry::Register("List");
    auto* list = new ListBox(frame_, listId, &data, wxDefaultPosition, wxSize(200, 100),
                             ListBox::kDefaultStyle);
    WindowRegistry::SetWindow(listId, list);
    list->SetMirrored(IsRtlLanguage(GetParam()));
    // "Ink" is the first field of the second row, "LASER" differs from a first field only in case,
    // and "LPT1:" occurs only as a second field.
    Register("Pick", "Ink");
    Register("Shout", "LASER");
    Register("Port", "LPT1:");

    // "left" and "top" both mean the first pane, "right" and "bottom" the second, whichever side
    // they appear on. In the "he" run the first pane is on the right and still answers to "left".
    // An unknown pane name is false, and so is "in" with a name that is no list. The last row
    // hides the second pane for good.
    const std::vector<ConditionCase> cases = {
        {"IsWindowActive(First, Split.left)", true, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Second, split.BOTTOM)", true, {}, nullptr, nullptr, {}},
        {"IsWindowActive(First, Split.right)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Second, Split.top)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(First, Split.middle)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Pick, in, List)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(Pick, notin, List)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Shout, in, List)", true, {}, nullptr, nullptr, {}},
        {"CheckValue(Value, NOTIN, List)", true, {}, nullptr, nullptr, {}},
        // Only the first field is the row's value.
        {"CheckValue(Port, in, List)", false, {}, nullptr, nullptr, {}},
        {"CheckValue(Pick, in, Value)", false, {}, nullptr, nullptr, {}},
        {"IsWindowActive(Second, Split.right)",
         false,
         [second] { second->Hide(); },
         nullptr,
         nullptr,
         {}},
    };
    ScriptBlock block(nullptr, -1, nullptr, &variables_, nullptr);
    ExpectConditions(block, cases);
}

// Each value gives a separate run with a fresh fixture, so the language set by one run does not
// depend on the other.
INSTANTIATE_TEST_SUITE_P(Languages, ScriptConditionsLanguageTest, testing::Values("en", "he"));

}  // namespace
