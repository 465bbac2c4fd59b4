// Host programs for the process tests: small shell scripts that a test writes into the machine.
#pragma once

namespace platform::testsupport {

// Writes its arguments (each followed by "|") and the host path of its current folder (with a
// line feed) to args.txt in that folder, then ends with the exit code 3.
inline constexpr char kArgsScript[] =
    "#!/bin/sh\n"
    "printf '%s|' \"$@\" > args.txt\n"
    "pwd >> args.txt\n"
    "exit 3\n";

}  // namespace platform::testsupport
