// gui_start: from exec to the first paint of the main window, the uninstaller's start-up against
// a bare toolkit program that shows one empty frame.
//
// One program, three roles:
//   gui_start            the driver: makes a machine folder with the GUI script
//   C:\A\config\main.cgf
//                        (300 lines), then starts the two programs below in turn, bare, start-up,
//                        bare, ... (one of each first, not counted, then kRuns each) and prints the
//                        medians, the fastest and slowest runs and the ratio of the medians (goal:
//                        2 or less).
//   gui_start --bare     the toolkit starts and shows one empty frame.
//   gui_start --startup  what the uninstaller does up to its first window: the toolkit starts, the
//                        script control loads main.cgf with the CGF interpreter, the templates are
//                        made in code (the splitter "mainSplitter" in "ROOT" with the page "Main",
//                        and the 40 controls of "Main": texts, edit boxes, buttons, gauges and
//                        static boxes), the main frame is made with mainSplitter, the page goes
//                        into its left pane (its Init section makes 20 calls of script functions
//                        that set and read the edit boxes), and the frame is shown.
// Each run is timed from just before the driver starts the program to the moment the program has
// handled the first paint of its frame and every event pending after it (the first idle time
// after the first paint): the program writes that moment (CLOCK_MONOTONIC) into the pipe that the
// driver gave it as file descriptor 3, then ends.
//
// It needs a display: without one it starts itself again on a desktop of its own
// (bench::RestartWithDisplay).
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "cgf/CGFControl.h"
#include "framework/BaseApp.h"
#include "framework/ButtonData.h"
#include "framework/ControlTemplate.h"
#include "framework/EditBox.h"
#include "framework/FrameWindow.h"
#include "framework/ScriptControl.h"
#include "framework/WindowData.h"
#include "framework/WindowRegistry.h"

extern char** environ;

