// Fuzz target of the driver INF readers: any bytes as a printer maker's INF file, read into the
// model records of the driver list; and each of its lines as a file-list line and as a
// "DriverVer" value. A file-list line that parses must name only plain files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzMachine.h"
#include "core/CStdStr.h"
#include "core/PathObject.h"
#include "printing/DriverInfCatalog.h"
#include "printing/DriverModelRecord.h"
#include "printing/DriverVer.h"
#include "printing/InfCopyList.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\printer.inf";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    ModelRecordList records;
    DriverInfCatalog::ReadInf(PathObject(CStdStr(kInputPath)), records);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const CStdStr line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        CopyListEntry entry;
        if (InfCopyList::ParseLine(line, entry)) {
            fuzz::Require(
                InfCopyList::IsPlainFileName(entry.destination) &&
                    InfCopyList::IsPlainFileName(entry.source) &&
                    (entry.temporary.empty() || InfCopyList::IsPlainFileName(entry.temporary)),
                "InfCopyList::ParseLine passed a name that is not plain", line);
        }
        uint64_t version = 0;
        uint64_t date = 0;
        DriverVer::Read(line, version, date);
    }
    return 0;
}
