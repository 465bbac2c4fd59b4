#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Mutex.h"
#include "core/NlsFile.h"
#include "core/Registry.h"
#include "core/SystemPath.h"
#include "framework/LineTreeHooks.h"
#include "framework/ScriptBlock.h"
#include "framework/ScriptControl.h"
#include "framework/WindowRegistry.h"
#include "framework/testsupport/GuiTest.h"
#include "platform/KernelObjects.h"
#include "platform/MessageBox.h"
#include "platform/SystemFolders.h"
#include "platform/Toolhelp.h"

namespace {

// The CheckMutex conditions in the table spell this name out, so the two must stay the same.
constexpr char kMutexName[] = "Vantrel Setup Lock";

// Holds the named mutex on a thread of its own, as another program would, until destroyed.
class MutexHolder {
  public:
    // A Windows mutex can be taken again by the thread that owns it, so holding it on the test's
    // own thread would not make it look locked. The constructor waits for held_ and returns only
    // after the other thread has finished its attempt to take the mutex.
    MutexHolder() {
        // Both events are manual-reset and start unsignalled, so a signal set before the other
        // side begins to wait is not lost.
        held_ = platform::CreateEvent(nullptr, true, false, "");
        leave_ = platform::CreateEvent(nullptr, true, false, "");
        thread_ = platform::CreateThread(
            nullptr, 0,
            [this]() -> uint32_t {
                Mutex mutex(kMutexName);
                const bool taken = mutex.Wait(platform::kInfinite);
                platform::SetEvent(held_);
                // The thread stays here for as long as the holder lives; the local Mutex object
                // goes away when the function returns.
                platform::WaitForSingleObject(leave_, platform::kInfinite);
                return taken ? 0 : 1;
            },
            0, nullptr);
        platform::WaitForSingleObject(held_, platform::kInfinite);
    }
    ~MutexHolder() {
        // The order matters: let the thread go, wait until it has ended, and only then close the
        // handles, since the thread uses leave_ until its end.
        platform::SetEvent(leave_);
        platform::WaitForSingleObject(thread_, platform::kInfinite);
        for (platform::KernelHandle handle : {thread_, held_, leave_}) {
            platform::CloseHandle(handle);
        }
    }
    // A copy would close the same handles a second time, and the running thread points to this
    // very object.
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;

  private:
    platform::KernelHandle held_ = platform::kNullKernelHandle;
    platform::KernelHandle leave_ = platform::kNullKernelHandle;
    platform::KernelHandle thread_ = platform::kNullKernelHandle;
};

// The application's resolution: "!name" is a script variable, "#name" a window text, anything
// else gets its system variables.
class ResolvingExtension : public ScriptExtension {
  public:
    // Keeps a reference and no copy, so variables that a case sets later are found too.
    explicit ResolvingExtension(ScriptVariables& variables) : variables_(variables) {}

    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return 2; }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        // For example "!Ten" looks up "Ten" and gives "10". An unknown variable returns false and
        // leaves the output untouched.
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
    std::unique_ptr<ScriptBlock> CreateBlock(const ScriptSection&) override { return nullptr; }

  private:
    ScriptVariables& variables_;
};

// The tree controls as the conditions see them: one tree, whose items are all missing.
class OneTreeHooks : public LineTreeHooks {
  public:
    explicit OneTreeHooks(wxWindow* tree) : tree_(tree) {}
    bool RunAction(wxWindow*, const CStdStr&, const std::vector<CStdStr>&) override {
        return false;
    }
    // The window is compared by pointer, so just the frame registered as "T" passes for a tree.
    // "Value" has no window and fails.
    bool IsTree(wxWindow* window) override { return window == tree_; }
    // Reporting every item as missing means that no tree case in the table can rest on an item
    // found in the tree.
    ItemState GetItemState(wxWindow*, const CStdStr&) override { return ItemState::kMissing; }
    bool HasCheckedTopItem(wxWindow*) override { return false; }

  private:
    wxWindow* tree_;
};

