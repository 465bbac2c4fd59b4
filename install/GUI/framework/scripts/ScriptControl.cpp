#include "framework/scripts/ScriptControl.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "core/DebugLog.h"
#include "core/DebugLogger.h"
#include "core/FileOp.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "core/Tokenizer.h"
#include "framework/base/PictureHook.h"
#include "framework/base/WindowScripts.h"
#include "framework/controls/SplitterWindow.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/CellReference.h"
#include "framework/scripts/ScriptActions.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/ControlTemplate.h"
#include "platform/AsciiText.h"
#include "platform/TestReset.h"

namespace {

constexpr const char* kActionLog = "cgf.log";
constexpr const char* kActionLogTime = "%m/%d/%Y %H:%M:%S";
constexpr const char* kDefaultScript = "main.cgf";
constexpr const char* kScriptFolder = "config";

struct ControlState {
    BaseApp* application = nullptr;
    ScriptExtension* extension = nullptr;
    ScriptDriver* driver = nullptr;
    int version = 0;
    // The script file's full path, and its sections.
    CStdStr path;
    ScriptFile file;
    std::vector<CStdStr> currentLines;
    std::vector<CStdStr> controlNames;
    // Line-based: the RunScript calls running, each inside the one before.
    int runDepth = 0;
};

ControlState& State() {
    static ControlState state;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&ScriptControl::ResetForTests);
    return state;
}

// The path of the script file of the name (see Initialize).
CStdStr ScriptPath(const CStdStr& fileName) {
    if (fileName.find_first_of("\\/:") != CStdStr::npos) {
        return fileName;
    }
    PathObject path = PathObject::FolderOf(SystemPath(SystemPath::kWorkingFolder).GetDir());
    path.AppendDir(kScriptFolder);
    path.SetName(fileName.empty() ? CStdStr(kDefaultScript) : fileName);
    return path.GetFullPath();
}

// The answers of the extension's RunScript that are its own.
constexpr int kExtensionEndsRun = 0;
constexpr int kExtensionGoesOn = 1;

// Appends the action's line to the action log when that file exists in the temporary folder.
void WriteActionLog(const CStdStr& name, const std::vector<CStdStr>& arguments) {
    PathObject path = SystemPath(SystemPath::kTempFolder);
    path.SetName(kActionLog);
    if (!FileOp::FileExists(path)) {
        return;
    }
    CStdStr line = "[" + GetTimeString(kActionLogTime) + "] " + name + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += arguments[i];
    }
    line += ")\n";
    TextFile log;
    if (log.Open(path.GetFullPath(), TextFile::kModeAppend, TextFile::kEncodingDetect)) {
        log.WriteString(line);
        log.Close();
    }
}

