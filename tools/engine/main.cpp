// vantrel-engine: runs the exported functions of libEngine.so from the command line.
//
// The library is loaded with dlopen (the one beside this program, or the path in
// VANTREL_ENGINE_LIBRARY) and every export is looked up with dlsym, as a front end would. The
// machine is the folder named by VANTREL_MACHINE. Options set the library up before the command:
//   --workdir <windows folder>   SetWorkingDirA
//   --lang <code>                SetLanguageA
//   --define <name=value>        a define of an install or uninstall run (repeatable; the
//                                defines are passed joined by line feeds)
//   --log <windows path>         the debug log of an install or uninstall run (default: the
//                                product's log in the temporary folder)
//   --progress none|window|channel
//                                the progress sink: none, a window of this program, or the
//                                shared-memory channel with this program as the front end; what
//                                the channel end gets is printed, one "progress:" line a record,
//                                and what the window gets, one "window:" line a message. (The
//                                library keeps its own copy of the machine's windows, so it sends
//                                to this program's window as to another program's: the window's
//                                mailbox keeps the messages, which the window's thread takes
//                                as they come.)
//   --wide                       install, uninstall, validate-script, component-status, models
//                                and model-info call the W forms of their exports
// "/I:<script>" in place of a command is the install command with that script, as the installer
// front end Installgui.exe takes it (a remote install's service starts the front end so).
// After the command the reboot flag is printed ("GetRebootAlert: true|false").
//
// Exit codes: 0 the command succeeded, 1 it failed, 2 wrong usage or a library that does not load.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "channel/IpcHandler.h"
#include "core/CStdStr.h"
#include "core/StringConv.h"
#include "engine/HwndTransfer.h"
#include "platform/MessageQueue.h"

