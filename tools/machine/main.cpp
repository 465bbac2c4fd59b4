// vantrel-machine: creates a machine folder and shows what the install library sees in it.
//
// The machine is the folder named by VANTREL_MACHINE (else the user's default machine folder),
// except for `create`, which names its folder. Windows paths are given as the library takes them
// (C:\Windows, c:\windows\*.INF); quote them for the shell.
//
// Exit codes: 0 success, 1 the command failed, 2 wrong usage.
#include <cstdio>
#include <string_view>

#include "Commands.h"

namespace {

using namespace machinetool;

struct Command {
    std::string_view name;
    std::string_view arguments;
    std::size_t minArgs;
    std::size_t maxArgs;
    int (*run)(Args);
};

constexpr Command kCommands[] = {
    {"create", "<folder>", 1, 1, Create},
    {"ls", "<windows path>", 1, 1, List},
    {"resolve", "<windows path>", 1, 1, Resolve},
    {"ini", "<file> [section [key]]", 1, 3, Ini},
    {"reg", "query <key path> [value] | set <key path> <name> <type> <data>", 2, 5, Reg},
    {"os", "", 0, 0, Os},
    {"service", "<name> query|start|stop", 2, 2, Service},
    {"replace-on-reboot", "<source> [destination]", 1, 2, ReplaceOnReboot},
    {"restart-requests", "", 0, 0, RestartRequests},
    {"reboot", "", 0, 0, Reboot},
    {"queue", "<printer> [add <document> | purge]", 1, 3, Queue},
    {"snapshot", "<host file>", 1, 1, Snapshot},
    {"diff", "<host file before> <host file after>", 2, 2, Diff},
};

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const auto& c : kCommands) {
        std::fprintf(stderr, "  vantrel-machine %.*s %.*s\n", static_cast<int>(c.name.size()),
                     c.name.data(), static_cast<int>(c.arguments.size()), c.arguments.data());
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return Usage();
    }
    const Args args(argv + 2, static_cast<std::size_t>(argc - 2));
    for (const auto& c : kCommands) {
        if (c.name == argv[1]) {
            if (args.size() < c.minArgs || args.size() > c.maxArgs) {
                return Usage();
            }
            const int result = c.run(args);
            return result == kExitUsage ? Usage() : result;
        }
    }
    return Usage();
}
