// Fuzz target of the compressed files of a package (LZ "SZDD" files such as oemsetup.in_, and
// single-file cabinets): any bytes as such a file, its format detected, its stored name
// character and expanded size read, then expanded into another file and, through the LZ
// functions, copied as LZCopy does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzMachine.h"
#include "platform/CompressedFile.h"
#include "platform/LzExpand.h"
#include "platform/Machine.h"

namespace {

constexpr char kInputPath[] = "C:\\Fuzz\\oemsetup.in_";
constexpr char kOutputPath[] = "C:\\Fuzz\\oemsetup.inf";
// Bounds the work of one input: a header may announce far more data than the file holds.
constexpr uint64_t kMaxExpandedSize = 16u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kInputPath, data, size)) {
        return 0;
    }
    const std::string source = platform::HostPath(kInputPath);
    const std::string target = platform::HostPath(kOutputPath);
    platform::detail::CompressedFormat format = platform::detail::CompressedFormat::kNone;
    uint32_t error = 0;
    if (!platform::detail::DetectCompressedFormat(source, &format, &error)) {
        return 0;
    }
    (void)platform::detail::SzddMissingChar(source);
    std::string expandedName;
    platform::LzGetExpandedName(kInputPath, &expandedName);
    uint64_t expandedSize = 0;
    if (!platform::detail::ExpandedSize(source, format, &expandedSize) ||
        expandedSize > kMaxExpandedSize) {
        return 0;
    }
    platform::detail::ExpandFile(source, format, target);

    platform::LzOpenFileRecord in;
    platform::LzOpenFileRecord out;
    const int32_t from = platform::LzOpenFile(kInputPath, &in, platform::kLzOpenRead);
    const int32_t to = platform::LzOpenFile(kOutputPath, &out, platform::kLzOpenCreate);
    if (from >= 0 && to >= 0) {
        platform::LzCopy(from, to);
    }
    platform::LzClose(from);
    platform::LzClose(to);
    return 0;
}
