#include "Uninstall/UninstallApp.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include "Uninstall/EngineThread.h"
#include "Uninstall/InstallEngine.h"
#include "Uninstall/IpcGui.h"
#include "Uninstall/ProgramIcon.xpm"
#include "actions/Launcher.h"
#include "core/ConfigFolder.h"
#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/PrivateAccess.h"
#include "core/RebootFlag.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/SystemPath.h"
#include "core/TextFile.h"
#include "core/WindowsUtilities.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/PasswordText.h"
#include "framework/controls/TreeControl.h"
#include "framework/controls/WindowRegistry.h"
#include "framework/scripts/ScriptControl.h"
#include "framework/windows/PopupWindow.h"
#include "functions/AppWindowFunctions.h"
#include "platform/FileIo.h"
#include "platform/FileSecurity.h"
#include "platform/LastError.h"
#include "script/ProductIni.h"

UninstallApp& wxGetApp() {
    return *static_cast<UninstallApp*>(wxApp::GetInstance());
}

namespace {

// Message-box styles: a refusal at the start (exclamation icon, centred), the question before
// closing (Yes and No, No the default), and the notice that the windows cannot be built (OK,
// information icon).
constexpr long kRefusalStyle = wxICON_EXCLAMATION | wxCENTRE;
constexpr long kQuestionStyle = wxYES_NO | wxNO_DEFAULT;
constexpr long kNoticeStyle = wxOK | wxICON_INFORMATION;
// The boxes that refuse a chosen script (OK, error icon).
constexpr long kScriptErrorStyle = wxOK | wxICON_HAND;

// The control of "ROOT" that is the main window.
constexpr char kMainWindowName[] = "MAIN";

// The run-later commands that wait for the next start of Windows: values of this key named
// kRunOnceValuePrefix and a number.
constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceValuePrefix[] = "VntUninstCmd";

// Shows a box without parent whose texts are the messages of the two keys.
void ShowMessageBox(const CStdStr& textKey, const CStdStr& captionKey, long style) {
    MessageDialog(nullptr, NlsFile::GetString(textKey), NlsFile::GetString(captionKey), style)
        .ShowModal();
}

}  // namespace

UninstallApp::UninstallApp(std::vector<ScriptRegistrar> registrars)
    : cgfDriver_(std::move(registrars)) {
    cgfDriver_.SetSecretTest(IsPasswordBoxText);
    ScriptHost::Set(this);
    // A tree control's node shows its window as the script function WindowChange does, without
    // remembering the window it replaces.
    TreeControl::SetShowWindowHook([](const CStdStr& window, const CStdStr& target) {
        scriptfunctions::ShowWindowIn(window, target, false);
    });
}

UninstallApp::~UninstallApp() {
    if (ScriptHost::Get() == this) {
        ScriptHost::Set(nullptr);
    }
    TreeControl::SetShowWindowHook(nullptr);
    // The worker may still be sending records: it ends before the channel closes.
    if (worker_) {
        endRun(joinWorker());
    }
    progressChannel_.reset();
}

bool UninstallApp::RunsWithoutWindow(const std::vector<CStdStr>& arguments) {
    for (const CStdStr& argument : arguments) {
        if (argument.size() >= 3 && argument[0] == '/' && argument[2] == ':' &&
            (argument[1] == 'I' || argument[1] == 'i' || argument[1] == 'S' ||
             argument[1] == 's')) {
            return true;
        }
    }
    return false;
}

bool UninstallApp::ParseCommandLine() {
    const wxArrayString& arguments = argv.GetArguments();
    for (size_t i = 1; i < arguments.size(); ++i) {
        const CStdStr argument = FromWxString(arguments[i]);
        if (argument.size() >= 3 && argument[0] == '/' && argument[2] == ':') {
            const CStdStr value = argument.Mid(3);
            switch (argument[1]) {
                case 'I':
                case 'i': {
                    gui_ = false;
                    PathObject script(value);
                    if (!script.HasDir()) {
                        script.SetDir(SystemPath(SystemPath::kWorkingFolder, true).GetDir());
                    }
                    UseScriptFile(script.GetFullPath());
                    break;
                }
                case 'L':
                case 'l':
                    language_ = value;
                    break;
                case 'O':
                case 'o': {
                    PathObject log(value);
                    if (!log.HasDir()) {
                        log.SetDir(SystemPath(SystemPath::kCurrentFolder, true).GetDir());
                    }
                    GetDebugLog().SetFileName(log.GetFullPath());
                    break;
                }
                case 'R':
                case 'r':
                    scriptBaseName_ = value;
                    break;
                case 'S':
                case 's':
                    silent_ = true;
                    gui_ = false;
                    break;
                default:
                    break;
            }
        } else if (argument.size() >= 2 && argument[0] == '/' &&
                   (argument[1] == 'M' || argument[1] == 'm')) {
            multipleInstances_ = true;
        } else if (!argument.empty() && argument[0] != '/' && argument.Find('=') >= 0) {
            engineArguments_ += argument + "\n";
            const int equals = argument.Find('=');
            (*variables_)[argument.Left(equals)] = argument.Mid(equals + 1);
        }
    }
    return true;
}

