// Fuzz target of the zip reader: any bytes as a ".zip" archive a package brings, listed and
// extracted into a folder of the machine. Every file extracted must lie below that folder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzMachine.h"
#include "actions/ZipArchive.h"
#include "core/CStdStr.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\input.zip";
constexpr char kDestination[] = "C:\\Fuzz\\Out";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    std::vector<CStdStr> list;
    std::vector<CStdStr> written;
    (void)ZipListContents(CStdStr(kInputPath), kZipExtractAndList, CStdStr(kDestination), &list,
                          &written);
    CStdStr below = CStdStr(kDestination) + "\\";
    below.MakeLower();
    for (const CStdStr& path : written) {
        CStdStr folded = path;
        folded.MakeLower();
        fuzz::Require(folded.size() > below.size() && folded.Left(below.GetLength()) == below &&
                          folded.Find("\\..\\") < 0,
                      "ZipListContents wrote outside the destination", path);
    }
    return 0;
}
