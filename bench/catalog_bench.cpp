// catalog_bench: the printer-model catalogue built from a folder of driver INF files.
//
// A temporary machine folder gets C:\Pkg\Drivers with 200 driver INF files of 25 models each
// (5,000 models in all), of 20 makers (an INF of one manufacturer files its models under
// "PRINTER"); each INF serves one stream (PCL or PS) on
// 64-bit Windows, with end-of-line comments, install and info sections and a [Strings] section,
// as printer makers write them. Each run builds the driver list from that folder into an empty
// list (DriverInfCatalog::BuildFromFolder, no driver-list file).
//
// Prints the figures and the fastest build against the goal: 1 s or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "core/IniFile.h"
#include "platform/Machine.h"
#include "printing/DriverInfCatalog.h"

namespace {

constexpr int kInfFiles = 200;
constexpr int kModelsPerInf = 25;
constexpr int kManufacturers = 20;

// INF i: manufacturer i % 20, models of its own, the stream by parity.
std::string DriverInf(int i) {
    const std::string stream = i % 2 == 0 ? "PCL" : "PS";
    const std::string maker = "Maker" + std::to_string(i % kManufacturers);
    std::string text = "; driver INF " + std::to_string(i) +
                       "\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                       "QK_DRV_OS=X64        ; 64-bit\r\nDriverVer=01/02/2008,1.2.3.4\r\n"
                       "[Manufacturer]\r\n\"" +
                       maker + "\"=" + maker + ",NTamd64\r\n[" + maker + ".NTamd64]\r\n";
    for (int m = 0; m < kModelsPerInf; ++m) {
        const std::string model = maker + " Model" + std::to_string(i * kModelsPerInf + m);
        text += "\"" + model + " " + stream + "\"=INST" + std::to_string(m) + ",USBPRINT\\ID" +
                std::to_string(m) + ",ID" + std::to_string(i) + "_" + std::to_string(m) + "\r\n";
    }
    for (int m = 0; m < kModelsPerInf; ++m) {
        text += "[INST" + std::to_string(m) + "]\r\nCopyFiles=@M" + std::to_string(m) +
                ".PPD   ; data file\r\nCopyFiles=UIFILES\r\nQK_DRV_INFO=INFO\r\n"
                "QK_DRV_NETSUPPORT=1\r\nDataSection=DRV_DATA    ; data section\r\n";
    }
    text += "[INFO]\r\nQK_DRV_TYPE=" + stream +
            "\r\nQK_DRV_DEFAULT=" + (stream == "PCL" ? "1" : "0") +
            "\r\nQK_DRV_INSTALL_0007=1\r\n[UIFILES]\r\nUI.DLL\r\nUI.HLP\r\n[Strings]\r\n"
            "Disk1=\"Setup ; Disk\"\r\n";
    return text;
}

bool MakeInfFiles(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int i = 0; i < kInfFiles; ++i) {
        std::ofstream out(folder + "/drv" + std::to_string(i) + ".inf", std::ios::binary);
        out << DriverInf(i);
        if (!out) {
            return false;
        }
    }
    return true;
}

int g_models = 0;

void BM_BuildFromFolder(benchmark::State& state) {
    for (auto _ : state) {
        IniFile list(false);
        DriverInfCatalog::BuildFromFolder(PathObject("C:\\Pkg\\Drivers\\"), "", list);
        state.PauseTiming();
        // Sections: [manufacturer], one per manufacturer it names, one per model.
        int manufacturers = 0;
        CStdStr name;
        CStdStr value;
        IniSection* section = list.GetSection("manufacturer");
        for (bool more = section != nullptr && section->First();
             more && section->GetCurrentValue(name, value); section->Next()) {
            ++manufacturers;
        }
        g_models = static_cast<int>(list.GetSections().size()) - 1 - manufacturers;
        state.ResumeTiming();
    }
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary() const {
        const auto build = FastestTimes().find("BuildFromFolder");
        if (build == FastestTimes().end()) {
            return;
        }
        const bool met = build->second <= 1000.0 && g_models == kInfFiles * kModelsPerInf;
        std::printf(
            "\n%d driver INF files, %d models: built in %.1f ms, fastest of five runs "
            "(goal: 1000 ms or less)\ngoal %s\n",
            kInfFiles, g_models, build->second, met ? "met" : "MISSED");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("catalog_bench");
    if (!machine.Ok()) {
        return 1;
    }
    if (!MakeInfFiles(platform::HostPath("C:\\Pkg\\Drivers"))) {
        std::perror("catalog_bench: writing the INF files");
        return 1;
    }
    bench::FastestOfFive(benchmark::RegisterBenchmark("BuildFromFolder", BM_BuildFromFolder)
                             ->Iterations(1)
                             ->Unit(benchmark::kMillisecond)
                             ->UseRealTime());
    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(); });
}