bool UninstallApp::OnInit() {
    exitStatus_ = kExitFailed;
    DebugLog& log = GetDebugLog();
    // The log's file is named by /O:, else by the product start-up: the first lines wait for it.
    if (log.GetFileName().empty()) {
        log.StartHolding();
    }
    ParseCommandLine();

    const CStdStr program = argc > 0 ? FromWxString(argv[0]) : CStdStr();
    log.WriteHeader(program, kVersion, "Uninstall GUI",
                    "Uninstaller interface. Gather uninstall info from user.");

    InstallGuiApp::OnInit(language_, variables_.get());
    language_ = NlsFile::GetLanguage();

    if (!ProductIni::IsOSSupported()) {
        log << "UninstallApp::OnInit: OS not supported. Halting GUI." << std::endl;
        ShowMessageBox("MSG_INVALID_OS", "ERROR_TITLE", kRefusalStyle);
        return false;
    }
    if (!IsAdministrator()) {
        ShowMessageBox("Uninstall.NotAdmin", "Uninstall.UNINST_ERROR_TITLE", kRefusalStyle);
        return false;
    }
    // One copy at a time, and the lock is held before anything is written: a second copy must
    // not replace the uninstall script that a first one is running.
    if (!multipleInstances_ && !instanceMutex_.Wait(kInstanceWaitMs)) {
        if (gui_) {
            ShowMessageBox("NoMultipleInstance", "ERROR_TITLE", kRefusalStyle);
        }
        return false;
    }

    LoadInstalledComponents();

    if (silent_ || !chosenScript_.empty()) {
        log << "Gui bypassed by script file input." << std::endl;
        // The channel without windows: the commands to start after the run still arrive.
        endWindowlessRun(RunEngine("", "", "", "", false, true));
        return false;
    }
    return startGui();
}

void UninstallApp::UseScriptFile(const CStdStr& path) {
    chosenScript_ = path;
    uninstallScript_.Clear();
    uninstallScript_.SetFileName(path);
    if (!uninstallScript_.Read(path)) {
        GetDebugLog() << "UninstallApp::UseScriptFile: could not read the script " << path
                      << std::endl;
    }
}

ScriptHost::ChosenScript UninstallApp::UseChosenScript(const CStdStr& controlName) {
    if (controlName.empty() || runActive_) {
        return ChosenScript::kNone;
    }
    const PathObject script(WindowRegistry::GetText(WindowRegistry::GetId(controlName)));
    ChosenScript answer = ChosenScript::kAccepted;
    if (!FileOp::FileExists(script)) {
        MessageDialog(nullptr, NlsFile::Resolve("%Script.ScriptInvalid%"),
                      NlsFile::Resolve("%Script.ScriptInvalidTitle%"), kScriptErrorStyle)
            .ShowModal();
        answer = ChosenScript::kMissing;
    } else {
        PathObject library = SystemPath(SystemPath::kWorkingFolder, true);
        library.SetName(kEngineLibraryName);
        // Engine is loaded for the check only and let go before the file is read.
        if (!InstallEngine(library).ValidateScriptA(script.GetFullPath())) {
            MessageDialog(nullptr, NlsFile::GetString("ScriptNoinstalloptions"),
                          NlsFile::GetString("SelectExistingScript"), kScriptErrorStyle)
                .ShowModal();
            answer = ChosenScript::kRefused;
        }
    }
    if (answer == ChosenScript::kAccepted) {
        UseScriptFile(script.GetFullPath());
    } else if (wxWindow* window = WindowRegistry::FindWindow(controlName)) {
        window->SetFocus();
    }
    return answer;
}

