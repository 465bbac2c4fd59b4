// install_bench: a whole install and a whole uninstall of a generated package through
// libEngine.so's DoInstallA and DoUninstallA, each beside its anchor: the host's own tool for the
// same files and the same registry changes through Registry.
//
// A temporary machine folder gets the package C:\Pkg of EnginePackage.h: 2,000 files of 4 KB, the
// script install.isf and the component Bench that copies them and writes 1,000 registry values.
// Each run:
//   DoInstallA   the library (loaded with dlopen, as a front end loads it, with VANTREL_MACHINE
//                naming the machine folder; VANTREL_ENGINE_LIBRARY may name another build of the
//                library) installs the script: the engine's start, the file
//                copies with their version tests, the registry values, the uninstall-log records
//                and its saving, the install-state values; checked afterwards: every file and
//                value is there. DoUninstallA of the same script then removes it all (not timed).
//   InstallBaseline
//                "cp -r" of C:\Pkg\payload into a new folder of the machine's drive C:, then the
//                same 1,000 values written with one Registry object into a new key
//                (HKLM\SOFTWARE\Vantrel Bench\Copy). The folder and the key are removed before
//                the next run (not timed).
//   DoUninstallA the same install (not timed), then DoUninstallA of the same script (timed): the
//                uninstall log's look-ups and removals, the file deletes, the registry value
//                removals and the log's saving; checked afterwards: the install folder is gone.
//   UninstallBaseline
//                InstallBaseline's copy and values (not timed), then "rm -r" of the copied folder
//                and the 1,000 values deleted with one Registry object; the emptied key is
//                removed before the next run (not timed).
// The runs of the four benchmarks are interleaved in a random order. Prints the figures, then
// DoInstallA's time against its baseline's (goal: 1.2 or less) and DoUninstallA's against its
// own (goal: 1.5 or less).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "EnginePackage.h"
#include "core/CStdStr.h"
#include "core/Registry.h"
#include "core/RegistryValue.h"
#include "platform/Machine.h"

namespace {

using bench::HoldsThePayload;
using bench::HoldsTheValues;
using bench::kFiles;
using bench::kFileSize;
using bench::kInstallDir;
using bench::kInstallKey;
using bench::kPayload;
using bench::kScript;
using bench::kValues;
using bench::kWorkingDir;
using bench::ValueName;
using bench::ValueText;

constexpr char kRunLog[] = "C:\\Pkg\\run.log";
constexpr char kCopyDir[] = "C:\\Program Files\\Copy Bench";
constexpr char kCopyKey[] = "SOFTWARE\\Vantrel Bench\\Copy";

// The library's exports that the benchmark calls.
struct Library {
    void* handle = nullptr;
    void (*setWorkingDirA)(const char*) = nullptr;
    bool (*doInstallA)(const char*, const char*, const char*) = nullptr;
    bool (*doUninstallA)(const char*, const char*, const char*) = nullptr;
};

bool Load(const std::string& path, Library* library) {
    library->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) {
        std::fprintf(stderr, "install_bench: cannot load %s: %s\n", path.c_str(), dlerror());
        return false;
    }
    library->setWorkingDirA =
        reinterpret_cast<void (*)(const char*)>(dlsym(library->handle, "SetWorkingDirA"));
    library->doInstallA = reinterpret_cast<bool (*)(const char*, const char*, const char*)>(
        dlsym(library->handle, "DoInstallA"));
    library->doUninstallA = reinterpret_cast<bool (*)(const char*, const char*, const char*)>(
        dlsym(library->handle, "DoUninstallA"));
    if (library->setWorkingDirA == nullptr || library->doInstallA == nullptr ||
        library->doUninstallA == nullptr) {
        std::fprintf(stderr, "install_bench: %s lacks an export\n", path.c_str());
        return false;
    }
    return true;
}

// "cp -r" of the payload into kCopyDir.
bool CopyPayload() {
    return bench::RunProgram(
        {"cp", "-r", platform::HostPath(kPayload), platform::HostPath(kCopyDir)});
}

// The 1,000 values written into kCopyKey with one Registry object.
bool WriteValues() {
    Registry registry;
    bool written = registry.CreateKey("HKLM", kCopyKey, true);
    for (int i = 0; i < kValues && written; ++i) {
        RegistryValue value;
        value.type = RegistryValue::kString;
        value.text = ValueText(i);
        written = registry.WriteValue("HKLM", kCopyKey, ValueName(i), value);
    }
    return written;
}

// Removes kCopyDir and kCopyKey, whatever is left of them.
void RemoveCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(platform::HostPath(kCopyDir), ignored);
    Registry().DeleteKey("HKLM", kCopyKey);
}

