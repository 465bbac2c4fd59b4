// template_read_bench: XmlDocument reading a large GUI template into its element tree, against
// expat alone parsing the same file with empty handlers.
//
// A temporary machine folder gets C:\Pkg\Install\Config\bench.xml, about 2 MB: a root "GUI"
// holding one window of 3,000 controls, each with eight attributes and a CAPTION element whose
// text runs over two lines and holds an entity reference. Each run:
//   XmlDocument   constructs the document, Parse (the file in the reader's 1 KB blocks, the tree
//                 of 6,002 elements with their attributes and texts), and destroys it; checked
//                 afterwards: the window holds every control
//   expat alone   a parser with empty start, end and character handlers over the same file, read
//                 in 64 KB blocks (expat at its fastest), then freed
// Prints the figures, then the reading speeds and the ratio of XmlDocument's time to expat's
// (goal: 2 or less), each from the fastest of five runs.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "core/CStdStr.h"
#include "framework/templates/XmlDocument.h"
#include "platform/Machine.h"

namespace {

constexpr int kControls = 3000;
constexpr char kTemplate[] = "C:\\Pkg\\Install\\Config\\bench.xml";
constexpr size_t kExpatBlock = 64 * 1024;

struct Data {
    std::string hostPath;
    uint64_t bytes = 0;
};

// Writes the template; false when it cannot be written.
bool WriteTemplate(Data& data) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GUI>\n  <Window ID=\"MAIN\">\n";
    char control[1024];
    for (int i = 0; i < kControls; ++i) {
        std::snprintf(
            control, sizeof control,
            "    <Button ID=\"Button%04d\" TYPE=\"Default\" EDITBOXID=\"Edit%04d\" "
            "GROUP=\"SettingsPage%02d\" HELPID=\"%d\" TABORDER=\"%d\" ACCESSKEY=\"Alt+%c\" "
            "TOOLTIP=\"Opens the settings of printer %04d, with its ports, its drivers and the "
            "programs that came with it: the status monitor, the scan utility and the driver "
            "update service, each of which the uninstall removes with the printer\">\n"
            "      <CAPTION>  Settings &amp; ports of printer %04d, model Vantrel Laser %d, on the "
            "second floor\n"
            "        of the east wing, next to the copier and the fax machine; shared with the "
            "accounting department\n"
            "        and the front desk, and printing the night's reports at two  </CAPTION>\n"
            "    </Button>\n",
            i, i, i % 40, 1000 + i, i, 'A' + i % 26, i, i, 5000 + i);
        text += control;
    }
    text += "  </Window>\n</GUI>\n";
    const std::filesystem::path path(data.hostPath);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    data.bytes = text.size();
    return !error && out.good();
}

void BM_XmlDocument(benchmark::State& state, const Data* data) {
    for (auto _ : state) {
        XmlDocument document(kTemplate);
        const XmlElement* root = document.Parse();
        XmlElement::Children windows;
        XmlElement::Children controls;
        if (root == nullptr || !document.ParsedWhole() || root->GetChildren(windows) != 1 ||
            windows[0]->GetChildren(controls) != kControls) {
            state.SkipWithError("XmlDocument did not read the template");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->bytes));
}

void XMLCALL IgnoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL IgnoreEnd(void*, const XML_Char*) {}
void XMLCALL IgnoreCharacters(void*, const XML_Char*, int) {}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file parsed by expat with empty handlers; false when it is not well-formed.
bool ParseWithExpat(const std::string& hostPath) {
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(hostPath.c_str(), "rb"));
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!file || parser == nullptr) {
        return false;
    }
    XML_SetStartElementHandler(parser, IgnoreStart);
    XML_SetEndElementHandler(parser, IgnoreEnd);
    XML_SetCharacterDataHandler(parser, IgnoreCharacters);
    bool ok = true;
    for (bool last = false; ok && !last;) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(kExpatBlock));
        const size_t read = buffer != nullptr ? std::fread(buffer, 1, kExpatBlock, file.get()) : 0;
        last = read < kExpatBlock;
        ok = buffer != nullptr &&
             XML_ParseBuffer(parser, static_cast<int>(read), last) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    return ok;
}

void BM_Expat(benchmark::State& state, const Data* data) {
    for (auto _ : state) {
        if (!ParseWithExpat(data->hostPath)) {
            state.SkipWithError("expat did not parse the template");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->bytes));
}

class SummaryReporter : public bench::FigureReporter {
  public:
    void PrintSummary(uint64_t bytes) const {
        // Times in milliseconds, the benchmarks' unit.
        const std::map<std::string, double>& times = FastestTimes();
        const auto document = times.find("XmlDocument");
        const auto expat = times.find("expat alone");
        if (document == times.end() || expat == times.end()) {
            return;
        }
        const double megabytes = static_cast<double>(bytes) / 1e6;
        std::printf(
            "\n%.2f MB, %d controls; fastest of five runs\nXmlDocument %.2f ms (%.0f MB/s), "
            "expat alone %.2f ms (%.0f MB/s)\nratio XmlDocument / expat: %.2f (goal: 2 or "
            "less)\n",
            megabytes, kControls, document->second, megabytes / document->second * 1e3,
            expat->second, megabytes / expat->second * 1e3, document->second / expat->second);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!bench::Initialize(&argc, argv)) {
        return 1;
    }
    const bench::TemporaryMachine machine("template_read_bench");
    if (!machine.Ok()) {
        return 1;
    }
    Data data;
    data.hostPath = platform::HostPath(kTemplate);
    if (!WriteTemplate(data)) {
        std::perror("template_read_bench: writing the template");
        return 1;
    }
    for (auto* registered : {
             benchmark::RegisterBenchmark("XmlDocument", BM_XmlDocument, &data),
             benchmark::RegisterBenchmark("expat alone", BM_Expat, &data),
         }) {
        bench::FastestOfFive(registered->Unit(benchmark::kMillisecond)->UseRealTime());
    }
    SummaryReporter reporter;
    return bench::RunAndSummarize(reporter, [&] { reporter.PrintSummary(data.bytes); });
}
