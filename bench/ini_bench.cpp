// ini_bench: IniFile reading and looking up a large driver list, against libinih reading the
// same file into a hash map.
//
// The file is generated into a temporary machine folder: about 20 MB shaped like a driver list
// of 100,000 printer models (a manufacturer section listing every model, then one section of a
// few keys per model). Prints the figures of each benchmark, then the reading speeds in MB/s
// (10^6 bytes) and the ratio of IniFile's reading time to libinih's (goal: 2 or less), each from
// the fastest of five runs.
#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "platform/Machine.h"

namespace {

// Builds one INI text in memory, writes it to disk and times two parsers over that same file,
// first for loading it and then for finding values in it. Generate fills a single Data object with
// the file's location, its size and the lookups; the four benchmark functions get a pointer to it
// and only read it. The file must exist before the runs, so main generates it first, then
// registers the benchmarks, then runs them. SummaryReporter afterwards picks the results by the
// registered names and turns them into speeds and a ratio.
constexpr int kModels = 100000;
constexpr int kLookups = 100000;
const char kDriversIni[] = "C:\\Config\\Drivers.ini";

// Both forms of a key are built before timing, so the lookup loops measure the search and not the
// joining of strings.
struct Lookup {
    CStdStr section;
    CStdStr name;
    std::string flatKey;  // the key of the libinih map
};

// The benchmarks keep a pointer to this object, so it has to outlive their runs; main holds it
// until it returns.
struct Data {
    std::string hostPath;
    uint64_t bytes = 0;
    std::vector<Lookup> lookups;
};

// Writes the driver list and picks the lookups: every one names an existing model and key.
void Generate(Data& data) {
    static const char* const kFamilies[] = {"Laser",       "Colour Laser", "Inkjet", "MFP",
                                            "Wide Format", "Photo",        "Label",  "Dot Matrix"};
    static const char* const kStreams[] = {"PCL6", "PS", "XPS", "PCL5e"};
    // The fixed seed gives the same file and lookups on each run, which keeps figures comparable.
    // Adding, removing or reordering calls of random() changes the generated data.
    std::mt19937 random(20240611);

    std::filesystem::create_directories(std::filesystem::path(data.hostPath).parent_path());
    std::ofstream out(data.hostPath, std::ios::binary);
    std::string text;
    // 24 MiB is above the expected size of the text, so appending does not keep reallocating and
    // copying it.
    text.reserve(24u << 20);
    text += "; Printer models of the Vantrel product line\r\n\r\n";
    text += "[Manufacturer]\r\nNewM1=Vantrel\r\n\r\n[Vantrel]\r\n";
    std::vector<std::string> models;
    models.reserve(kModels);
    for (int i = 0; i < kModels; ++i) {
        const char* family = kFamilies[random() % std::size(kFamilies)];
        // The running number keeps section names distinct although families repeat: i = 0 gives a
        // name ending in 10000, i = 99999 one ending in 109999. Equal names would break the
        // section count that BM_IniFileRead checks.
        models.push_back("Vantrel " + std::string(family) + " " + std::to_string(10000 + i));
        text += "NewPrinter" + std::to_string(i + 1) + "=" + models.back() + "\r\n";
    }
    text += "\r\n";

    std::vector<std::vector<std::string>> keys(kModels);
    for (int i = 0; i < kModels; ++i) {
        const std::string& model = models[static_cast<size_t>(i)];
        const std::string number = std::to_string(10000 + i);
        const size_t streamCount = 1 + random() % 2;
        const size_t firstStream = random() % std::size(kStreams);
        std::string streams;
        std::string lines;
        // Records each key name beside its line, so that the lookups below can draw only from keys
        // the section really has.
        auto add = [&](const std::string& name, const std::string& value) {
            lines += name + "=" + value + "\r\n";
            keys[static_cast<size_t>(i)].push_back(name);
        };
        for (size_t s = 0; s < streamCount; ++s) {
            // The index wraps around: firstStream = 3 with two streams gives PCL5e, then PCL6. At
            // most two of the four are taken, so no stream, and no key built from it, repeats
            // within a section.
            const std::string stream = kStreams[(firstStream + s) % std::size(kStreams)];
            streams += (s ? ", " : "") + stream;
            add(stream + "Name", model + " " + stream);
            add(stream + "Inf.X64", "vnt" + number + stream + ".inf");
        }
        // The stream keys were collected in lines, so the header can still go in front of them. A
        // section ends up with five keys for one stream or seven for two.
        text += "[" + model + "]\r\n";
        add("Streams", streams);
        add("DefaultDriver", kStreams[firstStream]);
        add("NWLevel", std::to_string(random() % 4));
        text += lines + "\r\n";
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    data.bytes = text.size();

    data.lookups.reserve(kLookups);
    for (int i = 0; i < kLookups; ++i) {
        const size_t model = random() % kModels;
        const auto& names = keys[model];
        const std::string& name = names[random() % names.size()];
        // The separator must be the one InihHandler uses, or every find in the map would miss.
        data.lookups.push_back(
            {CStdStr(models[model]), CStdStr(name), models[model] + '\x1f' + name});
    }
}

using FlatMap = std::unordered_map<std::string, std::string>;

// Flattens section and name into one key; the separator keeps pairs such as "a" + "bc" and "ab" +
// "c" apart. A repeated key takes the later value. The nonzero return tells inih that the line was
// accepted; zero would count as an error.
int InihHandler(void* user, const char* section, const char* name, const char* value) {
    auto& map = *static_cast<FlatMap*>(user);
    std::string key(section);
    key += '\x1f';
    key += name;
    map.insert_or_assign(std::move(key), value);
    return 1;
}

void BM_IniFileRead(benchmark::State& state, const Data* data) {
    const CStdStr path(kDriversIni);
    for (auto _ : state) {
        auto model = std::make_unique<IniFile>(false);
        // The two extra sections are [Manufacturer] and [Vantrel], so 100,002 are expected. The
        // count catches a read that reports success but loses or merges sections.
        if (!model->Read(path) || model->GetSections().size() != kModels + 2) {
            state.SkipWithError("IniFile::Read did not read the driver list");
        }
        // Freeing the model is kept out of the measured time; BM_InihRead does the same with its
        // map, so the ratio compares reading alone.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->bytes));
}

void BM_InihRead(benchmark::State& state, const Data* data) {
    for (auto _ : state) {
        auto map = std::make_unique<FlatMap>();
        if (ini_parse(data->hostPath.c_str(), InihHandler, map.get()) != 0) {
            state.SkipWithError("ini_parse failed");
        }
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->bytes));
}

void BM_IniFileLookup(benchmark::State& state, const Data* data) {
    IniFile model(false);
    // Loading happens before the timed loop, so only the lookups are measured.
    model.Read(CStdStr(kDriversIni));
    size_t misses = 0;
    for (auto _ : state) {
        for (const Lookup& lookup : data->lookups) {
            CStdStr value = model.GetValue(lookup.section, lookup.name);
            // Generated values are never empty (NWLevel is at least "0"), so an empty result
            // counts as a miss.
            misses += value.empty();
            benchmark::DoNotOptimize(value);
        }
    }
    if (misses != 0) {
        state.SkipWithError("IniFile::GetValue missed a value");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data->lookups.size()));
}

void BM_InihLookup(benchmark::State& state, const Data* data) {
    FlatMap map;
    // If the file cannot be opened the map stays empty, and the misses counted below turn that
    // into an error.
    ini_parse(data->hostPath.c_str(), InihHandler, &map);
    size_t misses = 0;
    for (auto _ : state) {
        for (const Lookup& lookup : data->lookups) {
            const auto it = map.find(lookup.flatKey);
            misses += it == map.end();
            benchmark::DoNotOptimize(it);
        }
    }
    if (misses != 0) {
        state.SkipWithError("the inih map missed a value");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data->lookups.size()));
}