// The integer part of a ScriptVersion value: its text before the first "." read as a decimal
// number (leading blanks and a sign allowed, reading stops at the first non-digit, no digits
// give 0, clamped to int); 0 for a value without ".".
int VersionOf(const CStdStr& value) {
    const size_t dot = value.find('.');
    if (dot == CStdStr::npos) {
        return 0;
    }
    const CStdStr whole = value.substr(0, dot);
    const long number = std::strtol(whole.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

// The script control as the windows reach it.
class ControlScripts final : public WindowScripts {
  public:
    int GetScriptVersion() const override { return ScriptControl::GetScriptVersion(); }
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        return ScriptControl::ResolveScriptString(input, output);
    }
    bool RunControlEvent(const CStdStr& window, const CStdStr& control,
                         const CStdStr& event) override {
        return ScriptControl::RunControlEvent(window, control, event);
    }
    bool RunInit(const CStdStr& window) override { return ScriptControl::RunInit(window); }
    bool RunLoad(const CStdStr& window) override { return ScriptControl::RunLoad(window); }
    bool RunClose(const CStdStr& window) override { return ScriptControl::RunClose(window); }
    bool RunEnableControls(const CStdStr& window) override {
        return ScriptControl::RunEnableControls(window);
    }
    bool RunScript(wxWindow* window) override { return ScriptControl::RunScript(window); }
};

// Runs the lines of a line-based script for the window (see RunScript); false when Break, or a
// run that Break or the nesting ended, ended them.
bool RunLines(wxWindow* window, const std::vector<CStdStr>& lines) {
    ControlState& state = State();
    std::vector<CStdStr> tokens;
    for (const CStdStr& line : lines) {
        Tokenizer(line.c_str(), ',', 0).GetAllTokens(tokens);
        if (tokens.empty()) {
            continue;
        }
        const CStdStr name = tokens.front();
        const std::vector<CStdStr> arguments(tokens.begin() + 1, tokens.end());
        WriteActionLog(name, arguments);
        if (state.extension != nullptr) {
            const int handled = state.extension->RunScript(name, arguments);
            if (handled == kExtensionEndsRun) {
                return true;
            }
            if (handled == kExtensionGoesOn) {
                continue;
            }
        }
        ScriptActions::Outcome outcome = ScriptActions::Outcome::kNext;
        if (!ScriptActions::Run({window, name, arguments}, outcome)) {
            GetDebugLog() << "ScriptControl::RunScript: Action name is invalid: " << name
                          << std::endl;
        } else if (outcome == ScriptActions::Outcome::kStop) {
            return false;
        }
    }
    return true;
}

// Whether the other window is the window or lies below it.
bool Holds(const wxWindow& window, const wxWindow* other) {
    for (; other != nullptr; other = other->GetParent()) {
        if (other == &window) {
            return true;
        }
    }
    return false;
}

// Whether the move of the window (of the name) into the place must be refused, logged: the
// place is the window itself or lies below it, where the window cannot be its own parent.
bool RefusedMove(const wxWindow& window, const wxWindow& place, const CStdStr& name,
                 const CStdStr& placeName) {
    if (!Holds(window, &place)) {
        return false;
    }
    GetDebugLog() << "ScriptControl::ChangeWindow: Window cannot move into itself or a window "
                     "inside it: "
                  << name << " into " << placeName << std::endl;
    return true;
}

// Takes the window out of the pane of the splitter that holds it, unless that splitter is the one
// it stays in, so that no splitter keeps a pane that lives elsewhere.
void LeavePane(wxWindow& window, const wxWindow* staysIn) {
    auto* holder = dynamic_cast<SplitterWindow*>(window.GetParent());
    if (holder != nullptr && holder != staysIn) {
        holder->RemovePane(&window);
    }
}

// parseSection, for a run that starts a chain of section runs (an event's, a Load section's) or
// one that RunSection starts.
bool ParseSection(const CStdStr& name, bool keep, bool startsChain) {
    ControlState& state = State();
    const ScriptSection* section = state.file.FindSection(name);
    if (section == nullptr) {
        return false;
    }
    if (state.version <= 0) {
        const std::unique_ptr<ScriptBlock> block = ScriptControl::CreateBlock(*section);
        const int end = block->Parse();
        if (end == ScriptBlock::kNestedTooDeep) {
            return false;
        }
        if (end == -1) {
            GetDebugLog() << "ScriptControl::parseSection: Block parsing failed." << std::endl;
            return false;
        }
        // NOTE: a condition may run a section of its own (a question's window events) while the
        // block chooses its lines; those lines go in front of this section's.
        std::vector<CStdStr> chosen;
        block->GetLines(chosen);
        state.currentLines.insert(state.currentLines.end(), chosen.begin(), chosen.end());
        return true;
    }
    state.currentLines = section->lines;
    if (!state.currentLines.empty() && state.driver != nullptr) {
        ScriptControl::LoadControlNames();
        // The driver gets a copy: a section run from inside this one refills the current lines.
        const std::vector<CStdStr> lines = state.currentLines;
        if (startsChain) {
            state.driver->StartChain();
        }
        // NOTE: the script log may be off; a script that does not parse is named all the same.
        if (const std::optional<ScriptDriver::ParseFault> fault =
                state.driver->Parse(lines, keep)) {
            GetDebugLog() << "ScriptControl::parseSection: The script does not parse: "
                          << state.path << ", line " << section->lineNumbers[fault->line]
                          << ", section " << section->name << ": " << fault->message << std::endl;
        }
    }
    return false;
}

}  // namespace

