#include "platform/SpoolerDatabase.h"

#include <sstream>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/ConfigKey.h"
#include "platform/LastError.h"
#include "platform/Machine.h"
#include "platform/StateFile.h"

namespace platform {

namespace {

constexpr char kFolder[] = "spooler";
constexpr char kPrintersKey[] = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

// Texts of the state file hold no tab and no line break.
std::string Flatten(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

bool ToNumber(const std::string& text, uint64_t* value) {
    std::istringstream in(text);
    return static_cast<bool>(in >> *value) && in.eof();
}

void ReadPrinterKey(const ConfigKey& key, const std::string& name, PrinterInfo2* info) {
    PrinterInfo2 read;
    read.printerName = name;
    read.shareName = key.ReadText("Share Name");
    read.portName = key.ReadText("Port");
    read.driverName = key.ReadText("Printer Driver");
    read.comment = key.ReadText("Description");
    read.location = key.ReadText("Location");
    read.sepFile = key.ReadText("Separator File");
    read.printProcessor = key.ReadText("Print Processor");
    read.datatype = key.ReadText("Datatype");
    read.parameters = key.ReadText("Parameters");
    key.ReadDword("Attributes", &read.attributes);
    key.ReadDword("Priority", &read.priority);
    key.ReadDword("Default Priority", &read.defaultPriority);
    key.ReadDword("StartTime", &read.startTime);
    key.ReadDword("UntilTime", &read.untilTime);
    key.ReadDword("Status", &read.status);
    *info = std::move(read);
}

}  // namespace

SpoolerDatabase::SpoolerDatabase()
    : root_(Machine::Local().Root()), lock_(root_ / kFolder / "lock") {
    if (!lock_.Ok()) {
        SetLastError(kErrorRpcServerUnavailable);
        return;
    }
    loaded_ = Load();
    if (!loaded_) {
        SetLastError(kErrorInternalError);
    }
}

std::string SpoolerDatabase::Fold(std::string_view name) {
    return AsciiUpper(name);
}

bool SpoolerDatabase::Load() {
    nextJobId_ = 2;
    pausedAt_.clear();
    jobs_.clear();
    std::string text;
    if (!StateFile::Load(root_ / kFolder / "state", &text)) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        uint64_t n[5] = {};
        if (f[0] == "N" && f.size() == 2 && ToNumber(f[1], &n[0])) {
            nextJobId_ = static_cast<uint32_t>(n[0]);
        } else if (f[0] == "Q" && f.size() == 3 && ToNumber(f[2], &n[0])) {
            pausedAt_[f[1]] = n[0];
        } else if (f[0] == "J" && f.size() == 9 && ToNumber(f[1], &n[0]) && ToNumber(f[3], &n[1]) &&
                   ToNumber(f[4], &n[2]) && ToNumber(f[5], &n[3]) && ToNumber(f[6], &n[4])) {
            Job job;
            job.id = static_cast<uint32_t>(n[0]);
            job.printer = f[2];
            job.status = static_cast<uint32_t>(n[1]);
            job.totalPages = static_cast<uint32_t>(n[2]);
            job.pauseDelayMs = static_cast<uint32_t>(n[3]);
            job.submitted = static_cast<std::time_t>(n[4]);
            job.userName = f[7];
            job.document = f[8];
            jobs_.push_back(std::move(job));
        }
    }
    return true;
}

std::string SpoolerDatabase::Text() const {
    std::ostringstream out;
    out << "N\t" << nextJobId_ << '\n';
    for (const auto& [printer, tick] : pausedAt_) {
        out << "Q\t" << printer << '\t' << tick << '\n';
    }
    for (const Job& job : jobs_) {
        out << "J\t" << job.id << '\t' << job.printer << '\t' << job.status << '\t'
            << job.totalPages << '\t' << job.pauseDelayMs << '\t'
            << static_cast<uint64_t>(job.submitted) << '\t' << Flatten(job.userName) << '\t'
            << Flatten(job.document) << '\n';
    }
    return out.str();
}

uint32_t SpoolerDatabase::Commit() {
    return StateFile::Commit(
        root_ / kFolder / "state", &changed_, [this] { return Text(); }, [this] { Load(); });
}

uint32_t SpoolerDatabase::ReadPrinter(std::string_view name, PrinterInfo2* info) const {
    ConfigKey printers;
    const uint32_t error = printers.OpenMachinePath("", kPrintersKey, kKeyRead);
    if (error == kErrorFileNotFound) {
        return kErrorInvalidPrinterName;
    }
    if (error != kErrorSuccess) {
        return error;
    }
    const std::string folded = Fold(name);
    for (const std::string& keyName : printers.SubKeyNames()) {
        if (Fold(keyName) != folded) {
            continue;
        }
        ConfigKey key;
        if (key.Open(printers, keyName, kKeyRead) != kErrorSuccess) {
            break;
        }
        ReadPrinterKey(key, keyName, info);
        info->jobs = static_cast<uint32_t>(Jobs(keyName).size());
        return kErrorSuccess;
    }
    return kErrorInvalidPrinterName;
}

std::vector<PrinterInfo2> SpoolerDatabase::Printers() const {
    std::vector<PrinterInfo2> all;
    ConfigKey printers;
    if (printers.OpenMachinePath("", kPrintersKey, kKeyRead) != kErrorSuccess) {
        return all;
    }
    for (const std::string& keyName : printers.SubKeyNames()) {
        ConfigKey key;
        if (key.Open(printers, keyName, kKeyRead) != kErrorSuccess) {
            continue;
        }
        PrinterInfo2 info;
        ReadPrinterKey(key, keyName, &info);
        info.jobs = static_cast<uint32_t>(Jobs(keyName).size());
        all.push_back(std::move(info));
    }
    return all;
}

uint32_t SpoolerDatabase::WritePrinter(const PrinterInfo2& info) {
    ConfigKey printers;
    uint32_t error = printers.CreateMachinePath("", kPrintersKey, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    ConfigKey key;
    error = key.Create(printers, info.printerName, kKeyAllAccess);
    if (error != kErrorSuccess) {
        return error;
    }
    const uint32_t results[] = {
        key.WriteText("Name", info.printerName),
        key.WriteText("Share Name", info.shareName),
        key.WriteText("Port", info.portName),
        key.WriteText("Printer Driver", info.driverName),
        key.WriteText("Description", info.comment),
        key.WriteText("Location", info.location),
        key.WriteText("Separator File", info.sepFile),
        key.WriteText("Print Processor", info.printProcessor),
        key.WriteText("Datatype", info.datatype),
        key.WriteText("Parameters", info.parameters),
        key.WriteDword("Attributes", info.attributes),
        key.WriteDword("Priority", info.priority),
        key.WriteDword("Default Priority", info.defaultPriority),
        key.WriteDword("StartTime", info.startTime),
        key.WriteDword("UntilTime", info.untilTime),
        key.WriteDword("Status", info.status),
    };
    for (const uint32_t result : results) {
        if (result != kErrorSuccess) {
            return result;
        }
    }
    return kErrorSuccess;
}

uint32_t SpoolerDatabase::SetPrinterStatus(const std::string& name, uint32_t status) {
    ConfigKey printers;
    uint32_t error = printers.OpenMachinePath("", kPrintersKey, kKeyRead);
    if (error != kErrorSuccess) {
        return error;
    }
    ConfigKey key;
    error = key.Open(printers, name, kKeyAllAccess);
    return error != kErrorSuccess ? error : key.WriteDword("Status", status);
}

void SpoolerDatabase::SetPaused(const std::string& printer, bool paused) {
    const std::string folded = Fold(printer);
    if (paused) {
        // A queue paused again keeps the tick of its first pause.
        changed_ = pausedAt_.emplace(folded, Clock::TickCount()).second || changed_;
    } else {
        changed_ = pausedAt_.erase(folded) != 0 || changed_;
    }
}

std::vector<SpoolerDatabase::Job> SpoolerDatabase::Jobs(const std::string& printer) const {
    const std::string folded = Fold(printer);
    const auto paused = pausedAt_.find(folded);
    const uint64_t now = Clock::TickCount();
    std::vector<Job> jobs;
    for (const Job& job : jobs_) {
        if (job.printer != folded) {
            continue;
        }
        Job shown = job;
        if (paused != pausedAt_.end() && job.pauseDelayMs != kJobNeverPauses &&
            now >= paused->second && now - paused->second >= job.pauseDelayMs) {
            shown.status |= kJobStatusPaused;
        }
        jobs.push_back(std::move(shown));
    }
    return jobs;
}

uint32_t SpoolerDatabase::AddJob(const std::string& printer, Job job) {
    job.id = nextJobId_++;
    job.printer = Fold(printer);
    jobs_.push_back(std::move(job));
    changed_ = true;
    return jobs_.back().id;
}

void SpoolerDatabase::PurgeJobs(const std::string& printer) {
    const std::string folded = Fold(printer);
    changed_ = std::erase_if(jobs_, [&](const Job& job) { return job.printer == folded; }) != 0 ||
               changed_;
}

}  // namespace platform