bool UninstallApp::startGui() {
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxInitAllImageHandlers();
    }
    DebugLog& log = GetDebugLog();
    const bool scripted = ScriptControl::Initialize(this, &scriptExtension_,
                                                    scriptBaseName_ + ".cgf", &cgfDriver_,
                                                    *variables_);
    if (!scripted) {
        log << "UninstallApp::OnInit: ScriptControl::Initialize() failed." << std::endl;
    }
    const bool built = buildTemplates();
    if (!scripted && !built) {
        log << "UninstallApp::OnInit: buildTemplates() failed." << std::endl;
        showBuildTemplateError();
        return false;
    }
    // NOTE: without a main window the program would run on with nothing to close.
    if (GetControlTemplate(kRootTemplate, kMainWindowName) == nullptr) {
        log << "UninstallApp::OnInit: the templates hold no main window." << std::endl;
        showBuildTemplateError();
        return false;
    }
    guiStarted_ = true;
    if (!finished_) {
        CreateMainWindow();
    }
    // A script that ended the application while its main window was made (Main.Init) ends the
    // program: the window is never shown.
    if (finished_) {
        if (mainWindow_) {
            mainWindow_->Destroy();
        }
        return false;
    }
    return true;
}

void UninstallApp::showBuildTemplateError() {
    MessageDialog(nullptr, NlsFile::Resolve("%BuildTemplateErrorMessage%"),
                  NlsFile::Resolve("%InstallErrorTitle%"), kNoticeStyle)
        .ShowModal();
}

bool UninstallApp::buildTemplates() {
    PathObject file = GetConfigFolder();
    file.SetName(scriptBaseName_ + ".xml");
    return BuildTemplates(file);
}

void UninstallApp::CreateMainWindow() {
    const ControlTemplate* main = GetControlTemplate(kRootTemplate, kMainWindowName);
    if (main == nullptr) {
        return;
    }
    const CStdStr title = main->data != nullptr ? main->data->GetCaption() : CStdStr();
    const wxSize size(main->width, main->height);
    // The template's size is the size of the frame's inside; the toolkit's default size leaves
    // the frame its own.
    auto* frame = new FrameWindow(this, main, title, wxPoint(main->x, main->y), size, main->style,
                                  FrameWindow::SizeOf::kInside);
    mainWindow_ = frame;
    // The scripts' timers end with the main window: a timer that fired later would run a section
    // against windows that are gone.
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) {
            timers_.Clear();
        }
        event.Skip();
    });
    // NOTE: its transparency as an alpha channel, not a mask: the toolkit never frees the copy
    // it makes of a masked icon for the window's title bar.
    wxImage icon(program_icon_xpm);
    icon.InitAlpha();
    wxIcon frameIcon;
    frameIcon.CopyFromBitmap(wxBitmap(icon));
    frame->SetIcon(frameIcon);
    frame->Centre(wxBOTH);
    if (!finished_) {
        frame->Show();
    }
    SetTopWindow(frame);
}

bool UninstallApp::RunEngine(const CStdStr& window, const CStdStr& mainGauge,
                             const CStdStr& statusText, const CStdStr& secondGauge, bool wait,
                             bool useChannel) {
    DebugLog& log = GetDebugLog();
    if (runActive_) {
        log << "UninstallApp::RunEngine: a run is already active." << std::endl;
        return false;
    }
    if (useChannel && !openChannel()) {
        log << "UninstallApp::RunEngine: progress channel in use; run refused." << std::endl;
        keepRunResult(false);
        return false;
    }
    PathObject library = SystemPath(SystemPath::kWorkingFolder, true);
    library.SetName(kEngineLibraryName);
    PathObject script;
    if (!prepareScript(&script)) {
        keepRunResult(false);
        return false;
    }
    runActive_ = true;
    const unsigned run = ++runNumber_;
    // Keeps Engine loaded for the whole run; the call loads it again where it runs.
    const InstallEngine engine(library);
    auto call = std::make_unique<EngineCall>(library, script, language_, engineArguments_,
                                             log.GetFileName());
    log << "Calling engine with script : " << script.GetFullPath() << std::endl;
    log << "Output log file: " << log.GetFileName() << std::endl;

    const bool threaded =
        useChannel && (!window.empty() || !mainGauge.empty() || !statusText.empty());
    if (progressChannel_) {
        progressChannel_->GetView().SetNames(mainGauge, statusText, secondGauge);
        using Records = IpcGui::Records;
        progressChannel_->SetRecords(threaded ? Records::kShown
                                     : gui_   ? Records::kBoxesKept
                                              : Records::kDropped);
    }
    if (!threaded) {
        return endRun(call->Run());
    }

    std::unique_ptr<wxDialog> progressWindow;
    if (!window.empty() && !wait) {
        progressWindow = makeProgressWindow(window);
    }
    worker_ = std::make_unique<EngineThread>(
        std::move(call), [this, run] { CallAfter([this, run] { onWorkerDone(run); }); });
    if (!worker_->Start()) {
        worker_.reset();
        return endRun(EngineCall::Result());
    }
    if (wait) {
        return endRun(joinWorker());
    }
    if (progressWindow) {
        progressWindow_ = progressWindow.get();
        progressWindow->ShowModal();
        progressWindow_ = nullptr;
        progressWindow.reset();
        return endRun(joinWorker());
    }
    return true;
}

