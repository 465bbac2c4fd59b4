// registry_bench: writing 10,000 values through Registry into a registry of 50,000 keys, and
// reading them back in another process.
//
// A temporary machine folder's HKLM gets 50,000 keys (SOFTWARE\Vantrel Bench\GroupNNN\KeyNNNNN,
// 100 keys a group) before anything is timed. Each run then:
// - starts a reader: this program executed again (/proc/self/exe --reader <machine folder>), a
//   process of its own that loads the registry from the files as any other program would;
// - writes 10,000 REG_SZ values, one into every fifth key, with one Registry object; after
//   every 100th write the reader is asked, through a pipe, to read the value just written and
//   check its text (the value must be there once the write returned). Only the write calls are
//   timed for the write total; the checks are timed on their own (round trip);
// - lets the reader read all 10,000 values back (its registry is current up to the last check:
//   the reading without a first load);
// - starts a second, fresh reader that loads the registry and reads all 10,000 values (with the
//   first load).
// Goals: the 10,000 writes in 1 s or less; reading them back in 0.2 s or less.
//
// The first run creates the values; the later runs write them again with new texts. Prints the
// figures of each run, then a summary with the fastest, median and slowest run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/CStdStr.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "platform/Machine.h"

extern char** environ;

namespace {

constexpr int kKeys = 50000;
constexpr int kKeysPerGroup = 100;
constexpr int kValues = 10000;
constexpr int kCheckEvery = 100;
constexpr int kRuns = 5;
const char kBenchKey[] = "SOFTWARE\\Vantrel Bench";
// The reader's ends of the pipes.
constexpr int kReaderIn = 3;
constexpr int kReaderOut = 4;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds used so far by the process (or the calling thread): the figure that a busy machine
// disturbs less than the time on the clock.
double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

CStdStr KeyPath(int key) {
    CStdStr path;
    path.Format("%s\\Group%03d\\Key%05d", kBenchKey, key / kKeysPerGroup, key);
    return path;
}

CStdStr ValueKey(int value) {
    return KeyPath(value * (kKeys / kValues));
}

CStdStr ValueName(int value) {
    CStdStr name;
    name.Format("Value%05d", value);
    return name;
}

CStdStr ValueText(int run, int value) {
    CStdStr text;
    text.Format("run %d, value %05d of the registry benchmark", run, value);
    return text;
}

bool ReadsBack(Registry& registry, int run, int value) {
    RegistryValue read;
    return registry.ReadValue("HKLM", ValueKey(value), ValueName(value), read) &&
           read.type == RegistryValue::kString && read.text == ValueText(run, value);
}

// ---- The reader process ----

// Answers one command line per line on kReaderOut, with the seconds on the clock and of CPU:
//   load        -> "ok <seconds> <cpu>"  the first call, which loads the registry
//   check R I   -> "ok <seconds> <cpu>"  or "bad": value I holds the text of run R
//   all R       -> "ok <seconds> <cpu> <values that did not read back>"
//   quit        -> exits
int RunReader(const char* root) {
    platform::Machine::UseFolder(root);
    FILE* in = fdopen(kReaderIn, "r");
    FILE* out = fdopen(kReaderOut, "w");
    if (in == nullptr || out == nullptr) {
        return 1;
    }
    Registry registry;
    char line[128];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        int run = 0, value = 0;
        const Clock::time_point start = Clock::now();
        const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto elapsed = [&] { return SecondsSince(start); };
        const auto used = [&] { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu; };
        if (std::strncmp(line, "load", 4) == 0) {
            const bool ok = registry.KeyExists("HKLM", kBenchKey);
            std::fprintf(out, ok ? "ok %.9f %.9f\n" : "bad\n", elapsed(), used());
        } else if (std::sscanf(line, "check %d %d", &run, &value) == 2) {
            const bool ok = ReadsBack(registry, run, value);
            std::fprintf(out, ok ? "ok %.9f %.9f\n" : "bad\n", elapsed(), used());
        } else if (std::sscanf(line, "all %d", &run) == 1) {
            int missing = 0;
            for (int i = 0; i < kValues; ++i) {
                missing += !ReadsBack(registry, run, i);
            }
            std::fprintf(out, "ok %.9f %.9f %d\n", elapsed(), used(), missing);
        } else {
            break;
        }
        std::fflush(out);
    }
    return 0;
}

