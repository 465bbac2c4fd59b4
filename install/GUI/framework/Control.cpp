/*
 * Finds a window by its registered name on each call and acts on it by its dynamic type, so no
 * window pointer is kept between calls. The wizard part works in two stages: LoadWizardTexts picks
 * a module and string number from which GetFNHWTitle fills the one static WizardTitles, and
 * FindWizard walks the dialogs of that title and checks the program behind each. IsFNHWActive runs
 * both stages anew, while KillFNHW relies on what the last GetFNHWTitle left, so a title has to be
 * read before a close can do anything.
 */
#include "framework/Control.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include "core/DebugLog.h"
#include "core/DebugLogger.h"
#include "core/FileOp.h"
#include "core/OSInfo.h"
#include "core/PathObject.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "framework/CheckBox.h"
#include "framework/ControlValues.h"
#include "framework/RadioButton.h"
#include "framework/WindowRegistry.h"
#include "platform/AsciiText.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/ResourceStrings.h"
#include "platform/SystemLibraries.h"
#include "platform/TestReset.h"
#include "platform/Toolhelp.h"

namespace Control {

namespace {

// The size of the wizard's title buffers, and of the language resource file's path.
constexpr int kTitleBuffer = 1024;
constexpr uint32_t kPathBuffer = 260;
// The wizard's window class: a dialog box.
constexpr char kDialogClass[] = "#32770";
// The programs that show the wizard, in the system folder.
constexpr const char* kWizardPrograms[] = {"rundll32.exe", "newdev.exe"};
constexpr char kNewDeviceLibrary[] = "newdev.dll";
// The wizard's command that follows IDCANCEL.
constexpr uint64_t kWizardCloseCommand = 16;
// Where LoadCtrl reports a missing file in the script log.
constexpr int kLoadCtrlLine = 680;

struct WizardTitles {
    CStdStr title;
    // The title without its final full stop; empty when it has none.
    CStdStr withoutStop;
};

// The titles live in a local static that is built on first use, and the same first call registers
// ResetForTests exactly once.
WizardTitles& Titles() {
    static WizardTitles titles;
    [[maybe_unused]] static const bool registered =
        platform::RegisterTestReset(&Control::ResetForTests);
    return titles;
}

// The system folder's file of that name.
CStdStr SystemFile(const char* name) {
    PathObject path = SystemPath(SystemPath::kSystemFolder);
    path.SetName(name);
    return path.GetFullPath();
}

// Whether the window's program is one that shows the wizard.
bool IsWizardProgram(platform::WindowHandle window) {
    uint32_t processId = 0;
    // A window may vanish between the search and this question; a thread number of 0 then counts
    // as not being the wizard.
    if (platform::GetWindowThreadProcessId(window, &processId) == 0) {
        return false;
    }
    std::string image;
    if (!platform::QueryFullProcessImageName(processId, &image)) {
        return false;
    }
    for (const char* program : kWizardPrograms) {
        // The full path is compared, not just the file name, so a rundll32.exe outside the system
        // folder does not match. Case is ignored as Windows does for paths.
        if (platform::EqualIgnoringCase(image, SystemFile(program))) {
            return true;
        }
    }
    return false;
}

// The wizard's window of that title (see IsFNHWActive); 0 when none shows.
platform::WindowHandle FindWizard(const CStdStr& title) {
    platform::WindowHandle window = platform::kNullWindow;
    // Each search resumes behind the window found last, so a dialog of another program with the
    // same title is passed over and does not end the search.
    while ((window = platform::FindWindowExA(platform::kNullWindow, window, kDialogClass,
                                             title.c_str())) != platform::kNullWindow) {
        if (IsWizardProgram(window)) {
            return window;
        }
    }
    return platform::kNullWindow;
}

// The module holding the wizard's title and the title's number; no module when it is missing.
platform::ResourceModule LoadWizardTexts(uint32_t& id) {
    // The string number is set even on the paths that return no module, so the caller has to test
    // the module before using it.
    if (!OSInfo().IsVista()) {
        id = platform::kNewDeviceWizardTitle;
        return platform::LoadResourceLibrary(kNewDeviceLibrary);
    }
    id = platform::kNewDeviceWizardTitleVista;
    platform::KernelLibrary kernel;
    const auto getMuiPath = kernel.Get<platform::GetFileMuiPathFunction>("GetFileMUIPath");
    // The function is looked up at run time because kernel32 has it only from Vista on; without it
    // there is no title.
    if (getMuiPath == nullptr) {
        return platform::kNullResourceModule;
    }
    char mui[kPathBuffer] = {};
    uint32_t length = kPathBuffer;
    // The length goes in as the buffer's capacity. The temporary path from SystemFile lives until
    // the whole call has ended, so its c_str() stays valid for it.
    if (!getMuiPath(0, SystemFile(kNewDeviceLibrary).c_str(), nullptr, nullptr, mui, &length,
                    nullptr)) {
        return platform::kNullResourceModule;
    }
    return platform::LoadResourceLibrary(mui);
}

}  // namespace

void ClearCtrl(const CStdStr& name) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    if (window == nullptr) {
        return;
    }
    if (auto* text = dynamic_cast<wxTextCtrl*>(window); text != nullptr) {
        text->Clear();
    } else {
        window->ClearBackground();
    }
}