std::unique_ptr<wxDialog> UninstallApp::makeProgressWindow(const CStdStr& name) {
    std::unique_ptr<wxDialog> window;
    if (progressWindowMaker_) {
        window = progressWindowMaker_(GetTopWindow(), name);
    } else if (auto popup = std::make_unique<PopupWindow>(GetTopWindow(), name, this);
               popup->IsValid()) {
        window = std::move(popup);
    }
    if (!window) {
        GetDebugLog() << "UninstallApp::RunEngine: no progress window " << name
                      << "; the run goes on without it." << std::endl;
    }
    return window;
}

bool UninstallApp::openChannel() {
    if (progressChannel_) {
        return true;
    }
    auto channel = std::make_unique<IpcGui>();
    if (!channel->Initialize(IpcHandler::kCreator)) {
        if (platform::GetLastError() == platform::kErrorAlreadyExists) {
            return false;
        }
        // Any other failure leaves the run without progress, as Engine then finds no channel.
        return true;
    }
    progressChannel_ = std::move(channel);
    return true;
}

bool UninstallApp::prepareScript(PathObject* script) {
    if (!chosenScript_.empty()) {
        script->SetFullPath(chosenScript_);
        return true;
    }
    PathObject temporary = SystemPath(SystemPath::kTempFolder, true);
    temporary.SetName(kScriptName);
    const CStdStr path = temporary.GetFullPath();
    uninstallScript_.SetFileName(path);
    uninstallScript_.SetValue("Version", "ScriptVersion", kVersion);
    if (!writePrivateScript(path)) {
        GetDebugLog() << "UninstallApp::RunEngine: could not write the script " << path
                      << "; run refused." << std::endl;
        return false;
    }
    temporaryScript_ = path;
    *script = temporary;
    return true;
}

bool UninstallApp::writePrivateScript(const CStdStr& path) {
    // Never a file that was there before: whoever made it could still read or change it.
    if (!platform::DeleteFileClearingReadOnly(path) &&
        platform::GetLastError() != platform::kErrorFileNotFound) {
        return false;
    }
    TextFile empty;
    if (!empty.Open(path, TextFile::kModeWrite, TextFile::kEncodingAnsi) || !empty.Close()) {
        return false;
    }
    // The list is on the file before the model's text is.
    const PrivateAccess access;
    return platform::SetFileSecurity(path, &access.acl) && uninstallScript_.Write(path);
}

void UninstallApp::onWorkerDone(unsigned run) {
    if (!runActive_ || run != runNumber_ || !worker_) {
        return;
    }
    if (progressWindow_ != nullptr) {
        // Ended from the GUI thread's own loop, once Engine's boxes are closed, whatever the
        // gauges are.
        progressChannel_->GetView().AfterBoxes([this, run] {
            if (run != runNumber_ || progressWindow_ == nullptr || !progressWindow_->IsModal()) {
                return;
            }
            progressWindow_->EndModal(kProgressWindowDone);
            if (wxWindow* parent = progressWindow_->GetParent()) {
                parent->Refresh(true);
            }
        });
        return;
    }
    endRun(joinWorker());
}

EngineCall::Result UninstallApp::joinWorker() {
    const EngineCall::Result result = worker_->Wait();
    worker_.reset();
    return result;
}

