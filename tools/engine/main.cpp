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
//                                the channel end gets is printed, one "progress:" line a record.
//                                (The library keeps its own windows: messages for this
//                                program's window are recorded by the library, not delivered.)
// "/I:<script>" in place of a command is the install command with that script, as the installer
// front end Installgui.exe takes it (a remote install's service starts the front end so).
// After the command the reboot flag is printed ("GetRebootAlert: true|false").
//
// Exit codes: 0 the command succeeded, 1 it failed, 2 wrong usage or a library that does not load.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/CStdStr.h"
#include "engine/IpcHandler.h"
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
    ListFunction findIPAddresses = nullptr;
    BusyFunction findBusyPrinterApps = nullptr;
    ListFunction listInstalledDrivers = nullptr;
    ListFunction listPrinters = nullptr;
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
           Resolve(h, "FindIPAddresses", &library->findIPAddresses) &&
           Resolve(h, "FindBusyPrinterApps", &library->findBusyPrinterApps) &&
           Resolve(h, "ListInstalledDrivers", &library->listInstalledDrivers) &&
           Resolve(h, "ListPrinters", &library->listPrinters);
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

int PrintList(const std::vector<CStdStr>* list) {
    if (list == nullptr) {
        return 1;
    }
    for (const CStdStr& item : *list) {
        std::printf("%s\n", item.c_str());
    }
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
                 "  install <script>         DoInstallA with the defines and the log path\n"
                 "  uninstall <script>       DoUninstallA with the defines and the log path\n"
                 "  /I:<script>              the same as install <script>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string workdir;
    std::string language;
    std::string progress = "none";
    std::vector<std::string> defines;
    std::string log;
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
    platform::WindowHandle window = platform::kNullWindow;
    if (progress == "channel") {
        channel = std::make_unique<PrintingChannel>();
        if (!channel->Initialize(IpcHandler::kCreator)) {
            std::fprintf(stderr, "vantrel-engine: cannot create the progress channel\n");
            return 2;
        }
        library.setupGuiIpc();
    } else if (progress == "window") {
        // A window of this program. The library keeps its own windows, so it sees this one as
        // another program's window: its messages are recorded there, not delivered here.
        window = platform::CreateMessageWindow([](const platform::Message& message) {
            std::printf("window: message %u wParam %llu lParam %lld\n", message.message,
                        static_cast<unsigned long long>(message.wParam),
                        static_cast<long long>(message.lParam));
            return int64_t{0};
        });
        library.setGuiHwnd(window);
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
        const auto run = command == "install" ? library.doInstallA : library.doUninstallA;
        const bool ok = run(arguments[0].c_str(), defineText.c_str(), log.c_str());
        std::printf("%s: %s\n", command == "install" ? "DoInstallA" : "DoUninstallA",
                    ok ? "true" : "false");
        result = ok ? 0 : 1;
    } else {
        return Usage();
    }
    channel.reset();
    if (window != platform::kNullWindow) {
        platform::DestroyWindow(window);
    }
    std::printf("GetRebootAlert: %s\n", library.getRebootAlert() ? "true" : "false");
    return result;
}
