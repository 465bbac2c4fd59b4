// gui_start: from exec to the first paint of the main window, the Uninstall program on a package
// against a bare toolkit program that shows one empty frame.
//
// Two roles:
//   gui_start         the driver: makes a machine folder with the package C:\Package (below), then
//                     starts the two programs in turn, bare, Uninstall, bare, ... (one of each
//                     first, not counted, then kRuns each) and prints the medians, the fastest and
//                     slowest runs and the ratio of the medians (goal: 2 or less).
//   gui_start --bare  the toolkit starts and shows one empty frame of the main window's size.
// The Uninstall program is vantrel-uninstall as the user starts it (with /M, so that a copy that is
// still ending does not hold the next one back), as C:\Package\install\x64\Uninstall.exe.
//
// The package: product.ini and the English messages; the GUI script uninstall.cgf of 300 lines
// (the main window's and the page's Init, Load and EnableControls sections, and the click
// sections of the page's buttons); the templates uninstall.xml: the main window "MAIN" of
// 800x600 holding the page "Page" with 40 controls in ten rows (a static text, an edit box, a
// button, and a static box or a gauge); and an uninstall log of 200 installed components of the
// product (20 top components of 9 sub-components each), which the start-up writes into its
// uninstall script.
//
// Each run is timed from just before the driver starts the program to the moment the program has
// handled the first paint of its main window and every event pending after it (the first idle
// time after the first paint): the program writes that moment (CLOCK_MONOTONIC) into the pipe
// that the driver gave it as file descriptor 3 (vantrel-uninstall: VANTREL_FIRST_PAINT_FD), then
// ends.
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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "uninstalllog/UninstallLog.h"

extern char** environ;