bool ScriptControl::Initialize(BaseApp* application, ScriptExtension* extension,
                               const CStdStr& fileName, ScriptDriver* driver,
                               const std::map<CStdStr, CStdStr>& variables) {
    ControlState& state = State();
    state.application = application;
    state.extension = extension;
    state.driver = driver;
    static ControlScripts scripts;
    WindowScripts::Set(&scripts);

    const CStdStr path = ScriptPath(fileName);
    if (!FileOp::FileExists(PathObject(path))) {
        GetDebugLog() << "ScriptControl::Initialize: Script file does not exist:" << path
                      << std::endl;
        return false;
    }
    state.file.Clear();
    state.path = path;
    if (!state.file.Load(path)) {
        return false;
    }
    // An empty file, or one that is no script at all (binary data), runs nothing: the windows
    // stay empty, so the log says why.
    if (state.file.GetSections().empty()) {
        GetDebugLog() << "ScriptControl::Initialize: The script holds no section: " << path
                      << std::endl;
    }
    state.version = 0;
    CStdStr value;
    if (state.file.GetValue("Version", "ScriptVersion", value)) {
        state.version = VersionOf(value);
    }
    if (state.version > 0 && driver != nullptr) {
        driver->Initialize(variables);
        driver->SetReferenceResolver(&CellReference::Resolve);
        driver->SetInitialized(true);
    }
    return true;
}

bool ScriptControl::parseSection(const CStdStr& name, bool keep) {
    return ParseSection(name, keep, false);
}

bool ScriptControl::RunScript(wxWindow* window) {
    ControlState& state = State();
    if (state.version > 0) {
        return true;
    }
    // Sections that the actions run collect into an empty list, run by their own RunScript.
    std::vector<CStdStr> lines;
    lines.swap(state.currentLines);
    if (lines.empty()) {
        return true;
    }
    // NOTE: a refused run gives false, which ends the RunSection that asked for it, and so on
    // back to the run that an event or a Load section started: the rest of the chain.
    if (state.runDepth >= ScriptDriver::kMaxSectionRuns) {
        DebugLogger& log = GetDebugLogger();
        log.SetSource(__LINE__, __FILE__, "ScriptControl::RunScript");
        log.LogMessage(0, "%s", ScriptDriver::kSectionRunsTooDeep);
        return false;
    }
    ++state.runDepth;
    const bool ran = RunLines(window, lines);
    --state.runDepth;
    return ran;
}

bool ScriptControl::ResolveScriptString(const CStdStr& input, CStdStr& output) {
    ScriptExtension* extension = State().extension;
    return extension != nullptr && extension->ResolveScriptString(input, output);
}

std::unique_ptr<ScriptBlock> ScriptControl::CreateBlock(const ScriptSection& section) {
    if (ScriptExtension* extension = State().extension; extension != nullptr) {
        std::unique_ptr<ScriptBlock> block = extension->CreateBlock(section);
        if (block != nullptr) {
            return block;
        }
    }
    return std::make_unique<ScriptBlock>(&section, -1, nullptr, nullptr, nullptr);
}

int ScriptControl::LoadControlNames() {
    ControlState& state = State();
    if (!state.controlNames.empty()) {
        return static_cast<int>(state.controlNames.size());
    }
    if (state.application != nullptr) {
        state.application->GetControlNames(state.controlNames);
    }
    return state.driver != nullptr && state.driver->SetControlNames(state.controlNames) ? 1 : 0;
}

bool ScriptControl::RunControlEvent(const CStdStr& window, const CStdStr& control,
                                    const CStdStr& event) {
    return ParseSection(window + "." + control + "." + event, false, true);
}

bool ScriptControl::RunInit(const CStdStr& window) {
    if (window.empty()) {
        return false;
    }
    const bool application =
        platform::EqualIgnoringCase(window, "App") || platform::EqualIgnoringCase(window, "Main");
    return ParseSection(window + ".Init", !application, true);
}

bool ScriptControl::RunLoad(const CStdStr& window) {
    return !window.empty() && ParseSection(window + ".Load", true, true);
}

bool ScriptControl::RunClose(const CStdStr& window) {
    if (window.empty()) {
        return false;
    }
    return ParseSection(window + ".Close", false, true) || ParseSection("Main.Close", false, true);
}