bool UninstallApp::endRun(const EngineCall::Result& result) {
    if (!result.done) {
        GetDebugLog() << "UninstallApp::RunEngine: engine run failed." << std::endl;
    }
    keepRunResult(result.done);
    rebootAlert_ = result.rebootAlert;
    if (progressChannel_) {
        for (CStdStr& command : progressChannel_->TakeCommands()) {
            runLaterCommands_.push_back(std::move(command));
        }
    }
    if (!temporaryScript_.empty()) {
        if (!platform::DeleteFile(temporaryScript_)) {
            GetDebugLog() << "UninstallApp::endRun: could not delete the script "
                          << temporaryScript_ << " (error code: " << platform::GetLastError() << ")"
                          << std::endl;
        }
        temporaryScript_.clear();
    }
    runActive_ = false;
    if (progressChannel_) {
        // Engine's boxes of a run that held the GUI thread show now, in order, one at a time.
        for (const CStdStr& box : progressChannel_->TakeBoxes()) {
            progressChannel_->GetView().Apply(ProgressView::kMessage, box, 0);
        }
    }
    return result.done;
}

void UninstallApp::keepRunResult(bool done) {
    lastRunFailed_ = !done;
    (*variables_)[kRunFailedVariable] = done ? "0" : "1";
}

int UninstallApp::GetExitStatus() const {
    if (guiStarted_) {
        return lastRunFailed_ ? kExitFailed : kExitDone;
    }
    return exitStatus_;
}

void UninstallApp::endWindowlessRun(bool done) {
    // No script decides here: a restart that the run needs is left to the caller, with the
    // run-later commands waiting for it.
    const bool restart = rebootAlert_ || RebootFlag::IsRaised();
    if (restart) {
        scheduleRunLaterCommands();
    } else {
        startRunLaterCommands();
    }
    GetDebugLog().WriteFooter(kFooterName);
    exitStatus_ = !done ? kExitFailed : (restart ? kExitRestartNeeded : kExitDone);
}

bool UninstallApp::ConfirmCancel() {
    if (runActive_) {
        GetDebugLog() << "UninstallApp::ConfirmCancel: an engine run is active; the program "
                         "stays open."
                      << std::endl;
        return false;
    }
    if (GetPrompt()) {
        MessageDialog question(nullptr, NlsFile::Resolve("%Uninstall.CancelRusure%"),
                               NlsFile::Resolve("%Uninstall.CancelRusureTitle%"), kQuestionStyle);
        if (question.ShowModal() == wxID_NO) {
            return false;
        }
    }
    GetDebugLog().WriteFooter(kFooterName);
    if (RebootFlag::IsRaised()) {
        // The commands run once Windows has started again; the restart is an ordinary one, so
        // that other programs can still save their work.
        scheduleRunLaterCommands();
        RestartWindows();
        return true;
    }
    startRunLaterCommands();
    return true;
}

void UninstallApp::scheduleRunLaterCommands() {
    if (runLaterCommands_.empty()) {
        return;
    }
    Registry registry;
    if (!registry.CreateKey("HKLM", kRunOnceKey, true)) {
        GetDebugLog() << "UninstallApp::scheduleRunLaterCommands: could not create " << kRunOnceKey
                      << std::endl;
        return;
    }
    int number = 0;
    for (const CStdStr& command : runLaterCommands_) {
        // A value left by an earlier run that Windows has not started yet is kept.
        CStdStr name;
        do {
            name.Format("%s%03d", kRunOnceValuePrefix, ++number);
        } while (registry.HasValue("HKLM", kRunOnceKey, name));
        RegistryValue value;
        value.type = RegistryValue::kString;
        value.text = command;
        if (!registry.WriteValue("HKLM", kRunOnceKey, name, value)) {
            GetDebugLog() << "UninstallApp::scheduleRunLaterCommands: could not register "
                          << command << std::endl;
        }
    }
}

void UninstallApp::startRunLaterCommands() {
    for (const CStdStr& command : runLaterCommands_) {
        const uint32_t error = Launcher::Spawn(command.c_str(), true, platform::kNullTokenHandle, 0,
                                               Launcher::kActionCreationFlags);
        if (error != 0) {
            GetDebugLog() << "UninstallApp::startRunLaterCommands: could not start " << command
                          << " (error code: " << error << ")" << std::endl;
        }
    }
}

int UninstallApp::OnExit() {
    timers_.Clear();
    instanceMutex_.Release();
    return BaseApp::OnExit();
}

bool UninstallApp::ExitApp(bool prompt) {
    const bool asked = BaseApp::ExitApp(prompt);
    finished_ = true;
    return asked;
}
