// component_bench: the start of an install run, reading a component file and making its
// component with the action objects of every line.
//
// A temporary machine folder gets C:\Pkg\Config\Bench.cif, shaped like the component file of
// install_bench: a main section, then an action section of one CREATEDIR line, 2,000
// "File,COPY,<source>,<target>" lines and 1,000 "RegistryEntry,ADD,HKLM,<key>,<name>,STR,<text>"
// lines (3,001 lines). Each run:
//   ReadCif        a new CifFile (value-only lines accepted) reads the file
//   MakeComponent  the same read, then CustomFactory::makeComponent of "Bench": the file's
//                  defines, the main section, the six action sections and one action per line;
//                  checked afterwards: the install set holds every line's action
// Prints the figures, then the time per action line of both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "actions/ActionSet.h"
#include "core/CStdStr.h"
#include "platform/Machine.h"
#include "printing/CustomFactory.h"
#include "printing/GenericComponent.h"
#include "script/CifFile.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kValues = 1000;
constexpr int kLines = 1 + kFiles + kValues;
constexpr char kCif[] = "C:\\Pkg\\Config\\Bench.cif";

bool WriteCif() {
    std::string cif = "[Bench]\r\nVersion=1.0.0\r\n\r\n[Bench_Actions]\r\n";
    cif += "File,CREATEDIR,C:\\Program Files\\Vantrel Bench\\\r\n";
    char line[256];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(line, sizeof line,
                      "File,COPY,C:\\Pkg\\payload\\File%04d.dat,C:\\Program Files\\Vantrel "
                      "Bench\\File%04d.dat\r\n",
                      i, i);
        cif += line;
    }
    for (int i = 0; i < kValues; ++i) {
        std::snprintf(line, sizeof line,
                      "RegistryEntry,ADD,HKLM,SOFTWARE\\Vantrel Bench\\Install,Value%04d,STR,"
                      "value %04d of the install benchmark\r\n",
                      i, i);
        cif += line;
    }
    const std::filesystem::path path = platform::HostPath(kCif);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << cif;
    return !error && out.good();
}

void BM_ReadCif(benchmark::State& state) {
    for (auto _ : state) {
        CifFile cif(true);
        if (!cif.Read(kCif) || cif.GetSection("Bench_Actions") == nullptr) {
            state.SkipWithError("the component file was not read");
            break;
        }
    }
}

void BM_MakeComponent(benchmark::State& state) {
    for (auto _ : state) {
        CifFile cif(true);
        cif.SetFileName(kCif);
        CustomFactory factory(nullptr);
        const std::unique_ptr<GenericComponent> component = factory.makeComponent("Bench", cif);
        if (component == nullptr || component->GetInstallSet().GetCount() != kLines) {
            state.SkipWithError("the component or its actions were not made");
            break;
        }
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary() const {
        // Times in milliseconds, the benchmarks' unit.
        const std::map<std::string, double>& times = FastestTimes();
        const auto read = times.find("ReadCif");
        const auto make = times.find("MakeComponent");
        if (read == times.end() || make == times.end()) {
            return;
        }
        std::printf(
            "\n%d action lines; fastest of five runs\nreading %.2f ms (%.2f us a line), reading "
            "and making the component %.2f ms (%.2f us a line)\n",
            kLines, read->second, read->second * 1e3 / kLines, make->second,
            make->second * 1e3 / kLines);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("component_bench");
    if (!machine.Ok()) {
        return 1;
    }
    if (!WriteCif()) {
        std::perror("component_bench: writing the component file");
        return 1;
    }
    for (auto* registered : {benchmark::RegisterBenchmark("ReadCif", BM_ReadCif),
                             benchmark::RegisterBenchmark("MakeComponent", BM_MakeComponent)}) {
        bench::FastestOfFive(registered->Unit(benchmark::kMillisecond)->UseRealTime());
    }
    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