namespace {

constexpr int kRuns = 10;
constexpr int kScriptLines = 300;
constexpr int kEditBoxes = 10;
// The file descriptor of the pipe to the driver in the programs it starts.
constexpr int kReportFd = 3;
constexpr const char* kScriptPath = "C:\\A\\config\\main.cgf";
constexpr const char* kScriptFile = "drive_c/A/config/main.cgf";

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- the script --------------------------------------------------------------------------------

// SetText(control, text): the control's registry text, and an edit box's text.
int SetText(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>&) {
    if (args.size() != 2) {
        return 87;
    }
    const int id = WindowRegistry::GetId(args[0]);
    if (id == -1) {
        return 1;
    }
    WindowRegistry::SetText(id, args[1]);
    if (auto* box = dynamic_cast<EditBox*>(WindowRegistry::GetWindow(id))) {
        box->SetText(args[1]);
    }
    return 0;
}

// GetText(control, ref variable): the control's registry text.
int GetText(std::vector<CStdStr>& args, std::map<CStdStr, CStdStr>& out) {
    if (args.size() != 2) {
        return 87;
    }
    const int id = WindowRegistry::GetId(args[0]);
    if (id == -1) {
        return 1;
    }
    out[args[1]] = WindowRegistry::GetText(id);
    return 0;
}

bool RegisterStartFunctions(ScriptFunctionMap& functions) {
    functions.insert({"SetText", SetText});
    functions.insert({"GetText", GetText});
    return true;
}

// main.cgf: the version, Main.Init with 20 calls, the sections of the controls' events, and other
// windows' sections up to kScriptLines lines.
std::string MainScript() {
    std::vector<std::string> lines = {"[Version]", "ScriptVersion=10.6.0", "[Main.Init]",
                                      "count = 0;"};
    for (int i = 1; i <= kEditBoxes; ++i) {
        lines.push_back("SetText(\"Edit" + std::to_string(i) + "\", \"Printer " +
                        std::to_string(i) + "\");");
    }
    for (int i = 1; i <= kEditBoxes; ++i) {
        lines.push_back("if (GetText(\"Edit" + std::to_string(i) + "\", ref name" +
                        std::to_string(i) + ") == 0) { count = count + 1; }");
    }
    for (const char* section : {"[Main.Load]", "[Main.EnableControls]"}) {
        lines.push_back(section);
        lines.push_back("ready = count == 10;");
    }
    for (int i = 1; static_cast<int>(lines.size()) + 4 <= kScriptLines; ++i) {
        lines.push_back("[Main.Button" + std::to_string(i) + ".ButtonClick]");
        lines.push_back("clicks = clicks + 1;");
        lines.push_back("if (clicks > 3) { SetText(\"Edit1\", \"Clicked\"); }");
        lines.push_back("GetText(\"Edit2\", ref last);");
    }
    while (static_cast<int>(lines.size()) < kScriptLines) {
        lines.push_back("// end");
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// ---- the two programs --------------------------------------------------------------------------

// A template of the type, name and place with data of the application's.
ControlTemplate Template(BaseApp& app, uint32_t type, const std::string& name, const wxRect& place,
                         std::unique_ptr<ControlData> data) {
    ControlTemplate control;
    control.type = type;
    control.name = name;
    control.SetGeometry(place.GetPosition(), place.GetSize());
    control.data = data.get();
    std::vector<std::unique_ptr<ControlData>> owned;
    owned.push_back(std::move(data));
    app.AdoptControlData(std::move(owned));
    return control;
}

std::unique_ptr<ControlData> Caption(std::unique_ptr<ControlData> data, const std::string& text) {
    data->SetCaption(text);
    return data;
}

// The templates of the start-up: "ROOT" with mainSplitter and the page Main, and Main's 40
// controls in four columns of ten.
void MakeTemplates(BaseApp& app) {
    auto splitterData = std::make_unique<SplitterData>();
    splitterData->SetSplitMode(SplitterData::kVertical);
    splitterData->SetSashPosition(200);
    auto pageData = std::make_unique<WindowData>();
    pageData->SetWindowName("Main");
    auto root = std::make_unique<ControlTemplateList>();
    root->Add(Template(app, 18, "mainSplitter", wxRect(0, 0, 800, 560), std::move(splitterData)));
    root->Add(Template(app, 20, "Main", wxRect(0, 0, 800, 560), std::move(pageData)));
    app.SetWindowTemplate(BaseApp::kRootTemplate, std::move(root));

    auto main = std::make_unique<ControlTemplateList>();
    for (int i = 1; i <= kEditBoxes; ++i) {
        const int y = 10 + (i - 1) * 50;
        const std::string n = std::to_string(i);
        auto text = std::make_unique<TextData>();
        main->Add(Template(app, 21, "Text" + n, wxRect(10, y, 180, 20),
                           Caption(std::move(text), "Printer <b>" + n + "</b>:")));
        main->Add(
            Template(app, 8, "Edit" + n, wxRect(200, y, 200, 22), std::make_unique<ControlData>()));
        main->Add(Template(app, 2, "Button" + n, wxRect(420, y, 100, 24),
                           Caption(std::make_unique<ButtonData>(), "Remove " + n)));
        if (i % 2 == 1) {
            main->Add(Template(app, 19, "Box" + n, wxRect(540, y, 240, 90),
                               Caption(std::make_unique<ControlData>(), "Progress " + n)));
        } else {
            main->Add(Template(app, 10, "Gauge" + n, wxRect(560, y, 200, 20),
                               std::make_unique<ControlData>()));
        }
    }
    app.SetWindowTemplate("Main", std::move(main));
}

// The application of both programs; it reports the first paint of its frame (see the top).
class StartApp : public BaseApp {
  public:
    explicit StartApp(bool bare) : bare_(bare), driver_({RegisterStartFunctions}) {}

    bool OnInit() override {
        if (bare_) {
            frame_ =
                new wxFrame(nullptr, wxID_ANY, "Uninstall", wxDefaultPosition, wxSize(800, 600));
        } else if (!startUp()) {
            return false;
        }
        Bind(wxEVT_IDLE, &StartApp::onIdle, this);
        frame_->Show();
        return true;
    }

    int FilterEvent(wxEvent& event) override {
        if (!painted_ && event.GetEventType() == wxEVT_PAINT) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            painted_ = window != nullptr && wxGetTopLevelParent(window) == frame_;
            if (painted_) {
                // A paint does not wake the idle handling by itself.
                wxWakeUpIdle();
            }
        }
        return BaseApp::FilterEvent(event);
    }

  private:
    bool startUp() {
        if (!ScriptControl::Initialize(this, nullptr, kScriptPath, &driver_, {})) {
            std::fprintf(stderr, "gui_start: the script %s cannot be loaded\n", kScriptPath);
            return false;
        }
        MakeTemplates(*this);
        const ControlTemplate* splitter = GetControlTemplate(kRootTemplate, "mainSplitter");
        auto* frame = new FrameWindow(this, splitter, "Uninstall", wxDefaultPosition,
                                      wxSize(800, 600), 0x20000e40);
        frame_ = frame;
        ScriptControl::ChangeWindow(frame, "Main", "mainSplitter.left", false);
        if (WindowRegistry::GetText(WindowRegistry::GetId("Edit10")) != "Printer 10") {
            std::fprintf(stderr, "gui_start: Main.Init did not run\n");
            return false;
        }
        return true;
    }

    void onIdle(wxIdleEvent& event) {
        event.Skip();
        if (!painted_ || reported_) {
            return;
        }
        reported_ = true;
        const int64_t now = MonotonicNanoseconds();
        if (write(kReportFd, &now, sizeof now) != static_cast<ssize_t>(sizeof now)) {
            std::perror("gui_start: write");
        }
        frame_->Destroy();
        ExitMainLoop();
    }

    bool bare_;
    CGFControl driver_;
    wxFrame* frame_ = nullptr;
    bool painted_ = false;
    bool reported_ = false;
};

// ---- the driver --------------------------------------------------------------------------------

// Starts the program in the role and returns the milliseconds from its start to its report; a
// negative number when it failed.
double TimeRun(const char* program, const char* role) {
    // Neither end is inherited; the program gets the writing end as kReportFd only.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::perror("gui_start: pipe");
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kReportFd);
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(role), nullptr};
    pid_t pid = 0;
    const int64_t start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    int64_t painted = 0;
    const bool reported =
        spawned == 0 && read(pipeFds[0], &painted, sizeof painted) == sizeof painted;
    close(pipeFds[0]);
    int status = 0;
    if (spawned == 0) {
        waitpid(pid, &status, 0);
    }
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "gui_start: %s %s failed\n", program, role);
        return -1;
    }
    return static_cast<double>(painted - start) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintFigures(const char* what, const std::vector<double>& times) {
    std::printf("%-28s median %7.1f ms   fastest %7.1f ms   slowest %7.1f ms\n", what,
                Median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
}

int Drive(const char* program) {
    const bench::TemporaryMachine machine("gui_start");
    if (!machine.Ok()) {
        return 1;
    }
    // The programs find the machine folder and the script in it.
    setenv("VANTREL_MACHINE", machine.Root().c_str(), 1);
    const std::string scriptFile = machine.Root() + "/" + kScriptFile;
    std::filesystem::create_directories(std::filesystem::path(scriptFile).parent_path());
    std::ofstream(scriptFile) << MainScript();

    std::vector<double> bare;
    std::vector<double> startUp;
    for (int run = 0; run <= kRuns; ++run) {
        const double bareTime = TimeRun(program, "--bare");
        const double startUpTime = TimeRun(program, "--startup");
        if (bareTime < 0 || startUpTime < 0) {
            return 1;
        }
        // The first of each is a warm-up.
        if (run > 0) {
            bare.push_back(bareTime);
            startUp.push_back(startUpTime);
        }
    }
    std::printf("From exec to the first paint of the main window, %d runs each, interleaved:\n",
                kRuns);
    PrintFigures("bare toolkit, empty frame", bare);
    PrintFigures("uninstaller start-up", startUp);
    std::printf("ratio of the medians, start-up / bare: %.2f (goal: 2 or less)\n",
                Median(startUp) / Median(bare));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::RestartWithDisplay(argv)) {
        return 1;
    }
    if (argc == 1) {
        std::error_code error;
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            std::fprintf(stderr, "gui_start: cannot find its own program file\n");
            return 1;
        }
        return Drive(program.c_str());
    }
    const std::string role = argv[1];
    if (role != "--bare" && role != "--startup") {
        std::fprintf(stderr, "usage: gui_start [--bare | --startup]\n");
        return 2;
    }
    wxApp::SetInstance(new StartApp(role == "--bare"));
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