// The console report, plus a summary of the reading speeds and the ratio at the end.
class SummaryReporter : public bench::FigureReporter {
  public:
    // Prints the reading speeds and the ratio, when both reading benchmarks ran.
    void PrintSummary(uint64_t bytes) const {
        const std::map<std::string, double>& times = FastestTimes();
        const auto ini = times.find("IniFile::Read");
        const auto inih = times.find("inih ini_parse");
        // A run limited to some of the benchmarks may lack either time; without both there is no
        // ratio to print.
        if (ini == times.end() || inih == times.end()) {
            return;
        }
        const double megabytes = static_cast<double>(bytes) / 1e6;
        std::printf("\nfile: %.1f MB, %d model sections\n", megabytes, kModels);
        // Times are in milliseconds, hence the division by 1e3: 20 MB in 100 ms is 20 / 0.1 = 200
        // MB/s.
        std::printf("IniFile::Read     %8.1f ms  %7.1f MB/s\n", ini->second,
                    megabytes / (ini->second / 1e3));
        std::printf("inih ini_parse    %8.1f ms  %7.1f MB/s\n", inih->second,
                    megabytes / (inih->second / 1e3));
        std::printf("ratio IniFile::Read / inih: %.2f (goal: 2 or less)\n",
                    ini->second / inih->second);
        const auto lookup = times.find("IniFile::GetValue");
        const auto flat = times.find("inih map find");
        if (lookup != times.end() && flat != times.end()) {
            std::printf("%d lookups: IniFile::GetValue %.1f ms, inih map %.1f ms\n", kLookups,
                        lookup->second, flat->second);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("ini_bench");
    if (!machine.Ok()) {
        return 1;
    }
    Data data;
    // The benchmarks for IniFile use the drive-letter path, while the stream and inih open files
    // directly and need the host's path to the same file.
    data.hostPath = platform::HostPath(kDriversIni);
    Generate(data);

    for (auto* registered : {
             benchmark::RegisterBenchmark("IniFile::Read", BM_IniFileRead, &data),
             benchmark::RegisterBenchmark("inih ini_parse", BM_InihRead, &data),
             benchmark::RegisterBenchmark("IniFile::GetValue", BM_IniFileLookup, &data),
             benchmark::RegisterBenchmark("inih map find", BM_InihLookup, &data),
         }) {
        // PrintSummary relies on the millisecond unit set here. Real time also counts waiting for
        // the disk, which processor time would leave out.
        bench::FastestOfFive(registered->Unit(benchmark::kMillisecond)->UseRealTime());
    }

    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(data.bytes); });
}
