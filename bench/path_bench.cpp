// path_bench: finding a file by a name whose case differs from the name on disk, in a folder of
// 10,000 files, against finding it by its exact name.
//
// A temporary machine folder gets C:\Bench\Many with 10,000 files and the folder Nested, which
// holds 10,000 files as well. Each lookup is measured through HostPath (the path string only) and
// GetFileAttributes (path and attributes):
//   exact      C:\Bench\Many\File05000.dat         the host's own lookup finds it at once
//   last name  C:\Bench\Many\FILE05000.DAT         the last name through the folder's name map
//   two levels C:\Bench\Many\NESTED\FILE05000.DAT  two names through two folders' name maps
// and, for the wrong case, once more with the name cache emptied before each lookup: the cost
// of the first lookup in a folder after it changed (the folder is read again).
//
// Prints the figures of each benchmark, then the ratio of each wrong-case lookup to the exact one
// (goal: 5 or less), from the fastest of five runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"
#include "platform/NameCache.h"

namespace {

constexpr int kFiles = 10000;

struct Lookup {
    const char* label;  // the benchmark's name, and the key of the summary
    const char* path;
    const char* exactPath;  // the same file with the case on disk
};

const Lookup kLookups[] = {
    {"exact", "C:\\Bench\\Many\\File05000.dat", "C:\\Bench\\Many\\File05000.dat"},
    {"wrong case, last name", "C:\\Bench\\Many\\FILE05000.DAT", "C:\\Bench\\Many\\File05000.dat"},
    {"exact, two levels", "C:\\Bench\\Many\\Nested\\File05000.dat",
     "C:\\Bench\\Many\\Nested\\File05000.dat"},
    {"wrong case, two levels", "C:\\Bench\\Many\\NESTED\\FILE05000.DAT",
     "C:\\Bench\\Many\\Nested\\File05000.dat"},
};

bool MakeFiles(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    char name[32];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(name, sizeof name, "/File%05d.dat", i);
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
    }
    return true;
}

void BM_HostPath(benchmark::State& state, const Lookup* lookup) {
    const std::string expected = platform::HostPath(lookup->exactPath);
    for (auto _ : state) {
        std::string host = platform::HostPath(lookup->path);
        if (host != expected) {
            state.SkipWithError("HostPath did not find the file");
            break;
        }
        benchmark::DoNotOptimize(host);
    }
}

void BM_GetFileAttributes(benchmark::State& state, const Lookup* lookup) {
    for (auto _ : state) {
        const uint32_t attributes = platform::GetFileAttributes(lookup->path);
        if (attributes == platform::kInvalidFileAttributes ||
            (attributes & platform::kFileAttributeDirectory) != 0) {
            state.SkipWithError("GetFileAttributes did not find the file");
            break;
        }
    }
}

// The lookup as the first one after the folders changed: the name cache starts empty.
void BM_GetFileAttributesCold(benchmark::State& state, const Lookup* lookup) {
    for (auto _ : state) {
        state.PauseTiming();
        platform::NameCache::Instance().Clear();
        state.ResumeTiming();
        const uint32_t attributes = platform::GetFileAttributes(lookup->path);
        if (attributes == platform::kInvalidFileAttributes) {
            state.SkipWithError("GetFileAttributes did not find the file");
            break;
        }
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    // Prints each wrong-case lookup against the exact one, and whether the goal is met.
    void PrintSummary() const {
        const std::map<std::string, double>& times = FastestTimes();
        std::printf("\nfolders of %d files; fastest of five runs, nanoseconds per lookup\n",
                    kFiles);
        bool met = true;
        for (const char* function : {"HostPath", "GetFileAttributes"}) {
            for (const auto& [wrong, exact] :
                 {std::pair{"wrong case, last name", "exact"},
                  std::pair{"wrong case, two levels", "exact, two levels"}}) {
                const auto w = times.find(std::string(function) + "/" + wrong);
                const auto e = times.find(std::string(function) + "/" + exact);
                if (w == times.end() || e == times.end()) {
                    continue;
                }
                const double ratio = w->second / e->second;
                met = met && ratio <= 5.0;
                std::printf("%-18s %-23s %8.0f ns, exact %8.0f ns: ratio %.2f (goal: 5 or less)\n",
                            function, wrong, w->second, e->second, ratio);
            }
        }
        for (const auto& [name, time] : times) {
            if (name.find("(cache emptied)") != std::string::npos) {
                std::printf("%s: %.0f ns\n", name.c_str(), time);
            }
        }
        std::printf("goal %s\n", met ? "met" : "MISSED");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("path_bench");
    if (!machine.Ok()) {
        return 1;
    }
    const std::string many = platform::HostPath("C:\\Bench\\Many");
    if (!MakeFiles(many) || !MakeFiles(many + "/Nested")) {
        std::perror("path_bench: creating the files");
        return 1;
    }
    // A folder read within 0.1 s of its last change is checked again on each hit (NameCache.h);
    // the figures are for a folder that has settled, as an installed system's folders have.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<benchmark::internal::Benchmark*> registered;
    for (const Lookup& lookup : kLookups) {
        registered.push_back(benchmark::RegisterBenchmark(
            ("HostPath/" + std::string(lookup.label)).c_str(), BM_HostPath, &lookup));
    }
    for (const Lookup& lookup : kLookups) {
        registered.push_back(
            benchmark::RegisterBenchmark(("GetFileAttributes/" + std::string(lookup.label)).c_str(),
                                         BM_GetFileAttributes, &lookup));
    }
    for (const Lookup& lookup : kLookups) {
        if (std::string(lookup.path) != lookup.exactPath) {
            registered.push_back(benchmark::RegisterBenchmark(
                ("GetFileAttributes/" + std::string(lookup.label) + " (cache emptied)").c_str(),
                BM_GetFileAttributesCold, &lookup));
        }
    }
    for (auto* benchmark : registered) {
        bench::FastestOfFive(benchmark->UseRealTime()->MinTime(0.2));
    }

    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