class ScriptConditionsTest : public guitest::GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        ChangeProfile([](platform::MachineProfile& profile) {
            // The space is in bytes: 100 shifted left by 20 is 104857600, the 100 MB that the disk
            // space cases count on.
            profile.drives = {{'C', platform::kDriveFixed, 100ull << 20},
                              {'D', platform::kDriveCdrom}};
        });
        // The program lies in C:\A\B and its configuration one level up in C:\A\config. The path
        // and main.cgf are both in place before Initialize runs.
        platform::SetModuleFileNameForTests("C:\\A\\B\\prog.exe");
        ASSERT_TRUE(WriteFile("C:\\A\\config\\main.cgf", "[Main]\n"));
        ASSERT_TRUE(ScriptControl::Initialize(App(), &extension_, "", nullptr, {}));
        // The second message shows each placeholder at work. With drive C and 150 MB needed it
        // becomes "C: holds 100 MB (%), 150 MB needed .": the first #s is the drive, #u the free
        // space, #% a plain percent sign, #d the need, and the last #s is empty.
        ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\en.nls",
                              "[Global]\nINVALID_DIR=The folder is not valid.\n"
                              "Failed_PerComp_DiskSpace=#s holds #u MB (#%), #d MB needed #s.\n"));
        NlsFile::LoadFile("C:\\A\\config\\nls\\en.nls", "en");

        frame_ = new wxFrame(nullptr, wxID_ANY, "Conditions");
        Register("Edit1", "  ");
        Register("Value", "abab");
        // The registered text is empty while the control holds ten characters, so a size of ten
        // can come only from the control itself.
        Register("Size", "", new wxTextCtrl(frame_, wxID_ANY, "0123456789"));
        // The frame itself plays the tree, and the text registered for it names the selected item.
        Register("T", "a.item12", frame_);
        // Made after the frame, because the hooks keep its pointer.
        hooks_ = std::make_unique<OneTreeHooks>(frame_);
        LineTreeHooks::Set(hooks_.get());

        // This component needs 150 MB, more than drive C has free, so IsDirectoryValid fails for
        // it on an otherwise good folder.
        components_["APP"].diskSpaceMb = 150;
        // Indexing is enough to create the product's entry with default values.
        components_[ScriptBlock::kProductEntry];
        variables_["Ten"] = "10";
    }

    static BaseApp* App() { return static_cast<BaseApp*>(wxApp::GetInstance()); }

    // Without a window argument the name is registered with text alone and a null window.
    static void Register(const char* name, const char* text, wxWindow* window = nullptr) {
        const int id = WindowRegistry::Register(name);
        WindowRegistry::SetText(id, text);
        WindowRegistry::SetWindow(id, window);
    }

    ScriptVariables variables_;
    ComponentMap components_;
    bool reboot_ = false;
    // Declared after variables_, so the map it refers to is built before it and destroyed after
    // it.
    ResolvingExtension extension_{variables_};
    wxFrame* frame_ = nullptr;
    std::unique_ptr<OneTreeHooks> hooks_;
};

// One row of the table. The arrange step runs just before the condition, and the log must match
// exactly, so an empty list means that nothing may be logged.
struct ConditionCase {
    const char* condition;
    bool holds;
    std::function<void()> arrange;  // may be empty
    const char* variable;           // null: none to check
    const char* value;
    std::vector<std::string> log;
};

TEST_F(ScriptConditionsTest, ConditionsOverTheMachine) {
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Vantrel\\Test", false));
    RegistryValue path;
    path.type = RegistryValue::kString;
    path.text = "C:\\Data";
    ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\Vantrel\\Test", "Path", path));
    ASSERT_TRUE(WriteFile("C:\\Temp\\a.ini", "[Sect]\nKey=1\n"));
    ASSERT_TRUE(WriteFile("C:\\Data\\one.dat", "x"));
    // "NOTEPAD.EXE" ends in "PAD.EXE", so its case in the table shows that the whole program name
    // must match. The other case shows that letter case does not count, in the program or in the
    // window title.
    platform::DeclareRunningProgram("PAD.EXE", {{"Pad", true}});
    std::unique_ptr<MutexHolder> holder;
    // Runs as the arrange step, so the mutex is taken only for the one case that asks for it.
    const auto hold = [&] { holder = std::make_unique<MutexHolder>(); };
    // The inner function copies the three pointers because the parameters are gone by the time it
    // runs. Against 100 MB free, a minimum of 200 gives "failed", an accepted size of 200
    // "warning2" and a wanted size of 200 "warning". With 50, 100 and 100 the result is "success",
    // so having exactly the asked space is enough.
    const auto space = [&](const char* minimum, const char* accepted, const char* wanted) {
        return [=, this] {
            variables_["SYSREQ_SPACEMIN"] = minimum;
            variables_["SYSREQ_SPACEACCEPT"] = accepted;
            variables_["SYSREQ_SPACE"] = wanted;
        };
    };
    const auto answer = [](int button) { return [=] { platform::QueueMessageBoxAnswer(button); }; };

    // Some cases come in pairs that pin down a rule. The operator eq ignores case, but includes
    // does not: "abab" contains "ba" and still fails for "BA". As text "10" would sort before "9",
    // so the CheckSize pair proves a comparison of numbers. In CheckOS the systems are joined by a
    // bar; with a comma the same two names fail. For the tree, "a.item#" matches a.item12, while
    // plain "a" matches only when "all" is added.
    const ConditionCase cases[] = {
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
        {"CheckMutex(Vantrel Setup Lock, locked)", true, hold, nullptr, nullptr, {}},
        {"CheckMutex(Vantrel Setup Lock, exists)", true, hold, nullptr, nullptr, {}},
        {"CheckMutex(Vantrel Setup Lock, unlocked)", false, hold, nullptr, nullptr, {}},
        {"CheckMutex(Vantrel Setup Lock, unlocked)", true, {}, nullptr, nullptr, {}},
        {"CheckMutex(Vantrel Setup Lock, locked)", false, {}, nullptr, nullptr, {}},
        {"CheckMutex(Vantrel Setup Lock, open)", false, {}, nullptr, nullptr, {}},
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
             // This changes the machine for the rest of the test, so a case that needs
             // administrator rights must stand before it.
             ChangeProfile([](platform::MachineProfile& profile) {
                 profile.denyOnlyGroups = {"Administrators"};
             });
         },
         nullptr,
         nullptr,
         {}},
    };
    // The block gets pointers to the fixture's members, so values set by an arrange step reach it
    // without building a new block.
    ScriptBlock block(nullptr, -1, &reboot_, &variables_, &components_);
    for (const ConditionCase& c : cases) {
        if (c.arrange) {
            c.arrange();
        }
        EXPECT_EQ(block.evalCondition(c.condition), c.holds) << c.condition;
        // Frees the mutex before the next case. The "unlocked" case that expects true follows
        // three cases that held it and relies on this.
        holder.reset();
        if (c.variable != nullptr) {
            // Indexing adds an empty entry when the condition set nothing, so a variable left
            // unset shows up as a mismatch.
            EXPECT_EQ(variables_[c.variable], c.value) << c.condition;
        }
        // Taking the log also empties it, so each case is compared with its own entries. The first
        // case expects none, which covers the set-up as well.
        EXPECT_EQ(TakeLog(), c.log) << c.condition;
    }
}