bool ScriptControl::RunEnableControls(const CStdStr& window) {
    return !window.empty() && ParseSection(window + ".EnableControls", true, true);
}

void ScriptControl::ChangeWindow(wxWindow* runner, const CStdStr& name, const CStdStr& place,
                                 bool capture) {
    // The window replaced leaves its picture first, when pictures are being taken.
    PictureHook::TakePictures();
    BaseApp* application = State().application;
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (window == nullptr && application != nullptr) {
        if (const ControlTemplate* control =
                application->GetControlTemplate(BaseApp::kRootTemplate, name)) {
            window = control->CreateControl(runner, application);
        }
    }
    const size_t dot = place.find('.');
    if (dot == CStdStr::npos) {
        wxWindow* other = WindowRegistry::FindWindow(place);
        if (window == nullptr || other == nullptr || RefusedMove(*window, *other, name, place)) {
            return;
        }
        LeavePane(*window, other->GetParent());
        other->Hide();
        window->SetClientSize(other->GetSize());
        window->Reparent(other->GetParent());
        window->Show();
        return;
    }
    auto* splitter =
        dynamic_cast<SplitterWindow*>(WindowRegistry::FindWindow(place.substr(0, dot)));
    if (window == nullptr || splitter == nullptr) {
        return;
    }
    const CStdStr pane = place.substr(dot + 1);
    const bool first =
        platform::EqualIgnoringCase(pane, "left") || platform::EqualIgnoringCase(pane, "top");
    const bool second =
        platform::EqualIgnoringCase(pane, "right") || platform::EqualIgnoringCase(pane, "bottom");
    if (!first && !second) {
        return;
    }
    if (RefusedMove(*window, *splitter, name, place)) {
        return;
    }
    // The pane the window goes to.
    wxWindow* before = splitter->GetPane(first);
    // Decided before the window leaves a pane: a window that moves from one pane to the other
    // takes the place of the other pane's window, and the splitter holds it alone.
    const bool initialise = first && splitter->GetWindow1() == nullptr;
    const bool split = second && !splitter->IsSplit();
    const bool fromOtherPane =
        splitter->IsSplit() && before != window &&
        (splitter->GetWindow1() == window || splitter->GetWindow2() == window);
    LeavePane(*window, fromOtherPane ? nullptr : splitter);
    window->Reparent(splitter);
    if (initialise) {
        // The toolkit's Initialize forgets the sash position; it stays for a later split.
        const int sash = splitter->GetSashPosition();
        splitter->Initialize(window);
        splitter->SetSashPosition(sash, true);
    } else if (split) {
        wxWindow* only = splitter->GetWindow1();
        if (only == nullptr) {
            // Nothing to split with: the window becomes the splitter's only one.
            splitter->Initialize(window);
        } else if (only != window) {
            const int sash = splitter->GetSashPosition();
            if (splitter->GetSplitMode() == wxSPLIT_VERTICAL) {
                splitter->SplitVertically(only, window, sash);
            } else {
                splitter->SplitHorizontally(only, window, sash);
            }
        }
    } else if (before != nullptr && before != window) {
        before->Hide();
        splitter->ReplaceWindow(before, window);
        window->Show();
    }
    if (capture && before != nullptr && application != nullptr) {
        // The name as registered; a window that is not registered leaves it empty.
        const int id = before->GetId();
        const CStdStr previous =
            WindowRegistry::GetWindow(id) == before ? WindowRegistry::GetName(id) : CStdStr();
        application->GetWindowHistory().push_back(previous + "," + place);
    }
}

BaseApp* ScriptControl::GetApplication() {
    return State().application;
}

int ScriptControl::GetScriptVersion() {
    return State().version;
}

const ScriptFile& ScriptControl::GetScriptFile() {
    return State().file;
}

const std::vector<CStdStr>& ScriptControl::GetCurrentLines() {
    return State().currentLines;
}

void ScriptControl::ResetForTests() {
    WindowScripts::Set(nullptr);
    ControlState& state = State();
    state.application = nullptr;
    state.extension = nullptr;
    state.driver = nullptr;
    state.version = 0;
    state.path.clear();
    state.file.Clear();
    state.currentLines.clear();
    state.controlNames.clear();
    state.runDepth = 0;
}
