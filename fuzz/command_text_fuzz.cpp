// Fuzz target of the command interpreter's line reader: any bytes as the text after "cmd /C" or
// a line of a batch file (files that packages bring). Only the reading is fuzzed, nothing is run.
// Every command but the last is joined to the next by one of the interpreter's operators.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/CommandInterpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<platform::ParsedCommand> commands = platform::ParseCommandText(line);
    if (commands.empty() || !commands.back().join.empty()) {
        __builtin_trap();
    }
    for (size_t i = 0; i + 1 < commands.size(); ++i) {
        const std::string_view join = commands[i].join;
        if (join != "&" && join != "&&" && join != "||" && join != "|") {
            __builtin_trap();
        }
    }
    return 0;
}