// A reader started as a process of its own, spoken to through two pipes.
class ReaderProcess {
  public:
    ~ReaderProcess() { Stop(); }

    bool Start(const char* root) {
        int commands[2], answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
            return false;
        }
        // Out of the way of the numbers the reader's ends are given.
        const int childIn = ::fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        const int childOut = ::fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        ::close(commands[0]);
        ::close(answers[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childIn, kReaderIn);
        posix_spawn_file_actions_adddup2(&actions, childOut, kReaderOut);
        char program[] = "registry_bench";
        char flag[] = "--reader";
        std::string folder(root);
        char* argv[] = {program, flag, folder.data(), nullptr};
        const int error = posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(childIn);
        ::close(childOut);
        toReader_ = commands[1];
        fromReader_ = fdopen(answers[0], "r");
        if (error != 0) {
            pid_ = -1;
            return false;
        }
        return fromReader_ != nullptr;
    }

    // Sends a command and returns the answer's line; empty when the reader does not answer.
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(toReader_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return std::string();
        }
        char answer[128];
        if (std::fgets(answer, sizeof answer, fromReader_) == nullptr) {
            return std::string();
        }
        return answer;
    }

    void Stop() {
        if (toReader_ >= 0) {
            ::close(toReader_);
            toReader_ = -1;
        }
        if (fromReader_ != nullptr) {
            std::fclose(fromReader_);
            fromReader_ = nullptr;
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int toReader_ = -1;
    FILE* fromReader_ = nullptr;
};

// An answer "ok <seconds> <cpu> [<missing>]"; seconds negative for any other answer.
struct Answer {
    double seconds = -1;
    double cpu = 0;
    int missing = 0;
};

Answer Parse(const std::string& answer, bool withMissing = false) {
    Answer parsed;
    double seconds = 0;
    const int fields =
        std::sscanf(answer.c_str(), "ok %lf %lf %d", &seconds, &parsed.cpu, &parsed.missing);
    if (fields >= (withMissing ? 3 : 2)) {
        parsed.seconds = seconds;
    }
    return parsed;
}

// ---- The writer ----

bool BuildKeys(Registry& registry) {
    for (int key = 0; key < kKeys; ++key) {
        if (!registry.CreateKey("HKLM", KeyPath(key), true)) {
            return false;
        }
    }
    RegistryValue count;
    count.type = RegistryValue::kDword;
    count.number = kKeys;
    return registry.WriteValue("HKLM", kBenchKey, "Keys", count);
}

double FileMegabytes(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) / 1e6 : 0.0;
}

struct Context {
    std::string root;
    int run = 0;
};

