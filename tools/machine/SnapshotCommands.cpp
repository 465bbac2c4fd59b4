// Snapshots of the machine and their difference: snapshot, diff.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Commands.h"
#include "platform/MachineSnapshot.h"

namespace machinetool {

namespace {

// The snapshot in the host file; false (reported) when it cannot be read or is no snapshot.
bool ReadSnapshot(const char* path, platform::MachineSnapshot* snapshot) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "diff: cannot read %s\n", path);
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    if (!platform::MachineSnapshot::Parse(text, snapshot, &error)) {
        std::fprintf(stderr, "diff: %s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

}  // namespace

// snapshot <file>: writes the snapshot of the machine to the host file (outside the machine
// folder, so that it is not part of the next snapshot).
int Snapshot(Args args) {
    platform::MachineSnapshot snapshot;
    std::string error;
    if (!platform::MachineSnapshot::Take(&snapshot, &error)) {
        std::fprintf(stderr, "snapshot: %s\n", error.c_str());
        return kExitFailed;
    }
    std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
    out << snapshot.Text();
    out.close();
    if (!out) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", args[0]);
        return kExitFailed;
    }
    std::printf("snapshot written to %s\n", args[0]);
    return kExitOk;
}

// diff <before> <after>: what changed from the first snapshot file to the second, one line an
// item ("+" added, "-" removed, "~" changed), or "no difference". Succeeds whether or not the
// snapshots differ; fails when a file cannot be read.
int Diff(Args args) {
    platform::MachineSnapshot before;
    platform::MachineSnapshot after;
    if (!ReadSnapshot(args[0], &before) || !ReadSnapshot(args[1], &after)) {
        return kExitFailed;
    }
    const std::vector<std::string> lines = platform::MachineSnapshot::Difference(before, after);
    if (lines.empty()) {
        std::printf("no difference\n");
    }
    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}

}  // namespace machinetool
