// What the benchmark programs share: a temporary machine folder, the start and end of a program
// run, the "fastest of five runs" statistic, and a console reporter that keeps the figures for a
// program's own summary.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A machine folder of its own under /tmp (/tmp/<program>.XXXXXX), made the machine's folder for
// the process; removed with everything in it when the object ends. When it cannot be created the
// reason is printed and Ok() is false.
class TemporaryMachine {
  public:
    explicit TemporaryMachine(const char* program);
    ~TemporaryMachine();
    TemporaryMachine(const TemporaryMachine&) = delete;
    TemporaryMachine& operator=(const TemporaryMachine&) = delete;

    bool Ok() const { return !root_.empty(); }
    // The host path of the machine folder.
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

// Reads the benchmark library's options from the command line; false (after a message) when an
// option is unknown.
bool Initialize(int* argc, char** argv);

// Runs a benchmark five times and shows only the statistics, with the fastest run as "min": the
// run that a busy machine disturbs least.
benchmark::internal::Benchmark* FastestOfFive(benchmark::internal::Benchmark* registered);

// The console report; keeps whether a run failed, the fastest run of each benchmark (FastestOfFive)
// and the counters of each run without an error.
class FigureReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override;

    bool Failed() const { return failed_; }
    // The fastest run of each benchmark by its name, in the benchmark's unit.
    const std::map<std::string, double>& FastestTimes() const { return fastest_; }
    // Each counter's values, one a run, in the order of the runs.
    const std::map<std::string, std::vector<double>>& Counters() const { return counters_; }

  private:
    std::map<std::string, double> fastest_;
    std::map<std::string, std::vector<double>> counters_;
    bool failed_ = false;
};

// Runs the benchmarks registered into the reporter, then `summary`, and ends the library.
// Returns the program's exit code: 1 when a run failed, else 0.
int RunAndSummarize(FigureReporter& reporter, const std::function<void()>& summary);

// Runs the program (looked up in PATH when its name holds no slash) with its arguments, its
// standard output to /dev/null, and waits for its end; true when it exits with 0.
bool RunProgram(std::vector<std::string> arguments);

// For a program of windows: when the process has no display (DISPLAY unset or empty), starts the
// program again with the same arguments under scripts/run-gui-tests.sh, which gives it a desktop
// of its own, and returns false only when that cannot be done; true at once when there is a
// display.
bool RestartWithDisplay(char** argv);

}  // namespace bench