void BM_WriteAndReadBack(benchmark::State& state, Context* context) {
    for (auto _ : state) {
        const int run = context->run++;
        ReaderProcess running;
        if (!running.Start(context->root.c_str()) || Parse(running.Ask("load")).seconds < 0) {
            state.SkipWithError("the reader did not start");
            break;
        }

        Registry registry;
        double writeSeconds = 0;
        double writeCpu = 0;
        std::vector<double> checks;
        int notVisible = 0;
        bool failed = false;
        for (int i = 0; i < kValues && !failed; ++i) {
            RegistryValue value;
            value.type = RegistryValue::kString;
            value.text = ValueText(run, i);
            const Clock::time_point start = Clock::now();
            const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            failed = !registry.WriteValue("HKLM", ValueKey(i), ValueName(i), value);
            writeCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
            writeSeconds += SecondsSince(start);
            if (i % kCheckEvery == kCheckEvery - 1) {
                const Clock::time_point asked = Clock::now();
                const std::string answer =
                    running.Ask("check " + std::to_string(run) + " " + std::to_string(i));
                checks.push_back(SecondsSince(asked));
                notVisible += Parse(answer).seconds < 0;
            }
        }
        if (failed) {
            state.SkipWithError("Registry::WriteValue failed");
            break;
        }

        const Answer readRunning = Parse(running.Ask("all " + std::to_string(run)), true);
        running.Stop();

        ReaderProcess fresh;
        Answer load;
        Answer readFresh;
        if (fresh.Start(context->root.c_str())) {
            load = Parse(fresh.Ask("load"));
            readFresh = Parse(fresh.Ask("all " + std::to_string(run)), true);
        }
        fresh.Stop();
        if (readRunning.seconds < 0 || load.seconds < 0 || readFresh.seconds < 0) {
            state.SkipWithError("a reader did not answer");
            break;
        }
        if (notVisible != 0 || readRunning.missing != 0 || readFresh.missing != 0) {
            state.SkipWithError("a value written was not read back");
            break;
        }

        std::sort(checks.begin(), checks.end());
        state.SetIterationTime(writeSeconds);
        state.counters["write_s"] = writeSeconds;
        state.counters["write_cpu"] = writeCpu;
        state.counters["check_median_us"] = checks[checks.size() / 2] * 1e6;
        state.counters["check_max_us"] = checks.back() * 1e6;
        state.counters["read_s"] = readRunning.seconds;
        state.counters["read_cpu"] = readRunning.cpu;
        state.counters["load_s"] = load.seconds;
        state.counters["load_cpu"] = load.cpu;
        state.counters["load+read_s"] = load.seconds + readFresh.seconds;
        state.counters["load+read_cpu"] = load.cpu + readFresh.cpu;
        const std::filesystem::path folder = std::filesystem::path(context->root) / "registry";
        state.counters["reg_MB"] = FileMegabytes(folder / "HKLM.reg");
        state.counters["journal_MB"] = FileMegabytes(folder / "HKLM.journal");
    }
}

// The console report, then the fastest, median and slowest of each figure over the runs.
class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary() const {
        std::printf(
            "\n%d values written into a registry of %d keys; %d runs: fastest / median / "
            "slowest\n",
            kValues, kKeys, kRuns);
        const std::map<std::string, std::vector<double>>& figures = Counters();
        const struct {
            const char* counter;
            const char* label;
            double goal;
        } kLines[] = {
            {"write_s", "writes, seconds", 1.0},
            {"write_cpu", "  CPU seconds", 0},
            {"read_s", "read back, running reader, seconds", 0.2},
            {"read_cpu", "  CPU seconds", 0},
            {"load+read_s", "read back, fresh reader with its load, seconds", 0.2},
            {"load+read_cpu", "  CPU seconds", 0},
            {"load_s", "  of which the load, seconds", 0},
            {"load_cpu", "  of which the load, CPU seconds", 0},
            {"check_median_us", "check after a write (round trip), median us", 0},
            {"check_max_us", "check after a write (round trip), slowest us", 0},
        };
        for (const auto& line : kLines) {
            const auto found = figures.find(line.counter);
            if (found == figures.end()) {
                continue;
            }
            std::vector<double> values = found->second;
            std::sort(values.begin(), values.end());
            const double median = values[values.size() / 2];
            std::printf("%-48s %10.4f %10.4f %10.4f", line.label, values.front(), median,
                        values.back());
            if (line.goal > 0) {
                std::printf("   goal %.1f: %s", line.goal,
                            median <= line.goal ? "met (median)" : "MISSED (median)");
            }
            std::printf("\n");
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--reader") == 0) {
        return RunReader(argv[2]);
    }
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("registry_bench");
    if (!machine.Ok()) {
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::path(machine.Root()) / "registry";
    {
        const Clock::time_point start = Clock::now();
        Registry registry;
        if (!BuildKeys(registry)) {
            std::fprintf(stderr, "registry_bench: could not create the keys\n");
            return 1;
        }
        std::printf(
            "%d keys created in %.2f s (not part of the figures); HKLM.reg %.1f MB, "
            "HKLM.journal %.1f MB\n",
            kKeys, SecondsSince(start), FileMegabytes(folder / "HKLM.reg"),
            FileMegabytes(folder / "HKLM.journal"));
    }

    Context context{machine.Root()};
    benchmark::RegisterBenchmark("Registry: 10,000 writes, read back by another process",
                                 BM_WriteAndReadBack, &context)
        ->Iterations(1)
        ->Repetitions(kRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
