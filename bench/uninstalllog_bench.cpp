// uninstalllog_bench: loading, saving and reference counts of a large uninstall log.
//
// The log is built through the UninstallLog API in a temporary machine folder and saved as
// VntFiles.ulf: two products, each with 10 groups of 45 components under the root, and 100
// components at the root that both products share: 1,000 components of 100 items each
// (100,000 items: files, folders, registry values and keys, shortcuts), plus their special
// values. Prints the figures of each benchmark, then a summary against the goals (load and save
// 0.5 s or less each, GetItemRefCount of one item 1 ms or less), each from the fastest of five
// runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/CStdStr.h"
#include "platform/Machine.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr int kGroups = 10;
constexpr int kComponentsPerGroup = 45;
constexpr int kSharedComponents = 100;
constexpr int kItemsPerComponent = 100;
const char* const kInstallers[] = {"ProdA", "ProdB"};

// Logs the items of one component: mostly files, some folders, registry entries and shortcuts.
void LogItems(UninstallLog& log, const std::string& component, int* components, int* items) {
    const std::string folder = "C:\\Program Files\\Vantrel\\" + component;
    for (int i = 0; i < kItemsPerComponent; ++i) {
        const std::string n = std::to_string(i);
        if (i < 70) {
            log.AddItem(kItemFile, component, folder + "\\file" + n + ".dll");
        } else if (i < 75) {
            log.AddItem(kItemDirectory, component, folder + "\\sub" + n);
        } else if (i < 90) {
            log.AddItem(kItemRegValue, component,
                        "HKLM,Software\\Vantrel\\" + component + ",V" + n);
        } else if (i < 95) {
            log.AddItem(kItemRegKey, component, "HKLM,Software\\Vantrel\\" + component + "\\K" + n);
        } else {
            log.AddItem(kItemShortcut, component,
                        "C:\\Start Menu\\Vantrel\\" + component + n + ".lnk");
        }
        ++*items;
    }
    log.SetSpecialValue(component, "BaseDir", folder);
    log.SetSpecialValue(component, "Version", "10.6.0");
    ++*components;
}

bool BuildLog(int* components, int* items) {
    UninstallLog log(UninstallLog::kModeNoRead);
    for (const char* installer : kInstallers) {
        log.SetInstaller(installer);
        for (int g = 0; g < kGroups; ++g) {
            const std::string group = "Group" + std::to_string(g);
            log.AddComponent(group, "Install", false);
            LogItems(log, group, components, items);
            for (int c = 0; c < kComponentsPerGroup - 1; ++c) {
                const std::string component = group + "Part" + std::to_string(c);
                log.AddComponent(component, group, false);
                LogItems(log, component, components, items);
            }
        }
        for (int s = 0; s < kSharedComponents / 2; ++s) {
            const std::string component = "Shared" + std::to_string(s);
            log.AddComponent(component, "Install", true);
            if (installer == kInstallers[0]) {
                LogItems(log, component, components, items);
            }
        }
    }
    log.SetInstaller(kInstallers[0]);
    for (int s = kSharedComponents / 2; s < kSharedComponents; ++s) {
        const std::string component = "Shared" + std::to_string(s);
        log.AddComponent(component, "Install", true);
        LogItems(log, component, components, items);
        log.AddToSpecialList(component, "InstalledBy", kInstallers[1]);
    }
    return log.Save();
}

UninstallLog* LoadedLog() {
    static UninstallLog* log = [] {
        auto* loaded = new UninstallLog(UninstallLog::kModeNoRead);
        loaded->SetInstaller(kInstallers[0]);
        loaded->Load(false, false);
        return loaded;
    }();
    return log;
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        auto log = std::make_unique<UninstallLog>(UninstallLog::kModeNoRead);
        log->SetInstaller(kInstallers[0]);
        if (!log->Load(true, false) || !log->HasComponents()) {
            state.SkipWithError("the log did not load");
        }
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State& state) {
    UninstallLog* log = LoadedLog();
    for (auto _ : state) {
        if (!log->Save()) {
            state.SkipWithError("the log did not save");
        }
    }
}