struct PromptCase {
    const char* condition;
    int answer;
    uint32_t flags;
    bool holds;
};

TEST_F(ScriptConditionsTest, PromptMessageAsksWithTheButtonsItNames) {
    using namespace platform;
    // Naming YESNO is not the same as leaving the argument out: it adds the question icon and
    // makes the second button the default. The OkCancel rows use the same flags twice, so just the
    // answer decides between true and false.
    const PromptCase cases[] = {
        {"PromptMessage(Go on?, Setup)", kIdYes, kMbYesNo | kMbTaskModal, true},
        {"PromptMessage(Go on?, Setup, YESNO)", kIdNo,
         kMbYesNo | kMbDefButton2 | kMbIconQuestion | kMbTaskModal, false},
        {"PromptMessage(Go on?, Setup, OkCancel)", kIdOk, kMbOkCancel | kMbTaskModal, true},
        {"PromptMessage(Go on?, Setup, OkCancel)", kIdCancel, kMbOkCancel | kMbTaskModal, false},
        // Any other third argument takes the two-argument style.
        {"PromptMessage(Go on?, Setup, Later)", kIdYes, kMbYesNo | kMbTaskModal, true},
    };
    // A prompt needs no reboot flag, variables or components, so all three are null.
    ScriptBlock block(nullptr, -1, nullptr, nullptr, nullptr);
    for (const PromptCase& c : cases) {
        // Clears the calls of the row before, so that the list compared below holds exactly one.
        ResetMessageBoxesForTests();
        QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(block.evalCondition(c.condition), c.holds) << c.condition;
        // The leading 0 is the owner: the block was made without a window, so the box has none.
        const MessageBoxCall call{0, "Go on?", "Setup", c.flags};
        EXPECT_EQ(GetMessageBoxCalls(), std::vector<MessageBoxCall>{call}) << c.condition;
    }
}

TEST_F(ScriptConditionsTest, TestsThatSetAVariableAreFalseWithoutAVariablesMap) {
    ScriptBlock block(nullptr, -1, nullptr, nullptr, &components_);
    // Each condition names X as the variable for its result. With null in place of the map it must
    // return false and not try to write.
    for (const char* condition :
         {"RegExists(HKLM, Software\\Microsoft\\Windows NT\\CurrentVersion, SystemRoot, X)",
          "IsDirectoryValid(C:\\Windows, App, X)", "IsReqSatisfied(DiskSpace, X)",
          "IsModelInstalled(X)"}) {
        EXPECT_FALSE(block.evalCondition(condition)) << condition;
    }
    // This block has variables but neither a reboot flag nor components. IsRebootSet is false
    // without a flag to read, and IsReqSatisfied is false without arguments.
    ScriptBlock bare(nullptr, -1, nullptr, &variables_, nullptr);
    EXPECT_FALSE(bare.evalCondition("IsReqSatisfied()"));
    EXPECT_FALSE(bare.evalCondition("IsRebootSet()"));
    // The block reads the flag through its pointer, and IsRebootSet needs neither of the two maps.
    reboot_ = true;
    EXPECT_TRUE(
        ScriptBlock(nullptr, -1, &reboot_, nullptr, nullptr).evalCondition("IsRebootSet()"));
}

}  // namespace
