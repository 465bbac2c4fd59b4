// The main of the fuzz targets in the ordinary build: fuzz_replay <target> <corpus>... runs the
// named target's LLVMFuzzerTestOneInput once on every file of the folders (and on the files)
// given after the name, in name order, so that the test suite replays the seed corpus and every
// input that once crashed. Exits 1 for an unknown target, or when an argument names nothing
// readable or no input was found; a fault in the target ends the process through the sanitizers as
// it would under libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "FuzzTargets.h"

namespace {

bool ReadBytes(const std::filesystem::path& path, std::vector<uint8_t>* bytes) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

const FuzzTarget* FindTarget(const char* name) {
    for (size_t i = 0; i < kFuzzTargetCount; ++i) {
        if (std::strcmp(kFuzzTargets[i].name, name) == 0) {
            return &kFuzzTargets[i];
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const FuzzTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    if (target == nullptr) {
        std::fprintf(stderr,
                     "usage: %s <target> <corpus folder or file>...; the targets:", argv[0]);
        for (size_t i = 0; i < kFuzzTargetCount; ++i) {
            std::fprintf(stderr, " %s", kFuzzTargets[i].name);
        }
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path argument(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(argument, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argument, error)) {
                if (entry.is_regular_file(error)) {
                    inputs.push_back(entry.path());
                }
            }
        } else if (std::filesystem::is_regular_file(argument, error)) {
            inputs.push_back(argument);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder or file>... (no input found)\n",
                     argv[0]);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    std::vector<uint8_t> bytes;
    for (const auto& input : inputs) {
        if (!ReadBytes(input, &bytes)) {
            std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
            return 1;
        }
        std::printf("replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
        std::fflush(stdout);
        target->run(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