void BM_DoInstallA(benchmark::State& state, const Library* library) {
    for (auto _ : state) {
        if (!library->doInstallA(kScript, "", kRunLog)) {
            state.SkipWithError("DoInstallA failed");
            break;
        }
        state.PauseTiming();
        const bool complete = HoldsThePayload(kInstallDir) && HoldsTheValues(kInstallKey);
        const bool removed = library->doUninstallA(kScript, "", kRunLog) &&
                             !std::filesystem::exists(platform::HostPath(kInstallDir));
        state.ResumeTiming();
        if (!complete || !removed) {
            state.SkipWithError(!complete ? "the install left out files or values"
                                          : "DoUninstallA did not remove the install");
            break;
        }
    }
}

void BM_DoUninstallA(benchmark::State& state, const Library* library) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool installed = library->doInstallA(kScript, "", kRunLog);
        state.ResumeTiming();
        if (!installed) {
            state.SkipWithError("DoInstallA failed");
            break;
        }
        const bool uninstalled = library->doUninstallA(kScript, "", kRunLog);
        state.PauseTiming();
        const bool removed = !std::filesystem::exists(platform::HostPath(kInstallDir));
        state.ResumeTiming();
        if (!uninstalled || !removed) {
            state.SkipWithError("DoUninstallA did not remove the install");
            break;
        }
    }
}

void BM_InstallBaseline(benchmark::State& state) {
    for (auto _ : state) {
        if (!CopyPayload()) {
            state.SkipWithError("cp -r failed");
            break;
        }
        const bool written = WriteValues();
        state.PauseTiming();
        const bool complete = written && HoldsThePayload(kCopyDir) && HoldsTheValues(kCopyKey);
        RemoveCopy();
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the copy or the registry writes are incomplete");
            break;
        }
    }
}

void BM_UninstallBaseline(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bool made = CopyPayload() && WriteValues();
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the copy or the registry writes failed");
            break;
        }
        bool removed = bench::RunProgram({"rm", "-r", platform::HostPath(kCopyDir)});
        Registry registry;
        for (int i = 0; i < kValues && removed; ++i) {
            removed = registry.DeleteValue("HKLM", kCopyKey, ValueName(i));
        }
        state.PauseTiming();
        const bool gone = removed && !std::filesystem::exists(platform::HostPath(kCopyDir));
        RemoveCopy();
        state.ResumeTiming();
        if (!gone) {
            state.SkipWithError("rm -r or the registry deletes failed");
            break;
        }
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary() const {
        std::printf("\n%d files of %zu bytes and %d registry values; fastest of five runs\n",
                    kFiles, kFileSize, kValues);
        const bool install =
            PrintPair("DoInstallA", "InstallBaseline", "cp -r and Registry writes", 1.2);
        const bool uninstall =
            PrintPair("DoUninstallA", "UninstallBaseline", "rm -r and Registry deletes", 1.5);
        std::printf("goal %s\n", install && uninstall ? "met" : "MISSED");
    }

  private:
    // Prints one benchmark's time against its baseline's; true when the ratio meets the goal.
    bool PrintPair(const char* name, const char* baselineName, const char* baselineText,
                   double goal) const {
        // Times in milliseconds, the benchmarks' unit.
        const std::map<std::string, double>& times = FastestTimes();
        const auto measured = times.find(name);
        const auto baseline = times.find(baselineName);
        if (measured == times.end() || baseline == times.end()) {
            return false;
        }
        const double ratio = measured->second / baseline->second;
        std::printf("%s %.1f ms, %s %.1f ms: ratio %.2f (goal: %.1f or less)\n", name,
                    measured->second, baselineText, baseline->second, ratio, goal);
        return ratio <= goal;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The benchmarks' runs are interleaved, so that a load on the machine falls on all
    // alike (a later option on the command line may turn this off).
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("install_bench");
    if (!machine.Ok() || ::setenv("VANTREL_MACHINE", machine.Root().c_str(), 1) != 0) {
        return 1;
    }
    if (!bench::MakePackage()) {
        std::perror("install_bench: creating the package");
        return 1;
    }
    // The library of the build, or the one named by VANTREL_ENGINE_LIBRARY.
    const char* path = std::getenv("VANTREL_ENGINE_LIBRARY");
    Library library;
    if (!Load(path != nullptr && *path ? path : VANTREL_ENGINE_LIBRARY, &library)) {
        return 1;
    }
    library.setWorkingDirA(kWorkingDir);

    for (auto* registered :
         {benchmark::RegisterBenchmark("DoInstallA", BM_DoInstallA, &library),
          benchmark::RegisterBenchmark("InstallBaseline", BM_InstallBaseline),
          benchmark::RegisterBenchmark("DoUninstallA", BM_DoUninstallA, &library),
          benchmark::RegisterBenchmark("UninstallBaseline", BM_UninstallBaseline)}) {
        bench::FastestOfFive(
            registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime());
    }
    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
