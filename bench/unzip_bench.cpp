// unzip_bench: extracting a zip archive of about 100 MB with the unzip action, against minizip's
// own extraction used plainly (unzOpen, each entry read in 16 KB chunks and written with fwrite).
//
// The archive is generated in a temporary machine folder: 100 deflated entries of 1 MiB in two
// folders, each nine tenths random bytes and one tenth text, so that it stays about 100 MB.
// Prints the figures of each benchmark, then a summary against the goal: the action at 0.8 times
// the plain extraction's speed or better, from the fastest of five runs.
#include <benchmark/benchmark.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "actions/UnzipAction.h"
#include "actions/testsupport/ZipTestSupport.h"
#include "platform/Machine.h"

namespace {

// Also the weight BM_Action expects of the action and a factor in both byte counts, so changing it
// here keeps them in step.
constexpr int kEntries = 100;
constexpr size_t kEntrySize = 1 << 20;
// A path of the machine, not of the host: standard library and minizip calls need it mapped
// through platform::HostPath, while the action is given it as it stands.
constexpr char kArchive[] = "C:\\bench\\big.zip";

bool BuildArchive() {
    // The fixed seed makes the entries' content the same in every run, so that figures from
    // different runs compare.
    std::mt19937_64 random(42);
    std::vector<ziptest::ZipEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        ziptest::ZipEntry entry;
        entry.name = (i % 2 == 0 ? "docs/" : "bin/") + std::to_string(i) + ".dat";
        entry.content.resize(kEntrySize);
        // 1048576 / 10 * 9 in whole numbers is 943713. The loop writes 8 bytes at a time, the last
        // block at 943704, so byte 943712 keeps the zero that resize gave it and the text starts
        // at 943713.
        const size_t randomPart = kEntrySize / 10 * 9;
        for (size_t at = 0; at + 8 <= randomPart; at += 8) {
            const uint64_t value = random();
            std::memcpy(&entry.content[at], &value, 8);
        }
        for (size_t at = randomPart; at < kEntrySize; ++at) {
            // The literal has 20 characters before its terminator, so the remainder repeats the
            // text without ever copying the null.
            entry.content[at] = "printer driver text "[at % 20];
        }
        entries.push_back(std::move(entry));
    }
    std::filesystem::create_directories(platform::HostPath("C:\\bench"));
    return ziptest::WriteZip(platform::HostPath(kArchive), entries);
}

// minizip's extraction used plainly, into a host folder.
bool PlainExtract(const std::string& archive, const std::string& folder) {
    unzFile zip = unzOpen64(archive.c_str());
    if (zip == nullptr) {
        return false;
    }
    std::vector<char> buffer(16384);
    bool ok = true;
    // The step sits in the loop header, so the continue below still moves on to the next entry.
    // The end of the list is a code other than UNZ_OK and ends the loop.
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        char name[260];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        const std::filesystem::path target = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(target.parent_path());
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            ok = false;
            continue;
        }
        std::FILE* out = std::fopen(target.c_str(), "wb");
        int read = 0;
        // A positive result is a byte count, 0 the end of the entry and a negative value an error.
        // A 1 MiB entry takes 64 full chunks, then a read that returns 0.
        while (out != nullptr && (read = unzReadCurrentFile(zip, buffer.data(), 16384)) > 0) {
            std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out);
        }
        // When the file did not open, no read took place and read is still 0, so out needs its own
        // test.
        if (out == nullptr || read < 0) {
            ok = false;
        }
        if (out != nullptr) {
            std::fclose(out);
        }
        // minizip reports a CRC mismatch only here, once the entry has been read to its end, so
        // this catches damaged data that every read accepted.
        if (unzCloseCurrentFile(zip) != UNZ_OK) {
            ok = false;
        }
    }
    unzClose(zip);
    return ok;
}

void BM_Plain(benchmark::State& state) {
    const std::string archive = platform::HostPath(kArchive);
    const std::string folder = platform::HostPath("C:\\plain");
    for (auto _ : state) {
        if (!PlainExtract(archive, folder)) {
            state.SkipWithError("the plain extraction failed");
        }
    }
    // Counts extracted bytes, not archive bytes: 104857600 for each iteration. The cast comes
    // first so that the whole product is worked out in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

void BM_Action(benchmark::State& state) {
    std::vector<CStdStr> fields = {"EXTRACT", kArchive, "C:\\action\\"};
    // Made once outside the timed loop, so the figures cover Perform alone and not the constructor
    // or GetWeight.
    UnzipAction action(fields);
    if (action.GetWeight() != kEntries) {
        // An error set before the loop makes it run zero iterations, so Perform is not timed on an
        // archive that was not listed in full.
        state.SkipWithError("the archive did not list");
    }
    for (auto _ : state) {
        if (!action.Perform()) {
            state.SkipWithError("the action failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    // Has to exist before BuildArchive maps its first path, and stays in scope until the
    // benchmarks and the summary are done.
    const bench::TemporaryMachine machine("unzip_bench");
    if (!machine.Ok()) {
        return 1;
    }
    if (!BuildArchive()) {
        std::fprintf(stderr, "unzip_bench: could not write the archive\n");
        return 1;
    }
    const double archiveMb =
        static_cast<double>(std::filesystem::file_size(platform::HostPath(kArchive))) / 1e6;
    for (auto* registered : {
             // The summary looks the times up by these exact names, so a renamed benchmark must be
             // renamed there too.
             benchmark::RegisterBenchmark("minizip plain extraction", BM_Plain),
             benchmark::RegisterBenchmark("UnzipAction EXTRACT", BM_Action),
         }) {
        bench::FastestOfFive(registered->Unit(benchmark::kMillisecond)->UseRealTime());
    }
    bench::FigureReporter reporter;
    return bench::RunAndSummarize(reporter, [&] {
        const auto& times = reporter.FastestTimes();
        const auto plain = times.find("minizip plain extraction");
        const auto action = times.find("UnzipAction EXTRACT");
        // Without both times there is no ratio to form, so the summary is left out.
        if (plain == times.end() || action == times.end()) {
            return;
        }
        // Times, not speeds, hence plain over action: 400 ms against 500 ms gives 0.80 and meets
        // the goal. The test uses the unrounded ratio, so 0.796 prints as 0.80 and is still marked
        // MISSED.
        const double ratio = plain->second / action->second;
        std::printf("\narchive %.1f MB, %d entries of 1 MiB\n", archiveMb, kEntries);
        std::printf(
            "plain %.1f ms, action %.1f ms: the action runs at %.2f times the plain "
            "speed (goal: 0.8 or better)%s\n",
            plain->second, action->second, ratio, ratio >= 0.8 ? "" : "  MISSED");
    });
}