// The count of one item: held by the last component of both products' trees, by a shared
// component of both, and by no component at all.
void BM_RefCount(benchmark::State& state, const char* item, int expected) {
    UninstallLog* log = LoadedLog();
    for (auto _ : state) {
        const int count = log->GetItemRefCount(kItemFile, item);
        if (count != expected) {
            state.SkipWithError("unexpected count");
        }
        benchmark::DoNotOptimize(count);
    }
}

// The first count after a load, which indexes the whole log.
void BM_FirstRefCount(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto log = std::make_unique<UninstallLog>(UninstallLog::kModeNoRead);
        log->SetInstaller(kInstallers[0]);
        log->Load(false, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            log->GetItemRefCount(kItemFile, "C:\\Program Files\\Vantrel\\Group0\\file0.dll"));
        state.PauseTiming();
        log.reset();
        state.ResumeTiming();
    }
}

// The removal of a component's files: each file leaves the component, then its count decides.
void BM_RemoveAndCount(benchmark::State& state) {
    UninstallLog* log = LoadedLog();
    const std::string folder = "C:\\Program Files\\Vantrel\\Group5Part7\\file";
    int i = 0;
    for (auto _ : state) {
        const CStdStr item = folder + std::to_string(i) + ".dll";
        log->RemoveItem(kItemFile, "Group5Part7", item);
        if (log->GetItemRefCount(kItemFile, item) != 1) {  // ProdB's Group5Part7 still has it
            state.SkipWithError("unexpected count");
        }
        state.PauseTiming();
        log->AddItem(kItemFile, "Group5Part7", item);
        i = (i + 1) % 70;
        state.ResumeTiming();
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary(int components, int items) const {
        const std::map<std::string, double>& times = FastestTimes();
        std::printf("\nlog: %d components, %d items, %.1f MB\n", components, items,
                    static_cast<double>(bytes_) / 1e6);
        const auto print = [&](const char* name, double goal) {
            const auto it = times.find(name);
            if (it != times.end()) {
                std::printf("%-32s %9.3f ms  (goal: %g ms or less)%s\n", name, it->second, goal,
                            it->second <= goal ? "" : "  MISSED");
            }
        };
        print("UninstallLog::Load", 500);
        print("UninstallLog::Save", 500);
        print("GetItemRefCount deep item", 1);
        print("GetItemRefCount shared item", 1);
        print("GetItemRefCount unlogged item", 1);
        const auto first = times.find("GetItemRefCount first after load");
        const auto pair = times.find("RemoveItem + GetItemRefCount");
        if (first != times.end() && pair != times.end()) {
            std::printf(
                "first count after a load (indexes the log): %.1f ms; RemoveItem + count: "
                "%.3f ms\n",
                first->second, pair->second);
        }
    }

    void SetBytes(uintmax_t bytes) { bytes_ = bytes; }

  private:
    uintmax_t bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("uninstalllog_bench");
    if (!machine.Ok()) {
        return 1;
    }
    int components = 0;
    int items = 0;
    if (!BuildLog(&components, &items)) {
        std::fprintf(stderr, "uninstalllog_bench: could not write the log\n");
        return 1;
    }

    static const std::string kDeep = "C:\\Program Files\\Vantrel\\Group9Part43\\file69.dll";
    static const std::string kShared = "C:\\Program Files\\Vantrel\\Shared99\\file0.dll";
    for (auto* registered : {
             benchmark::RegisterBenchmark("UninstallLog::Load", BM_Load),
             benchmark::RegisterBenchmark("UninstallLog::Save", BM_Save),
             benchmark::RegisterBenchmark("GetItemRefCount deep item", BM_RefCount, kDeep.c_str(),
                                          2),
             benchmark::RegisterBenchmark("GetItemRefCount shared item", BM_RefCount,
                                          kShared.c_str(), 2),
             benchmark::RegisterBenchmark("GetItemRefCount unlogged item", BM_RefCount,
                                          "C:\\Windows\\none.dll", 0),
             benchmark::RegisterBenchmark("GetItemRefCount first after load", BM_FirstRefCount),
             benchmark::RegisterBenchmark("RemoveItem + GetItemRefCount", BM_RemoveAndCount),
         }) {
        bench::FastestOfFive(registered->Unit(benchmark::kMillisecond)->UseRealTime());
    }

    SummaryReporter reporter;
    reporter.SetBytes(
        std::filesystem::file_size(platform::HostPath(UninstallLog::GetLogPath().GetFullPath())));
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(components, items); });
}
