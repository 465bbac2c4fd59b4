// Fuzz target of the command-line splitter of the process layer: any bytes as a command line (a
// program line of an install script, a RunOnce value). The arguments after the program, quoted
// again by the rules of the Windows runtime, must split back to the same arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Process.h"

namespace {

// The argument in double quotes, backslashes before a quote (and at the end) doubled and each
// quote escaped, as the runtime's splitter reads it back.
std::string Quote(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> args = platform::CommandLineToArgv(line);
    std::string again = "program";
    for (size_t i = 1; i < args.size(); ++i) {
        again += " " + Quote(args[i]);
    }
    const std::vector<std::string> split = platform::CommandLineToArgv(again);
    if (split.size() != (args.empty() ? 1 : args.size())) {
        __builtin_trap();
    }
    for (size_t i = 1; i < args.size(); ++i) {
        if (split[i] != args[i]) {
            __builtin_trap();
        }
    }
    return 0;
}
