// uninstall_run: the uninstall of the engine benchmark's package (EnginePackage.h: 2,000 files,
// 1,000 registry values) through the Uninstall program's threaded run with its progress window,
// against vantrel-engine's uninstall of the same package with the progress channel.
//
//   UninstallProgram  the program's application (UninstallApp) runs as
//                     C:\Pkg\Install\Win\Uninstall.exe, with libEngine.so copied beside it as
//                     engine.dll, its uninstall script [Uninstall] Bench=1 and the templates
//                     uninstall.xml of its configuration folder: the progress window "Progress"
//                     with two gauges and a status text. Timed: RunEngine("Progress", ...) without wait, with the
//                     channel: the script written, Engine loaded, the worker's DoUninstallA with
//                     every record handed to the window on the GUI thread while the window is
//                     shown modally, the window closed when Engine returns.
//   EngineTool        "vantrel-engine --progress channel --workdir C:\Pkg\Install\Win --lang en
//                     --log ... uninstall C:\Pkg\Install\Win\install.isf", from its start to its
//                     end; its "progress:" lines (one a record) go to /dev/null.
// Before each run the package is installed with vantrel-engine (not timed); after it, the run
// must have removed the install folder. Both runs write the debug log of the run (each its own
// file) and load the same library.
//
// NOTE: the program makes its end of the channel at its first run and keeps it to its end, as it
// must (Engine keeps its own end between runs); vantrel-engine makes the channel's end itself, so
// its runs come first, the program's after them, in the same run of this benchmark.
//
// Prints the figures and the ratio of the fastest runs (goal: 1.2 or less). Without a display the
// program starts itself again under scripts/run-gui-tests.sh, which gives it one.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "EnginePackage.h"
#include "Uninstall/UninstallApp.h"
#include "core/DebugLog.h"
#include "platform/Machine.h"

namespace {

constexpr char kProgram[] = "C:\\Pkg\\Install\\Win\\Uninstall.exe";
constexpr char kEngineCopy[] = "C:\\Pkg\\Install\\Win\\engine.dll";
constexpr char kProgramLog[] = "C:\\Pkg\\program.log";
constexpr char kToolLog[] = "C:\\Pkg\\tool.log";
constexpr char kInstallLog[] = "C:\\Pkg\\install.log";
constexpr char kProgressWindow[] = "Progress";
constexpr char kMainGauge[] = "MainGauge";
constexpr char kStepGauge[] = "StepGauge";
constexpr char kStatusText[] = "StatusText";

// The progress window of the program's templates.
constexpr char kTemplates[] =
    "<GUI><Window ID=\"Progress\">"
    "<PROPERTIES><TITLE>Uninstall</TITLE><SIZE>400,130</SIZE></PROPERTIES>"
    "<StaticText ID=\"StatusText\"><POSITION>10,10</POSITION><SIZE>380,40</SIZE></StaticText>"
    "<GAUGE ID=\"MainGauge\"><POSITION>10,60</POSITION><SIZE>380,20</SIZE></GAUGE>"
    "<GAUGE ID=\"StepGauge\"><POSITION>10,95</POSITION><SIZE>380,20</SIZE></GAUGE>"
    "</Window></GUI>";

// Runs vantrel-engine with the options and the command, its output to /dev/null; true when it
// ends with 0.
bool RunTool(const std::vector<std::string>& words) {
    std::vector<std::string> arguments = {VANTREL_ENGINE_TOOL, "--workdir", bench::kWorkingDir,
                                          "--lang", "en"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return bench::RunProgram(std::move(arguments));
}

bool Install() {
    return RunTool({"--log", kInstallLog, "install", bench::kScript}) &&
           bench::HoldsThePayload(bench::kInstallDir);
}

// Times the uninstall, each run on a fresh install; the run fails with the text when the
// uninstall reports a failure or leaves the install folder.
void TimeUninstalls(benchmark::State& state, const std::function<bool()>& uninstall,
                    const char* failure) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool installed = Install();
        state.ResumeTiming();
        if (!installed) {
            state.SkipWithError("the install failed");
            break;
        }
        const bool done = uninstall();
        state.PauseTiming();
        const bool removed = !std::filesystem::exists(platform::HostPath(bench::kInstallDir));
        state.ResumeTiming();
        if (!done || !removed) {
            state.SkipWithError(failure);
            break;
        }
    }
}

void BM_UninstallProgram(benchmark::State& state, UninstallApp* app) {
    TimeUninstalls(
        state,
        [app] {
            return app->RunEngine(kProgressWindow, kMainGauge, kStatusText, kStepGauge, false,
                                  true);
        },
        "the program's run did not remove the install");
}

void BM_EngineTool(benchmark::State& state) {
    TimeUninstalls(
        state,
        [] {
            return RunTool(
                {"--progress", "channel", "--log", kToolLog, "uninstall", bench::kScript});
        },
        "vantrel-engine did not remove the install");
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::RestartWithDisplay(argv)) {
        return 1;
    }
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("uninstall_run");
    if (!machine.Ok() || ::setenv("VANTREL_MACHINE", machine.Root().c_str(), 1) != 0 ||
        ::setenv("VANTREL_PROGRAM", kProgram, 1) != 0 ||
        ::setenv("VANTREL_ENGINE_LIBRARY", VANTREL_ENGINE_LIBRARY, 1) != 0) {
        return 1;
    }
    std::error_code error;
    if (!bench::MakePackage() ||
        !bench::WriteMachineFile(std::string(bench::kConfig) + "\\uninstall.xml", kTemplates) ||
        !std::filesystem::copy_file(VANTREL_ENGINE_LIBRARY, platform::HostPath(kEngineCopy),
                                    std::filesystem::copy_options::overwrite_existing, error)) {
        std::perror("uninstall_run: creating the package");
        return 1;
    }

    // The program's application, as its GUI start leaves it: the templates read, the uninstall
    // script holding the package's component.
    auto* app = new UninstallApp();
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "uninstall_run: the toolkit cannot start\n");
        return 1;
    }
    GetDebugLog().SetFileName(kProgramLog);
    app->SetLanguage("en");
    app->GetUninstallScript().SetValue("Uninstall", "Bench", "1");
    if (!app->buildTemplates()) {
        std::fprintf(stderr, "uninstall_run: the templates cannot be read\n");
        return 1;
    }

    // Registered in the order they run (see the NOTE above).
    for (auto* registered :
         {benchmark::RegisterBenchmark("EngineTool", BM_EngineTool),
          benchmark::RegisterBenchmark("UninstallProgram", BM_UninstallProgram, app)}) {
        bench::FastestOfFive(
            registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime());
    }
    bench::FigureReporter reporter;
    const int status = bench::RunAndSummarize(reporter, [&] {
        const std::map<std::string, double>& times = reporter.FastestTimes();
        const auto program = times.find("UninstallProgram");
        const auto tool = times.find("EngineTool");
        if (program == times.end() || tool == times.end()) {
            return;
        }
        const double ratio = program->second / tool->second;
        std::printf(
            "\n%d files of %zu bytes and %d registry values; fastest of five runs\n"
            "the program's threaded run with its progress window %.1f ms, vantrel-engine "
            "with the channel %.1f ms: ratio %.2f (goal: 1.2 or less)\ngoal %s\n",
            bench::kFiles, bench::kFileSize, bench::kValues, program->second, tool->second, ratio,
            ratio <= 1.2 ? "met" : "MISSED");
    });
    // Deletes the application, which waits for a run's worker and closes its channel.
    wxEntryCleanup();
    return status;
}