namespace {

constexpr int kRuns = 10;
constexpr int kScriptLines = 300;
constexpr int kRows = 10;
constexpr int kTopComponents = 20;
constexpr int kSubComponents = 9;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The file descriptor of the pipe to the driver in the programs it starts.
constexpr int kReportFd = 3;
constexpr const char* kProduct = "VantrelPrint";
constexpr const char* kProgram = "C:\\Package\\install\\x64\\Uninstall.exe";
// The package's configuration folder in the machine folder.
constexpr const char* kConfig = "drive_c/Package/install/Config";

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- the package -------------------------------------------------------------------------------

std::string Row(int row) {
    return std::to_string(row);
}

// uninstall.xml: the main window with the page of 40 controls.
std::string Templates() {
    std::string page;
    for (int i = 1; i <= kRows; ++i) {
        const std::string n = Row(i);
        const std::string y = std::to_string(10 + (i - 1) * 55);
        page += "<StaticText ID=\"Text" + n + "\"><POSITION>10," + y +
                "</POSITION><SIZE>180,20</SIZE><CAPTION>Printer &lt;b&gt;" + n +
                "&lt;/b&gt;:</CAPTION></StaticText>\n";
        page += "<EditBox ID=\"Edit" + n + "\"><POSITION>200," + y +
                "</POSITION><SIZE>200,22</SIZE><MAXSIZE>64</MAXSIZE></EditBox>\n";
        page += "<Button ID=\"Button" + n + "\"><POSITION>420," + y +
                "</POSITION><SIZE>100,24</SIZE><CAPTION>Remove " + n + "</CAPTION></Button>\n";
        if (i % 2 == 1) {
            page += "<StaticBox ID=\"Box" + n + "\"><POSITION>540," + y +
                    "</POSITION><SIZE>240,90</SIZE><CAPTION>Progress " + n +
                    "</CAPTION></StaticBox>\n";
        } else {
            page += "<GAUGE ID=\"Gauge" + n + "\"><POSITION>560," + y +
                    "</POSITION><SIZE>200,20</SIZE></GAUGE>\n";
        }
    }
    const std::string size = std::to_string(kWidth) + "," + std::to_string(kHeight);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GUI>\n<Window ID=\"MAIN\"><PROPERTIES>"
           "<TITLE>Uninstall</TITLE><SIZE>" +
           size +
           "</SIZE></PROPERTIES>\n<Window ID=\"Page\"><PROPERTIES><POSITION>0,0</POSITION><SIZE>" +
           size + "</SIZE><BGCOLOR>255,255,255</BGCOLOR><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES>\n" +
           page + "</Window>\n</Window>\n</GUI>\n";
}

// uninstall.cgf: the sections of the windows up to kScriptLines lines.
std::string Script() {
    std::vector<std::string> lines = {"[Version]",    "ScriptVersion=10.6.0", "[Main.Init]",
                                      "started = 1;", "[Page.Init]",          "count = 0;"};
    for (int i = 1; i <= kRows; ++i) {
        lines.push_back("name" + Row(i) + " = \"Printer " + Row(i) + "\";");
        lines.push_back("if (name" + Row(i) + " != \"\") { count = count + 1; }");
    }
    for (const char* section : {"[Page.Load]", "[Page.EnableControls]"}) {
        lines.push_back(section);
        lines.push_back("ready = count == 10;");
    }
    for (int i = 1; static_cast<int>(lines.size()) + 4 <= kScriptLines; ++i) {
        lines.push_back("[Page.Button" + Row((i - 1) % kRows + 1) + ".ButtonClick]");
        lines.push_back("clicks = clicks + 1;");
        lines.push_back("if (clicks > 3) { last = \"Clicked\"; }");
        lines.push_back("total = total + clicks;");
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

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Writes the package into the machine folder (the process's machine); false when the uninstall
// log cannot be saved.
bool MakePackage(const std::string& root) {
    const std::filesystem::path config = std::filesystem::path(root) / kConfig;
    WriteText(config / "product.ini", std::string("[GENERAL]\nProductKey=") + kProduct + "\n");
    WriteText(config / "NLS" / "en.nls",
              "[Global]\nERROR_TITLE=Error\nInstallErrorTitle=Uninstall\n"
              "BuildTemplateErrorMessage=The windows cannot be shown.\n[Uninstall]\n"
              "CancelRusureTitle=Uninstall\nCancelRusure=Stop the uninstall?\n");
    WriteText(config / "uninstall.xml", Templates());
    WriteText(config / "uninstall.cgf", Script());

    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller(kProduct);
    for (int top = 1; top <= kTopComponents; ++top) {
        const std::string component = "Component" + std::to_string(top);
        log.AddComponent(component, "Install", false);
        for (int sub = 1; sub <= kSubComponents; ++sub) {
            log.AddComponent(component + "Part" + std::to_string(sub), component, false);
        }
    }
    return log.Save();
}

// ---- the bare program --------------------------------------------------------------------------

// Shows one empty frame and reports its first paint (see the top).
class BareApp : public wxApp {
  public:
    bool OnInit() override {
        frame_ =
            new wxFrame(nullptr, wxID_ANY, "Uninstall", wxDefaultPosition, wxSize(kWidth, kHeight));
        Bind(wxEVT_IDLE, &BareApp::onIdle, this);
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
        return wxApp::FilterEvent(event);
    }

  private:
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

    wxFrame* frame_ = nullptr;
    bool painted_ = false;
    bool reported_ = false;
};

// ---- the driver --------------------------------------------------------------------------------

// Starts the program with the arguments and returns the milliseconds from its start to its
// report; a negative number when it failed.
double TimeRun(const std::vector<std::string>& command) {
    // Neither end is inherited; the program gets the writing end as kReportFd only.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::perror("gui_start: pipe");
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kReportFd);
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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
        std::fprintf(stderr, "gui_start: %s failed\n", command[0].c_str());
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

int Drive(const std::string& self) {
    const bench::TemporaryMachine machine("gui_start");
    if (!machine.Ok()) {
        return 1;
    }
    if (!MakePackage(machine.Root())) {
        std::fprintf(stderr, "gui_start: the uninstall log cannot be saved\n");
        return 1;
    }
    // The programs find the machine folder, and the Uninstall program its package and the pipe.
    setenv("VANTREL_MACHINE", machine.Root().c_str(), 1);
    setenv("VANTREL_PROGRAM", kProgram, 1);
    setenv("VANTREL_FIRST_PAINT_FD", std::to_string(kReportFd).c_str(), 1);

    const std::vector<std::string> bareCommand = {self, "--bare"};
    const std::vector<std::string> uninstallCommand = {VANTREL_UNINSTALL_PROGRAM, "/M"};
    std::vector<double> bare;
    std::vector<double> uninstall;
    for (int run = 0; run <= kRuns; ++run) {
        const double bareTime = TimeRun(bareCommand);
        const double uninstallTime = TimeRun(uninstallCommand);
        if (bareTime < 0 || uninstallTime < 0) {
            return 1;
        }
        // The first of each is a warm-up.
        if (run > 0) {
            bare.push_back(bareTime);
            uninstall.push_back(uninstallTime);
        }
    }
    std::printf("From exec to the first paint of the main window, %d runs each, interleaved:\n",
                kRuns);
    PrintFigures("bare toolkit, empty frame", bare);
    PrintFigures("vantrel-uninstall", uninstall);
    std::printf("ratio of the medians, Uninstall / bare: %.2f (goal: 2 or less)\n",
                Median(uninstall) / Median(bare));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::RestartWithDisplay(argv)) {
        return 1;
    }
    if (argc == 1) {
        std::error_code error;
        const std::string self = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            std::fprintf(stderr, "gui_start: cannot find its own program file\n");
            return 1;
        }
        return Drive(self);
    }
    if (std::string(argv[1]) != "--bare") {
        std::fprintf(stderr, "usage: gui_start [--bare]\n");
        return 2;
    }
    wxApp::SetInstance(new BareApp());
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
