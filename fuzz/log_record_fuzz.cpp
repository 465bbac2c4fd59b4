// Fuzz target of the reader of the uninstall log's record (VntFiles.ulr, which a run killed at any
// moment leaves beside the log, cut short or damaged): any bytes parsed, the entries written again
// and read back as they were; then the same bytes as the record beside a small log, folded in by
// the log's load and the merged log saved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzMachine.h"
#include "uninstalllog/LogRecord.h"
#include "uninstalllog/UninstallLog.h"

namespace {

constexpr char kLog[] =
    "[Install]\r\nTools,Vantrel=1\r\n\r\n[Tools_Files,Vantrel]\r\nC:\\t.exe=1\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<LogRecord::Entry> entries;
    if (LogRecord::Parse(text, &entries) == 0) {
        std::string written;
        for (const LogRecord::Entry& entry : entries) {
            written += LogRecord::Line(entry.section, entry.name, entry.value);
        }
        std::vector<LogRecord::Entry> reread;
        fuzz::Require(LogRecord::Parse(written, &reread) == 0 && reread == entries,
                      "the entries written again read back as they were", written);
    } else {
        fuzz::Require(entries.empty(), "an unreadable record adds no entry");
    }

    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(UninstallLog::GetLogPath().GetFullPath(),
                                       reinterpret_cast<const uint8_t*>(kLog), sizeof kLog - 1) ||
        !fuzz::FuzzMachine::WriteInput(UninstallLog::GetRecordPath().GetFullPath(), data, size)) {
        return 0;
    }
    UninstallLog log(UninstallLog::kModeNoRead);
    log.SetInstaller("Vantrel");
    if (log.Load(false, false)) {
        log.BeginRecord();
        log.Save();
        log.EndRecord();
    }
    return 0;
}