void RefreshCtrl(const CStdStr& name) {
    if (wxWindow* window = WindowRegistry::FindWindow(name); window != nullptr) {
        window->Refresh(true);
    }
}

void SetCtrlFocus(const CStdStr& name) {
    if (wxWindow* window = WindowRegistry::FindWindow(name); window != nullptr) {
        window->SetFocus();
    }
}

void SetCtrlCaption(const CStdStr& name, const CStdStr& caption) {
    wxWindow* window = WindowRegistry::FindWindow(name);
    // An unknown name gives a null window, and dynamic_cast of null is null again, so both
    // branches are passed over without a check of their own.
    if (auto* radio = dynamic_cast<RadioButton*>(window); radio != nullptr) {
        radio->SetCaption(caption);
    } else if (auto* check = dynamic_cast<CheckBox*>(window); check != nullptr) {
        check->SetCaption(caption);
    }
}

bool SaveCtrl(const CStdStr& name, const CStdStr& path) {
    if (WindowRegistry::FindWindow(name) == nullptr) {
        return false;
    }
    TextFile file;
    if (!file.Open(path, TextFile::kModeWrite, TextFile::kEncodingAnsi)) {
        return false;
    }
    if (!file.Close()) {
        GetDebugLog() << "Control::SaveCtrl: could not write " << path << std::endl;
        return false;
    }
    return true;
}

bool LoadCtrl(const CStdStr& name, const CStdStr& path) {
    if (WindowRegistry::FindWindow(name) == nullptr) {
        return false;
    }
    // The window is looked up first, so an unknown name fails without a log entry from here and
    // only a missing file is reported.
    if (!FileOp::FileExists(PathObject(path))) {
        DebugLogger& logger = GetDebugLogger();
        logger.SetSource(kLoadCtrlLine, "Control", "Control::LoadCtrl");
        logger.LogMessage(0, "Cannot load control from file '%s'", path.c_str());
        return false;
    }
    return true;
}

void SetCtrlValue(const CStdStr& name, const CStdStr& value) {
    ApplyControlValue(name, value, ValueStyle::kByIndex);
}

bool GetFNHWTitle() {
    WizardTitles& titles = Titles();
    // Both titles are dropped before reading, so each failure below leaves them empty and a later
    // KillFNHW cannot act on a stale title.
    titles = {};
    uint32_t id = 0;
    const platform::ResourceModule module = LoadWizardTexts(id);
    if (module == platform::kNullResourceModule) {
        return false;
    }
    char title[kTitleBuffer] = {};
    const int length = platform::LoadString(module, id, title, kTitleBuffer);
    // The text is already in the local buffer, so the module can go before the length is judged;
    // this frees it on success and failure alike.
    platform::FreeResourceLibrary(module);
    if (length <= 0) {
        return false;
    }
    titles.title = CStdStr(title, static_cast<size_t>(length));
    // The length is above 0 here, which back() needs. A title "Wizard." is kept whole with
    // "Wizard" beside it; a title "Wizard" leaves withoutStop empty.
    if (titles.title.back() == '.') {
        titles.withoutStop = titles.title.substr(0, titles.title.size() - 1);
    }
    return true;
}

bool IsFNHWActive() {
    return GetFNHWTitle() && FindWizard(Titles().title) != platform::kNullWindow;
}

void KillFNHW() {
    const WizardTitles& titles = Titles();
    if (titles.title.empty()) {
        return;
    }
    platform::WindowHandle window = FindWizard(titles.title);
    // The shorter title is tried only when the full one finds nothing. The test for empty keeps
    // the search from running with an empty title.
    if (window == platform::kNullWindow && !titles.withoutStop.empty()) {
        window = FindWizard(titles.withoutStop);
    }
    if (window == platform::kNullWindow) {
        return;
    }
    // Posted messages keep their order, so the window gets the cancel before command 16. The
    // window may still exist when this function returns.
    platform::PostMessage(window, platform::kWmCommand, platform::kIdCancel, 0);
    platform::PostMessage(window, platform::kWmCommand, kWizardCloseCommand, 0);
}

void ResetForTests() {
    Titles() = {};
}

}  // namespace Control
