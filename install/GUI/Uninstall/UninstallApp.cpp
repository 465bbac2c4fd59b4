#include "Uninstall/UninstallApp.h"

#include <wx/image.h>
#include <wx/msgdlg.h>

#include "actions/Launcher.h"
#include "core/DebugLog.h"
#include "core/NlsFile.h"
#include "core/PathObject.h"
#include "core/RebootFlag.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "core/SystemPath.h"
#include "core/WindowsUtilities.h"
#include "framework/MessageDialog.h"
#include "framework/WxBridge.h"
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

// The run-later commands that wait for the next start of Windows: values of this key named
// kRunOnceValuePrefix and a number.
constexpr char kRunOnceKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceValuePrefix[] = "VntUninstCmd";

// The uninstall script that the program writes itself, in the temporary folder.
constexpr char kScriptName[] = "uninstall.isf";

// Shows a box without parent whose texts are the messages of the two keys.
void ShowMessageBox(const CStdStr& textKey, const CStdStr& captionKey, long style) {
    MessageDialog(nullptr, NlsFile::GetString(textKey), NlsFile::GetString(captionKey), style)
        .ShowModal();
}

}  // namespace

UninstallApp::UninstallApp() = default;

UninstallApp::~UninstallApp() = default;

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
                        script.SetDir(SystemPath(10, true).GetDir());
                    }
                    uninstallScript_.SetFileName(script.GetFullPath());
                    if (!uninstallScript_.Read(script.GetFullPath())) {
                        GetDebugLog()
                            << "UninstallApp::ParseCommandLine: could not read the script "
                            << script.GetFullPath() << std::endl;
                    }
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
                        log.SetDir(SystemPath(2, true).GetDir());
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

    if (silent_) {
        writeScriptToTemp();
    }

    if (!uninstallScript_.GetFileName().empty()) {
        log << "Gui bypassed by script file input." << std::endl;
        endWindowlessRun(RunEngine("", "", "", "", false, false));
        return false;
    }
    const bool started = startGui();
    if (started) {
        exitStatus_ = kExitDone;
    }
    return started;
}

void UninstallApp::writeScriptToTemp() {
    PathObject script = SystemPath(22, true);
    script.SetName(kScriptName);
    uninstallScript_.SetFileName(script.GetFullPath());
    uninstallScript_.SetValue("Version", "ScriptVersion", kVersion);
    uninstallScript_.Write(script.GetFullPath());
}

bool UninstallApp::startGui() {
    wxInitAllImageHandlers();
    // The windows are made from the GUI script and the templates, which this program does not
    // read yet: the start ends as it does when neither can be read.
    GetDebugLog() << "UninstallApp::OnInit: buildTemplates() failed." << std::endl;
    MessageDialog(nullptr, NlsFile::Resolve("%BuildTemplateErrorMessage%"),
                  NlsFile::Resolve("%InstallErrorTitle%"), kNoticeStyle)
        .ShowModal();
    return false;
}

bool UninstallApp::RunEngine(const CStdStr& window, const CStdStr& mainGauge,
                             const CStdStr& statusText, const CStdStr& secondGauge, bool wait,
                             bool useChannel) {
    if (uninstallScript_.GetFileName().empty()) {
        writeScriptToTemp();
    }
    // The engine client, which loads Engine and calls its exports, is not part of this program
    // yet: no run takes place.
    GetDebugLog() << "UninstallApp::RunEngine: Engine was not called for "
                  << uninstallScript_.GetFileName() << std::endl;
    return false;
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
    instanceMutex_.Release();
    return BaseApp::OnExit();
}

bool UninstallApp::ExitApp(bool prompt) {
    const bool asked = BaseApp::ExitApp(prompt);
    finished_ = true;
    return asked;
}