namespace {

using ListFunction = const std::vector<CStdStr>* (*)();
using BusyFunction = const std::vector<CStdStr>* (*)(const std::vector<CStdStr>*);

// The library and its exports.
struct Library {
    void* handle = nullptr;
    int (*getDllVersion)() = nullptr;
    void (*setLanguageA)(const char*) = nullptr;
    void (*setWorkingDirA)(const char*) = nullptr;
    void (*setGuiHwnd)(uint64_t) = nullptr;
    void (*setupGuiIpc)() = nullptr;
    void (*setTestMode)(bool) = nullptr;
    bool (*getRebootAlert)() = nullptr;
    int (*getErrorCode)() = nullptr;
    bool (*doInstallA)(const char*, const char*, const char*) = nullptr;
    bool (*doUninstallA)(const char*, const char*, const char*) = nullptr;
    bool (*doInstallW)(const wchar_t*, const wchar_t*, const wchar_t*) = nullptr;
    bool (*doUninstallW)(const wchar_t*, const wchar_t*, const wchar_t*) = nullptr;
    ListFunction findIPAddresses = nullptr;
    BusyFunction findBusyPrinterApps = nullptr;
    ListFunction listInstalledDrivers = nullptr;
    ListFunction listPrinters = nullptr;
    // Script validation, component status and the model queries, A and W forms.
    bool (*validateScriptA)(const char*) = nullptr;
    bool (*validateScriptW)(const wchar_t*) = nullptr;
    int (*getComponentStatusA)(const char*, char*, unsigned) = nullptr;
    int (*getComponentStatusW)(const wchar_t*, wchar_t*, unsigned) = nullptr;
    int (*getAvailableModelsA)(const char*, char*, unsigned) = nullptr;
    int (*getAvailableModelsW)(const wchar_t*, wchar_t*, unsigned) = nullptr;
    int (*getModelInfoA)(const char*, int, int*, char*, unsigned, char*, unsigned) = nullptr;
    int (*getModelInfoW)(const wchar_t*, int, int*, wchar_t*, unsigned, wchar_t*,
                         unsigned) = nullptr;
};

template <class Fn>
bool Resolve(void* handle, const char* name, Fn* function) {
    *function = reinterpret_cast<Fn>(dlsym(handle, name));
    if (*function == nullptr) {
        std::fprintf(stderr, "vantrel-engine: the library does not export %s\n", name);
        return false;
    }
    return true;
}

std::string LibraryPath(const char* argv0) {
    if (const char* path = std::getenv("VANTREL_ENGINE_LIBRARY"); path != nullptr && *path) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    const std::filesystem::path folder =
        error ? std::filesystem::path(argv0).parent_path() : self.parent_path();
    return (folder / "libEngine.so").string();
}

bool Load(const std::string& path, Library* library) {
    library->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
        std::fprintf(stderr, "vantrel-engine: cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    void* h = library->handle;
    return Resolve(h, "GetDllVersion", &library->getDllVersion) &&
           Resolve(h, "SetLanguageA", &library->setLanguageA) &&
           Resolve(h, "SetWorkingDirA", &library->setWorkingDirA) &&
           Resolve(h, "SetGuiHwnd", &library->setGuiHwnd) &&
           Resolve(h, "SetupGuiIpc", &library->setupGuiIpc) &&
           Resolve(h, "SetTestMode", &library->setTestMode) &&
           Resolve(h, "GetRebootAlert", &library->getRebootAlert) &&
           Resolve(h, "GetErrorCode", &library->getErrorCode) &&
           Resolve(h, "DoInstallA", &library->doInstallA) &&
           Resolve(h, "DoUninstallA", &library->doUninstallA) &&
           Resolve(h, "DoInstallW", &library->doInstallW) &&
           Resolve(h, "DoUninstallW", &library->doUninstallW) &&
           Resolve(h, "FindIPAddresses", &library->findIPAddresses) &&
           Resolve(h, "FindBusyPrinterApps", &library->findBusyPrinterApps) &&
           Resolve(h, "ListInstalledDrivers", &library->listInstalledDrivers) &&
           Resolve(h, "ListPrinters", &library->listPrinters) &&
           Resolve(h, "ValidateScriptA", &library->validateScriptA) &&
           Resolve(h, "ValidateScriptW", &library->validateScriptW) &&
           Resolve(h, "GetComponentStatusA", &library->getComponentStatusA) &&
           Resolve(h, "GetComponentStatusW", &library->getComponentStatusW) &&
           Resolve(h, "GetAvailableModelsA", &library->getAvailableModelsA) &&
           Resolve(h, "GetAvailableModelsW", &library->getAvailableModelsW) &&
           Resolve(h, "GetModelInfoA", &library->getModelInfoA) &&
           Resolve(h, "GetModelInfoW", &library->getModelInfoW);
}

// The front end's end of the progress channel: prints every record it gets.
class PrintingChannel : public IpcHandler {
  public:
    ~PrintingChannel() override { Stop(); }

  protected:
    bool WritePacket(int, const CStdStr&, int) override { return false; }
    bool OnMessage() override {
        int kind = 0;
        int value = 0;
        CStdStr text;
        if (Packet() != nullptr &&
            IpcPacket::Read(Packet(), sizeof(IpcPacket), &kind, &text, &value)) {
            std::printf("progress: kind %d value %d text \"%s\"\n", kind, value, text.c_str());
            std::fflush(stdout);
        }
        return true;
    }
};

// The front end's progress window: prints every message it gets. The value is the number of a
// range, advance or sub-progress message and the lParam of a status message, whose wParam is a
// wide text this window frees.
int64_t PrintWindowMessage(const platform::Message& message) {
    if (message.message == HwndTransfer::kStatusMessage) {
        auto* text = reinterpret_cast<wchar_t*>(message.wParam);
        std::printf("window: message %u value %lld text \"%s\"\n", message.message,
                    static_cast<long long>(message.lParam),
                    text != nullptr ? FromWide(text).c_str() : "");
        std::free(text);
    } else {
        std::printf("window: message %u value %lld\n", message.message,
                    static_cast<long long>(message.wParam));
    }
    std::fflush(stdout);
    return 0;
}

// The front end's progress window, owned by a thread of its own whose message loop takes the
// window's messages while a run goes on.
class PrintingWindow {
  public:
    ~PrintingWindow() { Stop(); }

    // The window, its mailbox open; false when it cannot be made.
    bool Start() {
        std::promise<platform::WindowHandle> made;
        std::future<platform::WindowHandle> handle = made.get_future();
        thread_ = std::thread([this, &made] {
            const platform::WindowHandle window = platform::CreateMessageWindow(PrintWindowMessage);
            const bool open = platform::OpenWindowMailbox(window);
            made.set_value(open ? window : platform::kNullWindow);
            while (open && !stop_) {
                Pump(window);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (open) {
                Pump(window);
            }
            platform::DestroyWindow(window);
        });
        window_ = handle.get();
        return window_ != platform::kNullWindow;
    }

    // Takes the messages still kept for the window and ends its thread.
    void Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
    }

    platform::WindowHandle Handle() const { return window_; }

  private:
    static void Pump(platform::WindowHandle window) {
        platform::ReceiveMessagesOfOtherPrograms(window);
        platform::Message message;
        while (platform::PeekMessage(&message, window, 0, 0, platform::kPmRemove)) {
            platform::DispatchMessage(message);
        }
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    platform::WindowHandle window_ = platform::kNullWindow;
};

int PrintList(const std::vector<CStdStr>* list) {
    if (list == nullptr) {
        return 1;
    }
    for (const CStdStr& item : *list) {
        std::printf("%s\n", item.c_str());
    }
    return 0;
}

// The text and its wide form (the machine's default code page is UTF-8).
std::wstring Widen(const std::string& text) {
    const std::unique_ptr<wchar_t[]> wide = ToWide(CStdStr(text));
    return wide ? std::wstring(wide.get()) : std::wstring();
}
std::string Narrow(const wchar_t* text) {
    return FromWide(text);
}

// Calls fill with a buffer of growing size (in characters) while it answers 4 (too small), up to
// a limit; the status and the text it left.
constexpr int kTooSmall = 4;
template <class Char, class Fill>
int WithBuffer(Fill fill, std::basic_string<Char>* text) {
    for (unsigned size = 64; size <= (1u << 20); size *= 4) {
        std::vector<Char> buffer(size, Char());
        const int status = fill(buffer.data(), size);
        if (status != kTooSmall) {
            *text = buffer.data();
            return status;
        }
    }
    return kTooSmall;
}

// validate-script <script>: ValidateScript; true or false.
int ValidateScript(const Library& library, bool wide, const std::string& script) {
    const bool valid = wide ? library.validateScriptW(Widen(script).c_str())
                            : library.validateScriptA(script.c_str());
    std::printf("%s\n", valid ? "valid" : "invalid");
    return valid ? 0 : 1;
}

// component-status <component>: GetComponentStatus; the status and the reason.
int ComponentStatus(const Library& library, bool wide, const std::string& component) {
    std::string reason;
    int status = 0;
    if (wide) {
        std::wstring text;
        const std::wstring name = Widen(component);
        status = WithBuffer<wchar_t>(
            [&](wchar_t* buffer, unsigned size) {
                return library.getComponentStatusW(name.c_str(), buffer, size);
            },
            &text);
        reason = Narrow(text.c_str());
    } else {
        status = WithBuffer<char>(
            [&](char* buffer, unsigned size) {
                return library.getComponentStatusA(component.c_str(), buffer, size);
            },
            &reason);
    }
    std::printf("%s: %d %s%s%s\n", component.c_str(), status,
                status == 3 ? "installable" : "not installable", reason.empty() ? "" : ": ",
                reason.c_str());
    return status == 3 ? 0 : 1;
}

// models <inf folder>: GetAvailableModels; one model a line.
int Models(const Library& library, bool wide, const std::string& folder) {
    std::string models;
    int status = 0;
    if (wide) {
        std::wstring text;
        const std::wstring wideFolder = Widen(folder);
        status = WithBuffer<wchar_t>(
            [&](wchar_t* buffer, unsigned size) {
                return library.getAvailableModelsW(wideFolder.c_str(), buffer, size);
            },
            &text);
        models = Narrow(text.c_str());
    } else {
        status = WithBuffer<char>(
            [&](char* buffer, unsigned size) {
                return library.getAvailableModelsA(folder.c_str(), buffer, size);
            },
            &models);
    }
    std::printf("%s", models.c_str());
    return status == 0 ? 0 : 1;
}

// model-info <inf folder> <model> [os kind]: GetAvailableModels of the folder (the library keeps
// the model list for the process only), then GetModelInfo; the streams, the INF folder and the
// network level.
int ModelInfo(const Library& library, bool wide, const std::string& infFolder,
              const std::string& model, int osKind) {
    std::string models;
    WithBuffer<char>(
        [&](char* buffer, unsigned size) {
            return library.getAvailableModelsA(infFolder.c_str(), buffer, size);
        },
        &models);
    constexpr unsigned kSize = 4096;
    int nwLevel = 0;
    int status = 0;
    std::string streams;
    std::string folder;
    if (wide) {
        std::vector<wchar_t> streamBuffer(kSize);
        std::vector<wchar_t> folderBuffer(kSize);
        status = library.getModelInfoW(Widen(model).c_str(), osKind, &nwLevel, streamBuffer.data(),
                                       kSize, folderBuffer.data(), kSize);
        streams = Narrow(streamBuffer.data());
        folder = Narrow(folderBuffer.data());
    } else {
        std::vector<char> streamBuffer(kSize);
        std::vector<char> folderBuffer(kSize);
        status = library.getModelInfoA(model.c_str(), osKind, &nwLevel, streamBuffer.data(), kSize,
                                       folderBuffer.data(), kSize);
        streams = streamBuffer.data();
        folder = folderBuffer.data();
    }
    if (status != 0) {
        std::printf("%s: status %d\n", model.c_str(), status);
        return 1;
    }
    // One stream a line in the library's text; one line here.
    std::string streamList;
    for (size_t start = 0, end = streams.find('\n'); end != std::string::npos;
         start = end + 1, end = streams.find('\n', start)) {
        streamList += (streamList.empty() ? "" : ", ") + streams.substr(start, end - start);
    }
    streams = streamList;
    std::printf("streams: %s\ninf folder: %s\nnetwork level: %d\n", streams.c_str(), folder.c_str(),
                nwLevel);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vantrel-engine [--workdir <folder>] [--lang <code>] [--define n=v]...\n"
                 "                      [--log <path>] [--progress none|window|channel] <command>\n"
                 "commands:\n"
                 "  version                  GetDllVersion\n"
                 "  error-code               GetErrorCode\n"
                 "  ip-addresses             FindIPAddresses\n"
                 "  busy-apps <key> [second] FindBusyPrinterApps\n"
                 "  drivers                  ListInstalledDrivers\n"
                 "  printers                 ListPrinters\n"
                 "  reboot-alert             GetRebootAlert\n"
                 "  install <script>         DoInstall with the defines and the log path\n"
                 "                           (--wide: the W form)\n"
                 "  /I:<script>              the same as install <script>\n"
                 "  uninstall <script>       DoUninstall with the defines and the log path\n"
                 "                           (--wide: the W form)\n"
                 "  validate-script <script> ValidateScript (--wide: the W form)\n"
                 "  component-status <name>  GetComponentStatus (--wide: the W form)\n"
                 "  models <inf folder>      GetAvailableModels (--wide: the W form)\n"
                 "  model-info <inf folder> <model> [os kind]\n"
                 "                           GetAvailableModels, then GetModelInfo (--wide: the\n"
                 "                           W form of GetModelInfo)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string workdir;
    std::string language;
    std::string progress = "none";
    std::vector<std::string> defines;
    std::string log;
    bool wide = false;
    std::vector<std::string> words;
    std::string installScript;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--workdir" && hasValue) {
            workdir = argv[++i];
        } else if (arg == "--lang" && hasValue) {
            language = argv[++i];
        } else if (arg == "--define" && hasValue) {
            defines.emplace_back(argv[++i]);
        } else if (arg == "--log" && hasValue) {
            log = argv[++i];
        } else if (arg == "--progress" && hasValue) {
            progress = argv[++i];
        } else if (arg == "--wide") {
            wide = true;
        } else if (arg.size() > 3 && arg[0] == '/' && (arg[1] == 'I' || arg[1] == 'i') &&
                   arg[2] == ':') {
            installScript = arg.substr(3);
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            words.emplace_back(arg);
        }
    }
    if (!installScript.empty()) {
        if (!words.empty()) {
            return Usage();
        }
        words = {"install", installScript};
    }
    if (words.empty() || (progress != "none" && progress != "window" && progress != "channel")) {
        return Usage();
    }

    Library library;
    if (!Load(LibraryPath(argv[0]), &library)) {
        return 2;
    }
    std::unique_ptr<PrintingChannel> channel;
    std::unique_ptr<PrintingWindow> window;
    if (progress == "channel") {
        channel = std::make_unique<PrintingChannel>();
        if (!channel->Initialize(IpcHandler::kCreator)) {
            std::fprintf(stderr, "vantrel-engine: cannot create the progress channel\n");
            return 2;
        }
        library.setupGuiIpc();
    } else if (progress == "window") {
        // A window of this program. The library sees it as another program's window, so it
        // takes the library's messages through its mailbox.
        window = std::make_unique<PrintingWindow>();
        if (!window->Start()) {
            std::fprintf(stderr, "vantrel-engine: cannot open the progress window\n");
            return 2;
        }
        library.setGuiHwnd(window->Handle());
    }
    if (!workdir.empty()) {
        library.setWorkingDirA(workdir.c_str());
    }
    if (!language.empty()) {
        library.setLanguageA(language.c_str());
    }

    const std::string& command = words[0];
    const std::vector<CStdStr> arguments(words.begin() + 1, words.end());
    int result = 0;
    if (command == "version" && arguments.empty()) {
        std::printf("%d\n", library.getDllVersion());
    } else if (command == "error-code" && arguments.empty()) {
        std::printf("%d\n", library.getErrorCode());
    } else if (command == "ip-addresses" && arguments.empty()) {
        result = PrintList(library.findIPAddresses());
    } else if (command == "busy-apps" && !arguments.empty() && arguments.size() <= 2) {
        result = PrintList(library.findBusyPrinterApps(&arguments));
    } else if (command == "drivers" && arguments.empty()) {
        result = PrintList(library.listInstalledDrivers());
    } else if (command == "printers" && arguments.empty()) {
        result = PrintList(library.listPrinters());
    } else if (command == "reboot-alert" && arguments.empty()) {
    } else if ((command == "install" || command == "uninstall") && arguments.size() == 1) {
        std::string defineText;
        for (const std::string& define : defines) {
            defineText += (defineText.empty() ? "" : "\n") + define;
        }
        const bool install = command == "install";
        bool ok = false;
        if (wide) {
            const auto run = install ? library.doInstallW : library.doUninstallW;
            ok = run(Widen(arguments[0]).c_str(), Widen(defineText).c_str(), Widen(log).c_str());
        } else {
            const auto run = install ? library.doInstallA : library.doUninstallA;
            ok = run(arguments[0].c_str(), defineText.c_str(), log.c_str());
        }
        // What the progress ends got is printed before the result.
        channel.reset();
        window.reset();
        std::printf("%s%s: %s\n", install ? "DoInstall" : "DoUninstall", wide ? "W" : "A",
                    ok ? "true" : "false");
        result = ok ? 0 : 1;
    } else if (command == "validate-script" && arguments.size() == 1) {
        result = ValidateScript(library, wide, arguments[0]);
    } else if (command == "component-status" && arguments.size() == 1) {
        result = ComponentStatus(library, wide, arguments[0]);
    } else if (command == "models" && arguments.size() == 1) {
        result = Models(library, wide, arguments[0]);
    } else if (command == "model-info" && arguments.size() >= 2 && arguments.size() <= 3) {
        result = ModelInfo(library, wide, arguments[0], arguments[1],
                           arguments.size() == 3 ? std::atoi(arguments[2].c_str()) : 0);
    } else {
        return Usage();
    }
    channel.reset();
    window.reset();
    std::printf("GetRebootAlert: %s\n", library.getRebootAlert() ? "true" : "false");
    return result;
}
