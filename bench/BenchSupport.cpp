/*
 * Creates a throwaway machine folder, runs benchmarks in it and turns their results into an exit
 * code. TemporaryMachine makes the folder the process's machine folder and deletes it at the end.
 * FastestOfFive adds a "min" aggregate, which FigureReporter later picks out by that name for the
 * summary that RunAndSummarize calls. RunProgram and RestartWithDisplay start other programs, the
 * first as a child, the second in place of this process.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/Machine.h"

extern char** environ;

namespace bench {

TemporaryMachine::TemporaryMachine(const char* program) {
    std::string pattern = "/tmp/" + std::string(program) + ".XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so from here on pattern holds the real folder path.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror((std::string(program) + ": mkdtemp").c_str());
        return;
    }
    if (!platform::Machine::UseFolder(pattern)) {
        std::fprintf(stderr, "%s: could not create the machine folder %s\n", program,
                     pattern.c_str());
        std::error_code ignored;
        // root_ is still empty here, so the destructor would leave this folder behind.
        std::filesystem::remove_all(pattern, ignored);
        return;
    }
    root_ = pattern;
}

TemporaryMachine::~TemporaryMachine() {
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

bool Initialize(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    // The library takes the options it knows out of argv and lowers argc; anything left after the
    // program name is unknown.
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}

benchmark::internal::Benchmark* FastestOfFive(benchmark::internal::Benchmark* registered) {
    return registered->Repetitions(5)
        ->ComputeStatistics("min",
                            [](const std::vector<double>& times) {
                                return *std::min_element(times.begin(), times.end());
                            })
        ->DisplayAggregatesOnly(true);
}

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        failed_ = failed_ || run.error_occurred;
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
            // function_name leaves out suffixes such as "/iterations:1", so summaries can look up
            // the plain registered name.
            fastest_[run.run_name.function_name] = run.GetAdjustedRealTime();
        } else if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
            // Aggregates carry counters too; taking them from iteration runs alone keeps one value
            // a repetition.
            for (const auto& [name, counter] : run.counters) {
                counters_[name].push_back(counter.value);
            }
        }
    }
}

int RunAndSummarize(FigureReporter& reporter, const std::function<void()>& summary) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary();
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}

bool RunProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Death by a signal counts as failure, as does any exit code but 0.
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool RestartWithDisplay(char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') {
        return true;
    }
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(VANTREL_GUI_LAUNCHER));
    for (char** argument = argv; *argument != nullptr; ++argument) {
        arguments.push_back(*argument);
    }
    arguments.push_back(nullptr);
    // execv returns only on failure. On success no destructor runs, so call this before making a
    // TemporaryMachine.
    execv(VANTREL_GUI_LAUNCHER, arguments.data());
    std::perror("cannot start " VANTREL_GUI_LAUNCHER);
    return false;
}

}  // namespace bench
