// fileaction_bench: the file action copying a package folder of small files into one new folder,
// beside a plain host copy of the same files.
//
// A temporary machine folder gets C:\Pkg\Files2000 and C:\Pkg\Files20000, with 2,000 and 20,000
// files of 4 KB. Each run copies one of them into a folder that does not exist yet:
//   FileAction/<n>   the line "File=COPY, C:\Pkg\Files<n>\*, C:\Dest\" performed (the folder is
//                    made, each file copied with the layer's case-insensitive lookups, version
//                    test and uninstall-log record)
//   HostCopy/<n>     std::filesystem::copy_file of the same files into a new host folder
// Before each run the destination is removed and the uninstall log emptied (not timed).
//
// Prints the figures, the name-cache folder reads per file-action run (the destination folder
// must not be read again for every new file), then the file action's time against the host copy
// (goal: 3 or less) and its time per file at both sizes (linear: about the same per file).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "actions/FileAction.h"
#include "platform/Machine.h"
#include "platform/NameCache.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr int kSizes[] = {2000, 20000};
constexpr size_t kFileSize = 4096;

std::string PackageFolder(int files) {
    return "C:\\Pkg\\Files" + std::to_string(files);
}

bool MakeFiles(const std::string& folder, int files) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string data(kFileSize, 'x');
    char name[32];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "/File%05d.dat", i);
        const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
            return false;
        }
        ::close(fd);
    }
    return true;
}

void RemoveDestination() {
    std::error_code ignored;
    std::filesystem::remove_all(platform::HostPath("C:\\Dest"), ignored);
    platform::NameCache::Instance().Clear();
}

void BM_FileAction(benchmark::State& state, int files) {
    double scans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDestination();
        UninstallLog::ResetForTests();
        std::vector<CStdStr> fields = {"COPY", PackageFolder(files) + "\\*", "C:\\Dest\\"};
        FileAction action(fields);
        const uint64_t before = platform::NameCache::Instance().ScanCount();
        state.ResumeTiming();
        if (!action.Perform() || action.GetWeight() != files) {
            state.SkipWithError("the file action failed");
            break;
        }
        state.PauseTiming();
        scans = static_cast<double>(platform::NameCache::Instance().ScanCount() - before);
        state.ResumeTiming();
    }
    state.counters["folder reads"] = scans;
}

void BM_HostCopy(benchmark::State& state, int files) {
    const std::string source = platform::HostPath(PackageFolder(files));
    const std::string target = platform::HostPath("C:\\") + "/HostDest";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove_all(target, ignored);
        state.ResumeTiming();
        std::filesystem::create_directory(target);
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            std::filesystem::copy_file(entry.path(), target / entry.path().filename());
        }
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary() const {
        // Times in milliseconds, the benchmarks' unit.
        const std::map<std::string, double>& times = FastestTimes();
        std::printf("\nfiles of %zu bytes into a new folder; fastest of five runs\n", kFileSize);
        bool met = true;
        for (const int files : kSizes) {
            const auto action = times.find("FileAction/" + std::to_string(files));
            const auto host = times.find("HostCopy/" + std::to_string(files));
            if (action == times.end() || host == times.end()) {
                continue;
            }
            const double ratio = action->second / host->second;
            met = met && ratio <= 3.0;
            std::printf(
                "%6d files: file action %8.1f ms (%5.1f us a file), host copy %8.1f ms: "
                "ratio %.2f (goal: 3 or less)\n",
                files, action->second, action->second * 1e3 / files, host->second, ratio);
        }
        const auto reads = Counters().find("folder reads");
        if (reads != Counters().end() && !reads->second.empty()) {
            std::printf("name-cache folder reads in a file-action run (at most): %.0f\n",
                        *std::max_element(reads->second.begin(), reads->second.end()));
        }
        std::printf("goal %s\n", met ? "met" : "MISSED");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("fileaction_bench");
    if (!machine.Ok()) {
        return 1;
    }
    for (const int files : kSizes) {
        if (!MakeFiles(platform::HostPath(PackageFolder(files)), files)) {
            std::perror("fileaction_bench: creating the files");
            return 1;
        }
    }
    for (const int files : kSizes) {
        const std::string count = std::to_string(files);
        for (auto* registered :
             {benchmark::RegisterBenchmark(("FileAction/" + count).c_str(), BM_FileAction, files),
              benchmark::RegisterBenchmark(("HostCopy/" + count).c_str(), BM_HostCopy, files)}) {
            bench::FastestOfFive(
                registered->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime());
        }
    }
    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
